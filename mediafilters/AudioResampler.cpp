// Audio Resampler: PCM to PCM of another rate, channel count or sample size
// through the audio compression manager. Source bytes a conversion leaves
// over (and input that does not fit the output buffer) are kept and go first
// into the next conversion, whose start moves back by their duration; a
// failed conversion is an error, not a delivered sample.
#include <algorithm>
#include <cstring>
#include <vector>

#include "mediafilters/AudioFormats.h"
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/codecs/acm/msacm.h"
#include "platform/dshow/base/transform.h"

namespace mediafilters {
namespace {

// The byte rate turns byte counts into seconds: 2 channels of 16 bits at 44100 Hz make 176400. It
// is 0 until a format is set, so users test it before dividing.
struct PcmFormat {
  DWORD rate = 0;
  WORD channels = 0, bits = 0;
  double BytesPerSecond() const { return static_cast<double>(channels) * bits * rate / 8.0; }
};

// Wraps one ACM stream, opened on demand by Convert and closed when either format is set. The
// leftover bytes are in the source format, so they are only meaningful as long as that format
// stays.
class CAcmConverter {
 public:
  ~CAcmConverter() { CloseStream(); }
  void SetSource(const WAVEFORMATEX& f) {
    // The open stream is bound to the old format and the leftover consists of old-format bytes, so
    // both must go before the new format is stored.
    CloseStream();
    m_source = {f.nSamplesPerSec, f.nChannels, f.wBitsPerSample};
  }
  void SetDestination(const WAVEFORMATEX& f) {
    CloseStream();
    m_destination = {f.nSamplesPerSec, f.nChannels, f.wBitsPerSample};
  }
  void CloseStream() {
    if (m_stream) acmStreamClose(m_stream, 0);
    m_stream = nullptr;
    // Runs even with no stream open, since the plain copy path can leave bytes behind too.
    m_leftover.clear();
  }
  size_t Leftover() const { return m_leftover.size(); }
  bool Same() const {
    return m_source.rate == m_destination.rate && m_source.channels == m_destination.channels &&
           m_source.bits == m_destination.bits;
  }

