/*
 * Holds a set of filters, connects their pins, moves them together between stopped, paused and
 * running, and merges their end-of-stream reports into one event. State changes go through the
 * filters from the renderers up to the sources, while seeking and position queries go to the
 * renderers. A recursive lock (mLock) guards filters, connections, state and clock; a second one
 * (mEventLock) guards the event queue and the completion count. Where both are held, mLock is
 * taken first, and Notify takes just mEventLock, so a streaming thread can report while the owner
 * is inside a state change.
 */
#include "platform/dshow/filtergraph.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/implements.h"
#include "platform/dshow/base/seeking.h"
#include "platform/dshow/clock.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"

namespace dshow {

namespace {

using com::Ptr;

// Time from Run to stream time 0 with a clock: lets every filter get going.
constexpr REFERENCE_TIME kStartDelay = 10 * MILLISECONDS;
// How long StopWhenReady waits for the filters to cue before it stops.
constexpr LONG kCueWait = 2000;
// Nested reconnections a filter may start from inside a connection.
constexpr int kMaxReconnectDepth = 8;

// Null gives an empty string, so callers can compare names without a separate null test.
std::u16string Text(LPCWSTR text) {
  std::u16string s;
  if (text)
    for (const WCHAR* p = text; *p; ++p) s.push_back(*p);
  return s;
}

// Collects the pins before anything is done with them, so callers can disconnect pins while
// walking the list. Attach takes over the reference that Next returned. A filter whose enumeration
// fails is treated as having no pins.
std::vector<Ptr<IPin>> PinsOf(IBaseFilter* filter) {
  std::vector<Ptr<IPin>> pins;
  Ptr<IEnumPins> e;
  if (FAILED(filter->EnumPins(e.Receive())) || !e) return pins;
  IPin* pin = nullptr;
  while (e->Next(1, &pin, nullptr) == S_OK) {
    Ptr<IPin> p;
    p.Attach(pin);
    pins.push_back(std::move(p));
  }
  return pins;
}

// A pin that fails to answer counts as an input, since d keeps its initial value.
PIN_DIRECTION DirectionOf(IPin* pin) {
  PIN_DIRECTION d = PINDIR_INPUT;
  pin->QueryDirection(&d);
  return d;
}

// The filter that owns a pin, with a reference, or null.
Ptr<IBaseFilter> OwnerOf(IPin* pin) {
  PIN_INFO info{};
  Ptr<IBaseFilter> owner;
  if (SUCCEEDED(pin->QueryPinInfo(&info))) owner.Attach(info.pFilter);
  return owner;
}

// Failure to answer is treated as not connected.
Ptr<IPin> PeerOf(IPin* pin) {
  Ptr<IPin> peer;
  if (FAILED(pin->ConnectedTo(peer.Receive()))) peer.Reset();
  return peer;
}

// An event waiting in the queue. For EC_OLE_EVENT the two parameters are BSTRs that the queue owns
// until GetEvent hands them out or FreeParams releases them.
struct Event {
  LONG code;
  LONG_PTR param1;
  LONG_PTR param2;
};

// These codes end a run. Queue does not drop them when it is full, and Notify records the first
// one for WaitForCompletion.
bool IsTerminal(LONG code) { return code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT; }

// Other codes carry plain numbers or pointers the queue does not own, so nothing is released for
// them.
void FreeParams(LONG code, LONG_PTR param1, LONG_PTR param2) {
  if (code == EC_OLE_EVENT) {
    SysFreeString(reinterpret_cast<BSTR>(param1));
    SysFreeString(reinterpret_cast<BSTR>(param2));
  }
}

class CFilterGraph;

// The filters of a graph as they were when the enumerator was made; out of
// sync once the graph's list changed.
class CEnumGraphFilters final : public com::Implements<IEnumFilters> {
 public:
  CEnumGraphFilters(IUnknown* graph, const std::atomic<uint64_t>* version, std::vector<Ptr<IBaseFilter>> filters)
      : mGraph(graph), mVersion(version), mSeen(version->load()), mFilters(std::move(filters)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumFilters)
      return com::GetInterface(static_cast<IEnumFilters*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override {
    // A caller asking for several filters needs fetched to learn how many of them were filled in,
    // so null is accepted just for a count of 0 or 1.
    if (!filters || (count > 1 && !fetched)) return E_POINTER;
    if (fetched) *fetched = 0;
    if (mSeen != mVersion->load()) return VFW_E_ENUM_OUT_OF_SYNC;
    ULONG n = 0;
    // Returned pointers carry a reference the caller must release. With three filters, Next(2)
    // gives two and S_OK; the following Next(2) gives one, fetched 1 and S_FALSE.
    while (n < count && mNext < mFilters.size()) {
      filters[n] = mFilters[mNext++].get();
      filters[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    if (mSeen != mVersion->load()) return VFW_E_ENUM_OUT_OF_SYNC;
    // mNext never passes the size, so the subtraction cannot wrap, whereas mNext + count could for
    // a huge count.
    if (count > mFilters.size() - mNext) {
      mNext = mFilters.size();
      return S_FALSE;
    }
    mNext += count;
    return S_OK;
  }
  HRESULT Reset() override;
  HRESULT Clone(IEnumFilters** copy) override {
    if (!copy) return E_POINTER;
    auto* clone = new CEnumGraphFilters(mGraph.get(), mVersion, mFilters);
    // The constructor reads the graph's current version. Copying mSeen over it keeps a clone of an
    // outdated enumerator outdated, instead of making its old list look current.
    clone->mSeen = mSeen;
    clone->mNext = mNext;
    *copy = clone;
    return S_OK;
  }

 private:
  Ptr<IUnknown> mGraph;  // keeps the version counter alive
  // Points into the graph object itself, so it is valid only while mGraph holds its reference.
  const std::atomic<uint64_t>* mVersion;
  uint64_t mSeen;
  std::vector<Ptr<IBaseFilter>> mFilters;
  size_t mNext = 0;
};

class CFilterGraph final : public com::Implements<IFilterGraph2, IMediaControl, IMediaEventEx, IMediaEventSink,
                                                  IMediaFilter, IMediaSeeking, IBasicAudio, IBasicVideo, IVideoWindow> {
 public:
  // A manual-reset event, initially unset. It stays set while events wait and is reset when the
  // queue is emptied, so several waiters can see it.
  CFilterGraph() { mEventHandle = CreateEventA(nullptr, TRUE, FALSE, nullptr); }

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** object) override;

  // IFilterGraph, IGraphBuilder, IFilterGraph2
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** filters) override;
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
  HRESULT Reconnect(IPin* pin) override { return ReconnectEx(pin, nullptr); }
  HRESULT Disconnect(IPin* pin) override;
  HRESULT SetDefaultSyncSource() override;
  // No intermediate filters are looked for: the two pins either connect directly, with a type they
  // agree on, or the call fails.
  HRESULT Connect(IPin* output, IPin* input) override { return ConnectDirect(output, input, nullptr); }
  HRESULT Render(IPin*) override { return E_NOTIMPL; }
  HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override;
  HRESULT SetLogFile(DWORD_PTR) override { return S_OK; }
  HRESULT Abort() override {
    mAborted = true;
    return S_OK;
  }
  HRESULT ShouldOperationContinue() override { return mAborted ? S_FALSE : S_OK; }
  HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) override;

  // IMediaControl
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG milliseconds, OAFilterState* state) override;
  HRESULT StopWhenReady() override;

