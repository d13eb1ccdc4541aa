// When a capture pin delivers: the start and stop times of IAMStreamControl,
// kept by the pins that answer it (the capture sources' output pins, the Smart
// Tee's "Capture" pin) and asked for each sample on the streaming thread.
//
// StartAt(null) starts at once (dropping a stop time already passed), StartAt(MAX) holds the stream until another
// start; StopAt(null) stops at once, StopAt(MAX) cancels a stop. A sample
// passes when its start time lies at or after the start time and, when the
// stop comes later than the start, before the stop time; with sendExtra one
// more sample passes after the stop. A timed change of state reports
// EC_STREAM_CONTROL_STARTED or EC_STREAM_CONTROL_STOPPED with the pin and the
// caller's cookie. Samples without times follow the last decision. The calls
// come from the graph's thread, the question from the streaming thread: one
// lock of its own.
#pragma once

#include <mutex>

#include "platform/dshow/base/filter.h"
#include "platform/dshow/base/source.h"
#include "platform/dshow/controls.h"

namespace codecs {

class CStreamGate {
 public:
  HRESULT StartAt(const REFERENCE_TIME* start, DWORD cookie);
  HRESULT StopAt(const REFERENCE_TIME* stop, BOOL sendExtra, DWORD cookie);
  // Whether the sample goes downstream; reports the changes of state to the
  // filter's graph on behalf of `pin`.
  bool Pass(IMediaSample* sample, CBaseFilter* filter, IPin* pin);

 private:
  static constexpr REFERENCE_TIME kNever = 0x7FFFFFFFFFFFFFFFLL;
  static constexpr REFERENCE_TIME kAlways = -kNever - 1;

  std::mutex mLock;
  REFERENCE_TIME mStart = kAlways;
  REFERENCE_TIME mStop = kNever;
  REFERENCE_TIME mLast = kAlways;  // the start of the latest timed sample
  DWORD mStartCookie = 0;
  DWORD mStopCookie = 0;
  bool mSendExtra = false;
  bool mOn = true;
};

// The output stream of a capture source: IAMStreamControl through a gate, and
// IAMBufferNegotiation (suggestions taken before the connection, what was
// granted read after it). The subclass sizes its buffers through Request.
class CCaptureStream : public CSourceStream, public IAMStreamControl, public IAMBufferNegotiation {
 public:
  CCaptureStream(const char* objectName, HRESULT* result, CSource* filter);

  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT StartAt(const REFERENCE_TIME* start, DWORD cookie) override { return m_gate.StartAt(start, cookie); }
  HRESULT StopAt(const REFERENCE_TIME* stop, BOOL sendExtra, DWORD cookie) override {
    return m_gate.StopAt(stop, sendExtra, cookie);
  }
  HRESULT SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* properties) override;
  HRESULT GetAllocatorProperties(ALLOCATOR_PROPERTIES* properties) override;
  // A live source ends only when its device fails.
  bool StreamEnds() override { return false; }

 protected:
  // Buffers of `size` bytes (a multiple of `unit`), 4 of them, unless the
  // owner suggested other counts, sizes or alignments, or the input asks more.
  HRESULT Request(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES* request, LONG size, LONG unit);
  // Whether a filled sample goes downstream: only while the graph runs, and as the gate says.
  bool Passes(IMediaSample* sample);
  LONG GrantedSize() const { return m_granted.cbBuffer; }
  // IAMStreamConfig::GetFormat: the connected type, else the first offered.
  HRESULT FormatNow(AM_MEDIA_TYPE** type);

 private:
  ALLOCATOR_PROPERTIES m_suggested{-1, -1, -1, -1};
  ALLOCATOR_PROPERTIES m_granted{};
  CStreamGate m_gate;
};

}  // namespace codecs
