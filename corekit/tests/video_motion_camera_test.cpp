/*
 * Follows movement in a picture from detection to an automatic zoom. The detector samples each
 * frame into a half-size thumbnail, compares it with the one before and reports the box of the
 * changes in source pixels. The velocity class eases the edges of a lens towards a goal, a little
 * per call. The converter joins the two and crops its scaler to the lens while it holds a recent
 * motion record. All three carry state from frame to frame, so the order of calls in a test is
 * part of what it checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "corekit/video/MotionCamera.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame of luma-only bytes, W × H, in a heap block of exactly that size.
struct LumaFrame {
  // The size is widened before the multiplication, so the product is computed as size_t.
  LumaFrame(uint16_t w, uint16_t h, uint8_t v = 0) : width(w), bytes(size_t(w) * h, v) {}
  void Set(uint16_t x, uint16_t y, uint8_t v) { bytes[size_t(y) * width + x] = v; }
  void Fill(uint16_t x0, uint16_t y0, uint16_t w, uint16_t h, uint8_t v) {
    for (uint16_t y = y0; y < y0 + h; ++y)
      for (uint16_t x = x0; x < x0 + w; ++x) Set(x, y, v);
  }
  uint16_t width;
  Bytes bytes;
};

// Runs one frame through the detector from a tight heap copy.
void Feed(CMotionDetector& d, const Bytes& frame) {
  // The copy is freed on return, so the detector's pointer is cleared after Scale. What the next
  // comparison needs has to be in the detector's own thumbnail by then.
  auto copy = std::make_unique<uint8_t[]>(frame.size());
  std::copy(frame.begin(), frame.end(), copy.get());
  d.SetInputData(copy.get());
  d.Scale();
  d.SetInputData(nullptr);
}

void Describe(CMotionDetector& d, EColorFormat color, uint16_t w, uint16_t h) {
  d.SetInputColor(color);
  d.SetOriginalWidth(w);
  d.SetOriginalHeight(h);
}

struct Rect {
  uint16_t left, top, width, height;
  bool operator==(const Rect&) const = default;
};

// GetMotionRect fills four references in the order left, top, width, height; gathering them in a
// Rect lets a test compare them at once.
Rect MotionRect(const CMotionDetector& d) {
  Rect r{};
  d.GetMotionRect(r.left, r.top, r.width, r.height);
  return r;
}

}  // namespace

// RGB formats are sampled at their green byte, the others at luma. The line size is 20 pixels
// times the step, as in 20 * 3 = 60 for format 103.
TEST(MotionDetector, SamplingByFormat) {
  const struct {
    int color;
    uint8_t offset;
    uint16_t step;
    int16_t line;
  } cases[] = {
      {103, 1, 3, 60}, {104, 1, 4, 80}, {105, 2, 4, 80},  {106, 1, 4, 80}, {107, 1, 4, 80},
      {201, 1, 2, 40}, {204, 0, 2, 40}, {205, 0, 2, 40},  {208, 0, 1, 20}, {210, 0, 1, 20},
      {207, 0, 1, 20}, {200, 1, 4, 80}, {1000, 0, 1, 20}, {101, 0, 0, 0},  // no luma or green byte: nothing is sampled
  };
  for (const auto& c : cases) {
    CMotionDetector d;
    Describe(d, static_cast<EColorFormat>(c.color), 20, 10);
    // Four bytes per pixel is the widest layout in the table, so one size is enough for all of the
    // cases.
    Bytes frame(20 * 10 * 4, 0);
    Feed(d, frame);
    EXPECT_EQ(d.GetLumaOffset(), c.offset) << c.color;
    EXPECT_EQ(d.GetLumaStep(), c.step) << c.color;
    EXPECT_EQ(d.GetLumaLineSize(), c.line) << c.color;
  }
}

TEST(MotionDetector, ThumbnailIsHalfSize) {
  CMotionDetector d;
  Describe(d, kColorLuma, 21, 15);
  LumaFrame f(21, 15);
  for (uint16_t y = 0; y < 15; ++y)
    for (uint16_t x = 0; x < 21; ++x) f.Set(x, y, static_cast<uint8_t>(y * 21 + x));
  Feed(d, f.bytes);
  EXPECT_EQ(d.GetTargetWidth(), 10);
  EXPECT_EQ(d.GetTargetHeight(), 7);
  ASSERT_NE(d.GetThumbnail(), nullptr);
  // Sample (x, y) is source pixel (2x, 2y).
  EXPECT_EQ(d.GetThumbnail()[0], 0);
  EXPECT_EQ(d.GetThumbnail()[1], 2);
  EXPECT_EQ(d.GetThumbnail()[10], 42);
  EXPECT_EQ(d.GetThumbnail()[6 * 10 + 9], static_cast<uint8_t>(12 * 21 + 18));
  EXPECT_EQ(d.GetLastMotion(), 0);
}

// The first frame has nothing to be compared with. The counter stays 0 until motion is seen, is 1
// on the frame that moves and grows by one with each still frame after it. A changed sample covers
// two source pixels each way, so (5, 6) becomes the box 10, 12, 2 × 2.
TEST(MotionDetector, ReportsTheBoxOfTheChangeAndCountsFramesSince) {
  CMotionDetector d;
  Describe(d, kColorLuma, 24, 24);  // thumbnail 12 × 12, detection at 4 .. 7
  LumaFrame still(24, 24, 100);
  Feed(d, still.bytes);
  Feed(d, still.bytes);
  EXPECT_EQ(d.GetLastMotion(), 0);  // nothing seen yet
  LumaFrame moved = still;
  moved.Set(10, 12, 160);  // thumbnail sample (5, 6)
  Feed(d, moved.bytes);
  EXPECT_TRUE(d.GetMotion());
  EXPECT_EQ(d.GetLastMotion(), 1);
  EXPECT_EQ(MotionRect(d), (Rect{10, 12, 2, 2}));
  Feed(d, moved.bytes);
  EXPECT_FALSE(d.GetMotion());
  EXPECT_EQ(d.GetLastMotion(), 2);
  Feed(d, moved.bytes);
  EXPECT_EQ(d.GetLastMotion(), 3);
  EXPECT_EQ(MotionRect(d), (Rect{10, 12, 2, 2}));  // the last box stays
}

TEST(MotionDetector, SensitivityIsTheSmallestChange) {
  // The default threshold is 60 and is itself enough, in either direction: 100 against 41 is not
  // motion, 40 against 100 is.
  for (const auto& [change, motion] : {std::pair{59, false}, std::pair{60, true}}) {
    CMotionDetector d;
    Describe(d, kColorLuma, 24, 24);
    LumaFrame f(24, 24, 100);
    Feed(d, f.bytes);
    f.Set(8, 8, static_cast<uint8_t>(100 + change));
    Feed(d, f.bytes);
    EXPECT_EQ(d.GetMotion(), motion) << change;
  }
  CMotionDetector d;
  EXPECT_FALSE(d.CompareForMotion(100, 41));
  EXPECT_TRUE(d.CompareForMotion(40, 100));
  d.SetSensitivity(5);
  EXPECT_TRUE(d.CompareForMotion(105, 100));
  EXPECT_FALSE(d.CompareForMotion(104, 100));
}

// Called without Scale, so the box simply gathers the calls. Both ends are inclusive and doubled:
// samples 10 to 20 give left 20 and width (20 - 10 + 1) * 2 = 22.
TEST(MotionDetector, BoxGrowsOverTheChangesOfOneFrame) {
  CMotionDetector d;
  d.DetectMotion(10, 5, 200, 0);
  d.DetectMotion(20, 9, 200, 0);
  d.DetectMotion(15, 7, 200, 200);  // no change
  EXPECT_EQ(d.GetLeft(), 10);
  EXPECT_EQ(d.GetRight(), 20);
  EXPECT_EQ(d.GetTop(), 5);
  EXPECT_EQ(d.GetBottom(), 9);
  EXPECT_EQ(MotionRect(d), (Rect{20, 10, 22, 10}));

  // Through frames: two changed pixels span the box.
  CMotionDetector f;
  Describe(f, kColorLuma, 40, 40);  // thumbnail 20 × 20, detection 4 .. 15
  LumaFrame a(40, 40, 0);
  Feed(f, a.bytes);
  a.Set(8, 30, 255);   // (4, 15)
  a.Set(30, 10, 255);  // (15, 5)
  Feed(f, a.bytes);
  EXPECT_EQ(MotionRect(f), (Rect{8, 10, 24, 22}));
  // Outside the detection band nothing counts.
  LumaFrame b(40, 40, 0);
  Feed(f, b.bytes);  // the two pixels vanish again: same box
  EXPECT_EQ(MotionRect(f), (Rect{8, 10, 24, 22}));
  // These fall on samples (1, 1) and (19, 19). Detection leaves out the outer four samples on each
  // side, so neither counts.
  b.Set(2, 2, 255);
  b.Set(38, 38, 255);
  Feed(f, b.bytes);
  EXPECT_FALSE(f.GetMotion());
}

TEST(MotionDetector, BottomUpFramesReportPictureCoordinates) {
  // RGB32 24 × 24 stored bottom-up: picture line 8 is memory line 15.
  Bytes frame(24 * 24 * 4, 0);
  CMotionDetector d;
  Describe(d, kColorRgb32, 24, 24);
  d.SetInputTopDown(false);
  Feed(d, frame);
  frame[(15 * 24 + 10) * 4 + 1] = 255;  // green byte of picture pixel (10, 8)
  Feed(d, frame);
  ASSERT_TRUE(d.GetMotion());
  EXPECT_EQ(MotionRect(d), (Rect{10, 8, 2, 2}));
}

// Each buffer holds just the bytes of its format, so sampling past the last line would leave the
// allocation. Every byte changes, so the box is the entire detection area.
TEST(MotionDetector, OddSizesStayInsideTheFrame) {
  // RGB24 25 × 19: lines of 76 bytes; the frame holds exactly 76 × 19.
  Bytes frame(76 * 19, 10);
  for (const bool topDown : {true, false}) {
    CMotionDetector d;
    Describe(d, kColorRgb24, 25, 19);
    d.SetInputTopDown(topDown);
    Feed(d, frame);
    Bytes changed = frame;
    for (auto& b : changed) b = 200;
    Feed(d, changed);
    EXPECT_TRUE(d.GetMotion());
    // Thumbnail 12 × 9: detection x 4 .. 7, y 4 .. 4.
    EXPECT_EQ(MotionRect(d), (Rect{8, 8, 8, 2}));
  }
  // I420 and YUY2 of odd sizes.
  for (const auto& [color, size] : {std::pair{kColorI420, 25 * 19 + 2 * 12 * 9}, std::pair{kColorYuy2, 50 * 19}}) {
    CMotionDetector d;
    Describe(d, color, 25, 19);
    Feed(d, Bytes(static_cast<size_t>(size), 0));
    Feed(d, Bytes(static_cast<size_t>(size), 255));
    EXPECT_TRUE(d.GetMotion()) << color;
  }
}

TEST(MotionDetector, ResetStartsOver) {
  CMotionDetector d;
  Describe(d, kColorLuma, 24, 24);
  LumaFrame f(24, 24, 0);
  Feed(d, f.bytes);
  f.Fill(8, 8, 4, 4, 255);
  Feed(d, f.bytes);
  ASSERT_EQ(d.GetLastMotion(), 1);
  d.Reset();
  EXPECT_EQ(d.GetLastMotion(), 0);
  EXPECT_EQ(d.GetThumbnail(), nullptr);
  // A cleared box has all its edges at 0, and since the ends are inclusive it reads as one sample,
  // 2 × 2 pixels, not as empty. GetLastMotion tells whether a box means anything.
  EXPECT_EQ(MotionRect(d), (Rect{0, 0, 2, 2}));
}

// A new original size opens the lens to the full picture, with right and bottom inclusive.
// Repeating the same size must not undo a zoom.
TEST(CameraVelocity, OriginalSizeOpensTheLens) {
  CCameraVelocity v;
  v.SetOriginalWidth(200);
  v.SetOriginalHeight(100);
  EXPECT_EQ(v.GetWidth(), 200);
  EXPECT_EQ(v.GetHeight(), 100);
  EXPECT_EQ(v.GetRight(), 199);
  EXPECT_EQ(v.GetBottom(), 99);
  v.SetWidth(50);
  v.SetOriginalWidth(200);  // unchanged size: the lens stays
  EXPECT_EQ(v.GetWidth(), 50);
}

// For the left edge with goal 64: (64 - 0 - 0) >> 5 = 2, then (64 - 2 - 16) >> 5 = 1 raises the
// speed to 3 and the edge to 5. The shift rounds down, so the right edge starts with -99 >> 5 =
// -4, not -3.
TEST(CameraVelocity, EdgesMoveWithDampedSpeed) {
  CCameraVelocity v;
  v.SetOriginalWidth(200);
  v.SetOriginalHeight(200);
  // Each step: v += (goal - edge - 8v) >> 5, edge += v.
  const struct {
    uint16_t l, r, t, b;
  } expected[] = {
      {2, 195, 0, 199},  // speeds 2, -4, 0, 0
      {5, 189, 0, 199},  // 3, -6
      {9, 181, 0, 199},  // 4, -8
  };
  for (const auto& e : expected) {
    // ZoomTo takes the goals in these variables and returns the lens edges in them, so they are
    // loaded again before each call.
    uint16_t l = 64, r = 100, t = 0, b = 199;
    v.ZoomTo(l, r, t, b);
    EXPECT_EQ(l, e.l);
    EXPECT_EQ(r, e.r);
    EXPECT_EQ(t, e.t);
    EXPECT_EQ(b, e.b);
    EXPECT_EQ(v.GetLeft(), e.l);
    EXPECT_EQ(v.GetRight(), e.r);
  }
  EXPECT_EQ(v.GetLeftSpeed(), 4);
  EXPECT_EQ(v.GetRightSpeed(), -8);
}

// The goals lie wholly on one side of the centre or in a corner. Whatever is asked, left stays
// below 100 and right at or above it, and top and bottom do the same around 75, so the lens can
// never turn inside out.
TEST(CameraVelocity, LensAlwaysHoldsTheCentreLines) {
  CCameraVelocity v;
  v.SetOriginalWidth(200);
  v.SetOriginalHeight(150);
  const struct { uint16_t l, r, t, b; } goals[] = {{150, 160, 140, 149}, {0, 10, 0, 5}, {199, 199, 149, 149}};
  for (const auto& g : goals) {
    // One object runs through all the goals, so the lens meets each new one with the position and
    // speed left by the last. 300 steps let it press against its limits.
    for (int i = 0; i < 300; ++i) {
      uint16_t l = g.l, r = g.r, t = g.t, b = g.b;
      v.ZoomTo(l, r, t, b);
      ASSERT_LT(l, 100);
      ASSERT_GE(r, 100);
      ASSERT_LE(r, 199);
      ASSERT_LT(t, 75);
      ASSERT_GE(b, 75);
      ASSERT_LE(b, 149);
    }
  }
  uint16_t l = 0, r = 0, t = 0, b = 0;
  for (int i = 0; i < 300; ++i) {
    l = 150, r = 160, t = 140, b = 149;
    v.ZoomTo(l, r, t, b);
  }
  EXPECT_EQ(l, 99);  // as far as the centre lines allow
  EXPECT_EQ(t, 74);
}

// ---------------------------------------------------------------------------

namespace {

// RGB32 64 × 48 frames, all black but for an optional white block.
Bytes Rgb32Frame(int bx = -1, int by = -1, int bw = 0, int bh = 0) {
  Bytes f(64 * 48 * 4, 0);
  for (int y = by; y >= 0 && y < by + bh; ++y)
    for (int x = bx; x < bx + bw; ++x)
      for (int c = 0; c < 3; ++c) f[(size_t(y) * 64 + x) * 4 + c] = 255;
  return f;
}

struct Crop {
  uint16_t x, y, w, h;
  bool operator==(const Crop&) const = default;
};

// Gives an all-zero crop when there is no scaler, so a comparison fails instead of following a
// null pointer.
Crop ScalerCrop(const CVideoConverter& c) {
  const CVideoScaler* s = c.GetFirstScaler();
  if (!s) return {};
  return {s->GetInputX(), s->GetInputY(), s->GetInputWidth(), s->GetInputHeight()};
}

Crop ScalerPlacement(const CVideoConverter& c) {
  const CVideoScaler* s = c.GetFirstScaler();
  if (!s) return {};
  return {s->GetOutputX(), s->GetOutputY(), s->GetOutputWidth(), s->GetOutputHeight()};
}

// An RGB32 64 × 48 converter and the frames fed to it.
class MotionConverter : public ::testing::Test {
 protected:
  void SetUp() override {
    c.SetInputFormat(kColorRgb32, 64, 48);
    c.SetOutputFormat(kColorRgb32, 64, 48);
  }
  // Two black frames, then the block appears.
  void BlackThenBlock(double t0 = 0.0) {
    ASSERT_TRUE(c.Convert(black.data(), out.data(), t0));
    ASSERT_TRUE(c.Convert(black.data(), out.data(), t0 + 0.04));
    EXPECT_EQ(c.GetMotionRecordCount(), 0u);
    ASSERT_TRUE(c.Convert(block.data(), out.data(), t0 + 0.08));
  }
  CMotionVideoConverter c;
  Bytes out = Bytes(64 * 48 * 4, 7);
  Bytes black = Rgb32Frame();
  Bytes block = Rgb32Frame(20, 16, 8, 8);
};

}  // namespace

TEST(MotionVideoConverter, Settings) {
  CMotionVideoConverter c;
  EXPECT_EQ(c.GetSensitivity(), 5);
  EXPECT_DOUBLE_EQ(c.GetMotionDuration(), 1.0);
  c.SetSensitivity(9);
  EXPECT_EQ(c.GetSensitivity(), 9);
  // 0.1 is refused and the old duration stays; 0.2 is accepted.
  c.SetMotionDuration(0.1);
  EXPECT_DOUBLE_EQ(c.GetMotionDuration(), 1.0);
  c.SetMotionDuration(0.2);
  EXPECT_DOUBLE_EQ(c.GetMotionDuration(), 0.2);
}

// Without motion the whole source is used. A 16:9 picture 64 wide is 36 high, which leaves (48 -
// 36) / 2 = 6 lines above and below.
TEST_F(MotionConverter, StillSourceKeepsThePlacementOfTheScalingMode) {
  c.SetInputAspectRatio(16.0 / 9.0);  // letterbox into 4:3
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(c.Convert(black.data(), out.data(), i * 0.04));
  EXPECT_EQ(c.GetMotionRecordCount(), 0u);
  EXPECT_EQ(ScalerCrop(c), (Crop{0, 0, 64, 48}));
  EXPECT_EQ(ScalerPlacement(c), (Crop{0, 6, 64, 36}));
}

// The goal is the block's inclusive right and bottom edges, 27 and 23. The right edge moves by (27
// - 63) >> 5 = -2 to 61, then its speed becomes -3 and it reaches 58; the bottom goes from 47 to
// 46 and 44.
TEST_F(MotionConverter, CropFollowsTheMotion) {
  // The block appears: box 20, 16, 8 × 8; the lens moves to 0, 0 .. 61, 46.
  BlackThenBlock();
  EXPECT_EQ(c.GetSecondScaler(), nullptr);
  EXPECT_EQ(c.GetMotionRecordCount(), 1u);
  EXPECT_EQ(c.GetVelocity().GetLeft(), 0);
  EXPECT_EQ(c.GetVelocity().GetRight(), 61);
  EXPECT_EQ(c.GetVelocity().GetBottom(), 46);
  // The lens is 62 wide, the crop 63: 47 lines at 4:3 need 62.67 columns. One frame later 45 lines
  // need exactly 60.
  EXPECT_EQ(ScalerCrop(c), (Crop{0, 0, 63, 47}));
  EXPECT_EQ(ScalerPlacement(c), (Crop{0, 0, 64, 48}));

  // It stays: no new record, the lens keeps closing in (0, 0 .. 58, 44).
  ASSERT_TRUE(c.Convert(block.data(), out.data(), 0.12));
  EXPECT_EQ(c.GetMotionRecordCount(), 1u);
  EXPECT_EQ(c.GetVelocity().GetRight(), 58);
  EXPECT_EQ(c.GetVelocity().GetBottom(), 44);
  EXPECT_EQ(ScalerCrop(c), (Crop{0, 0, 60, 45}));

  // After the motion duration the record is dropped and the lens stays.
  ASSERT_TRUE(c.Convert(block.data(), out.data(), 1.2));
  EXPECT_EQ(c.GetMotionRecordCount(), 0u);
  EXPECT_EQ(ScalerCrop(c), (Crop{0, 0, 60, 45}));

  // The output is the cropped picture: pixel (63, 47) of the output is
  // source pixel (59, 44) (nearest sample, 60 × 45 onto 64 × 48). The
  // marked pixel changes too little to count as motion.
  Bytes probe = block;
  // Three different values also show that the colour bytes keep their order on the way through the
  // scaler.
  probe[(44 * 64 + 59) * 4 + 0] = 1;
  probe[(44 * 64 + 59) * 4 + 1] = 2;
  probe[(44 * 64 + 59) * 4 + 2] = 3;
  ASSERT_TRUE(c.Convert(probe.data(), out.data(), 1.24));
  EXPECT_EQ(out[(47 * 64 + 63) * 4 + 0], 1);
  EXPECT_EQ(out[(47 * 64 + 63) * 4 + 1], 2);
  EXPECT_EQ(out[(47 * 64 + 63) * 4 + 2], 3);
}

// Copies take the settings but not the motion history, so they start with no record to zoom to. A
// format change on the converter itself clears its records and its scaler too.
TEST_F(MotionConverter, ResetAndCopiesDropTheRecords) {
  BlackThenBlock();
  ASSERT_EQ(c.GetMotionRecordCount(), 1u);
  CMotionVideoConverter copy(c);
  EXPECT_EQ(copy.GetMotionRecordCount(), 0u);
  EXPECT_EQ(copy.GetSensitivity(), 5);
  CMotionVideoConverter assigned;
  assigned = c;
  EXPECT_EQ(assigned.GetMotionRecordCount(), 0u);
  c.SetInputColor(kColorRgb24);  // a resetting setter
  EXPECT_EQ(c.GetMotionRecordCount(), 0u);
  EXPECT_EQ(c.GetFirstScaler(), nullptr);
}
