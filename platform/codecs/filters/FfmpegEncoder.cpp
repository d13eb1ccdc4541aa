#include "platform/codecs/filters/FfmpegEncoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/RateControl.h"
#include "platform/com/automation.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace codecs {

namespace {

using com::MakeGuid;

constexpr DWORD Four(const char (&c)[5]) {
  return DWORD(uint8_t(c[0])) | DWORD(uint8_t(c[1])) << 8 | DWORD(uint8_t(c[2])) << 16 | DWORD(uint8_t(c[3])) << 24;
}

// The compressors, video then audio. The DV row is the platform's own DV
// encoder, under its class id; the others are this module's.
const EncoderEntry kEncoders[] = {
    {MakeGuid("13AA3650-BB6F-11D0-AFB9-00AA00B67A42"), "DV Video Encoder", "dvvideo", true, 0},
    {MakeGuid("B80AB0A0-7416-11D2-9EEB-006008039E37"), "MJPEG Compressor", "mjpeg", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C01"), "MPEG-4 Video", "mpeg4", true, Four("FMP4")},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C02"), "DivX MPEG-4 Video", "mpeg4", true, Four("DX50")},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C03"), "XviD MPEG-4 Video", "mpeg4", true, Four("XVID")},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C04"), "MPEG-4 Video V2", "msmpeg4v2", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C05"), "MPEG-4 Video V3", "msmpeg4", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C06"), "Windows Media Video 7", "wmv1", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C07"), "Windows Media Video 8", "wmv2", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C08"), "H.263", "h263", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C09"), "H.263+", "h263p", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0A"), "H.264", "libx264", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0B"), "FLV Video", "flv", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0C"), "Video 1", "msvideo1", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0D"), "Theora Video", "libtheora", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0E"), "VP8 Video", "libvpx", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0F"), "Huffyuv", "huffyuv", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C10"), "Cinepak", "cinepak", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D01"), "Windows Media Audio 7", "wmav1", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D02"), "Windows Media Audio 8", "wmav2", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D03"), "AC-3 Audio Encoder", "ac3", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D04"), "CoreFLAC Audio Encoder", "flac", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D05"), "Vorbis Encoder", "libvorbis", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D06"), "MPEG Layer-2 Audio", "mp2", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D07"), "AAC Audio Encoder", "aac", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D08"), "IMA ADPCM", "adpcm_ima_wav", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D09"), "Microsoft ADPCM", "adpcm_ms", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D0A"), "CCITT A-Law", "pcm_alaw", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D0B"), "CCITT u-Law", "pcm_mulaw", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D0C"), "GSM 6.10", "libgsm_ms", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D0D"), "Opus Audio Encoder", "libopus", false, 0},
};
constexpr size_t kEncoderCount = sizeof kEncoders / sizeof kEncoders[0];
static_assert(kEncoderCount == kEncoderRowCount, "the class table makes one routine per row");

constexpr AVRational kUnits{1, 10000000};
constexpr int kDvNtscHeight = 480, kDvPalHeight = 576, kDvWidth = 720;

// The input parameters of a raw picture or PCM type; false for anything else.
bool RawParameters(const AM_MEDIA_TYPE& type, bool video, AVCodecParameters* par) {
  if (!ParametersFromMediaType(type, par)) return false;
  if (video)
    return par->codec_type == AVMEDIA_TYPE_VIDEO && par->codec_id == AV_CODEC_ID_RAWVIDEO && par->format >= 0 &&
           par->width > 0 && par->height > 0 && par->width <= 16384 && par->height <= 16384;
  return par->codec_type == AVMEDIA_TYPE_AUDIO && PcmLayout(par->codec_id) != AV_SAMPLE_FMT_NONE &&
         par->sample_rate > 0 && par->ch_layout.nb_channels > 0 && par->ch_layout.nb_channels <= 8;
}

template <class T>
bool Lists(const T* list, T value, T end) {
  for (; list && *list != end; ++list)
    if (*list == value) return true;
  return false;
}

const BITMAPINFOHEADER* BitmapOf(const AM_MEDIA_TYPE& type) {
  if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
  if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
  return nullptr;
}

}  // namespace

