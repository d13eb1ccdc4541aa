// The interfaces of the filter-graph runtime: filters, pins, allocators and
// samples, the graph and its control, seeking, events, clocks, file sinks and
// sources, the async reader, streams, property pages and the device
// enumerator. Declarations only; the base classes (dshow/base) and the graph
// manager implement them.
//
// Contracts that every implementation keeps:
// - Out-pointers receive an added reference, or null on failure.
// - A sample is owned by whoever holds a reference; Receive on an input pin runs
//   on the upstream filter's streaming thread and must not keep the sample
//   after returning unless it adds a reference. A failed Receive still leaves
//   the caller's reference with the caller.
// - State changes (Stop, Pause, Run) reach a filter from the graph's owner
//   thread; streaming threads only deliver samples, end of stream and flushes.
// - Enumerators are not thread-safe; they answer VFW_E_ENUM_OUT_OF_SYNC when
//   the collection changed since they were made.
#pragma once

#include "platform/com/automation.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/mediatype.h"

// Status and error codes of the runtime.
#define VFW_S_NO_MORE_ITEMS static_cast<HRESULT>(0x00040103)
#define VFW_S_STATE_INTERMEDIATE static_cast<HRESULT>(0x00040237)
#define VFW_S_CANT_CUE static_cast<HRESULT>(0x00040268)
#define VFW_S_PARTIAL_RENDER static_cast<HRESULT>(0x00040242)
#define VFW_E_INVALIDMEDIATYPE static_cast<HRESULT>(0x80040200)
#define VFW_E_INVALIDSUBTYPE static_cast<HRESULT>(0x80040201)
#define VFW_E_NEED_OWNER static_cast<HRESULT>(0x80040202)
#define VFW_E_ENUM_OUT_OF_SYNC static_cast<HRESULT>(0x80040203)
#define VFW_E_ALREADY_CONNECTED static_cast<HRESULT>(0x80040204)
#define VFW_E_FILTER_ACTIVE static_cast<HRESULT>(0x80040205)
#define VFW_E_NO_TYPES static_cast<HRESULT>(0x80040206)
#define VFW_E_NO_ACCEPTABLE_TYPES static_cast<HRESULT>(0x80040207)
#define VFW_E_INVALID_DIRECTION static_cast<HRESULT>(0x80040208)
#define VFW_E_NOT_CONNECTED static_cast<HRESULT>(0x80040209)
#define VFW_E_NO_ALLOCATOR static_cast<HRESULT>(0x8004020A)
#define VFW_E_RUNTIME_ERROR static_cast<HRESULT>(0x8004020B)
#define VFW_E_BUFFER_NOTSET static_cast<HRESULT>(0x8004020C)
#define VFW_E_BUFFER_OVERFLOW static_cast<HRESULT>(0x8004020D)
#define VFW_E_BADALIGN static_cast<HRESULT>(0x8004020E)
#define VFW_E_ALREADY_COMMITTED static_cast<HRESULT>(0x8004020F)
#define VFW_E_BUFFERS_OUTSTANDING static_cast<HRESULT>(0x80040210)
#define VFW_E_NOT_COMMITTED static_cast<HRESULT>(0x80040211)
#define VFW_E_SIZENOTSET static_cast<HRESULT>(0x80040212)
#define VFW_E_NO_CLOCK static_cast<HRESULT>(0x80040213)
#define VFW_E_NO_SINK static_cast<HRESULT>(0x80040214)
#define VFW_E_NO_INTERFACE static_cast<HRESULT>(0x80040215)
#define VFW_E_NOT_FOUND static_cast<HRESULT>(0x80040216)
#define VFW_E_CANNOT_CONNECT static_cast<HRESULT>(0x80040217)
#define VFW_E_CANNOT_RENDER static_cast<HRESULT>(0x80040218)
#define VFW_E_CHANGING_FORMAT static_cast<HRESULT>(0x80040219)
#define VFW_E_NO_COLOR_KEY_SET static_cast<HRESULT>(0x8004021A)
#define VFW_E_NOT_OVERLAY_CONNECTION static_cast<HRESULT>(0x8004021B)
#define VFW_E_NOT_SAMPLE_CONNECTION static_cast<HRESULT>(0x8004021C)
#define VFW_E_PALETTE_SET static_cast<HRESULT>(0x8004021D)
#define VFW_E_COLOR_KEY_SET static_cast<HRESULT>(0x8004021E)
#define VFW_E_NO_COLOR_KEY_FOUND static_cast<HRESULT>(0x8004021F)
#define VFW_E_NO_PALETTE_AVAILABLE static_cast<HRESULT>(0x80040220)
#define VFW_E_NO_DISPLAY_PALETTE static_cast<HRESULT>(0x80040221)
#define VFW_E_TOO_MANY_COLORS static_cast<HRESULT>(0x80040222)
#define VFW_E_STATE_CHANGED static_cast<HRESULT>(0x80040223)
#define VFW_E_NOT_STOPPED static_cast<HRESULT>(0x80040224)
#define VFW_E_NOT_PAUSED static_cast<HRESULT>(0x80040225)
#define VFW_E_NOT_RUNNING static_cast<HRESULT>(0x80040226)
#define VFW_E_WRONG_STATE static_cast<HRESULT>(0x80040227)
#define VFW_E_START_TIME_AFTER_END static_cast<HRESULT>(0x80040228)
#define VFW_E_INVALID_RECT static_cast<HRESULT>(0x80040229)
#define VFW_E_TYPE_NOT_ACCEPTED static_cast<HRESULT>(0x8004022A)
#define VFW_E_SAMPLE_REJECTED static_cast<HRESULT>(0x8004022B)
#define VFW_E_SAMPLE_REJECTED_EOS static_cast<HRESULT>(0x8004022C)
#define VFW_E_DUPLICATE_NAME static_cast<HRESULT>(0x8004022D)
#define VFW_E_TIMEOUT static_cast<HRESULT>(0x8004022E)
#define VFW_E_INVALID_FILE_FORMAT static_cast<HRESULT>(0x8004022F)
#define VFW_E_ENUM_OUT_OF_RANGE static_cast<HRESULT>(0x80040230)
#define VFW_E_CIRCULAR_GRAPH static_cast<HRESULT>(0x80040231)
#define VFW_E_NOT_ALLOWED_TO_SAVE static_cast<HRESULT>(0x80040232)
#define VFW_E_TIME_ALREADY_PASSED static_cast<HRESULT>(0x80040233)
#define VFW_E_ALREADY_CANCELLED static_cast<HRESULT>(0x80040234)
#define VFW_E_CORRUPT_GRAPH_FILE static_cast<HRESULT>(0x80040235)
#define VFW_E_ADVISE_ALREADY_SET static_cast<HRESULT>(0x80040236)
#define VFW_E_NO_MODEX_AVAILABLE static_cast<HRESULT>(0x80040238)
#define VFW_E_NO_ADVISE_SET static_cast<HRESULT>(0x80040239)
#define VFW_E_NO_FULLSCREEN static_cast<HRESULT>(0x8004023A)
#define VFW_E_IN_FULLSCREEN_MODE static_cast<HRESULT>(0x8004023B)
#define VFW_E_UNKNOWN_FILE_TYPE static_cast<HRESULT>(0x80040240)
#define VFW_E_CANNOT_LOAD_SOURCE_FILTER static_cast<HRESULT>(0x80040241)
#define VFW_E_FILE_TOO_SHORT static_cast<HRESULT>(0x80040243)
#define VFW_E_INVALID_FILE_VERSION static_cast<HRESULT>(0x80040244)
#define VFW_E_INVALID_CLSID static_cast<HRESULT>(0x80040247)
#define VFW_E_INVALID_MEDIA_TYPE static_cast<HRESULT>(0x80040248)
#define VFW_E_SAMPLE_TIME_NOT_SET static_cast<HRESULT>(0x80040249)
#define VFW_E_MEDIA_TIME_NOT_SET static_cast<HRESULT>(0x80040251)
#define VFW_E_NO_TIME_FORMAT_SET static_cast<HRESULT>(0x80040252)
#define VFW_E_MONO_AUDIO_HW static_cast<HRESULT>(0x80040253)
#define VFW_E_NO_AUDIO_HARDWARE static_cast<HRESULT>(0x80040256)
#define VFW_E_RPZA static_cast<HRESULT>(0x80040259)
#define VFW_E_PROCESSOR_NOT_SUITABLE static_cast<HRESULT>(0x8004025B)
#define VFW_E_UNSUPPORTED_AUDIO static_cast<HRESULT>(0x8004025C)
#define VFW_E_UNSUPPORTED_VIDEO static_cast<HRESULT>(0x8004025D)
#define VFW_E_NOT_IN_GRAPH static_cast<HRESULT>(0x8004025F)
#define VFW_E_NO_TIME_FORMAT static_cast<HRESULT>(0x80040261)
#define VFW_E_READ_ONLY static_cast<HRESULT>(0x80040262)
#define VFW_E_BUFFER_UNDERFLOW static_cast<HRESULT>(0x80040264)
#define VFW_E_UNSUPPORTED_STREAM static_cast<HRESULT>(0x80040265)
#define VFW_E_NO_TRANSPORT static_cast<HRESULT>(0x80040266)
#define VFW_E_BAD_VIDEOCD static_cast<HRESULT>(0x80040269)
#define VFW_E_OUT_OF_VIDEO_MEMORY static_cast<HRESULT>(0x80040271)
#define VFW_E_VP_NEGOTIATION_FAILED static_cast<HRESULT>(0x80040272)
#define VFW_E_DDRAW_CAPS_NOT_SUITABLE static_cast<HRESULT>(0x80040273)
#define VFW_E_NO_VP_HARDWARE static_cast<HRESULT>(0x80040274)
#define VFW_E_NO_CAPTURE_HARDWARE static_cast<HRESULT>(0x80040275)
#define VFW_E_DVD_OPERATION_INHIBITED static_cast<HRESULT>(0x80040276)
#define VFW_E_TIME_EXPIRED static_cast<HRESULT>(0x8004027D)
#define VFW_E_CODECAPI_NO_CURRENT_VALUE static_cast<HRESULT>(0x80040314)

