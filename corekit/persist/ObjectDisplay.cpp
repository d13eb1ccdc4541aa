/*
 * Keeps a tree of displays in step with a persistent object and its list of items. SetObject
 * attaches the display as a listener, chooses the child list and calls Refresh, which drops the
 * old children and creates new ones. A new child is given its own item through SetObject, so the
 * tree unfolds by recursion. Later additions and removals arrive in Respond and touch one child at
 * a time. A child asks its parent for its control item, and the versions here supply none, so
 * views override them.
 */
#include "corekit/persist/ObjectDisplay.h"

#include "corekit/persist/PersistList.h"

CObjectDisplay::CObjectDisplay(CObjectDisplay* parent)
    : mParent(parent),
      mObject(nullptr),
      mChildList(nullptr),
      mUpdating(false),
      mSelected(false),
      mObjectBroadcaster(nullptr),
      mChildListBroadcaster(nullptr),
      mListAttached(false) {}

CObjectDisplay::CObjectDisplay(const CObjectDisplay& other)
    : CListener(other),
      CBroadcaster(other),
      mParent(other.mParent),
      mObject(nullptr),
      mChildList(nullptr),
      mUpdating(other.mUpdating),
      mSelected(other.mSelected),
      mObjectBroadcaster(nullptr),
      mChildListBroadcaster(nullptr),
      mListAttached(false) {}

CObjectDisplay::~CObjectDisplay() {
  // A display destroyed by anyone but its parent gives up its control item
  // and leaves the parent's children.
  if (mParent) {
    // This must come while mParent is still set, because DisposeDisplayHandle does nothing without
    // a parent. A child destroyed through RemoveChildDisplay has already lost its parent and skips
    // this block.
    DisposeDisplayHandle(true);
    mParent->mChildren.Remove(this);
    mParent = nullptr;
  }
  CObjectDisplay::SetObject(nullptr);
  // Also drops the children of a child list set without an object.
  CObjectDisplay::SetChildList(nullptr);
}

bool CObjectDisplay::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    // The two tests are independent because one broadcaster can be both the object and the child
    // list. Clearing mListAttached keeps later code from calling RemoveListener on a list that is
    // gone.
    if (p == mObjectBroadcaster) {
      mObject = nullptr;
      mObjectBroadcaster = nullptr;
    }
    if (p == mChildListBroadcaster) {
      mChildList = nullptr;
      mChildListBroadcaster = nullptr;
      mListAttached = false;
    }
  }
  return CListener::ListenToMessage(message, p, q);
}

bool CObjectDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code != CPersistList::kItemAddedNotify && code != CPersistList::kItemRemovedNotify) return false;
  // Only the broadcaster whose items the children show may change them. If a separate child list
  // is set, additions and removals reported by the object itself are ignored.
  CBroadcaster* source = mChildList ? mChildListBroadcaster : (GetItemList() ? mObjectBroadcaster : nullptr);
  if (!sender || sender != source) return false;
  CPersistObject* item = static_cast<CPersistObject*>(reinterpret_cast<void*>(value1));
  if (code == CPersistList::kItemAddedNotify) {
    CreateChild(item, static_cast<int>(value2));
    return true;
  }
  // An item without a display is skipped. Otherwise the control item goes first, while the child
  // still has its parent, and the child leaves mChildren before it is deleted, so SyncDisplays
  // sees only live children.
  if (CObjectDisplay* child = FindChildDisplay(item)) {
    child->DisposeDisplayHandle(true);
    mChildren.Remove(child);
    RemoveChildDisplay(child);
    SyncDisplays();
  }
  return true;
}

DisplayHandle CObjectDisplay::CreateDisplayHandle(CPersistObject* object, int index) {
  if (!mParent) return 0;
  // The callers here ask for the handle before adding the child to mChildren, so the count is the
  // next free position: with three children present, -1 becomes 3.
  if (index == -1) index = mParent->GetChildDisplayCount();
  return mParent->CreateChildDisplayHandle(this, object, index);
}

DisplayHandle CObjectDisplay::CreateChildDisplayHandle(CObjectDisplay*, CPersistObject*, int) { return 0; }

