// The system reference clock (CLSID_SystemClock): the time of the machine's
// monotonic clock in 100 ns units, never going back, and advise requests that
// set a win32 event once at a given time or every period.
//
// The graph manager makes one for a graph unless the owner chose another
// clock or none (SetSyncSource(NULL)), and hands it to every filter. Any
// thread may call it. One worker thread of the clock's own, started at the
// first advise request and ended with the clock, serves the requests; the
// events named in requests belong to the callers, who unadvise before closing
// them (a closed handle is refused by SetEvent and does no harm).
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/com/implements.h"
#include "platform/dshow/interfaces.h"

namespace dshow {

class CSystemClock final : public com::Implements<IReferenceClock> {
 public:
  // A new clock has one reference, the caller's.
  CSystemClock() = default;
  static CSystemClock* Create() { return new CSystemClock(); }

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT GetTime(REFERENCE_TIME* time) override;
  // E_INVALIDARG for a time before 0 or a null event; the event is set once
  // when GetTime reaches base + offset (at once when it already has).
  HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME offset, HEVENT event, DWORD_PTR* cookie) override;
  // The event is set at start and every period after it (period > 0).
  HRESULT AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, HSEMAPHORE semaphore, DWORD_PTR* cookie) override;
  // S_FALSE for a request that already ended or was never made.
  HRESULT Unadvise(DWORD_PTR cookie) override;

  // The monotonic clock behind every system clock, in 100 ns units.
  static REFERENCE_TIME Now();

 private:
  ~CSystemClock() override;

  struct Request {
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0: once
    HANDLE event;
  };

  HRESULT Add(const Request& request, DWORD_PTR* cookie);
  void Serve();

  std::mutex mLock;
  std::condition_variable mChanged;
  std::map<DWORD_PTR, Request> mRequests;
  DWORD_PTR mNextCookie = 1;
  bool mQuit = false;
  std::thread mWorker;
  std::atomic<REFERENCE_TIME> mLast{0};
};

}  // namespace dshow
