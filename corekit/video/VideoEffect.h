// Effects on converted frames: before conversion an effect may adjust the
// scalers that produce the frame, after it may rewrite the frame in place.
#pragma once

#include <cstdint>

#include "corekit/video/VideoProcessor.h"

class CVideoScaler;

class CVideoEffect : public CVideoProcessor {
 public:
  CVideoEffect() = default;
  CVideoEffect(const CVideoEffect&) = default;
  CVideoEffect& operator=(const CVideoEffect&) = default;
  ~CVideoEffect() override = default;

  void ResetFlags() override { mInitialized = false; }
  virtual void SetupVideoScaler(CVideoScaler* /*scaler*/) {}
  virtual void InitializeSelf() {}
  virtual void ApplySelf() {}

  // Prepares the effect once per setting, then rewrites the input frame.
  void Apply();
  void Initialize();
  bool IsInitialized() const { return mInitialized; }

 private:
  bool mInitialized = false;
};

// Locates the luma bytes of a YUV or luma-only input frame.
class CGreyScaleVideoEffect : public CVideoEffect {
 public:
  void InitializeSelf() override;

  uint8_t GetLumaStep() const { return mLumaStep; }
  int16_t GetLumaLineSize() const { return mLumaLineSize; }
  uint8_t GetLumaOffset() const { return mLumaOffset; }
  // The input colour has a known luma layout.
  bool HasLumaLayout() const { return IsLumaLayout(mInputColor); }

  // Layouts with one luma byte per pixel: the YUV codes the library reads
  // and luma only.
  static bool IsLumaLayout(EColorFormat color);
  // Byte of the luma inside a sample group of such a layout.
  static uint8_t LumaOffsetOf(EColorFormat color) { return color == kColorAyuv || color == kColorUyvy ? 1 : 0; }

 protected:
  uint8_t mLumaStep = 0;
  int16_t mLumaLineSize = 0;
  uint8_t mLumaOffset = 0;
};

// A relief: every luma byte becomes low, middle or high by how its right
// neighbour compares with it.
class CSculptureVideoEffect : public CGreyScaleVideoEffect {
 public:
  CSculptureVideoEffect() = default;
  CSculptureVideoEffect(const CSculptureVideoEffect&) = default;
  CSculptureVideoEffect& operator=(const CSculptureVideoEffect&) = default;

  void InitializeSelf() override;
  void ApplySelf() override;

  // Takes effect at the next initialisation.
  void SetSensitivity(int16_t sensitivity) { mSensitivity = sensitivity; }
  int16_t GetSensitivity() const { return mSensitivity; }
  uint8_t GetLow() const { return mLow; }
  uint8_t GetHigh() const { return mHigh; }
  uint8_t GetMiddle() const { return mMiddle; }
  // Decision for a luma value and its right neighbour.
  uint8_t GetDecision(uint8_t value, uint8_t neighbour) const { return mTable[value][neighbour]; }

 protected:
  uint8_t mLow = 16;
  uint8_t mHigh = 239;
  uint8_t mMiddle = 192;
  int16_t mSensitivity = 16;
  uint8_t mTable[256][256] = {};
};

// Dark strokes where the right neighbour differs, light elsewhere.
class CSketchVideoEffect : public CSculptureVideoEffect {
 public:
  CSketchVideoEffect();
};

// Brownish chroma for the scalers' grey mode.
class CSepiaVideoEffect : public CVideoEffect {
 public:
  void SetupVideoScaler(CVideoScaler* scaler) override;

  static constexpr uint8_t kSepiaU = 115;
  static constexpr uint8_t kSepiaV = 151;
};
