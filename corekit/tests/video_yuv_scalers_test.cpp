// YUV and cross-family scalers, driven through the converter on small frames
// with the expected bytes written out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "corekit/video/VideoConverter.h"
#include "corekit/video/ColorSpace.h"
#include "corekit/video/YuvScalers.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Run {
  EColorFormat in;
  uint16_t inW, inH;
  EColorFormat out;
  uint16_t outW, outH;
};

// Converts src with a fresh converter into a buffer pre-filled with fill.
Bytes Convert(const Run& r, Bytes src, uint8_t fill = 0xEE, CVideoConverter* conv = nullptr) {
  CVideoConverter local;
  CVideoConverter& c = conv ? *conv : local;
  c.SetInputFormat(r.in, r.inW, r.inH);
  c.SetOutputFormat(r.out, r.outW, r.outH);
  Bytes dst(c.GetOutputBufferSize(), fill);
  EXPECT_EQ(src.size(), CVideoConverter::GetBufferSize(r.in, r.inW, r.inH));
  c.Convert(src.data(), dst.data(), 0.0);
  return dst;
}

TEST(YuvScalers, Yuy2ToI420PicksChromaOfEvenLines) {
  // 4 x 4 YUY2: Y0 U Y1 V per pair; chroma line i of the output is source line 2i.
  Bytes src = {
      10, 100, 11, 200, 12, 101, 13, 201,  //
      20, 110, 21, 210, 22, 111, 23, 211,  //
      30, 120, 31, 220, 32, 121, 33, 221,  //
      40, 130, 41, 230, 42, 131, 43, 231,
  };
  const Bytes expected = {
      10,  11,  12,  13,  20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43,  // Y
      100, 101, 120, 121,                                                  // U
      200, 201, 220, 221,                                                  // V
  };
  EXPECT_EQ(Convert({kColorYuy2, 4, 4, kColorI420, 4, 4}, src), expected);

  // Field video keeps the parity of the picked line: chroma line 1 reads line 1.
  CVideoConverter conv;
  conv.SetInputFieldVideo(true);
  conv.SetOutputFieldVideo(true);
  const Bytes field = Convert({kColorYuy2, 4, 4, kColorI420, 4, 4}, src, 0xEE, &conv);
  EXPECT_EQ(Bytes(field.begin() + 16, field.end()), (Bytes{100, 101, 110, 111, 200, 201, 210, 211}));
}

TEST(YuvScalers, I420ToRgb24SharesOneChromaSample) {
  // Y 16, 235 / 128, 81 with U 90, V 240.
  const Bytes src = {16, 235, 128, 81, 90, 240};
  const Bytes expected = {
      0,  0,  178, 178, 178, 255, 0xEE, 0xEE,  // lines of 6 bytes padded to 8
      53, 54, 255, 0,   0,   254, 0xEE, 0xEE,
  };
  EXPECT_EQ(Convert({kColorI420, 2, 2, kColorRgb24, 2, 2}, src), expected);
}

TEST(YuvScalers, I420ToRgb565ExpandsGrey) {
  const Bytes src = {16, 235, 128, 235, 128, 128};
  const Bytes expected = {0x00, 0x00, 0xFF, 0xFF, 0x10, 0x84, 0xFF, 0xFF};
  EXPECT_EQ(Convert({kColorI420, 2, 2, kColorRgb565, 2, 2}, src), expected);
}

