/*
 * Open starts an FFmpeg decoder and lists the output types, and Select notes which of them
 * downstream took. DecodeSample wraps a media sample as a packet for Decode, which sends it in and
 * hands each frame that comes out to DeliverVideo or DeliverAudio; these convert into a buffer
 * from the pin and deliver it. A fatal error goes through Abort into m_fault, which blocks Decode
 * until Flush or a new Open. m_next carries the end time of the last output over to frames that
 * have no time.
 */
#include "platform/codecs/ffmpeg/DecoderCore.h"

#include <algorithm>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/Pictures.h"
#include "platform/codecs/ffmpeg/Threads.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace codecs {

namespace {

constexpr AVRational kUnits{1, 10000000};
// Counts failures in a row: one decoded frame sets the count back to zero.
constexpr int kMostFailures = 500;

// Relies on the order of FFmpeg's codec ids, where the PCM ids lie between PCM_S16LE and the first
// ADPCM id. A-law and mu-law fall inside that range but are companded, so they still need a
// decoder.
bool IsRaw(const AVCodecParameters& par) {
  if (par.codec_id == AV_CODEC_ID_RAWVIDEO) return true;
  return par.codec_type == AVMEDIA_TYPE_AUDIO && par.codec_id >= AV_CODEC_ID_PCM_S16LE &&
         par.codec_id < AV_CODEC_ID_ADPCM_IMA_QT && par.codec_id != AV_CODEC_ID_PCM_ALAW &&
         par.codec_id != AV_CODEC_ID_PCM_MULAW;
}

}  // namespace

CDecoderCore::~CDecoderCore() { Close(); }

bool CDecoderCore::Decodable(const AVCodecParameters& par) {
  return (par.codec_type == AVMEDIA_TYPE_VIDEO || par.codec_type == AVMEDIA_TYPE_AUDIO) && !IsRaw(par) &&
         avcodec_find_decoder(par.codec_id);
}

HRESULT CDecoderCore::Open(const AVCodecParameters& par, REFERENCE_TIME frameTime) {
  Close();
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = avcodec_find_decoder(par.codec_id);
  if (!codec || (par.codec_type != AVMEDIA_TYPE_VIDEO && par.codec_type != AVMEDIA_TYPE_AUDIO))
    return VFW_E_TYPE_NOT_ACCEPTED;
  // Starts as a refusal, so a failed allocation, parameter copy or codec open below needs no
  // branch of its own.
  HRESULT hr = VFW_E_TYPE_NOT_ACCEPTED;
  m_ctx = avcodec_alloc_context3(codec);
  if (m_ctx && avcodec_parameters_to_context(m_ctx, &par) >= 0) {
    m_ctx->pkt_timebase = kUnits;
    UseCodecThreads(m_ctx, codec);
    if (avcodec_open2(m_ctx, codec, nullptr) >= 0) hr = S_OK;
  }
  m_video = par.codec_type == AVMEDIA_TYPE_VIDEO;
  AVCodecParameters* out = SUCCEEDED(hr) ? avcodec_parameters_alloc() : nullptr;
  if (SUCCEEDED(hr) && !out) hr = E_OUTOFMEMORY;
  if (out) {
    AM_MEDIA_TYPE mt;
    if (m_video) {
      m_width = par.width;
      m_height = par.height;
      out->codec_type = AVMEDIA_TYPE_VIDEO;
      out->codec_id = AV_CODEC_ID_RAWVIDEO;
      out->width = m_width;
      out->height = m_height;
      m_frameTime = frameTime > 0 ? frameTime : 400000;
      // AVRational holds ints, so the frame time is capped at 1 << 30 before the cast. The default
      // of 400000 gives 10000000/400000, which is 25 pictures a second.
      const AVRational rate{10000000, static_cast<int>(std::min<REFERENCE_TIME>(m_frameTime, 1 << 30))};
      // The position in m_outTypes must equal the position in kPictureFormats, because
      // DeliverVideo indexes that table with m_outFormat. A format that fails therefore ends the
      // open instead of being skipped.
      for (AVPixelFormat f : kPictureFormats) {
        out->format = f;
        hr = MediaTypeFromParameters(*out, rate, &mt);
        if (FAILED(hr)) break;
        m_outTypes.emplace_back(mt);
        FreeMediaType(mt);
      }
      // Sized for the widest format, four bytes a pixel, whichever type is selected later: 1920 x
      // 1080 gives 7680 * 1080 = 8294400 bytes.
      m_outBuffer = static_cast<LONG>(std::min<int64_t>(int64_t((m_width * 4 + 3) & ~3) * m_height, 1 << 30));
    } else {
      m_rate = par.sample_rate;
      m_channels = par.ch_layout.nb_channels;
      out->codec_type = AVMEDIA_TYPE_AUDIO;
      out->codec_id = AV_CODEC_ID_PCM_S16LE;
      out->sample_rate = m_rate;
      av_channel_layout_copy(&out->ch_layout, &par.ch_layout);
      hr =
          m_rate > 0 && m_channels > 0 ? MediaTypeFromParameters(*out, AVRational{0, 1}, &mt) : VFW_E_TYPE_NOT_ACCEPTED;
      if (SUCCEEDED(hr)) {
        m_outTypes.emplace_back(mt);
        FreeMediaType(mt);
      }
      // Stereo at 48000 Hz makes 192000 bytes a second and gets 262144; six channels make 576000
      // and get just that.
      m_outBuffer = std::max(m_rate * m_channels * 2, 1 << 18);  // one second, at least 256 KB
    }
    avcodec_parameters_free(&out);
  }
  m_frame = SUCCEEDED(hr) ? av_frame_alloc() : nullptr;
  // A failure at any step above ends here, and Close drops the context and the types gathered so
  // far.
  if (FAILED(hr) || !m_frame) {
    Close();
    return FAILED(hr) ? hr : E_OUTOFMEMORY;
  }
  m_next = 0;
  m_failures = 0;
  m_fault = S_OK;
  return S_OK;
}

