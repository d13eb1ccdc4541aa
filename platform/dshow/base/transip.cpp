/*
 * Passes samples through in the buffer they arrived in, so that Transform changes them there. This
 * works while both pins use one allocator, which NotifyAllocator and GetAllocator try to arrange
 * between the upstream and downstream peers; otherwise Receive copies each sample into an output
 * buffer first. Both connections are meant to carry the same media type, so each pin lists the
 * types of the peer on the other side, and completing one connection may make the graph reconnect
 * the other. Either pin may be connected first.
 */
#include "platform/dshow/base/transip.h"

#include <cstring>
#include <new>

#include "platform/dshow/base/allocator.h"

namespace {

// The peer's media type at `position`, through its enumerator.
HRESULT peerType(IPin* peer, int position, CMediaType* type) {
  // Position 2, for example, skips two types and takes the third. An enumerator that fails or runs
  // out is reported as the end of the list, which simply ends the caller's search.
  if (position < 0) return E_INVALIDARG;
  com::Ptr<IEnumMediaTypes> types;
  if (FAILED(peer->EnumMediaTypes(types.Receive())) || !types) return VFW_S_NO_MORE_ITEMS;
  if (position > 0 && types->Skip(static_cast<ULONG>(position)) != S_OK) return VFW_S_NO_MORE_ITEMS;
  AM_MEDIA_TYPE* next = nullptr;
  ULONG got = 0;
  if (types->Next(1, &next, &got) != S_OK || got != 1 || !next) return VFW_S_NO_MORE_ITEMS;
  HRESULT hr = type->Set(*next);
  // The enumerator allocated this type for us; Set has made its own copy, so it is freed whether
  // or not Set succeeded.
  DeleteMediaType(next);
  return hr;
}

}  // namespace

// --- input pin ---

CTransInPlaceInputPin::CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* result,
                                             LPCWSTR pinName)
    : CTransformInputPin(objectName, filter, result, pinName), m_pTIPFilter(filter) {}

// Tries three sources in turn: the allocator already chosen, the downstream pin's, and the base
// class's own. The caller receives a reference in each successful case.
HRESULT CTransInPlaceInputPin::GetAllocator(IMemAllocator** allocator) {
  CheckPointer(Log(), allocator, E_POINTER);
  CAutoLock lock(m_pLock);
  *allocator = nullptr;
  if (m_pAllocator) {
    *allocator = m_pAllocator;
    m_pAllocator->AddRef();
    return S_OK;
  }
  CTransInPlaceOutputPin* out = m_pTIPFilter->OutputPin();
  if (out->IsConnected()) {
    // The downstream allocator, so that samples pass without a copy.
    HRESULT hr = out->ConnectedIMemInputPin()->GetAllocator(allocator);
    if (SUCCEEDED(hr) && *allocator) {
      m_pAllocator = *allocator;
      // GetAllocator's reference goes to the caller; this second one belongs to m_pAllocator.
      m_pAllocator->AddRef();
      return S_OK;
    }
  }
  // Reached with no output connection, or when downstream offers no allocator; that is not an
  // error here.
  return CBaseInputPin::GetAllocator(allocator);
}

