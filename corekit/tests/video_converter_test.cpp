// The converter pipeline: planning, settings, sizes and the frame operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "corekit/video/FieldRemover.h"
#include "corekit/video/RgbScalers.h"
#include "corekit/video/VideoConverter.h"
#include "corekit/video/YuvScalers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A null scaler gives false, so a missing stage fails the check instead of crashing.
template <class T>
bool Is(const CVideoScaler* s) {
  return dynamic_cast<const T*>(s) != nullptr;
}

// Builds the pipeline for a conversion without a frame.
void Plan(CVideoConverter& c, EColorFormat in, uint16_t w, uint16_t h, EColorFormat out, uint16_t tw, uint16_t th) {
  // The output buffer is sized only after both formats are set, since BlackAll fills the whole
  // target. That call also builds the pipeline, which is why the scalers can be inspected without
  // converting anything.
  c.SetInputFormat(in, w, h);
  c.SetOutputFormat(out, tw, th);
  Bytes o(c.GetOutputBufferSize());
  c.BlackAll(o.data());
}

// Without any setting the picture fills a 320 x 240 target, but both colours are unset, so a frame
// cannot be converted yet.
TEST(VideoConverter, Defaults) {
  CVideoConverter c;
  EXPECT_EQ(c.GetTargetWidth(), 320);
  EXPECT_EQ(c.GetTargetHeight(), 240);
  EXPECT_EQ(c.GetOutputX(), 0);
  EXPECT_EQ(c.GetOutputY(), 0);
  EXPECT_EQ(c.GetOutputWidth(), 320);
  EXPECT_EQ(c.GetOutputHeight(), 240);
  EXPECT_TRUE(c.GetBlackBorder());
  EXPECT_TRUE(c.GetInputTopDown());
  EXPECT_TRUE(c.GetOutputTopDown());
  EXPECT_EQ(c.GetInputColor(), kColorNone);
  EXPECT_EQ(c.GetOutputColor(), kColorNone);
}

TEST(VideoConverter, PlansBridgeOnlyWhenTheFamilyChangesAndThePictureGrows) {
  CVideoConverter a;
  Plan(a, kColorRgb24, 640, 480, kColorYuy2, 320, 240);
  EXPECT_TRUE(Is<CRgbtoYuvVideoScaler>(a.GetFirstScaler()));
  EXPECT_EQ(a.GetSecondScaler(), nullptr);

  // Changing family and growing takes two stages: the first converts at the source size, the
  // second enlarges within the new family.
  CVideoConverter b;
  Plan(b, kColorRgb24, 320, 240, kColorYuy2, 640, 480);
  EXPECT_TRUE(Is<CRgbtoYuvVideoScaler>(b.GetFirstScaler()));
  EXPECT_TRUE(Is<CYuvVideoScaler>(b.GetSecondScaler()));
  EXPECT_EQ(b.GetFirstScaler()->GetOutputColor(), kColorYuy2);
  EXPECT_EQ(b.GetFirstScaler()->GetTargetWidth(), 320);
  EXPECT_EQ(b.GetFirstScaler()->GetTargetHeight(), 240);

  // Growing within one family needs no bridge.
  CVideoConverter c;
  Plan(c, kColorRgb24, 320, 240, kColorRgb32, 640, 480);
  EXPECT_TRUE(Is<CRgbVideoScaler>(c.GetFirstScaler()));
  EXPECT_EQ(c.GetSecondScaler(), nullptr);

  CVideoConverter d;
  Plan(d, kColorYuy2, 320, 240, kColorRgb32, 640, 480);
  EXPECT_TRUE(Is<CYuvtoRgbVideoScaler>(d.GetFirstScaler()));
  EXPECT_TRUE(Is<CRgbVideoScaler>(d.GetSecondScaler()));
  EXPECT_EQ(d.GetFirstScaler()->GetOutputColor(), kColorRgb32);

  // From here on the sizes are equal, so one scaler does the work and its type follows the source
  // and output: 16-bit and palette sources have their own classes, as has 16-bit output. Output
  // 2001 gets a YUV writer and 3015 an RGB writer.
  CVideoConverter e;
  Plan(e, kColorRgb565, 8, 8, kColorI420, 8, 8);
  EXPECT_TRUE(Is<CRgb16toYuvVideoScaler>(e.GetFirstScaler()));
  CVideoConverter f;
  Plan(f, kColorRgb8, 8, 8, static_cast<EColorFormat>(2001), 8, 8);
  EXPECT_TRUE(Is<CRgb8toYuvVideoScaler>(f.GetFirstScaler()));
  CVideoConverter g;
  Plan(g, kColorI420, 8, 8, kColorRgb555, 8, 8);
  EXPECT_TRUE(Is<CYuvtoRgb16VideoScaler>(g.GetFirstScaler()));
  CVideoConverter h;
  Plan(h, kColorLuma, 8, 8, static_cast<EColorFormat>(3015), 8, 8);
  EXPECT_TRUE(Is<CYuvtoRgbVideoScaler>(h.GetFirstScaler()));
}

