// Tasks and item loops: what the user interface starts and stops for one
// job. A direct task runs one administrator; a loop task owns a loop that
// runs a list of items one after another, one graph per item on one
// administrator kept for the run, and shows its progress in the task's
// progress dialog with Cancel and Skip. While a task runs, the preview that
// the window showed is stopped and released; when it stops the preview is
// built again and paused.
//
// Notifications of the loop (p = the loop, q = null): 439922 an item was
// started, 439924 an item finished, 439923 the loop ended or was cancelled.
// Tasks rebroadcast 1003 (their administrator's graph changed state).
//
// User-interface thread only. Each item's graph is built from inside the
// notification that ended the last one; administrators deleted inside their
// own notifications are deleted once those have returned. Cancel and Skip
// of the progress window (its button, Escape, its close box) are carried out
// from a tick of the task's own once the loop is between two steps, never
// inside the loop's own work (a question it asks, the wait for a stopping
// worker); presses that come while one waits count once. A Skip is for the
// item that was current when it was pressed: when that item has ended
// before the skip could be carried out, nothing is skipped.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/CString.h"
#include "uikit/dialogs/ProgressDialogs.h"
#include "uikit/threads/Timer.h"
#include "winkit/WindowsProgressAction.h"

class CDirectShowAdministrator2;
class CDirectShowWindow;

enum : LONG {
  kLoopItemStarted = 439922,
  kLoopEnded = 439923,
  kLoopItemFinished = 439924,
};

class CDxTask : public CListener, public CBroadcaster {
 public:
  CDxTask();
  CDxTask(const CDxTask&) = delete;
  CDxTask& operator=(const CDxTask&) = delete;
  ~CDxTask() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  virtual bool Start();
  // Shows a non-empty GetError text in a message box; false then.
  virtual bool PrepareToStart();
  virtual CString GetError() { return CString(); }
  virtual bool StartSelf() { return false; }
  virtual void Stop(bool restorePreview);
  virtual void StopSelf() {}
  virtual bool IsRunning() { return mRunning; }
  virtual bool IsPaused() { return false; }

  void SetVideoWindow(CDirectShowAdministrator2* preview, CDirectShowWindow* window);
  CProgressDialog2& GetProgressDialog() { return mProgress; }

 protected:
  bool mRunning = false;
  CProgressDialog2 mProgress;
  CDirectShowAdministrator2* mPreview = nullptr;
  CDirectShowWindow* mVideoWindow = nullptr;
};

class CDxDirectTask : public CDxTask {
 public:
  CDxDirectTask() = default;
  ~CDxDirectTask() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool StartSelf() override;
  void StopSelf() override;
  bool IsRunning() override;
  bool IsPaused() override;
  virtual CDirectShowAdministrator2* CreateAdministrator() { return CreateAdministratorSelf(); }
  virtual CDirectShowAdministrator2* CreateAdministratorSelf() { return nullptr; }

  void Snap();
  bool IsFullScreen();
  void ShowFullScreen(bool fullScreen);
  CDirectShowAdministrator2* GetAdministrator() const { return mAdministrator; }

 protected:
  CDirectShowAdministrator2* mAdministrator = nullptr;
};

class CDxLoop2 : public CListener, public CBroadcaster, public CWindowsProgressAction {
 public:
  CDxLoop2() = default;
  CDxLoop2(const CDxLoop2&) = delete;
  CDxLoop2& operator=(const CDxLoop2&) = delete;
  ~CDxLoop2() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // Deletes the administrator.
  virtual void Reset();
  virtual CDirectShowAdministrator2* CreateAdministrator() { return CreateAdministratorSelf(); }
  virtual CDirectShowAdministrator2* CreateAdministratorSelf() = 0;
  // Resumes a paused item, or starts with the first item that starts; false
  // when none is left (the loop has then ended) or no administrator exists.
  virtual bool Start();
  virtual void Skip();
  virtual void Pause();
  virtual void Cancel();
  virtual void OnComplete();
  virtual bool ProcessNext(bool skipped);
  virtual bool NextItem() { return false; }
  virtual bool ProcessItem() { return false; }
  virtual void FailItem() {}
  virtual void FinishLoop() {}

  void SetVideoWindow(CDirectShowWindow* window);
  CDirectShowAdministrator2* GetAdministrator() const { return mAdministrator; }
  // Inside one of the loop's own steps (or its administrator's): a request
  // of the user waits until it has returned.
  bool IsBusy() const;
  // Counts the steps from one item to the next: a request names the item
  // that was current when the user made it.
  unsigned GetTurn() const { return mTurn; }

 protected:
  // Held while a step runs.
  class StBusy {
   public:
    explicit StBusy(CDxLoop2* loop) : mLoop(loop) { ++mLoop->mBusy; }
    ~StBusy() { --mLoop->mBusy; }
    StBusy(const StBusy&) = delete;
    StBusy& operator=(const StBusy&) = delete;

   private:
    CDxLoop2* mLoop;
  };

  CDirectShowAdministrator2* mAdministrator = nullptr;
  CDirectShowWindow* mVideoWindow = nullptr;
  int mBusy = 0;
  unsigned mTurn = 0;
};

class CDxLoopTask : public CDxTask {
 public:
  CDxLoopTask();
  ~CDxLoopTask() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool StartSelf() override;
  void StopSelf() override;
  virtual CDxLoop2* CreateLoop() { return CreateLoopSelf(); }
  virtual CDxLoop2* CreateLoopSelf() { return nullptr; }
  virtual void OnItemEnd() {}

  void SetTitle(const char* title) { mTitle = title ? title : ""; }
  CDxLoop2* GetLoop() const { return mLoop; }

 protected:
  enum class ERequest { kNone, kSkip, kCancel };
  // Notes the user's request and carries it out as soon as the loop allows.
  void Request(ERequest request);
  void CarryOutRequest();

  CDxLoop2* mLoop = nullptr;
  CString mTitle;
  ERequest mRequest = ERequest::kNone;
  // The loop's turn when Skip was pressed: a skip is for that item only.
  unsigned mSkipTurn = 0;
  // The request is carried out right after the press's own message; while
  // the loop is busy, the tick looks again.
  CPostedCall mRequestCall{[this] { CarryOutRequest(); }};
  CTimer mRequestTick;
};
