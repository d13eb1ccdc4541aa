/*
 * Drives a filter that turns each incoming sample into a separate output sample. The input pin
 * takes a sample under m_csReceive and hands it to the filter's Receive, which gets an output
 * buffer, carries over times and flags, calls Transform and delivers the result. Connection and
 * media type calls on either pin are shared between the filter's hooks and the base pin classes,
 * and the output has no types to offer until the input is connected. Stop and Pause take
 * m_csFilter before m_csReceive; new code that needs both must keep that order.
 */
#include "platform/dshow/base/transform.h"

#include <new>

#include "platform/dshow/base/pospass.h"

// --- input pin ---

CTransformInputPin::CTransformInputPin(const char* objectName, CTransformFilter* filter, HRESULT* result,
                                       LPCWSTR pinName)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, result, pinName), m_pTransformFilter(filter) {}

HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receiver) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, receiver);
  if (FAILED(hr)) return hr;
  hr = CBaseInputPin::CompleteConnect(receiver);
  if (FAILED(hr)) return hr;
  // A connected output that cannot follow the new input type is offered the
  // types again: the graph reconnects it.
  CTransformOutputPin* out = m_pTransformFilter->m_pOutput;
  // Only a full S_OK keeps the output as it is. The result of ReconnectPin becomes the result of
  // this connection, so an output that cannot be reconnected fails the input too.
  if (out && out->IsConnected() && m_pTransformFilter->CheckTransform(&m_mt, &out->CurrentMediaType()) != S_OK)
    return m_pTransformFilter->ReconnectPin(out, nullptr);
  return S_OK;
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* type) {
  HRESULT hr = m_pTransformFilter->CheckInputType(type);
  // S_FALSE is a refusal as well, hence the test against S_OK and not FAILED.
  if (hr != S_OK) return hr;
  // The output's type is not held against a new input: a refusal there makes
  // CompleteConnect reconnect the output.
  return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* type) {
  // The base pin stores the type first, so the filter's hook already sees it as the pin's current
  // type.
  HRESULT hr = CBaseInputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_INPUT, type);
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample) {
  // Held until the sample has been transformed and delivered; Stop waits on this lock before it
  // calls StopStreaming.
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Any answer but S_OK, such as S_FALSE during a flush, goes back upstream and the sample never
  // reaches the filter.
  if (hr != S_OK) return hr;
  return m_pTransformFilter->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream() {
  // Taking the receive lock keeps the end of stream behind a sample still in progress.
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pTransformFilter->EndOfStream();
}

HRESULT CTransformInputPin::BeginFlush() {
  // Only the filter lock is taken here, not m_csReceive: a Receive in progress may hold that one
  // while it waits downstream, and this flush is what releases it.
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  // The pin starts refusing samples before the flush goes downstream, so nothing new follows it
  // there.
  HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush() {
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  // The reverse of BeginFlush: downstream is ready again before this pin lets samples in.
  HRESULT hr = m_pTransformFilter->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return m_pTransformFilter->NewSegment(start, stop, rate);
}

// --- output pin ---

CTransformOutputPin::CTransformOutputPin(const char* objectName, CTransformFilter* filter, HRESULT* result,
                                         LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, result, pinName), m_pTransformFilter(filter) {}

CTransformOutputPin::~CTransformOutputPin() {
  if (m_pPosition) m_pPosition->Release();
}

HRESULT CTransformOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CheckPointer(Log(), object, E_POINTER);
  if (iid == IID_IMediaPosition || iid == IID_IMediaSeeking) {
    CAutoLock lock(m_pLock);
    // Made on the first request and kept in m_pPosition, whose reference the destructor releases.
    // The pin lock keeps two threads from making two of them.
    if (!m_pPosition) {
      HRESULT hr = CreatePosPassThru(GetOwner(), FALSE, m_pTransformFilter->m_pInput, &m_pPosition);
      if (FAILED(hr)) return hr;
    }
    return m_pPosition->QueryInterface(iid, object);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  // The output connects only after the input, whose type it derives from.
  if (!m_pTransformFilter->m_pInput->IsConnected()) return E_UNEXPECTED;
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receiver) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, receiver);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CompleteConnect(receiver);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* type) {
  // CheckTransform compares against a real input type, so without an input connection no output
  // type can be judged.
  if (!m_pTransformFilter->m_pInput->IsConnected()) return E_INVALIDARG;
  return m_pTransformFilter->CheckTransform(&m_pTransformFilter->m_pInput->CurrentMediaType(), type);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBaseOutputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, type);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* type) {
  if (!m_pTransformFilter->m_pInput->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return m_pTransformFilter->GetMediaType(position, type);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  return m_pTransformFilter->DecideBufferSize(allocator, request);
}

// --- filter ---

CTransformFilter::CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
    : CBaseFilter(name, outer, &m_csFilter, clsid, result) {}

CTransformFilter::~CTransformFilter() {
  delete m_pInput;
  delete m_pOutput;
}

// CreatePins is virtual, and a call from the constructor would miss a subclass's override; so the
// pins are made on first use, and methods that may run before that call this first.
bool CTransformFilter::EnsurePins() { return (m_pInput && m_pOutput) || CreatePins(); }

bool CTransformFilter::CreatePins() {
  return CreatePinPair<CTransformInputPin, CTransformOutputPin>(this, "Transform input pin", u"XForm In",
                                                                "Transform output pin", u"XForm Out");
}

int CTransformFilter::GetPinCount() { return 2; }

CBasePin* CTransformFilter::GetPin(int n) {
  // Null therefore means either a number other than 0 and 1 or pins that could not be created.
  if (!EnsurePins()) return nullptr;
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

HRESULT CTransformFilter::FindPin(LPCWSTR id, IPin** pin) {
  CheckPointer(m_log, pin, E_POINTER);
  CheckPointer(m_log, id, E_POINTER);
  // "In" and "Out" are the ids older graphs saved.
  std::u16string name(id);
  if (name == u"In") return CBaseFilter::FindPin(u"XForm In", pin);
  if (name == u"Out") return CBaseFilter::FindPin(u"XForm Out", pin);
  return CBaseFilter::FindPin(id, pin);
}

HRESULT CTransformFilter::Stop() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  if (!EnsurePins() || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
    return S_OK;
  }
  // The input refuses samples first; then, with no sample in progress, the
  // output's allocator goes and streaming ends.
  m_pInput->Inactive();
  CAutoLock receive(&m_csReceive);
  m_pOutput->Inactive();
  // If the subclass fails here, m_State keeps its old value, so a later Stop does not return early
  // but tries again.
  HRESULT hr = StopStreaming();
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
  }
  return hr;
}

