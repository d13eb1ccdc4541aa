// Millisecond tick counters. Both count from an arbitrary start in unsigned
// 32 bits and wrap after about 49.7 days; differences taken in DWORD are safe.
#pragma once

#include "platform/win32/types.h"

DWORD GetTickCount();
DWORD timeGetTime();

namespace win32 {

// Tests stop the clock: from then on the counters move only through
// AdvanceTickCount, and the timers of the message queue follow them.
void SetManualTickCount(bool manual, DWORD start = 0);
void AdvanceTickCount(DWORD milliseconds);
bool IsManualTickCount();

}  // namespace win32
