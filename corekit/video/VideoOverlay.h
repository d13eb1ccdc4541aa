// The description of an image to be laid over frames.
#pragma once

#include <cstdint>

#include "corekit/video/VideoProcessor.h"

// Adds the overlay's format, sizes, transparent colour and pixels to the frame settings of the
// base. It draws nothing itself: a derived class can prepare from these fields and use
// mInitialized to tell whether that work still holds.
class CVideoOverlay : public CVideoProcessor {
 public:
  CVideoOverlay() = default;
  // The overlay bytes stay shared between copies, while the base copies its mask; mInitialized is
  // copied too, so a copy of a prepared overlay counts as prepared.
  CVideoOverlay(const CVideoOverlay&) = default;
  CVideoOverlay& operator=(const CVideoOverlay&) = default;
  ~CVideoOverlay() override = default;

  void ResetFlags() override { mInitialized = false; }

  void SetOverlayColor(EColorFormat color);
  void SetOverlayWidth(uint16_t width);
  void SetOverlayHeight(uint16_t height);
  void SetOverlayImageWidth(uint16_t width);
  void SetOverlayImageHeight(uint16_t height);
  // The transparent colour and the data pointer are stored without ResetFlags, so changing them
  // leaves mInitialized as it is.
  void SetTransperantR(uint8_t r) { mTransparentR = r; }
  void SetTransperantG(uint8_t g) { mTransparentG = g; }
  void SetTransperantB(uint8_t b) { mTransparentB = b; }
  // Borrowed: the caller keeps the image alive.
  void SetOverlayData(uint8_t* data) { mOverlayData = data; }

  EColorFormat GetOverlayColor() const { return mOverlayColor; }
  uint16_t GetOverlayWidth() const { return mOverlayWidth; }
  uint16_t GetOverlayHeight() const { return mOverlayHeight; }
  uint16_t GetOverlayImageWidth() const { return mOverlayImageWidth; }
  uint16_t GetOverlayImageHeight() const { return mOverlayImageHeight; }
  uint8_t GetTransperantR() const { return mTransparentR; }
  uint8_t GetTransperantG() const { return mTransparentG; }
  uint8_t GetTransperantB() const { return mTransparentB; }
  uint8_t* GetOverlayData() const { return mOverlayData; }
  bool IsInitialized() const { return mInitialized; }

 protected:
  EColorFormat mOverlayColor = kColorNone;
  uint16_t mOverlayWidth = 0;
  uint16_t mOverlayHeight = 0;
  uint16_t mOverlayImageWidth = 0;
  uint16_t mOverlayImageHeight = 0;
  uint8_t mTransparentR = 0;
  uint8_t mTransparentG = 0;
  uint8_t mTransparentB = 0;
  uint8_t* mOverlayData = nullptr;
  // Cleared by ResetFlags; no member of this class sets it.
  bool mInitialized = false;
};
