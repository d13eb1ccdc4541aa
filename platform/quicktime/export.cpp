// The two exports: from the data procedures of the sources, and from a movie.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/codecs/ffmpeg/Threads.h"
#include "platform/quicktime/internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

using quicktime::AudioSpec;
using quicktime::MediaWriter;
using quicktime::VideoSpec;

// Only a handle of type 'alis' is read, as path text up to its first zero byte or, failing one,
// the handle's size, so unterminated text is not read past its block. Anything else gives an empty
// string, which both exports answer with couldNotResolveDataRef.
std::string PathOf(Handle dataRef, OSType dataRefType) {
  if (!dataRef || dataRefType != QtFourCC("alis")) return {};
  return std::string(*dataRef, strnlen(*dataRef, size_t(GetHandleSize(dataRef))));
}

// One source being pulled: its last answer stays valid until it is asked again.
struct Pull {
  ComponentInstanceRecord::Source source;
  MovieExportGetDataParams params{};
  bool ended = false;
  OSErr error = noErr;
  // WriteSound moves this on and Next sends it back as requestedTime, so a sound source is asked
  // for the frame after the last one written.
  int64_t samplesDone = 0;  // sound: sample frames handed so far
  int sampleRate = 0, channels = 0, bits = 16;

  // In seconds, so that sources with different time scales can be compared: actualTime 300 at
  // scale 600 is 0.5.
  double Time() const { return double(params.actualTime) / source.scale; }

  // Replaces the last answer with the source's next one. Once the source has ended it is not asked
  // again.
  void Next() {
    if (ended) return;
    // Cleared before each request, so pointers from the previous answer cannot pass for new ones
    // if the source leaves a field unset.
    std::memset(&params, 0, sizeof(params));
    params.recordSize = sizeof(params);
    const bool sound = source.trackType == QtFourCC("soun");
    params.requestedTime = sound ? TimeValue(samplesDone) : TimeValue(0);
    // Sound is asked for in tenths of a second, 4410 frames at 44100; pictures, and sound whose
    // rate is not yet known, send 0.
    params.requestedSampleCount = sound && sampleRate > 0 ? sampleRate / 10 : 0;
    const OSErr result = source.data(source.refCon, &params);
    if (result != noErr) {
      ended = true;
      // eofErr is the ordinary end and leaves error at noErr; any other result is kept for the
      // export to return.
      if (result != eofErr) error = result;
      return;
    }
    if (!params.dataPtr || params.dataSize <= 0 || !params.desc) Next();
  }

  // A source without a property procedure answers paramErr, so callers treat it like a property
  // that is not supported and keep their defaults.
  OSErr Property(OSType property, void* value) const {
    return source.property ? source.property(source.refCon, source.trackID, property, value) : paramErr;
  }
};

AVPixelFormat PixelFormatOf(int depth) {
  switch (depth) {
    case 16:
      return AV_PIX_FMT_RGB555LE;
    case 24:
      return AV_PIX_FMT_BGR24;
    default:
      return AV_PIX_FMT_BGR0;
  }
}

// A picture over the bytes the source handed out (top-down rows).
bool WritePicture(MediaWriter& writer, const Pull& pull) {
  const auto* d = reinterpret_cast<const ImageDescription*>(*pull.params.desc);
  // The height is also the divisor for the row length below.
  if (d->width <= 0 || d->height <= 0) return false;
  AVFrame* frame = av_frame_alloc();
  frame->width = d->width;
  frame->height = d->height;
  frame->format = PixelFormatOf(d->depth);
  // The frame borrows the source's bytes without a buffer reference, so av_frame_free releases the
  // frame alone.
  frame->data[0] = reinterpret_cast<uint8_t*>(pull.params.dataPtr);
  // The row length comes from the data size, which takes in any padding: 921600 bytes over 480
  // rows give 1920 bytes a row.
  frame->linesize[0] = pull.params.dataSize / d->height;
  const bool ok = frame->linesize[0] > 0 && writer.WriteVideo(frame, pull.Time());
  av_frame_free(&frame);
  return ok;
}

