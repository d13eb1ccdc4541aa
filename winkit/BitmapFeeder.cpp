/*
 * Makes the pixel buffer on first request and works out its size from colour depth and dimensions
 * unless a size was set.
 */
#include "winkit/BitmapFeeder.h"

#include <new>

#include "corekit/video/ColorSpace.h"

CBitmapFeeder::~CBitmapFeeder() { CBitmapFeeder::ResetBuffer(); }

int CBitmapFeeder::GetColorDepth() const {
  switch (mColor) {
    case kColorRgb555:
    case kColorRgb565:
      return 16;
    case kColorRgb24:
      return 24;
    default:
      return 32;
  }
}

ULONG CBitmapFeeder::GetBufferSize() const {
  if (mBufferSize != 0) return mBufferSize;
  return UColorSpace::GetImageSize(static_cast<uint16_t>(GetColorDepth()), mBitmapWidth, mBitmapHeight);
}

unsigned char* CBitmapFeeder::GetBuffer() {
  if (!mBuffer) {
    const ULONG size = GetBufferSize();
    if (size == 0) return nullptr;
    // The parentheses zero the memory; a failed allocation leaves mBuffer null, so the next call
    // tries again.
    mBuffer.reset(new (std::nothrow) unsigned char[size]());
  }
  return mBuffer.get();
}

void CBitmapFeeder::ResetBuffer() { mBuffer.reset(); }
