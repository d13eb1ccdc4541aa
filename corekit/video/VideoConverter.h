#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "corekit/video/ColorSpace.h"
#include "corekit/video/VideoScaler.h"

class CFieldRemover;

// Turns one raw frame into another: crop, field removal, scaling, colour
// conversion, grey, mirror and turn, placement inside a larger image with
// black borders. The pixel work is done by one or two scalers (two when the
// colour family changes while the picture grows: the conversion then runs at
// the smaller size into a bridge image and the second scaler enlarges it).
class CVideoConverter {
 public:
  CVideoConverter();
  CVideoConverter(const CVideoConverter& other);
  CVideoConverter& operator=(const CVideoConverter& other);
  virtual ~CVideoConverter();

  virtual void Reset();
  // Writes the converted frame; false (output untouched) when the formats or
  // the geometry cannot be converted.
  virtual bool Convert(unsigned char* source, unsigned char* output, double time);
  virtual void Initialize();
  virtual bool NeedFieldRemover();
  virtual bool NeedBridge(EColorFormat& format, uint16_t& width, uint16_t& height);
  virtual void InitializeScalers();
  virtual void InitializeWithBridge(EColorFormat format, uint16_t width, uint16_t height);
  virtual void InitializeWithoutBridge();
  virtual void CopyInputInfo(CVideoScaler* scaler);
  virtual void CopyOutputInfo(CVideoScaler* scaler);
  virtual void ScaleWithBridge(unsigned char* source, unsigned char* output);
  virtual void ScaleWithoutBridge(unsigned char* source, unsigned char* output);
  virtual void Black();
  virtual void BlackAll(unsigned char* output);

  // Settings that change the plan: stored on a change, then Reset.
  void SetOriginalWidth(uint16_t v);
  void SetOriginalHeight(uint16_t v);
  void SetInputX(uint16_t v);
  void SetInputY(uint16_t v);
  void SetInputWidth(uint16_t v);
  void SetInputHeight(uint16_t v);
  void SetInputImageWidth(uint16_t v);
  void SetInputImageHeight(uint16_t v);
  void SetInputFieldVideo(bool v);
  void SetOutputFieldVideo(bool v);
  void SetGreyScale(bool v);
  void SetTargetWidth(uint16_t v);
  void SetTargetHeight(uint16_t v);
  void SetOutputX(uint16_t v);
  void SetOutputY(uint16_t v);
  void SetOutputWidth(uint16_t v);
  void SetOutputHeight(uint16_t v);
  void SetOutputImageWidth(uint16_t v);
  void SetOutputImageHeight(uint16_t v);
  void SetInputColor(EColorFormat v);
  void SetOutputColor(EColorFormat v);
  void SetInputFormat(EColorFormat format, uint16_t width, uint16_t height);
  void SetOutputFormat(EColorFormat format, uint16_t width, uint16_t height);

  // Settings that take effect at the next rebuild.
  void SetInputTopDown(bool v) { mInputTopDown = v; }
  void SetOutputTopDown(bool v) { mOutputTopDown = v; }
  void SetImageFlip(EImageFlip v) { mImageFlip = v; }
  void SetImageRotation(EImageRotation v) { mImageRotation = v; }
  void SetBlackBorder(bool v) { mBlackBorder = v; }
  void SetPalette(unsigned char red, unsigned char green, unsigned char blue, unsigned char index);
  // One byte per source pixel; zero keeps the output pixel. Borrowed.
  void SetMask(const unsigned char* mask) { mMask = mask; }
  void SetFlip(bool flip);