// PCM of the sound description: 'twos' big-endian, 'sowt' little-endian,
// 8 bits unsigned.
bool WriteSound(MediaWriter& writer, Pull& pull) {
  const auto* d = reinterpret_cast<const SoundDescription*>(*pull.params.desc);
  const int channels = std::max<int>(1, d->numChannels);
  const int bits = d->sampleSize == 8 ? 8 : d->sampleSize == 32 ? 32 : 16;
  // The rate is 16.16 fixed point; the shift keeps the whole hertz.
  const int rate = int(d->sampleRate >> 16);
  if (rate <= 0) return false;
  // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes, so 17640 bytes hold 4410 frames.
  const int bytesPerFrame = channels * bits / 8;
  const int frames = pull.params.dataSize / bytesPerFrame;
  if (frames <= 0) return true;
  std::vector<uint8_t> swapped;
  auto* data = reinterpret_cast<uint8_t*>(pull.params.dataPtr);
  if (d->dataFormat == QtFourCC("twos") && bits > 8) {
    // Swapped in a copy, which leaves the source's own buffer unchanged; the copy has to live
    // until WriteAudio has returned.
    swapped.assign(data, data + size_t(frames) * bytesPerFrame);
    for (size_t i = 0; i + bits / 8 <= swapped.size(); i += bits / 8) std::reverse(&swapped[i], &swapped[i + bits / 8]);
    data = swapped.data();
  }
  AVFrame* frame = av_frame_alloc();
  frame->nb_samples = frames;
  frame->sample_rate = rate;
  frame->format = bits == 8 ? AV_SAMPLE_FMT_U8 : bits == 32 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->data[0] = data;
  // The samples are interleaved, so the first plane is the only one and extended_data can point at
  // the frame's own array.
  frame->extended_data = frame->data;
  frame->linesize[0] = frames * bytesPerFrame;
  const bool ok = writer.WriteAudio(frame);
  frame->data[0] = nullptr;
  av_frame_free(&frame);
  pull.samplesDone += frames;
  pull.sampleRate = rate;
  return ok;
}

// Rounds 16.16 fixed point to the nearest integer: 0x56EE8BA3, about 22254.55, gives 22255. The
// unsigned cast matters for rates from 32768 up, whose top bit is set: 44100 is 0xAC440000,
// negative as a Fixed.
int FixedToInt(Fixed value) { return int((uint32_t(value) + 0x8000u) >> 16); }

// The bitrate a stream of a movie is encoded again at: the settings', else
// no more than the movie's own (what it was made at), else the exporter's.
int RateOf(int32_t settings, const AVStream& stream, int exporterDefault) {
  if (settings > 0) return settings;
  const int64_t own = stream.codecpar->bit_rate;
  // With a default of 1500000, a stream of 800000 keeps 800000, while one of 4000000 falls through
  // to 0, which the specs read as the exporter's default.
  if (own > 0 && (exporterDefault <= 0 || own < exporterDefault)) return int(own);
  return 0;
}

}  // namespace

