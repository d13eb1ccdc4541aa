// Filters made of nothing but the interfaces, for the graph manager's own
// tests: pins that connect without negotiating, state changes written to a
// shared log, and optional renderer flags, seeking and audio control.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"

namespace stub {

// Take swaps the lines for an empty vector under the same lock as Add, so each line is handed out
// once and the next Take returns only what was added since.
struct Log {
  std::mutex lock;
  std::vector<std::string> lines;
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(line);
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(lock);
    return std::exchange(lines, {});
  }
};

class Filter;

// A pin has no count of its own: AddRef and Release go to the owning filter, so holding a pin
// keeps its whole filter alive. Two connected pins therefore hold each other's filters, and both
// ends must be disconnected before either filter can go away.
class Pin final : public IPin {
 public:
  Pin(Filter* filter, PIN_DIRECTION dir) : mFilter(filter), mDir(dir) {}
  ~Pin() {
    if (mPeer) mPeer->Release();
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IPin) return com::GetInterface(static_cast<IPin*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override;
  ULONG Release() override;
  // The receiver is asked first, and this end records its peer only once that succeeds, so a
  // refusal leaves this pin unconnected. Direction and media type are not checked.
  HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override {
    if (mPeer) return VFW_E_ALREADY_CONNECTED;
    HRESULT hr = receiver->ReceiveConnection(this, type);
    if (FAILED(hr)) return hr;
    mPeer = receiver;
    mPeer->AddRef();
    return S_OK;
  }
  HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE*) override {
    if (mPeer) return VFW_E_ALREADY_CONNECTED;
    mPeer = connector;
    mPeer->AddRef();
    return S_OK;
  }
  HRESULT Disconnect() override {
    if (!mPeer) return S_FALSE;
    // Clears mPeer before releasing, because that Release may destroy the peer's filter. Only this
    // end is dropped; the other pin stays connected until its own Disconnect.
    std::exchange(mPeer, nullptr)->Release();
    return S_OK;
  }
  HRESULT ConnectedTo(IPin** pin) override {
    *pin = mPeer;
    if (!mPeer) return VFW_E_NOT_CONNECTED;
    mPeer->AddRef();
    return S_OK;
  }
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override {
    *type = AM_MEDIA_TYPE{};
    return mPeer ? S_OK : VFW_E_NOT_CONNECTED;
  }
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override {
    *dir = mDir;
    return S_OK;
  }
  HRESULT QueryId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
  HRESULT QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  HRESULT EndOfStream() override { return S_OK; }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  HRESULT NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

  // Adds no reference, unlike ConnectedTo, so the caller must not release the result.
  IPin* peer() const { return mPeer; }

 private:
  // Not counted: the filter owns its pins, and a reference back would keep it from ever being
  // destroyed.
  Filter* mFilter;
  PIN_DIRECTION mDir;
  IPin* mPeer = nullptr;
};

class PinList final : public IEnumPins {
 public:
  // Takes a reference on each pin, and through it on the filter, so the snapshot stays valid for
  // as long as the enumerator lives.
  explicit PinList(std::vector<IPin*> pins) : mPins(std::move(pins)) {
    for (IPin* p : mPins) p->AddRef();
  }
  ~PinList() {
    for (IPin* p : mPins) p->Release();
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IEnumPins) return com::GetInterface(static_cast<IEnumPins*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    ULONG left = --mRefs;
    if (!left) delete this;
    return left;
  }
  // S_OK means the full count was delivered. With two pins, Next(3) hands out 2 and returns
  // S_FALSE, while Next(1) returns S_OK twice and then S_FALSE with 0 fetched. The caller releases
  // each pin it receives.
  HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && mNext < mPins.size()) {
      pins[n] = mPins[mNext++];
      pins[n++]->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT Reset() override {
    mNext = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumPins**) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> mRefs{1};
  std::vector<IPin*> mPins;
  size_t mNext = 0;
};

struct Options {
  int inputs = 1;
  int outputs = 1;
  bool flaggedRenderer = false;  // answers IAMFilterMiscFlags with IS_RENDERER
  bool seeking = false;          // answers IMediaSeeking
  bool audio = false;            // answers IBasicAudio
  // A failure code here makes Pause fail after logging the call, with the state left as it was.
  HRESULT pauseResult = S_OK;
  HRESULT stateResult = S_OK;  // what GetState answers (intermediate, cannot cue)
};