TEST(YuvScalers, EqualPackedLayoutsCopyWholeLines) {
  // UYVY to UYVY at the same width: lines are copied, picked by the vertical map.
  const Bytes src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Bytes expected = {1, 2,  3,  4,  5,  6,  7,  8,  1, 2,  3,  4,  5,  6,  7,  8,
                          9, 10, 11, 12, 13, 14, 15, 16, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(Convert({kColorUyvy, 4, 2, kColorUyvy, 4, 4}, src), expected);

  // A crop from an odd column starts inside a pair: the samples are picked
  // one by one, each pair keeping the chroma of its source pair.
  CVideoConverter conv;
  conv.SetInputX(1);
  conv.SetInputWidth(4);
  const Bytes yuy2 = {10, 200, 11, 210, 12, 201, 13, 211, 14, 202, 15, 212};
  EXPECT_EQ(Convert({kColorYuy2, 6, 1, kColorYuy2, 4, 1}, yuy2, 0xEE, &conv),
            (Bytes{11, 200, 12, 210, 13, 201, 14, 211}));
}

TEST(YuvScalers, OddLastColumnOfPackedOutputIsWritten) {
  const Bytes src = {10, 100, 11, 200, 12, 101, 13, 201};
  // Three pixels: one pair and a half pair whose V byte would lie past the line.
  EXPECT_EQ(Convert({kColorYuy2, 4, 1, kColorYuy2, 3, 1}, src), (Bytes{10, 100, 11, 200, 12, 101}));

  // Inside a wider image the half pair gets both chroma bytes; pixel 3 lies
  // outside the target and keeps its byte.
  CVideoConverter conv;
  conv.SetOutputImageWidth(4);
  conv.SetOutputImageHeight(1);
  EXPECT_EQ(Convert({kColorYuy2, 4, 1, kColorYuy2, 3, 1}, src, 0xEE, &conv),
            (Bytes{10, 100, 11, 200, 12, 101, 0xEE, 201}));
}

TEST(YuvScalers, OddPlanarSizesWriteEveryLumaSample) {
  // 5 x 3 I420 to 3 x 3: every Y sample is written, chroma as the layout holds it.
  Bytes src(CVideoConverter::GetBufferSize(kColorI420, 5, 3));
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  const Bytes dst = Convert({kColorI420, 5, 3, kColorI420, 3, 3}, src);
  // Columns 0, 1, 3 of each line (j * 5 / 3), lines 0, 1, 2.
  EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 9), (Bytes{0, 1, 3, 5, 6, 8, 10, 11, 13}));
  // One chroma sample each: U at 15 + 0, V at (9 * 5) / 4 = 11.
  EXPECT_EQ(dst[9], src[15]);
  EXPECT_EQ(dst[11], src[18]);
}

TEST(YuvScalers, LumaSourceWritesThroughTheChannelRule) {
  // 1000 to 3004 (red only): green, blue and the fourth byte keep their values.
  // Luma-only frames are sized as 4 bytes a pixel.
  const Bytes src = {235, 16, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Convert({kColorLuma, 2, 1, static_cast<EColorFormat>(3004), 2, 1}, src, 0x55),
            (Bytes{0x55, 0x55, 254, 0x55, 0x55, 0x55, 0, 0x55}));
  // 1000 to RGB32 expands the grey into all three channels.
  EXPECT_EQ(Convert({kColorLuma, 2, 1, kColorRgb32, 2, 1}, src, 0x55), (Bytes{254, 254, 254, 0x55, 0, 0, 0, 0x55}));
}

TEST(YuvScalers, LumaIntoChannelsFromEveryRgbSource) {
  // Red and white; 2003 writes the luma into the blue and the green byte.
  const Bytes rgb24 = {0, 0, 255, 255, 255, 255, 0, 0};
  const Bytes expected = {81, 81, 0x55, 0x55, 235, 235, 0x55, 0x55};
  const EColorFormat k2003 = static_cast<EColorFormat>(2003);
  EXPECT_EQ(Convert({kColorRgb24, 2, 1, k2003, 2, 1}, rgb24, 0x55), expected);
  CVideoConverter grey;
  grey.SetGreyScale(true);
  EXPECT_EQ(Convert({kColorRgb24, 2, 1, k2003, 2, 1}, rgb24, 0x55, &grey), expected);

  // RGB565 red 0xF800 unpacks to 248 (luma 79), white to 248, 252, 248
  // (luma 231), in colour and in grey mode.
  const Bytes rgb565 = {0x00, 0xF8, 0xFF, 0xFF};
  const Bytes expected16 = {79, 79, 0x55, 0x55, 231, 231, 0x55, 0x55};
  EXPECT_EQ(Convert({kColorRgb565, 2, 1, k2003, 2, 1}, rgb565, 0x55), expected16);
  CVideoConverter grey16;
  grey16.SetGreyScale(true);
  EXPECT_EQ(Convert({kColorRgb565, 2, 1, k2003, 2, 1}, rgb565, 0x55, &grey16), expected16);

  // 2000 (unit 0) writes the red byte of a 32-bit pixel; 2030 steps 3 bytes.
  EXPECT_EQ(Convert({kColorRgb24, 2, 1, static_cast<EColorFormat>(2000), 2, 1}, rgb24, 0x55),
            (Bytes{0x55, 0x55, 81, 0x55, 0x55, 0x55, 235, 0x55}));
  EXPECT_EQ(Convert({kColorRgb24, 2, 1, static_cast<EColorFormat>(2030), 2, 1}, rgb24, 0x55),
            (Bytes{0x55, 0x55, 81, 0x55, 0x55, 235, 0x55, 0x55}));
}

