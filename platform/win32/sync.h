// Critical sections and events.
#pragma once

#include <mutex>

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

// Re-entrant for the owning thread, blocking for the others, local to the process.
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Events: manual-reset ones stay signalled until reset; auto-reset ones let one
// waiter through and reset themselves. Names are not supported (null only).
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

void Sleep(DWORD milliseconds);