  // IMediaEvent, IMediaEventEx
  HRESULT GetEventHandle(OAEVENT* handle) override;
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG milliseconds) override;
  HRESULT WaitForCompletion(LONG milliseconds, LONG* code) override;
  HRESULT CancelDefaultHandling(LONG code) override;
  HRESULT RestoreDefaultHandling(LONG code) override;
  HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override {
    FreeParams(code, param1, param2);
    return S_OK;
  }
  HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) override;
  HRESULT SetNotifyFlags(LONG flags) override;
  HRESULT GetNotifyFlags(LONG* flags) override;

  // IMediaEventSink
  HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

  // IMediaFilter (Stop and Pause are IMediaControl's)
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_FilterGraph;
    return S_OK;
  }
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT CheckCapabilities(DWORD* capabilities) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

  // IBasicAudio
  HRESULT put_Volume(LONG v) override {
    return Forward<IBasicAudio>(IID_IBasicAudio, [&](IBasicAudio* a) { return a->put_Volume(v); });
  }
  HRESULT get_Volume(LONG* v) override {
    return Forward<IBasicAudio>(IID_IBasicAudio, [&](IBasicAudio* a) { return a->get_Volume(v); });
  }
  HRESULT put_Balance(LONG b) override {
    return Forward<IBasicAudio>(IID_IBasicAudio, [&](IBasicAudio* a) { return a->put_Balance(b); });
  }
  HRESULT get_Balance(LONG* b) override {
    return Forward<IBasicAudio>(IID_IBasicAudio, [&](IBasicAudio* a) { return a->get_Balance(b); });
  }

  // IBasicVideo
  HRESULT get_AvgTimePerFrame(REFTIME* t) override {
    return Video([&](IBasicVideo* v) { return v->get_AvgTimePerFrame(t); });
  }
  HRESULT get_BitRate(LONG* r) override {
    return Video([&](IBasicVideo* v) { return v->get_BitRate(r); });
  }
  HRESULT get_VideoWidth(LONG* w) override {
    return Video([&](IBasicVideo* v) { return v->get_VideoWidth(w); });
  }
  HRESULT get_VideoHeight(LONG* h) override {
    return Video([&](IBasicVideo* v) { return v->get_VideoHeight(h); });
  }
  HRESULT SetSourcePosition(LONG l, LONG t, LONG w, LONG h) override {
    return Video([&](IBasicVideo* v) { return v->SetSourcePosition(l, t, w, h); });
  }
  HRESULT GetSourcePosition(LONG* l, LONG* t, LONG* w, LONG* h) override {
    return Video([&](IBasicVideo* v) { return v->GetSourcePosition(l, t, w, h); });
  }
  HRESULT SetDefaultSourcePosition() override {
    return Video([&](IBasicVideo* v) { return v->SetDefaultSourcePosition(); });
  }
  HRESULT SetDestinationPosition(LONG l, LONG t, LONG w, LONG h) override {
    return Video([&](IBasicVideo* v) { return v->SetDestinationPosition(l, t, w, h); });
  }
  HRESULT GetDestinationPosition(LONG* l, LONG* t, LONG* w, LONG* h) override {
    return Video([&](IBasicVideo* v) { return v->GetDestinationPosition(l, t, w, h); });
  }
  HRESULT SetDefaultDestinationPosition() override {
    return Video([&](IBasicVideo* v) { return v->SetDefaultDestinationPosition(); });
  }
  HRESULT GetVideoSize(LONG* w, LONG* h) override {
    return Video([&](IBasicVideo* v) { return v->GetVideoSize(w, h); });
  }
  HRESULT GetCurrentImage(LONG* size, LONG* image) override {
    return Video([&](IBasicVideo* v) { return v->GetCurrentImage(size, image); });
  }

  // IVideoWindow
  HRESULT put_Caption(BSTR c) override {
    return Window([&](IVideoWindow* w) { return w->put_Caption(c); });
  }
  HRESULT get_Caption(BSTR* c) override {
    return Window([&](IVideoWindow* w) { return w->get_Caption(c); });
  }
  HRESULT put_WindowStyle(LONG s) override {
    return Window([&](IVideoWindow* w) { return w->put_WindowStyle(s); });
  }
  HRESULT get_WindowStyle(LONG* s) override {
    return Window([&](IVideoWindow* w) { return w->get_WindowStyle(s); });
  }
  HRESULT put_Visible(LONG v) override {
    return Window([&](IVideoWindow* w) { return w->put_Visible(v); });
  }
  HRESULT get_Visible(LONG* v) override {
    return Window([&](IVideoWindow* w) { return w->get_Visible(v); });
  }
  HRESULT SetWindowPosition(LONG l, LONG t, LONG wd, LONG h) override {
    return Window([&](IVideoWindow* w) { return w->SetWindowPosition(l, t, wd, h); });
  }
  HRESULT GetWindowPosition(LONG* l, LONG* t, LONG* wd, LONG* h) override {
    return Window([&](IVideoWindow* w) { return w->GetWindowPosition(l, t, wd, h); });
  }
  HRESULT put_Owner(OAHWND o) override {
    return Window([&](IVideoWindow* w) { return w->put_Owner(o); });
  }
  HRESULT get_Owner(OAHWND* o) override {
    return Window([&](IVideoWindow* w) { return w->get_Owner(o); });
  }
  HRESULT put_MessageDrain(OAHWND d) override {
    return Window([&](IVideoWindow* w) { return w->put_MessageDrain(d); });
  }
  HRESULT get_MessageDrain(OAHWND* d) override {
    return Window([&](IVideoWindow* w) { return w->get_MessageDrain(d); });
  }
  HRESULT put_FullScreenMode(LONG f) override {
    return Window([&](IVideoWindow* w) { return w->put_FullScreenMode(f); });
  }
  HRESULT get_FullScreenMode(LONG* f) override {
    return Window([&](IVideoWindow* w) { return w->get_FullScreenMode(f); });
  }
  HRESULT put_AutoShow(LONG a) override {
    return Window([&](IVideoWindow* w) { return w->put_AutoShow(a); });
  }
  HRESULT get_AutoShow(LONG* a) override {
    return Window([&](IVideoWindow* w) { return w->get_AutoShow(a); });
  }

  const std::atomic<uint64_t>* Version() const { return &mVersion; }

 private:
  // The name is the one the filter was given when it joined, already made unique in this graph.
  struct Entry {
    Ptr<IBaseFilter> filter;
    std::u16string name;
  };

  ~CFilterGraph() override;

  // The class has IUnknown as a base through several interfaces, so a direct cast would be
  // ambiguous. Going through one fixed base gives the same pointer each time, as COM object
  // identity requires.
  IUnknown* Self() { return static_cast<IFilterGraph2*>(this); }
  bool Contains(IBaseFilter* filter) const;
  std::vector<Ptr<IBaseFilter>> Snapshot() const;
  // Every filter before the filters upstream of it.
  std::vector<Ptr<IBaseFilter>> DownstreamFirst() const;
  std::vector<Ptr<IBaseFilter>> Renderers() const;
  std::vector<Ptr<IMediaSeeking>> Seekers() const;
  void ChooseClock();
  HRESULT PauseFilters();
  HRESULT RunFilters(REFERENCE_TIME start);
  void StopFilters();
  void StartRunAccounting();
  void BreakConnections(IBaseFilter* filter);
  std::u16string UniqueName(LPCWSTR name) const;
  REFERENCE_TIME StreamTime() const;
  void Queue(const Event& e);
  HRESULT Reconnect(IPin* pin, const AM_MEDIA_TYPE* type, int depth);

  template <class I, class Call>
  HRESULT Forward(REFIID iid, Call call) {
    // Finds the first filter, in the order added, that offers the interface, and calls just that
    // one; with two audio renderers the volume reaches the first. The search uses a snapshot, so
    // mLock is not held by this function during the call, and target keeps the filter's interface
    // alive after the snapshot has gone.
    Ptr<I> target;
    for (auto& f : Snapshot())
      if (SUCCEEDED(target.QueryFrom(f.get(), iid)) && target) break;
    if (!target) return E_NOINTERFACE;
    return call(target.get());
  }
  template <class Call>
  HRESULT Video(Call call) {
    return Forward<IBasicVideo>(IID_IBasicVideo, call);
  }
  template <class Call>
  HRESULT Window(Call call) {
    return Forward<IVideoWindow>(IID_IVideoWindow, call);
  }

  // Atomic rather than under mLock, so Abort gets through while another thread holds the lock in a
  // long operation.
  std::atomic<bool> mAborted{false};

  // Filters, connections, states, clock: the owner's calls and reconnections.
  mutable std::recursive_mutex mLock;
  std::vector<Entry> mFilters;
  // Raised whenever a filter is added or removed. Enumerators compare it without taking mLock,
  // hence the atomic.
  std::atomic<uint64_t> mVersion{0};
  FILTER_STATE mState = State_Stopped;
  Ptr<IReferenceClock> mClock;
  // Kept apart from mClock because a null clock can be a choice too: after SetSyncSource(nullptr)
  // this is true and ChooseClock leaves the graph without a clock.
  bool mClockChosen = false;
  REFERENCE_TIME mStart = 0;             // clock time of stream time 0 while running
  REFERENCE_TIME mPausedStreamTime = 0;  // stream time reached when paused
  LONGLONG mSeekBase = 0;                // media time at stream time 0
  GUID mTimeFormat = TIME_FORMAT_MEDIA_TIME;
  int mReconnectDepth = 0;

  // The event queue: Notify from any thread.
  std::mutex mEventLock;
  std::condition_variable mEventArrived;
  std::deque<Event> mEvents;
  HANDLE mEventHandle = nullptr;
  HWND mWindow = nullptr;
  UINT mMessage = 0;
  LONG_PTR mInstance = 0;
  LONG mNotifyFlags = 0;
  std::set<LONG> mCancelled;
  bool mRunning = false;  // EC_COMPLETE counts only after a run started
  // The filters whose EC_COMPLETE is awaited in this run. The pointers carry no reference and
  // serve just for comparison with the sender, so they must not be dereferenced.
  std::vector<IBaseFilter*> mRenderers;
  std::set<IBaseFilter*> mCompleted;
  // Completions from a sender that is not in mRenderers, such as a null one. They count towards
  // the total but cannot be told apart, so repeats are counted again.
  size_t mAnonymousCompletions = 0;
  HRESULT mCompletionStatus = S_OK;
  bool mCompleteSent = false;
  // Survives Stop, so the end of a finished run can still be read; StartRunAccounting clears it.
  LONG mTerminal = 0;  // the end of this run, once it came
};

