/*
 * Supplies the millisecond counter, from the monotonic clock or from a manual value that moves
 * only when told to.
 */
#include "platform/win32/ticks.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<bool> gManual{false};
std::atomic<DWORD> gManualTicks{0};

DWORD MonotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 5 s and 250000000 ns give 5250.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);  // keeps the low 32 bits: the counter wraps
}
}  // namespace

DWORD GetTickCount() { return gManual.load() ? gManualTicks.load() : MonotonicMilliseconds(); }
DWORD timeGetTime() { return GetTickCount(); }

namespace win32 {

void SetManualTickCount(bool manual, DWORD start) {
  // Stored before the switch, so a reader that finds manual mode newly on does not get the old
  // ticks.
  gManualTicks.store(start);
  gManual.store(manual);
}

void AdvanceTickCount(DWORD milliseconds) { gManualTicks.fetch_add(milliseconds); }
bool IsManualTickCount() { return gManual.load(); }

}  // namespace win32
