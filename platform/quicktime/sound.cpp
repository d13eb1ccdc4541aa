// The sound converters: between linear PCM forms by moving bytes, and from
// PCM to the compressed formats through FFmpeg's encoders.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codecs/ffmpeg/RateControl.h"
#include "platform/quicktime/internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

// A compressed format: FFmpeg's encoder and the packet shape it is stored in.
struct SoundCodec {
  OSType format;
  const char* encoder;
  int16_t compressionID;
  uint16_t samplesPerPacket;
  uint16_t bytesPerPacket;  // a channel's; 0 for variable packets
};
// Fixed formats give the exact size of a packet: 'ima4' packs 64 samples of a channel into 34
// bytes. For the variable ones the converter records each packet's size as it is made.
constexpr SoundCodec kSoundCodecs[] = {
    {QtFourCC("ima4"), "adpcm_ima_qt", fixedCompression, 64, 34},
    {QtFourCC("alaw"), "pcm_alaw", fixedCompression, 1, 1},
    {QtFourCC("ulaw"), "pcm_mulaw", fixedCompression, 1, 1},
    {QtFourCC("mp4a"), "aac", variableCompression, 1024, 0},
    {QtFourCC("alac"), "alac", variableCompression, 4096, 0},
};

// Null means that the format is not a compressed one listed here. Callers then try PcmForm, which
// decides whether it is PCM at all.
const SoundCodec* FindSoundCodec(OSType format) {
  for (const SoundCodec& c : kSoundCodecs)
    if (c.format == format) return &c;
  return nullptr;
}

// How a PCM form keeps a sample: big-endian or not, 8-bit samples signed or not.
bool PcmForm(OSType format, int bits, bool* big, bool* signedBytes) {
  // The outputs are meaningful only when the result is true; for an unknown size or format they
  // are left unset.
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  switch (format) {
    case QtFourCC("NONE"):
    // These two share a byte order and differ only in 8-bit samples, which are unsigned for 'NONE'
    // and signed for 'sowt'. Wider samples are not affected by signedBytes.
    case QtFourCC("sowt"):
      *big = false;
      *signedBytes = format == QtFourCC("sowt");
      return true;
    case QtFourCC("twos"):
      *big = true;
      *signedBytes = true;
      return true;
    case QtFourCC("raw "):
      *big = false;
      *signedBytes = false;
      return bits == 8;
    default:
      return false;
  }
}

void PutBig32(uint8_t* out, uint32_t value) {
  out[0] = uint8_t(value >> 24);
  out[1] = uint8_t(value >> 16);
  out[2] = uint8_t(value >> 8);
  out[3] = uint8_t(value);
}

}  // namespace

// The state of one conversion: SoundConverterOpen creates it, SoundConverterBeginConversion lets
// ConvertBuffer run, EndConversion flushes it and Close deletes it. For PCM output, compressed and
// the FFmpeg pointers stay null.
struct SoundConverterRecord {
  SoundConverterRecord(const SoundComponentData& in, const SoundComponentData& out) : input(in), output(out) {}
  ~SoundConverterRecord() { CloseEncoder(); }
  // The record owns raw FFmpeg objects, so a copy would free them a second time.
  SoundConverterRecord(const SoundConverterRecord&) = delete;
  SoundConverterRecord& operator=(const SoundConverterRecord&) = delete;

