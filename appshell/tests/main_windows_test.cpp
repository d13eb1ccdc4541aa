// The main-window bases: an installer that was started ends the window
// without its close handling; closing the window stops a running download.
#include <gtest/gtest.h>

#include <memory>

#include "appshell/MainWindows.h"
#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"

namespace {

constexpr UINT kMainTemplate = 30101;

class CTestMainDialog : public COmbrelleMainDialog {
 public:
  explicit CTestMainDialog(bool announceInstaller)
      : COmbrelleMainDialog(kMainTemplate, nullptr), mAnnounce(announceInstaller) {}
  BOOL OnInitDialog() override {
    COmbrelleMainDialog::OnInitDialog();
    // As the updater says it once an installer runs: inside the broadcast
    // the window only posts itself the end.
    if (mAnnounce) {
      GetUpdater().Broadcast(COmbrelleUpdater::kInstallerStartedMessage, static_cast<CBroadcaster*>(&GetUpdater()),
                             nullptr);
      stillOpenAfterBroadcast = GetSafeHwnd() != nullptr;
    }
    return TRUE;
  }
  void Close() override { ++closes; }
  bool mAnnounce;
  bool stillOpenAfterBroadcast = false;
  int closes = 0;
};

class MainWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<win32::testing::TempHome>();
    DialogTemplate t;
    t.id = kMainTemplate;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    t.cx = 200, t.cy = 80;
    t.caption = "Main";
    t.items = {dlg::DefPushButton("Sync", IDOK, 143, 59, 50, 14)};
    RegisterDialogTemplate(t);
  }
  std::unique_ptr<win32::testing::TempHome> home;
  StApplicationId id{34921};
};

TEST_F(MainWindows, TheDialogEndsWithOkOnceTheInstallerStartedWithoutItsCloseHandling) {
  CTestMainDialog dialog(true);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.stillOpenAfterBroadcast) << "posted, not ended inside the broadcast";
  EXPECT_EQ(dialog.closes, 0);
}

TEST_F(MainWindows, TheFrameIsDestroyedOnceTheInstallerStarted) {
  auto* frame = COmbrelleMainFrame::CreateObject();
  ASSERT_TRUE(frame->Create(nullptr, "Frame"));
  HWND window = frame->GetSafeHwnd();
  ASSERT_NE(window, nullptr);
  frame->GetUpdater().Broadcast(COmbrelleUpdater::kInstallerStartedMessage,
                                static_cast<CBroadcaster*>(&frame->GetUpdater()), nullptr);
  EXPECT_TRUE(::IsWindow(window)) << "posted, not destroyed inside the broadcast";
  // The frame deletes itself with its window.
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return !::IsWindow(window); }, 5000));
}

}  // namespace
