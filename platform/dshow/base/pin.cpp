/*
 * Connects pins, settles their media type and allocator, and then passes samples and stream events
 * downstream. Connect hands candidate types to AttemptConnection, which runs CheckConnect,
 * CheckMediaType, SetMediaType, the peer's ReceiveConnection and CompleteConnect in that order and
 * undoes them on failure. An output pin finds the peer's IMemInputPin in CheckConnect and needs it
 * in CompleteConnect to choose the allocator. Input pins gate samples on their stopped, flushing
 * and error state, and rendered ones report the end of the stream once. Connecting and
 * disconnecting hold m_pLock; end-of-stream state has a mutex of its own.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/com/com.h"
#include "platform/dshow/base/allocator.h"
#include "platform/dshow/base/filter.h"

namespace {

// Refusals that say nothing more than "not this type": a later, more telling
// error is kept instead.
bool isPlainRefusal(HRESULT hr) {
  return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED || hr == S_FALSE ||
         hr == VFW_E_NO_ACCEPTABLE_TYPES || hr == VFW_E_INVALIDMEDIATYPE;
}

}  // namespace

// --- CBasePin ---

CBasePin::CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT*, LPCWSTR pinName,
                   PIN_DIRECTION direction)
    : CUnknown(objectName, nullptr),
      m_Name(pinName ? pinName : u""),
      m_dir(direction),
      m_pLock(lock),
      m_pFilter(filter) {}

CBasePin::~CBasePin() {
  // A filter deletes its pins when its last reference goes; a peer that still
  // held us would have kept it alive, so any connection left is our own.
  dshow::base::ReleaseAndClear(m_Connected);
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CheckPointer(Log(), object, E_POINTER);
  if (iid == IID_IPin) return GetInterface(static_cast<IPin*>(this), object);
  if (iid == IID_IQualityControl) return GetInterface(static_cast<IQualityControl*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// A pin has no lifetime of its own: references on it count on the filter, so holding a pin keeps
// the whole filter alive.
ULONG CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }
ULONG CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

HRESULT CBasePin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type) {
  CheckPointer(Log(), receiver, E_POINTER);
  CAutoLock lock(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  CMediaType partial;
  // The caller's type is copied, which also gives AgreeMediaType the CMediaType it needs for
  // partial matching.
  if (type && FAILED(partial.Set(*type))) return E_OUTOFMEMORY;
  HRESULT hr = AgreeMediaType(receiver, type ? &partial : nullptr);
  Log().Log("pin %s: connect %s (0x%08X)", com::Narrow(m_Name.c_str()).c_str(), SUCCEEDED(hr) ? "done" : "failed",
            static_cast<unsigned>(hr));
  return hr;
}

HRESULT CBasePin::AgreeMediaType(IPin* receiver, const CMediaType* type) {
  // A complete type leaves nothing to negotiate, so it is tried once and its exact error goes back
  // to the caller.
  if (type && !type->IsPartiallySpecified()) return AttemptConnection(receiver, type);
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int pass = 0; pass < 2; ++pass) {
    // With m_bTryMyTypesFirst false, pass 0 gives false and walks the receiver's types, and pass 1
    // gives true and walks ours; with it true the order is reversed.
    bool mine = (pass == 0) == m_bTryMyTypesFirst;
    com::Ptr<IEnumMediaTypes> types;
    HRESULT hr = mine ? EnumMediaTypes(types.Receive()) : receiver->EnumMediaTypes(types.Receive());
    // A side that cannot list its types does not end the search; the other side may still offer
    // one.
    if (FAILED(hr) || !types) continue;
    hr = TryMediaTypes(receiver, type, types.get());
    if (SUCCEEDED(hr)) return S_OK;
    if (!isPlainRefusal(hr)) failure = hr;
  }
  return failure;
}

// Tries the enumerated types in order until one connects. S_OK means the connection is complete,
// not merely that a type was found.
HRESULT CBasePin::TryMediaTypes(IPin* receiver, const CMediaType* type, IEnumMediaTypes* types) {
  if (FAILED(types->Reset())) return E_FAIL;
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (;;) {
    AM_MEDIA_TYPE* next = nullptr;
    ULONG got = 0;
    if (types->Next(1, &next, &got) != S_OK || got != 1 || !next) break;
    CMediaType candidate;
    HRESULT copied = candidate.Set(*next);
    // The enumerator's type is freed before the copy's result is looked at, so the early return
    // does not leak it.
    DeleteMediaType(next);
    if (FAILED(copied)) return E_OUTOFMEMORY;
    // A candidate with GUID_NULL in a field that the caller specified fails this test too, because
    // the wildcard works only on the caller's side.
    if (type && !candidate.MatchesPartial(type)) continue;
    HRESULT hr = AttemptConnection(receiver, &candidate);
    if (SUCCEEDED(hr)) return S_OK;
    if (!isPlainRefusal(hr)) failure = hr;
  }
  return failure;
}

// One complete attempt with one type. On failure the pin is left unconnected, so TryMediaTypes can
// call it again with the next candidate.
HRESULT CBasePin::AttemptConnection(IPin* receiver, const CMediaType* type) {
  // Connect already holds this lock, so m_pLock must allow the same thread to enter again.
  CAutoLock lock(m_pLock);
  HRESULT hr = CheckConnect(receiver);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(type);
  // Only S_OK accepts. S_FALSE counts as success to SUCCEEDED, so it is turned into a real error
  // further down; otherwise a refusal would look like a connection.
  if (hr == S_OK) {
    // The peer is recorded before SetMediaType, ReceiveConnection and CompleteConnect, so
    // overrides of these can already use m_Connected.
    m_Connected = receiver;
    m_Connected->AddRef();
    hr = SetMediaType(type);
    if (SUCCEEDED(hr)) {
      hr = receiver->ReceiveConnection(this, type);
      if (SUCCEEDED(hr)) {
        hr = CompleteConnect(receiver);
        if (SUCCEEDED(hr)) return S_OK;
        // The receiver has already accepted by now, so it must be told to let go or it would stay
        // connected to a pin that is not.
        receiver->Disconnect();
      }
    }
  } else if (SUCCEEDED(hr)) {
    hr = VFW_E_TYPE_NOT_ACCEPTED;
  }
  dshow::base::ReleaseAndClear(m_Connected);
  // Here BreakConnect runs after m_Connected is cleared, while DisconnectInternal runs it before.
  // Overrides must cope with both.
  BreakConnect();
  return hr;
}

// The receiving half of AttemptConnection, called by the connecting pin. It repeats the checks
// from this side and must not call back into the connector's ReceiveConnection.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  CheckPointer(Log(), connector, E_POINTER);
  CheckPointer(Log(), type, E_POINTER);
  CAutoLock lock(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    // CheckConnect may have taken references before it failed, as CBaseOutputPin's override can,
    // so BreakConnect runs even though nothing is connected yet.
    BreakConnect();
    return hr;
  }
  CMediaType mt;
  if (FAILED(mt.Set(*type))) {
    BreakConnect();
    return E_OUTOFMEMORY;
  }
  hr = CheckMediaType(&mt);
  if (hr != S_OK) {
    BreakConnect();
    return SUCCEEDED(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  m_Connected = connector;
  m_Connected->AddRef();
  hr = SetMediaType(&mt);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(connector);
    if (SUCCEEDED(hr)) return S_OK;
  }
  m_Connected->Release();
  m_Connected = nullptr;
  BreakConnect();
  return hr;
}

// Ends this side only; the peer must be disconnected by a call of its own. DisconnectInternal does
// the same work without the test for the stopped state.
HRESULT CBasePin::Disconnect() {
  CAutoLock lock(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

HRESULT CBasePin::DisconnectInternal() {
  CAutoLock lock(m_pLock);
  if (!m_Connected) return S_FALSE;
  HRESULT hr = BreakConnect();
  // When an override's BreakConnect fails, the connection stays as it was and m_Connected keeps
  // its reference.
  if (FAILED(hr)) return hr;
  m_Connected->Release();
  m_Connected = nullptr;
  return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin) {
  CheckPointer(Log(), pin, E_POINTER);
  CAutoLock lock(m_pLock);
  *pin = m_Connected;
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  m_Connected->AddRef();
  return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  CheckPointer(Log(), type, E_POINTER);
  CAutoLock lock(m_pLock);
  // m_Connected decides, not m_mt, because disconnecting does not clear m_mt and it may still hold
  // the last connection's type.
  if (!m_Connected) {
    std::memset(type, 0, sizeof(*type));
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(type, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
  CheckPointer(Log(), info, E_POINTER);
  info->pFilter = m_pFilter;
  // The caller receives this reference and must release info->pFilter, as
  // CRendererPosPassThru::hasClock does.
  m_pFilter->AddRef();
  // One place is kept for the terminator, so a name of MAX_PIN_NAME characters or more loses its
  // tail instead of overrunning achName.
  size_t n = std::min<size_t>(m_Name.size(), MAX_PIN_NAME - 1);
  std::copy(m_Name.begin(), m_Name.begin() + static_cast<std::ptrdiff_t>(n), info->achName);
  info->achName[n] = 0;
  info->dir = m_dir;
  return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction) {
  CheckPointer(Log(), direction, E_POINTER);
  *direction = m_dir;
  return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id) {
  CheckPointer(Log(), id, E_POINTER);
  *id = dshow::base::CopyWideText(m_Name);
  return *id ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
  CheckPointer(Log(), type, E_POINTER);
  CMediaType mt;
  if (FAILED(mt.Set(*type))) return E_OUTOFMEMORY;
  HRESULT hr = CheckMediaType(&mt);
  // Errors from CheckMediaType are folded into S_FALSE: the question is whether the type is
  // acceptable, and the reason for a refusal is not passed on.
  return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
  CheckPointer(Log(), types, E_POINTER);
  *types = new (std::nothrow) CEnumMediaTypes(this);
  return *types ? S_OK : E_OUTOFMEMORY;
}

// For IPin, E_NOTIMPL here conveys that every input of the filter leads to every output.
HRESULT CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }
HRESULT CBasePin::EndOfStream() { return S_OK; }

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  m_tStart = start;
  m_tStop = stop;
  m_dRate = rate;
  return S_OK;
}

HRESULT CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

HRESULT CBasePin::SetSink(IQualityControl* sink) {
  m_pQSink = sink;
  return S_OK;
}

// Overrides should call this one, since ConnectionMediaType reports what is stored in m_mt.
HRESULT CBasePin::SetMediaType(const CMediaType* type) { return m_mt.Set(*type); }
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION other;
  HRESULT hr = pin->QueryDirection(&other);
  if (FAILED(hr)) return hr;
  // An input can join only an output, so equal directions are refused.
  return other == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect() { return S_OK; }
HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
HRESULT CBasePin::Active() { return S_OK; }
HRESULT CBasePin::Inactive() { return S_OK; }
HRESULT CBasePin::Run(REFERENCE_TIME) { return S_OK; }

// --- CBaseInputPin ---

CBaseInputPin::CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                             LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, result, pinName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() { dshow::base::ReleaseAndClear(m_pAllocator); }

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CheckPointer(Log(), object, E_POINTER);
  if (iid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), object);
  return CBasePin::NonDelegatingQueryInterface(iid, object);
}

// The allocator is made on first request and kept, so repeated calls return the same one, each
// with a reference for the caller. NotifyAllocator may later put another in its place.
HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  CheckPointer(Log(), allocator, E_POINTER);
  CAutoLock lock(m_pLock);
  if (!m_pAllocator) {
    HRESULT hr = CMemAllocator::Create(&m_pAllocator);
    if (FAILED(hr)) return hr;
  }
  *allocator = m_pAllocator;
  m_pAllocator->AddRef();
  return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  CheckPointer(Log(), allocator, E_POINTER);
  CAutoLock lock(m_pLock);
  dshow::base::Replace(m_pAllocator, allocator);
  m_bReadOnly = readOnly != FALSE;
  return S_OK;
}

// CBaseOutputPin::DecideAllocator ignores this result and goes on with its zeroed request.
HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

// The order decides the answer when several states hold: a stopped pin reports the wrong state
// even while flushing, and flushing hides a runtime error. S_FALSE is not a failure code, so
// callers must compare with S_OK.
HRESULT CBaseInputPin::CheckStreaming() {
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bFlushing) return S_FALSE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample) {
  CheckPointer(Log(), sample, E_POINTER);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  AM_MEDIA_TYPE* changed = nullptr;
  // A sample carries a type only when the format changes from here on. The type returned is the
  // caller's to free.
  if (sample->GetMediaType(&changed) == S_OK && changed) {
    CMediaType type;
    HRESULT copied = type.Set(*changed);
    DeleteMediaType(changed);
    if (FAILED(copied) || CheckMediaType(&type) != S_OK) {
      // The stream cannot go on in a type we refuse: end it and say why.
      m_bRunTimeError = true;
      EndOfStream();
      m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      return VFW_E_INVALIDMEDIATYPE;
    }
  }
  return S_OK;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
  CheckPointer(Log(), samples, E_POINTER);
  CheckPointer(Log(), processed, E_POINTER);
  *processed = 0;
  HRESULT hr = S_OK;
  while (count-- > 0) {
    // The count of samples done is also the index of the next. If the third of five is refused,
    // processed is 2 and its result is returned; a count of zero or less gives S_OK with 0.
    hr = Receive(samples[*processed]);
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

// S_OK means Receive may block. A filter without output pins says so for itself; otherwise the
// answer comes from the connected inputs downstream, and the first that may block settles it.
HRESULT CBaseInputPin::ReceiveCanBlock() {
  int outputs = 0;
  int n = m_pFilter->GetPinCount();
  for (int i = 0; i < n; ++i) {
    CBasePin* pin = m_pFilter->GetPin(i);
    if (!pin || pin->GetDirection() != PINDIR_OUTPUT) continue;
    ++outputs;
    IPin* peer = pin->GetConnected();
    if (!peer) continue;
    com::Ptr<IMemInputPin> input;
    if (SUCCEEDED(input.QueryFrom(peer, IID_IMemInputPin)) && input->ReceiveCanBlock() == S_OK) return S_OK;
  }
  return outputs == 0 ? S_OK : S_FALSE;
}

HRESULT CBaseInputPin::BeginFlush() {
  m_bFlushing = true;
  return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
  // A flush also lifts the runtime error, so streaming can resume after a refused type change.
  m_bFlushing = false;
  m_bRunTimeError = false;
  return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
  dshow::base::DecommitAndClear(m_pAllocator);
  return S_OK;
}

HRESULT CBaseInputPin::Active() {
  m_bRunTimeError = false;
  m_bFlushing = false;
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  m_bRunTimeError = false;
  // Decommitting makes a thread that waits in GetBuffer for a free sample return, so stopping does
  // not hang on it.
  if (m_pAllocator) m_pAllocator->Decommit();
  m_bFlushing = false;
  return S_OK;
}

// --- CRenderedInputPin ---

CRenderedInputPin::CRenderedInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                                     LPCWSTR pinName)
    : CBaseInputPin(objectName, filter, lock, result, pinName) {}

// While running, the end is reported at once. While paused it is only remembered, and Run reports
// it later. A second call before a flush or restart changes nothing.
HRESULT CRenderedInputPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  bool notify = false;
  {
    std::lock_guard<std::mutex> lock(m_eosMutex);
    if (m_bAtEndOfStream) return S_OK;
    m_bAtEndOfStream = true;
    // Both flags are set under the mutex, so when EndOfStream and Run meet on two threads only one
    // of them sends the event.
    if (m_pFilter->State() == State_Running && !m_bCompleteNotified) notify = m_bCompleteNotified = true;
  }
  // Called after the mutex is released, because it is sent through the filter and a handler that
  // came back to this pin would otherwise deadlock.
  if (notify) DoCompleteHandling();
  return S_OK;
}

HRESULT CRenderedInputPin::Run(REFERENCE_TIME) {
  bool notify = false;
  {
    std::lock_guard<std::mutex> lock(m_eosMutex);
    if (m_bAtEndOfStream && !m_bCompleteNotified) notify = m_bCompleteNotified = true;
  }
  if (notify) DoCompleteHandling();
  return S_OK;
}

HRESULT CRenderedInputPin::EndFlush() {
  {
    std::lock_guard<std::mutex> lock(m_eosMutex);
    // After a flush new data may follow, and its end has to be reported again.
    m_bAtEndOfStream = m_bCompleteNotified = false;
  }
  return CBaseInputPin::EndFlush();
}

HRESULT CRenderedInputPin::Active() {
  {
    std::lock_guard<std::mutex> lock(m_eosMutex);
    // Each start from stopped begins a new stream, so a completion reported in the last run must
    // not silence this one.
    m_bAtEndOfStream = m_bCompleteNotified = false;
  }
  return CBaseInputPin::Active();
}

bool CRenderedInputPin::AtEndOfStream() {
  std::lock_guard<std::mutex> lock(m_eosMutex);
  return m_bAtEndOfStream;
}

void CRenderedInputPin::DoCompleteHandling() { m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, 0); }

// --- CBaseOutputPin ---

CBaseOutputPin::CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                               LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, result, pinName, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
  if (m_pAllocator) m_pAllocator->Release();
  if (m_pInputPin) m_pInputPin->Release();
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
  dshow::base::ReleaseAndClear(m_pAllocator);
  // m_pInputPin was set by CheckConnect earlier in the same attempt; without it DecideAllocator
  // returns E_POINTER.
  return DecideAllocator(m_pInputPin, &m_pAllocator);
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // An interface left from an earlier check is released first, as the query below overwrites the
  // pointer.
  dshow::base::ReleaseAndClear(m_pInputPin);
  hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
  if (FAILED(hr) || !m_pInputPin) {
    m_pInputPin = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

HRESULT CBaseOutputPin::BreakConnect() {
  dshow::base::DecommitAndClear(m_pAllocator);
  dshow::base::ReleaseAndClear(m_pInputPin);
  return S_OK;
}

// Picks the allocator both pins will use. On success the caller owns the reference in allocator;
// on failure it is null.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  CheckPointer(Log(), pin, E_POINTER);
  CheckPointer(Log(), allocator, E_POINTER);
  *allocator = nullptr;
  ALLOCATOR_PROPERTIES request{};
  pin->GetAllocatorRequirements(&request);
  // Input pins that state no requirements leave the request zeroed, and an alignment of 0 is not
  // usable, so 1 stands for no special alignment.
  if (request.cbAlign == 0) request.cbAlign = 1;

  // Sizes an allocator and tells the input; on failure it is let go.
  auto agree = [&](HRESULT hr) {
    if (SUCCEEDED(hr) && *allocator) {
      // DecideBufferSize gets a copy, so what it changes for the input's allocator does not carry
      // over to the attempt with ours.
      ALLOCATOR_PROPERTIES asked = request;
      hr = DecideBufferSize(*allocator, &asked);
      if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(*allocator, FALSE);
      if (SUCCEEDED(hr)) return S_OK;
    }
    // Clearing the pointer also lets the second attempt start from null.
    dshow::base::ReleaseAndClear(*allocator);
    // A call that succeeded but gave no allocator still has to count as a failure, hence E_FAIL.
    return FAILED(hr) ? hr : E_FAIL;
  };
  // The input's allocator first, then one of ours.
  HRESULT hr = agree(pin->GetAllocator(allocator));
  if (SUCCEEDED(hr)) return S_OK;
  hr = agree(InitAllocator(allocator));
  if (SUCCEEDED(hr)) return S_OK;
  Log().Log("pin %s: no allocator agreed (0x%08X)", com::Narrow(m_Name.c_str()).c_str(), static_cast<unsigned>(hr));
  return hr;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) { return CMemAllocator::Create(allocator); }

// May wait for a free sample, depending on flags and the allocator. It works only after a
// connection has settled an allocator.
HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
  CheckPointer(Log(), sample, E_POINTER);
  *sample = nullptr;
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->GetBuffer(sample, start, stop, flags);
}

// Samples travel through the peer's IMemInputPin, while end of stream, flushes and segments go
// through its IPin, so the two check different pointers.
HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
  return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->NewSegment(start, stop, rate);
}

HRESULT CBaseOutputPin::Active() {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  // Until the allocator is committed, GetDeliveryBuffer cannot get samples from it.
  return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Decommit();
}

// Stream events travel downstream, so they arrive at input pins; an output pin sends them with the
// Deliver methods instead.
HRESULT CBaseOutputPin::EndOfStream() { return E_UNEXPECTED; }
HRESULT CBaseOutputPin::BeginFlush() { return E_UNEXPECTED; }
HRESULT CBaseOutputPin::EndFlush() { return E_UNEXPECTED; }

void CBaseOutputPin::SetAllocator(IMemAllocator* allocator) { dshow::base::Replace(m_pAllocator, allocator); }

namespace dshow::base {

// Asks for buffers and insists on at least the request. An allocator may succeed with less: four
// buffers wanted and three given ends in E_FAIL, even if each is larger than asked.
HRESULT RequestBuffers(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES& request, ALLOCATOR_PROPERTIES* granted) {
  if (!allocator) return E_POINTER;
  ALLOCATOR_PROPERTIES asked = request;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(&asked, &actual);
  if (FAILED(hr)) return hr;
  // Filled in before the comparison, so the caller can see what was offered even when it was too
  // little.
  if (granted) *granted = actual;
  if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer || actual.cbAlign < request.cbAlign ||
      actual.cbPrefix < request.cbPrefix)
    return E_FAIL;
  return S_OK;
}

}  // namespace dshow::base