// Event codes (IMediaEventSink::Notify, IMediaEvent::GetEvent).
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03
#define EC_TIME 0x04
#define EC_REPAINT 0x05
#define EC_STREAM_ERROR_STOPPED 0x06
#define EC_STREAM_ERROR_STILLPLAYING 0x07
#define EC_ERROR_STILLPLAYING 0x08
#define EC_PALETTE_CHANGED 0x09
#define EC_VIDEO_SIZE_CHANGED 0x0A
#define EC_QUALITY_CHANGE 0x0B
#define EC_SHUTTING_DOWN 0x0C
#define EC_CLOCK_CHANGED 0x0D
#define EC_PAUSED 0x0E
#define EC_OPENING_FILE 0x10
#define EC_BUFFERING_DATA 0x11
#define EC_FULLSCREEN_LOST 0x12
#define EC_ACTIVATE 0x13
#define EC_NEED_RESTART 0x14
#define EC_WINDOW_DESTROYED 0x15
#define EC_DISPLAY_CHANGED 0x16
#define EC_STARVATION 0x17
#define EC_OLE_EVENT 0x18
#define EC_NOTIFY_WINDOW 0x19
#define EC_STREAM_CONTROL_STOPPED 0x1A
#define EC_STREAM_CONTROL_STARTED 0x1B
#define EC_END_OF_SEGMENT 0x1C
#define EC_SEGMENT_STARTED 0x1D
#define EC_LENGTH_CHANGED 0x1E
#define EC_DEVICE_LOST 0x1F
#define EC_STEP_COMPLETE 0x24
#define EC_USER 0x8000

