// The filter and pin bases: CBaseFilter, CBasePin, CBaseInputPin,
// CBaseOutputPin, CRenderedInputPin and the pin and media-type enumerators.
//
// Ownership. A filter owns its pins (it creates and deletes them); a pin's
// AddRef and Release go to its filter, so a reference on a pin keeps the whole
// filter alive. A connected pin holds one reference on its peer. A filter holds
// no reference on its graph; the graph holds one on each filter.
//
// Threads and locks. State changes (Stop, Pause, Run), connection and
// disconnection come from the graph's owner thread and run under the filter
// lock that the subclass hands to the base (m_pLock, shared with its pins).
// Samples, end of stream and NewSegment arrive on the upstream filter's
// streaming thread; they do not take the filter lock for longer than a check,
// so that Stop, which holds it, can decommit allocators and so wake a
// streaming thread that waits for a buffer. BeginFlush/EndFlush come from the
// graph's thread while samples may still flow.
//
// Connection. An output pin's Connect(receiver, type) tries a complete type
// directly; with a partial type (GUID_NULL fields) or none it walks the
// receiving pin's media types first, then its own (m_bTryMyTypesFirst turns
// the order round), and tries each that matches the partial type:
// CheckConnect, CheckMediaType, SetMediaType, the receiver's
// ReceiveConnection, then CompleteConnect. Any failure undoes the attempt
// (BreakConnect on both sides). The output pin then agrees on an allocator
// (DecideAllocator): the input pin's own, else one of ours, sized by
// DecideBufferSize, which must check what was granted.
//
// Samples. Receive on an input pin does not keep the sample after returning
// unless it adds a reference; a failed Receive leaves the caller's reference
// with the caller. CheckStreaming refuses samples while stopped
// (VFW_E_WRONG_STATE), while flushing (S_FALSE) and after a runtime error.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/dshow/base/log.h"
#include "platform/dshow/base/mtype.h"
#include "platform/dshow/base/sync.h"
#include "platform/dshow/base/unknown.h"
#include "platform/dshow/interfaces.h"

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter {
 public:
  CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* result = nullptr);
  ~CBaseFilter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IPersist
  HRESULT GetClassID(CLSID* clsid) override;
  // IMediaFilter
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;
  // IBaseFilter
  HRESULT EnumPins(IEnumPins** pins) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  HRESULT QueryVendorInfo(LPWSTR* info) override;

  // The pins, numbered from 0; null past the last.
  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int n) = 0;
  // Changes whenever pins come or go (enumerators compare it).
  LONG GetPinVersion() const { return m_PinVersion.load(); }
  void IncrementPinVersion() { ++m_PinVersion; }

  FILTER_STATE State() const { return m_State.load(); }
  bool IsActive() const { return m_State.load() != State_Stopped; }
  bool IsStopped() const { return m_State.load() == State_Stopped; }
  // The stream time now (clock time minus the start): VFW_E_NO_CLOCK without a clock.
  HRESULT StreamTime(REFERENCE_TIME* time);

  // Reports an event to the graph's event sink. EC_COMPLETE without a second
  // parameter gets this filter as it. E_NOTIMPL outside a graph.
  HRESULT NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  // Asks the graph to connect `pin` again with its peer (with `type` if given).
  HRESULT ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* type);
  IFilterGraph* GetFilterGraph() const { return m_pGraph; }
  const std::u16string& FilterName() const { return m_Name; }
  CCritSec* FilterLock() const { return m_pLock; }
  dshow::base::LogCategory& Log() { return m_log; }

 protected:
  std::atomic<FILTER_STATE> m_State{State_Stopped};
  IReferenceClock* m_pClock = nullptr;
  REFERENCE_TIME m_tStart = 0;
  CLSID m_clsid;
  CCritSec* m_pLock;
  std::u16string m_Name;
  IFilterGraph* m_pGraph = nullptr;
  std::atomic<IMediaEventSink*> m_pSink{nullptr};
  std::atomic<LONG> m_PinVersion{1};
  dshow::base::LogCategory m_log;
};