  void CloseEncoder() {
    // FFmpeg's free functions accept null and reset the pointer they are given, so this may run
    // repeatedly, or on an encoder that was only partly opened.
    avcodec_free_context(&codec);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  bool OpenEncoder();
  // Input samples as signed 16-bit interleaved, queued for the encoder.
  void Queue(const uint8_t* in, uint32_t frames);
  // Encodes every whole encoder frame queued (all of them, padded, at the end).
  bool Encode(bool last, uint8_t* out, uint32_t* outBytes);
  bool Receive(uint8_t* out, uint32_t* outBytes);
  uint32_t Channels() const { return uint32_t(input.numChannels); }

  SoundComponentData input, output;
  int bytes = 2;  // per input sample
  // While set, buffers may be converted and the bit rate may not be changed.
  bool begun = false;
  const SoundCodec* compressed = nullptr;
  // 0 lets OpenEncoder choose 64000 per channel for 'mp4a'.
  int32_t bitRate = 0;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Between successful calls this holds what did not fill a whole encoder frame.
  std::vector<int16_t> pending;  // interleaved, not yet encoded
  // Counts the samples per channel sent to the encoder since it was opened, padding included.
  int64_t pts = 0;
  uint32_t samplesOut = 0;  // by the last call
  // Refilled by each compressed conversion call. SoundConverterGetInfo hands out a pointer into
  // it, which holds only until the next such call.
  std::vector<uint32_t> packetSizes;
};

// Replaces any open encoder, so compressed must be set. On failure the parts already made stay in
// the record, and the next CloseEncoder or the destructor frees them.
bool SoundConverterRecord::OpenEncoder() {
  CloseEncoder();
  const AVCodec* found = avcodec_find_encoder_by_name(compressed->encoder);
  if (!found || !(codec = avcodec_alloc_context3(found))) return false;
  // The rate is 16.16 fixed point, so 0xAC440000 becomes 44100 and a fraction is dropped.
  const int rate = int(input.sampleRate >> 16);
  av_channel_layout_default(&codec->ch_layout, input.numChannels);
  codec->sample_rate = rate;
  // The encoder's first listed sample format is used, which may be float or planar; the resampler
  // below converts the queued 16-bit samples to it.
  codec->sample_fmt = found->sample_fmts ? found->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  codec->time_base = {1, rate};
  // The header goes into the sound description, not into the packets.
  codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (compressed->format == QtFourCC("mp4a"))
    codecs::CapAudioBitRate(codec, bitRate > 0 ? bitRate : 64000 * input.numChannels);
  if (avcodec_open2(codec, found, nullptr) < 0) return false;
  AVChannelLayout layout;
  av_channel_layout_default(&layout, input.numChannels);
  // Rate and channel layout are the same on both sides, so this changes only the sample format.
  // That is why Encode can expect as many samples out as it puts in.
  if (swr_alloc_set_opts2(&resampler, &codec->ch_layout, codec->sample_fmt, rate, &layout, AV_SAMPLE_FMT_S16, rate, 0,
                          nullptr) < 0 ||
      swr_init(resampler) < 0)
    return false;
  frame = av_frame_alloc();
  packet = av_packet_alloc();
  pending.clear();
  pts = 0;
  return frame && packet;
}

// Open has already checked the input form and limited it to 8 or 16 bits, so only those two widths
// are handled and the result of PcmForm is not tested.
void SoundConverterRecord::Queue(const uint8_t* in, uint32_t frames) {
  bool big = false, signedBytes = false;
  PcmForm(input.format, input.sampleSize, &big, &signedBytes);
  const size_t samples = size_t(frames) * Channels();
  // New samples go behind those left over from the last call, which keeps the sound continuous
  // across buffers.
  const size_t at = pending.size();
  pending.resize(at + samples);
  for (size_t i = 0; i < samples; ++i) {
    int16_t value;
    if (bytes == 1) {
      // Unsigned bytes are centred on 128 first: 128 becomes 0, 255 becomes 32512 and 0 becomes
      // -32768. Signed bytes are only scaled, so -1 becomes -256.
      value = int16_t((signedBytes ? int(int8_t(in[i])) : int(in[i]) - 128) * 256);
    } else {
      const uint8_t* s = in + i * 2;
      // The bytes 0x12 0x34 give 0x1234 when big-endian and 0x3412 when not.
      value = int16_t(big ? (s[0] << 8) | s[1] : (s[1] << 8) | s[0]);
    }
    pending[at + i] = value;
  }
}

// Appends every packet the encoder has ready. outBytes is both the running total and the write
// position, so the caller must set it to 0 before the first packet. The buffer needs the room that
// SoundConverterGetBufferSizes reports.
bool SoundConverterRecord::Receive(uint8_t* out, uint32_t* outBytes) {
  for (;;) {
    const int result = avcodec_receive_packet(codec, packet);
    // Needing more input and being fully drained are both normal ends, not errors.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return false;
    std::memcpy(out + *outBytes, packet->data, size_t(packet->size));
    *outBytes += uint32_t(packet->size);
    packetSizes.push_back(uint32_t(packet->size));
    // A packet without a duration counts as one full packet of the format.
    samplesOut += uint32_t(packet->duration > 0 ? packet->duration : compressed->samplesPerPacket);
    av_packet_unref(packet);
  }
}

bool SoundConverterRecord::Encode(bool last, uint8_t* out, uint32_t* outBytes) {
  const uint32_t channels = Channels();
  // Encoders of any frame size take what there is.
  const uint32_t size = codec->frame_size > 0 ? uint32_t(codec->frame_size) : 4096;
  // Tells whether the final frame may be short. With a frame size of 1024 and 2500 samples per
  // channel queued, two frames go out and 452 remain; at the end these go as 452 if this is true,
  // else padded to 1024.
  const bool shortLast = (codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) || codec->frame_size == 0;
  size_t used = 0;
  for (;;) {
    const uint32_t available = uint32_t((pending.size() - used) / channels);
    if (available == 0 || (available < size && !last)) break;
    const uint32_t take = std::min(available, size);
    frame->nb_samples = int(take < size && !shortLast ? size : take);
    frame->format = codec->sample_fmt;
    frame->sample_rate = codec->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) return false;
    // Filling the whole frame with silence first leaves the part beyond take silent when the last
    // frame is padded.
    av_samples_set_silence(frame->data, 0, frame->nb_samples, int(channels), codec->sample_fmt);
    const uint8_t* from[1] = {reinterpret_cast<const uint8_t*>(pending.data() + used)};
    if (swr_convert(resampler, frame->data, int(take), from, int(take)) < 0) return false;
    frame->pts = pts;
    // The time base is 1/rate, so the timestamp moves on by the samples in the frame.
    pts += frame->nb_samples;
    used += size_t(take) * channels;
    const bool sent = avcodec_send_frame(codec, frame) >= 0;
    // The encoder holds its own reference to what it needs, and the frame must be empty before
    // av_frame_get_buffer can give it a new buffer.
    av_frame_unref(frame);
    if (!sent || !Receive(out, outBytes)) return false;
  }
  // Removing the consumed samples once, after the loop, avoids shifting the queue for each frame.
  // used counts single samples, not frames, hence the multiplication by channels above.
  pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(used));
  if (last) {
    // A null frame tells the encoder to give up what it still holds. After that it takes no more
    // input until it is opened again.
    if (avcodec_send_frame(codec, nullptr) < 0 || !Receive(out, outBytes)) return false;
  }
  return true;
}

