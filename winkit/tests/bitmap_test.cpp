/*
 * Pins down the buffer sizes and buffer lifetime of CBitmapFeeder, and the pixel sizes and
 * in-place grey conversion of UBitmapUtils. Expected greys are computed with UColorSpace, so the
 * tests check which luma is chosen rather than fixed colour bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "corekit/video/ColorSpace.h"
#include "winkit/BitmapFeeder.h"
#include "winkit/BitmapUtils.h"

namespace {

TEST(BitmapFeeder, BufferSizeFollowsColourAndSize) {
  struct Case {
    EColorFormat colour;
    uint16_t width, height;
    ULONG size;
    int depth;
  } cases[] = {
      {kColorRgb24, 101, 10, 3040, 24},  // 303 bytes a line, padded to 304
      {kColorRgb32, 101, 10, 4040, 32}, {kColorRgb565, 101, 10, 2020, 16}, {kColorRgb555, 3, 2, 12, 16},
      {kColorRgb24, 4, 1, 12, 24},      {kColorRgba, 2, 2, 16, 32},        {kColorNone, 1, 1, 4, 32},
      {kColorRgb24, 0, 10, 0, 24},
  };
  // Only the 24-bit case shows line padding: three 16-bit pixels take 6 bytes a line, 12 for two
  // lines. kColorNone counts as 32 bits, and a zero width gives neither size nor buffer.
  for (const auto& c : cases) {
    CBitmapFeeder feeder;
    feeder.SetColor(c.colour);
    feeder.SetBitmapWidth(c.width);
    feeder.SetBitmapHeight(c.height);
    EXPECT_EQ(feeder.GetColorDepth(), c.depth);
    EXPECT_EQ(feeder.GetBufferSize(), c.size) << c.colour << " " << c.width << "x" << c.height;
    EXPECT_EQ(feeder.GetBuffer() != nullptr, c.size != 0);
  }
}

TEST(BitmapFeeder, SettersKeepTheBufferUntilItIsReset) {
  CBitmapFeeder feeder;
  EXPECT_EQ(feeder.GetColor(), kColorRgb32);
  EXPECT_EQ(feeder.GetBuffer(), nullptr);  // no size yet
  feeder.SetBitmapWidth(8);
  feeder.SetBitmapHeight(2);
  unsigned char* first = feeder.GetBuffer();
  ASSERT_NE(first, nullptr);
  feeder.SetBitmapWidth(16);
  EXPECT_EQ(feeder.GetBuffer(), first);
  // The size follows the setters at once, 16 × 2 × 4 = 128, while the buffer made for 8 × 2 stays.
  EXPECT_EQ(feeder.GetBufferSize(), 128u);
  feeder.ResetBuffer();
  feeder.SetBufferSize(7);
  // An explicit size wins over the one computed from width and height.
  EXPECT_EQ(feeder.GetBufferSize(), 7u);
  EXPECT_NE(feeder.GetBuffer(), nullptr);
}

TEST(BitmapUtils, BytesPerPixel) {
  // 15 bits round up to two bytes; depths without a supported whole-byte pixel give 0.
  const int bits[] = {1, 8, 15, 16, 24, 32, 48};
  const uint8_t bytes[] = {0, 0, 2, 2, 3, 4, 0};
  for (size_t i = 0; i < std::size(bits); ++i) EXPECT_EQ(UBitmapUtils::GetBytesPerPixel(bits[i]), bytes[i]) << bits[i];
}

TEST(BitmapUtils, MonochromeKeepsDarkPixelsAndGreysTheOthers) {
  UColorSpace::Initialize();
  // 32-bit blue, green, red, fourth byte: black, white, pure red, a dark
  // blue (luma at most 30), a mid grey.
  std::vector<unsigned char> bits = {0, 0, 0, 9, 255, 255, 255, 8, 0, 0, 255, 7, 60, 0, 0, 6, 100, 100, 100, 5};
  // Very dark pixels stay as they are, lumas between there and 128 rise to 128, and brighter ones
  // become the grey of their own luma. The fourth byte of each pixel must survive.
  ASSERT_TRUE(UBitmapUtils::MakeMonochrome(bits.data(), 32, 5, 1, 20));
  auto greyOf = [](int luma) { return UColorSpace::YCbCrtoR(static_cast<uint8_t>(luma), 128, 128); };
  const unsigned char white = greyOf(235);
  EXPECT_EQ(UColorSpace::RGBtoY(255, 255, 255), 235);
  const unsigned char light = greyOf(128);  // red's luma (81) is raised to 128
  const std::vector<unsigned char> expected = {0,     0, 0,  9, white, white, white, 8,     light, light,
                                               light, 7, 60, 0, 0,     6,     light, light, light, 5};
  EXPECT_EQ(bits, expected);

  // 24-bit lines with padding, 16-bit words in both layouts.
  std::vector<unsigned char> line24 = {255, 255, 255, 0xEE, 0, 0, 0, 0xEE};
  // One pixel a line with a line size of 4 leaves one padding byte, 0xEE, which must not be
  // touched.
  ASSERT_TRUE(UBitmapUtils::MakeMonochrome(line24.data(), 24, 1, 2, 4));
  EXPECT_EQ(line24, (std::vector<unsigned char>{white, white, white, 0xEE, 0, 0, 0, 0xEE}));
  std::vector<unsigned char> words = {0xFF, 0x7F, 0x00, 0xF8};  // RGB555 white, RGB565 red
  ASSERT_TRUE(UBitmapUtils::MakeMonochrome(words.data(), 15, 1, 1, 2));
  // Starts two bytes in, so each call converts one word of its own layout.
  ASSERT_TRUE(UBitmapUtils::MakeMonochrome(words.data() + 2, 16, 1, 1, 2));
  // The luma comes from RGB555toY because white in five-bit channels need not give exactly 235.
  const uint16_t grey555 =
      UColorSpace::MakeRgb555(greyOf(UColorSpace::RGB555toY(0x7FFF)), greyOf(UColorSpace::RGB555toY(0x7FFF)),
                              greyOf(UColorSpace::RGB555toY(0x7FFF)));
  EXPECT_EQ(words[0] | (words[1] << 8), grey555);
  EXPECT_EQ(words[2] | (words[3] << 8), UColorSpace::MakeRgb565(light, light, light));

  std::vector<unsigned char> palette = {1, 2, 3};
  // Palette bitmaps are refused before any byte is changed.
  EXPECT_FALSE(UBitmapUtils::MakeMonochrome(palette.data(), 8, 3, 1, 4));
  EXPECT_EQ(palette, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_FALSE(UBitmapUtils::MakeMonochrome(nullptr, 32, 1, 1, 4));
}

}  // namespace
