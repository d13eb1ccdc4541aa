#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "corekit/video/ColorRows.h"
#include "corekit/video/RgbScalers.h"
#include "corekit/tests/GuardedBytes.h"

namespace {

EColorFormat F(int code) { return static_cast<EColorFormat>(code); }

struct SRgb {
  uint8_t r, g, b;
  bool operator==(const SRgb&) const = default;
};

size_t LineBytes(int code, int w) {
  switch (code) {
    case 100:
      return w;
    case 101:
    case 102:
      return 2 * w;
    case 103:
      return (3 * w + 3) / 4 * 4;
    default:
      return 4 * w;
  }
}

int PixelBytes(int code) { return code == 100 ? 1 : code <= 102 ? 2 : code == 103 ? 3 : 4; }

// Writes one pixel in the given layout (the 4th byte of 32-bit layouts is 0x77).
void Store(int code, uint8_t* p, SRgb c, uint8_t index) {
  switch (code) {
    case 100:
      p[0] = index;
      break;
    case 101: {
      const int w = ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
      p[0] = static_cast<uint8_t>(w);
      p[1] = static_cast<uint8_t>(w >> 8);
      break;
    }
    case 102: {
      const int w = ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
      p[0] = static_cast<uint8_t>(w);
      p[1] = static_cast<uint8_t>(w >> 8);
      break;
    }
    case 103:
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
      break;
    case 104:
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0x77;
      break;
    case 105:
      p[0] = 0x77, p[1] = c.b, p[2] = c.g, p[3] = c.r;
      break;
    default:
      p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0x77;
      break;  // 106, 107
  }
}

// A frame of w x h pixels stored in `code`, exactly as large as its lines.
struct SFrame {
  int code, w, h;
  bool topDown;
  std::vector<uint8_t> bytes;
  SFrame(int code_, int w_, int h_, bool topDown_, uint8_t fill = 0xEE)
      : code(code_), w(w_), h(h_), topDown(topDown_), bytes(LineBytes(code_, w_) * h_, fill) {}
  uint8_t* Pixel(int x, int y) {
    const int line = topDown ? y : h - 1 - y;
    return bytes.data() + LineBytes(code, w) * line + PixelBytes(code) * x;
  }
};

// Every colour a multiple of 8, so that 16-bit layouts hold it exactly.
SRgb Colour(int x, int y) {
  return {static_cast<uint8_t>(8 * x + 8), static_cast<uint8_t>(8 * y + 16), static_cast<uint8_t>(8 * (x + 2 * y) + 8)};
}

std::unique_ptr<CVideoScaler> MakeScaler(int in, int out) {
  const bool out16 = out == 101 || out == 102;
  if (in == 100) {
    if (out16) return std::make_unique<CRgb8toRgb16VideoScaler>();
    return std::make_unique<CRgb8toRgbVideoScaler>();
  }
  if (in == 101 || in == 102) {
    if (out16) return std::make_unique<CRgb16VideoScaler>();
    return std::make_unique<CRgb16toRgbVideoScaler>();
  }
  if (out16) return std::make_unique<CRgbtoRgb16VideoScaler>();
  return std::make_unique<CRgbVideoScaler>();
}

// Where the turned picture's pixel (X, Y) comes from in the source: the flip
// first, then the turn.
void SourceOf(int X, int Y, int w, int h, int flip, int turn, int& x, int& y) {
  int fx, fy;  // in the flipped picture
  switch (turn) {
    case 1:
      fx = w - 1 - Y, fy = X;
      break;
    case 2:
      fx = Y, fy = h - 1 - X;
      break;
    case 3:
      fx = w - 1 - X, fy = h - 1 - Y;
      break;
    default:
      fx = X, fy = Y;
      break;
  }
  x = flip == 1 ? w - 1 - fx : fx;
  y = flip == 2 ? h - 1 - fy : fy;
}

struct SSize {
  int w, h;
};

TEST(VideoRgbScalers, EveryLayoutSizeFlipTurnAndLineOrder) {
  const int sources[] = {100, 101, 102, 103, 104, 105, 106, 107};
  const int targets[] = {101, 102, 103, 104, 105, 106, 107};
  const SSize sizes[] = {{1, 1}, {3, 2}, {5, 3}, {2, 5}, {4, 4}, {7, 1}};
  int checked = 0;
  for (int in : sources)
    for (int out : targets)
      for (SSize sz : sizes)
        for (int flip = 0; flip < 3; ++flip)
          for (int turn = 0; turn < 4; ++turn)
            for (int order = 0; order < 4; ++order) {
              const bool inTop = order & 1, outTop = order & 2;
              SCOPED_TRACE(testing::Message() << in << " -> " << out << " " << sz.w << "x" << sz.h << " flip " << flip
                                              << " turn " << turn << " in top " << inTop << " out top " << outTop);
              const bool quarter = turn == 1 || turn == 2;
              const int ow = quarter ? sz.h : sz.w, oh = quarter ? sz.w : sz.h;
              SFrame src(in, sz.w, sz.h, inTop);
              auto s = MakeScaler(in, out);
              for (int y = 0; y < sz.h; ++y)
                for (int x = 0; x < sz.w; ++x) {
                  const SRgb c = Colour(x, y);
                  const uint8_t index = static_cast<uint8_t>(y * sz.w + x);
                  Store(in, src.Pixel(x, y), c, index);
                  if (in == 100) s->SetPalette(c.r, c.g, c.b, index);
                }
              SFrame dst(out, ow, oh, outTop);
              SFrame want(out, ow, oh, outTop);
              for (int Y = 0; Y < oh; ++Y)
                for (int X = 0; X < ow; ++X) {
                  int x, y;
                  SourceOf(X, Y, sz.w, sz.h, flip, turn, x, y);
                  Store(out, want.Pixel(X, Y), Colour(x, y), 0);
                  if (out >= 104 && !(out == in && ow == sz.w && turn == 0 && flip != 1))
                    want.Pixel(X, Y)[out == 105 ? 0 : 3] = 0xEE;  // 4th byte kept
                }
              s->SetInputColor(F(in));
              s->SetOriginalWidth(static_cast<uint16_t>(sz.w));
              s->SetOriginalHeight(static_cast<uint16_t>(sz.h));
              s->SetInputTopDown(inTop);
              s->SetOutputColor(F(out));
              s->SetTargetWidth(static_cast<uint16_t>(ow));
              s->SetTargetHeight(static_cast<uint16_t>(oh));
              s->SetOutputTopDown(outTop);
              s->SetFlip(inTop != outTop);
              s->SetImageFlip(static_cast<EImageFlip>(flip));
              s->SetImageRotation(static_cast<EImageRotation>(turn));
              s->SetInputData(src.bytes.data());
              s->SetOutputData(dst.bytes.data());
              s->Scale();
              ASSERT_EQ(dst.bytes, want.bytes);
              ++checked;
            }
  EXPECT_EQ(checked, 8 * 7 * 6 * 3 * 4 * 4);
}

// Runs one scaler over a top-down source into a top-down destination.
template <class Scaler>
std::vector<uint8_t> ScaleOnce(Scaler& s, int in, int w, int h, std::vector<uint8_t> src, int out, int ow, int oh,
                               std::vector<uint8_t> dst) {
  s.SetInputColor(F(in));
  s.SetOriginalWidth(static_cast<uint16_t>(w));
  s.SetOriginalHeight(static_cast<uint16_t>(h));
  s.SetOutputColor(F(out));
  s.SetTargetWidth(static_cast<uint16_t>(ow));
  s.SetTargetHeight(static_cast<uint16_t>(oh));
  s.SetOutputTopDown(true);
  s.SetInputData(src.data());
  s.SetOutputData(dst.data());
  s.Scale();
  return dst;
}

TEST(VideoRgbScalers, RotationOfAThreeByTwoPicture) {
  // Pixels a..f as blue bytes of RGB32: a b c / d e f.
  const std::vector<uint8_t> src = {'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 'd', 0, 0, 0, 'e', 0, 0, 0, 'f', 0, 0, 0};
  auto blues = [](const std::vector<uint8_t>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); i += 4) s += static_cast<char>(v[i]);
    return s;
  };
  struct {
    EImageRotation turn;
    int ow, oh;
    const char* want;
  } const cases[] = {
      {kImageRotationLeft, 2, 3, "cfbead"},
      {kImageRotationRight, 2, 3, "daebfc"},
      {kImageRotation180, 3, 2, "fedcba"},
  };
  for (const auto& c : cases) {
    CRgbVideoScaler s;
    s.SetImageRotation(c.turn);
    EXPECT_EQ(blues(ScaleOnce(s, 107, 3, 2, src, 107, c.ow, c.oh, std::vector<uint8_t>(24))), c.want) << c.turn;
  }
}

