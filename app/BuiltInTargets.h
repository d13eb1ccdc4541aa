// The device catalogue an installation starts with: "Targets.xml" in the
// common data folder, holding the built-in rules of the portable players the
// program knows (iPod, PSP, PMC, Zen Vision, Zune, Archos, cell phones) and
// their platforms. The program reads the file and never writes it, so an
// installation writes it once; a catalogue already there (perhaps edited)
// is left as it is.
#pragma once

#include <string>

class CTargetDecisions;

namespace BuiltInTargets {

// Adds the device rules and their platforms to the catalogue.
void AddDeviceRules(CTargetDecisions& catalogue);

enum class EResult { kWritten, kKept, kFailed };
// Writes the built-in catalogue to the common data folder's "Targets.xml"
// when no such file exists; `path` receives the file's path.
EResult WriteIfMissing(std::string* path);

}  // namespace BuiltInTargets
