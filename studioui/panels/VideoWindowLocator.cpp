/*
 * Keeps a preview window in the shape given by an aspect-ratio record. Placement goes through
 * MoveWindow, which shrinks the rectangle with Fit before the base class moves the window. The
 * locator listens to the record through Attach and calls Move again when the output shape changes
 * or the record dies.
 */
#include "studioui/panels/VideoWindowLocator.h"

#include <algorithm>
#include <cmath>

#include "mediamodel/AspectRatioInfo2.h"

namespace {

// value + 0.5 truncated, kept within the range of window coordinates.
int Round(double value) {
  // The bound of 2^30 fits an int, so a huge ratio cannot overflow the cast.
  constexpr double kLimit = 1 << 30;
  return static_cast<int>(std::clamp(value + 0.5, -kLimit, kLimit));
}

}  // namespace

// mAspectRatio starts as null here, so Attach registers this copy as a listener in its own right.
CVideoWindowLocator::CVideoWindowLocator(const CVideoWindowLocator& other) : CWindowLocator(other), CListener(other) {
  Attach(other.mAspectRatio);
}

CVideoWindowLocator& CVideoWindowLocator::operator=(const CVideoWindowLocator& other) {
  if (this != &other) {
    CWindowLocator::operator=(other);
    CListener::operator=(other);
    Attach(other.mAspectRatio);
  }
  return *this;
}

CVideoWindowLocator::~CVideoWindowLocator() { SetAspectRatio(nullptr); }

void CVideoWindowLocator::Attach(CAspectRatioInfo2* aspectRatio) {
  if (aspectRatio == mAspectRatio) return;
  // The old record must drop this listener before the pointer changes, or it would go on notifying
  // it.
  if (mAspectRatio) mAspectRatio->RemoveListener(this);
  mAspectRatio = aspectRatio;
  if (mAspectRatio) mAspectRatio->AddListener(this);
}

void CVideoWindowLocator::SetAspectRatio(CAspectRatioInfo2* aspectRatio) {
  if (aspectRatio == mAspectRatio) return;
  Attach(aspectRatio);
  Move();
}

CRect CVideoWindowLocator::Fit(const CRect& rect, double ratio) {
  CRect fitted = rect;
  // A record without a known output shape (0 before the file was read) would
  // shrink the picture to nothing or divide by zero.
  if (!(ratio > 0) || !std::isfinite(ratio)) return fitted;
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const int wanted = Round(ratio * h);
  // For a 400 by 200 rectangle and ratio 1.5 the wanted width is 300, so left moves by 50 and
  // right becomes left + 300. A 300 by 400 one gets height 200, starting 100 lower.
  if (w > wanted) {
    fitted.left += (w - wanted) >> 1;
    fitted.right = fitted.left + wanted;
  } else {
    const int height = Round(w / ratio);
    fitted.top += (h - height) >> 1;
    fitted.bottom = fitted.top + height;
  }
  return fitted;
}

void CVideoWindowLocator::MoveWindow(CRect& rect) {
  if (mAspectRatio) rect = Fit(rect, mAspectRatio->GetOutput());
  CWindowLocator::MoveWindow(rect);
}

bool CVideoWindowLocator::ListenToMessage(LONG message, const void* p, const void* q) {
  // The cast yields the address of the broadcaster base, which can differ from that of the whole
  // record.
  if (message == kBroadcasterDyingMessage && mAspectRatio && p == static_cast<CBroadcaster*>(mAspectRatio)) {
    CListener::ListenToMessage(message, p, q);
    // Cleared before Move, so the placement no longer asks the dying record for its ratio.
    mAspectRatio = nullptr;
    Move();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

bool CVideoWindowLocator::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CAspectRatioInfo2::kOutputChanged) {
    Move();
    return true;
  }
  return CListener::Respond(code, sender, value1, value2);
}
