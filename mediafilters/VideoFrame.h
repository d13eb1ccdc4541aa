// The frame a video media type describes, as the module's in-place video
// filters and picture encoders read it: colour format, picture size (the
// target rectangle when it is not empty, else the bitmap's), the size of the
// image in the buffer (the bitmap's) and the line order.
#pragma once

#include <cstdint>

#include "corekit/video/ColorFormat.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/MediaTypeBlocks.h"

namespace mediafilters {

struct SVideoFrame {
  EColorFormat color = kColorNone;
  uint16_t width = 0, height = 0;            // the picture
  uint16_t imageWidth = 0, imageHeight = 0;  // the frame in the buffer
  bool topDown = true;
};

// RGB frames are top-down when their height is negative; all others always.
inline bool IsTopDownFrame(EColorFormat color, LONG bitmapHeight) {
  return color < kColorRgb8 || color > kColorRgb32 || bitmapHeight < 0;
}

// False (frame untouched) for a type without a VIDEOINFOHEADER(2) block.
inline bool DescribeFrame(const AM_MEDIA_TYPE* type, SVideoFrame* frame) {
  const BITMAPINFOHEADER* bitmap = media_blocks::BitmapOf(type);
  if (!bitmap) return false;
  const RECT& target = type->formattype == FORMAT_VideoInfo
                           ? reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->rcTarget
                           : reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->rcTarget;
  const LONG absHeight = bitmap->biHeight < 0 ? -bitmap->biHeight : bitmap->biHeight;
  frame->color = UDirectShowUtils::GetColorFormat(type);
  frame->imageWidth = static_cast<uint16_t>(bitmap->biWidth);
  frame->imageHeight = static_cast<uint16_t>(absHeight);
  frame->width = target.right > target.left ? static_cast<uint16_t>(target.right - target.left) : frame->imageWidth;
  frame->height = target.bottom > target.top ? static_cast<uint16_t>(target.bottom - target.top) : frame->imageHeight;
  frame->topDown = IsTopDownFrame(frame->color, bitmap->biHeight);
  return true;
}

// A video type with a format block and a colour format the helpers know.
inline bool IsKnownVideoType(const AM_MEDIA_TYPE* type) {
  return media_blocks::IsVideoBlock(type) && UDirectShowUtils::GetColorFormat(type) != kColorNone;
}

}  // namespace mediafilters
