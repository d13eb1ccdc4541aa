// The writer behind every exporter: FFmpeg's encoders and muxers into an
// atomically replaced file.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/codecs/ffmpeg/PictureRows.h"
#include "platform/codecs/ffmpeg/RateControl.h"
#include "platform/codecs/ffmpeg/Threads.h"
#include "platform/quicktime/internal.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace quicktime {

// The packets of one encoder call (a picture, a sound frame, the last
// packets of an encoder, a packet taken over), muxed in the order the calls
// were made: the sound worker's packets and the pictures' take their places
// in that order whichever thread finishes first, so the file is the one a
// single thread writes.
struct MuxBatch {
  std::vector<AVPacket*> packets;
  bool done = false;
};

// A sound frame handed to the worker (null: the encoder's last packets).
struct SoundJob {
  AVFrame* frame;
  MuxBatch* batch;
};

struct MediaWriter::State {
  MuxFile out;
  AVFormatContext* format = nullptr;
  bool headerWritten = false;
  std::atomic<bool> failed{false};
  bool soundThread = true;

  AVCodecContext* video = nullptr;
  AVStream* videoStream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  int64_t lastPts = INT64_MIN;
  double frameRate = 25;

  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  SwrContext* resampler = nullptr;
  int swrFormat = -1, swrRate = 0, swrChannels = 0;
  AVAudioFifo* fifo = nullptr;
  int frameSize = 1024;
  int64_t audioPts = 0;
  AVRational videoCopyBase{0, 1}, audioCopyBase{0, 1};  // of the streams taken over

  // Guards the batches, the muxer and the worker's queue. The deque keeps
  // the batches where they are while others are added or taken off its ends.
  std::mutex lock;
  std::deque<MuxBatch> batches;
  // The sound worker: the frames it has yet to encode, at most kSoundLead,
  // so that the caller's pictures wait behind few sound frames.
  static constexpr size_t kSoundLead = 16;
  std::thread worker;
  std::condition_variable wake;  // a frame handed over, taken, or the worker told to end
  std::deque<SoundJob> jobs;
  enum class EWorker { kRun, kDrain, kQuit } workerState = EWorker::kRun;

  ~State() {
    for (SoundJob& job : jobs) av_frame_free(&job.frame);
    for (MuxBatch& batch : batches)
      for (AVPacket*& packet : batch.packets) av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    swr_free(&resampler);
    if (fifo) av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    if (format) avformat_free_context(format);
  }
};

