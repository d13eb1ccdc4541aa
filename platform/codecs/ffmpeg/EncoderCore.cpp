/*
 * Encodes uncompressed samples and passes each packet to the caller's sink. Open reads the input
 * type, lets Configure fill in the codec context and builds a scaler for pictures or a resampler
 * and FIFO for sound. Feed leads to FeedPicture or FeedSound, and both end in Encode, which sends
 * a frame and empties the encoder. Drain comes last: after it, or after a fault, feeding gives
 * S_FALSE until the core is opened again. Time stamps count encoder ticks from m_base, the first
 * sample's time, and Times turns them back into 100 ns units.
 */
#include "platform/codecs/ffmpeg/EncoderCore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/PictureRows.h"
#include "platform/codecs/ffmpeg/RateControl.h"
#include "platform/codecs/ffmpeg/Threads.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace codecs {

namespace {

constexpr AVRational kUnits{1, 10000000};

// Walks a list closed by `end`, as FFmpeg's capability lists are; a null list contains nothing.
template <class T>
bool Lists(const T* list, T value, T end) {
  for (; list && *list != end; ++list)
    if (*list == value) return true;
  return false;
}

// Checks the length of the format block before the cast, so a block too short for its header gives
// null like an unknown format type.
const BITMAPINFOHEADER* BitmapOf(const AM_MEDIA_TYPE& type) {
  if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
  if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
  return nullptr;
}

// Frees the parameters on every return path. `par` is null when the allocation failed, so users
// test it first.
struct Parameters {
  Parameters() : par(avcodec_parameters_alloc()) {}
  ~Parameters() { avcodec_parameters_free(&par); }
  AVCodecParameters* par;
};

}  // namespace

CEncoderCore::~CEncoderCore() { Close(); }

// Accepts only what the converters are set up for. A format below zero is AV_PIX_FMT_NONE, a
// picture layout that was not recognised.
bool CEncoderCore::RawParameters(const AM_MEDIA_TYPE& type, bool video, AVCodecParameters* par) {
  if (!ParametersFromMediaType(type, par)) return false;
  if (video)
    return par->codec_type == AVMEDIA_TYPE_VIDEO && par->codec_id == AV_CODEC_ID_RAWVIDEO && par->format >= 0 &&
           par->width > 0 && par->height > 0 && par->width <= 16384 && par->height <= 16384;
  return par->codec_type == AVMEDIA_TYPE_AUDIO && PcmLayout(par->codec_id) != AV_SAMPLE_FMT_NONE &&
         par->sample_rate > 0 && par->ch_layout.nb_channels > 0 && par->ch_layout.nb_channels <= 8;
}

