#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/win32/faults.h"

namespace win32 {

namespace {

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask() {
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  mode_t old = ::umask(0);
  ::umask(old);
  return old;
}

// Serialises lock-file use inside the process: flock locks belong to open file
// descriptions, so two threads with their own descriptors exclude each other,
// but a fork child shares them; this keeps the behaviour simple and uniform.
std::recursive_mutex& processLock() {
  static std::recursive_mutex m;
  return m;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = FolderOf(path);
  if (parent != path && parent != "." && parent != "/" && !MakeFolders(parent)) return false;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AtomicFile::Open(const std::string& path, int mode) {
  Abandon();
  if (path.empty()) return false;
  // A file the caller may not write is not replaced, although the folder
  // would allow the rename.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return false;
  std::string folder = FolderOf(path);
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(rng()));
    temp = folder + "/." + nameOf(path) + suffix + ".tmp";
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  struct stat old {};
  if (mode != kUsualMode)
    mMode = static_cast<unsigned>(mode) & 07777;
  else
    mMode = (::stat(path.c_str(), &old) == 0) ? (old.st_mode & 07777) : (0666 & ~currentUmask());
  mFd = fd;
  mFailed = false;
  mPath = path;
  mTemp = temp;
  return true;
}

bool AtomicFile::Write(const void* bytes, size_t length) {
  if (mFd < 0 || mFailed || (length > 0 && !bytes)) return false;
  if (TakeFault(EFault::kFileWrite) || !writeAll(mFd, static_cast<const char*>(bytes), length)) mFailed = true;
  return !mFailed;
}

bool AtomicFile::Seek(long long offset) {
  return mFd >= 0 && offset >= 0 && ::lseek(mFd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool AtomicFile::Skip(long long length) {
  return mFd >= 0 && length >= 0 && ::lseek(mFd, static_cast<off_t>(length), SEEK_CUR) >= 0;
}

long long AtomicFile::Position() const { return mFd >= 0 ? static_cast<long long>(::lseek(mFd, 0, SEEK_CUR)) : -1; }

bool AtomicFile::SetSize(long long size) {
  if (mFd < 0 || size < 0) return false;
  if (::ftruncate(mFd, static_cast<off_t>(size)) != 0) mFailed = true;
  return !mFailed;
}

bool AtomicFile::Commit() {
  if (mFd < 0) return false;
  bool ok = !mFailed && ::fchmod(mFd, static_cast<mode_t>(mMode)) == 0 && ::fsync(mFd) == 0;
  ok = (::close(mFd) == 0) && ok;
  mFd = -1;
  if (ok) ok = ::rename(mTemp.c_str(), mPath.c_str()) == 0;
  if (!ok) ::unlink(mTemp.c_str());
  mTemp.clear();
  return ok;
}

void AtomicFile::Abandon() {
  if (mFd < 0) return;
  ::close(mFd);
  mFd = -1;
  ::unlink(mTemp.c_str());
  mTemp.clear();
}

bool WriteFileAtomically(const std::string& path, const void* bytes, size_t length) {
  if (path.empty() || (length > 0 && !bytes)) return false;
  AtomicFile file;
  return file.Open(path) && file.Write(bytes, length) && file.Commit();
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool CreateFileExclusively(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

FileLock::FileLock(const std::string& protectedPath) {
  processLock().lock();
  std::string lockPath = FolderOf(protectedPath) + "/." + nameOf(protectedPath) + ".lock";
  mFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (mFd >= 0) {
    while (::flock(mFd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(mFd);
        mFd = -1;
        break;
      }
    }
  }
  if (mFd < 0) processLock().unlock();
}

FileLock::~FileLock() {
  if (mFd >= 0) {
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    processLock().unlock();
  }
}

}  // namespace win32