HRESULT CEnumGraphFilters::Reset() {
  // Takes the graph's list again, as it is now.
  Ptr<IEnumFilters> fresh;
  Ptr<IFilterGraph> graph;
  if (FAILED(graph.QueryFrom(mGraph.get(), IID_IFilterGraph)) || FAILED(graph->EnumFilters(fresh.Receive())))
    return E_FAIL;
  // The cast holds because the graph's own EnumFilters made this object, and that method creates
  // no other type. List and version are taken together; a new version with the old list would hide
  // filters that have changed.
  auto* e = static_cast<CEnumGraphFilters*>(fresh.get());
  mFilters = e->mFilters;
  mSeen = e->mSeen;
  mNext = 0;
  return S_OK;
}

// The order matters: filters are stopped before their pins are parted, and told to leave the graph
// before the references are dropped. A filter that someone else still holds would otherwise keep a
// pointer to a graph that no longer exists.
CFilterGraph::~CFilterGraph() {
  StopFilters();
  std::vector<Entry> filters;
  {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (auto& e : mFilters) BreakConnections(e.filter.get());
    // Emptying the member under the lock lets the filters leave the graph and be released with
    // mLock free.
    filters.swap(mFilters);
  }
  for (auto& e : filters) e.filter->JoinFilterGraph(nullptr, nullptr);
  filters.clear();
  mClock.Reset();
  // Events nobody fetched still own their strings.
  for (const Event& e : mEvents) FreeParams(e.code, e.param1, e.param2);
  if (mEventHandle) CloseHandle(mEventHandle);
}

HRESULT CFilterGraph::QueryInterface(REFIID iid, void** object) {
  // Each interface needs its own cast, because the bases lie at different addresses in the object.
  // IPersist is answered through IMediaFilter, which derives from it.
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown) return com::GetInterface(Self(), object);
  if (iid == IID_IFilterGraph || iid == IID_IGraphBuilder || iid == IID_IFilterGraph2)
    return com::GetInterface(static_cast<IFilterGraph2*>(this), object);
  if (iid == IID_IMediaControl) return com::GetInterface(static_cast<IMediaControl*>(this), object);
  if (iid == IID_IMediaEvent || iid == IID_IMediaEventEx)
    return com::GetInterface(static_cast<IMediaEventEx*>(this), object);
  if (iid == IID_IMediaEventSink) return com::GetInterface(static_cast<IMediaEventSink*>(this), object);
  if (iid == IID_IMediaFilter || iid == IID_IPersist)
    return com::GetInterface(static_cast<IMediaFilter*>(this), object);
  if (iid == IID_IMediaSeeking) return com::GetInterface(static_cast<IMediaSeeking*>(this), object);
  if (iid == IID_IBasicAudio) return com::GetInterface(static_cast<IBasicAudio*>(this), object);
  if (iid == IID_IBasicVideo) return com::GetInterface(static_cast<IBasicVideo*>(this), object);
  if (iid == IID_IVideoWindow) return com::GetInterface(static_cast<IVideoWindow*>(this), object);
  return E_NOINTERFACE;
}

// ---- Filters -------------------------------------------------------------

bool CFilterGraph::Contains(IBaseFilter* filter) const {
  // Compares plain IBaseFilter pointers, so the owner a pin reports must be the same pointer that
  // was given to AddFilter.
  std::lock_guard<std::recursive_mutex> hold(mLock);
  for (auto& e : mFilters)
    if (e.filter.get() == filter) return true;
  return false;
}

std::vector<Ptr<IBaseFilter>> CFilterGraph::Snapshot() const {
  // The copies hold references: a caller can go through them after the lock is released, even if a
  // filter is removed meanwhile.
  std::lock_guard<std::recursive_mutex> hold(mLock);
  std::vector<Ptr<IBaseFilter>> list;
  for (auto& e : mFilters) list.push_back(e.filter);
  return list;
}

// Reads mFilters without locking, so the caller must hold mLock. If "Decoder" is taken the result
// is "Decoder 0001", then "Decoder 0002"; once the numbers up to 9999 are used up it is empty,
// which AddFilter reports as a duplicate name. A null or empty name becomes "Filter".
std::u16string CFilterGraph::UniqueName(LPCWSTR name) const {
  std::u16string base = name && *name ? Text(name) : u"Filter";
  if (base.size() > MAX_FILTER_NAME - 1) base.resize(MAX_FILTER_NAME - 1);
  auto taken = [&](const std::u16string& n) {
    for (auto& e : mFilters)
      if (e.name == n) return true;
    return false;
  };
  if (!taken(base)) return base;
  for (int i = 1; i < 10000; ++i) {
    char digits[8];
    std::snprintf(digits, sizeof digits, " %04d", i);
    std::u16string suffix(digits, digits + std::strlen(digits));
    // The suffix takes five characters, a blank and four digits. A long stem is cut to make room
    // for it and the terminator within MAX_FILTER_NAME, so the number is never the part that gets
    // lost.
    std::u16string stem = base.substr(0, std::min(base.size(), size_t(MAX_FILTER_NAME - 1) - suffix.size()));
    if (!taken(stem + suffix)) return stem + suffix;
  }
  return std::u16string();
}

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (!filter) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  if (Contains(filter)) return E_INVALIDARG;
  std::u16string unique = UniqueName(name);
  if (unique.empty()) return VFW_E_DUPLICATE_NAME;
  // The filter joins before it is listed, so a refusal leaves the graph's list and version as they
  // were.
  HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph2*>(this), unique.c_str());
  if (FAILED(hr)) return hr;
  mFilters.push_back(Entry{Ptr<IBaseFilter>(filter), unique});
  ++mVersion;
  // A filter added after the clock was settled would otherwise never hear of it. The clock passed
  // may be null, if the graph was set to run without one.
  if (mClockChosen) filter->SetSyncSource(mClock.get());
  // A name that was shortened, or an empty one replaced by "Filter", also returns the
  // duplicate-name success code. With a null name the result is S_OK whatever was chosen.
  return name && unique != Text(name) ? VFW_S_DUPLICATE_NAME : S_OK;
}