// Returns a context that is not yet opened and belongs to the caller, or null when it cannot be
// allocated. A value in the settings wins over the input's, and the codec's first choice or a
// fixed default comes after that.
AVCodecContext* CEncoderCore::Configure(const AVCodec* codec, const AVCodecParameters& par, AVRational rate,
                                        const EncoderSettings& s) {
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return nullptr;
  UseCodecThreads(ctx, codec);
  if (s.globalHeader) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (codec->type == AVMEDIA_TYPE_VIDEO) {
    AVRational step{0, 1};
    if (s.frameRateNum > 0 && s.frameRateDen > 0) {
      // The step is the time of one picture, the inverse of the rate: 30000/1001 pictures a second
      // become 1001/30000.
      step = {s.frameRateDen, s.frameRateNum};
    } else if (rate.num > 0 && rate.den > 0) {
      step = av_inv_q(rate);
    }
    if (step.num <= 0 || step.den <= 0) step = {1, 25};
    // An encoder of a fixed set of rates (MPEG-1/2) takes the nearest of them.
    if (codec->supported_framerates) {
      // The search works on rates, so the step is inverted before and after. With 24, 25 and 30 on
      // the list, a wanted 26 gives 25 and a step of 1/25.
      const AVRational want = av_inv_q(step);
      const AVRational* rates = codec->supported_framerates;
      step = av_inv_q(rates[av_find_nearest_q_idx(want, rates)]);
    }
    ctx->width = s.width > 0 ? s.width : par.width;
    ctx->height = s.height > 0 ? s.height : par.height;
    ctx->pix_fmt = s.pixelFormat >= 0 ? static_cast<AVPixelFormat>(s.pixelFormat)
                   : codec->pix_fmts ? codec->pix_fmts[0]
                                     : AV_PIX_FMT_YUV420P;
    // One tick is one picture, which is why FeedPicture can count m_pts up by one.
    ctx->time_base = step;
    ctx->framerate = av_inv_q(step);
    if (s.squarePixels) ctx->sample_aspect_ratio = {1, 1};
    if (s.keyFrameRate > 0) ctx->gop_size = static_cast<int>(std::min<long>(s.keyFrameRate, 600));
    if (s.quality >= 0) {
      ctx->flags |= AV_CODEC_FLAG_QSCALE;
      // Maps quality 0 to 1 onto quantisers 31 down to 2, where lower is finer: 0.5 gives 31 -
      // 14.5 = 16.5. FFmpeg wants it in lambda units, hence the factor.
      ctx->global_quality = static_cast<int>(FF_QP2LAMBDA * (31 - std::min(s.quality, 1.0) * 29));
    }
    if (s.bitRate > 0) CapVideoBitRate(ctx, s.bitRate);
  } else {
    int rate = s.sampleRate > 0 ? s.sampleRate : par.sample_rate;
    if (codec->supported_samplerates && !Lists(codec->supported_samplerates, rate, 0)) {
      // Takes the nearest rate of the zero-terminated list, the earlier one on a tie. From 44100,
      // 48000 and 32000, a wanted 22050 gives 32000.
      int best = codec->supported_samplerates[0];
      for (const int* r = codec->supported_samplerates; *r; ++r)
        if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
      rate = best;
    }
    ctx->sample_rate = rate;
    // One tick is one sample, so sound time stamps are plain sample counts.
    ctx->time_base = {1, rate};
    av_channel_layout_default(&ctx->ch_layout, s.channels > 0 ? s.channels : par.ch_layout.nb_channels);
    ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (s.bitRate > 0) CapAudioBitRate(ctx, s.bitRate);
    // FFmpeg refuses to open encoders it marks as experimental unless this is set.
    ctx->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
  }
  return ctx;
}

// Does a complete open on a temporary core, so the answer includes whether the codec itself
// accepts the settings; the destructor releases everything.
HRESULT CEncoderCore::Check(const AVCodec* codec, const AM_MEDIA_TYPE& in, const EncoderSettings& settings) {
  CEncoderCore probe;
  return probe.Open(codec, in, settings);
}

