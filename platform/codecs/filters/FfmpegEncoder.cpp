/*
 * Maps class ids to FFmpeg encoders through one static table and runs the chosen encoder as a
 * DirectShow transform filter. Connecting the input opens the encoder core at once, because the
 * output type offered downstream is read back from the opened core. While streaming, Receive feeds
 * samples to the core, which hands each finished packet to Deliver; EndOfStream drains what is
 * left. The output pin writes its settings straight into the filter under m_settings, and Reopen
 * is where they reach the core. Code that needs both locks takes m_csFilter before m_settings.
 */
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

// Packs the first letter into the lowest byte, as bitmap headers store it: "FMP4" gives
// 0x34504D46. The array parameter of five admits only four-letter literals, and the uint8_t casts
// keep a negative char from spreading its sign into the higher bytes.
constexpr DWORD Four(const char (&c)[5]) {
  return DWORD(uint8_t(c[0])) | DWORD(uint8_t(c[1])) << 8 | DWORD(uint8_t(c[2])) << 16 | DWORD(uint8_t(c[3])) << 24;
}

// The compressors, video then audio. The DV row is the platform's own DV
// encoder, under its class id; the others are this module's.
const EncoderEntry kEncoders[] = {
    {CLSID_DVVideoEnc, "DV Video Encoder", "dvvideo", true, 0},
    {MakeGuid("B80AB0A0-7416-11D2-9EEB-006008039E37"), "MJPEG Compressor", "mjpeg", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C01"), "MPEG-4 Video", "mpeg4", true, Four("FMP4")},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C02"), "DivX MPEG-4 Video", "mpeg4", true, Four("DX50")},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C03"), "XviD MPEG-4 Video", "mpeg4", true, Four("XVID")},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C04"), "MPEG-4 Video V2", "msmpeg4v2", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C05"), "MPEG-4 Video V3", "msmpeg4", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C06"), "WMVideo7 Encoder", "wmv1", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C07"), "WMVideo8 Encoder", "wmv2", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C08"), "H.263", "h263", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C09"), "H.263+", "h263p", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0A"), "H.264", "libx264", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0B"), "FLV Video", "flv", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0C"), "Video 1", "msvideo1", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0D"), "Theora Video", "libtheora", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0E"), "VP8 Video", "libvpx", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C0F"), "Huffyuv", "huffyuv", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C10"), "Cinepak", "cinepak", true, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D01"), "WMAudio7 Encoder", "wmav1", false, 0},
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D02"), "WMAudio8 Encoder", "wmav2", false, 0},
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
    {MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4D0E"), "PCM", "pcm_s16le", false, 0},
};
constexpr size_t kEncoderCount = sizeof kEncoders / sizeof kEncoders[0];
// A new row needs kEncoderRowCount in the header raised with it, or the build stops here.
static_assert(kEncoderCount == kEncoderRowCount, "the class table makes one routine per row");

// The NTSC height doubles as the threshold in Settings: an input taller than 480 lines is taken
// for PAL.
constexpr int kDvNtscHeight = 480, kDvPalHeight = 576, kDvWidth = 720;

}  // namespace

// The rows are static, so the pointer stays valid for the life of the program; a null count is
// accepted.
const EncoderEntry* EncoderEntries(size_t* count) {
  if (count) *count = kEncoderCount;
  return kEncoders;
}

// Looks the encoder up by name, not by codec id, so a row such as libx264 depends on what the
// FFmpeg in use was built with.
bool EncoderPresent(const EncoderEntry& row) { return avcodec_find_encoder_by_name(row.encoder) != nullptr; }

// Finds a row whether or not its encoder is present; a caller that means to build a filter checks
// EncoderPresent as well, as Create does.
const EncoderEntry* FindEncoder(REFCLSID clsid) {
  for (const EncoderEntry& row : kEncoders)
    if (row.clsid == clsid) return &row;
  return nullptr;
}