// Both ends are disconnected, because each pin keeps its own record of the connection. The peer is
// held in a Ptr while this happens. Callers hold mLock.
void CFilterGraph::BreakConnections(IBaseFilter* filter) {
  for (auto& pin : PinsOf(filter)) {
    if (Ptr<IPin> peer = PeerOf(pin.get())) {
      peer->Disconnect();
      pin->Disconnect();
    }
  }
}

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter) {
  if (!filter) return E_POINTER;
  Ptr<IBaseFilter> keep;
  {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    auto it = std::find_if(mFilters.begin(), mFilters.end(), [&](const Entry& e) { return e.filter.get() == filter; });
    if (it == mFilters.end()) return VFW_E_NOT_FOUND;
    // Erasing the entry drops the graph's reference, which could be the last one; this one keeps
    // the filter alive for the calls made after the lock is released.
    keep = it->filter;
    // Stopped before its pins are parted, since pins commonly refuse to disconnect while their
    // filter is active. The other filters go on in their current state.
    if (mState != State_Stopped) filter->Stop();
    BreakConnections(filter);
    mFilters.erase(it);
    ++mVersion;
  }
  filter->SetSyncSource(nullptr);
  filter->JoinFilterGraph(nullptr, nullptr);
  return S_OK;
}

HRESULT CFilterGraph::EnumFilters(IEnumFilters** filters) {
  if (!filters) return E_POINTER;
  // The lock covers both the snapshot and the version read in the constructor, so no change can
  // slip between them and leave an enumerator whose list and version disagree.
  std::lock_guard<std::recursive_mutex> hold(mLock);
  *filters = new CEnumGraphFilters(Self(), &mVersion, Snapshot());
  return S_OK;
}

HRESULT CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  if (!name || !filter) return E_POINTER;
  *filter = nullptr;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  // The match is exact, including case, against the name as stored, so a filter renamed to
  // "Decoder 0001" is found under that name.
  std::u16string wanted = Text(name);
  for (auto& e : mFilters)
    if (e.name == wanted) {
      *filter = e.filter.get();
      (*filter)->AddRef();
      return S_OK;
    }
  return VFW_E_NOT_FOUND;
}

HRESULT CFilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) {
  if (!file || !filter) return E_POINTER;
  *filter = nullptr;
  Ptr<IBaseFilter> source;
  HRESULT hr =
      CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, source.ReceiveVoid());
  if (FAILED(hr)) return hr;
  Ptr<IFileSourceFilter> load;
  if (FAILED(load.QueryFrom(source.get(), IID_IFileSourceFilter))) return E_NOINTERFACE;
  // The file is loaded before the filter is added, so a file that cannot be opened leaves the
  // graph unchanged.
  hr = load->Load(file, nullptr);
  if (FAILED(hr)) return hr;
  // Without a name the file path serves as one, and UniqueName shortens it if it is too long. A
  // duplicate-name success from AddFilter is not passed on: the method then returns S_OK.
  hr = AddFilter(source.get(), name ? name : file);
  if (FAILED(hr)) return hr;
  *filter = source.Detach();
  return S_OK;
}

// ---- Connections ---------------------------------------------------------

HRESULT CFilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) {
  if (!output || !input) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  // Membership is checked before direction and state, so a pin of a foreign filter gives
  // VFW_E_NOT_IN_GRAPH whatever else is wrong. A connection within one filter is refused as
  // circular; longer loops are not looked for here.
  Ptr<IBaseFilter> from = OwnerOf(output), to = OwnerOf(input);
  if (!from || !to || !Contains(from.get()) || !Contains(to.get())) return VFW_E_NOT_IN_GRAPH;
  if (from.get() == to.get()) return VFW_E_CIRCULAR_GRAPH;
  if (DirectionOf(output) != PINDIR_OUTPUT || DirectionOf(input) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  if (mState != State_Stopped) return VFW_E_NOT_STOPPED;
  // The output pin leads the negotiation, and a null type leaves the choice to the two pins.
  return output->Connect(input, type);
}

HRESULT CFilterGraph::Disconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  Ptr<IBaseFilter> owner = OwnerOf(pin);
  if (!owner || !Contains(owner.get())) return VFW_E_NOT_IN_GRAPH;
  if (mState != State_Stopped) return VFW_E_NOT_STOPPED;
  // Read before the disconnect, because the pin forgets its peer in that call.
  Ptr<IPin> peer = PeerOf(pin);
  HRESULT hr = pin->Disconnect();
  // A peer still pointing at this pin would refuse the next connection.
  if (peer) {
    // The peer is parted only if it still names this pin, so a connection it may have made
    // elsewhere is left alone.
    Ptr<IPin> back = PeerOf(peer.get());
    if (back.get() == pin) peer->Disconnect();
  }
  return hr;
}

HRESULT CFilterGraph::ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) {
  // A filter may call this from inside output->Connect on the same thread. The recursive lock lets
  // it in, and mReconnectDepth tells how many reconnections are already under way.
  std::lock_guard<std::recursive_mutex> hold(mLock);
  return Reconnect(pin, type, mReconnectDepth);
}

HRESULT CFilterGraph::Reconnect(IPin* pin, const AM_MEDIA_TYPE* type, int depth) {
  if (!pin) return E_POINTER;
  // Depths 0 to 7 go through and the next nested call is refused. This ends the recursion for a
  // filter that asks for a new connection each time it is connected.
  if (depth >= kMaxReconnectDepth) return VFW_E_CANNOT_CONNECT;
  Ptr<IBaseFilter> owner = OwnerOf(pin);
  if (!owner || !Contains(owner.get())) return VFW_E_NOT_IN_GRAPH;
  if (mState != State_Stopped) return VFW_E_NOT_STOPPED;
  Ptr<IPin> peer = PeerOf(pin);
  if (!peer) return VFW_E_NOT_CONNECTED;
  // The caller may name either end. Given an input pin, the peer becomes output and the pin input,
  // so Connect below is always called on the output side.
  Ptr<IPin> output = DirectionOf(pin) == PINDIR_OUTPUT ? Ptr<IPin>(pin) : peer;
  Ptr<IPin> input = output.get() == pin ? peer : Ptr<IPin>(pin);
  AM_MEDIA_TYPE old{};
  // The type has to be copied while the pins are still connected. It is what the fallback uses,
  // and its format block is freed before returning.
  bool hadType = SUCCEEDED(output->ConnectionMediaType(&old));
  output->Disconnect();
  input->Disconnect();
  ++mReconnectDepth;
  HRESULT hr = output->Connect(input.get(), type);
  // The result of going back is not reported: hr stays the failure of the requested type, so a
  // failure code does not mean the pins are unconnected.
  if (FAILED(hr) && hadType) output->Connect(input.get(), &old);  // back to what worked
  --mReconnectDepth;
  if (hadType) FreeMediaType(old);
  return hr;
}

// ---- States --------------------------------------------------------------

