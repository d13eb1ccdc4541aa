/*
 * Keeps a countdown and an error number per fault kind in atomics, so one thread can arm a fault
 * while others consume it without a lock.
 */
#include "platform/win32/faults.h"

#include <atomic>
#include <cerrno>

namespace win32 {
namespace {
std::atomic<int> gFaults[static_cast<int>(EFault::kFaultCount)];
std::atomic<int> gErrors[static_cast<int>(EFault::kFaultCount)];
}  // namespace

void InjectFault(EFault fault, int count, int error) {
  // Stored before the count, so a caller that takes the new fault also finds its error.
  gErrors[static_cast<int>(fault)].store(error);
  gFaults[static_cast<int>(fault)].store(count < 0 ? 0 : count);
}

int FaultError(EFault fault) {
  const int error = gErrors[static_cast<int>(fault)].load();
  if (error != 0) return error;
  switch (fault) {
    case EFault::kFileWrite:
      return ENOSPC;
    case EFault::kFileMode:
      return EPERM;
    default:
      return EIO;
  }
}

bool TakeFault(EFault fault) {
  std::atomic<int>& n = gFaults[static_cast<int>(fault)];
  int v = n.load();
  while (v > 0) {
    // A failed exchange reloads `v`, so the count cannot drop below zero.
    if (n.compare_exchange_weak(v, v - 1)) return true;
  }
  return false;
}

}  // namespace win32
