/*
 * Wraps a Win32 critical section, with a scope lock whose constructor enters the section on
 * request and whose destructor leaves it only if that constructor entered it.
 */
#include "winkit/OmCriticalSection.h"

COmCriticalSection::COmCriticalSection() { InitializeCriticalSection(&mSection); }
COmCriticalSection::~COmCriticalSection() { DeleteCriticalSection(&mSection); }

int COmCriticalSection::Lock() {
  EnterCriticalSection(&mSection);
  return 1;
}

int COmCriticalSection::Unlock() {
  LeaveCriticalSection(&mSection);
  return 1;
}

COmSingleLock::COmSingleLock(COmCriticalSection& section, bool lockNow) : mSection(&section), mLocked(lockNow) {
  if (mLocked) mSection->Lock();
}

COmSingleLock::~COmSingleLock() {
  if (mLocked) mSection->Unlock();
}
