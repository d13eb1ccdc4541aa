/*
 * Turns one raw frame into a 32-bit bitmap of the same size. MakeBitmap records the size, colour
 * format and line order, converts into a temporary buffer and builds the bitmap from it.
 * Initialize derives its rectangles from the original size, so that size has to be set first.
 */
#include "uikit/app/BitmapCapture.h"

#include <vector>

#include "corekit/video/ColorSpace.h"

void CBitmapCapture::Initialize() {
  const uint16_t width = GetOriginalWidth(), height = GetOriginalHeight();
  SetInputX(0);
  SetInputY(0);
  SetInputWidth(width);
  SetInputHeight(height);
  SetTargetWidth(width);
  SetTargetHeight(height);
  SetOutputX(0);
  SetOutputY(0);
  SetOutputWidth(width);
  SetOutputHeight(height);
  SetOutputColor(kColorArgb32);
  CVideoConverter::Initialize();
}

CBitmap* CBitmapCapture::MakeBitmap(unsigned char* frame, EColorFormat colour, uint16_t width, uint16_t height) {
  SetOriginalWidth(width);
  SetOriginalHeight(height);
  SetInputColor(colour);
  // RGB frames are stored bottom line first, a bitmap's bits top line first.
  SetInputTopDown(UColorSpace::GetTopDown(colour, height));
  SetOutputTopDown(true);
  const size_t line = GetBufferSize(kColorArgb32, width, 1);
  std::vector<unsigned char> pixels(line * height);
  // A null frame or an empty size skips the conversion; the buffer then keeps the zeros it was
  // created with.
  if (frame && !pixels.empty()) Convert(frame, pixels.data(), 0);
  auto* bitmap = new CBitmap;
  bitmap->CreateBitmap(width, height, 1, 32, pixels.data());
  return bitmap;
}
