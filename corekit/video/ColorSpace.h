// BT.601 integer colour-space tables, 16-bit RGB packing and the frame size rules.
#pragma once

#include <cstdint>

#include "corekit/video/ColorFormat.h"

// Stateless conversions over shared static tables; no object is needed. The one-pixel helpers look
// up, add, shift and clip, and the 16-bit RGB helpers first widen a packed pixel to three bytes
// and then use the same formulas. A change to a weight must keep the sums inside the range of
// Limit, which does no check of its own.
class UColorSpace {
 public:
  static bool sInitialized;

  // Luma weights 66, 129 and 25 add up to 220, so white gives (56100 + 4096) >> 8 = 235. The
  // weights of Cb, and those of Cr, add up to 0, so any grey gives 128.
  static int32_t sRedCy[256];
  static int32_t sGreenCy[256];
  static int32_t sBlueCy[256];
  static int32_t sRedCb[256];
  static int32_t sGreenCb[256];
  static int32_t sBlueCb[256];
  static int32_t sRedCr[256];
  static int32_t sGreenCr[256];
  static int32_t sBlueCr[256];
  static int32_t sY[256];
  // The chroma has 128 taken off before it is weighted, so neutral chroma adds nothing and red,
  // green and blue come out equal.
  static int32_t sCrRed[256];
  static int32_t sCrGreen[256];
  static int32_t sCbGreen[256];
  static int32_t sCbBlue[256];
  static uint8_t sClipingTable[1024];  // inputs -384 ... 639
  static uint8_t* sCliping;            // sClipingTable + 384
  static uint8_t sGrey[256];           // studio-range luma to full-range grey

  // The right shifts are for red and green, the left shift for blue; RGB16toR, RGB16toG and
  // RGB16toB depend on that.
  static uint16_t sRGB555RMask;
  static uint16_t sRGB555GMask;
  static uint16_t sRGB555BMask;
  static uint8_t sRGB555RShift;
  static uint8_t sRGB555GShift;
  static uint8_t sRGB555BShift;
  static uint16_t sRGB565RMask;
  static uint16_t sRGB565GMask;
  static uint16_t sRGB565BMask;
  static uint8_t sRGB565RShift;
  static uint8_t sRGB565GShift;
  static uint8_t sRGB565BShift;

  static bool Initialize();

  // v must lie in -384 ... 639.
  static uint8_t Limit(int32_t v) { return sCliping[v]; }

  // In place over count x length pixels of 4 bytes: R, G, B become Y, Cb, Cr.
  static void RGBtoYCbCr(uint8_t* data, int32_t length, int32_t count);
  // The outputs must not refer to bytes of rgb: y is stored before rgb is read again for cb and
  // cr.
  static void RGBtoYCbCr(const uint8_t* rgb, uint8_t& y, uint8_t& cb, uint8_t& cr) {
    y = RGBtoY(rgb[0], rgb[1], rgb[2]);
    cb = RGBtoCb(rgb[0], rgb[1], rgb[2]);
    cr = RGBtoCr(rgb[0], rgb[1], rgb[2]);
  }
  // Same values, 0 to 255, in 16-bit variables.
  static void RGBtoYCbCr(const uint8_t* rgb, uint16_t& y, uint16_t& cb, uint16_t& cr) {
    y = RGBtoY(rgb[0], rgb[1], rgb[2]);
    cb = RGBtoCb(rgb[0], rgb[1], rgb[2]);
    cr = RGBtoCr(rgb[0], rgb[1], rgb[2]);
  }
  // In place over 4-byte pixels: Y, Cb, Cr become R, G, B.
  static void YCbCrtoRGB(uint8_t* data, int32_t length, int32_t count);
  // cb and cr must not point into rgb, since they are read after the first output bytes are
  // written. Luma may, as it is read once at the start.
  static void YCbCrtoRGB(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb) {
    const int32_t a = sY[*y];
    rgb[0] = Limit((a + sCrRed[*cr]) >> 7);
    rgb[1] = Limit((a + sCrGreen[*cr] + sCbGreen[*cb]) >> 7);
    rgb[2] = Limit((a + sCbBlue[*cb]) >> 7);
  }
  // Two pixels sharing one chroma pair: bytes 0-2 and 4-6 of the output.
  static void YCbCrtoRGB2(const uint8_t* y2, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb) {
    // The chroma sums are made once and added to both lumas. Bytes 3 and 7 of the output are not
    // written.
    const int32_t r = sCrRed[*cr];
    const int32_t g = sCrGreen[*cr] + sCbGreen[*cb];
    const int32_t b = sCbBlue[*cb];
    const int32_t a0 = sY[y2[0]];
    const int32_t a1 = sY[y2[1]];
    rgb[0] = Limit((a0 + r) >> 7);
    rgb[1] = Limit((a0 + g) >> 7);
    rgb[2] = Limit((a0 + b) >> 7);
    rgb[4] = Limit((a1 + r) >> 7);
    rgb[5] = Limit((a1 + g) >> 7);
    rgb[6] = Limit((a1 + b) >> 7);
  }

