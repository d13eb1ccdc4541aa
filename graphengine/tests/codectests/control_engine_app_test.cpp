// The engine's application class: the system object from start to end, the
// report of the start-up registration, and the testers run one after the
// other, each run's results stored and announced on the interface thread.
#include <filesystem>
#include <thread>

#include "graphengine/control/CodecTesters.h"
#include "graphengine/control/DirectShowApp.h"
#include "graphengine/graph/FilterRegistration.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/tests/codectests/codec_test_support.h"
#include "platform/win32/message_queue.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/PersistStorageUtils.h"

using namespace codectest;
namespace fs = std::filesystem;

namespace {

// The program's application: its id, no Windows Media variant, no dialog or
// prompt; it records every tester it showed and who else ran meanwhile.
class TestApp : public COmbrelleDirectShowApp2 {
 public:
  TestApp() {
    mApplicationId.SetId(34921);
    SetUsesWindowsMedia(false);
  }
  CVideoCodecTester* CreateVideoTester() override {
    auto* tester = COmbrelleDirectShowApp2::CreateVideoTester();
    tester->GetAdministrator().SetPrompt(false);  // the user's answer is tested with the dialog
    return tester;
  }
  void ShowTesterProgress(CWindowsProgressAction*, const char* title) override {
    shown.push_back(title);
    bothAtOnce = bothAtOnce || (GetAudioTester() && GetVideoTester());
  }
  void EndTesterProgress() override { ++ended; }
  DWORD GetTesterStartDelay() const override { return 0; }

  std::vector<std::string> shown;
  bool bothAtOnce = false;
  int ended = 0;
};

// Where the catalogue heard of its results.
struct CatalogueEar : public CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == 1) threads.push_back(std::this_thread::get_id());
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<std::thread::id> threads;
};

class EngineApp : public CodecTests {};

TEST_F(EngineApp, StartsAndEndsTheSystemObjectAndReportsTheRegistration) {
  audio.reset();
  video.reset();
  formats.reset();
  StCrashGuard::StartRun();
  CEngineSwitches::sNeedsVideoCapture = false;
  CEngineSwitches::sNeedsAudioCapture = false;
  {
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetSystem(), nullptr);
    EXPECT_EQ(CDirectShowSystem2::sSystem, app.GetSystem());
    EXPECT_NE(CVideoCodecsInfo::sInfo, nullptr);
    // This home has no modules: each module of the fixed list is reported.
    EXPECT_EQ(app.GetRegistrationFailures().size(), StFilterRegistration::GetModuleNames().size());
    EXPECT_FALSE(app.RegisterFilters());
    app.ExitInstance();
    EXPECT_EQ(app.GetSystem(), nullptr);
    EXPECT_EQ(CDirectShowSystem2::sSystem, nullptr);
  }
  CEngineSwitches::sNeedsVideoCapture = true;
  CEngineSwitches::sNeedsAudioCapture = true;
}

TEST_F(EngineApp, TheTestersRunOneAfterTheOtherAndTheCataloguesHearOnTheInterfaceThread) {
  CAudioCodecInfo* noAudio = audio->Add("No Such Audio Compressor", "");
  noAudio->Activate(true);
  CVideoCodecInfo* mpeg4 = AddVideoCodec(kMpeg4Name);
  CatalogueEar audioEar, videoEar;
  audio->AddListener(&audioEar);
  video->AddListener(&videoEar);
  {
    TestApp app;
    app.StartTester(false);  // the audio tester without its dialog
    ASSERT_EQ(app.shown, std::vector<std::string>{"Checking audio codecs..."});
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return !app.GetAudioTester() && !app.GetVideoTester(); }, 60000));
    EXPECT_EQ(app.shown, (std::vector<std::string>{"Checking audio codecs...", "Checking video codecs..."}));
    EXPECT_FALSE(app.bothAtOnce);
    EXPECT_EQ(app.ended, 2);
  }
  EXPECT_TRUE(noAudio->GetTested());
  EXPECT_TRUE(mpeg4->GetTested());
  EXPECT_TRUE(mpeg4->IsSupported(kSplitterAvi));
  ASSERT_EQ(audioEar.threads.size(), 1u);
  ASSERT_EQ(videoEar.threads.size(), 1u);
  EXPECT_EQ(audioEar.threads[0], std::this_thread::get_id()) << "never from the tester's thread";
  EXPECT_EQ(videoEar.threads[0], std::this_thread::get_id());
  for (const char* file : {"Audio Codecs.xml", "Video Codecs.xml"})
    EXPECT_TRUE(fs::exists(UPersistStorage::GetSystemPath(file).c_str())) << file;
  audio->RemoveListener(&audioEar);
  video->RemoveListener(&videoEar);
}

TEST_F(EngineApp, WithoutTheAviBackEndNoTesterRunsAndNothingCountsAsSkipped) {
  AddVideoCodec(kMpeg4Name)->SetSkipped(true);
  TestApp app;
  EXPECT_TRUE(app.HasSkippedCodecs());
  CEngineSwitches::sLoadAvi = false;
  app.StartTester(true);
  EXPECT_TRUE(app.shown.empty());
  EXPECT_FALSE(app.HasSkippedCodecs());
  app.LoadSkippedCodecs();
  EXPECT_TRUE(video->GetCodecInfo(0)->GetSkipped()) << "left as it was";
  CEngineSwitches::sLoadAvi = true;
}

}  // namespace