TEST(VideoRgbScalers, NearestSampleScaling) {
  // RGB24 2 x 2 (lines of 8 bytes) up to 4 x 3 (lines of 12 bytes).
  const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  CRgbVideoScaler up;
  const auto big = ScaleOnce(up, 103, 2, 2, src, 103, 4, 3, std::vector<uint8_t>(36, 0xEE));
  const std::vector<uint8_t> wantBig = {
      1, 2, 3, 1, 2, 3, 4,  5,  6,  4,  5,  6,   // line 0 <- source line 0
      1, 2, 3, 1, 2, 3, 4,  5,  6,  4,  5,  6,   // line 1 <- (1 * 2) / 3 = 0
      7, 8, 9, 7, 8, 9, 10, 11, 12, 10, 11, 12,  // line 2 <- (2 * 2) / 3 = 1
  };
  EXPECT_EQ(big, wantBig);

  // 4 x 1 RGB32 down to 2 x 1 takes every second pixel; mirrored it starts at the last.
  const std::vector<uint8_t> row = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 0};
  CRgbVideoScaler down;
  EXPECT_EQ(ScaleOnce(down, 107, 4, 1, row, 107, 2, 1, std::vector<uint8_t>(8, 0xEE)),
            (std::vector<uint8_t>{1, 1, 1, 0xEE, 3, 3, 3, 0xEE}));
  CRgbVideoScaler mirrored;
  mirrored.SetImageFlip(kImageFlipHorizontal);
  EXPECT_EQ(ScaleOnce(mirrored, 107, 4, 1, row, 107, 2, 1, std::vector<uint8_t>(8, 0xEE)),
            (std::vector<uint8_t>{4, 4, 4, 0xEE, 2, 2, 2, 0xEE}));
}

