// Periodic ticks and one-shot delayed calls on the user-interface thread.
// Every timer is set on one hidden window, "Timers", that exists while any
// timer or posted call is active.
#pragma once

#include <functional>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PointerList.h"
#include "platform/win32/types.h"
#include "uikit/threads/HiddenFrame.h"

// Broadcast on every tick: p = the timer, q = null.
constexpr LONG kTimerTickMessage = 40002000;

class CTimerDispatcher : public CHiddenFrameWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CTimer : public CBroadcaster {
 public:
  CTimer();
  // A copy keeps the id and starts inactive: it owns no system timer.
  CTimer(const CTimer& other);
  CTimer& operator=(const CTimer& other);
  ~CTimer() override;

  // Starts ticking every `milliseconds`. False when already active (nothing
  // changes) or when the system timer could not be set (the timer stays inactive).
  bool Activate(DWORD milliseconds);
  void Deactivate();
  bool IsActive() const { return mSystemTimer != 0; }
  DWORD GetTimerId() const { return mTimerId; }
  // The period of the latest activation.
  DWORD GetPeriod() const { return mPeriod; }
  // One more than the highest id of the active timers, at least 200.
  static DWORD GetFreeTimerId();
  // Broadcasts 40002000, unless a broadcast of this timer is still running.
  virtual void OnTimer();

  // The active timers, in the order they were activated.
  static CPointerList sTimerList;
  static CTimerDispatcher* GetDispatcher();

 private:
  static void TimerProcedure(HWND window, UINT message, UINT_PTR id, DWORD time);

  DWORD mSystemTimer;
  DWORD mTimerId;
  bool mInTick;
  DWORD mPeriod;
};

typedef LONG (*DelayedFunctionPtr)(LONG first, LONG second);

class CDelayedFunction : public CTimer {
 public:
  explicit CDelayedFunction(bool autoDelete = true);
  ~CDelayedFunction() override;

  // Stops the timer, then keeps the function and its arguments.
  void SetFunction(DelayedFunctionPtr function, LONG first, LONG second);
  // One tick only: stops, calls the function, deletes itself when auto-delete is on.
  void OnTimer() override;
  // Calls the function once about 10 ms from now, from the message loop of the
  // timers' thread. False when it could not be scheduled (it will not run).
  static bool Run(DelayedFunctionPtr function, LONG first, LONG second);

 private:
  DelayedFunctionPtr mFunction;
  LONG mFirst;
  LONG mSecond;
  bool mAutoDelete;
};

// A call made once on the user-interface thread as soon as its queue is served
// again: after the handler that posted it has returned, without waiting for a
// timer's period. For what must happen outside a notification (its sender may
// go in the reaction) but as soon as it can.
class CPostedCall {
 public:
  explicit CPostedCall(std::function<void()> call);
  ~CPostedCall();
  CPostedCall(const CPostedCall&) = delete;
  CPostedCall& operator=(const CPostedCall&) = delete;

  // Posts the call. False when it is already pending (it runs once) or could
  // not be posted (it will not run).
  bool Post();
  // A pending call does not run.
  void Cancel();
  bool IsPending() const { return mSerial != 0; }

  // The dispatcher serves a posting: the call runs when it is still the
  // pending one.
  static void Serve(DWORD serial);

 private:
  std::function<void()> mCall;
  DWORD mSerial = 0;
};
