/*
 * Keeps control bars docked along a frame's sides or floating in small frames, and moves them
 * between the two. Mouse input reaches a bar's WindowProc, which hands it to the dock context
 * during a drag; the release ends in DockControlBar or FloatControlBar. Those two reparent the
 * bar, keep its style bits and back-pointers in step with the dock bar's list, and then call
 * RecalcLayout. RecalcLayout gives each dock bar the area still free, takes off the thickness its
 * Layout returns, and leaves the rest to the pane.
 */
#include "platform/mfc/ControlBars.h"

#include <wx/window.h>

#include <algorithm>
#include <cstdlib>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndInternal.h"

namespace {

// The order top, left, right, bottom is shared: the alignments below, m_dockBars, the distances in
// EndDrag and the side numbers in RecalcLayout all use the same index, so a change here must be
// made in each.
constexpr UINT kDockBarIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT,
                                 AFX_IDW_DOCKBAR_BOTTOM};
constexpr DWORD kDockBarAligns[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM};
constexpr int kDockDistance = 40;  // how near a side a dragged bar docks

// The floating dock bar's id and 0 give -1, which callers turn into no alignment or no dock bar.
int SideOf(UINT id) {
  for (int i = 0; i < 4; ++i)
    if (kDockBarIds[i] == id) return i;
  return -1;
}

// Asks for the window's own shown flag, not whether its parents are visible, so a bar in a hidden
// frame still counts in the layout. Without a toolkit window, having a handle is enough.
bool Shown(const CWnd* window) {
  wxWindow* wx = window != nullptr ? window->GetWx() : nullptr;
  return wx != nullptr ? wx->IsShown() : window != nullptr && window->GetSafeHwnd() != nullptr;
}

// Adds the corner of the whole window, not of the client area, because the toolkit's mouse points
// count from there.
CPoint ScreenOf(const CWnd* window, CPoint windowPoint) {
  CRect r;
  window->GetWindowRect(&r);
  return CPoint(r.left + windowPoint.x, r.top + windowPoint.y);
}

// Bars and dock bars are drawn in the colour of buttons.
LRESULT EraseInFace(CWnd* window, WPARAM wParam) {
  CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
  if (dc == nullptr) return 0;
  CRect r;
  window->GetClientRect(&r);
  dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
  return 1;
}

}  // namespace

LPCTSTR AfxRegisterWndClass(UINT, HCURSOR, HBRUSH, HICON) { return "AfxWnd"; }

// ---- CControlBar --------------------------------------------------------------

CControlBar::CControlBar() = default;

// The dock bar's list holds plain pointers, so the bar must leave it before it goes. The dock
// context belongs to the bar.
CControlBar::~CControlBar() {
  if (m_pDockBar != nullptr) m_pDockBar->Remove(this);
  delete m_pDockContext;
}

