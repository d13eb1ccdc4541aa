/*
 * Exercises the window helpers on a real dialog and compares the resulting rectangles, texts, lock
 * state and stored location. Each test gets a newly created dialog, so positions and change counts
 * start afresh. Settle runs where a check depends on messages that may still be pending. Expected
 * rectangles are in the dialog's client coordinates for controls and in screen coordinates for the
 * dialog itself.
 */
#include "uikit/app/WindowsUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/app/WindowLocator.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kBoxTemplate = 32400;
constexpr int kLeftBox = 1401;
constexpr int kPlaceholder = 1402;
constexpr int kMoved = 1403;
constexpr int kText = 1404;

void RegisterBox() {
  DialogTemplate t;
  t.id = kBoxTemplate;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 250;
  t.cy = 160;
  t.caption = "Box";
  t.items = {
      dlg::LText("left", kLeftBox, 5, 5, 40, 10, WS_VISIBLE),
      dlg::LText("placeholder", kPlaceholder, 20, 40, 150, 20, WS_VISIBLE),
      dlg::LText("moved", kMoved, 30, 80, 50, 10, WS_VISIBLE),
      dlg::EditText(kText, 30, 100, 80, 14, WS_VISIBLE),
  };
  RegisterDialogTemplate(t);
}

// Counts edit change notifications, so a test can tell whether setting a text really reached the
// control.
class Box : public CDialog {
 public:
  Box() : CDialog(kBoxTemplate) {}
  int changes = 0;

 protected:
  void OnTextChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Box, CDialog)
ON_EN_CHANGE(kText, OnTextChange)
END_MESSAGE_MAP()

class WindowUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBox();
    ASSERT_TRUE(box.Create(kBoxTemplate));
    box.ShowWindow(SW_SHOW);
    Settle();
  }
  void TearDown() override { box.DestroyWindow(); }
  CRect InParent(int id) {
    CRect r;
    EXPECT_TRUE(UWindowsUtils::GetInParentRect(box.GetDlgItem(id), r));
    return r;
  }
  void Place(int id, const CRect& r) { box.GetDlgItem(id)->MoveWindow(&r, TRUE); }
  Box box;
};

TEST_F(WindowUtils, RectanglesBetweenSiblings) {
  Place(kLeftBox, CRect(10, 5, 300, 20));
  Place(kMoved, CRect(50, 80, 150, 90));
  // The right edge moves to 300 and the width of 100 stays, which puts the left edge at 200; the
  // vertical position is untouched.
  EXPECT_TRUE(UWindowsUtils::AlignWindow(box.GetDlgItem(kLeftBox), box.GetDlgItem(kMoved), kAlignRight));
  EXPECT_EQ(InParent(kMoved), CRect(200, 80, 300, 90));
  EXPECT_TRUE(UWindowsUtils::AlignWindow(box.GetDlgItem(kLeftBox), box.GetDlgItem(kMoved), kAlignTop));
  EXPECT_EQ(InParent(kMoved), CRect(200, 5, 300, 15));
  EXPECT_FALSE(UWindowsUtils::AlignWindow(nullptr, box.GetDlgItem(kMoved), kAlignLeft));

  Place(kPlaceholder, CRect(40, 40, 340, 60));
  Place(kMoved, CRect(0, 0, 100, 10));
  // Centres 100 x 10 in the 300 x 20 placeholder: left is 40 + (300 - 100) / 2 = 140 and top is 40
  // + (20 - 10) / 2 = 45.
  UWindowsUtils::ReplaceWindowCentered(box.GetDlgItem(kMoved), box.GetDlgItem(kPlaceholder));
  EXPECT_EQ(InParent(kMoved), CRect(140, 45, 240, 55));
  EXPECT_FALSE(box.GetDlgItem(kPlaceholder)->IsWindowVisible());
  EXPECT_TRUE(box.GetDlgItem(kMoved)->IsWindowVisible());
  // Larger than the placeholder in both directions, so the window is cut to the placeholder's
  // rectangle. The placeholder is already hidden, but its position still counts.
  Place(kMoved, CRect(0, 0, 400, 30));
  UWindowsUtils::ReplaceWindowCentered(box.GetDlgItem(kMoved), box.GetDlgItem(kPlaceholder));
  EXPECT_EQ(InParent(kMoved), CRect(40, 40, 340, 60));
  UWindowsUtils::MoveVertical(box.GetDlgItem(kMoved), -15);
  EXPECT_EQ(InParent(kMoved), CRect(40, 25, 340, 45));
  // Null windows and windows without a window do nothing.
  CWnd nothing;
  UWindowsUtils::ShowWindow(&nothing, true);
  UWindowsUtils::Overlap(&nothing, box.GetDlgItem(kPlaceholder), true);
  UWindowsUtils::MoveVertical(nullptr, 5);
  EXPECT_FALSE(UWindowsUtils::GetCheck(nullptr));
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(nullptr), "");
}

