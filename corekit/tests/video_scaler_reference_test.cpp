// The scalers against a per-pixel model written from picture coordinates:
// random sizes, crops, placements, flips, turns, line orders and interlaced
// line picking, colour and grey, for every pair of layouts they serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "corekit/video/ColorSpace.h"
#include "corekit/video/YuvScalers.h"

namespace {

using Bytes = std::vector<uint8_t>;

EColorFormat F(int c) { return static_cast<EColorFormat>(c); }

// Both this test and IsRgbTarget sort bare numeric codes, and the models choose their branch by
// them, so a new layout has to be listed here before MakeScaler, Source and the two models can
// agree on it.
bool IsYuvSource(int c) { return c == 200 || c == 201 || c == 204 || c == 205 || (c >= 207 && c <= 210) || c == 1000; }

// Codes from 3000 up are RGB images of which one pass writes chosen channels: the tens digit
// selects the byte layout and the units digit the channels. Codes from 2000 to 2033 also address
// RGB pixels, but they carry luma, so they fall through to the YUV scalers and ModelToYuv.
bool IsRgbTarget(int c) { return (c >= 101 && c <= 107) || (c >= 3000 && c <= 3035); }

// The class follows from the source family (YUV, palette, 16-bit, then 24/32-bit as the remainder)
// and from whether the target is 16-bit RGB, other RGB or neither. Each setter and Scale() is then
// called through the common base.
std::unique_ptr<CVideoScaler> MakeScaler(int in, int out) {
  if (IsYuvSource(in)) {
    if (out == 101 || out == 102) return std::make_unique<CYuvtoRgb16VideoScaler>();
    if (IsRgbTarget(out)) return std::make_unique<CYuvtoRgbVideoScaler>();
    return std::make_unique<CYuvVideoScaler>();
  }
  const bool out16 = out == 101 || out == 102;
  if (in == 100) {
    // One arm names the base pointer type outright because the two unique_ptr types have no common
    // type; the other arm converts to it.
    if (IsRgbTarget(out))
      return out16 ? std::unique_ptr<CVideoScaler>(std::make_unique<CRgb8toRgb16VideoScaler>())
                   : std::make_unique<CRgb8toRgbVideoScaler>();
    return std::make_unique<CRgb8toYuvVideoScaler>();
  }
  if (in == 101 || in == 102) {
    if (IsRgbTarget(out))
      return out16 ? std::unique_ptr<CVideoScaler>(std::make_unique<CRgb16VideoScaler>())
                   : std::make_unique<CRgb16toRgbVideoScaler>();
    return std::make_unique<CRgb16toYuvVideoScaler>();
  }
  if (IsRgbTarget(out))
    return out16 ? std::unique_ptr<CVideoScaler>(std::make_unique<CRgbtoRgb16VideoScaler>())
                 : std::make_unique<CRgbVideoScaler>();
  return std::make_unique<CRgbtoYuvVideoScaler>();
}

// Chroma subsampling of a YUV layout: horizontal and vertical divisor.
void Subsampling(int c, int& sx, int& sy) {
  // Divisors of 1 stay for 200 and also for 1000, which has no chroma at all; ChromaW and ChromaH
  // therefore test for 1000 themselves.
  sx = sy = 1;
  if (c == 201 || c == 204 || c == 205) sx = 2;
  if (c == 207 || c == 208 || c == 210) sx = sy = 2;
  if (c == 209) sx = sy = 4;
}

// 24-bit lines are padded to a multiple of four bytes: 5 pixels take 15 bytes and occupy (15 + 3)
// / 4 * 4 = 16.
int Rgb24Line(int w) { return (3 * w + 3) / 4 * 4; }

// ---- the source frame ---------------------------------------------------------

struct Source {
  int fmt, W, H;     // frame
  int x0, y0, w, h;  // crop
  bool topDown;      // RGB line order
  Bytes bytes;
  Bytes mask;  // one byte per frame pixel, or empty
  uint8_t palR[256], palG[256], palB[256];

