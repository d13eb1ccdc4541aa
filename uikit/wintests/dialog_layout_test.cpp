// The layout of the About box as the sync program shows it (the progress
// dialogs are checked where they are run): shown at the default font, it
// leaves a screenshot and has no control outside its window, none over
// another and no text cut.
#include <gtest/gtest.h>

#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/testing/LayoutCheck.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/dialogs/CommonDialogs.h"
#include "winkit/ApplicationUtils.h"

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

}  // namespace
