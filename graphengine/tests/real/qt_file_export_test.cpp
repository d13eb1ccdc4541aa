// The file-to-file QuickTime export of the portable-player formats: a
// temporary movie made by FFmpeg is exported into the final file with the
// item's tags and removed; a cancelled or failed export leaves no final
// file, writes no tags and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "datakit/MediaTags.h"
#include "graphengine/control/SimpleQtExportThread.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/win32/message_queue.h"

namespace fs = std::filesystem;

namespace {

// Runs CSimpleQtExportThread on small movies in a folder of the test's own and judges it by the
// result it reports and the files it leaves. A test puts a source in place, gives the thread its
// paths and, where needed, an export tag and media tags, then hands it to Run. Run starts the
// thread, serves messages until it has stopped and expects one finished message, so the checks
// that follow see a settled folder. Counting the folder's entries also catches stray intermediate
// files that a look at the target alone would miss.
class QtFileExport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qtfile_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder of the same name may remain from an earlier run, and its
    // files would upset the entry counts.
    fs::remove_all(dir);
    // A parameterised test's name contains a slash, as in EndWithoutExport/NotAMovie, which adds a
    // level to the path; create_directories makes both levels.
    fs::create_directories(dir);
    temp = (dir / "Song temp.m4v").string();
    target = (dir / "Song.m4v").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  void MakeTemporary(const std::string& path) {
    codecs::testing::ClipSpec clip;
    clip.container = "mp4";
    clip.videoCodec = "libx264";
    clip.audioCodec = "aac";
    clip.seconds = 2;
    std::string error;
    ASSERT_TRUE(codecs::testing::WriteClip(path, clip, &error)) << error;
  }
  // Runs the export to its end, serving this thread's messages (the end is
  // announced on the dispatcher's thread); `cancel` cancels it once started.
  void Run(CSimpleQtExportThread& thread, bool cancel = false) {
    int finished = 0;
    struct Counter : CListener {
      int* count;
      explicit Counter(int* c) : count(c) {}
      bool ListenToMessage(LONG message, const void* p, const void* q) override {
        if (message == kWorkerThreadFinishedMessage) ++*count;
        // The message is passed on after counting, so the base class still handles it as usual.
        return CListener::ListenToMessage(message, p, q);
      }
    } counter(&finished);
    thread.AddListener(&counter);
    ASSERT_TRUE(thread.Execute(0));
    if (cancel) thread.Cancel();
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return !thread.IsRunning(); }, 30000));
    EXPECT_FALSE(thread.IsExporting());
    EXPECT_EQ(finished, 1);
    // The counter is a local of Run while the thread belongs to the caller, so its pointer is
    // taken out of the listener list before a normal return.
    thread.RemoveListener(&counter);
  }
  // The keys are ID3v2.2 frame ids; the probe of the finished file shows TT2 as "title" and TRK as
  // "track".
  CMediaTags Tags() {
    CMediaTags tags;
    tags.AddValue("TT2", "Rain Song");
    tags.AddValue("TP1", "The Band");
    tags.AddValue("TRK", "4");
    return tags;
  }

  CTagMaps maps;
  fs::path dir;
  std::string temp, target;
};

TEST_F(QtFileExport, ExportsTheTemporaryMovieIntoTheFinalFileWithItsTags) {
  MakeTemporary(temp);
  CSimpleQtExportThread thread;
  thread.SetFromFile(temp.c_str());
  thread.SetToFile(target.c_str());
  // A four-character code needs all four characters, so the trailing space is part of the tag.
  thread.SetExportTag(QtFourCC("M4V "));
  CMediaTags tags = Tags();
  thread.SetTags(&tags);
  Run(thread);
  EXPECT_TRUE(thread.ExportSucceeded());
  EXPECT_DOUBLE_EQ(thread.GetProgress(), 1.0);
  EXPECT_FALSE(fs::exists(temp));
  const auto probe = codecs::testing::ProbeFile(target);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(codecs::testing::Codecs(probe), (std::vector<std::string>{"h264", "aac"}));
  EXPECT_NEAR(probe.duration, 2.0, 0.1);
  EXPECT_EQ(probe.tags.at("title"), "Rain Song");
  EXPECT_EQ(probe.tags.at("track"), "4");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(QtFileExport, ACancelledExportLeavesNoFileWritesNoTagsAndFails) {
  MakeTemporary(temp);
  {
    // With a file already at the target, the test can tell an untouched target from one that was
    // truncated, replaced or deleted. The block closes the stream, so the text is written out
    // before the export starts.
    std::ofstream old(target);
    old << "the user's older file";
  }
  CSimpleQtExportThread thread;
  thread.SetFromFile(temp.c_str());
  thread.SetToFile(target.c_str());
  CMediaTags tags = Tags();
  thread.SetTags(&tags);
  Run(thread, true);
  EXPECT_FALSE(thread.ExportSucceeded());
  EXPECT_EQ(thread.GetExportResult(), userCanceledErr);
  std::ifstream old(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the user's older file");
  EXPECT_FALSE(fs::exists(temp)) << "the conversion's own temporary goes";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

// Each case spoils one input and keeps the other two good: the source's content, the target's
// length or the exporter tag. The name becomes the end of the test's name, where googletest takes
// only letters, digits and underscores.
struct FailureCase {
  const char* name;
  bool sourceIsMovie;
  bool longTarget;
  OSType tag;
};

class QtFileExportFailures : public QtFileExport, public ::testing::WithParamInterface<FailureCase> {};

// A run that cannot open what it needs ends without export: nothing at the
// target, the source kept, failure reported.
TEST_P(QtFileExportFailures, EndWithoutExport) {
  const FailureCase& c = GetParam();
  if (c.sourceIsMovie) {
    MakeTemporary(temp);
  } else {
    std::ofstream(temp) << "not a movie";
  }
  CSimpleQtExportThread thread;
  thread.SetFromFile(temp.c_str());
  // 300 letters and ".m4v" make a name of 304 characters, past the 255 bytes Linux file systems
  // commonly allow for one name.
  const std::string to = c.longTarget ? (dir / (std::string(300, 'x') + ".m4v")).string() : target;
  thread.SetToFile(to.c_str());
  thread.SetExportTag(c.tag);
  Run(thread);
  EXPECT_FALSE(thread.ExportSucceeded());
  EXPECT_TRUE(fs::exists(temp));
  // The one entry is the source. Counting works for the overlong target too, and would reveal a
  // partial file under another name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtFileExportFailures,
                         ::testing::Values(FailureCase{"NotAMovie", false, false, QtFourCC("M4VP")},
                                           FailureCase{"PathTooLong", true, true, QtFourCC("M4VP")},
                                           FailureCase{"NoSuchExporter", true, false, QtFourCC("WMV ")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtFileExport, AMissingSourceEndsTheRunAndTouchesNothing) {
  CSimpleQtExportThread thread;
  thread.SetFromFile(temp.c_str());
  thread.SetToFile(target.c_str());
  Run(thread);
  // The source path was set but no file was written there, so the run has to report file not
  // found.
  EXPECT_EQ(thread.GetExportResult(), fnfErr);
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