  size_t Size() const {
    const size_t wh = static_cast<size_t>(W) * H;
    switch (fmt) {
      case 100:
        return wh;
      case 101:
      case 102:
      case 201:
      case 204:
      case 205:
        return 2 * wh;
      case 103:
        return static_cast<size_t>(Rgb24Line(W)) * H;
      case 207:
      case 208:
      case 210:
        return wh * 3 / 2 + 4;
      case 209:
        return wh * 9 / 8 + 4;
      case 1000:
        return wh;
      default:
        return 4 * wh;
    }
  }
  // Luma of crop sample (c, l) of a YUV source.
  uint8_t Y(int c, int l) const {
    const int X = x0 + c, L = y0 + l;
    switch (fmt) {
      case 200:
        return bytes[4 * (L * W + X) + 1];
      case 201:
        return bytes[2 * L * W + 2 * X + 1];
      case 204:
      case 205:
        return bytes[2 * L * W + 2 * X];
      default:
        return bytes[L * W + X];
    }
  }
  // Chroma sample (c, l) of the crop's U (v false) or V plane.
  uint8_t C(bool v, int c, int l) const {
    const int wh = W * H;
    switch (fmt) {
      case 200:
        return bytes[4 * ((y0 + l) * W + x0 + c) + (v ? 3 : 2)];
      case 201:
      case 204:
      case 205: {
        // Byte of the component within a four-byte pair: 201 keeps U at 0 and V at 2, 204 has U at
        // 1 and V at 3, 205 swaps those two. An odd crop start rounds down to its pair, so x0 = 3
        // with c = 1 reads pair 2, which begins 8 bytes into the line.
        const int off = fmt == 201 ? (v ? 2 : 0) : fmt == 204 ? (v ? 3 : 1) : (v ? 1 : 3);
        return bytes[2 * (y0 + l) * W + 4 * ((x0 >> 1) + c) + off];
      }
      case 207:
      case 208:
      case 210: {
        // True for V in 208 and for U in 207 and 210. In a 4 x 4 frame the first chroma plane
        // starts at byte 16 and the second at 16 * 5 / 4 = 20.
        const bool first = (fmt == 208) == v;  // plane right after the luma
        const int plane = first ? wh : wh * 5 / 4;
        return bytes[plane + (W >> 1) * ((y0 >> 1) + l) + (x0 >> 1) + c];
      }
      case 209: {
        const int plane = v ? wh : wh * 17 / 16;
        return bytes[plane + (W >> 2) * ((y0 >> 2) + l) + (x0 >> 2) + c];
      }
      default:
        return 128;
    }
  }
  // The division rounds down, so a crop one pixel wide has no chroma columns in a subsampled
  // layout. Callers must check for zero before picking a sample; the models then use the neutral
  // 128.
  int ChromaW() const {
    int sx, sy;
    Subsampling(fmt, sx, sy);
    return fmt == 1000 ? 0 : w / sx;
  }
  int ChromaH() const {
    int sx, sy;
    Subsampling(fmt, sx, sy);
    return fmt == 1000 ? 0 : h / sy;
  }
  // Red, green, blue of crop pixel (c, l) of an RGB source.
  void Rgb(int c, int l, uint8_t& r, uint8_t& g, uint8_t& b) const {
    const int line = topDown ? y0 + l : H - 1 - (y0 + l);
    const int X = x0 + c;
    switch (fmt) {
      case 100: {
        const uint8_t i = bytes[line * W + X];
        r = palR[i], g = palG[i], b = palB[i];
        return;
      }
      case 101:
      case 102: {
        // Words are stored low byte first. Each channel is moved to the top of its byte and the
        // low bits stay zero, so full red in 101 becomes 0x7C00 >> 7 = 248 and full green in 102
        // becomes 0x07E0 >> 3 = 252, not 255.
        const int p = bytes[2 * (line * W + X)] | (bytes[2 * (line * W + X) + 1] << 8);
        if (fmt == 101)
          r = static_cast<uint8_t>((p & 0x7C00) >> 7), g = static_cast<uint8_t>((p & 0x03E0) >> 2);
        else
          r = static_cast<uint8_t>((p & 0xF800) >> 8), g = static_cast<uint8_t>((p & 0x07E0) >> 3);
        b = static_cast<uint8_t>((p & 0x1F) << 3);
        return;
      }
      case 103: {
        const uint8_t* p = &bytes[line * Rgb24Line(W) + 3 * X];
        b = p[0], g = p[1], r = p[2];
        return;
      }
      default: {
        const uint8_t* p = &bytes[4 * (line * W + X)];
        if (fmt == 104)
          r = p[0], g = p[1], b = p[2];
        else if (fmt == 105)
          b = p[1], g = p[2], r = p[3];
        else
          b = p[0], g = p[1], r = p[2];
      }
    }
  }
};

// ---- orientation ----------------------------------------------------------------

struct Geometry {
  // A flip of 1 mirrors columns and 2 mirrors lines. A turn of 1 or 2 is a quarter turn, 3 a half
  // turn. The numbers are cast straight to EImageFlip and EImageRotation in the test.
  int flip, turn;
  bool outTopDown;
  bool field;  // lines keep the parity of the destination line
};

// Source sample of a plane of lw x lh samples for destination sample j of
// stored line i of a plane of pw x ph samples (an index past the end is the
// last sample).
void Pick(const Geometry& g, int j, int i, int pw, int ph, int lw, int lh, int& c, int& l) {
  const bool quarter = g.turn == 1 || g.turn == 2;
  // After a quarter turn the destination's width runs along the source's height, so the two
  // lengths swap before any scaling is done.
  const int lenX = quarter ? lh : lw, lenY = quarter ? lw : lh;
  // Truncating division picks the nearest sample at or before the position: 10 samples onto 4 give
  // 0, 2, 5 and 7. The guard also keeps a plane of width 0 from dividing by zero, which happens
  // for the chroma of a picture one pixel wide.
  int u = j < pw ? j * lenX / pw : lenX - 1;
  int v = i < ph ? i * lenY / ph : lenY - 1;
  if (g.field && i < ph && ((v ^ i) & 1)) v = v > 0 ? v - 1 : (lenY > 1 ? 1 : 0);
  if (!g.outTopDown) v = lenY - 1 - v;
  int fx, fy;  // in the flipped picture
  // This maps backwards, from destination to source. With turn 1 the destination's top left (u =
  // 0, v = 0) reads the last column of the first line, a counter-clockwise quarter turn; turn 2
  // reads the first column of the last line, a clockwise one.
  switch (g.turn) {
    case 1:
      fx = lw - 1 - v, fy = u;
      break;
    case 2:
      fx = v, fy = lh - 1 - u;
      break;
    case 3:
      fx = lw - 1 - u, fy = lh - 1 - v;
      break;
    default:
      fx = u, fy = v;
      break;
  }
  // The mirror is undone after the turn because the picture is mirrored first and turned second.
  // Swapping the two steps would change the result for quarter turns.
  c = g.flip == 1 ? lw - 1 - fx : fx;
  l = g.flip == 2 ? lh - 1 - fy : fy;
}

// ---- the model --------------------------------------------------------------------

// Whether the mask lets destination pixel (x, stored line y) of a W x H
// picture be written: the mask is picked like the picture, but neither
// mirrored nor turned, only flipped when the line orders differ.
bool Open(const Source& s, const Geometry& g, int W, int H, int x, int y) {
  if (s.mask.empty()) return true;
  // Chroma callers may ask for the right pixel of a half pair: a picture 3 wide asks for x = 3 in
  // its second pair, which is held at 2.
  x = std::min(x, W - 1);
  y = std::min(y, H - 1);
  if (s.topDown != g.outTopDown) y = H - 1 - y;
  return s.mask[static_cast<size_t>(s.y0 + y * s.h / H) * s.W + s.x0 + x * s.w / W] != 0;
}

// The picture of W x H sits at (ox, oy) inside the target of tw x th, which lies inside the buffer
// of iw x ih. Line lengths come from iw, not from tw.
struct Target {
  int fmt, tw, th, ox, oy, W, H;
  int iw, ih;  // the image, at least the target
};

size_t TargetSize(const Target& t) {
  const size_t wh = static_cast<size_t>(t.iw) * t.ih;
  if (t.fmt == 101 || t.fmt == 102 || t.fmt == 201 || t.fmt == 204 || t.fmt == 205) return 2 * wh;
  if (t.fmt == 103 || (t.fmt / 10) % 10 == 3) return static_cast<size_t>(Rgb24Line(t.iw)) * t.ih;
  // The second chroma plane starts at 5/4 (YVU9: 17/16) of the luma plane.
  if (t.fmt == 207 || t.fmt == 208 || t.fmt == 210) return wh * 5 / 4 + static_cast<size_t>(t.iw / 2) * (t.ih / 2);
  if (t.fmt == 209) return wh * 17 / 16 + static_cast<size_t>(t.iw / 4) * (t.ih / 4);
  if (t.fmt == 1000) return wh;
  return 4 * wh;
}

void Channels(int fmt, int& r, int& g, int& b) {
  // Offsets of the channels within a pixel. Layout digit 2 leaves the first byte unused, as 105
  // does, so 3020 has red at 3, green at 2 and blue at 1; other digits use blue, green, red from
  // byte 0.
  if (fmt == 104)
    r = 0, g = 1, b = 2;
  else if (fmt == 105 || (fmt / 10) % 10 == 2)
    r = 3, g = 2, b = 1;
  else
    r = 2, g = 1, b = 0;
}

// Units 0 and 1 share the green byte and units 2 and 3 the blue byte, each contributing half the
// value. Units 4 and 5 split the channels without sharing. The fourth byte of a 32-bit pixel is
// never written here.
void PutUnit(uint8_t* d, int unit, int ro, int go, int bo, uint8_t r, uint8_t g, uint8_t b) {
  switch (unit) {
    case 0:
      d[ro] = r, d[go] = static_cast<uint8_t>(g >> 1);
      break;
    case 1:
      // This half is added to what the byte already holds and wraps at 256, so the outcome depends
      // on the earlier contents: 50 with g = 200 gives 150. The model therefore needs the same
      // starting bytes as the scaler.
      d[go] = static_cast<uint8_t>(d[go] + (g >> 1)), d[bo] = b;
      break;
    case 2:
      d[ro] = r, d[bo] = static_cast<uint8_t>(b >> 1);
      break;
    case 3:
      d[go] = g, d[bo] = static_cast<uint8_t>(d[bo] + (b >> 1));
      break;
    case 4:
      d[ro] = r;
      break;
    case 5:
      d[go] = g, d[bo] = b;
      break;
    default:
      d[ro] = r, d[go] = g, d[bo] = b;
      break;
  }
}

// Black around the picture, in the target's layout: every target pixel
// outside the picture, and the shared chroma of such a pixel.
void ModelBorders(const Target& t, const Geometry& g, Bytes& out) {
  const int f = t.fmt;
  const bool rgbAddressed = (f >= 101 && f <= 107) || f >= 3000;
  const int top = rgbAddressed && !g.outTopDown ? t.ih - t.oy - t.H : t.oy;
  auto inside = [&](int x, int y) { return x >= t.ox && x < t.ox + t.W && y >= top && y < top + t.H; };
  const int wh = t.iw * t.ih;
  // Only the target area is blackened. Image columns and lines beyond tw and th keep their
  // contents, and the final comparison checks that too.
  for (int y = 0; y < t.th; ++y)
    for (int x = 0; x < t.tw; ++x) {
      if (inside(x, y)) continue;
      if (f == 101 || f == 102) {
        out[2 * (y * t.iw + x)] = out[2 * (y * t.iw + x) + 1] = 0;
      } else if (f == 103 || (f >= 2030 && f <= 2033)) {
        std::fill_n(&out[y * Rgb24Line(t.iw) + 3 * x], 3, 0);
      } else if ((f >= 104 && f <= 107) || (f >= 2000 && f < 2030)) {
        std::fill_n(&out[4 * (y * t.iw + x)], 4, 0);
      } else if (f == 200) {
        const uint8_t black[4] = {0, 16, 128, 128};
        std::copy(black, black + 4, &out[4 * (y * t.iw + x)]);
      } else if (f == 201 || f == 204 || f == 205) {
        const int line = 2 * t.iw, at = y * line + 4 * (x / 2);
        const int yo = (f == 201 ? 1 : 0) + 2 * (x & 1);
        out[at + yo] = 16;
        const int uv = f == 201 ? 0 : 1;  // the chroma bytes of a pair: uv and uv + 2
        // With an odd image width the last pair is cut short: iw = 5 gives 10 bytes, so in 204 the
        // chroma byte at 9 fits while the one at 11 would land in the next line.
        for (int c : {uv, uv + 2})
          if (4 * (x / 2) + c < line) out[at + c] = 128;
      } else if (f == 1000) {
        out[y * t.iw + x] = 16;
      } else if (f >= 207 && f <= 210) {
        // The planar layouts take luma 22 where the packed ones, 200 and 1000 take 16, so these
        // branches cannot share one constant.
        out[y * t.iw + x] = 22;
        const int d = f == 209 ? 4 : 2, cl = t.iw / d;
        // An odd last column or line has no chroma sample of its own: iw = 5 leaves two samples
        // per line, and x = 4 would ask for a third.
        if (x / d < cl && y / d < t.th / d) {
          const int uPlane = f == 209 ? wh * 17 / 16 : f == 208 ? wh * 5 / 4 : wh;
          const int vPlane = f == 209 || f == 208 ? wh : wh * 5 / 4;
          out[uPlane + (y / d) * cl + x / d] = out[vPlane + (y / d) * cl + x / d] = 128;
        }
      }
    }
}

// Any source into an RGB-family target.
void ModelToRgb(const Source& s, const Target& t, const Geometry& g, bool grey, Bytes& out) {
  const bool yuvSrc = IsYuvSource(s.fmt);
  const int bpp = s.fmt == 100 ? 1 : s.fmt <= 102 ? 2 : s.fmt == 103 ? 3 : 4;
  // Equal layouts: 16-bit words are taken whole, and 24/32-bit lines of the
  // same width without a turn or mirror are copied whole (the fourth byte too).
  const bool sameWords = !yuvSrc && !grey && s.fmt == t.fmt && bpp == 2;
  // A flip of 2 is allowed since it only reorders whole lines, and so is vertical scaling. Once
  // one of these conditions fails, pixels are written channel by channel and the destination's
  // fourth byte keeps its old value.
  const bool sameLines =
      !yuvSrc && !grey && s.fmt == t.fmt && bpp >= 3 && t.W == s.w && g.turn == 0 && g.flip != 1 && s.mask.empty();
  const bool rgb16 = t.fmt == 101 || t.fmt == 102;
  const bool bytes3 = t.fmt == 103 || (t.fmt / 10) % 10 == 3;
  const int step = rgb16 ? 2 : bytes3 ? 3 : 4;
  const int line = rgb16 ? 2 * t.iw : bytes3 ? Rgb24Line(t.iw) : 4 * t.iw;
  // Plain layouts get 6, which falls to PutUnit's default and writes all three channels.
  const int unit = t.fmt >= 3000 ? t.fmt % 10 : 6;
  int ro, go, bo;
  Channels(t.fmt, ro, go, bo);
  // Which passes test the mask: not those of a palette source, and of the
  // others all but the one-channel units of the 24/32-bit-source family and
  // the red and the green-blue units of a YUV source (a luma-only source always).
  bool masked;
  if (yuvSrc)
    masked = s.fmt == 1000 || rgb16 || (unit != 4 && unit != 5);
  else
    masked = s.fmt != 100 && (rgb16 || unit == 6);
  const int base = g.outTopDown ? t.oy : t.ih - t.oy - t.H;
  for (int i = 0; i < t.H; ++i)
    for (int j = 0; j < t.W; ++j) {
      if (masked && !Open(s, g, t.W, t.H, j, i)) continue;
      int c, l, cc, cl;
      Pick(g, j, i, t.W, t.H, s.w, s.h, c, l);
      uint8_t* d = &out[static_cast<size_t>(base + i) * line + static_cast<size_t>(t.ox + j) * step];
      if (!yuvSrc) {
        const int sl = s.topDown ? s.y0 + l : s.H - 1 - (s.y0 + l);
        const size_t srcLine = s.fmt == 103 ? Rgb24Line(s.W) : static_cast<size_t>(bpp) * s.W;
        const uint8_t* p = &s.bytes[sl * srcLine + static_cast<size_t>(s.x0 + c) * bpp];
        if (sameWords || sameLines) {
          std::copy(p, p + bpp, d);
          continue;
        }
        uint8_t r, gg, b;
        s.Rgb(c, l, r, gg, b);
        if (grey) r = gg = b = UColorSpace::RGBtoY(r, gg, b);
        if (rgb16) {
          const uint16_t w = t.fmt == 101 ? UColorSpace::MakeRgb555(r, gg, b) : UColorSpace::MakeRgb565(r, gg, b);
          d[0] = static_cast<uint8_t>(w), d[1] = static_cast<uint8_t>(w >> 8);
        } else {
          PutUnit(d, unit, ro, go, bo, r, gg, b);
        }
        continue;
      }
      const uint8_t y = s.Y(c, l);
      uint8_t u = 128, v = 128;
      if (s.ChromaW() > 0 && s.ChromaH() > 0) {
        // Chroma is picked from its own plane size and not by halving the luma position. For 5
        // pixels from 5, with two chroma columns, pixel 2 reads 2 * 2 / 5 = 0, whereas halving
        // would give 1.
        Pick(g, j, i, t.W, t.H, s.ChromaW(), s.ChromaH(), cc, cl);
        u = s.C(false, cc, cl);
        v = s.C(true, cc, cl);
      }
      uint8_t r, gg, b;
      // Grey reaches the target in two ways: a luma-only source or a 16-bit grey target goes
      // through GreytoColor, while other grey targets receive the luma byte unchanged.
      if (s.fmt == 1000 || (rgb16 && grey)) {
        r = gg = b = UColorSpace::GreytoColor(y);
      } else if (grey) {
        r = gg = b = y;
      } else {
        r = UColorSpace::YCbCrtoR(y, u, v);
        gg = UColorSpace::YCbCrtoG(y, u, v);
        b = UColorSpace::YCbCrtoB(y, u, v);
      }
      if (rgb16) {
        const uint16_t p = t.fmt == 101 ? UColorSpace::MakeRgb555(r, gg, b) : UColorSpace::MakeRgb565(r, gg, b);
        d[0] = static_cast<uint8_t>(p), d[1] = static_cast<uint8_t>(p >> 8);
      } else {
        PutUnit(d, unit, ro, go, bo, r, gg, b);
      }
    }
}

// Component of a destination sample from any source: luma (k 0), Cb (1), Cr (2).
uint8_t Component(const Source& s, int k, int c, int l, bool chroma) {
  // YUV samples are passed on without conversion, and 128 stands in when the crop has no chroma.
  // An RGB source computes each component from the one pixel picked.
  if (IsYuvSource(s.fmt)) return k == 0 ? s.Y(c, l) : (chroma ? s.C(k == 2, c, l) : 128);
  uint8_t r, g, b;
  s.Rgb(c, l, r, g, b);
  return k == 0 ? UColorSpace::RGBtoY(r, g, b) : k == 1 ? UColorSpace::RGBtoCb(r, g, b) : UColorSpace::RGBtoCr(r, g, b);
}

// Any source into a YUV-family target (the luma layouts included).
void ModelToYuv(const Source& s, const Target& t, const Geometry& g, bool grey, Bytes& out) {
  const bool yuvSrc = IsYuvSource(s.fmt);
  const bool chromaSrc = !yuvSrc || (s.ChromaW() > 0 && s.ChromaH() > 0);
  auto planeOf = [&](int k, int& lw, int& lh) {
    lw = yuvSrc && k ? s.ChromaW() : s.w;
    lh = yuvSrc && k ? s.ChromaH() : s.h;
    if (k && !chromaSrc) lw = s.w, lh = s.h;  // grey chroma: any sample will do
  };
  // The palette source writes without mask tests, grey chroma too.
  const bool masked = s.fmt != 100;
  // Grey chroma ignores the mask, so 128 is written even where the mask keeps the luma from being
  // written.
  auto open = [&](int k, int x, int y) { return !masked || (k && grey) || Open(s, g, t.W, t.H, x, y); };
  auto value = [&](int k, int j, int i, int pw, int ph) -> uint8_t {
    if (k && grey) return 128;
    int lw, lh, c, l;
    planeOf(k, lw, lh);
    Pick(g, j, i, pw, ph, lw, lh, c, l);
    return Component(s, k, c, l, chromaSrc);
  };
  const int f = t.fmt;
  if (f >= 2000) {  // luma into chosen bytes of an RGB image
    const int layout = (f / 10) % 10, unit = f % 10;
    const int step = layout == 3 ? 3 : 4;
    const int line = layout == 3 ? Rgb24Line(t.iw) : 4 * t.iw;
    // Units 0, 1 and 2 write the red, green or blue byte, and unit 3 writes blue and green
    // together. Layout 2 shifts this by one: 2023 starts at byte 1 and fills bytes 1 and 2.
    static const int kByte[4] = {2, 1, 0, 0};
    const int at = kByte[unit] + (layout == 2 ? 1 : 0);
    for (int i = 0; i < t.H; ++i)
      for (int j = 0; j < t.W; ++j) {
        uint8_t* d = &out[static_cast<size_t>(t.oy + i) * line + static_cast<size_t>(t.ox + j) * step + at];
        if (!open(0, j, i)) continue;
        d[0] = value(0, j, i, t.W, t.H);
        if (unit == 3) d[1] = d[0];
      }
    return;
  }
  if (f == 200) {
    // Between equal layouts whole lines are copied, the unread byte 0 too.
    const bool copy = s.fmt == 200 && !grey && t.W == s.w && g.turn == 0 && g.flip != 1 && s.mask.empty();
    for (int i = 0; i < t.H; ++i)
      for (int j = 0; j < t.W; ++j) {
        uint8_t* d = &out[4 * (static_cast<size_t>(t.oy + i) * t.iw + t.ox + j)];
        if (copy) {
          int c, l;
          Pick(g, j, i, t.W, t.H, s.w, s.h, c, l);
          d[0] = s.bytes[4 * ((s.y0 + l) * s.W + s.x0 + c)];
        }
        // Luma and chroma are tested separately because under grey a closed mask pixel keeps its
        // old luma but still gets neutral chroma.
        if (open(0, j, i)) d[1] = value(0, j, i, t.W, t.H);
        if (open(1, j, i)) {
          d[2] = value(1, j, i, t.W, t.H);
          d[3] = value(2, j, i, t.W, t.H);
        }
      }
    return;
  }
  if (f == 201 || f == 204 || f == 205) {
    const int yo = f == 201 ? 1 : 0;
    const int uo = f == 201 ? 0 : f == 204 ? 1 : 3, vo = f == 201 ? 2 : f == 204 ? 3 : 1;
    const int line = 2 * t.iw;
    for (int i = 0; i < t.H; ++i) {
      uint8_t* d = &out[static_cast<size_t>(t.oy + i) * line];
      for (int j = 0; j < t.W; ++j) {
        const int X = t.ox + j;
        if (open(0, j, i)) d[4 * (X / 2) + yo + 2 * (X & 1)] = value(0, j, i, t.W, t.H);
      }
      // Chroma pairs, the half pair of an odd width included where the line has room.
      const int pairs = t.W / 2, all = (t.W + 1) / 2;
      for (int p = 0; p < all; ++p) {
        const int at = 4 * (t.ox / 2 + p);
        // The mask is asked at the left pixel of the pair, and its answer covers both chroma
        // bytes.
        if (!open(1, 2 * p, i)) continue;
        if (at + uo < line) d[at + uo] = value(1, p, i, pairs, t.H);
        if (at + vo < line) d[at + vo] = value(2, p, i, pairs, t.H);
      }
    }
    return;
  }
  // Planar and luma only.
  for (int i = 0; i < t.H; ++i)
    for (int j = 0; j < t.W; ++j)
      if (open(0, j, i)) out[static_cast<size_t>(t.oy + i) * t.iw + t.ox + j] = value(0, j, i, t.W, t.H);
  if (f == 1000) return;
  const int d = f == 209 ? 4 : 2;
  const int wh = t.iw * t.ih;
  const int uPlane = f == 209 ? wh * 17 / 16 : f == 208 ? wh * 5 / 4 : wh;
  const int vPlane = f == 209 ? wh : f == 208 ? wh : wh * 5 / 4;
  const int cl = t.iw / d;
  const int pw = t.W / d, ph = t.H / d;
  // A partial last column gets a sample only if the image's chroma line has room: W = 5 at ox = 0
  // gives 3 columns for iw = 6 but 2 for iw = 5. Rows follow the same rule, measured against the
  // target height th.
  const int cols = pw + (t.W % d && t.ox / d + pw < cl ? 1 : 0);
  const int rows = ph + (t.H % d && t.oy / d + ph < t.th / d ? 1 : 0);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      // A 4:2:0 sample follows the mask of its pair's right pixel, for a
      // 24/32-bit source the left one.
      const int add = d == 2 && (IsYuvSource(s.fmt) || s.fmt <= 102) ? 1 : 0;
      if (!open(1, d * j + add, d * i)) continue;
      const size_t at = static_cast<size_t>(t.oy / d + i) * cl + t.ox / d + j;
      out[uPlane + at] = value(1, j, i, pw, ph);
      out[vPlane + at] = value(2, j, i, pw, ph);
    }
}

