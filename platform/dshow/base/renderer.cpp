/*
 * Takes samples from upstream through one input pin, passes them to a subclass's render call and
 * records how far rendering got. The pin pairs its base class's work with the filter's matching
 * hook, and the order of the two matters. The pin's Active opens the m_bStreaming gate that the
 * filter's Receive checks, and Stop closes it. When both locks are held, m_InterfaceLock is taken
 * before m_RendererLock.
 */
#include "platform/dshow/base/renderer.h"

#include <new>

// --- input pin ---

CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, HRESULT* result, LPCWSTR pinName)
    : CRenderedInputPin("Renderer input pin", renderer, &renderer->m_InterfaceLock, result, pinName),
      m_pRenderer(renderer) {}

HRESULT CRendererInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // S_FALSE is a success code too, so the test is for S_OK exactly: any other answer goes back
  // upstream and the sample is not rendered.
  if (hr != S_OK) return hr;
  if (AtEndOfStream()) return VFW_E_SAMPLE_REJECTED_EOS;
  return m_pRenderer->Receive(sample);
}

HRESULT CRendererInputPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_pRenderer->EndOfStream();
  return CRenderedInputPin::EndOfStream();
}

HRESULT CRendererInputPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  return m_pRenderer->BeginFlush();
}

// Runs in the opposite order to BeginFlush: the remembered position is cleared before the base
// class ends the flush, so the reset cannot wipe out a sample that arrives afterwards.
HRESULT CRendererInputPin::EndFlush() {
  m_pRenderer->EndFlush();
  return CRenderedInputPin::EndFlush();
}

HRESULT CRendererInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return CBasePin::NewSegment(start, stop, rate);
}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* type) { return m_pRenderer->CheckMediaType(type); }

HRESULT CRendererInputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBaseInputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  return m_pRenderer->SetMediaType(type);
}

HRESULT CRendererInputPin::BreakConnect() {
  m_pRenderer->BreakConnect();
  return CBaseInputPin::BreakConnect();
}

HRESULT CRendererInputPin::CompleteConnect(IPin* receiver) {
  // The renderer's hook comes first, so a subclass can refuse the peer before the base class
  // completes the connection.
  HRESULT hr = m_pRenderer->CompleteConnect(receiver);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receiver);
}

HRESULT CRendererInputPin::Active() {
  m_pRenderer->m_cRendered = 0;
  // Position() also creates the pass-through if nobody has queried for it yet, so that Receive,
  // which never creates it, finds one to register with.
  if (CRendererPosPassThru* position = m_pRenderer->Position()) position->ResetMediaTime();
  {
    CAutoLock lock(&m_pRenderer->m_RendererLock);
    m_pRenderer->m_bStreaming = true;
    m_pRenderer->OnStartStreaming();
  }
  return CRenderedInputPin::Active();
}

HRESULT CRendererInputPin::Inactive() { return CRenderedInputPin::Inactive(); }

// --- filter ---

CBaseRenderer::CBaseRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* result)
    : CBaseFilter(name, outer, &m_InterfaceLock, clsid, result) {}

CBaseRenderer::~CBaseRenderer() {
  if (m_pPosition) m_pPosition->NonDelegatingRelease();
  delete m_pInputPin;
}

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CheckPointer(m_log, object, E_POINTER);
  if (iid == IID_IAMFilterMiscFlags) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), object);
  if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
    CRendererPosPassThru* position = Position();
    if (!position) return E_OUTOFMEMORY;
    // Must be the non-delegating query: the delegating one goes to the owner, which for a filter
    // that is not aggregated leads straight back here.
    return position->NonDelegatingQueryInterface(iid, object);
  }
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

CRendererInputPin* CBaseRenderer::InputPin() {
  CAutoLock lock(&m_InterfaceLock);
  if (!m_pInputPin) {
    HRESULT hr = S_OK;
    m_pInputPin = new (std::nothrow) CRendererInputPin(this, &hr, u"In");
    if (m_pInputPin && FAILED(hr)) {
      delete m_pInputPin;
      m_pInputPin = nullptr;
    }
  }
  return m_pInputPin;
}

CBasePin* CBaseRenderer::GetPin(int n) { return n == 0 ? InputPin() : nullptr; }

CRendererPosPassThru* CBaseRenderer::Position() {
  CAutoLock lock(&m_InterfaceLock);
  if (!m_pPosition) {
    CRendererInputPin* pin = InputPin();
    if (!pin) return nullptr;
    HRESULT hr = S_OK;
    m_pPosition = new (std::nothrow) CRendererPosPassThru("Renderer pass through", GetOwner(), &hr, pin);
    if (!m_pPosition) return nullptr;
    if (FAILED(hr)) {
      delete m_pPosition;
      m_pPosition = nullptr;
      return nullptr;
    }
    // The filter's own reference, given back in the destructor. A delegating AddRef would count on
    // the owner instead and keep the filter alive through itself.
    m_pPosition->NonDelegatingAddRef();
  }
  return m_pPosition;
}

HRESULT CBaseRenderer::Stop() {
  CAutoLock lock(&m_InterfaceLock);
  HRESULT hr = CBaseFilter::Stop();
  // Waits for a sample still inside DoRenderSample, with m_InterfaceLock held. A DoRenderSample
  // that called InputPin() or Position() could therefore deadlock against Stop.
  CAutoLock render(&m_RendererLock);
  if (m_bStreaming) {
    m_bStreaming = false;
    OnStopStreaming();
  }
  if (m_pPosition) m_pPosition->ResetMediaTime();
  return hr;
}

HRESULT CBaseRenderer::Receive(IMediaSample* sample) {
  CAutoLock lock(&m_RendererLock);
  if (!m_bStreaming) return VFW_E_WRONG_STATE;
  // The count grows only after a successful render, so if the first sample fails, the next one is
  // announced as the first again.
  if (m_cRendered.load() == 0) OnReceiveFirstSample(sample);
  HRESULT hr = DoRenderSample(sample);
  if (FAILED(hr)) return hr;
  ++m_cRendered;
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT timed = sample->GetTime(&start, &stop);
  if (timed != VFW_E_SAMPLE_TIME_NOT_SET && m_pPosition) {
    if (timed == VFW_S_NO_STOP_TIME) stop = start;
    // Sample times count from the segment start. With a segment at 50,000,000, a sample from
    // 2,000,000 to 2,400,000 is registered as 52,000,000 to 52,400,000; without a stop time both
    // ends are 52,000,000.
    REFERENCE_TIME segment = m_pInputPin->CurrentStartTime();
    m_pPosition->RegisterMediaTime(start + segment, stop + segment);
  }
  return hr;
}

HRESULT CBaseRenderer::EndOfStream() { return S_OK; }
HRESULT CBaseRenderer::BeginFlush() { return S_OK; }

HRESULT CBaseRenderer::EndFlush() {
  if (m_pPosition) m_pPosition->ResetMediaTime();
  return S_OK;
}