const EncoderEntry* EncoderEntries(size_t* count) {
  if (count) *count = kEncoderCount;
  return kEncoders;
}

bool EncoderPresent(const EncoderEntry& row) { return avcodec_find_encoder_by_name(row.encoder) != nullptr; }

const EncoderEntry* FindEncoder(REFCLSID clsid) {
  for (const EncoderEntry& row : kEncoders)
    if (row.clsid == clsid) return &row;
  return nullptr;
}

HRESULT RegisterCompressors(bool doRegister) {
  const REGFILTER2 info{1, MERIT_DO_NOT_USE, 0, nullptr};
  HRESULT result = S_OK;
  for (const EncoderEntry& row : kEncoders) {
    const CLSID& category = row.video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory;
    const std::u16string name = com::Widen(row.name);
    const auto* wide = reinterpret_cast<LPCWSTR>(name.c_str());
    HRESULT hr = dshow::base::RemoveFilterRecords(category, wide, row.clsid);
    if (doRegister && SUCCEEDED(hr) && EncoderPresent(row))
      hr = dshow::base::WriteFilterRecords(row.clsid, wide, category, wide, info);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

// ---- The output pin's compression interfaces ----------------------------

CEncoderOutputPin::CEncoderOutputPin(const char* objectName, CFfmpegEncoder* filter, HRESULT* result, LPCWSTR pinName)
    : CTransformOutputPin(objectName, filter, result, pinName), m_encoder(filter) {}

HRESULT CEncoderOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAMVideoCompression && m_encoder->m_row.video)
    return GetInterface(static_cast<IAMVideoCompression*>(this), object);
  if (iid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig*>(this), object);
  return CTransformOutputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CEncoderOutputPin::put_KeyFrameRate(LONG rate) {
  CAutoLock hold(&m_encoder->m_settings);
  m_encoder->m_keyFrameRate = rate < 0 ? -1 : rate;
  return S_OK;
}
HRESULT CEncoderOutputPin::get_KeyFrameRate(LONG* rate) {
  if (!rate) return E_POINTER;
  CAutoLock hold(&m_encoder->m_settings);
  *rate = m_encoder->m_keyFrameRate;
  return S_OK;
}
HRESULT CEncoderOutputPin::put_PFramesPerKeyFrame(LONG) { return E_NOTIMPL; }
HRESULT CEncoderOutputPin::get_PFramesPerKeyFrame(LONG*) { return E_NOTIMPL; }
HRESULT CEncoderOutputPin::put_Quality(double quality) {
  if (quality > 1.0) return E_INVALIDARG;
  CAutoLock hold(&m_encoder->m_settings);
  m_encoder->m_quality = quality < 0 ? -1 : quality;
  return S_OK;
}
HRESULT CEncoderOutputPin::get_Quality(double* quality) {
  if (!quality) return E_POINTER;
  CAutoLock hold(&m_encoder->m_settings);
  *quality = m_encoder->m_quality;
  return S_OK;
}
HRESULT CEncoderOutputPin::put_WindowSize(ULONGLONG) { return E_NOTIMPL; }
HRESULT CEncoderOutputPin::get_WindowSize(ULONGLONG*) { return E_NOTIMPL; }

HRESULT CEncoderOutputPin::GetInfo(LPWSTR version, int* versionSize, LPWSTR description, int* descriptionSize,
                                   LONG* defaultKeyFrameRate, LONG* defaultPFramesPerKey, double* defaultQuality,
                                   LONG* capabilities) {
  // Sizes are in bytes; a null text gets only its size.
  auto give = [](const std::u16string& text, LPWSTR out, int* size) {
    if (!size) return;
    const int bytes = static_cast<int>((text.size() + 1) * sizeof(char16_t));
    if (out && *size > 0) {
      const size_t room = static_cast<size_t>(*size) / sizeof(char16_t);
      if (room > 0) {
        const size_t n = std::min(room - 1, text.size());
        std::memcpy(out, text.data(), n * sizeof(char16_t));
        out[n] = 0;
      }
    }
    *size = bytes;
  };
  give(u"1", version, versionSize);
  give(com::Widen(m_encoder->m_row.name), description, descriptionSize);
  if (defaultKeyFrameRate) *defaultKeyFrameRate = 12;
  if (defaultPFramesPerKey) *defaultPFramesPerKey = 0;
  if (defaultQuality) *defaultQuality = -1;
  if (capabilities) *capabilities = 0x01 | 0x02;  // quality and key-frame rate can be set
  return S_OK;
}
HRESULT CEncoderOutputPin::OverrideKeyFrame(LONG) { return E_NOTIMPL; }
HRESULT CEncoderOutputPin::OverrideFrameSize(LONG, LONG) { return E_NOTIMPL; }

HRESULT CEncoderOutputPin::SetFormat(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  const GUID& major = m_encoder->m_row.video ? MEDIATYPE_Video : MEDIATYPE_Audio;
  if (type->majortype != major) return VFW_E_INVALIDMEDIATYPE;
  int64_t rate = 0;
  if (m_encoder->m_row.video) {
    if (type->formattype != FORMAT_VideoInfo || type->cbFormat < sizeof(VIDEOINFOHEADER) || !type->pbFormat)
      return VFW_E_INVALIDMEDIATYPE;
    rate = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->dwBitRate;
  } else {
    if (type->formattype != FORMAT_WaveFormatEx || type->cbFormat < sizeof(WAVEFORMATEX) || !type->pbFormat)
      return VFW_E_INVALIDMEDIATYPE;
    rate = int64_t(reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat)->nAvgBytesPerSec) * 8;
  }
  {
    CAutoLock hold(&m_encoder->m_settings);
    m_encoder->m_bitRate = rate;
  }
  CAutoLock filter(&m_encoder->m_csFilter);
  return m_encoder->m_in.IsValid() && !IsConnected() ? m_encoder->Reopen() : S_OK;
}