std::vector<Ptr<IBaseFilter>> CFilterGraph::DownstreamFirst() const {
  // A topological sort over the connections. For source, decoder and renderer added in that order,
  // waiting is 1, 1, 0; the renderer is placed first, which frees the decoder and then the source,
  // giving 2, 1, 0. State changes depend on this order, see PauseFilters and StopFilters.
  std::lock_guard<std::recursive_mutex> hold(mLock);
  size_t n = mFilters.size();
  std::map<IBaseFilter*, size_t> index;
  for (size_t i = 0; i < n; ++i) index[mFilters[i].filter.get()] = i;
  // downstream[i]: the filters fed by filter i's outputs.
  std::vector<std::vector<size_t>> downstream(n);
  for (size_t i = 0; i < n; ++i)
    for (auto& pin : PinsOf(mFilters[i].filter.get())) {
      if (DirectionOf(pin.get()) != PINDIR_OUTPUT) continue;
      Ptr<IPin> peer = PeerOf(pin.get());
      if (!peer) continue;
      Ptr<IBaseFilter> to = OwnerOf(peer.get());
      auto it = index.find(to.get());
      // Two connections between the same pair enter the list twice. That is harmless to the sort:
      // waiting starts at 2 and upstream also holds the filter twice, so it is counted down twice.
      // A filter feeding itself is left out, since it could never reach zero. A peer owned by a
      // filter outside the graph is ignored.
      if (it != index.end() && it->second != i) downstream[i].push_back(it->second);
    }
  // A filter is placed once everything downstream of it is.
  std::vector<size_t> waiting(n);
  for (size_t i = 0; i < n; ++i) waiting[i] = downstream[i].size();
  std::vector<std::vector<size_t>> upstream(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t d : downstream[i]) upstream[d].push_back(i);
  std::vector<Ptr<IBaseFilter>> order;
  std::vector<bool> placed(n, false);
  std::deque<size_t> ready;
  for (size_t i = 0; i < n; ++i)
    if (waiting[i] == 0) ready.push_back(i);
  while (order.size() < n) {
    if (ready.empty()) {  // a loop: take the first left, in the order added
      for (size_t i = 0; i < n; ++i)
        if (!placed[i]) {
          ready.push_back(i);
          break;
        }
    }
    size_t i = ready.front();
    ready.pop_front();
    if (placed[i]) continue;
    placed[i] = true;
    order.push_back(mFilters[i].filter);
    for (size_t u : upstream[i])
      if (--waiting[u] == 0 && !placed[u]) ready.push_back(u);
  }
  return order;
}

// A renderer ends a stream: it says so (IAMFilterMiscFlags), or it has a
// connected input and no connected output. One that takes no input at all
// cannot wait for one; a spare renderer left unconnected never ends a stream
// and is not waited for.
std::vector<Ptr<IBaseFilter>> CFilterGraph::Renderers() const {
  std::vector<Ptr<IBaseFilter>> list;
  for (auto& f : Snapshot()) {
    bool inputs = false, connectedInput = false, connectedOutput = false;
    for (auto& pin : PinsOf(f.get())) {
      bool connected = bool(PeerOf(pin.get()));
      if (DirectionOf(pin.get()) == PINDIR_INPUT) {
        inputs = true;
        connectedInput = connectedInput || connected;
      } else {
        connectedOutput = connectedOutput || connected;
      }
    }
    Ptr<IAMFilterMiscFlags> flags;
    bool flagged = SUCCEEDED(flags.QueryFrom(f.get(), IID_IAMFilterMiscFlags)) && flags &&
                   (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER);
    // By this test a transform with both sides connected is no renderer, nor is a plain source,
    // which has no connected input. A flagged filter with an unconnected input is left out as
    // well; counting it would hold EC_COMPLETE back for good.
    if (flagged ? (!inputs || connectedInput) : (connectedInput && !connectedOutput)) list.push_back(f);
  }
  return list;
}

// Just the renderers are asked, because a seek travels upstream from them to the sources. A
// renderer without IMediaSeeking is passed over, so the list can be empty; most seeking methods
// then answer E_NOTIMPL.
std::vector<Ptr<IMediaSeeking>> CFilterGraph::Seekers() const {
  std::vector<Ptr<IMediaSeeking>> list;
  for (auto& f : Renderers()) {
    Ptr<IMediaSeeking> s;
    if (SUCCEEDED(s.QueryFrom(f.get(), IID_IMediaSeeking)) && s) list.push_back(std::move(s));
  }
  return list;
}

// Makes the default clock on first need and hands the same one to all filters, so they share one
// time base. An earlier choice, including no clock, is kept. Callers hold mLock.
void CFilterGraph::ChooseClock() {
  if (mClockChosen) return;
  mClockChosen = true;
  mClock.Attach(CSystemClock::Create());
  for (auto& e : mFilters) e.filter->SetSyncSource(mClock.get());
}

// During the start delay the clock is still before mStart, so the difference is negative and is
// held at 0. When not running, or without a clock, the answer is the time saved at the last pause.
REFERENCE_TIME CFilterGraph::StreamTime() const {
  if (mState == State_Running && mClock) {
    REFERENCE_TIME now = 0;
    mClock->GetTime(&now);
    return std::max<REFERENCE_TIME>(0, now - mStart);
  }
  return mPausedStreamTime;
}

void CFilterGraph::StartRunAccounting() {
  // Asked before mEventLock is taken: finding the renderers takes mLock and calls into the
  // filters. Doing it under mEventLock would reverse the lock order, and a filter that called
  // Notify from there would deadlock.
  auto renderers = Renderers();
  std::lock_guard<std::mutex> hold(mEventLock);
  mRenderers.clear();
  for (auto& r : renderers) mRenderers.push_back(r.get());
  mCompleted.clear();
  mAnonymousCompletions = 0;
  mCompletionStatus = S_OK;
  mCompleteSent = false;
  mTerminal = 0;
  mRunning = true;
}

HRESULT CFilterGraph::PauseFilters() {
  // Renderers are paused before the sources, so whatever receives data is ready when the sources
  // begin to deliver it. If one filter fails, all are stopped, so the graph is never left half
  // paused.
  for (auto& f : DownstreamFirst()) {
    HRESULT hr = f->Pause();
    if (FAILED(hr)) {
      StopFilters();
      return hr;
    }
  }
  return S_OK;
}

HRESULT CFilterGraph::RunFilters(REFERENCE_TIME start) {
  // All filters get the same start time, which keeps their streams in step. A failure stops the
  // whole graph, and mState is then State_Stopped.
  for (auto& f : DownstreamFirst()) {
    HRESULT hr = f->Run(start);
    if (FAILED(hr)) {
      StopFilters();
      return hr;
    }
  }
  return S_OK;
}

void CFilterGraph::StopFilters() {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  // Renderers stop first: a source thread may be blocked delivering to one, and stopping the
  // renderer lets it go so that the source can stop in turn.
  for (auto& f : DownstreamFirst()) f->Stop();
  mState = State_Stopped;
  mPausedStreamTime = 0;
  std::lock_guard<std::mutex> events(mEventLock);
  // From here Notify drops an EC_COMPLETE that arrives late, unless its default handling was
  // cancelled.
  mRunning = false;
}

HRESULT CFilterGraph::Pause() {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  if (mState == State_Paused) return S_OK;
  ChooseClock();
  FILTER_STATE was = mState;
  // StreamTime consults the clock only while mState is State_Running, so the value has to be saved
  // before the state changes.
  if (was == State_Running) mPausedStreamTime = StreamTime();
  HRESULT hr = PauseFilters();
  if (FAILED(hr)) return hr;
  // Only a start from stopped opens a new run. A pause in the middle keeps the completions already
  // counted, because a renderer that has finished would not be expected to report again after
  // resuming.
  if (was == State_Stopped) {
    mPausedStreamTime = 0;
    StartRunAccounting();
  }
  mState = State_Paused;
  return S_OK;
}

HRESULT CFilterGraph::Run() { return Run(REFERENCE_TIME(-1)); }