// Asks each source for a first answer, describes the streams from those, then writes and asks
// again in time order until all sources have ended. Errors found before the writer is opened leave
// no file behind; later ones abort it.
ComponentResult MovieExportFromProceduresToDataRef(MovieExportComponent ci, Handle dataRef, OSType dataRefType) {
  if (!ci || !ci->kind) return badComponentInstance;
  const std::string path = PathOf(dataRef, dataRefType);
  if (path.empty()) return couldNotResolveDataRef;
  const QtExportSettingsValues& settings = ci->settings;
  const quicktime::ExporterKind kind = quicktime::KindOfSettings(*ci->kind, settings);

  std::vector<Pull> pulls;
  for (const auto& source : ci->sources) {
    // A sound-only exporter never asks the picture sources for anything.
    if (!kind.videoCodec && source.trackType == QtFourCC("vide")) continue;
    Pull pull;
    pull.source = source;
    if (source.trackType == QtFourCC("soun")) {
      uint32_t rate = 0;
      if (pull.Property(QtFourCC("ssrt"), &rate) == noErr) pull.sampleRate = FixedToInt(Fixed(rate));
    }
    // Asked before the writer is opened, because sizes and rates come from the description in this
    // answer. The answer is kept and becomes the first thing written.
    pull.Next();
    pulls.push_back(pull);
  }

  // The streams, from the first answer of each source and its properties.
  VideoSpec video;
  AudioSpec audio;
  // These point into pulls, which must not grow from here on.
  const Pull* videoPull = nullptr;
  const Pull* audioPull = nullptr;
  for (const Pull& pull : pulls) {
    if (pull.ended && pull.error) return pull.error;
    // A source that ends at once without an error gets no stream.
    if (pull.ended) continue;
    if (pull.source.trackType == QtFourCC("vide") && !videoPull) {
      videoPull = &pull;
      const auto* d = reinterpret_cast<const ImageDescription*>(*pull.params.desc);
      video.width = d->width;
      video.height = d->height;
      // Zeroed, so keyFrameRate stays 0 and is ignored below when the source does not answer.
      SCTemporalSettings temporal{};
      // The source's own rate comes first, as fixed point (1966080 is 30). Otherwise it is worked
      // out from the first sample, scale 30000 over duration 1001 giving about 29.97, and failing
      // that the spec's 25 stays.
      if (pull.Property(QtFourCC("tprl"), &temporal) == noErr && temporal.frameRate > 0)
        video.frameRate = temporal.frameRate / 65536.0;
      else if (pull.params.durationPerSample > 0)
        video.frameRate = double(pull.source.scale) / pull.params.durationPerSample;
      DataRateParams rate{};
      // Bytes a second become bits, and the upper bound keeps the product within an int:
      // 0x10000000 * 8 would be 2^31.
      if (pull.Property(QtFourCC("drat"), &rate) == noErr && rate.dataRate > 0 && rate.dataRate < 0x10000000)
        video.bitRate = rate.dataRate * 8;
      if (temporal.keyFrameRate > 0) video.keyFrameRate = temporal.keyFrameRate;
    } else if (pull.source.trackType == QtFourCC("soun") && !audioPull) {
      audioPull = &pull;
      const auto* d = reinterpret_cast<const SoundDescription*>(*pull.params.desc);
      audio.sampleRate = int(d->sampleRate >> 16);
      audio.channels = std::max<int>(1, d->numChannels);
      uint32_t bitRate = 0;
      if (pull.Property(QtFourCC("brat"), &bitRate) == noErr && bitRate > 0 && bitRate < 0x10000000)
        audio.bitRate = int(bitRate);
    }
  }
  // Applied after the loop, so that the instance's settings win over what the sources answered.
  if (settings.videoBitRate > 0) video.bitRate = settings.videoBitRate;
  if (settings.keyFrameRate > 0) video.keyFrameRate = settings.keyFrameRate;
  if (settings.audioBitRate > 0) audio.bitRate = settings.audioBitRate;
  video.codec = settings.videoCodec;
  audio.codec = settings.audioCodec;
  if (!videoPull && !audioPull) return eofErr;  // nothing to write: no file

  MediaWriter writer;
  if (!writer.Open(path, kind, videoPull ? &video : nullptr, audioPull ? &audio : nullptr)) return codecErr;
  // Each round writes the pending answer with the earliest time, which interleaves sound and
  // pictures. On equal times the source listed first goes first.
  for (;;) {
    Pull* next = nullptr;
    for (Pull& pull : pulls)
      if (!pull.ended && (!next || pull.Time() < next->Time())) next = &pull;
    if (!next) break;
    const bool ok =
        next->source.trackType == QtFourCC("vide") ? WritePicture(writer, *next) : WriteSound(writer, *next);
    if (!ok) {
      writer.Abort();
      return codecErr;
    }
    // Only after the write, since asking again ends the validity of the bytes just written.
    next->Next();
    if (next->error) {
      writer.Abort();
      return next->error;
    }
  }
  return writer.Finish() ? noErr : ioErr;
}

