// LPCM Decoder: the big-endian linear PCM of DVD-Video streams to ordinary
// little-endian PCM, in place. 16-bit audio swaps the bytes of every word.
// 24-bit DVD audio stores each pair of samples per channel as the 2 × channels
// high words (big-endian) followed by the 2 × channels low bytes; each group is
// rewritten as six little-endian 24-bit samples in the same space. 20-bit audio
// would need more room than it arrives in and is refused at connection.
#include <cstring>
#include <vector>

#include "mediafilters/AudioFormats.h"
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/transip.h"

namespace mediafilters {
namespace {

// The in-place pins with the type checks of a transform: the output offers
// the decoder's own type, not the upstream one.
class CLpcmInputPin final : public CTransInPlaceInputPin {
 public:
  CLpcmInputPin(CTransInPlaceFilter* filter, HRESULT* result)
      : CTransInPlaceInputPin("LPCM input pin", filter, result, u"Input") {}
  HRESULT CheckMediaType(const CMediaType* type) override {
    HRESULT hr = m_pTIPFilter->CheckInputType(type);
    if (hr != S_OK) return hr;
    CTransInPlaceOutputPin* out = m_pTIPFilter->OutputPin();
    return out->IsConnected() ? m_pTIPFilter->CheckTransform(type, &out->CurrentMediaType()) : S_OK;
  }
};

class CLpcmOutputPin final : public CTransInPlaceOutputPin {
 public:
  CLpcmOutputPin(CTransInPlaceFilter* filter, HRESULT* result)
      : CTransInPlaceOutputPin("LPCM output pin", filter, result, u"Output") {}
  HRESULT CheckMediaType(const CMediaType* type) override {
    CTransInPlaceInputPin* in = m_pTIPFilter->InputPin();
    if (!in->IsConnected()) return E_INVALIDARG;
    return m_pTIPFilter->CheckTransform(&in->CurrentMediaType(), type);
  }
  HRESULT GetMediaType(int position, CMediaType* type) override { return m_pTIPFilter->GetMediaType(position, type); }
};

class CLpcmDecoder final : public CTransInPlaceFilter {
 public:
  CLpcmDecoder(IUnknown* outer, HRESULT* result)
      : CTransInPlaceFilter("LPCM Decoder", outer, CLSID_LpcmDecoder, result, true) {}

  bool CreatePins() override { return MakePins<CLpcmInputPin, CLpcmOutputPin>(this, m_pInput, m_pOutput); }

  HRESULT CheckInputType(const CMediaType* type) override {
    if (type->majortype != MEDIATYPE_Audio || type->subtype != MEDIASUBTYPE_DVD_LPCM_AUDIO) return E_FAIL;
    const WAVEFORMATEX* f = WaveFormat(*type);
    if (f && f->wBitsPerSample != 16 && f->wBitsPerSample != 24) return E_FAIL;
    return S_OK;
  }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (CheckInputType(in) != S_OK) return S_FALSE;
    if (out->majortype != MEDIATYPE_Audio || out->subtype != MEDIASUBTYPE_PCM) return S_FALSE;
    return S_OK;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0 || !InputPin()->IsConnected()) return VFW_S_NO_MORE_ITEMS;
    HRESULT hr = type->Set(InputPin()->CurrentMediaType());
    if (FAILED(hr)) return hr;
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    if (WaveFormat(*type)) {
      auto* f = reinterpret_cast<WAVEFORMATEX*>(type->pbFormat);
      f->wFormatTag = WAVE_FORMAT_PCM;
      f->nBlockAlign = static_cast<WORD>(f->nChannels * f->wBitsPerSample / 8);
      f->nAvgBytesPerSec = f->nBlockAlign * f->nSamplesPerSec;
    }
    return S_OK;
  }

  HRESULT BreakConnect(PIN_DIRECTION direction) override {
    if (direction == PINDIR_OUTPUT) m_reconnect = true;
    return CTransInPlaceFilter::BreakConnect(direction);
  }
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receiver) override {
    if (!GetFilterGraph()) return VFW_E_NOT_IN_GRAPH;
    if (direction == PINDIR_OUTPUT && m_reconnect && InputPin()->IsConnected()) {
      m_reconnect = false;
      CMediaType type(InputPin()->CurrentMediaType());
      return ReconnectPin(InputPin(), &type);
    }
    (void)receiver;
    return S_OK;
  }

  HRESULT Transform(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    LONG n = sample->GetActualDataLength();
    const WAVEFORMATEX* f = WaveFormat(InputPin()->CurrentMediaType());
    if (f && f->wBitsPerSample == 24) {
      Convert24(data, n, f->nChannels ? f->nChannels : 1);
      return S_OK;
    }
    for (LONG i = 0; i + 1 < n; i += 2) std::swap(data[i], data[i + 1]);
    return S_OK;
  }

 private:
  void Convert24(BYTE* data, LONG n, WORD channels) {
    const size_t samples = 2u * channels;  // one group: two samples per channel
    const size_t group = samples * 3;
    m_group.resize(group);
    for (size_t at = 0; at + group <= static_cast<size_t>(n); at += group) {
      std::memcpy(m_group.data(), data + at, group);
      const BYTE* high = m_group.data();
      const BYTE* low = m_group.data() + samples * 2;
      for (size_t s = 0; s < samples; ++s) {
        data[at + s * 3] = low[s];
        data[at + s * 3 + 1] = high[s * 2 + 1];
        data[at + s * 3 + 2] = high[s * 2];
      }
    }
  }
  bool m_reconnect = true;
  std::vector<BYTE> m_group;  // streaming thread
};

}  // namespace

CUnknown* CreateLpcmDecoder(IUnknown* outer, HRESULT* result) { return CreateFilter<CLpcmDecoder>(outer, result); }

}  // namespace mediafilters
