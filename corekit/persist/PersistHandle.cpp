/*
 * Persistent objects that carry a block of bytes and, in the derived class, a numeric tag beside
 * it. Copying, clearing, saving and loading run the base class's part first and then handle the
 * class's own member. SetTag is the notifying way to change the tag, while SetData replaces the
 * bytes without a notification.
 */
#include "corekit/persist/PersistHandle.h"

#include "corekit/persist/PersistStorage.h"

IMPLEMENT_PERSISTENT_CLASS(CPersistHandle, CPersistObject, kType)

CPersistHandle::CPersistHandle() = default;

CPersistHandle::CPersistHandle(const CPersistHandle& other) : CPersistObject(other), mData(other.mData) {}

CPersistHandle& CPersistHandle::operator=(const CPersistHandle& other) {
  // Without this test, assigning an object to itself would clear the data before copying it.
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  mData = other.mData;
  return *this;
}

CPersistHandle::~CPersistHandle() = default;

void CPersistHandle::Clear() {
  CPersistObject::Clear();
  mData.Clear();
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
  // Through a copy: the bytes may be this handle's own.
  CHandle copy;
  // Null bytes or a zero length leave the copy empty, so the call then empties the stored data.
  if (length && bytes) copy.Append(bytes, length);
  mData = copy;
}

IMPLEMENT_PERSISTENT_CLASS(CTaggedHandle, CPersistHandle, kType)

CTaggedHandle::CTaggedHandle() : mTag(0) {}

CTaggedHandle::CTaggedHandle(const CTaggedHandle& other) : CPersistHandle(other), mTag(other.mTag) {}

CTaggedHandle& CTaggedHandle::operator=(const CTaggedHandle& other) {
  if (this == &other) return *this;
  Clear();
  CPersistHandle::operator=(other);
  // Must follow Clear, which zeroes the tag.
  mTag = other.mTag;
  return *this;
}

CTaggedHandle::~CTaggedHandle() = default;

void CTaggedHandle::Clear() {
  CPersistHandle::Clear();
  mTag = 0;
}

void CTaggedHandle::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistHandle::SaveSelf(key, storage);
  storage.Save(kTaggedHandleTagTag, static_cast<ULONG>(mTag));
}

void CTaggedHandle::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistHandle::LoadSelf(key, storage);
  // Loading writes the tag directly, without ValidateTag or a notification.
  storage.Load(kTaggedHandleTagTag, mTag);
}

ULONG CTaggedHandle::ValidateTag(ULONG tag) { return tag; }

void CTaggedHandle::SideEffectTagChanged() {}

bool CTaggedHandle::SetTag(ULONG tag) {
  ULONG t = ValidateTag(tag);
  // The validated value is compared, so a request that ValidateTag turns into the current tag
  // counts as no change.
  if (t == mTag) return false;
  mTag = t;
  // The tag is already stored here, so listeners read the new value, and the side effect runs
  // after they have been told.
  Notify(kTagChangedNotify, 0, 0);
  SideEffectTagChanged();
  return true;
}
