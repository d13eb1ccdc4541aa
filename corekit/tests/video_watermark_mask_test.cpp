#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "corekit/video/WaterMarkMask.h"

namespace {

EColorFormat Fmt(int code) { return static_cast<EColorFormat>(code); }

// A heap copy of exactly the picture's bytes, so that a read past them is caught.
std::unique_ptr<unsigned char[]> Tight(const std::vector<unsigned char>& bytes) {
  auto p = std::make_unique<unsigned char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), p.get());
  return p;
}

std::vector<unsigned char> MaskOf(const CWaterMarkMask& m) {
  return std::vector<unsigned char>(m.GetMask(), m.GetMask() + size_t(m.GetWidth()) * m.GetHeight());
}

using Bytes = std::vector<unsigned char>;

}  // namespace

TEST(WaterMarkMask, ValidOnlyAfterProcessing) {
  CWaterMarkMask m;
  EXPECT_FALSE(m.IsValid());
  EXPECT_EQ(m.GetMask(), nullptr);
  const auto pic = Tight({0, 0, 255, 0});
  m.ProcessMask(pic.get(), Fmt(107), 1, 1, true);
  EXPECT_TRUE(m.IsValid());
  ASSERT_NE(m.GetMask(), nullptr);
  m.ResetMask();
  EXPECT_EQ(m.GetMask(), nullptr);
}

TEST(WaterMarkMask, ByteLayoutsAgainstDefaultBlueKey) {
  // One picture line per case; each pixel's mask byte written out.
  const struct {
    int color;
    uint16_t width;
    Bytes line;
    Bytes mask;
  } cases[] = {
      // RGB32: blue, green, red, x. Within ±15 of (0, 0, 255) is transparent.
      {107, 4, {250, 10, 5, 0, 239, 0, 0, 0, 240, 15, 15, 99, 255, 16, 0, 0}, {0, 1, 0, 1}},
      {106, 2, {255, 0, 0, 0, 0, 0, 255, 0}, {0, 1}},
      // RGB24 with a padded line: 2 pixels, 6 bytes, 2 padding bytes.
      {103, 2, {255, 0, 0, 0, 0, 0, 7, 7}, {0, 1}},
      // 104: red, green, blue, alpha.
      {104, 2, {0, 0, 255, 0, 255, 0, 0, 0}, {0, 1}},
      // 105: alpha, blue, green, red.
      {105, 2, {9, 255, 0, 0, 9, 0, 0, 255}, {0, 1}},
  };
  for (const auto& c : cases) {
    const auto pic = Tight(c.line);
    CWaterMarkMask m;
    m.ProcessMask(pic.get(), Fmt(c.color), c.width, 1, true);
    ASSERT_TRUE(m.IsValid()) << c.color;
    EXPECT_EQ(MaskOf(m), c.mask) << c.color;
  }
}

TEST(WaterMarkMask, SixteenBitLayoutsUseFixedPureBlueKeys) {
  const struct {
    int color;
    Bytes line;
    Bytes mask;
  } cases[] = {
      // RGB555: 0x001F pure blue is transparent; 0x003E and 0x001E are drawn.
      {101, {0x1F, 0x00, 0x3E, 0x00, 0x1E, 0x00, 0x00, 0x7C}, {0, 1, 1, 1}},
      // RGB565: 0x001F pure blue is transparent.
      {102, {0x1F, 0x00, 0x3F, 0x00, 0x1E, 0x00, 0x00, 0xF8}, {0, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const auto pic = Tight(c.line);
    CWaterMarkMask m;
    m.SetMaskColor(255, 0, 0);  // applies to the byte layouts only
    m.ProcessMask(pic.get(), Fmt(c.color), 4, 1, true);
    EXPECT_EQ(MaskOf(m), c.mask) << c.color;
  }
}

TEST(WaterMarkMask, KeyColourIsSettable) {
  CWaterMarkMask m;
  m.SetMaskColor(200, 100, 50);
  // RGB24, 3 pixels (9 bytes + 3 padding): the key, off by 15 in red, off by 16 in green.
  const auto pic = Tight({50, 100, 200, 50, 100, 215, 50, 116, 200, 0, 0, 0});
  m.ProcessMask(pic.get(), Fmt(103), 3, 1, true);
  EXPECT_EQ(MaskOf(m), (Bytes{0, 0, 1}));
}

TEST(WaterMarkMask, MaskStartsWithTheTopLine) {
  // RGB32, 2 × 2; stored line 0 = (key, red), line 1 = (red, key).
  const Bytes stored = {255, 0, 0, 0, 0, 0, 255, 0, /**/ 0, 0, 255, 0, 255, 0, 0, 0};
  const auto pic = Tight(stored);
  CWaterMarkMask top;
  top.ProcessMask(pic.get(), Fmt(107), 2, 2, true);
  EXPECT_EQ(MaskOf(top), (Bytes{0, 1, 1, 0}));
  CWaterMarkMask bottomUp;
  bottomUp.ProcessMask(pic.get(), Fmt(107), 2, 2, false);
  EXPECT_EQ(MaskOf(bottomUp), (Bytes{1, 0, 0, 1}));
}

TEST(WaterMarkMask, OddSizesStayInsideThePicture) {
  // RGB24 3 × 3: lines of 12 bytes (9 + 3 padding); all pixels of the key
  // except the centre; the buffer holds exactly 36 bytes.
  Bytes bytes(36, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) bytes[y * 12 + x * 3] = (x == 1 && y == 1) ? 0 : 255;
  const auto pic = Tight(bytes);
  CWaterMarkMask m;
  m.ProcessMask(pic.get(), Fmt(103), 3, 3, false);
  EXPECT_EQ(MaskOf(m), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0}));

  // RGB555 of odd width: lines of 6 bytes.
  const auto p16 = Tight({0x1F, 0, 0x1F, 0, 0, 0x7C, 0, 0x7C, 0x1F, 0, 0x1F, 0});
  m.ProcessMask(p16.get(), Fmt(101), 3, 2, true);
  EXPECT_EQ(MaskOf(m), (Bytes{0, 0, 1, 1, 0, 0}));
}

