/*
 * Keeps a process-wide set of published objects, so that a HANDLE value is looked up before it is
 * dereferenced. Publish adds an object and the last Release removes it; between those,
 * AcquireObject lends out references that keep it alive while a thread waits on it or closes it.
 */
#include "platform/win32/handles.h"

#include <mutex>
#include <unordered_set>

namespace win32 {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_set<KernelObject*> live;
};

// Never destroyed: detached threads may close handles during exit.
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

KernelObject::KernelObject() = default;
KernelObject::~KernelObject() = default;

bool KernelObject::Wait(DWORD) { return false; }
bool KernelObject::IsSignalled() { return false; }
void KernelObject::OnHandleClosed() {}

HANDLE KernelObject::Publish() {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.live.insert(this);
  return static_cast<HANDLE>(this);
}

void KernelObject::AddRef() { mRefs.fetch_add(1); }

void KernelObject::Release() {
  // fetch_sub gives the count before the drop, so 1 marks the last reference.
  if (mRefs.fetch_sub(1) != 1) return;
  {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Unregistered before the delete, so a lookup cannot find freed memory.
    t.live.erase(this);
  }
  delete this;
}

KernelObject* AcquireObject(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.live.find(static_cast<KernelObject*>(handle));
  if (it == t.live.end() || (*it)->IsClosed()) return nullptr;
  (*it)->AddRef();
  return *it;
}

}  // namespace win32

BOOL CloseHandle(HANDLE handle) {
  win32::KernelObject* object = win32::AcquireObject(handle);
  if (object == nullptr) return FALSE;
  bool first = object->CloseOnce();
  object->Release();
  // Of two threads closing at once, only one gets past here, so the caller's reference is dropped
  // once.
  if (!first) return FALSE;
  object->OnHandleClosed();
  object->Release();  // the caller's reference
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  win32::KernelObject* object = win32::AcquireObject(handle);
  if (object == nullptr) return WAIT_FAILED;
  bool signalled = object->Wait(milliseconds);
  object->Release();
  return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
