/*
 * Fills the fixed-point tables behind the colour conversions once, at load, and works out pixel,
 * line and image sizes per format. Each weight table holds a channel value already multiplied by
 * its weight, so a conversion is a few lookups, a sum, a shift and a pass through the clip table.
 * Weights towards YCbCr are scaled by 256 and weights back to RGB by 128, which is why the sums
 * are shifted by 8 and by 7. The in-place loops here and the inline helpers of the class share
 * these tables.
 */
#include "corekit/video/ColorSpace.h"

int32_t UColorSpace::sRedCy[256];
int32_t UColorSpace::sGreenCy[256];
int32_t UColorSpace::sBlueCy[256];
int32_t UColorSpace::sRedCb[256];
int32_t UColorSpace::sGreenCb[256];
int32_t UColorSpace::sBlueCb[256];
int32_t UColorSpace::sRedCr[256];
int32_t UColorSpace::sGreenCr[256];
int32_t UColorSpace::sBlueCr[256];
int32_t UColorSpace::sY[256];
int32_t UColorSpace::sCrRed[256];
int32_t UColorSpace::sCrGreen[256];
int32_t UColorSpace::sCbGreen[256];
int32_t UColorSpace::sCbBlue[256];
uint8_t UColorSpace::sClipingTable[1024];
uint8_t* UColorSpace::sCliping = UColorSpace::sClipingTable + 384;
uint8_t UColorSpace::sGrey[256];

// Each mask and shift moves a field to the top of a byte: 555 red goes from bits 10-14 to bits 3-7
// by 7 to the right. The blue shifts go left instead, because blue starts at bit 0.
uint16_t UColorSpace::sRGB555RMask = 0x7C00;
uint16_t UColorSpace::sRGB555GMask = 0x03E0;
uint16_t UColorSpace::sRGB555BMask = 0x001F;
uint8_t UColorSpace::sRGB555RShift = 7;
uint8_t UColorSpace::sRGB555GShift = 2;
uint8_t UColorSpace::sRGB555BShift = 3;
uint16_t UColorSpace::sRGB565RMask = 0xF800;
uint16_t UColorSpace::sRGB565GMask = 0x07E0;
uint16_t UColorSpace::sRGB565BMask = 0x001F;
uint8_t UColorSpace::sRGB565RShift = 8;
uint8_t UColorSpace::sRGB565GShift = 3;
uint8_t UColorSpace::sRGB565BShift = 3;

// Filled while the library loads, before any caller runs.
bool UColorSpace::sInitialized = UColorSpace::Initialize();

bool UColorSpace::Initialize() {
  for (int32_t i = 0; i < 256; ++i) {
    sRedCy[i] = i * 66;
    sGreenCy[i] = i * 129;
    sBlueCy[i] = i * 25;
    sRedCb[i] = i * -38;
    sGreenCb[i] = i * -74;
    sBlueCb[i] = i * 112;
    sRedCr[i] = i * 112;
    sGreenCr[i] = i * -94;
    sBlueCr[i] = i * -18;
    // 149 / 128 stretches studio luma by about 1.164: 16 gives 0 and 235 gives 32631 >> 7 = 254.
    sY[i] = (i - 16) * 149;
    sCrRed[i] = (i - 128) * 204;
    sCrGreen[i] = (i - 128) * -104;
    sCbGreen[i] = (i - 128) * -50;
    sCbBlue[i] = (i - 128) * 258;
  }
  sCliping = sClipingTable + 384;
  // The YCbCr to RGB sums reach from -277 (blue at luma 0, Cb 0) to 534 (blue at luma 255, Cb
  // 255), so each one finds an entry here.
  for (int32_t v = -384; v < 640; ++v) sClipingTable[v + 384] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  // Comes last, since it reads sY and, through Limit, the clip table.
  for (int32_t i = 0; i < 256; ++i) sGrey[i] = Limit(sY[i] >> 7);
  return true;
}

void UColorSpace::RGBtoYCbCr(uint8_t* data, int32_t length, int32_t count) {
  if (!data || length <= 0 || count <= 0) return;
  const int64_t n = static_cast<int64_t>(length) * count;
  for (int64_t k = 0; k < n; ++k, data += 4) {
    // Copied first, because the three writes replace the bytes that the later formulas still need;
    // byte 3 is left alone.
    const uint8_t r = data[0], g = data[1], b = data[2];
    data[0] = RGBtoY(r, g, b);
    data[1] = RGBtoCb(r, g, b);
    data[2] = RGBtoCr(r, g, b);
  }
}

void UColorSpace::YCbCrtoRGB(uint8_t* data, int32_t length, int32_t count) {
  if (!data || length <= 0 || count <= 0) return;
  const int64_t n = static_cast<int64_t>(length) * count;
  for (int64_t k = 0; k < n; ++k, data += 4) {
    // Locals again: the one-pixel overload writes its second output byte before it reads cb for
    // the third.
    const uint8_t y = data[0], cb = data[1], cr = data[2];
    YCbCrtoRGB(&y, &cb, &cr, data);
  }
}

// False only for an RGB format with a height of zero or more; a negative height marks RGB as
// top-down.
bool UColorSpace::GetTopDown(EColorFormat format, int32_t height) { return !(IsRgb(format) && height >= 0); }

uint16_t UColorSpace::GetColorDepth(EColorFormat format) {
  switch (format) {
    case kColorRgb8:
      return 8;
    case kColorRgb555:
    case kColorRgb565:
      return 16;
    case kColorRgb24:
      return 24;
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
      return 16;
    case kColorIyuv:
    case kColorYv12:
    case kColorI420:
      return 12;
    case kColorYvu9:
      return 9;
    default:
      return 32;
  }
}

uint8_t UColorSpace::GetPixelSize(EColorFormat format) {
  switch (format) {
    case kColorRgb8:
      return 1;
    case kColorRgb555:
    case kColorRgb565:
      return 2;
    case kColorRgb24:
      return 3;
    default:
      return 4;
  }
}

int16_t UColorSpace::GetLineSize(EColorFormat format, uint16_t width) {
  int32_t line;
  switch (format) {
    case kColorRgb8:
      line = width;
      break;
    case kColorRgb555:
    case kColorRgb565:
      line = width * 2;
      break;
    case kColorRgb24:
      line = width * 3;
      // Only 24-bit lines are padded to a multiple of 4: 5 pixels take 15 bytes and become 16.
      if (line % 4) line = (line / 4 + 1) * 4;
      break;
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
    case kColorI420:
      line = width * 2;
      break;
    default:
      line = width * 4;
      break;
  }
  return static_cast<int16_t>(line);
}

uint32_t UColorSpace::GetImageSize(uint16_t bits, uint16_t width, uint16_t height) {
  // Depth is in bits per pixel averaged over the planes, so 12 bits at width 320 gives 480 bytes a
  // line, chroma included.
  uint16_t line = static_cast<uint16_t>((static_cast<uint32_t>(bits) * width) >> 3);
  if (bits == 24 && (line % 4)) line = static_cast<uint16_t>((line >> 2) * 4 + 4);
  return static_cast<uint32_t>(line) * height;
}

uint32_t UColorSpace::GetImageSize(EColorFormat format, uint16_t width, uint16_t height) {
  return GetImageSize(GetColorDepth(format), width, height);
}
