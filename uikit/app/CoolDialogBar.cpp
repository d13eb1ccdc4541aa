/*
 * Runs a bar that holds one dialog, draws its own gripper and boxes, and is resized while docked
 * by the edge facing the frame's middle. OnWindowPosChanged notes which dock bar is the parent and
 * forces a new frame calculation, in which OnNcCalcSize sets the client area, edge and boxes that
 * hit testing, painting and dragging rely on. An edge drag runs from StartTracking through
 * OnMouseMove to StopTracking, which stores the new thickness and has the dock site lay out again.
 * The layout methods answer from separate sizes for horizontal, vertical and floating placement.
 */
#include "uikit/app/CoolDialogBar.h"

#include <algorithm>

#include "platform/mfc/Controls.h"
#include "platform/mfc/WinApp.h"
#include "uikit/panels/Panel.h"

BEGIN_MESSAGE_MAP(CCoolDialogBar, CControlBar)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_WINDOWPOSCHANGED()
ON_WM_NCPAINT()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCHITTEST()
ON_WM_NCCALCSIZE()
ON_WM_LBUTTONDOWN()
ON_WM_CAPTURECHANGED()
ON_WM_LBUTTONDBLCLK()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_SIZE()
END_MESSAGE_MAP()

CCoolDialogBar::CCoolDialogBar()
    : mHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)),
      mShadow(GetSysColor(COLOR_BTNSHADOW)),
      mMinWidth(GetSystemMetrics(SM_CXMIN)),
      mMinHeight(GetSystemMetrics(SM_CYMIN)),
      mCaptionHeight(GetSystemMetrics(SM_CYSMCAPTION)) {
  // Create registers the window class with this brush, so it has to exist before then.
  mBackground.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

CCoolDialogBar::~CCoolDialogBar() = default;

BOOL CCoolDialogBar::Create(CWnd* parent, CPanel* panel, const char* title, DWORD style) {
  // The panel's own id serves as the template id. The null test comes first, so GetId is not
  // reached without a panel.
  return panel != nullptr && Create(parent, panel, title, panel->GetId(), style);
}

BOOL CCoolDialogBar::Create(CWnd* parent, CDialog* dialog, const char* title, UINT templateId, DWORD style) {
  // Only the masked bits go into the bar's own style; the window below is created with the full
  // style.
  m_dwStyle = style & 0x40FFFFu;
  LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                            static_cast<HBRUSH>(mBackground.GetSafeHandle()), nullptr);
  if (!CWnd::Create(windowClass, title, style, CRect(0, 0, 0, 0), parent, 0)) return FALSE;
  mChild = dialog;
  if (mChild != nullptr && mChild->Create(templateId, this)) {
    CRect r;
    mChild->GetWindowRect(&r);
    mFloatSize = mHorzSize = mVertSize = CSize(r.Width(), r.Height());
    // OnNcCalcSize takes an edge and a border off a docked bar's thickness. Adding them here
    // leaves the dialog its full size.
    mHorzSize.cy += mEdgeWidth + mBorderWidth;
    mVertSize.cx += mEdgeWidth + mBorderWidth;
  }
  return TRUE;
}

// Depends on the dock bar id last stored by OnWindowPosChanged; a floating bar matches neither id
// and counts as not horizontal.
BOOL CCoolDialogBar::IsHorz() const {
  return mDockBarId == AFX_IDW_DOCKBAR_TOP || mDockBarId == AFX_IDW_DOCKBAR_BOTTOM;
}

CSize CCoolDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  CRect top, left;
  CFrameWnd* frame = GetDockingFrame();
  if (frame != nullptr) {
    if (CDockBar* dock = frame->GetDockBar(AFX_IDW_DOCKBAR_TOP)) dock->GetWindowRect(&top);
    if (CDockBar* dock = frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT)) dock->GetWindowRect(&left);
  }
  // The length along the dock: 32767 when stretching, otherwise the dock bar's present length plus
  // 4, so a top dock 800 wide gives 804. The thickness comes from the stored sizes below.
  const CSize full(stretch ? 32767 : top.Width() + 4, stretch ? 32767 : left.Height() + 4);
  if (IsFloating()) return mFloatSize;
  if (horizontal) return CSize(full.cx, mHorzSize.cy);
  return CSize(mVertSize.cx, full.cy);
}

