// The filter harness: one filter tested alone, without a graph manager.
//
// The harness stands between a test source pin and a test sink pin and plays
// the graph for the filter under test: it is the IFilterGraph2 the filter
// joined (reconnections that the filter asks for are carried out once the
// connection call in progress has returned), and its IMediaEventSink, which
// records every event. The test pushes samples from the source pin, pulls
// what reached the sink, drives Pause/Run/Stop (downstream first, as a graph
// does), flushes, steps a test clock and checks reference counts.
//
//   dshow::testing::FilterHarness h(filter);           // the filter joins
//   ASSERT_EQ(h.ConnectInput(&type), S_OK);           // source -> filter
//   ASSERT_EQ(h.ConnectOutput(), S_OK);               // filter -> sink
//   h.Run();
//   h.Source().Push(bytes, 0, UNITS);
//   EXPECT_EQ(h.Sink().Received().size(), 1u);
//   h.Teardown();                                     // stop, disconnect, leave
//
// The test filters are CBaseFilter subclasses built on the base classes; all
// objects here are owned by the harness, which the test keeps on its stack.
// Samples reach the sink on the pushing thread; Push may run on a thread of the
// test while the test thread flushes or stops.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dshow/base/streams.h"
#include "platform/win32/sync.h"

namespace dshow::testing {

// The reference count of an object (AddRef and Release once).
inline ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

inline CMediaType MakeType(const GUID& major, const GUID& sub, const GUID& format = GUID_NULL,
                           const void* block = nullptr, ULONG size = 0) {
  CMediaType t;
  t.SetType(&major);
  t.SetSubtype(&sub);
  t.SetFormatType(&format);
  if (block && size) t.SetFormat(static_cast<const BYTE*>(block), size);
  return t;
}

// A clock the test steps. AdviseTime events are set when the time reaches them.
class TestClock final : public IReferenceClock {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IReferenceClock) return com::GetInterface(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }

  HRESULT GetTime(REFERENCE_TIME* time) override {
    if (!time) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    *time = m_now;
    return S_OK;
  }
  HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD_PTR* cookie) override {
    if (!cookie) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_advises.push_back({base + offset, event, ++m_cookie});
    *cookie = m_cookie;
    fire();
    return S_OK;
  }
  HRESULT AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) override { return E_NOTIMPL; }
  HRESULT Unadvise(DWORD_PTR cookie) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_advises.begin(); it != m_advises.end(); ++it)
      if (it->cookie == cookie) {
        m_advises.erase(it);
        return S_OK;
      }
    return S_FALSE;
  }

  void Step(REFERENCE_TIME by) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now += by;
    fire();
  }
  LONG Refs() const { return m_refs.load(); }

 private:
  struct Advise {
    REFERENCE_TIME at;
    HEVENT event;
    DWORD_PTR cookie;
  };
  void fire() {
    for (auto it = m_advises.begin(); it != m_advises.end();) {
      if (it->at <= m_now) {
        SetEvent(reinterpret_cast<HANDLE>(it->event));
        it = m_advises.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::atomic<LONG> m_refs{1};
  std::mutex m_mutex;
  REFERENCE_TIME m_now = 0;
  DWORD_PTR m_cookie = 0;
  std::vector<Advise> m_advises;
};

// --- the test source: one output pin "Out" ---

class TestSource;

class TestSourcePin final : public CBaseOutputPin, public CMediaTimeSeeking {
 public:
  TestSourcePin(TestSource* filter, CCritSec* lock);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IMediaSeeking && seekable) return GetInterface(static_cast<IMediaSeeking*>(this), object);
    return CBaseOutputPin::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT CheckMediaType(const CMediaType* type) override {
    if (types.empty()) return S_OK;
    for (const CMediaType& t : types)
      if (type->MatchesPartial(&t)) return S_OK;
    return S_FALSE;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position >= static_cast<int>(types.size())) return VFW_S_NO_MORE_ITEMS;
    return type->Set(types[static_cast<size_t>(position)]);
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES want = buffers;
    if (request->cBuffers > want.cBuffers) want.cBuffers = request->cBuffers;
    if (request->cbBuffer > want.cbBuffer) want.cbBuffer = request->cbBuffer;
    if (request->cbAlign > want.cbAlign) want.cbAlign = request->cbAlign;
    if (request->cbPrefix > want.cbPrefix) want.cbPrefix = request->cbPrefix;
    return dshow::base::RequestBuffers(allocator, want, &granted);
  }
  HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override {
    HRESULT hr = S_OK;
    if (ownAllocator) {
      // Insists on its own buffers, as a source with special memory does.
      *allocator = nullptr;
      ALLOCATOR_PROPERTIES request{};
      pin->GetAllocatorRequirements(&request);
      hr = InitAllocator(allocator);
      if (SUCCEEDED(hr)) hr = DecideBufferSize(*allocator, &request);
      if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(*allocator, readOnly ? TRUE : FALSE);
      if (FAILED(hr) && *allocator) {
        (*allocator)->Release();
        *allocator = nullptr;
      }
      return hr;
    }
    hr = CBaseOutputPin::DecideAllocator(pin, allocator);
    // A read-only source tells the input so once more.
    if (SUCCEEDED(hr) && readOnly) hr = pin->NotifyAllocator(*allocator, TRUE);
    return hr;
  }

  // A sample of `bytes` with the given times (no times when start < 0).
  HRESULT Push(const std::vector<BYTE>& bytes, REFERENCE_TIME start = -1, REFERENCE_TIME stop = -1,
               IMediaSample** kept = nullptr) {
    IMediaSample* sample = nullptr;
    HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    if (static_cast<LONG>(bytes.size()) > sample->GetSize()) {
      sample->Release();
      return VFW_E_BUFFER_OVERFLOW;
    }
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    sample->SetActualDataLength(static_cast<LONG>(bytes.size()));
    if (start >= 0) sample->SetTime(&start, &stop);
    if (pushType) {
      sample->SetMediaType(pushType);
      pushType = nullptr;
    }
    lastBuffer = data;
    hr = Deliver(sample);
    if (kept)
      *kept = sample;
    else
      sample->Release();
    return hr;
  }

  std::vector<CMediaType> types;                // offered and accepted (partial), empty: any
  ALLOCATOR_PROPERTIES buffers{4, 4096, 1, 0};  // what DecideBufferSize asks at least
  ALLOCATOR_PROPERTIES granted{};               // what it was given
  bool readOnly = false;                        // the allocator is announced read-only
  bool ownAllocator = false;                    // never uses the input's allocator
  bool seekable = true;                         // answers IMediaSeeking
  AM_MEDIA_TYPE* pushType = nullptr;            // set on the next pushed sample
  BYTE* lastBuffer = nullptr;                   // the buffer of the last pushed sample
  LONGLONG duration = 10 * UNITS;
  LONGLONG position = 0;
  int seeks = 0;

 protected:
  // Seeking: records absolute current places; media time only.
  DWORD SeekCapabilities() override {
    return AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetDuration;
  }
  LONGLONG SeekDuration() override { return duration; }
  LONGLONG SeekStop() override { return duration; }
  LONGLONG SeekCurrent() override { return position; }
  HRESULT ApplySeek(const dshow::base::SeekRequest& request) override {
    if (request.current.how == dshow::base::SeekEnd::How::Absolute) {
      position = request.current.time;
      ++seeks;
    }
    return S_OK;
  }
};

class TestSource final : public CBaseFilter {
 public:
  TestSource() : CBaseFilter("Test Source", nullptr, &m_lock, GUID_NULL), m_pin(this, &m_lock) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  TestSourcePin& Pin() { return m_pin; }

 private:
  CCritSec m_lock;
  TestSourcePin m_pin;
};

inline TestSourcePin::TestSourcePin(TestSource* filter, CCritSec* lock)
    : CBaseOutputPin("Test source pin", filter, lock, nullptr, u"Out") {}

// --- the test sink: one input pin "In" ---

struct ReceivedSample {
  std::vector<BYTE> bytes;
  const BYTE* buffer = nullptr;  // where the data was (to see whether it was copied)
  bool timed = false;
  REFERENCE_TIME start = 0, stop = 0;
  bool mediaTimed = false;
  LONGLONG mediaStart = 0, mediaStop = 0;
  bool discontinuity = false;
  bool typeChanged = false;
};

class TestSink;

class TestSinkPin final : public CBaseInputPin {
 public:
  TestSinkPin(TestSink* filter, CCritSec* lock);

