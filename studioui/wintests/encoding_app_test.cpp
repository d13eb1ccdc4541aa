// The conversion programs' application class: the target catalogue read at
// start and written back only by the catalogue's own editor, and the codec
// passes queued for the message loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "graphengine/catalog/EngineSwitches.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/app/EncodingApp.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace fs = std::filesystem;

namespace {

// Runs COmbrelleEncodingApp with two subclasses that cut in at different depths. CTestEncodingApp
// replaces ScheduleCodecPass, so requests are recorded and nothing is queued; CPassTimingApp
// replaces StartTester, so the real scheduling runs and just its outcome is recorded. The fixture
// supplies a temporary home for the catalogue file, links the DirectShow runtime and clears the
// static capture switches. CTargetDecisions::sDecisions is shared by the whole process, so a test
// that runs InitInstance also runs ExitInstance before its app goes out of scope.
class CTestEncodingApp : public COmbrelleEncodingApp {
 public:
  explicit CTestEncodingApp(ULONG id, bool usesTargets) {
    mApplicationId.SetId(id);
    SetUsesWindowsMedia(false);
    SetUsesTargets(usesTargets);
  }
  std::vector<bool> passes;

 protected:
  // The codec passes are the engine's own business: only their queueing
  // is looked at here.
  bool ScheduleCodecPass(bool load) override {
    // Keeps the load flag in order of arrival: true comes from InitInstance, false from an
    // enumeration message. Returning true reports the pass as scheduled.
    passes.push_back(load);
    return true;
  }
};

class EncodingApp : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<win32::testing::TempHome>();
    // A fatal failure here skips the test body, but TearDown still runs and puts the switches
    // back.
    ASSERT_TRUE(dshow::LinkRuntime());
    StCrashGuard::StartRun();
    // These are statics, so they must be cleared before a test calls InitInstance and set again in
    // TearDown, or later tests in the process would see them off.
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
  }
  void TearDown() override {
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    home.reset();
  }
  // Worked out at each call and not kept, because the home directory changes from test to test.
  static std::string Catalogue() { return std::string(UPersistStorage::GetSystemPath(CTargetDecisions::kFileName)); }
  std::unique_ptr<win32::testing::TempHome> home;
};

TEST_F(EncodingApp, WithoutTargetsNoCatalogueExists) {
  CTestEncodingApp app(34921, false);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetTargets(), nullptr);
  EXPECT_EQ(CTargetDecisions::sDecisions, nullptr);
  EXPECT_EQ(app.passes, std::vector<bool>{true}) << "the first pass loads, from the message loop";
  app.ExitInstance();
}

TEST_F(EncodingApp, TheCatalogueIsWrittenBackOnlyByItsEditor) {
  struct Case {
    ULONG id;
    bool written;
  } cases[] = {{34921, false}, {10001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Clears what an earlier round may have left, so that the final check sees just this round's
    // write. Removing a file that does not exist is not an error.
    fs::remove(Catalogue());
    CTestEncodingApp app(c.id, true);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetTargets(), nullptr);
    EXPECT_EQ(CTargetDecisions::sDecisions, app.GetTargets());
    // Makes a change worth saving under both ids. Without it, a missing file for 34921 could
    // simply mean that there was nothing to write.
    app.GetTargets()->CreateNewPlatform("Changed Player");
    app.ExitInstance();
    // ExitInstance drops the catalogue from the app and from the static pointer, so the next round
    // starts with neither set.
    EXPECT_EQ(app.GetTargets(), nullptr);
    EXPECT_EQ(CTargetDecisions::sDecisions, nullptr);
    EXPECT_EQ(fs::exists(Catalogue()), c.written);
  }
}

// The engine's pass as queued: only when its testers would start is looked at.
class CPassTimingApp : public COmbrelleEncodingApp {
 public:
  CPassTimingApp() {
    mApplicationId.SetId(34921);
    SetUsesWindowsMedia(false);
  }
  void StartTester(bool load) override { started.push_back(load); }
  std::vector<bool> started;
};

TEST_F(EncodingApp, APassThatComesDueBeforeTheMainWindowShowsWaitsForIt) {
  CPassTimingApp app;
  CWnd main;
  // Created without WS_VISIBLE, so the window exists but stays hidden until ShowWindow below.
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
  // Set before InitInstance, which requests the first pass, so that the pass already has a hidden
  // main window to wait for.
  app.m_pMainWnd = &main;
  ASSERT_TRUE(app.InitInstance());
  // A dialog of the start-up keeps the main window from showing meanwhile.
  mfc::RunToolkitLoopUntil([] { return false; }, 500);
  EXPECT_TRUE(app.started.empty()) << "nothing of the pass before the main window";
  main.ShowWindow(SW_SHOW);
  // Returns as soon as the pass starts; the second argument is just the upper limit of the wait.
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return !app.started.empty(); }, 10000));
  EXPECT_EQ(app.started, std::vector<bool>{true});
  // main is a local of this test, so the app lets go of it before shutting down and before the
  // window is destroyed.
  app.m_pMainWnd = nullptr;
  app.ExitInstance();
  main.DestroyWindow();
}

TEST_F(EncodingApp, EveryCodecEnumerationRequestQueuesAPass) {
  // InitInstance is not called, so passes starts empty and holds just the two requests. Two
  // messages give two entries: they are not merged into one.
  CTestEncodingApp app(34921, false);
  EXPECT_TRUE(app.ListenToMessage(COmbrelleEncodingApp::kCodecEnumerationMessage, nullptr, nullptr));
  EXPECT_TRUE(app.ListenToMessage(COmbrelleEncodingApp::kCodecEnumerationMessage, nullptr, nullptr));
  EXPECT_EQ(app.passes, (std::vector<bool>{false, false}));
}

}  // namespace