TEST(YuvScalers, RgbToYuy2) {
  // Red and white: Y 81, 235; chroma of the first pixel, truncated.
  const Bytes src = {0, 0, 255, 255, 255, 255, 0, 0};
  EXPECT_EQ(Convert({kColorRgb24, 2, 1, kColorYuy2, 2, 1}, src), (Bytes{81, 90, 235, 239}));
  // RGB565 red and white unpack to (248, 0, 0) and (248, 252, 248).
  const Bytes src16 = {0x00, 0xF8, 0xFF, 0xFF};
  EXPECT_EQ(Convert({kColorRgb565, 2, 1, kColorYuy2, 2, 1}, src16), (Bytes{79, 91, 231, 236}));
  // RGB555 0x7C00 is red 248 as well.
  const Bytes src15 = {0x00, 0x7C, 0x00, 0x7C};
  EXPECT_EQ(Convert({kColorRgb555, 2, 1, kColorYuy2, 2, 1}, src15), (Bytes{79, 91, 79, 236}));
}

TEST(YuvScalers, GreyModeWritesTheGreyChroma) {
  CYuvVideoScaler s;
  s.SetOriginalWidth(2);
  s.SetOriginalHeight(1);
  s.SetInputColor(kColorYuy2);
  s.SetTargetWidth(2);
  s.SetTargetHeight(1);
  s.SetOutputColor(kColorYuy2);
  s.SetOutputTopDown(true);
  s.SetColor(false);
  s.SetGreyU(100);
  s.SetGreyV(140);
  Bytes src = {50, 10, 60, 20};
  Bytes dst(4, 0);
  s.SetInputData(src.data());
  s.SetOutputData(dst.data());
  s.Scale();
  EXPECT_EQ(dst, (Bytes{50, 100, 60, 140}));
}

TEST(YuvScalers, PaletteWithoutEntriesIsMidGrey) {
  CRgb8toYuvVideoScaler s;
  s.SetOriginalWidth(2);
  s.SetOriginalHeight(2);
  s.SetInputColor(kColorRgb8);
  s.SetTargetWidth(2);
  s.SetTargetHeight(2);
  s.SetOutputColor(kColorI420);
  s.SetOutputTopDown(true);
  Bytes src = {1, 2, 3, 4};
  Bytes dst(6, 0);
  s.SetInputData(src.data());
  s.SetOutputData(dst.data());
  s.Scale();
  EXPECT_EQ(dst, Bytes(6, 128));
  s.SetPalette(255, 0, 0, 1);
  EXPECT_EQ(s.GetPaletteY(1), 81);
  EXPECT_EQ(s.GetPaletteCb(1), 90);
  EXPECT_EQ(s.GetPaletteCr(1), 239);
}

TEST(YuvScalers, Yvu9OutputIsWritten) {
  // 4 x 4 AYUV with Y = 10 + index, U 50, V 60 at pixel 0.
  Bytes src(64, 0);
  for (int i = 0; i < 16; ++i) {
    src[4 * i + 1] = static_cast<uint8_t>(10 + i);
    src[4 * i + 2] = static_cast<uint8_t>(50 + i);
    src[4 * i + 3] = static_cast<uint8_t>(60 + i);
  }
  const Bytes dst = Convert({kColorAyuv, 4, 4, kColorYvu9, 4, 4}, src);
  ASSERT_EQ(dst.size(), 18u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dst[i], 10 + i);
  EXPECT_EQ(dst[16], 60);  // V plane first
  EXPECT_EQ(dst[17], 50);
}

