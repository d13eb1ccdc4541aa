#include "winkit/SimpleWorkerThread.h"

#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

CSimpleWorkerThread::CSimpleWorkerThread()
    : mDeleteWhenFinished(false), mThread(nullptr), mThreadId(0), mParameter(0), mRunning(false) {}

CSimpleWorkerThread::~CSimpleWorkerThread() = default;

DWORD CSimpleWorkerThread::ThreadMain(LPVOID self) {
  auto* thread = static_cast<CSimpleWorkerThread*>(self);
  thread->ExecuteSelf(thread->GetParam());
  thread->Finish();
  return 0;
}

bool CSimpleWorkerThread::Execute(LONG parameter) {
  mRunning = true;
  mParameter = parameter;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ThreadMain, this, CREATE_SUSPENDED, &id);
  if (thread == nullptr) {
    // Nothing will ever finish this run: say so instead of running forever.
    mRunning = false;
    return false;
  }
  mThread = thread;
  mThreadId = id;
  ResumeThread(thread);
  return true;
}

void CSimpleWorkerThread::Finish() {
  // The handle was stored before the thread was resumed.
  HANDLE thread = mThread;
  mThread = nullptr;
  mThreadId = 0;
  if (thread != nullptr) CloseHandle(thread);
  // Once it is not running, the owner may destroy an object that is not
  // flagged: read the flag before.
  bool deleteNow = mDeleteWhenFinished;
  mRunning = false;
  if (deleteNow) delete this;
}

void CSimpleWorkerThread::ExecuteSelf(LONG) {}

CDoubleBufferThread::CDoubleBufferThread() : mController(nullptr), mThread(nullptr), mEnd(false) {}
CDoubleBufferThread::~CDoubleBufferThread() = default;

DWORD CDoubleBufferThread::ThreadMain(LPVOID self) {
  auto* thread = static_cast<CDoubleBufferThread*>(self);
  thread->ExecuteSelf();
  thread->Finish();
  return 0;
}

bool CDoubleBufferThread::Execute() {
  mEnd = false;
  HANDLE thread = CreateThread(nullptr, 0, ThreadMain, this, CREATE_SUSPENDED, nullptr);
  if (thread == nullptr) return false;
  mThread = thread;
  ResumeThread(thread);
  return true;
}

void CDoubleBufferThread::ExecuteSelf() {
  if (mController == nullptr) return;
  while (!mEnd) {
    if (!mController->WriteInThread() && !mEnd) Sleep(20);
  }
  // Asked to stop: what the producer handed over is still written, not lost.
  while (mController->WriteInThread()) {}
}

void CDoubleBufferThread::Finish() {
  HANDLE thread = mThread.exchange(nullptr);
  if (thread != nullptr) CloseHandle(thread);
}

CThreadBufferController::CThreadBufferController() { mWriter.SetController(this); }

CThreadBufferController::~CThreadBufferController() { Release(); }

bool CThreadBufferController::IsOpen() { return mWriter.IsRunning(); }

bool CThreadBufferController::OpenSelf() {
  if (IsOpen()) return false;
  return mWriter.Execute();
}

void CThreadBufferController::CloseSelf() {
  mWriter.End();
  while (IsOpen()) Sleep(40);
}

bool CThreadBufferController::WriteData(const void* bytes, DWORD length) {
  // Waits, without the lock, until a buffer can take the block at once. The
  // base's own wait would decide on the buffers as they were before it: the
  // writer may meanwhile finish both and then nobody hands the block on.
  for (;;) {
    {
      COmSingleLock lock(mLock, true);
      CDataBuffer* first = GetFirstBuffer();
      CDataBuffer* current = GetCurrentBuffer();
      if (first == nullptr || (current == nullptr ? first->IsAvailable() : GetOtherBuffer(current)->IsAvailable())) {
        return CBufferController::WriteData(bytes, length);
      }
    }
    Sleep(20);
  }
}

void CThreadBufferController::EndWrite(CDataBuffer* buffer) {
  COmSingleLock lock(mLock, true);
  CBufferController::EndWrite(buffer);
}

void CThreadBufferController::WaitForBuffer(CDataBuffer* buffer) {
  // The writer thread needs the lock to free the buffer.
  mLock.Unlock();
  CBufferController::WaitForBuffer(buffer);
  mLock.Lock();
}

bool CThreadBufferController::WriteInThread() {
  COmSingleLock lock(mLock, true);
  CDataBuffer* current = GetCurrentBuffer();
  if (current == nullptr) return false;
  WriteBufferInThread(current);
  // EndWrite frees it and hands on the other buffer when that one is filled.
  EndWrite(current);
  return true;
}

void CThreadBufferController::WriteBufferInThread(CDataBuffer*) {}
