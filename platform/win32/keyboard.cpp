/*
 * Answers key-state queries through one replaceable atomic hook, giving 0 while none is set.
 */
#include "platform/win32/keyboard.h"

#include <atomic>

namespace {
std::atomic<KeyStateHook> gHook{nullptr};
}

SHORT GetKeyState(int virtualKey) {
  KeyStateHook hook = gHook.load();
  return hook ? hook(virtualKey) : 0;
}

void SetKeyStateHook(KeyStateHook hook) { gHook.store(hook); }
