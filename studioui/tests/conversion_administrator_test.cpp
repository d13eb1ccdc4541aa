// One item of a device conversion through the media conversion
// administrator, with temporary folders standing for the device: a file that
// already fits is copied on the copy thread, an output that is the input is
// refused before anything runs, the free space is checked against the
// estimate (or the input's size), and every failure ends the item as failed.
#include "studioui/runtime/MediaConversionAdministrator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "mediamodel/MediaFilterIds.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/ticks.h"
#include "studio_test_support.h"
#include "uikit/threads/WorkerThread.h"

namespace fs = std::filesystem;
using namespace studio_test;

namespace {

constexpr DWORD kGuardMs = 60000;  // failure guard only

// An administrator on a drive of a chosen free space, and the ends of its items.
class TestAdministrator : public CMediaConversionAdministrator2 {
 public:
  // Left unset, the real query of the base class answers. Once set, this value answers for
  // whatever folder is asked about, zero and negative values included, until a test sets another.
  std::optional<LONGLONG> freeSpace;
  LONGLONG GetFreeSpace(const char* folder) override {
    return freeSpace ? *freeSpace : CMediaConversionAdministrator2::GetFreeSpace(folder);
  }
  using CMediaConversionAdministrator2::CreateProcessingOutputFilters;
};

// Keeps only the two end messages, in the order they arrive, so comparing the whole list shows
// both which end came and that no second one followed. Each message still goes on to the base
// listener, whose answer is returned.
struct Ends : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kAdministratorComplete || message == kAdministratorFailed) codes.push_back(message);
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<LONG> codes;
};

// The listener is declared after the administrator and so is destroyed first, which is why
// TearDown has to detach it while both still exist.
class ConversionAdministratorTest : public StudioFixture {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders. A
    // folder left under the same id by an earlier run is removed first, so that no old output
    // passes for a new one.
    dir = fs::temp_directory_path() / ("conversion_admin_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "music");
    fs::create_directories(dir / "device");
    // Message boxes are answered with OK at once and their text kept, so a refusal can't block the
    // run. The hook captures this fixture and must be taken off before the fixture goes.
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    admin.AddListener(&ends);
  }
  void TearDown() override {
    admin.RemoveListener(&ends);
    SetMessageBoxHook(nullptr);
    fs::remove_all(dir);
  }
  std::string P(const std::string& relative) const { return (dir / relative).string(); }
  // The stream is a temporary, so the bytes are flushed and the file closed when the statement
  // ends, before anything reads it. The parent folder must exist: a failed open raises nothing and
  // simply leaves no file.
  static void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  // A missing file reads as an empty string, so a test that has to tell missing from empty asks
  // fs::exists instead.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The item: the input file, its output on the device and the replace choice.
  void SetItem(const std::string& input, const std::string& output, bool copy,
               EFileReplace replace = kFileReplaceOverwrite) {
    CMediaFile2 file;
    MakeFile(file, input.c_str());
    admin.SetMediaFile(file);
    CSaveFile2 save;
    save.SetFilePath(output.c_str());
    save.SetFileReplace(replace);
    admin.SetSaveFile(save);
    admin.SetCopyFile(copy);
  }
  // The condition is met by any code already in the list, so a test that runs several items has to
  // clear the list between them.
  bool WaitForEnd() {
    return win32::RunMessageLoopUntil([this] { return !ends.codes.empty(); }, kGuardMs);
  }

  fs::path dir;
  std::vector<std::string> boxes;
  TestAdministrator admin;
  Ends ends;
};

TEST_F(ConversionAdministratorTest, AFileThatFitsIsCopiedAndEndsComplete) {
  const std::string input = P("music/Song.mp3"), output = P("device/Song.mp3");
  Put(input, std::string(5000, 'a'));
  SetItem(input, output, true);
  // True means only that the item was started. How it went is known from the end message, which
  // needs the message loop to run.
  ASSERT_TRUE(admin.CreateAndPlay());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(ends.codes, std::vector<LONG>{kAdministratorComplete});
  EXPECT_EQ(Get(output), std::string(5000, 'a'));
  EXPECT_DOUBLE_EQ(admin.GetProgress(), 1.0);
  EXPECT_STREQ(admin.GetText(), "Converting Song.mp3...");  // the copy has ended
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ConversionAdministratorTest, ACopyThatFailsInTheCopyThreadEndsFailed) {
  const std::string input = P("music/Song.mp3");
  Put(input, "data");
  Put(P("device/file"), "not a folder");
  // The parent of the output is a plain file, so the output can't be opened. The start still
  // succeeds and the failure shows only once the copy is tried.
  SetItem(input, P("device/file/Song.mp3"), true);
  ASSERT_TRUE(admin.CreateAndPlay());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(ends.codes, std::vector<LONG>{kAdministratorFailed});
  EXPECT_EQ(admin.GetErrorText(), CMediaConversionAdministrator2::kCopyFailedText);
  EXPECT_EQ(Get(input), "data");
}