namespace {

void SoundWorker(MediaWriter::State& s);

// The frame size the device takes: the source's, made smaller (aspect kept)
// when it is larger than the device shows, and even for 4:2:0 pictures.
void FitSize(const ExporterKind& kind, int* width, int* height) {
  if (kind.maxWidth && (*width > kind.maxWidth || *height > kind.maxHeight)) {
    const double scale = std::min(double(kind.maxWidth) / *width, double(kind.maxHeight) / *height);
    *width = int(*width * scale);
    *height = int(*height * scale);
  }
  *width = std::max(2, *width & ~1);
  *height = std::max(2, *height & ~1);
}

// The encoders behind the compression types and sound formats an export may
// name, with the picture form each takes (AV_PIX_FMT_NONE: the encoder's
// first); DV types fix the frame size and rate. A type whose pictures a
// container keeps in another form has the encoder of that form too: a
// bitmap in AVI is a plain device-independent bitmap, uncompressed rows.
struct NamedVideo {
  OSType type;
  const char* encoder;
  AVPixelFormat format;
  int width = 0, height = 0;
  AVRational rate = {0, 1};
  const char* otherwise = nullptr;  // where the container does not store `encoder`'s pictures
};
const NamedVideo kNamedVideo[] = {
    {QtFourCC("mp4v"), "mpeg4", AV_PIX_FMT_YUV420P},
    {QtFourCC("avc1"), "libx264", AV_PIX_FMT_YUV420P},
    {QtFourCC("h263"), "h263", AV_PIX_FMT_YUV420P},
    {QtFourCC("h261"), "h261", AV_PIX_FMT_YUV420P},
    {QtFourCC("jpeg"), "mjpeg", AV_PIX_FMT_YUVJ420P},
    {QtFourCC("mjpa"), "mjpeg", AV_PIX_FMT_YUVJ420P},
    {QtFourCC("mjpb"), "mjpeg", AV_PIX_FMT_YUVJ420P},
    {QtFourCC("mjp2"), "jpeg2000", AV_PIX_FMT_YUV420P},
    {QtFourCC("png "), "png", AV_PIX_FMT_RGB24},
    {QtFourCC("cvid"), "cinepak", AV_PIX_FMT_NONE},
    {QtFourCC("rpza"), "rpza", AV_PIX_FMT_NONE},
    {QtFourCC("rle "), "qtrle", AV_PIX_FMT_RGB24},
    {QtFourCC("SVQ1"), "svq1", AV_PIX_FMT_NONE},
    {QtFourCC("raw "), "rawvideo", AV_PIX_FMT_BGR24},
    {QtFourCC("WRLE"), "bmp", AV_PIX_FMT_BGR24, 0, 0, {0, 1}, "rawvideo"},
    {QtFourCC("tga "), "targa", AV_PIX_FMT_BGR24},
    {QtFourCC("tiff"), "tiff", AV_PIX_FMT_RGB24},
    {QtFourCC("dvcp"), "dvvideo", AV_PIX_FMT_YUV420P, 720, 576, {25, 1}},
    {QtFourCC("dvpp"), "dvvideo", AV_PIX_FMT_YUV411P, 720, 576, {25, 1}},
    {QtFourCC("dvc "), "dvvideo", AV_PIX_FMT_YUV411P, 720, 480, {30000, 1001}},
};
struct NamedSound {
  OSType format;
  const char* encoder;
};
const NamedSound kNamedSound[] = {
    {QtFourCC("twos"), "pcm_s16be"},    {QtFourCC("sowt"), "pcm_s16le"}, {QtFourCC("NONE"), "pcm_s16le"},
    {QtFourCC("lpcm"), "pcm_s16le"},    {QtFourCC("dvca"), "pcm_s16le"}, {QtFourCC("raw "), "pcm_u8"},
    {QtFourCC("ima4"), "adpcm_ima_qt"}, {QtFourCC("alaw"), "pcm_alaw"},  {QtFourCC("ulaw"), "pcm_mulaw"},
    {QtFourCC("mp4a"), "aac"},          {QtFourCC("alac"), "alac"},
};

const NamedVideo* FindNamedVideo(OSType type) {
  for (const NamedVideo& v : kNamedVideo)
    if (v.type == type) return &v;
  return nullptr;
}

const char* NamedSoundEncoder(OSType format) {
  for (const NamedSound& n : kNamedSound)
    if (n.format == format) return n.encoder;
  return nullptr;
}

// An encoder the muxer takes (a codec FFmpeg does not list for it is
// refused; one it knows nothing about is tried).
const AVCodec* Encoder(const AVFormatContext* format, const char* name) {
  const AVCodec* codec = name ? avcodec_find_encoder_by_name(name) : nullptr;
  if (!codec || avformat_query_codec(format->oformat, codec->id, FF_COMPLIANCE_NORMAL) == 0) return nullptr;
  return codec;
}

}  // namespace

ExporterKind KindOfSettings(const ExporterKind& kind, const QtExportSettingsValues& settings) {
  ExporterKind made = kind;
  if (kind.subtype == QtFourCC("3gpp") && settings.fileType == QtFourCC("3g2a")) made.muxer = "3g2";
  return made;
}

MediaWriter::MediaWriter(ESoundEncoding sound) : m(std::make_unique<State>()) {
  m->soundThread = sound == ESoundEncoding::kOwnThread;
}
MediaWriter::~MediaWriter() { Abort(); }

bool MediaWriter::HasVideo() const { return m->video != nullptr; }
bool MediaWriter::HasAudio() const { return m->audio != nullptr; }

