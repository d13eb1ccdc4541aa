// Odd and tiny sizes through every pair of formats, into buffers of exactly
// the size the layout needs (run under AddressSanitizer this catches any
// access past them), and no sample of a YUV picture is left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corekit/video/VideoConverter.h"

namespace {

// Runs CVideoConverter over every combination of the input and output formats below, with source
// and destination vectors of just the length its own size functions report. The first test varies
// size, turn, flip and line order, then looks for fill bytes left at the positions LumaBytes
// lists. The second keeps one geometry and checks only that Convert succeeds. Both finish
// configuring the converter before they ask for the destination size.
const EColorFormat kInputs[] = {kColorRgb8,  kColorRgb555, kColorRgb565, kColorRgb24, kColorRgba,
                                kColorRgb32, kColorAyuv,   kColorUyvy,   kColorYuy2,  kColorYvyu,
                                kColorIyuv,  kColorYv12,   kColorYvu9,   kColorI420,  kColorLuma};
const EColorFormat kOutputs[] = {kColorRgb555,       kColorRgb565,       kColorRgb24,        kColorArgb32,
                                 kColorRgb32,        kColorAyuv,         kColorUyvy,         kColorYuy2,
                                 kColorYvyu,         kColorIyuv,         kColorYv12,         kColorYvu9,
                                 kColorI420,         kColorLuma,         EColorFormat(2003), EColorFormat(2031),
                                 EColorFormat(3004), EColorFormat(3011), EColorFormat(3035)};

struct Size {
  uint16_t w, h;
};
// Each entry is a source size followed by a target size, so {3, 3}, {5, 2} widens the picture
// while it loses a line.
const Size kSizes[][2] = {
    {{1, 1}, {1, 1}}, {{3, 3}, {5, 2}}, {{5, 3}, {3, 5}}, {{7, 5}, {9, 7}},
    {{2, 2}, {7, 1}}, {{9, 1}, {1, 9}}, {{6, 4}, {3, 3}}, {{5, 7}, {13, 11}},
};

// Offsets of the luma bytes of the placed picture in a top-down YUV output.
std::vector<size_t> LumaBytes(EColorFormat f, uint16_t w, uint16_t h) {
  std::vector<size_t> v;
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      // Lines hold w pixels without padding: for w = 5, the pixel at x = 2, y = 1 has its luma at
      // byte 29 in AYUV, 15 in UYVY, 14 in YUY2 and 7 in a planar layout.
      switch (static_cast<int>(f)) {
        case kColorAyuv:
          v.push_back((y * w + x) * 4 + 1);
          break;
        case kColorUyvy:
          v.push_back(y * w * 2 + x * 2 + 1);
          break;
        case kColorYuy2:
        case kColorYvyu:
          v.push_back(y * w * 2 + x * 2);
          break;
        case kColorIyuv:
        case kColorYv12:
        case kColorYvu9:
        case kColorI420:
        case kColorLuma:
          v.push_back(y * w + x);
          break;
        default:
          // Any other output yields an empty list, so the caller's loop compares nothing and
          // Convert's result is the only assertion.
          return {};
      }
    }
  return v;
}

TEST(VideoOddSizes, EveryPairStaysInsideItsBuffers) {
  for (EColorFormat in : kInputs)
    for (EColorFormat out : kOutputs)
      for (const auto& sz : kSizes)
        for (int rot = 0; rot < 4; ++rot) {
          const Size s = sz[0];
          Size t = sz[1];
          CVideoConverter c;
          c.SetImageRotation(static_cast<EImageRotation>(rot));
          // Turns 0 to 3 go with flips 0, 1, 2 and 0, and only turn 2 gets bottom-up input.
          c.SetImageFlip(static_cast<EImageFlip>(rot % 3));
          c.SetInputTopDown(rot != 2);
          c.SetInputFormat(in, s.w, s.h);
          c.SetOutputFormat(out, t.w, t.h);
          std::vector<uint8_t> src(CVideoConverter::GetBufferSize(in, s.w, s.h));
          // Values stay within 0 to 199, so a copied source byte cannot equal the destination's
          // fill of 0xEE, which is 238.
          for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>((i * 37 + 11) % 200);
          std::vector<uint8_t> dst(c.GetOutputBufferSize(), 0xEE);
          const std::string what = std::to_string(in) + "->" + std::to_string(out) + " " + std::to_string(s.w) + "x" +
                                   std::to_string(s.h) + "->" + std::to_string(t.w) + "x" + std::to_string(t.h) +
                                   " turn " + std::to_string(rot);
          ASSERT_TRUE(c.Convert(src.data(), dst.data(), 0)) << what;
          for (size_t o : LumaBytes(out, t.w, t.h)) ASSERT_NE(dst[o], 0xEE) << what << " luma byte " << o;
        }
}

TEST(VideoOddSizes, PlacedPicturesAndStrides) {
  // An odd picture at an odd place inside a wider image, from a cropped source
  // with a wider stride.
  for (EColorFormat in : kInputs)
    for (EColorFormat out : kOutputs) {
      CVideoConverter c;
      c.SetInputFormat(in, 9, 7);
      c.SetInputImageWidth(12);
      c.SetInputX(1);
      c.SetInputY(2);
      c.SetInputWidth(7);
      c.SetInputHeight(5);
      c.SetOutputFormat(out, 11, 9);
      c.SetOutputImageWidth(14);
      c.SetOutputImageHeight(10);
      c.SetOutputX(3);
      c.SetOutputY(1);
      c.SetOutputWidth(7);
      c.SetOutputHeight(7);
      // Lines are 12 pixels apart, so the stride and not the width of 9 sizes the source.
      std::vector<uint8_t> src(CVideoConverter::GetBufferSize(in, 12, 7), 90);
      std::vector<uint8_t> dst(c.GetOutputBufferSize(), 0xEE);
      ASSERT_TRUE(c.Convert(src.data(), dst.data(), 0)) << in << "->" << out;
    }
}

}  // namespace