class CBasePin : public CUnknown, public IPin, public IQualityControl {
 public:
  CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName,
           PIN_DIRECTION direction);
  ~CBasePin() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  // References on a pin are references on its filter.
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  // IPin
  HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
  HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* direction) override;
  HRESULT QueryId(LPWSTR* id) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
  HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
  HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override;
  HRESULT EndOfStream() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  // IQualityControl
  HRESULT Notify(IBaseFilter* self, Quality quality) override;
  HRESULT SetSink(IQualityControl* sink) override;

  // What a subclass decides.
  // S_OK when the pin can take the type (S_FALSE and errors refuse it).
  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  virtual HRESULT SetMediaType(const CMediaType* type);
  // The pin's preferred types by position: S_OK, VFW_S_NO_MORE_ITEMS past the last.
  virtual HRESULT GetMediaType(int position, CMediaType* type);
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin* receiver);
  // State changes of the filter, for connected pins.
  virtual HRESULT Active();
  virtual HRESULT Inactive();
  virtual HRESULT Run(REFERENCE_TIME start);

  // The connection steps, for subclasses that change them.
  virtual HRESULT AgreeMediaType(IPin* receiver, const CMediaType* type);
  virtual HRESULT AttemptConnection(IPin* receiver, const CMediaType* type);
  virtual HRESULT TryMediaTypes(IPin* receiver, const CMediaType* type, IEnumMediaTypes* types);
  HRESULT DisconnectInternal();

  LONG GetMediaTypeVersion() const { return m_TypeVersion.load(); }
  void IncrementTypeVersion() { ++m_TypeVersion; }
  bool IsConnected() const { return m_Connected != nullptr; }
  // The peer, without an added reference.
  IPin* GetConnected() const { return m_Connected; }
  PIN_DIRECTION GetDirection() const { return m_dir; }
  const CMediaType& CurrentMediaType() const { return m_mt; }
  const std::u16string& Name() const { return m_Name; }
  bool IsStopped() const { return m_pFilter->IsStopped(); }
  CBaseFilter* Filter() const { return m_pFilter; }
  REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
  REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
  double CurrentRate() const { return m_dRate; }
  bool CanReconnectWhenActive() const { return m_bCanReconnectWhenActive; }
  void SetReconnectWhenActive(bool can) { m_bCanReconnectWhenActive = can; }

 protected:
  dshow::base::LogCategory& Log() { return m_pFilter->Log(); }

  std::u16string m_Name;
  IPin* m_Connected = nullptr;
  const PIN_DIRECTION m_dir;
  CCritSec* m_pLock;
  std::atomic<bool> m_bRunTimeError{false};
  bool m_bCanReconnectWhenActive = false;
  bool m_bTryMyTypesFirst = false;
  CBaseFilter* m_pFilter;
  IQualityControl* m_pQSink = nullptr;
  std::atomic<LONG> m_TypeVersion{1};
  CMediaType m_mt;
  REFERENCE_TIME m_tStart = 0;
  REFERENCE_TIME m_tStop = 0x7FFFFFFFFFFFFFFFLL;
  double m_dRate = 1.0;
};

class CEnumPins final : public IEnumPins, public CBaseObject {
 public:
  explicit CEnumPins(CBaseFilter* filter, const CEnumPins* from = nullptr);
  ~CEnumPins() override;
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumPins** copy) override;

 private:
  std::atomic<LONG> m_cRef{1};
  CBaseFilter* m_pFilter;
  int m_Position = 0;
  LONG m_Version;
};