// Also works on a core that is closed or half open, since these FFmpeg calls accept null.
// sws_freeContext takes the pointer by value, unlike the others, so m_sws is cleared by hand.
void CDecoderCore::Close() {
  avcodec_free_context(&m_ctx);
  av_frame_free(&m_frame);
  swr_free(&m_swr);
  sws_freeContext(m_sws);
  m_sws = nullptr;
  av_frame_free(&m_planar);
  m_outTypes.clear();
  m_outFormat = 0;
}

HRESULT CDecoderCore::CheckOutput(const CMediaType& type) const {
  for (const CMediaType& offered : m_outTypes)
    if (type == offered) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

// Keeps the index, not the type. A refused type leaves the earlier choice in force.
HRESULT CDecoderCore::Select(const CMediaType& type) {
  for (size_t i = 0; i < m_outTypes.size(); ++i)
    if (type == m_outTypes[i]) {
      m_outFormat = static_cast<int>(i);
      return S_OK;
    }
  return VFW_E_TYPE_NOT_ACCEPTED;
}

void CDecoderCore::Flush() {
  if (m_ctx) avcodec_flush_buffers(m_ctx);
  m_failures = 0;
  m_fault = S_OK;
}

// Lets a caller record the reason and leave in one statement; the E_FAIL it returns tells the
// owner to look at Fault().
HRESULT CDecoderCore::Abort(HRESULT reason) {
  m_fault = reason;
  return E_FAIL;
}

HRESULT CDecoderCore::DecodeSample(IMediaSample* sample, CBaseOutputPin* pin) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  AVPacket* packet = av_packet_alloc();
  if (!packet) return E_OUTOFMEMORY;
  // The packet borrows the sample's memory without a buffer reference, so av_packet_free leaves
  // those bytes alone and the sample must outlive the Decode call.
  packet->data = data;
  packet->size = sample->GetActualDataLength();
  REFERENCE_TIME start = 0, stop = 0;
  // Without a time, pts stays AV_NOPTS_VALUE and the output falls back to m_next. Without a usable
  // stop, duration stays 0, which stands for unknown.
  if (SUCCEEDED(sample->GetTime(&start, &stop))) {
    packet->pts = start;
    if (stop > start) packet->duration = stop - start;
  }
  // IsSyncPoint answers S_FALSE for no, which SUCCEEDED would take for yes.
  if (sample->IsSyncPoint() == S_OK) packet->flags |= AV_PKT_FLAG_KEY;
  const HRESULT hr = Decode(packet, pin);
  av_packet_free(&packet);
  return hr;
}

HRESULT CDecoderCore::Decode(const AVPacket* packet, CBaseOutputPin* pin) {
  if (!m_ctx) return VFW_E_NOT_CONNECTED;
  if (FAILED(m_fault)) return S_FALSE;
  // AVERROR_EOF means the decoder is already draining. That is no broken packet, so the loop below
  // still collects what is left.
  const int sent = avcodec_send_packet(m_ctx, packet);
  if (sent < 0 && sent != AVERROR_EOF) {
    // A broken packet is skipped; a stream of nothing but broken ones ends.
    if (++m_failures >= kMostFailures) return Abort(VFW_E_UNSUPPORTED_STREAM);
    return S_OK;
  }
  // One packet may give no frame or several, so frames are taken until the decoder asks for more
  // input or has ended.
  while (true) {
    const int got = avcodec_receive_frame(m_ctx, m_frame);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
    if (got < 0) {
      ++m_failures;
      break;
    }
    m_failures = 0;
    const HRESULT hr = m_video ? DeliverVideo(m_frame, pin) : DeliverAudio(m_frame, pin);
    av_frame_unref(m_frame);
    // S_FALSE from downstream stops the loop as well as an error does, as it means no more data is
    // wanted.
    if (hr != S_OK) return hr;
  }
  if (!packet) avcodec_flush_buffers(m_ctx);  // ready for the next run
  return S_OK;
}