typedef LONG_PTR OAEVENT;
typedef LONG_PTR OAHWND;
typedef double REFTIME;
typedef LONG OAFilterState;
typedef LONG OABool;
#define OATRUE (-1)
#define OAFALSE 0

inline constexpr IID IID_IPin = dshow::MakeGuid("56A86891-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IEnumPins = dshow::MakeGuid("56A86892-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IEnumFilters = dshow::MakeGuid("56A86893-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IEnumMediaTypes = dshow::MakeGuid("89C31040-846B-11CE-97D3-00AA0055595A");
inline constexpr IID IID_IBaseFilter = dshow::MakeGuid("56A86895-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaFilter = dshow::MakeGuid("56A86899-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IReferenceClock = dshow::MakeGuid("56A86897-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaSample = dshow::MakeGuid("56A8689A-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaSample2 = dshow::MakeGuid("36B73884-C2C8-11CF-8B46-00805F6CEF60");
inline constexpr IID IID_IMemAllocator = dshow::MakeGuid("56A8689C-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMemInputPin = dshow::MakeGuid("56A8689D-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IFilterGraph = dshow::MakeGuid("56A8689F-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IGraphBuilder = dshow::MakeGuid("56A868A9-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IFilterGraph2 = dshow::MakeGuid("36B73882-C2C8-11CF-8B46-00805F6CEF60");
inline constexpr IID IID_IMediaEventSink = dshow::MakeGuid("56A868A2-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IQualityControl = dshow::MakeGuid("56A868A5-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IFileSourceFilter = dshow::MakeGuid("56A868A6-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IFileSinkFilter = dshow::MakeGuid("A2104830-7C70-11CF-8BCE-00AA00A3F1A6");
inline constexpr IID IID_IAsyncReader = dshow::MakeGuid("56A868AA-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaControl = dshow::MakeGuid("56A868B1-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaPosition = dshow::MakeGuid("56A868B2-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IBasicAudio = dshow::MakeGuid("56A868B3-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IVideoWindow = dshow::MakeGuid("56A868B4-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IBasicVideo = dshow::MakeGuid("56A868B5-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaEvent = dshow::MakeGuid("56A868B6-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaEventEx = dshow::MakeGuid("56A868C0-0AD4-11CE-B03A-0020AF0BA770");
inline constexpr IID IID_IMediaSeeking = dshow::MakeGuid("36B73880-C2C8-11CF-8B46-00805F6CEF60");
inline constexpr IID IID_ISeekingPassThru = dshow::MakeGuid("36B73883-C2C8-11CF-8B46-00805F6CEF60");
inline constexpr IID IID_IStream = dshow::MakeGuid("0000000C-0000-0000-C000-000000000046");
inline constexpr IID IID_ISequentialStream = dshow::MakeGuid("0C733A30-2A1C-11CE-ADE5-00AA0044773D");
inline constexpr IID IID_ISpecifyPropertyPages = dshow::MakeGuid("B196B28B-BAB4-101A-B69C-00AA00341D07");
inline constexpr IID IID_ICreateDevEnum = dshow::MakeGuid("29840822-5B84-11D0-BD3B-00A0C911CE86");
inline constexpr IID IID_IFilterMapper2 = dshow::MakeGuid("B79BB0B0-33C1-11D1-ABE1-00A0C905F375");
inline constexpr IID IID_IAMStreamConfig = dshow::MakeGuid("C6E13340-30AC-11D0-A18C-00A0C9118956");
inline constexpr IID IID_IAMVideoCompression = dshow::MakeGuid("C6E13343-30AC-11D0-A18C-00A0C9118956");
inline constexpr IID IID_IDVEnc = dshow::MakeGuid("D18E17A0-AACB-11D0-AFB0-00AA00B67A42");
inline constexpr IID IID_IConfigInterleaving = dshow::MakeGuid("BEE3D220-157B-11D0-BD23-00A0C911CE86");
inline constexpr IID IID_IAMFilterMiscFlags = dshow::MakeGuid("2DD74950-A890-11D1-ABE8-00A0C905F375");

class IPin;
class IBaseFilter;
class IFilterGraph;
class IMemAllocator;
class IMediaSample;
class IReferenceClock;
class IEnumFilters;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

struct PIN_INFO {
  IBaseFilter* pFilter;  // with an added reference
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
  WCHAR achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;  // with an added reference, or null
};

struct ALLOCATOR_PROPERTIES {
  LONG cBuffers;
  LONG cbBuffer;
  LONG cbAlign;
  LONG cbPrefix;
};

class IEnumMediaTypes : public IUnknown {
 public:
  // Each type comes from CreateMediaType; the caller frees it with DeleteMediaType.
  virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMediaTypes** copy) = 0;
};

class IEnumPins : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** copy) = 0;
};

class IPin : public IUnknown {
 public:
  // Output pins: connect to `receiver`, with `type` (may be partial, GUID_NULL
  // fields matching anything) or any type the two agree on.
  virtual HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) = 0;
  // Input pins: accept a connection from `connector` with a complete type.
  virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT ConnectedTo(IPin** pin) = 0;
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
  // A new string from CoTaskMemAlloc.
  virtual HRESULT QueryId(LPWSTR* id) = 0;
  virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
  virtual HRESULT QueryInternalConnections(IPin** pins, ULONG* count) = 0;
  virtual HRESULT EndOfStream() = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

class IMediaFilter : public IPersist {
 public:
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  // `start`: the stream time 0 on the reference clock.
  virtual HRESULT Run(REFERENCE_TIME start) = 0;
  // S_OK, VFW_S_STATE_INTERMEDIATE while a change is under way, VFW_S_CANT_CUE
  // for a live source that cannot hand out data when paused.
  virtual HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) = 0;
  virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
  virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};

class IBaseFilter : public IMediaFilter {
 public:
  virtual HRESULT EnumPins(IEnumPins** pins) = 0;
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
  // The graph tells the filter it joined (graph, name) or left (null, null);
  // the filter holds no reference on the graph.
  virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
  virtual HRESULT QueryVendorInfo(LPWSTR* info) = 0;
};

class IEnumFilters : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** copy) = 0;
};

typedef DWORD_PTR HSEMAPHORE;
typedef DWORD_PTR HEVENT;

class IReferenceClock : public IUnknown {
 public:
  virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
  // Sets `event` (a win32 event HANDLE cast to HEVENT) once at base + offset.
  virtual HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD_PTR* cookie) = 0;
  virtual HRESULT AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HSEMAPHORE semaphore,
                                 DWORD_PTR* cookie) = 0;
  virtual HRESULT Unadvise(DWORD_PTR cookie) = 0;
};

// Sample properties of the sample flags.
#define AM_SAMPLE_SPLICEPOINT 0x01
#define AM_SAMPLE_PREROLL 0x02
#define AM_SAMPLE_DATADISCONTINUITY 0x04
#define AM_SAMPLE_TYPECHANGED 0x08
#define AM_SAMPLE_TIMEVALID 0x10
#define AM_SAMPLE_TIMEDISCONTINUITY 0x40
#define AM_SAMPLE_FLUSH_ON_PAUSE 0x80
#define AM_SAMPLE_STOPVALID 0x100
#define AM_SAMPLE_ENDOFSTREAM 0x200

class IMediaSample : public IUnknown {
 public:
  virtual HRESULT GetPointer(BYTE** buffer) = 0;
  virtual LONG GetSize() = 0;
  // S_OK both times set, VFW_S_NO_STOP_TIME only the start, VFW_E_SAMPLE_TIME_NOT_SET none.
  virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  // Null start clears both times; null stop sets only the start.
  virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  virtual HRESULT IsSyncPoint() = 0;
  virtual HRESULT SetSyncPoint(BOOL sync) = 0;
  virtual HRESULT IsPreroll() = 0;
  virtual HRESULT SetPreroll(BOOL preroll) = 0;
  virtual LONG GetActualDataLength() = 0;
  virtual HRESULT SetActualDataLength(LONG length) = 0;
  // S_FALSE and null when the type did not change; otherwise a type from
  // CreateMediaType that the caller deletes.
  virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
  virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT IsDiscontinuity() = 0;
  virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
  virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
  virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
};
#define VFW_S_NO_STOP_TIME static_cast<HRESULT>(0x00040270)

#define AM_GBF_PREVFRAMESKIPPED 1
#define AM_GBF_NOTASYNCPOINT 2
#define AM_GBF_NOWAIT 4

class IMemAllocator : public IUnknown {
 public:
  // Asks for `request`; `actual` gets what was granted (callers check it).
  virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
  virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
  virtual HRESULT Commit() = 0;
  // Wakes callers waiting in GetBuffer (VFW_E_NOT_COMMITTED); buffers are freed
  // when the last one comes back.
  virtual HRESULT Decommit() = 0;
  // Blocks until a buffer is free, unless AM_GBF_NOWAIT.
  virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) = 0;
  virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
};

class IMemInputPin : public IUnknown {
 public:
  virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
  virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
  virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) = 0;
  virtual HRESULT Receive(IMediaSample* sample) = 0;
  virtual HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) = 0;
  // S_OK when Receive may block (a queue, a renderer waiting on its clock).
  virtual HRESULT ReceiveCanBlock() = 0;
};

class IFilterGraph : public IUnknown {
 public:
  // The graph holds a reference on each of its filters. A name already taken
  // gets a number appended (VFW_S_DUPLICATE_NAME).
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
  // Connects two pins of filters in this graph without any filter between.
  virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
  // Disconnects and connects the pin again with the same peer; from inside a filter.
  virtual HRESULT Reconnect(IPin* pin) = 0;
  virtual HRESULT Disconnect(IPin* pin) = 0;
  virtual HRESULT SetDefaultSyncSource() = 0;
};
#define VFW_S_DUPLICATE_NAME static_cast<HRESULT>(0x0004022D)

class IGraphBuilder : public IFilterGraph {
 public:
  // This graph connects only directly: Connect is ConnectDirect without a type
  // and Render fails (E_NOTIMPL); graph building chooses its own filters.
  virtual HRESULT Connect(IPin* output, IPin* input) = 0;
  virtual HRESULT Render(IPin* output) = 0;
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
  // Adds the File Source for a local file, loaded with it.
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) = 0;
  virtual HRESULT SetLogFile(DWORD_PTR file) = 0;
  virtual HRESULT Abort() = 0;
  virtual HRESULT ShouldOperationContinue() = 0;
};

