// Failures that tests can ask the platform to produce on purpose, so that the
// system's error paths can be driven without a broken machine.
#pragma once

namespace win32 {

enum class EFault {
  kThreadCreate,  // CreateThread gives null
  kSetTimer,      // SetTimer gives 0
  kWindowCreate,  // CreateMessageWindow gives null
  kFileWrite,     // an AtomicFile write fails, as on a full disk
  kReadPixels,    // the pixels of a bitmap cannot be read
  kFaultCount
};

// The next `count` calls of that kind fail; 0 switches the fault off.
void InjectFault(EFault fault, int count);
// Consumes one pending fault of that kind; true when the call is to fail.
bool TakeFault(EFault fault);

}  // namespace win32
