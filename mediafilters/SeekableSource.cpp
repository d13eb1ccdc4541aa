/*
 * Turns a seek request in media time into the subclass's calls in seconds, the current position
 * before the stop position.
 */
#include "mediafilters/SeekableSource.h"

namespace mediafilters {

HRESULT CSeekableSource::Seeking::ApplySeek(const dshow::base::SeekRequest& request) {
  using How = dshow::base::SeekEnd::How;
  // Checked before anything moves, so a refused request changes neither position.
  if (request.current.how == How::Relative || request.stop.how == How::Relative) return E_NOTIMPL;
  bool currentDone = true;
  if (request.current.Moves()) {
    currentDone = m_filter->SetCurrentPosition(TimeToSeconds(request.current.time));
    if (currentDone) m_filter->OnPositionSet();
  }
  bool stopDone = true;
  if (request.stop.Moves())
    stopDone = m_filter->SetStopPosition(TimeToSeconds(dshow::base::ClampStop(request.stop.time)));
  // A failed current position does not keep the stop from being set, but either failure gives
  // E_FAIL.
  return currentDone && stopDone ? S_OK : E_FAIL;
}

}  // namespace mediafilters
