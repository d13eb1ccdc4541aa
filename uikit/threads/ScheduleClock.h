// Starts and stops a recording at chosen times of day: each switched-on time
// arms a timer, and when the time comes the clock switches it off and
// broadcasts start or stop.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Time.h"
#include "uikit/threads/Timer.h"

// Broadcasts: p = the clock, q = null.
constexpr LONG kScheduleChangedMessage = 86653401;
constexpr LONG kScheduleStartMessage = 86653402;
constexpr LONG kScheduleStopMessage = 86653403;

class CScheduleClock : public CBroadcaster, public CListener {
 public:
  // A time this close ahead (in seconds) or in the past fires at once.
  static constexpr LONGLONG kFireAheadSeconds = 25;

  CScheduleClock();
  CScheduleClock(const CScheduleClock&) = delete;
  CScheduleClock& operator=(const CScheduleClock&) = delete;
  ~CScheduleClock() override;

  void SetStartTime(const CTime& time, bool on);
  void SetStopTime(const CTime& time, bool on);
  void ProcessStartTimer();
  void ProcessStopTimer();
  void TriggerStart();
  void TriggerStop();
  bool StartTimerOn() const { return mStartOn; }
  bool StopTimerOn() const { return mStopOn; }
  const CTime& GetStartTime() const { return mStartTime; }
  const CTime& GetStopTime() const { return mStopTime; }
  // The status line: the start when it is on, else the stop, else empty.
  CString GetText() const;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  const CTimer& GetStartTimer() const { return mStartTimer; }
  const CTimer& GetStopTimer() const { return mStopTimer; }

 protected:
  // The present time; tests give their own.
  virtual CTime GetCurrentTime() const;

 private:
  void SetTime(bool& on, CTime& time, const CTime& newTime, bool newOn, void (CScheduleClock::*process)());
  // Arms `timer` for `when`, or answers true when `when` is due now.
  bool Arm(CTimer& timer, const CTime& when);

  bool mStartOn;
  bool mStopOn;
  CTime mStartTime;
  CTime mStopTime;
  CTimer mStartTimer;
  CTimer mStopTimer;
};