  // Converts `input` (after the leftover) into `output`; `start` and
  // `duration` (seconds) come back for what was used.
  bool Convert(const BYTE* input, DWORD length, BYTE* output, DWORD room, double* start, double* duration,
               DWORD* used) {
    *used = 0;
    // Taken only while no bytes are waiting. With a leftover, equal formats also go through the
    // stream below, which puts the old bytes in front of the new ones.
    if (Same() && m_leftover.empty()) {  // nothing to convert: a copy of whole frames
      // At least 1, so unset formats do not cause a division by zero.
      DWORD frame = std::max<DWORD>(1, m_source.channels * m_source.bits / 8u);
      // Rounds down to whole frames: 10 bytes of 16-bit stereo, frame size 4, give 8, and the
      // other 2 become the leftover.
      DWORD give = std::min(length, room) / frame * frame;
      std::memcpy(output, input, give);
      m_leftover.assign(input + give, input + length);
      *used = give;
      *duration = m_source.BytesPerSecond() > 0 ? give / m_source.BytesPerSecond() : 0.0;
      return true;
    }
    // The stream is opened at the first conversion after a format change, so a pair of formats ACM
    // refuses shows up as a failed conversion.
    if (!m_stream && !OpenStream()) return false;
    // Declared out here because `source` may point into it until the rest is saved at the end.
    std::vector<BYTE> joined;
    const BYTE* source = input;
    DWORD total = length;
    if (!m_leftover.empty()) {
      joined.reserve(m_leftover.size() + length);
      joined.assign(m_leftover.begin(), m_leftover.end());
      joined.insert(joined.end(), input, input + length);
      source = joined.data();
      total = static_cast<DWORD>(joined.size());
      // The leftover was due before this input: 1764 bytes at 176400 bytes per second move the
      // start back by 0.01 s.
      if (m_source.BytesPerSecond() > 0) *start -= static_cast<double>(m_leftover.size()) / m_source.BytesPerSecond();
    }
    DWORD give = total, needed = 0;
    // Asks how much output the whole source would make. If that exceeds the room, the question is
    // turned round: with a conversion that doubles the size, 4000 bytes and room for 6000 leave
    // about 3000 to convert now.
    if (acmStreamSize(m_stream, total, &needed, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) return false;
    if (needed > room) {
      DWORD fits = 0;
      if (acmStreamSize(m_stream, room, &fits, ACM_STREAMSIZEF_DESTINATION) != MMSYSERR_NOERROR) return false;
      give = std::min(fits, total);  // the rest is kept for the next output
    }
    ACMSTREAMHEADER header;
    std::memset(&header, 0, sizeof header);
    header.cbStruct = sizeof header;
    header.pbSrc = const_cast<BYTE*>(source);
    header.cbSrcLength = give;
    header.pbDst = output;
    header.cbDstLength = room;
    if (acmStreamPrepareHeader(m_stream, &header, 0) != MMSYSERR_NOERROR) return false;
    // With this flag ACM converts whole source blocks only and reports in cbSrcLengthUsed how far
    // it got.
    MMRESULT r = acmStreamConvert(m_stream, &header, ACM_STREAMCONVERTF_BLOCKALIGN);
    // Comes before the result is tested, so the header is released on failure as well.
    acmStreamUnprepareHeader(m_stream, &header, 0);
    if (r != MMSYSERR_NOERROR) return false;
    *used = header.cbDstLengthUsed;
    // Keeps everything from the first unused byte up to `total`: the tail that filled no block and
    // whatever was held back for lack of room.
    std::vector<BYTE> rest(source + header.cbSrcLengthUsed, source + total);
    m_leftover.swap(rest);
    *duration = m_source.BytesPerSecond() > 0 ? header.cbSrcLengthUsed / m_source.BytesPerSecond() : 0.0;
    // The duration set above follows from the source bytes consumed, not from the output size, so
    // kept bytes are timed with the call that converts them.
    return true;
  }

 private:
  // Rebuilds a bare PCM header from the three stored values, so ACM sees the plain form even when
  // the pin's type was extensible.
  static WAVEFORMATEX Plain(const PcmFormat& f) {
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = f.channels;
    w.nSamplesPerSec = f.rate;
    w.wBitsPerSample = f.bits;
    w.nBlockAlign = static_cast<WORD>(f.channels * f.bits / 8);
    w.nAvgBytesPerSec = w.nBlockAlign * f.rate;
    return w;
  }
  bool OpenStream() {
    DWORD maxFormat = 0;
    if (acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &maxFormat) != MMSYSERR_NOERROR) return false;
    // Sized for the largest format ACM reports, and zero after the plain header copied in below.
    std::vector<BYTE> source(std::max<DWORD>(maxFormat, sizeof(WAVEFORMATEX)), 0);
    std::vector<BYTE> destination(source.size(), 0);
    WAVEFORMATEX s = Plain(m_source), d = Plain(m_destination);
    std::memcpy(source.data(), &s, sizeof s);
    std::memcpy(destination.data(), &d, sizeof d);
    // With no driver named, ACM looks for one that can convert between the two formats.
    return acmStreamOpen(&m_stream, nullptr, reinterpret_cast<WAVEFORMATEX*>(source.data()),
                         reinterpret_cast<WAVEFORMATEX*>(destination.data()), nullptr, 0, 0, 0) == MMSYSERR_NOERROR;
  }

  HACMSTREAM m_stream = nullptr;
  PcmFormat m_source, m_destination;
  std::vector<BYTE> m_leftover;
};

// Feeds the converter from the pins: SetMediaType passes on the formats, Transform converts sample
// by sample, and stopping discards what is left.
class CAudioResampler final : public CTransformFilter {
 public:
  CAudioResampler(IUnknown* outer, HRESULT* result)
      : CTransformFilter("Audio Resampler", outer, CLSID_AudioResampler, result) {
    // Four entries per rate, so position 31 is rate 31 / 4 = 7, 44100 Hz, with remainder 3, stereo
    // 16 bit.
    for (uint32_t rate : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u, 96000u, 192000u})
      m_formats.AddFormats(rate, 1, 2, 8, 16);
  }

