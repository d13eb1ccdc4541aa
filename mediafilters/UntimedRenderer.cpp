/*
 * Implements a sink filter with one input pin that accepts samples without waiting for a clock. A
 * sample enters at the pin's Receive, which tests the block flag, runs the base class's checks,
 * records the time and the count, and then hands the sample to the filter's TakeSample hook. Type
 * checks, type changes and disconnects also go from pin to filter, so a subclass alters behaviour
 * through the filter. The pin's helper objects answer the private interfaces from the pin's own
 * state, and a discarding byte stream keeps a position and a size but no data.
 */
#include "mediafilters/UntimedRenderer.h"

#include <algorithm>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"

namespace mediafilters {

CNilRenderedInputPin::CNilRenderedInputPin(CUntimedRendererFilter* filter, CCritSec* lock, HRESULT* result)
    : CRenderedInputPin("Untimed Renderer Input", filter, lock, result, u"Input"),
      m_owner(filter),
      m_passTime(GetOwner()),
      m_counter(this),
      m_blocker(this),
      m_discard(this) {}

HRESULT CNilRenderedInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPassTime) return GetInterface(static_cast<IPassTime*>(&m_passTime), object);
  if (iid == IID_ISampleCount) return GetInterface(static_cast<ISampleCount*>(&m_counter), object);
  if (iid == IID_IBlockSample) return GetInterface(static_cast<IBlockSample*>(&m_blocker), object);
  // When the hook says no, the query falls through to the base class like an unknown interface.
  if (iid == IID_IStream && m_owner->TakesByteStream()) return GetInterface(static_cast<IStream*>(&m_discard), object);
  return CRenderedInputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CNilRenderedInputPin::Discard::Read(void*, ULONG, ULONG* read) {
  if (read) *read = 0;
  return E_NOTIMPL;
}

HRESULT CNilRenderedInputPin::Discard::Write(const void* buffer, ULONG size, ULONG* written) {
  if (!buffer && size) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_lock);
  // The bytes are dropped but the offsets stay true for a writer that goes back to patch a header:
  // after 100 bytes, a seek to 0 and a write of 8, the position is 8 and the size still 100.
  m_position += size;
  m_size = std::max(m_size, m_position);
  if (written) *written = size;
  return S_OK;
}

HRESULT CNilRenderedInputPin::Discard::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  std::lock_guard<std::mutex> hold(m_lock);
  // An unknown origin yields -1 and is refused below, as is a target before the start. Seeking
  // past the end is allowed and leaves the size alone: size 100, origin end and move 20 give
  // position 120.
  LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                  : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(m_position)
                  : origin == STREAM_SEEK_END ? static_cast<LONGLONG>(m_size)
                                              : -1;
  if (base < 0 || base + move.QuadPart < 0) return E_INVALIDARG;
  m_position = static_cast<ULONGLONG>(base + move.QuadPart);
  if (position) position->QuadPart = m_position;
  return S_OK;
}

HRESULT CNilRenderedInputPin::Discard::SetSize(ULARGE_INTEGER size) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_size = size.QuadPart;
  return S_OK;
}

HRESULT CNilRenderedInputPin::CheckMediaType(const CMediaType* type) { return m_owner->CheckInput(type); }

HRESULT CNilRenderedInputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CRenderedInputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  return m_owner->NoteInputType(&m_mt);
}

HRESULT CNilRenderedInputPin::BreakConnect() {
  // The count restarts with a new connection, while the block flag survives. The hook runs before
  // the base class breaks the connection, and its result does not stop the break.
  m_count = 0;
  m_owner->NoteDisconnect();
  return CRenderedInputPin::BreakConnect();
}

HRESULT CNilRenderedInputPin::Receive(IMediaSample* sample) {
  // A blocked pin ends the stream and answers S_FALSE, which tells the upstream filter to send no
  // more; the sample is neither counted nor handed on.
  if (m_block.load()) {
    EndOfStream();
    return S_FALSE;
  }
  HRESULT hr = CRenderedInputPin::Receive(sample);
  // The base class answers S_FALSE while flushing, so a FAILED test would let flushed samples be
  // counted.
  if (hr != S_OK) return hr;
  REFERENCE_TIME start = 0, stop = 0;
  // The later stamp wins, so start 2 s and stop 1 s record 2 s. A sample without times leaves the
  // previous pass time standing.
  if (sample->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET)
    m_passTime.Set(TimeToSeconds(start > stop ? start : stop));
  ++m_count;
  return m_owner->TakeSample(sample);
}

HRESULT CNilRenderedInputPin::Counter::ResetSampleCount() {
  m_pin->m_count = 0;
  return S_OK;
}
HRESULT CNilRenderedInputPin::Counter::GetSampleCount(ULONG* count) {
  if (!count) return E_FAIL;
  *count = m_pin->m_count.load();
  return S_OK;
}
HRESULT CNilRenderedInputPin::Blocker::SetBlockSample(bool block) {
  m_pin->m_block = block;
  return S_OK;
}
HRESULT CNilRenderedInputPin::Blocker::GetBlockSample(bool* block) {
  if (!block) return E_FAIL;
  *block = m_pin->m_block.load();
  return S_OK;
}

CUntimedRendererFilter::CUntimedRendererFilter(IUnknown* outer, HRESULT* result)
    : CUntimedRendererFilter("Untimed Renderer", outer, CLSID_UntimedRenderer, result) {}

CUntimedRendererFilter::CUntimedRendererFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
    : CBaseFilter(name, outer, &m_lock, clsid, result), m_pin(this, &m_lock, result) {}

CUntimedRendererFilter::~CUntimedRendererFilter() {
  if (m_position) m_position->Release();
}

HRESULT CUntimedRendererFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CheckPointer(Log(), object, E_POINTER);
  CAutoLock lock(&m_lock);
  if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
    if (!m_position) {
      // Seeking and position queries share one pass-through object, made on first demand under the
      // lock so that two threads cannot create two.
      HRESULT hr = CreatePosPassThru(GetOwner(), FALSE, &m_pin, &m_position);
      if (FAILED(hr)) {
        m_position = nullptr;
        *object = nullptr;
        return hr;
      }
    }
    return m_position->QueryInterface(iid, object);
  }
  if (iid == IID_IPassTime || iid == IID_ISampleCount || iid == IID_IBlockSample)
    return m_pin.NonDelegatingQueryInterface(iid, object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

CUnknown* CreateUntimedRenderer(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CUntimedRendererFilter>(outer, result);
}

}  // namespace mediafilters