HRESULT CDecoderCore::DeliverVideo(const AVFrame* decoded, CBaseOutputPin* pin) {
  // The size is part of the type agreed with downstream and of m_outBuffer, so a picture of
  // another size cannot be delivered.
  if (decoded->width != m_width || decoded->height != m_height) return Abort(VFW_E_TYPE_NOT_ACCEPTED);
  const AVFrame* frame = decoded;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  if (!d || !ReadsPicture(*d)) {
    // Reuses the context while the layout stays the same and rebuilds it when the decoder changes
    // pixel format.
    m_sws = sws_getCachedContext(m_sws, m_width, m_height, static_cast<AVPixelFormat>(decoded->format), m_width,
                                 m_height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    // Allocated once and reused for later pictures, which works because the size check above keeps
    // the dimensions fixed. A failed buffer frees the frame again, so the null test below catches
    // both failures.
    if (!m_planar && (m_planar = av_frame_alloc())) {
      m_planar->format = AV_PIX_FMT_YUV420P;
      m_planar->width = m_width;
      m_planar->height = m_height;
      if (av_frame_get_buffer(m_planar, 0) < 0) av_frame_free(&m_planar);
    }
    if (!m_sws || !m_planar) return Abort(VFW_E_TYPE_NOT_ACCEPTED);
    sws_scale(m_sws, decoded->data, decoded->linesize, 0, m_height, m_planar->data, m_planar->linesize);
    // The times are read from `frame` further down, so they must follow the picture into its
    // converted copy.
    m_planar->best_effort_timestamp = decoded->best_effort_timestamp;
    m_planar->pkt_duration = decoded->pkt_duration;
    frame = m_planar;
    d = av_pix_fmt_desc_get(AV_PIX_FMT_YUV420P);
  }
  IMediaSample* sample = nullptr;
  HRESULT hr = pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (sample->GetSize() < m_outBuffer) {
    sample->Release();
    return Abort(VFW_E_BUFFER_OVERFLOW);
  }
  BYTE* out = nullptr;
  sample->GetPointer(&out);
  const LONG length = ConvertPicture(frame, *d, kPictureFormats[m_outFormat], m_width, m_height, out);
  sample->SetActualDataLength(length);
  // An untimed picture after one that ended at 1200000 starts there and, with no duration and a
  // frame time of 400000, ends at 1600000.
  REFERENCE_TIME start = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : m_next;
  REFERENCE_TIME stop = start + (frame->pkt_duration > 0 ? frame->pkt_duration : m_frameTime);
  m_next = stop;
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  hr = pin->Deliver(sample);
  sample->Release();
  return hr;
}

HRESULT CDecoderCore::DeliverAudio(const AVFrame* frame, CBaseOutputPin* pin) {
  // Built from the first decoded frame, because its sample format and layout are what the
  // converter has to read, and then kept until Close.
  if (!m_swr) {
    AVChannelLayout out;
    av_channel_layout_copy(&out, &frame->ch_layout);
    // The output keeps the channel count that was offered: if the type says 2 and the frame has 6,
    // the converter mixes down to stereo.
    if (out.nb_channels != m_channels) {
      av_channel_layout_uninit(&out);
      av_channel_layout_default(&out, m_channels);
    }
    const bool made =
        swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_rate, const_cast<AVChannelLayout*>(&frame->ch_layout),
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) >= 0 &&
        swr_init(m_swr) >= 0;
    av_channel_layout_uninit(&out);
    if (!made) {
      swr_free(&m_swr);
      return Abort(VFW_E_TYPE_NOT_ACCEPTED);
    }
  }
  REFERENCE_TIME start = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : m_next;
  const uint8_t** in = const_cast<const uint8_t**>(frame->extended_data);
  int inSamples = frame->nb_samples;
  // Later pieces take what the converter holds; a null source would end it.
  const uint8_t* none[AV_NUM_DATA_POINTERS] = {};
  const int block = m_channels * 2;
  // Large frames go out in pieces of at most one buffer.
  while (true) {
    IMediaSample* sample = nullptr;
    HRESULT hr = pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* out = nullptr;
    sample->GetPointer(&out);
    // Counted in samples per channel: 262144 bytes of 16-bit stereo hold 65536.
    const int capacity = sample->GetSize() / block;
    // Takes in the whole frame on the first turn; what does not fit in the buffer stays in the
    // converter for the next one.
    const int made = swr_convert(m_swr, &out, capacity, in, inSamples);
    in = none;
    inSamples = 0;
    // Nothing came out, so the buffer goes back undelivered. Zero is a normal end, reached when
    // the piece before filled its buffer exactly.
    if (made <= 0) {
      sample->Release();
      return made < 0 ? Abort(VFW_E_TYPE_NOT_ACCEPTED) : S_OK;
    }
    sample->SetActualDataLength(made * block);
    // Later pieces are timed by counting samples from the frame's start: 24000 samples at 48000 Hz
    // add 5000000.
    REFERENCE_TIME stop = start + av_rescale(made, 10000000, m_rate);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    m_next = stop;
    start = stop;
    hr = pin->Deliver(sample);
    sample->Release();
    if (hr != S_OK) return hr;
    // A buffer left partly empty shows that the converter had no more to give.
    if (made < capacity) return S_OK;
  }
}

}  // namespace codecs
