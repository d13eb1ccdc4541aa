/*
 * Runs in-place picture filters over tiny frames whose results can be worked out by hand and
 * compares whole buffers, so a stray write to chroma or padding fails as well. A pixel test builds
 * a frame, describes its format, size and address to the processor, runs it once and reads the
 * same memory back. Decision tables and the noise rule are also tested directly, without a frame.
 * The effects keep prepared state between calls, so several tests depend on the order of setters
 * and Initialize.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "corekit/video/NoiseReducer.h"
#include "corekit/video/VideoEffect.h"
#include "corekit/video/VideoOverlay.h"
#include "corekit/video/VideoScaler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The frame bytes in a heap block of exactly their size.
struct Frame {
  // The block has no spare bytes, so a filter that reads or writes past the last pixel leaves the
  // allocation, where a memory checker can notice it. The processors get the raw pointer, so the
  // Frame has to outlive their run.
  explicit Frame(const Bytes& b) : size(b.size()), data(std::make_unique<uint8_t[]>(b.size())) {
    std::copy(b.begin(), b.end(), data.get());
  }
  Bytes bytes() const { return Bytes(data.get(), data.get() + size); }
  size_t size;
  std::unique_ptr<uint8_t[]> data;
};

// Leaves crop and stride at their defaults. Tests that need others set them after this call and
// before the processor runs.
void Describe(CVideoProcessor& p, EColorFormat color, uint16_t width, uint16_t height, uint8_t* data) {
  p.SetInputColor(color);
  p.SetOriginalWidth(width);
  p.SetOriginalHeight(height);
  p.SetInputData(data);
}

}  // namespace

// Both tables are indexed by a pixel and its right neighbour, and their limits are lopsided: with
// sensitivity s, a difference from -s + 1 up to s counts as flat. For sculpture at 16, 100 - 84 =
// 16 is still flat (192) while 100 - 116 = -16 is already an edge (239).
TEST(VideoEffect, DecisionTables) {
  CSculptureVideoEffect sculpture;
  sculpture.Initialize();
  EXPECT_EQ(sculpture.GetDecision(100, 84), 192);
  EXPECT_EQ(sculpture.GetDecision(100, 83), 16);
  EXPECT_EQ(sculpture.GetDecision(100, 116), 239);
  EXPECT_EQ(sculpture.GetDecision(100, 115), 192);
  EXPECT_EQ(sculpture.GetDecision(0, 0), 192);
  EXPECT_EQ(sculpture.GetDecision(255, 0), 16);

  CSketchVideoEffect sketch;
  // These values are read before Initialize, so they have to come from construction and not from
  // the table build.
  EXPECT_EQ(sketch.GetLow(), 16);
  EXPECT_EQ(sketch.GetHigh(), 16);
  EXPECT_EQ(sketch.GetMiddle(), 239);
  EXPECT_EQ(sketch.GetSensitivity(), 12);
  sketch.Initialize();
  // Sketch gives both edge directions the same value, 16. With sensitivity 12, the differences 13
  // and -12 are edges, while 12 and -11 are flat and give 239.
  EXPECT_EQ(sketch.GetDecision(100, 87), 16);
  EXPECT_EQ(sketch.GetDecision(100, 112), 16);
  EXPECT_EQ(sketch.GetDecision(100, 88), 239);
  EXPECT_EQ(sketch.GetDecision(100, 111), 239);
}

// The table is built from the sensitivity that holds when preparation really runs. The pair 100,
// 90 tells the two tables apart: its difference of 10 is flat at 16 but an edge at 4.
TEST(VideoEffect, SensitivityReachesTheTableAtTheNextInitialisation) {
  CSculptureVideoEffect e;
  e.Initialize();
  e.SetSensitivity(4);
  e.Initialize();  // still initialised: the old table stays
  EXPECT_EQ(e.GetDecision(100, 90), 192);
  e.SetInputColor(kColorYuy2);  // a changed setting drops the preparation
  EXPECT_FALSE(e.IsInitialized());
  e.Initialize();
  EXPECT_EQ(e.GetDecision(100, 90), 16);
  EXPECT_EQ(e.GetDecision(100, 96), 192);
  EXPECT_EQ(e.GetDecision(100, 104), 239);

  e.SetInputColor(kColorYuy2);  // unchanged: stays initialised
  EXPECT_TRUE(e.IsInitialized());
}

// For the luma layouts the line size is width times step, so 5 pixels give 20, 10 or 5 bytes. No
// input data is set: Apply has to work out the layout even without a frame.
TEST(VideoEffect, LumaLayouts) {
  const struct {
    int color;
    uint8_t offset, step;
    int16_t line;
  } cases[] = {
      {200, 1, 4, 20}, {201, 1, 2, 10}, {204, 0, 2, 10}, {205, 0, 2, 10}, {207, 0, 1, 5}, {208, 0, 1, 5},
      {209, 0, 1, 5},  {210, 0, 1, 5},  {1000, 0, 1, 5}, {107, 0, 4, 10},  // not a luma layout: offset left as it was, step 4
  };
  for (const auto& c : cases) {
    // A fresh effect for each case, because a format without luma keeps the offset it finds and
    // would otherwise show the one from the case before.
    CGreyScaleVideoEffect e;
    e.SetInputColor(static_cast<EColorFormat>(c.color));
    e.SetOriginalWidth(5);
    e.SetOriginalHeight(2);
    e.Apply();
    EXPECT_EQ(e.GetLumaOffset(), c.offset) << c.color;
    EXPECT_EQ(e.GetLumaStep(), c.step) << c.color;
    EXPECT_EQ(e.GetLumaLineSize(), c.line) << c.color;
  }
}

TEST(VideoEffect, SculptureRewritesLumaLeftToRight) {
  // YUY2 3 × 2: lines of 6 bytes Y0 U Y1 V Y2 U.
  Frame f({100, 1, 83, 2, 200, 3, /**/ 50, 4, 50, 5, 10, 6});
  CSculptureVideoEffect e;
  Describe(e, kColorYuy2, 3, 2, f.data.get());
  e.Apply();
  EXPECT_EQ(f.bytes(), (Bytes{16, 1, 239, 2, 200, 3, /**/ 192, 4, 16, 5, 10, 6}));
}

