/*
 * Supplies the state shared by items that are converted: an estimated size and a status, with
 * copying, storing and resetting. Both values are stored under their own tags and change at run
 * time through setters with change codes.
 */
#include "mediamodel/MediaInfo2.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaInfo2, CPersistObject, kType)

CMediaInfo2::CMediaInfo2() : mEstimatedSize(0), mStatus(kProcessWaiting) {}

CMediaInfo2::CMediaInfo2(const CMediaInfo2& other)
    : CPersistObject(other), mEstimatedSize(other.mEstimatedSize), mStatus(other.mStatus) {}

CMediaInfo2& CMediaInfo2::operator=(const CMediaInfo2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mEstimatedSize = other.mEstimatedSize;
  mStatus = other.mStatus;
  return *this;
}

CMediaInfo2::~CMediaInfo2() = default;

void CMediaInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kEstimatedSizeTag, mEstimatedSize);
  storage.Save(kStatusTag, static_cast<LONG>(mStatus));
}

// Reads directly into the fields, without the setters' validation or side effects.
void CMediaInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kEstimatedSizeTag, mEstimatedSize);
  LoadEnum(storage, kStatusTag, mStatus);
}

// An item with a length of its own overrides this, as CMediaFile2 does.
double CMediaInfo2::GetConversionDuration() { return 0.0; }

void CMediaInfo2::Close() {
  SetEstimatedSize(0);
  SetStatus(kProcessWaiting);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaInfo2, EstimatedSize, ULONG, ULONG, mEstimatedSize, kEstimatedSizeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaInfo2, Status, EProcessStatus, EProcessStatus, mStatus, kStatusChanged)
