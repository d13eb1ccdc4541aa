// lyra-targets: run by an installation, writes the device catalogue
// "Targets.xml" with the built-in players into the common data folder, or
// completes the built-in players of a catalogue an earlier installation
// left, keeping whatever the user changed.
#include <cstdio>
#include <string>

#include "app/BuiltInTargets.h"

int main() {
  std::string path;
  switch (BuiltInTargets::Install(&path)) {
    case BuiltInTargets::EResult::kWritten:
      std::printf("Wrote the device catalogue %s.\n", path.c_str());
      return 0;
    case BuiltInTargets::EResult::kCompleted:
      std::printf("Completed the built-in players of the device catalogue %s; what was changed there is kept.\n",
                  path.c_str());
      return 0;
    case BuiltInTargets::EResult::kKept:
      std::printf("The device catalogue %s is already there; it is left as it is.\n", path.c_str());
      return 0;
    case BuiltInTargets::EResult::kFailed:
      break;
  }
  std::fprintf(stderr, "Could not write the device catalogue %s.\n", path.c_str());
  return 1;
}
