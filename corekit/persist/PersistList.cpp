#include "corekit/persist/PersistList.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "corekit/persist/PersistStorage.h"

namespace {
struct IndexedKey {
  char text[48];
  // The keys are a fixed text around one "%d": those are put together
  // directly, anything else goes through snprintf.
  IndexedKey(const char* format, int index) {
    const char* mark = std::strchr(format, '%');
    size_t head = mark ? static_cast<size_t>(mark - format) : 0;
    if (!mark || mark[1] != 'd' || std::strchr(mark + 2, '%') || head + 12 + std::strlen(mark + 2) >= sizeof text) {
      std::snprintf(text, sizeof text, format, index);
      return;
    }
    std::memcpy(text, format, head);
    char* end = std::to_chars(text + head, text + sizeof text, index).ptr;
    std::strcpy(end, mark + 2);
  }
};

LPARAM AsValue(const void* item) { return reinterpret_cast<LPARAM>(item); }

// Zero values a keyed storage may have left out of a value list.
constexpr ULONG kOmittedValueLimit = 1u << 20;
}  // namespace

// CPersistList

IMPLEMENT_PERSISTENT_CLASS(CPersistList, CPersistObject, kType)

CPersistList::CPersistList(bool owning) : mOwning(owning), mChildClassId(0) {}

CPersistList::CPersistList(const CPersistList& other)
    : CPersistObject(other), mOwning(other.mOwning), mChildClassId(other.mChildClassId) {
  mItems.SetCompareFunction(other.mItems.GetCompareFunction());
  mItems.SetSearchFunction(other.mItems.GetSearchFunction());
  for (int i = 0; i < other.GetItemCount(); ++i) {
    CPersistObject* copy = other.GetAt(i)->Clone();
    if (copy && Add(copy) < 0) delete copy;
  }
}

CPersistList& CPersistList::operator=(const CPersistList& other) {
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  for (int i = 0; i < other.GetItemCount(); ++i) {
    CPersistObject* copy = other.GetAt(i)->Clone();
    // A clone that a sorted list refuses would belong to nobody.
    if (copy && Add(copy) < 0) delete copy;
  }
  return *this;
}

CPersistList::~CPersistList() { CPersistList::Clear(); }

bool CPersistList::IsList() { return true; }

void CPersistList::Clear() {
  for (int i = mItems.GetItemCount() - 1; i >= 0; --i) {
    // A listener may have changed the list meanwhile.
    if (i >= mItems.GetItemCount()) continue;
    CPersistObject* item = GetAt(i);
    mItems.RemoveAt(i);
    Notify(kItemRemovedNotify, AsValue(item), 0);
    if (mOwning) delete item;
  }
}

int CPersistList::AddAt(CPersistObject* item, int index) {
  int used = mItems.Add(item, index);
  Notify(kItemAddedNotify, AsValue(item), used);
  return used;
}

int CPersistList::Add(CPersistObject* item) {
  int index = mItems.GetInsertIndex(item);
  if (index < 0) return -1;
  return AddAt(item, index);
}

void CPersistList::Remove(CPersistObject* item) {
  mItems.Remove(item);
  Notify(kItemRemovedNotify, AsValue(item), 0);
}

void CPersistList::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  int count = GetItemCount();
  storage.Save(kPersistListCountTag, static_cast<LONG>(count));
  // A sequential store has no keys to find a missing type by: it gets the
  // type of every item, so that its reader stays in step.
  bool everyType = storage.IsSequential();
  for (int i = 0; i < count; ++i) {
    CPersistObject* item = GetAt(i);
    // A class that shares its type id with another is stored under its own id.
    LONG type = CMetaClassController::GetStoredType(*item);
    if (everyType || type != mChildClassId) storage.Save(IndexedKey(kPersistListTypeTag, i).text, type);
    item->Save(IndexedKey(kPersistListItemTag, i).text, storage);
  }
}