TEST(VideoScalerReference, EveryLayoutPairAgainstThePixelModel) {
  const int yuvSources[] = {200, 201, 204, 205, 207, 208, 209, 210, 1000};
  const int rgbSources[] = {100, 101, 102, 103, 104, 105, 106, 107};
  const int yuvTargets[] = {200,  201,  204,  205,  207,  208,  209,  210,  1000,
                            2000, 2001, 2002, 2003, 2011, 2020, 2023, 2030, 2033};
  const int rgbTargets[] = {101,  102,  103,  104,  105,  106,  107,  3000, 3001,
                            3002, 3003, 3004, 3005, 3013, 3020, 3025, 3031, 3034};
  // The fixed seed makes a failing case repeatable with the same standard library. Each draw
  // advances one shared generator, so adding or moving a rnd call changes all cases after it.
  std::mt19937 rng(20261221);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::pair<int, int>> pairs;
  for (int in : yuvSources) {
    for (int out : yuvTargets) pairs.emplace_back(in, out);
    for (int out : rgbTargets) pairs.emplace_back(in, out);
  }
  for (int in : rgbSources) {
    for (int out : yuvTargets) pairs.emplace_back(in, out);
    for (int out : rgbTargets) pairs.emplace_back(in, out);
  }

  for (auto [in, out] : pairs)
    for (int round = 0; round < 24; ++round) {
      Source s;
      s.fmt = in;
      // Sizes start at 1 on purpose of coverage: tiny crops have no chroma samples, and odd ones
      // bring in the half pairs.
      s.W = rnd(1, 24), s.H = rnd(1, 12);
      s.w = rnd(1, s.W), s.h = rnd(1, s.H);
      s.x0 = rnd(0, s.W - s.w), s.y0 = rnd(0, s.H - s.h);
      s.topDown = IsYuvSource(in) || rnd(0, 1);
      s.bytes.resize(s.Size());
      for (uint8_t& b : s.bytes) b = static_cast<uint8_t>(rnd(0, 255));
      for (int k = 0; k < 256; ++k)
        s.palR[k] = static_cast<uint8_t>(rnd(0, 255)), s.palG[k] = static_cast<uint8_t>(rnd(0, 255)),
        s.palB[k] = static_cast<uint8_t>(rnd(0, 255));
      // About a third of the rounds carry a mask, sized for the whole frame and not for the crop,
      // because Open indexes it with x0 and y0.
      if (rnd(0, 2) == 0) {
        s.mask.resize(static_cast<size_t>(s.W) * s.H);
        for (uint8_t& m : s.mask) m = static_cast<uint8_t>(rnd(0, 1));
      }
      Geometry g{rnd(0, 2), rnd(0, 3), rnd(0, 1) == 1, rnd(0, 3) == 0};
      const bool grey = rnd(0, 3) == 0;
      Target t;
      t.fmt = out;
      t.W = rnd(1, 24), t.H = rnd(1, 10);
      // The offset is even so that the picture starts on a pair boundary; the packed model
      // computes pairs from ox / 2 and relies on that.
      t.ox = 2 * rnd(0, 2), t.oy = rnd(0, 3);
      t.tw = t.ox + t.W + rnd(0, 3), t.th = t.oy + t.H + rnd(0, 2);
      // A bottom-up RGB image keeps the target's height: its lines count from the end.
      const bool fromEnd = !g.outTopDown && ((out >= 101 && out <= 107) || out >= 3000);
      t.iw = t.tw + rnd(0, 2), t.ih = fromEnd ? t.th : t.th + rnd(0, 2);
      SCOPED_TRACE(testing::Message() << in << " " << s.W << "x" << s.H << " crop " << s.x0 << "," << s.y0 << " " << s.w
                                      << "x" << s.h << (s.topDown ? "" : " bottom-up") << " -> " << out << " " << t.W
                                      << "x" << t.H << " at " << t.ox << "," << t.oy << " in " << t.tw << "x" << t.th
                                      << " image " << t.iw << "x" << t.ih << " flip " << g.flip << " turn " << g.turn
                                      << (g.outTopDown ? "" : " bottom-up") << (grey ? " grey" : "")
                                      << (g.field ? " field" : "") << (s.mask.empty() ? "" : " mask"));
      auto scaler = MakeScaler(in, out);
      if (in == 100)
        for (int k = 0; k < 256; ++k) scaler->SetPalette(s.palR[k], s.palG[k], s.palB[k], static_cast<uint8_t>(k));
      const bool borders = rnd(0, 1) == 1;
      scaler->SetBlackBorder(borders);
      scaler->SetOriginalWidth(static_cast<uint16_t>(s.W));
      scaler->SetOriginalHeight(static_cast<uint16_t>(s.H));
      scaler->SetInputX(static_cast<uint16_t>(s.x0));
      scaler->SetInputY(static_cast<uint16_t>(s.y0));
      scaler->SetInputWidth(static_cast<uint16_t>(s.w));
      scaler->SetInputHeight(static_cast<uint16_t>(s.h));
      if (!s.mask.empty()) scaler->SetMask(s.mask.data());
      scaler->SetInputColor(F(in));
      scaler->SetInputTopDown(s.topDown);
      scaler->SetTargetWidth(static_cast<uint16_t>(t.tw));
      scaler->SetTargetHeight(static_cast<uint16_t>(t.th));
      scaler->SetOutputImageWidth(static_cast<int16_t>(t.iw));
      scaler->SetOutputImageHeight(static_cast<uint16_t>(t.ih));
      scaler->SetOutputX(static_cast<uint16_t>(t.ox));
      scaler->SetOutputY(static_cast<uint16_t>(t.oy));
      scaler->SetOutputWidth(static_cast<uint16_t>(t.W));
      scaler->SetOutputHeight(static_cast<uint16_t>(t.H));
      scaler->SetOutputColor(F(out));
      scaler->SetOutputTopDown(g.outTopDown);
      // The scaler is told separately that the line orders differ, by the same condition under
      // which Open reverses the mask lines.
      scaler->SetFlip(s.topDown != g.outTopDown);
      scaler->SetImageFlip(static_cast<EImageFlip>(g.flip));
      scaler->SetImageRotation(static_cast<EImageRotation>(g.turn));
      scaler->SetColor(!grey);
      scaler->SetFieldVideo(g.field);
      Bytes got(TargetSize(t));
      // Both buffers start from the same random bytes. Thus a write outside the expected places
      // shows up, and the units that add to a byte have a known value to add to.
      for (uint8_t& b : got) b = static_cast<uint8_t>(rnd(0, 255));
      Bytes want = got;
      scaler->SetInputData(s.bytes.data());
      scaler->SetOutputData(got.data());
      scaler->Scale();
      // Borders are modelled before the picture, so chroma shared by a border pixel and a picture
      // pixel ends up with the picture's value. With a mask set, no border is expected even though
      // it was switched on.
      if (borders && s.mask.empty()) ModelBorders(t, g, want);
      if (IsRgbTarget(out))
        ModelToRgb(s, t, g, grey, want);
      else
        ModelToYuv(s, t, g, grey, want);
      // The whole image is compared, borders and line padding included. The first mismatch ends
      // the test, and the trace above names the case.
      ASSERT_EQ(got, want);
    }
}

}  // namespace