OSErr SoundConverterOpen(const SoundComponentData* input, const SoundComponentData* output, SoundConverter* sc) {
  if (!input || !output || !sc) return paramErr;
  *sc = nullptr;
  bool big = false, signedBytes = false;
  const SoundCodec* compressed = FindSoundCodec(output->format);
  // Channel count and rate must match, since nothing here mixes or resamples. The rate's whole
  // part must not be 0, because it becomes the encoder's rate and time base.
  if (input->numChannels <= 0 || input->numChannels > 8 || input->numChannels != output->numChannels ||
      input->sampleRate != output->sampleRate || (input->sampleRate >> 16) == 0 ||
      !PcmForm(input->format, input->sampleSize, &big, &signedBytes))
    return badFormat;
  if (compressed) {
    // Queue reads only one-byte and two-byte samples.
    if (input->sampleSize != 8 && input->sampleSize != 16) return badFormat;
  } else if (input->sampleSize != output->sampleSize || !PcmForm(output->format, output->sampleSize, &big, &signedBytes)) {
    return badFormat;
  }
  auto* record = new (std::nothrow) SoundConverterRecord(*input, *output);
  if (!record) return memFullErr;
  record->bytes = input->sampleSize / 8;
  record->compressed = compressed;
  // The encoder is opened once here, so that an unusable one fails the open.
  if (compressed && !record->OpenEncoder()) {
    delete record;
    return badFormat;
  }
  *sc = record;
  return noErr;
}

OSErr SoundConverterClose(SoundConverter sc) {
  if (!sc) return badComponentInstance;
  delete sc;
  return noErr;
}

