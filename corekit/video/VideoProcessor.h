// Base of every object that reads a raw frame: source size, crop, stride,
// format, line order, the borrowed frame bytes and an optional mask, and where
// each plane of the frame starts.
#pragma once

#include <cstdint>
#include <memory>

#include "corekit/video/ColorFormat.h"

class CVideoProcessor {
 public:
  CVideoProcessor() = default;
  CVideoProcessor(const CVideoProcessor& other);
  CVideoProcessor& operator=(const CVideoProcessor& other);
  virtual ~CVideoProcessor();

  virtual void SetInputData(uint8_t* data) { mInputData = data; }
  virtual uint8_t* GetInputRgbDataStart() const;
  virtual uint8_t* GetInputYDataStart() const;
  virtual uint8_t* GetInputUDataStart() const;
  virtual uint8_t* GetInputVDataStart() const;
  // Called after every change of a setting; drops what was prepared from it.
  virtual void ResetFlags() {}

  void SetOriginalWidth(uint16_t width);
  void SetOriginalHeight(uint16_t height);
  void SetInputX(uint16_t x);
  void SetInputY(uint16_t y);
  void SetInputWidth(uint16_t width);
  void SetInputHeight(uint16_t height);
  void SetInputImageWidth(int16_t width);
  void SetInputImageHeight(int16_t height);
  void SetInputColor(EColorFormat color);
  void SetFlip(bool flip);
  void SetInputTopDown(bool topDown);
  void SetColor(bool color) { mColor = color; }
  // Copies original width x original height bytes; null clears the mask.
  void SetMask(const uint8_t* mask);
  void ResetMask() { mMask.reset(); }

  uint16_t GetOriginalWidth() const { return mOriginalWidth; }
  uint16_t GetOriginalHeight() const { return mOriginalHeight; }
  uint16_t GetInputX() const { return mInputX; }
  uint16_t GetInputY() const { return mInputY; }
  uint16_t GetInputWidth() const { return mInputWidth; }
  uint16_t GetInputHeight() const { return mInputHeight; }
  int16_t GetInputImageWidth() const { return mInputImageWidth; }
  int16_t GetInputImageHeight() const { return mInputImageHeight; }
  EColorFormat GetInputColor() const { return mInputColor; }
  uint8_t* GetInputData() const { return mInputData; }
  bool GetFlip() const { return mFlip; }
  bool GetInputTopDown() const { return mInputTopDown; }
  bool GetColor() const { return mColor; }
  bool HasMask() const { return mMask != nullptr; }
  const uint8_t* GetMaskData() const { return mMask.get(); }
  uint8_t GetGreyU() const { return mGreyU; }
  uint8_t GetGreyV() const { return mGreyV; }

  // Plane geometry of the source.
  uint16_t GetInputStrideWidth() const;  // input image width, or original width when 0
  uint8_t GetInputBytePerPixel() const;
  int16_t GetInputLineSize() const;
  int16_t GetInputProcessingAreaLineSize() const;
  const uint8_t* GetMaskDataStart() const;
  uint16_t GetInputYWidth() const { return mInputWidth; }
  uint16_t GetInputYHeight() const { return mInputHeight; }
  uint16_t GetInputUWidth() const;
  uint16_t GetInputVWidth() const { return GetInputUWidth(); }
  uint16_t GetInputUHeight() const;
  uint16_t GetInputVHeight() const { return GetInputUHeight(); }
  uint8_t GetInputYBytePerPixel() const;
  uint8_t GetInputUBytePerPixel() const;
  uint8_t GetInputVBytePerPixel() const { return GetInputUBytePerPixel(); }
  int16_t GetInputYLineSize() const;
  int16_t GetInputULineSize() const;
  int16_t GetInputVLineSize() const { return GetInputULineSize(); }

 protected:
  uint8_t* GetInputChromaDataStart(bool v) const;

  uint8_t mGreyU = 128;
  uint8_t mGreyV = 128;
  uint16_t mOriginalWidth = 0;
  uint16_t mOriginalHeight = 0;
  uint16_t mInputX = 0;
  uint16_t mInputY = 0;
  uint16_t mInputWidth = 0;
  uint16_t mInputHeight = 0;
  int16_t mInputImageWidth = 0;
  int16_t mInputImageHeight = 0;
  EColorFormat mInputColor = kColorNone;
  uint8_t* mInputData = nullptr;
  bool mFlip = false;
  bool mInputTopDown = true;
  bool mColor = true;
  std::unique_ptr<uint8_t[]> mMask;
};
