// A bitmap's pixel bytes for cutting its background away: a pixel whose bytes
// equal those of the top-left pixel is a key pixel, taken out of a window's
// region one 1 x 1 rectangle at a time (combined by exclusive or).
#pragma once

#include <vector>

#include "platform/mfc/Gdi.h"

class CKeyedBitmap {
 public:
  // Copies the bitmap's bytes out; pixelSize(bits per pixel) bytes of each
  // pixel are compared (0: every pixel counts as a key pixel).
  CKeyedBitmap(CBitmap& bitmap, unsigned long (*pixelSize)(unsigned short bitsPerPixel));

  int GetWidth() const { return mInfo.bmWidth; }
  int GetHeight() const { return mInfo.bmHeight; }
  // False outside the bitmap.
  bool IsKey(int x, int y) const;
  // Toggles the pixel (x, y) of the region.
  static void Toggle(CRgn& region, int x, int y);

 private:
  BITMAP mInfo{};
  std::vector<unsigned char> mBits;
  unsigned long mPixelSize;
};
