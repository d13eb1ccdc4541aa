/*
 * Shows objects as a tree of nodes in a window and lets the mouse drag them; the timeline window
 * adds a thumb and a time label. Painting goes from the window to its child nodes and down through
 * their children, with scale and origin passed along. A press offers the point to the window's
 * children in order; the one that accepts gets the later moves and the release, and the window
 * owns its drag indicator. In the timeline, the thumb broadcasts its mouse messages and the window
 * turns the thumb's position into a time, which it broadcasts in turn.
 */
#include "listviews/NodeWindows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "corekit/persist/TimeText.h"
#include "uikit/app/DrawingUtils.h"

// ---------------------------------------------------------------------------
// Nodes

CObjectNode::CObjectNode(CObjectDisplay* parent) : CObjectDisplay(parent) {}
CObjectNode::~CObjectNode() = default;

void CObjectNode::Draw(CDC* dc, double xScale, double yScale, int xOrigin, int yOrigin) {
  // The node draws before its children, so they come out on top of it. Child displays that are not
  // CObjectNode are passed over together with whatever is below them.
  DrawSelf(dc, xScale, yScale, xOrigin, yOrigin);
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    if (auto* node = dynamic_cast<CObjectNode*>(GetChildDisplay(i))) node->Draw(dc, xScale, yScale, xOrigin, yOrigin);
}

void CObjectNode::DrawSelf(CDC*, double, double, int, int) {}

CNodeDragIndicator* CObjectNode::StartDragging(CPoint&, double, double, int, int) { return nullptr; }
void CObjectNode::StopDragging(CNodeDragIndicator*, CPoint&, double, double, int, int) {}
void CObjectNode::ProcessDragging(CNodeDragIndicator*, CPoint&, double, double, int, int) {}
void CObjectNode::DragAction(CNodeDragIndicator*, double, double, int, int) {}

void CObjectNode::Redraw() {
  CObjectDisplay* top = GetTopDisplay();
  // The top display does the actual redrawing. The comparison keeps a node that is itself the top
  // from calling itself without end.
  if (top != this) top->Redraw();
}

CObjectDisplay* CObjectNode::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CObjectNode(this) : nullptr;
}

CDurationNode::CDurationNode(CObjectDisplay* parent) : CObjectNode(parent) {}
CDurationNode::~CDurationNode() = default;

void CDurationNode::DrawDuration(CDC*, short, short, int, int) {}

CDuration* CDurationNode::GetDuration() const { return dynamic_cast<CDuration*>(GetObject()); }

void CDurationNode::DrawSelf(CDC* dc, double xScale, double, int xOrigin, int yOrigin) {
  CDuration* duration = GetDuration();
  if (duration == nullptr) return;
  // These are offsets from the origin, which is passed on separately. With a scale of 10, a span
  // from 1.26 to 1.31 gives 13 and 13, and a span of no width is not drawn.
  auto start = static_cast<int>(duration->GetStart() * xScale + 0.5);
  auto end = static_cast<int>(duration->GetEnd() * xScale + 0.5);
  if (static_cast<short>(start) == static_cast<short>(end)) return;
  DrawDuration(dc, static_cast<short>(start), static_cast<short>(end), xOrigin, yOrigin);
}

bool CDurationNode::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CDuration::kStartChanged || code == CDuration::kEndChanged) {
    // Start and end decide what DrawSelf paints, so a change of either is passed on as a change of
    // the display.
    DisplayChanged(this);
    return true;
  }
  return CObjectNode::Respond(code, sender, value1, value2);
}

// ---------------------------------------------------------------------------
// CObjectNodeWindow