bool MediaWriter::Open(const std::string& path, const ExporterKind& kind, const VideoSpec* video,
                       const AudioSpec* audio) {
  State& s = *m;
  if (!kind.videoCodec) video = nullptr;
  if (!video && !audio) return false;
  if (avformat_alloc_output_context2(&s.format, nullptr, kind.muxer, nullptr) < 0) return false;
  if (!s.out.Open(path)) return false;
  s.format->pb = s.out.io;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  const bool globalHeader = (s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  auto takeOver = [&s](const AVCodecParameters* from, AVRational timeBase, AVStream** stream) {
    *stream = avformat_new_stream(s.format, nullptr);
    if (!*stream || avcodec_parameters_copy((*stream)->codecpar, from) < 0) return false;
    (*stream)->codecpar->codec_tag = 0;
    (*stream)->time_base = timeBase;
    return true;
  };
  if (video && video->copy) {
    s.videoCopyBase = video->copyTimeBase;
    if (!takeOver(video->copy, video->copyTimeBase, &s.videoStream)) return false;
    video = nullptr;
  }
  if (audio && audio->copy) {
    s.audioCopyBase = audio->copyTimeBase;
    if (!takeOver(audio->copy, audio->copyTimeBase, &s.audioStream)) return false;
    audio = nullptr;
  }

  if (video) {
    const NamedVideo* named = video->codec ? FindNamedVideo(video->codec) : nullptr;
    if (video->codec && !named) return false;
    const AVCodec* codec = Encoder(s.format, named ? named->encoder : kind.videoCodec);
    if (!codec && named && named->otherwise) codec = Encoder(s.format, named->otherwise);
    if (!codec || !(s.video = avcodec_alloc_context3(codec))) return false;
    int width = video->width, height = video->height;
    AVRational rate = av_d2q(video->frameRate > 0 ? video->frameRate : 25, 60000);
    if (named && named->width) {
      width = named->width;
      height = named->height;
      rate = named->rate;
      s.video->pix_fmt = named->format;
    } else if (kind.subtype == QtFourCC("dvc!") && !named) {
      const bool pal = std::fabs(video->frameRate - 25) < 1 || video->frameRate <= 0;
      width = 720;
      height = pal ? 576 : 480;
      rate = pal ? AVRational{25, 1} : AVRational{30000, 1001};
      s.video->pix_fmt = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    } else {
      FitSize(kind, &width, &height);
      s.video->pix_fmt = named && named->format != AV_PIX_FMT_NONE ? named->format
                         : named && codec->pix_fmts                ? codec->pix_fmts[0]
                                                                   : AV_PIX_FMT_YUV420P;
      codecs::CapVideoBitRate(s.video, video->bitRate > 0 ? video->bitRate : kind.defaultVideoBitRate);
      if (video->keyFrameRate > 0) s.video->gop_size = video->keyFrameRate;
    }
    s.frameRate = av_q2d(rate);
    s.video->width = width;
    s.video->height = height;
    s.video->sample_aspect_ratio = {1, 1};
    s.video->time_base = av_inv_q(rate);
    s.video->framerate = rate;
    if (globalHeader) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (kind.profile && codec->id == AV_CODEC_ID_H264) av_opt_set(s.video->priv_data, "profile", kind.profile, 0);
    codecs::UseCodecThreads(s.video, codec);
    if (avcodec_open2(s.video, codec, nullptr) < 0) return false;
    s.videoStream = avformat_new_stream(s.format, nullptr);
    if (!s.videoStream) return false;
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = rate;
    s.picture = av_frame_alloc();
    if (!s.picture || !codecs::EncoderPicture(s.video, s.picture)) return false;
  }

  if (audio) {
    const char* name = audio->codec ? NamedSoundEncoder(audio->codec) : kind.audioCodec;
    const AVCodec* codec = Encoder(s.format, name);
    if (!codec || !(s.audio = avcodec_alloc_context3(codec))) return false;
    const int channels = kind.subtype == QtFourCC("dvc!") ? 2 : std::clamp(audio->channels, 1, 8);
    av_channel_layout_default(&s.audio->ch_layout, channels);
    s.audio->sample_rate = kind.fixedSampleRate ? kind.fixedSampleRate : audio->sampleRate;
    s.audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    codecs::CapAudioBitRate(s.audio, audio->bitRate > 0 ? audio->bitRate : kind.defaultAudioBitRate);
    s.audio->time_base = {1, s.audio->sample_rate};
    if (globalHeader) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.audio, codec, nullptr) < 0) return false;
    s.audioStream = avformat_new_stream(s.format, nullptr);
    if (!s.audioStream) return false;
    avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
    s.audioStream->time_base = s.audio->time_base;
    s.frameSize = s.audio->frame_size > 0 ? s.audio->frame_size : 1024;
    s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, channels, s.frameSize * 4);
    if (!s.fifo) return false;
  }

  if (avformat_write_header(s.format, nullptr) < 0) return false;
  s.headerWritten = true;
  // The sound encoder beside the pictures' on a thread of its own; without
  // one it runs on the caller's.
  if (s.audio && s.videoStream && s.soundThread) {
    try {
      s.worker = std::thread(SoundWorker, std::ref(s));
    } catch (const std::system_error&) {
      // No thread to be had: the caller's encodes the sound too.
    }
  }
  return true;
}

