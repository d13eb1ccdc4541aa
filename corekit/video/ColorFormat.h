// Pixel layout codes of raw video frames.
#pragma once

#include <cstdint>

enum EColorFormat : int32_t {
  kColorNone = 0,

  // RGB family (device-independent bitmaps are bottom-up unless the height is negative).
  kColorRgb8 = 100,    // one palette index per pixel
  kColorRgb555 = 101,  // 16-bit word, bits 14-10 red, 9-5 green, 4-0 blue
  kColorRgb565 = 102,  // 16-bit word, bits 15-11 red, 10-5 green, 4-0 blue
  kColorRgb24 = 103,   // blue, green, red; lines padded to 4 bytes
  kColorRgba = 104,    // red, green, blue, alpha
  kColorAbgr = 105,    // alpha, blue, green, red
  kColorArgb32 = 106,  // blue, green, red, alpha
  kColorRgb32 = 107,   // blue, green, red, unused

  // YUV family (always top-down).
  kColorAyuv = 200,  // byte 1 Y, byte 2 U, byte 3 V
  kColorUyvy = 201,  // U Y0 V Y1
  kColorY411 = 202,
  kColorY211 = 203,
  kColorYuy2 = 204,  // Y0 U Y1 V
  kColorYvyu = 205,  // Y0 V Y1 U
  kColorIf09 = 206,
  kColorIyuv = 207,  // Y, U, V planes, chroma halved both ways
  kColorYv12 = 208,  // Y, V, U planes, chroma halved both ways
  kColorYvu9 = 209,  // Y, V, U planes, chroma quartered both ways
  kColorI420 = 210,  // Y, U, V planes, chroma halved both ways

  kColorLuma = 1000,  // one Y byte per pixel, constant grey chroma

  // Luma into chosen bytes of an RGB image: 2000 + 10 * layout + unit.
  kColorGreyAnaglyph = 2000,
  // Chosen colour channels into an RGB image: 3000 + 10 * layout + unit.
  kColorColorAnaglyph = 3000,
};

// Layout (tens digit) of the RGB image that the two anaglyph groups write into.
enum EAnaglyphLayout : int32_t {
  kAnaglyphLayoutRgb32 = 0,   // as 107
  kAnaglyphLayoutArgb32 = 1,  // as 106
  kAnaglyphLayoutAbgr = 2,    // as 105
  kAnaglyphLayoutRgb24 = 3,   // as 103
};

// 2000-2003, 2010-2013, 2020-2023, 2030-2033.
constexpr bool IsGreyAnaglyphColor(int32_t c) { return c >= 2000 && c <= 2033 && (c % 10) <= 3; }

// 3000-3005, 3010-3015, 3020-3025, 3030-3035.
constexpr bool IsColorAnaglyphColor(int32_t c) { return c >= 3000 && c <= 3035 && (c % 10) <= 5; }

constexpr int32_t GetAnaglyphUnit(int32_t c) { return c % 10; }
constexpr int32_t GetAnaglyphLayout(int32_t c) { return (c / 10) % 10; }