class IFilterGraph2 : public IGraphBuilder {
 public:
  // Reconnects a pin with a given type (null: any).
  virtual HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) = 0;
};

class IMediaEventSink : public IUnknown {
 public:
  virtual HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

class IMediaControl : public IUnknown {
 public:
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetState(LONG milliseconds, OAFilterState* state) = 0;
  // Pauses, waits until the filters have cued (bounded), then stops.
  virtual HRESULT StopWhenReady() = 0;
};

class IMediaEvent : public IUnknown {
 public:
  // A manual-reset event HANDLE that is set while events are queued.
  virtual HRESULT GetEventHandle(OAEVENT* handle) = 0;
  // E_ABORT when none came within the time-out. Free the params with FreeEventParams.
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG milliseconds) = 0;
  virtual HRESULT WaitForCompletion(LONG milliseconds, LONG* code) = 0;
  virtual HRESULT CancelDefaultHandling(LONG code) = 0;
  virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

class IMediaEventEx : public IMediaEvent {
 public:
  // One message posted to the window for each event queued (window 0: none).
  virtual HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) = 0;
  virtual HRESULT SetNotifyFlags(LONG flags) = 0;
  virtual HRESULT GetNotifyFlags(LONG* flags) = 0;
};
#define AM_MEDIAEVENT_NONOTIFY 0x01