CSize CCoolDialogBar::CalcDynamicLayout(int length, DWORD mode) {
  CFrameWnd* frame = GetDockingFrame();
  // A floating frame that sizes from its corners.
  if (IsFloating() && frame != nullptr) frame->ModifyStyle(MFS_4THICKFRAME, 0);
  if ((mode & (LM_HORZDOCK | LM_VERTDOCK)) != 0) {
    // Nothing moves or changes size here; the call only has the frame recalculated before the base
    // class works out the docked size.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (m_pDockSite != nullptr) m_pDockSite->RecalcLayout();
    return CControlBar::CalcDynamicLayout(length, mode);
  }
  // A request for the remembered width skips all of this and gets the stored floating size.
  if ((mode & LM_MRUWIDTH) == 0) {
    if ((mode & LM_COMMIT) != 0) mFloatSize.cx = length;
    // Without a dock context the hit counts as the caption, which is no corner, so the plain
    // length rules below apply.
    const int hit = m_pDockContext != nullptr ? m_pDockContext->m_nHitTest : HTCAPTION;
    const bool corner = hit == HTTOPLEFT || hit == HTTOPRIGHT || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    if (IsFloating() && corner && frame != nullptr) {
      // The floating size follows the cursor inside the floating frame.
      CPoint cursor;
      GetCursorPos(&cursor);
      CRect window;
      frame->GetWindowRect(&window);
      const bool left = hit == HTTOPLEFT || hit == HTBOTTOMLEFT, up = hit == HTTOPLEFT || hit == HTTOPRIGHT;
      // The side opposite the dragged corner stays put: with the right side at 400 and the cursor
      // at 120, the new width is 280.
      const int width = left ? window.right - cursor.x : cursor.x - window.left;
      const int height = up ? window.bottom - cursor.y : cursor.y - window.top;
      // The minimum applies to the whole floating frame; the border is taken off afterwards to get
      // the bar's own size.
      mFloatSize.cx = std::max(mMinWidth, width) - mBorderWidth;
      mFloatSize.cy = std::max(mMinHeight, height) - 1;
      CRect moved = window;
      // When a left or top corner is dragged, the frame's origin has to move so that the opposite
      // side stays in place. Only the position is set here, as the size follows from the value
      // returned.
      if (left) moved.left = moved.right - mFloatSize.cx - mBorderWidth;
      if (up) moved.top = moved.bottom - mFloatSize.cy - 1;
      frame->SetWindowPos(nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if ((mode & LM_LENGTHY) != 0) {
      // With LM_LENGTHY the length is a height, and it is stored at once.
      mFloatSize.cy = std::max<LONG>(length, mMinHeight);
      return mFloatSize;
    } else {
      // Here the length is a width that is only tried out; it is stored above when LM_COMMIT is
      // given.
      return CSize(std::max<LONG>(length, mMinWidth), mFloatSize.cy);
    }
  }
  return mFloatSize;
}

void CCoolDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  // Passes the update on to the dialog's controls, so that their state follows the command
  // handlers of the target.
  if (mChild != nullptr && mChild->GetSafeHwnd() != nullptr) mChild->UpdateDialogControls(target, disableIfNoHandler);
}

void CCoolDialogBar::ClientToWnd(CPoint& point) const {
  // At the bottom and right the edge lies ahead of the client area, so client points are shifted
  // by its width to match mEdge and mTracker, which count from the window's corner.
  if (mDockBarId == AFX_IDW_DOCKBAR_BOTTOM) point.y += mEdgeWidth;
  if (mDockBarId == AFX_IDW_DOCKBAR_RIGHT) point.x += mEdgeWidth;
}

CPoint CCoolDialogBar::ScreenOfClient(CPoint point) const {
  CRect window;
  GetWindowRect(&window);
  // StartDrag is given screen points, as the non-client messages deliver them, so a client point
  // is converted first.
  return CPoint(window.left + m_client.left + point.x, window.top + m_client.top + point.y);
}

// ---- The frame of the bar --------------------------------------------------------

void CCoolDialogBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  CRect& rc = *reinterpret_cast<CRect*>(&params->rgrc[0]);
  const CRect window(0, 0, rc.Width(), rc.Height());
  // Each docked side gets three borders, the edge taking the place of the fourth. All four
  // together mark a bar that is not docked, which OnWindowPosChanged tests for.
  m_dwStyle &= ~CBRS_BORDER_ANY;
  switch (mDockBarId) {
    case AFX_IDW_DOCKBAR_TOP:
      m_dwStyle |= CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_RIGHT;
      mEdge = CRect(window.left, window.bottom - mEdgeWidth, window.right, window.bottom);
      rc = CRect(rc.left + mGripperWidth, rc.top + mBorderWidth, rc.right - mBorderWidth, rc.bottom - mEdgeWidth);
      break;
    case AFX_IDW_DOCKBAR_LEFT:
      m_dwStyle |= CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM;
      mEdge = CRect(window.right - mEdgeWidth, window.top, window.right, window.bottom);
      rc = CRect(rc.left + mBorderWidth, rc.top + mGripperWidth, rc.right - mEdgeWidth, rc.bottom - mBorderWidth);
      break;
    case AFX_IDW_DOCKBAR_RIGHT:
      m_dwStyle |= CBRS_BORDER_TOP | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM;
      mEdge = CRect(window.left, window.top, window.left + mEdgeWidth, window.bottom);
      rc = CRect(rc.left + mEdgeWidth, rc.top + mGripperWidth, rc.right - mBorderWidth, rc.bottom - mBorderWidth);
      break;
    case AFX_IDW_DOCKBAR_BOTTOM:
      m_dwStyle |= CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM;
      mEdge = CRect(window.left, window.top, window.right, window.top + mEdgeWidth);
      rc = CRect(rc.left + mGripperWidth, rc.top + mEdgeWidth, rc.right - mBorderWidth, rc.bottom - mBorderWidth);
      break;
    default:
      m_dwStyle |= CBRS_BORDER_ANY;
      // An empty edge cannot be hit or painted, so resizing by the edge is limited to docked bars.
      // The client area keeps the whole rectangle.
      mEdge.SetRectEmpty();
      break;
  }
  // Where the boxes go, so that a press finds them before the first paint.
  LayOutGripper(window.Size());
}

