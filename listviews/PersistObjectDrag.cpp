/*
 * Hands out numbered entries for persistent objects being dragged and turns such a number back
 * into its object. Enter stores the pointer in one table for the process, Cache also puts the two
 * ids into a drag source as raw bytes, and Find goes the other way, from bytes to ids to pointer.
 * Each Enter or Cache needs a later Leave with the same data, unless the object dies first. The
 * drop target only hit-tests its window and looks the dragged object up.
 */
#include "listviews/PersistObjectDrag.h"

#include <unistd.h>

#include <cstring>
#include <map>

#include "corekit/persist/PersistObject.h"

namespace {

// The objects of the drags that run now, by id; each entry listens to its
// object so that a destroyed object leaves the table.
class DragTable : public CListener {
 public:
  uint32_t Enter(CPersistObject* object) {
    uint32_t id = ++mLast;
    // Id 0 means "no object" to the callers, so when the counter wraps from 4294967295 to 0 it
    // takes one more step to 1.
    if (id == 0) id = ++mLast;
    mEntries[id] = object;
    object->AddListener(this);
    return id;
  }
  void Leave(uint32_t id) {
    auto it = mEntries.find(id);
    if (it == mEntries.end()) return;
    // The pointer can still be used here: a dying object's entries are erased in ListenToMessage,
    // so an entry that is found has a living object.
    it->second->RemoveListener(this);
    mEntries.erase(it);
  }
  CPersistObject* Find(uint32_t id) const {
    auto it = mEntries.find(id);
    return it != mEntries.end() ? it->second : nullptr;
  }
  int Count() const { return static_cast<int>(mEntries.size()); }
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kBroadcasterDyingMessage) {
      // One object can be in several drags and so have several entries, hence the walk over the
      // whole map. Erasing yields the next entry, so only a kept entry steps the iterator.
      for (auto it = mEntries.begin(); it != mEntries.end();) {
        // The message carries the broadcaster's address as p. The cast matters because a base
        // class part can lie at another address than the whole object.
        if (static_cast<const CBroadcaster*>(it->second) == p)
          it = mEntries.erase(it);
        else
          ++it;
      }
    }
    return CListener::ListenToMessage(message, p, q);
  }

 private:
  std::map<uint32_t, CPersistObject*> mEntries;
  uint32_t mLast = 0;
};

DragTable& Table() {
  // Never deleted, so an object destroyed late in the process's exit still finds a living
  // listener.
  static auto* table = new DragTable;
  return *table;
}

uint32_t ThisProcess() { return static_cast<uint32_t>(getpid()); }

}  // namespace

SPersistObjectDragData UPersistObjectDrag::Enter(CPersistObject* object) {
  // A null object makes no entry; its id 0 is answered with null by Find and ignored by Leave.
  if (object == nullptr) return SPersistObjectDragData{ThisProcess(), 0};
  return SPersistObjectDragData{ThisProcess(), Table().Enter(object)};
}

void UPersistObjectDrag::Leave(const SPersistObjectDragData& data) {
  // Each process counts its ids from 1, so an id alone could match an unrelated entry here; the
  // process id tells them apart.
  if (data.processId == ThisProcess() && data.objectId != 0) Table().Leave(data.objectId);
}

CPersistObject* UPersistObjectDrag::Find(const SPersistObjectDragData& data) {
  if (data.processId != ThisProcess() || data.objectId == 0) return nullptr;
  return Table().Find(data.objectId);
}

CPersistObject* UPersistObjectDrag::Find(const COleDataObject* data) {
  if (data == nullptr) return nullptr;
  const std::vector<BYTE>* bytes = data->GetBytes(CPersistObjectDropTarget::sPersistObjectFormat);
  // The size must match exactly before the copy below, or it could read past the end of a shorter
  // block.
  if (bytes == nullptr || bytes->size() != sizeof(SPersistObjectDragData)) return nullptr;
  SPersistObjectDragData d{};
  std::memcpy(&d, bytes->data(), sizeof d);
  return Find(d);
}

SPersistObjectDragData UPersistObjectDrag::Cache(COleDataSource& source, CPersistObject* object) {
  SPersistObjectDragData d = Enter(object);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof d);
  std::memcpy(GlobalLock(block), &d, sizeof d);
  GlobalUnlock(block);
  source.CacheGlobalData(CPersistObjectDropTarget::sPersistObjectFormat, block);
  return d;
}

int UPersistObjectDrag::GetEntryCount() { return Table().Count(); }

CLIPFORMAT CPersistObjectDropTarget::sPersistObjectFormat = 0;
// The zero above is a constant set before any code runs, so it cannot overwrite the format that
// Initialize stores during start-up.
bool CPersistObjectDropTarget::sInitialized = CPersistObjectDropTarget::Initialize();

bool CPersistObjectDropTarget::Initialize() {
  sPersistObjectFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Persist Object"));
  return true;
}

CPersistObjectDropTarget::CPersistObjectDropTarget() = default;
CPersistObjectDropTarget::~CPersistObjectDropTarget() = default;

CPersistObject* CPersistObjectDropTarget::HitTest(CWnd* window, CPoint point) {
  if (window == nullptr || window->m_hWnd == nullptr) return nullptr;
  SPersistObjectHit hit{nullptr, point.x, point.y};
  // SendMessage returns only after the window has handled the request, so a record on the stack
  // will do. A window that does not fill it in leaves the object null.
  window->SendMessage(kPersistObjectHitTestMessage, 0, reinterpret_cast<LPARAM>(&hit));
  return hit.object;
}

DROPEFFECT CPersistObjectDropTarget::GetDropEffect(CPersistObject*, CPersistObject*, DWORD) { return DROPEFFECT_NONE; }

DROPEFFECT CPersistObjectDropTarget::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  CPersistObject* target = HitTest(window, point);
  return GetDropEffect(target, UPersistObjectDrag::Find(data), keyState);
}

BOOL CPersistObjectDropTarget::OnDrop(CWnd* window, COleDataObject*, DROPEFFECT, CPoint point) {
  HitTest(window, point);
  return FALSE;
}