  HRESULT CheckMediaType(const CMediaType* type) override {
    if (accepted.empty()) return S_OK;
    for (const CMediaType& t : accepted)
      if (type->MatchesPartial(&t)) return S_OK;
    return S_FALSE;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position >= static_cast<int>(preferred.size())) return VFW_S_NO_MORE_ITEMS;
    return type->Set(preferred[static_cast<size_t>(position)]);
  }
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override {
    if (!hasRequirements) return E_NOTIMPL;
    *properties = requirements;
    return S_OK;
  }
  HRESULT GetAllocator(IMemAllocator** allocator) override {
    if (offeredAllocator) {
      *allocator = offeredAllocator;
      offeredAllocator->AddRef();
      return S_OK;
    }
    return CBaseInputPin::GetAllocator(allocator);
  }
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override {
    ++notifications;
    if (onlyOwnAllocator) {
      com::Ptr<IMemAllocator> own;
      CBaseInputPin::GetAllocator(own.Receive());
      if (own.get() != allocator) return E_FAIL;
    }
    notifiedReadOnly = readOnly != FALSE;
    return CBaseInputPin::NotifyAllocator(allocator, readOnly);
  }
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override {
    ++endFlushes;
    return CBaseInputPin::EndFlush();
  }
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override {
    ++segments;
    return CBasePin::NewSegment(start, stop, rate);
  }

  std::vector<CMediaType> accepted;   // partial types taken, empty: any
  std::vector<CMediaType> preferred;  // offered for the connection, in order
  bool hasRequirements = false;
  ALLOCATOR_PROPERTIES requirements{};
  IMemAllocator* offeredAllocator = nullptr;  // handed out by GetAllocator instead of our own
  bool onlyOwnAllocator = false;              // refuse any other allocator
  bool blockUntilFlush = false;               // Receive waits for BeginFlush (bounded)
  int receiveMilliseconds = 0;                // Receive takes this long (a slow consumer)
  bool keepSamples = false;                   // holds a reference on each sample (ReleaseKept)
  bool notifiedReadOnly = false;
  int notifications = 0;
  std::atomic<int> endOfStreams{0};
  std::atomic<int> beginFlushes{0};
  std::atomic<int> endFlushes{0};
  std::atomic<int> segments{0};

  std::vector<ReceivedSample> Received() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
  }
  size_t ReceivedCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received.size();
  }
  // Waits (bounded) until `count` samples arrived; false on time-out.
  bool WaitFor(size_t count, int milliseconds = 5000) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_received.size() >= count; });
  }
  bool WaitForEndOfStream(int milliseconds = 5000) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return endOfStreams.load() > 0; });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
  }
  // Gives back the samples kept under keepSamples.
  void ReleaseKept() {
    std::vector<IMediaSample*> kept;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      kept.swap(m_kept);
    }
    for (IMediaSample* s : kept) s->Release();
  }
  ~TestSinkPin() override { ReleaseKept(); }
  bool Blocked() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocked;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<ReceivedSample> m_received;
  std::vector<IMediaSample*> m_kept;
  bool m_blocked = false;
};

class TestSink final : public CBaseFilter {
 public:
  TestSink() : CBaseFilter("Test Sink", nullptr, &m_lock, GUID_NULL), m_pin(this, &m_lock) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  TestSinkPin& Pin() { return m_pin; }

 private:
  CCritSec m_lock;
  TestSinkPin m_pin;
};

inline TestSinkPin::TestSinkPin(TestSink* filter, CCritSec* lock)
    : CBaseInputPin("Test sink pin", filter, lock, nullptr, u"In") {}

inline HRESULT TestSinkPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  if (receiveMilliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(receiveMilliseconds));
  ReceivedSample r;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  r.buffer = data;
  LONG n = sample->GetActualDataLength();
  r.bytes.assign(data, data + n);
  r.timed = sample->GetTime(&r.start, &r.stop) != VFW_E_SAMPLE_TIME_NOT_SET;
  r.mediaTimed = sample->GetMediaTime(&r.mediaStart, &r.mediaStop) == S_OK;
  r.discontinuity = sample->IsDiscontinuity() == S_OK;
  AM_MEDIA_TYPE* type = nullptr;
  if (sample->GetMediaType(&type) == S_OK) {
    r.typeChanged = true;
    DeleteMediaType(type);
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  if (blockUntilFlush) {
    m_blocked = true;
    m_cv.notify_all();
    m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return IsFlushing(); });
    m_blocked = false;
    if (IsFlushing()) return S_FALSE;
  }
  m_received.push_back(std::move(r));
  if (keepSamples) {
    sample->AddRef();
    m_kept.push_back(sample);
  }
  m_cv.notify_all();
  return S_OK;
}

