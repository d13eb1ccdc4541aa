/*
 * Negotiates the pin types of an audio mux and replaces sample times with byte positions. Each pin
 * checks a proposed type against both neighbours, and CompleteConnect reconnects the opposite pin
 * so that the two types keep matching. While streaming, Receive takes a position from the current
 * record and advances it after a successful delivery. StopStreaming passes the records to the
 * subclass before dropping them, so the final header pass still sees the totals.
 */
#include "mediafilters/MuxTransform.h"

#include "mediafilters/AudioFormats.h"

namespace mediafilters {
namespace {

class CMuxInputPin final : public CTransInPlaceInputPin {
 public:
  CMuxInputPin(CMuxTransform* filter, HRESULT* result)
      : CTransInPlaceInputPin("Mux input pin", filter, result, u"Input"), m_mux(filter) {}
  // With the output already connected, a new input type would also change the output type, so the
  // downstream pin has to accept the adjusted form as well.
  HRESULT CheckMediaType(const CMediaType* type) override {
    HRESULT hr = m_mux->CheckInputType(type);
    if (hr != S_OK) return hr;
    CTransInPlaceOutputPin* out = m_mux->OutputPin();
    if (!out->IsConnected()) return S_OK;
    CMediaType adjusted(*type);
    m_mux->AdjustOutputType(&adjusted);
    return out->GetConnected()->QueryAccept(&adjusted) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }

 private:
  CMuxTransform* m_mux;
};

class CMuxOutputPin final : public CTransInPlaceOutputPin {
 public:
  CMuxOutputPin(CMuxTransform* filter, HRESULT* result)
      : CTransInPlaceOutputPin("Mux output pin", filter, result, u"Output"), m_mux(filter) {}
  HRESULT GetMediaType(int position, CMediaType* type) override { return m_mux->GetMediaType(position, type); }
  HRESULT CheckMediaType(const CMediaType* type) override {
    // While streaming over two allocators only the type already in use passes; otherwise the
    // proposal is traced back to an upstream type, which both the subclass and the upstream pin
    // must accept.
    if (!m_mux->IsStopped() && m_mux->UsingDifferentAllocators()) return *type == m_mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    CTransInPlaceInputPin* in = m_mux->InputPin();
    if (!in->IsConnected()) return E_FAIL;
    CMediaType upstream;
    if (!m_mux->FindUpstreamType(*type, &upstream)) {
      // An upstream pin that enumerates nothing: the input's own type decides.
      if (!m_mux->MatchesOutputType(in->CurrentMediaType(), *type)) return E_FAIL;
      return S_OK;
    }
    if (m_mux->CheckInputType(&upstream) != S_OK) return E_FAIL;
    return in->GetConnected()->QueryAccept(&upstream) == S_OK ? S_OK : E_FAIL;
  }

 private:
  CMuxTransform* m_mux;
};

}  // namespace

// A short write counts as a failure even when the stream reports success; a length of zero
// succeeds without touching the stream.
bool WriteAll(IStream* stream, const void* bytes, ULONG length) {
  ULONG written = 0;
  return length == 0 || (SUCCEEDED(stream->Write(bytes, length, &written)) && written == length);
}

bool SeekTo(IStream* stream, LONGLONG position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  return SUCCEEDED(stream->Seek(to, STREAM_SEEK_SET, nullptr));
}

CMuxTransform::CMuxTransform(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
    : CTransInPlaceFilter(name, outer, clsid, result, true), m_passTime(GetOwner()) {}

HRESULT CMuxTransform::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPassTime) return GetInterface(static_cast<IPassTime*>(&m_passTime), object);
  return CTransInPlaceFilter::NonDelegatingQueryInterface(iid, object);
}

void CMuxTransform::AdjustOutputType(CMediaType* type) { type->SetType(&MEDIATYPE_Stream); }

// AdjustOutputType changes the major type alone, so the subtype and the format block survive on
// the output side and can be compared here. A missing wave format on either side means no match.
bool CMuxTransform::MatchesOutputType(const CMediaType& upstream, const CMediaType& output) {
  if (upstream.subtype != output.subtype) return false;
  const WAVEFORMATEX* a = WaveFormat(upstream);
  const WAVEFORMATEX* b = WaveFormat(output);
  return a && b && a->nSamplesPerSec == b->nSamplesPerSec && a->nChannels == b->nChannels &&
         a->nAvgBytesPerSec == b->nAvgBytesPerSec;
}

// One record serves the whole run whatever the sample length, so all samples follow one another in
// a single data area.
CMuxPositionRecord* CMuxTransform::GetPositionRecord(LONG) {
  if (m_records.empty()) m_records.push_back(std::make_unique<CMuxPositionRecord>());
  return m_records.front().get();
}

