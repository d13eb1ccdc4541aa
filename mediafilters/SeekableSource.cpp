#include "mediafilters/SeekableSource.h"

namespace mediafilters {
namespace {

constexpr DWORD kCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                                AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

}  // namespace

HRESULT CSeekableSource::Seeking::MediaTimeOnly(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_FAIL;
}

HRESULT CSeekableSource::Seeking::Put(LONGLONG* time, double seconds) {
  if (!time) return E_POINTER;
  *time = SecondsToTime(seconds);
  return S_OK;
}

HRESULT CSeekableSource::Seeking::GetCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  *capabilities = kCapabilities;
  return S_OK;
}

HRESULT CSeekableSource::Seeking::CheckCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  return (*capabilities & ~kCapabilities) == 0 ? S_OK : E_FAIL;
}

HRESULT CSeekableSource::Seeking::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

HRESULT CSeekableSource::Seeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  bool currentDone = true;
  if (currentFlags & AM_SEEKING_AbsolutePositioning) {
    if (!current) return E_POINTER;
    currentDone = m_filter->SetCurrentPosition(TimeToSeconds(*current));
    if (currentDone) m_filter->OnPositionSet();
  } else if (currentFlags & AM_SEEKING_RelativePositioning) {
    return current ? E_NOTIMPL : E_POINTER;
  }
  if (stopFlags & AM_SEEKING_AbsolutePositioning) {
    if (!stop) return E_POINTER;
    const bool stopDone = m_filter->SetStopPosition(TimeToSeconds(*stop));
    return currentDone && stopDone ? S_OK : E_FAIL;
  }
  if (stopFlags & AM_SEEKING_RelativePositioning) return stop ? E_NOTIMPL : E_POINTER;
  return currentDone ? S_OK : E_FAIL;
}

HRESULT CSeekableSource::Seeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (!current || !stop) return E_POINTER;
  Put(current, m_filter->GetCurrentPosition());
  return Put(stop, m_filter->GetStopPosition());
}

HRESULT CSeekableSource::Seeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  if (!earliest || !latest) return E_POINTER;
  *earliest = 0;
  return Put(latest, m_filter->GetDuration());
}

HRESULT CSeekableSource::Seeking::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = 1.0;
  return S_OK;
}

}  // namespace mediafilters
