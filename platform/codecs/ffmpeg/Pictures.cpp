/*
 * Packs planar 8-bit YUV pictures into one contiguous buffer, row by row, and in the other
 * direction lays a frame over a packed 4:2:0 buffer without copying. ReadsPicture is the
 * precondition of ConvertPicture, which does not check the layout again. Odd sizes round the
 * chroma up throughout.
 */
#include "platform/codecs/ffmpeg/Pictures.h"

#include <cstring>

#include "corekit/video/ColorRows.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace codecs {

// The plane and step tests keep out layouts such as NV12, whose two chroma components share a
// plane with a step of 2.
bool ReadsPicture(const AVPixFmtDescriptor& d) {
  return !(d.flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) && (d.flags & AV_PIX_FMT_FLAG_PLANAR) &&
         d.nb_components >= 3 && d.log2_chroma_w == 1 && d.log2_chroma_h <= 1 && [&] {
           for (int c = 0; c < 3; ++c)  // one byte a sample, each component in a plane of its own
             if (d.comp[c].plane != c || d.comp[c].depth != 8 || d.comp[c].step != 1) return false;
           return true;
         }();
}

// Whole rows through the video library: luma rows copied, chroma rows copied
// or interleaved, colour through its vectorised YUV to RGB rows.
LONG ConvertPicture(const AVFrame* frame, const AVPixFmtDescriptor& d, AVPixelFormat to, int w, int h, BYTE* out) {
  const int sy = d.log2_chroma_h;
  const auto line = [&](int p, int y) -> const BYTE* {
    return frame->data[p] + size_t(p == 0 ? y : y >> sy) * frame->linesize[p];
  };
  if (to == AV_PIX_FMT_YUV420P) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    for (int y = 0; y < h; ++y) std::memcpy(out + size_t(y) * w, line(0, y), size_t(w));
    for (int p = 1; p <= 2; ++p) {
      BYTE* plane = out + size_t(w) * h + size_t(p - 1) * cw * ch;
      // Doubling y makes it a luma line again. A 4:2:0 source gives each of its chroma lines, a
      // 4:2:2 source every second one.
      for (int y = 0; y < ch; ++y) std::memcpy(plane + size_t(y) * cw, line(p, y * 2), size_t(cw));
    }
    return static_cast<LONG>(size_t(w) * h + 2 * size_t(cw) * ch);
  }
  if (to == AV_PIX_FMT_YUYV422) {
    // Two pixels take four bytes and an odd width still gets a whole pair: 5 pixels make 12 bytes.
    const size_t stride = size_t((w + 1) / 2) * 4;
    for (int y = 0; y < h; ++y) {
      BYTE* row = out + size_t(y) * stride;
      color_rows::YuvToYuy2(line(0, y), line(1, y), line(2, y), row, w);
      // For a width of 5 this sets byte 10 to the last luma, from byte 8, and byte 11 to the third
      // V sample.
      if (w & 1) row[2 * w] = row[2 * w - 2], row[2 * w + 1] = line(2, y)[w / 2];  // the odd pixel's pair
    }
    return static_cast<LONG>(stride * h);
  }
  const int bytes = to == AV_PIX_FMT_BGR0 ? 4 : 3;
  // Rounds up to four bytes: 5 pixels of BGR24 take 15 bytes and a stride of 16.
  const size_t stride = (size_t(w) * bytes + 3) & ~size_t(3);
  for (int y = 0; y < h; ++y) {
    BYTE* row = out + size_t(h - 1 - y) * stride;
    color_rows::YuvToBgr(line(0, y), line(1, y), line(2, y), true, row, bytes, w, 0);  // unused fourth bytes 0
    if (bytes == 3) std::memset(row + size_t(w) * 3, 0, stride - size_t(w) * 3);
  }
  return static_cast<LONG>(stride * h);
}

// The frame only borrows `data` and holds no reference to it, so the buffer must outlive the
// frame's use. A 5 x 3 picture has 15 luma bytes and two chroma planes of 3 x 2, 27 bytes in all.
LONG WrapPlanarPicture(BYTE* data, int w, int h, bool yv12, AVFrame* frame) {
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = w;
  frame->height = h;
  frame->data[0] = data;
  // The frame is YUV420P either way; for `yv12` only the plane pointers trade places, so that
  // data[1] is still U.
  frame->data[yv12 ? 2 : 1] = data + size_t(w) * h;
  frame->data[yv12 ? 1 : 2] = data + size_t(w) * h + size_t(cw) * ch;
  frame->linesize[0] = w;
  frame->linesize[1] = frame->linesize[2] = cw;
  return static_cast<LONG>(size_t(w) * h + 2 * size_t(cw) * ch);
}

}  // namespace codecs