enum AM_SEEKING_SeekingFlags {
  AM_SEEKING_NoPositioning = 0x0,
  AM_SEEKING_AbsolutePositioning = 0x1,
  AM_SEEKING_RelativePositioning = 0x2,
  AM_SEEKING_IncrementalPositioning = 0x3,
  AM_SEEKING_PositioningBitsMask = 0x3,
  AM_SEEKING_SeekToKeyFrame = 0x4,
  AM_SEEKING_ReturnTime = 0x8,
  AM_SEEKING_Segment = 0x10,
  AM_SEEKING_NoFlush = 0x20,
};

enum AM_SEEKING_SEEKING_CAPABILITIES {
  AM_SEEKING_CanSeekAbsolute = 0x1,
  AM_SEEKING_CanSeekForwards = 0x2,
  AM_SEEKING_CanSeekBackwards = 0x4,
  AM_SEEKING_CanGetCurrentPos = 0x8,
  AM_SEEKING_CanGetStopPos = 0x10,
  AM_SEEKING_CanGetDuration = 0x20,
  AM_SEEKING_CanPlayBackwards = 0x40,
  AM_SEEKING_CanDoSegments = 0x80,
  AM_SEEKING_Source = 0x100,
};

class IMediaSeeking : public IUnknown {
 public:
  virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
  // S_OK when all asked capabilities are there, S_FALSE when some, E_FAIL none;
  // *capabilities keeps the ones there.
  virtual HRESULT CheckCapabilities(DWORD* capabilities) = 0;
  virtual HRESULT IsFormatSupported(const GUID* format) = 0;
  virtual HRESULT QueryPreferredFormat(GUID* format) = 0;
  virtual HRESULT GetTimeFormat(GUID* format) = 0;
  virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
  virtual HRESULT SetTimeFormat(const GUID* format) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                    const GUID* sourceFormat) = 0;
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
  virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;
  virtual HRESULT GetPreroll(LONGLONG* preroll) = 0;
};