// Each row's old record is removed first even when registering, so a repeated registration
// replaces it and a row whose encoder has gone missing drops out of the category. A failing row
// does not stop the others; the last failure is what the caller gets.
HRESULT RegisterCompressors(bool doRegister) {
  // Merit "do not use" keeps the graph builder from inserting a compressor on its own while it
  // connects pins; the filters are meant to be picked from their category.
  const REGFILTER2 info{1, MERIT_DO_NOT_USE, 0, nullptr};
  HRESULT result = S_OK;
  for (const EncoderEntry& row : kEncoders) {
    const CLSID& category = row.video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory;
    // The wide pointer below looks into this string, so the string must live until the row's
    // records are written.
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

// Audio rows deny IAMVideoCompression, so a caller can tell from the query alone whether quality
// and key frames apply.
HRESULT CEncoderOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAMVideoCompression && m_encoder->m_row.video)
    return GetInterface(static_cast<IAMVideoCompression*>(this), object);
  if (iid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig*>(this), object);
  return CTransformOutputPin::NonDelegatingQueryInterface(iid, object);
}

// Any negative rate is folded to -1, the one value that stands for the encoder's default; 0 is
// kept as given. A running encoder does not see the change until Reopen reads the settings again.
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
// Accepts 0 to 1 and folds negatives to -1, the encoder's default; 1.5 is refused and leaves the
// old value in place.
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
    // The size counts the terminator: "1" needs 4 bytes.
    const int bytes = static_cast<int>((text.size() + 1) * sizeof(char16_t));
    if (out && *size > 0) {
      const size_t room = static_cast<size_t>(*size) / sizeof(char16_t);
      if (room > 0) {
        // One place is kept for the terminator, so a short buffer gets a cut but terminated text.
        // With 10 bytes for "H.264", room is 5, four letters are copied ("H.26"), and the size
        // handed back is still the full 12, which tells the caller to ask again.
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

// Only the bit rate is taken from the type; its subtype, picture size or sample rate change
// nothing. The format block's kind and length are checked before it is cast.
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
    // Bytes per second become bits: 16000 gives 128000. Widening before the multiplication keeps
    // large rates from wrapping at 32 bits.
    rate = int64_t(reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat)->nAvgBytesPerSec) * 8;
  }
  {
    // This lock is let go before the filter lock is taken. Reopen runs under the filter lock and
    // takes m_settings inside Settings, so holding both here in the opposite order could deadlock.
    CAutoLock hold(&m_encoder->m_settings);
    m_encoder->m_bitRate = rate;
  }
  CAutoLock filter(&m_encoder->m_csFilter);
  // Before the output is connected, reopening makes the offered type reflect the new rate. Once
  // connected, the agreed type must stand, so the rate waits for the next start.
  return m_encoder->m_in.IsValid() && !IsConnected() ? m_encoder->Reopen() : S_OK;
}

// The result is a fresh copy that the caller frees. It exists as soon as the input is connected,
// since Reopen fills m_outType then; "not connected" therefore speaks of the input, not of this
// pin.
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

// Serves the single type at index 0 and leaves the capability block untouched, in line with the
// size of 0 reported by GetNumberOfCapabilities.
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

CFfmpegEncoder::~CFfmpegEncoder() = default;

// Refuses a row without its encoder before anything is built, so a filter made here starts with a
// codec that was just found.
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

// Tests the encoder's name rather than the class id, so a further row on the same encoder would
// get the DV treatment too.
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

// From here on the caller's choice of standard overrides the guess Settings makes from the input
// height. The resolution constant stands for full size in both standards: PAL passes it too and
// still gets 576 lines. As in SetFormat, the settings lock is released before the filter lock is
// taken.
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