TEST(VideoRgbScalers, WholeLinesAreCopiedWithoutTheirPadding) {
  // RGB24 3 x 2 into a 3 x 4 picture: lines picked by the vertical map, the
  // last byte of each destination line (padding) untouched.
  const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
  CRgbVideoScaler s;
  const auto out = ScaleOnce(s, 103, 3, 2, src, 103, 3, 4, std::vector<uint8_t>(48, 0xEE));
  for (int line = 0; line < 4; ++line) {
    const uint8_t first = line < 2 ? 1 : 11;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(out[line * 12 + k], first + k) << line;
    for (int k = 9; k < 12; ++k) EXPECT_EQ(out[line * 12 + k], 0xEE) << line;
  }
}

TEST(VideoRgbScalers, ByteOrdersOfThe32BitLayouts) {
  // RGB32 (107) to ARGB32 (106): the 4th byte keeps what was there.
  CRgbVideoScaler a;
  EXPECT_EQ(ScaleOnce(a, 107, 1, 1, {10, 20, 30, 40}, 106, 1, 1, {0, 0, 0, 99}),
            (std::vector<uint8_t>{10, 20, 30, 99}));
  // RGBA (104) to RGB24: source byte 0 (red) lands in destination byte 2.
  CRgbVideoScaler b;
  EXPECT_EQ(ScaleOnce(b, 104, 1, 1, {10, 20, 30, 40}, 103, 1, 1, {0, 0, 0, 0}), (std::vector<uint8_t>{30, 20, 10, 0}));
  // ABGR (105) to RGB32.
  CRgbVideoScaler c;
  EXPECT_EQ(ScaleOnce(c, 105, 1, 1, {40, 30, 20, 10}, 107, 1, 1, {0, 0, 0, 5}), (std::vector<uint8_t>{30, 20, 10, 5}));
}

struct SUnitCase {
  int out;
  std::vector<uint8_t> before, after;  // one destination pixel
};