  // 4096 is 16 << 8, the offset that puts black at 16. The sum is never negative.
  static uint8_t RGBtoY(uint8_t r, uint8_t g, uint8_t b) {
    return Limit((sRedCy[r] + sGreenCy[g] + sBlueCy[b] + 4096) >> 8);
  }
  // 32768 is 128 << 8, the neutral level. Pure blue gives (28560 + 32768) >> 8 = 239 and pure
  // yellow 16, the two ends of the range.
  static uint8_t RGBtoCb(uint8_t r, uint8_t g, uint8_t b) {
    return Limit((sRedCb[r] + sGreenCb[g] + sBlueCb[b] + 32768) >> 8);
  }
  // Pure red gives 239 and pure cyan 16, by the same sums as for Cb.
  static uint8_t RGBtoCr(uint8_t r, uint8_t g, uint8_t b) {
    return Limit((sRedCr[r] + sGreenCr[g] + sBlueCr[b] + 32768) >> 8);
  }
  static uint8_t YCbCrtoR(uint8_t y, uint8_t /*cb*/, uint8_t cr) { return Limit((sY[y] + sCrRed[cr]) >> 7); }
  // Green is the one channel that depends on both chroma values; both weights are negative, so
  // high chroma lowers it.
  static uint8_t YCbCrtoG(uint8_t y, uint8_t cb, uint8_t cr) {
    return Limit((sY[y] + sCrGreen[cr] + sCbGreen[cb]) >> 7);
  }
  static uint8_t YCbCrtoB(uint8_t y, uint8_t cb, uint8_t /*cr*/) { return Limit((sY[y] + sCbBlue[cb]) >> 7); }
  static uint8_t GreytoColor(uint8_t y) { return sGrey[y]; }

  // Keeps the top five bits of each channel and leaves bit 15 clear: 200, 100, 50 becomes 0x6400 |
  // 0x0180 | 6 = 0x6586.
  static uint16_t MakeRgb555(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
  }
  // Green keeps six bits here: 200, 100, 50 becomes 0xC800 | 0x0320 | 6 = 0xCB26.
  static uint16_t MakeRgb565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
  }

  // The low bits stay zero and are not filled from the high ones, so a full five-bit field gives
  // 248, not 255.
  static uint8_t RGB16toR(uint16_t p, uint16_t mask, uint8_t shift) {
    return static_cast<uint8_t>((p & mask) >> shift);
  }
  static uint8_t RGB16toG(uint16_t p, uint16_t mask, uint8_t shift) {
    return static_cast<uint8_t>((p & mask) >> shift);
  }
  // Shifts left, unlike red and green: a field of 6 with shift 3 gives 48.
  static uint8_t RGB16toB(uint16_t p, uint16_t mask, uint8_t shift) {
    return static_cast<uint8_t>((p & mask) << shift);
  }
  // Takes mask and shift pairs in the order red, green, blue, so one routine serves both 16-bit
  // layouts.
  static uint8_t RGB16toY(uint16_t p, uint16_t rm, uint8_t rs, uint16_t gm, uint8_t gs, uint16_t bm, uint8_t bs) {
    return RGBtoY(RGB16toR(p, rm, rs), RGB16toG(p, gm, gs), RGB16toB(p, bm, bs));
  }
  static uint8_t RGB16toCb(uint16_t p, uint16_t rm, uint8_t rs, uint16_t gm, uint8_t gs, uint16_t bm, uint8_t bs) {
    return RGBtoCb(RGB16toR(p, rm, rs), RGB16toG(p, gm, gs), RGB16toB(p, bm, bs));
  }
  static uint8_t RGB16toCr(uint16_t p, uint16_t rm, uint8_t rs, uint16_t gm, uint8_t gs, uint16_t bm, uint8_t bs) {
    return RGBtoCr(RGB16toR(p, rm, rs), RGB16toG(p, gm, gs), RGB16toB(p, bm, bs));
  }

  // 0x6586 comes back as 200, 96, 48: what packing cut off is lost.
  static uint8_t RGB555toR(uint16_t p) { return RGB16toR(p, sRGB555RMask, sRGB555RShift); }
  static uint8_t RGB555toG(uint16_t p) { return RGB16toG(p, sRGB555GMask, sRGB555GShift); }
  static uint8_t RGB555toB(uint16_t p) { return RGB16toB(p, sRGB555BMask, sRGB555BShift); }
  static uint8_t RGB565toR(uint16_t p) { return RGB16toR(p, sRGB565RMask, sRGB565RShift); }
  static uint8_t RGB565toG(uint16_t p) { return RGB16toG(p, sRGB565GMask, sRGB565GShift); }
  static uint8_t RGB565toB(uint16_t p) { return RGB16toB(p, sRGB565BMask, sRGB565BShift); }
  static uint8_t RGB555toY(uint16_t p) { return RGBtoY(RGB555toR(p), RGB555toG(p), RGB555toB(p)); }
  static uint8_t RGB555toCb(uint16_t p) { return RGBtoCb(RGB555toR(p), RGB555toG(p), RGB555toB(p)); }
  static uint8_t RGB555toCr(uint16_t p) { return RGBtoCr(RGB555toR(p), RGB555toG(p), RGB555toB(p)); }
  static uint8_t RGB565toY(uint16_t p) { return RGBtoY(RGB565toR(p), RGB565toG(p), RGB565toB(p)); }
  static uint8_t RGB565toCb(uint16_t p) { return RGBtoCb(RGB565toR(p), RGB565toG(p), RGB565toB(p)); }
  static uint8_t RGB565toCr(uint16_t p) { return RGBtoCr(RGB565toR(p), RGB565toG(p), RGB565toB(p)); }

  // Size rules.
  static bool GetTopDown(EColorFormat format, int32_t height);
  // Tests the numeric code, so the enum values must stay in these ranges. A code outside both
  // ranges is neither RGB nor YUV.
  static bool IsRgb(EColorFormat format) { return format >= 100 && format <= 107; }
  static bool IsYuv(EColorFormat format) { return format >= 200 && format <= 210; }
  static uint16_t GetColorDepth(EColorFormat format);
  static uint8_t GetPixelSize(EColorFormat format);
  static int16_t GetLineSize(EColorFormat format, uint16_t width);
  static uint32_t GetImageSize(uint16_t bits, uint16_t width, uint16_t height);
  static uint32_t GetImageSize(EColorFormat format, uint16_t width, uint16_t height);
};