TEST_F(ConversionAdministratorTest, AnOutputThatIsTheInputIsRefusedBeforeAnythingRuns) {
  const std::string input = P("music/Song.mp3");
  Put(input, "keep me");
  fs::create_hard_link(input, P("device/Linked.mp3"));
  std::string upper = input, lower = input;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Each output leads back to the input in its own way: the path in capitals, with and without
  // copying; a hard link, which has another name but the same file behind it; and a path that
  // returns to the same name through a parent folder. A plain comparison of the strings would miss
  // all four.
  struct Case {
    std::string output;
    bool copy;
  } cases[] = {{upper, true}, {upper, false}, {P("device/Linked.mp3"), true}, {P("music/../music/Song.mp3"), false}};
  for (const Case& c : cases) {
    boxes.clear();
    SetItem(input, c.output, c.copy);
    EXPECT_FALSE(admin.CreateAndPlay()) << c.output;
    ASSERT_EQ(boxes.size(), 1u) << c.output;
    // The message quotes the input path in lower case, whatever case the item was set up with.
    EXPECT_EQ(boxes[0], "You are trying to convert " + lower +
                            " to the same file name. Please change your output file location.");
    EXPECT_EQ(admin.GetGraph(), nullptr);
  }
  EXPECT_EQ(Get(input), "keep me");
  // A refused start is told by the return value and the box alone. No end message follows, so a
  // caller waiting for one would wait in vain.
  EXPECT_TRUE(ends.codes.empty());

  // The rename choice never writes over an existing file.
  SetItem(input, upper, true, kFileReplaceRename);
  EXPECT_TRUE(admin.CheckFilePath());
}

TEST_F(ConversionAdministratorTest, FreeSpaceMustExceedTheNeed) {
  const std::string input = P("music/Song.mp3");
  Put(input, std::string(1000, 'x'));
  SetItem(input, P("device/Song.mp3"), false);
  // The comparison is strict: 1000 free bytes don't cover a need of 1000, but 1001 do, and 0
  // doesn't cover 0. A free space of -1 is not taken as less than nothing: it still covers a need
  // of 4294967295 and fails only one byte above that.
  struct Case {
    LONGLONG free;
    LONGLONG need;
    bool enough;
  } cases[] = {
      {1000, 1000, false}, {1001, 1000, true}, {0, 0, false}, {-1, 4294967295LL, true}, {-1, 4294967296LL, false}};
  for (const Case& c : cases) {
    admin.freeSpace = c.free;
    EXPECT_EQ(admin.HasEnoughSpace(c.need), c.enough) << c.free << " " << c.need;
  }

  // The need is the estimate in KB, or the input's size without one.
  EXPECT_EQ(admin.GetNeededSpace(), 1000);
  admin.GetMediaFile().SetEstimatedSize(3);
  // 3 KB times 1024 gives 3072 bytes, and the estimate takes the place of the 1000 bytes on disk
  // even though it is larger.
  EXPECT_EQ(admin.GetNeededSpace(), 3072);

  // Not enough room: nothing is built, nothing is written.
  admin.freeSpace = 3072;
  // The free space equals the need, 3072 against 3072, so this start is refused by the strict
  // comparison alone.
  EXPECT_FALSE(admin.CreateAndPlay());
  EXPECT_EQ(admin.GetGraph(), nullptr);
  EXPECT_FALSE(fs::exists(P("device/Song.mp3")));
  // A copy needs more than the file's bytes, also for an empty file.
  Put(input, "");
  SetItem(input, P("device/Song.mp3"), true);
  admin.freeSpace = 0;
  // Zero free bytes don't exceed even a need of zero, so the start is refused and no empty file is
  // left on the device.
  EXPECT_FALSE(admin.CreateAndPlay());
  EXPECT_FALSE(fs::exists(P("device/Song.mp3")));
  EXPECT_TRUE(ends.codes.empty());
}

