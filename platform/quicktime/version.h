// The version of the QuickTime runtime the platform offers, in the form
// QuickTime's gestalt reports it ('qtim': major, minor and bug-fix digits in
// the upper half, 0x07100000 for 7.1). The platform's runtime behaves as
// QuickTime 7.1 does.
#pragma once

#include <cstdint>

namespace quicktime {

inline constexpr int32_t kRuntimeVersion = 0x07100000;

// The version of the runtime started in this process.
inline int32_t Version() { return kRuntimeVersion; }

}  // namespace quicktime