BEGIN_MESSAGE_MAP(CObjectNodeWindow, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CObjectNodeWindow::CObjectNodeWindow() = default;

CObjectNodeWindow::~CObjectNodeWindow() {
  delete mDragIndicator;
  // Nulled because SetObject below can take children away, and RemoveChildDisplay deletes the
  // indicator again when the dragged node is the one that goes.
  mDragIndicator = nullptr;
  SetUpdating(true);
  // Letting the object go here, and not in a base destructor, keeps virtual calls such as
  // RemoveChildDisplay reaching this class while its members still exist.
  SetObject(nullptr);
}

void CObjectNodeWindow::Draw(CDC* dc) {
  DrawBackground(dc);
  DrawDisplays(dc);
}

void CObjectNodeWindow::DrawBackground(CDC*) {}

void CObjectNodeWindow::DrawDisplays(CDC* dc) {
  double xScale = GetXScale();
  double yScale = GetYScale();
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    DrawDisplay(dc, GetChildDisplay(i), xScale, yScale, GetXOrigin(), GetYOrigin());
}

void CObjectNodeWindow::DrawDisplay(CDC* dc, CObjectDisplay* display, double xScale, double yScale, int xOrigin,
                                    int yOrigin) {
  if (auto* node = dynamic_cast<CObjectNode*>(display)) node->Draw(dc, xScale, yScale, xOrigin, yOrigin);
}

// The first child in list order that returns an indicator takes the drag. Only direct children are
// asked, so a node whose own children can be dragged has to pass the point on in its
// StartDragging.
CObjectNode* CObjectNodeWindow::DragDisplay(CPoint& point, double xScale, double yScale, int xOrigin, int yOrigin) {
  for (int i = 0; i < GetChildDisplayCount(); ++i) {
    auto* node = dynamic_cast<CObjectNode*>(GetChildDisplay(i));
    if (node != nullptr && StartDragging(node, point, xScale, yScale, xOrigin, yOrigin)) return node;
  }
  return nullptr;
}

bool CObjectNodeWindow::StartDragging(CObjectNode* node, CPoint& point, double xScale, double yScale, int xOrigin,
                                      int yOrigin) {
  CNodeDragIndicator* indicator = node->StartDragging(point, xScale, yScale, xOrigin, yOrigin);
  if (indicator == nullptr) return false;
  // The old indicator goes only once the node has accepted, so a refusal changes nothing. From
  // here on the window owns the new one.
  delete mDragIndicator;
  mDragIndicator = indicator;
  return true;
}

bool CObjectNodeWindow::StopDragging(CObjectNode* node, CPoint& point, double xScale, double yScale, int xOrigin,
                                     int yOrigin) {
  // The node finishes its feedback before it acts on the drag. The indicator must live through
  // both calls, so neither may delete it. If the action removes the node, RemoveChildDisplay has
  // already deleted and nulled the indicator, and the delete below does nothing.
  node->StopDragging(mDragIndicator, point, xScale, yScale, xOrigin, yOrigin);
  node->DragAction(mDragIndicator, xScale, yScale, xOrigin, yOrigin);
  delete mDragIndicator;
  mDragIndicator = nullptr;
  return true;
}

bool CObjectNodeWindow::ProcessDragging(CObjectNode* node, CPoint& point, double xScale, double yScale, int xOrigin,
                                        int yOrigin) {
  node->ProcessDragging(mDragIndicator, point, xScale, yScale, xOrigin, yOrigin);
  return true;
}

DisplayHandle CObjectNodeWindow::CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject*, int) {
  // The child's own address serves as its handle. It is valid only as long as the child lives, and
  // there is nothing to dispose of.
  return reinterpret_cast<DisplayHandle>(child);
}

DisplayHandle CObjectNodeWindow::GetChildDisplayHandle(CObjectDisplay* child) {
  return reinterpret_cast<DisplayHandle>(child);
}

void CObjectNodeWindow::DisposeChildDisplayHandle(CObjectDisplay*) {}

void CObjectNodeWindow::RemoveChildDisplay(CObjectDisplay* child) {
  // A node going during its drag takes the drag with it.
  if (child != nullptr && child == mDraggedNode) {
    delete mDragIndicator;
    mDragIndicator = nullptr;
    mDraggedNode = nullptr;
    // Another window may have taken the capture since the press, so it is given back only if it is
    // still held here.
    if (GetCapture() == this) ReleaseCapture();
  }
  // The drag is cleared before the base removes the child, so that mDraggedNode does not outlast
  // it; the redraw comes after, when the child is no longer among those drawn.
  CTopObjectDisplay::RemoveChildDisplay(child);
  Redraw();
}

CObjectDisplay* CObjectNodeWindow::CreateChild(CPersistObject* object, int index) {
  CObjectDisplay* child = CTopObjectDisplay::CreateChild(object, index);
  Redraw();
  return child;
}

CObjectDisplay* CObjectNodeWindow::CreateChildDisplay(CPersistObject* object) {
  // Decides the type of the top-level nodes; CTimelineWindow overrides it to make CDurationNode
  // objects.
  return object != nullptr ? new CObjectNode(this) : nullptr;
}

void CObjectNodeWindow::Redraw() {
  // Children can come and go while there is no window, before it is created or once it is
  // destroyed; then there is nothing to refresh.
  if (m_hWnd != nullptr) UDrawingUtils::Refresh(this);
}

void CObjectNodeWindow::OnPaint() {
  // Needed even when nothing is drawn: CPaintDC validates the area that is to be painted, and
  // without that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  Draw(&dc);
}