// Each side of the bridge is the smaller of the turned source and the target: 320 x 240 to 640 x
// 200 gives 320 x 200. So the first stage does any shrinking and the second any enlarging.
TEST(VideoConverter, BridgeSizes) {
  struct Case {
    uint16_t w, h, tw, th;
    EImageRotation rot;
    bool bridge;
    uint16_t bw, bh;
  } cases[] = {
      {320, 240, 640, 480, kImageRotationNone, true, 320, 240},
      {320, 240, 640, 200, kImageRotationNone, true, 320, 200},
      {320, 240, 300, 480, kImageRotationNone, true, 300, 240},
      {320, 240, 320, 240, kImageRotationNone, false, 0, 0},
      {320, 240, 640, 480, kImageRotation180, true, 320, 240},
      // A quarter turn: the turned source is 240 x 320.
      {320, 240, 480, 640, kImageRotationLeft, true, 240, 320},
      {320, 240, 200, 640, kImageRotationRight, true, 200, 320},
      {320, 240, 480, 300, kImageRotationLeft, true, 240, 300},
      {320, 240, 240, 320, kImageRotationLeft, false, 0, 0},
  };
  for (const Case& k : cases) {
    // NeedBridge answers from the settings alone; no pipeline has been built here.
    CVideoConverter c;
    c.SetInputFormat(kColorYuy2, k.w, k.h);
    c.SetOutputFormat(kColorRgb24, k.tw, k.th);
    c.SetImageRotation(k.rot);
    EColorFormat f = kColorNone;
    uint16_t bw = 0, bh = 0;
    EXPECT_EQ(c.NeedBridge(f, bw, bh), k.bridge) << k.tw << "x" << k.th;
    // The format and size are compared only when a bridge is expected.
    if (k.bridge) {
      EXPECT_EQ(f, kColorRgb24);
      EXPECT_EQ(bw, k.bw) << k.tw << "x" << k.th;
      EXPECT_EQ(bh, k.bh) << k.tw << "x" << k.th;
    }
  }
  // Palette output plans an AYUV bridge at the target size, but no scaler
  // writes palette pixels: the frame is refused and the output kept.
  CVideoConverter p;
  p.SetInputFormat(kColorRgb24, 4, 4);
  p.SetOutputFormat(kColorRgb8, 8, 8);
  EColorFormat f = kColorNone;
  uint16_t bw = 0, bh = 0;
  EXPECT_TRUE(p.NeedBridge(f, bw, bh));
  EXPECT_EQ(f, kColorAyuv);
  EXPECT_EQ(bw, 8);
  EXPECT_EQ(bh, 8);
  Bytes src(CVideoConverter::GetBufferSize(kColorRgb24, 4, 4), 1);
  Bytes out(64, 0x77);
  EXPECT_FALSE(p.Convert(src.data(), out.data(), 0));
  EXPECT_EQ(out, Bytes(64, 0x77));
}

// Fields are merged when the output is progressive. With field video on both sides they pass
// through untouched, unless the picture is flipped, which would disturb the line order.
TEST(VideoConverter, FieldRemoverOnlyForProgressiveOutputOrTurns) {
  CVideoConverter a;
  a.SetInputFieldVideo(true);
  Plan(a, kColorRgb32, 8, 8, kColorRgb32, 8, 8);
  EXPECT_NE(a.GetFieldRemover(), nullptr);
  EXPECT_TRUE(a.GetFieldRemover()->GetInterpolate());

  CVideoConverter b;
  b.SetInputFieldVideo(true);
  b.SetOutputFieldVideo(true);
  Plan(b, kColorRgb32, 8, 8, kColorRgb32, 8, 8);
  EXPECT_EQ(b.GetFieldRemover(), nullptr);

  CVideoConverter c;
  c.SetInputFieldVideo(true);
  c.SetOutputFieldVideo(true);
  c.SetImageFlip(kImageFlipHorizontal);
  Plan(c, kColorRgb32, 8, 8, kColorRgb32, 8, 8);
  EXPECT_NE(c.GetFieldRemover(), nullptr);
}