// Starts from the bar's present window size. A stretched bar asks for 32767 along its length, and
// CDockBar::Layout cuts that to the room left: a 200 by 30 bar asks for 32767 by 30 and gets 800
// by 30 on an empty side 800 long.
CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  CRect r;
  GetWindowRect(&r);
  CSize size(r.Width(), r.Height());
  if (stretch) (horizontal ? size.cx : size.cy) = 32767;
  return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode) {
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::EnableDocking(DWORD dockStyle) {
  m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
  // Made once and kept, so a second call changes the allowed sides without losing the remembered
  // dock bar and floating position.
  if (m_pDockContext == nullptr) m_pDockContext = new CDockContext(this);
  if (m_pDockSite != nullptr) m_pDockContext->m_pDockSite = m_pDockSite;
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  if (IsFloating() && m_pFloatFrame != nullptr) return m_pFloatFrame;
  return m_pDockSite;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
      if (params == nullptr) break;
      // Copied first, because the handler turns rgrc[0] from the window rectangle into the client
      // rectangle in place. A window at (100,50) with its client at (102,58) gives m_client a
      // top-left corner of (2,8).
      const RECT window = params->rgrc[0];
      LRESULT answer = CWnd::WindowProc(message, wParam, lParam);
      m_client = CRect(params->rgrc[0]);
      m_client.OffsetRect(-window.left, -window.top);
      return answer;
    }
    case WM_ERASEBKGND:
      return EraseInFace(this, wParam);
    case WM_PAINT: {
      // The frame first, into the paint's own drawing surface, then the
      // client; nothing is left for the toolkit to draw over them.
      LRESULT answer = 0;
      OnWndMsg(WM_NCPAINT, 1, 0, &answer);
      answer = 0;
      OnWndMsg(WM_PAINT, wParam, lParam, &answer);
      return answer;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      // The coordinates are read as signed, since with the mouse captured a point can lie left of
      // or above the bar.
      const CPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      const CPoint screen = ScreenOf(this, at);
      // A running drag comes before hit testing, so the bar's own handlers don't see the messages
      // the context takes.
      if (m_pDockContext != nullptr && m_pDockContext->IsDragging() && m_pDockContext->OnDragMessage(message, screen))
        return 0;
      const bool captured = GetCapture() == this;
      UINT hit = HTCLIENT;
      // With the capture held, or inside the client area, hit stays HTCLIENT and no hit test is
      // sent.
      if (!captured && !m_client.PtInRect(at))
        hit = static_cast<UINT>(SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
      if (message == WM_MOUSEMOVE && !captured)
        SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(hit, WM_MOUSEMOVE));
      LRESULT answer = 0;
      if (hit != HTCLIENT) {
        // The non-client mouse messages run in the same order as the client ones, so one offset
        // maps all four: WM_LBUTTONDOWN, 0x0201, becomes 0x00A1.
        const UINT nc = message - WM_MOUSEMOVE + 0x00A0;  // WM_NCMOUSEMOVE ...
        OnWndMsg(nc, hit, MAKELPARAM(screen.x, screen.y), &answer);
        return answer;
      }
      // With the client corner at (2,8), the window point (10,20) becomes the client point (8,12).
      const CPoint client(at.x - m_client.left, at.y - m_client.top);
      if (!OnWndMsg(message, wParam, MAKELPARAM(client.x, client.y), &answer)) answer = Default();
      return answer;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && m_pDockContext != nullptr && m_pDockContext->IsDragging()) {
        m_pDockContext->CancelDrag();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // The capture is already gone here, so the drag ends without docking or floating the bar.
      if (m_pDockContext != nullptr && m_pDockContext->IsDragging()) m_pDockContext->CancelDrag();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CDockContext ---------------------------------------------------------------

CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar), m_pDockSite(bar->m_pDockSite) {}

void CDockContext::StartDrag(CPoint point) {
  CRect r;
  m_pBar->GetWindowRect(&r);
  m_rectLast = r;
  // Kept for the whole drag so the bar stays under the pointer where it was taken: a bar at
  // (100,50) taken at (110,55) has the offset (10,5).
  m_offset = CPoint(point.x - r.left, point.y - r.top);
  m_dragging = true;
  m_pBar->SetCapture();
}

void CDockContext::CancelDrag() {
  if (!m_dragging) return;
  // Cleared before the capture is released, so that a WM_CAPTURECHANGED caused by the release
  // finds no drag to cancel.
  m_dragging = false;
  if (CWnd::GetCapture() == m_pBar) ReleaseCapture();
}

bool CDockContext::OnDragMessage(UINT message, CPoint point) {
  if (!m_dragging) return false;
  if (message == WM_MOUSEMOVE) {
    // Shifts the rectangle by the difference, keeping its size. With the offset (10,5) and the
    // corner at (100,50), a move to (210,155) shifts it by (100,100) to (200,150).
    m_rectLast.OffsetRect(point.x - m_offset.x - m_rectLast.left, point.y - m_offset.y - m_rectLast.top);
    return true;
  }
  if (message == WM_LBUTTONUP) {
    EndDrag(point);
    return true;
  }
  // Further presses are swallowed during a drag; other messages go back to the caller.
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
}

void CDockContext::EndDrag(CPoint point) {
  // Drag state and capture go first, since docking or floating reparents, moves and shows windows.
  CancelDrag();
  CFrameWnd* site = m_pDockSite != nullptr ? m_pDockSite : m_pBar->m_pDockSite;
  if (site == nullptr) return;
  // The side of the frame's client area the point is nearest, if near enough.
  CRect client;
  site->GetClientRect(&client);
  site->ClientToScreen(&client);
  UINT dockId = 0;
  // A point outside the client area leaves dockId at 0, and the bar floats.
  if (client.PtInRect(point)) {
    const int distances[4] = {point.y - client.top, point.x - client.left, client.right - point.x,
                              client.bottom - point.y};
    int nearest = -1;
    // A side counts if the bar allows it, its dock bar exists and the point is less than 40 pixels
    // away; on a tie the earlier side wins. A point 20 from the top and 30 from the left docks at
    // the top, or at the left if the bar doesn't allow the top.
    for (int i = 0; i < 4; ++i)
      if ((m_pBar->m_dwDockStyle & kDockBarAligns[i]) != 0 && site->GetDockBar(kDockBarIds[i]) != nullptr &&
          distances[i] < kDockDistance && (nearest < 0 || distances[i] < distances[nearest]))
        nearest = i;
    if (nearest >= 0) dockId = kDockBarIds[nearest];
  }
  if (dockId != 0) {
    site->DockControlBar(m_pBar, dockId);
  } else {
    m_ptMRUFloatPos = CPoint(point.x - m_offset.x, point.y - m_offset.y);
    site->FloatControlBar(m_pBar, m_ptMRUFloatPos);
  }
}

void CDockContext::ToggleDocking() {
  CFrameWnd* site = m_pDockSite != nullptr ? m_pDockSite : m_pBar->m_pDockSite;
  if (site == nullptr) return;
  if (m_pBar->IsFloating()) {
    if (CFrameWnd* frame = m_pBar->GetDockingFrame()) {
      CRect r;
      frame->GetWindowRect(&r);
      // Read before docking, which destroys the floating frame and its position with it.
      m_ptMRUFloatPos = r.TopLeft();
    }
    // The remembered id is still 0 if the bar was never docked; DockControlBar then looks for a
    // side the bar allows.
    site->DockControlBar(m_pBar, m_uMRUDockID);
    return;
  }
  if (m_pBar->m_pDockBar != nullptr) m_uMRUDockID = m_pBar->m_pDockBar->Id();
  CPoint at = m_ptMRUFloatPos;
  // Both coordinates must be negative to count as no position, as in the initial (-1,-1), so a
  // frame at (-500,100) on a screen to the left keeps its place. Otherwise the bar floats 20
  // pixels in from its present corner.
  if (at.x < 0 && at.y < 0) {
    CRect r;
    m_pBar->GetWindowRect(&r);
    at = CPoint(r.left + 20, r.top + 20);
  }
  site->FloatControlBar(m_pBar, at);
}

// ---- CDockBar ---------------------------------------------------------------------

CDockBar::CDockBar(CFrameWnd* frame, UINT id) : m_frame(frame), m_id(id) {}

BOOL CDockBar::CreateIn(CWnd* parent) {
  // Created empty; Layout gives it its extent.
  return Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, m_id);
}

