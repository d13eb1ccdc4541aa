/*
 * Turns the flag-driven arguments of IMediaSeeking into a plain request and answers the interface
 * for sources that work in media time. SetPositions parses both ends, lets the source's ApplySeek
 * move them, then reads the positions back for callers that asked. The getters fetch their values
 * from the source's virtual methods on each call, so no position is stored here.
 */
#include "platform/dshow/base/seeking.h"

#include <algorithm>

namespace dshow::base {

namespace {

SeekEnd ReadEnd(LONGLONG* time, DWORD flags) {
  SeekEnd end;
  // The absolute bit has to be tested before the relative one: the incremental value 3 contains
  // both, and the reverse order would read it as a relative move.
  const DWORD positioning = flags & AM_SEEKING_PositioningBitsMask;
  if (positioning & AM_SEEKING_AbsolutePositioning)
    end.how = SeekEnd::How::Absolute;
  else if (positioning & AM_SEEKING_RelativePositioning)
    end.how = SeekEnd::How::Relative;
  // A moving end without a pointer gets 0 here only to avoid the null read; ParseSeek then refuses
  // it.
  end.time = end.Moves() && time ? *time : 0;
  end.keyFrame = (flags & AM_SEEKING_SeekToKeyFrame) != 0;
  end.returnTime = (flags & AM_SEEKING_ReturnTime) != 0;
  end.caller = time;
  return end;
}

}  // namespace

// With `from` at 50,000,000, a relative time of -20,000,000 gives 30,000,000, while an absolute
// 20,000,000 gives 20,000,000. Nothing is clamped here, so a relative move can end below 0.
LONGLONG SeekEnd::Resolve(LONGLONG from) const {
  switch (how) {
    case How::Absolute:
      return time;
    case How::Relative:
      return from + time;
    case How::None:
      break;
  }
  return from;
}

void SeekEnd::Report(LONGLONG reached) const {
  if (returnTime && caller) *caller = reached;
}

HRESULT ParseSeek(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags, SeekRequest* request) {
  SeekRequest read{ReadEnd(current, currentFlags), ReadEnd(stop, stopFlags)};
  // Both ends are checked before `*request` is written, so a refused call leaves it untouched. A
  // null pointer is fine for an end that stays where it is.
  if ((read.current.Moves() && !current) || (read.stop.Moves() && !stop)) return E_POINTER;
  *request = read;
  return S_OK;
}

HRESULT CheckSeekCapabilities(DWORD have, DWORD* asked) {
  if (!asked) return E_POINTER;
  const DWORD wanted = *asked;
  *asked &= have;
  // Equality is tested first, so asking for nothing gives S_OK. With `have` 0x7, asking 0x5 gives
  // S_OK, 0xC is cut to 0x4 with S_FALSE, and 0x8 is cut to 0 with E_FAIL.
  if (*asked == wanted) return S_OK;
  return *asked ? S_FALSE : E_FAIL;
}

LONGLONG ClampStop(LONGLONG stop) { return std::clamp<LONGLONG>(stop, 0, kSeekForever); }

}  // namespace dshow::base

using dshow::base::SeekRequest;

namespace {

HRESULT MediaTimeOnly(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_FAIL;
}

HRESULT Put(LONGLONG* time, LONGLONG value) {
  if (!time) return E_POINTER;
  *time = value;
  return S_OK;
}

}  // namespace

HRESULT CMediaTimeSeeking::GetCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  *capabilities = SeekCapabilities();
  return S_OK;
}

HRESULT CMediaTimeSeeking::CheckCapabilities(DWORD* capabilities) {
  return dshow::base::CheckSeekCapabilities(SeekCapabilities(), capabilities);
}

HRESULT CMediaTimeSeeking::IsFormatSupported(const GUID* format) { return MediaTimeOnly(format); }
HRESULT CMediaTimeSeeking::IsUsingTimeFormat(const GUID* format) { return MediaTimeOnly(format); }
// Nothing is stored: the format is fixed, so setting it only checks that the caller names media
// time.
HRESULT CMediaTimeSeeking::SetTimeFormat(const GUID* format) { return MediaTimeOnly(format); }

HRESULT CMediaTimeSeeking::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}
HRESULT CMediaTimeSeeking::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }

HRESULT CMediaTimeSeeking::ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) { return E_NOTIMPL; }

HRESULT CMediaTimeSeeking::GetDuration(LONGLONG* duration) { return Put(duration, SeekDuration()); }
HRESULT CMediaTimeSeeking::GetStopPosition(LONGLONG* stop) { return Put(stop, SeekStop()); }
HRESULT CMediaTimeSeeking::GetCurrentPosition(LONGLONG* current) { return Put(current, SeekCurrent()); }

HRESULT CMediaTimeSeeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  SeekRequest request;
  HRESULT hr = dshow::base::ParseSeek(current, currentFlags, stop, stopFlags, &request);
  if (SUCCEEDED(hr)) hr = ApplySeek(request);
  if (SUCCEEDED(hr)) {
    // Asks the source again instead of echoing the request: if 70,000,000 was asked for and the
    // source now stands at 60,000,000, the caller gets 60,000,000. After a failure the caller's
    // times stay as they were. An end that did not move is reported too if its flags ask for it.
    request.current.Report(SeekCurrent());
    request.stop.Report(SeekStop());
  }
  return hr;
}

// Null pointers are skipped, so a caller may ask for one end alone; the single getters answer
// E_POINTER instead.
HRESULT CMediaTimeSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (current) *current = SeekCurrent();
  if (stop) *stop = SeekStop();
  return S_OK;
}

HRESULT CMediaTimeSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  if (earliest) *earliest = 0;
  if (latest) *latest = SeekDuration();
  return S_OK;
}

HRESULT CMediaTimeSeeking::SetRate(double) { return E_NOTIMPL; }

HRESULT CMediaTimeSeeking::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = 1.0;
  return S_OK;
}

HRESULT CMediaTimeSeeking::GetPreroll(LONGLONG*) { return E_NOTIMPL; }
