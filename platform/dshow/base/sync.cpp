/*
 * Backs events and the worker's command channel with a mutex and a condition variable each. A
 * caller stores a command and sleeps until the worker replies or ends; the worker reads the
 * command and answers with Reply, which frees the slot. Close has to come before the same object
 * can start another worker.
 */
#include "platform/dshow/base/sync.h"

#include <chrono>

#include "platform/win32/faults.h"

void CAMEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
  }
  if (m_manual)
    m_cv.notify_all();
  else
    m_cv.notify_one();
}

void CAMEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_set = false;
}

bool CAMEvent::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto ready = [this] { return m_set; };
  if (milliseconds == INFINITE)
    m_cv.wait(lock, ready);
  else if (!m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
    return false;
  // Consumed under the same lock that saw it set, so one Set lets one waiter through; two Sets
  // before a Wait count as one.
  if (!m_manual) m_set = false;
  return true;
}

CAMThread::~CAMThread() { Close(); }

bool CAMThread::Create() {
  CAutoLock lock(&m_AccessLock);
  if (m_thread.joinable()) return false;
  if (win32::TakeFault(win32::EFault::kThreadCreate)) return false;
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_hasRequest = m_hasReply = m_ended = false;
  }
  try {
    m_thread = std::thread([this] {
      ThreadProc();
      // Marked under the lock, so a CallWorker already waiting wakes and returns E_FAIL instead of
      // hanging.
      std::lock_guard<std::mutex> l(m_mutex);
      m_ended = true;
      m_cv.notify_all();
    });
  } catch (...) {
    return false;
  }
  return true;
}

DWORD CAMThread::CallWorker(DWORD command) {
  CAutoLock lock(&m_AccessLock);
  std::unique_lock<std::mutex> l(m_mutex);
  if (!m_thread.joinable() || m_ended) return static_cast<DWORD>(E_FAIL);
  m_request = command;
  m_hasRequest = true;
  m_hasReply = false;
  m_cv.notify_all();
  m_cv.wait(l, [this] { return m_hasReply || m_ended; });
  if (!m_hasReply) {
    m_hasRequest = false;
    return static_cast<DWORD>(E_FAIL);
  }
  m_hasReply = false;
  return m_reply;
}

DWORD CAMThread::GetRequest() {
  std::unique_lock<std::mutex> l(m_mutex);
  // The request stays pending until Reply, so a second call before that returns the same command.
  m_cv.wait(l, [this] { return m_hasRequest; });
  return m_request;
}

bool CAMThread::CheckRequest(DWORD* command) {
  std::lock_guard<std::mutex> l(m_mutex);
  if (!m_hasRequest) return false;
  if (command) *command = m_request;
  return true;
}

void CAMThread::Reply(DWORD result) {
  std::lock_guard<std::mutex> l(m_mutex);
  m_hasRequest = false;
  m_reply = result;
  m_hasReply = true;
  m_cv.notify_all();
}

void CAMThread::Close() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}
