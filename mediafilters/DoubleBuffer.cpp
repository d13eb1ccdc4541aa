// Double Buffer and Sample Dropper: a thread boundary in a stream. Samples
// arrive on the upstream streaming thread at the input pin and leave from the
// output pin's worker thread, so a slow consumer does not hold the producer
// up. The Double Buffer queues copies of every sample and delivers all of
// them; the Sample Dropper keeps only the newest sample.
//
// The two threads meet in the pin's own lock and condition variables (no
// event shared with other instances). The Double Buffer's queue is bounded:
// a producer that finds it full waits until the worker has taken an item, or
// until the filter stops or flushes; nothing is dropped. The worker's waits
// are bounded (600 ms) so that a flag change is seen without a signal.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "corekit/persist/Handle.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/pospass.h"
#include "platform/dshow/base/source.h"

namespace mediafilters {
namespace {

constexpr auto kWorkerWait = std::chrono::milliseconds(600);

class CBoundaryFilter;

// The output: a source stream whose worker delivers what the input handed over.
class CBoundaryStream : public CSourceStream {
 public:
  CBoundaryStream(const char* name, HRESULT* result, CBoundaryFilter* filter);
  // The pass-through is created on demand, so a pin that was never asked for seeking has nothing
  // to release.
  ~CBoundaryStream() override {
    if (m_seeking) m_seeking->Release();
  }

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  // The input side (upstream thread).
  virtual HRESULT Take(IMediaSample* sample) = 0;
  // The flag is set without taking m_mutex, so the signal can fall between the worker's test and
  // its wait. The worker then notices the flag when its timed wait runs out, at most 600 ms later.
  void TakeEndOfStream() {
    m_endOfStream = true;
    m_wake.notify_all();
  }
  // Drops what waits for delivery (a flush or a stop) and wakes both sides.
  virtual void Drop() = 0;
  // The filter leaves the stopped state / stops.
  void Start() { m_running = true; }
  // The flag must fall before Drop signals: a woken producer or worker tests Running() again, and
  // one that still read true would go back to waiting. The producer's wait in the Double Buffer
  // has no timeout, so it depends on this order.
  void Halt() {
    m_running = false;
    Drop();
  }
  bool Running() const { return m_running.load(); }

 protected:
  // The worker's first step of every run.
  void BeginRun() {
    // Clears an end of stream left from the run before, which would otherwise end the new run as
    // soon as nothing is queued.
    OnThreadStartPlay();
    m_endOfStream = false;
    m_running = true;
  }
  // The command pending at the top of the worker loop: true to go on.
  bool Answer(DWORD command) {
    // The thread that sent the command is blocked until Reply. Run and pause need no action here
    // because the worker is already delivering, so they are just acknowledged.
    if (command == CMD_RUN || command == CMD_PAUSE) {
      Reply(S_OK);
      return true;
    }
    if (command == CMD_STOP) return false;  // answered by the thread's loop
    Reply(static_cast<DWORD>(E_UNEXPECTED));
    return true;
  }

  CBoundaryFilter* m_boundary;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_endOfStream{false};
  std::mutex m_mutex;
  std::condition_variable m_wake;

 private:
  IUnknown* m_seeking = nullptr;
};

// The input: types and allocators follow the output side.
class CBoundaryInputPin final : public CBaseInputPin {
 public:
  CBoundaryInputPin(CBoundaryFilter* filter, CCritSec* lock, HRESULT* result);

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

