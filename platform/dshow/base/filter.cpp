/*
 * Implements the state changes, clock, graph membership and pin lookup of a filter, and the
 * enumerators over its pins and their media types. State changes run under the filter's lock and
 * are passed on to connected pins, with Run going through Pause when the filter is stopped.
 * Enumerators hold a reference to their filter or pin and remember its version, so a change in the
 * set makes them fail until Reset. The graph and its event sink are held without references,
 * whereas the clock is counted.
 */
#include "platform/dshow/base/filter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/com/automation.h"
#include "platform/com/com.h"

namespace dshow::base {

// Returns a null-terminated copy from the COM task allocator, which the caller frees with
// CoTaskMemFree. Three characters take four WCHARs; null means the allocation failed.
LPWSTR CopyWideText(const std::u16string& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (!copy) return nullptr;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  return copy;
}

HRESULT TakeFileName(LPCWSTR file, std::u16string* name, std::string* path) {
  if (!file) return E_POINTER;
  std::u16string wide(file);
  std::string narrow = com::Narrow(wide.c_str(), wide.size());
  // Both outputs are written only after this check, so a refused name leaves the caller's strings
  // as they were.
  if (narrow.empty()) return E_INVALIDARG;
  *name = std::move(wide);
  *path = std::move(narrow);
  return S_OK;
}

namespace {
void copyName(const std::u16string& name, WCHAR* out, size_t room) {
  // One place is reserved for the terminator: with room for 128, at most 127 characters are
  // copied. A room of 0 would wrap around here, so it must be at least 1.
  size_t n = std::min(name.size(), room - 1);
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
}
}  // namespace

}  // namespace dshow::base

using dshow::base::CopyWideText;

CBaseFilter::CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* result)
    : CUnknown(name, outer, result), m_clsid(clsid), m_pLock(lock), m_log(name, this) {}

CBaseFilter::~CBaseFilter() {
  // The clock is the one interface released here, as SetSyncSource took a reference to it.
  if (m_pClock) m_pClock->Release();
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CheckPointer(m_log, object, E_POINTER);
  if (iid == IID_IBaseFilter) return GetInterface(static_cast<IBaseFilter*>(this), object);
  if (iid == IID_IMediaFilter) return GetInterface(static_cast<IMediaFilter*>(this), object);
  if (iid == IID_IPersist) return GetInterface(static_cast<IPersist*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid) {
  CheckPointer(m_log, clsid, E_POINTER);
  *clsid = m_clsid;
  return S_OK;
}

// Stops every connected pin even if one fails, and ends in the stopped state either way. The first
// failure is what the caller gets.
HRESULT CBaseFilter::Stop() {
  CAutoLock lock(m_pLock);
  HRESULT result = S_OK;
  if (m_State != State_Stopped) {
    int n = GetPinCount();
    for (int i = 0; i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Inactive();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      }
    }
  }
  m_State = State_Stopped;
  m_log.Log("stopped");
  return result;
}

HRESULT CBaseFilter::Pause() {
  CAutoLock lock(m_pLock);
  // Pins are activated only when coming from stopped. From running, just the state changes and no
  // pin is called.
  if (m_State == State_Stopped) {
    int n = GetPinCount();
    for (int i = 0; i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (!pin || !pin->IsConnected()) continue;
      HRESULT hr = pin->Active();
      if (FAILED(hr)) {
        // Undo what was activated, so that the filter really stays stopped.
        m_log.Log("pause failed on pin %d (0x%08X)", i, static_cast<unsigned>(hr));
        // Walks back from the pin before the failed one: if pin 2 fails, pins 1 and 0 are made
        // inactive. The failed pin itself gets no Inactive call, and m_State was never changed.
        for (int j = i; j-- > 0;) {
          CBasePin* done = GetPin(j);
          if (done && done->IsConnected()) done->Inactive();
        }
        return hr;
      }
    }
  }
  m_State = State_Paused;
  m_log.Log("paused");
  return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(m_pLock);
  if (m_State == State_Stopped) {
    // Pause takes the same lock again on this thread, so m_pLock has to be recursive.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  // Stored before the pins run, so StreamTime already counts from the new start when they are
  // called. It is updated even if the filter is running already, though the pins are then not
  // told.
  m_tStart = start;
  if (m_State == State_Paused) {
    // Running before the pins hear of it: an end of stream that arrives
    // meanwhile already sees the running state (see CRenderedInputPin).
    m_State = State_Running;
    int n = GetPinCount();
    for (int i = 0; i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (!pin || !pin->IsConnected()) continue;
      HRESULT hr = pin->Run(start);
      if (FAILED(hr)) {
        // Falls back to paused without undoing the pins that already accepted Run.
        m_State = State_Paused;
        return hr;
      }
    }
  }
  m_State = State_Running;
  m_log.Log("running");
  return S_OK;
}

// Ignores the timeout and reports the current state at once, without taking the lock.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  CheckPointer(m_log, state, E_POINTER);
  *state = m_State;
  return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  CAutoLock lock(m_pLock);
  // The new clock is referenced before the old one is released, so setting the same clock again
  // cannot destroy it in between. A null clock just clears the source.
  if (clock) clock->AddRef();
  if (m_pClock) m_pClock->Release();
  m_pClock = clock;
  return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  CheckPointer(m_log, clock, E_POINTER);
  CAutoLock lock(m_pLock);
  *clock = m_pClock;
  if (m_pClock) m_pClock->AddRef();
  return S_OK;
}

