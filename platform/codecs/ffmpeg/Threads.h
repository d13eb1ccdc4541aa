// How many threads an FFmpeg codec works with: where the codec can split its
// work, as many as the processor has (the library's own count, as the ffmpeg
// tool takes by default), in frames and slices, or in slices only for a caller
// that needs each picture's packet before it sends the next. Header only: the
// codecs, the Windows Media writer and the QuickTime layer each open their
// own codecs. LYRA_CODEC_THREADS in the environment sets the count instead
// (1: every codec on one thread), so that a measure can compare like with like.
#pragma once

#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecs {

enum class ECodecThreads { kFramesAndSlices, kSlicesOnly };

// Before avcodec_open2.
inline void UseCodecThreads(AVCodecContext* ctx, const AVCodec* codec,
                            ECodecThreads kind = ECodecThreads::kFramesAndSlices) {
  if (!ctx || !codec) return;
  const int slices = AV_CODEC_CAP_SLICE_THREADS | AV_CODEC_CAP_OTHER_THREADS;
  const int any = kind == ECodecThreads::kSlicesOnly ? slices : slices | AV_CODEC_CAP_FRAME_THREADS;
  ctx->thread_count = (codec->capabilities & any) ? 0 : 1;
  if (const char* count = std::getenv("LYRA_CODEC_THREADS"); count && std::atoi(count) > 0 && ctx->thread_count == 0)
    ctx->thread_count = std::atoi(count);
  ctx->thread_type = kind == ECodecThreads::kSlicesOnly ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
}

}  // namespace codecs