 private:
  CBoundaryFilter* m_boundary;
};

// Joins the two pins and gives each a way to the other through Input() and Output(). Pin 0 is the
// input, made when first asked for; pin 1 is the output, made by the derived filter's constructor.
// Starting and stopping are passed to the output stream before the base class acts on them.
class CBoundaryFilter : public CSource {
 public:
  CBoundaryFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
      : CSource(name, outer, clsid, result) {}
  // Only the input is deleted here; the output belongs to CSource, and deleting it as well would
  // free it twice.
  ~CBoundaryFilter() override { delete m_input; }

  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override {
    if (n == 0) {
      if (!m_input) {
        HRESULT hr = S_OK;
        m_input = new (std::nothrow) CBoundaryInputPin(this, &m_cStateLock, &hr);
        // A pin whose constructor reported a failure is discarded, so this call returns null and
        // the next one tries again.
        if (m_input && FAILED(hr)) {
          delete m_input;
          m_input = nullptr;
        }
      }
      return m_input;
    }
    return n == 1 ? m_output : nullptr;
  }
  // The id "1" is answered here with the output pin, and the reference added belongs to the
  // caller. Other ids go to CSource.
  HRESULT FindPin(LPCWSTR id, IPin** pin) override {
    if (id && pin && std::u16string(id) == u"1" && m_output) {
      *pin = m_output;
      m_output->AddRef();
      return S_OK;
    }
    return CSource::FindPin(id, pin);
  }

  HRESULT Pause() override {
    {
      CAutoLock lock(&m_cStateLock);
      // Start comes before the base class's Pause, which sets the worker going and lets samples
      // in: the Double Buffer's Take turns samples away while Running() is false. Pausing from the
      // running state needs no new start.
      if (IsStopped() && m_output) m_output->Start();
    }
    return CSource::Pause();
  }
  HRESULT Stop() override {
    {
      CAutoLock lock(&m_cStateLock);
      // Halt comes before the base class's Stop, which waits for the worker to finish. It frees a
      // worker waiting for samples and a producer waiting for room in the queue.
      if (m_output) m_output->Halt();
    }
    return CSource::Stop();
  }

  CBoundaryInputPin* Input() { return static_cast<CBoundaryInputPin*>(GetPin(0)); }
  CBoundaryStream* Output() { return m_output; }

 protected:
  CBoundaryStream* m_output = nullptr;  // owned by CSource as its one stream
  CBoundaryInputPin* m_input = nullptr;
};

// --- output pin ---

CBoundaryStream::CBoundaryStream(const char* name, HRESULT* result, CBoundaryFilter* filter)
    : CSourceStream(name, result, filter, u"Output"), m_boundary(filter) {}

// Seeking and position requests go upstream through a pass-through object bound to the input pin.
// It is created on the first such request, under the pin lock so that two callers cannot both
// create it, and kept for the pin's lifetime.
HRESULT CBoundaryStream::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
    CAutoLock lock(m_pLock);
    if (!m_seeking) {
      HRESULT hr = CreatePosPassThru(GetOwner(), FALSE, m_boundary->Input(), &m_seeking);
      if (FAILED(hr)) return hr;
    }
    return m_seeking->QueryInterface(iid, object);
  }
  return CSourceStream::NonDelegatingQueryInterface(iid, object);
}

// The boundary converts nothing, so the output can offer only what the upstream peer accepts.
// Without an input connection each type passes; any answer other than S_OK, errors included,
// becomes S_FALSE.
HRESULT CBoundaryStream::CheckMediaType(const CMediaType* type) {
  CBoundaryInputPin* in = m_boundary->Input();
  if (!in || !in->IsConnected()) return S_OK;
  return in->GetConnected()->QueryAccept(type) == S_OK ? S_OK : S_FALSE;
}

// The i-th type the peer of `pin` enumerates; VFW_E_NOT_CONNECTED without a peer.
HRESULT PeerType(CBasePin* pin, int position, CMediaType* type) {
  if (!pin || !pin->IsConnected()) return VFW_E_NOT_CONNECTED;
  if (position < 0) return E_INVALIDARG;
  com::Ptr<IEnumMediaTypes> types;
  if (FAILED(pin->GetConnected()->EnumMediaTypes(types.Receive())) || !types) return VFW_S_NO_MORE_ITEMS;
  // Position 2 skips two types and fetches the third; position 0 skips nothing, so Skip is not
  // called.
  if (position > 0 && types->Skip(static_cast<ULONG>(position)) != S_OK) return VFW_S_NO_MORE_ITEMS;
  AM_MEDIA_TYPE* next = nullptr;
  if (types->Next(1, &next, nullptr) != S_OK || !next) return VFW_S_NO_MORE_ITEMS;
  HRESULT hr = type->Set(*next);
  // The enumerator hands over ownership of the type, so it is freed whether or not Set succeeded.
  DeleteMediaType(next);
  return hr;
}

