/*
 * Start and stop follow the same path with a timer each. Setting a time and a timer tick both lead
 * to the Process method, which stops the timer, measures the time left anew and either triggers or
 * arms the timer again.
 */
#include "uikit/threads/ScheduleClock.h"

CScheduleClock::CScheduleClock() : mStartOn(false), mStopOn(false) {
  mStartTimer.AddListener(this);
  mStopTimer.AddListener(this);
}

CScheduleClock::~CScheduleClock() {
  mStartTimer.RemoveListener(this);
  mStopTimer.RemoveListener(this);
}

CTime CScheduleClock::GetCurrentTime() const { return CTime::GetCurrentTime(); }

void CScheduleClock::SetStartTime(const CTime& time, bool on) {
  SetTime(mStartOn, mStartTime, time, on, &CScheduleClock::ProcessStartTimer);
}

void CScheduleClock::SetStopTime(const CTime& time, bool on) {
  SetTime(mStopOn, mStopTime, time, on, &CScheduleClock::ProcessStopTimer);
}

void CScheduleClock::SetTime(bool& on, CTime& time, const CTime& newTime, bool newOn,
                             void (CScheduleClock::*process)()) {
  // Nothing changed means no broadcast. Otherwise the processing runs first, so a start 10 seconds
  // ahead is broadcast, and switched off again, before the change is announced.
  if (newOn == on && newTime == time) return;
  on = newOn;
  time = newTime;
  (this->*process)();
  Broadcast(kScheduleChangedMessage, this, nullptr);
}

bool CScheduleClock::Arm(CTimer& timer, const CTime& when) {
  LONGLONG left = (when - GetCurrentTime()).GetTotalSeconds();
  // 24 seconds left fires now, 25 arms the timer for 25000 ms.
  if (left < kFireAheadSeconds) return true;
  LONGLONG ms = left * 1000;
  // The cap is about 24.8 days. For a time 30 days ahead the tick comes early, and processing it
  // arms the timer for the rest.
  if (ms > 2147483647LL) ms = 2147483647LL;
  timer.Activate(static_cast<DWORD>(ms));
  return false;
}

void CScheduleClock::ProcessStartTimer() {
  // A running timer refuses Activate, so it must be stopped before it can be armed again.
  mStartTimer.Deactivate();
  if (!mStartOn) return;
  if (Arm(mStartTimer, mStartTime)) TriggerStart();
}

void CScheduleClock::ProcessStopTimer() {
  mStopTimer.Deactivate();
  if (!mStopOn) return;
  if (Arm(mStopTimer, mStopTime)) TriggerStop();
}

void CScheduleClock::TriggerStart() {
  mStartTimer.Deactivate();
  // Switched off before the broadcast, so a listener can set the next time from within it.
  mStartOn = false;
  Broadcast(kScheduleStartMessage, this, nullptr);
}

void CScheduleClock::TriggerStop() {
  mStopTimer.Deactivate();
  mStopOn = false;
  Broadcast(kScheduleStopMessage, this, nullptr);
}

CString CScheduleClock::GetText() const {
  if (mStartOn) return mStartTime.Format("Start recording at: %c");
  if (mStopOn) return mStopTime.Format("Stop recording at: %c");
  return CString();
}

bool CScheduleClock::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kTimerTickMessage) {
    if (p == &mStartTimer) {
      ProcessStartTimer();
      return true;
    }
    if (p == &mStopTimer) {
      ProcessStopTimer();
      return true;
    }
  }
  return CListener::ListenToMessage(message, p, q);
}
