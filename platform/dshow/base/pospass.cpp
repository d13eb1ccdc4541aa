/*
 * Answers seeking and position requests by passing them upstream to the output pin connected to
 * its input pin. Forwarded calls look up that peer afresh through GetPeerSeeking, so a
 * reconnection needs no update here. The IMediaPosition methods convert between seconds and
 * 100-nanosecond units and then use the IMediaSeeking ones. The renderer form overrides
 * GetMediaTime to supply the latest registered sample time when its filter has no clock, and
 * GetCurrentPosition tries that before it asks the peer.
 */
#include "platform/dshow/base/pospass.h"

#include <new>

namespace {
constexpr double kUnits = 10000000.0;
// The cast truncates toward zero, so half a unit is added away from zero to round: 1.6 units
// become 2.1 and then 2, and -1.6 become -2.1 and then -2.
LONGLONG toTime(REFTIME seconds) { return static_cast<LONGLONG>(seconds * kUnits + (seconds < 0 ? -0.5 : 0.5)); }
REFTIME toSeconds(LONGLONG time) { return static_cast<double>(time) / kUnits; }
}  // namespace

CPosPassThru::CPosPassThru(const char* name, IUnknown* outer, HRESULT* result, IPin* pin)
    : CUnknown(name, outer, result), m_pPin(pin) {
  if (!pin && result) *result = E_POINTER;
}

HRESULT CPosPassThru::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
  if (iid == IID_IMediaPosition) return GetInterface(static_cast<IMediaPosition*>(this), object);
  if (iid == IID_ISeekingPassThru) return GetInterface(static_cast<ISeekingPassThru*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// The flag is ignored: whether the object acts for a renderer is fixed by the class that
// CreatePosPassThru made.
HRESULT CPosPassThru::Init(BOOL, IPin* pin) {
  if (!pin) return E_POINTER;
  m_pPin = pin;
  return S_OK;
}

// Finds the IMediaSeeking of the pin upstream; the caller owns the reference. The error tells how
// far it got: E_UNEXPECTED without a pin, VFW_E_NOT_CONNECTED without a peer, E_NOTIMPL when the
// peer cannot seek.
HRESULT CPosPassThru::GetPeerSeeking(IMediaSeeking** seeking) {
  *seeking = nullptr;
  if (!m_pPin) return E_UNEXPECTED;
  com::Ptr<IPin> peer;
  if (FAILED(m_pPin->ConnectedTo(peer.Receive())) || !peer) return VFW_E_NOT_CONNECTED;
  if (FAILED(peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking))) || !*seeking) {
    *seeking = nullptr;
    return E_NOTIMPL;
  }
  return S_OK;
}

// S_FALSE means nothing is known here, which sends GetCurrentPosition to the peer.
HRESULT CPosPassThru::GetMediaTime(LONGLONG*) { return S_FALSE; }

// Forms a whole method body: it declares peer and hr and ends in a return, so nothing can follow
// it. The smart pointer releases the peer after the call.
#define PEER_CALL(call)                        \
  com::Ptr<IMediaSeeking> peer;                \
  HRESULT hr = GetPeerSeeking(peer.Receive()); \
  if (FAILED(hr)) return hr;                   \
  return peer->call

