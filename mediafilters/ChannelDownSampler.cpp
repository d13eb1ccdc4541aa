// Audio Channel Down Sampler: folds PCM audio of any channel count into stereo
// by fixed speaker weights (1/128 steps, 128 is 1). Mixes 8- and 16-bit
// samples; 24- and 32-bit input is refused, since it cannot be mixed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "mediafilters/AudioFormats.h"
#include "mediafilters/ChannelMixer.h"
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/transform.h"

namespace mediafilters {

// Must run before Mix, and again on each input format change, since stride, sample size and
// weights all come from here.
void CChannelMixer::Configure(const WAVEFORMATEX& format) {
  m_rate = format.nSamplesPerSec;
  m_bits = static_cast<BYTE>(format.wBitsPerSample);
  m_bytes = static_cast<BYTE>((format.wBitsPerSample + 7) / 8);
  DWORD mask = 0;
  // The speaker mask exists only in the extensible form, so tag and size are both checked before
  // the cast; otherwise it stays 0 and the weights go by channel count.
  if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22)
    mask = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).dwChannelMask;
  m_weights = Weights(format.nChannels, mask);
}

// Returns one left/right pair per channel, in the order the channels are interleaved. In each pair
// the two weights add up to 128, so a channel is shared between the sides without gaining level.
// Mono and stereo ignore the mask.
std::vector<CChannelMixer::Weight> CChannelMixer::Weights(WORD channels, DWORD mask) {
  static const Weight kSpeakers[18] = {{128, 0}, {0, 128}, {64, 64}, {64, 64}, {128, 0}, {0, 128},
                                       {96, 32}, {32, 96}, {64, 64}, {128, 0}, {0, 128}, {64, 64},
                                       {128, 0}, {64, 64}, {0, 128}, {128, 0}, {64, 64}, {0, 128}};
  std::vector<Weight> w;
  if (channels == 1) return {{64, 64}};
  if (channels == 2) return {{128, 0}, {0, 128}};
  // Channels are stored in order of rising mask bits, so the table is walked from bit 0. Mask 0x3F
  // with 6 channels takes the first six entries.
  for (int bit = 0; bit < 18 && w.size() < channels; ++bit)
    if (mask & (1u << bit)) w.push_back(kSpeakers[bit]);
  // Only when the mask names none of the 18 speakers. These tables put the centre second, unlike
  // the mask order, where it comes third.
  if (w.empty()) {
    switch (channels) {
      case 3:
        w = {{128, 0}, {64, 64}, {0, 128}};
        break;
      case 4:
        w = {{128, 0}, {64, 64}, {0, 128}, {64, 64}};
        break;
      case 5:
        w = {{128, 0}, {64, 64}, {0, 128}, {128, 0}, {0, 128}};
        break;
      case 6:
        w = {{128, 0}, {64, 64}, {0, 128}, {128, 0}, {0, 128}, {64, 64}};
        break;
      default:
        break;
    }
  }
  while (w.size() < channels) w.push_back({64, 64});
  // The padding with centred weights makes the size equal the channel count, which Mix uses as its
  // frame stride.
  return w;
}

// Returns the bytes written; a partial frame at the end is ignored. 1200 bytes of 6-channel 16-bit
// audio are 100 frames and give 400 bytes. The caller must make sure `out` has that room.
size_t CChannelMixer::Mix(const BYTE* in, size_t length, BYTE* out) const {
  const size_t channels = m_weights.size();
  if (channels == 0 || (m_bytes != 1 && m_bytes != 2)) return 0;
  const size_t frames = length / (channels * m_bytes);
  for (size_t f = 0; f < frames; ++f) {
    int left = 0, right = 0;
    for (size_t c = 0; c < channels; ++c) {
      int s;
      if (m_bytes == 2) {
        const BYTE* p = in + (f * channels + c) * 2;
        // Joins the low and high byte by hand, then reads the result as signed, so the input needs
        // no alignment.
        s = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
      } else {
        // 8-bit PCM is unsigned with silence at 128; the shift to signed is undone when the result
        // is stored.
        s = static_cast<int>(in[f * channels + c]) - 128;
      }
      // The shift divides by 128: weight 64 on a sample of 1000 adds 500.
      left += (m_weights[c].left * s) >> 7;
      right += (m_weights[c].right * s) >> 7;
    }
    if (m_bytes == 2) {
      auto put = [&](int v, size_t at) {
        // Several channels add into one side, so the sum can leave the 16-bit range: two
        // full-weight samples of 30000 make 60000, stored as 32767.
        auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
        out[at] = static_cast<BYTE>(u & 0xFF);
        out[at + 1] = static_cast<BYTE>(u >> 8);
      };
      put(left, f * 4);
      put(right, f * 4 + 2);
    } else {
      out[f * 2] = static_cast<BYTE>(std::clamp(left, -128, 127) + 128);
      out[f * 2 + 1] = static_cast<BYTE>(std::clamp(right, -128, 127) + 128);
    }
  }
  return frames * m_bytes * 2;
}

