/*
 * Counts the samples and bytes that reach its single pin and lets the data go, so a graph can run
 * to its end with nothing drawn or played. The class identifier given by the factory method
 * decides which media types the pin accepts and whether IBasicAudio is offered. The pin writes the
 * filter's atomic counters on the streaming thread, and they can be read meanwhile from another.
 * They start afresh when the filter leaves the stopped state and at a flush.
 */
#include "platform/codecs/filters/NullRenderer.h"

#include <new>

namespace codecs {

CNullInputPin::CNullInputPin(CNullRenderer* filter, CCritSec* lock, HRESULT* result)
    : CRenderedInputPin("Null renderer input", filter, lock, result, u"In"), m_renderer(filter) {}

// The sound form takes audio only, CLSID_NullRenderer takes every major type, and what remains
// takes video only.
HRESULT CNullInputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (m_renderer->m_sound) return type->majortype == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  if (m_renderer->m_clsid == CLSID_NullRenderer) return S_OK;
  return type->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CNullInputPin::Receive(IMediaSample* sample) {
  // The test is against S_OK and not FAILED, because the base class answers S_FALSE during a flush
  // and such a sample must not be counted.
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(sample->GetTime(&start, &stop))) {
    REFERENCE_TIME none = -1;
    // Only the -1 set by Reset is replaced, so later samples leave the first start alone.
    m_renderer->m_first.compare_exchange_strong(none, start);
    if (stop > m_renderer->m_last.load()) m_renderer->m_last.store(stop);
  }
  ++m_renderer->m_samples;
  m_renderer->m_bytes += sample->GetActualDataLength();
  return S_OK;
}

HRESULT CNullInputPin::BeginFlush() {
  HRESULT hr = CBaseInputPin::BeginFlush();
  m_renderer->Reset();
  return hr;
}

CNullRenderer::CNullRenderer(IUnknown* outer, HRESULT* result, REFCLSID clsid)
    : CBaseFilter("Null renderer", outer, &m_lock, clsid, result),
      m_pin(this, &m_lock, result),
      m_sound(clsid == CLSID_DSoundRender) {}

namespace {
CUnknown* Make(IUnknown* outer, HRESULT* result, REFCLSID clsid) {
  auto* filter = new (std::nothrow) CNullRenderer(outer, result, clsid);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}
}  // namespace

CUnknown* CNullRenderer::CreateSound(IUnknown* outer, HRESULT* result) {
  return Make(outer, result, CLSID_DSoundRender);
}
CUnknown* CNullRenderer::CreateVideo(IUnknown* outer, HRESULT* result) {
  return Make(outer, result, CLSID_VideoRenderer);
}
CUnknown* CNullRenderer::CreateNull(IUnknown* outer, HRESULT* result) {
  return Make(outer, result, CLSID_NullRenderer);
}

HRESULT CNullRenderer::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (m_sound && iid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CAudioLevels::PutVolume(LONG value) {
  if (value > 0 || value < -10000) return E_INVALIDARG;
  volume = value;
  return S_OK;
}
HRESULT CAudioLevels::GetVolume(LONG* value) const {
  if (!value) return E_POINTER;
  *value = volume;
  return S_OK;
}
HRESULT CAudioLevels::PutBalance(LONG value) {
  if (value > 10000 || value < -10000) return E_INVALIDARG;
  balance = value;
  return S_OK;
}
HRESULT CAudioLevels::GetBalance(LONG* value) const {
  if (!value) return E_POINTER;
  *value = balance;
  return S_OK;
}

HRESULT CNullRenderer::put_Volume(LONG volume) { return m_levels.PutVolume(volume); }
HRESULT CNullRenderer::get_Volume(LONG* volume) { return m_levels.GetVolume(volume); }
HRESULT CNullRenderer::put_Balance(LONG balance) { return m_levels.PutBalance(balance); }
HRESULT CNullRenderer::get_Balance(LONG* balance) { return m_levels.GetBalance(balance); }

// A pause in mid-play keeps the counts; only one that leaves the stopped state clears them.
HRESULT CNullRenderer::Pause() {
  if (IsStopped()) Reset();
  return CBaseFilter::Pause();
}

void CNullRenderer::Reset() {
  m_samples = 0;
  m_bytes = 0;
  m_first = -1;
  m_last = -1;
}

}  // namespace codecs