// The older seeking interface; times in seconds.
class IMediaPosition : public IUnknown {
 public:
  virtual HRESULT get_Duration(REFTIME* length) = 0;
  virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
  virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
  virtual HRESULT get_StopTime(REFTIME* time) = 0;
  virtual HRESULT put_StopTime(REFTIME time) = 0;
  virtual HRESULT get_PrerollTime(REFTIME* time) = 0;
  virtual HRESULT put_PrerollTime(REFTIME time) = 0;
  virtual HRESULT put_Rate(double rate) = 0;
  virtual HRESULT get_Rate(double* rate) = 0;
  virtual HRESULT CanSeekForward(LONG* can) = 0;
  virtual HRESULT CanSeekBackward(LONG* can) = 0;
};

class ISeekingPassThru : public IUnknown {
 public:
  virtual HRESULT Init(BOOL rendering, IPin* pin) = 0;
};

class IBasicAudio : public IUnknown {
 public:
  // Hundredths of a decibel: 0 full volume, -10000 silence.
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG* volume) = 0;
  virtual HRESULT put_Balance(LONG balance) = 0;
  virtual HRESULT get_Balance(LONG* balance) = 0;
};

class IBasicVideo : public IUnknown {
 public:
  virtual HRESULT get_AvgTimePerFrame(REFTIME* time) = 0;
  virtual HRESULT get_BitRate(LONG* rate) = 0;
  virtual HRESULT get_VideoWidth(LONG* width) = 0;
  virtual HRESULT get_VideoHeight(LONG* height) = 0;
  virtual HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT SetDefaultSourcePosition() = 0;
  virtual HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT SetDefaultDestinationPosition() = 0;
  virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;
  // Copies the current picture (a BITMAPINFOHEADER and its bits) into `image`.
  virtual HRESULT GetCurrentImage(LONG* size, LONG* image) = 0;
};

class IVideoWindow : public IUnknown {
 public:
  virtual HRESULT put_Caption(BSTR caption) = 0;
  virtual HRESULT get_Caption(BSTR* caption) = 0;
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  virtual HRESULT get_WindowStyle(LONG* style) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
  virtual HRESULT put_FullScreenMode(LONG fullScreen) = 0;
  virtual HRESULT get_FullScreenMode(LONG* fullScreen) = 0;
  virtual HRESULT put_AutoShow(LONG autoShow) = 0;
  virtual HRESULT get_AutoShow(LONG* autoShow) = 0;
};

enum QualityMessageType { Famine = 0, Flood = 1 };
struct Quality {
  QualityMessageType Type;
  LONG Proportion;
  REFERENCE_TIME Late;
  REFERENCE_TIME TimeStamp;
};

class IQualityControl : public IUnknown {
 public:
  virtual HRESULT Notify(IBaseFilter* self, Quality quality) = 0;
  virtual HRESULT SetSink(IQualityControl* sink) = 0;
};

class IFileSourceFilter : public IUnknown {
 public:
  virtual HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* type) = 0;
  // A name from CoTaskMemAlloc; the type's format block is the caller's to free.
  virtual HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) = 0;
};