HRESULT CBoundaryStream::GetMediaType(int position, CMediaType* type) {
  return PeerType(m_boundary->Input(), position, type);
}

// Once the output has agreed on a type, a connected input is reconnected with that same type, so
// that both sides of the boundary carry one format.
HRESULT CBoundaryStream::CompleteConnect(IPin* receiver) {
  HRESULT hr = CSourceStream::CompleteConnect(receiver);
  if (FAILED(hr)) return hr;
  CBoundaryInputPin* in = m_boundary->Input();
  if (in && in->IsConnected()) return m_boundary->ReconnectPin(in, &m_mt);
  return S_OK;
}

HRESULT CBoundaryStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES upstream{1, 1, 1, 0};
  CBoundaryInputPin* in = m_boundary->Input();
  // Without an upstream allocator the defaults of one buffer of one byte stay. With 4 buffers of
  // 1000 bytes upstream, the request becomes 4 buffers of 2000 bytes.
  if (in && in->IsConnected() && in->PeekAllocator()) in->PeekAllocator()->GetProperties(&upstream);
  // Twice the input's buffers, so that a queued sample always fits.
  ALLOCATOR_PROPERTIES want{std::max<LONG>(1, upstream.cBuffers), std::max<LONG>(1, 2 * upstream.cbBuffer),
                            std::max<LONG>(1, upstream.cbAlign), request->cbPrefix};
  return dshow::base::RequestBuffers(allocator, want);
}

// --- input pin ---

CBoundaryInputPin::CBoundaryInputPin(CBoundaryFilter* filter, CCritSec* lock, HRESULT* result)
    : CBaseInputPin("Boundary input", filter, lock, result, u"Input"), m_boundary(filter) {}

// The mirror of the output's check: the downstream peer decides once it is connected, and before
// that each type is accepted.
HRESULT CBoundaryInputPin::CheckMediaType(const CMediaType* type) {
  CBoundaryStream* out = m_boundary->Output();
  if (!out->IsConnected()) return S_OK;
  return out->GetConnected()->QueryAccept(type) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBoundaryInputPin::GetMediaType(int position, CMediaType* type) {
  return PeerType(m_boundary->Output(), position, type);
}

HRESULT CBoundaryInputPin::CompleteConnect(IPin* receiver) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receiver);
  if (FAILED(hr)) return hr;
  CBoundaryStream* out = m_boundary->Output();
  // The comparison ends the exchange between the pins. When the output has just reconnected this
  // input with its own type, the two are equal and no further reconnection is asked for.
  if (out->IsConnected() && out->CurrentMediaType() != m_mt) return m_boundary->ReconnectPin(out, &m_mt);
  return S_OK;
}

// With the output connected, upstream is offered the downstream pin's allocator, and the output is
// set to use it too. If downstream cannot provide one, its error is returned and no allocator of
// this pin's own takes its place.
HRESULT CBoundaryInputPin::GetAllocator(IMemAllocator** allocator) {
  CheckPointer(Log(), allocator, E_POINTER);
  CAutoLock lock(m_pLock);
  CBoundaryStream* out = m_boundary->Output();
  if (out->IsConnected()) {
    HRESULT hr = out->ConnectedIMemInputPin()->GetAllocator(allocator);
    if (SUCCEEDED(hr)) out->SetAllocator(*allocator);
    return hr;
  }
  return CBaseInputPin::GetAllocator(allocator);
}

