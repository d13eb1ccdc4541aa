// Ripping a CD image with the CD conversion loop as the run-time runs it: the
// platform's filters and the system's filter module registered as an
// installation registers them, the engine's catalogues, the graph's window
// the loop is given, and the image attached as the drive at adapter 0,
// target 0 (the loop's own address).
// Of three tracks the first and the third are ticked; they become WAVE files
// of the save folder, read back by FFmpeg. A track the disc does not have
// fails and is listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/control/Tasks.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/DirectShowWindow.h"
#include "graphengine/testing/conversion_support.h"
#include "graphengine/system/EngineSettings.h"
#include "platform/codecs/filters/CdReader.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/DiscMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/runtime/AudioCdLoops.h"

namespace {

namespace fs = std::filesystem;

struct NoPrompter : CReplacePrompter {
  bool Prompt(const char*, bool) override { return false; }
  void Reset() override {}
};

struct Ended : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopEnded) ++ended;
    return CListener::ListenToMessage(message, p, q);
  }
  int ended = 0;
};

// The engine's world, as the program has it.
class AudioCdRip : public ::testing::Test, protected conversiontest::EngineWorld {
 protected:
  void SetUp() override {
    module = conversiontest::InstallFilters(home.Path("modules"), LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR);
    ASSERT_TRUE(module);

    const std::string cue = codecs::testing::WriteCdImage(home.Path("album"), kSeconds);
    ASSERT_FALSE(cue.empty());
    ASSERT_TRUE(codecs::testing::AttachCdDrive(0, 0, cue));

    data.GetFilePath().SetFilePath(home.Path("rip").c_str());
    data.GetMediaOutput().SetSplitterType(kSplitterWav);
    CAudioInfo2& audio = data.GetMediaOutput().GetAudioOutput(0).GetAudioInfo();
    audio.SetSampleRate(44100);
    audio.SetChannel(2);
    audio.SetBitsPerSample(16);
    for (int i = 0; i < 3; ++i) {
      auto* track = new CAudioCdTrack2;
      track->SetTrackNumber(static_cast<unsigned char>(i));
      track->SetIsAudioTrack(true);
      track->SetBlockCount(static_cast<ULONG>(codecs::testing::CdSectors(kSeconds[size_t(i)])));
      track->SetChecked(i != 1);
      CString name;
      name.Format("Track %02d.wav", i + 1);
      track->GetOutputFile().SetFilePath(name);
      data.GetCd().AddTrack(track);
    }
    ASSERT_TRUE(window.CreateEx(0, nullptr, "rip", WS_POPUP, CRect(0, 0, 160, 120), nullptr, 0));
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    window.DestroyWindow();
    module.reset();
  }
  bool Rip() {
    CAudioCdConversionLoop loop;
    loop.SetFilePrompter(&prompter);
    loop.SetBatch(&data);
    loop.SetVideoWindow(&window);
    Ended events;
    loop.AddListener(&events);
    loop.Start();
    const bool ended = mfc::RunToolkitLoopUntil([&] { return events.ended > 0; }, 60000);
    loop.RemoveListener(&events);
    return ended;
  }
  EProcessStatus Status(int index) { return data.GetCd().GetTrack(index)->GetStatus(); }
  std::string Output(int index) { return home.Path("rip/Track 0" + std::to_string(index + 1) + ".wav"); }

  const std::vector<double> kSeconds = {1.5, 1.0, 2.0};
  std::unique_ptr<conversiontest::RegisteredModule> module;
  CDirectShowWindow window;
  CAudioCdRipperData data;
  NoPrompter prompter;
  std::vector<std::string> boxes;
};

TEST_F(AudioCdRip, TheTickedTracksOfTheImageBecomeWaveFiles) {
  ASSERT_TRUE(Rip());
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  for (int i : {0, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Status(i), kProcessDone);
    const auto probe = codecs::testing::ProbeFile(Output(i));
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, "wav");
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].codec, "pcm_s16le");
    EXPECT_EQ(probe.streams[0].sampleRate, 44100);
    EXPECT_EQ(probe.streams[0].channels, 2);
    EXPECT_EQ(probe.streams[0].decodedSamples, codecs::testing::CdSectors(kSeconds[size_t(i)]) * 588);
  }
  EXPECT_EQ(Status(1), kProcessWaiting);
  EXPECT_FALSE(fs::exists(Output(1))) << "not ticked";
}

TEST_F(AudioCdRip, ATrackTheDiscDoesNotHaveFailsAndIsListed) {
  data.GetCd().GetTrack(2)->SetTrackNumber(5);  // the image has three
  ASSERT_TRUE(Rip());
  EXPECT_EQ(Status(0), kProcessDone);
  EXPECT_EQ(Status(2), kProcessFailed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("The following tracks are not converted:\nTrack 6\n\n", 0), 0u) << boxes[0];
  EXPECT_FALSE(fs::exists(Output(2)));
}

}  // namespace