HRESULT CEncoderOutputPin::GetFormat(AM_MEDIA_TYPE** type) {
  if (!type) return E_POINTER;
  CAutoLock filter(&m_encoder->m_csFilter);
  *type = nullptr;
  if (!m_encoder->m_outType.IsValid()) return VFW_E_NOT_CONNECTED;
  *type = CreateMediaType(&m_encoder->m_outType);
  return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CEncoderOutputPin::GetNumberOfCapabilities(int* count, int* size) {
  if (!count || !size) return E_POINTER;
  CAutoLock filter(&m_encoder->m_csFilter);
  *count = m_encoder->m_outType.IsValid() ? 1 : 0;
  *size = 0;  // no capability block: the one type is the whole answer
  return S_OK;
}

HRESULT CEncoderOutputPin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE*) {
  if (!type) return E_POINTER;
  *type = nullptr;
  if (index != 0) return S_FALSE;
  return GetFormat(type);
}

// ---- The filter ----------------------------------------------------------

CFfmpegEncoder::CFfmpegEncoder(IUnknown* outer, HRESULT* result, const EncoderEntry& row)
    : CTransformFilter("FFmpeg encoder", outer, row.clsid, result),
      m_row(row),
      m_codec(avcodec_find_encoder_by_name(row.encoder)) {}

CFfmpegEncoder::~CFfmpegEncoder() { Close(); }

CUnknown* CFfmpegEncoder::Create(IUnknown* outer, HRESULT* result, REFCLSID clsid) {
  const EncoderEntry* row = FindEncoder(clsid);
  if (!row || !EncoderPresent(*row)) {
    if (result) *result = REGDB_E_CLASSNOTREG;
    return nullptr;
  }
  auto* filter = new (std::nothrow) CFfmpegEncoder(outer, result, *row);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

bool CFfmpegEncoder::CreatePins() {
  return CreatePinPair<CTransformInputPin, CEncoderOutputPin>(this, "Encoder input pin", u"XForm In",
                                                              "Encoder output pin", u"XForm Out");
}

bool CFfmpegEncoder::IsDv() const { return std::strcmp(m_row.encoder, "dvvideo") == 0; }

HRESULT CFfmpegEncoder::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IDVEnc && IsDv()) return GetInterface(static_cast<IDVEnc*>(this), object);
  return CTransformFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CFfmpegEncoder::get_IFormatResolution(int* videoFormat, int* dvFormat, int* resolution, BYTE withInfo,
                                              DVINFO* info) {
  if (!videoFormat || !dvFormat || !resolution) return E_POINTER;
  if (withInfo && !info) return E_POINTER;
  CAutoLock hold(&m_settings);
  *videoFormat = m_pal ? DVENCODERVIDEOFORMAT_PAL : DVENCODERVIDEOFORMAT_NTSC;
  *dvFormat = DVENCODERFORMAT_DVSD;
  *resolution = DVENCODERRESOLUTION_720x480;
  if (withInfo) std::memset(info, 0, sizeof *info);
  return S_OK;
}