// The selector decides what info points to: a CompressionInfo, a SoundPacketSizes or a Handle.
OSErr SoundConverterGetInfo(SoundConverter sc, OSType selector, void* info) {
  if (!sc) return badComponentInstance;
  if (!info) return paramErr;
  if (selector == siCompressionFactor)
    return GetCompressionInfo(0, sc->output.format, sc->output.numChannels, sc->output.sampleSize,
                              static_cast<CompressionInfo*>(info));
  if (selector == siPacketSizes) {
    auto* sizes = static_cast<SoundPacketSizes*>(info);
    sizes->count = int32_t(sc->packetSizes.size());
    // The sizes still belong to the converter, so the caller must not free them and should copy
    // any it needs before converting again.
    sizes->sizes = sc->packetSizes.data();
    return noErr;
  }
  if (selector == siDecompressionParams && sc->codec && sc->codec->extradata_size > 0) {
    // 'wave' ('frma' format, 'glbl' header, terminator).
    const uint32_t header = uint32_t(sc->codec->extradata_size);
    // The parts are the outer 8-byte head, 12 for 'frma', 8 for the head of 'glbl', the header
    // itself and 8 for the terminator. A 5-byte header makes 41.
    const uint32_t size = 8 + 12 + 8 + header + 8;
    Handle wave = NewHandleClear(int32_t(size));
    if (!wave) return memFullErr;
    auto* out = reinterpret_cast<uint8_t*>(*wave);
    PutBig32(out, size);
    PutBig32(out + 4, QtFourCC("wave"));
    PutBig32(out + 8, 12);
    PutBig32(out + 12, QtFourCC("frma"));
    PutBig32(out + 16, sc->output.format);
    PutBig32(out + 20, 8 + header);
    PutBig32(out + 24, QtFourCC("glbl"));
    std::memcpy(out + 28, sc->codec->extradata, header);
    // The terminator is a size of 8 and a type of 0; the type is already there because
    // NewHandleClear zeroed the block. The caller owns the handle.
    PutBig32(out + 28 + header, 8);
    *static_cast<Handle*>(info) = wave;
    return noErr;
  }
  return siUnknownInfoType;  // no 'wave' atom for a format without a header
}

OSErr SoundConverterSetInfo(SoundConverter sc, OSType selector, void* info) {
  if (!sc) return badComponentInstance;
  if (!info) return siUnknownInfoType;
  if (selector == siCompressionChannels) {
    int16_t channels = 0;
    std::memcpy(&channels, info, sizeof channels);
    // The channel count was fixed at opening, so this only confirms it and cannot change it.
    return channels == sc->output.numChannels ? noErr : paramErr;
  }
  if (selector == siCompressionOutputBitRate) {
    // Changing the rate reopens the encoder, which empties the queue, so it is allowed only
    // outside a conversion.
    if (!sc->compressed || sc->begun) return paramErr;
    std::memcpy(&sc->bitRate, info, sizeof sc->bitRate);
    return sc->OpenEncoder() ? noErr : badFormat;
  }
  return siUnknownInfoType;
}

OSErr SoundConverterBeginConversion(SoundConverter sc) {
  if (!sc) return badComponentInstance;
  // A conversion after an ended one starts the encoder afresh.
  if (sc->compressed && sc->pts > 0 && !sc->OpenEncoder()) return badFormat;
  sc->begun = true;
  return noErr;
}

namespace {

// The most a compressed conversion of `frames` may write: the frames, what
// the encoder held back and a padded last packet, as 16-bit PCM (no format
// here compresses worse).
uint32_t CompressedRoom(const SoundConverterRecord& sc, uint32_t frames) {
  // For a frame_size and an initial_padding of 1024 each, held is 3072. With 1024 stereo frames of
  // input the room is (1024 + 3072 + 4096) * 2 * 2 + 1024 = 33792 bytes.
  const uint32_t held = sc.codec ? uint32_t(std::max(sc.codec->frame_size, 0) * 2 + sc.codec->initial_padding) : 0;
  return (frames + held + 4096) * sc.Channels() * 2 + 1024;
}

}  // namespace

OSErr SoundConverterGetBufferSizes(SoundConverter sc, uint32_t inputBytesTarget, uint32_t* inputFrames,
                                   uint32_t* inputBytes, uint32_t* outputBytes) {
  if (!sc) return badComponentInstance;
  if (!inputFrames || !inputBytes || !outputBytes) return paramErr;
  const uint32_t frame = uint32_t(sc->bytes * sc->input.numChannels);
  // Rounds down to whole frames but gives at least one. With 4-byte frames a target of 10 yields 2
  // frames and 8 bytes, while a target of 3 yields 1 frame and 4 bytes, more than was asked for.
  const uint32_t frames = std::max<uint32_t>(1, inputBytesTarget / frame);
  *inputFrames = frames;
  *inputBytes = frames * frame;
  *outputBytes = sc->compressed ? CompressedRoom(*sc, frames) : frames * frame;
  return noErr;
}