class Filter : public IBaseFilter, public IAMFilterMiscFlags, public IMediaSeeking, public IBasicAudio {
 public:
  // One reference, the caller's.
  Filter(std::string name, Log* log, Options options = {}) : mName(std::move(name)), mLog(log), mOptions(options) {
    // Inputs go in before outputs, an order that input() and output() index by. With 1 input and 2
    // outputs, output(1) is mPins[1 + 1].
    for (int i = 0; i < options.inputs; ++i) mPins.push_back(std::make_unique<Pin>(this, PINDIR_INPUT));
    for (int i = 0; i < options.outputs; ++i) mPins.push_back(std::make_unique<Pin>(this, PINDIR_OUTPUT));
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    // IUnknown is answered through the IBaseFilter base whichever interface is asked, since COM
    // identifies an object by that one pointer.
    if (iid == IID_IUnknown || iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist)
      return com::GetInterface(static_cast<IBaseFilter*>(this), object);
    if (iid == IID_IAMFilterMiscFlags && mOptions.flaggedRenderer)
      return com::GetInterface(static_cast<IAMFilterMiscFlags*>(this), object);
    if (iid == IID_IMediaSeeking && mOptions.seeking)
      return com::GetInterface(static_cast<IMediaSeeking*>(this), object);
    if (iid == IID_IBasicAudio && mOptions.audio) return com::GetInterface(static_cast<IBasicAudio*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    ULONG left = --refs;
    if (!left) delete this;
    return left;
  }

  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = GUID_NULL;
    return S_OK;
  }
  HRESULT Stop() override {
    mLog->Add(mName + " stop");
    state = State_Stopped;
    return S_OK;
  }
  HRESULT Pause() override {
    // Logged before the result is checked, so a refused pause still shows in the log.
    mLog->Add(mName + " pause");
    if (FAILED(mOptions.pauseResult)) return mOptions.pauseResult;
    state = State_Paused;
    return S_OK;
  }
  HRESULT Run(REFERENCE_TIME) override {
    mLog->Add(mName + " run");
    state = State_Running;
    return S_OK;
  }
  // The state is written even when stateResult is something other than S_OK.
  HRESULT GetState(DWORD, FILTER_STATE* s) override {
    *s = state;
    return mOptions.stateResult;
  }
  HRESULT SetSyncSource(IReferenceClock* c) override {
    clock = c;
    return S_OK;
  }
  HRESULT GetSyncSource(IReferenceClock** c) override {
    *c = clock.get();
    if (*c) (*c)->AddRef();
    return S_OK;
  }
  // The raw list needs no references because PinList takes its own. The new enumerator starts with
  // one reference, which belongs to the caller.
  HRESULT EnumPins(IEnumPins** pins) override {
    std::vector<IPin*> list;
    for (auto& p : mPins) list.push_back(p.get());
    *pins = new PinList(list);
    return S_OK;
  }
  HRESULT FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
  HRESULT QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
  HRESULT JoinFilterGraph(IFilterGraph* g, LPCWSTR name) override {
    graph = g;
    joinedName = name ? std::u16string(name) : std::u16string();
    sink = nullptr;  // no reference: the graph owns the filter, not the other way round
    // QueryInterface adds a reference that is given back at once, so sink is usable only while the
    // graph lives. A null graph, passed when the filter leaves, keeps sink null.
    if (g && SUCCEEDED(g->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) sink->Release();
    return S_OK;
  }
  HRESULT QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  // Seeking: the latest end time this renderer received is its position.
  HRESULT GetCapabilities(DWORD* c) override {
    *c = capabilities;
    return S_OK;
  }
  HRESULT CheckCapabilities(DWORD* c) override {
    *c &= capabilities;
    return S_OK;
  }
  HRESULT IsFormatSupported(const GUID* f) override {
    return *f == TIME_FORMAT_MEDIA_TIME || (frames && *f == TIME_FORMAT_FRAME) ? S_OK : S_FALSE;
  }
  HRESULT QueryPreferredFormat(GUID* f) override {
    *f = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
  }
  HRESULT GetTimeFormat(GUID* f) override {
    *f = timeFormat;
    return S_OK;
  }
  HRESULT IsUsingTimeFormat(const GUID* f) override { return *f == timeFormat ? S_OK : S_FALSE; }
  HRESULT SetTimeFormat(const GUID* f) override {
    // Compared with S_OK because S_FALSE, the answer for an unsupported format, also passes
    // SUCCEEDED.
    if (IsFormatSupported(f) != S_OK) return E_INVALIDARG;
    timeFormat = *f;
    return S_OK;
  }
  HRESULT GetDuration(LONGLONG* d) override {
    *d = duration;
    return S_OK;
  }
  HRESULT GetStopPosition(LONGLONG* s) override {
    *s = duration;
    return S_OK;
  }
  HRESULT GetCurrentPosition(LONGLONG* c) override {
    *c = position;
    return S_OK;
  }
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  // Logs the target, or -1 when current is null, and notes a seek made while running: a filter
  // named A sent to 5 s logs "A seek 50000000 running". Only absolute positioning moves position;
  // other modes are just logged, and the stop arguments are ignored.
  HRESULT SetPositions(LONGLONG* current, DWORD flags, LONGLONG*, DWORD) override {
    mLog->Add(mName + " seek " + std::to_string(current ? *current : -1) + (state == State_Running ? " running" : ""));
    if (current && (flags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning) position = *current;
    return S_OK;
  }
  HRESULT GetPositions(LONGLONG* c, LONGLONG* s) override {
    if (c) *c = position;
    if (s) *s = duration;
    return S_OK;
  }
  HRESULT GetAvailable(LONGLONG* e, LONGLONG* l) override {
    *e = 0;
    *l = duration;
    return S_OK;
  }
  HRESULT SetRate(double) override { return S_OK; }
  HRESULT GetRate(double* r) override {
    *r = 1;
    return S_OK;
  }
  HRESULT GetPreroll(LONGLONG* p) override {
    *p = 0;
    return S_OK;
  }

  HRESULT put_Volume(LONG v) override {
    volume = v;
    return S_OK;
  }
  HRESULT get_Volume(LONG* v) override {
    *v = volume;
    return S_OK;
  }
  HRESULT put_Balance(LONG) override { return S_OK; }
  HRESULT get_Balance(LONG* b) override {
    *b = 0;
    return S_OK;
  }

  Pin* input(int i = 0) { return mPins[i].get(); }
  Pin* output(int i = 0) { return mPins[mOptions.inputs + i].get(); }
  const std::string& name() const { return mName; }

  // Reports the end of its stream, as a renderer does.
  HRESULT Complete() {
    // Needs a graph that was joined and gave a sink, as sink is used unchecked. The filter passes
    // itself as IBaseFilter, so the receiver must cast the parameter back to that type.
    return sink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
  }

  std::atomic<ULONG> refs{1};
  FILTER_STATE state = State_Stopped;
  com::Ptr<IReferenceClock> clock;
  IFilterGraph* graph = nullptr;
  IMediaEventSink* sink = nullptr;
  std::u16string joinedName;
  DWORD capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetCurrentPos;
  // UNITS is one second in 100 ns steps, so this is 10 s, or 100000000.
  LONGLONG duration = 10 * UNITS;
  LONGLONG position = 0;
  LONG volume = 0;
  bool frames = false;  // also counts in frames
  GUID timeFormat = TIME_FORMAT_MEDIA_TIME;

 protected:
  // Protected so that outside code ends a filter through Release, and virtual so that its delete
  // also destroys a derived class properly.
  virtual ~Filter() = default;

 private:
  std::string mName;
  // Borrowed: the log must outlive the filter.
  Log* mLog;
  Options mOptions;
  std::vector<std::unique_ptr<Pin>> mPins;
};

// Defined down here because Filter is only forward-declared where Pin is written.
inline ULONG Pin::AddRef() { return mFilter->AddRef(); }
inline ULONG Pin::Release() { return mFilter->Release(); }
inline HRESULT Pin::QueryPinInfo(PIN_INFO* info) {
  *info = PIN_INFO{};
  info->pFilter = mFilter;
  // The caller owns this reference and must release info->pFilter.
  mFilter->AddRef();
  info->dir = mDir;
  return S_OK;
}

}  // namespace stub