HRESULT CBoundaryInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  CheckPointer(Log(), allocator, E_POINTER);
  CAutoLock lock(m_pLock);
  CBoundaryStream* out = m_boundary->Output();
  HRESULT hr = S_OK;
  if (out->IsConnected()) {
    // Downstream is asked first: if it refuses the allocator, neither the output nor this pin
    // takes it on.
    hr = out->ConnectedIMemInputPin()->NotifyAllocator(allocator, readOnly);
    if (SUCCEEDED(hr)) {
      out->SetAllocator(allocator);
      hr = CBaseInputPin::NotifyAllocator(allocator, readOnly);
    }
  } else {
    hr = CBaseInputPin::NotifyAllocator(allocator, readOnly);
  }
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES now{}, granted{};
  // Raises the pool to at least 4 buffers: 1 becomes 4, while 6 stays 6. The result of
  // SetProperties is not checked, so an allocator that refuses keeps its count and the connection
  // still goes on.
  if (SUCCEEDED(allocator->GetProperties(&now)) && now.cBuffers < 4) {
    now.cBuffers = 4;
    allocator->SetProperties(&now, &granted);
  }
  return hr;
}

HRESULT CBoundaryInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) {
  CheckPointer(Log(), properties, E_POINTER);
  CAutoLock lock(m_pLock);
  CBoundaryStream* out = m_boundary->Output();
  if (!out->IsConnected()) return E_NOTIMPL;
  HRESULT hr = out->ConnectedIMemInputPin()->GetAllocatorRequirements(properties);
  // One buffer more than downstream asks for: a requirement of 3 is passed upstream as 4.
  if (SUCCEEDED(hr)) ++properties->cBuffers;
  return hr;
}

HRESULT CBoundaryInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Any result but S_OK, such as the refusal of a sample during a flush, goes back upstream before
  // the sample reaches the stream.
  if (hr != S_OK) return hr;
  return m_boundary->Output()->Take(sample);
}

// The end is only marked here. The worker passes it on after the samples still waiting, which a
// direct delivery from this thread would overtake.
HRESULT CBoundaryInputPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_boundary->Output()->TakeEndOfStream();
  return S_OK;
}

HRESULT CBoundaryInputPin::BeginFlush() {
  // The base call comes first because it marks the pin as flushing. A producer that Drop wakes
  // sees that mark and gives up its sample instead of queuing it behind the flush.
  HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  m_boundary->Output()->Drop();
  return m_boundary->Output()->DeliverBeginFlush();
}

// The reverse order of BeginFlush: downstream leaves the flush before this pin accepts samples
// again.
HRESULT CBoundaryInputPin::EndFlush() {
  m_boundary->Output()->DeliverEndFlush();
  return CBaseInputPin::EndFlush();
}

// --- Double Buffer ---

// Stream times in seconds, back to reference time.
REFERENCE_TIME Time(double seconds) { return SecondsToTime(seconds); }

class CDoubleBufferStream final : public CBoundaryStream {
 public:
  // A producer waits while this many items are queued.
  static constexpr size_t kQueueLimit = 31;

  CDoubleBufferStream(HRESULT* result, CBoundaryFilter* filter)
      : CBoundaryStream("Double Buffer output", result, filter) {}