TEST(YuvScalers, RotationLeftOfAyuv) {
  // Luma a b c / d e f, turned left into 2 x 3: c f / b e / a d.
  Bytes src(24, 0);
  const uint8_t luma[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  for (int i = 0; i < 6; ++i) src[4 * i + 1] = luma[i];
  CVideoConverter conv;
  conv.SetImageRotation(kImageRotationLeft);
  const Bytes dst = Convert({kColorAyuv, 3, 2, kColorAyuv, 2, 3}, src, 0, &conv);
  std::string got;
  for (int i = 0; i < 6; ++i) got += static_cast<char>(dst[4 * i + 1]);
  EXPECT_EQ(got, "cfbead");
}

TEST(YuvScalers, MaskKeepsOutputPixels) {
  // I420 2 x 2 to itself; the mask blocks pixel (0, 0) and (1, 1). The chroma
  // sample follows pixel (1, 0), which is open.
  const Bytes src = {1, 2, 3, 4, 5, 6};
  const uint8_t mask[4] = {0, 1, 1, 0};
  CVideoConverter conv;
  conv.SetMask(mask);
  EXPECT_EQ(Convert({kColorI420, 2, 2, kColorI420, 2, 2}, src, 0xEE, &conv), (Bytes{0xEE, 2, 3, 0xEE, 5, 6}));
}

}  // namespace

