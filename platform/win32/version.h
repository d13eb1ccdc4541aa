// Version records of the suite's own program files. A binary carries its
// version by placing one LYRA_VERSION_RECORD(major, minor, fix, build) in one
// of its sources (a program or a library, once per binary); the record lands
// in an ELF section of its own, which ReadVersionRecord finds in the file
// without loading it. Files without such a section have no version.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace win32 {

struct VersionRecord {
  char magic[8];  // "LYRAVER" and a NUL
  WORD major;
  WORD minor;
  WORD fix;
  WORD build;
};
static_assert(sizeof(VersionRecord) == 16);

inline constexpr char kVersionSection[] = "lyra_version";

// The record of the file at path; false for a file that is no ELF file, has
// no record, or cannot be read.
bool ReadVersionRecord(const std::string& path, VersionRecord& out);

}  // namespace win32

#define LYRA_VERSION_RECORD(major, minor, fix, build)                             \
  extern "C" __attribute__((used, section("lyra_version"), visibility("hidden"))) \
  const win32::VersionRecord lyra_version_record = {                              \
      {'L', 'Y', 'R', 'A', 'V', 'E', 'R', '\0'}, (major), (minor), (fix), (build)}
