// Control bars in a docking frame under the display: the frame's layout of
// its sides and pane, showing and hiding, floating and docking again, a drag
// that docks where it is released or floats, and the non-client area a bar
// draws itself (the toolkit's mouse messages become hit tests and
// non-client messages outside the client area, client points inside).
#include "platform/mfc/ControlBars.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

LPARAM At(CPoint p) { return MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)); }

// A bar 40 pixels thick docked on top or bottom, 60 on a side, with a frame
// of 4 pixels around its client area; it records what it hears.
class TestBar : public CControlBar {
 public:
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override {
    if (IsFloating()) return CSize(150, 90);
    return horizontal ? CSize(stretch ? 32767 : 100, 40) : CSize(60, stretch ? 32767 : 100);
  }
  BOOL Make(CWnd* parent) { return Create(nullptr, "Bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 0); }

  struct Heard {
    UINT message;
    UINT hit;
    CPoint point;
  };
  std::vector<Heard> heard;

 protected:
  void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) { reinterpret_cast<CRect*>(&params->rgrc[0])->DeflateRect(4, 4); }
  UINT OnNcHitTest(CPoint) { return HTCAPTION; }
  void OnNcLButtonDown(UINT hit, CPoint point) { heard.push_back({WM_NCLBUTTONDOWN, hit, point}); }
  void OnLButtonDown(UINT, CPoint point) { heard.push_back({WM_LBUTTONDOWN, HTCLIENT, point}); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestBar, CControlBar)
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class ControlBars : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 560, 460)));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST));
    ASSERT_TRUE(top.Make(frame));
    ASSERT_TRUE(left.Make(frame));
    top.EnableDocking(CBRS_ALIGN_ANY);
    left.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&top, AFX_IDW_DOCKBAR_TOP);
    frame->DockControlBar(&left, AFX_IDW_DOCKBAR_LEFT);
    Settle(80);
    frame->GetClientRect(&client);
  }
  void TearDown() override {
    top.DestroyWindow();
    left.DestroyWindow();
    frame->DestroyWindow();
    Settle();
  }
  // A window's rectangle in the frame's client coordinates.
  CRect InFrame(const CWnd* window) const {
    CRect r;
    window->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  }

  CFrameWnd* frame = nullptr;
  CWnd pane;
  TestBar top, left;
  CRect client;
};

TEST_F(ControlBars, TheFrameLaysOutItsSidesAndItsPane) {
  EXPECT_EQ(InFrame(frame->GetDockBar(AFX_IDW_DOCKBAR_TOP)), CRect(0, 0, client.right, 40));
  EXPECT_EQ(InFrame(&top), CRect(0, 0, 100, 40)) << "as long as it asks";
  EXPECT_EQ(InFrame(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)), CRect(0, 40, 60, client.bottom));
  EXPECT_EQ(InFrame(&pane), CRect(60, 40, client.right, client.bottom));
  EXPECT_EQ(top.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
  EXPECT_EQ(top.GetClientArea(), CRect(4, 4, 96, 36));

  // A hidden bar gives its room back; shown again it takes it.
  frame->ShowControlBar(&top, FALSE, FALSE);
  EXPECT_EQ(InFrame(&pane), CRect(60, 0, client.right, client.bottom));
  EXPECT_EQ(InFrame(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)).top, 0);
  frame->ShowControlBar(&top, TRUE, FALSE);
  EXPECT_EQ(InFrame(&pane).top, 40);
  // The frame resized: the sides follow.
  frame->MoveWindow(60, 60, 400, 300);
  Settle(80);
  frame->GetClientRect(&client);
  EXPECT_EQ(InFrame(frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)).bottom, client.bottom);
  EXPECT_EQ(InFrame(&pane).right, client.right);
}

TEST_F(ControlBars, MouseOutsideTheClientAreaIsNonClient) {
  CRect window;
  top.GetWindowRect(&window);
  top.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(1, 2)));
  top.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(CPoint(10, 12)));
  ASSERT_EQ(top.heard.size(), 2u);
  EXPECT_EQ(top.heard[0].message, static_cast<UINT>(WM_NCLBUTTONDOWN));
  EXPECT_EQ(top.heard[0].hit, static_cast<UINT>(HTCAPTION));
  EXPECT_EQ(top.heard[0].point, CPoint(window.left + 1, window.top + 2)) << "on the screen";
  EXPECT_EQ(top.heard[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(top.heard[1].point, CPoint(6, 8)) << "in the client area";
}

TEST_F(ControlBars, AFloatingBarLivesInAFrameOfItsOwn) {
  frame->FloatControlBar(&top, CPoint(700, 100));
  Settle(80);
  ASSERT_TRUE(top.IsFloating());
  CMiniDockFrameWnd* floating = top.m_pFloatFrame;
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(top.GetDockingFrame(), floating);
  EXPECT_EQ(top.GetParent(), floating->DockBar());
  CRect inside;
  floating->GetClientRect(&inside);
  EXPECT_EQ(inside.Size(), CSize(150, 90));
  EXPECT_EQ(InFrame(&pane).top, 0) << "the top side is empty";

  // Closing the small frame hides the bar.
  floating->SendMessage(WM_CLOSE);
  Settle(30);
  EXPECT_FALSE(top.IsWindowVisible());
  frame->ShowControlBar(&top, TRUE, FALSE);
  EXPECT_TRUE(top.IsWindowVisible());

  // Docked again on the right.
  frame->DockControlBar(&top, AFX_IDW_DOCKBAR_RIGHT);
  Settle(80);
  EXPECT_FALSE(top.IsFloating());
  EXPECT_EQ(top.m_pFloatFrame, nullptr);
  EXPECT_EQ(InFrame(&top).right, client.right);
  EXPECT_EQ(InFrame(&pane), CRect(60, 0, client.right - 60, client.bottom));
}

TEST_F(ControlBars, ADragDocksNearASideAndFloatsElsewhere) {
  CRect screen = client;
  frame->ClientToScreen(&screen);
  CDockContext* drag = left.m_pDockContext;
  ASSERT_NE(drag, nullptr);
  auto release = [&](CPoint at) {
    CRect window;
    left.GetWindowRect(&window);
    left.SendMessage(WM_LBUTTONUP, 0, At(CPoint(at.x - window.left, at.y - window.top)));
    Settle(60);
  };
  CRect window;
  left.GetWindowRect(&window);
  drag->StartDrag(window.TopLeft());
  ASSERT_TRUE(drag->IsDragging());
  release(CPoint(screen.left + 200, screen.bottom - 5));
  EXPECT_FALSE(drag->IsDragging());
  EXPECT_EQ(left.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM));

  // Escape cancels; released in the middle it floats there.
  left.GetWindowRect(&window);
  drag->StartDrag(window.TopLeft());
  left.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(drag->IsDragging());
  EXPECT_EQ(left.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM));
  left.GetWindowRect(&window);
  drag->StartDrag(window.TopLeft());
  release(screen.CenterPoint());
  EXPECT_TRUE(left.IsFloating());
  EXPECT_EQ(drag->m_ptMRUFloatPos, screen.CenterPoint());
  // Toggled back to the side it came from.
  drag->ToggleDocking();
  Settle(60);
  EXPECT_EQ(left.m_pDockBar, frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM));
}

}  // namespace