  // Copies the sample into an item and queues it, so the upstream buffer is free again when the
  // call returns. The copy is made without the lock, which is held only to take a used item and to
  // queue the filled one.
  HRESULT Take(IMediaSample* sample) override {
    std::unique_ptr<CTimedData> item;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_free.empty()) {
        item = std::move(m_free.back());
        m_free.pop_back();
      }
    }
    if (!item) item.reset(new (std::nothrow) CTimedData);
    if (!item) return E_OUTOFMEMORY;
    item->Clear();
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const LONG length = sample->GetActualDataLength();
    if (length > 0) item->Append(data, static_cast<ULONG>(length));
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    // The media times start out as the stream times, so a sample on which GetMediaTime sets
    // nothing is queued with its stream times in both places.
    LONGLONG mediaStart = start, mediaStop = stop;
    sample->GetMediaTime(&mediaStart, &mediaStop);
    item->SetStart(TimeToSeconds(start));
    item->SetEnd(TimeToSeconds(stop));
    item->SetMediaStart(TimeToSeconds(mediaStart));
    item->SetMediaEnd(TimeToSeconds(mediaStop));

    std::unique_lock<std::mutex> lock(m_mutex);
    // Bounded: a full queue holds the producer until the worker takes an
    // item (or the stream stops or flushes); nothing is dropped.
    auto halted = [&] { return !Running() || m_boundary->Input()->IsFlushing(); };
    m_space.wait(lock, [&] { return m_queue.size() < kQueueLimit || halted(); });
    // The wait also ends on a stop or a flush, so the reason is tested again. The item is kept for
    // reuse and S_FALSE tells upstream to stop sending.
    if (halted()) {
      m_free.push_back(std::move(item));
      return S_FALSE;
    }
    m_queue.push_back(std::move(item));
    lock.unlock();
    m_wake.notify_one();
    return S_OK;
  }

  // The queued items are destroyed, not moved to the free list. Taking the lock makes sure that a
  // producer which has just found the queue full is already waiting when the signal comes.
  void Drop() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_space.notify_all();
    m_wake.notify_all();
  }

  // Moves the oldest item into the delivery buffer. S_OK means filled, S_FALSE that nothing is
  // queued, kStopped that the stream was halted, and a failure that the item does not fit. The
  // queue is looked at before the end of stream mark, so the samples queued ahead of the end still
  // go out.
  HRESULT FillBuffer(IMediaSample* sample) override {
    std::unique_ptr<CTimedData> item;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      while (m_queue.empty() && Running() && !m_endOfStream) m_wake.wait_for(lock, kWorkerWait);
      if (m_queue.empty() || !Running()) return Running() ? S_FALSE : kStopped;
      item = std::move(m_queue.front());
      m_queue.pop_front();
    }
    m_space.notify_one();
    const ULONG size = item->GetSize();
    HRESULT hr = S_OK;
    BYTE* data = nullptr;
    if (static_cast<LONG>(size) > sample->GetSize() || FAILED(sample->GetPointer(&data))) {
      hr = E_FAIL;  // never written past the buffer
    } else {
      if (size) std::memcpy(data, item->GetBuffer(), size);
      sample->SetActualDataLength(static_cast<LONG>(size));
      REFERENCE_TIME start = Time(item->GetStart()), stop = Time(item->GetEnd());
      LONGLONG mediaStart = Time(item->GetMediaStart()), mediaStop = Time(item->GetMediaEnd());
      sample->SetTime(&start, &stop);
      sample->SetMediaTime(&mediaStart, &mediaStop);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The item returns to the free list after a failure too.
    m_free.push_back(std::move(item));
    return hr;
  }

  HRESULT DoBufferProcessingLoop() override {
    BeginRun();
    DWORD command = 0;
    do {
      while (!CheckRequest(&command)) {
        IMediaSample* sample = nullptr;
        if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || !sample) {
          // The short sleep keeps the worker from spinning while no buffer can be had, and the
          // loop still looks for commands in between.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        HRESULT hr = FillBuffer(sample);
        if (hr == S_OK) {
          hr = Deliver(sample);
          sample->Release();
          // Downstream wants no more samples: the run ends without an end of stream and without an
          // error event.
          if (hr != S_OK) return S_OK;
        } else if (hr == S_FALSE) {
          sample->Release();
          if (m_endOfStream) {
            DeliverEndOfStream();
            return S_OK;
          }
        } else if (hr == kStopped) {
          // The filter is stopping: the stream ends without a report.
          sample->Release();
          return S_OK;
        } else {
          sample->Release();
          // An item that could not be copied ends the stream: downstream gets its end first, then
          // the graph is told to abort.
          DeliverEndOfStream();
          m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
          return hr;
        }
      }
    } while (Answer(command));
    return S_FALSE;
  }

  size_t Queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
  }

 private:
  static constexpr HRESULT kStopped = static_cast<HRESULT>(0x00040001L);  // a private success code
  std::deque<std::unique_ptr<CTimedData>> m_queue;
  // Used items waiting for another sample, guarded by m_mutex like the queue.
  std::vector<std::unique_ptr<CTimedData>> m_free;
  // Wakes the producer when the queue has room; m_wake serves the worker. Both are used with
  // m_mutex.
  std::condition_variable m_space;
};