// `start` < 0: the graph picks the start (now, plus a little time to get going).
HRESULT CFilterGraph::Run(REFERENCE_TIME start) {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  if (mState == State_Running) return S_OK;
  // Stopped filters go through paused, where they can get their first data ready before time
  // begins to move.
  if (mState == State_Stopped) {
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  if (start < 0) {
    start = 0;
    if (mClock) {
      REFERENCE_TIME now = 0;
      mClock->GetTime(&now);
      // Time already played is subtracted so that the stream resumes where it paused. Paused at 2
      // s with the clock at 100 s and a delay of 10 ms, start is 98.01 s; when the clock reaches
      // 100.01 s, stream time is 2 s again. Without a clock, start stays 0.
      start = now + kStartDelay - mPausedStreamTime;
    }
  }
  mStart = start;
  HRESULT hr = RunFilters(start);
  if (FAILED(hr)) return hr;
  mState = State_Running;
  return S_OK;
}

HRESULT CFilterGraph::Stop() {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  if (mState == State_Stopped) return S_OK;
  StopFilters();
  return S_OK;
}

HRESULT CFilterGraph::GetState(DWORD milliseconds, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  FILTER_STATE graphState;
  std::vector<Ptr<IBaseFilter>> filters;
  {
    // The lock is held just for the copy. Waiting under it would shut out other callers of the
    // graph for as long as the filters take.
    std::lock_guard<std::recursive_mutex> hold(mLock);
    graphState = mState;
    filters = Snapshot();
  }
  *state = graphState;
  // One deadline for all filters: with 1000 ms and three filters the whole call is meant to take
  // about 1000 ms, not 3000. Once it has passed, the remaining filters are still asked, with a
  // wait of 0.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  HRESULT result = S_OK;
  for (auto& f : filters) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    DWORD wait = milliseconds == INFINITE ? INFINITE : DWORD(std::max<int64_t>(0, left.count()));
    FILTER_STATE fs;
    HRESULT hr = f->GetState(wait, &fs);
    // An unfinished transition outranks a filter that cannot cue, whichever comes first in the
    // list, and a failure ends the loop at once. *state holds the graph's own state in all these
    // cases.
    if (hr == VFW_S_STATE_INTERMEDIATE)
      result = VFW_S_STATE_INTERMEDIATE;
    else if (hr == VFW_S_CANT_CUE && result == S_OK)
      result = VFW_S_CANT_CUE;
    else if (FAILED(hr))
      return hr;
  }
  return result;
}

HRESULT CFilterGraph::GetState(LONG milliseconds, OAFilterState* state) {
  if (!state) return E_POINTER;
  FILTER_STATE fs;
  // Any negative time means waiting without limit.
  HRESULT hr = GetState(milliseconds < 0 ? INFINITE : DWORD(milliseconds), &fs);
  *state = fs;
  return hr;
}

HRESULT CFilterGraph::StopWhenReady() {
  {
    // Pausing lets the renderers cue data at the current position. The block ends before the wait
    // so that mLock is not held while the filters get ready.
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (mState == State_Stopped) return S_OK;
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  FILTER_STATE state;
  GetState(DWORD(kCueWait), &state);  // bounded: a filter that never cues is stopped all the same
  return Stop();
}

HRESULT CFilterGraph::SetSyncSource(IReferenceClock* clock) {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  if (mState != State_Stopped) return VFW_E_NOT_STOPPED;
  mClock = clock;
  // Set even for a null clock, which is a valid choice: the next Pause then does not put the
  // system clock in its place.
  mClockChosen = true;
  for (auto& e : mFilters) e.filter->SetSyncSource(clock);
  return S_OK;
}

HRESULT CFilterGraph::SetDefaultSyncSource() {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  if (mState != State_Stopped) return VFW_E_NOT_STOPPED;
  // Clearing the flag makes ChooseClock replace whatever clock was set, including none, with a new
  // system clock.
  mClockChosen = false;
  ChooseClock();
  return S_OK;
}

HRESULT CFilterGraph::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  *clock = mClock.get();
  if (*clock) (*clock)->AddRef();
  // A graph without a clock returns S_FALSE and a null pointer; otherwise the caller owns a
  // reference.
  return mClock ? S_OK : S_FALSE;
}

// ---- Events --------------------------------------------------------------

void CFilterGraph::Queue(const Event& e) {
  // Called with mEventLock held.
  if (mNotifyFlags & AM_MEDIAEVENT_NONOTIFY) {
    // A dropped event still owns its parameters, so they are released here rather than lost.
    FreeParams(e.code, e.param1, e.param2);
    return;
  }
  // A full queue turns away ordinary events, but a terminal one takes the place of the oldest
  // ordinary event, so a caller that reads slowly still learns that the run ended. If all waiting
  // events are terminal, the queue grows past the limit.
  if (mEvents.size() >= kGraphEventQueueLimit) {
    if (!IsTerminal(e.code)) {
      FreeParams(e.code, e.param1, e.param2);
      return;
    }
    auto victim = std::find_if(mEvents.begin(), mEvents.end(), [](const Event& q) { return !IsTerminal(q.code); });
    if (victim != mEvents.end()) {
      FreeParams(victim->code, victim->param1, victim->param2);
      mEvents.erase(victim);
    }
  }
  mEvents.push_back(e);
  // Waiters come in three kinds: those on the event handle, threads inside GetEvent or
  // WaitForCompletion, and a window that gets one message for each event queued.
  SetEvent(mEventHandle);
  mEventArrived.notify_all();
  if (mWindow) PostMessage(mWindow, mMessage, 0, static_cast<LPARAM>(mInstance));
}

HRESULT CFilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  std::lock_guard<std::mutex> hold(mEventLock);
  // A single EC_COMPLETE is passed on once all renderers have finished. With two renderers the
  // first report gives 1 < 2 and is swallowed; the second makes 2 and queues the event. If the
  // application cancelled this handling, each report goes straight to the queue instead.
  if (code == EC_COMPLETE && !mCancelled.count(EC_COMPLETE)) {
    if (!mRunning || mCompleteSent) return S_OK;  // stale, or already passed on for this run
    auto* sender = reinterpret_cast<IBaseFilter*>(param2);
    // A set keeps a renderer that reports twice from standing in for one that is still playing.
    if (std::find(mRenderers.begin(), mRenderers.end(), sender) != mRenderers.end())
      mCompleted.insert(sender);
    else
      ++mAnonymousCompletions;
    // The first failure among the renderers is kept and becomes the first parameter of the merged
    // event; later ones do not replace it.
    if (FAILED(static_cast<HRESULT>(param1)) && SUCCEEDED(mCompletionStatus))
      mCompletionStatus = static_cast<HRESULT>(param1);
    if (mCompleted.size() + mAnonymousCompletions < mRenderers.size()) return S_OK;
    mCompleteSent = true;
    mTerminal = EC_COMPLETE;
    Queue(Event{EC_COMPLETE, static_cast<LONG_PTR>(mCompletionStatus), 0});
    return S_OK;
  }
  // The first ending counts: an abort that follows a completion is still queued but does not
  // change what WaitForCompletion returns.
  if (IsTerminal(code) && mTerminal == 0) mTerminal = code;
  Queue(Event{code, param1, param2});
  return S_OK;
}

HRESULT CFilterGraph::GetEventHandle(OAEVENT* handle) {
  if (!handle) return E_POINTER;
  *handle = reinterpret_cast<OAEVENT>(mEventHandle);
  return S_OK;
}

