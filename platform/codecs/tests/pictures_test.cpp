// Picture conversion against a per-pixel model (the video library's BT.601
// tables): every output format, odd and even sizes, rows shorter and longer
// than the vectorised groups, 4:2:0 and 4:2:2 sources; rows, orientation,
// byte order and the unused fourth byte. The encoders' and renderers' rows
// both ways against the same model, and what they leave to libswscale.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "corekit/video/ColorSpace.h"
#include "platform/codecs/ffmpeg/PictureRows.h"
#include "platform/codecs/ffmpeg/Pictures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {

struct Rgb {
  int r, g, b;
};
// The expected colour of one pixel. Initialize has to come before the lookups, which read the
// tables it fills. Plain ints are returned, so a failed comparison prints numbers and not
// characters.
Rgb Model(int y, int u, int v) {
  UColorSpace::Initialize();
  const auto Y = static_cast<uint8_t>(y), U = static_cast<uint8_t>(u), V = static_cast<uint8_t>(v);
  return {UColorSpace::YCbCrtoR(Y, U, V), UColorSpace::YCbCrtoG(Y, U, V), UColorSpace::YCbCrtoB(Y, U, V)};
}

TEST(Pictures, EveryFormatAgainstAPerPixelModel) {
  // A fixed seed gives the same pictures in every run, so a failure can be repeated.
  std::mt19937 random(3);
  for (AVPixelFormat source : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P}) {
    for (auto [w, h] : {std::pair{8, 6}, std::pair{7, 5}, std::pair{1, 1}, std::pair{70, 4}, std::pair{33, 3}}) {
      AVFrame* f = av_frame_alloc();
      f->format = source;
      f->width = w;
      f->height = h;
      ASSERT_EQ(av_frame_get_buffer(f, 0), 0);
      const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(source);
      ASSERT_TRUE(codecs::ReadsPicture(*d));
      // A halved side is rounded up so that the last odd column or row still has its colour: a 7x5
      // picture in 4:2:0 has 4x3 samples in each chroma plane.
      const int cw = (w + 1) >> d->log2_chroma_w, ch = (h + 1) >> d->log2_chroma_h;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(random());
      for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x) f->data[p][y * f->linesize[p] + x] = static_cast<uint8_t>(random());
      // Both helpers take picture coordinates and step by linesize, because FFmpeg may pad the
      // rows beyond the width.
      auto Y = [&](int x, int y) { return f->data[0][y * f->linesize[0] + x]; };
      auto C = [&](int p, int x, int y) {
        // The shifts turn a pixel into the chroma sample that covers it. Pixel (5, 3) reads sample
        // (2, 1) in 4:2:0 and (2, 3) in 4:2:2, where only the width is halved.
        return f->data[p][(y >> d->log2_chroma_h) * f->linesize[p] + (x >> d->log2_chroma_w)];
      };
      for (AVPixelFormat to : codecs::kPictureFormats) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(source) << " " << w << "x" << h << " to "
                                        << av_get_pix_fmt_name(to));
        // Sized for the widest layout, four bytes a pixel, with 64 bytes to spare. The 0xEE
        // filling makes a byte that was never written differ from the zero expected in the fourth
        // byte of BGR0.
        std::vector<BYTE> out(size_t((w * 4 + 3) & ~3) * h + 64, 0xEE);
        const LONG n = codecs::ConvertPicture(f, *d, to, w, h, out.data());
        if (to == AV_PIX_FMT_YUV420P) {
          const int qw = (w + 1) / 2, qh = (h + 1) / 2;
          // The planes follow each other without row padding. For 7x5 that is 35 bytes of luma and
          // twice 4 * 3 of chroma, 59 in all.
          ASSERT_EQ(n, w * h + 2 * qw * qh);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(out[size_t(y * w + x)], Y(x, y));
          for (int y = 0; y < qh; ++y)
            for (int x = 0; x < qw; ++x) {
              // The first chroma plane starts right after the luma and the second right after the
              // first. From a 4:2:2 source only the chroma of the even rows is taken, not an
              // average of two rows.
              ASSERT_EQ(out[size_t(w * h + y * qw + x)], C(1, x * 2, y * 2));
              ASSERT_EQ(out[size_t(w * h + qw * qh + y * qw + x)], C(2, x * 2, y * 2));
            }
        } else if (to == AV_PIX_FMT_YUYV422) {
          // Two pixels share four bytes and an odd last pixel still takes a whole group, so a
          // width of 7 gives 4 groups or 16 bytes.
          const int stride = (w + 1) / 2 * 4;
          ASSERT_EQ(n, stride * h);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              // A group is laid out as luma, first chroma, luma, second chroma. The even pixel has
              // its luma at byte 0 and the odd one at byte 2, and both share bytes 1 and 3.
              const BYTE* pair = &out[size_t(y * stride + (x / 2) * 4)];
              ASSERT_EQ(pair[(x & 1) * 2], Y(x, y));
              ASSERT_EQ(pair[1], C(1, x & ~1, y));
              ASSERT_EQ(pair[3], C(2, x & ~1, y));
            }
        } else {
          // RGB rows are padded to a multiple of four bytes: 7 pixels of 3 bytes are 21 and take
          // 24, and 33 pixels are 99 and take 100. With four bytes a pixel there is nothing to
          // pad.
          const int bytes = to == AV_PIX_FMT_BGR0 ? 4 : 3, stride = (w * bytes + 3) & ~3;
          ASSERT_EQ(n, stride * h);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const BYTE* px = &out[size_t((h - 1 - y) * stride + x * bytes)];  // bottom-up
              const Rgb m = Model(Y(x, y), C(1, x, y), C(2, x, y));
              ASSERT_EQ(px[0], m.b);
              ASSERT_EQ(px[1], m.g);
              ASSERT_EQ(px[2], m.r);
              if (bytes == 4) {
                // The converter writes the unused byte as zero. The row functions tested further
                // down differ here and leave it as it was.
                ASSERT_EQ(px[3], 0);
              }
            }
        }
      }
      av_frame_free(&f);
    }
  }
}

