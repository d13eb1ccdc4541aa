/*
 * Prepares what a muxer needs to store a compressed stream unchanged: the stream's parameters and
 * time base, packets copied from samples, and a byte writer over the owner's callbacks. NewOutput
 * and FreeOutput are a pair, and the functions keep no state of their own.
 */
#include "platform/codecs/ffmpeg/MuxStream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace codecs {

bool StreamFromMediaType(const AM_MEDIA_TYPE& type, AVStream* st, const AVOutputFormat* muxer) {
  if (!st || !ParametersFromMediaType(type, st->codecpar)) return false;
  // The DV muxer finds its profile by the picture layout, which a DV type does not carry.
  if (st->codecpar->codec_id == AV_CODEC_ID_DVVIDEO && st->codecpar->format < 0)
    st->codecpar->format = st->codecpar->height > 480 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
  if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
    AVRational step{1, 25};
    const REFERENCE_TIME frame = FrameTimeOf(type);
    // Frame times from 333568 to 333766 become exactly 1001/30000, where reducing the rounded
    // value would give 333667/10000000. Others are reduced as they are: 400000 gives 1/25.
    if (std::abs(frame - 333667) < 100)
      step = {1001, 30000};  // NTSC
    else if (frame > 0)
      av_reduce(&step.num, &step.den, frame, 10000000, INT_MAX);
    st->time_base = step;
    st->avg_frame_rate = av_inv_q(step);
  } else {
    st->time_base = {1, std::max(st->codecpar->sample_rate, 1)};
  }
  // A tag the muxer does not know for the codec is left for it to choose.
  if (muxer && st->codecpar->codec_tag && muxer->codec_tag &&
      av_codec_get_id(muxer->codec_tag, st->codecpar->codec_tag) != st->codecpar->codec_id)
    st->codecpar->codec_tag = 0;
  return true;
}

bool PacketFromSample(IMediaSample* sample, AVPacket* packet) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG size = sample->GetActualDataLength();
  // The allocation is tested last, so an empty sample allocates nothing. It also resets the
  // packet's times, which stay unset if GetTime fails.
  if (size <= 0 || !data || av_new_packet(packet, size) < 0) return false;
  std::memcpy(packet->data, data, static_cast<size_t>(size));
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(sample->GetTime(&start, &stop))) {
    // These remain in 100 ns units, not in the time base StreamFromMediaType sets, so they need
    // rescaling before they are muxed.
    packet->pts = packet->dts = start;
    if (stop > start) packet->duration = stop - start;
  }
  // A sample that is no sync point answers S_FALSE, which SUCCEEDED would also accept.
  if (sample->IsSyncPoint() == S_OK) packet->flags |= AV_PKT_FLAG_KEY;
  return true;
}

AVIOContext* NewOutput(void* owner, int (*write)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int)) {
  constexpr int kBuffer = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
  AVIOContext* io = buffer ? avio_alloc_context(buffer, kBuffer, 1, owner, nullptr, write, seek) : nullptr;
  // Without a context nothing has taken over the buffer, so it is freed here.
  if (!io) av_free(buffer);
  return io;
}

void FreeOutput(AVFormatContext*& ctx, AVIOContext*& io) {
  if (ctx) ctx->pb = nullptr;
  avformat_free_context(ctx);
  ctx = nullptr;
  // Freed through the context, since FFmpeg may have replaced the buffer NewOutput gave it, and
  // avio_context_free leaves the buffer alone.
  if (io) av_freep(&io->buffer);
  avio_context_free(&io);
}

bool FirstFailure(std::mutex& lock, bool& failed) {
  // Test and set happen under one lock, so of two threads failing together only one gets true.
  std::lock_guard<std::mutex> hold(lock);
  const bool first = !failed;
  failed = true;
  return first;
}

}  // namespace codecs
