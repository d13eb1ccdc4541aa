/*
 * Keeps one static list of class records and uses it to turn a type id into a new object. A
 * default-constructed record enters the list by itself and leaves it when destroyed, while copies
 * stay outside. Lookups read the records' fields at the time of the call, so a record is found by
 * its type only once SetType has run.
 */
#include "corekit/persist/MetaClass.h"

#include "corekit/persist/PersistObject.h"

CPointerList* CMetaClassController::mClassList = nullptr;

CMetaClass::CMetaClass() : mType(0), mFactory(nullptr), mRegistered(true) { CMetaClassController::AddMetaClass(this); }

CMetaClass::CMetaClass(const CMetaClass& other)
    : mType(other.mType),
      mFactory(other.mFactory),
      mRegistered(false),
      mClassInfo(other.mClassInfo),
      mStoredType(other.mStoredType) {}

// mRegistered is left alone because it tells whether this very address is in the list, which
// assignment does not change.
CMetaClass& CMetaClass::operator=(const CMetaClass& other) {
  mType = other.mType;
  mFactory = other.mFactory;
  mClassInfo = other.mClassInfo;
  mStoredType = other.mStoredType;
  return *this;
}

CMetaClass::~CMetaClass() {
  if (mRegistered) CMetaClassController::RemoveMetaClass(this);
}

CPersistObject* CMetaClass::CreateOne() const { return mFactory ? mFactory() : nullptr; }

CPointerList& CMetaClassController::GetClassList() {
  // Made on first use, whichever library registers first, and never destroyed,
  // so records of libraries unloaded later can still unregister.
  if (!mClassList) mClassList = new CPointerList;
  return *mClassList;
}

void CMetaClassController::Initialize() {}

void CMetaClassController::AddMetaClass(CMetaClass* metaClass) {
  if (metaClass) GetClassList().Add(metaClass);
}

void CMetaClassController::RemoveMetaClass(CMetaClass* metaClass) { GetClassList().Remove(metaClass); }

CMetaClass* CMetaClassController::GetMetaClass(LONG type) {
  CPointerList& list = GetClassList();
  CMetaClass* first = nullptr;
  CMetaClass* plain = nullptr;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    CMetaClass* record = static_cast<CMetaClass*>(list.GetAt(i));
    // A stored type that differs from the record's own type wins at once. Given one record of type
    // 5 and another of type 5 stored as 9, asking for 9 finds the second and asking for 5 the
    // first, whichever was registered earlier.
    if (record->GetStoredType() != 0 && record->GetStoredType() == type && type != record->GetType()) return record;
    if (record->GetType() != type) continue;
    if (!first) first = record;
    if (!plain && record->GetStoredType() == 0) plain = record;
  }
  return plain ? plain : first;
}

LONG CMetaClassController::GetStoredType(CPersistObject& object) {
  LONG type = object.GetObjectType();
  CPointerList& list = GetClassList();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    CMetaClass* record = static_cast<CMetaClass*>(list.GetAt(i));
    if (record->GetStoredType() == 0 || record->GetType() != type) continue;
    // Comparing the type_info separates classes that share a type id. A record without class info
    // never matches, and with no match the plain type id is returned.
    if (record->GetClassInfo() && *record->GetClassInfo() == typeid(object)) return record->GetStoredType();
  }
  return type;
}

CPersistObject* CMetaClassController::CreateOne(LONG type) {
  CMetaClass* record = GetMetaClass(type);
  // Null also results when the record exists but has no factory.
  return record ? record->CreateOne() : nullptr;
}

namespace {
bool Close(LONG a, LONG b) {
  // Subtracting in 64 bits keeps ids far apart from overflowing. The bounds are inclusive: 100 and
  // 120 are close, 100 and 121 are not.
  int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  return d >= -20 && d <= 20;
}
}  // namespace

CMetaClass* CMetaClassController::FindCloseRange(LONG type) {
  CPointerList& list = GetClassList();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    CMetaClass* record = static_cast<CMetaClass*>(list.GetAt(i));
    // The first record in range is taken, not the nearest: with 115 registered before 100, asking
    // for 100 returns the record of 115.
    if (Close(record->GetType(), type)) return record;
  }
  return nullptr;
}

bool CMetaClassController::Verify(CMetaClass* metaClass) {
  if (!metaClass) return true;
  CPointerList& list = GetClassList();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    CMetaClass* record = static_cast<CMetaClass*>(list.GetAt(i));
    // The record is skipped by address, so it can be checked before or after it is registered.
    if (record != metaClass && Close(record->GetType(), metaClass->GetType())) return false;
  }
  return true;
}
