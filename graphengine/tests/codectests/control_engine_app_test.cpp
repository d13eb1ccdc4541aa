// The engine's application class: the system object from start to end, the
// report of the start-up registration, and the testers run one after the
// other, each run's results stored and announced on the interface thread.
#include <filesystem>
#include <thread>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/control/CodecTesters.h"
#include "graphengine/control/DirectShowApp.h"
#include "graphengine/graph/FilterRegistration.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/tests/codectests/codec_test_support.h"
#include "graphengine/tests/system_test_support.h"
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
    for (const char* file : {"Audio Codecs.xml", "Video Codecs.xml"}) {
      EXPECT_TRUE(fs::exists(UPersistStorage::GetDefaultPath(file).c_str())) << file << " in the user's folder";
      EXPECT_FALSE(fs::exists(UPersistStorage::GetSystemPath(file).c_str())) << file;
    }
  }
  EXPECT_TRUE(noAudio->GetTested());
  EXPECT_TRUE(mpeg4->GetTested());
  EXPECT_TRUE(mpeg4->IsSupported(kSplitterAvi));
  ASSERT_EQ(audioEar.threads.size(), 1u);
  ASSERT_EQ(videoEar.threads.size(), 1u);
  EXPECT_EQ(audioEar.threads[0], std::this_thread::get_id()) << "never from the tester's thread";
  EXPECT_EQ(videoEar.threads[0], std::this_thread::get_id());
  audio->RemoveListener(&audioEar);
  video->RemoveListener(&videoEar);
}

// The user's part in the codec pass: every codec the dialog would list is
// noted, and "Load Checked Codecs" with all of them checked.
template <class Administrator>
class Answered : public Administrator {
 public:
  explicit Answered(std::vector<std::string>* asked) : Administrator(true), mAsked(asked) {}
  INT_PTR RunCodecsPrompter(CTestCandidateList& list) override {
    for (int i = 0; i < list.GetCount(); ++i) mAsked->push_back(list.GetAt(i)->GetDisplayName().str());
    return IDOK;
  }

 private:
  std::vector<std::string>* mAsked;
};

// The program's start as far as the codec pass goes.
class PassApp : public TestApp {
 public:
  CAudioCodecTester* CreateAudioTester() override {
    return new CAudioCodecTester(new Answered<CAudioCompressorTestAdministrator2>(&asked));
  }
  CVideoCodecTester* CreateVideoTester() override {
    return new CVideoCodecTester(new Answered<CVideoCompressorTestAdministrator2>(&asked));
  }
  std::vector<std::string> asked;
};

class CodecPass : public EngineApp {
 protected:
  void SetUp() override {
    EngineApp::SetUp();
    audio.reset();  // the engine's own catalogues, loaded and saved by it
    video.reset();
    formats.reset();
    StCrashGuard::StartRun();
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    // No compressor installed but those each test installs.
    ASSERT_TRUE(SUCCEEDED(codecs::RegisterCompressors(false)));
    // The MP3 encoder library where an installation puts it.
    const fs::path common = UDirectoryUtils::GetProgramFilesCommonDirectory();
    fs::create_directories(common);
    fs::copy_file(LYRA_LAME_LIBRARY, common / "lame_enc.so", fs::copy_options::overwrite_existing);
    fs::permissions(common / "lame_enc.so", fs::perms(0755));
  }
  void TearDown() override {
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    EngineApp::TearDown();
  }
  static void Install(const char* instance, const char* name) {
    system_test::WriteRecord(system_test::kAudioCategory, instance, name);
  }
  // One start of the program: the engine, the pass of the start-up run to
  // its end, the engine's end. What the pass asked about.
  std::vector<std::string> Start() {
    PassApp app;
    EXPECT_TRUE(app.InitInstance());
    app.LoopCodecs(true);
    EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return !app.GetAudioTester() && !app.GetVideoTester(); }, 60000));
    CAudioCodecInfo* lame = app.GetSystem()->GetAudioCodecs().Find(CDirectShowSystem2::sLameDllText,
                                                                   CDirectShowSystem2::kLameDeviceName);
    lameTested = lame && lame->GetTested();
    app.ExitInstance();
    return app.asked;
  }
  bool lameTested = false;
  // The program's id for the whole test, so that its folders can be looked
  // at between its starts.
  StApplicationId mId{34921};
};

using Names = std::vector<std::string>;

TEST_F(CodecPass, ACodecTestedInOneRunIsNotAskedAboutInTheNext) {
  Install("early", "Early Audio Compressor");
  struct Run {
    const char* installedBefore;
    Names asked;
  } runs[] = {{nullptr, {"Early Audio Compressor"}},  // the system's MP3 encoder is tried without asking
              {nullptr, {}},
              {"Fresh Audio Compressor", {"Fresh Audio Compressor"}},  // newly installed: asked once
              {nullptr, {}}};
  int number = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(++number);
    if (run.installedBefore) Install("fresh", run.installedBefore);
    EXPECT_EQ(Start(), run.asked);
    EXPECT_TRUE(lameTested) << "the system's MP3 encoder was tried";
  }
  // The results are this user's: written to the user's folder only.
  for (const char* file : {"Audio Codecs.xml", "Video Codecs.xml"}) {
    EXPECT_TRUE(fs::exists(UPersistStorage::GetDefaultPath(file).c_str())) << file;
    EXPECT_FALSE(fs::exists(UPersistStorage::GetSystemPath(file).c_str())) << file;
  }
  EXPECT_TRUE(fs::exists(UTestGuard::GetPath(UTestGuard::kCodecsFile)));
  EXPECT_FALSE(fs::exists(std::string(UDirectoryUtils::GetCommonAppDataDirectory()) + UTestGuard::kCodecsFile));
  EXPECT_EQ(Blocked("Fresh Audio Compressor"), 0);
}

// An installation may leave the catalogue machine-wide: its results count,
// and the user's runs keep theirs beside it.
TEST_F(CodecPass, TheResultsOfAMachineWideCatalogueAreKept) {
  Install("early", "Early Audio Compressor");
  ASSERT_EQ(Start(), Names{"Early Audio Compressor"});
  const std::string user = UPersistStorage::GetDefaultPath(CDirectShowSystem2::kAudioCodecsFileName).str();
  const std::string common = UPersistStorage::GetSystemPath(CDirectShowSystem2::kAudioCodecsFileName).str();
  fs::rename(user, common);
  EXPECT_EQ(Start(), Names{});
  EXPECT_TRUE(fs::exists(user));
  EXPECT_TRUE(fs::exists(common));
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
