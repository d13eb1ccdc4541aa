/*
 * Checks the geometry that CVideoProcessor derives from its setters, and the in-place line
 * rewriting of CFieldRemover. The processor tests set a format, an original size and a crop, then
 * compare the returned start pointers, as byte offsets from the frame, with numbers worked out by
 * hand. A changed original size drops the crop and the mask, so the tests set the size first. The
 * field remover tests pass a tiny frame to SetVideoFrame, call Process and compare the whole
 * buffer, which also shows which bytes were left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "corekit/video/FieldRemover.h"
#include "corekit/video/VideoProcessor.h"

namespace {

// Lets the tests name formats by number, including values such as 0 that the field remover does
// not handle.
EColorFormat F(int code) { return static_cast<EColorFormat>(code); }

// Counts the hook calls.
class CCountingProcessor : public CVideoProcessor {
 public:
  void ResetFlags() override { ++resets; }
  int resets = 0;
};

ptrdiff_t Offset(const uint8_t* p, const uint8_t* base) { return p - base; }

TEST(VideoProcessor, Defaults) {
  CVideoProcessor p;
  // 128 is the chroma value of zero colour difference, so these defaults mean neutral grey.
  EXPECT_EQ(p.GetGreyU(), 128);
  EXPECT_EQ(p.GetGreyV(), 128);
  EXPECT_TRUE(p.GetInputTopDown());
  EXPECT_TRUE(p.GetColor());
  EXPECT_FALSE(p.GetFlip());
  EXPECT_FALSE(p.HasMask());
  EXPECT_EQ(p.GetInputColor(), kColorNone);
}

TEST(VideoProcessor, OriginalSizeResetsCropAndMaskOnlyOnChange) {
  CCountingProcessor p;
  p.SetOriginalWidth(4);
  p.SetOriginalHeight(2);
  EXPECT_EQ(p.resets, 2);
  const uint8_t mask[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The mask holds one byte per pixel of the original picture, here 4 x 2 = 8, so both sizes must
  // be known before it is set.
  p.SetMask(mask);
  ASSERT_TRUE(p.HasMask());
  EXPECT_EQ(p.GetMaskData()[7], 8);
  p.SetInputX(1);
  p.SetInputWidth(2);
  p.SetOriginalWidth(4);  // unchanged: nothing happens
  EXPECT_TRUE(p.HasMask());
  EXPECT_EQ(p.GetInputX(), 1);
  EXPECT_EQ(p.GetInputWidth(), 2);
  EXPECT_EQ(p.resets, 4);
  // A real change discards the mask and widens the crop to the full new width, yet calls the hook
  // only once, from 4 to 5.
  p.SetOriginalWidth(6);
  EXPECT_FALSE(p.HasMask());
  EXPECT_EQ(p.GetInputX(), 0);
  EXPECT_EQ(p.GetInputWidth(), 6);
  EXPECT_EQ(p.resets, 5);
  p.SetInputColor(F(103));
  p.SetInputColor(F(103));
  p.SetFlip(true);
  p.SetInputTopDown(false);
  p.SetInputImageWidth(8);
  p.SetInputImageHeight(3);
  // Six setter calls since the last check add only five resets, because the second SetInputColor
  // repeats the value already set.
  EXPECT_EQ(p.resets, 10);
  p.SetColor(false);
  p.SetInputData(nullptr);
  // Neither the colour switch nor a new data pointer calls the hook.
  EXPECT_EQ(p.resets, 10);
  p.SetMask(nullptr);
  EXPECT_FALSE(p.HasMask());
}

TEST(VideoProcessor, CopiesOwnTheirMask) {
  CVideoProcessor p;
  p.SetOriginalWidth(2);
  p.SetOriginalHeight(2);
  uint8_t mask[4] = {1, 0, 1, 0};
  p.SetMask(mask);
  mask[0] = 9;  // the processor keeps its own copy
  // Covers both copy construction and assignment. Clearing the mask of p afterwards must leave q
  // and r with their own buffers, which is why their pointers have to differ.
  CVideoProcessor q(p);
  CVideoProcessor r;
  r = p;
  p.SetMask(nullptr);
  ASSERT_TRUE(q.HasMask());
  ASSERT_TRUE(r.HasMask());
  EXPECT_NE(q.GetMaskData(), r.GetMaskData());
  EXPECT_EQ(q.GetMaskData()[0], 1);
  EXPECT_EQ(r.GetMaskData()[2], 1);
  EXPECT_EQ(r.GetOriginalWidth(), 2);
}

TEST(VideoProcessor, RgbStartFollowsLineOrder) {
  std::vector<uint8_t> frame(192 * 48);
  CVideoProcessor p;
  p.SetInputColor(F(103));
  p.SetOriginalWidth(64);
  p.SetOriginalHeight(48);
  p.SetInputX(8);
  p.SetInputY(4);
  p.SetInputWidth(32);
  p.SetInputHeight(16);
  p.SetInputData(frame.data());
  // Lines take 64 * 3 = 192 bytes, so the crop starts at 4 * 192 + 8 * 3 = 792.
  EXPECT_EQ(Offset(p.GetInputRgbDataStart(), frame.data()), 792);
  p.SetInputTopDown(false);
  EXPECT_EQ(Offset(p.GetInputRgbDataStart(), frame.data()), 5400);
  EXPECT_EQ(p.GetInputLineSize(), 192);
  EXPECT_EQ(p.GetInputProcessingAreaLineSize(), 96);
}

// Plane geometry of every format, at 64 x 64 with crop origin 16, 16 and a
// stride of 80 pixels (the planar chroma planes still follow 64 x 64 luma bytes).
struct SPlanes {
  int code;
  int bpp;
  int ybpp, ubpp;
  int yline, uline;
  int uwidth, uheight;  // for a 32 x 32 crop
  // Byte offsets from the frame start. In packed layouts all three are equal, since the start
  // getters point at the sample group and not at the component's own byte within it.
  ptrdiff_t y, u, v;    // starts
};

TEST(VideoProcessor, PlaneGeometryOfEveryLayout) {
  const SPlanes cases[] = {
      // Packed 4:4:4: 4 bytes per sample, 4S per line.
      {200, 4, 4, 4, 320, 320, 32, 32, 320 * 16 + 64, 320 * 16 + 64, 320 * 16 + 64},
      // Packed 4:2:2: chroma of a pixel pair every 4 bytes.
      {201, 4, 2, 4, 160, 160, 16, 32, 160 * 16 + 32, 160 * 16 + 32, 160 * 16 + 32},
      {204, 4, 2, 4, 160, 160, 16, 32, 160 * 16 + 32, 160 * 16 + 32, 160 * 16 + 32},
      {205, 4, 2, 4, 160, 160, 16, 32, 160 * 16 + 32, 160 * 16 + 32, 160 * 16 + 32},
      // Planar 4:2:0: U after 64 x 64 luma, V a quarter plane later (YV12 swapped).
      {207, 4, 1, 1, 80, 40, 16, 16, 80 * 16 + 16, 4096 + 40 * 8 + 8, 5120 + 40 * 8 + 8},
      {210, 4, 1, 1, 80, 40, 16, 16, 80 * 16 + 16, 4096 + 40 * 8 + 8, 5120 + 40 * 8 + 8},
      {208, 4, 1, 1, 80, 40, 16, 16, 80 * 16 + 16, 5120 + 40 * 8 + 8, 4096 + 40 * 8 + 8},
      {209, 4, 1, 1, 80, 20, 8, 8, 80 * 16 + 16, 4352 + 20 * 4 + 4, 4096 + 20 * 4 + 4},
      // Other codes: 4 bytes per sample, 2S per line.
      {103, 3, 4, 4, 160, 160, 32, 32, 160 * 16 + 64, 160 * 16 + 64, 160 * 16 + 64},
      {202, 4, 4, 4, 160, 160, 32, 32, 160 * 16 + 64, 160 * 16 + 64, 160 * 16 + 64},
  };
  std::vector<uint8_t> frame(64 * 80 * 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CVideoProcessor p;
    p.SetInputColor(F(c.code));
    // The original size has to precede the crop, because changing it later would set the crop
    // back.
    p.SetOriginalWidth(64);
    p.SetOriginalHeight(64);
    p.SetInputImageWidth(80);
    p.SetInputX(16);
    p.SetInputY(16);
    p.SetInputWidth(32);
    p.SetInputHeight(32);
    p.SetInputData(frame.data());
    EXPECT_EQ(p.GetInputBytePerPixel(), c.bpp);
    EXPECT_EQ(p.GetInputYBytePerPixel(), c.ybpp);
    EXPECT_EQ(p.GetInputUBytePerPixel(), c.ubpp);
    EXPECT_EQ(p.GetInputVBytePerPixel(), c.ubpp);
    EXPECT_EQ(p.GetInputYLineSize(), c.yline);
    EXPECT_EQ(p.GetInputULineSize(), c.uline);
    EXPECT_EQ(p.GetInputVLineSize(), c.uline);
    EXPECT_EQ(p.GetInputYWidth(), 32);
    EXPECT_EQ(p.GetInputYHeight(), 32);
    EXPECT_EQ(p.GetInputUWidth(), c.uwidth);
    EXPECT_EQ(p.GetInputVHeight(), c.uheight);
    EXPECT_EQ(Offset(p.GetInputYDataStart(), frame.data()), c.y);
    EXPECT_EQ(Offset(p.GetInputUDataStart(), frame.data()), c.u);
    EXPECT_EQ(Offset(p.GetInputVDataStart(), frame.data()), c.v);
  }
}

TEST(VideoProcessor, WorkedPlanarStarts) {
  std::vector<uint8_t> frame(64 * 64 * 2);
  CVideoProcessor p;
  p.SetOriginalWidth(64);
  p.SetOriginalHeight(64);
  p.SetInputX(16);
  p.SetInputY(16);
  p.SetInputData(frame.data());
  p.SetInputColor(F(208));
  // Luma starts at 16 * 64 + 16 = 1040. Chroma lines are 32 bytes and the crop origin halves to 8,
  // 8, so each chroma start lies 8 * 32 + 8 = 264 bytes into its plane: 4096 + 264 = 4360 and 5120
  // + 264 = 5384.
  EXPECT_EQ(Offset(p.GetInputYDataStart(), frame.data()), 1040);
  EXPECT_EQ(Offset(p.GetInputVDataStart(), frame.data()), 4360);
  EXPECT_EQ(Offset(p.GetInputUDataStart(), frame.data()), 5384);
  for (int code : {207, 210}) {
    p.SetInputColor(F(code));
    EXPECT_EQ(Offset(p.GetInputUDataStart(), frame.data()), 4360);
    EXPECT_EQ(Offset(p.GetInputVDataStart(), frame.data()), 5384);
  }
  // With the crop at 0, 0 the starts are the plane bases: V follows the 4096 luma bytes, and U
  // comes 16 * 16 = 256 bytes later.
  p.SetInputColor(F(209));
  p.SetInputX(0);
  p.SetInputY(0);
  EXPECT_EQ(Offset(p.GetInputVDataStart(), frame.data()), 4096);
  EXPECT_EQ(Offset(p.GetInputUDataStart(), frame.data()), 4352);
}

TEST(VideoProcessor, LumaOnlyReadsTheGreyChroma) {
  uint8_t frame[12] = {};
  CVideoProcessor p;
  p.SetInputColor(kColorLuma);
  p.SetOriginalWidth(4);
  p.SetOriginalHeight(3);
  p.SetInputX(1);
  p.SetInputY(2);
  p.SetInputData(frame);
  EXPECT_EQ(Offset(p.GetInputYDataStart(), frame), 9);
  // Both chroma starts point at a byte holding 128. The zero pixel and line steps checked below
  // keep a reader on that byte, so it can walk chroma as in any other layout.
  EXPECT_EQ(*p.GetInputUDataStart(), 128);
  EXPECT_EQ(*p.GetInputVDataStart(), 128);
  EXPECT_EQ(p.GetInputUBytePerPixel(), 0);
  EXPECT_EQ(p.GetInputVBytePerPixel(), 0);
  EXPECT_EQ(p.GetInputULineSize(), 0);
  EXPECT_EQ(p.GetInputVLineSize(), 0);
  EXPECT_EQ(p.GetInputYBytePerPixel(), 1);
  EXPECT_EQ(p.GetInputYLineSize(), 4);
}

TEST(VideoProcessor, MaskStartIsTheCropOrigin) {
  CVideoProcessor p;
  p.SetOriginalWidth(5);
  p.SetOriginalHeight(3);
  uint8_t mask[15];
  for (int i = 0; i < 15; ++i) mask[i] = static_cast<uint8_t>(i);
  p.SetMask(mask);
  p.SetInputX(2);
  p.SetInputY(1);
  // Mask lines are as long as the original width, so the crop origin is at 1 * 5 + 2 = 7, and each
  // mask byte holds its own index.
  EXPECT_EQ(*p.GetMaskDataStart(), 7);
}

// ---------------------------------------------------------------------------
// Field remover

std::vector<uint8_t> Lines(int lineBytes, std::initializer_list<uint8_t> values) {
  // Builds a frame from one value per line, repeated over all bytes of that line.
  std::vector<uint8_t> v;
  for (uint8_t x : values) v.insert(v.end(), lineBytes, x);
  return v;
}

TEST(VideoFieldRemover, InterpolatesTheSecondField) {
  // RGB32, 1 pixel wide: one line is 4 bytes.
  auto frame = Lines(4, {10, 99, 21, 99});
  CFieldRemover r(true);
  r.SetVideoFrame(frame.data(), F(107), 1, 4, true);
  r.Process();
  EXPECT_EQ(frame, Lines(4, {10, 15, 21, 21}));  // 5 + 10 per byte; last copied

  auto five = Lines(4, {10, 99, 21, 99, 77});
  r.SetVideoFrame(five.data(), F(107), 1, 5, true);
  r.Process();
  EXPECT_EQ(five, Lines(4, {10, 15, 21, 48, 77}));  // 10 + 38; line 4 has no partner
}

TEST(VideoFieldRemover, WithoutInterpolationCopiesOneField) {
  auto keepSecond = Lines(2, {1, 2, 3, 4});
  CFieldRemover r(false);
  r.SetVideoFrame(keepSecond.data(), F(101), 1, 4, true);
  r.Process();
  EXPECT_EQ(keepSecond, Lines(2, {2, 2, 4, 4}));
  auto keepFirst = Lines(2, {1, 2, 3, 4});
  r.SetVideoFrame(keepFirst.data(), F(101), 1, 4, false);
  EXPECT_FALSE(r.GetKeepSecondField());
  r.Process();
  EXPECT_EQ(keepFirst, Lines(2, {1, 1, 3, 3}));
}

TEST(VideoFieldRemover, NegativeHeightWalksFromTheLastStoredLine) {
  // Stored lines 0..3; the pass starts at stored line 3.
  auto frame = Lines(4, {99, 40, 99, 20});
  CFieldRemover r(true);
  r.SetVideoFrame(frame.data(), F(106), 1, -4, false);
  EXPECT_TRUE(r.GetFlip());
  EXPECT_EQ(r.GetOriginalHeight(), 4);
  r.Process();
  // Walked from the end the lines read 20, 99, 40, 99. The second becomes 10 + 20 = 30, and the
  // fourth, with no line after it, copies the 40.
  EXPECT_EQ(frame, Lines(4, {40, 40, 30, 20}));
}

TEST(VideoFieldRemover, PlanarTouchesOnlyTheLumaPlane) {
  // I420 2 x 4: 8 luma bytes, then 1 + 1 chroma bytes... plus room.
  std::vector<uint8_t> frame = {10, 10, 99, 99, 30, 30, 99, 99, 7, 8, 9, 9};
  CFieldRemover r(true);
  r.SetVideoFrame(frame.data(), F(210), 2, 4, false);
  r.Process();
  const std::vector<uint8_t> want = {10, 10, 20, 20, 30, 30, 30, 30, 7, 8, 9, 9};
  EXPECT_EQ(frame, want);
}

TEST(VideoFieldRemover, AveragesBytesWhateverTheLayout) {
  // YUY2 2 x 3: 4 bytes a line.
  std::vector<uint8_t> frame = {0, 255, 7, 1, 9, 9, 9, 9, 255, 1, 9, 3};
  CFieldRemover r(true);
  r.SetVideoFrame(frame.data(), F(204), 2, 3, false);
  r.Process();
  // Each neighbour is halved before the sum, so 255 and 1 give 127 + 0 = 127 and 7 and 9 give 3 +
  // 4 = 7, one less than the true averages.
  const std::vector<uint8_t> want = {0, 255, 7, 1, 127, 127, 7, 1, 255, 1, 9, 3};
  EXPECT_EQ(frame, want);
}

TEST(VideoFieldRemover, UnknownLayoutsStayUntouched) {
  for (int code : {100, 209, 1000, 0}) {
    std::vector<uint8_t> frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const auto before = frame;
    CFieldRemover r(true);
    r.SetVideoFrame(frame.data(), F(code), 2, 4, false);
    r.Process();
    EXPECT_EQ(frame, before) << code;
  }
}

TEST(VideoFieldRemover, LineMapHelpers) {
  CFieldRemover r(false);
  CResizeMap m;
  m.SetInputLength(5);
  m.SetGap(12);
  uint8_t data[64];
  EXPECT_EQ(r.CalculateDataStart(data, m), data);
  r.FlipMap(m);
  EXPECT_EQ(m.GetGap(), 12);
  uint8_t frame[4] = {};
  r.SetVideoFrame(frame, F(107), 1, -1, false);
  // A height of -1 turns flipping on, so the start moves to the last of the 5 lines, 4 * 12 = 48
  // bytes in, and FlipMap negates the gap to walk back from there.
  EXPECT_EQ(r.CalculateDataStart(data, m), data + 48);
  r.FlipMap(m);
  EXPECT_EQ(m.GetGap(), -12);
}

}  // namespace
