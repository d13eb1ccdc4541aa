// Locks, events and worker threads of the base classes.
//
// CCritSec is re-entrant for its owner thread. CAMEvent is an event of the
// object's own (never named): auto-reset lets one waiter through per Set,
// manual-reset stays set until Reset. Every wait takes a time-out; INFINITE is
// accepted only where a Decommit, a flush or a command is sure to end it.
//
// CAMThread runs ThreadProc on a worker thread and talks to it through a
// one-slot command channel: CallWorker (any thread, serialised) posts a command
// and waits for the worker's Reply; the worker takes commands with GetRequest
// (blocking) or CheckRequest (polling between samples). A worker that has ended
// answers every later CallWorker at once with an error, so a caller never waits
// on a thread that is gone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

class CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;

  void Lock() {
    m_mutex.lock();
    if (m_depth++ == 0) m_owner.store(std::this_thread::get_id());
  }
  void Unlock() {
    if (--m_depth == 0) m_owner.store(std::thread::id());
    m_mutex.unlock();
  }
  // Whether the calling thread holds the lock (for checks only).
  bool IsOwnedByCaller() const { return m_owner.load() == std::this_thread::get_id(); }

 private:
  std::recursive_mutex m_mutex;
  std::atomic<std::thread::id> m_owner{};
  int m_depth = 0;
};

class CAutoLock {
 public:
  explicit CAutoLock(CCritSec* lock) : m_pLock(lock) { m_pLock->Lock(); }
  ~CAutoLock() { m_pLock->Unlock(); }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CCritSec* m_pLock;
};

class CAMEvent {
 public:
  explicit CAMEvent(BOOL manualReset = FALSE) : m_manual(manualReset != FALSE) {}
  CAMEvent(const CAMEvent&) = delete;
  CAMEvent& operator=(const CAMEvent&) = delete;

  void Set();
  void Reset();
  // True when the event was set within `milliseconds` (INFINITE: no limit).
  bool Wait(DWORD milliseconds = INFINITE);
  // Polls: true (and, auto-reset, consumed) when set.
  bool Check() { return Wait(0); }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_set = false;
  const bool m_manual;
};

class CAMThread {
 public:
  CAMThread() = default;
  CAMThread(const CAMThread&) = delete;
  CAMThread& operator=(const CAMThread&) = delete;
  // Waits for the thread (the subclass must have ended it; see Close).
  virtual ~CAMThread();

  // Starts the worker; false when one runs already or none can be created
  // (the platform's thread-creation fault applies).
  bool Create();
  // Posts a command and waits for the reply; E_FAIL when no worker runs.
  DWORD CallWorker(DWORD command);
  // Worker side: waits for the next command.
  DWORD GetRequest();
  // Worker side: true and the command when one is pending.
  bool CheckRequest(DWORD* command);
  // Worker side: answers the pending command.
  void Reply(DWORD result);
  // Joins a worker that has returned from ThreadProc (or is about to).
  void Close();
  bool ThreadExists() const { return m_thread.joinable(); }

 protected:
  // Runs on the worker; its result is the thread's exit code.
  virtual DWORD ThreadProc() = 0;
  // Held by CallWorker for the whole exchange (one caller at a time).
  CCritSec m_AccessLock;
  // Guards the worker's state that the owner also reads.
  CCritSec m_WorkerLock;

 private:
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_hasRequest = false;
  bool m_hasReply = false;
  bool m_ended = false;
  DWORD m_request = 0;
  DWORD m_reply = 0;
};
