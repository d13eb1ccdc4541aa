/*
 * Rounds doubles to integers, words byte counts and joins or splits 64-bit numbers.
 */
#include "corekit/persist/MathUtils.h"

#include <cmath>
#include <cstdio>

#include "corekit/persist/StringBuffer.h"

// Truncation makes negatives lean toward zero: 2.5 gives 3, but -2.7 gives -2.
__int64 UMathUtils::Round64(double value) {
  double r = std::trunc(value + 0.5);
  // Casting NaN or an out-of-range double to an integer is undefined, so these are settled
  // beforehand.
  if (std::isnan(r)) return 0;
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<__int64>(r);
}

LONG UMathUtils::Round(double value) {
  // Keeps the low 32 bits instead of clamping: 4294967297.0 gives 1.
  return static_cast<LONG>(static_cast<uint32_t>(static_cast<uint64_t>(Round64(value))));
}

char* UMathUtils::Format(ULONG bytes) {
  char* out = UStringBuffer::Reserve(32);
  // Both limits are exclusive: 1048576 reads "1024 KB" and 1024 reads "1024 Bytes".
  if (bytes > 0x100000)
    std::snprintf(out, 32, "%u MB", bytes / 0x100000);
  else if (bytes > 1024)
    std::snprintf(out, 32, "%u KB", bytes / 1024);
  else
    std::snprintf(out, 32, "%u Bytes", bytes);
  return out;
}

__int64 UMathUtils::MakeInt64(ULONG low, LONG high) {
  return static_cast<__int64>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

void UMathUtils::SplitInt64(__int64 value, ULONG& low, LONG& high) {
  uint64_t v = static_cast<uint64_t>(value);
  low = static_cast<ULONG>(v & 0xFFFFFFFFu);
  high = static_cast<LONG>(static_cast<uint32_t>(v >> 32));
}
