/*
 * Reserves names for intermediate files by creating them on disk, and remembers them in one
 * process-wide set behind a mutex. Claim adds a name, Delete and Forget take it out, and Delete
 * touches the disk only for a name it found there. Names are compared as exact text, so callers
 * must hand back the string that Claim returned.
 */
#include "graphengine/graph/TemporaryFiles.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/win32/files.h"

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::set<std::string>& Claimed() {
  static std::set<std::string> claimed;
  return claimed;
}

}  // namespace

std::string UTemporaryFiles::GetTempName(const std::string& path, int n) {
  const std::filesystem::path p(path);
  std::string name = p.stem().string() + " temp";
  // "movie.avi" gives "movie temp.avi" for 1 and "movie temp 3.avi" for 3.
  if (n > 1) name += " " + std::to_string(n);
  name += p.extension().string();
  return (p.parent_path() / name).string();
}

std::string UTemporaryFiles::Claim(const std::string& path) {
  if (path.empty()) return std::string();
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = GetTempName(path, n);
    if (win32::CreateFileExclusively(candidate)) {
      std::lock_guard<std::mutex> hold(Lock());
      Claimed().insert(candidate);
      return candidate;
    }
    std::error_code error;
    // A missing folder or a refused creation ends the search.
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return std::string();
  }
  return std::string();
}

bool UTemporaryFiles::Delete(const std::string& path) {
  {
    std::lock_guard<std::mutex> hold(Lock());
    // Erasing first lets only one of two simultaneous calls go on to the file; the name stays
    // forgotten even if the removal fails.
    if (Claimed().erase(path) == 0) return false;
  }
  std::error_code error;
  return std::filesystem::remove(path, error);
}

void UTemporaryFiles::Forget(const std::string& path) {
  std::lock_guard<std::mutex> hold(Lock());
  Claimed().erase(path);
}

bool UTemporaryFiles::IsClaimed(const std::string& path) {
  std::lock_guard<std::mutex> hold(Lock());
  return Claimed().count(path) != 0;
}