// What the conversion does not read as it is goes through libswscale first.
TEST(Pictures, ReadsOnlyEightBitPlanarWithHalvedChroma) {
  // Each of these breaks one condition: chroma that is not halved in width or is quartered, more
  // than eight bits, interleaved chroma, packed pixels, a palette, RGB planes, or no chroma at
  // all.
  for (AVPixelFormat f : {AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV410P, AV_PIX_FMT_YUV411P, AV_PIX_FMT_YUV420P10LE,
                          AV_PIX_FMT_NV12, AV_PIX_FMT_YUYV422, AV_PIX_FMT_PAL8, AV_PIX_FMT_GBRP, AV_PIX_FMT_GRAY8})
    EXPECT_FALSE(codecs::ReadsPicture(*av_pix_fmt_desc_get(f))) << av_get_pix_fmt_name(f);
  // Full range and an additional alpha plane do not change how the luma and chroma planes are laid
  // out, so these are read directly too.
  for (AVPixelFormat f : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVA420P})
    EXPECT_TRUE(codecs::ReadsPicture(*av_pix_fmt_desc_get(f))) << av_get_pix_fmt_name(f);
}

// The caller owns the frame and releases it with av_frame_free. If no buffer can be had, the frame
// is freed here and null is returned, so callers check just one pointer.
AVFrame* Picture(AVPixelFormat format, int w, int h) {
  AVFrame* f = av_frame_alloc();
  f->format = format;
  f->width = w;
  f->height = h;
  return av_frame_get_buffer(f, 0) == 0 ? f : (av_frame_free(&f), nullptr);
}