void CObjectNodeWindow::OnLButtonDown(UINT, CPoint point) {
  CObjectNode* node = DragDisplay(point, GetXScale(), GetYScale(), GetXOrigin(), GetYOrigin());
  if (node != nullptr) {
    mDraggedNode = node;
    // With the capture, moves and the release still arrive here when the cursor leaves the window.
    SetCapture();
  }
  Default();
}

void CObjectNodeWindow::OnMouseMove(UINT, CPoint point) {
  if (mDraggedNode != nullptr)
    ProcessDragging(mDraggedNode, point, GetXScale(), GetYScale(), GetXOrigin(), GetYOrigin());
  Default();
}

void CObjectNodeWindow::OnLButtonUp(UINT, CPoint point) {
  if (mDraggedNode != nullptr) {
    StopDragging(mDraggedNode, point, GetXScale(), GetYScale(), GetXOrigin(), GetYOrigin());
    mDraggedNode = nullptr;
    ReleaseCapture();
  }
  Default();
}

void CObjectNodeWindow::OnLButtonDblClk(UINT, CPoint) { Default(); }

void CObjectNodeWindow::OnDestroy() {
  // Lets the nodes go while the window handle is still valid. The destructor repeats the call,
  // which covers a window that was never created.
  SetObject(nullptr);
  CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------
// CTimelineThumb

BEGIN_MESSAGE_MAP(CTimelineThumb, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
END_MESSAGE_MAP()

CTimelineThumb::CTimelineThumb() = default;
CTimelineThumb::~CTimelineThumb() = default;

void CTimelineThumb::LoadImageA(CBitmap* bitmap) {
  CSkinObject::LoadImageA(bitmap);
  if (m_hWnd == nullptr || mRegion.GetSafeHandle() == nullptr) return;
  CRgn shape;
  // CopyRgn needs an existing region as its target, so an empty one is made first. SetWindowRgn
  // then takes ownership of the handle it is given, which is why a detached copy goes to it and
  // mRegion keeps its own.
  shape.CreateRectRgn(0, 0, 0, 0);
  shape.CopyRgn(&mRegion);
  SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
}

int CTimelineThumb::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }
void CTimelineThumb::OnDestroy() { CWnd::OnDestroy(); }

void CTimelineThumb::OnLButtonDown(UINT, CPoint) {
  // The thumb's messages carry no position; the listening window asks for the cursor itself.
  Broadcast(kThumbPressedMessage, nullptr, nullptr);
  Default();
}

void CTimelineThumb::OnMouseMove(UINT flags, CPoint) {
  // The left button alone: no other button, shift or control.
  if (flags == MK_LBUTTON) Broadcast(kThumbDraggedMessage, nullptr, nullptr);
  Default();
}

void CTimelineThumb::OnLButtonUp(UINT, CPoint) {
  Broadcast(kThumbReleasedMessage, nullptr, nullptr);
  Default();
}

void CTimelineThumb::OnPaint() {
  CPaintDC dc(this);
  if (Load()) TransparentBitBlt(&dc, 0, 0, static_cast<int>(GetWidth()), static_cast<int>(GetHeight()), GetDc(), 0, 0);
}

// ---------------------------------------------------------------------------
// CTimelineWindow

BEGIN_MESSAGE_MAP(CTimelineWindow, CObjectNodeWindow)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CTimelineWindow::CTimelineWindow() { mLabelLocator.SetLocation(256, 0, 256, 256); }

CTimelineWindow::~CTimelineWindow() {
  mThumb.RemoveListener(this);
  SetUpdating(true);
  SetObject(nullptr);
}

int CTimelineWindow::OnCreate(LPCREATESTRUCT cs) {
  // Returning -1 makes the creation of the window fail. The thumb and label are made only after
  // the base has succeeded, since they need this window as their parent.
  if (CObjectNodeWindow::OnCreate(cs) == -1) return -1;
  Initialize();
  return 0;
}

void CTimelineWindow::Initialize() {
  // The size of 13 by 7 is provisional: ReflectTime, called at the end, moves the thumb to its
  // place and gives it the size of its image.
  if (mThumb.Create(nullptr, "", WS_CHILD, CRect(0, 0, 13, 7), this, 1000)) {
    mThumb.ShowWindow(SW_SHOW);
    mThumb.SetBitmapId(mThumbBitmap);
    mThumb.AddListener(this);
  }
  if (mTimeLabel.Create("", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SS_RIGHT, CRect(0, 0, 0, 0), this,
                        kTimeLabelId)) {
    CRect client;
    GetClientRect(&client);
    int right = client.Width() - mXOrigin;
    // The label is 140 wide and ends at the bar's right margin, from one pixel below the bar to
    // one above the bottom. In a client area of 300 by 60 with origin 10, 5 and a bar height of
    // 20, it spans 150 to 290 across and 26 to 59 down.
    mTimeLabel.MoveWindow(right - 140, mYOrigin + mBarHeight + 1, 140, client.bottom - 1 - (mYOrigin + mBarHeight + 1));
    mLabelLocator.SetWindow(&mTimeLabel);
    mTimeLabel.SetFont(UDrawingUtils::GetSmallFont());
    mTimeLabel.ShowWindow(SW_SHOW);
  }
  ReflectTime();
}

// The least height that still shows one line of the time label, or just the bar when there is no
// label. With an origin of 5, a bar of 20, a label top of 26 and a line of 13, it is 26 + 13 + 1 =
// 40.
int CTimelineWindow::GetLeastHeight() const {
  const int below = mYOrigin + mBarHeight + 1;
  if (mTimeLabel.m_hWnd == nullptr) return below;
  CRect label;
  mTimeLabel.GetWindowRect(&label);
  ScreenToClient(&label);
  // A null window gives the screen's device context. It does not carry the label's font, so that
  // is selected for measuring and the old font put back before the context is released.
  CClientDC dc(nullptr);
  CFont* font = mTimeLabel.GetFont();
  CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
  const int line = dc.GetTextExtent("0", 1).cy;
  if (old != nullptr) dc.SelectObject(old);
  return std::max(below, static_cast<int>(label.top)) + line + 1;
}

void CTimelineWindow::Deinitialize() {
  // The listener goes first, so that nothing the thumb broadcasts while it is destroyed comes back
  // here. The handle tests let this run after a creation that failed halfway.
  mThumb.RemoveListener(this);
  if (mThumb.m_hWnd != nullptr) mThumb.DestroyWindow();
  // The locator lets go of the label before its window is destroyed, since a later OnSize would
  // otherwise move a window that is gone.
  mLabelLocator.SetWindow(nullptr);
  if (mTimeLabel.m_hWnd != nullptr) mTimeLabel.DestroyWindow();
}

void CTimelineWindow::OnDestroy() {
  Deinitialize();
  CObjectNodeWindow::OnDestroy();
}

void CTimelineWindow::OnSize(UINT type, int cx, int cy) {
  CObjectNodeWindow::OnSize(type, cx, cy);
  mLabelLocator.Move();
}

HBRUSH CTimelineWindow::OnCtlColor(CDC* dc, CWnd* window, UINT kind) {
  if (window != nullptr && window->GetDlgCtrlID() == static_cast<int>(kTimeLabelId)) {
    dc->SetBkMode(TRANSPARENT);
    // Windows fills the label's background with this brush after the call returns, so it must
    // outlive the call. White matches DrawBackground.
    return static_cast<HBRUSH>(UDrawingUtils::GetWhiteBrush().GetSafeHandle());
  }
  return CObjectNodeWindow::OnCtlColor(dc, window, kind);
}

void CTimelineWindow::DrawBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  UDrawingUtils::FillRect(dc, client, RGB(255, 255, 255));
  dc->DrawFocusRect(&client);
  CRect bar(mXOrigin, mYOrigin, client.Width() - mXOrigin, mYOrigin + mBarHeight);
  // The frame is drawn one pixel outside the bar, which leaves the bar's own area to the nodes.
  bar.InflateRect(1, 1);
  dc->Draw3dRect(&bar, RGB(128, 128, 128), RGB(224, 224, 224));
}