namespace {

// The row-wise conversions give the table results for every value.
TEST(YuvScalers, WholeValueRangeMatchesTheColourTables) {
  const uint16_t n = 256;
  Bytes ayuv(static_cast<size_t>(n) * n * 4);
  Bytes rgb(static_cast<size_t>(n) * n * 3);
  for (size_t y = 0; y < n; ++y)
    for (size_t x = 0; x < n; ++x) {
      uint8_t* p = &ayuv[(y * n + x) * 4];
      p[1] = static_cast<uint8_t>(x);
      p[2] = static_cast<uint8_t>(y);
      p[3] = static_cast<uint8_t>(x * 7 + y * 13);
      uint8_t* q = &rgb[(y * n + x) * 3];
      q[0] = static_cast<uint8_t>(x * 3 + y);
      q[1] = static_cast<uint8_t>(y);
      q[2] = static_cast<uint8_t>(x);
    }
  const Bytes out24 = Convert({kColorAyuv, n, n, kColorRgb24, n, n}, ayuv);
  const Bytes out32 = Convert({kColorAyuv, n, n, kColorRgb32, n, n}, ayuv);
  const Bytes back = Convert({kColorRgb24, n, n, kColorAyuv, n, n}, rgb);
  for (size_t i = 0; i < static_cast<size_t>(n) * n; ++i) {
    const uint8_t Y = ayuv[i * 4 + 1], U = ayuv[i * 4 + 2], V = ayuv[i * 4 + 3];
    const uint8_t R = UColorSpace::YCbCrtoR(Y, U, V), G = UColorSpace::YCbCrtoG(Y, U, V),
                  B = UColorSpace::YCbCrtoB(Y, U, V);
    ASSERT_EQ(out24[i * 3], B) << i;
    ASSERT_EQ(out24[i * 3 + 1], G) << i;
    ASSERT_EQ(out24[i * 3 + 2], R) << i;
    ASSERT_EQ(out32[i * 4], B) << i;
    ASSERT_EQ(out32[i * 4 + 1], G) << i;
    ASSERT_EQ(out32[i * 4 + 2], R) << i;
    ASSERT_EQ(out32[i * 4 + 3], 0xEE) << i;
    const uint8_t b = rgb[i * 3], g = rgb[i * 3 + 1], r = rgb[i * 3 + 2];
    ASSERT_EQ(back[i * 4 + 1], UColorSpace::RGBtoY(r, g, b)) << i;
    ASSERT_EQ(back[i * 4 + 2], UColorSpace::RGBtoCb(r, g, b)) << i;
    ASSERT_EQ(back[i * 4 + 3], UColorSpace::RGBtoCr(r, g, b)) << i;
  }
  // An all-open mask takes the per-pixel path and gives the same picture.
  Bytes mask(static_cast<size_t>(n) * n, 1);
  CVideoConverter masked;
  masked.SetMask(mask.data());
  EXPECT_EQ(Convert({kColorAyuv, n, n, kColorRgb24, n, n}, ayuv, 0xEE, &masked), out24);
  CVideoConverter masked2;
  masked2.SetMask(mask.data());
  EXPECT_EQ(Convert({kColorRgb24, n, n, kColorAyuv, n, n}, rgb, 0xEE, &masked2), back);
}

// Unscaled planar and packed frames take the row kernels that read the lines
// themselves and pick a pair's chroma once; every U, V pair meets luma values
// all over the range, and every pixel is checked against the tables.
class UnscaledRows : public testing::TestWithParam<uint16_t> {};

TEST_P(UnscaledRows, MatchTheColourTables) {
  const uint16_t w = GetParam(), h = 256;
  // I420: chroma sample k holds U = k & 255, V = k >> 8; its four pixels get
  // luma U + V + 64 * (pixel of the square).
  Bytes i420(static_cast<size_t>(w) * h * 3 / 2);
  uint8_t* cu = &i420[static_cast<size_t>(w) * h];
  uint8_t* cv = cu + static_cast<size_t>(w / 2) * (h / 2);
  for (size_t k = 0; k < static_cast<size_t>(w / 2) * (h / 2); ++k) {
    cu[k] = static_cast<uint8_t>(k);
    cv[k] = static_cast<uint8_t>(k >> 8);
    const size_t cx = k % (w / 2), cy = k / (w / 2);
    for (size_t s = 0; s < 4; ++s)
      i420[(2 * cy + s / 2) * w + 2 * cx + s % 2] = static_cast<uint8_t>(cu[k] + cv[k] + 64 * s);
  }
  // YUY2: pair k of a frame half as wide the same way, luma U + V and U + V + 128.
  const uint16_t pw = (w / 2) & ~1;
  Bytes yuy2(static_cast<size_t>(pw) * h * 2);
  for (size_t k = 0; k < yuy2.size() / 4; ++k) {
    const uint8_t u = static_cast<uint8_t>(k), v = static_cast<uint8_t>(k >> 8);
    yuy2[4 * k] = static_cast<uint8_t>(u + v);
    yuy2[4 * k + 1] = u;
    yuy2[4 * k + 2] = static_cast<uint8_t>(u + v + 128);
    yuy2[4 * k + 3] = v;
  }
  // 24-bit lines are padded to whole words.
  auto line = [](int step, size_t width) { return (width * step + 3) & ~size_t{3}; };
  auto check = [&](const Bytes& out, int step, size_t width, size_t x, size_t y, uint8_t Y, uint8_t U, uint8_t V) {
    const size_t i = y * line(step, width) + x * step;
    ASSERT_EQ(out[i], UColorSpace::YCbCrtoB(Y, U, V)) << x << "," << y;
    ASSERT_EQ(out[i + 1], UColorSpace::YCbCrtoG(Y, U, V)) << x << "," << y;
    ASSERT_EQ(out[i + 2], UColorSpace::YCbCrtoR(Y, U, V)) << x << "," << y;
    if (step == 4) {
      ASSERT_EQ(out[i + 3], 0xEE) << x << "," << y;
    }
  };
  for (EColorFormat out : {kColorRgb24, kColorRgb32}) {
    SCOPED_TRACE(static_cast<int>(out));
    const int step = out == kColorRgb24 ? 3 : 4;
    const Bytes a = Convert({kColorI420, w, h, out, w, h}, i420);
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) {
        const size_t c = (y / 2) * (w / 2) + x / 2;
        check(a, step, w, x, y, i420[y * w + x], cu[c], cv[c]);
      }
    const Bytes b = Convert({kColorYuy2, pw, h, out, pw, h}, yuy2);
    for (size_t i = 0; i < static_cast<size_t>(pw) * h; ++i) {
      const uint8_t* q = &yuy2[(i / 2) * 4];
      check(b, step, pw, i % pw, i / pw, q[(i % 2) * 2], q[1], q[3]);
    }
  }
  // RGB: blue and green run through every pair, red varies with both.
  for (EColorFormat in : {kColorRgb24, kColorRgb32}) {
    SCOPED_TRACE(static_cast<int>(in));
    const int step = in == kColorRgb24 ? 3 : 4;
    const size_t l = line(step, w);
    Bytes rgb(l * h);
    auto px = [&](size_t p, int c) -> uint8_t& { return rgb[(p / w) * l + (p % w) * step + c]; };
    for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
      px(p, 0) = static_cast<uint8_t>(p);
      px(p, 1) = static_cast<uint8_t>(p >> 8);
      px(p, 2) = static_cast<uint8_t>(p * 7 + (p >> 8) * 13 + (p >> 16) * 101);
    }
    const Bytes packed = Convert({in, w, h, kColorYuy2, w, h}, rgb);
    const Bytes chromaFirst = Convert({in, w, h, kColorUyvy, w, h}, rgb);
    const Bytes planar = Convert({in, w, h, kColorI420, w, h}, rgb);
    const size_t cw = w / 2, planeU = static_cast<size_t>(w) * h, planeV = planeU + cw * (h / 2);
    for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
      const uint8_t Y = UColorSpace::RGBtoY(px(p, 2), px(p, 1), px(p, 0));
      ASSERT_EQ(packed[2 * p], Y) << p;
      ASSERT_EQ(planar[p], Y) << p;
      const size_t e = p & ~size_t{1};
      const uint8_t U = UColorSpace::RGBtoCb(px(e, 2), px(e, 1), px(e, 0));
      const uint8_t V = UColorSpace::RGBtoCr(px(e, 2), px(e, 1), px(e, 0));
      ASSERT_EQ(packed[2 * p + 1], p % 2 ? V : U) << p;
      ASSERT_EQ(chromaFirst[2 * p], p % 2 ? V : U) << p;
      ASSERT_EQ(chromaFirst[2 * p + 1], Y) << p;
      const size_t x = p % w, y = p / w;
      if (x % 2 == 0 && y % 2 == 0) {
        ASSERT_EQ(planar[planeU + (y / 2) * cw + x / 2], U) << p;
        ASSERT_EQ(planar[planeV + (y / 2) * cw + x / 2], V) << p;
      }
    }
  }
}