LRESULT CDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return EraseInFace(this, wParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

void CDockBar::PostNcDestroy() {
  // The bars can outlive the dock bar, and their destructors would call Remove through a stale
  // pointer. As the object then deletes itself, a dock bar must be made with new.
  for (CControlBar* bar : m_bars)
    if (bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
  delete this;
}

DWORD CDockBar::Alignment() const {
  int side = SideOf(m_id);
  return side >= 0 ? kDockBarAligns[side] : 0;
}

// Adding a bar twice keeps one entry. A bar coming from another dock bar must be removed there
// first, or it stays in both lists.
void CDockBar::Add(CControlBar* bar) {
  if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) m_bars.push_back(bar);
  bar->m_pDockBar = this;
}

void CDockBar::Remove(CControlBar* bar) {
  m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
  // A bar that already points to another dock bar keeps that pointer.
  if (bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
}

namespace {

// Moves a window only when it goes somewhere else (its parent's client coordinates).
void Place(CWnd* window, const CRect& to) {
  wxWindow* wx = window->GetWx();
  if (wx != nullptr && wx->GetRect() == wxRect(to.left, to.top, to.Width(), to.Height())) return;
  window->MoveWindow(&to);
}

}  // namespace

int CDockBar::Layout(const CRect& area) {
  const bool floating = m_id == AFX_IDW_DOCKBAR_FLOAT;
  const bool horizontal = IsHorizontal();
  // The side's whole length first, for the bars that stretch along it.
  if (!floating) {
    // The dock bar keeps its old thickness for now and takes only the new length, so a bar that
    // measures its parent while computing its size sees the right one. In an 800 by 600 area, a
    // bottom dock bar 30 high goes to y 570.
    CRect r;
    GetWindowRect(&r);
    CRect along = area;
    if (horizontal)
      along.bottom = along.top + r.Height();
    else
      along.right = along.left + r.Width();
    if (m_id == AFX_IDW_DOCKBAR_BOTTOM) along.OffsetRect(0, area.Height() - r.Height());
    if (m_id == AFX_IDW_DOCKBAR_RIGHT) along.OffsetRect(area.Width() - r.Width(), 0);
    Place(this, along);
  }
  const DWORD mode = floating ? (LM_HORZ | LM_MRUWIDTH) : horizontal ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
  // The thickness first: the thickest visible bar across the side.
  std::vector<std::pair<CControlBar*, CSize>> shown;
  int thickness = 0;
  for (CControlBar* bar : m_bars) {
    // Hidden bars stay in the list but take no room, so they return to the same place in the
    // order.
    if (!Shown(bar)) continue;
    CSize size = bar->CalcDynamicLayout(-1, mode);
    shown.emplace_back(bar, size);
    thickness = std::max(thickness, horizontal || floating ? static_cast<int>(size.cy) : static_cast<int>(size.cx));
  }
  if (floating) {
    Place(this, area);
    // A floating bar fills its whole frame, whatever size it asked for; the 0 returned means that
    // no side was used up.
    for (auto& [bar, size] : shown) Place(bar, CRect(0, 0, area.Width(), area.Height()));
    return 0;
  }
  if (shown.empty()) thickness = 0;
  // A bar thicker than the free area must not push the dock bar past the opposite edge.
  thickness = std::min(thickness, horizontal ? area.Height() : area.Width());
  CRect mine = area;
  switch (m_id) {
    case AFX_IDW_DOCKBAR_TOP:
      mine.bottom = mine.top + thickness;
      break;
    case AFX_IDW_DOCKBAR_BOTTOM:
      mine.top = mine.bottom - thickness;
      break;
    case AFX_IDW_DOCKBAR_LEFT:
      mine.right = mine.left + thickness;
      break;
    default:
      mine.left = mine.right - thickness;
      break;
  }
  Place(this, mine);
  // Along the side, one after the other, each as long as it asks (the last
  // one no longer than what is left).
  int along = 0;
  const int length = horizontal ? mine.Width() : mine.Height();
  for (auto& [bar, size] : shown) {
    int want = horizontal ? static_cast<int>(size.cx) : static_cast<int>(size.cy);
    // Positions count from the dock bar's own corner. On a side 800 long, bars asking for 300 and
    // 32767 get 0 to 300 and 300 to 800; a third would get no length.
    int take = std::max(0, std::min(want, length - along));
    Place(bar, horizontal ? CRect(along, 0, along + take, thickness) : CRect(0, along, thickness, along + take));
    along += take;
  }
  return thickness;
}

// ---- CMiniDockFrameWnd ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CFrameWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd(CFrameWnd* dockSite, CControlBar* bar) : m_dockSite(dockSite), m_bar(bar) {}

BOOL CMiniDockFrameWnd::CreateAt(CPoint point, CSize client) {
  CString title;
  m_bar->GetWindowText(title);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | MFS_4THICKFRAME;
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, title, style, CRect(point, client), m_dockSite, 0)) return FALSE;
  // The window's frame comes on top of the client size asked.
  if (wxWindow* wx = GetWx()) wx->SetClientSize(static_cast<int>(client.cx), static_cast<int>(client.cy));
  m_dockBar = new CDockBar(this, AFX_IDW_DOCKBAR_FLOAT);
  if (!m_dockBar->CreateIn(this)) {
    delete m_dockBar;
    // Cleared before DestroyWindow, so a layout run meanwhile stops at the null check in
    // RecalcLayout.
    m_dockBar = nullptr;
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  // Size messages can arrive while the frame is being created, before it has a dock bar.
  if (m_dockBar == nullptr) return;
  CRect client;
  GetClientRect(&client);
  m_dockBar->Layout(client);
}

void CMiniDockFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The user sized the frame: the bar keeps that size as its floating size.
  if (m_bar != nullptr && m_bar->IsFloating() && cx > 0 && cy > 0) {
    // Both calls are made for their effect on bars that override CalcDynamicLayout, and the sizes
    // returned are dropped: first the width is committed, then the height is passed as a length.
    m_bar->CalcDynamicLayout(cx, LM_HORZ | LM_COMMIT);
    m_bar->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY);
  }
  RecalcLayout();
}