inline HRESULT TestSinkPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  std::lock_guard<std::mutex> lock(m_mutex);
  ++endOfStreams;
  m_cv.notify_all();
  return S_OK;
}

inline HRESULT TestSinkPin::BeginFlush() {
  ++beginFlushes;
  HRESULT hr = CBaseInputPin::BeginFlush();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_cv.notify_all();
  return hr;
}

// --- the harness ---

struct RecordedEvent {
  LONG code;
  LONG_PTR param1;
  LONG_PTR param2;
};

class FilterHarness final : public IFilterGraph2, public IMediaEventSink {
 public:
  // The filter joins the harness as its graph under `name`. The test keeps its
  // own reference on the filter; the harness takes one more until Teardown.
  explicit FilterHarness(IBaseFilter* filter, const char16_t* name = u"Under Test") : m_filter(filter) {
    m_filter->AddRef();
    m_source.AddRef();
    m_sink.AddRef();
    m_source.JoinFilterGraph(this, u"Test Source");
    m_sink.JoinFilterGraph(this, u"Test Sink");
    m_filter->JoinFilterGraph(this, name);
  }
  ~FilterHarness() { Teardown(); }
  FilterHarness(const FilterHarness&) = delete;
  FilterHarness& operator=(const FilterHarness&) = delete;

  TestSourcePin& Source() { return m_source.Pin(); }
  TestSinkPin& Sink() { return m_sink.Pin(); }
  TestSource& SourceFilter() { return m_source; }
  TestSink& SinkFilter() { return m_sink; }
  TestClock& Clock() { return m_clock; }
  IBaseFilter* Filter() { return m_filter; }

  // The filter's first pin of that direction (an added reference), or null.
  IPin* FilterPin(PIN_DIRECTION direction, int index = 0) {
    com::Ptr<IEnumPins> pins;
    if (FAILED(m_filter->EnumPins(pins.Receive()))) return nullptr;
    IPin* pin = nullptr;
    ULONG got = 0;
    while (pins->Next(1, &pin, &got) == S_OK && got == 1) {
      PIN_DIRECTION d;
      pin->QueryDirection(&d);
      if (d == direction && index-- == 0) return pin;
      pin->Release();
    }
    return nullptr;
  }

  // Test source -> the filter's input (`type` may be partial or null).
  HRESULT ConnectInput(const AM_MEDIA_TYPE* type = nullptr, int index = 0) {
    com::Ptr<IPin> in;
    in.Attach(FilterPin(PINDIR_INPUT, index));
    if (!in) return VFW_E_NOT_FOUND;
    return ConnectDirect(&Source(), in.get(), type);
  }
  // The filter's output -> test sink.
  HRESULT ConnectOutput(const AM_MEDIA_TYPE* type = nullptr, int index = 0) {
    com::Ptr<IPin> out;
    out.Attach(FilterPin(PINDIR_OUTPUT, index));
    if (!out) return VFW_E_NOT_FOUND;
    return ConnectDirect(out.get(), &Sink(), type);
  }

  // State changes downstream first, as a graph makes them.
  HRESULT Pause() {
    return each([](IBaseFilter* f) { return f->Pause(); });
  }
  HRESULT Run(REFERENCE_TIME start = 0) {
    return each([start](IBaseFilter* f) { return f->Run(start); });
  }
  HRESULT Stop() {
    return each([](IBaseFilter* f) { return f->Stop(); });
  }
  // Uses the test clock on all three filters (none: no clock).
  void UseClock(bool use) {
    IReferenceClock* clock = use ? &m_clock : nullptr;
    m_sink.SetSyncSource(clock);
    m_filter->SetSyncSource(clock);
    m_source.SetSyncSource(clock);
  }

  // Flush from the source pin's side, as a seek does.
  HRESULT Flush() {
    HRESULT hr = Source().DeliverBeginFlush();
    if (FAILED(hr)) return hr;
    return Source().DeliverEndFlush();
  }