// Settles which buffers each side uses. The upstream allocator is always kept for the input; the
// output gets the same one if possible, or else a different one, and that difference is what makes
// Receive copy.
HRESULT CTransInPlaceInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  CheckPointer(Log(), allocator, E_POINTER);
  CAutoLock lock(m_pLock);
  CTransInPlaceOutputPin* out = m_pTIPFilter->OutputPin();
  if (!out->IsConnected()) return CBaseInputPin::NotifyAllocator(allocator, readOnly);

  HRESULT hr = S_OK;
  bool shared = false;
  // Read-only buffers can still be shared by a filter that only looks at the data; one that
  // modifies it would write into memory that upstream has declared untouchable.
  if (!(readOnly && m_pTIPFilter->m_bModifiesData)) {
    // Offer the upstream allocator downstream.
    hr = out->ConnectedIMemInputPin()->NotifyAllocator(allocator, readOnly);
    // A refusal downstream is not a failure of the call: it leads to separate buffers below.
    if (SUCCEEDED(hr)) {
      out->SetAllocator(allocator);
      shared = true;
    }
  }
  if (!shared) {
    // Our own buffers on the output side, sized as the upstream ones: samples
    // are copied.
    com::Ptr<IMemAllocator> own;
    IMemAllocator* current = out->PeekAllocator();
    // An allocator the output already has is kept, unless it is the upstream one, which cannot be
    // used on this path.
    if (current && current != allocator) {
      own = current;
    } else {
      hr = out->ConnectedIMemInputPin()->GetAllocator(own.Receive());
      // The output allocator must differ from the upstream one. If downstream hands back that same
      // object and it were used, UsingDifferentAllocators would say false and Transform would work
      // on the upstream buffers after all.
      if (FAILED(hr) || !own || own.get() == allocator) {
        own.Reset();
        hr = CMemAllocator::Create(own.Receive());
        if (FAILED(hr)) return hr;
      }
    }
    // With 4 upstream buffers of 2048 bytes, 4 of 2048 are requested here, so that a full upstream
    // sample fits when Copy runs.
    ALLOCATOR_PROPERTIES props{};
    hr = allocator->GetProperties(&props);
    if (FAILED(hr)) return hr;
    if (props.cbAlign == 0) props.cbAlign = 1;
    hr = dshow::base::RequestBuffers(own.get(), props);
    if (FAILED(hr)) return hr;
    hr = out->ConnectedIMemInputPin()->NotifyAllocator(own.get(), FALSE);
    if (FAILED(hr)) return hr;
    // Stored only after downstream has agreed, so a refusal leaves the output's previous allocator
    // in place.
    out->SetAllocator(own.get());
    Log().Log("in place: upstream allocator not shared, samples will be copied");
  }
  // The new reference is taken before the old one is released: when both are the same object, the
  // reverse order could destroy it in between.
  allocator->AddRef();
  if (m_pAllocator) m_pAllocator->Release();
  m_pAllocator = allocator;
  m_bReadOnly = readOnly != FALSE;
  return S_OK;
}

// Passes on the needs of the downstream pin, since its buffers may become the upstream ones.
// E_NOTIMPL tells upstream that there are no special requirements.
HRESULT CTransInPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) {
  CheckPointer(Log(), properties, E_POINTER);
  CTransInPlaceOutputPin* out = m_pTIPFilter->OutputPin();
  if (out->IsConnected()) return out->ConnectedIMemInputPin()->GetAllocatorRequirements(properties);
  return E_NOTIMPL;
}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* type) {
  HRESULT hr = m_pTIPFilter->CheckInputType(type);
  if (hr != S_OK) return hr;
  CTransInPlaceOutputPin* out = m_pTIPFilter->OutputPin();
  // The downstream side must take it too, unless it is reconnected after us.
  if (out->IsConnected() && out->CurrentMediaType() != *type && out->GetConnected()->QueryAccept(type) != S_OK)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CTransInPlaceInputPin::GetMediaType(int position, CMediaType* type) {
  CTransInPlaceOutputPin* out = m_pTIPFilter->OutputPin();
  if (!out->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return peerType(out->GetConnected(), position, type);
}

HRESULT CTransInPlaceInputPin::CompleteConnect(IPin* receiver) {
  // Not the transform's rule (CheckTransform) but the in-place one, in the filter.
  HRESULT hr = m_pTIPFilter->CompleteConnect(PINDIR_INPUT, receiver);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receiver);
}

// --- output pin ---

CTransInPlaceOutputPin::CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* result,
                                               LPCWSTR pinName)
    : CTransformOutputPin(objectName, filter, result, pinName), m_pTIPFilter(filter) {}

