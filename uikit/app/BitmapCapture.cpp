#include "uikit/app/BitmapCapture.h"

#include <cstring>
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
  const size_t line = GetBufferSize(kColorArgb32, width, 1);
  std::vector<unsigned char> pixels(line * height);
  if (frame && !pixels.empty()) Convert(frame, pixels.data(), 0);
  // RGB frames are stored bottom line first, a bitmap's bits top line first:
  // their lines go in reverse, or the picture would stand upside down.
  if (!UColorSpace::GetTopDown(colour, height)) {
    std::vector<unsigned char> swap(line);
    for (size_t top = 0, bottom = height ? height - 1u : 0; top < bottom; ++top, --bottom) {
      std::memcpy(swap.data(), &pixels[top * line], line);
      std::memcpy(&pixels[top * line], &pixels[bottom * line], line);
      std::memcpy(&pixels[bottom * line], swap.data(), line);
    }
  }
  auto* bitmap = new CBitmap;
  bitmap->CreateBitmap(width, height, 1, 32, pixels.data());
  return bitmap;
}
