// A pixel buffer of a given size and colour format from which a video source
// takes its frames (the screen capture and the slide show are feeders).
//
// Setters only store: a buffer made before stays until ResetBuffer, so a
// caller changes the size or the colour and then resets.
#pragma once

#include <cstdint>
#include <memory>

#include "corekit/video/ColorFormat.h"
#include "platform/win32/types.h"

class CBitmapFeeder {
 public:
  CBitmapFeeder() = default;
  CBitmapFeeder(const CBitmapFeeder&) = delete;
  CBitmapFeeder& operator=(const CBitmapFeeder&) = delete;
  virtual ~CBitmapFeeder();

  virtual void SetBitmapWidth(uint16_t width) { mBitmapWidth = width; }
  virtual void SetBitmapHeight(uint16_t height) { mBitmapHeight = height; }
  // True: the picture is stored top line first.
  virtual void SetNegativeHeight(bool negative) { mNegativeHeight = negative; }
  virtual void SetColor(EColorFormat colour) { mColor = colour; }
  virtual uint16_t GetBitmapWidth() const { return mBitmapWidth; }
  virtual uint16_t GetBitmapHeight() const { return mBitmapHeight; }
  // Made with GetBufferSize () bytes on first use; null when that is 0.
  virtual unsigned char* GetBuffer();
  virtual void ResetBuffer();

  bool GetNegativeHeight() const { return mNegativeHeight; }
  EColorFormat GetColor() const { return mColor; }
  // 16 for RGB555 and RGB565, 24 for RGB24, 32 for anything else.
  int GetColorDepth() const;
  // 0 means: computed from the colour depth and the size.
  void SetBufferSize(ULONG size) { mBufferSize = size; }
  ULONG GetBufferSize() const;

 protected:
  bool HasBuffer() const { return mBuffer != nullptr; }

  std::unique_ptr<unsigned char[]> mBuffer;
  EColorFormat mColor = kColorRgb32;
  uint16_t mBitmapWidth = 0;
  uint16_t mBitmapHeight = 0;
  bool mNegativeHeight = false;
  ULONG mBufferSize = 0;
};
