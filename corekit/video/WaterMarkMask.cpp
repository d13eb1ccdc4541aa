/*
 * Builds a one-byte-per-pixel mask from a picture by comparing its pixels with a key colour, and
 * holds pixel buffers sized from colour format, width and height. ProcessMask picks a comparison
 * by colour layout and stores 1 for a pixel to draw and 0 for one that matches the key. The key
 * bytes must be set before ProcessMask runs, since the mask is not recomputed afterwards. Copies
 * of both classes own separate buffers.
 */
#include "corekit/video/WaterMarkMask.h"

#include <cstdlib>
#include <cstring>

namespace {

// Widened before multiplying: 65535 × 65535 is 4294836225, which would overflow a 32-bit int.
size_t MaskBytes(uint16_t width, uint16_t height) { return static_cast<size_t>(width) * height; }

}  // namespace

CWaterMarkMask::CWaterMarkMask(const CWaterMarkMask& other) { *this = other; }

CWaterMarkMask& CWaterMarkMask::operator=(const CWaterMarkMask& other) {
  // Without this check, ResetMask would free the very buffer about to be copied.
  if (this == &other) return *this;
  ResetMask();
  mColor = other.mColor;
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mKeyRed = other.mKeyRed;
  mKeyGreen = other.mKeyGreen;
  mKeyBlue = other.mKeyBlue;
  if (other.mMask) {
    const size_t n = MaskBytes(mWidth, mHeight);
    mMask = std::make_unique<unsigned char[]>(n);
    std::memcpy(mMask.get(), other.mMask.get(), n);
  }
  mValid = other.mValid;
  return *this;
}

// Takes effect at the next ProcessMask, and only for layouts with a byte per channel; the 16-bit
// layouts compare with fixed key words.
void CWaterMarkMask::SetMaskColor(uint8_t red, uint8_t green, uint8_t blue) {
  mKeyRed = red;
  mKeyGreen = green;
  mKeyBlue = blue;
}

// Drops the bytes only: size, colour and the valid flag keep their values.
void CWaterMarkMask::ResetMask() { mMask.reset(); }

// Joins the two bytes low byte first and needs an exact match on all 16 bits, with no tolerance.
uint8_t CWaterMarkMask::GetMask(const unsigned char* pixel, uint16_t keyWord) {
  const uint16_t word = static_cast<uint16_t>(pixel[0] | (pixel[1] << 8));
  return word != keyWord ? 1 : 0;
}

uint8_t CWaterMarkMask::GetMask(const unsigned char* pixel, int redIndex, int greenIndex, int blueIndex) const {
  // Each channel may differ by up to 15. With a key of 250, a value of 235 still matches, while
  // 234 makes the pixel drawn.
  const auto off = [](int a, int b) { return std::abs(a - b) > 15; };
  return (off(pixel[redIndex], mKeyRed) || off(pixel[greenIndex], mKeyGreen) || off(pixel[blueIndex], mKeyBlue)) ? 1
                                                                                                                 : 0;
}

void CWaterMarkMask::ProcessMask(const unsigned char* picture, EColorFormat colour, uint16_t width, uint16_t height,
                                 bool topDown) {
  ResetMask();
  mColor = colour;
  mWidth = width;
  mHeight = height;
  // Stays false on the early return below, which leaves no mask but the new size already stored.
  mValid = false;

  const int code = static_cast<int>(colour);
  const size_t pixelStep = UColorSpace::GetPixelSize(colour);
  const size_t lineStep = static_cast<uint16_t>(UColorSpace::GetLineSize(colour, width));
  // Only the RGB layouts 101-107 carry colour bytes to compare: a palette
  // index or YUV samples cannot be matched with the key, so such pictures
  // are drawn whole and never read (their pixels are smaller than three
  // bytes or their lines shorter than width × pixel size).
  if (code < 101 || code > 107) {
    // Reached before the null check, so these layouts get a valid all-ones mask even without a
    // picture.
    mMask = std::make_unique<unsigned char[]>(MaskBytes(width, height));
    std::memset(mMask.get(), 1, MaskBytes(width, height));
    mValid = true;
    return;
  }
  // Line sizes are 16-bit: a picture too wide for them is not read.
  if (picture == nullptr || static_cast<size_t>(width) * pixelStep > lineStep) return;

  mMask = std::make_unique<unsigned char[]>(MaskBytes(width, height));
  for (uint16_t row = 0; row < height; ++row) {
    const size_t line = topDown ? row : static_cast<size_t>(height) - 1 - row;
    const unsigned char* p = picture + line * lineStep;
    unsigned char* m = mMask.get() + static_cast<size_t>(row) * width;
    for (uint16_t x = 0; x < width; ++x, p += pixelStep) {
      switch (code) {
        case 101:
          m[x] = GetMask(p, kRgb555Key);
          break;
        case 102:
          m[x] = GetMask(p, kRgb565Key);
          break;
        case 104:  // red, green, blue, alpha
          m[x] = GetMask(p, 0, 1, 2);
          break;
        case 105:  // alpha, blue, green, red
          m[x] = GetMask(p, 3, 2, 1);
          break;
        default:  // 103, 106, 107: blue, green, red
          m[x] = GetMask(p, 2, 1, 0);
          break;
      }
    }
  }
  mValid = true;
}

CBitmapImage::CBitmapImage(EColorFormat colour, int16_t width, int16_t height, int16_t bitmapWidth)
    : mColor(colour), mWidth(width), mHeight(height), mBitmapWidth(bitmapWidth) {
  // The height may be negative, so its magnitude counts the lines. The line size reads members set
  // in the initialiser list.
  mBufferSize = static_cast<uint32_t>(std::abs(static_cast<int>(mHeight))) * GetInputLineSize();
  mBuffer = std::make_unique<unsigned char[]>(mBufferSize);
}

CBitmapImage::CBitmapImage(const CBitmapImage& other)
    : mColor(other.mColor),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mBitmapWidth(other.mBitmapWidth),
      mBuffer(std::make_unique<unsigned char[]>(other.mBufferSize)),
      mBufferSize(other.mBufferSize) {
  if (mBufferSize != 0) std::memcpy(mBuffer.get(), other.mBuffer.get(), mBufferSize);
}

CBitmapImage& CBitmapImage::operator=(const CBitmapImage& other) {
  if (this != &other) {
    // Copying first means a failed allocation throws before this object has changed.
    CBitmapImage copy(other);
    mColor = copy.mColor;
    mWidth = copy.mWidth;
    mHeight = copy.mHeight;
    mBitmapWidth = copy.mBitmapWidth;
    mBuffer = std::move(copy.mBuffer);
    mBufferSize = copy.mBufferSize;
  }
  return *this;
}

uint16_t CBitmapImage::GetInputLineSize() const {
  // A non-zero bitmap width replaces the picture width, so lines can be longer than the visible
  // part; a negative one gives size 0.
  const int16_t w = mBitmapWidth != 0 ? mBitmapWidth : mWidth;
  if (w <= 0) return 0;
  return static_cast<uint16_t>(UColorSpace::GetLineSize(mColor, static_cast<uint16_t>(w)));
}
