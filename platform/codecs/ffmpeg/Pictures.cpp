#include "platform/codecs/ffmpeg/Pictures.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace codecs {

namespace {
BYTE Clip(int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

// One planar 8-bit YUV picture into a buffer of the chosen format (I420 and
// YUY2 top row first, RGB bottom-up as bitmaps are); chroma samples are
// picked from whatever subsampling the decoder gives. Gives the bytes written.
LONG ConvertPicture(const AVFrame* frame, const AVPixFmtDescriptor& d, AVPixelFormat to, int w, int h, BYTE* out) {
  const int sx = d.log2_chroma_w, sy = d.log2_chroma_h;
  const int sourceWidth = (w + (1 << sx) - 1) >> sx, sourceHeight = (h + (1 << sy) - 1) >> sy;
  // The chroma sample of luma position (x, y) in plane p.
  auto chroma = [&](int p, int x, int y) {
    const int cy = std::min(y >> sy, sourceHeight - 1), cx = std::min(x >> sx, sourceWidth - 1);
    return frame->data[p][size_t(cy) * frame->linesize[p] + cx];
  };
  const auto luma = [&](int x, int y) { return frame->data[0][size_t(y) * frame->linesize[0] + x]; };
  if (to == AV_PIX_FMT_YUV420P) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    for (int y = 0; y < h; ++y)
      std::memcpy(out + size_t(y) * w, &frame->data[0][size_t(y) * frame->linesize[0]], size_t(w));
    for (int p = 1; p <= 2; ++p) {
      BYTE* plane = out + size_t(w) * h + size_t(p - 1) * cw * ch;
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) plane[size_t(y) * cw + x] = chroma(p, x * 2, y * 2);
    }
    return static_cast<LONG>(size_t(w) * h + 2 * size_t(cw) * ch);
  }
  if (to == AV_PIX_FMT_YUYV422) {
    const size_t stride = size_t((w + 1) / 2) * 4;
    for (int y = 0; y < h; ++y) {
      BYTE* row = out + size_t(y) * stride;
      for (int x = 0; x < w; x += 2) {
        row[x * 2] = luma(x, y);
        row[x * 2 + 1] = chroma(1, x, y);
        row[x * 2 + 2] = luma(std::min(x + 1, w - 1), y);
        row[x * 2 + 3] = chroma(2, x, y);
      }
    }
    return static_cast<LONG>(stride * h);
  }
  const int bytes = to == AV_PIX_FMT_BGR0 ? 4 : 3;
  const size_t stride = (size_t(w) * bytes + 3) & ~size_t(3);
  for (int y = 0; y < h; ++y) {
    BYTE* row = out + size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const int c = 298 * (luma(x, y) - 16), dd = chroma(1, x, y) - 128, e = chroma(2, x, y) - 128;
      BYTE* px = row + size_t(x) * bytes;
      px[0] = Clip((c + 516 * dd + 128) >> 8);
      px[1] = Clip((c - 100 * dd - 208 * e + 128) >> 8);
      px[2] = Clip((c + 409 * e + 128) >> 8);
      if (bytes == 4) px[3] = 0;
    }
    std::memset(row + size_t(w) * bytes, 0, stride - size_t(w) * bytes);
  }
  return static_cast<LONG>(stride * h);
}

}  // namespace codecs
