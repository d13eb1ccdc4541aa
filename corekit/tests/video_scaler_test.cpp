/*
 * Checks the scaler base class through a probe whose picture pass writes no pixels, so each
 * border, plane address and start corner can be compared byte by byte. A test sets source and
 * target, hands over the two buffers and calls Scale, which prepares the tables, paints the
 * borders of a new output buffer and runs the colour or the grey pass. Buffers are mostly
 * prefilled with 0xEE, so a surviving 0xEE marks a byte nobody wrote. Target size must be set
 * before picture position and size, because setting it resets them. The last test swaps the probe
 * for a real RGB scaler to see pixels arrive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "corekit/video/RgbScalers.h"
#include "corekit/video/VideoScaler.h"

namespace {

EColorFormat F(int code) { return static_cast<EColorFormat>(code); }

// A scaler whose picture pass only counts.
class CProbeScaler : public CVideoScaler {
 public:
  // Both overrides leave the output alone, so any byte that changes during Scale was written by
  // the border code.
  void ColorScaleSelf() override { ++colour; }
  void GreyScaleScaleSelf() override { ++grey; }
  int colour = 0;
  int grey = 0;
  using CVideoScaler::GetOutputPictureTopLine;
};

// Sets the frame only, with no crop. The crop then covers the whole frame, which is why a later
// SetInputX(1) alone pushes it over the edge.
void Source(CVideoScaler& s, int code, uint16_t w, uint16_t h) {
  s.SetInputColor(F(code));
  s.SetOriginalWidth(w);
  s.SetOriginalHeight(h);
}

// Also makes the picture fill the target, since the size setters reset output position and size.
// Call it before SetOutputX, SetOutputY, SetOutputWidth or SetOutputHeight, or their values are
// lost.
void Target(CVideoScaler& s, int code, uint16_t w, uint16_t h) {
  s.SetOutputColor(F(code));
  s.SetTargetWidth(w);
  s.SetTargetHeight(h);
}

TEST(VideoScaler, Defaults) {
  CProbeScaler s;
  EXPECT_TRUE(s.GetBlackBorder());
  EXPECT_FALSE(s.GetOutputTopDown());
  EXPECT_TRUE(s.GetInputTopDown());
  EXPECT_TRUE(s.GetColor());
  EXPECT_FALSE(s.IsInitialized());
  EXPECT_FALSE(s.IsBlacked());
  EXPECT_EQ(s.GetTargetWidth(), 0);
  EXPECT_EQ(s.GetGreyU(), 128);
}

TEST(VideoScaler, PlacementSetters) {
  CProbeScaler s;
  // Output X is rounded down to an even number, so 7 becomes 6. Y has no such check here.
  s.SetOutputX(7);
  EXPECT_EQ(s.GetOutputX(), 6);
  EXPECT_EQ(CVideoScaler::AdjustOutputX(7), 6);
  s.SetOutputColor(F(204));
  EXPECT_EQ(s.GetOutputX(), 6);
  s.SetOutputWidth(500);
  s.SetOutputX(70);
  // The target width replaces both values set just before: X goes from 70 to 0 and the width from
  // 500 to 640. The height setter below does the same to Y.
  s.SetTargetWidth(640);
  EXPECT_EQ(s.GetOutputX(), 0);
  EXPECT_EQ(s.GetOutputWidth(), 640);
  s.SetOutputY(9);
  s.SetTargetHeight(480);
  EXPECT_EQ(s.GetOutputY(), 0);
  EXPECT_EQ(s.GetOutputHeight(), 480);
}

TEST(VideoScaler, ProtocolInitialisesOnceAndPaintsEachNewBuffer) {
  std::vector<uint8_t> src(4 * 2 * 2, 0x55), a(4 * 4 * 4, 0xEE), b(4 * 4 * 4, 0xEE);
  CProbeScaler s;
  Source(s, 107, 2, 2);
  Target(s, 107, 4, 4);
  // A 2 x 2 picture in a 4 x 4 target leaves border beside it and on two whole lines, so both
  // kinds get painted.
  s.SetOutputWidth(2);
  s.SetOutputHeight(2);
  s.SetInputData(src.data());
  s.SetOutputData(a.data());
  s.Scale();
  EXPECT_TRUE(s.IsInitialized());
  EXPECT_TRUE(s.IsBlacked());
  EXPECT_EQ(s.colour, 1);
  // Bottom-up: the picture's stored lines are memory lines 2 and 3.
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[4 * 4 * 4 - 1], 0);
  EXPECT_EQ(a[2 * 16], 0xEE);  // the picture area is the pass's own
  s.SetOutputTopDown(true);    // stored only
  s.SetBlackBorder(true);
  s.SetFieldVideo(false);
  EXPECT_TRUE(s.IsInitialized());
  s.SetOutputData(a.data());  // same address: borders stay painted
  EXPECT_TRUE(s.IsBlacked());
  // Painted borders are remembered per buffer address. A new address clears only the claim that
  // they are painted, and the next Scale paints them there.
  s.SetOutputData(b.data());
  EXPECT_FALSE(s.IsBlacked());
  // From here Scale takes the grey pass, so the grey counter moves.
  s.SetColor(false);
  s.Scale();
  EXPECT_EQ(s.grey, 1);
  EXPECT_EQ(b[4 * 4 * 4 - 1], 0);  // top-down now: memory lines 0 and 1 hold the picture
  EXPECT_EQ(b[0], 0xEE);
  // Moving the crop makes the prepared tables stale, unlike the stored-only settings above.
  s.SetInputX(1);
  EXPECT_FALSE(s.IsInitialized());
  s.SetImageRotation(kImageRotationNone);  // unchanged
  s.Scale();
  s.SetImageFlip(kImageFlipVertical);
  EXPECT_FALSE(s.IsInitialized());
  EXPECT_FALSE(s.IsBlacked());
}

TEST(VideoScaler, ChannelOffsetsByLayout) {
  struct {
    int code;
    // Byte positions of each channel within a pixel or pixel pair; channels a layout lacks are
    // expected as 0. In 204 the bytes run Y, U, Y, V, giving 0, 1 and 3, while 205 swaps U and V.
    int r, g, b, y, u, v;
  } const out[] = {
      {103, 2, 1, 0, 0, 0, 0},  {104, 0, 1, 2, 0, 0, 0},  {105, 3, 2, 1, 0, 0, 0},  {106, 2, 1, 0, 0, 0, 0},
      {107, 2, 1, 0, 0, 0, 0},  {200, 0, 0, 0, 1, 2, 3},  {201, 0, 0, 0, 1, 0, 2},  {204, 0, 0, 0, 0, 1, 3},
      {205, 0, 0, 0, 0, 3, 1},  {3000, 2, 1, 0, 0, 0, 0}, {3025, 3, 2, 1, 0, 0, 0}, {3035, 2, 1, 0, 0, 0, 0},
      {2000, 0, 0, 0, 2, 0, 0}, {2011, 0, 0, 0, 1, 0, 0}, {2033, 0, 0, 0, 0, 0, 0}, {2020, 0, 0, 0, 3, 0, 0},
      {2021, 0, 0, 0, 2, 0, 0}, {2023, 0, 0, 0, 1, 0, 0},
  };
  // Deriving from the probe gives the test read access to the offset members, which no getter used
  // here returns.
  class CPeek : public CProbeScaler {
   public:
    int r() const { return mOutputRedOffset; }
    int g() const { return mOutputGreenOffset; }
    int b() const { return mOutputBlueOffset; }
    int y() const { return mOutputYOffset; }
    int u() const { return mOutputUOffset; }
    int v() const { return mOutputVOffset; }
    int ir() const { return mInputRedOffset; }
    int iy() const { return mInputYOffset; }
    int iv() const { return mInputVOffset; }
  };
  for (const auto& c : out) {
    // A fresh scaler per code keeps offsets of the previous layout from satisfying the next row.
    CPeek s;
    s.SetOutputColor(F(c.code));
    s.InitializeOutputOffset();
    EXPECT_EQ(s.r(), c.r) << c.code;
    EXPECT_EQ(s.g(), c.g) << c.code;
    EXPECT_EQ(s.b(), c.b) << c.code;
    EXPECT_EQ(s.y(), c.y) << c.code;
    EXPECT_EQ(s.u(), c.u) << c.code;
    EXPECT_EQ(s.v(), c.v) << c.code;
  }
  // Here one scaler is reused on purpose: the V offset 1 left by 205 must drop to 0 once 104 is
  // initialised.
  CPeek s;
  s.SetInputColor(F(205));
  s.InitializeInputOffset();
  EXPECT_EQ(s.iy(), 0);
  EXPECT_EQ(s.iv(), 1);
  s.SetInputColor(F(104));
  s.InitializeInputOffset();  // zeroes the YUV offsets first
  EXPECT_EQ(s.iv(), 0);
  EXPECT_EQ(s.ir(), 0);
  s.SetInputColor(F(3004));  // output-only codes have no input offsets
  s.InitializeInputOffset();
  EXPECT_EQ(s.ir(), 0);
}

// U and V are taken to have equal geometry, so each chroma value is read through only one of the
// two: width and line size from U, height and bytes per pixel from V.
struct SDestGeometry {
  int code;
  // Lines are padded to a multiple of 4 bytes: ten 3-byte pixels take 30 bytes, so code 103
  // expects 32.
  int bpp, line;       // at image width 10
  // Chroma sizes follow the subsampling, rounding down: 210 halves both directions to 3 x 2, and
  // 209 quarters them, so 6 / 4 gives 1.
  int yw, yh, uw, uh;  // for a 6 x 4 picture
  // The step between neighbouring samples and the line length, per plane. In 204 luma repeats
  // every 2 bytes and chroma every 4. RGB codes have no planes, yet the getters still answer, with
  // 4 and 20.
  int ybps, ubps, yl, ul;
};

TEST(VideoScaler, DestinationPlaneGeometry) {
  const SDestGeometry cases[] = {
      {101, 2, 20, 6, 4, 3, 4, 4, 4, 20, 20},
      {103, 3, 32, 6, 4, 3, 4, 4, 4, 20, 20},
      {107, 4, 40, 6, 4, 3, 4, 4, 4, 20, 20},
      {200, 4, 40, 6, 4, 6, 4, 4, 4, 40, 40},
      {204, 4, 20, 6, 4, 3, 4, 2, 4, 20, 20},
      {210, 4, 20, 6, 4, 3, 2, 1, 1, 10, 5},
      {208, 4, 40, 6, 4, 3, 2, 1, 1, 10, 5},
      {209, 4, 40, 6, 4, 1, 1, 1, 1, 10, 2},
      {1000, 4, 40, 6, 4, 0, 0, 1, 0, 10, 0},
      {2013, 4, 40, 6, 4, 6, 4, 4, 4, 40, 40},
      // The decade-3 anaglyph codes write into 24-bit images: 3-byte pixels, padded lines.
      {2031, 3, 32, 6, 4, 6, 4, 3, 3, 32, 32},
      {3034, 3, 32, 6, 4, 3, 4, 4, 4, 20, 20},
      {3014, 4, 40, 6, 4, 3, 4, 4, 4, 20, 20},
      {100, 1, 10, 6, 4, 3, 4, 4, 4, 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CProbeScaler s;
    Target(s, c.code, 8, 4);
    // The image is wider than the 8-pixel target and the 6-pixel picture, so the table shows that
    // line sizes come from the image width and plane widths from the picture.
    s.SetOutputImageWidth(10);
    s.SetOutputWidth(6);
    EXPECT_EQ(s.GetOutputBytePerPixel(), c.bpp);
    EXPECT_EQ(s.GetOutputLineSize(), c.line);
    EXPECT_EQ(s.GetOutputYWidth(), c.yw);
    EXPECT_EQ(s.GetOutputYHeight(), c.yh);
    EXPECT_EQ(s.GetOutputUWidth(), c.uw);
    EXPECT_EQ(s.GetOutputVHeight(), c.uh);
    EXPECT_EQ(s.GetOutputYBytePerPixel(), c.ybps);
    EXPECT_EQ(s.GetOutputVBytePerPixel(), c.ubps);
    EXPECT_EQ(s.GetOutputYLineSize(), c.yl);
    EXPECT_EQ(s.GetOutputULineSize(), c.ul);
  }
}

TEST(VideoScaler, DestinationPlaneStarts) {
  std::vector<uint8_t> out(64 * 64 * 4);
  uint8_t* d = out.data();
  struct {
    int code;
    ptrdiff_t y, u, v, uLine1, vLine1;
  } const cases[] = {
      // Target 16 x 8, picture at 4, 2.
      {204, 32 * 2 + 8, 32 * 2 + 8, 32 * 2 + 8, 32, 32},
      {210, 16 * 2 + 4, 128 + 8 * 1 + 2, 160 + 8 + 2, 128 + 8, 160 + 8},
      {207, 16 * 2 + 4, 128 + 8 * 1 + 2, 160 + 8 + 2, 128 + 8, 160 + 8},
      {208, 16 * 2 + 4, 160 + 8 + 2, 128 + 8 + 2, 160 + 8, 128 + 8},
      {209, 16 * 2 + 4, 136 + 4 * 0 + 1, 128 + 0 + 1, 136 + 4, 128 + 4},
      {1000, 16 * 2 + 4, -1, -1, 0, 0},
      {200, 64 * 2 + 16, 64 * 2 + 16, 64 * 2 + 16, 64, 64},
      {2030, 48 * 2 + 12, 48 * 2 + 12, 48 * 2 + 12, 48, 48},
      {2013, 64 * 2 + 16, 64 * 2 + 16, 64 * 2 + 16, 64, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CProbeScaler s;
    Target(s, c.code, 16, 8);
    s.SetOutputX(4);
    s.SetOutputY(2);
    // Output direction stays at its bottom-up default, yet the expected plane starts count lines
    // from the beginning of the buffer.
    s.SetOutputData(d);
    EXPECT_EQ(s.GetOutputYDataStart() - d, c.y);
    if (c.u >= 0) {
      EXPECT_EQ(s.GetOutputUDataStart() - d, c.u);
      EXPECT_EQ(s.GetOutputVDataStart() - d, c.v);
    } else {
      EXPECT_EQ(s.GetOutputUDataStart(), nullptr);
    }
    // For code 1000 the picture's U start is null, but the line getters still return an address,
    // the buffer start itself.
    EXPECT_EQ(s.GetOutputULine(1) - d, c.uLine1);
    EXPECT_EQ(s.GetOutputVLine(1) - d, c.vLine1);
    EXPECT_EQ(s.GetOutputYLine(3) - d, 3 * s.GetOutputYLineSize());
  }

  // In an image taller and wider than the target the chroma planes follow
  // the image's luma plane: I420 16 x 8 in 20 x 10.
  CProbeScaler s;
  // The image has 20 * 10 = 200 luma bytes and chroma planes of 10 * 5 = 50, so U begins at 200
  // and V at 250. Offsets computed from the 16 x 8 target would land inside the luma.
  Target(s, 210, 16, 8);
  s.SetOutputImageWidth(20);
  s.SetOutputImageHeight(10);
  s.SetOutputX(4);
  s.SetOutputY(2);
  s.SetOutputData(d);
  EXPECT_EQ(s.GetOutputYDataStart() - d, 20 * 2 + 4);
  EXPECT_EQ(s.GetOutputUDataStart() - d, 200 + 10 * 1 + 2);
  EXPECT_EQ(s.GetOutputVDataStart() - d, 250 + 10 * 1 + 2);
  EXPECT_EQ(s.GetOutputVLine(4) - d, 250 + 40);
}

TEST(VideoScaler, BottomUpDestinationPlacesThePictureFromTheEnd) {
  std::vector<uint8_t> out(960 * 240);
  CProbeScaler s;
  Target(s, 103, 320, 240);
  s.SetOutputY(30);
  s.SetOutputHeight(180);
  s.SetOutputX(10);
  s.SetOutputData(out.data());
  EXPECT_EQ(s.GetOutputDataStart() - out.data(), 960 * 30 + 30);
  s.SetOutputY(10);
  EXPECT_EQ(s.GetOutputDataStart() - out.data(), 960 * 50 + 30);
  s.SetOutputTopDown(true);
  EXPECT_EQ(s.GetOutputDataStart() - out.data(), 960 * 10 + 30);
  // GetOutputLine counts memory lines from the buffer start and ignores the picture's position: 2
  // * 960 = 1920.
  EXPECT_EQ(s.GetOutputLine(2) - out.data(), 1920);
}

// ---------------------------------------------------------------------------
// Start corner

class CCornerScaler : public CProbeScaler {
 public:
  // A processing area of w x h one-byte samples in lines of `line` bytes.
  uint8_t* Corner(uint16_t w, uint16_t h, int16_t line, bool inTopDown, bool outTopDown, EImageFlip flip,
                  EImageRotation rotation) {
    // Direction, flip and rotation must be set before TransformMap, which turns them into signs
    // and order of the two gaps.
    SetInputTopDown(inTopDown);
    SetOutputTopDown(outTopDown);
    SetImageFlip(flip);
    SetImageRotation(rotation);
    // Starts from empty maps, so that gaps negated or swapped by an earlier call on the same
    // scaler cannot leak into this one.
    x = CResizeMap();
    y = CResizeMap();
    SetupMap(x, 1, w, 1);
    SetupMap(y, line, h, 1);
    TransformMap(x, y);
    // Must follow the transform: an axis with a negative gap starts at its last sample. With gap
    // -10 over 3 lines the start moves by 20 bytes.
    return CalculateDataStart(base, x, y);
  }
  uint8_t base[256] = {};
  CResizeMap x, y;
};

TEST(VideoScaler, StartCornerOfEveryOrientation) {
  // 4 x 3 samples in lines of 10 bytes: TL 0, TR 3, BL 20, BR 23.
  struct {
    bool inTopDown, outTopDown;
    EImageFlip flip;
    EImageRotation rotation;
    // Expected distance from base. Horizontal flip with a left turn: the flip makes the x gap -1,
    // the turn then moves 10 to x and the negated -1 to y, so both are positive and the corner is
    // 0.
    ptrdiff_t corner;
  } const cases[] = {
      {true, true, kImageFlipNone, kImageRotationNone, 0},
      {false, true, kImageFlipNone, kImageRotationNone, 20},  // last stored line first
      {true, true, kImageFlipNone, kImageRotationLeft, 3},    // last pixel of the first line
      {true, true, kImageFlipNone, kImageRotationRight, 20},
      {true, true, kImageFlipNone, kImageRotation180, 23},  // last pixel of the last line
      {true, true, kImageFlipHorizontal, kImageRotationNone, 3},
      {true, true, kImageFlipVertical, kImageRotationNone, 20},
      {false, true, kImageFlipVertical, kImageRotationNone, 0},  // the two negations cancel
      {true, false, kImageFlipNone, kImageRotationNone, 20},
      {false, false, kImageFlipNone, kImageRotationNone, 0},
      {true, true, kImageFlipHorizontal, kImageRotationLeft, 0},  // the flip comes first
      {true, true, kImageFlipVertical, kImageRotationLeft, 23},
      {false, false, kImageFlipHorizontal, kImageRotation180, 20},
  };
  for (const auto& c : cases) {
    CCornerScaler s;
    EXPECT_EQ(s.Corner(4, 3, 10, c.inTopDown, c.outTopDown, c.flip, c.rotation) - s.base, c.corner)
        << c.inTopDown << c.outTopDown << " flip " << c.flip << " turn " << c.rotation;
  }
}

TEST(VideoScaler, TransformNegatesAndSwapsGaps) {
  CCornerScaler s;
  // A left turn walks down the stored lines for x and backwards through the pixels for y, so the
  // lengths 4 and 3 trade places along with the gaps.
  s.Corner(4, 3, 10, true, true, kImageFlipNone, kImageRotationLeft);
  EXPECT_EQ(s.x.GetGap(), 10);
  EXPECT_EQ(s.y.GetGap(), -1);
  EXPECT_EQ(s.x.GetInputLength(), 3);
  EXPECT_EQ(s.y.GetInputLength(), 4);
  s.Corner(4, 3, 10, true, true, kImageFlipNone, kImageRotationRight);
  EXPECT_EQ(s.x.GetGap(), -10);
  EXPECT_EQ(s.y.GetGap(), 1);
  // Bottom-up input negates the line gap and the horizontal flip the pixel gap; the half turn
  // negates both again, which restores 1 and 10.
  s.Corner(4, 3, 10, false, true, kImageFlipHorizontal, kImageRotation180);
  EXPECT_EQ(s.x.GetGap(), 1);
  EXPECT_EQ(s.y.GetGap(), 10);
  EXPECT_TRUE(s.x.IsBuilt());
  EXPECT_TRUE(s.y.IsBuilt());
}

TEST(VideoScaler, FlipLineExchangesTwoBytes) {
  uint8_t a[2] = {1, 2}, b[2] = {3, 4};
  CVideoScaler::FlipLine(a, b);
  EXPECT_EQ(a[0], 3);
  EXPECT_EQ(a[1], 4);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 2);
}

// ---------------------------------------------------------------------------
// Borders

struct SBorderCase {
  int code;
  uint16_t w, h;                  // target, also the image
  // Its size also sets the buffer size, so trailing 0xEE entries prove that line padding and spare
  // bytes stay unwritten. Rows made only of 0xEE are codes for which nothing is painted. Luma
  // black is 22 in the planar codes 209 and 210, but 16 in the packed ones and in 1000.
  std::vector<uint8_t> expected;  // the whole buffer after BlackAll over 0xEE
};

TEST(VideoScaler, BlackAllInEveryLayout) {
  const uint8_t E = 0xEE;
  const SBorderCase cases[] = {
      {101, 3, 1, {0, 0, 0, 0, 0, 0}},
      {103, 3, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, E, E, E, 0, 0, 0, 0, 0, 0, 0, 0, 0, E, E, E}},
      {107, 2, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {200, 2, 1, {0, 16, 128, 128, 0, 16, 128, 128}},
      {204, 2, 1, {16, 128, 16, 128}},
      {201, 2, 1, {128, 16, 128, 16}},
      {205, 4, 1, {16, 128, 16, 128, 16, 128, 16, 128}},
      // Odd width: the half pair at the end stays inside the line.
      {204, 3, 1, {16, 128, 16, 128, 16, 128}},
      {201, 3, 1, {128, 16, 128, 16, 128, 16}},
      {1000, 3, 1, {16, 16, 16}},
      // 4 x 2 I420: 8 luma bytes 22, then 2 + 2 chroma bytes 128.
      {210, 4, 2, {22, 22, 22, 22, 22, 22, 22, 22, 128, 128, 128, 128}},
      // 4 x 4 YVU9: 16 luma, 1 + 1 chroma (and the buffer's 2 spare bytes untouched).
      {209, 4, 4, {22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 128, 128, E, E}},
      {2031, 2, 1, {0, 0, 0, 0, 0, 0, E, E}},
      {2032, 1, 2, {0, 0, 0, E, 0, 0, 0, E}},
      {2012, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
      {100, 2, 1, {E, E}},
      {3004, 1, 1, {E, E, E, E}},
      {202, 1, 1, {E, E, E, E}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.w << "x" << c.h);
    std::vector<uint8_t> out(c.expected.size(), E);
    CProbeScaler s;
    Target(s, c.code, c.w, c.h);
    s.SetOutputData(out.data());
    s.BlackAll();
    EXPECT_EQ(out, c.expected);
  }
}

TEST(VideoScaler, BlackRectOnI420) {
  const int w = 320, h = 240;
  std::vector<uint8_t> out(w * h * 3 / 2, 0xEE);
  CProbeScaler s;
  Target(s, 210, w, h);
  s.SetOutputData(out.data());
  // Thirty luma lines cover 15 chroma lines of 160 bytes, so each chroma plane changes in its
  // first 2400 bytes only.
  s.BlackRect(0, 0, 320, 30);
  for (int i = 0; i < w * h; ++i) ASSERT_EQ(out[i], i < 320 * 30 ? 22 : 0xEE) << i;
  for (int plane = 0; plane < 2; ++plane) {
    const uint8_t* p = out.data() + w * h + plane * (w * h / 4);
    for (int i = 0; i < w * h / 4; ++i) ASSERT_EQ(p[i], i < 160 * 15 ? 128 : 0xEE) << plane << " " << i;
  }
  // With the border switch off, BlackRect and BlackAll both leave the buffer as it was.
  s.SetBlackBorder(false);
  std::fill(out.begin(), out.end(), 0xEE);
  s.BlackRect(0, 0, 320, 30);
  s.BlackAll();
  for (uint8_t b : out) ASSERT_EQ(b, 0xEE);
}

TEST(VideoScaler, BordersAroundAPicture) {
  // RGB32 target 5 x 4, picture 2 x 2 at 2, 1 (top-down).
  std::vector<uint8_t> out(5 * 4 * 4, 0xEE);
  CProbeScaler s;
  Source(s, 107, 2, 2);
  Target(s, 107, 5, 4);
  s.SetOutputTopDown(true);
  s.SetOutputX(2);
  s.SetOutputY(1);
  s.SetOutputWidth(2);
  s.SetOutputHeight(2);
  std::vector<uint8_t> src(16);
  s.SetInputData(src.data());
  s.SetOutputData(out.data());
  s.Scale();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool picture = y >= 1 && y < 3 && x >= 2 && x < 4;
      for (int k = 0; k < 4; ++k) ASSERT_EQ(out[(y * 5 + x) * 4 + k], picture ? 0xEE : 0) << x << "," << y;
    }
}

TEST(VideoScaler, BottomUpBordersFollowThePicture) {
  // RGB24 bottom-up, target 2 x 5, picture 2 x 2 at output Y 1: stored at memory
  // lines 2 and 3 (5 - 1 - 2); lines 0, 1 and 4 are border.
  std::vector<uint8_t> out(8 * 5, 0xEE);
  CProbeScaler s;
  Source(s, 103, 2, 2);
  Target(s, 103, 2, 5);
  s.SetOutputY(1);
  s.SetOutputHeight(2);
  // The border code and the picture pass must agree on this line, or the bands would cover the
  // picture.
  EXPECT_EQ(s.GetOutputPictureTopLine(), 2);
  std::vector<uint8_t> src(16);
  s.SetInputData(src.data());
  s.SetOutputData(out.data());
  s.Scale();
  for (int line = 0; line < 5; ++line) {
    const bool picture = line == 2 || line == 3;
    for (int k = 0; k < 6; ++k) ASSERT_EQ(out[line * 8 + k], picture ? 0xEE : 0) << line;
    EXPECT_EQ(out[line * 8 + 6], 0xEE);  // line padding is no pixel
  }
}

TEST(VideoScaler, PackedBorderNextToAnOddPicture) {
  // YUY2 target 6 x 1 with a 3-pixel picture at 0: the border starts inside
  // pixel pair 1 and writes the luma of pixel 3, the shared chroma and pair 2.
  std::vector<uint8_t> out(12, 0xEE);
  CProbeScaler s;
  Target(s, 204, 6, 1);
  s.SetOutputWidth(3);
  s.SetOutputData(out.data());
  // Black paints the bands around the picture without Scale and without any input having been set.
  s.Black();
  // Byte 4 is the luma of picture pixel 2 and survives, although its chroma in bytes 5 and 7 is
  // overwritten with that of the border.
  const std::vector<uint8_t> want = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 128, 16, 128, 16, 128, 16, 128};
  EXPECT_EQ(out, want);
}

TEST(VideoScaler, PlanarBorderCoversSharedChroma) {
  // I420 target 6 x 2 with a 3-pixel picture: chroma column 1 is shared and
  // painted, column 2 belongs to the border.
  std::vector<uint8_t> out(6 * 2 * 3 / 2, 0xEE);
  CProbeScaler s;
  Target(s, 210, 6, 2);
  s.SetOutputWidth(3);
  s.SetOutputData(out.data());
  s.Black();
  // Two luma lines of 6 come first, then one line of 3 U bytes and one of 3 V bytes. Only chroma
  // column 0 belongs wholly to the picture.
  const std::vector<uint8_t> want = {0xEE, 0xEE, 0xEE, 22,   22,  22,  0xEE, 0xEE, 0xEE,
                                     22,   22,   22,   0xEE, 128, 128, 0xEE, 128,  128};
  EXPECT_EQ(out, want);
}

TEST(VideoScaler, BordersStayInsideTheImage) {
  // A picture wider than the target must not paint a band of "negative" width.
  std::vector<uint8_t> out(4 * 4 * 2, 0xEE);
  CProbeScaler s;
  Target(s, 107, 4, 2);
  // The band to the right would be 4 - 6 = -2 pixels wide; it must be dropped, not wrapped to a
  // huge count.
  s.SetOutputWidth(6);
  s.SetOutputData(out.data());
  s.Black();
  s.BlackRect(2, 1, 100, 100);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(out[i], (i >= 24) ? 0 : 0xEE) << i;
}

// ---------------------------------------------------------------------------
// Mask

TEST(VideoScaler, MaskSuppressesBordersAndPicksPixels) {
  std::vector<uint8_t> out(4 * 4 * 2, 0xEE);
  CProbeScaler s;
  Source(s, 107, 2, 2);
  Target(s, 107, 4, 2);
  s.SetOutputWidth(2);
  // One byte per picture pixel, two per line, with nonzero meaning drawn: pixels (0, 0) and (1,
  // 1).
  const uint8_t mask[4] = {1, 0, 0, 1};
  EXPECT_TRUE(s.GetMask(0, 0));  // no mask yet
  s.SetMask(mask);
  std::vector<uint8_t> src(16);
  s.SetInputData(src.data());
  s.SetOutputData(out.data());
  // With a mask set, Scale paints no borders, so whatever the buffer already holds stays visible
  // around the picture.
  s.Scale();
  for (uint8_t b : out) ASSERT_EQ(b, 0xEE);
  EXPECT_TRUE(s.GetMask(0, 0));
  EXPECT_FALSE(s.GetMask(1, 0));
  EXPECT_FALSE(s.GetMask(0, 1));
  EXPECT_TRUE(s.GetMask(1, 1));
  s.SetFlip(true);
  // Rebuilds the tables directly, so the flip reaches the mask lookup without another Scale.
  s.Initialize();
  EXPECT_FALSE(s.GetMask(0, 0));  // line 0 reads mask line 1
  EXPECT_TRUE(s.GetMask(1, 0));
  s.BlackAll();  // with or without a mask
  for (int i = 0; i < 32; ++i) ASSERT_EQ(out[i], 0);
}

TEST(VideoScaler, BadGeometryWritesNoPicture) {
  std::vector<uint8_t> src(16), out(64);
  CProbeScaler s;
  Source(s, 107, 2, 2);
  Target(s, 107, 4, 4);
  // The crop is still 2 wide, so 1 + 2 exceeds the frame width 2. Narrowing it to 1 below makes it
  // fit again.
  s.SetInputX(1);  // the crop leaves the frame
  s.SetInputData(src.data());
  s.SetOutputData(out.data());
  s.Scale();
  // The check happens during Scale: bad geometry skips the picture pass instead of failing, and
  // the next Scale after a correction runs normally.
  EXPECT_FALSE(s.IsGeometryValid());
  EXPECT_EQ(s.colour, 0);
  s.SetInputWidth(1);
  s.Scale();
  EXPECT_TRUE(s.IsGeometryValid());
  EXPECT_EQ(s.colour, 1);
  // The picture is still 4 lines high, so 1 + 4 exceeds the 4-line image.
  s.SetOutputY(1);  // the picture leaves the image
  s.Scale();
  EXPECT_FALSE(s.IsGeometryValid());
}

TEST(VideoScaler, CopiesStartWithoutTables) {
  CRgbVideoScaler s;
  Source(s, 107, 2, 2);
  Target(s, 107, 2, 2);
  std::vector<uint8_t> src(16, 1), out(16);
  s.SetInputData(src.data());
  s.SetOutputData(out.data());
  s.Scale();
  // A copy takes over settings and buffer pointers but not the tables or the painted state, so it
  // prepares itself on its first Scale. It shares the caller's pixel buffers, which must outlive
  // it.
  CRgbVideoScaler t(s);
  EXPECT_FALSE(t.IsInitialized());
  EXPECT_FALSE(t.IsBlacked());
  EXPECT_EQ(t.GetTargetWidth(), 2);
  EXPECT_EQ(t.GetOutputData(), out.data());
  CRgbVideoScaler u;
  u = s;
  EXPECT_FALSE(u.IsInitialized());
  EXPECT_EQ(u.GetOriginalWidth(), 2);
  // Clearing the shared output first proves that the 1 found afterwards was written by the
  // assigned scaler, using the input pointer it copied.
  std::fill(out.begin(), out.end(), 0);
  u.Scale();
  EXPECT_EQ(out[0], 1);
}

}  // namespace