namespace {

// Connects the mixer to the pins: the input type configures it, and the offered output type and
// buffer size follow from that.
class CChannelDownSampler final : public CTransformFilter {
 public:
  CChannelDownSampler(IUnknown* outer, HRESULT* result)
      : CTransformFilter("Audio Channel Down Sampler", outer, CLSID_ChannelDownSampler, result) {}

  HRESULT CheckInputType(const CMediaType* type) override {
    if (type->majortype != MEDIATYPE_Audio || type->subtype != MEDIASUBTYPE_PCM) return E_FAIL;
    const WAVEFORMATEX* f = WaveFormat(*type);
    // A channel count of 0 would leave the mixer without weights and a frame size of 0.
    if (!f || f->nChannels == 0) return E_FAIL;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return E_FAIL;  // cannot be mixed
    return S_OK;
  }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (!InputPin()->IsConnected() || CheckInputType(in) != S_OK) return E_FAIL;
    if (out->majortype != MEDIATYPE_Audio || out->subtype != MEDIASUBTYPE_PCM || !WaveFormat(*out)) return E_FAIL;
    return S_OK;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    // The single offered type is derived from the input, so there is none before the input is
    // connected.
    if (position != 0 || !InputPin()->IsConnected()) return E_FAIL;
    const WAVEFORMATEX* f = WaveFormat(InputPin()->CurrentMediaType());
    if (!f) return E_FAIL;
    return MakePcmMediaType(type, f->nSamplesPerSec, 2, f->wBitsPerSample);
  }
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    // The output side is not passed on, since the mixer writes stereo at the input's rate and
    // sample size.
    if (direction == PINDIR_INPUT) {
      if (const WAVEFORMATEX* f = WaveFormat(*type)) m_mixer.Configure(*f);
    }
    return CTransformFilter::SetMediaType(direction, type);
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    if (!InputPin()->IsConnected()) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want{};
    want.cBuffers = 1;
    want.cbAlign = 1;
    // One second of stereo output, and room for a whole input buffer mixed down.
    LONG second = static_cast<LONG>(m_mixer.BytesPerSample() * m_mixer.Rate() * 2);
    LONG fromInput = 0;
    ALLOCATOR_PROPERTIES in{};
    // Two output channels for every m_mixer.Channels() input ones, rounded up: a 1000-byte buffer
    // of 6 channels needs (2000 + 5) / 6 = 334. The test of the channel count comes last and
    // guards the division.
    if (IMemAllocator* a = InputPin()->PeekAllocator(); a && a->GetProperties(&in) == S_OK && m_mixer.Channels())
      fromInput =
          static_cast<LONG>((static_cast<size_t>(in.cbBuffer) * 2 + m_mixer.Channels() - 1) / m_mixer.Channels());
    want.cbBuffer = std::max({second, fromInput, LONG{1}});
    (void)request;
    return dshow::base::RequestBuffers(allocator, want);
  }

  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    CMediaType type;
    if (CarriedType(in, &type)) {
      // A format that arrives with a sample has not been through connection, so it gets the same
      // check before it reconfigures the mixer.
      if (CheckInputType(&type) != S_OK) return E_FAIL;
      InputPin()->SetMediaType(&type);
    }
    if (CarriedType(out, &type)) OutputPin()->SetMediaType(&type);
    BYTE* src = nullptr;
    BYTE* dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    size_t length = static_cast<size_t>(in->GetActualDataLength());
    size_t channels = m_mixer.Channels();
    if (channels == 0) return E_FAIL;
    // The same sum as Mix's return value, worked out beforehand because Mix is not told how large
    // the output buffer is.
    size_t need = length / (channels * m_mixer.BytesPerSample()) * m_mixer.BytesPerSample() * 2;
    if (need > static_cast<size_t>(out->GetSize())) {
      Log().Log("an input of %zu bytes mixes to %zu bytes, more than the output buffer holds", length, need);
      return E_FAIL;
    }
    out->SetActualDataLength(static_cast<LONG>(m_mixer.Mix(src, length, dst)));
    REFERENCE_TIME start = 0, stop = 0;
    // Mixing keeps the number of frames, so the input times fit the output unchanged; an untimed
    // input sets none.
    if (in->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET) out->SetTime(&start, &stop);
    return S_OK;
  }

 private:
  CChannelMixer m_mixer;
};

}  // namespace

CUnknown* CreateChannelDownSampler(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CChannelDownSampler>(outer, result);
}

}  // namespace mediafilters