void CObjectDisplay::DisposeDisplayHandle(bool notify) {
  if (!mParent) return;
  mParent->DisposeChildDisplayHandle(this);
  if (notify) mParent->DisplayChanged(mParent);
}

void CObjectDisplay::DisposeChildDisplayHandle(CObjectDisplay*) {}

void CObjectDisplay::DisplayChanged(CObjectDisplay* display) {
  if (mParent) mParent->DisplayChanged(display);
}

void CObjectDisplay::SyncDisplays() {}

CObjectDisplay* CObjectDisplay::FindDisplayFromHandle(DisplayHandle handle) {
  // The top display is left out because GetDisplayHandle returns 0 without a parent, and a search
  // for 0 would otherwise match the root. The search goes depth first, a display before its
  // children.
  if (GetTopDisplay() != this && IsDisplayHandle(handle)) return this;
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    if (CObjectDisplay* found = GetChildDisplay(i)->FindDisplayFromHandle(handle)) return found;
  return nullptr;
}

bool CObjectDisplay::IsDisplayHandle(DisplayHandle handle) { return handle == GetDisplayHandle(); }

CObjectDisplay* CObjectDisplay::GetParentDisplay() { return mParent; }

CObjectDisplay* CObjectDisplay::GetTopDisplay() {
  CObjectDisplay* top = this;
  while (top->GetParentDisplay()) top = top->GetParentDisplay();
  return top;
}

bool CObjectDisplay::SetObject(CPersistObject* object) {
  if (object == mObject) return false;
  // Deselection comes first, while the old children still exist and can report it. The updating
  // flag then covers the whole exchange, including the parent's DisplayChanged, so code called in
  // between can ask IsUpdating.
  SelectAll(false);
  mUpdating = true;
  AttachObject(object);
  SetChildList(object ? GetList(object) : nullptr);
  if (mParent) mParent->DisplayChanged(this);
  Refresh();
  mUpdating = false;
  return true;
}

void CObjectDisplay::AttachObject(CPersistObject* object) {
  if (mObjectBroadcaster) mObjectBroadcaster->RemoveListener(this);
  mObject = object;
  mObjectBroadcaster = object;
  if (mObjectBroadcaster) mObjectBroadcaster->AddListener(this);
  SyncListAttachment();
}

void CObjectDisplay::SyncListAttachment() {
  // When the object is its own child list, the attachment made in AttachObject already serves, and
  // a second one is not wanted. mListAttached records whether the separate attachment exists, so
  // repeated calls neither add nor remove it twice.
  bool needed = mChildListBroadcaster && mChildListBroadcaster != mObjectBroadcaster;
  if (needed && !mListAttached) {
    mChildListBroadcaster->AddListener(this);
    mListAttached = true;
  } else if (!needed && mListAttached) {
    mChildListBroadcaster->RemoveListener(this);
    mListAttached = false;
  }
}

CPersistList* CObjectDisplay::GetList(CPersistObject*) { return nullptr; }

void CObjectDisplay::SetChildList(CPersistList* list) {
  // Setting the same list again keeps the children. Null is never cut short, so children left over
  // from a list that died are still removed.
  if (list && list == mChildList) return;
  RemoveChildren();
  // The old list must be detached before its pointer is overwritten below.
  if (mListAttached) {
    mChildListBroadcaster->RemoveListener(this);
    mListAttached = false;
  }
  mChildList = list;
  mChildListBroadcaster = list;
  SyncListAttachment();
}

CPersistList* CObjectDisplay::GetItemList() const {
  if (mChildList) return mChildList;
  return mObject && mObject->IsList() ? dynamic_cast<CPersistList*>(mObject) : nullptr;
}

void CObjectDisplay::Refresh() {
  RemoveChildren();
  CreateChildren();
}

CObjectDisplay* CObjectDisplay::FindChildDisplay(CPersistObject* object) const {
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    if (GetChildDisplay(i)->GetObjectA() == object) return GetChildDisplay(i);
  return nullptr;
}