TEST_F(ConversionAdministratorTest, ThumbnailsFollowTheSnapshotAndThePspRule) {
  // The capture time is a quarter of the duration for the short clips, 60 giving 15 and 80 giving
  // 20. At 100 a quarter would be 25, yet the time is 12.5, and it stays 12.5 at 400, so it
  // doesn't keep growing with the length.
  struct Case {
    double duration;
    double time;
  } cases[] = {{100, 12.5}, {400, 12.5}, {60, 15}, {80, 20}};
  for (const Case& c : cases) {
    CMediaFile2 file;
    MakeFile(file, "/in/clip.avi", 320, 240);
    file.SetDuration(c.duration);
    admin.SetMediaFile(file);
    CMediaOutput2 output;
    output.SetSplitterType(kSplitterffMpeg4Psp);
    admin.SetMediaOutput(output);
    CSaveFile2 save;
    save.SetFilePath("/device/VIDEO/clip.MP4");
    admin.SetSaveFile(save);
    ASSERT_TRUE(admin.CreateProcessingOutputFilters());
    CFileOutputFilters2* set = admin.GetFileOutputFilters();
    ASSERT_NE(set, nullptr);
    EXPECT_DOUBLE_EQ(set->GetThumbnailCaptureTime(), c.time) << c.duration;
    // 120 by 90 has the same 4 to 3 shape as the 320 by 240 input.
    EXPECT_EQ(set->GetThumbnailWidth(), 120);
    EXPECT_EQ(set->GetThumbnailHeight(), 90);
    // The thumbnail lies beside the clip under the same name, with only the extension exchanged.
    EXPECT_EQ(set->GetThumbnailFilePath(), "/device/VIDEO/clip.THM");
    // The set belongs to the administrator, so the pointer taken above must not be used after this
    // call. The next turn builds its own set.
    admin.ReleaseProcessingOutputFilters();
  }
  // The image type of the snapshot output picks the extension that replaces .mp4; folder and base
  // name stay those of the save file.
  struct Type {
    int type;
    const char* path;
  } types[] = {{1000, "/device/a.bmp"}, {1001, "/device/a.gif"}, {1002, "/device/a.jpg"}};
  for (const Type& t : types) {
    CMediaOutput2 output;
    output.GetSnapshotOutput().SetImageType(static_cast<EImageType>(t.type));
    admin.SetMediaOutput(output);
    CSaveFile2 save;
    save.SetFilePath("/device/a.mp4");
    admin.SetSaveFile(save);
    EXPECT_EQ(admin.GetThumbnailFilePath(), t.path);
  }
}

TEST_F(ConversionAdministratorTest, ConversionTimeIsZeroUntilTheEndAndAfterReset) {
  EXPECT_EQ(admin.GetConversionTime(), 0u);
  const std::string input = P("music/Song.mp3");
  Put(input, std::string(10, 'a'));
  SetItem(input, P("device/Song.mp3"), true);
  ASSERT_TRUE(admin.CreateAndPlay());
  ASSERT_TRUE(WaitForEnd());
  // An item has just run to its end here, so the zero below comes from the reset and not from an
  // administrator that never worked.
  admin.Reset();
  EXPECT_EQ(admin.GetConversionTime(), 0u);
}

}  // namespace

namespace {

// A conversion whose graph is stood in for: Create builds only the sets,
// the graph plays (as told) until it is stopped and writes nothing more than
// the chosen position.
class StallingAdministrator : public CMediaConversionAdministrator2 {
 public:
  // The input set up by StallTest has a duration of 100, so 50 stands for half of it and 96 for
  // nearly the end.
  double position = 0;
  // The answer PlayGraph gives. False lets the filter sets be built and then makes the start
  // itself fail.
  bool playOk = true;
  bool playing = false;
  // Counts the builds that got past the path check, which makes a retry visible as one more build.
  int creates = 0;
  // The prior output is noted before anything is built, because a retry may delete only what its
  // own run wrote. The old sets are released before new ones are made, and the output set is built
  // only if the input set was.
  bool Create() override {
    if (!CheckFilePath()) return false;
    RememberPriorOutput();
    ++creates;
    ReleaseProcessingOutputFilters();
    ReleaseInputFilters();
    return CreateInputFilters() && CreateProcessingOutputFilters();
  }
  bool Stop() override {
    // Cleared before the base class stops, so that IsGraphPlaying already answers false while it
    // does so.
    playing = false;
    return CMediaConversionAdministrator2::Stop();
  }
  double GetConversionPosition() override { return position; }
  // The cast is unchecked and the set is not tested for null, so this may be called only after
  // Create has succeeded with an input of this kind.
  const GUID& InputId() { return static_cast<CSplitterInputFilters2*>(GetInputFilters())->GetInputId(); }

