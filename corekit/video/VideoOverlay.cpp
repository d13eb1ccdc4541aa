/*
 * Stores the colour and sizes of an overlay image; each setter calls ResetFlags just when the
 * value differs, so setting the same value again keeps whatever a derived class has prepared.
 */
#include "corekit/video/VideoOverlay.h"

void CVideoOverlay::SetOverlayColor(EColorFormat color) {
  if (color != mOverlayColor) {
    mOverlayColor = color;
    ResetFlags();
  }
}

void CVideoOverlay::SetOverlayWidth(uint16_t width) {
  if (width != mOverlayWidth) {
    mOverlayWidth = width;
    ResetFlags();
  }
}

void CVideoOverlay::SetOverlayHeight(uint16_t height) {
  if (height != mOverlayHeight) {
    mOverlayHeight = height;
    ResetFlags();
  }
}

void CVideoOverlay::SetOverlayImageWidth(uint16_t width) {
  if (width != mOverlayImageWidth) {
    mOverlayImageWidth = width;
    ResetFlags();
  }
}

void CVideoOverlay::SetOverlayImageHeight(uint16_t height) {
  if (height != mOverlayImageHeight) {
    mOverlayImageHeight = height;
    ResetFlags();
  }
}
