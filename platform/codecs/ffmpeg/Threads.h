// How many threads an FFmpeg codec works with: where the codec can split its
// work, as many as the processor has (the library's own count, as the ffmpeg
// tool takes by default), in frames and slices, or in slices only for a caller
// that needs each picture's packet before it sends the next. Header only: the
// codecs, the Windows Media writer and the QuickTime layer each open their
// own codecs.
#pragma once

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
  ctx->thread_type = kind == ECodecThreads::kSlicesOnly ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
}

}  // namespace codecs
