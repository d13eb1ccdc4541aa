// Threads in the shape the system creates them: usually suspended, then
// resumed once the owner has stored the handle.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u

// Null when the thread cannot be created. The handle is signalled when the
// thread has ended; closing it does not stop the thread. A suspended thread
// whose handle is closed before it was resumed never runs its routine.
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags,
                    LPDWORD threadId);
// The previous suspend count, or 0xFFFFFFFF for a handle that is no thread.
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Small process-wide ids, never 0, the same for the whole life of a thread.
DWORD GetCurrentThreadId();
// The id of the thread behind a handle, 0 for none.
DWORD GetThreadId(HANDLE thread);