EncoderSettings CFfmpegEncoder::Settings(const CMediaType& in) {
  // Collects the values under m_settings into one copy, so the core is opened with a consistent
  // set even while another thread changes them.
  EncoderSettings s;
  CAutoLock hold(&m_settings);
  if (IsDv()) {
    AVCodecParameters* par = avcodec_parameters_alloc();
    // Without an explicit choice the input height decides: 576 lines give PAL, 480 or fewer give
    // NTSC. A type that cannot be read, or a failed allocation, falls back to NTSC.
    const bool pal = m_palChosen ? m_pal : (par && ParametersFromMediaType(in, par) && par->height > kDvNtscHeight);
    avcodec_parameters_free(&par);
    s.width = kDvWidth;
    s.height = pal ? kDvPalHeight : kDvNtscHeight;
    // The chroma layout goes with the standard: DVSD uses 4:2:0 for PAL and 4:1:1 for NTSC.
    s.pixelFormat = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    // NTSC runs at 30000/1001, about 29.97 frames per second; the exact fraction avoids drift
    // against the sound.
    s.frameRateNum = pal ? 25 : 30000;
    s.frameRateDen = pal ? 1 : 1001;
    s.keyFrameRate = m_keyFrameRate;
    return s;
  }
  // Audio rows get -1 for both, so picture settings never reach an audio encoder.
  s.quality = m_row.video ? m_quality : -1;
  s.keyFrameRate = m_row.video ? m_keyFrameRate : -1;
  s.bitRate = m_bitRate;
  return s;
}

// The settings are worked out from the proposed type, not from m_in, which is still empty or stale
// at this point; for DV that type's height may decide the standard.
HRESULT CFfmpegEncoder::CheckInputType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (!m_codec || (m_codec->type == AVMEDIA_TYPE_VIDEO) != m_row.video) return VFW_E_TYPE_NOT_ACCEPTED;
  return CEncoderCore::Check(m_codec, *type, Settings(*type));
}

// The input is not looked at: the opened encoder dictates the output, so only an exact match with
// m_outType passes.
HRESULT CFfmpegEncoder::CheckTransform(const CMediaType*, const CMediaType* out) {
  if (!out) return E_POINTER;
  return m_outType.IsValid() && *out == m_outType ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Exactly one type is offered, and only after the input is connected, because before that there is
// no encoder to ask.
HRESULT CFfmpegEncoder::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (!m_outType.IsValid()) return E_UNEXPECTED;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_outType);
}

// Works on a copy and only ever raises the figures downstream asked for. The buffer must hold the
// core's largest packet, since Deliver aborts the stream on one that does not fit.
HRESULT CFfmpegEncoder::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 4);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, static_cast<LONG>(m_core.BufferSize()));
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

// Opens the core for m_in, which must be valid, and overwrites m_outType with the type the core
// reports. Callers that run with a connected output save that type first and put it back. On
// failure the core is left closed; only success clears m_aborted.
HRESULT CFfmpegEncoder::Reopen() {
  if (!m_codec) return VFW_E_TYPE_NOT_ACCEPTED;
  HRESULT hr = m_core.Open(m_codec, m_in, Settings(m_in));
  if (SUCCEEDED(hr)) hr = m_core.OutputType(&m_outType);
  if (FAILED(hr)) {
    m_core.Close();
    return hr;
  }
  // Several rows share the mpeg4 encoder and differ only in this code. Header and subtype are
  // changed together, because downstream filters may match on either one.
  if (m_row.video && m_row.fourcc && m_outType.formattype == FORMAT_VideoInfo &&
      m_outType.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    reinterpret_cast<VIDEOINFOHEADER*>(m_outType.pbFormat)->bmiHeader.biCompression = m_row.fourcc;
    m_outType.subtype = com::FourCCGuid(m_row.fourcc);
  }
  m_aborted = false;
  return S_OK;
}

// The output direction needs no work, as its type came from Reopen. For the input the encoder is
// really opened here, so settings or formats it rejects fail the connection; both types are then
// cleared, which makes IsValid false everywhere else.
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