UINT CCoolDialogBar::OnNcHitTest(CPoint point) {
  if (IsFloating()) return CControlBar::OnNcHitTest(point);
  CRect window;
  GetWindowRect(&window);
  // The point arrives in screen coordinates, while the boxes, gripper and edge count from the
  // window's corner.
  point.Offset(-window.left, -window.top);
  // Standard hit codes are borrowed for the bar's parts: HTSYSMENU for the close box, HTMINBUTTON
  // for the undock box, HTSIZE for the edge. OnNcLButtonDown relies on the same pairing.
  if (mCloseBox.PtInRect(point)) return HTSYSMENU;
  if (mUndockBox.PtInRect(point)) return HTMINBUTTON;
  if (mGripper.PtInRect(point)) return HTCAPTION;
  // Tested after the gripper, which can overlap it in a corner; there a press moves the bar
  // instead of resizing it.
  if (mEdge.PtInRect(point)) return HTSIZE;
  return CControlBar::OnNcHitTest(point);
}

void CCoolDialogBar::OnNcLButtonDown(UINT hitTest, CPoint point) {
  if (mTracking) return;
  if (hitTest == HTSYSMENU && !IsFloating()) {
    if (m_pDockSite != nullptr) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
  } else if (hitTest == HTMINBUTTON && !IsFloating()) {
    if (m_pDockContext != nullptr) m_pDockContext->ToggleDocking();
  } else if (hitTest == HTCAPTION && !IsFloating()) {
    if (m_pDockContext != nullptr) m_pDockContext->StartDrag(point);
  } else if (hitTest == HTSIZE && !IsFloating()) {
    StartTracking();
  } else {
    CControlBar::OnNcLButtonDown(hitTest, point);
  }
}

void CCoolDialogBar::OnNcLButtonDblClk(UINT hitTest, CPoint point) {
  // Floating is not excluded here, so a double click on the caption also docks a floating bar.
  if (hitTest == HTCAPTION && m_pDockContext != nullptr)
    m_pDockContext->ToggleDocking();
  else
    CControlBar::OnNcLButtonDblClk(hitTest, point);
}

void CCoolDialogBar::OnLButtonDown(UINT flags, CPoint point) {
  // A press on the bare client area of a docked bar drags it just as the gripper does.
  if (!IsFloating() && m_pDockContext != nullptr)
    m_pDockContext->StartDrag(ScreenOfClient(point));
  else
    CControlBar::OnLButtonDown(flags, point);
}

void CCoolDialogBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!IsFloating() && m_pDockContext != nullptr)
    m_pDockContext->ToggleDocking();
  else
    CControlBar::OnLButtonDblClk(flags, point);
}

void CCoolDialogBar::OnSize(UINT type, int cx, int cy) { CControlBar::OnSize(type, cx, cy); }