void CPersistList::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LONG count = 0;
  storage.Load(kPersistListCountTag, count);
  // Every stored item takes room of its own: a larger count is damaged.
  if (count > 0 && static_cast<ULONG>(count) > storage.GetItemLimit())
    count = static_cast<LONG>(storage.GetItemLimit());
  for (int i = 0; i < count && !storage.LoadFailed(); ++i) {
    LONG type = 0;
    storage.Load(IndexedKey(kPersistListTypeTag, i).text, type);
    if (type == 0) type = mChildClassId;
    CPersistObject* item = CMetaClassController::CreateOne(type);
    if (!item) {
      // Keyed storages just pass the item by. In a sequential stream its
      // bytes cannot be told from what follows: stop reading there rather
      // than misread the rest.
      if (storage.IsSequential()) storage.StopLoad();
      continue;
    }
    item->Load(IndexedKey(kPersistListItemTag, i).text, storage);
    if (Add(item) < 0) delete item;
  }
}

// CPersistValueList

IMPLEMENT_PERSISTENT_CLASS(CPersistValueList, CPersistObject, kType)

CPersistValueList::CPersistValueList() = default;

CPersistValueList::CPersistValueList(const CPersistValueList& other) : CPersistObject(other), mValues(other.mValues) {}

CPersistValueList& CPersistValueList::operator=(const CPersistValueList& other) {
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  for (int i = 0; i < other.GetItemCount(); ++i) Add(other.GetAt(i));
  return *this;
}

CPersistValueList::~CPersistValueList() = default;

bool CPersistValueList::IsList() { return true; }
void CPersistValueList::Clear() { mValues.RemoveAll(); }

void CPersistValueList::AddAt(LONG value, int index) {
  mValues.Add(value, index);
  Notify(kValueAddedNotify, value, index);
}

void CPersistValueList::Add(LONG value) {
  mValues.Add(value);
  Notify(kValueAddedNotify, value, -1);
}

void CPersistValueList::Remove(LONG value) {
  mValues.Remove(value);
  Notify(kValueRemovedNotify, value, 0);
}

void CPersistValueList::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  int count = GetItemCount();
  storage.Save(kPersistValueListCountTag, static_cast<LONG>(count));
  for (int i = 0; i < count; ++i) storage.Save(IndexedKey(kPersistValueListValueTag, i).text, GetAt(i));
}

void CPersistValueList::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LONG count = 0;
  storage.Load(kPersistValueListCountTag, count);
  // Keyed storages leave zero values out, so they may hold fewer values than
  // the count; far fewer means the count is damaged.
  ULONG limit = storage.GetItemLimit();
  if (!storage.IsSequential())
    limit = limit > 0xFFFFFFFFu - kOmittedValueLimit ? 0xFFFFFFFFu : limit + kOmittedValueLimit;
  if (count > 0 && static_cast<ULONG>(count) > limit) count = static_cast<LONG>(limit);
  for (int i = 0; i < count && !storage.LoadFailed(); ++i) {
    LONG value = 0;
    storage.Load(IndexedKey(kPersistValueListValueTag, i).text, value);
    if (storage.LoadFailed()) break;
    mValues.Add(value);
  }
}

// CTaggedCollection

IMPLEMENT_PERSISTENT_CLASS(CTaggedCollection, CPersistList, kType)

CTaggedCollection::CTaggedCollection() : CPersistList(true) {}

CTaggedCollection::CTaggedCollection(const CTaggedCollection& other) : CPersistList(other) {}

CTaggedCollection& CTaggedCollection::operator=(const CTaggedCollection& other) {
  CPersistList::operator=(other);
  return *this;
}

CTaggedCollection::~CTaggedCollection() = default;

CTaggedHandle* CTaggedCollection::FindTag(ULONG tag) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    CPersistObject* item = GetAt(i);
    if (item && item->IsInstanceOf(CTaggedHandle::kType)) {
      CTaggedHandle* handle = static_cast<CTaggedHandle*>(item);
      if (handle->GetTag() == tag) return handle;
    }
  }
  return nullptr;
}

CTaggedHandle* CTaggedCollection::AddTag(ULONG tag, const void* bytes, ULONG length) {
  CTaggedHandle* handle = FindTag(tag);
  if (!handle) {
    handle = new CTaggedHandle;
    handle->SetTag(tag);
    if (Add(handle) < 0) {
      delete handle;
      return nullptr;
    }
  }
  handle->SetData(bytes, length);
  return handle;
}