// Only losing the input closes the encoder. When the output disconnects, core and type stay, so
// the pin can be connected elsewhere without touching the input.
HRESULT CFfmpegEncoder::BreakConnect(PIN_DIRECTION direction) {
  if (direction == PINDIR_INPUT) {
    m_core.Close();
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
  // Reopen has just rewritten m_outType from the settings of now, and CheckTransform compares
  // against it; the type agreed with downstream is restored so that both sides still mean the same
  // one.
  if (SUCCEEDED(hr) && OutputPin()->IsConnected()) m_outType.Set(connected);
  return hr;
}

// The core stays open after a stop; the next StartStreaming reopens it and BreakConnect closes it.
HRESULT CFfmpegEncoder::StopStreaming() { return S_OK; }

// The flag makes later Receive calls answer S_FALSE and keeps EndOfStream from draining. The graph
// is told the real reason, while the E_FAIL returned travels back through the core to Receive.
HRESULT CFfmpegEncoder::Abort(HRESULT why) {
  m_aborted = true;
  NotifyEvent(EC_ERRORABORT, why, 0);
  return E_FAIL;
}

HRESULT CFfmpegEncoder::Deliver(AVPacket& packet) {
  IMediaSample* sample = nullptr;
  HRESULT hr = OutputPin()->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  // Checked before the copy: a packet cut to fit would be a broken frame, so the stream ends
  // instead.
  if (packet.size > sample->GetSize()) {
    sample->Release();
    return Abort(VFW_E_BUFFER_OVERFLOW);
  }
  BYTE* out = nullptr;
  sample->GetPointer(&out);
  std::memcpy(out, packet.data, static_cast<size_t>(packet.size));
  sample->SetActualDataLength(packet.size);
  REFERENCE_TIME start = 0, stop = 0;
  // Where the core has no times for the packet, none are set on the sample.
  if (m_core.Times(packet, &start, &stop)) sample->SetTime(&start, &stop);
  // Key packets become sync points, which is how a writer downstream knows where a seek may land.
  sample->SetSyncPoint((packet.flags & AV_PKT_FLAG_KEY) ? TRUE : FALSE);
  hr = OutputPin()->Deliver(sample);
  sample->Release();
  return hr;
}

// S_FALSE after an abort asks upstream to stop sending. With no open core or no connected output
// the sample is swallowed and S_OK returned. One sample may yield no packet or several, so Deliver
// runs as a callback of Feed rather than once per call.
HRESULT CFfmpegEncoder::Receive(IMediaSample* sample) {
  if (m_aborted) return S_FALSE;
  if (!m_core.IsOpen() || !OutputPin()->IsConnected()) return S_OK;
  const HRESULT hr = m_core.Feed(sample, [this](AVPacket& packet) { return Deliver(packet); });
  // E_FAIL can come from the core or from Deliver. Only a fault recorded in the core leads to
  // Abort here, and not when Deliver has already aborted, so the graph gets a single
  // EC_ERRORABORT.
  if (hr == E_FAIL && FAILED(m_core.Fault())) return m_aborted ? hr : Abort(m_core.Fault());
  return hr;
}

HRESULT CFfmpegEncoder::EndOfStream() {
  if (!m_aborted && m_core.IsOpen() && OutputPin()->IsConnected()) {
    // The encoder may hold back frames; they must go out before the end of stream is passed on, or
    // the tail of the recording would be lost.
    const HRESULT hr = m_core.Drain([this](AVPacket& packet) { return Deliver(packet); });
    if (hr == E_FAIL && FAILED(m_core.Fault()) && !m_aborted) Abort(m_core.Fault());
  }
  // Passed on even after a failure, so downstream is not left waiting for the end.
  return CTransformFilter::EndOfStream();
}

HRESULT CFfmpegEncoder::EndFlush() {
  {
    // Keeps Receive out while the core is closed and opened again.
    CAutoLock hold(&m_csReceive);
    // What the encoder holds belongs to the flushed stream: start afresh.
    if (m_in.IsValid()) {
      // Saved for the same reason as in StartStreaming: a flush must not change the type
      // downstream agreed to.
      CMediaType connected(m_outType);
      if (SUCCEEDED(Reopen())) m_outType.Set(connected);
    }
  }
  // The base call comes last, so the encoder is already fresh when the flush ends for the filters
  // downstream.
  return CTransformFilter::EndFlush();
}

}  // namespace codecs