TEST(WaterMarkMask, PalettesAndYuvAreDrawnWholeWithoutReadingPastThem) {
  // A palette picture of 3 × 1 bytes and a YUY2 picture of 2 × 1 (4 bytes):
  // neither carries colour bytes; the mask keeps every pixel.
  const struct {
    int color;
    uint16_t width;
    Bytes bytes;
  } cases[] = {
      {100, 3, {255, 0, 0}},
      {204, 2, {41, 240, 41, 110}},
      {210, 3, {0, 0, 0, 0, 0, 0}},
      {200, 1, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    const auto pic = Tight(c.bytes);
    CWaterMarkMask m;
    m.ProcessMask(pic.get(), Fmt(c.color), c.width, 1, true);
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(MaskOf(m), Bytes(c.width, 1)) << c.color;
  }
}

TEST(WaterMarkMask, NullPictureBuildsNothing) {
  CWaterMarkMask m;
  m.ProcessMask(nullptr, Fmt(107), 4, 4, true);
  EXPECT_FALSE(m.IsValid());
  EXPECT_EQ(m.GetMask(), nullptr);
}

TEST(WaterMarkMask, ReprocessingReplacesTheMask) {
  CWaterMarkMask m;
  const auto a = Tight({0, 0, 0, 0, 0, 0, 0, 0});
  m.ProcessMask(a.get(), Fmt(107), 2, 1, true);
  EXPECT_EQ(MaskOf(m), (Bytes{1, 1}));
  const auto b = Tight({255, 0, 0});
  m.ProcessMask(b.get(), Fmt(103), 1, 1, true);  // line of 4 bytes: 3 + padding
  EXPECT_EQ(m.GetWidth(), 1);
  EXPECT_EQ(static_cast<int>(m.GetColor()), 103);
  EXPECT_EQ(MaskOf(m), (Bytes{0}));
}

TEST(WaterMarkMask, CopiesOwnTheirMask) {
  auto m = std::make_unique<CWaterMarkMask>();
  const auto pic = Tight({255, 0, 0, 0, 0, 0, 0, 0});
  m->ProcessMask(pic.get(), Fmt(107), 2, 1, true);
  CWaterMarkMask copy(*m);
  CWaterMarkMask assigned;
  assigned.ProcessMask(pic.get(), Fmt(107), 1, 1, true);
  assigned = *m;
  m.reset();
  EXPECT_TRUE(copy.IsValid());
  EXPECT_EQ(MaskOf(copy), (Bytes{0, 1}));
  EXPECT_EQ(MaskOf(assigned), (Bytes{0, 1}));
}

TEST(BitmapImage, BufferHoldsEveryLine) {
  const struct {
    int color;
    int16_t width, height, bitmapWidth;
    uint16_t lineSize;
    uint32_t size;
  } cases[] = {
      {107, 160, -120, 0, 640, 76800},                                // top-down: 120 lines
      {107, 160, 120, 0, 640, 76800},  {103, 101, 10, 0, 304, 3040},  // padded RGB24 lines
      {103, 101, 10, 120, 360, 3600},                                 // the stride decides
      {101, 3, -3, 0, 6, 18},          {210, 101, 2, 0, 202, 404},
  };
  for (const auto& c : cases) {
    CBitmapImage img(Fmt(c.color), c.width, c.height, c.bitmapWidth);
    EXPECT_EQ(img.GetInputLineSize(), c.lineSize) << c.color;
    EXPECT_EQ(img.GetBufferSize(), c.size) << c.color;
    ASSERT_NE(img.GetBuffer(), nullptr);
    img.GetBuffer()[c.size - 1] = 1;  // the last byte is ours
    EXPECT_EQ(img.GetHeight(), c.height);
    EXPECT_EQ(img.GetBitmapWidth(), c.bitmapWidth);
  }
}

TEST(BitmapImage, CopyOwnsItsBuffer) {
  auto img = std::make_unique<CBitmapImage>(Fmt(107), 2, 2, 0);
  img->GetBuffer()[5] = 42;
  CBitmapImage copy(*img);
  CBitmapImage assigned(Fmt(103), 1, 1, 0);
  assigned = *img;
  img.reset();
  EXPECT_EQ(copy.GetBuffer()[5], 42);
  EXPECT_EQ(assigned.GetBuffer()[5], 42);
  EXPECT_EQ(assigned.GetBufferSize(), 16u);
  EXPECT_EQ(static_cast<int>(assigned.GetColor()), 107);
}
