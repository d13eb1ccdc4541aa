#include "platform/codecs/filters/StreamControl.h"

namespace codecs {

HRESULT CStreamGate::StartAt(const REFERENCE_TIME* start, DWORD cookie) {
  std::lock_guard<std::mutex> hold(mLock);
  mStart = start ? *start : kAlways;
  mStartCookie = cookie;
  if (!start) {
    mOn = true;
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
    if (timed && was && !on && start >= mStop && mSendExtra) {
      extra = true;
      mSendExtra = false;
    }
    cookie = on ? mStartCookie : mStopCookie;
  }
  if (timed && was != on && filter)
    filter->NotifyEvent(on ? EC_STREAM_CONTROL_STARTED : EC_STREAM_CONTROL_STOPPED, reinterpret_cast<LONG_PTR>(pin),
                        static_cast<LONG_PTR>(cookie));
  return on || extra;
}

}  // namespace codecs
