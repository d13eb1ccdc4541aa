/*
 * Tests the skinned push buttons and the button that repeats its click while it is held. Two tests
 * need no window: one checks the static helpers, the other the skin that all buttons share. The
 * others create a small dialog, whose data exchange attaches the button objects to its controls,
 * and then check their regions, tooltips and clicks.
 */
#include "uikit/controls/SkinButtons.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/ticks.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kButtonsTemplate = 32600;
constexpr int kSync = 1601, kRefresh = 1602, kHover = 1603, kOff = 1604;

void RegisterButtons() {
  DialogTemplate t;
  t.id = kButtonsTemplate;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 200;
  t.cy = 60;
  t.caption = "Buttons";
  // Owner draw makes Windows ask for each button to be painted, which is where the skin comes in.
  t.items = {
      dlg::Control("Sync", kSync, "Button", BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP, 5, 5, 60, 20),
      dlg::Control("Refresh", kRefresh, "Button", BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP, 70, 5, 60, 20),
      dlg::Control(">>", kHover, "Button", BS_OWNERDRAW | WS_VISIBLE, 135, 5, 30, 20),
      dlg::Control("Off", kOff, "Button", BS_OWNERDRAW | WS_VISIBLE | WS_DISABLED, 5, 30, 60, 20),
  };
  RegisterDialogTemplate(t);
}

class ButtonBar : public CDialog {
 public:
  ButtonBar() : CDialog(kButtonsTemplate) {}
  CXpButton sync, refresh, off;
  CXpHoverButton hover;
  int hoverClicks = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kSync, sync);
    DDX_Control(dx, kRefresh, refresh);
    DDX_Control(dx, kHover, hover);
    DDX_Control(dx, kOff, off);
  }
  // Counts the click notifications that reach the parent, which is how a real dialog would notice
  // the repeated clicks.
  void OnHover() { ++hoverClicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ButtonBar, CDialog)
ON_BN_CLICKED(kHover, OnHover)
END_MESSAGE_MAP()

TEST(SkinButtons, DrawIndexOfEachState) {
  // The cases show which state wins: disabled beats default, selected beats focused, and focused
  // beats default.
  struct Case {
    bool selected, focused, disabled, isDefault;
    int index;
  } cases[] = {
      {false, false, true, true, 4},  {true, true, false, false, 3},   {false, true, false, true, 0},
      {false, false, false, true, 1}, {false, false, false, false, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CXpButton::GetDrawIndex(c.selected, c.focused, c.disabled, c.isDefault), c.index);
  // Sizes are whole bytes per pixel: 15 bits take two bytes like 16, while a 1-bit pixel takes
  // less than a byte and gives 0.
  const unsigned short bits[] = {1, 8, 15, 16, 24, 32};
  const unsigned long sizes[] = {0, 1, 2, 2, 3, 4};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(CXpButton::GetPixelSize(bits[i]), sizes[i]);
}

// The skin is loaded with the first button and freed with the last. The starting count of 0
// requires that no other button is alive, and the button made at the end shows that loading works
// again after freeing.
TEST(SkinButtons, TheSkinLivesWithItsButtons) {
  EXPECT_EQ(CXpButton::GetReferenceCount(), 0);
  {
    CXpButton a, b;
    EXPECT_EQ(CXpButton::GetReferenceCount(), 2);
    EXPECT_TRUE(CXpButton::IsSkinLoaded());
    EXPECT_EQ(CXpButton::GetSkinImageWidth(), 51);
    EXPECT_EQ(CXpButton::GetSkinImageHeight(), 47);
  }
  EXPECT_EQ(CXpButton::GetReferenceCount(), 0);
  EXPECT_FALSE(CXpButton::IsSkinLoaded());
  CXpButton c;
  EXPECT_TRUE(CXpButton::IsSkinLoaded());
}

TEST(SkinButtons, CornersAreCutAndTheRegionFollowsTheSize) {
  RegisterButtons();
  ButtonBar bar;
  ASSERT_TRUE(bar.Create(kButtonsTemplate));
  bar.sync.MoveWindow(5, 5, 100, 30, TRUE);
  Settle();
  // The skin's corners: 3, 2, 1, 1 pixels cut in the first four rows.
  EXPECT_FALSE(bar.sync.IsInRegion(0, 0));
  EXPECT_FALSE(bar.sync.IsInRegion(2, 0));
  EXPECT_TRUE(bar.sync.IsInRegion(3, 0));
  EXPECT_FALSE(bar.sync.IsInRegion(0, 3));
  EXPECT_TRUE(bar.sync.IsInRegion(1, 3));
  // The right and bottom corners are cut as well; at 100 × 30 the last pixel is (99, 29).
  EXPECT_FALSE(bar.sync.IsInRegion(99, 0));
  EXPECT_FALSE(bar.sync.IsInRegion(99, 29));
  EXPECT_TRUE(bar.sync.IsInRegion(50, 15));
  bar.sync.MoveWindow(5, 5, 120, 40, TRUE);
  Settle();
  EXPECT_FALSE(bar.sync.IsInRegion(119, 39));
  // This pixel was cut off as a corner before, and at 120 × 40 it lies inside.
  EXPECT_TRUE(bar.sync.IsInRegion(99, 29)) << "rebuilt for the new size";
  bar.sync.SetTooltipText("Copy the playlists to the player");
  EXPECT_EQ(bar.sync.GetToolTip().GetToolCount(), 1);
  EXPECT_TRUE(bar.sync.GetToolTip().IsActive());
  bar.ShowWindow(SW_SHOW);
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&bar, "skinned-buttons").empty());
  bar.DestroyWindow();
}

TEST(SkinButtons, HoverButtonRepeatsItsClickWhileHeld) {
  RegisterButtons();
  ButtonBar bar;
  ASSERT_TRUE(bar.Create(kButtonsTemplate));
  // The clock is set by hand, so the delay before repeating does not depend on how fast the test
  // runs.
  win32::SetManualTickCount(true, 10000);
  bar.hover.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_TRUE(bar.hover.IsPressed());
  bar.hover.SendMessage(WM_MOUSEHOVER, 0, 0);  // too early
  Settle();
  // Later counts are taken relative to this one, so a click from the press itself would not
  // disturb them.
  const int early = bar.hoverClicks;
  win32::AdvanceTickCount(600);
  bar.hover.SendMessage(WM_MOUSEHOVER, 0, 0);
  // Once the delay has passed, each hover message gives a click, even two at the same tick.
  bar.hover.SendMessage(WM_MOUSEHOVER, 0, 0);
  Settle();
  EXPECT_EQ(bar.hoverClicks - early, 2);
  bar.hover.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_FALSE(bar.hover.IsPressed());
  const int released = bar.hoverClicks;
  bar.hover.SendMessage(WM_MOUSEHOVER, 0, 0);
  Settle();
  EXPECT_EQ(bar.hoverClicks, released);
  // The manual clock is not tied to this dialog, so it must be switched off or later tests would
  // run with time standing still.
  win32::SetManualTickCount(false);
  bar.DestroyWindow();
}

}  // namespace
