#include "corekit/persist/PersistHandle.h"

#include <new>

#include "corekit/persist/PersistStorage.h"

CMetaClass CPersistHandle::sMetaClass;
bool CPersistHandle::sInitialized = CPersistHandle::Initialize();

CPersistHandle::CPersistHandle() = default;

CPersistHandle::CPersistHandle(const CPersistHandle& other) : CPersistObject(other), mData(other.mData) {}

CPersistHandle& CPersistHandle::operator=(const CPersistHandle& other) {
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  mData = other.mData;
  return *this;
}

CPersistHandle::~CPersistHandle() = default;

CPersistObject* CPersistHandle::Create() { return new (std::nothrow) CPersistHandle; }

bool CPersistHandle::Initialize() {
  sMetaClass.SetType(kType);
  sMetaClass.SetNewObjectFunc(&CPersistHandle::Create);
  return true;
}

LONG CPersistHandle::GetObjectType() { return kType; }

bool CPersistHandle::IsInstanceOf(LONG type) { return type == kType || CPersistObject::IsInstanceOf(type); }

void CPersistHandle::Clear() {
  CPersistObject::Clear();
  mData.Clear();
}

CPersistObject* CPersistHandle::Clone() {
  CPersistHandle* copy = static_cast<CPersistHandle*>(Create());
  if (copy) *copy = *this;
  return copy;
}

void CPersistHandle::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kPersistHandleDataTag, mData);
}

void CPersistHandle::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kPersistHandleDataTag, mData);
}

void CPersistHandle::SetData(const CHandle& data) {
  if (&data != &mData) mData = data;
}

void CPersistHandle::SetData(const void* bytes, ULONG length) {
  mData.Clear();
  if (length && bytes) mData.Append(bytes, length);
}

CMetaClass CTaggedHandle::sMetaClass;
bool CTaggedHandle::sInitialized = CTaggedHandle::Initialize();

CTaggedHandle::CTaggedHandle() : mTag(0) {}

CTaggedHandle::CTaggedHandle(const CTaggedHandle& other) : CPersistHandle(other), mTag(other.mTag) {}

CTaggedHandle& CTaggedHandle::operator=(const CTaggedHandle& other) {
  if (this == &other) return *this;
  Clear();
  CPersistHandle::operator=(other);
  mTag = other.mTag;
  return *this;
}

CTaggedHandle::~CTaggedHandle() = default;

CPersistObject* CTaggedHandle::Create() { return new (std::nothrow) CTaggedHandle; }

bool CTaggedHandle::Initialize() {
  sMetaClass.SetType(kType);
  sMetaClass.SetNewObjectFunc(&CTaggedHandle::Create);
  return true;
}

LONG CTaggedHandle::GetObjectType() { return kType; }

bool CTaggedHandle::IsInstanceOf(LONG type) { return type == kType || CPersistHandle::IsInstanceOf(type); }

void CTaggedHandle::Clear() {
  CPersistHandle::Clear();
  mTag = 0;
}

CPersistObject* CTaggedHandle::Clone() {
  CTaggedHandle* copy = static_cast<CTaggedHandle*>(Create());
  if (copy) *copy = *this;
  return copy;
}

void CTaggedHandle::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistHandle::SaveSelf(key, storage);
  storage.Save(kTaggedHandleTagTag, static_cast<ULONG>(mTag));
}

void CTaggedHandle::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistHandle::LoadSelf(key, storage);
  storage.Load(kTaggedHandleTagTag, mTag);
}

ULONG CTaggedHandle::ValidateTag(ULONG tag) { return tag; }

void CTaggedHandle::SideEffectTagChanged() {}

bool CTaggedHandle::SetTag(ULONG tag) {
  ULONG t = ValidateTag(tag);
  if (t == mTag) return false;
  mTag = t;
  Notify(kTagChangedNotify, 0, 0);
  SideEffectTagChanged();
  return true;
}