HRESULT CTransformFilter::Pause() {
  CAutoLock lock(&m_csFilter);
  if (!EnsurePins()) return E_OUTOFMEMORY;
  HRESULT hr = S_OK;
  if (m_State == State_Paused) return S_OK;
  if (!m_pInput->IsConnected()) {
    // Nothing will come: the downstream filters hear so at once.
    if (m_pOutput->IsConnected() && !m_bEOSDelivered) {
      m_pOutput->DeliverEndOfStream();
      m_bEOSDelivered = true;
    }
    m_State = State_Paused;
  } else if (!m_pOutput->IsConnected()) {
    m_State = State_Paused;
  } else {
    // A change from running to paused skips StartStreaming, since streaming is already under way.
    if (m_State == State_Stopped) {
      CAutoLock receive(&m_csReceive);
      hr = StartStreaming();
    }
    if (SUCCEEDED(hr)) {
      // Called after StartStreaming, so the subclass is ready before the base class activates the
      // pins and samples can arrive. If it fails, StopStreaming is called to end streaming again.
      hr = CBaseFilter::Pause();
      if (FAILED(hr)) {
        CAutoLock receive(&m_csReceive);
        StopStreaming();
      }
    }
  }
  m_bSampleSkipped = false;
  return hr;
}

HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }
HRESULT CTransformFilter::StartStreaming() { return S_OK; }
HRESULT CTransformFilter::StopStreaming() { return S_OK; }
HRESULT CTransformFilter::SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
HRESULT CTransformFilter::CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
HRESULT CTransformFilter::BreakConnect(PIN_DIRECTION) { return S_OK; }
HRESULT CTransformFilter::CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }

// Returns a sample whose reference the caller must release. Receive calls it with m_csReceive
// held, and GetDeliveryBuffer may block there until downstream gives a buffer back.
IMediaSample* CTransformFilter::InitializeOutputSample(IMediaSample* in, HRESULT* result) {
  REFERENCE_TIME start = 0, stop = 0;
  // A sample with a start but no stop time still counts as timed; only a sample with no time at
  // all does not.
  bool timed = in->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET;
  DWORD flags = m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
  if (in->IsSyncPoint() != S_OK) flags |= AM_GBF_NOTASYNCPOINT;
  IMediaSample* out = nullptr;
  HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, timed ? &start : nullptr, timed ? &stop : nullptr, flags);
  *result = hr;
  if (FAILED(hr) || !out) return nullptr;
  // Buffers are reused, so missing times are cleared explicitly; otherwise the stamps of an
  // earlier sample could go out with this one.
  if (timed)
    out->SetTime(&start, &stop);
  else
    out->SetTime(nullptr, nullptr);
  out->SetSyncPoint(in->IsSyncPoint() == S_OK);
  // If sample 1 was dropped by Transform, sample 2 leaves with a discontinuity even when its input
  // had none.
  out->SetDiscontinuity(m_bSampleSkipped || in->IsDiscontinuity() == S_OK);
  out->SetPreroll(in->IsPreroll() == S_OK);
  LONGLONG mstart = 0, mstop = 0;
  if (in->GetMediaTime(&mstart, &mstop) == S_OK)
    out->SetMediaTime(&mstart, &mstop);
  else
    out->SetMediaTime(nullptr, nullptr);
  // The whole buffer counts as data until Transform says otherwise: if it writes 1000 bytes into a
  // buffer of 4096, it must set the length to 1000 itself.
  out->SetActualDataLength(out->GetSize());
  return out;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
  if (!m_pOutput->IsConnected()) return S_OK;
  HRESULT hr = S_OK;
  IMediaSample* out = InitializeOutputSample(sample, &hr);
  // No buffer together with a success code becomes E_FAIL, so upstream does not take the lost
  // sample for a delivered one.
  if (!out) return FAILED(hr) ? hr : E_FAIL;
  hr = Transform(sample, out);
  if (hr == S_OK) {
    // Downstream's answer is returned as it is, so an S_FALSE there reaches upstream and tells it
    // to stop sending.
    hr = m_pOutput->Deliver(out);
    m_bSampleSkipped = false;
  } else if (hr == S_FALSE) {
    // Dropped on purpose: the next sample says so by its discontinuity.
    m_bSampleSkipped = true;
    // S_FALSE would tell upstream to stop sending; a dropped sample must not do that.
    hr = S_OK;
  } else {
    // The upstream filter ends its stream on the failure and reports it.
    m_log.Log("transform failed (0x%08X)", static_cast<unsigned>(hr));
  }
  // Gives up our own reference on every path, delivered or not; a downstream filter that keeps the
  // sample holds its own.
  out->Release();
  return hr;
}

HRESULT CTransformFilter::EndOfStream() {
  if (!m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverEndOfStream();
}

// Neither flush call checks the output connection; the input pin has done so before calling them.
HRESULT CTransformFilter::BeginFlush() { return m_pOutput->DeliverBeginFlush(); }
HRESULT CTransformFilter::EndFlush() { return m_pOutput->DeliverEndFlush(); }

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (!m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverNewSegment(start, stop, rate);
}
