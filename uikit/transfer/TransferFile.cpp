/*
 * Writes a transfer to a temporary file whose descriptor, mFd, also marks the object as open.
 * Create starts it, Write and Skip advance the same file position, and Finish ends it by rename or
 * removal; a new Create or the destructor discards an unfinished one.
 */
#include "uikit/transfer/TransferFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

CTransferFile::~CTransferFile() { Finish(false); }

bool CTransferFile::Create(const char* finalPath) {
  Finish(false);
  if (finalPath == nullptr || *finalPath == '\0') return false;
  mFinalPath = finalPath;
  std::string pattern = mFinalPath + ".part-XXXXXX";
  // mkstemp writes the chosen name into its argument, so it needs a modifiable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  mFd = mkstemp(name.data());
  if (mFd < 0) return false;
  mTempPath = name.data();
  struct stat old;
  // mkstemp gives access to the owner alone, and the rename would carry that over to the final
  // file.
  fchmod(mFd, ::stat(finalPath, &old) == 0 ? (old.st_mode & 07777) : 0644);
  return true;
}

bool CTransferFile::Write(const void* bytes, size_t length) {
  if (mFd < 0) return false;
  auto* p = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t written = ::write(mFd, p, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    p += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool CTransferFile::Skip(size_t length) { return mFd >= 0 && ::lseek(mFd, static_cast<off_t>(length), SEEK_CUR) >= 0; }

bool CTransferFile::SetSize(long long size) { return mFd >= 0 && ::ftruncate(mFd, size) == 0; }

bool CTransferFile::Finish(bool complete) {
  if (mFd < 0) return false;
  // Flushed before the rename, so that a crash does not leave the final name on incomplete data.
  bool ok = complete && ::fsync(mFd) == 0;
  if (::close(mFd) != 0) ok = false;
  mFd = -1;
  if (ok) ok = std::rename(mTempPath.c_str(), mFinalPath.c_str()) == 0;
  if (!ok) ::unlink(mTempPath.c_str());
  mTempPath.clear();
  return ok;
}
