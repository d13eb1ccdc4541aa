// Thread wrappers: a one-shot worker and the writer thread of a buffered
// controller, whose subclass writes each filled buffer on that thread.
#pragma once

#include <atomic>

#include "corekit/persist/WriteBehindBuffer.h"
#include "platform/win32/types.h"
#include "winkit/OmCriticalSection.h"

class CSimpleWorkerThread {
 public:
  CSimpleWorkerThread();
  CSimpleWorkerThread(const CSimpleWorkerThread&) = delete;
  CSimpleWorkerThread& operator=(const CSimpleWorkerThread&) = delete;
  virtual ~CSimpleWorkerThread();

  // Runs ExecuteSelf(parameter) on a new thread, then Finish. False, and not
  // running, when the thread could not be started.
  bool Execute(LONG parameter);
  LONG GetParam() const { return mParameter; }
  // The end of the run: no longer running; deletes the object when flagged.
  void Finish();
  bool IsRunning() const { return mRunning.load(); }
  // The work, on the new thread; nothing here.
  virtual void ExecuteSelf(LONG parameter);

 protected:
  bool mDeleteWhenFinished;

 private:
  static DWORD ThreadMain(LPVOID self);

  HANDLE mThread;
  DWORD mThreadId;
  LONG mParameter;
  std::atomic<bool> mRunning;
};

class CThreadBufferController;

class CDoubleBufferThread {
 public:
  CDoubleBufferThread();
  CDoubleBufferThread(const CDoubleBufferThread&) = delete;
  CDoubleBufferThread& operator=(const CDoubleBufferThread&) = delete;
  virtual ~CDoubleBufferThread();

  void SetController(CThreadBufferController* controller) { mController = controller; }
  // Starts the thread; false when it could not be started.
  bool Execute();
  // Writes buffers until End, then what is still waiting, on the thread.
  virtual void ExecuteSelf();
  void Finish();
  bool IsRunning() const { return mThread.load() != nullptr; }
  void End() { mEnd = true; }

 private:
  static DWORD ThreadMain(LPVOID self);

  CThreadBufferController* mController;
  std::atomic<HANDLE> mThread;
  std::atomic<bool> mEnd;
};

// A write-behind controller whose buffers are written on its own thread.
class CThreadBufferController : public CBufferController {
 public:
  CThreadBufferController();
  ~CThreadBufferController() override;

  bool IsOpen() override;
  // Starts the writer thread; false when it runs already or cannot start.
  bool OpenSelf() override;
  // Stops the writer thread once it has written what waits, and waits for it.
  // Not to be called on the writer thread.
  void CloseSelf() override;
  bool WriteData(const void* bytes, DWORD length) override;
  void EndWrite(CDataBuffer* buffer) override;
  // On the writer thread: writes the current buffer; false when none waits.
  bool WriteInThread();
  // The subclass writes the buffer's bytes to its target; nothing here.
  virtual void WriteBufferInThread(CDataBuffer* buffer);

 protected:
  void WaitForBuffer(CDataBuffer* buffer) override;

  COmCriticalSection mLock;
  CDoubleBufferThread mWriter;
};