TEST(VideoConverter, FieldRemoverFollowsTheInputStride) {
  // RGB32 1 x 4 in lines of 2 pixels: line 1 becomes the mean of lines 0
  // and 2, line 3 a copy of line 2.
  CVideoConverter c;
  c.SetInputFieldVideo(true);
  c.SetInputFormat(kColorRgb32, 1, 4);
  // The stride is now two pixels, 8 bytes, although the picture is one pixel wide.
  c.SetInputImageWidth(2);
  c.SetOutputFormat(kColorRgb32, 1, 4);
  Bytes src;
  for (uint8_t v : {10, 50, 30, 70}) src.insert(src.end(), {v, v, v, 0, 99, 99, 99, 99});
  Bytes out(16, 0xEE);
  ASSERT_TRUE(c.Convert(src.data(), out.data(), 0));
  EXPECT_EQ(out, (Bytes{10, 10, 10, 0, 20, 20, 20, 0, 30, 30, 30, 0, 30, 30, 30, 0}));
}

TEST(VideoConverter, SettersFollowTheirRules) {
  CVideoConverter c;
  c.SetOriginalWidth(720);
  EXPECT_EQ(c.GetInputWidth(), 720);
  // The first call also filled the input width; the second changes the original width but leaves
  // the input width alone.
  c.SetOriginalWidth(640);
  EXPECT_EQ(c.GetInputWidth(), 720);

  c.SetOutputX(70);
  c.SetOutputWidth(500);
  // A new target size resets the placement on that axis: the offset returns to 0 and the picture
  // fills the target. Set offsets and picture size after the target, or they are lost.
  c.SetTargetWidth(640);
  EXPECT_EQ(c.GetOutputX(), 0);
  EXPECT_EQ(c.GetOutputWidth(), 640);
  c.SetOutputY(9);
  c.SetTargetHeight(200);
  EXPECT_EQ(c.GetOutputY(), 0);
  EXPECT_EQ(c.GetOutputHeight(), 200);

  // A changed setting drops the pipeline; the same value keeps it.
  CVideoConverter d;
  Plan(d, kColorRgb24, 8, 8, kColorRgb24, 8, 8);
  ASSERT_NE(d.GetFirstScaler(), nullptr);
  // Setting the value already held must not cost a rebuild.
  d.SetOutputColor(kColorRgb24);
  EXPECT_NE(d.GetFirstScaler(), nullptr);
  d.SetGreyScale(true);
  EXPECT_EQ(d.GetFirstScaler(), nullptr);
}

