// One raw video frame of any colour format the converter reads, as a bitmap
// of the same size for showing a still picture in a window: the converter
// fixed to a whole-frame, unscaled conversion into 32-bit pixels.
#pragma once

#include "corekit/video/VideoConverter.h"
#include "platform/mfc/Gdi.h"

class CBitmapCapture : public CVideoConverter {
 public:
  CBitmapCapture() = default;

  // The whole source frame, unscaled, into ARGB32.
  void Initialize() override;
  // A new bitmap owned by the caller, upright whatever the frame's line order.
  CBitmap* MakeBitmap(unsigned char* frame, EColorFormat colour, uint16_t width, uint16_t height);
};
