/*
 * Pins integer widths, character-code packing, colour byte order and result-code checks.
 */
#include "platform/win32/types.h"

#include <gtest/gtest.h>

TEST(Win32Types, FixedWidthsAndCodes) {
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(ULONG), 4u);
  EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
  EXPECT_EQ(FourCC("list"), 0x6C697374);
  // The first character lands in the low byte here, but in the high byte with FourCC.
  EXPECT_EQ(MAKEFOURCC('Y', 'U', 'Y', '2'), 0x32595559u);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}
