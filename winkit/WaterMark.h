// A small picture drawn over every frame of a video, its key colour (pure
// blue) transparent.
//
// The picture is turned into the frames' colour format once (CreateWaterMark)
// and then drawn through its mask at a place given by two fractions of the
// free width and height (0.2 and 0.8: a fifth of the way from the left, four
// fifths from the top). A picture whose pixels cannot be read makes no
// watermark at all, rather than one of undefined pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "corekit/video/VideoConverter.h"
#include "corekit/video/WaterMarkMask.h"
#include "winkit/BitmapLoader.h"

class CWaterMark {
 public:
  CWaterMark() = default;
  CWaterMark(const CWaterMark&) = delete;
  CWaterMark& operator=(const CWaterMark&) = delete;
  virtual ~CWaterMark() = default;

  // The image made before stays until ResetWaterMark.
  bool LoadWaterMark(const char* path);
  bool LoadWaterMark(const char* module, uint16_t id);
  void SetOutputColor(EColorFormat colour);
  void ResetWaterMark();
  void SetOutputWidth(uint16_t width) { mOutputWidth = width; }
  void SetOutputHeight(uint16_t height) { mOutputHeight = height; }
  // 0 means the output width or height.
  void SetOutputImageWidth(uint16_t width) { mOutputImageWidth = width; }
  void SetOutputImageHeight(uint16_t height) { mOutputImageHeight = height; }
  void SetOutputTopDown(bool topDown) { mOutputTopDown = topDown; }
  // Clamped to 0 … 1 (not a number gives 0).
  void SetXPosition(double x) { mXPosition = Clamp(x); }
  void SetYPosition(double y) { mYPosition = Clamp(y); }
  double GetXPosition() const { return mXPosition; }
  double GetYPosition() const { return mYPosition; }

  // Makes the image in the output format; true when there is one.
  virtual bool CreateWaterMark();
  // The watermark is not empty and smaller than the frames both ways.
  virtual bool ValidateWaterMark();
  // Draws the watermark into a frame of length bytes; nothing for frames
  // smaller than 40 × 32, too short a buffer, or without a watermark.
  virtual void Overlay(unsigned char* frame, int32_t length);

  uint16_t CalculateX() const { return Place(mOutputWidth, mWaterMarkWidth, mXPosition); }
  uint16_t CalculateY() const { return Place(mOutputHeight, mWaterMarkHeight, mYPosition); }
  // (outer − inner) × position + 0.5, truncated; 0 when inner is not smaller.
  static uint16_t Place(uint16_t outer, uint16_t inner, double position);

  bool IsLoaded() const { return mLoaded; }
  bool HasImage() const { return mImage != nullptr; }
  uint16_t GetWaterMarkWidth() const { return mWaterMarkWidth; }
  uint16_t GetWaterMarkHeight() const { return mWaterMarkHeight; }

 protected:
  static double Clamp(double v) { return v > 0 ? (v > 1 ? 1 : v) : 0; }

  EColorFormat mOutputColor = kColorNone;
  CBitmapLoader mLoader;
  bool mLoaded = false;
  CVideoConverter mImageConverter;
  std::unique_ptr<unsigned char[]> mImage;
  CWaterMarkMask mMask;
  CVideoConverter mOverlayConverter;
  uint16_t mWaterMarkWidth = 0;
  uint16_t mWaterMarkHeight = 0;
  uint16_t mOutputWidth = 0;
  uint16_t mOutputHeight = 0;
  uint16_t mOutputImageWidth = 0;
  uint16_t mOutputImageHeight = 0;
  bool mOutputTopDown = true;
  double mXPosition = 0.2;
  double mYPosition = 0.8;
};