HRESULT CFilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG milliseconds) {
  if (!code || !param1 || !param2) return E_POINTER;
  std::unique_lock<std::mutex> hold(mEventLock);
  auto some = [&] { return !mEvents.empty(); };
  // Negative waits without limit, 0 just looks, and a positive value waits up to that many
  // milliseconds. The predicate guards against spurious wakeups. With nothing to return, the
  // outputs are zeroed and the result is E_ABORT.
  if (milliseconds < 0)
    mEventArrived.wait(hold, some);
  else if (milliseconds > 0)
    mEventArrived.wait_for(hold, std::chrono::milliseconds(milliseconds), some);
  if (mEvents.empty()) {
    *code = 0;
    *param1 = *param2 = 0;
    return E_ABORT;
  }
  Event e = mEvents.front();
  mEvents.pop_front();
  // Done under the same lock in which Queue sets the handle, so the handle cannot be reset just
  // after a new event has arrived. The caller now owns the parameters and gives them back through
  // FreeEventParams.
  if (mEvents.empty()) ResetEvent(mEventHandle);
  *code = e.code;
  *param1 = e.param1;
  *param2 = e.param2;
  return S_OK;
}

HRESULT CFilterGraph::WaitForCompletion(LONG milliseconds, LONG* code) {
  if (!code) return E_POINTER;
  *code = 0;
  std::unique_lock<std::mutex> hold(mEventLock);
  // Looks at the recorded end of the run, not at the queue, so the event itself remains there for
  // GetEvent.
  auto ended = [&] { return mTerminal != 0 || !mRunning; };
  if (milliseconds < 0)
    mEventArrived.wait(hold, ended);
  else
    mEventArrived.wait_for(hold, std::chrono::milliseconds(milliseconds), ended);
  // Without an end there are two answers: E_ABORT if the time ran out during a run,
  // VFW_E_WRONG_STATE if no run is active. An end that came before the graph was stopped is still
  // returned.
  if (mTerminal == 0) return mRunning ? E_ABORT : VFW_E_WRONG_STATE;
  *code = mTerminal;
  return S_OK;
}

HRESULT CFilterGraph::CancelDefaultHandling(LONG code) {
  std::lock_guard<std::mutex> hold(mEventLock);
  // Any code is accepted and remembered, but the one Notify looks up is EC_COMPLETE.
  mCancelled.insert(code);
  return S_OK;
}

HRESULT CFilterGraph::RestoreDefaultHandling(LONG code) {
  std::lock_guard<std::mutex> hold(mEventLock);
  return mCancelled.erase(code) ? S_OK : S_FALSE;
}

HRESULT CFilterGraph::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) {
  HWND target = reinterpret_cast<HWND>(window);
  // A null window is allowed and turns the messages off.
  if (target && !IsWindow(target)) return E_INVALIDARG;
  // Queue posts under this same lock, so an event is announced either here or there, not twice.
  std::lock_guard<std::mutex> hold(mEventLock);
  mWindow = target;
  mMessage = static_cast<UINT>(message);
  mInstance = instance;
  // One message for each event that is already waiting.
  if (mWindow)
    for (size_t i = 0; i < mEvents.size(); ++i) PostMessage(mWindow, mMessage, 0, static_cast<LPARAM>(mInstance));
  return S_OK;
}

HRESULT CFilterGraph::SetNotifyFlags(LONG flags) {
  if (flags & ~AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(mEventLock);
  mNotifyFlags = flags;
  if (flags & AM_MEDIAEVENT_NONOTIFY) {
    // Turning notification off also discards what is waiting, strings included, and resets the
    // handle so that nobody wakes to an empty queue. mTerminal is left as it is.
    for (const Event& e : mEvents) FreeParams(e.code, e.param1, e.param2);
    mEvents.clear();
    ResetEvent(mEventHandle);
  }
  return S_OK;
}

HRESULT CFilterGraph::GetNotifyFlags(LONG* flags) {
  if (!flags) return E_POINTER;
  std::lock_guard<std::mutex> hold(mEventLock);
  *flags = mNotifyFlags;
  return S_OK;
}

// ---- Seeking -------------------------------------------------------------

HRESULT CFilterGraph::GetCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  auto seekers = Seekers();
  if (seekers.empty()) {
    *capabilities = 0;
    return E_NOTIMPL;
  }
  // Starts with all bits set and keeps those that every renderer reports: 0111 and 0101 leave
  // 0101. A renderer that fails counts as 0, so nothing is promised that one of them cannot do.
  DWORD common = ~DWORD(0);
  for (auto& s : seekers) {
    DWORD c = 0;
    if (FAILED(s->GetCapabilities(&c))) c = 0;
    common &= c;
  }
  *capabilities = common;
  return S_OK;
}

HRESULT CFilterGraph::CheckCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  DWORD have = 0;
  HRESULT hr = GetCapabilities(&have);
  if (FAILED(hr)) {
    *capabilities = 0;
    return hr;
  }
  return base::CheckSeekCapabilities(have, capabilities);
}

HRESULT CFilterGraph::IsFormatSupported(const GUID* format) {
  if (!format) return E_POINTER;
  if (*format == TIME_FORMAT_MEDIA_TIME) return S_OK;
  auto seekers = Seekers();
  if (seekers.empty()) return S_FALSE;
  // All of them have to answer S_OK exactly; S_FALSE is a success code but means no.
  for (auto& s : seekers)
    if (s->IsFormatSupported(format) != S_OK) return S_FALSE;
  return S_OK;
}

HRESULT CFilterGraph::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

HRESULT CFilterGraph::GetTimeFormat(GUID* format) {
  if (!format) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  *format = mTimeFormat;
  return S_OK;
}

HRESULT CFilterGraph::IsUsingTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  return *format == mTimeFormat ? S_OK : S_FALSE;
}

HRESULT CFilterGraph::SetTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  if (*format == mTimeFormat) return S_OK;
  auto seekers = Seekers();
  // Media time needs no renderer, because the graph can work it out from its clock.
  if (*format != TIME_FORMAT_MEDIA_TIME && seekers.empty()) return E_NOTIMPL;
  for (size_t i = 0; i < seekers.size(); ++i) {
    HRESULT hr = seekers[i]->SetTimeFormat(format);
    if (FAILED(hr)) {
      // All or nothing: if the third renderer refuses, the first two are set back to the old
      // format. mTimeFormat changes only after the last one has agreed, so it still holds the old
      // value here.
      for (size_t j = 0; j < i; ++j) seekers[j]->SetTimeFormat(&mTimeFormat);
      return hr;
    }
  }
  mTimeFormat = *format;
  return S_OK;
}

HRESULT CFilterGraph::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  // The failure code doubles as "no value yet". The first success replaces it and sets longest,
  // later ones raise it: a failure, then 50, then 80 gives 80 and S_OK. If all fail, the last
  // error is returned.
  HRESULT result = E_NOTIMPL;
  LONGLONG longest = 0;
  for (auto& s : Seekers()) {
    LONGLONG d = 0;
    HRESULT hr = s->GetDuration(&d);
    if (FAILED(hr)) {
      if (FAILED(result)) result = hr;
      continue;
    }
    longest = SUCCEEDED(result) ? std::max(longest, d) : d;
    result = S_OK;
  }
  *duration = longest;
  return result;
}

HRESULT CFilterGraph::GetStopPosition(LONGLONG* stop) {
  if (!stop) return E_POINTER;
  HRESULT result = E_NOTIMPL;
  LONGLONG latest = 0;
  for (auto& s : Seekers()) {
    LONGLONG v = 0;
    if (FAILED(s->GetStopPosition(&v))) continue;
    // Same scheme as GetDuration, but individual failures are passed over: without any success the
    // result is E_NOTIMPL and 0.
    latest = SUCCEEDED(result) ? std::max(latest, v) : v;
    result = S_OK;
  }
  *stop = latest;
  return result;
}