void CCoolDialogBar::OnWindowPosChanged(WINDOWPOS* position) {
  CControlBar::OnWindowPosChanged(position);
  if (GetSafeHwnd() == nullptr || mChild == nullptr || mChild->GetSafeHwnd() == nullptr) return;
  // The SetWindowPos below leads back into this handler. The inner pass only fits the dialog and
  // returns, which ends the recursion.
  if (mInRecalcNc) {
    mChild->MoveWindow(&m_client, TRUE);
    return;
  }
  CWnd* parent = GetParent();
  const UINT parentId = parent != nullptr ? static_cast<UINT>(parent->GetDlgCtrlID()) : 0;
  // Nothing to do when the dock bar and size are unchanged and the borders are already those of a
  // docked bar.
  if (parentId == mDockBarId && position != nullptr && (position->flags & SWP_NOSIZE) != 0 &&
      (m_dwStyle & CBRS_BORDER_ANY) != CBRS_BORDER_ANY)
    return;
  // Stored before SetWindowPos, because the frame change runs OnNcCalcSize, which chooses its case
  // by this id.
  mDockBarId = parentId;
  mInRecalcNc = true;
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  mInRecalcNc = false;
}

BOOL CCoolDialogBar::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (hitTest == HTSIZE && !mTracking) {
    ::SetCursor(LoadCursor(nullptr, IsHorz() ? IDC_SIZENS : IDC_SIZEWE));
    return TRUE;
  }
  return CControlBar::OnSetCursor(window, hitTest, message);
}

void CCoolDialogBar::OnNcPaint() {
  CWindowDC dc(this);
  CRect window;
  GetWindowRect(&window);
  window.OffsetRect(-window.left, -window.top);
  // The frame around the client area, in the bar's colour.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Top and bottom strips span the full width and the side strips fill only the height between
  // them, so the client area is left out.
  dc.FillSolidRect(window.left, window.top, window.Width(), m_client.top, face);
  dc.FillSolidRect(window.left, m_client.bottom, window.Width(), window.bottom - m_client.bottom, face);
  dc.FillSolidRect(window.left, m_client.top, m_client.left, m_client.Height(), face);
  dc.FillSolidRect(m_client.right, m_client.top, window.right - m_client.right, m_client.Height(), face);
  if (!mEdge.IsRectEmpty()) dc.Draw3dRect(&mEdge, mHighlight, mShadow);
  DrawGripper(dc);
  // The client area paints right after the frame, in the same paint.
}