  static bool IsPcm(const CMediaType& type) {
    const WAVEFORMATEX* f = WaveFormat(type);
    return type.majortype == MEDIATYPE_Audio && f &&
           (f->wFormatTag == WAVE_FORMAT_PCM || f->wFormatTag == WAVE_FORMAT_EXTENSIBLE);
  }
  HRESULT CheckInputType(const CMediaType* type) override { return IsPcm(*type) ? S_OK : E_FAIL; }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (!InputPin()->IsConnected() || !IsPcm(*in)) return E_FAIL;
    return IsPcm(*out) ? S_OK : E_FAIL;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0;
    // The end of the list answers with a success code that ends the enumeration of types.
    if (!m_formats.GetFormat(position, &rate, &channels, &bits, nullptr)) return VFW_S_NO_MORE_ITEMS;
    return MakePcmMediaType(type, rate, channels, bits);
  }
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    // A type without a wave block leaves the converter as it was.
    if (const WAVEFORMATEX* f = WaveFormat(*type)) {
      if (direction == PINDIR_INPUT)
        m_converter.SetSource(*f);
      else
        m_converter.SetDestination(*f);
    }
    return CTransformFilter::SetMediaType(direction, type);
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*) override {
    if (!InputPin()->IsConnected()) return E_UNEXPECTED;
    const WAVEFORMATEX* f = WaveFormat(OutputPin()->CurrentMediaType());
    if (!f) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want{};
    want.cBuffers = 1;
    want.cbAlign = 1;
    // Rate x channels x bits / 2 is four seconds of output: 44100 x 2 x 16 / 2 = 705600 bytes,
    // against 176400 a second.
    want.cbBuffer = std::max<LONG>(1, static_cast<LONG>(f->nSamplesPerSec * f->nChannels * f->wBitsPerSample / 2));
    return dshow::base::RequestBuffers(allocator, want);
  }
  HRESULT StopStreaming() override {
    // Without this, the next run would begin with the leftover of the last one.
    m_converter.CloseStream();
    return CTransformFilter::StopStreaming();
  }

  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    CMediaType type;
    // A sample may carry a new format. Setting it on the pin reaches the converter through
    // SetMediaType, which must happen before Convert; bytes kept in the old format are dropped.
    if (CarriedType(in, &type)) InputPin()->SetMediaType(&type);
    if (CarriedType(out, &type)) OutputPin()->SetMediaType(&type);
    REFERENCE_TIME start = 0, stop = 0;
    in->GetTime(&start, &stop);
    double s = TimeToSeconds(start), d = TimeToSeconds(stop - start);
    BYTE* src = nullptr;
    BYTE* dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    DWORD used = 0;
    if (!m_converter.Convert(src, static_cast<DWORD>(in->GetActualDataLength()), dst,
                             static_cast<DWORD>(out->GetSize()), &s, &d, &used)) {
      Log().Log("the conversion of a sample of %ld bytes failed", static_cast<long>(in->GetActualDataLength()));
      return E_FAIL;
    }
    out->SetActualDataLength(static_cast<LONG>(used));
    // Convert has changed both values. Input from 1.00 to 1.50 s with 0.01 s of leftover, all
    // consumed, comes back as s = 0.99 and d = 0.51, so the output runs from 0.99 to 1.50.
    REFERENCE_TIME a = SecondsToTime(s), b = SecondsToTime(s + d);
    out->SetTime(&a, &b);
    out->SetMediaTime(&a, &b);
    return S_OK;
  }

 private:
  CPcmFormatList m_formats;  // 11 rates × mono, stereo × 8, 16 bits
  CAcmConverter m_converter;
};

}  // namespace

CUnknown* CreateAudioResampler(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CAudioResampler>(outer, result);
}

}  // namespace mediafilters