void CObjectDisplay::RemoveChildren() {
  // Going backwards keeps the remaining indexes valid as entries are removed. The handles are
  // disposed without notifying, and one SyncDisplays at the end covers them all.
  for (int i = GetChildDisplayCount() - 1; i >= 0; --i) {
    CObjectDisplay* child = GetChildDisplay(i);
    child->DisposeDisplayHandle(false);
    RemoveChildDisplay(child);
    mChildren.RemoveAt(i);
  }
  mChildren.RemoveAll();
  SyncDisplays();
}

void CObjectDisplay::RemoveChildDisplay(CObjectDisplay* child) {
  if (!child) return;
  // With the parent cleared first, SetObject does not report to it, and the destructor does not
  // try to remove the child from mChildren a second time.
  child->SetParent(nullptr);
  child->SetObject(nullptr);
  delete child;
}

void CObjectDisplay::CreateChildren() {
  CPersistList* list = GetItemList();
  if (!list) return;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    CPersistObject* item = list->GetAt(i);
    // A null from CreateChildDisplay leaves the item without a display. SetObject comes last so
    // that the child has asked for its control item and joined its siblings before its own
    // children are built.
    if (CObjectDisplay* child = CreateChildDisplay(item)) {
      child->CreateDisplayHandle(item, -1);
      mChildren.Add(child);
      child->SetObject(item);
    }
  }
  SyncDisplays();
}

CObjectDisplay* CObjectDisplay::CreateChild(CPersistObject* object, int index) {
  CObjectDisplay* child = CreateChildDisplay(object);
  if (child) {
    child->CreateDisplayHandle(object, index);
    mChildren.Add(child, index);
    child->SetObject(object);
  }
  SyncDisplays();
  return child;
}

CObjectDisplay* CObjectDisplay::CreateChildDisplay(CPersistObject*) { return new CObjectDisplay(this); }

DisplayHandle CObjectDisplay::GetDisplayHandle() { return mParent ? mParent->GetChildDisplayHandle(this) : 0; }

DisplayHandle CObjectDisplay::GetChildDisplayHandle(CObjectDisplay*) { return 0; }

void CObjectDisplay::SetObjectText(char*, LONG) {}

void CObjectDisplay::Redraw() {}

void CObjectDisplay::Select(bool selected) {
  // The flag is stored before the parent broadcasts, so a listener that calls IsSelected gets the
  // new state.
  mSelected = selected;
  if (mParent) mParent->SelectChild(this, selected);
}

bool CObjectDisplay::IsSelected() { return mSelected; }

void CObjectDisplay::SelectChild(CObjectDisplay* child, bool selected) {
  if (child) Broadcast(kDisplaySelectionMessage, child, &selected);
}

void CObjectDisplay::SelectAll(bool selected) {
  for (int i = 0; i < GetChildDisplayCount(); ++i) {
    CObjectDisplay* child = GetChildDisplay(i);
    child->Select(selected);
    child->SelectAll(selected);
  }
}

int CObjectDisplay::GetSelectionCount() {
  int count = 0;
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    if (GetChildDisplay(i)->IsSelected()) ++count;
  return count;
}

void CObjectDisplay::GetSelection(CPointerList& list) {
  list.RemoveAll();
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    if (GetChildDisplay(i)->IsSelected()) list.Add(GetChildDisplay(i));
}

CObjectDisplay* CObjectDisplay::GetSelection() {
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    if (GetChildDisplay(i)->IsSelected()) return GetChildDisplay(i);
  return nullptr;
}

bool CObjectDisplay::CanCopy() { return false; }
bool CObjectDisplay::CanPaste() { return false; }
bool CObjectDisplay::CanDelete() { return false; }
bool CObjectDisplay::CanSelectAll() { return false; }
void CObjectDisplay::Copy() {}
void CObjectDisplay::Cut() {}
void CObjectDisplay::Paste() {}
void CObjectDisplay::Delete() {}

CTopObjectDisplay::~CTopObjectDisplay() = default;

void CTopObjectDisplay::MakeSelected(CObjectDisplay* display) {
  if (mSingleSelection) {
    // A null display matches no child, so with single selection it deselects them all. Select is
    // called on unchanged children too. With multiple selection, null does nothing and earlier
    // selections stay.
    for (int i = 0; i < GetChildDisplayCount(); ++i) GetChildDisplay(i)->Select(GetChildDisplay(i) == display);
  } else if (display) {
    display->Select(true);
  }
}