class IFileSinkFilter : public IUnknown {
 public:
  virtual HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) = 0;
};

class IAsyncReader : public IUnknown {
 public:
  // Agrees on the allocator for requests (the reader may pick its own).
  virtual HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                   IMemAllocator** actual) = 0;
  // Queues a read into the sample: its times give the byte range (start and
  // stop in bytes × UNITS). Completed by WaitForNext.
  virtual HRESULT Request(IMediaSample* sample, DWORD_PTR user) = 0;
  virtual HRESULT WaitForNext(DWORD milliseconds, IMediaSample** sample, DWORD_PTR* user) = 0;
  virtual HRESULT SyncReadAligned(IMediaSample* sample) = 0;
  // S_FALSE when fewer than `length` bytes were left.
  virtual HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) = 0;
  virtual HRESULT Length(LONGLONG* total, LONGLONG* available) = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
};

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  ULONGLONG QuadPart;
};

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

class ISequentialStream : public IUnknown {
 public:
  virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
};

// The byte stream a writer's input pin offers to a mux: headers are written
// with Seek and Write while or after the samples stream.
class IStream : public ISequentialStream {
 public:
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
};

struct CAUUID {
  ULONG cElems;
  GUID* pElems;  // from CoTaskMemAlloc
};

class ISpecifyPropertyPages : public IUnknown {
 public:
  virtual HRESULT GetPages(CAUUID* pages) = 0;
};

// The system device enumerator: monikers of the devices and compressors of a category.
#define CDEF_DEVMON_FILTER 0x2
class ICreateDevEnum : public IUnknown {
 public:
  // S_FALSE and null when the category is empty or unknown.
  virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD flags) = 0;
};

// Filter registration records, written into the registry store by modules.
struct REGPINTYPES {
  const CLSID* clsMajorType;
  const CLSID* clsMinorType;
};

struct REGFILTERPINS {
  LPCWSTR strName;
  BOOL bRendered;
  BOOL bOutput;
  BOOL bZero;
  BOOL bMany;
  const CLSID* clsConnectsToFilter;
  LPCWSTR strConnectsToPin;
  UINT nMediaTypes;
  const REGPINTYPES* lpMediaType;
};

struct REGFILTER2 {
  DWORD dwVersion;  // 1: rgPins
  DWORD dwMerit;
  ULONG cPins;
  const REGFILTERPINS* rgPins;
};

#define MERIT_PREFERRED 0x800000
#define MERIT_NORMAL 0x600000
#define MERIT_UNLIKELY 0x400000
#define MERIT_DO_NOT_USE 0x200000
#define MERIT_SW_COMPRESSOR 0x100000
#define MERIT_HW_COMPRESSOR 0x100050

class IFilterMapper2 : public IUnknown {
 public:
  virtual HRESULT CreateCategory(REFCLSID category, DWORD merit, LPCWSTR description) = 0;
  virtual HRESULT UnregisterFilter(const CLSID* category, LPCOLESTR instance, REFCLSID filter) = 0;
  virtual HRESULT RegisterFilter(REFCLSID filter, LPCWSTR name, IMoniker** moniker, const CLSID* category,
                                 LPCOLESTR instance, const REGFILTER2* filterInfo) = 0;
};

// Compressor configuration that encoder wrappers call.
class IAMVideoCompression : public IUnknown {
 public:
  virtual HRESULT put_KeyFrameRate(LONG rate) = 0;
  virtual HRESULT get_KeyFrameRate(LONG* rate) = 0;
  virtual HRESULT put_PFramesPerKeyFrame(LONG frames) = 0;
  virtual HRESULT get_PFramesPerKeyFrame(LONG* frames) = 0;
  // 0.0 to 1.0; negative: the default.
  virtual HRESULT put_Quality(double quality) = 0;
  virtual HRESULT get_Quality(double* quality) = 0;
  virtual HRESULT put_WindowSize(ULONGLONG size) = 0;
  virtual HRESULT get_WindowSize(ULONGLONG* size) = 0;
  virtual HRESULT GetInfo(LPWSTR version, int* versionSize, LPWSTR description, int* descriptionSize,
                          LONG* defaultKeyFrameRate, LONG* defaultPFramesPerKey, double* defaultQuality,
                          LONG* capabilities) = 0;
  virtual HRESULT OverrideKeyFrame(LONG frame) = 0;
  virtual HRESULT OverrideFrameSize(LONG frame, LONG size) = 0;
};

