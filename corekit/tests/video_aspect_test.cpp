// Aspect-ratio fitting and the automatic converter.
#include <gtest/gtest.h>

#include <vector>

#include "corekit/video/AspectRatioConverter.h"
#include "corekit/video/AutoVideoConverter.h"

namespace {

struct Rect {
  int left, top, width, height;
  bool operator==(const Rect&) const = default;
};

Rect Of(const CArea& a) { return {a.GetLeft(), a.GetTop(), a.GetWidth(), a.GetHeight()}; }

std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

TEST(AspectRatio, PanScanAndLetterBox) {
  struct Case {
    double a;
    int w, h;
    double t;
    int tw, th;
    bool rotate;
    Rect pan, letter;
  } cases[] = {
      // 16:9 into 4:3: crop 90 from each side; letterbox 320 x 180 at 30.
      {16.0 / 9, 720, 480, 4.0 / 3, 320, 240, false, {90, 0, 540, 480}, {0, 30, 320, 180}},
      // 4:3 into 16:9: pillars 480 wide at 80.
      {4.0 / 3, 640, 480, 16.0 / 9, 640, 360, false, {0, 60, 640, 360}, {80, 0, 480, 360}},
      {4.0 / 3, 640, 480, 4.0 / 3, 320, 240, false, {0, 0, 640, 480}, {0, 0, 320, 240}},
      // Turned: the source ratio meets the inverse of the target's.
      {4.0 / 3, 640, 480, 4.0 / 3, 240, 320, true, {140, 0, 360, 480}, {52, 0, 135, 320}},
  };
  for (const Case& k : cases) {
    CAspectRatioConverter c;
    c.SetOriginalRect(k.a, static_cast<uint16_t>(k.w), static_cast<uint16_t>(k.h));
    c.SetTargetRect(k.t, static_cast<uint16_t>(k.tw), static_cast<uint16_t>(k.th));
    c.SetRotate(k.rotate);
    CArea pan, letter;
    EXPECT_TRUE(c.GetPanScanInputRect(pan));
    EXPECT_TRUE(c.GetLetterBoxOutputRect(letter));
    EXPECT_EQ(Of(pan), k.pan);
    EXPECT_EQ(Of(letter), k.letter);
  }
}

TEST(AspectRatio, EmptyFramesGiveNoGeometry) {
  CAspectRatioConverter c;
  c.SetOriginalRect(16.0 / 9, 0, 480);
  c.SetTargetRect(4.0 / 3, 320, 240);
  CArea a;
  a.SetLeft(5);
  a.SetWidth(7);
  EXPECT_FALSE(c.GetPanScanInputRect(a));
  EXPECT_FALSE(c.GetLetterBoxOutputRect(a));
  EXPECT_EQ(Of(a), (Rect{5, 0, 7, 0}));
  c.SetOriginalRect(16.0 / 9, 720, 0);  // a zero height would divide by zero
  EXPECT_FALSE(c.GetInclusiveIoRect(a, a, a));
}

TEST(AspectRatio, InclusiveRect) {
  CAspectRatioConverter c;
  c.SetOriginalRect(4.0 / 3, 640, 480);
  c.SetTargetRect(4.0 / 3, 320, 240);
  CArea area, in, out;
  area.SetWidth(640);
  area.SetHeight(480);
  ASSERT_TRUE(c.GetInclusiveIoRect(area, in, out));
  EXPECT_EQ(Of(in), (Rect{0, 0, 640, 480}));
  EXPECT_EQ(Of(out), (Rect{0, 0, 320, 240}));

  // A 100 x 50 region at (500, 10): widened to 4:3 (100 x 75), kept inside
  // the frame at the right and top edges.
  area.SetLeft(500);
  area.SetTop(10);
  area.SetWidth(100);
  area.SetHeight(50);
  ASSERT_TRUE(c.GetInclusiveIoRect(area, in, out));
  EXPECT_EQ(Of(in), (Rect{500, 0, 100, 75}));
  EXPECT_EQ(Of(out), (Rect{0, 0, 320, 240}));
}

TEST(AutoVideoConverter, PlacesByMode) {
  CAutoVideoConverter c;
  EXPECT_EQ(c.GetVideoScaling(), kVideoScalingLetterBox);
  EXPECT_DOUBLE_EQ(c.GetInputAspectRatio(), 4.0 / 3);
  c.SetInputFormat(kColorRgb32, 720, 480);
  c.SetOutputFormat(kColorRgb32, 320, 240);
  c.SetInputAspectRatio(16.0 / 9);
  c.ScaleToOutput();
  EXPECT_EQ(c.GetOutputY(), 30);
  EXPECT_EQ(c.GetOutputHeight(), 180);
  EXPECT_EQ(c.GetInputWidth(), 720);

  c.SetVideoScaling(kVideoScalingPanScan);
  c.ScaleToOutput();
  EXPECT_EQ(c.GetInputX(), 90);
  EXPECT_EQ(c.GetInputWidth(), 540);
  EXPECT_EQ(c.GetOutputY(), 0);
  EXPECT_EQ(c.GetOutputHeight(), 240);

  c.SetVideoScaling(kVideoScalingStretch);
  c.ScaleToOutput();
  EXPECT_EQ(c.GetInputX(), 0);
  EXPECT_EQ(c.GetInputWidth(), 720);

  // Equal ratios stretch whatever the mode.
  c.SetVideoScaling(kVideoScalingLetterBox);
  c.SetInputAspectRatio(4.0 / 3);
  c.ScaleToOutput();
  EXPECT_EQ(c.GetOutputHeight(), 240);
}

TEST(AutoVideoConverter, LetterBoxFrame) {
  // A 4 x 1 frame at 4:1 into a 2 x 2 target at 1:1: picture 2 x 1 at top 0.
  CAutoVideoConverter c;
  c.SetInputFormat(kColorRgb32, 4, 1);
  c.SetOutputFormat(kColorRgb32, 2, 2);
  c.SetInputAspectRatio(4.0);
  c.SetOutputAspectRatio(1.0);
  std::vector<uint8_t> src = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 0};
  std::vector<uint8_t> out(16, 0x99);
  ASSERT_TRUE(c.Convert(src.data(), out.data(), 0));
  EXPECT_EQ(c.GetOutputY(), 0);
  EXPECT_EQ(c.GetOutputHeight(), 1);  // Round(2 / 4) = 1, top (2 - 1) >> 1 = 0
  // The fourth byte of a scaled RGB32 pixel is left as it was.
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 0x99, 3, 3, 3, 0x99, 0, 0, 0, 0, 0, 0, 0, 0}));

  // An empty source gives an empty crop: nothing is read, nothing written.
  CAutoVideoConverter e;
  e.SetVideoScaling(kVideoScalingPanScan);
  e.SetInputAspectRatio(2.0);
  e.SetInputColor(kColorRgb32);
  e.SetOutputFormat(kColorRgb32, 2, 2);
  std::vector<uint8_t> o2(16, 0x99);
  EXPECT_FALSE(e.Convert(src.data(), o2.data(), 0));
  EXPECT_EQ(o2, std::vector<uint8_t>(16, 0x99));
}

}  // namespace
