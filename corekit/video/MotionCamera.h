// A virtual camera operator: watches the source for movement and steers the
// crop smoothly towards the moving part of the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "corekit/video/AspectRatioConverter.h"
#include "corekit/video/AutoVideoConverter.h"
#include "corekit/video/VideoScaler.h"

// Compares each frame with the previous one on a half-size luma thumbnail and
// keeps the bounding box of what changed.
class CMotionDetector : public CVideoScaler {
 public:
  CMotionDetector() = default;
  // A copy takes the settings and the motion state; it builds its own
  // thumbnail at its next frame.
  CMotionDetector(const CMotionDetector& other);
  CMotionDetector& operator=(const CMotionDetector& other);
  ~CMotionDetector() override = default;

  void Initialize() override;
  void InitializeInputOffset() override;
  void InitializeOutputOffset() override {}
  void InitializeTempData() override;
  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void BlackRect(uint16_t, uint16_t, uint16_t, uint16_t) override {}
  void ColorScaleSelf() override;
  virtual void InitializeOutput();

  void SetSensitivity(uint8_t sensitivity) { mSensitivity = sensitivity; }
  uint8_t GetSensitivity() const { return mSensitivity; }
  // 0 no motion yet, 1 motion in the last frame, n: n - 1 frames ago.
  uint16_t GetLastMotion() const { return mFramesSinceMotion; }
  // The box of the last frame with motion, in source pixels.
  void GetMotionRect(uint16_t& left, uint16_t& top, uint16_t& width, uint16_t& height) const;
  void Reset();
  bool CompareForMotion(uint8_t newValue, uint8_t oldValue) const;
  void DetectMotion(uint16_t x, uint16_t y, uint8_t newValue, uint8_t oldValue);

  bool GetMotion() const { return mMotion; }
  uint16_t GetLeft() const { return mLeft; }
  uint16_t GetRight() const { return mRight; }
  uint16_t GetTop() const { return mTop; }
  uint16_t GetBottom() const { return mBottom; }
  uint8_t GetLumaOffset() const { return mLumaOffset; }
  uint16_t GetLumaStep() const { return mLumaStep; }
  int16_t GetLumaLineSize() const { return mLineSize; }
  const uint8_t* GetThumbnail() const { return mThumbnail.get(); }

 private:
  uint8_t SampleAt(uint16_t x, uint16_t y) const;

  CMemoryMap mColumnMap;
  CMemoryMap mLineMap;
  uint16_t mLumaStep = 0;
  int16_t mLineSize = 0;
  uint8_t mLumaOffset = 0;
  bool mFirst = true;
  bool mMotion = false;
  uint8_t mSensitivity = 60;
  uint16_t mFramesSinceMotion = 0;
  uint16_t mLeft = 0;
  uint16_t mRight = 0;
  uint16_t mTop = 0;
  uint16_t mBottom = 0;
  std::unique_ptr<uint8_t[]> mThumbnail;
};

// One detected box with the time it was seen.
class CMotionRecord : public CArea {
 public:
  void SetTime(double time) { mTime = time; }
  double GetTime() const { return mTime; }

 private:
  double mTime = 0;
};

// The lens rectangle, whose four edges move towards their goals with a
// damped speed.
class CCameraVelocity : public CArea {
 public:
  // Store the size; a new size also opens the lens to it.
  void SetOriginalWidth(uint16_t width);
  void SetOriginalHeight(uint16_t height);
  uint16_t GetOriginalWidth() const { return mOriginalWidth; }
  uint16_t GetOriginalHeight() const { return mOriginalHeight; }
  int GetRight() const { return GetLeft() + GetWidth() - 1; }
  int GetBottom() const { return GetTop() + GetHeight() - 1; }
  // Moves the lens one step towards the given inclusive edges and writes the
  // new edges back.
  void ZoomTo(uint16_t& left, uint16_t& right, uint16_t& top, uint16_t& bottom);

  int16_t GetLeftSpeed() const { return mLeftSpeed; }
  int16_t GetTopSpeed() const { return mTopSpeed; }
  int16_t GetRightSpeed() const { return mRightSpeed; }
  int16_t GetBottomSpeed() const { return mBottomSpeed; }

 private:
  uint16_t mOriginalWidth = 0;
  uint16_t mOriginalHeight = 0;
  int16_t mLeftSpeed = 0;
  int16_t mTopSpeed = 0;
  int16_t mRightSpeed = 0;
  int16_t mBottomSpeed = 0;
};

// An automatic converter whose crop follows the motion in the source.
class CMotionVideoConverter : public CAutoVideoConverter {
 public:
  CMotionVideoConverter() = default;
  // A copy starts with no motion records.
  CMotionVideoConverter(const CMotionVideoConverter& other);
  CMotionVideoConverter& operator=(const CMotionVideoConverter& other);
  ~CMotionVideoConverter() override = default;

  void Reset() override;
  bool Convert(unsigned char* source, unsigned char* output, double time) override;
  void Initialize() override;
  bool NeedBridge(EColorFormat& format, uint16_t& width, uint16_t& height) override;
  void ScaleWithoutBridge(unsigned char* source, unsigned char* output) override;

  void SetSensitivity(uint8_t sensitivity) { mSensitivity = sensitivity; }
  uint8_t GetSensitivity() const { return mSensitivity; }
  // Seconds a detected box keeps steering; values of 0.1 and below are ignored.
  void SetMotionDuration(double seconds);
  double GetMotionDuration() const { return mMotionDuration; }

  const CMotionDetector& GetDetector() const { return mDetector; }
  CMotionDetector& GetDetector() { return mDetector; }
  const CCameraVelocity& GetVelocity() const { return mVelocity; }
  size_t GetMotionRecordCount() const { return mRecords.size(); }

 protected:
  void MotionInput(unsigned char* source);
  void DetectMotionArea(unsigned char* source);
  void RemoveOldMotionRecords();
  bool AdjustLensPosition();
  bool GetMotionArea(uint16_t& left, uint16_t& right, uint16_t& top, uint16_t& bottom) const;
  void DetermineVisibleArea(uint16_t& left, uint16_t& right, uint16_t& top, uint16_t& bottom) const;
  void AdjustForSlowMotion(uint16_t& left, uint16_t& right, uint16_t& top, uint16_t& bottom);
  void CalculateResizingInfo(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
  void AdjustScalingInfo();

 private:
  CMotionDetector mDetector;
  CCameraVelocity mVelocity;
  std::vector<std::unique_ptr<CMotionRecord>> mRecords;
  uint8_t mSensitivity = 5;
  double mMotionDuration = 1.0;
  double mCurrentTime = 0;
};
