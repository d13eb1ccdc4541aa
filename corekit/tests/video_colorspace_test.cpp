/*
 * Checks the UColorSpace conversions between RGB and YCbCr, the 16-bit packing and the size rules
 * against values worked out by hand. The conversions are integer sums of products held in static
 * tables: the forward direction scales by 256, the inverse by 128, and inverse results are clipped
 * to a byte. The tables and masks are shared static state, so a test that changes one must put it
 * back. The size tests fix which formats pad their lines and where fractions of a byte are
 * dropped.
 */
#include <gtest/gtest.h>

#include "corekit/video/ColorSpace.h"

namespace {

EColorFormat F(int code) { return static_cast<EColorFormat>(code); }

TEST(VideoColorSpace, TablesAreFilledWhenTheLibraryLoads) {
  // Read before the explicit Initialize call at the end, otherwise the test could not tell that
  // loading had filled the tables.
  EXPECT_TRUE(UColorSpace::sInitialized);
  EXPECT_EQ(UColorSpace::sRedCy[255], 255 * 66);
  EXPECT_EQ(UColorSpace::sGreenCb[10], -740);
  EXPECT_EQ(UColorSpace::sBlueCr[2], -36);
  EXPECT_EQ(UColorSpace::sY[0], -16 * 149);
  EXPECT_EQ(UColorSpace::sCrRed[0], -128 * 204);
  EXPECT_EQ(UColorSpace::sCrGreen[255], 127 * -104);
  EXPECT_EQ(UColorSpace::sCbGreen[128], 0);
  EXPECT_EQ(UColorSpace::sCbBlue[255], 127 * 258);
  // The pointer sits 384 entries into the table, so indexes down to -384 stay inside it.
  EXPECT_EQ(UColorSpace::sCliping, UColorSpace::sClipingTable + 384);
  EXPECT_TRUE(UColorSpace::Initialize());
}

// The inverse sums stay within the tested range: the largest blue is (149 * 239 + 258 * 127) >> 7
// = 534 and the smallest is (149 * -16 + 258 * -128) >> 7 = -277.
TEST(VideoColorSpace, Limit) {
  EXPECT_EQ(UColorSpace::Limit(-384), 0);
  EXPECT_EQ(UColorSpace::Limit(-1), 0);
  EXPECT_EQ(UColorSpace::Limit(0), 0);
  EXPECT_EQ(UColorSpace::Limit(128), 128);
  EXPECT_EQ(UColorSpace::Limit(255), 255);
  EXPECT_EQ(UColorSpace::Limit(256), 255);
  EXPECT_EQ(UColorSpace::Limit(639), 255);
}

// An RGB input and the three values expected for it.
struct SForward {
  uint8_t r, g, b, y, cb, cr;
};

// Fractions are dropped after the offset is added: blue luma is 24.9 + 16 = 40.9, giving 40, and
// red Cb is 128 - 37.85 = 90.15, giving 90. Cutting the negative term towards zero first would
// give 91.
TEST(VideoColorSpace, ForwardTransformTruncates) {
  const SForward cases[] = {
      {0, 0, 0, 16, 128, 128},   {255, 255, 255, 235, 128, 128}, {128, 128, 128, 126, 128, 128},
      {255, 0, 0, 81, 90, 239},   // (66*255)/256+16 = 81; 128-37.85 -> 90; 128+111.56 -> 239
      {0, 255, 0, 144, 54, 34},   // 129*255/256 = 128.5 -> 144; -73.7 -> 54; -93.6 -> 34
      {0, 0, 255, 40, 239, 110},  // 25*255/256 = 24.9 -> 40; +111.6 -> 239; -17.9 -> 110
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    EXPECT_EQ(UColorSpace::RGBtoY(c.r, c.g, c.b), c.y);
    EXPECT_EQ(UColorSpace::RGBtoCb(c.r, c.g, c.b), c.cb);
    EXPECT_EQ(UColorSpace::RGBtoCr(c.r, c.g, c.b), c.cr);
    const uint8_t rgb[3] = {c.r, c.g, c.b};
    uint8_t y, cb, cr;
    UColorSpace::RGBtoYCbCr(rgb, y, cb, cr);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(cb, c.cb);
    EXPECT_EQ(cr, c.cr);
    // The 16-bit overload keeps the 8-bit scale: white is still 235, not a value stretched to 16
    // bits.
    uint16_t y16, cb16, cr16;
    UColorSpace::RGBtoYCbCr(rgb, y16, cb16, cr16);
    EXPECT_EQ(y16, c.y);
    EXPECT_EQ(cb16, c.cb);
    EXPECT_EQ(cr16, c.cr);
  }
}

// Luma 235 gives 149 * 219 >> 7 = 254, so studio white does not quite reach 255. Luma 236 gives
// 256, which is clipped to 255.
TEST(VideoColorSpace, InverseTransform) {
  struct SInverse {
    uint8_t y, cb, cr, r, g, b;
  } const cases[] = {
      {16, 128, 128, 0, 0, 0},        {235, 128, 128, 254, 254, 254},
      {236, 128, 128, 255, 255, 255}, {16, 0, 0, 0, 154, 0},  // g = (13312 + 6400) >> 7
      {81, 90, 239, 252, 0, 0},                               // r = (9685 + 22644) >> 7; b = (9685 - 9804) >> 7 = -1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.y) << "," << int(c.cb) << "," << int(c.cr));
    const uint8_t g = c.g;
    EXPECT_EQ(UColorSpace::YCbCrtoR(c.y, c.cb, c.cr), c.r);
    // For 81, 90, 239 green is (9685 + 1900 - 11544) >> 7 = 41 >> 7 = 0.
    EXPECT_EQ(UColorSpace::YCbCrtoG(c.y, c.cb, c.cr), g);
    EXPECT_EQ(UColorSpace::YCbCrtoB(c.y, c.cb, c.cr), c.b);
    uint8_t out[3];
    UColorSpace::YCbCrtoRGB(&c.y, &c.cb, &c.cr, out);
    EXPECT_EQ(out[0], c.r);
    EXPECT_EQ(out[1], g);
    EXPECT_EQ(out[2], c.b);
  }
}

TEST(VideoColorSpace, InverseShiftRoundsTowardsMinusInfinity) {
  // Y 17, Cr 127: a = 149, cr = -204: -55 >> 7 = -1, clipped to 0 (a division would give 0 too);
  // Y 16, Cb 129: b = 258 >> 7 = 2.
  EXPECT_EQ(UColorSpace::YCbCrtoR(17, 128, 127), 0);
  EXPECT_EQ(UColorSpace::YCbCrtoB(16, 129, 128), 2);
  // Y 16, Cr 129: g = -104 >> 7 = -1 -> 0.
  EXPECT_EQ(UColorSpace::YCbCrtoG(16, 128, 129), 0);
}

// Only the first three bytes of each pixel are converted; the 7 and the 9 must survive both
// directions. White returns as 254, so the round trip loses a little.
TEST(VideoColorSpace, BufferConversionsWorkInPlaceOverFourBytePixels) {
  uint8_t buf[8] = {255, 255, 255, 7, 0, 0, 0, 9};
  UColorSpace::RGBtoYCbCr(buf, 2, 1);
  const uint8_t yuv[8] = {235, 128, 128, 7, 16, 128, 128, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[i], yuv[i]) << i;
  // The same two pixels are now passed as 1 by 2, where the forward call had 2 by 1.
  UColorSpace::YCbCrtoRGB(buf, 1, 2);
  const uint8_t rgb[8] = {254, 254, 254, 7, 0, 0, 0, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[i], rgb[i]) << i;
}

// Each pixel uses its own luma with the one Cb and Cr, and the output advances by four bytes a
// pixel, leaving the fourth as it was.
TEST(VideoColorSpace, TwoPixelsShareOneChromaPair) {
  const uint8_t y[2] = {16, 236};
  const uint8_t cb = 128, cr = 128;
  uint8_t out[8] = {1, 1, 1, 0xAA, 1, 1, 1, 0xBB};
  UColorSpace::YCbCrtoRGB2(y, &cb, &cr, out);
  const uint8_t want[8] = {0, 0, 0, 0xAA, 255, 255, 255, 0xBB};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

// The same scaling as the inverse transform with neutral chroma: luma up to 16 is black and 236
// upwards is full white.
TEST(VideoColorSpace, GreyExpandsStudioRange) {
  EXPECT_EQ(UColorSpace::GreytoColor(0), 0);
  EXPECT_EQ(UColorSpace::GreytoColor(16), 0);
  EXPECT_EQ(UColorSpace::GreytoColor(17), 1);  // 149 >> 7
  EXPECT_EQ(UColorSpace::GreytoColor(235), 254);
  EXPECT_EQ(UColorSpace::GreytoColor(236), 255);
  EXPECT_EQ(UColorSpace::GreytoColor(255), 255);
}

TEST(VideoColorSpace, SixteenBitPacking) {
  EXPECT_EQ(UColorSpace::MakeRgb565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(UColorSpace::MakeRgb555(255, 255, 255), 0x7FFF);
  // Red 8 >> 3 = 1 lands at bit 11, green 4 >> 2 = 1 at bit 5 and blue 16 >> 3 = 2 at bit 0:
  // 0x0800 + 0x0020 + 0x0002.
  EXPECT_EQ(UColorSpace::MakeRgb565(0x08, 0x04, 0x10), 0x0822);
  EXPECT_EQ(UColorSpace::MakeRgb555(0x08, 0x08, 0x10), 0x0422);
  // Unpacking leaves the low bits zero instead of stretching the range, so full green of six bits
  // is 63 * 4 = 252 and five bits give 31 * 8 = 248.
  EXPECT_EQ(UColorSpace::RGB565toG(0x07E0), 252);
  EXPECT_EQ(UColorSpace::RGB565toR(0xF800), 248);
  EXPECT_EQ(UColorSpace::RGB565toB(0x001F), 248);
  EXPECT_EQ(UColorSpace::RGB555toR(0x7C00), 248);
  EXPECT_EQ(UColorSpace::RGB555toG(0x03E0), 248);
  EXPECT_EQ(UColorSpace::RGB555toB(0x001F), 248);
  EXPECT_EQ(UColorSpace::RGB555toY(0x0000), 16);
  EXPECT_EQ(UColorSpace::RGB565toY(0xFFFF), UColorSpace::RGBtoY(248, 252, 248));
  EXPECT_EQ(UColorSpace::RGB555toCb(0x001F), UColorSpace::RGBtoCb(0, 0, 248));
  EXPECT_EQ(UColorSpace::RGB565toCr(0xF800), UColorSpace::RGBtoCr(248, 0, 0));
  // The value is masked and then shifted, left by 3 for blue and right by 8 for red; both end as
  // 0xF8.
  EXPECT_EQ(UColorSpace::RGB16toB(0x001F, 0x001F, 3), 248);
  EXPECT_EQ(UColorSpace::RGB16toR(0xF800, 0xF800, 8), 248);
}

// With the mask cut to its top bit, 0x7C00 keeps 0x4000, which unpacks to 0x80. The saved mask is
// restored because later unpacking reads the same static.
TEST(VideoColorSpace, UnpackingReadsTheWritableMasks) {
  const uint16_t saved = UColorSpace::sRGB555RMask;
  UColorSpace::sRGB555RMask = 0x4000;
  EXPECT_EQ(UColorSpace::RGB555toR(0x7C00), 0x80);
  UColorSpace::sRGB555RMask = saved;
  EXPECT_EQ(UColorSpace::RGB555toR(0x7C00), 248);
}

TEST(VideoColorSpace, FamiliesAndLineOrder) {
  EXPECT_TRUE(UColorSpace::IsRgb(F(100)));
  EXPECT_TRUE(UColorSpace::IsRgb(F(107)));
  EXPECT_FALSE(UColorSpace::IsRgb(F(108)));
  EXPECT_FALSE(UColorSpace::IsRgb(F(3004)));
  EXPECT_TRUE(UColorSpace::IsYuv(F(200)));
  EXPECT_TRUE(UColorSpace::IsYuv(F(210)));
  EXPECT_FALSE(UColorSpace::IsYuv(F(1000)));
  EXPECT_FALSE(UColorSpace::IsYuv(F(2000)));
  // For RGB the sign of the height decides, negative being top-down; zero counts as bottom-up. The
  // other codes tried are top-down even with a positive height.
  EXPECT_TRUE(UColorSpace::GetTopDown(F(107), -480));
  EXPECT_FALSE(UColorSpace::GetTopDown(F(107), 480));
  EXPECT_FALSE(UColorSpace::GetTopDown(F(100), 0));
  EXPECT_TRUE(UColorSpace::GetTopDown(F(204), 480));
  EXPECT_TRUE(UColorSpace::GetTopDown(F(3004), 480));
}

// Depth and pixel size are not two forms of one number: 207 has 12 bits but reports 4 bytes, and
// 201 has 16 bits but also 4 bytes.
TEST(VideoColorSpace, DepthAndPixelSize) {
  struct {
    int code;
    uint16_t bits;
    uint8_t bytes;
  } const cases[] = {
      {0, 32, 4},    {100, 8, 1},   {101, 16, 2},  {102, 16, 2},  {103, 24, 3}, {104, 32, 4}, {105, 32, 4},
      {106, 32, 4},  {107, 32, 4},  {200, 32, 4},  {201, 16, 4},  {202, 32, 4}, {203, 32, 4}, {204, 16, 4},
      {205, 16, 4},  {206, 32, 4},  {207, 12, 4},  {208, 12, 4},  {209, 9, 4},  {210, 12, 4}, {1000, 32, 4},
      {2000, 32, 4}, {2033, 32, 4}, {3000, 32, 4}, {3035, 32, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UColorSpace::GetColorDepth(F(c.code)), c.bits) << c.code;
    EXPECT_EQ(UColorSpace::GetPixelSize(F(c.code)), c.bytes) << c.code;
  }
}

// Only 103 is rounded up to a multiple of four: 101 * 3 = 303 becomes 304, while 100 of 101 pixels
// stays 101. Codes without a rule of their own, such as 0 and 999, count four bytes a pixel.
TEST(VideoColorSpace, LineSize) {
  struct {
    int code;
    uint16_t width;
    int16_t line;
  } const cases[] = {
      {100, 101, 101}, {101, 101, 202}, {102, 7, 14},  {103, 101, 304}, {103, 100, 300}, {103, 1, 4},
      {103, 2, 8},     {103, 3, 12},    {103, 4, 12},  {106, 5, 20},    {107, 5, 20},    {200, 5, 20},
      {201, 5, 10},    {204, 101, 202}, {205, 3, 6},   {210, 101, 202}, {208, 101, 404}, {207, 101, 404},
      {209, 3, 12},    {1000, 3, 12},   {3005, 3, 12}, {0, 3, 12},      {999, 3, 12},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UColorSpace::GetLineSize(F(c.code), c.width), c.line) << c.code << " x " << c.width;
}

TEST(VideoColorSpace, ImageSize) {
  EXPECT_EQ(UColorSpace::GetImageSize(24, 100, 10), 3000u);
  EXPECT_EQ(UColorSpace::GetImageSize(24, 101, 10), 3040u);
  // The fraction is dropped on each line: 101 * 9 / 8 = 113 bytes, times 10 lines. Dropping it
  // once for the image would give 1136.
  EXPECT_EQ(UColorSpace::GetImageSize(F(209), 101, 10), 1130u);
  EXPECT_EQ(UColorSpace::GetImageSize(F(210), 101, 10), 1510u);
  EXPECT_EQ(UColorSpace::GetImageSize(F(103), 101, 10), 3040u);
  EXPECT_EQ(UColorSpace::GetImageSize(F(107), 3, 3), 36u);
  // Only 24-bit lines are padded.
  EXPECT_EQ(UColorSpace::GetImageSize(16, 3, 2), 12u);
  EXPECT_EQ(UColorSpace::GetImageSize(8, 3, 2), 6u);
}

}  // namespace