TEST(VideoRgbScalers, ChannelMaskedUnits) {
  // Source RGB32 pixel: blue 100, green 200, red 60.
  const std::vector<uint8_t> src = {100, 200, 60, 0};
  const SUnitCase cases[] = {
      {3000, {1, 2, 3, 4}, {1, 100, 60, 4}},    // r = R, g = G/2
      {3001, {1, 200, 3, 4}, {100, 44, 3, 4}},  // b = B, g += G/2 (200 + 100 wraps to 44)
      {3002, {1, 2, 3, 4}, {50, 2, 60, 4}},     // r = R, b = B/2
      {3003, {250, 2, 3, 4}, {44, 200, 3, 4}},  // g = G, b += B/2 (250 + 50 wraps)
      {3004, {1, 2, 3, 4}, {1, 2, 60, 4}},      // r only
      {3005, {1, 2, 3, 4}, {100, 200, 3, 4}},   // g and b
      {3014, {1, 2, 3, 4}, {1, 2, 60, 4}},      // layout 1: same bytes
      {3024, {1, 2, 3, 4}, {1, 2, 3, 60}},      // layout 2: red at byte 3
      {3025, {1, 2, 3, 4}, {1, 100, 200, 4}},   // blue at 1, green at 2
      {3034, {1, 2, 3, 4}, {1, 2, 60, 4}},      // layout 3: into a 24-bit image
      {3006, {1, 2, 3, 4}, {1, 2, 3, 4}},       // undefined unit: nothing
  };
  for (const auto& c : cases) {
    CRgbVideoScaler s;
    EXPECT_EQ(ScaleOnce(s, 107, 1, 1, src, c.out, 1, 1, c.before), c.after) << c.out;
  }
}

TEST(VideoRgbScalers, GreyUnits) {
  // Y of (60, 200, 100) = (3960 + 25800 + 2500 + 4096) >> 8 = 142.
  const std::vector<uint8_t> src = {100, 200, 60, 0};
  const SUnitCase cases[] = {
      {107, {1, 2, 3, 4}, {142, 142, 142, 4}}, {3000, {1, 2, 3, 4}, {1, 71, 142, 4}},
      {3001, {1, 200, 3, 4}, {142, 15, 3, 4}},  // 200 + 71 wraps to 15
      {3002, {1, 2, 3, 4}, {71, 2, 142, 4}},   {3003, {200, 2, 3, 4}, {15, 142, 3, 4}},
      {3004, {1, 2, 3, 4}, {1, 2, 142, 4}},    {3005, {1, 2, 3, 4}, {142, 142, 3, 4}},
  };
  for (const auto& c : cases) {
    CRgbVideoScaler s;
    s.SetColor(false);
    EXPECT_EQ(ScaleOnce(s, 107, 1, 1, src, c.out, 1, 1, c.before), c.after) << c.out;
  }
}

TEST(VideoRgbScalers, DecadeThreeWritesA24BitImage) {
  // 3034 then 3035 into an RGB24 image of 2 x 2: 3-byte pixels, lines of 8 bytes.
  const std::vector<uint8_t> left = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  const std::vector<uint8_t> right = {21, 22, 23, 0, 24, 25, 26, 0, 27, 28, 29, 0, 30, 31, 32, 0};
  std::vector<uint8_t> out(16, 0xEE);
  CRgbVideoScaler l, r;
  out = ScaleOnce(l, 107, 2, 2, left, 3034, 2, 2, out);
  out = ScaleOnce(r, 107, 2, 2, right, 3035, 2, 2, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{21, 22, 3, 24, 25, 6, 0xEE, 0xEE, 27, 28, 9, 30, 31, 12, 0xEE, 0xEE}));
}

TEST(VideoRgbScalers, AnaglyphPassesComposeOneImage) {
  // Left eye red (3004) from one picture, right eye green and blue (3005) from another.
  std::vector<uint8_t> out(8, 0);
  CRgbVideoScaler left, right;
  out = ScaleOnce(left, 107, 2, 1, {1, 2, 3, 0, 4, 5, 6, 0}, 3004, 2, 1, out);
  out = ScaleOnce(right, 107, 2, 1, {10, 20, 30, 0, 40, 50, 60, 0}, 3005, 2, 1, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 20, 3, 0, 40, 50, 6, 0}));
}

