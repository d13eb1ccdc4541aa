// Picture conversion against a per-pixel model: every output format, odd and
// even sizes, 4:2:0 and 4:2:2 sources; rows, orientation and byte order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/codecs/ffmpeg/Pictures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {

int Clip(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

struct Rgb {
  int r, g, b;
};
Rgb Model(int y, int u, int v) {
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  return {Clip((c + 409 * e + 128) >> 8), Clip((c - 100 * d - 208 * e + 128) >> 8), Clip((c + 516 * d + 128) >> 8)};
}

TEST(Pictures, EveryFormatAgainstAPerPixelModel) {
  std::mt19937 random(3);
  for (AVPixelFormat source : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P}) {
    for (auto [w, h] : {std::pair{8, 6}, std::pair{7, 5}, std::pair{1, 1}}) {
      AVFrame* f = av_frame_alloc();
      f->format = source;
      f->width = w;
      f->height = h;
      ASSERT_EQ(av_frame_get_buffer(f, 0), 0);
      const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(source);
      const int cw = (w + 1) >> d->log2_chroma_w, ch = (h + 1) >> d->log2_chroma_h;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(random());
      for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x) f->data[p][y * f->linesize[p] + x] = static_cast<uint8_t>(random());
      auto Y = [&](int x, int y) { return f->data[0][y * f->linesize[0] + x]; };
      auto C = [&](int p, int x, int y) {
        return f->data[p][(y >> d->log2_chroma_h) * f->linesize[p] + (x >> d->log2_chroma_w)];
      };
      for (AVPixelFormat to : codecs::kPictureFormats) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(source) << " " << w << "x" << h << " to "
                                        << av_get_pix_fmt_name(to));
        std::vector<BYTE> out(size_t((w * 4 + 3) & ~3) * h + 64, 0xEE);
        const LONG n = codecs::ConvertPicture(f, *d, to, w, h, out.data());
        if (to == AV_PIX_FMT_YUV420P) {
          const int qw = (w + 1) / 2, qh = (h + 1) / 2;
          ASSERT_EQ(n, w * h + 2 * qw * qh);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(out[size_t(y * w + x)], Y(x, y));
          for (int y = 0; y < qh; ++y)
            for (int x = 0; x < qw; ++x) {
              ASSERT_EQ(out[size_t(w * h + y * qw + x)], C(1, x * 2, y * 2));
              ASSERT_EQ(out[size_t(w * h + qw * qh + y * qw + x)], C(2, x * 2, y * 2));
            }
        } else if (to == AV_PIX_FMT_YUYV422) {
          const int stride = (w + 1) / 2 * 4;
          ASSERT_EQ(n, stride * h);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const BYTE* pair = &out[size_t(y * stride + (x / 2) * 4)];
              ASSERT_EQ(pair[(x & 1) * 2], Y(x, y));
              ASSERT_EQ(pair[1], C(1, x & ~1, y));
              ASSERT_EQ(pair[3], C(2, x & ~1, y));
            }
        } else {
          const int bytes = to == AV_PIX_FMT_BGR0 ? 4 : 3, stride = (w * bytes + 3) & ~3;
          ASSERT_EQ(n, stride * h);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const BYTE* px = &out[size_t((h - 1 - y) * stride + x * bytes)];  // bottom-up
              const Rgb m = Model(Y(x, y), C(1, x, y), C(2, x, y));
              ASSERT_EQ(px[0], m.b);
              ASSERT_EQ(px[1], m.g);
              ASSERT_EQ(px[2], m.r);
            }
        }
      }
      av_frame_free(&f);
    }
  }
}

}  // namespace
