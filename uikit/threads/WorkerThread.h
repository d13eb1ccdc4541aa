// The base of every background job: the work runs on its own thread, while
// its start, finish, updates and forwarded broadcasts reach the listeners on
// the user-interface thread through the hidden "Threads" window.
#pragma once

#include <atomic>

#include "corekit/persist/Broadcaster.h"
#include "platform/win32/types.h"
#include "uikit/threads/HiddenFrame.h"
#include "winkit/WindowsProgressAction.h"

// Broadcast codes: p = the worker thread, q = null.
constexpr LONG kWorkerThreadStartedMessage = 2000000;
constexpr LONG kWorkerThreadFinishedMessage = 2000001;

// Messages of the "Threads" window; the second parameter is the worker thread.
constexpr UINT kWorkerThreadUpdateMessage = WM_USER + 200;
constexpr UINT kWorkerThreadFinishMessage = WM_USER + 202;
constexpr UINT kWorkerThreadBroadcastMessage = WM_USER + 203;  // first parameter: the message

class CWorkerThreadDispatcher : public CHiddenFrameWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CWorkerThread : public CBroadcaster, public CWindowsProgressAction {
 public:
  CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;
  // Does not stop a running thread: a running object must not be destroyed.
  ~CWorkerThread() override;

  // PrepareSelf, then the thread. True when it started; false when PrepareSelf
  // refused or the thread could not be created (then nothing runs, nothing is
  // broadcast and the object is the caller's as before).
  bool Execute(LONG parameter);
  virtual bool PrepareSelf(LONG parameter);
  // The work, on the worker thread.
  virtual void ExecuteSelf(LONG parameter);
  LONG GetParam() const { return mParameter; }

  // The end of a run, called on the worker thread: FinishSelf runs on the
  // dispatcher's thread, which the caller waits for; without a dispatcher it
  // runs here.
  void Finish();
  // Clears the handle, broadcasts 2000001, deletes the object when auto-delete is on.
  virtual void FinishSelf();
  // UpdateSelf on the dispatcher's thread; the caller waits for it.
  void Update();
  virtual void UpdateSelf();
  // Broadcasts `message` on the dispatcher's thread with p = this, q = null.
  void IndirectBroadcast(LONG message, const void* p, const void* q);

  virtual void Cancel();
  bool IsCanceled() const { return mCanceled.load(); }
  // From Execute until FinishSelf.
  bool IsRunning() const { return mThread.load() != nullptr; }
  double GetProgress() override;

  bool GetAutoDelete() const { return mAutoDelete; }
  void SetAutoDelete(bool autoDelete) { mAutoDelete = autoDelete; }

  // The "Threads" window (null when none exists) and the objects alive.
  static CWorkerThreadDispatcher* GetDispatcher();
  static int GetThreadCount();

 protected:
  bool mAutoDelete;
  double mProgress;

 private:
  static DWORD ThreadMain(LPVOID self);

  std::atomic<HANDLE> mThread;
  std::atomic<DWORD> mThreadId;
  LONG mParameter;
  std::atomic<bool> mCanceled;
};