class CDoubleBuffer final : public CBoundaryFilter {
 public:
  CDoubleBuffer(IUnknown* outer, HRESULT* result)
      : CBoundaryFilter("Double Buffer", outer, CLSID_DoubleBuffer, result) {
    m_output = new (std::nothrow) CDoubleBufferStream(result, this);
    if (!m_output && result) *result = E_OUTOFMEMORY;
  }
};

// --- Sample Dropper ---

class CSampleDropperStream final : public CBoundaryStream {
 public:
  CSampleDropperStream(HRESULT* result, CBoundaryFilter* filter)
      : CBoundaryStream("Sample Dropper output", result, filter) {}
  ~CSampleDropperStream() override { Drop(); }

  // Replaces the held sample. If B and then C arrive while the worker is delivering A, B is
  // released and C goes out next. The added reference keeps the sample alive after the caller
  // returns, and the old one is released outside the lock because that may run the allocator's
  // code.
  HRESULT Take(IMediaSample* sample) override {
    IMediaSample* dropped = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      dropped = m_held;
      sample->AddRef();
      m_held = sample;
    }
    if (dropped) dropped->Release();
    m_wake.notify_one();
    return S_OK;
  }

  void Drop() override {
    IMediaSample* dropped = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      dropped = m_held;
      m_held = nullptr;
    }
    if (dropped) dropped->Release();
    m_wake.notify_all();
  }

  // The samples delivered are the upstream's own; nothing is filled.
  HRESULT FillBuffer(IMediaSample*) override { return E_UNEXPECTED; }

  HRESULT DoBufferProcessingLoop() override {
    BeginRun();
    DWORD command = 0;
    for (;;) {
      if (CheckRequest(&command)) {
        if (!Answer(command)) return S_FALSE;
        continue;
      }
      IMediaSample* sample = nullptr;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A single wait is enough here: waking without a sample just takes the loop round again,
        // past the check for commands.
        if (!m_held && Running() && !m_endOfStream) m_wake.wait_for(lock, kWorkerWait);
        // The reference passes from m_held to the worker, which releases it after delivery.
        // Delivery runs without the lock, so the producer can put a newer sample in place
        // meanwhile.
        sample = m_held;
        m_held = nullptr;
      }
      if (!sample) {
        if (!Running()) return S_OK;  // stopping: no report
        // Reached only with no sample in hand, so the last one held is delivered before the end of
        // stream.
        if (m_endOfStream) {
          DeliverEndOfStream();
          return S_OK;
        }
        continue;
      }
      HRESULT hr = Deliver(sample);
      sample->Release();
      if (hr != S_OK) return S_OK;
    }
  }

 private:
  IMediaSample* m_held = nullptr;
};

class CSampleDropper final : public CBoundaryFilter {
 public:
  CSampleDropper(IUnknown* outer, HRESULT* result)
      : CBoundaryFilter("Sample Dropper", outer, CLSID_SampleDropper, result) {
    m_output = new (std::nothrow) CSampleDropperStream(result, this);
    if (!m_output && result) *result = E_OUTOFMEMORY;
  }
};

}  // namespace

CUnknown* CreateDoubleBuffer(IUnknown* outer, HRESULT* result) { return CreateFilter<CDoubleBuffer>(outer, result); }
CUnknown* CreateSampleDropper(IUnknown* outer, HRESULT* result) { return CreateFilter<CSampleDropper>(outer, result); }

}  // namespace mediafilters