void CTimelineWindow::Draw(CDC* dc) {
  CObjectNodeWindow::Draw(dc);
  DrawTime(dc);
}

void CTimelineWindow::DrawTime(CDC*) {}
CString CTimelineWindow::GetTimeText() { return CString(); }
// At this default, 2.5 seconds lie 25 pixels to the right of the origin.
double CTimelineWindow::GetPixelPerSecond() { return 10.0; }
double CTimelineWindow::ValidateTime(double time) { return time; }

void CTimelineWindow::SetTime(double time, bool byUser) {
  double valid = ValidateTime(time);
  // A time that validates to the current one does nothing at all. This also ends the loop when a
  // listener answers the broadcast by setting the same time again.
  if (valid != mTime) SetTimeSelf(valid, byUser);
}

void CTimelineWindow::SetTimeSelf(double time, bool) {
  // Both texts are formatted before mTime is overwritten. Steps too small to change the timecode
  // skip the repaint of the whole window, but the thumb, the label and the listeners still get
  // them.
  std::string before = UTimecodeUtils::Format(mTime);
  std::string after = UTimecodeUtils::Format(time);
  mTime = time;
  ReflectTime();
  if (before != after) Redraw();
  Broadcast(kTimelineTimeSetMessage, nullptr, nullptr);
}

