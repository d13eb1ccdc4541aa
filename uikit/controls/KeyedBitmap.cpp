/*
 * Copies a bitmap's bytes once, then tells from that copy whether a pixel matches pixel (0, 0);
 * Toggle needs only a region and no bitmap.
 */
#include "uikit/controls/KeyedBitmap.h"

CKeyedBitmap::CKeyedBitmap(CBitmap& bitmap, unsigned long (*pixelSize)(unsigned short bitsPerPixel)) {
  bitmap.GetBitmap(&mInfo);
  mPixelSize = pixelSize(mInfo.bmBitsPixel);
  const DWORD size = static_cast<DWORD>(mInfo.bmWidthBytes) * static_cast<DWORD>(mInfo.bmHeight);
  mBits.resize(size);
  if (size != 0) bitmap.GetBitmapBits(size, mBits.data());
}

bool CKeyedBitmap::IsKey(int x, int y) const {
  if (x < 0 || y < 0 || x >= mInfo.bmWidth || y >= mInfo.bmHeight) return false;
  if (mPixelSize == 0) return true;
  // Rows lie bmWidthBytes apart, which may include padding: with 3-byte pixels and 12-byte rows,
  // pixel (2, 1) starts at byte 12 + 6 = 18.
  const size_t at = static_cast<size_t>(y) * mInfo.bmWidthBytes + static_cast<size_t>(x) * mPixelSize;
  if (at + mPixelSize > mBits.size() || mPixelSize > mBits.size()) return false;
  for (unsigned long i = 0; i < mPixelSize; ++i)
    if (mBits[at + i] != mBits[i]) return false;
  return true;
}

void CKeyedBitmap::Toggle(CRgn& region, int x, int y) {
  CRgn pixel;
  pixel.CreateRectRgn(x, y, x + 1, y + 1);
  region.CombineRgn(&region, &pixel, RGN_XOR);
  pixel.DeleteObject();
}