HRESULT CEncoderCore::Open(const AVCodec* codec, const AM_MEDIA_TYPE& in, const EncoderSettings& settings) {
  Close();
  if (!codec || (codec->type != AVMEDIA_TYPE_VIDEO && codec->type != AVMEDIA_TYPE_AUDIO))
    return VFW_E_TYPE_NOT_ACCEPTED;
  av_log_set_level(AV_LOG_QUIET);
  Parameters src;
  if (!src.par) return E_OUTOFMEMORY;
  m_video = codec->type == AVMEDIA_TYPE_VIDEO;
  if (!RawParameters(in, m_video, src.par)) return VFW_E_TYPE_NOT_ACCEPTED;
  AVRational rate{0, 1};
  const REFERENCE_TIME frame = m_video ? FrameTimeOf(in) : 0;
  // Turns the frame time into a rate with both terms at most 65535: 400000 gives 25/1, and 333333
  // gives 30/1.
  if (frame > 0) av_reduce(&rate.num, &rate.den, 10000000, frame, 65535);
  m_ctx = Configure(codec, *src.par, rate, settings);
  if (!m_ctx) return E_OUTOFMEMORY;
  AVDictionary* options = nullptr;
  if (!settings.options.empty() && av_dict_parse_string(&options, settings.options.c_str(), "=", ":", 0) < 0) {
    av_dict_free(&options);
    avcodec_free_context(&m_ctx);
    return E_INVALIDARG;
  }
  // Options the codec does not know stay behind in the dictionary and are freed with it, so they
  // do not make the open fail.
  const int opened = avcodec_open2(m_ctx, codec, &options);
  av_dict_free(&options);
  if (opened < 0) {
    avcodec_free_context(&m_ctx);
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  m_codec = codec;
  if (m_video) {
    m_srcFormat = src.par->format;
    m_srcWidth = src.par->width;
    m_srcHeight = src.par->height;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(m_srcFormat));
    const BITMAPINFOHEADER* bmi = BitmapOf(in);
    const bool rgb = d && (d->flags & AV_PIX_FMT_FLAG_RGB);
    // In a bitmap header a positive height means the bottom row comes first; this is applied to
    // RGB only.
    m_srcFlipped = rgb && bmi && bmi->biHeight > 0;
    // Bitmap rows are padded to four bytes: 5 pixels of 24 bits are 15 bytes, stored as 16. Zero
    // marks layouts whose strides come from FFmpeg unpadded.
    m_srcStride = rgb ? ((m_srcWidth * av_get_bits_per_pixel(d) + 31) / 32) * 4 : 0;
    m_sws = sws_getContext(m_srcWidth, m_srcHeight, static_cast<AVPixelFormat>(m_srcFormat), m_ctx->width,
                           m_ctx->height, m_ctx->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_outBuffer = static_cast<long>(std::min<int64_t>(int64_t(m_ctx->width) * m_ctx->height * 4 + (1 << 16), 1 << 30));
  } else {
    // For sound this field holds a sample format, for pictures a pixel format; the casts elsewhere
    // depend on m_video.
    m_srcFormat = PcmLayout(src.par->codec_id);
    m_srcRate = src.par->sample_rate;
    m_srcChannels = src.par->ch_layout.nb_channels;
    AVChannelLayout from;
    av_channel_layout_default(&from, m_srcChannels);
    if (swr_alloc_set_opts2(&m_swr, &m_ctx->ch_layout, m_ctx->sample_fmt, m_ctx->sample_rate, &from,
                            static_cast<AVSampleFormat>(m_srcFormat), m_srcRate, 0, nullptr) < 0 ||
        swr_init(m_swr) < 0)
      swr_free(&m_swr);
    av_channel_layout_uninit(&from);
    // The size is only a start, as the FIFO grows when more is written.
    m_fifo = av_audio_fifo_alloc(m_ctx->sample_fmt, m_ctx->ch_layout.nb_channels, 1 << 14);
    m_outBuffer = 1 << 18;
  }
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  // Each kind of stream needs its own converter, so one test covers whatever failed above and
  // Close takes down the rest.
  if ((m_video ? !m_sws : (!m_swr || !m_fifo)) || !m_frame || !m_packet) {
    Close();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Resets the clock and the state flags too, so the next Open starts counting from zero with no
// fault.
void CEncoderCore::Close() {
  avcodec_free_context(&m_ctx);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
  sws_freeContext(m_sws);
  m_sws = nullptr;
  swr_free(&m_swr);
  if (m_fifo) av_audio_fifo_free(m_fifo);
  m_fifo = nullptr;
  m_codec = nullptr;
  m_pts = 0;
  m_base = 0;
  m_started = false;
  m_drained = false;
  m_fault = S_OK;
}

// Reads the opened context, since an encoder settles its final parameters and header data while
// opening.
HRESULT CEncoderCore::OutputType(CMediaType* type) const {
  if (!type) return E_POINTER;
  if (!m_ctx) return E_UNEXPECTED;
  Parameters par;
  if (!par.par || avcodec_parameters_from_context(par.par, m_ctx) < 0) return E_OUTOFMEMORY;
  AM_MEDIA_TYPE mt{};
  const HRESULT hr = MediaTypeFromParameters(*par.par, m_video ? m_ctx->framerate : AVRational{0, 1}, &mt);
  if (FAILED(hr)) return hr;
  type->Set(mt);
  FreeMediaType(mt);
  return S_OK;
}

HRESULT CEncoderCore::Abort(HRESULT why) {
  m_fault = why;
  return E_FAIL;
}

// Only the first call counts, so Feed must pass the real time before FeedSound makes its own call
// with zero.
void CEncoderCore::Start(REFERENCE_TIME time) {
  if (m_started) return;
  m_base = time;
  m_started = true;
}

// Falls back on dts when there is no pts. With m_base 5000000 and 25 pictures a second, pts 3
// without a duration gives 6200000 to 6600000; sound without a duration stops where it starts.
bool CEncoderCore::Times(const AVPacket& packet, REFERENCE_TIME* start, REFERENCE_TIME* stop) const {
  const int64_t pts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  if (pts == AV_NOPTS_VALUE || !m_ctx) return false;
  const int64_t length = packet.duration > 0 ? packet.duration : (m_video ? 1 : 0);
  *start = m_base + av_rescale_q(pts, m_ctx->time_base, kUnits);
  *stop = std::max(*start, m_base + av_rescale_q(pts + length, m_ctx->time_base, kUnits));
  return true;
}

HRESULT CEncoderCore::Feed(IMediaSample* sample, const Sink& sink) {
  if (!sample) return E_POINTER;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return E_POINTER;
  const long length = sample->GetActualDataLength();
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  if (!m_video) {
    // Sound uses the time of the first sample alone. Later positions come from counting samples,
    // so gaps between input times are not reproduced.
    Start(timed ? start : 0);
    return FeedSound(data, length, sink);
  }
  return FeedPicture(data, length, timed, start, sink);
}

HRESULT CEncoderCore::FeedPicture(const BYTE* data, long length, bool timed, REFERENCE_TIME start,
                                  const Sink& sink) {
  if (FAILED(m_fault) || m_drained) return S_FALSE;
  if (!m_ctx || !m_video) return E_UNEXPECTED;
  Start(timed ? start : 0);
  const AVPixelFormat from = static_cast<AVPixelFormat>(m_srcFormat);
  uint8_t* planes[4] = {};
  int strides[4] = {};
  // Only works out pointers and strides into the caller's bytes; nothing is copied.
  const int need =
      av_image_fill_arrays(planes, strides, const_cast<BYTE*>(data), from, m_srcWidth, m_srcHeight, 1);
  if (m_srcStride > 0) {
    strides[0] = m_srcStride;
    if (m_srcFlipped) {
      // Bottom-up pictures are read from the last row with a negative stride: with 4 rows of 16
      // bytes the plane starts at offset 48 and steps back 16.
      planes[0] = const_cast<BYTE*>(data) + int64_t(m_srcStride) * (m_srcHeight - 1);
      strides[0] = -m_srcStride;
    }
  }
  const int64_t size = m_srcStride > 0 ? int64_t(m_srcStride) * m_srcHeight : need;
  if (need < 0 || length < size) return Abort(VFW_E_BUFFER_UNDERFLOW);
  if (!EncoderPicture(m_ctx, m_frame)) return Abort(E_OUTOFMEMORY);
  // When the direct conversion declines the picture, the scaler does the work.
  if (!BgrRowsToYuv(planes[0], strides[0], from, m_srcWidth, m_srcHeight, m_frame))
    sws_scale(m_sws, planes, strides, 0, m_srcHeight, m_frame->data, m_frame->linesize);
  m_frame->pts = timed ? av_rescale_q(start - m_base, kUnits, m_ctx->time_base) : m_pts;
  // At 25 pictures a second two samples may both round to tick 2; the second is then moved to 3.
  if (m_frame->pts < m_pts) m_frame->pts = m_pts;  // strictly increasing, as encoders require
  m_pts = m_frame->pts + 1;
  return Encode(m_frame, sink);
}

HRESULT CEncoderCore::FeedSound(const BYTE* data, long length, const Sink& sink) {
  if (FAILED(m_fault) || m_drained) return S_FALSE;
  if (!m_ctx || m_video) return E_UNEXPECTED;
  Start(0);
  const int block = av_get_bytes_per_sample(static_cast<AVSampleFormat>(m_srcFormat)) * m_srcChannels;
  // Bytes after the last whole block are dropped, and input shorter than one block is accepted
  // without effect.
  const int count = block > 0 ? static_cast<int>(length / block) : 0;
  if (count <= 0) return S_OK;
  // An upper bound that includes samples the resampler still holds from earlier calls. The extra
  // one below keeps the allocation above zero.
  const int room = swr_get_out_samples(m_swr, count);
  if (room < 0) return Abort(E_FAIL);
  uint8_t** out = nullptr;
  if (av_samples_alloc_array_and_samples(&out, nullptr, m_ctx->ch_layout.nb_channels, room + 1, m_ctx->sample_fmt, 0) <
      0)
    return Abort(E_OUTOFMEMORY);
  const uint8_t* in[1] = {data};
  const int made = swr_convert(m_swr, out, room + 1, in, count);
  HRESULT hr = S_OK;
  if (made < 0 || (made > 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(out), made) < made))
    hr = Abort(E_FAIL);
  // The samples of all channels share one block that starts at out[0], so it is freed first and
  // the pointer array after it.
  av_freep(&out[0]);
  av_freep(&out);
  return SUCCEEDED(hr) ? SendAudio(false, sink) : hr;
}

// Frames of the encoder's size from what is gathered; at the end the rest.
HRESULT CEncoderCore::SendAudio(bool last, const Sink& sink) {
  const bool fixed = !(m_codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && m_ctx->frame_size > 0;
  // An encoder that takes any length gets all that is gathered as one frame. The minimum of 1
  // keeps the loop from running on an empty FIFO.
  const int size = fixed ? m_ctx->frame_size : std::max(av_audio_fifo_size(m_fifo), 1);
  while (av_audio_fifo_size(m_fifo) >= size || (last && av_audio_fifo_size(m_fifo) > 0)) {
    const int take = std::min(size, av_audio_fifo_size(m_fifo));
    av_frame_unref(m_frame);
    m_frame->format = m_ctx->sample_fmt;
    m_frame->sample_rate = m_ctx->sample_rate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_ctx->ch_layout);
    // A fixed-size encoder takes a short last frame only when it says so.
    const bool shortOk = !fixed || (m_codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    // With 300 samples left and a frame size of 1024, the last frame has 300 samples if the
    // encoder allows that, otherwise 1024 with 724 of silence.
    m_frame->nb_samples = shortOk ? take : size;
    if (av_frame_get_buffer(m_frame, 0) < 0) return Abort(E_OUTOFMEMORY);
    // Silence goes over the whole frame first, and the read below then overwrites its beginning.
    if (take < m_frame->nb_samples)
      av_samples_set_silence(m_frame->data, 0, m_frame->nb_samples, m_ctx->ch_layout.nb_channels, m_ctx->sample_fmt);
    if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), take) < take) return Abort(E_FAIL);
    m_frame->pts = m_pts;
    m_pts += m_frame->nb_samples;
    const HRESULT hr = Encode(m_frame, sink);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

// A null frame tells the encoder that the input has ended, so the loop then returns all it still
// holds.
HRESULT CEncoderCore::Encode(AVFrame* frame, const Sink& sink) {
  const int sent = avcodec_send_frame(m_ctx, frame);
  if (sent < 0 && sent != AVERROR_EOF) return Abort(E_FAIL);
  while (true) {
    const int got = avcodec_receive_packet(m_ctx, m_packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
    if (got < 0) return Abort(E_FAIL);
    if (m_packet->size <= 0) {  // side data only
      av_packet_unref(m_packet);
      continue;
    }
    // The packet is released as soon as the sink returns, so a sink that needs the data longer
    // must take its own reference or copy.
    const HRESULT hr = sink(*m_packet);
    av_packet_unref(m_packet);
    if (hr != S_OK) return hr;
  }
}

HRESULT CEncoderCore::Drain(const Sink& sink) {
  if (FAILED(m_fault) || m_drained) return S_FALSE;
  if (!m_ctx) return E_UNEXPECTED;
  HRESULT hr = m_video ? S_OK : SendAudio(true, sink);
  // The encoder is ended only after the remaining sound went through, because it takes no frames
  // after the null one.
  if (hr == S_OK) hr = Encode(nullptr, sink);
  // Set even when a step failed, so a second call answers S_FALSE instead of ending the encoder
  // again.
  m_drained = true;
  return hr;
}

}  // namespace codecs