void CTimelineWindow::ReflectTime() {
  // During a drag DragThumb places the thumb under the cursor; placing it here as well would pull
  // it away to the rounded position of the time.
  if (!mDragging && mThumb.m_hWnd != nullptr) {
    const int width = static_cast<int>(mThumb.GetWidth());
    const int height = static_cast<int>(mThumb.GetHeight());
    // Centres the thumb on the time. At 10 pixels per second, 2.5 seconds, an origin of 10 and a
    // width of 13, x is 25 + 10 - 6 = 29.
    int x = static_cast<int>(GetPixelPerSecond() * mTime + 0.5) + mXOrigin - width / 2;
    CRect now;
    mThumb.GetWindowRect(&now);
    ScreenToClient(&now);
    // A thumb already in place is not moved (a move repaints what it uncovers).
    if (now != CRect(x, mYOrigin - 2, x + width, mYOrigin - 2 + height))
      mThumb.MoveWindow(x, mYOrigin - 2, width, height);
  }
  if (mTimeLabel.m_hWnd != nullptr) {
    CString shown;
    mTimeLabel.GetWindowText(shown);
    CString text = GetTimeText();
    // Set only when it differs, since setting the text repaints the label.
    if (shown != text) mTimeLabel.SetWindowText(text.c_str());
  }
}

void CTimelineWindow::DragTime() {
  double pixelsPerSecond = GetPixelPerSecond();
  // The scale is a divisor below, so a timeline with a scale of 0 cannot be dragged.
  if (pixelsPerSecond == 0 || mThumb.m_hWnd == nullptr) return;
  CRect thumb;
  mThumb.GetWindowRect(&thumb);
  ScreenToClient(&thumb);
  // Undoes the placement in ReflectTime. A thumb from 29 to 42 has its middle at 35.5, floored to
  // 35; less the origin of 10 that is pixel 25, or 2.5 seconds at 10 pixels per second.
  int pixel = static_cast<int>(std::floor((thumb.left + thumb.right) / 2.0)) - mXOrigin;
  SetTime(pixel / pixelsPerSecond, true);
  Broadcast(kTimelineTimeDraggedMessage, nullptr, nullptr);
}

void CTimelineWindow::StartDragging() {
  if (mDragging) return;
  // The capture goes to the thumb, not to this window, because it is the thumb's mouse messages
  // that drive the drag.
  mThumb.SetCapture();
  mDragging = true;
}

void CTimelineWindow::Dragging() {
  if (!mDragging) return;
  CPoint cursor;
  GetCursorPos(&cursor);
  DragThumb(cursor);
}

void CTimelineWindow::StopDragging() {
  if (!mDragging) return;
  CPoint cursor;
  GetCursorPos(&cursor);
  // The last position is taken while mDragging is still true, so ReflectTime leaves the thumb
  // where it is dropped.
  DragThumb(cursor);
  mDragging = false;
  ReleaseCapture();
}

void CTimelineWindow::DragThumb(CPoint& point) {
  if (mThumb.m_hWnd == nullptr) return;
  CPoint p = point;
  ScreenToClient(&p);
  CRect client;
  GetClientRect(&client);
  // Keeps the thumb's centre within the bar: 10 to 290 in a client area 300 wide with an origin of
  // 10. Its edges may stand out by half its width.
  int x = std::max(p.x, mXOrigin);
  x = std::min(x, client.right - mXOrigin - client.left);
  CRect thumb;
  mThumb.GetWindowRect(&thumb);
  ScreenToClient(&thumb);
  int width = thumb.Width();
  mThumb.MoveWindow(x - width / 2, thumb.top, width, thumb.Height());
  // Comes after the move, because DragTime reads the position back from the thumb's window.
  DragTime();
}

bool CTimelineWindow::ListenToMessage(LONG message, const void* p, const void* q) {
  switch (message) {
    case kThumbPressedMessage:
      StartDragging();
      return true;
    case kThumbDraggedMessage:
      Dragging();
      return true;
    case kThumbReleasedMessage:
      StopDragging();
      return true;
    default:
      return CObjectNodeWindow::ListenToMessage(message, p, q);
  }
}

void CTimelineWindow::DisplayChanged(CObjectDisplay* display) {
  CObjectNodeWindow::DisplayChanged(display);
  Redraw();
}

CObjectDisplay* CTimelineWindow::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CDurationNode(this) : nullptr;
}
