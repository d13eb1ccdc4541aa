// Seeking, read the same way by everything that answers IMediaSeeking: the
// sources and splitters (through CMediaTimeSeeking below) and the filter graph
// (through the free functions).
//
// The flags of one end of SetPositions (the current or the stop position):
// - the positioning bits (AM_SEEKING_PositioningBitsMask): none leaves the end
//   where it is; the absolute bit (value 1) makes the time the new place, and
//   the incremental value 3 carries that bit, so it is absolute too; relative
//   (value 2) moves the end by the time from where it is;
// - AM_SEEKING_SeekToKeyFrame asks for the key frame at or before the place;
// - AM_SEEKING_ReturnTime writes the place reached back into the caller's time
//   after a successful call.
// An end that moves needs its time: without one the call is refused with
// E_POINTER before anything moves.
//
// Capabilities: CheckCapabilities keeps, of those asked, the ones there are:
// S_OK when all are there, S_FALSE when some are, E_FAIL when none is.
// Stop positions are never before 0.
#pragma once

#include "platform/dshow/base/filter.h"

namespace dshow::base {

// What a source that seeks in media time can do: seek to absolute places
// forwards and backwards, and tell its current and stop positions and its
// duration.
inline constexpr DWORD kSeekCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                           AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetCurrentPos |
                                           AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

inline constexpr LONGLONG kSeekForever = 0x7FFFFFFFFFFFFFFFLL;

// One end of a SetPositions call, read from its flags.
struct SeekEnd {
  enum class How { None, Absolute, Relative };
  How how = How::None;
  LONGLONG time = 0;  // the time given (0 when the end does not move)
  bool keyFrame = false;
  bool returnTime = false;
  LONGLONG* caller = nullptr;  // where the caller's time lives

  bool Moves() const { return how != How::None; }
  // The place asked for, `from` being where the end is now.
  LONGLONG Resolve(LONGLONG from) const;
  // Writes `reached` back when the caller asked for it.
  void Report(LONGLONG reached) const;
};

struct SeekRequest {
  SeekEnd current;
  SeekEnd stop;
};

// Reads SetPositions's arguments; E_POINTER when an end that moves has no time.
HRESULT ParseSeek(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags, SeekRequest* request);

// The answer of CheckCapabilities for a seeker that has `have`.
HRESULT CheckSeekCapabilities(DWORD have, DWORD* asked);

// A stop position as it is kept: from 0 up to "forever".
LONGLONG ClampStop(LONGLONG stop);

}  // namespace dshow::base

// IMediaSeeking of a source that knows only media time (100-ns units). The
// source supplies its duration, its current and stop positions and the seek
// itself; the rest is answered here:
// - capabilities: SeekCapabilities (kSeekCapabilities unless overridden);
// - time formats: TIME_FORMAT_MEDIA_TIME only: IsFormatSupported,
//   IsUsingTimeFormat and SetTimeFormat answer S_OK for it and E_FAIL for any
//   other; ConvertTimeFormat is not implemented;
// - SetPositions: the arguments are read by ParseSeek and given to ApplySeek;
//   on success the times asked for are returned;
// - GetPositions and GetAvailable (from 0 to the duration) fill what they are
//   given;
// - rate 1.0 only: GetRate answers it, SetRate and GetPreroll are not
//   implemented.
// IUnknown is left to the class that hands the interface out.
class CMediaTimeSeeking : public IMediaSeeking {
 public:
  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT CheckCapabilities(DWORD* capabilities) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

 protected:
  ~CMediaTimeSeeking() = default;

  virtual DWORD SeekCapabilities() { return dshow::base::kSeekCapabilities; }
  virtual LONGLONG SeekDuration() = 0;
  virtual LONGLONG SeekCurrent() = 0;
  virtual LONGLONG SeekStop() = 0;
  // Moves the ends the request moves (pointers already checked).
  virtual HRESULT ApplySeek(const dshow::base::SeekRequest& request) = 0;
};
