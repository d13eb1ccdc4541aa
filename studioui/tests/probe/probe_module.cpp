// A module file that tells when it is loaded: at load it creates the file
// named by LYRA_LISTING_PROBE. It also answers DllGetVersion, so a reader that
// asks a library for its version by loading it would be caught.
#include <cstdio>
#include <cstdlib>

#include "platform/win32/version.h"

LYRA_VERSION_RECORD(7, 0, 2, 1);

namespace {
__attribute__((constructor)) void MarkLoaded() {
  if (const char* marker = std::getenv("LYRA_LISTING_PROBE"))
    if (FILE* f = std::fopen(marker, "w")) std::fclose(f);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) long DllGetVersion(void*) { return 0; }
