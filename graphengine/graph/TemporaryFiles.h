// Intermediate files beside an output: "<name> temp.<extension>" in the
// output's folder, or "<name> temp <n>.<extension>" when that name is taken.
// A name is claimed by creating the file exclusively, so no other file is
// ever reused or overwritten; only files claimed by this process are deleted
// through here. Any thread.
#pragma once

#include <string>

class UTemporaryFiles {
 public:
  // The plain name "<folder>/<name> temp.<extension>" of a path.
  static std::string GetTempName(const std::string& path, int n = 1);
  // Creates and claims a free temporary name for the path; "" when none could
  // be created (missing folder, no access).
  static std::string Claim(const std::string& path);
  // Deletes the file when this process claimed it; true when it did.
  static bool Delete(const std::string& path);
  // The claimed file was renamed or handed on: it is no longer ours to delete.
  static void Forget(const std::string& path);
  static bool IsClaimed(const std::string& path);
};