 protected:
  // The assignment is intended: the result of the start is both remembered for IsGraphPlaying and
  // returned.
  bool PlayGraph() override { return playing = playOk; }
  bool IsGraphPlaying() override { return playing; }
};

class StallTest : public ConversionAdministratorTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it makes the folders the input is written to and installs
    // the message box hook.
    ConversionAdministratorTest::SetUp();
    stalling.AddListener(&ends);
    input = P("music/clip.wma");
    output = P("device/clip.wma");
    Put(input, "input");
    CMediaFile2 file;
    MakeFile(file, input.c_str());
    file.SetDuration(100);
    // The first attempt starts from this source. A retry is recognised in the tests by the input
    // id changing to the other one.
    file.SetFileSourceId(MediaFilterIds::kAsfReader);
    stalling.SetMediaFile(file);
    CSaveFile2 save;
    save.SetFilePath(output.c_str());
    stalling.SetSaveFile(save);
    // The first build is counted here, so creates is 1 when a test begins. The output doesn't
    // exist yet, so a file put there afterwards counts as written by this run.
    ASSERT_TRUE(stalling.Create());
  }
  void TearDown() override {
    stalling.RemoveListener(&ends);
    ConversionAdministratorTest::TearDown();
  }
  StallingAdministrator stalling;
  std::string input, output;
};

TEST_F(StallTest, AnAsfInputStallingAtHalfIsRetriedOnceWithTheOtherSource) {
  EXPECT_EQ(stalling.InputId(), MediaFilterIds::kAsfReader);
  Put(output, "half written");
  stalling.position = 50;
  // The retry or the failure happens inside this call, so the results can be checked without
  // running the message loop.
  stalling.StopWithError();
  EXPECT_TRUE(stalling.GetRetry());
  EXPECT_EQ(stalling.creates, 2);
  EXPECT_EQ(stalling.InputId(), MediaFilterIds::kNetShowSource);
  EXPECT_FALSE(fs::exists(output));  // this run wrote it
  EXPECT_EQ(Get(input), "input");
  EXPECT_TRUE(ends.codes.empty());

  // Stalling again: not retried, and the item has failed.
  stalling.StopWithError();
  // The one retry is used up: the flag goes back to false and no third build is tried, although
  // the position is still 50.
  EXPECT_FALSE(stalling.GetRetry());
  EXPECT_EQ(stalling.creates, 2);
  EXPECT_EQ(ends.codes, std::vector<LONG>{kAdministratorFailed});
  EXPECT_EQ(stalling.GetErrorText(), CMediaConversionAdministrator2::kStalledText);
}

TEST_F(StallTest, StallsThatAreNotRetriedOrWhoseRetryCannotStartFail) {
  // At 96 the item is too near its end to be retried and fails as stalled. At 50 a retry is due,
  // but the graph refuses to play, and the text names the failed retry instead of the stall.
  struct Case {
    double position;
    bool playOk;
    const char* text;
  } cases[] = {{96, true, CMediaConversionAdministrator2::kStalledText},
               {50, false, CMediaConversionAdministrator2::kRetryFailedText}};
  for (const Case& c : cases) {
    ends.codes.clear();
    stalling.position = c.position;
    stalling.playOk = c.playOk;
    stalling.Reset();
    stalling.SetMediaFile(stalling.GetMediaFile());
    ASSERT_TRUE(stalling.Create());
    // The result is ignored because with playOk false this start fails as well. Whatever end it
    // reports is cleared below, so that the list holds only what StopWithError causes.
    stalling.CreateAndPlay();  // a new item: nothing has ended
    ends.codes.clear();
    stalling.StopWithError();
    EXPECT_FALSE(stalling.GetRetry()) << c.position;
    EXPECT_EQ(ends.codes, std::vector<LONG>{kAdministratorFailed}) << c.position;
    EXPECT_EQ(stalling.GetErrorText(), c.text) << c.position;
  }
}

