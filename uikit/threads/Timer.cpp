/*
 * Runs timers and posted calls over one shared hidden window. Each successful Activate or Post
 * takes a hold on the window and each end of one gives it back; the first hold creates the window
 * and the last release destroys it. A tick is matched by its id in the list of active timers, a
 * posted call by its serial in the list of pending calls, so neither message carries a pointer to
 * an object.
 */
#include "uikit/threads/Timer.h"

#include <algorithm>
#include <vector>

namespace {

// Posted to the "Timers" window: wParam = the posting's serial.
constexpr UINT kPostedCallMessage = WM_USER + 202;

// The "Timers" window and the number of active timers. Timers live on the
// user-interface thread only, so nothing here is locked.
CTimerDispatcher* gDispatcher = nullptr;
// Pending posted calls are counted here too, so the window outlives the last timer while a call is
// waiting.
int gActiveTimers = 0;

// The count rises only on success, so a caller that got false must not release.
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
  // Cleared before the window is destroyed, so whatever acquires it meanwhile gets a new one.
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
  if (message == kPostedCallMessage) {
    CPostedCall::Serve(static_cast<DWORD>(wParam));
    return 0;
  }
  return CHiddenFrameWnd::WindowProc(message, wParam, lParam);
}

CTimer::CTimer() : mSystemTimer(0), mTimerId(0), mInTick(false), mPeriod(0) {}

// The copy takes id and period but not the running state: it is inactive and not in the list.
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
  // A running timer keeps its period; to change it, call Deactivate first.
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
  // An inactive timer returns here, so the window is released just once for each activation.
  if (mSystemTimer == 0) return;
  if (gDispatcher != nullptr) KillTimer(gDispatcher->GetSafeHwnd(), mTimerId);
  mSystemTimer = 0;
  ReleaseDispatcher();
}

// One above the highest id in the list, starting at 200: with 200 and 203 active the next is 204.
DWORD CTimer::GetFreeTimerId() {
  DWORD candidate = 200;
  for (int i = 0; i < sTimerList.GetItemCount(); ++i) {
    auto* timer = static_cast<CTimer*>(sTimerList.GetAt(i));
    if (timer != nullptr && timer->mTimerId >= candidate) candidate = timer->mTimerId + 1;
  }
  return candidate;
}

void CTimer::OnTimer() {
  // A tick that arrives while a listener is still busy with the last one, as in a nested message
  // loop, is dropped.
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
  // A system timer repeats until it is killed; stopping it before the call makes this run once.
  Deactivate();
  if (mFunction != nullptr) mFunction(mFirst, mSecond);
  if (mAutoDelete) delete this;
}

bool CDelayedFunction::Run(DelayedFunctionPtr function, LONG first, LONG second) {
  auto* delayed = new CDelayedFunction(true);
  delayed->SetFunction(function, first, second);
  // Once active, the object deletes itself after its tick. On failure it is deleted here and the
  // function is not run.
  if (!delayed->Activate(10)) {
    delete delayed;
    return false;
  }
  return true;
}

namespace {

// The pending posted calls, on the user-interface thread only.
std::vector<CPostedCall*> gPendingCalls;
DWORD gLastSerial = 0;

}  // namespace

CPostedCall::CPostedCall(std::function<void()> call) : mCall(std::move(call)) {}

CPostedCall::~CPostedCall() { Cancel(); }

bool CPostedCall::Post() {
  if (IsPending() || !AcquireDispatcher()) return false;
  DWORD serial = ++gLastSerial;
  // Serial 0 marks a call that is not pending, so the counter skips it when it wraps.
  if (serial == 0) serial = ++gLastSerial;
  if (!PostMessage(gDispatcher->GetSafeHwnd(), kPostedCallMessage, serial, 0)) {
    ReleaseDispatcher();
    return false;
  }
  mSerial = serial;
  gPendingCalls.push_back(this);
  return true;
}

void CPostedCall::Cancel() {
  if (!IsPending()) return;
  // The message itself stays in the queue; Serve finds no call with its serial and ignores it.
  mSerial = 0;
  gPendingCalls.erase(std::remove(gPendingCalls.begin(), gPendingCalls.end(), this), gPendingCalls.end());
  ReleaseDispatcher();
}

void CPostedCall::Serve(DWORD serial) {
  auto it = std::find_if(gPendingCalls.begin(), gPendingCalls.end(),
                         [serial](const CPostedCall* call) { return call->mSerial == serial; });
  if (it == gPendingCalls.end()) return;
  CPostedCall* call = *it;
  gPendingCalls.erase(it);
  // Reset before the call, so the function can post the same object again, and a Cancel from
  // inside does not release the window twice.
  call->mSerial = 0;
  // The call may post again, or free its object: the window is given back
  // only after it, and the object is not touched again.
  std::function<void()> run = call->mCall;
  // Runs a copy, because the function may free the object and with it the original.
  if (run) run();
  ReleaseDispatcher();
}
