// The anaglyph page: the filter list follows the colour, and a colour
// anaglyph is always red / cyan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/AnaglyphPanel.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/host_support.h"

using namespace studio_test;

namespace {

TEST(Anaglyph, TheFilterListFollowsTheColour) {
  CDialog host;
  ASSERT_TRUE(CreateHost(host, 32416, 300, 30));
  CAnaglyph2Panel panel(1);
  ASSERT_TRUE(panel.CreateInWindow(&host, false));
  // No object is set yet, so this refresh shows what the lists hold on their own: both colours,
  // and the one filter that goes with Color.
  panel.GetController()->Refresh();
  EXPECT_EQ(Items(panel.GetColor()), (std::vector<std::string>{"Color", "Grey Scale"})) << "filled without an object";
  EXPECT_EQ(Items(panel.GetFilter()), std::vector<std::string>{"Red / Cyan"});

  C3dInfo2 info;
  panel.SetObject(&info);
  EXPECT_EQ(Selected(panel.GetColor()), "Color");
  EXPECT_EQ(Items(panel.GetFilter()), std::vector<std::string>{"Red / Cyan"});
  mfc::testing::Choose(&panel.GetColor(), 1);
  EXPECT_EQ(info.GetAnaglyphColor(), kAnaglyphGreyScale);
  EXPECT_EQ(Items(panel.GetFilter()), (std::vector<std::string>{"Red / Cyan", "Red / Blue", "Red / Green"}));
  mfc::testing::Choose(&panel.GetFilter(), 2);
  EXPECT_EQ(info.GetAnaglyphFilter(), kAnaglyphGreen);
  // Green is still stored from the grey scale choice. Going back to Color has to replace it in the
  // record as well as shorten the list.
  mfc::testing::Choose(&panel.GetColor(), 0);
  EXPECT_EQ(info.GetAnaglyphFilter(), kAnaglyphCyan) << "a colour anaglyph is red / cyan";
  EXPECT_EQ(Items(panel.GetFilter()), std::vector<std::string>{"Red / Cyan"});
  EXPECT_EQ(Selected(panel.GetFilter()), "Red / Cyan");
  // Text that names no filter reads as green, and a colour outside the enumeration gives an empty
  // string, not null.
  EXPECT_EQ(CAnaglyph2Controller::GetFilter("Red / Purple"), kAnaglyphGreen);
  EXPECT_STREQ(CAnaglyph2Controller::GetColorText(static_cast<EAnaglyphColor>(5)), "");
  // info is declared after the panel and so destroyed before it, which is why the panel lets go of
  // it here.
  panel.SetObject(nullptr);
  host.DestroyWindow();
}

}  // namespace