HRESULT CFfmpegEncoder::put_IFormatResolution(int videoFormat, int dvFormat, int resolution, BYTE, DVINFO*) {
  if (videoFormat != DVENCODERVIDEOFORMAT_NTSC && videoFormat != DVENCODERVIDEOFORMAT_PAL) return E_INVALIDARG;
  if (dvFormat != DVENCODERFORMAT_DVSD || resolution != DVENCODERRESOLUTION_720x480) return E_INVALIDARG;
  {
    CAutoLock hold(&m_settings);
    m_pal = videoFormat == DVENCODERVIDEOFORMAT_PAL;
    m_palChosen = true;
  }
  CAutoLock filter(&m_csFilter);
  if (m_in.IsValid() && !OutputPin()->IsConnected()) return Reopen();
  return S_OK;
}

// ---- Types and buffers ---------------------------------------------------

AVCodecContext* CFfmpegEncoder::OpenEncoder(const CMediaType& in, HRESULT* result) {
  *result = VFW_E_TYPE_NOT_ACCEPTED;
  if (!m_codec) return nullptr;
  av_log_set_level(AV_LOG_QUIET);
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par) {
    *result = E_OUTOFMEMORY;
    return nullptr;
  }
  AVCodecContext* ctx = nullptr;
  if (RawParameters(in, m_row.video, par) && (ctx = avcodec_alloc_context3(m_codec))) {
    double quality;
    LONG keys;
    int64_t bitRate;
    bool pal;
    {
      CAutoLock hold(&m_settings);
      quality = m_quality;
      keys = m_keyFrameRate;
      bitRate = m_bitRate;
      pal = m_palChosen ? m_pal : par->height > kDvNtscHeight;
    }
    ctx->thread_count = 1;
    if (m_row.video) {
      const REFERENCE_TIME frame = FrameTimeOf(in);
      AVRational step{0, 1};
      av_reduce(&step.num, &step.den, frame, 10000000, 65535);
      ctx->width = par->width;
      ctx->height = par->height;
      ctx->pix_fmt = m_codec->pix_fmts ? m_codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
      if (IsDv()) {
        ctx->width = kDvWidth;
        ctx->height = pal ? kDvPalHeight : kDvNtscHeight;
        ctx->pix_fmt = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
        step = pal ? AVRational{1, 25} : AVRational{1001, 30000};
      }
      if (step.num <= 0 || step.den <= 0) step = {1, 25};
      ctx->time_base = step;
      ctx->framerate = av_inv_q(step);
      ctx->sample_aspect_ratio = {1, 1};
      if (keys > 0) ctx->gop_size = static_cast<int>(std::min<LONG>(keys, 600));
      if (quality >= 0 && !IsDv()) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = static_cast<int>(FF_QP2LAMBDA * (31 - quality * 29));
      }
      if (bitRate > 0 && !IsDv()) CapVideoBitRate(ctx, bitRate);
    } else {
      int rate = par->sample_rate;
      if (m_codec->supported_samplerates && !Lists(m_codec->supported_samplerates, rate, 0)) {
        int best = m_codec->supported_samplerates[0];
        for (const int* r = m_codec->supported_samplerates; *r; ++r)
          if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
        rate = best;
      }
      ctx->sample_rate = rate;
      ctx->time_base = {1, rate};
      av_channel_layout_default(&ctx->ch_layout, par->ch_layout.nb_channels);
      ctx->sample_fmt = m_codec->sample_fmts ? m_codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
      if (bitRate > 0) CapAudioBitRate(ctx, bitRate);
      ctx->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    }
    if (avcodec_open2(ctx, m_codec, nullptr) >= 0) {
      *result = S_OK;
    } else {
      avcodec_free_context(&ctx);
    }
  }
  avcodec_parameters_free(&par);
  return ctx;
}