class CEnumMediaTypes final : public IEnumMediaTypes, public CBaseObject {
 public:
  explicit CEnumMediaTypes(CBasePin* pin, const CEnumMediaTypes* from = nullptr);
  ~CEnumMediaTypes() override;
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumMediaTypes** copy) override;

 private:
  std::atomic<LONG> m_cRef{1};
  CBasePin* m_pPin;
  int m_Position = 0;
  LONG m_Version;
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName);
  ~CBaseInputPin() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IMemInputPin
  // Our own allocator unless the upstream pin told us another (NotifyAllocator).
  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
  // Checks the state and a changed media type; subclasses call it first.
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
  HRESULT ReceiveCanBlock() override;

  // IPin
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  HRESULT CheckStreaming();
  bool IsFlushing() const { return m_bFlushing.load(); }
  bool IsReadOnly() const { return m_bReadOnly; }
  // The allocator in use, without an added reference.
  IMemAllocator* PeekAllocator() const { return m_pAllocator; }

 protected:
  IMemAllocator* m_pAllocator = nullptr;
  bool m_bReadOnly = false;
  std::atomic<bool> m_bFlushing{false};
};

// An input pin that ends a stream: its first end of stream after the filter
// became active sends EC_COMPLETE to the graph at once when the filter runs,
// else at the next Run; later ones are ignored until the next start or flush.
class CRenderedInputPin : public CBaseInputPin {
 public:
  CRenderedInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName);

  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  HRESULT Active() override;
  HRESULT Run(REFERENCE_TIME start) override;
  bool AtEndOfStream();

 protected:
  void DoCompleteHandling();

 private:
  std::mutex m_eosMutex;
  bool m_bAtEndOfStream = false;
  bool m_bCompleteNotified = false;
};

class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName);
  ~CBaseOutputPin() override;

  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  // An output pin takes no stream calls.
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

  // The input's allocator when it sizes as we ask, else one of ours.
  virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
  virtual HRESULT InitAllocator(IMemAllocator** allocator);
  // Sizes the allocator; `request` holds the input's requirements. Must check
  // what SetProperties granted (RequestBuffers does).
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;

  virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
  virtual HRESULT Deliver(IMediaSample* sample);
  virtual HRESULT DeliverEndOfStream();
  virtual HRESULT DeliverBeginFlush();
  virtual HRESULT DeliverEndFlush();
  virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  IMemAllocator* PeekAllocator() const { return m_pAllocator; }
  // Takes another allocator (adds a reference; the old one is released).
  void SetAllocator(IMemAllocator* allocator);
  IMemInputPin* ConnectedIMemInputPin() const { return m_pInputPin; }

 protected:
  IMemAllocator* m_pAllocator = nullptr;
  IMemInputPin* m_pInputPin = nullptr;
};

namespace dshow::base {
// Releases what `p` holds, if anything, and clears it.
template <class T>
void ReleaseAndClear(T*& p) {
  if (T* held = p) {
    p = nullptr;
    held->Release();
  }
}
// Holds `next` (an added reference) in place of what `slot` held.
template <class T>
void Replace(T*& slot, T* next) {
  if (next) next->AddRef();
  ReleaseAndClear(slot);
  slot = next;
}
// Decommits the allocator `p` holds (so its buffers go once all are back) and lets it go.
inline void DecommitAndClear(IMemAllocator*& p) {
  if (p) p->Decommit();
  ReleaseAndClear(p);
}
// SetProperties with `request`, then checks the grant: fewer buffers, smaller
// buffers, a smaller alignment or another prefix than asked give E_FAIL.
HRESULT RequestBuffers(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES& request,
                       ALLOCATOR_PROPERTIES* granted = nullptr);
// A new counted copy of a wide text (CoTaskMemAlloc); null when out of memory.
LPWSTR CopyWideText(const std::u16string& text);
// The name a file sink takes in SetFileName: the wide text and its UTF-8
// path; E_POINTER for none, E_INVALIDARG for an empty one (nothing changed).
HRESULT TakeFileName(LPCWSTR file, std::u16string* name, std::string* path);
}  // namespace dshow::base
