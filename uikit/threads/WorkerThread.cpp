/*
 * Runs a job's work on its own thread and brings its finish, updates and forwarded broadcasts to
 * the thread that serves one hidden window. Execute announces the start and releases the thread;
 * ThreadMain does the work and then calls Finish, which sends the object's address to the window,
 * where WindowProc calls the matching method while the worker waits. The window sits in a counted
 * holder guarded by a mutex: the first constructor makes it and the last destructor takes it down.
 */
#include "uikit/threads/WorkerThread.h"

#include <mutex>

#include "platform/win32/thread.h"

namespace {

// The "Threads" window exists while any worker-thread object does.
struct DispatcherHolder {
  std::mutex mutex;
  CWorkerThreadDispatcher* window = nullptr;
  int count = 0;
};

DispatcherHolder& Holder() {
  // The holder is never freed, so an object destroyed late in program exit still finds a valid
  // mutex and count.
  static DispatcherHolder* holder = new DispatcherHolder;
  return *holder;
}

void AcquireDispatcher() {
  DispatcherHolder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  // The count goes up even when the window cannot be made, because the destructor lowers it either
  // way.
  ++h.count;
  // Made again when an earlier attempt failed.
  if (h.window == nullptr) {
    auto* window = new CWorkerThreadDispatcher;
    if (window->Create("Threads")) {
      h.window = window;
    } else {
      delete window;
    }
  }
}

void ReleaseDispatcher() {
  CWorkerThreadDispatcher* window = nullptr;
  {
    DispatcherHolder& h = Holder();
    std::lock_guard<std::mutex> lock(h.mutex);
    // With two objects alive the first release goes from 2 to 1 and returns; the second reaches 0
    // and takes the window out.
    if (--h.count > 0) return;
    h.count = 0;
    window = h.window;
    h.window = nullptr;
  }
  // Sent after the lock is released: a handler on the window's thread may itself need this mutex,
  // for instance through DispatcherWindow, and would deadlock with a sender that held it.
  if (window != nullptr) window->SendMessage(kDestroyHiddenFrameMessage, 0, 0);
}

HWND DispatcherWindow() {
  DispatcherHolder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  return h.window != nullptr ? h.window->GetSafeHwnd() : nullptr;
}

}  // namespace

LRESULT CWorkerThreadDispatcher::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* thread = reinterpret_cast<CWorkerThread*>(lParam);
  switch (message) {
    case kWorkerThreadUpdateMessage:
      if (thread != nullptr) thread->UpdateSelf();
      return 0;
    case kDestroyHiddenFrameMessage:
      DestroyWindow();
      return 0;
    case kWorkerThreadFinishMessage:
      if (thread != nullptr) thread->FinishSelf();
      return 0;
    case kWorkerThreadBroadcastMessage:
      if (thread != nullptr) thread->Broadcast(static_cast<LONG>(wParam), thread, nullptr);
      return 0;
    default:
      return CHiddenFrameWnd::WindowProc(message, wParam, lParam);
  }
}

CWorkerThread::CWorkerThread()
    : mAutoDelete(true), mProgress(0), mThread(nullptr), mThreadId(0), mParameter(0), mCanceled(false) {
  AcquireDispatcher();
}

CWorkerThread::~CWorkerThread() { ReleaseDispatcher(); }

DWORD CWorkerThread::ThreadMain(LPVOID self) {
  auto* thread = static_cast<CWorkerThread*>(self);
  thread->ExecuteSelf(thread->GetParam());
  thread->Finish();  // the object may be gone from here on
  return 0;
}

bool CWorkerThread::Execute(LONG parameter) {
  if (!PrepareSelf(parameter)) return false;
  StartProgress();
  mCanceled = false;
  mParameter = parameter;
  DWORD id = 0;
  // Created suspended so that mThread is set before the work can end. Otherwise FinishSelf could
  // clear the handle first and the assignment here would leave IsRunning true.
  HANDLE thread = CreateThread(nullptr, 0, ThreadMain, this, CREATE_SUSPENDED, &id);
  if (thread == nullptr) return false;
  mThread = thread;
  mThreadId = id;
  // Announced before the work can run, so that no finish can come first and an
  // object that finishes on its own thread is not touched after it is gone.
  Broadcast(kWorkerThreadStartedMessage, this, nullptr);
  ResumeThread(thread);
  return true;
}

bool CWorkerThread::PrepareSelf(LONG) { return true; }
void CWorkerThread::ExecuteSelf(LONG) {}

void CWorkerThread::Finish() {
  // Finishing belongs on the dispatcher's thread whether or not anybody
  // listens: that is where the object is deleted and its owner looks at it.
  HWND window = DispatcherWindow();
  if (window != nullptr) {
    SendMessage(window, kWorkerThreadFinishMessage, 0, reinterpret_cast<LPARAM>(this));
  } else {
    FinishSelf();
  }
}

void CWorkerThread::FinishSelf() {
  bool deleteNow = mAutoDelete;
  // Cleared before the broadcast, so a listener sees IsRunning as false and may call Execute again
  // from its reaction.
  HANDLE thread = mThread.exchange(nullptr);
  mThreadId = 0;
  if (thread != nullptr) CloseHandle(thread);
  Broadcast(kWorkerThreadFinishedMessage, this, nullptr);
  if (deleteNow) delete this;
}

void CWorkerThread::Update() {
  HWND window = DispatcherWindow();
  // Without a window the update is dropped, unlike Finish, which then does its work on the calling
  // thread.
  if (window != nullptr) SendMessage(window, kWorkerThreadUpdateMessage, 0, reinterpret_cast<LPARAM>(this));
}

void CWorkerThread::UpdateSelf() {}

void CWorkerThread::IndirectBroadcast(LONG message, const void*, const void*) {
  HWND window = DispatcherWindow();
  if (window != nullptr) {
    // The cast through ULONG keeps the 32 bits of the code, and WindowProc casts them back to the
    // same LONG.
    SendMessage(window, kWorkerThreadBroadcastMessage, static_cast<WPARAM>(static_cast<ULONG>(message)),
                reinterpret_cast<LPARAM>(this));
  }
}

void CWorkerThread::Cancel() { mCanceled = true; }

double CWorkerThread::GetProgress() { return mProgress; }

CWorkerThreadDispatcher* CWorkerThread::GetDispatcher() {
  DispatcherHolder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  return h.window;
}

int CWorkerThread::GetThreadCount() {
  DispatcherHolder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  return h.count;
}