// Whole row groups, and rows ending in a part group.
INSTANTIATE_TEST_SUITE_P(YuvScalers, UnscaledRows, testing::Values(1024, 998, 42));

}  // namespace

namespace {

TEST(YuvScalers, PlanarShrinkPicksNearestSamples) {
  // I420 20 x 2 to 12 x 2: columns j * 20 / 12, chroma j * 10 / 6.
  Bytes src(60);
  for (int i = 0; i < 40; ++i) src[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 10; ++i) {
    src[40 + i] = static_cast<uint8_t>(100 + i);
    src[50 + i] = static_cast<uint8_t>(150 + i);
  }
  const Bytes expected = {
      0,   1,   3,   5,   6,   8,   10, 11, 13, 15, 16, 18,  //
      20,  21,  23,  25,  26,  28,  30, 31, 33, 35, 36, 38,  //
      100, 101, 103, 105, 106, 108,                          // U
      150, 151, 153, 155, 156, 158,                          // V
  };
  EXPECT_EQ(Convert({kColorI420, 20, 2, kColorI420, 12, 2}, src), expected);
  // YV12 output swaps the chroma planes.
  Bytes yv12(expected.begin(), expected.begin() + 24);
  yv12.insert(yv12.end(), expected.begin() + 30, expected.end());
  yv12.insert(yv12.end(), expected.begin() + 24, expected.begin() + 30);
  EXPECT_EQ(Convert({kColorI420, 20, 2, kColorYv12, 12, 2}, src), yv12);
}

}  // namespace
