/*
 * Maps the critical section calls onto a recursive mutex and builds events from a flag guarded by
 * a mutex and a condition variable. CreateEventA publishes an Event as a handle; SetEvent and
 * ResetEvent turn the handle back into the object through SetEventState and change its flag, which
 * releases or holds back the threads in Wait.
 */
#include "platform/win32/sync.h"

#include <chrono>
#include <condition_variable>
#include <thread>

// The mutex is built and destroyed with the struct itself, so neither call has work to do.
void InitializeCriticalSection(LPCRITICAL_SECTION) {}
void DeleteCriticalSection(LPCRITICAL_SECTION) {}
void EnterCriticalSection(LPCRITICAL_SECTION section) { section->mutex.lock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) { return section->mutex.try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { section->mutex.unlock(); }

namespace {

class Event : public win32::KernelObject {
 public:
  Event(bool manualReset, bool signalled) : mManual(manualReset), mSignalled(signalled) {}

  bool Wait(DWORD ms) override {
    std::unique_lock<std::mutex> lock(mMutex);
    auto ready = [this] { return mSignalled; };
    if (ms == INFINITE) {
      mChanged.wait(lock, ready);
    } else if (!mChanged.wait_for(lock, std::chrono::milliseconds(ms), ready)) {
      return false;
    }
    // Cleared under the same lock that saw it set, so one waiter alone consumes an auto-reset
    // signal; two Sets before a Wait let one thread through, not two.
    if (!mManual) mSignalled = false;
    return true;
  }

  bool IsSignalled() override {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSignalled;
  }

  void Set(bool on) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSignalled = on;
    if (on) {
      if (mManual) {
        mChanged.notify_all();
      } else {
        mChanged.notify_one();
      }
    }
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mManual;
  bool mSignalled;
};

bool SetEventState(HANDLE handle, bool on) {
  win32::KernelObject* object = win32::AcquireObject(handle);
  Event* event = dynamic_cast<Event*>(object);
  if (event != nullptr) event->Set(on);
  // A handle of another kind was acquired too, so its reference is given back even though the call
  // reports false.
  if (object != nullptr) object->Release();
  return event != nullptr;
}

}  // namespace

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (name != nullptr && name[0] != '\0') return nullptr;
  return (new Event(manualReset != FALSE, initialState != FALSE))->Publish();
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true) ? TRUE : FALSE; }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false) ? TRUE : FALSE; }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}
