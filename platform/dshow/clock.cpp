/*
 * Reads the steady clock in 100 ns units and serves timed signals from one worker thread.
 * AdviseTime and AdvisePeriodic check their arguments and pass a request to Add, which stores it
 * under a cookie and wakes Serve. Serve signals what is due, then sleeps until the earliest
 * remaining time. mLock guards the request map, the cookie counter and mQuit, while GetTime needs
 * only an atomic.
 */
#include "platform/dshow/clock.h"

#include <chrono>

#include "platform/com/com.h"
#include "platform/win32/sync.h"

namespace dshow {

namespace {

com::ClassRegistrar gSystemClockClass(CLSID_SystemClock, &com::CreateUnaggregated<CSystemClock, IReferenceClock>,
                                      "System Clock");

}  // namespace

REFERENCE_TIME CSystemClock::Now() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

CSystemClock::~CSystemClock() {
  {
    // Setting the flag under mLock keeps the worker from missing it between its test of mQuit and
    // its wait.
    std::lock_guard<std::mutex> hold(mLock);
    mQuit = true;
  }
  mChanged.notify_all();
  if (mWorker.joinable()) mWorker.join();
}

HRESULT CSystemClock::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IReferenceClock)
    return com::GetInterface(static_cast<IReferenceClock*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CSystemClock::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  REFERENCE_TIME now = Now();
  REFERENCE_TIME last = mLast.load();
  // A failed exchange reloads last, so the loop ends once this time is stored or another thread
  // has stored one at least as late.
  while (now > last && !mLast.compare_exchange_weak(last, now)) {}
  *time = now > last ? now : last;
  return S_OK;
}

HRESULT CSystemClock::AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD_PTR* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!event || base < 0 || offset < 0 || base + offset < 0) return E_INVALIDARG;
  return Add(Request{base + offset, 0, reinterpret_cast<HANDLE>(event)}, cookie);
}

HRESULT CSystemClock::AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HSEMAPHORE semaphore,
                                     DWORD_PTR* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!semaphore || start < 0 || period <= 0) return E_INVALIDARG;
  return Add(Request{start, period, reinterpret_cast<HANDLE>(semaphore)}, cookie);
}

HRESULT CSystemClock::Add(const Request& request, DWORD_PTR* cookie) {
  {
    std::lock_guard<std::mutex> hold(mLock);
    *cookie = mNextCookie++;
    mRequests[*cookie] = request;
    if (!mWorker.joinable()) mWorker = std::thread([this] { Serve(); });
  }
  mChanged.notify_all();
  return S_OK;
}

HRESULT CSystemClock::Unadvise(DWORD_PTR cookie) {
  std::lock_guard<std::mutex> hold(mLock);
  // Serve signals under the same lock, so no signal for this cookie follows the return.
  return mRequests.erase(cookie) ? S_OK : S_FALSE;
}

void CSystemClock::Serve() {
  std::unique_lock<std::mutex> hold(mLock);
  while (!mQuit) {
    REFERENCE_TIME now = Now();
    REFERENCE_TIME next = -1;
    for (auto it = mRequests.begin(); it != mRequests.end();) {
      Request& r = it->second;
      // A request due at 100 with period 30, first seen at 175, is signalled once and moves to
      // 190, the next step after now.
      if (r.due <= now) {
        SetEvent(r.event);
        if (r.period == 0) {
          it = mRequests.erase(it);
          continue;
        }
        // Periods that passed meanwhile merge into one signal.
        r.due += ((now - r.due) / r.period + 1) * r.period;
      }
      if (next < 0 || r.due < next) next = r.due;
      ++it;
    }
    if (next < 0)
      mChanged.wait(hold);
    else
      mChanged.wait_for(hold, std::chrono::nanoseconds((next - now) * 100));
  }
}

}  // namespace dshow