// The capability records of IAMStreamConfig::GetStreamCaps: a video pin's
// (128 bytes) and a sound pin's (52 bytes), as the platform lays them out.
struct VIDEO_STREAM_CONFIG_CAPS {
  GUID guid;  // the format type the record describes
  ULONG VideoStandard;
  SIZE InputSize;
  SIZE MinCroppingSize;
  SIZE MaxCroppingSize;
  int CropGranularityX;
  int CropGranularityY;
  int CropAlignX;
  int CropAlignY;
  SIZE MinOutputSize;
  SIZE MaxOutputSize;
  int OutputGranularityX;
  int OutputGranularityY;
  int StretchTapsX;
  int StretchTapsY;
  int ShrinkTapsX;
  int ShrinkTapsY;
  LONGLONG MinFrameInterval;  // 100 ns units
  LONGLONG MaxFrameInterval;
  LONG MinBitsPerSecond;
  LONG MaxBitsPerSecond;
};
static_assert(sizeof(VIDEO_STREAM_CONFIG_CAPS) == 128);

struct AUDIO_STREAM_CONFIG_CAPS {
  GUID guid;
  ULONG MinimumChannels;
  ULONG MaximumChannels;
  ULONG ChannelsGranularity;
  ULONG MinimumBitsPerSample;
  ULONG MaximumBitsPerSample;
  ULONG BitsPerSampleGranularity;
  ULONG MinimumSampleFrequency;
  ULONG MaximumSampleFrequency;
  ULONG SampleFrequencyGranularity;
};
static_assert(sizeof(AUDIO_STREAM_CONFIG_CAPS) == 52);

class IAMStreamConfig : public IUnknown {
 public:
  virtual HRESULT SetFormat(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT GetFormat(AM_MEDIA_TYPE** type) = 0;
  virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
  virtual HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) = 0;
};

// The DV encoder's format: the television standard, the DV kind and the
// picture size it writes.
enum DVENCODERVIDEOFORMAT { DVENCODERVIDEOFORMAT_NTSC = 2000, DVENCODERVIDEOFORMAT_PAL = 2001 };
enum DVENCODERFORMAT { DVENCODERFORMAT_DVSD = 2007, DVENCODERFORMAT_DVHD = 2008, DVENCODERFORMAT_DVSL = 2009 };
enum DVENCODERRESOLUTION {
  DVENCODERRESOLUTION_720x480 = 2012,
  DVENCODERRESOLUTION_360x240 = 2013,
  DVENCODERRESOLUTION_180x120 = 2014,
  DVENCODERRESOLUTION_88x60 = 2015
};

struct DVINFO {
  DWORD dwDVAAuxSrc;
  DWORD dwDVAAuxCtl;
  DWORD dwDVAAuxSrc1;
  DWORD dwDVAAuxCtl1;
  DWORD dwDVVAuxSrc;
  DWORD dwDVVAuxCtl;
  DWORD dwDVReserved[2];
};

class IDVEnc : public IUnknown {
 public:
  virtual HRESULT get_IFormatResolution(int* videoFormat, int* dvFormat, int* resolution, BYTE withInfo,
                                        DVINFO* info) = 0;
  virtual HRESULT put_IFormatResolution(int videoFormat, int dvFormat, int resolution, BYTE withInfo, DVINFO* info) = 0;
};

enum InterleavingMode {
  INTERLEAVE_NONE = 0,
  INTERLEAVE_CAPTURE = 1,
  INTERLEAVE_FULL = 2,
  INTERLEAVE_NONE_BUFFERED = 3
};

class IConfigInterleaving : public IUnknown {
 public:
  virtual HRESULT put_Mode(InterleavingMode mode) = 0;
  virtual HRESULT get_Mode(InterleavingMode* mode) = 0;
  virtual HRESULT put_Interleaving(const REFERENCE_TIME* leaving, const REFERENCE_TIME* preroll) = 0;
  virtual HRESULT get_Interleaving(REFERENCE_TIME* leaving, REFERENCE_TIME* preroll) = 0;
};

// The DMO wrapper filter: hosts a DirectX Media Object given by class id and
// category. No DMO is installed on this platform, so Init fails as for an
// absent DMO.
inline constexpr CLSID CLSID_DMOWrapperFilter = dshow::MakeGuid("94297043-BD82-4DFD-B0DE-8177739C6D20");
inline constexpr IID IID_IDMOWrapperFilter = dshow::MakeGuid("52D6F586-9F0F-4824-8FC8-E32CA04930C2");
inline constexpr IID IID_IMediaObject = dshow::MakeGuid("D8AD0F58-5494-4102-97C5-EC798E59BCF4");
class IDMOWrapperFilter : public IUnknown {
 public:
  virtual HRESULT Init(REFCLSID dmo, REFCLSID category) = 0;
};

#define AM_FILTER_MISC_FLAGS_IS_RENDERER 0x1
#define AM_FILTER_MISC_FLAGS_IS_SOURCE 0x2

// Tells the graph which filters end streams (their EC_COMPLETE is counted).
class IAMFilterMiscFlags : public IUnknown {
 public:
  virtual ULONG GetMiscFlags() = 0;
};
