// Kernel objects behind HANDLE values: events, threads and whatever else is
// waited on or closed with CloseHandle. A handle is valid from its creation
// until its last reference is closed; stale or foreign values are refused.
#pragma once

#include <atomic>

#include "platform/win32/types.h"

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

namespace win32 {

class KernelObject {
 public:
  KernelObject();
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;

  // Waits until the object is signalled; true when it was within `ms`.
  virtual bool Wait(DWORD ms);
  // Whether a wait would return at once.
  virtual bool IsSignalled();
  // The caller's handle was closed (other references may remain).
  virtual void OnHandleClosed();

  // Registers the object and gives its handle (one reference, the caller's).
  HANDLE Publish();
  void AddRef();
  // Drops one reference; the last one unregisters and deletes the object.
  void Release();
  // Marks the caller's handle closed; false when it already was.
  bool CloseOnce() { return !mClosed.exchange(true); }
  bool IsClosed() const { return mClosed.load(); }

 protected:
  virtual ~KernelObject();

 private:
  std::atomic<int> mRefs{1};
  std::atomic<bool> mClosed{false};
};

// The object behind a handle with one more reference taken, or null for a
// null, invalid or stale handle. The caller releases it.
KernelObject* AcquireObject(HANDLE handle);

}  // namespace win32

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