HRESULT CTransInPlaceOutputPin::CheckConnect(IPin* pin) {
  // Unlike a transform, the output may connect first.
  HRESULT hr = m_pTIPFilter->CTransformFilter::CheckConnect(PINDIR_OUTPUT, pin);
  if (FAILED(hr)) return hr;
  // The base class is called directly, passing over CTransformOutputPin's demand for a connected
  // input.
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* type) {
  // While running on two allocators only the current type goes on.
  if (m_pTIPFilter->UsingDifferentAllocators() && !m_pFilter->IsStopped())
    return *type == m_mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  HRESULT hr = m_pTIPFilter->CheckInputType(type);
  if (hr != S_OK) return hr;
  CTransInPlaceInputPin* in = m_pTIPFilter->InputPin();
  // The same type has to hold on both sides, so a new one is also put to the upstream peer.
  if (in->IsConnected() && in->CurrentMediaType() != *type && in->GetConnected()->QueryAccept(type) != S_OK)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CTransInPlaceOutputPin::GetMediaType(int position, CMediaType* type) {
  CTransInPlaceInputPin* in = m_pTIPFilter->InputPin();
  if (!in->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return peerType(in->GetConnected(), position, type);
}

HRESULT CTransInPlaceOutputPin::CompleteConnect(IPin* receiver) {
  // The base class goes first because it settles the output's allocator; the filter may then
  // reconnect the input, which asks for that allocator.
  HRESULT hr = CBaseOutputPin::CompleteConnect(receiver);
  if (FAILED(hr)) return hr;
  return m_pTIPFilter->CompleteConnect(PINDIR_OUTPUT, receiver);
}

// --- filter ---

CTransInPlaceFilter::CTransInPlaceFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result,
                                         bool modifiesData)
    : CTransformFilter(name, outer, clsid, result), m_bModifiesData(modifiesData) {}

bool CTransInPlaceFilter::CreatePins() {
  return CreatePinPair<CTransInPlaceInputPin, CTransInPlaceOutputPin>(this, "In-place input pin", u"Input",
                                                                      "In-place output pin", u"Output");
}

bool CTransInPlaceFilter::UsingDifferentAllocators() const {
  if (!m_pInput || !m_pOutput) return false;
  // Compares the objects, not their properties: two allocators with equal sizes still mean a copy.
  return m_pInput->PeekAllocator() != m_pOutput->PeekAllocator();
}

// Both pins must exist; CompleteConnect checks that before it calls this.
bool CTransInPlaceFilter::TypesMatch() const { return m_pInput->CurrentMediaType() == m_pOutput->CurrentMediaType(); }

HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  CheckPointer(m_log, allocator, E_POINTER);
  CheckPointer(m_log, request, E_POINTER);
  // Each property becomes the larger of the two wishes: a request for 2 buffers of 4096 against 4
  // of 2048 upstream gives 4 of 4096. The caller's request itself is not written to here.
  ALLOCATOR_PROPERTIES want = *request;
  if (m_pInput && m_pInput->IsConnected() && m_pInput->PeekAllocator()) {
    ALLOCATOR_PROPERTIES upstream{};
    if (SUCCEEDED(m_pInput->PeekAllocator()->GetProperties(&upstream))) {
      if (upstream.cBuffers > want.cBuffers) want.cBuffers = upstream.cBuffers;
      if (upstream.cbBuffer > want.cbBuffer) want.cbBuffer = upstream.cbBuffer;
      if (upstream.cbAlign > want.cbAlign) want.cbAlign = upstream.cbAlign;
      if (upstream.cbPrefix > want.cbPrefix) want.cbPrefix = upstream.cbPrefix;
    }
  }
  // Zero or negative values are raised to 1, so the allocator is never asked for no buffers or
  // empty ones.
  if (want.cBuffers < 1) want.cBuffers = 1;
  if (want.cbBuffer < 1) want.cbBuffer = 1;
  if (want.cbAlign < 1) want.cbAlign = 1;
  return dshow::base::RequestBuffers(allocator, want);
}

