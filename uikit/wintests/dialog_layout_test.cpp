// The layout of the shared dialogs as the sync program shows them: the About
// box and both progress dialogs, each shown at the default font, leave a
// screenshot and have no control outside its window, none over another and
// no text cut.
#include <gtest/gtest.h>

#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/testing/LayoutCheck.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/dialogs/CommonDialogs.h"
#include "uikit/dialogs/ProgressDialogs.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/WindowsProgressAction.h"

namespace {

using mfc::testing::ExpectGoodLayout;

class DialogLayout : public ::testing::Test {
 protected:
  win32::testing::TempHome home;
  StApplicationId application{34921};
};

TEST_F(DialogLayout, AboutBox) {
  const std::string name = UApplicationUtils::GetApplicationName(34921);
  CAboutDialog about;
  about.SetTitle(("About " + name).c_str());
  about.SetProduct(name.c_str());
  ASSERT_TRUE(about.Create(kAboutTemplate, nullptr));
  about.ShowWindow(SW_SHOW);
  ExpectGoodLayout(&about, "layout-about-box");
  about.DestroyWindow();
}

class HalfwayRun : public CWindowsProgressAction {
 public:
  char* GetText() override { return const_cast<char*>("Converting track 2 of 5"); }
  double GetProgress() override { return 0.4; }
  double GetPassedTime() override { return 125; }
  double GetEstimateTime() override { return 187; }
  char* GetDetailText() override { return const_cast<char*>("Song.m4a"); }
  double GetDetailProgress() override { return 0.75; }
};

TEST_F(DialogLayout, ProgressDialogs) {
  HalfwayRun run;
  for (bool skip : {false, true}) {
    CProgressDialog first(20);
    first.SetAction(&run, skip);
    first.Start("Sync");
    CProgressDialog2 second(20);
    second.SetAction(&run, skip);
    second.Start("Sync");
    mfc::testing::Settle(200);
    ExpectGoodLayout(&first, skip ? "layout-progress-skip" : "layout-progress");
    ExpectGoodLayout(&second, skip ? "layout-progress2-skip" : "layout-progress2");
    first.End();
    second.End();
  }
}

}  // namespace
