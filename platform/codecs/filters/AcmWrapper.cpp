/*
 * Converts PCM audio between sample rates, channel counts and sample sizes through an ACM stream.
 * Setting the input type builds the list of output types; Receive and EndOfStream both feed
 * Convert, which opens the stream on first use and delivers as many buffers as the input fills.
 * The stream, the unconverted bytes and the time count belong together: CloseStream drops them all
 * on a type change, disconnect, stop or flush, and the next Convert starts afresh.
 */
#include "platform/codecs/filters/AcmWrapper.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/channel_layout.h>
}

namespace codecs {

namespace {

// The PCM format of a type the wrapper takes; false for anything else.
bool ReadPcm(const CMediaType& type, WAVEFORMATEX* out) {
  if (type.majortype != MEDIATYPE_Audio || type.formattype != FORMAT_WaveFormatEx || !type.pbFormat ||
      type.cbFormat < sizeof(WAVEFORMATEX))
    return false;
  WAVEFORMATEX f;
  // Copied out because the format block is plain bytes with no promise of alignment.
  std::memcpy(&f, type.pbFormat, sizeof f);
  bool pcm = f.wFormatTag == WAVE_FORMAT_PCM;
  if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && type.cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
    GUID sub;
    std::memcpy(&sub, type.pbFormat + offsetof(WAVEFORMATEXTENSIBLE, SubFormat), sizeof sub);
    pcm = sub == MEDIASUBTYPE_PCM;
  }
  if (!pcm) return false;
  HACMSTREAM probe = nullptr;
  // An extensible format is cut down to its plain PCM fields, so the ACM sees the same kind of
  // format whichever way the type was written.
  WAVEFORMATEX plain = f;
  plain.wFormatTag = WAVE_FORMAT_PCM;
  plain.cbSize = 0;
  // The query flag only asks whether the format is accepted; no stream is opened, so `probe` needs
  // no close. `out` is written only after a yes.
  if (acmStreamOpen(&probe, nullptr, &plain, &plain, nullptr, 0, 0, ACM_STREAMOPENF_QUERY) != MMSYSERR_NOERROR)
    return false;
  *out = plain;
  return true;
}

// Gives an empty type when memory runs out or the table refuses the format; SetMediaType skips
// such types through IsValid.
CMediaType PcmType(DWORD rate, int channels, int bits) {
  AVCodecParameters* par = avcodec_parameters_alloc();
  CMediaType type;
  if (!par) return type;
  par->codec_type = AVMEDIA_TYPE_AUDIO;
  par->codec_id = bits == 8    ? AV_CODEC_ID_PCM_U8
                  : bits == 16 ? AV_CODEC_ID_PCM_S16LE
                  : bits == 24 ? AV_CODEC_ID_PCM_S24LE
                               : AV_CODEC_ID_PCM_S32LE;
  par->sample_rate = static_cast<int>(rate);
  av_channel_layout_default(&par->ch_layout, channels);
  AM_MEDIA_TYPE mt;
  if (SUCCEEDED(MediaTypeFromParameters(*par, AVRational{0, 1}, &mt))) {
    type = mt;
    FreeMediaType(mt);
  }
  avcodec_parameters_free(&par);
  return type;
}

}  // namespace

CUnknown* CAcmWrapper::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CAcmWrapper(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CAcmWrapper::CAcmWrapper(IUnknown* outer, HRESULT* result)
    : CTransformFilter("ACM Wrapper", outer, CLSID_ACMWrapper, result) {}

CAcmWrapper::~CAcmWrapper() { CloseStream(); }

// Clearing m_timeKnown makes the next timed sample set a new start, and m_produced has to return
// to 0 with it because output times count from that start.
void CAcmWrapper::CloseStream() {
  if (m_stream) acmStreamClose(m_stream, 0);
  m_stream = nullptr;
  m_leftover.clear();
  m_timeKnown = false;
  m_produced = 0;
}

HRESULT CAcmWrapper::CheckInputType(const CMediaType* in) {
  WAVEFORMATEX f;
  return in && ReadPcm(*in, &f) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Each side is tested by itself. Whether the ACM converts between the two shows only when Convert
// opens the stream.
HRESULT CAcmWrapper::CheckTransform(const CMediaType* in, const CMediaType* out) {
  WAVEFORMATEX a, b;
  if (!in || !out || !ReadPcm(*in, &a) || !ReadPcm(*out, &b)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAcmWrapper::SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
  // An open stream is bound to the old formats, so it goes before m_in or m_out changes.
  CloseStream();
  if (direction == PINDIR_INPUT) {
    if (!ReadPcm(*type, &m_in)) return VFW_E_TYPE_NOT_ACCEPTED;
    m_outTypes.clear();
    // The input's own type is offered first, ahead of the conversions. Up to 40 follow (10 rates,
    // stereo then mono, 16 then 8 bits), less the one that equals the input.
    m_outTypes.push_back(*type);
    for (DWORD rate : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u, 96000u})
      for (int channels : {2, 1})
        for (int bits : {16, 8}) {
          CMediaType t = PcmType(rate, channels, bits);
          if (t.IsValid() && t != *type) m_outTypes.push_back(t);
        }
    return S_OK;
  }
  return ReadPcm(*type, &m_out) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAcmWrapper::BreakConnect(PIN_DIRECTION direction) {
  CloseStream();
  if (direction == PINDIR_INPUT) m_outTypes.clear();
  return S_OK;
}

HRESULT CAcmWrapper::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  // The list is empty until an input type is set and again after the input disconnects.
  if (m_outTypes.empty()) return E_UNEXPECTED;
  if (position >= static_cast<int>(m_outTypes.size())) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_outTypes[static_cast<size_t>(position)]);
}

HRESULT CAcmWrapper::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 4);
  // A second of output; longer conversions go out in several buffers.
  const DWORD perSecond = m_out.nAvgBytesPerSec;  // a copy: the format's fields are packed
  // For 44100 Hz, stereo, 16 bits this asks for 176400 bytes; the floor of 4096 counts only for
  // formats with a lower byte rate.
  want.cbBuffer = std::max<LONG>(want.cbBuffer, static_cast<LONG>(std::max<DWORD>(perSecond, 4096)));
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