namespace {

using State = MediaWriter::State;

// Muxes the batches that are done, oldest first, up to the first one still
// being encoded; after a failure they are only let go. Under the lock.
void MuxDone(State& s) {
  while (!s.batches.empty() && s.batches.front().done) {
    for (AVPacket*& packet : s.batches.front().packets) {
      if (!s.failed && av_interleaved_write_frame(s.format, packet) < 0) s.failed = true;
      av_packet_free(&packet);
    }
    s.batches.pop_front();
  }
}

// A batch finished on the calling thread takes its place and is muxed with
// those before it; false once the write has failed.
bool Deliver(State& s, MuxBatch&& batch, bool ok) {
  batch.done = true;
  std::lock_guard hold(s.lock);
  s.batches.push_back(std::move(batch));
  if (!ok) s.failed = true;
  MuxDone(s);
  return !s.failed;
}

// Sends a frame (null: the end) and takes the packets it gives, in the
// stream's time base.
bool EncodeInto(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::vector<AVPacket*>* packets) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return false;
    const int result = avcodec_receive_packet(codec, packet);
    if (result < 0) {
      av_packet_free(&packet);
      return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
    }
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    packets->push_back(packet);
  }
}

bool Encode(State& s, AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  MuxBatch batch;
  const bool ok = EncodeInto(codec, stream, frame, &batch.packets);
  return Deliver(s, std::move(batch), ok);
}

bool EncodeSound(State& s, const AVFrame* frame, std::vector<AVPacket*>* packets) {
  if (frame && win32::TakeFault(win32::EFault::kDecoderDecode)) return false;
  return EncodeInto(s.audio, s.audioStream, frame, packets);
}

// The worker: encodes the frames handed over, in order, and muxes what is
// done; on kDrain it ends once none is left, on kQuit at once.
void SoundWorker(State& s) {
  std::unique_lock hold(s.lock);
  for (;;) {
    s.wake.wait(hold, [&s] { return !s.jobs.empty() || s.workerState != State::EWorker::kRun; });
    if (s.workerState == State::EWorker::kQuit || s.jobs.empty()) return;
    SoundJob job = s.jobs.front();
    s.jobs.pop_front();
    hold.unlock();
    std::vector<AVPacket*> packets;
    const bool ok = !s.failed && EncodeSound(s, job.frame, &packets);
    av_frame_free(&job.frame);
    hold.lock();
    job.batch->packets = std::move(packets);
    job.batch->done = true;
    if (!ok) s.failed = true;
    MuxDone(s);
    s.wake.notify_all();
  }
}