// The luma differences are 13, -1, 38 in the first line and -12, 1, 111 in the second, so just the
// middle one of each line is flat. The chroma planes follow the luma directly and would show a
// walk that runs too far.
TEST(VideoEffect, SketchOnPlanarLuma) {
  // I420 4 × 2: 8 luma bytes, then 2 U and 2 V bytes.
  Frame f({100, 87, 88, 50, /**/ 100, 112, 111, 0, /**/ 1, 2, /**/ 3, 4});
  CSketchVideoEffect e;
  Describe(e, kColorI420, 4, 2, f.data.get());
  e.Apply();
  EXPECT_EQ(f.bytes(), (Bytes{16, 239, 16, 50, /**/ 16, 239, 16, 0, /**/ 1, 2, /**/ 3, 4}));
}

// The chroma and filler bytes differ from the luma, so a wrong offset or step changes other bytes
// than the expected ones.
TEST(VideoEffect, SculptureFindsTheLumaByte) {
  const struct {
    int color;
    uint16_t width;
    Bytes in, out;
  } cases[] = {
      // UYVY: U Y0 V Y1.
      {201, 2, {128, 100, 128, 83}, {128, 16, 128, 83}},
      // AYUV: x Y U V per pixel.
      {200, 2, {7, 100, 8, 9, 7, 116, 8, 9}, {7, 239, 8, 9, 7, 116, 8, 9}},
      // Luma only.
      {1000, 3, {100, 100, 0}, {192, 16, 0}},
      // RGB frames have no luma bytes and are left alone: RGB24 5 × 1 in a
      // 16-byte line, RGB555 3 × 1, RGB32 2 × 1, palette 3 × 1.
      {103, 5, Bytes(16, 200), Bytes(16, 200)},
      {101, 3, Bytes(6, 9), Bytes(6, 9)},
      {107, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {100, 3, {1, 90, 3}, {1, 90, 3}},
  };
  for (const auto& c : cases) {
    Frame f(c.in);
    CSculptureVideoEffect e;
    Describe(e, static_cast<EColorFormat>(c.color), c.width, 1, f.data.get());
    e.Apply();
    EXPECT_EQ(f.bytes(), c.out) << c.color;
  }
}

// If the padding zero were taken as a neighbour, the third pixel would see a difference of 100 and
// become 16. It has to stay 100, and the second line has to start at byte 4.
TEST(VideoEffect, SculptureFollowsTheStride) {
  // Luma only, 3 × 2 in lines of 4: the padding byte is no neighbour.
  Frame f({100, 100, 100, 0, /**/ 100, 100, 100, 0});
  CSculptureVideoEffect e;
  Describe(e, kColorLuma, 3, 2, f.data.get());
  e.SetInputImageWidth(4);
  e.Apply();
  EXPECT_EQ(f.bytes(), (Bytes{192, 192, 100, 0, /**/ 192, 192, 100, 0}));
}

TEST(VideoEffect, SepiaSetsTheGreyChromaOfTheScaler) {
  // The override only makes the abstract scaler constructible; no picture is scaled here.
  struct TestScaler : CVideoScaler {
    void ColorScaleSelf() override {}
  } scaler;
  CSepiaVideoEffect sepia;
  // The null call has no assertion of its own: it only has to return, leaving the effect usable
  // for the real scaler.
  sepia.SetupVideoScaler(nullptr);
  sepia.SetupVideoScaler(&scaler);
  EXPECT_EQ(scaler.GetGreyU(), 115);
  EXPECT_EQ(scaler.GetGreyV(), 151);
}

// The copy is never initialised here, so its answers must come from the table it took over.
// Sensitivity 40 differs from the default, and the differences 39 and 41 lie on either side of it.
TEST(VideoEffect, CopiesTakeTheTable) {
  CSculptureVideoEffect e;
  e.SetSensitivity(40);
  e.Initialize();
  CSculptureVideoEffect copy(e);
  EXPECT_TRUE(copy.IsInitialized());
  EXPECT_EQ(copy.GetSensitivity(), 40);
  EXPECT_EQ(copy.GetDecision(100, 61), 192);
  EXPECT_EQ(copy.GetDecision(100, 59), 16);
}

// Every field gets a different value, so a getter or a copy that mixes up two of them fails.
TEST(VideoOverlay, StoresItsDescription) {
  CVideoOverlay o;
  EXPECT_EQ(o.GetOverlayColor(), kColorNone);
  EXPECT_EQ(o.GetOverlayWidth(), 0);
  EXPECT_EQ(o.GetOverlayData(), nullptr);
  uint8_t image[4] = {};
  o.SetOverlayColor(kColorRgb32);
  o.SetOverlayWidth(32);
  o.SetOverlayHeight(16);
  o.SetOverlayImageWidth(40);
  o.SetOverlayImageHeight(20);
  o.SetTransperantR(1);
  o.SetTransperantG(2);
  o.SetTransperantB(3);
  o.SetOverlayData(image);
  CVideoOverlay copy(o);
  EXPECT_EQ(copy.GetOverlayColor(), kColorRgb32);
  EXPECT_EQ(copy.GetOverlayWidth(), 32);
  EXPECT_EQ(copy.GetOverlayHeight(), 16);
  EXPECT_EQ(copy.GetOverlayImageWidth(), 40);
  EXPECT_EQ(copy.GetOverlayImageHeight(), 20);
  EXPECT_EQ(copy.GetTransperantR(), 1);
  EXPECT_EQ(copy.GetTransperantG(), 2);
  EXPECT_EQ(copy.GetTransperantB(), 3);
  // The copy points at the same image. The pixels are not duplicated, so the caller's buffer has
  // to outlive both overlays.
  EXPECT_EQ(copy.GetOverlayData(), image);
  EXPECT_FALSE(copy.IsInitialized());
}

// A value is replaced by the mean of its four neighbours only when it differs from every one of
// them by more than 16. So 200 amid 183s becomes 183, but a single 184, at distance 16, keeps it.
// The row of 255s sums to 1020, which needs more than eight bits before the shift.
TEST(NoiseReducer, SpikeRule) {
  const struct {
    uint8_t v, l, r, u, d, out;
  } cases[] = {
      {200, 100, 110, 120, 130, 115}, {200, 190, 110, 120, 130, 200}, {200, 183, 183, 183, 183, 183},
      {200, 184, 183, 183, 183, 200}, {10, 30, 40, 50, 60, 45},       {10, 26, 40, 50, 60, 10},
      {10, 27, 27, 27, 27, 27},       {0, 255, 255, 255, 255, 255},   {100, 100, 100, 100, 100, 100},
  };
  for (const auto& c : cases) {
    // ProcessData changes its first argument in place, so it works on a copy and the table entry
    // stays available for the failure message.
    uint8_t v = c.v;
    CNoiceReducer::ProcessData(v, c.l, c.r, c.u, c.d);
    EXPECT_EQ(v, c.out) << int(c.v) << " " << int(c.l);
  }
}

// Border pixels lack a full set of neighbours and are skipped, although the zeros on the edges
// differ by 200 from the pixels beside them.
TEST(NoiseReducer, ThreeByThreeChangesOnlyTheCentre) {
  Frame f({200, 0, 200, /**/ 0, 200, 0, /**/ 200, 0, 200});
  CNoiceReducer n;
  Describe(n, kColorLuma, 3, 3, f.data.get());
  n.Process();
  EXPECT_EQ(f.bytes(), (Bytes{200, 0, 200, /**/ 0, 0, 0, /**/ 200, 0, 200}));
}

// The filter runs in place, so its order shows in the result: with the unfiltered 200 on its left,
// the 100 would have a neighbour sum of 230 instead of 62.
TEST(NoiseReducer, UsesAlreadyFilteredLeftAndUpperNeighbours) {
  // Centre line 10, 200, 100, 10: the 200 becomes (10+100+10+10)>>2 = 32,
  // then the 100 sees 32 on its left: (32+10+10+10)>>2 = 15.
  Frame f({10, 10, 10, 10, /**/ 10, 200, 100, 10, /**/ 10, 10, 10, 10});
  CNoiceReducer n;
  Describe(n, kColorLuma, 4, 3, f.data.get());
  n.Process();
  EXPECT_EQ(f.bytes(), (Bytes{10, 10, 10, 10, /**/ 10, 32, 15, 10, /**/ 10, 10, 10, 10}));
}

TEST(NoiseReducer, WorksInsideTheCrop) {
  // 5 × 4 luma with spikes everywhere; the crop 1, 1, 3 × 3 filters only (2, 2).
  Bytes in(20, 0);
  // With an odd width, every second byte makes a chessboard: each 255 has only zeros beside it,
  // and any that was filtered would turn to 0. Those at (1, 1) and (3, 1) are inside the frame but
  // on the border of the crop, so they have to survive.
  for (size_t i = 0; i < in.size(); i += 2) in[i] = 255;
  in[2 * 5 + 2] = 250;
  Frame f(in);
  CNoiceReducer n;
  Describe(n, kColorLuma, 5, 4, f.data.get());
  n.SetInputX(1);
  n.SetInputY(1);
  n.SetInputWidth(3);
  n.SetInputHeight(3);
  n.Process();
  Bytes out = in;
  out[2 * 5 + 2] = 0;
  EXPECT_EQ(f.bytes(), out);
}

// The luma spikes lie next to chroma bytes of very different value, so a walk that took adjacent
// bytes as neighbours would not reach the expected luma.
TEST(NoiseReducer, PackedLumaLeavesChromaAlone) {
  // YUY2 4 × 3 (lines Y0 U Y1 V Y2 U Y3 V): chroma bytes 255, luma 100 with
  // a spike of 200 at (1, 1).
  const Bytes line = {100, 255, 100, 255, 100, 255, 100, 255};
  Bytes in;
  for (int i = 0; i < 3; ++i) in.insert(in.end(), line.begin(), line.end());
  in[8 + 2] = 200;
  Frame f(in);
  CNoiceReducer n;
  Describe(n, kColorYuy2, 4, 3, f.data.get());
  n.Process();
  Bytes out = in;
  out[8 + 2] = 100;
  EXPECT_EQ(f.bytes(), out);

  // UYVY 4 × 3 (U Y0 V Y1 ...): the luma is the second byte.
  Bytes u(24, 0);
  for (size_t i = 1; i < u.size(); i += 2) u[i] = 50;
  u[8 + 3] = 5;  // Y1 of line 1
  Frame g(u);
  CNoiceReducer m;
  Describe(m, kColorUyvy, 4, 3, g.data.get());
  m.Process();
  Bytes uo = u;
  uo[8 + 3] = 50;
  EXPECT_EQ(g.bytes(), uo);
}

// In both frames the centre stands out by 255 and would be flattened by a filter that ran over the
// whole frame, so unchanged bytes show that the frame was skipped.
TEST(NoiseReducer, LeavesFramesItCannotWalk) {
  const Bytes rgb(36, 0);
  Bytes spiky = rgb;
  spiky[12 + 4] = 255;
  Frame f(spiky);
  CNoiceReducer n;
  Describe(n, kColorRgb32, 3, 3, f.data.get());
  n.Process();
  EXPECT_EQ(f.bytes(), spiky);

  // A crop reaching past the frame is not walked.
  Bytes luma(9, 0);
  luma[4] = 255;
  Frame g(luma);
  CNoiceReducer m;
  Describe(m, kColorLuma, 3, 3, g.data.get());
  m.SetInputX(1);
  // Columns 1 to 3 are asked for, but the frame ends at column 2.
  m.SetInputWidth(3);
  m.Process();
  EXPECT_EQ(g.bytes(), luma);
}
