/*
 * Generates the fixed-size copies from one macro and builds the variable-length copy on the
 * largest of them.
 */
#include "corekit/persist/MemoryUtils.h"

#include <cstring>

#define LYRA_COPY(n) \
  void* UMemoryUtils::memcpy##n(void* destination, const void* source) { return std::memcpy(destination, source, n); }
LYRA_COPY(1)
LYRA_COPY(2)
LYRA_COPY(4)
LYRA_COPY(8)
LYRA_COPY(16)
LYRA_COPY(32)
LYRA_COPY(64)
LYRA_COPY(128)
LYRA_COPY(256)
LYRA_COPY(512)
LYRA_COPY(1024)
#undef LYRA_COPY

void* UMemoryUtils::fastmemcpy(void* destination, const void* source, int n) {
  char* d = static_cast<char*>(destination);
  const char* s = static_cast<const char*>(source);
  // A negative remainder would turn into a huge size_t below.
  if (n < 0) n = 0;
  for (int i = 0; i < n / 1024; ++i, d += 1024, s += 1024) memcpy1024(d, s);
  // For n = 2500 two blocks precede these 452 bytes, and destination + 2048 is returned.
  std::memcpy(d, s, static_cast<size_t>(n % 1024));
  return d;
}
