// The device catalogue an installation starts with: "Targets.xml" in the
// common data folder, holding the built-in rules of the portable players the
// program knows (iPod, PSP, PMC, Zen Vision, Zune, Archos, cell phones) and
// their platforms: the folders each keeps its media in, and whether the sync
// program offers it. The program reads the file and never writes it, so an
// installation writes it.
#pragma once

#include <string>

class CTargetDecisions;

namespace BuiltInTargets {

// Adds the device rules and their platforms to the catalogue.
void AddDeviceRules(CTargetDecisions& catalogue);

enum class EResult { kWritten, kCompleted, kKept, kFailed };
// Writes the built-in catalogue to the common data folder's "Targets.xml"
// when there is none (kWritten). A catalogue already there is the user's
// and keeps every rule and every platform the user touched; a built-in
// player whose platform is still as a new platform is (an earlier
// installation wrote it before its folders were known, or it is missing)
// takes the built-in folders and flags (kCompleted). A catalogue that
// cannot be read, a link, or one with nothing to complete is left as it is
// (kKept). `path` receives the file's path.
EResult Install(std::string* path);

}  // namespace BuiltInTargets
