/*
 * Keeps the feedback of one drag on screen: mouse pixels come in, become node coordinates and
 * drive a cycle of erase, update and draw. The POINT overloads only convert and forward; the work
 * of a particular drag sits in the overrides of StartDragSelf, ProcessSelf and Draw. mShown makes
 * drawing and erasing alternate strictly, without which inverted feedback would be left behind.
 */
#include "listviews/NodeDragIndicator.h"

#include <cmath>

CNodeDragIndicator::CNodeDragIndicator(CWnd* window, double xScale, double yScale, int xOrigin, int yOrigin)
    : mWindow(window), mXScale(xScale), mYScale(yScale), mXOrigin(xOrigin), mYOrigin(yOrigin) {}

CNodeDragIndicator::~CNodeDragIndicator() = default;

bool CNodeDragIndicator::StartDragSelf(RealPoint&) { return false; }

bool CNodeDragIndicator::EndDrag(RealPoint&) {
  if (mDragType == kNoDrag) return false;
  Refresh(false);
  return true;
}

void CNodeDragIndicator::ProcessSelf(RealPoint&) {}
void CNodeDragIndicator::Draw(CDC*) {}

RealPoint CNodeDragIndicator::TranslatePoint(const POINT& point) const {
  // The scales must not be 0. With a scale of 10 and an origin of 5, pixel 25 gives 2.0.
  return RealPoint{(point.x - mXOrigin) / mXScale, (point.y - mYOrigin) / mYScale};
}

POINT CNodeDragIndicator::TranslatePoint(const RealPoint& point) const {
  return POINT{static_cast<LONG>(mXScale * point.x + mXOrigin + 0.5),
               static_cast<LONG>(mYScale * point.y + mYOrigin + 0.5)};
}

bool CNodeDragIndicator::StartDrag(POINT& point) {
  RealPoint p = TranslatePoint(point);
  return StartDragSelf(p);
}

bool CNodeDragIndicator::EndDrag(POINT& point) {
  RealPoint p = TranslatePoint(point);
  return EndDrag(p);
}

void CNodeDragIndicator::Process(POINT& point) {
  RealPoint p = TranslatePoint(point);
  Process(p);
}

void CNodeDragIndicator::Process(RealPoint& point) {
  if (mDragType == kNoDrag) return;
  // Erasing comes before the state changes: Draw must meet the same state it drew with, or the old
  // feedback stays on screen.
  Refresh(false);
  ProcessSelf(point);
  mCurrentPoint = point;
  Refresh(true);
}

void CNodeDragIndicator::Refresh(bool show) {
  if (show == mShown) return;
  CDC* dc = mWindow != nullptr ? mWindow->GetDC() : nullptr;
  // Draw is called even when there is no device context, so an override has to accept null.
  Draw(dc);
  if (dc != nullptr) mWindow->ReleaseDC(dc);
  mShown = show;
}

bool CNodeDragIndicator::CloseTo(const POINT& a, const POINT& b) {
  return std::abs(a.x - b.x) <= 4 && std::abs(a.y - b.y) <= 4;
}

bool CNodeDragIndicator::CloseTo(const RealPoint& a, const RealPoint& b) {
  return std::fabs(a.x - b.x) <= 4 && std::fabs(a.y - b.y) <= 4;
}