HRESULT CTransInPlaceFilter::CompleteConnect(PIN_DIRECTION direction, IPin*) {
  if (!m_pInput || !m_pOutput) return S_OK;
  if (direction == PINDIR_OUTPUT) {
    // The input is connected again so that the upstream filter is offered the
    // downstream allocator (and this type).
    if (m_pInput->IsConnected()) return ReconnectPin(m_pInput, &m_pOutput->CurrentMediaType());
    return S_OK;
  }
  // Reconnecting stops once the types match: an input that comes back with the output's type
  // leaves the output alone.
  if (m_pOutput->IsConnected() && !TypesMatch()) return ReconnectPin(m_pOutput, &m_pInput->CurrentMediaType());
  return S_OK;
}

// Returns a new output sample that the caller must release, or null when there is no buffer or the
// data does not fit. The actual length, times, flags and any attached type come from the source.
IMediaSample* CTransInPlaceFilter::Copy(IMediaSample* source) {
  REFERENCE_TIME start = 0, stop = 0;
  bool timed = source->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET;
  IMediaSample* dest = nullptr;
  DWORD flags =
      (m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0) | (source->IsSyncPoint() == S_OK ? 0 : AM_GBF_NOTASYNCPOINT);
  HRESULT hr = m_pOutput->GetDeliveryBuffer(&dest, timed ? &start : nullptr, timed ? &stop : nullptr, flags);
  if (FAILED(hr) || !dest) return nullptr;
  LONG length = source->GetActualDataLength();
  // Tested before the copy: a longer sample would run past the buffer, and a negative length would
  // turn into a huge size_t in memcpy.
  if (length > dest->GetSize() || length < 0) {
    m_log.Log("copy: %ld bytes do not fit a buffer of %ld", static_cast<long>(length),
              static_cast<long>(dest->GetSize()));
    dest->Release();
    return nullptr;
  }
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  source->GetPointer(&from);
  dest->GetPointer(&to);
  if (length > 0) std::memcpy(to, from, static_cast<size_t>(length));
  dest->SetActualDataLength(length);
  if (timed)
    dest->SetTime(&start, &stop);
  else
    dest->SetTime(nullptr, nullptr);
  dest->SetSyncPoint(source->IsSyncPoint() == S_OK);
  dest->SetPreroll(source->IsPreroll() == S_OK);
  dest->SetDiscontinuity(source->IsDiscontinuity() == S_OK);
  LONGLONG mstart = 0, mstop = 0;
  if (source->GetMediaTime(&mstart, &mstop) == S_OK) dest->SetMediaTime(&mstart, &mstop);
  AM_MEDIA_TYPE* type = nullptr;
  // A sample carries a type only when the format changes with it. The copy has to carry it too, or
  // downstream would read the new data in the old format. The type returned here is ours to free.
  if (source->GetMediaType(&type) == S_OK && type) {
    dest->SetMediaType(type);
    DeleteMediaType(type);
  }
  return dest;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample) {
  if (!m_pOutput->IsConnected()) return S_OK;
  IMediaSample* work = sample;
  // Kept for the whole call, so the release at the end matches the decision made here.
  bool copied = UsingDifferentAllocators();
  if (copied) {
    work = Copy(sample);
    // Upstream gets an error, because the sample can neither be changed in its own buffer nor
    // passed on unprocessed.
    if (!work) return E_UNEXPECTED;
  }
  HRESULT hr = Transform(work);
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(work);
    m_bSampleSkipped = false;
  } else if (hr == S_FALSE) {
    // The next output buffer request carries AM_GBF_PREVFRAMESKIPPED if samples are copied.
    // Upstream gets S_OK, since S_FALSE would make it stop sending.
    m_bSampleSkipped = true;
    hr = S_OK;
  }
  // Only the copy is ours; the original sample still belongs to the caller.
  if (copied) work->Release();
  return hr;
}