void StopWorker(State& s, State::EWorker how) {
  if (!s.worker.joinable()) return;
  {
    std::lock_guard hold(s.lock);
    s.workerState = how;
  }
  s.wake.notify_all();
  s.worker.join();
}

// A sound frame (null: the encoder's last packets) to the encoder: to the
// worker when there is one (waiting while kSoundLead frames are ahead of
// it), else encoded here. Takes the frame.
bool EncodeSoundFrame(State& s, AVFrame* frame) {
  if (!s.worker.joinable()) {
    MuxBatch batch;
    const bool ok = EncodeSound(s, frame, &batch.packets);
    av_frame_free(&frame);
    return Deliver(s, std::move(batch), ok);
  }
  std::unique_lock hold(s.lock);
  // The frame being encoded has left the queue: kSoundLead more may wait.
  s.wake.wait(hold, [&s] { return s.jobs.size() < State::kSoundLead || s.failed; });
  if (s.failed) {
    av_frame_free(&frame);
    return false;
  }
  s.batches.emplace_back();
  s.jobs.push_back({frame, &s.batches.back()});
  s.wake.notify_all();
  return true;
}

// Moves whole encoder frames from the FIFO to the encoder (and, at the end,
// the rest: a short last frame where the encoder takes one, else padded).
bool EncodeFifo(State& s, bool last) {
  AVCodecContext* a = s.audio;
  while (av_audio_fifo_size(s.fifo) >= s.frameSize || (last && av_audio_fifo_size(s.fifo) > 0)) {
    const int available = std::min(av_audio_fifo_size(s.fifo), s.frameSize);
    const bool small = (a->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) || a->frame_size == 0;
    AVFrame* frame = av_frame_alloc();
    if (!frame) return false;
    frame->nb_samples = small ? available : s.frameSize;
    frame->format = a->sample_fmt;
    frame->sample_rate = a->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &a->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) {
      av_frame_free(&frame);
      return false;
    }
    av_samples_set_silence(frame->data, 0, frame->nb_samples, a->ch_layout.nb_channels, a->sample_fmt);
    av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(frame->data), available);
    frame->pts = s.audioPts;
    s.audioPts += frame->nb_samples;
    if (!EncodeSoundFrame(s, frame)) return false;
  }
  return true;
}

}  // namespace

bool MediaWriter::WriteVideo(const AVFrame* frame, double seconds) {
  State& s = *m;
  if (!s.video || s.failed) return false;
  if (!codecs::FreshPicture(s.picture, s.video)) return s.failed = true, false;
  if (!codecs::BgrRowsToYuv(frame->data[0], frame->linesize[0], frame->format, frame->width, frame->height,
                            s.picture)) {
    // Pictures of the encoder's size are only converted: no filter to run.
    const int filter = frame->width == s.video->width && frame->height == s.video->height ? SWS_POINT : SWS_BILINEAR;
    s.scaler = sws_getCachedContext(s.scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                    s.video->width, s.video->height, s.video->pix_fmt, filter, nullptr, nullptr,
                                    nullptr);
    if (!s.scaler) return s.failed = true, false;
    sws_scale(s.scaler, frame->data, frame->linesize, 0, frame->height, s.picture->data, s.picture->linesize);
  }
  int64_t pts = std::llround(std::max(0.0, seconds) * s.frameRate);
  if (pts <= s.lastPts) pts = s.lastPts + 1;
  s.lastPts = pts;
  s.picture->pts = pts;
  if (!Encode(s, s.video, s.videoStream, s.picture)) return s.failed = true, false;
  return true;
}

