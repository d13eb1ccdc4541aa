#include "platform/win32/faults.h"

#include <atomic>

namespace win32 {
namespace {
std::atomic<int> gFaults[static_cast<int>(EFault::kFaultCount)];
}

void InjectFault(EFault fault, int count) { gFaults[static_cast<int>(fault)].store(count < 0 ? 0 : count); }

bool TakeFault(EFault fault) {
  std::atomic<int>& n = gFaults[static_cast<int>(fault)];
  int v = n.load();
  while (v > 0) {
    if (n.compare_exchange_weak(v, v - 1)) return true;
  }
  return false;
}

}  // namespace win32