// YUV to rows of each layout, top-down and bottom-up between padding that
// stays as it was, then the rows back into a YUV420P picture.
TEST(PictureRows, BothWaysAgainstThePerPixelModel) {
  std::mt19937 random(5);
  for (AVPixelFormat source : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P}) {
    for (auto [w, h] : {std::pair{8, 6}, std::pair{7, 5}, std::pair{1, 1}, std::pair{70, 4}, std::pair{33, 3}}) {
      AVFrame* f = Picture(source, w, h);
      ASSERT_TRUE(f);
      // The vertical chroma shift, 1 for 4:2:0 and 0 for 4:2:2. Five rows give (5 + 1) >> 1 = 3
      // chroma rows in the first and all 5 in the second.
      const int sh = source == AV_PIX_FMT_YUV420P ? 1 : 0;
      for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? (h + sh) >> sh : h); ++y)
          for (int x = 0; x < (p ? (w + 1) / 2 : w); ++x) f->data[p][y * f->linesize[p] + x] = uint8_t(random());
      for (AVPixelFormat to : {AV_PIX_FMT_BGR24, AV_PIX_FMT_BGRA, AV_PIX_FMT_BGR0}) {
        for (bool bottomUp : {false, true}) {
          SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(source) << " " << w << "x" << h << " to "
                                          << av_get_pix_fmt_name(to) << (bottomUp ? " bottom-up" : ""));
          // Five extra bytes a row, so that the rows are not simply packed or rounded to four: 7
          // pixels of BGR24 take 26 bytes. The extra bytes show whether a vectorised loop writes
          // past the end of a row.
          const int bytes = to == AV_PIX_FMT_BGR24 ? 3 : 4, stride = w * bytes + 5;
          std::vector<uint8_t> rows(size_t(stride) * h, 0x5A);
          // For bottom-up rows the first picture row is the last one in memory and the step is
          // negative. The padding still lies after the pixels of each row.
          uint8_t* first = bottomUp ? &rows[size_t(stride) * (h - 1)] : rows.data();
          const ptrdiff_t step = bottomUp ? -stride : stride;
          ASSERT_TRUE(codecs::YuvToBgrRows(*f, to, first, step, w, h));
          for (int y = 0; y < h; ++y) {
            const uint8_t* row = first + y * step;
            for (int x = 0; x < w; ++x) {
              const Rgb m = Model(f->data[0][y * f->linesize[0] + x], f->data[1][(y >> sh) * f->linesize[1] + x / 2],
                                  f->data[2][(y >> sh) * f->linesize[2] + x / 2]);
              ASSERT_EQ(row[x * bytes], m.b);
              ASSERT_EQ(row[x * bytes + 1], m.g);
              ASSERT_EQ(row[x * bytes + 2], m.r);
              if (bytes == 4) {
                // BGRA gets an opaque alpha. For BGR0 the fourth byte must keep the 0x5A it was
                // filled with.
                ASSERT_EQ(row[x * bytes + 3], to == AV_PIX_FMT_BGRA ? 0xFF : 0x5A);
              }
            }
            for (int k = w * bytes; k < stride; ++k) ASSERT_EQ(row[k], 0x5A) << "padding";
          }
          // The way back is tested for BGR24 and BGR0 only.
          if (to == AV_PIX_FMT_BGRA) continue;
          AVFrame* back = Picture(AV_PIX_FMT_YUV420P, w, h);
          ASSERT_TRUE(codecs::BgrRowsToYuv(first, step, to, w, h, back));
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const uint8_t* px = first + y * step + x * bytes;
              // Expected values come from the RGB rows that were handed in, not from the first YUV
              // picture, because rounding and clamping on the way to RGB lose detail. The pixel is
              // stored blue first while the model takes red first, hence the reversed indexes.
              ASSERT_EQ(back->data[0][y * back->linesize[0] + x], UColorSpace::RGBtoY(px[2], px[1], px[0]));
              if (y % 2 || x % 2) continue;  // the chroma of each even row's even pixels
              ASSERT_EQ(back->data[1][y / 2 * back->linesize[1] + x / 2], UColorSpace::RGBtoCb(px[2], px[1], px[0]));
              ASSERT_EQ(back->data[2][y / 2 * back->linesize[2] + x / 2], UColorSpace::RGBtoCr(px[2], px[1], px[0]));
            }
          av_frame_free(&back);
        }
      }
      av_frame_free(&f);
    }
  }
}

// Layouts and size changes the rows do not cover are refused untouched.
TEST(PictureRows, OtherLayoutsAndSizesAreLeftToLibswscale) {
  AVFrame* yuv = Picture(AV_PIX_FMT_YUV420P, 8, 4);
  AVFrame* full = Picture(AV_PIX_FMT_YUV444P, 8, 4);
  AVFrame* jpeg = Picture(AV_PIX_FMT_YUVJ420P, 8, 4);
  ASSERT_TRUE(yuv && full && jpeg);
  // 128 bytes, enough for 4 rows of 8 pixels at four bytes each. The filling shows afterwards
  // whether a refused call wrote anything.
  std::vector<uint8_t> rows(8 * 4 * 4, 0x5A);
  EXPECT_FALSE(codecs::YuvToBgrRows(*full, AV_PIX_FMT_BGR24, rows.data(), 32, 8, 4));
  EXPECT_FALSE(codecs::YuvToBgrRows(*yuv, AV_PIX_FMT_RGB24, rows.data(), 32, 8, 4));
  EXPECT_FALSE(codecs::YuvToBgrRows(*yuv, AV_PIX_FMT_BGR24, rows.data(), 32, 4, 4)) << "a scaling";
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0x5A), long(rows.size()));
  // A new frame's samples have no defined value, so the sample is noted before the refused calls
  // and compared with itself afterwards.
  const int before = yuv->data[0][0];
  EXPECT_FALSE(codecs::BgrRowsToYuv(rows.data(), 32, AV_PIX_FMT_RGB0, 8, 4, yuv));
  EXPECT_FALSE(codecs::BgrRowsToYuv(rows.data(), 24, AV_PIX_FMT_BGR24, 8, 4, jpeg)) << "full range";
  EXPECT_FALSE(codecs::BgrRowsToYuv(rows.data(), 24, AV_PIX_FMT_BGR24, 6, 4, yuv)) << "a scaling";
  EXPECT_EQ(yuv->data[0][0], before);
  for (AVFrame* f : {yuv, full, jpeg}) av_frame_free(&f);
}