TEST_F(StallTest, ARetryKeepsAnOutputThatWasThereBefore) {
  Put(output, "an earlier file");
  ASSERT_TRUE(stalling.Create());  // the output existed before this run
  stalling.position = 10;
  stalling.StopWithError();
  EXPECT_TRUE(stalling.GetRetry());
  EXPECT_EQ(Get(output), "an earlier file");
  EXPECT_EQ(Get(input), "input");
}

}  // namespace

namespace {

TEST_F(StallTest, APostProcessedFormatEndsOnlyAfterItsExportAndAFailedExportFails) {
  ESplitterType postProcessed = kSplitterNone;
  // The format is looked up by its flag instead of being named, so the test follows the table. The
  // loop doesn't stop at the first match: the last flagged row is used.
  for (int i = 0; i < CFormatTypes::sFormatTypes->GetFileTypeCount(); ++i)
    if (CFormatType* row = CFormatTypes::sFormatTypes->GetFileType(i); row->GetPostProcessingFlag() != 0)
      postProcessed = row->GetSplitterType();
  ASSERT_NE(postProcessed, kSplitterNone);
  CMediaOutput2 output;
  output.SetSplitterType(postProcessed);
  stalling.SetMediaOutput(output);
  ASSERT_TRUE(stalling.CreateAndPlay());
  stalling.position = 100;
  EXPECT_DOUBLE_EQ(stalling.GetProgress(), 0.5);  // the graph writes the first half

  // Starts as true so that the check below also fails if the callback never ran.
  bool exportRanAtEnd = true;
  // Looks at the export thread at the very moment the end is announced; after the wait it would be
  // too late to tell. The callback has to be set before the listener is added, as calling an empty
  // function throws.
  struct AtEnd : CListener {
    std::function<void()> call;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      if (message == kAdministratorComplete || message == kAdministratorFailed) call();
      return CListener::ListenToMessage(message, p, q);
    }
  } atEnd;
  atEnd.call = [&] { exportRanAtEnd = stalling.GetExportThread().IsRunning(); };
  stalling.AddListener(&atEnd);
  LONG claim = 0;
  // The administrator answers through the pointer: claim goes from 0 to 1 to show that it has
  // taken over the completion and will announce the end itself.
  stalling.ListenToMessage(kGraphComplete, &claim, nullptr);
  EXPECT_EQ(claim, 1);
  // Only a lower bound can be checked, since the export may already have moved on by now.
  EXPECT_GE(stalling.GetProgress(), 0.5);
  EXPECT_TRUE(ends.codes.empty());  // nothing ends before the export
  ASSERT_TRUE(WaitForEnd());
  stalling.RemoveListener(&atEnd);
  EXPECT_FALSE(exportRanAtEnd);
  // Nothing was exported: the item failed.
  EXPECT_EQ(ends.codes, std::vector<LONG>{kAdministratorFailed});
  EXPECT_EQ(stalling.GetErrorText(), CMediaConversionAdministrator2::kExportFailedText);
}

}  // namespace

namespace {

TEST_F(StallTest, AWindowsMediaOutputMayEndEarlyOnAQualityOrClockEvent) {
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterWmv);
  stalling.SetMediaOutput(output);
  // Both conditions are needed: code 11 at 90 comes too early and code 5 at 96 is the wrong event,
  // while 11 and 13 at 96 end the item as complete.
  struct Case {
    double position;
    LONG code;
    bool ends;
  } cases[] = {{90, 11, false}, {96, 5, false}, {96, 11, true}, {96, 13, true}};
  for (const Case& c : cases) {
    ends.codes.clear();
    ASSERT_TRUE(stalling.CreateAndPlay());
    stalling.position = c.position;
    LONG event[3] = {c.code, 0, 0};
    stalling.ListenToMessage(kGraphEvent, event, nullptr);
    // An end that must not come can't be waited for, so those cases run the loop for 100 ms and
    // then check that the list is still empty.
    win32::RunMessageLoopUntil([&] { return !ends.codes.empty(); }, c.ends ? kGuardMs : 100);
    EXPECT_EQ(ends.codes, c.ends ? std::vector<LONG>{kAdministratorComplete} : std::vector<LONG>{})
        << c.position << " " << c.code;
  }
}

}  // namespace