  uint16_t GetOriginalWidth() const { return mOriginalWidth; }
  uint16_t GetOriginalHeight() const { return mOriginalHeight; }
  uint16_t GetInputX() const { return mInputX; }
  uint16_t GetInputY() const { return mInputY; }
  uint16_t GetInputWidth() const { return mInputWidth; }
  uint16_t GetInputHeight() const { return mInputHeight; }
  uint16_t GetInputImageWidth() const { return mInputImageWidth; }
  uint16_t GetInputImageHeight() const { return mInputImageHeight; }
  bool GetInputFieldVideo() const { return mInputFieldVideo; }
  uint16_t GetTargetWidth() const { return mTargetWidth; }
  uint16_t GetTargetHeight() const { return mTargetHeight; }
  uint16_t GetOutputX() const { return mOutputX; }
  uint16_t GetOutputY() const { return mOutputY; }
  uint16_t GetOutputWidth() const { return mOutputWidth; }
  uint16_t GetOutputHeight() const { return mOutputHeight; }
  uint16_t GetOutputImageWidth() const { return mOutputImageWidth; }
  uint16_t GetOutputImageHeight() const { return mOutputImageHeight; }
  bool GetOutputFieldVideo() const { return mOutputFieldVideo; }
  EColorFormat GetInputColor() const { return mInputColor; }
  EColorFormat GetOutputColor() const { return mOutputColor; }
  bool GetGreyScale() const { return mGreyScale; }
  bool GetInputTopDown() const { return mInputTopDown; }
  bool GetOutputTopDown() const { return mOutputTopDown; }
  bool GetBlackBorder() const { return mBlackBorder; }
  EImageFlip GetImageFlip() const { return mImageFlip; }
  EImageRotation GetImageRotation() const { return mImageRotation; }
  bool GetFlip() const { return mFlip; }

  static uint32_t GetBufferSize(EColorFormat format, uint16_t width, uint16_t height);
  uint32_t GetOutputBufferSize() const;

  // The built pipeline, for inspection.
  CVideoScaler* GetFirstScaler() const { return mFirstScaler.get(); }
  CVideoScaler* GetSecondScaler() const { return mSecondScaler.get(); }
  CFieldRemover* GetFieldRemover() const { return mFieldRemover.get(); }

  // Formats the pipeline reads and writes.
  static bool CanRead(EColorFormat format);
  static bool CanWrite(EColorFormat format);

 protected:
  void BuildScalers(bool fieldRemover, bool bridge, EColorFormat format);
  std::unique_ptr<CVideoScaler> BuildScaler(EColorFormat input, EColorFormat output);
  // The crop lies inside the source and the picture inside the target.
  bool GeometryFits() const;
  void CopySettings(const CVideoConverter& other);
  void BuildBridgeMask();

  unsigned char mPaletteRed[256] = {};
  unsigned char mPaletteGreen[256] = {};
  unsigned char mPaletteBlue[256] = {};
  uint16_t mOriginalWidth = 0;
  uint16_t mOriginalHeight = 0;
  uint16_t mInputX = 0;
  uint16_t mInputY = 0;
  uint16_t mInputWidth = 0;
  uint16_t mInputHeight = 0;
  uint16_t mInputImageWidth = 0;
  uint16_t mInputImageHeight = 0;
  bool mInputFieldVideo = false;
  uint16_t mTargetWidth = 320;
  uint16_t mTargetHeight = 240;
  uint16_t mOutputX = 0;
  uint16_t mOutputY = 0;
  uint16_t mOutputWidth = 320;
  uint16_t mOutputHeight = 240;
  uint16_t mOutputImageWidth = 0;
  uint16_t mOutputImageHeight = 0;
  bool mOutputFieldVideo = false;
  EColorFormat mInputColor = static_cast<EColorFormat>(0);
  EColorFormat mOutputColor = static_cast<EColorFormat>(0);
  bool mGreyScale = false;
  bool mInputTopDown = true;
  bool mOutputTopDown = true;
  bool mFlip = false;
  EImageFlip mImageFlip = static_cast<EImageFlip>(0);
  EImageRotation mImageRotation = static_cast<EImageRotation>(0);
  std::unique_ptr<CFieldRemover> mFieldRemover;
  std::unique_ptr<CVideoScaler> mFirstScaler;
  std::unique_ptr<CVideoScaler> mSecondScaler;
  std::vector<unsigned char> mBridge;
  const unsigned char* mMask = nullptr;
  bool mBlackBorder = true;
  // The source mask resampled to the bridge image.
  std::vector<unsigned char> mBridgeMask;
  uint16_t mBridgeWidth = 0;
  uint16_t mBridgeHeight = 0;
};