HRESULT CFfmpegEncoder::CheckInputType(const CMediaType* type) {
  if (!type) return E_POINTER;
  HRESULT hr;
  AVCodecContext* ctx = OpenEncoder(*type, &hr);
  avcodec_free_context(&ctx);
  return hr;
}

HRESULT CFfmpegEncoder::CheckTransform(const CMediaType*, const CMediaType* out) {
  if (!out) return E_POINTER;
  return m_outType.IsValid() && *out == m_outType ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CFfmpegEncoder::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (!m_outType.IsValid()) return E_UNEXPECTED;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_outType);
}

HRESULT CFfmpegEncoder::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 4);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, m_outBuffer);
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

HRESULT CFfmpegEncoder::Reopen() {
  Close();
  HRESULT hr;
  m_ctx = OpenEncoder(m_in, &hr);
  if (!m_ctx) return hr;
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par || avcodec_parameters_from_context(par, m_ctx) < 0) {
    avcodec_parameters_free(&par);
    Close();
    return E_OUTOFMEMORY;
  }
  AM_MEDIA_TYPE mt{};
  hr = MediaTypeFromParameters(*par, m_row.video ? m_ctx->framerate : AVRational{0, 1}, &mt);
  avcodec_parameters_free(&par);
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  m_outType.Set(mt);
  FreeMediaType(mt);
  if (m_row.video && m_row.fourcc && m_outType.formattype == FORMAT_VideoInfo &&
      m_outType.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    reinterpret_cast<VIDEOINFOHEADER*>(m_outType.pbFormat)->bmiHeader.biCompression = m_row.fourcc;
    m_outType.subtype = com::FourCCGuid(m_row.fourcc);
  }
  AVCodecParameters* src = avcodec_parameters_alloc();
  if (!src || !RawParameters(m_in, m_row.video, src)) {
    avcodec_parameters_free(&src);
    Close();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  if (m_row.video) {
    m_srcFormat = src->format;
    m_srcWidth = src->width;
    m_srcHeight = src->height;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(src->format));
    const BITMAPINFOHEADER* bmi = BitmapOf(m_in);
    const bool rgb = d && (d->flags & AV_PIX_FMT_FLAG_RGB);
    m_srcFlipped = rgb && bmi && bmi->biHeight > 0;
    m_srcStride = rgb ? ((m_srcWidth * av_get_bits_per_pixel(d) + 31) / 32) * 4 : 0;
    m_sws = sws_getContext(m_srcWidth, m_srcHeight, static_cast<AVPixelFormat>(m_srcFormat), m_ctx->width,
                           m_ctx->height, m_ctx->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_outBuffer = static_cast<LONG>(std::min<int64_t>(int64_t(m_ctx->width) * m_ctx->height * 4 + (1 << 16), 1 << 30));
  } else {
    m_srcFormat = PcmLayout(src->codec_id);
    m_srcRate = src->sample_rate;
    m_srcChannels = src->ch_layout.nb_channels;
    AVChannelLayout from;
    av_channel_layout_default(&from, m_srcChannels);
    if (swr_alloc_set_opts2(&m_swr, &m_ctx->ch_layout, m_ctx->sample_fmt, m_ctx->sample_rate, &from,
                            static_cast<AVSampleFormat>(m_srcFormat), m_srcRate, 0, nullptr) < 0 ||
        swr_init(m_swr) < 0)
      swr_free(&m_swr);
    av_channel_layout_uninit(&from);
    m_fifo = av_audio_fifo_alloc(m_ctx->sample_fmt, m_ctx->ch_layout.nb_channels, 1 << 14);
    m_outBuffer = 1 << 18;
  }
  avcodec_parameters_free(&src);
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  if ((m_row.video ? !m_sws : (!m_swr || !m_fifo)) || !m_frame || !m_packet) {
    Close();
    return E_OUTOFMEMORY;
  }
  m_pts = 0;
  m_started = false;
  m_aborted = false;
  return S_OK;
}