namespace {

// The watchdog on a stopped clock: the clock moves only when the test moves
// it, and the timers follow it.
struct ManualClock {
  ManualClock() { win32::SetManualTickCount(true, 5000); }
  // The real clock is restored even when a failed assertion leaves the test early, and before the
  // fixture's TearDown runs.
  ~ManualClock() { win32::SetManualTickCount(false); }
  // Whole seconds, one watchdog period at a time, then what the stall schedules.
  static void Advance(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      win32::AdvanceTickCount(1000);
      win32::PumpMessages();
    }
    win32::AdvanceTickCount(20);
    win32::PumpMessages();
  }
};

// An end the graph announced for an item that is let go of before that end
// was taken (a skip right after the graph completed, gave up or ended early)
// never ends the item after it, whether or not the administrator was
// released in between.
TEST_F(StallTest, AnEndLeftPendingByAnItemLetGoOfNeverEndsTheNextItem) {
  ManualClock clock;
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterWmv);
  stalling.SetMediaOutput(output);
  LONG claim = 0;
  LONG refused = E_FAIL;
  LONG quality[3] = {11, 0, 0};
  struct Case {
    const char* name;
    LONG message;
    void* p;
  } cases[] = {{"complete", kGraphComplete, &claim}, {"abort", kGraphErrorAbort, &refused},
               {"early end", kGraphEvent, quality}};
  for (const Case& c : cases)
    for (bool released : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (released ? ", released" : ""));
      ends.codes.clear();
      ASSERT_TRUE(stalling.CreateAndPlay());
      // Far enough for the quality event to count as an early end; at a lower position that case
      // would leave nothing pending.
      stalling.position = 96;
      stalling.ListenToMessage(c.message, c.p, nullptr);
      // The item is stopped before any message is pumped, so the end it announced is still waiting
      // when the next item starts.
      stalling.Stop();
      if (released) stalling.Release();
      stalling.position = 0;
      ASSERT_TRUE(stalling.CreateAndPlay());
      ManualClock::Advance(0);
      EXPECT_TRUE(ends.codes.empty());
      // An empty list alone would not show a late end that stopped the new graph silently, so the
      // graph is checked too.
      EXPECT_TRUE(stalling.playing);
      stalling.Stop();
    }
}

TEST_F(StallTest, TheWatchdogRetriesAStalledAsfInputOnceThenFailsAfterTheLongerTimeOut) {
  ManualClock clock;
  stalling.SetDuration(*stalling.GetMediaFile().GetSlice());
  // The build made in SetUp is taken out of the count, so the first attempt below is 1 and its
  // retry 2.
  stalling.creates = 0;
  ASSERT_TRUE(stalling.CreateAndPlay());
  EXPECT_EQ(stalling.GetGraphMonitor().GetTimeOut(), CMediaConversionAdministrator2::kAsfTimeOut);

  // Half written, then nothing moves: 30 s are allowed on the first attempt.
  stalling.position = 50;
  ManualClock::Advance(29);
  EXPECT_EQ(stalling.creates, 1);
  // 29 and 3 make 32 seconds without movement, past the 30 allowed, and the retry falls somewhere
  // in these last three.
  ManualClock::Advance(3);
  EXPECT_EQ(stalling.creates, 2) << "retried once the time-out passed";
  EXPECT_TRUE(stalling.GetRetry());
  EXPECT_TRUE(stalling.playing);
  EXPECT_EQ(stalling.InputId(), MediaFilterIds::kNetShowSource);
  EXPECT_EQ(stalling.GetGraphMonitor().GetTimeOut(), CMediaConversionAdministrator2::kTimeOut);
  EXPECT_TRUE(ends.codes.empty());

  // The retry has the longer time-out: stalled past 30 s it still runs.
  ManualClock::Advance(45);
  EXPECT_TRUE(ends.codes.empty());
  EXPECT_TRUE(stalling.playing);
  // 45 and 17 make 62 seconds since the step in which the retry began. The item was still running
  // after 45, so the longer time-out ran out within these 17.
  ManualClock::Advance(17);
  EXPECT_EQ(ends.codes, std::vector<LONG>{kAdministratorFailed});
  EXPECT_EQ(stalling.GetErrorText(), CMediaConversionAdministrator2::kStalledText);
  EXPECT_FALSE(stalling.GetRetry());
  EXPECT_EQ(stalling.creates, 2);
  EXPECT_EQ(Get(input), "input");
}

}  // namespace
