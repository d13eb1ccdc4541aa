// The version of the QuickTime runtime the platform offers, in the form
// QuickTime's gestalt reports it ('qtim': major, minor and bug-fix digits in
// the upper half, 0x07100000 for 7.1). The platform's runtime behaves as
// QuickTime 7.1 does.
#pragma once

#include <cstdint>

namespace quicktime {

inline constexpr int32_t kRuntimeVersion = 0x07100000;

// The version the runtime reports in this process: its own, unless another
// was set (a machine with an older QuickTime, as the readers that depend on
// the version see it; 0 sets the runtime's own back). Set it before
// QuickTime is entered.
int32_t Version();
void SetReportedVersion(int32_t version);

}  // namespace quicktime