void CFfmpegEncoder::Close() {
  avcodec_free_context(&m_ctx);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
  sws_freeContext(m_sws);
  m_sws = nullptr;
  swr_free(&m_swr);
  if (m_fifo) av_audio_fifo_free(m_fifo);
  m_fifo = nullptr;
}

HRESULT CFfmpegEncoder::SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
  if (direction == PINDIR_OUTPUT) return S_OK;
  m_in.Set(*type);
  const HRESULT hr = Reopen();
  if (FAILED(hr)) {
    m_in.InitMediaType();
    m_outType.InitMediaType();
  }
  return hr;
}

HRESULT CFfmpegEncoder::BreakConnect(PIN_DIRECTION direction) {
  if (direction == PINDIR_INPUT) {
    Close();
    m_in.InitMediaType();
    m_outType.InitMediaType();
  }
  return S_OK;
}

// ---- Streaming -------------------------------------------------------------

HRESULT CFfmpegEncoder::StartStreaming() {
  // A new run starts a new stream: the encoder is opened anew with the
  // settings of now; the output type stays the connected one.
  CMediaType connected(m_outType);
  HRESULT hr = Reopen();
  if (SUCCEEDED(hr) && OutputPin()->IsConnected()) m_outType.Set(connected);
  return hr;
}

HRESULT CFfmpegEncoder::StopStreaming() { return S_OK; }

HRESULT CFfmpegEncoder::Abort(HRESULT why) {
  m_aborted = true;
  NotifyEvent(EC_ERRORABORT, why, 0);
  return E_FAIL;
}

HRESULT CFfmpegEncoder::Receive(IMediaSample* sample) {
  if (m_aborted) return S_FALSE;
  if (!m_ctx || !OutputPin()->IsConnected()) return S_OK;
  if (!m_started) {
    REFERENCE_TIME start = 0, stop = 0;
    m_base = SUCCEEDED(sample->GetTime(&start, &stop)) ? start : 0;
    m_started = true;
  }
  return m_row.video ? EncodeVideo(sample) : EncodeAudio(sample);
}

HRESULT CFfmpegEncoder::EncodeVideo(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const AVPixelFormat from = static_cast<AVPixelFormat>(m_srcFormat);
  uint8_t* planes[4] = {};
  int strides[4] = {};
  const int need = av_image_fill_arrays(planes, strides, data, from, m_srcWidth, m_srcHeight, 1);
  if (m_srcStride > 0) {
    strides[0] = m_srcStride;
    if (m_srcFlipped) {
      planes[0] = data + int64_t(m_srcStride) * (m_srcHeight - 1);
      strides[0] = -m_srcStride;
    }
  }
  const int64_t size = m_srcStride > 0 ? int64_t(m_srcStride) * m_srcHeight : need;
  if (need < 0 || sample->GetActualDataLength() < size) return Abort(VFW_E_BUFFER_UNDERFLOW);
  av_frame_unref(m_frame);
  m_frame->format = m_ctx->pix_fmt;
  m_frame->width = m_ctx->width;
  m_frame->height = m_ctx->height;
  if (av_frame_get_buffer(m_frame, 0) < 0) return Abort(E_OUTOFMEMORY);
  sws_scale(m_sws, planes, strides, 0, m_srcHeight, m_frame->data, m_frame->linesize);
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(sample->GetTime(&start, &stop)))
    m_frame->pts = av_rescale_q(start - m_base, kUnits, m_ctx->time_base);
  else
    m_frame->pts = m_pts;
  if (m_frame->pts < m_pts) m_frame->pts = m_pts;  // strictly increasing, as encoders require
  m_pts = m_frame->pts + 1;
  return Encode(m_frame);
}

HRESULT CFfmpegEncoder::EncodeAudio(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const int block = av_get_bytes_per_sample(static_cast<AVSampleFormat>(m_srcFormat)) * m_srcChannels;
  const int count = block > 0 ? sample->GetActualDataLength() / block : 0;
  if (count <= 0) return S_OK;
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
  av_freep(&out[0]);
  av_freep(&out);
  return SUCCEEDED(hr) ? SendAudio(false) : hr;
}