HRESULT CFilterGraph::GetCurrentPosition(LONGLONG* current) {
  if (!current) return E_POINTER;
  std::lock_guard<std::recursive_mutex> hold(mLock);
  auto seekers = Seekers();
  // Stream time is of use only with a clock and in media time. Otherwise the renderers are asked
  // and the smallest answer wins, so the position does not run ahead of the slowest one.
  if (!mClock || mTimeFormat != TIME_FORMAT_MEDIA_TIME) {
    // The slowest renderer's latest sample end.
    bool any = false;
    LONGLONG earliest = 0;
    for (auto& s : seekers) {
      LONGLONG v = 0;
      if (FAILED(s->GetCurrentPosition(&v))) continue;
      earliest = any ? std::min(earliest, v) : v;
      any = true;
    }
    // mSeekBase is a media time, so it can stand in for a missing answer only in that format.
    if (!any && mTimeFormat != TIME_FORMAT_MEDIA_TIME) return E_NOTIMPL;
    *current = any ? earliest : mSeekBase;
    return S_OK;
  }
  // After a seek to 30 s and 5 s of running this gives 35 s; with a stop position of 32 s it is
  // held at 32 s. A stop position of 0 is not used as a limit.
  LONGLONG position = mSeekBase + StreamTime();
  LONGLONG end = 0;
  if (SUCCEEDED(GetStopPosition(&end)) && end > 0 && position > end) position = end;
  *current = position;
  return S_OK;
}

HRESULT CFilterGraph::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                        const GUID* sourceFormat) {
  if (!target) return E_POINTER;
  GUID to, from;
  {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // A null format stands for the one in use. Both are copied under the lock, because the
    // renderers are asked after it is released.
    to = targetFormat ? *targetFormat : mTimeFormat;
    from = sourceFormat ? *sourceFormat : mTimeFormat;
  }
  if (to == from) {
    *target = source;
    return S_OK;
  }
  HRESULT result = E_NOTIMPL;
  for (auto& s : Seekers()) {
    // The first renderer that can convert decides; if none can, the last error is returned.
    result = s->ConvertTimeFormat(target, &to, source, &from);
    if (SUCCEEDED(result)) return result;
  }
  return result;
}

HRESULT CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  std::lock_guard<std::recursive_mutex> hold(mLock);
  auto seekers = Seekers();
  if (seekers.empty()) return E_NOTIMPL;
  base::SeekRequest request;
  HRESULT parsed = base::ParseSeek(current, currentFlags, stop, stopFlags, &request);
  if (FAILED(parsed)) return parsed;
  const bool positioning = request.current.Moves();
  LONGLONG before = 0, stopBefore = 0;
  // Read while the graph is still running, before the pause below, so a relative move starts from
  // where playback is now.
  if (positioning) GetCurrentPosition(&before);
  if (request.stop.how == base::SeekEnd::How::Relative) GetStopPosition(&stopBefore);
  // Every seeker is given absolute places: renderers that reach one source
  // must move it once, not once each.
  const auto absolute = [](const base::SeekEnd& end, DWORD flags) {
    // Replaces just the positioning bits and keeps the other flags. At 20 s a relative move of +5
    // s goes to two renderers as absolute 25 s; sent on as relative, a shared source would move
    // twice and end at 30 s.
    return end.Moves() ? (flags & ~DWORD(AM_SEEKING_PositioningBitsMask)) | AM_SEEKING_AbsolutePositioning : flags;
  };
  const DWORD toFlags = absolute(request.current, currentFlags), endFlags = absolute(request.stop, stopFlags);

  // Running filters are paused for the seek (the sources flush and restart
  // their streams) and run again from the new place.
  FILTER_STATE was = mState;
  // A call that changes just the stop position does not interrupt playback.
  if (was == State_Running && positioning) {
    HRESULT hr = PauseFilters();
    if (FAILED(hr)) return hr;
    mState = State_Paused;
  }
  HRESULT result = S_OK;
  bool anyDone = false;
  for (auto& s : seekers) {
    // Computed anew for each renderer, because SetPositions takes pointers and may write to the
    // values; one renderer's answer must not become the next one's request.
    LONGLONG c = request.current.Resolve(before), e = request.stop.Resolve(stopBefore);
    HRESULT hr = s->SetPositions(current ? &c : nullptr, toFlags, stop ? &e : nullptr, endFlags);
    if (SUCCEEDED(hr))
      anyDone = true;
    else if (SUCCEEDED(result))
      result = hr;
  }
  // One renderer that could seek is enough. The first failure is returned only when none
  // succeeded.
  if (anyDone) result = S_OK;
  if (SUCCEEDED(result) && positioning) {
    // Stream time begins at 0 again at the new place, so the base moves there and the saved pause
    // time is cleared. Leaving either as it was would shift GetCurrentPosition.
    mSeekBase = request.current.Resolve(before);
    mPausedStreamTime = 0;
    // Renderers that had finished will receive data again, so completions are counted from zero.
    if (was != State_Stopped) StartRunAccounting();
  }
  // Undoes the pause made above; a graph that was paused or stopped before the call stays so. No
  // earlier stream time is subtracted from the start, unlike in Run, because the new place is
  // stream time 0.
  if (was == State_Running && positioning) {
    REFERENCE_TIME start = 0;
    if (mClock) {
      REFERENCE_TIME now = 0;
      mClock->GetTime(&now);
      start = now + kStartDelay;
    }
    mStart = start;
    HRESULT hr = RunFilters(start);
    if (FAILED(hr)) return hr;
    mState = State_Running;
  }
  if (SUCCEEDED(result)) {
    request.current.Report(mSeekBase);
    LONGLONG reached = 0;
    // The stop position is read back only if the caller asked for it, which spares the renderers a
    // query.
    if (request.stop.returnTime) GetStopPosition(&reached);
    request.stop.Report(reached);
  }
  return result;
}

HRESULT CFilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) {
  HRESULT hr = S_OK;
  // Either pointer may be null. If the current position fails, the stop position is not asked for
  // and the first error is returned.
  if (current) hr = GetCurrentPosition(current);
  if (SUCCEEDED(hr) && stop) hr = GetStopPosition(stop);
  return hr;
}

HRESULT CFilterGraph::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  HRESULT result = E_NOTIMPL;
  LONGLONG first = 0, last = 0;
  for (auto& s : Seekers()) {
    LONGLONG a = 0, b = 0;
    if (FAILED(s->GetAvailable(&a, &b))) continue;
    // The range all answering renderers share: 0 to 100 and 20 to 80 give 20 to 80. Either output
    // may be null.
    first = SUCCEEDED(result) ? std::max(first, a) : a;
    last = SUCCEEDED(result) ? std::min(last, b) : b;
    result = S_OK;
  }
  if (earliest) *earliest = first;
  if (latest) *latest = last;
  return result;
}

HRESULT CFilterGraph::SetRate(double rate) {
  // At rate 0 the stream would never advance; holding the picture is what Pause is for.
  if (rate == 0) return E_INVALIDARG;
  auto seekers = Seekers();
  if (seekers.empty()) return E_NOTIMPL;
  for (auto& s : seekers) {
    HRESULT hr = s->SetRate(rate);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CFilterGraph::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = 1.0;
  // The first renderer that answers speaks for the graph; if none does, the rate is the normal
  // 1.0.
  for (auto& s : Seekers())
    if (SUCCEEDED(s->GetRate(rate))) return S_OK;
  return S_OK;
}

HRESULT CFilterGraph::GetPreroll(LONGLONG* preroll) {
  if (!preroll) return E_POINTER;
  *preroll = 0;
  for (auto& s : Seekers()) {
    LONGLONG p = 0;
    // The largest preroll is reported, so it covers the renderer that needs the most; a failure
    // counts as none.
    if (SUCCEEDED(s->GetPreroll(&p))) *preroll = std::max(*preroll, p);
  }
  return S_OK;
}

// Registers the class during static initialization, so that the graph can be created by its CLSID.
com::ClassRegistrar gFilterGraphClass(CLSID_FilterGraph, &com::CreateUnaggregated<CFilterGraph, IFilterGraph2>,
                                      "Filter Graph");

}  // namespace

}  // namespace dshow
