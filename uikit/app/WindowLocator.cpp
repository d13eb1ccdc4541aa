#include "uikit/app/WindowLocator.h"

namespace {

// share × size >> 8 as a signed 32-bit value (rounding towards minus infinity).
int Part(int size, unsigned short share) { return (size * static_cast<int>(share)) >> 8; }

}  // namespace

void CWindowLocation::SetLocation(unsigned short left, unsigned short top, unsigned short right,
                                  unsigned short bottom) {
  mLeft = left;
  mTop = top;
  mRight = right;
  mBottom = bottom;
}

void CWindowLocation::Record(const CRect& parentClient, const CRect& windowInParent) {
  mParentRect = parentClient;
  mWindowRect = windowInParent;
}

CRect CWindowLocation::Locate(int width, int height) const {
  const int w0 = mParentRect.Width(), h0 = mParentRect.Height();
  return CRect(Part(width, mLeft) - Part(w0, mLeft) + mWindowRect.left,
               Part(height, mTop) - Part(h0, mTop) + mWindowRect.top,
               Part(width, mRight) - Part(w0, mRight) + mWindowRect.right,
               Part(height, mBottom) - Part(h0, mBottom) + mWindowRect.bottom);
}
