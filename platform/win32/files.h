// File helpers the settings stores and whole-file writers share: atomic
// replacement of a file, an exclusive create, and a lock across processes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

// The one way the suite writes a file that replaces another: the bytes go to
// a new temporary file in the same folder ("." + name + "." + pid + "." +
// random + ".tmp", created exclusively, private while written; Open first
// removes those a killed writer of the same path left), and Commit flushes it to disk
// and renames it over the target in one step. Until then the old file (if
// any) is untouched; Abandon, a failed Commit or the destructor remove the
// temporary file, so a short write, a full disk or a cancelled transfer
// never leave a half-written file looking complete.
//
// A file system that cannot hold permissions (FAT, exFAT, many FUSE and MTP
// mounts) refuses the mode change with ENOSYS, EPERM or ENOTSUP: the file is
// committed all the same, with the mode the mount gives it.
//
// Written as a stream (Write), with holes (Skip, SetSize) and with headers
// filled in afterwards (Seek to an earlier offset, Write, Seek back). One
// object per file, used from one thread at a time; not copyable.
class AtomicFile {
 public:
  // The mode rule of Open: an existing file keeps its mode, a new one gets
  // 0666 less the umask.
  static constexpr int kUsualMode = -1;

  AtomicFile() = default;
  ~AtomicFile() { Abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts a new temporary file for `path`. False (nothing created) for an
  // empty path, a missing folder, or an existing file the caller may not
  // write. `mode` other than kUsualMode is the exact mode of the result.
  // Abandons what was open before.
  bool Open(const std::string& path, int mode = kUsualMode);
  bool IsOpen() const { return mFd >= 0; }
  const std::string& Path() const { return mPath; }

  // All bytes at the current position, or false (disk full, write error);
  // after a failure Commit fails too.
  bool Write(const void* bytes, size_t length);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Moves the position (absolute, or forward leaving a hole).
  bool Seek(long long offset);
  bool Skip(long long length);
  long long Position() const;
  // Cuts or extends the file (an extension reads as zeros).
  bool SetSize(long long size);

  // Flushes, sets the mode and renames the file over the target; true when
  // the new file is in place. A failure removes the temporary file.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();
  // The errno value of the first failure of Open, Write, SetSize or Commit
  // (ENOSPC for a full disk); 0 while none failed. Open starts it afresh.
  int Error() const { return mError; }

 private:
  bool Fail(int error);

  int mFd = -1;
  int mError = 0;
  bool mFailed = false;
  unsigned mMode = 0;
  std::string mPath;
  std::string mTemp;
};

// Writes the bytes through an AtomicFile: a temporary file in the same folder,
// flushed to disk and renamed over `path`. The old file (if any) stays untouched until the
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

// Whether a refused permission change is only the file system's lack of
// permissions (ENOSYS, EPERM, ENOTSUP, EOPNOTSUPP), not a failed write.
bool IsModeUnsupported(int error);

// The system error code (ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ...) for an
// errno value of a failed file operation.
DWORD Win32ErrorOf(int error);

// Removes the temporary files of the atomic writer for this path that no
// live process is writing any more (its process is gone).
void RemoveStaleTemporaries(const std::string& path);
// Whether a file name is that of an atomic writer's temporary file whose
// process is gone (of any target).
bool IsStaleTemporaryName(std::string_view name);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Creates an empty file only when nothing (not even a dangling link) exists
// at the path; true when this call created it.
bool CreateFileExclusively(const std::string& path);

// The folder part of a path without its trailing '/' ("." for a bare name).
std::string FolderOf(const std::string& path);

// Creates a folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// The names in a folder ("." and ".." left out), in no particular order;
// empty when the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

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
