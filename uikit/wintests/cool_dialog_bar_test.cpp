// The dock bar over a dialog, in a docking frame under the display: its frame
// by side, the boxes of its gripper, docking, floating and docking again,
// dragging it to another side, resizing by its edge (never below 32 pixels)
// and the close box. The user's presses arrive as the toolkit delivers them:
// mouse messages in the bar's window coordinates.
#include "uikit/app/CoolDialogBar.h"

#include <gtest/gtest.h>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kBarTemplate = 32450;

void RegisterBarTemplate() {
  DialogTemplate t;
  t.id = kBarTemplate;
  t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
  t.cx = 90;
  t.cy = 60;
  t.items = {dlg::LText("Devices", -1, 4, 4, 80, 8, WS_VISIBLE), dlg::EditText(1451, 4, 16, 80, 12, WS_VISIBLE)};
  RegisterDialogTemplate(t);
}

LPARAM At(CPoint p) { return MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)); }

class CoolDialogBar : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBarTemplate();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 680, 520)));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(bar.Create(frame, &dialog, "Devices", kBarTemplate, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    Settle(100);
  }
  void TearDown() override {
    bar.DestroyWindow();
    frame->DestroyWindow();
    Settle();
  }

  CRect BarWindow() const {
    CRect r;
    bar.GetWindowRect(&r);
    return r;
  }
  // A point of the screen as the bar's window coordinates.
  CPoint OnBar(CPoint screen) const { return CPoint(screen.x - BarWindow().left, screen.y - BarWindow().top); }

  CFrameWnd* frame = nullptr;
  CCoolDialogBar bar;
  CDialog dialog{kBarTemplate};
};

TEST_F(CoolDialogBar, DockedLeftItHasItsGripperOnTopAndItsEdgeOnTheRight) {
  EXPECT_EQ(bar.GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(bar.IsHorz());
  const CRect window = BarWindow();
  const CRect client = bar.GetClientArea();
  EXPECT_EQ(client, CRect(3, 20, window.Width() - 6, window.Height() - 3));
  EXPECT_EQ(bar.GetEdgeRect(), CRect(window.Width() - 6, 0, window.Width(), window.Height()));
  EXPECT_EQ(bar.GetBarStyle() & CBRS_BORDER_ANY, CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM);
  // As wide as the dialog plus its edge and border, as tall as the frame's side.
  CRect dialogWindow;
  dialog.GetWindowRect(&dialogWindow);
  EXPECT_EQ(window.Width(), bar.GetVerticalSize().cx);
  CRect side;
  frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)->GetWindowRect(&side);
  EXPECT_EQ(window.Height(), side.Height());
  // The dialog fills the client area.
  EXPECT_EQ(dialogWindow.left - window.left, client.left);
  EXPECT_EQ(dialogWindow.top - window.top, client.top);

  // The hit codes: close box, undock box, gripper, edge.
  struct Case {
    CPoint at;
    UINT hit;
  } cases[] = {{bar.GetCloseBox().CenterPoint(), HTSYSMENU},
               {bar.GetUndockBox().CenterPoint(), HTMINBUTTON},
               {CPoint(30, 10), HTCAPTION},
               {CPoint(window.Width() - 3, 200), HTSIZE},
               {CPoint(40, 100), HTCLIENT}};
  for (const Case& c : cases) {
    CPoint screen(window.left + c.at.x, window.top + c.at.y);
    EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, At(screen)), static_cast<LRESULT>(c.hit)) << c.at.x << "," << c.at.y;
  }
  // Over the edge the cursor says which way it sizes.
  bar.SendMessage(WM_MOUSEMOVE, 0, At(CPoint(window.Width() - 3, 200)));
  EXPECT_EQ(SetCursor(nullptr), LoadCursor(nullptr, IDC_SIZEWE));
  EXPECT_FALSE(mfc::testing::SaveScreenshot(frame, "cool_dialog_bar_docked").empty());
}

TEST_F(CoolDialogBar, TheEdgeResizesTheBarButNeverBelow32Pixels) {
  const LONG before = bar.GetVerticalSize().cx;
  const CRect window = BarWindow();
  const CPoint edge(window.Width() - 3, 150);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(edge));
  ASSERT_TRUE(bar.IsTracking());
  // Captured: the moves are client points; the edge follows along x only.
  const CPoint client = bar.GetClientArea().TopLeft();
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(edge.x + 50, edge.y + 30)));
  bar.SendMessage(WM_LBUTTONUP, 0, At(CPoint(edge.x + 50, edge.y + 30)));
  EXPECT_FALSE(bar.IsTracking());
  EXPECT_EQ(bar.GetVerticalSize().cx, before + 50 - client.x);
  Settle(50);
  EXPECT_EQ(BarWindow().Width(), bar.GetVerticalSize().cx);

  // Far to the left: 32 pixels.
  const CPoint edge2(BarWindow().Width() - 3, 150);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(edge2));
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(edge2.x - 1000, 150)));
  bar.SendMessage(WM_LBUTTONUP, 0, At(CPoint(edge2.x - 1000, 150)));
  EXPECT_EQ(bar.GetVerticalSize().cx, 32);
  // A lost capture cancels a resize.
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(BarWindow().Width() - 3, 150)));
  ASSERT_TRUE(bar.IsTracking());
  bar.SendMessage(WM_CAPTURECHANGED, 0, 0);
  EXPECT_FALSE(bar.IsTracking());
  EXPECT_EQ(bar.GetVerticalSize().cx, 32);
}

