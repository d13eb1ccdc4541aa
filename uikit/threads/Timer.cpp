#include "uikit/threads/Timer.h"

namespace {

// The "Timers" window and the number of active timers. Timers live on the
// user-interface thread only, so nothing here is locked.
CTimerDispatcher* gDispatcher = nullptr;
int gActiveTimers = 0;

bool AcquireDispatcher() {
  if (gDispatcher == nullptr) {
    auto* window = new CTimerDispatcher;
    if (!window->Create("Timers")) {
      delete window;
      return false;
    }
    gDispatcher = window;
  }
  ++gActiveTimers;
  return true;
}

void ReleaseDispatcher() {
  if (--gActiveTimers > 0) return;
  gActiveTimers = 0;
  CTimerDispatcher* window = gDispatcher;
  gDispatcher = nullptr;
  if (window != nullptr) window->SendMessage(kDestroyHiddenFrameMessage, 0, 0);
}

}  // namespace

CPointerList CTimer::sTimerList;

LRESULT CTimerDispatcher::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDestroyHiddenFrameMessage) {
    DestroyWindow();
    return 0;
  }
  return CHiddenFrameWnd::WindowProc(message, wParam, lParam);
}

CTimer::CTimer() : mSystemTimer(0), mTimerId(0), mInTick(false), mPeriod(0) {}

CTimer::CTimer(const CTimer& other)
    : CBroadcaster(other), mSystemTimer(0), mTimerId(other.mTimerId), mInTick(false), mPeriod(other.mPeriod) {}

CTimer& CTimer::operator=(const CTimer& other) {
  if (this != &other) {
    Deactivate();
    CBroadcaster::operator=(other);
    mTimerId = other.mTimerId;
    mPeriod = other.mPeriod;
  }
  return *this;
}

CTimer::~CTimer() { Deactivate(); }

bool CTimer::Activate(DWORD milliseconds) {
  if (IsActive()) return false;
  if (!AcquireDispatcher()) return false;
  DWORD id = GetFreeTimerId();
  UINT_PTR set = SetTimer(gDispatcher->GetSafeHwnd(), id, milliseconds, &CTimer::TimerProcedure);
  if (set == 0) {
    // It would never tick: say so, and give the window back.
    ReleaseDispatcher();
    return false;
  }
  mTimerId = id;
  mPeriod = milliseconds;
  mSystemTimer = static_cast<DWORD>(set);
  sTimerList.Add(this);
  return true;
}

void CTimer::Deactivate() {
  sTimerList.Remove(this);
  if (mSystemTimer == 0) return;
  if (gDispatcher != nullptr) KillTimer(gDispatcher->GetSafeHwnd(), mTimerId);
  mSystemTimer = 0;
  ReleaseDispatcher();
}

DWORD CTimer::GetFreeTimerId() {
  DWORD candidate = 200;
  for (int i = 0; i < sTimerList.GetItemCount(); ++i) {
    auto* timer = static_cast<CTimer*>(sTimerList.GetAt(i));
    if (timer != nullptr && timer->mTimerId >= candidate) candidate = timer->mTimerId + 1;
  }
  return candidate;
}

void CTimer::OnTimer() {
  if (mInTick) return;
  mInTick = true;
  Broadcast(kTimerTickMessage, this, nullptr);
  mInTick = false;
}

CTimerDispatcher* CTimer::GetDispatcher() { return gDispatcher; }

void CTimer::TimerProcedure(HWND, UINT, UINT_PTR id, DWORD) {
  for (int i = 0; i < sTimerList.GetItemCount(); ++i) {
    auto* timer = static_cast<CTimer*>(sTimerList.GetAt(i));
    if (timer != nullptr && timer->mTimerId == id) {
      timer->OnTimer();  // may delete the timer: the list is not touched again
      return;
    }
  }
}

CDelayedFunction::CDelayedFunction(bool autoDelete)
    : mFunction(nullptr), mFirst(0), mSecond(0), mAutoDelete(autoDelete) {}

CDelayedFunction::~CDelayedFunction() = default;

void CDelayedFunction::SetFunction(DelayedFunctionPtr function, LONG first, LONG second) {
  Deactivate();
  mFunction = function;
  mFirst = first;
  mSecond = second;
}

void CDelayedFunction::OnTimer() {
  Deactivate();
  if (mFunction != nullptr) mFunction(mFirst, mSecond);
  if (mAutoDelete) delete this;
}

bool CDelayedFunction::Run(DelayedFunctionPtr function, LONG first, LONG second) {
  auto* delayed = new CDelayedFunction(true);
  delayed->SetFunction(function, first, second);
  if (!delayed->Activate(10)) {
    delete delayed;
    return false;
  }
  return true;
}