// Reads the whole movie from its file through an input of its own. Each chosen stream is either
// copied packet by packet or decoded and encoded again; the track and time arguments are not used.
ComponentResult MovieExportToDataRef(MovieExportComponent ci, Handle dataRef, OSType dataRefType, Movie movie, Track,
                                     TimeValue, TimeValue) {
  if (!ci || !ci->kind) return badComponentInstance;
  if (!movie) return invalidMovie;
  const std::string path = PathOf(dataRef, dataRefType);
  if (path.empty()) return couldNotResolveDataRef;
  AVFormatContext* input = nullptr;
  if (!quicktime::OpenInput(movie->path, &input)) return invalidMovie;

  struct Decoder {
    int index = -1;
    AVCodecContext* codec = nullptr;
  } decoders[2];  // 0 video, 1 sound
  const AVMediaType types[2] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO};
  for (int k = 0; k < 2; ++k) {
    if (k == 0 && !ci->kind->videoCodec) continue;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input, types[k], -1, -1, &codec, 0);
    if (index < 0 || !codec) continue;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context) codecs::UseCodecThreads(context, codec);
    if (!context || avcodec_parameters_to_context(context, input->streams[index]->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
      // A stream whose decoder cannot be opened is left out, and the export goes on with the other
      // one.
      avcodec_free_context(&context);
      continue;
    }
    decoders[k] = {index, context};
  }
  auto release = [&] {
    for (auto& d : decoders) avcodec_free_context(&d.codec);
    quicktime::CloseInput(&input);
  };

  VideoSpec video;
  AudioSpec audio;
  if (decoders[0].codec) {
    video.width = decoders[0].codec->width;
    video.height = decoders[0].codec->height;
    const AVRational rate = input->streams[decoders[0].index]->avg_frame_rate;
    // An unknown average rate leaves the spec's default of 25.
    if (rate.num > 0 && rate.den > 0) video.frameRate = av_q2d(rate);
    video.bitRate = RateOf(ci->settings.videoBitRate, *input->streams[decoders[0].index], ci->kind->defaultVideoBitRate);
    video.keyFrameRate = ci->settings.keyFrameRate;
    video.codec = ci->settings.videoCodec;
  }
  if (decoders[1].codec) {
    audio.sampleRate = decoders[1].codec->sample_rate;
    audio.channels = decoders[1].codec->ch_layout.nb_channels;
    audio.bitRate = RateOf(ci->settings.audioBitRate, *input->streams[decoders[1].index], ci->kind->defaultAudioBitRate);
    audio.codec = ci->settings.audioCodec;
  }
  const quicktime::ExporterKind kind = quicktime::KindOfSettings(*ci->kind, ci->settings);
  // A stream already as the exporter writes it, with no settings asking for
  // other codecs or rates, is taken over as it is: encoding it again would
  // only lose what it was made with.
  bool copy[2] = {false, false};
  // Judged for each stream apart: a sound bitrate in the settings does not stop the pictures from
  // being copied.
  const bool asked[2] = {ci->settings.videoBitRate > 0 || ci->settings.videoCodec != 0,
                         ci->settings.audioBitRate > 0 || ci->settings.audioCodec != 0};
  for (int k = 0; k < 2; ++k) {
    if (!decoders[k].codec || asked[k]) continue;
    const AVStream* stream = input->streams[decoders[k].index];
    copy[k] = MediaWriter::CanCopy(kind, *stream->codecpar, k == 0);
    (k == 0 ? video.copy : audio.copy) = copy[k] ? stream->codecpar : nullptr;
    (k == 0 ? video.copyTimeBase : audio.copyTimeBase) = stream->time_base;
  }
  MediaWriter writer;
  if ((!decoders[0].codec && !decoders[1].codec) ||
      !writer.Open(path, kind, decoders[0].codec ? &video : nullptr, decoders[1].codec ? &audio : nullptr)) {
    release();
    return decoders[0].codec || decoders[1].codec ? codecErr : invalidMovie;
  }

  const double duration = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
  // Subtracted from the time stamps, so a movie whose first stamp is 1.4 seconds starts at 0 in
  // the new file.
  const double start = input->start_time != AV_NOPTS_VALUE ? double(input->start_time) / AV_TIME_BASE : 0;
  // Sends the fraction as fixed point, 0.5 as 32768. Without a callback it answers noErr; any
  // other answer stops the export.
  auto progress = [&](int16_t message, double fraction) -> OSErr {
    if (!ci->progress) return noErr;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return ci->progress(movie, message, 0, Fixed(std::lround(fraction * 65536)), ci->progressRef);
  };
  OSErr result = progress(movieProgressOpen, 0);
  int lastPercent = -1;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool ok = true;
  // Writes out every frame the decoder has ready, until it wants more input or has ended, or a
  // write fails and clears ok.
  auto drain = [&](int k) {
    AVStream* stream = input->streams[decoders[k].index];
    while (ok && avcodec_receive_frame(decoders[k].codec, frame) >= 0) {
      if (k == 0) {
        const int64_t pts = frame->best_effort_timestamp;
        const double seconds = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream->time_base) - start;
        ok = writer.WriteVideo(frame, seconds);
      } else {
        ok = writer.WriteAudio(frame);
      }
      av_frame_unref(frame);
    }
  };
  while (ok && result == noErr && av_read_frame(input, packet) >= 0) {
    for (int k = 0; k < 2; ++k) {
      if (!decoders[k].codec || packet->stream_index != decoders[k].index) continue;
      if (copy[k]) {
        AVPacket* taken = av_packet_clone(packet);  // the muxer keeps what it is given
        ok = taken && writer.CopyPacket(taken, k == 0);
        av_packet_free(&taken);
      } else if (avcodec_send_packet(decoders[k].codec, packet) >= 0) {
        drain(k);
      }
      if (duration > 0 && packet->pts != AV_NOPTS_VALUE) {
        const double at = packet->pts * av_q2d(input->streams[packet->stream_index]->time_base) - start;
        const int percent = int(at / duration * 100);
        // The callback runs only when the whole percentage changes, not for every packet.
        if (percent != lastPercent) {
          lastPercent = percent;
          result = progress(movieProgressUpdatePercent, at / duration);
        }
      }
    }
    av_packet_unref(packet);
  }
  for (int k = 0; k < 2 && ok && result == noErr; ++k) {
    if (!decoders[k].codec || copy[k]) continue;
    // The null packet makes the decoder give up the frames it still holds back; without it the end
    // of the stream would be lost. Copied streams never fed their decoder and are skipped.
    avcodec_send_packet(decoders[k].codec, nullptr);
    drain(k);
  }
  if (result == noErr && ok) result = progress(movieProgressUpdatePercent, 1.0);
  av_packet_free(&packet);
  av_frame_free(&frame);
  release();
  if (result != noErr || !ok) {
    writer.Abort();
    progress(movieProgressClose, 1.0);
    // Whatever error the progress callback returned, the caller gets userCanceledErr, and this
    // goes before a codec failure.
    return result != noErr ? userCanceledErr : codecErr;
  }
  const bool written = writer.Finish();
  progress(movieProgressClose, 1.0);
  return written ? noErr : ioErr;
}