// For compressed output, outputFrames counts packets, and it can be 0 with noErr when the input
// was only queued or is still inside the encoder. For PCM it equals inputFrames.
OSErr SoundConverterConvertBuffer(SoundConverter sc, const void* input, uint32_t inputFrames, void* output,
                                  uint32_t* outputFrames, uint32_t* outputBytes) {
  if (!sc || !sc->begun) return badComponentInstance;
  if (!input || !output || !outputFrames || !outputBytes) return paramErr;
  const auto* in = static_cast<const uint8_t*>(input);
  auto* out = static_cast<uint8_t*>(output);
  if (sc->compressed) {
    sc->packetSizes.clear();
    sc->samplesOut = 0;
    *outputBytes = 0;
    sc->Queue(in, inputFrames);
    if (!sc->Encode(false, out, outputBytes)) return *outputFrames = 0, *outputBytes = 0, codecErr;
    *outputFrames = sc->samplesOut / sc->compressed->samplesPerPacket;
    return noErr;
  }
  bool inBig = false, inSigned = false, outBig = false, outSigned = false;
  PcmForm(sc->input.format, sc->input.sampleSize, &inBig, &inSigned);
  PcmForm(sc->output.format, sc->output.sampleSize, &outBig, &outSigned);
  const size_t width = size_t(sc->bytes);
  const size_t samples = size_t(inputFrames) * size_t(sc->input.numChannels);
  // Input and output may be the same buffer or overlap. The samples are moved first and then
  // changed in place in the output.
  if (in != out) std::memmove(out, in, samples * width);
  if (width == 1) {
    // Flipping the top bit turns unsigned into signed and back: silence is 0x80 in one and 0 in
    // the other.
    if (inSigned != outSigned)
      for (size_t i = 0; i < samples; ++i) out[i] ^= 0x80;
  } else if (inBig != outBig) {
    // Reversing each sample's bytes serves 16, 24 and 32 bits alike: 01 02 03 becomes 03 02 01.
    for (size_t i = 0; i < samples; ++i) std::reverse(out + i * width, out + (i + 1) * width);
  }
  *outputFrames = inputFrames;
  *outputBytes = uint32_t(samples * width);
  return noErr;
}

OSErr SoundConverterEndConversion(SoundConverter sc, void* output, uint32_t* outputFrames, uint32_t* outputBytes) {
  if (!sc) return badComponentInstance;
  const bool begun = sc->begun;
  // Cleared before anything can fail, so a second call finds nothing begun and returns noErr with
  // zero counts.
  sc->begun = false;
  if (outputFrames) *outputFrames = 0;
  if (outputBytes) *outputBytes = 0;
  // PCM is converted completely in each call, so only an encoder has anything left to deliver. The
  // output pointers are required only in that case.
  if (!sc->compressed || !begun) return noErr;
  sc->packetSizes.clear();
  sc->samplesOut = 0;
  if (!output || !outputFrames || !outputBytes) return paramErr;
  if (!sc->Encode(true, static_cast<uint8_t*>(output), outputBytes)) return *outputBytes = 0, codecErr;
  *outputFrames = sc->samplesOut / sc->compressed->samplesPerPacket;
  return noErr;
}

OSErr GetCompressionInfo(int16_t, OSType format, int16_t numChannels, int16_t sampleSize, CompressionInfo* info) {
  if (!info) return paramErr;
  bool big = false, signedBytes = false;
  const SoundCodec* compressed = FindSoundCodec(format);
  // The sample size is checked for PCM only; a compressed format ignores it.
  if (numChannels <= 0 || (!compressed && !PcmForm(format, sampleSize, &big, &signedBytes))) return badFormat;
  std::memset(info, 0, sizeof *info);
  info->recordSize = sizeof *info;
  info->format = format;
  if (compressed) {
    info->compressionID = compressed->compressionID;
    info->samplesPerPacket = compressed->samplesPerPacket;
    info->bytesPerPacket = compressed->bytesPerPacket;
    // A frame here is one packet for each channel, so stereo 'ima4' gives 34 * 2 = 68. The
    // variable formats give 0.
    info->bytesPerFrame = uint16_t(compressed->bytesPerPacket * numChannels);
    info->bytesPerSample = 2;
    return noErr;
  }
  info->compressionID = notCompressed;
  // A PCM packet is one sample of one channel, so 16-bit stereo has 2 bytes per packet and 4 per
  // frame.
  info->samplesPerPacket = 1;
  info->bytesPerPacket = uint16_t(sampleSize / 8);
  info->bytesPerFrame = uint16_t(sampleSize / 8 * numChannels);
  info->bytesPerSample = uint16_t(sampleSize / 8);
  return noErr;
}