// Gives the time since the start passed to Run, in 100 ns units. With the clock at 50,000,000 and
// a start of 30,000,000 the result is 20,000,000, or 2 seconds.
HRESULT CBaseFilter::StreamTime(REFERENCE_TIME* time) {
  CheckPointer(m_log, time, E_POINTER);
  if (!m_pClock) return VFW_E_NO_CLOCK;
  HRESULT hr = m_pClock->GetTime(time);
  if (FAILED(hr)) return hr;
  *time -= m_tStart;
  return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins) {
  CheckPointer(m_log, pins, E_POINTER);
  *pins = new (std::nothrow) CEnumPins(this);
  return *pins ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  CheckPointer(m_log, pin, E_POINTER);
  *pin = nullptr;
  CheckPointer(m_log, id, E_POINTER);
  CAutoLock lock(m_pLock);
  int n = GetPinCount();
  for (int i = 0; i < n; ++i) {
    CBasePin* p = GetPin(i);
    // Pins are matched by their exact name, and the first match wins, so names should be unique
    // within a filter.
    if (p && p->Name() == id) {
      *pin = p;
      p->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  CheckPointer(m_log, info, E_POINTER);
  dshow::base::copyName(m_Name, info->achName, MAX_FILTER_NAME);
  info->pGraph = m_pGraph;
  // The caller receives its own reference to the graph and must release it.
  if (m_pGraph) m_pGraph->AddRef();
  return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  CAutoLock lock(m_pLock);
  // A null graph means leaving: the sink then stays null as well, and NotifyEvent stops
  // forwarding.
  m_pGraph = graph;
  IMediaEventSink* sink = nullptr;
  if (graph && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink))) && sink) {
    // The graph outlives its filters' membership: no reference is kept.
    sink->Release();
  }
  m_pSink = sink;
  m_Name = name ? std::u16string(name) : std::u16string();
  m_log.Rename(com::Narrow(m_Name.c_str()));
  m_log.Log(graph ? "joined a graph" : "left its graph");
  return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  // Loaded once, so that the null check and the call below use the same pointer even if the filter
  // leaves its graph meanwhile.
  IMediaEventSink* sink = m_pSink.load();
  if (!sink) {
    m_log.Log("event 0x%X outside a graph", static_cast<unsigned>(code));
    return E_NOTIMPL;
  }
  // A completion event without a sender is given this filter's IBaseFilter pointer, so the
  // receiver can tell which filter has finished.
  if (code == EC_COMPLETE && param2 == 0) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  m_log.Log("event 0x%X (%ld)", static_cast<unsigned>(code), static_cast<long>(param1));
  return sink->Notify(code, param1, param2);
}

HRESULT CBaseFilter::ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* type) {
  CheckPointer(m_log, pin, E_POINTER);
  if (!m_pGraph) return VFW_E_NOT_IN_GRAPH;
  com::Ptr<IFilterGraph2> graph2;
  if (SUCCEEDED(graph2.QueryFrom(m_pGraph, IID_IFilterGraph2))) return graph2->ReconnectEx(pin, type);
  // Plain Reconnect cannot carry a media type, so a request for a specific type fails here rather
  // than being silently dropped.
  if (type) return E_NOINTERFACE;
  return m_pGraph->Reconnect(pin);
}

// --- enumerators ---