// Pictures in the encoder's own layout: an encoder of FFmpeg's MPEG family
// keeps them by reference where its sizes allow, and every encoder writes the
// same stream as from pictures of the usual layout.
TEST(EncoderPictures, TakenByReferenceAndEncodedTheSame) {
  // By reference is expected where both sides are multiples of 16, as in 64x48, 48x32 and 32x16.
  // 70x50 is not, so that picture has to be copied, yet its stream must still be the same.
  struct Case {
    const char* encoder;
    int width, height;
    bool byReference;
  };
  for (const Case& c : {Case{"mpeg4", 64, 48, true}, Case{"mpeg4", 70, 50, false}, Case{"msmpeg4", 48, 32, true},
                        Case{"mjpeg", 32, 16, true}}) {
    SCOPED_TRACE(c.encoder);
    const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* plain = avcodec_alloc_context3(codec);
    AVCodecContext* own = avcodec_alloc_context3(codec);
    // Both encoders get identical settings, so a difference between their streams can only come
    // from how the pictures lie in memory.
    for (AVCodecContext* k : {plain, own}) {
      k->width = c.width;
      k->height = c.height;
      k->pix_fmt = codec->pix_fmts[0];
      k->time_base = {1, 25};
      k->bit_rate = 400000;
      k->thread_count = 1;
      ASSERT_EQ(avcodec_open2(k, codec, nullptr), 0);
    }
    AVFrame* a = Picture(plain->pix_fmt, c.width, c.height);
    AVFrame* b = av_frame_alloc();
    ASSERT_TRUE(a && b && codecs::EncoderPicture(own, b));
    ASSERT_EQ(b->width, c.width);
    AVPacket* packet = av_packet_alloc();
    std::mt19937 random(5);
    for (int n = 0; n < 6; ++n) {
      // The encoder may still hold the previous picture by reference. Writing into that buffer
      // would change the picture it predicts from, so a fresh one is requested before any pixel is
      // set.
      ASSERT_TRUE(codecs::FreshPicture(a) && codecs::FreshPicture(b, own));
      for (int p = 0; p < 3; ++p) {
        // Only the 4:2:0 formats halve the chroma height; in any other format the chroma planes
        // are filled over the full height.
        const bool half = plain->pix_fmt == AV_PIX_FMT_YUV420P || plain->pix_fmt == AV_PIX_FMT_YUVJ420P;
        const int h = p && half ? (c.height + 1) / 2 : c.height;
        const int w = p ? (c.width + 1) / 2 : c.width;
        // One random value from 16 to 215 goes to the same place in both pictures. Each picture is
        // addressed with its own linesize, since the two layouts may pad differently.
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            a->data[p][y * a->linesize[p] + x] = b->data[p][y * b->linesize[p] + x] = uint8_t(random() % 200 + 16);
      }
      a->pts = b->pts = n;
      ASSERT_EQ(avcodec_send_frame(plain, a), 0);
      ASSERT_EQ(avcodec_send_frame(own, b), 0);
      // The first picture sets the encoder's layout: it is copied.
      if (n > 0) {
        // The frame itself holds one reference. A count above one means that the encoder has kept
        // the buffer instead of copying it.
        EXPECT_EQ(av_buffer_get_ref_count(b->buf[0]) > 1, c.byReference) << "frame " << n;
      }
      // Index 0 collects the plain encoder's bytes and index 1 those of the one fed with its own
      // layout. Comparing after each frame names the first one that differs.
      std::vector<uint8_t> streams[2];
      for (int k = 0; k < 2; ++k)
        while (avcodec_receive_packet(k ? own : plain, packet) == 0) {
          streams[k].insert(streams[k].end(), packet->data, packet->data + packet->size);
          // The packet is reused by both encoders, so its data is released once it has been
          // copied.
          av_packet_unref(packet);
        }
      EXPECT_EQ(streams[0], streams[1]) << "frame " << n;
    }
    av_packet_free(&packet);
    av_frame_free(&a);
    av_frame_free(&b);
    avcodec_free_context(&plain);
    avcodec_free_context(&own);
  }
}

}  // namespace
