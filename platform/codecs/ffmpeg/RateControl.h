// How the platform's encoders hold a bitrate: a device rule's bitrate is a
// cap the whole written file keeps, stream and container together, not an
// average the encoder may overshoot. Header only: the codecs, the Windows
// Media writer and the QuickTime writers each open their own encoders.
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecs {

// A video encoder aims below the cap (room for the container and for the
// rate control's drift) and its buffer model never lets a second pass the
// cap; the buffer starts nearly empty, so a short file cannot spend a
// full buffer on top of its seconds.
inline void CapVideoBitRate(AVCodecContext* ctx, int64_t cap) {
  if (!ctx || cap <= 0) return;
  ctx->bit_rate = cap * 9 / 10;
  ctx->rc_max_rate = cap;
  ctx->rc_buffer_size = static_cast<int>(cap < INT32_MAX ? cap : INT32_MAX);
  ctx->rc_initial_buffer_occupancy = ctx->rc_buffer_size / 8;
}

// Audio encoders have no buffer model. Those of a fixed table of bitrates
// (MPEG audio, AC-3, ...) write exactly the one asked for; AAC spends bits
// frame by frame and lands within a few per cent of its target, so it aims
// that much below the cap.
inline void CapAudioBitRate(AVCodecContext* ctx, int64_t cap) {
  if (!ctx || cap <= 0) return;
  ctx->bit_rate = ctx->codec_id == AV_CODEC_ID_AAC ? cap * 97 / 100 : cap;
}

}  // namespace codecs
