// Base of the scalers: copies the processing area of a source frame into a
// rectangle of a destination frame through nearest-sample index maps, which
// also carry mirroring, quarter and half turns, bottom-up storage and
// interlace-aware line picking. Paints black borders around the picture.
#pragma once

#include <cstdint>

#include "corekit/video/ColorFormat.h"
#include "corekit/video/IndexMap.h"
#include "corekit/video/VideoProcessor.h"

enum EImageFlip : int32_t {
  kImageFlipNone = 0,
  kImageFlipHorizontal = 1,
  kImageFlipVertical = 2,
};

// A flip is applied before the turn.
enum EImageRotation : int32_t {
  kImageRotationNone = 0,
  kImageRotationLeft = 1,   // a quarter turn counter-clockwise
  kImageRotationRight = 2,  // a quarter turn clockwise
  kImageRotation180 = 3,
};

class CVideoScaler : public CVideoProcessor {
 public:
  CVideoScaler() = default;
  // A copy takes every setting and buffer address but no table: it starts not
  // initialised and not blacked.
  CVideoScaler(const CVideoScaler& other);
  CVideoScaler& operator=(const CVideoScaler& other);
  ~CVideoScaler() override;

  void SetInputData(uint8_t* data) override;
  void ResetFlags() override;

  // The per-frame protocol: initialise when needed, paint the borders of a
  // new buffer, scale the picture.
  virtual void Scale();
  virtual void Initialize();
  virtual void InitializeInputOffset();
  virtual void InitializeOutputOffset();
  virtual void InitializeTempData();
  virtual void InitializeMask();
  virtual void InitializeXMaps() {}
  virtual void InitializeYMaps() {}
  virtual void TransformMaps() {}
  virtual void Black();
  virtual void BlackAll();
  virtual void BlackRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
  virtual void ScaleSelf();
  virtual void ColorScaleSelf() = 0;
  virtual void GreyScaleScaleSelf() { ColorScaleSelf(); }
  virtual void SetPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t index);

  // Destination geometry.
  void SetTargetWidth(uint16_t width);
  void SetTargetHeight(uint16_t height);
  void SetOutputX(uint16_t x);
  void SetOutputY(uint16_t y);
  void SetOutputWidth(uint16_t width);
  void SetOutputHeight(uint16_t height);
  void SetOutputImageWidth(int16_t width);
  void SetOutputImageHeight(uint16_t height);
  void SetImageFlip(EImageFlip flip);
  void SetImageRotation(EImageRotation rotation);
  void SetOutputColor(EColorFormat color);
  // Stored only: set them before the first Scale.
  void SetOutputTopDown(bool topDown) { mOutputTopDown = topDown; }
  void SetBlackBorder(bool black) { mBlackBorder = black; }
  void SetFieldVideo(bool field) { mFieldVideo = field; }
  void SetGreyU(uint8_t u) { mGreyU = u; }
  void SetGreyV(uint8_t v) { mGreyV = v; }
  void SetOutputData(uint8_t* data);
  static uint16_t AdjustOutputX(uint16_t x) { return static_cast<uint16_t>(x & ~1u); }

  uint16_t GetTargetWidth() const { return mTargetWidth; }
  uint16_t GetTargetHeight() const { return mTargetHeight; }
  uint16_t GetOutputX() const { return mOutputX; }
  uint16_t GetOutputY() const { return mOutputY; }
  uint16_t GetOutputWidth() const { return mOutputWidth; }
  uint16_t GetOutputHeight() const { return mOutputHeight; }
  int16_t GetOutputImageWidth() const { return mOutputImageWidth; }
  uint16_t GetOutputImageHeight() const { return mOutputImageHeight; }
  EColorFormat GetOutputColor() const { return mOutputColor; }
  bool GetOutputTopDown() const { return mOutputTopDown; }
  bool GetBlackBorder() const { return mBlackBorder; }
  bool GetFieldVideo() const { return mFieldVideo; }
  EImageFlip GetImageFlip() const { return mImageFlip; }
  EImageRotation GetImageRotation() const { return mImageRotation; }
  uint8_t* GetOutputData() const { return mOutputData; }
  bool IsInitialized() const { return mInitialized; }
  bool IsBlacked() const { return mBlacked; }

  // Destination addressing (w: output image width, or the target width).
  uint16_t GetOutputStrideWidth() const;
  uint16_t GetOutputStrideHeight() const;  // output image height, or the target height
  uint8_t GetOutputBytePerPixel() const;
  uint16_t GetOutputLineSize() const;
  uint8_t* GetOutputDataStart() const;
  uint8_t* GetOutputLine(uint16_t y) const;
  uint16_t GetOutputYWidth() const;
  uint16_t GetOutputYHeight() const;
  uint16_t GetOutputUWidth() const;
  uint16_t GetOutputUHeight() const;
  uint16_t GetOutputVWidth() const { return GetOutputUWidth(); }
  uint16_t GetOutputVHeight() const { return GetOutputUHeight(); }
  uint8_t GetOutputYBytePerPixel() const;
  uint8_t GetOutputUBytePerPixel() const;
  uint8_t GetOutputVBytePerPixel() const { return GetOutputUBytePerPixel(); }
  uint16_t GetOutputYLineSize() const;
  uint16_t GetOutputULineSize() const;
  uint16_t GetOutputVLineSize() const { return GetOutputULineSize(); }
  uint8_t* GetOutputYDataStart() const;
  uint8_t* GetOutputUDataStart() const;
  uint8_t* GetOutputVDataStart() const;
  uint8_t* GetOutputYLine(uint16_t i) const;
  uint8_t* GetOutputULine(uint16_t i) const;
  uint8_t* GetOutputVLine(uint16_t i) const;

  // Map handling.
  uint8_t* CalculateDataStart(uint8_t* data, const CResizeMap& xMap, const CResizeMap& yMap) const;
  void TransformMap(CResizeMap& xMap, CResizeMap& yMap) const;
  void FlipMap(CResizeMap& xMap, CResizeMap& yMap) const;
  void RotateMap(CResizeMap& xMap, CResizeMap& yMap) const;
  static void FlipLine(uint8_t* a, uint8_t* b);
  // Sets a map up for the next build; a changed field-align flag drops the
  // old table so that it is built again with the new rule.
  static void SetupMap(CResizeMap& map, int16_t gap, uint16_t inputLength, uint16_t outputLength,
                       bool fieldAlign = false);

  // Whether pixel (x, y) of the placed picture may be written.
  bool GetMask(uint16_t x, uint16_t y) const;
  // The mask line for stored destination line y (index it with
  // GetMaskXTable()[x]), or null without a mask.
  const uint8_t* GetMaskLine(uint16_t y) const;
  const int32_t* GetMaskXTable() const { return mMaskXMap.GetTable(); }

  // The loop driver of the scalers: for every stored destination line i and
  // column j of the placed picture, op(source sample, destination pixel)
  // with the source sample at src + yMap[i] + xMap[j]. With Masked, pixels
  // whose mask byte is 0 are skipped.
  template <bool Masked, class Op>
  void ForEachPixel(const uint8_t* src, const CResizeMap& xMap, const CResizeMap& yMap, uint8_t* dst, uint8_t dstStep,
                    intptr_t dstLine, Op&& op) const {
    const int32_t* xt = xMap.GetTable();
    const int32_t* yt = yMap.GetTable();
    if (!xt || !yt || !src || !dst) return;
    const uint16_t width = mOutputWidth;
    const uint16_t height = mOutputHeight;
    const int32_t* mx = GetMaskXTable();
    for (uint16_t i = 0; i < height; ++i, dst += dstLine) {
      const uint8_t* row = src + yt[i];
      uint8_t* d = dst;
      if constexpr (Masked) {
        const uint8_t* m = GetMaskLine(i);
        for (uint16_t j = 0; j < width; ++j, d += dstStep)
          if (m[mx[j]]) op(row + xt[j], d);
      } else {
        for (uint16_t j = 0; j < width; ++j, d += dstStep) op(row + xt[j], d);
      }
    }
  }

  // Whether the source and destination geometry fit their buffers; checked by
  // Initialize, a scaler with a bad geometry writes no picture.
  bool IsGeometryValid() const { return mGeometryValid; }

 protected:
  // Memory line of the placed picture's first stored line, as the borders count it.
  uint16_t GetOutputPictureTopLine() const;
  bool CheckGeometry() const;
  // Copies `bytes` of each source line picked by yMap (from src) to the
  // picture's stored lines.
  void CopyLines(const uint8_t* src, const CResizeMap& yMap, size_t bytes) const;

  uint16_t mTargetWidth = 0;
  uint16_t mTargetHeight = 0;
  uint16_t mOutputX = 0;
  uint16_t mOutputY = 0;
  uint16_t mOutputWidth = 0;
  uint16_t mOutputHeight = 0;
  int16_t mOutputImageWidth = 0;
  uint16_t mOutputImageHeight = 0;
  bool mOutputTopDown = false;
  EImageFlip mImageFlip = kImageFlipNone;
  EImageRotation mImageRotation = kImageRotationNone;

  // Caches, filled by InitializeInputOffset, InitializeOutputOffset and InitializeTempData.
  uint8_t mInputBytePerPixel = 0;
  int16_t mInputLineSize = 0;
  uint8_t mInputRedOffset = 0;
  uint8_t mInputGreenOffset = 0;
  uint8_t mInputBlueOffset = 0;
  uint8_t mInputYBytePerPixel = 0;
  uint8_t mInputUBytePerPixel = 0;
  uint8_t mInputVBytePerPixel = 0;
  int16_t mInputYLineSize = 0;
  int16_t mInputULineSize = 0;
  int16_t mInputVLineSize = 0;
  uint8_t mInputYOffset = 0;
  uint8_t mInputUOffset = 0;
  uint8_t mInputVOffset = 0;
  uint8_t mOutputBytePerPixel = 0;
  uint16_t mOutputLineSize = 0;
  uint8_t mOutputRedOffset = 0;
  uint8_t mOutputGreenOffset = 0;
  uint8_t mOutputBlueOffset = 0;
  uint8_t mOutputYBytePerPixel = 0;
  uint8_t mOutputUBytePerPixel = 0;
  uint8_t mOutputVBytePerPixel = 0;
  uint16_t mOutputYLineSize = 0;
  uint16_t mOutputULineSize = 0;
  uint16_t mOutputVLineSize = 0;
  uint8_t mOutputYOffset = 0;
  uint8_t mOutputUOffset = 0;
  uint8_t mOutputVOffset = 0;

  EColorFormat mOutputColor = kColorNone;
  uint8_t* mOutputData = nullptr;
  bool mInitialized = false;
  bool mBlackBorder = true;
  bool mBlacked = false;
  bool mFieldVideo = false;
  bool mGeometryValid = false;
  CMemoryMap mMaskXMap;
  CMemoryMap mMaskYMap;

 private:
  void CopyScalerSettings(const CVideoScaler& other);
  intptr_t GetOutputChromaPlaneOffset(bool v) const;
  uint8_t* GetOutputChromaDataStart(bool v) const;
  uint8_t* GetOutputChromaLine(bool v, uint16_t i) const;
};
