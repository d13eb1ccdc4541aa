/*
 * Demuxes and decodes a media file held in memory and tallies what each stream yields. FFmpeg
 * reads through callbacks that walk a byte vector with one shared position, so no file or URL is
 * opened for it. Streams are listed first, with a decoder opened for each where possible; then one
 * pass over the packets feeds both the byte counts and the decoders, which are drained at the end.
 * A small sine generator supplies PCM input for tests.
 */
#include "platform/codecs/testing/MediaProbe.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace codecs::testing {

namespace {

// Borrows the bytes, so the vector must outlive the AVIO context that reads through this.
struct Memory {
  const std::vector<uint8_t>* bytes;
  int64_t pos = 0;
};

int ReadMemory(void* opaque, uint8_t* buf, int size) {
  auto* m = static_cast<Memory*>(opaque);
  const int64_t left = static_cast<int64_t>(m->bytes->size()) - m->pos;
  // A custom read callback reports the end with AVERROR_EOF, not with 0. A position that was
  // sought past the end also lands here.
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<int64_t>(left, size));
  std::memcpy(buf, m->bytes->data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(opaque);
  const auto size = static_cast<int64_t>(m->bytes->size());
  // A size query must be answered before anything else and must leave the position alone. The
  // masks below strip extra flag bits from whence.
  if (whence & AVSEEK_SIZE) return size;
  int64_t to = offset;
  if ((whence & 3) == SEEK_CUR) to += m->pos;
  if ((whence & 3) == SEEK_END) to += size;
  if (to < 0) return -1;
  m->pos = to;
  return to;
}

// A null packet starts draining: the decoder then hands out the frames it held back.
void Decode(AVCodecContext* ctx, const AVPacket* packet, AVFrame* frame, ProbedStream& out) {
  if (avcodec_send_packet(ctx, packet) < 0) {
    ++out.decodeErrors;
    return;
  }
  // One packet may give no frame or several, so frames are taken until the decoder wants more
  // input or has ended.
  while (avcodec_receive_frame(ctx, frame) >= 0) {
    if (out.audio)
      out.decodedSamples += frame->nb_samples;
    else
      ++out.decodedFrames;
    av_frame_unref(frame);
  }
}

}  // namespace

ProbeResult ProbeBytes(const std::vector<uint8_t>& bytes) {
  av_log_set_level(AV_LOG_QUIET);
  ProbeResult result;
  Memory memory{&bytes};
  const int ioSize = 32768;
  auto* ioBuffer = static_cast<uint8_t*>(av_malloc(ioSize));
  AVIOContext* io = avio_alloc_context(ioBuffer, ioSize, 0, &memory, ReadMemory, nullptr, SeekMemory);
  AVFormatContext* fmt = avformat_alloc_context();
  fmt->pb = io;
  fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  // A failed open frees the context and nulls `fmt`, so the close below does nothing then; it
  // matters when only the stream info failed.
  if (avformat_open_input(&fmt, nullptr, nullptr, nullptr) < 0 || avformat_find_stream_info(fmt, nullptr) < 0) {
    avformat_close_input(&fmt);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return result;
  }
  result.opened = true;
  result.format = fmt->iformat->name;
  if (fmt->duration > 0) result.duration = double(fmt->duration) / AV_TIME_BASE;
  const AVDictionaryEntry* tag = nullptr;
  while ((tag = av_dict_get(fmt->metadata, "", tag, AV_DICT_IGNORE_SUFFIX))) result.tags[tag->key] = tag->value;
  std::vector<AVCodecContext*> decoders(fmt->nb_streams, nullptr);
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVCodecParameters* par = fmt->streams[i]->codecpar;
    ProbedStream s;
    s.codec = avcodec_get_name(par->codec_id);
    s.audio = par->codec_type == AVMEDIA_TYPE_AUDIO;
    s.width = par->width;
    s.height = par->height;
    s.sampleRate = par->sample_rate;
    s.channels = par->ch_layout.nb_channels;
    result.streams.push_back(s);
    if (const AVCodec* codec = avcodec_find_decoder(par->codec_id)) {
      decoders[i] = avcodec_alloc_context3(codec);
      avcodec_parameters_to_context(decoders[i], par);
      // On failure the slot becomes null again, and the stream still counts its packet bytes but
      // decodes nothing.
      if (avcodec_open2(decoders[i], codec, nullptr) < 0) avcodec_free_context(&decoders[i]);
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(fmt, packet) >= 0) {
    const auto i = static_cast<unsigned>(packet->stream_index);
    // Some demuxers add streams while packets are read; those have no entry here, hence the bounds
    // checks.
    if (i < result.streams.size()) result.streams[i].packetBytes += packet->size;
    if (i < decoders.size() && decoders[i]) Decode(decoders[i], packet, frame, result.streams[i]);
    av_packet_unref(packet);
  }
  for (unsigned i = 0; i < decoders.size(); ++i) {
    if (!decoders[i]) continue;
    Decode(decoders[i], nullptr, frame, result.streams[i]);
    avcodec_free_context(&decoders[i]);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&fmt);
  // Closing the input leaves custom I/O alone, so it is freed by hand and afterwards. The buffer
  // is taken from `io` because FFmpeg may have replaced the one allocated above.
  av_freep(&io->buffer);
  avio_context_free(&io);
  return result;
}

ProbeResult ProbeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return ProbeBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

std::vector<int16_t> SineS16(int sampleRate, int channels, int frames) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  // Peak 12000 stays well inside 16 bits. In stereo, frame 10 of the second channel lands at index
  // 10 * 2 + 1 = 21.
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      pcm[static_cast<size_t>(f * channels + c)] =
          static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * (c + 1) * f / sampleRate));
  return pcm;
}

}  // namespace codecs::testing
