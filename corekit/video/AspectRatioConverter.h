#pragma once

#include <cstdint>

// A rectangle of a frame in pixels.
class CArea {
 public:
  CArea() = default;
  CArea(const CArea&) = default;
  CArea& operator=(const CArea&) = default;
  virtual ~CArea() = default;

  void SetLeft(uint16_t v) { mLeft = v; }
  void SetTop(uint16_t v) { mTop = v; }
  void SetWidth(uint16_t v) { mWidth = v; }
  void SetHeight(uint16_t v) { mHeight = v; }
  uint16_t GetLeft() const { return mLeft; }
  uint16_t GetTop() const { return mTop; }
  uint16_t GetWidth() const { return mWidth; }
  uint16_t GetHeight() const { return mHeight; }
  uint16_t GetXCenter() const { return static_cast<uint16_t>(mLeft + (mWidth >> 1)); }
  uint16_t GetYCenter() const { return static_cast<uint16_t>(mTop + (mHeight >> 1)); }

 private:
  uint16_t mLeft = 0;
  uint16_t mTop = 0;
  uint16_t mWidth = 0;
  uint16_t mHeight = 0;
};

// Fits a source picture of one display aspect ratio into a target of another.
class CAspectRatioConverter {
 public:
  CAspectRatioConverter() = default;
  virtual ~CAspectRatioConverter() = default;

  void SetOriginalRect(double aspectRatio, uint16_t width, uint16_t height);
  void SetTargetRect(double aspectRatio, uint16_t width, uint16_t height);
  void SetRotate(bool rotate) { mRotate = rotate; }

  // The part of the source that fills the whole target (pan and scan).
  bool GetPanScanInputRect(CArea& area) const;
  // Where the whole source lies inside the target (letterbox or pillars).
  bool GetLetterBoxOutputRect(CArea& area) const;
  // The source rectangle of the target's shape that holds the given area,
  // and where it lands in the target.
  bool GetInclusiveIoRect(const CArea& area, CArea& inputRect, CArea& outputRect) const;

 private:
  bool IsUsable() const;
  double TargetRatio() const;

  double mOriginalAspectRatio = 4.0 / 3.0;
  double mTargetAspectRatio = 4.0 / 3.0;
  uint16_t mOriginalWidth = 0;
  uint16_t mOriginalHeight = 0;
  uint16_t mTargetWidth = 0;
  uint16_t mTargetHeight = 0;
  bool mRotate = false;
};