TEST_F(CoolDialogBar, TheUndockBoxFloatsItAndTheGripperDocksItBack) {
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bar.GetUndockBox().CenterPoint()));
  Settle(100);
  ASSERT_TRUE(bar.IsFloating());
  ASSERT_NE(bar.m_pFloatFrame, nullptr);
  EXPECT_EQ(bar.GetDockingFrame(), bar.m_pFloatFrame);
  EXPECT_EQ(bar.GetDockBarId(), AFX_IDW_DOCKBAR_FLOAT);
  EXPECT_EQ(bar.GetBarStyle() & CBRS_BORDER_ANY, CBRS_BORDER_ANY) << "floating: no edge, all borders";
  EXPECT_TRUE(bar.GetEdgeRect().IsRectEmpty());
  // The frame's left side gave its room back.
  CRect side;
  frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)->GetWindowRect(&side);
  EXPECT_EQ(side.Width(), 0);
  EXPECT_FALSE(mfc::testing::SaveScreenshot(bar.m_pFloatFrame, "cool_dialog_bar_floating").empty());

  // Sized by the user, the floating frame keeps that size as the bar's.
  bar.m_pFloatFrame->GetWx()->SetClientSize(260, 150);
  Settle(50);
  EXPECT_EQ(bar.GetFloatingSize(), CSize(260, 150));

  // Toggled back: docked where it was.
  bar.m_pDockContext->ToggleDocking();
  Settle(100);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(bar.m_pFloatFrame, nullptr);

  // Dragged by the gripper to the frame's right side.
  CRect client;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(30, 10)));
  ASSERT_TRUE(bar.m_pDockContext->IsDragging());
  const CPoint drop(client.right - 10, client.top + 150);
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(OnBar(drop)));
  bar.SendMessage(WM_LBUTTONUP, 0, At(OnBar(drop)));
  Settle(100);
  EXPECT_EQ(bar.GetDockBarId(), AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(bar.GetClientArea().left, 6) << "docked right, the edge is on the left";

  // Dropped in the middle of the frame, it floats there.
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(30, 10)));
  const CPoint middle = client.CenterPoint();
  bar.SendMessage(WM_LBUTTONUP, 0, At(OnBar(middle)));
  Settle(100);
  EXPECT_TRUE(bar.IsFloating());
}

TEST_F(CoolDialogBar, TheCloseBoxHidesTheBar) {
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(bar.GetCloseBox().CenterPoint()));
  Settle(50);
  EXPECT_FALSE(bar.IsWindowVisible());
  CRect side;
  frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)->GetWindowRect(&side);
  EXPECT_EQ(side.Width(), 0);
  frame->ShowControlBar(&bar, TRUE, FALSE);
  Settle(50);
  EXPECT_TRUE(bar.IsWindowVisible());
  frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)->GetWindowRect(&side);
  EXPECT_EQ(side.Width(), bar.GetVerticalSize().cx);
}

TEST_F(CoolDialogBar, DockedOnTopItIsAsWideAsTheFrame) {
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  Settle(100);
  EXPECT_TRUE(bar.IsHorz());
  CRect client;
  frame->GetClientRect(&client);
  const CRect window = BarWindow();
  EXPECT_EQ(window.Width(), client.Width());
  EXPECT_EQ(window.Height(), bar.GetHorizontalSize().cy);
  EXPECT_EQ(bar.GetClientArea(), CRect(20, 3, window.Width() - 3, window.Height() - 6));
  EXPECT_EQ(bar.GetCloseBox(), CRect(7, 10, 19, 22));
  EXPECT_EQ(bar.GetUndockBox(), CRect(7, 23, 19, 35));
  const CPoint edge(300, window.Height() - 3);
  CPoint screen(window.left + edge.x, window.top + edge.y);
  EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, At(screen)), HTSIZE);
  bar.SendMessage(WM_MOUSEMOVE, 0, At(edge));
  EXPECT_EQ(SetCursor(nullptr), LoadCursor(nullptr, IDC_SIZENS));
}

}  // namespace
