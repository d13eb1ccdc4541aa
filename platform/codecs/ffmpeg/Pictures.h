// Uncompressed pictures as the decoder and the colour space converter hand
// them on: I420 and YUY2 top row first, RGB32 and RGB24 bottom-up as bitmaps
// are (rows padded to four bytes), from a planar 8-bit 4:2:0 or 4:2:2 YUV
// picture (BT.601 studio range, the video library's tables and rows).
#pragma once

#include "platform/win32/types.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct AVPixFmtDescriptor;

namespace codecs {

// The formats offered, in order: I420, YUY2, RGB32, RGB24.
inline constexpr AVPixelFormat kPictureFormats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGR0,
                                                    AV_PIX_FMT_BGR24};

// Whether ConvertPicture reads pictures of this layout as they are: planar
// 8-bit YUV with the chroma halved across (4:2:0 or 4:2:2). Others are first
// brought to planar 4:2:0.
bool ReadsPicture(const AVPixFmtDescriptor& layout);

// Writes the picture in format `to` (one of kPictureFormats) into `out`,
// which holds at least the bitmap size of w x h at that depth; gives the bytes
// written. The layout is one ReadsPicture takes.
LONG ConvertPicture(const AVFrame* frame, const AVPixFmtDescriptor& layout, AVPixelFormat to, int w, int h, BYTE* out);

// Points `frame` at a packed planar 4:2:0 picture of w x h in `data` (Y, then
// U and V of (w + 1) / 2 x (h + 1) / 2, or V before U when `yv12`); gives the
// bytes such a picture takes.
LONG WrapPlanarPicture(BYTE* data, int w, int h, bool yv12, AVFrame* frame);

}  // namespace codecs
