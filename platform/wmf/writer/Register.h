// The ASF writer linked into a process: registered in the process's class
// table under CLSID_WMAsfWriter (idempotent, thread-safe).
#pragma once

namespace wmf {
void RegisterAsfWriter();
}  // namespace wmf