// Frames of the encoder's size from what is gathered; at the end the rest.
HRESULT CFfmpegEncoder::SendAudio(bool last) {
  const bool fixed = !(m_codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && m_ctx->frame_size > 0;
  const int size = fixed ? m_ctx->frame_size : std::max(av_audio_fifo_size(m_fifo), 1);
  while (av_audio_fifo_size(m_fifo) >= size || (last && av_audio_fifo_size(m_fifo) > 0)) {
    const int take = std::min(size, av_audio_fifo_size(m_fifo));
    av_frame_unref(m_frame);
    m_frame->format = m_ctx->sample_fmt;
    m_frame->sample_rate = m_ctx->sample_rate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_ctx->ch_layout);
    // A fixed-size encoder takes a short last frame only when it says so.
    const bool shortOk = !fixed || (m_codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    m_frame->nb_samples = shortOk ? take : size;
    if (av_frame_get_buffer(m_frame, 0) < 0) return Abort(E_OUTOFMEMORY);
    if (take < m_frame->nb_samples)
      av_samples_set_silence(m_frame->data, 0, m_frame->nb_samples, m_ctx->ch_layout.nb_channels, m_ctx->sample_fmt);
    if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), take) < take) return Abort(E_FAIL);
    m_frame->pts = m_pts;
    m_pts += m_frame->nb_samples;
    const HRESULT hr = Encode(m_frame);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

HRESULT CFfmpegEncoder::Encode(AVFrame* frame) {
  const int sent = avcodec_send_frame(m_ctx, frame);
  if (sent < 0 && sent != AVERROR_EOF) return Abort(E_FAIL);
  while (true) {
    const int got = avcodec_receive_packet(m_ctx, m_packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
    if (got < 0) return Abort(E_FAIL);
    if (m_packet->size <= 0) {  // side data only (a FLAC encoder's final stream information)
      av_packet_unref(m_packet);
      continue;
    }
    IMediaSample* sample = nullptr;
    HRESULT hr = OutputPin()->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr)) {
      av_packet_unref(m_packet);
      return hr;
    }
    if (m_packet->size > sample->GetSize()) {
      sample->Release();
      av_packet_unref(m_packet);
      return Abort(VFW_E_BUFFER_OVERFLOW);
    }
    BYTE* out = nullptr;
    sample->GetPointer(&out);
    std::memcpy(out, m_packet->data, static_cast<size_t>(m_packet->size));
    sample->SetActualDataLength(m_packet->size);
    const int64_t pts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
    if (pts != AV_NOPTS_VALUE) {
      REFERENCE_TIME start = m_base + av_rescale_q(pts, m_ctx->time_base, kUnits);
      const int64_t length = m_packet->duration > 0 ? m_packet->duration : (m_row.video ? 1 : 0);
      REFERENCE_TIME stop = m_base + av_rescale_q(pts + length, m_ctx->time_base, kUnits);
      if (stop < start) stop = start;
      sample->SetTime(&start, &stop);
    }
    sample->SetSyncPoint((m_packet->flags & AV_PKT_FLAG_KEY) ? TRUE : FALSE);
    av_packet_unref(m_packet);
    hr = OutputPin()->Deliver(sample);
    sample->Release();
    if (hr != S_OK) return hr;
  }
}

HRESULT CFfmpegEncoder::EndOfStream() {
  if (!m_aborted && m_ctx && OutputPin()->IsConnected()) {
    if (!m_row.video) SendAudio(true);
    if (!m_aborted) Encode(nullptr);
  }
  return CTransformFilter::EndOfStream();
}

HRESULT CFfmpegEncoder::EndFlush() {
  {
    CAutoLock hold(&m_csReceive);
    // What the encoder holds belongs to the flushed stream: start afresh.
    if (m_in.IsValid()) {
      CMediaType connected(m_outType);
      if (SUCCEEDED(Reopen())) m_outType.Set(connected);
    }
  }
  return CTransformFilter::EndFlush();
}

}  // namespace codecs