  std::vector<RecordedEvent> Events() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
  }
  int CountEvents(LONG code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const RecordedEvent& e : m_events) n += e.code == code;
    return n;
  }
  // Waits (bounded) until `count` events of that code came.
  bool WaitForEvent(LONG code, int count = 1, int milliseconds = 5000) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
      int n = 0;
      for (const RecordedEvent& e : m_events) n += e.code == code;
      return n >= count;
    });
  }
  void ClearEvents() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
  }
  int Reconnections() const { return m_reconnections; }

  // Stops, disconnects every pin of the three filters and lets them leave.
  void Teardown() {
    if (!m_filter) return;
    Stop();
    for (IBaseFilter* f : {static_cast<IBaseFilter*>(&m_source), m_filter, static_cast<IBaseFilter*>(&m_sink)}) {
      com::Ptr<IEnumPins> pins;
      if (FAILED(f->EnumPins(pins.Receive()))) continue;
      IPin* pin = nullptr;
      ULONG got = 0;
      while (pins->Next(1, &pin, &got) == S_OK && got == 1) {
        pin->Disconnect();
        pin->Release();
      }
    }
    for (IBaseFilter* f : {static_cast<IBaseFilter*>(&m_source), m_filter, static_cast<IBaseFilter*>(&m_sink)})
      f->JoinFilterGraph(nullptr, nullptr);
    m_filter->Release();
    m_filter = nullptr;
  }

  // --- IUnknown (the harness lives on the test's stack) ---
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IFilterGraph || iid == IID_IGraphBuilder || iid == IID_IFilterGraph2)
      return com::GetInterface(static_cast<IFilterGraph2*>(this), object);
    if (iid == IID_IMediaEventSink) return com::GetInterface(static_cast<IMediaEventSink*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }

  // --- IMediaEventSink ---
  HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back({code, param1, param2});
    m_cv.notify_all();
    return S_OK;
  }

  // --- IFilterGraph2, as far as one filter needs it ---
  HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
  HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override {
    if (!output || !input) return E_POINTER;
    bool outer = !m_connecting;
    m_connecting = true;
    HRESULT hr = output->Connect(input, type);
    if (outer) {
      m_connecting = false;
      if (SUCCEEDED(hr)) hr = runReconnections();
    }
    return hr;
  }
  HRESULT Reconnect(IPin* pin) override { return ReconnectEx(pin, nullptr); }
  HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) override {
    if (!pin) return E_POINTER;
    // Carried out once the connection in progress has returned.
    PendingReconnect p;
    p.pin = pin;
    if (type) {
      p.hasType = true;
      p.type.Set(*type);
    }
    m_pending.push_back(std::move(p));
    if (!m_connecting) return runReconnections();
    return S_OK;
  }
  HRESULT Disconnect(IPin* pin) override { return pin ? pin->Disconnect() : E_POINTER; }
  HRESULT SetDefaultSyncSource() override { return S_OK; }
  HRESULT Connect(IPin* output, IPin* input) override { return ConnectDirect(output, input, nullptr); }
  HRESULT Render(IPin*) override { return E_NOTIMPL; }
  HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT SetLogFile(DWORD_PTR) override { return S_OK; }
  HRESULT Abort() override { return S_OK; }
  HRESULT ShouldOperationContinue() override { return S_OK; }

 private:
  struct PendingReconnect {
    IPin* pin = nullptr;
    bool hasType = false;
    CMediaType type;
  };

  HRESULT runReconnections() {
    HRESULT result = S_OK;
    for (int round = 0; round < 16 && !m_pending.empty(); ++round) {
      PendingReconnect p = std::move(m_pending.front());
      m_pending.pop_front();
      com::Ptr<IPin> peer;
      if (FAILED(p.pin->ConnectedTo(peer.Receive())) || !peer) continue;
      PIN_DIRECTION d;
      p.pin->QueryDirection(&d);
      IPin* out = d == PINDIR_OUTPUT ? p.pin : peer.get();
      IPin* in = d == PINDIR_OUTPUT ? peer.get() : p.pin;
      ++m_reconnections;
      out->Disconnect();
      in->Disconnect();
      m_connecting = true;
      HRESULT hr = out->Connect(in, p.hasType ? &p.type : nullptr);
      m_connecting = false;
      if (FAILED(hr)) result = hr;
    }
    return result;
  }

  template <class F>
  HRESULT each(F f) {
    HRESULT result = S_OK;
    for (IBaseFilter* filter : {static_cast<IBaseFilter*>(&m_sink), m_filter, static_cast<IBaseFilter*>(&m_source)}) {
      HRESULT hr = f(filter);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
  }

  std::atomic<LONG> m_refs{1};
  TestSource m_source;
  TestSink m_sink;
  TestClock m_clock;
  IBaseFilter* m_filter;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<RecordedEvent> m_events;
  std::deque<PendingReconnect> m_pending;
  bool m_connecting = false;
  int m_reconnections = 0;
};

}  // namespace dshow::testing
