/*
 * Washes pictures out to grey in place by working on the luma of each pixel. The overload for a
 * bitmap handle copies the bits into a vector, runs the pixel overload over them with the bitmap's
 * own size and line length, and writes them back. GetBytesPerPixel decides for both which pixel
 * sizes are accepted, and nothing is kept between calls.
 */
#include "winkit/BitmapUtils.h"

#include <vector>

#include "corekit/video/ColorSpace.h"

uint8_t UBitmapUtils::GetBytesPerPixel(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 15:
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

bool UBitmapUtils::MakeMonochrome(unsigned char* bits, int bitsPerPixel, int width, int height, int bytesPerLine) {
  const int size = GetBytesPerPixel(bitsPerPixel);
  // Lines may be longer than width * size, so padded lines work. A width or height of 0 passes and
  // leaves the loop with nothing to do.
  if (bits == nullptr || size == 0 || width < 0 || height < 0 || bytesPerLine < width * size) return false;
  for (int y = 0; y < height; ++y) {
    unsigned char* p = bits + static_cast<long>(y) * bytesPerLine;
    for (int x = 0; x < width; ++x, p += size) {
      uint8_t r, g, b;
      const uint16_t word = static_cast<uint16_t>(p[0] | (p[1] << 8));
      if (bitsPerPixel == 15) {
        r = UColorSpace::RGB555toR(word), g = UColorSpace::RGB555toG(word), b = UColorSpace::RGB555toB(word);
      } else if (bitsPerPixel == 16) {
        r = UColorSpace::RGB565toR(word), g = UColorSpace::RGB565toG(word), b = UColorSpace::RGB565toB(word);
      } else {
        b = p[0], g = p[1], r = p[2];
      }
      uint8_t luma = UColorSpace::RGBtoY(r, g, b);
      if (luma <= 30) continue;
      // Luma 31 to 127 all become 128, so only the very dark pixels skipped above still stand out.
      // Chroma 128 is neutral, which is what makes the three results a grey.
      if (luma < 128) luma = 128;
      const uint8_t grey[3] = {UColorSpace::YCbCrtoR(luma, 128, 128), UColorSpace::YCbCrtoG(luma, 128, 128),
                               UColorSpace::YCbCrtoB(luma, 128, 128)};
      if (size == 2) {
        const uint16_t packed = bitsPerPixel == 15 ? UColorSpace::MakeRgb555(grey[0], grey[1], grey[2])
                                                   : UColorSpace::MakeRgb565(grey[0], grey[1], grey[2]);
        p[0] = static_cast<unsigned char>(packed & 0xFF);
        p[1] = static_cast<unsigned char>(packed >> 8);
      } else {
        p[0] = grey[2], p[1] = grey[1], p[2] = grey[0];
      }
    }
  }
  return true;
}

void UBitmapUtils::MakeMonochrome(HBITMAP& bitmap) {
  if (bitmap == nullptr) return;
  CBitmap* object = CBitmap::FromHandle(bitmap);
  BITMAP info{};
  if (object == nullptr || object->GetBitmap(&info) == 0 || GetBytesPerPixel(info.bmBitsPixel) == 0) return;
  const DWORD size = static_cast<DWORD>(info.bmWidthBytes) * static_cast<DWORD>(info.bmHeight);
  std::vector<unsigned char> bits(size);
  // A short read returns before anything is written, so the bitmap keeps its old pixels.
  if (size == 0 || object->GetBitmapBits(size, bits.data()) != size) return;
  MakeMonochrome(bits.data(), info.bmBitsPixel, info.bmWidth, info.bmHeight, info.bmWidthBytes);
  object->SetBitmapBits(size, bits.data());
}