bool MediaWriter::WriteAudio(const AVFrame* frame) {
  State& s = *m;
  if (!s.audio || s.failed) return false;
  if (!s.resampler || frame->format != s.swrFormat || frame->sample_rate != s.swrRate ||
      frame->ch_layout.nb_channels != s.swrChannels) {
    swr_free(&s.resampler);
    AVChannelLayout in;
    av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    if (swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt, s.audio->sample_rate, &in,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
        swr_init(s.resampler) < 0)
      return s.failed = true, false;
    s.swrFormat = frame->format;
    s.swrRate = frame->sample_rate;
    s.swrChannels = frame->ch_layout.nb_channels;
  }
  const int room = swr_get_out_samples(s.resampler, frame->nb_samples);
  uint8_t** out = nullptr;
  if (av_samples_alloc_array_and_samples(&out, nullptr, s.audio->ch_layout.nb_channels, std::max(room, 1),
                                         s.audio->sample_fmt, 0) < 0)
    return s.failed = true, false;
  const int got =
      swr_convert(s.resampler, out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out), got);
  av_freep(&out[0]);
  av_freep(&out);
  if (got < 0 || !EncodeFifo(s, false)) return s.failed = true, false;
  return true;
}

bool MediaWriter::CopyPacket(AVPacket* packet, bool video) {
  State& s = *m;
  AVStream* stream = video ? s.videoStream : s.audioStream;
  if (!stream || (video ? s.video : s.audio) || s.failed) return false;
  const AVRational from = video ? s.videoCopyBase : s.audioCopyBase;
  av_packet_rescale_ts(packet, from, stream->time_base);
  packet->stream_index = stream->index;
  packet->pos = -1;
  MuxBatch batch;
  AVPacket* taken = av_packet_alloc();  // the muxer keeps what it is given
  if (taken) {
    av_packet_move_ref(taken, packet);
    batch.packets.push_back(taken);
  }
  return Deliver(s, std::move(batch), taken != nullptr);
}

bool MediaWriter::CanCopy(const ExporterKind& kind, const AVCodecParameters& stream, bool video) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(video ? kind.videoCodec : kind.audioCodec);
  if (!encoder || encoder->id != stream.codec_id) return false;
  if (!video) return !kind.fixedSampleRate || stream.sample_rate == kind.fixedSampleRate;
  if (kind.subtype == QtFourCC("dvc!")) return false;  // DV has its own sizes and rates
  int width = stream.width, height = stream.height;
  FitSize(kind, &width, &height);
  if (width != stream.width || height != stream.height) return false;
  // A device's H.264 profile, or one it plays too (baseline within main).
  if (stream.codec_id == AV_CODEC_ID_H264 && kind.profile) {
    const bool baseline = stream.profile == FF_PROFILE_H264_BASELINE || stream.profile == FF_PROFILE_H264_CONSTRAINED_BASELINE;
    if (std::string(kind.profile) == "baseline") return baseline;
    return baseline || stream.profile == FF_PROFILE_H264_MAIN;
  }
  return true;
}

bool MediaWriter::Finish() {
  State& s = *m;
  if (!s.headerWritten || s.failed) {
    Abort();
    return false;
  }
  bool ok = true;
  if (s.audio) {
    if (s.resampler) {
      uint8_t** out = nullptr;
      const int room = std::max(1, swr_get_out_samples(s.resampler, 0));
      if (av_samples_alloc_array_and_samples(&out, nullptr, s.audio->ch_layout.nb_channels, room, s.audio->sample_fmt,
                                             0) >= 0) {
        const int got = swr_convert(s.resampler, out, room, nullptr, 0);
        if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out), got);
        av_freep(&out[0]);
        av_freep(&out);
      }
    }
    ok = EncodeFifo(s, true) && EncodeSoundFrame(s, nullptr);
    StopWorker(s, State::EWorker::kDrain);
    ok = ok && !s.failed;
  }
  if (ok && s.video) ok = Encode(s, s.video, s.videoStream, nullptr);
  if (ok) ok = av_write_trailer(s.format) >= 0;
  s.headerWritten = false;
  if (ok) ok = s.out.Commit();
  if (!ok) s.out.file.Abandon();
  return ok;
}

void MediaWriter::Abort() {
  if (!m) return;
  m->failed = true;  // nothing more is taken
  StopWorker(*m, State::EWorker::kQuit);
  m->headerWritten = false;
  m->out.file.Abandon();
}

}  // namespace quicktime
