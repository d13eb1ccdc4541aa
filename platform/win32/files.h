// File helpers the settings stores and whole-file writers share: atomic
// replacement of a file, an exclusive create, and a lock across processes.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32 {

// Writes the bytes to a temporary file in the same folder, flushes it to disk
// and renames it over `path`. The old file (if any) stays untouched until the
// new one is complete; a short write, a full disk or a missing folder give
// false and leave no temporary file behind, as does an existing file that the
// caller has no write access to. A replaced file keeps its mode; a new one
// gets 0666 less the umask. Temporary files of the same path that a writer
// left when it was killed are removed first.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t length);
inline bool WriteFileAtomically(const std::string& path, std::string_view text) {
  return WriteFileAtomically(path, text.data(), text.size());
}

// The same for a settings file (a store, a profile, a document): a new one
// gets SettingsFileMode, whatever the umask.
bool WriteSettingsFile(const std::string& path, const void* bytes, size_t length);
inline bool WriteSettingsFile(const std::string& path, std::string_view text) {
  return WriteSettingsFile(path, text.data(), text.size());
}

// The mode of a new settings file: 0644 in the machine-wide folders, whose
// files every user reads, 0600 (the owner's alone) anywhere else.
unsigned SettingsFileMode(const std::string& path);

// Removes the temporary files of the atomic writer for this path that no
// live process is writing any more (its process is gone).
void RemoveStaleTemporaries(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Creates an empty file only when nothing (not even a dangling link) exists
// at the path; true when this call created it.
bool CreateFileExclusively(const std::string& path);

// The folder part of a path without its trailing '/' ("." for a bare name).
std::string FolderOf(const std::string& path);

// Creates a folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// An exclusive advisory lock on a lock file beside the protected file
// ("<folder>/.<name>.lock", made 0600), held while the object lives. Serialises
// read-modify-write cycles of several processes and threads.
class FileLock {
 public:
  explicit FileLock(const std::string& protectedPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool IsLocked() const { return mFd >= 0; }

 private:
  int mFd = -1;
};

}  // namespace win32