// Places the parts from the window's size. A horizontal bar has them in a column: close box from
// 10 to 22, undock box from 23 to 35, gripper from 40 down. A vertical bar has them in a row: at a
// width of 200 the gripper ends at 160, the undock box covers 166 to 177 and the close box 179 to
// 190.
void CCoolDialogBar::LayOutGripper(CSize size) {
  const CRect window(0, 0, size.cx, size.cy);
  if ((m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0) {
    mGripper = CRect(0, 40, 20, window.bottom);
    mCloseBox = CRect(7, 10, 19, 22);
    mUndockBox = mCloseBox;
    mUndockBox.OffsetRect(0, 13);
  } else {
    mGripper = CRect(0, 0, window.right - 40, 20);
    mCloseBox = CRect(window.right - 21, 7, window.right - 10, 18);
    mUndockBox = mCloseBox;
    mUndockBox.OffsetRect(-13, 0);
  }
}

void CCoolDialogBar::DrawGripper(CDC& dc) {
  if ((m_dwStyle & CBRS_FLOATING) != 0) return;
  // The layout may change the bar's size, so the window is measured only afterwards.
  if (m_pDockSite != nullptr) m_pDockSite->RecalcLayout();
  CRect window;
  GetWindowRect(&window);
  window.OffsetRect(-window.left, -window.top);
  LayOutGripper(window.Size());
  if ((m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0) {
    // Two raised lines, 3 wide, that stop 10 short of the bottom: in a bar 100 high they run from
    // 38 to 90.
    dc.Draw3dRect(10, 38, 3, window.bottom - 10 - 38, mHighlight, mShadow);
    dc.Draw3dRect(14, 38, 3, window.bottom - 10 - 38, mHighlight, mShadow);
  } else {
    dc.Draw3dRect(10, 10, window.right - 38 - 10, 3, mHighlight, mShadow);
    dc.Draw3dRect(10, 14, window.right - 38 - 10, 3, mHighlight, mShadow);
  }
  dc.DrawFrameControl(&mCloseBox, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  dc.DrawFrameControl(&mUndockBox, DFC_CAPTION, DFCS_CAPTIONMAX);
}

// ---- Resizing by the edge ------------------------------------------------------------

void CCoolDialogBar::StartTracking() {
  // With the capture the bar keeps receiving mouse moves when the cursor leaves it.
  SetCapture();
  // Pending painting is finished first, because the dock site cannot repaint while its updates are
  // locked.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (m_pDockSite != nullptr) m_pDockSite->LockWindowUpdate();
  mTracking = true;
  // The growth is measured from this centre when the drag ends.
  mOldPoint = mEdge.CenterPoint();
  mTracker = mEdge;
  if (!IsHorz()) mTracker.bottom -= 4;
  OnInvertTracker(mTracker);
}

void CCoolDialogBar::OnMouseMove(UINT flags, CPoint point) {
  if (IsFloating() || !mTracking) {
    CControlBar::OnMouseMove(flags, point);
    return;
  }
  ClientToWnd(point);
  // Inverting the same rectangle a second time restores the pixels, so the old tracker is erased
  // before it moves and the new one is drawn after.
  OnInvertTracker(mTracker);
  const CPoint centre = mTracker.CenterPoint();
  if (IsHorz())
    mTracker.OffsetRect(0, point.y - centre.y);
  else
    mTracker.OffsetRect(point.x - centre.x, 0);
  OnInvertTracker(mTracker);
}

void CCoolDialogBar::OnLButtonUp(UINT flags, CPoint point) {
  if (!mTracking) {
    CControlBar::OnLButtonUp(flags, point);
    return;
  }
  ClientToWnd(point);
  // The new size comes from where the tracker was last placed by OnMouseMove.
  StopTracking(TRUE);
}

void CCoolDialogBar::OnCaptureChanged(CWnd* window) {
  // Losing the capture to another window cancels the drag and keeps the old size.
  if (mTracking && window != this) StopTracking(FALSE);
  CControlBar::OnCaptureChanged(window);
}

void CCoolDialogBar::StopTracking(BOOL accept) {
  OnInvertTracker(mTracker);
  if (m_pDockSite != nullptr) m_pDockSite->UnlockWindowUpdate();
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; otherwise OnCaptureChanged would
  // call StopTracking a second time and invert the tracker again.
  mTracking = false;
  if (GetCapture() == this) ReleaseCapture();
  if (!accept || m_pDockSite == nullptr) return;
  CRect frame;
  m_pDockSite->GetClientRect(&frame);
  const CPoint moved = mTracker.CenterPoint();
  LONG* size = IsHorz() ? &mHorzSize.cy : &mVertSize.cx;
  LONG grown = 0;
  // The bar grows when its edge moves away from its dock. A bottom bar whose edge goes from 300 up
  // to 280 grows by 20, while the same move shrinks a top bar.
  switch (mDockBarId) {
    case AFX_IDW_DOCKBAR_TOP:
      grown = moved.y - mOldPoint.y;
      break;
    case AFX_IDW_DOCKBAR_BOTTOM:
      grown = mOldPoint.y - moved.y;
      break;
    case AFX_IDW_DOCKBAR_LEFT:
      grown = moved.x - mOldPoint.x;
      break;
    case AFX_IDW_DOCKBAR_RIGHT:
      grown = mOldPoint.x - moved.x;
      break;
    default:
      return;
  }
  // The bar may grow by the room inside the dock site: a thickness of 100 with 400 free allows
  // 500. The minimum is applied last, so it wins if the two limits conflict.
  const LONG most = *size + (IsHorz() ? frame.Height() : frame.Width());
  const LONG least = IsHorz() ? mMinSize.cy : mMinSize.cx;
  *size = std::max(std::min(*size + grown, most), least);
  m_pDockSite->RecalcLayout();
}

// Draws or erases the tracker, depending on whether it is already shown, so calls for one
// rectangle have to come in pairs.
void CCoolDialogBar::OnInvertTracker(const CRect& rect) {
  if (m_pDockSite == nullptr) return;
  CRect r = rect;
  r.DeflateRect(1, 1);
  CRect bar, frame;
  GetWindowRect(&bar);
  m_pDockSite->GetWindowRect(&frame);
  // The tracker counts from the bar's corner, while the drawing goes to the dock site's window so
  // that it can reach beyond the bar.
  r.OffsetRect(bar.left - frame.left, bar.top - frame.top);
  CDC* dc = m_pDockSite->GetWindowDC();
  if (dc == nullptr) return;
  CBrush* old = dc->SelectObject(CDC::GetHalftoneBrush());
  dc->PatBlt(r.left, r.top, r.Width(), r.Height(), PATINVERT);
  // The previous brush is put back before the device context is released.
  if (old != nullptr) dc->SelectObject(old);
  m_pDockSite->ReleaseDC(dc);
}
