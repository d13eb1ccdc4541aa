// Failures that tests can ask the platform to produce on purpose, so that the
// system's error paths can be driven without a broken machine.
#pragma once

namespace win32 {

enum class EFault {
  kThreadCreate,  // CreateThread gives null
  kSetTimer,      // SetTimer gives 0
  kWindowCreate,  // CreateMessageWindow gives null
  kFileWrite,     // an AtomicFile write fails, as on a full disk (ENOSPC unless told)
  kFileMode,      // the permission change of an AtomicFile commit is refused (EPERM unless told)
  // The media runtime's allocators.
  kAllocatorCommit,     // IMemAllocator::Commit gives E_OUTOFMEMORY
  kAllocatorGetBuffer,  // IMemAllocator::GetBuffer gives E_OUTOFMEMORY
  // Codec filters: opening a decoder or encoder, and one call on a frame.
  kDecoderOpen,    // the codec cannot be opened (the filter refuses its input type)
  kDecoderDecode,  // one frame fails to decode or encode (the stream ends with an error)
  // File-writing filters (their writes fail through kFileWrite).
  kWriterOpen,  // the output file cannot be created
  // Bitmaps.
  kReadPixels,  // the pixels of a bitmap cannot be read
  kFaultCount
};

// The next `count` calls of that kind fail; 0 switches the fault off. A
// failing call of the file layer reports `error` (an errno value; 0 for the
// kind's usual one).
void InjectFault(EFault fault, int count, int error = 0);
// The errno value the failing calls of that kind report.
int FaultError(EFault fault);
// Consumes one pending fault of that kind; true when the call is to fail.
bool TakeFault(EFault fault);

}  // namespace win32
