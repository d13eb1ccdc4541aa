// Small bitmap helpers: pixel sizes and the washed-out grey look of a
// disabled control.
#pragma once

#include <cstdint>

#include "platform/mfc/Gdi.h"

class UBitmapUtils {
 public:
  // 2 for 15 and 16 bits per pixel, 3 for 24, 4 for 32, 0 otherwise.
  static uint8_t GetBytesPerPixel(int bitsPerPixel);

  // Greys the pixels of a picture in place: a pixel with a studio-range luma
  // of 30 or less keeps its colour, any other becomes the grey of its luma
  // raised to at least 128. 15-bit pixels are RGB555, 16-bit RGB565, 24- and
  // 32-bit blue, green, red (a 32-bit pixel keeps its fourth byte). False,
  // changing nothing, for another pixel size.
  static bool MakeMonochrome(unsigned char* bits, int bitsPerPixel, int width, int height, int bytesPerLine);
  // The same over a bitmap's pixels; nothing without a bitmap, when it
  // cannot be described or for another pixel size.
  static void MakeMonochrome(HBITMAP& bitmap);
};
