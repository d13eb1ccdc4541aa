// The file check over the platform's own filters on generated files, built
// and released on a worker thread as the probe of new files does: duration,
// tracks, each track's compression code and settings, the ids of the source
// and splitter that read the file, and the failures of a file nothing reads
// and of one whose streams no decoder takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/control/FileCheckAdministrator.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "graphengine/graph/TransformChain.h"
#include "graphengine/testing/graph_sets_support.h"
#include "graphengine/testing/playback_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/dshow/guids.h"

namespace {

namespace fs = std::filesystem;
using codecs::testing::ClipSpec;

constexpr CLSID kWavParse = CLSID_WavParser;
constexpr CLSID kAviSplitter = CLSID_AviSplitter;
// The codes the files themselves carry.
constexpr DWORD kFmp4 = MAKEFOURCC('F', 'M', 'P', '4');
// The same mpeg4 encoder shows up under two codes: the AVI clip carries FMP4 and the MP4 clip
// mp4v. The expected code therefore depends on the container as well as on the codec.
constexpr DWORD kMp4v = MAKEFOURCC('m', 'p', '4', 'v');

// Runs the work on a thread of its own, as the probe does.
void OnWorker(const std::function<void()>& work) { std::thread(work).join(); }

// What one track of a checked file showed.
struct Track {
  // The defaults mean that nothing was reported. A null decoder is also a real answer, given for
  // PCM, which needs none.
  GUID subtype = GUID_NULL;
  DWORD compression = 0;
  bool raw = false;
  GUID decoder = GUID_NULL;
  LONG width = 0, height = 0;
  double rate = 0;
  DWORD sampleRate = 0;
  WORD channels = 0, bits = 0;
};

// Plain copies of what the administrator reported, so the tests can look at them after it has been
// released and its thread has ended.
struct Check {
  bool created = false;
  CString error;
  double duration = 0;
  GUID source = GUID_NULL, splitter = GUID_NULL;
  std::vector<Track> video, audio;
};

// Builds, questions and releases the administrator on one worker thread. OnWorker joins that
// thread before it returns, so the lambda may fill check by reference and the caller reads it
// without a lock.
Check CheckFile(const std::string& path) {
  Check check;
  OnWorker([&] {
    CFileCheckAdministrator2 admin;
    admin.SetFilePath(path.c_str());
    check.created = admin.Create();
    // Error and duration are taken before the test of created, so a failed check still brings back
    // its reason and the duration left after the failure.
    check.error = admin.GetErrorText();
    check.duration = admin.GetDuration();
    if (!check.created) return;
    auto* input = dynamic_cast<CSplitterInputFilters2*>(admin.GetInputFilters());
    auto* set = dynamic_cast<CDecodingOutputFilters*>(admin.GetProcessingOutputFilters());
    // If either set is of another class, check comes back with created true but null ids and no
    // tracks. The track counts asserted by the tests then catch it.
    if (!input || !set) return;
    check.source = input->GetInputId();
    check.splitter = input->GetSplitterId(0);
    for (int i = 0; i < set->GetVideoChainCount(); ++i) {
      Track t;
      GUID second = GUID_NULL;
      CVideoTransformChain* chain = set->GetVideoChain(i);
      // GetStreamType and GetVideoSetting answer through reference parameters. The second decoder
      // id, the aspect and the two flags are required by the calls but not kept.
      chain->GetStreamType(t.subtype, t.compression, t.raw, t.decoder, second);
      double aspect = 0;
      bool known = false, interlaced = false;
      chain->GetVideoSetting(t.width, t.height, t.rate, aspect, known, interlaced);
      check.video.push_back(t);
    }
    for (int i = 0; i < set->GetAudioChainCount(); ++i) {
      Track t;
      GUID second = GUID_NULL;
      CAudioTransformChain* chain = set->GetAudioChain(i);
      chain->GetStreamType(t.subtype, t.compression, t.raw, t.decoder, second);
      chain->GetAudioSettings(t.sampleRate, t.channels, t.bits);
      check.audio.push_back(t);
    }
    // Everything wanted has been copied by now, since the chains belong to the administrator's
    // sets. After Release the graph pointer must be null, which the next line checks while still
    // on the worker.
    admin.Release();
    EXPECT_EQ(admin.GetGraph(), nullptr);
  });
  return check;
}

class FileCheck : public playbacktest::CatalogueFixture {
 protected:
  // The base fixture is set up first, then the fake world is reset so nothing from another suite
  // remains in it. The untimed renderer is both marked present and registered as a class, so that
  // a chain can create one.
  static void SetUpTestSuite() {
    CatalogueFixture::SetUpTestSuite();
    // The decoding test set ends its chains on untimed renderers.
    setstest::gWorld = setstest::World();
    setstest::gWorld.present.insert(mediafilters::CLSID_UntimedRenderer);
    com::RegisterClass(mediafilters::CLSID_UntimedRenderer,
                       &setstest::Make<mediafilters::CLSID_UntimedRenderer, setstest::Renderer>);
  }
  static void TearDownTestSuite() {
    // Undone in reverse order: the renderer's class goes before the base fixture takes down what
    // it set up.
    com::UnregisterClass(mediafilters::CLSID_UntimedRenderer);
    CatalogueFixture::TearDownTestSuite();
  }
};

TEST_F(FileCheck, EachFileShowsItsTracksTheirRealCompressionAndTheFiltersThatReadIt) {
  struct Row {
    const char* name;
    ClipSpec desc;
    CLSID splitter;
    DWORD videoCode;  // 0: no video track
    DWORD audioCode;
    bool audioRaw;
  };
  // The expected splitter and codes for each container. A video code of 0 means that no video
  // chain may appear at all, and each file has exactly one audio chain.
  const Row rows[] = {
      {"tone.wav", {"wav", "", "pcm_s16le", 1.0}, kWavParse, 0, WAVE_FORMAT_PCM, true},
      {"tone.mp3", {"mp3", "", "libmp3lame", 1.0}, CLSID_MpegStreamSplitter, 0, WAVE_FORMAT_MPEGLAYER3, false},
      {"clip.avi", {"avi", "mpeg4", "libmp3lame", 1.0}, kAviSplitter, kFmp4, WAVE_FORMAT_MPEGLAYER3, false},
      {"clip.mp4", {"mp4", "mpeg4", "aac", 1.0}, CLSID_3ivxSplitter, kMp4v, WAVE_FORMAT_AAC, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Check check = CheckFile(Clip(row.name, row.desc));
    ASSERT_TRUE(check.created) << check.error.c_str();
    EXPECT_TRUE(check.error.IsEmpty());
    // The clips are made one second long, but compressed sound comes in whole frames, so the
    // length is allowed to be off by a tenth.
    EXPECT_NEAR(check.duration, 1.0, 0.1);
    EXPECT_EQ(check.source, GUID_NULL) << "the catalogue's file source: the graph's file reader";
    EXPECT_EQ(check.splitter, row.splitter);
    ASSERT_EQ(check.video.size(), row.videoCode ? 1u : 0u);
    ASSERT_EQ(check.audio.size(), 1u);
    if (row.videoCode) {
      const Track& v = check.video[0];
      EXPECT_EQ(v.compression, row.videoCode);
      EXPECT_FALSE(v.raw);
      EXPECT_NE(v.decoder, GUID_NULL) << "compressed video is decoded";
      EXPECT_EQ(v.width, row.desc.width);
      EXPECT_EQ(v.height, row.desc.height);
      // The MPEG-4 reader's rate for this short clip comes out near 26.
      EXPECT_NEAR(v.rate, row.desc.fps, 1.1);
    }
    const Track& a = check.audio[0];
    EXPECT_EQ(a.compression, row.audioCode);
    EXPECT_EQ(a.raw, row.audioRaw);
    // Compares two truths, so it works both ways: PCM must have no decoder, and compressed sound
    // must have one.
    EXPECT_EQ(a.decoder == GUID_NULL, row.audioRaw) << "PCM needs no decoder";
    EXPECT_EQ(a.sampleRate, DWORD(row.desc.sampleRate));
    EXPECT_EQ(a.channels, WORD(row.desc.channels));
    // 16 bits are expected for the MP3 and AAC tracks as well as for PCM.
    EXPECT_EQ(a.bits, 16);
  }
}

TEST_F(FileCheck, AFileNothingReadsOrDecodesLeavesTheAdministratorEmptyWithItsReason) {
  // Never built, so this part shows that paths and range can be set, read and reset without a
  // graph.
  CFileCheckAdministrator2 idle;
  EXPECT_EQ(idle.GetDuration(), 0.0) << "no graph yet";
  idle.SetFilePath("/media/Some Folder/clip.final.avi");
  idle.AddMultiFilePath("/media/b.avi");
  idle.SetStart(10);
  idle.SetEnd(20);
  // The folder and only the last extension are cut off, so the dot inside clip.final stays.
  EXPECT_STREQ(idle.GetVideoName().c_str(), "clip.final");
  idle.Reset();
  EXPECT_TRUE(idle.GetFilePath().IsEmpty());
  EXPECT_EQ(idle.GetMultiFilePathCount(), 0);
  EXPECT_EQ(idle.GetStart(), 0);
  EXPECT_EQ(idle.GetEnd(), 0);

  std::string noise = (fs::path(dir_) / "noise.xyz").string();
  // One repeated byte gives a splitter no header to recognize, and the extension is not that of a
  // known media file.
  std::ofstream(noise, std::ios::binary) << std::string(4096, '\x5a');
  Check unread = CheckFile(noise);
  EXPECT_FALSE(unread.created);
  EXPECT_FALSE(unread.error.IsEmpty()) << "the input set says why";

  // A video stream no decoder of the list may take (each marked as crashed
  // for its subtype): the processing set cannot connect.
  std::string avi = Clip("video.avi", {"avi", "mpeg4", "", 1.0});
  // The first check runs with the decoders allowed. It proves that the clip itself is readable and
  // yields the subtype under which the decoders are then switched off.
  Check first = CheckFile(avi);
  ASSERT_TRUE(first.created) << first.error.c_str();
  ASSERT_EQ(first.video.size(), 1u);
  const GUID subtype = first.video[0].subtype;
  for (int i = 0; i < sVideo->GetCodecCount(); ++i) sVideo->SetUseDecoder(sVideo->GetCodecId(i), subtype, false);
  Check refused = CheckFile(avi);
  // Every decoder is allowed again for the subtype straight after the check and before its result
  // is judged. The list is not this test's own, and leaving it changed would make other checks of
  // MPEG-4 video fail.
  for (int i = 0; i < sVideo->GetCodecCount(); ++i) sVideo->SetUseDecoder(sVideo->GetCodecId(i), subtype, true);
  EXPECT_FALSE(refused.created);
  EXPECT_STREQ(refused.error.c_str(), "Unable to connect to processing agencies.");
  EXPECT_EQ(refused.duration, 0.0) << "nothing is left built";
}

// A file check that ends the decoded chains on the render set's renderers
// (the platform's null renderers) instead of untimed ones.
class RenderCheck : public CFileCheckAdministrator2 {
 public:
  // Takes the place of the step that makes the processing set; the rest of the build is inherited.
  // The output type must be kOutputProcessing, because the file input offers its pins under that
  // type only. Returning true says that the set exists, not that it is connected.
  bool CreateProcessingOutputFilters() override {
    auto* set = new CRenderOutputFilters2(mGraph);
    set->SetOutputType(kOutputProcessing);
    set->SetWantsSnapShot(false);
    mProcessingOutputFilters = set;
    return true;
  }
};

TEST_F(FileCheck, DecodingAndRenderSetsRunAGeneratedClipToItsEnd) {
  const std::string avi = Clip("clip.avi", {"avi", "mpeg4", "libmp3lame", 1.0});
  CFileCheckAdministrator2 decoding;
  RenderCheck render;
  // The cast gives both list entries the same pointer type, without which the list's type could
  // not be deduced. Each pass plays the same clip and releases its administrator before the next
  // begins.
  for (CFileCheckAdministrator2* admin : {&decoding, static_cast<CFileCheckAdministrator2*>(&render)}) {
    SCOPED_TRACE(admin == &decoding ? "decoding test set" : "render set");
    setstest::Owner owner(admin);
    // Set before CreateAndPlay, so that it already holds when the graph starts running.
    owner.noClock = true;
    admin->SetFilePath(avi.c_str());
    ASSERT_TRUE(admin->CreateAndPlay()) << admin->GetErrorText().c_str();
    // The completion notice reaches the owner through this thread's message queue, so a plain wait
    // would never see it. The limit keeps a stalled graph from hanging the test.
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return owner.Count(kAdministratorComplete) > 0; }, 20000));
    EXPECT_EQ(owner.Count(kAdministratorFailed), 0);
    EXPECT_TRUE(admin->IsStopped());
    // Only the decoding set has test renderers that count samples. The render set is judged by
    // completing without a failure and being stopped.
    if (admin == &decoding) {
      auto* set = dynamic_cast<CDecodingTestOutputFilters2*>(admin->GetProcessingOutputFilters());
      ASSERT_NE(set, nullptr);
      ASSERT_EQ(set->GetTestRendererCount(), 2);
      // One second of video at 25 frames a second gives exactly 25 samples, so a single dropped or
      // repeated frame fails. For sound it is enough that some samples arrived.
      EXPECT_EQ(set->GetTestRenderer(0)->GetSampleCount(), 25u) << "every decoded frame arrived";
      EXPECT_GT(set->GetTestRenderer(1)->GetSampleCount(), 0u);
    }
    admin->Release();
  }
}

}  // namespace
