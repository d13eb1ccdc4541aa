/*
 * Adds one flag to a duration: whether the slice runs on into the next. Copying, saving and
 * loading let CDuration do its part first and then handle the flag, which starts out true.
 */
#include "mediamodel/SliceDuration2.h"

IMPLEMENT_PERSISTENT_CLASS(CSliceDuration2, CDuration, kType)

CSliceDuration2::CSliceDuration2() : mLinkNext(true) {}
CSliceDuration2::CSliceDuration2(const CSliceDuration2& other) : CDuration(other), mLinkNext(other.mLinkNext) {}

CSliceDuration2& CSliceDuration2::operator=(const CSliceDuration2& other) {
  if (this == &other) return *this;
  CDuration::operator=(other);
  mLinkNext = other.mLinkNext;
  return *this;
}

CSliceDuration2::~CSliceDuration2() = default;

void CSliceDuration2::SaveSelf(const char* key, CPersistStorage& storage) {
  CDuration::SaveSelf(key, storage);
  storage.Save(kLinkNextTag, mLinkNext);
}

void CSliceDuration2::LoadSelf(const char* key, CPersistStorage& storage) {
  CDuration::LoadSelf(key, storage);
  // Fills the field directly instead of going through SetLinkNext.
  storage.Load(kLinkNextTag, mLinkNext);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CSliceDuration2, LinkNext, bool, bool, mLinkNext, kLinkNextChanged)