// The picture is flipped when the input and output line orders differ. The first frame builds a
// pipeline without a flip, so the second shows that the changed order is not served by the old
// one.
TEST(VideoConverter, ChangedLineOrderRebuildsOnTheNextFrame) {
  CVideoConverter c;
  c.SetInputFormat(kColorRgb32, 1, 2);
  c.SetOutputFormat(kColorRgb32, 1, 2);
  Bytes src = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes out(8, 0);
  ASSERT_TRUE(c.Convert(src.data(), out.data(), 0));
  EXPECT_EQ(out, src);
  EXPECT_FALSE(c.GetFlip());
  c.SetInputTopDown(false);
  ASSERT_TRUE(c.Convert(src.data(), out.data(), 0));
  // Read after Convert, because the flip is worked out when the pipeline is rebuilt.
  EXPECT_TRUE(c.GetFlip());
  // Whole lines change places; the bytes within a pixel keep their order.
  EXPECT_EQ(out, (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(VideoConverter, BufferSizes) {
  EXPECT_EQ(CVideoConverter::GetBufferSize(kColorRgb24, 101, 10), 3040u);
  EXPECT_EQ(CVideoConverter::GetBufferSize(kColorRgb24, 100, 10), 3000u);
  // Every 24-bit line is padded to 4 bytes, also for even widths.
  EXPECT_EQ(CVideoConverter::GetBufferSize(kColorRgb24, 102, 10), 3080u);
  // Palette images are counted at four bytes a pixel here: 10 * 10 * 4.
  EXPECT_EQ(CVideoConverter::GetBufferSize(kColorRgb8, 10, 10), 400u);
  EXPECT_EQ(CVideoConverter::GetBufferSize(kColorYuy2, 101, 10), 2020u);
  // The fraction is dropped once for the whole image: 1010 * 12 / 8 = 1515, and for nine bits 1010
  // * 9 / 8 = 1136.25 gives 1136.
  EXPECT_EQ(CVideoConverter::GetBufferSize(kColorI420, 101, 10), 1515u);
  EXPECT_EQ(CVideoConverter::GetBufferSize(kColorYvu9, 101, 10), 1136u);

  CVideoConverter c;
  c.SetOutputFormat(kColorRgb32, 100, 50);
  // The image width takes effect only together with an image height; until then the target size
  // counts.
  c.SetOutputImageWidth(200);
  EXPECT_EQ(c.GetOutputBufferSize(), 100u * 50 * 4);  // image height 0: the target
  c.SetOutputImageHeight(60);
  EXPECT_EQ(c.GetOutputBufferSize(), 200u * 60 * 4);
}

TEST(VideoConverter, PlacesThePictureWithBlackBorders) {
  // RGB32 2 x 1 into a 4 x 3 target at (2, 1).
  CVideoConverter c;
  c.SetInputFormat(kColorRgb32, 2, 1);
  c.SetOutputFormat(kColorRgb32, 4, 3);
  // The placement follows the output format because a changed target size would reset it.
  c.SetOutputX(2);
  c.SetOutputY(1);
  c.SetOutputWidth(2);
  c.SetOutputHeight(1);
  Bytes src = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes out(48, 0x99);
  ASSERT_TRUE(c.Convert(src.data(), out.data(), 0));
  // The border is zero in all four bytes, over the 0x99 the buffer started with.
  Bytes expected(48, 0);
  // One output line is 16 bytes and two pixels are 8, so the picture starts at byte 24.
  for (int i = 0; i < 8; ++i) expected[16 + 8 + i] = src[i];
  EXPECT_EQ(out, expected);

  // Without black border the surroundings stay.
  CVideoConverter d(c);
  d.SetBlackBorder(false);
  Bytes out2(48, 0x99);
  ASSERT_TRUE(d.Convert(src.data(), out2.data(), 0));
  Bytes expected2(48, 0x99);
  for (int i = 0; i < 8; ++i) expected2[24 + i] = src[i];
  EXPECT_EQ(out2, expected2);

  // BlackAll paints the whole target.
  c.BlackAll(out.data());
  EXPECT_EQ(out, Bytes(48, 0));
}

// Geometry is checked before anything is written, so a refused frame leaves the output as it was.
// The converter stays usable: once the settings fit, the same object converts.
TEST(VideoConverter, RefusesGeometryOutsideTheFrames) {
  CVideoConverter c;
  c.SetInputFormat(kColorRgb32, 4, 4);
  c.SetOutputFormat(kColorRgb32, 4, 4);
  c.SetInputX(2);  // crop 2 + 4 > 4
  Bytes src(64, 1);
  Bytes out(64, 0x33);
  EXPECT_FALSE(c.Convert(src.data(), out.data(), 0));
  EXPECT_EQ(out, Bytes(64, 0x33));
  c.SetInputX(0);
  c.SetOutputWidth(5);  // picture wider than the target
  EXPECT_FALSE(c.Convert(src.data(), out.data(), 0));
  c.SetOutputWidth(4);
  EXPECT_TRUE(c.Convert(src.data(), out.data(), 0));
  EXPECT_EQ(out, src);
  EXPECT_FALSE(CVideoConverter().Convert(src.data(), out.data(), 0));  // no formats
}

TEST(VideoConverter, MaskIsHonouredThroughTheBridge) {
  // RGB24 2 x 1 to YUY2 4 x 2 needs a bridge; the mask closes the right pixel.
  CVideoConverter c;
  c.SetInputFormat(kColorRgb24, 2, 1);
  c.SetOutputFormat(kColorYuy2, 4, 2);
  // One byte for each source pixel, where 0 closes it. Enlarged by two, the closed pixel covers
  // the right half of both output lines, which keeps its 0xEE.
  const uint8_t mask[2] = {1, 0};
  c.SetMask(mask);
  // Two 24-bit pixels take 6 bytes, and the last two pad the line to 8.
  Bytes src = {255, 255, 255, 255, 255, 255, 0, 0};  // white, white
  Bytes out(16, 0xEE);
  ASSERT_TRUE(c.Convert(src.data(), out.data(), 0));
  // Makes sure the two-stage path really ran; with a single scaler the test would say nothing
  // about the bridge.
  ASSERT_NE(c.GetSecondScaler(), nullptr);
  const Bytes line = {235, 128, 235, 128, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), line);
  EXPECT_EQ(Bytes(out.begin() + 8, out.end()), line);

  // The same without the mask writes every pixel.
  c.SetMask(nullptr);
  Bytes all(16, 0xEE);
  ASSERT_TRUE(c.Convert(src.data(), all.data(), 0));
  EXPECT_EQ(all, (Bytes{235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128}));
}

TEST(VideoConverter, ChannelLayoutsFromTheOtherFamilyThroughTheBridge) {
  // 2 x 1 into 4 x 2 crosses the family and grows: the bridge holds a plain
  // image and only the second scaler writes the chosen bytes of the output.
  const Bytes red_white = {0, 0, 255, 0, 255, 255, 255, 0};  // RGB32: Y 81, 235
  const Bytes black_white = {16, 128, 235, 128};             // YUY2: RGB 0 and 254
  const Bytes indexes = {0, 1, 0, 0, 0, 0, 0, 0};            // RGB8: palette 0 and 1
  // The 7s in each expected line are the starting content of the output: bytes the layout does not
  // select must keep it. In the unit 1 case green is 254 / 2 + 7 = 134 for the bright pixel and 0
  // + 7 = 7 for the black one.
  struct Case {
    EColorFormat in;
    int out;
    const Bytes* src;
    Bytes line;  // each of the two output lines
    EColorFormat bridge;
  } cases[] = {
      {kColorRgb32, 2000, &red_white, {7, 7, 81, 7, 7, 7, 81, 7, 7, 7, 235, 7, 7, 7, 235, 7}, kColorLuma},
      {kColorRgb32, 2003, &red_white, {81, 81, 7, 7, 81, 81, 7, 7, 235, 235, 7, 7, 235, 235, 7, 7}, kColorLuma},
      {kColorRgb32, 2021, &red_white, {7, 7, 81, 7, 7, 7, 81, 7, 7, 7, 235, 7, 7, 7, 235, 7}, kColorLuma},
      {kColorYuy2, 3004, &black_white, {7, 7, 0, 7, 7, 7, 0, 7, 7, 7, 254, 7, 7, 7, 254, 7}, kColorRgb32},
      // Unit 1 adds half the green to the green byte already in the output.
      {kColorYuy2, 3001, &black_white, {0, 7, 7, 7, 0, 7, 7, 7, 254, 134, 7, 7, 254, 134, 7, 7}, kColorRgb32},
      {kColorYuy2, 3025, &black_white, {7, 0, 0, 7, 7, 0, 0, 7, 7, 254, 254, 7, 7, 254, 254, 7}, kColorAbgr},
      {kColorRgb8, 3004, &indexes, {7, 7, 0, 7, 7, 7, 0, 7, 7, 7, 254, 7, 7, 7, 254, 7}, kColorRgb32},
  };
  for (const Case& k : cases) {
    CVideoConverter c;
    // Entries 0 and 1 are given the same black and 254 grey that the YUY2 source decodes to, so
    // both kinds of source expect the same output line for 3004.
    c.SetPalette(0, 0, 0, 0);
    c.SetPalette(254, 254, 254, 1);
    c.SetInputFormat(k.in, 2, 1);
    c.SetOutputFormat(static_cast<EColorFormat>(k.out), 4, 2);
    Bytes out(32, 7);
    ASSERT_TRUE(c.Convert(const_cast<uint8_t*>(k.src->data()), out.data(), 0)) << k.out;
    ASSERT_NE(c.GetSecondScaler(), nullptr) << k.out;
    // The bridge carries just what the output layout needs: luma for the 2000 codes, and RGB32 or
    // ABGR for the 3000 codes.
    EXPECT_EQ(c.GetFirstScaler()->GetOutputColor(), k.bridge) << k.out;
    // One source line is enlarged to two, so both output lines must be the same.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), k.line) << k.out;
    EXPECT_EQ(Bytes(out.begin() + 16, out.end()), k.line) << k.out;
  }
}

TEST(VideoConverter, CopiesSettingsButNotThePipeline) {
  CVideoConverter c;
  Plan(c, kColorI420, 16, 16, kColorRgb24, 8, 8);
  c.SetImageFlip(kImageFlipVertical);
  c.SetPalette(1, 2, 3, 4);
  ASSERT_NE(c.GetFirstScaler(), nullptr);
  CVideoConverter d(c);
  EXPECT_EQ(d.GetFirstScaler(), nullptr);
  EXPECT_EQ(d.GetInputColor(), kColorI420);
  EXPECT_EQ(d.GetTargetWidth(), 8);
  EXPECT_EQ(d.GetImageFlip(), kImageFlipVertical);
  CVideoConverter e;
  // The assigned converter gets a pipeline first, so the null scaler afterwards shows that
  // assignment dropped it.
  Plan(e, kColorRgb24, 4, 4, kColorRgb24, 4, 4);
  e = c;
  EXPECT_EQ(e.GetFirstScaler(), nullptr);
  EXPECT_EQ(e.GetOriginalWidth(), 16);
}

TEST(VideoConverter, PaletteReachesThePaletteScaler) {
  CVideoConverter c;
  // The index is the last argument, after red, green and blue.
  c.SetPalette(255, 255, 255, 7);
  c.SetInputFormat(kColorRgb8, 2, 1);
  c.SetOutputFormat(kColorYuy2, 2, 1);
  // Zeroed, so the second pixel uses entry 0 without being set.
  Bytes src(CVideoConverter::GetBufferSize(kColorRgb8, 2, 1), 0);
  src[0] = 7;
  Bytes out(4, 0);
  ASSERT_TRUE(c.Convert(src.data(), out.data(), 0));
  // Entry 7 is white; entry 0 was never set and stays black.
  EXPECT_EQ(out, (Bytes{235, 128, 16, 128}));
}

}  // namespace

namespace {

// UYVY is YUY2 with the bytes of each word swapped, on the whole-row path
// (same size, 24- and 32-bit sources) as on its odd-width tail.
TEST(VideoConverter, UyvyIsYuy2WithEachWordSwapped) {
  for (EColorFormat in : {kColorRgb24, kColorRgb32}) {
    // The widths cover a long row, a short even one and an odd one, whose last pixel has no
    // partner to share chroma with.
    for (uint16_t w : {uint16_t(640), uint16_t(38), uint16_t(37)}) {
      SCOPED_TRACE(testing::Message() << in << " " << w);
      const uint16_t h = 6;
      // Four bytes a pixel cover both source formats, including the padding of 24-bit lines: 37 *
      // 3 = 111 rounds to 112, well under 148.
      Bytes src(static_cast<size_t>(w) * h * 4 + 64);
      // The i / 7 term shifts the pattern as it goes, so neighbouring pixels differ and a
      // misplaced word shows up.
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + i / 7);
      CVideoConverter yuy2, uyvy;
      yuy2.SetInputFormat(in, w, h);
      yuy2.SetOutputFormat(kColorYuy2, w, h);
      uyvy.SetInputFormat(in, w, h);
      uyvy.SetOutputFormat(kColorUyvy, w, h);
      Bytes a(yuy2.GetOutputBufferSize()), b(uyvy.GetOutputBufferSize());
      ASSERT_TRUE(yuy2.Convert(src.data(), a.data(), 0));
      ASSERT_TRUE(uyvy.Convert(src.data(), b.data(), 0));
      ASSERT_EQ(a.size(), b.size());
      // Walks the buffers in two-byte words, each holding one luma and one chroma byte; the
      // formats differ only in which comes first.
      for (size_t i = 0; i + 1 < a.size(); i += 2) {
        ASSERT_EQ(a[i], b[i + 1]) << i;
        ASSERT_EQ(a[i + 1], b[i]) << i;
      }
    }
  }
}

}  // namespace