TEST_F(WindowUtils, TextsAreSetOnlyWhenTheyChange) {
  CWnd* text = box.GetDlgItem(kText);
  UWindowsUtils::SetWindowTextA(text, "12abc");
  Settle();
  // The number of notifications for one change is left open; what matters is that it does not grow
  // for an equal text.
  const int changes = box.changes;
  EXPECT_GE(changes, 1);
  UWindowsUtils::SetWindowTextA(text, "12abc");
  Settle();
  EXPECT_EQ(box.changes, changes) << "the same text is not sent again";
  EXPECT_EQ(UWindowsUtils::GetWindowNumber(text), 12);
  UWindowsUtils::SetWindowTextA(text, -40);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(text), "-40");
  UWindowsUtils::SetWindowTextA(text, "");
  EXPECT_EQ(UWindowsUtils::GetWindowNumber(text), 0);
}

TEST_F(WindowUtils, LocatorMovesEdgesByTheirShares) {
  CRect outer, client;
  box.GetWindowRect(&outer);
  box.GetClientRect(&client);
  Place(kMoved, CRect(10, 20, 110, 70));
  CWindowLocator locator;
  locator.Move();                         // no window yet: nothing
  locator.SetLocation(256, 0, 256, 256);  // pinned right, grows downwards
  locator.SetWindow(box.GetDlgItem(kMoved));
  box.MoveWindow(outer.left, outer.top, outer.Width() + 40, outer.Height() + 30, TRUE);
  Settle();
  locator.Move();
  // The dialog grew by 40 x 30. A share of 256 takes the whole growth and 0 takes none: left 10 +
  // 40, top 20 + 0, right 110 + 40, bottom 70 + 30.
  EXPECT_EQ(InParent(kMoved), CRect(50, 20, 150, 100));
}

TEST_F(WindowUtils, NestedUpdateLocksUnlockOnlyAtTheOuterEnd) {
  wxWindow* wx = box.GetWx();
  ASSERT_NE(wx, nullptr);
  {
    StWindowUpdate outer(&box);
    EXPECT_TRUE(wx->IsFrozen());
    EXPECT_EQ(StWindowUpdate::GetLockedWindow(), &box);
    {
      StWindowUpdate inner(box.GetDlgItem(kText));
      StWindowUpdate again(&box);
    }
    EXPECT_TRUE(wx->IsFrozen()) << "an inner guard leaves the lock alone";
    EXPECT_EQ(StWindowUpdate::GetLockedWindow(), &box);
    // Locals are destroyed in reverse order, so the copy ends before outer does; the window must
    // be unfrozen once both are gone.
    StWindowUpdate copy(outer);
  }
  EXPECT_FALSE(wx->IsFrozen());
  EXPECT_EQ(StWindowUpdate::GetLockedWindow(), nullptr);
  CWnd nothing;
  StWindowUpdate none(&nothing);  // no window: no lock
  EXPECT_EQ(StWindowUpdate::GetLockedWindow(), nullptr);
}

TEST_F(WindowUtils, LocationIsStoredAndRestoredOntoTheScreen) {
  win32::testing::TempHome home;
  box.MoveWindow(0, 0, 300, 200, TRUE);
  Settle();
  UWindowsUtils::StoreLocation(&box);
  box.MoveWindow(100, 120, 250, 150, TRUE);
  Settle();
  UWindowsUtils::PlaceWindow(&box, true);
  Settle();
  CRect r;
  box.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 300, 200)) << "a window at the corner comes back to the corner";

  // A position beyond the screen comes back onto it, the size kept.
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  // The stored size is 300 x 200. The window keeps it and shifts left until its right edge meets
  // the screen's edge, so left becomes screenWidth - 300.
  ASSERT_TRUE(UWindowsUtils::WriteLocation(CRect(screenWidth + 500, 50, screenWidth + 800, 250)));
  UWindowsUtils::PlaceWindow(&box, false);
  Settle();
  box.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(screenWidth - 300, 50, screenWidth, 250));

  // A minimised or maximised window is neither stored nor placed.
  box.ShowWindow(SW_MAXIMIZE);
  Settle();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  box.GetWindowPlacement(&placement);
  // Not every desktop honours a maximise request, so the check runs only when the window reports
  // that state.
  if (placement.showCmd == SW_SHOWMAXIMIZED) {
    // A known location is written first; finding 7, 7 afterwards shows that StoreLocation left it
    // alone.
    ASSERT_TRUE(UWindowsUtils::WriteLocation(CRect(7, 7, 107, 107)));
    UWindowsUtils::StoreLocation(&box);
    EXPECT_EQ(UWindowsUtils::ReadLocation().position, CPoint(7, 7));
  }
}

}  // namespace
