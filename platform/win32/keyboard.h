// Key state of the current message. Without a window toolkit every key reads
// as not pressed; a toolkit installs its own answer with SetKeyStateHook.
#pragma once

#include "platform/win32/types.h"

#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12

// Negative when the key is down.
SHORT GetKeyState(int virtualKey);

typedef SHORT (*KeyStateHook)(int virtualKey);
// Null restores the default (nothing pressed).
void SetKeyStateHook(KeyStateHook hook);