void CMiniDockFrameWnd::OnClose() {
  // Closing the frame hides the bar; the frame stays for its next showing.
  if (m_dockSite != nullptr && m_bar != nullptr) m_dockSite->ShowControlBar(m_bar, FALSE, FALSE);
}

// ---- CFrameWnd's docking -----------------------------------------------------------

void CFrameWnd::EnableDocking(DWORD dockStyle) {
  for (int i = 0; i < 4; ++i) {
    // Sides that already have a dock bar are skipped, so later calls can add sides without
    // disturbing docked bars.
    if ((dockStyle & kDockBarAligns[i]) == 0 || m_dockBars[i] != nullptr) continue;
    auto* dock = new CDockBar(this, kDockBarIds[i]);
    if (!dock->CreateIn(this)) {
      // A side whose dock bar can't be created stays null, and dragging and docking pass over it.
      delete dock;
      continue;
    }
    m_dockBars[i] = dock;
  }
}

CDockBar* CFrameWnd::GetDockBar(UINT id) const {
  int side = SideOf(id);
  return side >= 0 ? m_dockBars[side] : nullptr;
}

// The rectangle is not used: the bar goes to the end of the dock bar's list, even when it was
// already docked there.
void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT) {
  if (bar == nullptr) return;
  CDockBar* dock = GetDockBar(dockBarId);
  // If the id names no existing dock bar, the first allowed side that has one is taken, in the
  // order top, left, right, bottom. If there is none, the bar is left as it was.
  for (int i = 0; dock == nullptr && i < 4; ++i)
    if ((bar->m_dwDockStyle & kDockBarAligns[i]) != 0) dock = m_dockBars[i];
  if (dock == nullptr) return;
  bar->m_pDockSite = this;
  if (bar->m_pDockContext != nullptr) bar->m_pDockContext->m_pDockSite = this;
  CMiniDockFrameWnd* floating = bar->m_pFloatFrame;
  if (bar->m_pDockBar != nullptr) bar->m_pDockBar->Remove(bar);
  // Swaps the old alignment and the floating bit for the new side and keeps the borders: 0x0401
  // docked at the left becomes 0x1400.
  bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | dock->Alignment();
  // The bar must leave the floating frame before that frame is destroyed below, since destroying a
  // window takes its children with it.
  bar->SetParent(dock);
  dock->Add(bar);
  bar->m_pFloatFrame = nullptr;
  if (bar->m_pDockContext != nullptr) bar->m_pDockContext->m_uMRUDockID = dock->Id();
  if (floating != nullptr) floating->DestroyWindow();
  bar->ShowWindow(SW_SHOW);
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style) {
  if (bar == nullptr) return;
  bar->m_pDockSite = this;
  if (bar->m_pDockContext != nullptr) bar->m_pDockContext->m_pDockSite = this;
  if (bar->m_pDockBar != nullptr && bar->m_pDockBar->Id() != AFX_IDW_DOCKBAR_FLOAT) {
    // Noted while the bar still knows its dock bar, so that ToggleDocking can send it back there.
    if (bar->m_pDockContext != nullptr) bar->m_pDockContext->m_uMRUDockID = bar->m_pDockBar->Id();
  }
  CMiniDockFrameWnd* frame = bar->m_pFloatFrame;
  if (frame == nullptr) {
    // Marked as floating before it is measured, so an override of CalcDynamicLayout that looks at
    // the style sees the new state.
    bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | CBRS_FLOATING | (style & CBRS_ALIGN_ANY);
    const CSize size = bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    frame = new CMiniDockFrameWnd(this, bar);
    if (!frame->CreateAt(point, size)) return;  // the frame freed itself
    if (bar->m_pDockBar != nullptr) bar->m_pDockBar->Remove(bar);
    bar->m_pFloatFrame = frame;
    bar->SetParent(frame->DockBar());
    frame->DockBar()->Add(bar);
  } else {
    // A bar that already floats keeps its frame and size; only the position changes.
    frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  bar->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  // Shown without being activated, so the active window stays as it is.
  frame->ShowWindow(SW_SHOWNA);
  // Closes the gap the bar left on its former side.
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (bar == nullptr) return;
  // The bar keeps its parent and its place in the dock bar's list while hidden.
  bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (bar->IsFloating() && bar->m_pFloatFrame != nullptr) {
    bar->m_pFloatFrame->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (show) bar->m_pFloatFrame->RecalcLayout();
  }
  // With delay set, the docked layout stays as it is until the next RecalcLayout.
  if (!delay) RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL) {
  // Moving the dock bars and the pane can lead back here through size messages; the flag stops a
  // nested pass from starting with a half-finished area.
  if (m_inRecalcLayout || m_hWnd == nullptr) return;
  m_inRecalcLayout = true;
  CRect area;
  GetClientRect(&area);
  // Top and bottom across the whole width, then left and right between them.
  for (int side : {0, 3, 1, 2}) {
    CDockBar* dock = m_dockBars[side];
    if (dock == nullptr) continue;
    // Each side shrinks the area for the next: in 800 by 600, a top of 30 and a bottom of 20 leave
    // y 30 to 580, so a left side of 50 is 550 high and the pane starts at (50,30).
    int taken = dock->Layout(area);
    if (side == 0) area.top += taken;
    if (side == 3) area.bottom -= taken;
    if (side == 1) area.left += taken;
    if (side == 2) area.right -= taken;
  }
  if (CWnd* pane = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST))) pane->MoveWindow(&area);
  m_inRecalcLayout = false;
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimized frame has no useful client area, and laying out in it would squeeze the bars to
  // nothing.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}
