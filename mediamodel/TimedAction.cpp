/*
 * Holds one interval that starts at 5 and, when set or loaded, passes through ValidateInterval,
 * which accepts only values above 2.
 */
#include "mediamodel/TimedAction.h"

IMPLEMENT_PERSISTENT_CLASS(CTimedAction, CPersistObject, kType)

namespace {
constexpr USHORT kDefaultInterval = 5;
constexpr USHORT kShortestRefused = 2;
}  // namespace

CTimedAction::CTimedAction() : mInterval(kDefaultInterval) {}
CTimedAction::CTimedAction(const CTimedAction& other) : CPersistObject(other), mInterval(other.mInterval) {}

CTimedAction& CTimedAction::operator=(const CTimedAction& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mInterval = other.mInterval;
  return *this;
}

CTimedAction::~CTimedAction() = default;

void CTimedAction::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kIntervalTag, mInterval);
}

void CTimedAction::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kIntervalTag, mInterval);
  // Load has already overwritten mInterval, so a stored 1 is both the proposed and the current
  // value; both are refused and 5 results.
  SetInterval(mInterval);
}

USHORT CTimedAction::ValidateInterval(USHORT interval) {
  if (interval > kShortestRefused) return interval;
  // With a current interval of 8, a proposed 2 leaves 8 in place.
  return mInterval > kShortestRefused ? mInterval : kDefaultInterval;
}
void CTimedAction::SideEffectIntervalChanged() {}

IMPLEMENT_DATA_SETTER(CTimedAction, Interval, USHORT, mInterval, kIntervalChanged)