void CMuxTransform::WriteFinal() {
  if (!m_pOutput || !m_pOutput->IsConnected()) return;
  com::Ptr<IStream> stream;
  if (FAILED(m_pOutput->GetConnected()->QueryInterface(IID_IStream, stream.ReceiveVoid())) || !stream) {
    Log().Log("the downstream pin has no IStream: the headers stay unwritten");
    return;
  }
  for (auto& record : m_records) WriteRecordFinal(*record, stream.get());
}

void CMuxTransform::ClearRecords() { m_records.clear(); }

bool CMuxTransform::CreatePins() { return MakePins<CMuxInputPin, CMuxOutputPin>(this, m_pInput, m_pOutput); }

// The only type on offer derives from the connected input; until there is one, the enumeration is
// empty.
HRESULT CMuxTransform::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0 || !m_pInput || !m_pInput->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  HRESULT hr = type->Set(m_pInput->CurrentMediaType());
  if (FAILED(hr)) return hr;
  AdjustOutputType(type);
  return S_OK;
}

bool CMuxTransform::FindUpstreamType(const CMediaType& output, CMediaType* found) {
  IPin* upstream = m_pInput ? m_pInput->GetConnected() : nullptr;
  if (!upstream) return false;
  com::Ptr<IEnumMediaTypes> types;
  if (FAILED(upstream->EnumMediaTypes(types.Receive())) || !types) return false;
  AM_MEDIA_TYPE* next = nullptr;
  ULONG got = 0;
  while (types->Next(1, &next, &got) == S_OK && got == 1 && next) {
    CMediaType candidate(*next);
    // The candidate holds its own copy, so the enumerator's block is freed on each pass, matched
    // or not.
    DeleteMediaType(next);
    if (MatchesOutputType(candidate, output)) {
      found->Set(candidate);
      return true;
    }
  }
  return false;
}

// Reconnecting the input brings control back here with PINDIR_INPUT; the types then normally match
// and the exchange ends. If they differ, the output is reconnected with the type made from the new
// input.
HRESULT CMuxTransform::CompleteConnect(PIN_DIRECTION direction, IPin*) {
  if (!GetFilterGraph()) return VFW_E_NOT_IN_GRAPH;
  if (!m_pInput || !m_pOutput) return S_OK;
  if (direction == PINDIR_OUTPUT) {
    if (!m_pInput->IsConnected()) return S_OK;
    // The input agrees on allocators again with the new downstream pin.
    CMediaType upstream;
    if (FindUpstreamType(m_pOutput->CurrentMediaType(), &upstream)) return ReconnectPin(m_pInput, &upstream);
    return ReconnectPin(m_pInput, &m_pInput->CurrentMediaType());
  }
  if (!m_pOutput->IsConnected()) return S_OK;
  if (MatchesOutputType(m_pInput->CurrentMediaType(), m_pOutput->CurrentMediaType())) return S_OK;
  CMediaType adjusted(m_pInput->CurrentMediaType());
  AdjustOutputType(&adjusted);
  return ReconnectPin(m_pOutput, &adjusted);
}

HRESULT CMuxTransform::StartStreaming() {
  ClearRecords();
  m_passTime.Clear();
  return CTransInPlaceFilter::StartStreaming();
}

HRESULT CMuxTransform::StopStreaming() {
  Log().Log("StopStreaming");
  // Must come before ClearRecords, since the header pass walks the records, and before the base
  // class stops streaming.
  WriteFinal();
  ClearRecords();
  return CTransInPlaceFilter::StopStreaming();
}

HRESULT CMuxTransform::Receive(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  bool timed = sample->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET;
  if (timed) {
    m_passTime.Set(TimeToSeconds(start > stop ? start : stop));
    Log().Log("Mux: Start %d, End %d", static_cast<int32_t>(start), static_cast<int32_t>(stop));
  }
  LONG n = sample->GetActualDataLength();
  CMuxPositionRecord* record = GetPositionRecord(n);
  if (!record) return E_FAIL;
  // With 100 bytes reserved and samples of 400 bytes, the first is stamped 100 to 500 and the
  // second 500 to 900.
  REFERENCE_TIME at = record->Position(), end = record->Position() + n;
  sample->SetTime(&at, &end);
  HRESULT hr = CTransInPlaceFilter::Receive(sample);
  // A sample that was not taken leaves the count alone, so the next one gets the same position and
  // no gap opens in the output.
  if (hr == S_OK) record->dataSize += n;
  // The sample may be the upstream filter's own buffer, so its times are put back whatever the
  // delivery returned; null pointers clear the times of a sample that came without them.
  sample->SetTime(timed ? &start : nullptr, timed ? &stop : nullptr);
  return hr;
}

}  // namespace mediafilters