HRESULT CPosPassThru::GetCapabilities(DWORD* capabilities) { PEER_CALL(GetCapabilities(capabilities)); }
HRESULT CPosPassThru::CheckCapabilities(DWORD* capabilities) { PEER_CALL(CheckCapabilities(capabilities)); }
HRESULT CPosPassThru::IsFormatSupported(const GUID* format) { PEER_CALL(IsFormatSupported(format)); }
HRESULT CPosPassThru::QueryPreferredFormat(GUID* format) { PEER_CALL(QueryPreferredFormat(format)); }
HRESULT CPosPassThru::GetTimeFormat(GUID* format) { PEER_CALL(GetTimeFormat(format)); }
HRESULT CPosPassThru::IsUsingTimeFormat(const GUID* format) { PEER_CALL(IsUsingTimeFormat(format)); }
HRESULT CPosPassThru::SetTimeFormat(const GUID* format) { PEER_CALL(SetTimeFormat(format)); }
HRESULT CPosPassThru::GetDuration(LONGLONG* duration) { PEER_CALL(GetDuration(duration)); }
HRESULT CPosPassThru::GetStopPosition(LONGLONG* stop) { PEER_CALL(GetStopPosition(stop)); }
HRESULT CPosPassThru::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                        const GUID* sourceFormat) {
  PEER_CALL(ConvertTimeFormat(target, targetFormat, source, sourceFormat));
}
HRESULT CPosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  PEER_CALL(SetPositions(current, currentFlags, stop, stopFlags));
}
HRESULT CPosPassThru::GetAvailable(LONGLONG* earliest, LONGLONG* latest) { PEER_CALL(GetAvailable(earliest, latest)); }
HRESULT CPosPassThru::SetRate(double rate) { PEER_CALL(SetRate(rate)); }
HRESULT CPosPassThru::GetRate(double* rate) { PEER_CALL(GetRate(rate)); }
HRESULT CPosPassThru::GetPreroll(LONGLONG* preroll) { PEER_CALL(GetPreroll(preroll)); }

HRESULT CPosPassThru::GetCurrentPosition(LONGLONG* current) {
  if (!current) return E_POINTER;
  // Our own knowledge is in media time only.
  GUID format{};
  com::Ptr<IMediaSeeking> peer;
  HRESULT hr = GetPeerSeeking(peer.Receive());
  // A local time may be used when no peer can be asked, when it does not tell its format, or when
  // it counts in media time. If it counts in frames, a value in 100-nanosecond units would be
  // misread, so the peer answers.
  bool mediaTime = FAILED(hr) || FAILED(peer->GetTimeFormat(&format)) || format == TIME_FORMAT_MEDIA_TIME;
  if (mediaTime && GetMediaTime(current) == S_OK) return S_OK;
  if (FAILED(hr)) return hr;
  return peer->GetCurrentPosition(current);
}

// Either pointer may be null to skip that value. If the current position fails, the stop position
// is not asked for.
HRESULT CPosPassThru::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (current) {
    HRESULT hr = GetCurrentPosition(current);
    if (FAILED(hr)) return hr;
  }
  if (stop) return GetStopPosition(stop);
  return S_OK;
}

HRESULT CPosPassThru::get_Duration(REFTIME* length) {
  if (!length) return E_POINTER;
  LONGLONG d = 0;
  HRESULT hr = GetDuration(&d);
  // The output is written only on success; 25000000 units come out as 2.5 seconds.
  if (SUCCEEDED(hr)) *length = toSeconds(d);
  return hr;
}