TEST(VideoRgbScalers, ChannelMaskedFromSixteenBitAndPaletteSources) {
  // RGB565 white-ish 0xFFFF: 248, 252, 248.
  CRgb16toRgbVideoScaler a;
  EXPECT_EQ(ScaleOnce(a, 102, 1, 1, {0xFF, 0xFF}, 3000, 1, 1, {1, 2, 3, 4}), (std::vector<uint8_t>{1, 126, 248, 4}));
  CRgb16toRgbVideoScaler b;
  b.SetColor(false);
  // RGB555 0x001F: blue 248 only; Y = (25 * 248) / 256 + 16 = 40.
  EXPECT_EQ(ScaleOnce(b, 101, 1, 1, {0x1F, 0x00}, 3005, 1, 1, {1, 2, 3, 4}), (std::vector<uint8_t>{40, 40, 3, 4}));

  // A palette source at 480 lines with unit 0 writes every line, green halved.
  CRgb8toRgbVideoScaler p;
  p.SetPalette(200, 100, 50, 7);
  const std::vector<uint8_t> src(2 * 2, 7);
  const auto out = ScaleOnce(p, 100, 2, 2, src, 3000, 2, 480, std::vector<uint8_t>(2 * 4 * 480, 9));
  for (int i = 0; i < 2 * 480; ++i) {
    ASSERT_EQ(out[4 * i + 0], 9) << i;
    ASSERT_EQ(out[4 * i + 1], 50) << i;
    ASSERT_EQ(out[4 * i + 2], 200) << i;
  }
}

TEST(VideoRgbScalers, SixteenBitConversions) {
  struct {
    int in, out;
    uint16_t from, to;
  } const cases[] = {
      {101, 102, 0x7FFF, 0xFFDF}, {102, 101, 0xFFFF, 0x7FFF}, {102, 101, 0xF800, 0x7C00},
      {102, 101, 0x07E0, 0x03E0}, {101, 101, 0x1234, 0x1234}, {102, 102, 0xBEEF, 0xBEEF},
  };
  for (const auto& c : cases) {
    CRgb16VideoScaler s;
    const auto out = ScaleOnce(s, c.in, 1, 1, {static_cast<uint8_t>(c.from), static_cast<uint8_t>(c.from >> 8)}, c.out,
                               1, 1, {0, 0});
    EXPECT_EQ(out[0] | (out[1] << 8), c.to) << c.in << " " << std::hex << c.from;
  }
  // Grey from RGB555 packs the grey as RGB555: 0x7FFF -> Y 228 (248s) -> 0x7393.
  CRgb16VideoScaler g;
  g.SetColor(false);
  const auto grey = ScaleOnce(g, 101, 1, 1, {0xFF, 0x7F}, 101, 1, 1, {0, 0});
  EXPECT_EQ(grey[0] | (grey[1] << 8), ((228 >> 3) << 10) | ((228 >> 3) << 5) | (228 >> 3));
}

TEST(VideoRgbScalers, RgbToSixteenBitAndGrey) {
  CRgbtoRgb16VideoScaler a;
  auto out = ScaleOnce(a, 103, 1, 1, {0x10, 0x20, 0xF8, 0}, 102, 1, 1, {0, 0});
  EXPECT_EQ(out[0] | (out[1] << 8), 0xF902);  // 11111 001001 00010
  CRgbtoRgb16VideoScaler b;
  out = ScaleOnce(b, 103, 1, 1, {0x10, 0x20, 0xF8, 0}, 101, 1, 1, {0, 0});
  EXPECT_EQ(out[0] | (out[1] << 8), 0x7C82);  // 11111 00100 00010
  CRgbtoRgb16VideoScaler c;
  c.SetColor(false);
  out = ScaleOnce(c, 107, 1, 1, {255, 255, 255, 0}, 102, 1, 1, {0, 0});
  EXPECT_EQ(out[0] | (out[1] << 8), 0xEF5D);  // Y 235: 11101 111010 11101
  // Palette to 16-bit, colour and grey.
  CRgb8toRgb16VideoScaler p;
  p.SetPalette(255, 255, 255, 3);
  out = ScaleOnce(p, 100, 1, 1, {3}, 101, 1, 1, {0, 0});
  EXPECT_EQ(out[0] | (out[1] << 8), 0x7FFF);
  CRgb8toRgb16VideoScaler q;
  q.SetPalette(255, 255, 255, 3);
  q.SetColor(false);
  out = ScaleOnce(q, 100, 1, 1, {3}, 102, 1, 1, {0, 0});
  EXPECT_EQ(out[0] | (out[1] << 8), 0xEF5D);
}