CEnumPins::CEnumPins(CBaseFilter* filter, const CEnumPins* from)
    : CBaseObject("CEnumPins"), m_pFilter(filter), m_Version(filter->GetPinVersion()) {
  // A clone takes over the source's version along with its position, so it goes out of sync at the
  // same change as its source.
  if (from) {
    m_Position = from->m_Position;
    m_Version = from->m_Version;
  }
  // Keeps the filter alive while the enumerator exists, since each call goes back to it.
  m_pFilter->AddRef();
}

CEnumPins::~CEnumPins() { m_pFilter->Release(); }

HRESULT CEnumPins::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IEnumPins || iid == IID_IUnknown) return GetInterface(static_cast<IEnumPins*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CEnumPins::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG CEnumPins::Release() {
  LONG left = --m_cRef;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (!pins) return E_POINTER;
  if (fetched) *fetched = 0;
  // With a count of 1 the return value alone tells whether a pin came back; for larger counts the
  // caller needs the number.
  if (count > 1 && !fetched) return E_INVALIDARG;
  if (m_Version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG got = 0;
  int n = m_pFilter->GetPinCount();
  while (got < count && m_Position < n) {
    CBasePin* pin = m_pFilter->GetPin(m_Position++);
    // An index without a pin is passed over and does not count as fetched.
    if (!pin) continue;
    pins[got] = pin;
    pin->AddRef();
    ++got;
  }
  if (fetched) *fetched = got;
  // Asking for 5 with 3 left returns those 3 and S_FALSE. Each returned pin carries a reference
  // for the caller.
  return got == count ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG count) {
  if (m_Version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  int left = m_pFilter->GetPinCount() - m_Position;
  // Skipping past the end moves nothing: at position 1 of 3 pins, Skip(3) returns S_FALSE and the
  // position stays 1.
  if (static_cast<LONG>(count) > left) return S_FALSE;
  m_Position += static_cast<int>(count);
  return S_OK;
}

// Takes the current version, which is how an enumerator that went out of sync becomes usable
// again.
HRESULT CEnumPins::Reset() {
  m_Version = m_pFilter->GetPinVersion();
  m_Position = 0;
  return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins** copy) {
  if (!copy) return E_POINTER;
  if (m_Version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  *copy = new (std::nothrow) CEnumPins(m_pFilter, this);
  return *copy ? S_OK : E_OUTOFMEMORY;
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, const CEnumMediaTypes* from)
    : CBaseObject("CEnumMediaTypes"), m_pPin(pin), m_Version(pin->GetMediaTypeVersion()) {
  if (from) {
    m_Position = from->m_Position;
    m_Version = from->m_Version;
  }
  m_pPin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes() { m_pPin->Release(); }

HRESULT CEnumMediaTypes::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IEnumMediaTypes || iid == IID_IUnknown)
    return GetInterface(static_cast<IEnumMediaTypes*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CEnumMediaTypes::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG CEnumMediaTypes::Release() {
  LONG left = --m_cRef;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (!types) return E_POINTER;
  if (fetched) *fetched = 0;
  if (count > 1 && !fetched) return E_INVALIDARG;
  if (m_Version != m_pPin->GetMediaTypeVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG got = 0;
  while (got < count) {
    CMediaType type;
    // The pin gives no count of its types, so positions are tried until one does not return S_OK.
    // That also ends the list on an error.
    if (m_pPin->GetMediaType(m_Position, &type) != S_OK) break;
    AM_MEDIA_TYPE* copy = CreateMediaType(&type);
    if (!copy) break;
    // Moves on only after the copy exists, so a type that could not be allocated is offered again
    // by the next call. The caller frees each returned type with DeleteMediaType.
    ++m_Position;
    types[got++] = copy;
  }
  if (fetched) *fetched = got;
  return got == count ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG count) {
  if (m_Version != m_pPin->GetMediaTypeVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  // The end is found by asking for each type in turn, so the position advances as far as it can:
  // at 1 of 3 types, Skip(5) returns S_FALSE with the position at 3.
  for (ULONG i = 0; i < count; ++i) {
    CMediaType type;
    if (m_pPin->GetMediaType(m_Position, &type) != S_OK) return S_FALSE;
    ++m_Position;
  }
  return S_OK;
}

HRESULT CEnumMediaTypes::Reset() {
  m_Version = m_pPin->GetMediaTypeVersion();
  m_Position = 0;
  return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** copy) {
  if (!copy) return E_POINTER;
  // An outdated enumerator cannot be cloned; it has to be Reset first.
  if (m_Version != m_pPin->GetMediaTypeVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  *copy = new (std::nothrow) CEnumMediaTypes(m_pPin, this);
  return *copy ? S_OK : E_OUTOFMEMORY;
}