HRESULT CPosPassThru::put_CurrentPosition(REFTIME time) {
  LONGLONG t = toTime(time);
  // Moves the current position only; the null pointer with NoPositioning leaves the stop time
  // alone.
  return SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT CPosPassThru::get_CurrentPosition(REFTIME* time) {
  if (!time) return E_POINTER;
  LONGLONG t = 0;
  HRESULT hr = GetCurrentPosition(&t);
  if (SUCCEEDED(hr)) *time = toSeconds(t);
  return hr;
}

HRESULT CPosPassThru::get_StopTime(REFTIME* time) {
  if (!time) return E_POINTER;
  LONGLONG t = 0;
  HRESULT hr = GetStopPosition(&t);
  if (SUCCEEDED(hr)) *time = toSeconds(t);
  return hr;
}

HRESULT CPosPassThru::put_StopTime(REFTIME time) {
  LONGLONG t = toTime(time);
  return SetPositions(nullptr, AM_SEEKING_NoPositioning, &t, AM_SEEKING_AbsolutePositioning);
}

HRESULT CPosPassThru::get_PrerollTime(REFTIME* time) {
  if (!time) return E_POINTER;
  LONGLONG t = 0;
  HRESULT hr = GetPreroll(&t);
  if (SUCCEEDED(hr)) *time = toSeconds(t);
  return hr;
}

HRESULT CPosPassThru::put_PrerollTime(REFTIME) { return E_NOTIMPL; }
HRESULT CPosPassThru::put_Rate(double rate) { return SetRate(rate); }
HRESULT CPosPassThru::get_Rate(double* rate) { return GetRate(rate); }

HRESULT CPosPassThru::CanSeekForward(LONG* can) {
  if (!can) return E_POINTER;
  // Just one capability is asked about, so S_OK means the peer has it. S_FALSE and errors, such as
  // having no connection, are both reported as a plain no with S_OK.
  DWORD caps = AM_SEEKING_CanSeekForwards;
  HRESULT hr = CheckCapabilities(&caps);
  *can = hr == S_OK ? OATRUE : OAFALSE;
  return S_OK;
}

HRESULT CPosPassThru::CanSeekBackward(LONG* can) {
  if (!can) return E_POINTER;
  DWORD caps = AM_SEEKING_CanSeekBackwards;
  HRESULT hr = CheckCapabilities(&caps);
  *can = hr == S_OK ? OATRUE : OAFALSE;
  return S_OK;
}

// --- renderer form ---

CRendererPosPassThru::CRendererPosPassThru(const char* name, IUnknown* outer, HRESULT* result, IPin* pin)
    : CPosPassThru(name, outer, result, pin) {}

HRESULT CRendererPosPassThru::RegisterMediaTime(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  // A sample without times leaves the last registered position in place.
  if (hr == VFW_E_SAMPLE_TIME_NOT_SET) return S_FALSE;
  // Only the start is known, so it serves as both ends.
  if (hr == VFW_S_NO_STOP_TIME) stop = start;
  return RegisterMediaTime(start, stop);
}

HRESULT CRendererPosPassThru::RegisterMediaTime(REFERENCE_TIME start, REFERENCE_TIME stop) {
  std::lock_guard<std::mutex> lock(m_timeLock);
  // The later end is kept: a sample from 100 to 200 puts the position at 200, and a stop before
  // the start falls back to the start.
  m_tLatest = stop > start ? stop : start;
  m_bValid = true;
  return S_OK;
}

HRESULT CRendererPosPassThru::ResetMediaTime() {
  std::lock_guard<std::mutex> lock(m_timeLock);
  m_bValid = false;
  m_tLatest = 0;
  return S_OK;
}

bool CRendererPosPassThru::hasClock() {
  if (!m_pPin) return false;
  PIN_INFO info{};
  if (FAILED(m_pPin->QueryPinInfo(&info)) || !info.pFilter) return false;
  com::Ptr<IReferenceClock> clock;
  info.pFilter->GetSyncSource(clock.Receive());
  // QueryPinInfo added a reference on the filter, which has to be given back here.
  info.pFilter->Release();
  return clock.get() != nullptr;
}

// With a clock set the renderer form declines, and the position comes from the peer instead.
HRESULT CRendererPosPassThru::GetMediaTime(LONGLONG* current) {
  {
    std::lock_guard<std::mutex> lock(m_timeLock);
    if (!m_bValid) return S_FALSE;
  }
  // The time lock is not held here, because hasClock calls out to the pin and its filter.
  if (hasClock()) return S_FALSE;
  std::lock_guard<std::mutex> lock(m_timeLock);
  *current = m_tLatest;
  return S_OK;
}

// Creates either form and returns its inner IUnknown, so that an outer object can aggregate it.
HRESULT CreatePosPassThru(IUnknown* outer, BOOL renderer, IPin* pin, IUnknown** passThru) {
  if (!passThru) return E_POINTER;
  *passThru = nullptr;
  if (!pin) return E_POINTER;
  HRESULT hr = S_OK;
  CPosPassThru* object = renderer ? new (std::nothrow) CRendererPosPassThru("Renderer pass through", outer, &hr, pin)
                                  : new (std::nothrow) CPosPassThru("Pass through", outer, &hr, pin);
  if (!object) return E_OUTOFMEMORY;
  // The constructor reports failure through hr, and the object has not been handed out yet, so it
  // is deleted directly.
  if (FAILED(hr)) {
    delete object;
    return hr;
  }
  *passThru = object->GetInner();
  // The caller's reference is taken on the inner object; a delegating AddRef would count on the
  // outer one when aggregated.
  object->NonDelegatingAddRef();
  return S_OK;
}
