// Uncompressed pictures as the decoder and the colour space converter hand
// them on: I420 and YUY2 top row first, RGB32 and RGB24 bottom-up as bitmaps
// are (rows padded to four bytes), from any planar 8-bit YUV picture
// (chroma samples picked from its subsampling; BT.601 studio range).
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

// Writes the picture in format `to` (one of kPictureFormats) into `out`,
// which holds at least the bitmap size of w x h at that depth; gives the bytes written.
LONG ConvertPicture(const AVFrame* frame, const AVPixFmtDescriptor& layout, AVPixelFormat to, int w, int h, BYTE* out);

}  // namespace codecs
