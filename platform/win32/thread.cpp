/*
 * Runs Win32-style threads on detached std::threads, with a reference-counted object holding the
 * state both sides share. CreateThread publishes a handle and starts the thread, which stores its
 * id and then parks until its suspend count is 0 or its handle is closed. The calls that take a
 * handle turn it into a counted object, use it and release it. One mutex guards the changing
 * state, and one condition variable wakes whoever waits for it.
 */
#include "platform/win32/thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/win32/faults.h"

namespace {

// Starts at 1 so that 0 can stand for an id not yet stored and for no thread at all.
std::atomic<DWORD> gNextThreadId{1};

class Thread : public win32::KernelObject {
 public:
  Thread(LPTHREAD_START_ROUTINE routine, LPVOID parameter, bool suspended)
      : mRoutine(routine), mParameter(parameter), mSuspendCount(suspended ? 1 : 0) {}

  bool Start() {
    // Taken before the thread exists, because Run may reach its own Release before this function
    // returns.
    AddRef();  // the running thread's own reference
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      // No thread will run to give this reference back.
      Release();
      return false;
    }
    return true;
  }

  DWORD Resume() {
    std::lock_guard<std::mutex> lock(mMutex);
    DWORD previous = mSuspendCount;
    // The count stops at 0, so resuming a running thread changes nothing and returns 0.
    if (mSuspendCount > 0 && --mSuspendCount == 0) mChanged.notify_all();
    return previous;
  }

  // A thread whose handle went away before it was ever resumed never runs.
  void OnHandleClosed() override {
    std::lock_guard<std::mutex> lock(mMutex);
    mAbandoned = true;
    // Wakes a parked thread so that it can end and drop its reference; one already past that point
    // is unaffected.
    mChanged.notify_all();
  }

  bool Wait(DWORD ms) override {
    std::unique_lock<std::mutex> lock(mMutex);
    // Tested before any blocking, so a timeout of 0 just reports the state, and a finished thread
    // is seen at once.
    auto done = [this] { return mFinished; };
    if (ms == INFINITE) {
      mChanged.wait(lock, done);
      return true;
    }
    return mChanged.wait_for(lock, std::chrono::milliseconds(ms), done);
  }

  bool IsSignalled() override {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFinished;
  }

  DWORD ExitCode() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFinished ? mExitCode : STILL_ACTIVE;
  }

  DWORD Id() {
    std::unique_lock<std::mutex> lock(mMutex);
    // Returns for a suspended thread too, since Run stores the id before it parks.
    mChanged.wait(lock, [this] { return mId != 0; });
    return mId;
  }

 private:
  void Run() {
    DWORD id = GetCurrentThreadId();
    bool run = false;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      mId = id;
      mChanged.notify_all();
      mChanged.wait(lock, [this] { return mSuspendCount == 0 || mAbandoned; });
      // A count of 0 wins even if the handle is closed as well, so a resume followed at once by a
      // close still runs the routine.
      run = mSuspendCount == 0;
    }
    // Called without the lock, so others can wait on, query or resume the thread meanwhile.
    DWORD code = run ? mRoutine(mParameter) : 0;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      // Set under the same lock as mFinished, so whoever sees the thread finished also gets its
      // code.
      mExitCode = code;
      mFinished = true;
      mChanged.notify_all();
    }
    // May free the object, so it comes after the lock is released and nothing touches a member
    // afterwards.
    Release();
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  LPTHREAD_START_ROUTINE mRoutine;
  LPVOID mParameter;
  DWORD mSuspendCount;
  DWORD mId = 0;
  DWORD mExitCode = STILL_ACTIVE;
  bool mFinished = false;
  bool mAbandoned = false;
};

// Passes the reference back through object even when the handle names another kind of object and
// the result is null. Callers therefore release object, not the thread pointer.
Thread* AcquireThread(HANDLE handle, win32::KernelObject** object) {
  *object = win32::AcquireObject(handle);
  return dynamic_cast<Thread*>(*object);
}

}  // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags, LPDWORD threadId) {
  if (routine == nullptr || win32::TakeFault(win32::EFault::kThreadCreate)) return nullptr;
  // The handle reference is taken before the thread starts, so a thread that
  // ends at once cannot free the object under us.
  Thread* thread = new Thread(routine, parameter, (flags & CREATE_SUSPENDED) != 0);
  HANDLE handle = thread->Publish();
  if (!thread->Start()) {
    CloseHandle(handle);
    return nullptr;
  }
  // Waits until the new thread has stored its id.
  if (threadId != nullptr) *threadId = thread->Id();
  return handle;
}

DWORD ResumeThread(HANDLE handle) {
  win32::KernelObject* object = nullptr;
  Thread* thread = AcquireThread(handle, &object);
  DWORD result = thread != nullptr ? thread->Resume() : 0xFFFFFFFFu;
  if (object != nullptr) object->Release();
  return result;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  win32::KernelObject* object = nullptr;
  Thread* thread = AcquireThread(handle, &object);
  if (thread != nullptr && exitCode != nullptr) *exitCode = thread->ExitCode();
  if (object != nullptr) object->Release();
  return thread != nullptr ? TRUE : FALSE;
}

DWORD GetThreadId(HANDLE handle) {
  win32::KernelObject* object = nullptr;
  Thread* thread = AcquireThread(handle, &object);
  DWORD id = thread != nullptr ? thread->Id() : 0;
  if (object != nullptr) object->Release();
  return id;
}

DWORD GetCurrentThreadId() {
  // Drawn on a thread's first call, so threads not made by CreateThread get an id as well.
  thread_local DWORD id = gNextThreadId.fetch_add(1);
  return id;
}
