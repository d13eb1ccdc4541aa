// The lock pair: a re-entrant critical section and its scope-bound lock.
#pragma once

#include "platform/win32/sync.h"

class COmCriticalSection {
 public:
  COmCriticalSection();
  COmCriticalSection(const COmCriticalSection&) = delete;
  COmCriticalSection& operator=(const COmCriticalSection&) = delete;
  virtual ~COmCriticalSection();

  // Both always give 1. The owning thread may lock again and unlocks as often.
  int Lock();
  int Unlock();

 private:
  CRITICAL_SECTION mSection;
};

// Holds the section from construction to destruction when told to lock.
class COmSingleLock {
 public:
  COmSingleLock(COmCriticalSection& section, bool lockNow);
  COmSingleLock(const COmSingleLock&) = delete;
  COmSingleLock& operator=(const COmSingleLock&) = delete;
  virtual ~COmSingleLock();

 private:
  COmCriticalSection* mSection;
  bool mLocked;
};