TEST(VideoRgbScalers, PaletteWithoutEntriesIsBlack) {
  CRgb8toRgbVideoScaler s;
  EXPECT_EQ(ScaleOnce(s, 100, 2, 1, {5, 200}, 107, 2, 1, std::vector<uint8_t>(8, 0xEE)),
            (std::vector<uint8_t>{0, 0, 0, 0xEE, 0, 0, 0, 0xEE}));
}

TEST(VideoRgbScalers, MaskKeepsDestinationPixels) {
  // RGB24 2 x 2 -> 2 x 2 with mask 1 0 / 0 1: only the diagonal is written.
  const std::vector<uint8_t> src = {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0};
  const uint8_t mask[4] = {1, 0, 0, 1};
  CRgbVideoScaler s;
  s.SetInputColor(F(103));
  s.SetOriginalWidth(2);
  s.SetOriginalHeight(2);
  s.SetMask(mask);
  const auto out = ScaleOnce(s, 103, 2, 2, src, 103, 2, 2, std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 4, 4, 4, 0xEE, 0xEE}));
  // The channel passes other than the full colour one do not test the mask.
  CRgbVideoScaler t;
  t.SetInputColor(F(107));
  t.SetOriginalWidth(2);
  t.SetOriginalHeight(1);
  t.SetMask(mask);
  EXPECT_EQ(ScaleOnce(t, 107, 2, 1, {1, 2, 3, 0, 4, 5, 6, 0}, 3004, 2, 1, std::vector<uint8_t>(8, 0xEE)),
            (std::vector<uint8_t>{0xEE, 0xEE, 3, 0xEE, 0xEE, 0xEE, 6, 0xEE}));
}