HRESULT CAcmWrapper::StopStreaming() {
  CloseStream();
  return S_OK;
}

// Replaces the base class's one buffer out for one buffer in: an input sample may yield no output
// yet, or several buffers.
HRESULT CAcmWrapper::Receive(IMediaSample* sample) {
  if (!OutputPin()->IsConnected()) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  if (!m_timeKnown && SUCCEEDED(sample->GetTime(&start, &stop))) {
    // The first output sample starts where the first input did.
    m_start = start;
    m_timeKnown = true;
  }
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  return Convert(data, static_cast<size_t>(sample->GetActualDataLength()), false);
}

HRESULT CAcmWrapper::EndOfStream() {
  // The rest goes out before the end of stream is passed on. The result is ignored so that
  // downstream learns of the end even after a failed conversion.
  if (OutputPin()->IsConnected()) Convert(nullptr, 0, true);
  return CTransformFilter::EndOfStream();
}

HRESULT CAcmWrapper::EndFlush() {
  {
    // Held so that the stream is not closed under a running Convert, and released before the base
    // class passes the flush on.
    CAutoLock hold(&m_csReceive);
    CloseStream();
  }
  return CTransformFilter::EndFlush();
}

HRESULT CAcmWrapper::Convert(const BYTE* bytes, size_t length, bool end) {
  if (!m_stream && acmStreamOpen(&m_stream, nullptr, &m_in, &m_out, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
                       MMSYSERR_NOERROR) {
    m_stream = nullptr;
    NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
    return E_FAIL;
  }
  // Only whole blocks are converted, so a block split between two samples waits here for its other
  // half.
  m_leftover.insert(m_leftover.end(), bytes, bytes + length);
  size_t used = 0;
  while (true) {
    IMediaSample* out = nullptr;
    HRESULT hr = OutputPin()->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* to = nullptr;
    out->GetPointer(&to);
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = m_leftover.data() + used;
    // The cap keeps the length within a DWORD; whatever lies beyond it is left to the next pass.
    h.cbSrcLength = static_cast<DWORD>(std::min<size_t>(m_leftover.size() - used, 1u << 30));
    h.pbDst = to;
    h.cbDstLength = static_cast<DWORD>(out->GetSize());
    BYTE none = 0;
    // Keeps the source pointer non-null when no input is left, as in the last passes at the end of
    // the stream; the length stays 0.
    if (!h.pbSrc || h.cbSrcLength == 0) h.pbSrc = &none;
    const bool last = end && h.cbSrcLength <= h.cbDstLength;  // drain once the rest fits
    MMRESULT r = acmStreamPrepareHeader(m_stream, &h, 0);
    if (r == MMSYSERR_NOERROR)
      r = acmStreamConvert(m_stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN | (last ? ACM_STREAMCONVERTF_END : 0));
    acmStreamUnprepareHeader(m_stream, &h, 0);
    if (r != MMSYSERR_NOERROR) {
      out->Release();
      NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
      return E_FAIL;  // reported, not delivered as if it worked
    }
    used += h.cbSrcLengthUsed;
    // Nothing written means that the input left is too short for a block or that the drain is
    // done, so the unused buffer goes back undelivered.
    if (h.cbDstLengthUsed == 0) {
      out->Release();
      break;
    }
    out->SetActualDataLength(static_cast<LONG>(h.cbDstLengthUsed));
    const LONGLONG frames = h.cbDstLengthUsed / m_out.nBlockAlign;
    // Times come from the running total, so rounding does not add up and each buffer starts where
    // the last one stopped. At 44100 Hz frame 1 is at 226 and frame 2 at 453, not 452.
    REFERENCE_TIME t0 = m_start + m_produced * 10000000LL / m_out.nSamplesPerSec;
    m_produced += frames;
    REFERENCE_TIME t1 = m_start + m_produced * 10000000LL / m_out.nSamplesPerSec;
    out->SetTime(&t0, &t1);
    out->SetSyncPoint(TRUE);
    hr = OutputPin()->Deliver(out);
    out->Release();
    // Also stops on S_FALSE, the downstream filter's way of refusing more data.
    if (hr != S_OK) return hr;
    // A full buffer may have left input behind and calls for another pass. At the end of the
    // stream the loop runs on until a pass writes nothing.
    if (h.cbDstLengthUsed < h.cbDstLength && !end) break;  // the rest waits for more input
  }
  // Consumed bytes are removed once, after all passes; until then `used` marks the position.
  m_leftover.erase(m_leftover.begin(), m_leftover.begin() + static_cast<long>(used));
  return S_OK;
}

}  // namespace codecs
