// Rounding, size texts and 64-bit halves.
#pragma once

#include "platform/win32/types.h"

class UMathUtils {
 public:
  // value + 0.5 truncated toward zero.
  static LONG Round(double value);
  static __int64 Round64(double value);
  // "%d MB", "%d KB" or "%d Bytes".
  static char* Format(ULONG bytes);
  static __int64 MakeInt64(ULONG low, LONG high);
  static void SplitInt64(__int64 value, ULONG& low, LONG& high);
};