TEST(VideoRgbScalers, FieldVideoKeepsLineParity) {
  // RGB32 1 x 2 enlarged to 1 x 4: lines read 0, 1, 0, 1 (line 1 would read -1).
  CRgbVideoScaler s;
  s.SetFieldVideo(true);
  EXPECT_EQ(ScaleOnce(s, 107, 1, 2, {1, 1, 1, 1, 2, 2, 2, 2}, 107, 1, 4, std::vector<uint8_t>(16)),
            (std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(VideoRgbScalers, OutputsOutsideTheFamilyWriteNoPicture) {
  CRgbVideoScaler s;
  EXPECT_EQ(ScaleOnce(s, 107, 1, 1, {1, 2, 3, 4}, 204, 2, 1, {9, 9, 9, 9}), (std::vector<uint8_t>{9, 9, 9, 9}));
  CRgbVideoScaler t;
  EXPECT_EQ(ScaleOnce(t, 107, 1, 1, {1, 2, 3, 4}, 100, 1, 1, {9}), (std::vector<uint8_t>{9}));
  CRgb16VideoScaler u;
  EXPECT_EQ(ScaleOnce(u, 103, 1, 1, {1, 2, 3, 4}, 101, 1, 1, {9, 9}), (std::vector<uint8_t>{9, 9}));
}

// The whole-row picks against the one-pixel pass they stand in for, byte for
// byte: 24- and 32-bit on both sides, down and up, odd widths, flips, turns,
// line orders and field video, with random pixels and fourth bytes. Each
// source ends where an unreadable page begins; RGB24 lines of 40 or 640 pixels
// have no padding, so their last pixel ends the buffer.
TEST(VideoRgbScalers, RowPicksMatchThePixelPass) {
  if (!color_rows::CanPickBgr()) GTEST_SKIP() << "no row path on this processor";
  struct SCase {
    int in, out, w, h, ow, oh, flip, turn;
    bool field, inTop, outTop;
  } const cases[] = {
      {107, 107, 640, 480, 320, 240, 0, 0, false, false, false},  // the common scale
      {103, 103, 640, 480, 320, 240, 0, 0, false, false, false},
      {103, 107, 640, 480, 320, 240, 0, 0, false, true, false},
      {107, 103, 640, 480, 320, 240, 0, 0, false, false, true},
      {106, 107, 37, 5, 29, 9, 0, 0, false, false, false},   // odd widths, 32-bit with the fourth byte first
      {103, 103, 33, 17, 101, 47, 1, 0, false, true, true},  // up, mirrored
      {107, 103, 41, 23, 23, 41, 0, 1, false, false, true},  // quarter turn
      {103, 107, 41, 23, 23, 41, 2, 2, false, true, false},
      {103, 103, 64, 31, 50, 31, 0, 3, false, false, false},  // half turn
      {107, 107, 20, 31, 45, 60, 0, 0, true, false, false},   // field video
      {103, 103, 21, 32, 17, 64, 2, 0, true, true, false},
      {103, 103, 40, 10, 64, 20, 0, 0, false, false, false},  // the last source pixel is read
      {103, 107, 40, 10, 64, 20, 1, 0, false, true, false},
      {103, 103, 40, 12, 24, 80, 0, 2, true, false, true},
      {103, 103, 9, 3, 10, 4, 0, 0, false, false, false},  // a group and its tail
      {107, 107, 8, 1, 8, 1, 1, 0, false, false, false},
  };
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " " << c.w << "x" << c.h << " -> " << c.ow << "x"
                                    << c.oh << " flip " << c.flip << " turn " << c.turn << " field " << c.field);
    SFrame src(c.in, c.w, c.h, c.inTop);
    for (auto& b : src.bytes) b = next();
    const CGuardedBytes guarded(src.bytes);
    ASSERT_NE(guarded.Data(), nullptr);
    SFrame before(c.out, c.ow, c.oh, c.outTop);
    for (auto& b : before.bytes) b = next();
    auto scale = [&] {
      CRgbVideoScaler s;
      s.SetInputColor(F(c.in));
      s.SetOriginalWidth(static_cast<uint16_t>(c.w));
      s.SetOriginalHeight(static_cast<uint16_t>(c.h));
      s.SetInputTopDown(c.inTop);
      s.SetOutputColor(F(c.out));
      s.SetTargetWidth(static_cast<uint16_t>(c.ow));
      s.SetTargetHeight(static_cast<uint16_t>(c.oh));
      s.SetOutputTopDown(c.outTop);
      s.SetFlip(c.inTop != c.outTop);
      s.SetImageFlip(static_cast<EImageFlip>(c.flip));
      s.SetImageRotation(static_cast<EImageRotation>(c.turn));
      s.SetFieldVideo(c.field);
      std::vector<uint8_t> dst = before.bytes;
      s.SetInputData(guarded.Data());
      s.SetOutputData(dst.data());
      s.Scale();
      return dst;
    };
    const std::vector<uint8_t> rows = scale();
    color_rows::LimitToBaseline(true);
    const std::vector<uint8_t> pixels = scale();
    color_rows::LimitToBaseline(false);
    ASSERT_EQ(rows, pixels);
    ASSERT_NE(rows, before.bytes);
  }
}

TEST(VideoRgbScalers, CroppedPictureInsideALargerImage) {
  // RGB32 source 4 x 3 with stride 5, crop 1, 1, 2 x 2, into an RGB24 target
  // of 4 x 3 with the picture at 2, 1 (top-down); the rest is black.
  SFrame src(107, 5, 3, true, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) Store(107, src.Pixel(x, y), Colour(x, y), 0);
  CRgbVideoScaler s;
  s.SetInputColor(F(107));
  s.SetOriginalWidth(4);
  s.SetOriginalHeight(3);
  s.SetInputImageWidth(5);
  s.SetInputX(1);
  s.SetInputY(1);
  s.SetInputWidth(2);
  s.SetInputHeight(2);
  s.SetOutputColor(F(103));
  s.SetTargetWidth(4);
  s.SetTargetHeight(3);
  s.SetOutputX(2);
  s.SetOutputY(1);
  s.SetOutputWidth(2);
  s.SetOutputHeight(2);
  s.SetOutputTopDown(true);
  SFrame dst(103, 4, 3, true);
  s.SetInputData(src.bytes.data());
  s.SetOutputData(dst.bytes.data());
  s.Scale();
  SFrame want(103, 4, 3, true);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool picture = x >= 2 && y >= 1;
      Store(103, want.Pixel(x, y), picture ? Colour(x - 1, y) : SRgb{0, 0, 0}, 0);
    }
  EXPECT_EQ(dst.bytes, want.bytes);
}

}  // namespace

