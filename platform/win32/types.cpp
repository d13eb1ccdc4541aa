/*
 * Compile-time checks on the base type widths; it adds no runtime code.
 */
#include "platform/win32/types.h"

static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4, "32-bit LONG and DWORD");
static_assert(sizeof(WPARAM) == sizeof(void*), "pointer-sized message parameters");
