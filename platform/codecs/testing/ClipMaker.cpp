/*
 * Draws pictures and a tone from formulas, encodes them and muxes the packets into one file
 * through FFmpeg's libraries. WriteClip opens up to two tracks and writes the header, then keeps
 * drawing a frame for the track that is behind in time, sending it to the encoder and draining
 * finished packets into the muxer. Streams and encoders must be set up before the header, which is
 * built from their parameters, and encoders must be flushed before the trailer. The tracks and the
 * format context are released at the end, after a failed step too.
 */
#include "platform/codecs/testing/ClipMaker.h"

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace codecs::testing {

namespace {

// One encoder with its frames and position. The null defaults let Free take a track that was never
// opened or was opened halfway, and a null ctx tells WriteClip that the clip has no such track.
struct Track {
  AVCodecContext* ctx = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* drawn = nullptr;   // pictures drawn in 4:2:0 for an encoder of another layout
  SwsContext* sws = nullptr;  // from there to the encoder's
  // Counted in units of the encoder's time base (1/fps or 1/sampleRate), so it serves as the pts
  // unchanged.
  int64_t next = 0;           // next frame index or sample number
};

// Returns false so that a caller can report and leave in one statement; a null error drops the
// reason.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Writes out what the encoder has ready. One frame sent may give no packet or several, so EAGAIN
// (wants more input) and EOF (flushed) are both normal ends.
bool Drain(AVFormatContext* fmt, Track& t, AVPacket* packet) {
  while (true) {
    const int r = avcodec_receive_packet(t.ctx, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The muxer may have changed the stream's time base while writing the header: pts 3 at 1/25
    // becomes 10800 at 1/90000.
    av_packet_rescale_ts(packet, t.ctx->time_base, t.stream->time_base);
    packet->stream_index = t.stream->index;
    // The call takes over the packet's data and leaves it blank, so the same packet can be filled
    // again without an unref.
    if (av_interleaved_write_frame(fmt, packet) < 0) return false;
  }
}

// Needs a planar 4:2:0 frame. At width 160 a bar is 20 pixels wide and moves 4 a frame, so pixel 0
// of frame 5 is in bar 1, luma 44; the brightest bar is 212.
void FillVideo(AVFrame* f, int64_t index) {
  // Bars in luma, shifting one step a frame; flat chroma.
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x)
      f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(16 + ((x + index * 4) * 8 / f->width % 8) * 28);
  // 128 is neutral chroma. The half size is rounded up so that odd dimensions get their last row
  // and column.
  for (int p = 1; p < 3; ++p)
    for (int y = 0; y < (f->height + 1) / 2; ++y)
      for (int x = 0; x < (f->width + 1) / 2; ++x) f->data[p][y * f->linesize[p] + x] = 128;
}

// The phase comes from the absolute sample number, so the tone runs on across frames without a
// click. Channel 0 gets 440 Hz, channel 1 880 Hz. Packed formats interleave the channels in
// data[0]; planar ones have a plane for each.
void FillAudio(AVFrame* f, int64_t first) {
  const int channels = f->ch_layout.nb_channels;
  for (int i = 0; i < f->nb_samples; ++i)
    for (int c = 0; c < channels; ++c) {
      const double v = 0.3 * std::sin(2.0 * M_PI * 440.0 * (c + 1) * double(first + i) / f->sample_rate);
      switch (f->format) {
        case AV_SAMPLE_FMT_S16:
          reinterpret_cast<int16_t*>(f->data[0])[i * channels + c] = static_cast<int16_t>(v * 32767);
          break;
        case AV_SAMPLE_FMT_S16P:
          reinterpret_cast<int16_t*>(f->data[c])[i] = static_cast<int16_t>(v * 32767);
          break;
        case AV_SAMPLE_FMT_FLTP:
          reinterpret_cast<float*>(f->data[c])[i] = static_cast<float>(v);
          break;
        case AV_SAMPLE_FMT_FLT:
          reinterpret_cast<float*>(f->data[0])[i * channels + c] = static_cast<float>(v);
          break;
        case AV_SAMPLE_FMT_S32:
          reinterpret_cast<int32_t*>(f->data[0])[i * channels + c] = static_cast<int32_t>(v * 2147483647.0);
          break;
        default:
          break;
      }
    }
}

// Leaves the track with an open encoder and an allocated frame. After a failure, what was already
// allocated stays in the track for WriteClip to free.
bool Open(AVFormatContext* fmt, Track& t, const std::string& name, const ClipSpec& clipSpec, bool video,
          std::string* error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec) return Fail(error, "no encoder " + name);
  t.stream = avformat_new_stream(fmt, nullptr);
  t.ctx = avcodec_alloc_context3(codec);
  if (!t.stream || !t.ctx) return Fail(error, "out of memory");
  // Without this, avcodec_open2 refuses encoders marked experimental.
  t.ctx->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
  if (video) {
    t.ctx->width = clipSpec.width;
    t.ctx->height = clipSpec.height;
    t.ctx->time_base = AVRational{1, clipSpec.fps};
    t.ctx->framerate = AVRational{clipSpec.fps, 1};
    t.ctx->gop_size = clipSpec.gop;
    // Zero keeps the encoder's own default; it does not force B-pictures off.
    if (clipSpec.bFrames > 0) t.ctx->max_b_frames = clipSpec.bFrames;
    // The first layout an encoder lists is taken, except for the two named below, which get a
    // 4:2:0 layout whatever their list begins with.
    t.ctx->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    if (name == "mjpeg") t.ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    if (name == "dvvideo") t.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    if (name == "libx264") av_opt_set(t.ctx->priv_data, "preset", "ultrafast", 0);
    // These two layouts have the same planes and differ in range, so FillVideo can draw straight
    // into the encoder's frame; others need the detour through `drawn`.
    if (t.ctx->pix_fmt != AV_PIX_FMT_YUV420P && t.ctx->pix_fmt != AV_PIX_FMT_YUVJ420P) {
      t.sws = sws_getContext(clipSpec.width, clipSpec.height, AV_PIX_FMT_YUV420P, clipSpec.width, clipSpec.height,
                             t.ctx->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
      t.drawn = av_frame_alloc();
      if (!t.sws || !t.drawn) return Fail(error, name + ": no conversion to its pictures");
      t.drawn->format = AV_PIX_FMT_YUV420P;
      t.drawn->width = clipSpec.width;
      t.drawn->height = clipSpec.height;
      if (av_frame_get_buffer(t.drawn, 0) < 0) return Fail(error, "frame buffer");
    }
    t.ctx->bit_rate = 400000;
  } else {
    t.ctx->sample_rate = clipSpec.sampleRate;
    av_channel_layout_default(&t.ctx->ch_layout, clipSpec.channels);
    t.ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    t.ctx->time_base = AVRational{1, clipSpec.sampleRate};
    t.ctx->bit_rate = 128000;
  }
  // Containers such as MP4 keep the codec's setup data in their header. The flag must be set
  // before the encoder opens, which is when that data is made.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) t.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(t.ctx, codec, nullptr) < 0) return Fail(error, "cannot open encoder " + name);
  // Copied after opening, because opening fills in the setup data.
  if (avcodec_parameters_from_context(t.stream->codecpar, t.ctx) < 0) return Fail(error, "parameters");
  t.stream->time_base = t.ctx->time_base;
  t.frame = av_frame_alloc();
  if (video) {
    t.frame->format = t.ctx->pix_fmt;
    t.frame->width = t.ctx->width;
    t.frame->height = t.ctx->height;
  } else {
    t.frame->format = t.ctx->sample_fmt;
    t.frame->sample_rate = t.ctx->sample_rate;
    av_channel_layout_copy(&t.frame->ch_layout, &t.ctx->ch_layout);
    // A frame size of 0 means the encoder takes any count, as PCM does.
    t.frame->nb_samples = t.ctx->frame_size > 0 ? t.ctx->frame_size : 1024;
  }
  if (av_frame_get_buffer(t.frame, 0) < 0) return Fail(error, "frame buffer");
  return true;
}

// The stream is left alone: it belongs to the format context and goes with it.
void Free(Track& t) {
  av_frame_free(&t.frame);
  av_frame_free(&t.drawn);
  sws_freeContext(t.sws);
  avcodec_free_context(&t.ctx);
}

}  // namespace

bool WriteClip(const std::string& path, const ClipSpec& clipSpec, std::string* error) {
  // Applies to the whole process and stays set after the return.
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, clipSpec.container.c_str(), path.c_str()) < 0 || !fmt)
    return Fail(error, "no muxer " + clipSpec.container);
  Track video, audio;
  // An empty codec name counts as success and leaves that track unopened.
  bool ok = (clipSpec.videoCodec.empty() || Open(fmt, video, clipSpec.videoCodec, clipSpec, true, error)) &&
            (clipSpec.audioCodec.empty() || Open(fmt, audio, clipSpec.audioCodec, clipSpec, false, error));
  for (const auto& tag : clipSpec.tags) av_dict_set(&fmt->metadata, tag.first.c_str(), tag.second.c_str(), 0);
  if (ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) ok = Fail(error, "cannot create " + path);
  AVDictionary* options = nullptr;
  // The MP4 muxer then moves the index to the front when the trailer is written. A muxer without
  // this option leaves it in the dictionary, which is freed below.
  if (clipSpec.indexFirst) av_dict_set(&options, "movflags", "+faststart", 0);
  if (ok && avformat_write_header(fmt, &options) < 0) ok = Fail(error, "header");
  av_dict_free(&options);
  AVPacket* packet = av_packet_alloc();
  const int64_t frames = static_cast<int64_t>(clipSpec.seconds * clipSpec.fps + 0.5);
  const int64_t samples = static_cast<int64_t>(clipSpec.seconds * clipSpec.sampleRate + 0.5);
  while (ok) {
    const bool videoLeft = video.ctx && video.next < frames;
    const bool audioLeft = audio.ctx && audio.next < samples;
    if (!videoLeft && !audioLeft) break;
    // Whichever track is behind in time goes next.
    const bool takeVideo = videoLeft && (!audioLeft || video.next * clipSpec.sampleRate <=
                                                           audio.next * static_cast<int64_t>(clipSpec.fps));
    // The times were compared by cross multiplication, without fractions: frame 10 at 25 fps and
    // sample 17640 at 44100 Hz both give 441000, and a tie goes to the picture.
    Track& t = takeVideo ? video : audio;
    // The encoder may still hold the buffer sent last time; drawing into it would change a picture
    // not yet encoded.
    if (av_frame_make_writable(t.frame) < 0) {
      ok = false;
      break;
    }
    if (takeVideo) {
      FillVideo(t.drawn ? t.drawn : t.frame, t.next);
      if (t.sws)
        sws_scale(t.sws, t.drawn->data, t.drawn->linesize, 0, t.drawn->height, t.frame->data, t.frame->linesize);
      t.frame->pts = t.next++;
    } else {
      // An encoder with a fixed frame size gets full frames, so the sound may run past the end;
      // others get the remainder. Of 88200 samples in frames of 1024, 136 are left for the last
      // one.
      t.frame->nb_samples = static_cast<int>(
          std::min<int64_t>(t.ctx->frame_size > 0 ? t.ctx->frame_size : 1024,
                            (t.ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || t.ctx->frame_size == 0
                                ? samples - t.next
                                : t.ctx->frame_size));
      FillAudio(t.frame, t.next);
      t.frame->pts = t.next;
      t.next += t.frame->nb_samples;
    }
    ok = avcodec_send_frame(t.ctx, t.frame) >= 0 && Drain(fmt, t, packet);
  }
  // A null frame makes the encoder give up the frames it holds back; without it the clip would
  // lose its tail.
  for (Track* t : {&video, &audio})
    if (ok && t->ctx) ok = avcodec_send_frame(t->ctx, nullptr) >= 0 && Drain(fmt, *t, packet);
  if (ok && av_write_trailer(fmt) < 0) ok = Fail(error, "trailer");
  av_packet_free(&packet);
  Free(video);
  Free(audio);
  // Freeing the context does not close the file, and pb is null when it was never opened.
  if (fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  // The encoding steps fail without a text of their own; a more exact reason set earlier is kept.
  if (!ok && error && error->empty()) *error = "encoding failed";
  return ok;
}

}  // namespace codecs::testing
