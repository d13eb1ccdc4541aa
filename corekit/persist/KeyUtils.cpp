/*
 * Tests the sign of GetKeyState's result, whose high bit is set while the key is down.
 */
#include "corekit/persist/KeyUtils.h"

#include "platform/win32/keyboard.h"

bool UKeyUtils::IsControlDown() { return GetKeyState(VK_CONTROL) < 0; }
bool UKeyUtils::IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool UKeyUtils::IsAltDown() { return GetKeyState(VK_MENU) < 0; }
