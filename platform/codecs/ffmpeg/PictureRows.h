// Pictures between the codecs' planar YUV and blue-green-red rows of the same
// size through the video library's vectorised rows, for the encoders and
// renderers that would otherwise hand the whole picture to libswscale. Each
// answers false, with nothing written, for a layout or a size change it does
// not cover (libswscale's part then). Header only: the codecs, the Windows
// Media writer and the QuickTime layer each convert their own pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "corekit/video/ColorRows.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace codecs {

// Bytes per pixel of the blue-green-red layouts the rows write and read; 0
// for others.
inline int BgrRowBytes(int format) {
  switch (format) {
    case AV_PIX_FMT_BGR24:
      return 3;
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_BGR0:
      return 4;
    default:
      return 0;
  }
}

// Planar YUV (4:2:0 or 4:2:2, limited range) of `frame` to rows of `to`
// (BGR24; BGRA with its fourth byte opaque, as libswscale makes the alpha a
// YUV picture does not have; BGR0 keeping it), `stride` bytes apart (negative:
// bottom-up).
inline bool YuvToBgrRows(const AVFrame& frame, int to, uint8_t* rows, ptrdiff_t stride, int width, int height) {
  const int bytes = BgrRowBytes(to);
  const bool planar = frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUV422P;
  if (!bytes || !planar || !rows || frame.width != width || frame.height != height) return false;
  const int shift = frame.format == AV_PIX_FMT_YUV420P ? 1 : 0;
  const int fourth = to == AV_PIX_FMT_BGRA ? color_rows::kOpaqueFourth : color_rows::kKeepFourth;
  const auto line = [&](int y) { return rows + ptrdiff_t(y) * stride; };
  for (int y = 0; y < height;) {
    const int c = y >> shift;
    const uint8_t* luma = frame.data[0] + ptrdiff_t(y) * frame.linesize[0];
    const uint8_t* u = frame.data[1] + ptrdiff_t(c) * frame.linesize[1];
    const uint8_t* v = frame.data[2] + ptrdiff_t(c) * frame.linesize[2];
    if (shift && y + 1 < height) {  // two lines of one chroma line at once
      color_rows::YuvToBgrTwoLines(luma, luma + frame.linesize[0], u, v, true, line(y), line(y + 1), bytes, width,
                                   fourth);
      y += 2;
    } else {
      color_rows::YuvToBgr(luma, u, v, true, line(y), bytes, width, fourth);
      ++y;
    }
  }
  return true;
}

// Rows of a blue-green-red `format` (BGR24, BGR0, BGRA), `stride` bytes apart
// (negative: bottom-up), into a YUV420P `picture` of their size: the chroma
// of each even row's even pixels.
inline bool BgrRowsToYuv(const uint8_t* rows, ptrdiff_t stride, int format, int width, int height, AVFrame* picture) {
  const int bytes = BgrRowBytes(format);
  if (!bytes || !rows || !picture || picture->format != AV_PIX_FMT_YUV420P || picture->width != width ||
      picture->height != height)
    return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + ptrdiff_t(y) * stride;
    uint8_t* luma = picture->data[0] + ptrdiff_t(y) * picture->linesize[0];
    if (y & 1) {
      color_rows::BgrToLuma(row, bytes, luma, width);
    } else {
      const ptrdiff_t c = y / 2;
      color_rows::BgrToLumaAndHalfChroma(row, bytes, luma, picture->data[1] + c * picture->linesize[1],
                                         picture->data[2] + c * picture->linesize[2], width);
    }
  }
  return true;
}

// A picture laid out as `encoder` lays out its own: taken from the
// encoder's buffer pool at the size the encoder asks for (its picture and an
// edge of 16 lines and pixels on each side), so its lines are as long and its
// planes as aligned as the encoder's. FFmpeg's MPEG family of encoders then
// keep the picture by reference instead of copying it into a picture of
// theirs. Planar YUV only (the family's layouts; some encoders of packed
// RGB keep pictures of their own and must not share the pool); others, and
// where the pool cannot give one, a picture of the usual layout.
inline bool EncoderPicture(AVCodecContext* encoder, AVFrame* picture) {
  constexpr int kEdge = 16;
  if (!encoder || !picture) return false;
  av_frame_unref(picture);
  const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(encoder->pix_fmt);
  const bool yuv = layout && (layout->flags & AV_PIX_FMT_FLAG_PLANAR) && !(layout->flags & AV_PIX_FMT_FLAG_RGB) &&
                   layout->nb_components >= 3;
  picture->format = encoder->pix_fmt;
  picture->width = encoder->width + 2 * kEdge;
  picture->height = encoder->height + 2 * kEdge;
  const bool pooled = yuv && avcodec_default_get_buffer2(encoder, picture, 0) >= 0;
  if (!pooled) av_frame_unref(picture);
  picture->format = encoder->pix_fmt;
  picture->width = encoder->width;
  picture->height = encoder->height;
  return pooled || av_frame_get_buffer(picture, 0) >= 0;
}

// A picture every byte of which is written next: its own buffer again when
// the encoder still holds the last one, without the copy of the old
// contents av_frame_make_writable makes; from `encoder`'s pool when given.
inline bool FreshPicture(AVFrame* picture, AVCodecContext* encoder = nullptr) {
  if (!picture) return false;
  if (av_frame_is_writable(picture)) return true;
  if (encoder) return EncoderPicture(encoder, picture);
  const int format = picture->format, width = picture->width, height = picture->height;
  av_frame_unref(picture);
  picture->format = format;
  picture->width = width;
  picture->height = height;
  return av_frame_get_buffer(picture, 0) >= 0;
}

}  // namespace codecs