namespace {

// Bytes of a destination image in the layout the scalers address it with.
size_t ImageBytes(int code, int w, int h) {
  switch (code) {
    case 200:
      return 4 * w * h;
    case 201:
    case 204:
    case 205:
      return 2 * w * h;
    case 207:
    case 208:
    case 210:
      return w * h * 3 / 2;
    case 209:
      return w * h * 9 / 8;
    case 1000:
      return w * h;
    default:
      if ((code >= 2030 && code <= 2033) || (code >= 3030 && code <= 3035))
        return LineBytes(103, w) * h;  // a 24-bit image
      if (code >= 2000 && code <= 2023) return 4 * w * h;
      return LineBytes(code >= 3000 ? 107 : code, w) * h;
  }
}

TEST(VideoRgbScalers, RandomGeometriesStayInsideTheirBuffers) {
  // Exact-size buffers: run under AddressSanitizer, any stray byte is a fault.
  const int sources[] = {100, 101, 102, 103, 104, 105, 106, 107};
  const int targets[] = {101, 102, 103, 104, 105, 106, 107, 3000, 3013, 3021, 3035,
                         200, 201, 204, 205, 207, 208, 209, 210,  1000, 2001, 2032};
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int round = 0; round < 4000; ++round) {
    const int in = sources[next(8)];
    const int out = targets[next(22)];
    const int w = 1 + next(9), h = 1 + next(9);
    const int stride = w + next(3);
    const int cw = 1 + next(w), ch = 1 + next(h);
    const int cx = next(w - cw + 1), cy = next(h - ch + 1);
    const int tw = 1 + next(11), th = 1 + next(11);
    const int ow = 1 + next(tw), oh = 1 + next(th);
    const int ox = next(tw - ow + 1) & ~1, oy = next(th - oh + 1);
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << in << " -> " << out);

    std::vector<uint8_t> src(LineBytes(in, stride) * h);
    for (auto& b : src) b = static_cast<uint8_t>(next(256));
    std::vector<uint8_t> dst(ImageBytes(out, tw, th), 0xEE);
    std::vector<uint8_t> mask(w * h);
    for (auto& b : mask) b = static_cast<uint8_t>(next(2));

    auto s = MakeScaler(in, out == 101 || out == 102 ? out : 107);
    s->SetInputColor(F(in));
    s->SetOriginalWidth(static_cast<uint16_t>(w));
    s->SetOriginalHeight(static_cast<uint16_t>(h));
    s->SetInputImageWidth(static_cast<int16_t>(stride));
    s->SetInputX(static_cast<uint16_t>(cx));
    s->SetInputY(static_cast<uint16_t>(cy));
    s->SetInputWidth(static_cast<uint16_t>(cw));
    s->SetInputHeight(static_cast<uint16_t>(ch));
    s->SetInputTopDown(next(2));
    s->SetOutputColor(F(out));
    s->SetTargetWidth(static_cast<uint16_t>(tw));
    s->SetTargetHeight(static_cast<uint16_t>(th));
    s->SetOutputX(static_cast<uint16_t>(ox));
    s->SetOutputY(static_cast<uint16_t>(oy));
    s->SetOutputWidth(static_cast<uint16_t>(ow));
    s->SetOutputHeight(static_cast<uint16_t>(oh));
    s->SetOutputTopDown(next(2));
    s->SetFlip(next(2));
    s->SetImageFlip(static_cast<EImageFlip>(next(3)));
    s->SetImageRotation(static_cast<EImageRotation>(next(4)));
    s->SetFieldVideo(next(2));
    s->SetColor(next(2));
    if (next(3) == 0) s->SetMask(mask.data());
    s->SetInputData(src.data());
    s->SetOutputData(dst.data());
    s->Scale();
    ASSERT_TRUE(s->IsGeometryValid());
    s->BlackAll();
  }
}

}  // namespace
