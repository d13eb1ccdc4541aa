/*
 * Checks that GetKeyState reports zero without a hook, asks the installed one while it is set, and
 * falls back to zero after null clears it.
 */
#include <gtest/gtest.h>

#include "platform/win32/keyboard.h"

namespace {

SHORT ControlOnly(int key) { return key == VK_CONTROL ? static_cast<SHORT>(0x8000) : 0; }

TEST(KeyState, NothingPressedUntilAToolkitAnswers) {
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  SetKeyStateHook(ControlOnly);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_EQ(GetKeyState(VK_MENU), 0);
  SetKeyStateHook(nullptr);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}

}  // namespace
