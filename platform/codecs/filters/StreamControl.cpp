/*
 * Decides sample by sample what a capture pin delivers, and settles its buffers and format. The
 * control calls write times into the gate under its lock; Pass compares each timed sample with
 * them and keeps the outcome in mOn for the samples that follow. Request merges the owner's
 * earlier suggestions with the input's wishes and records what was granted.
 */
#include "platform/codecs/filters/StreamControl.h"

#include <algorithm>

namespace codecs {

HRESULT CStreamGate::StartAt(const REFERENCE_TIME* start, DWORD cookie) {
  std::lock_guard<std::mutex> hold(mLock);
  mStart = start ? *start : kAlways;
  mStartCookie = cookie;
  if (!start) {
    mOn = true;
    // StopAt(null) leaves kAlways as the stop time, which is never later than mLast, so this
    // resets it too; otherwise the next timed sample would close the gate again.
    if (mStop <= mLast) mStop = kNever;  // a stop already passed gives way; a later one stays
  }
  return S_OK;
}

HRESULT CStreamGate::StopAt(const REFERENCE_TIME* stop, BOOL sendExtra, DWORD cookie) {
  std::lock_guard<std::mutex> hold(mLock);
  mStop = stop ? *stop : kAlways;
  mStopCookie = cookie;
  mSendExtra = sendExtra != FALSE;
  if (!stop) mOn = false;
  return S_OK;
}

bool CStreamGate::Pass(IMediaSample* sample, CBaseFilter* filter, IPin* pin) {
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = sample && SUCCEEDED(sample->GetTime(&start, &stop));
  bool was = false, on = false, extra = false;
  DWORD cookie = 0;
  {
    std::lock_guard<std::mutex> hold(mLock);
    was = mOn;
    // With start 100 and stop 200, a sample at 100 passes and one at 200 does not. With stop 200
    // and start 300, passing begins at 300.
    if (timed) {
      if (mStart == kNever)
        mOn = false;
      else if (mStop > mStart)
        mOn = start >= mStart && start < mStop;
      else
        mOn = start >= mStart && mStart != kAlways;
    }
    on = mOn;
    if (timed) mLast = start;
    // The flag is spent on the sample that closes the gate, so one StopAt lets at most one extra
    // through.
    if (timed && was && !on && start >= mStop && mSendExtra) {
      extra = true;
      mSendExtra = false;
    }
    cookie = on ? mStartCookie : mStopCookie;
  }
  // Sent after the lock is released, with the cookie copied under it, so the filter is not called
  // while the gate is locked.
  if (timed && was != on && filter)
    filter->NotifyEvent(on ? EC_STREAM_CONTROL_STARTED : EC_STREAM_CONTROL_STOPPED, reinterpret_cast<LONG_PTR>(pin),
                        static_cast<LONG_PTR>(cookie));
  return on || extra;
}

CCaptureStream::CCaptureStream(const char* objectName, HRESULT* result, CSource* filter)
    : CSourceStream(objectName, result, filter, u"Capture") {}

HRESULT CCaptureStream::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAMStreamControl) return GetInterface(static_cast<IAMStreamControl*>(this), object);
  if (iid == IID_IAMBufferNegotiation) return GetInterface(static_cast<IAMBufferNegotiation*>(this), object);
  return CSourceStream::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCaptureStream::SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* properties) {
  CheckPointer(Log(), properties, E_POINTER);
  CAutoLock hold(m_pFilter->pStateLock());
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  m_suggested = *properties;
  return S_OK;
}

HRESULT CCaptureStream::GetAllocatorProperties(ALLOCATOR_PROPERTIES* properties) {
  CheckPointer(Log(), properties, E_POINTER);
  CAutoLock hold(m_pFilter->pStateLock());
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  *properties = m_granted;
  return S_OK;
}

// A positive suggestion replaces the default, but a larger buffer size asked by the input still
// wins. The size rounds down to whole units, at least one: 1001 bytes with a unit of 4 become
// 1000.
HRESULT CCaptureStream::Request(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES* request, LONG size, LONG unit) {
  CheckPointer(Log(), allocator, E_POINTER);
  CheckPointer(Log(), request, E_POINTER);
  unit = unit > 0 ? unit : 1;
  ALLOCATOR_PROPERTIES wanted{};
  wanted.cBuffers = m_suggested.cBuffers > 0 ? m_suggested.cBuffers : std::max<LONG>(request->cBuffers, 4);
  LONG bytes = std::max(m_suggested.cbBuffer > 0 ? m_suggested.cbBuffer : size, request->cbBuffer);
  wanted.cbBuffer = std::max(unit, bytes / unit * unit);
  wanted.cbAlign = m_suggested.cbAlign > 0 ? m_suggested.cbAlign : std::max<LONG>(request->cbAlign, 1);
  wanted.cbPrefix = m_suggested.cbPrefix > 0 ? m_suggested.cbPrefix : request->cbPrefix;
  return dshow::base::RequestBuffers(allocator, wanted, &m_granted);
}

HRESULT CCaptureStream::FormatNow(AM_MEDIA_TYPE** type) {
  CheckPointer(Log(), type, E_POINTER);
  *type = nullptr;
  CMediaType current;
  {
    CAutoLock hold(m_pFilter->pStateLock());
    // Read under the state lock so that the connection cannot change between the test and the
    // copy.
    if (IsConnected())
      current = CurrentMediaType();
    else if (GetMediaType(0, &current) != S_OK)
      return VFW_E_NO_ACCEPTABLE_TYPES;
  }
  *type = CreateMediaType(&current);
  return *type ? S_OK : E_OUTOFMEMORY;
}

// The state is tested first, so outside running the gate's last time and extra-sample flag stay
// untouched.
bool CCaptureStream::Passes(IMediaSample* sample) {
  // What arrives while the graph is paused is not kept.
  return m_pFilter->State() == State_Running && m_gate.Pass(sample, m_pFilter, this);
}

}  // namespace codecs
