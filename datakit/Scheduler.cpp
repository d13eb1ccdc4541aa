/*
 * Holds two on/off switches and two date-times, and copies, saves and loads them as one object.
 * The switches are plain fields with generated setters, while each date-time is a nested object
 * that saves and loads itself under its own tag.
 */
#include "datakit/Scheduler.h"

#include "corekit/persist/PersistStorage.h"

IMPLEMENT_DATA_CLASS(CScheduler, kType)

CScheduler::CScheduler() : mStartOn(false), mStopOn(false) {}

CScheduler::CScheduler(const CScheduler& other)
    : CPersistObject(other),
      mStartOn(other.mStartOn),
      mStartTime(other.mStartTime),
      mStopOn(other.mStopOn),
      mStopTime(other.mStopTime) {}

CScheduler& CScheduler::operator=(const CScheduler& other) {
  CPersistObject::operator=(other);
  mStartOn = other.mStartOn;
  mStartTime = other.mStartTime;
  mStopOn = other.mStopOn;
  mStopTime = other.mStopTime;
  return *this;
}

CScheduler::~CScheduler() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CScheduler, StartOn, bool, bool, mStartOn, kStartOnChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CScheduler, StopOn, bool, bool, mStopOn, kStopOnChanged)

void CScheduler::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kStartOnTag, mStartOn);
  storage.Save(kStopOnTag, mStopOn);
  // Both dates are written even when their switches are off, so a disabled schedule keeps its
  // times.
  mStartTime.Save(kStartTimeTag, storage);
  mStopTime.Save(kStopTimeTag, storage);
}

void CScheduler::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Keep this order the same as in SaveSelf, for storages that read values back in sequence.
  storage.Load(kStartOnTag, mStartOn);
  storage.Load(kStopOnTag, mStopOn);
  mStartTime.Load(kStartTimeTag, storage);
  mStopTime.Load(kStopTimeTag, storage);
}
