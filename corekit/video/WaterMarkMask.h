// The mask of a watermark picture: one byte per pixel, 1 where the picture is
// drawn and 0 where it has the transparent key colour.
#pragma once

#include <cstdint>
#include <memory>

#include "corekit/video/ColorSpace.h"

class CWaterMarkMask {
 public:
  CWaterMarkMask() = default;
  CWaterMarkMask(const CWaterMarkMask& other);
  CWaterMarkMask& operator=(const CWaterMarkMask& other);
  virtual ~CWaterMarkMask() = default;

  // The transparent colour of the byte comparisons (pure blue unless set).
  void SetMaskColor(uint8_t red, uint8_t green, uint8_t blue);

  // Builds the mask of a picture of lines GetLineSize(colour, width) bytes
  // long; the mask always starts with the picture's top line.
  void ProcessMask(const unsigned char* picture, EColorFormat colour, uint16_t width, uint16_t height, bool topDown);
  const unsigned char* GetMask() const { return mMask.get(); }
  void ResetMask();
  bool IsValid() const { return mValid; }

  EColorFormat GetColor() const { return mColor; }
  uint16_t GetWidth() const { return mWidth; }
  uint16_t GetHeight() const { return mHeight; }

  // 1 when the pixel's little-endian 16-bit word differs from the key word.
  static uint8_t GetMask(const unsigned char* pixel, uint16_t keyWord);
  // 1 when any of the bytes at the three offsets is more than 15 away from
  // the key colour's red, green or blue.
  uint8_t GetMask(const unsigned char* pixel, int redIndex, int greenIndex, int blueIndex) const;

  // The fixed keys of the 16-bit layouts: pure blue in each.
  static constexpr uint16_t kRgb555Key = 0x001F;
  static constexpr uint16_t kRgb565Key = 0x001F;

 private:
  EColorFormat mColor = static_cast<EColorFormat>(0);
  uint16_t mWidth = 0;
  uint16_t mHeight = 0;
  uint8_t mKeyRed = 0;
  uint8_t mKeyGreen = 0;
  uint8_t mKeyBlue = 255;
  std::unique_ptr<unsigned char[]> mMask;
  bool mValid = false;
};

// A plain owned pixel buffer described by a colour format, a size and a stride.
class CBitmapImage {
 public:
  // A negative height marks a top-down picture; a bitmap width of 0 means
  // the width.
  CBitmapImage(EColorFormat colour = static_cast<EColorFormat>(0), int16_t width = 0, int16_t height = 0,
               int16_t bitmapWidth = 0);
  CBitmapImage(const CBitmapImage& other);
  CBitmapImage& operator=(const CBitmapImage& other);
  virtual ~CBitmapImage() = default;

  uint16_t GetInputLineSize() const;
  EColorFormat GetColor() const { return mColor; }
  int16_t GetWidth() const { return mWidth; }
  int16_t GetHeight() const { return mHeight; }
  int16_t GetBitmapWidth() const { return mBitmapWidth; }
  unsigned char* GetBuffer() const { return mBuffer.get(); }
  // Bytes held: abs(height) × line size.
  uint32_t GetBufferSize() const { return mBufferSize; }

 private:
  EColorFormat mColor;
  int16_t mWidth;
  int16_t mHeight;
  int16_t mBitmapWidth;
  std::unique_ptr<unsigned char[]> mBuffer;
  uint32_t mBufferSize = 0;
};
