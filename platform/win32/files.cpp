/*
 * Replaces files in one step and provides the path, reading and locking helpers around that.
 * WriteFileAtomically and WriteSettingsFile run an AtomicFile through Open, Write and Commit; the
 * first failure is kept in the object, makes Commit refuse the rename and leaves the target as it
 * was. Temporary names carry the writer's pid, which lets a later Open of the same path remove
 * what a dead process left. FileLock is separate: the writers here do not take it, so a caller
 * doing read-modify-write must hold one around the whole cycle.
 */
#include "platform/win32/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string_view>

#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/folders.h"

namespace win32 {

namespace {

// write may accept only part of the bytes, so the loop goes on from where it stopped. A result of
// 0 counts as failure, since retrying it could loop for ever.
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

// The umask can be read only by setting it, so it is 0 for a moment. Without the mutex a second
// caller could read that 0 and then restore it for good.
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

// "/a/b" gives "/a", "/b" gives "/" and "b" gives ".", so the result is never empty and can be
// joined with a name.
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
  // EEXIST is success if a folder is there: another process may have made it meanwhile, or the
  // path ends in '/'. For "a/b/" the parent is "a/b", which the recursion has just created.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Whether the process of a temporary file's pid text is gone.
bool WriterGone(std::string_view pidText) {
  // Text that is no plausible pid answers false, so the file is kept. Ten digits are enough for
  // the largest value accepted, 2147483647.
  if (pidText.empty() || pidText.size() > 10 || pidText.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  long long pid = std::atoll(std::string(pidText).c_str());
  // Signal 0 delivers nothing and only tests for the process. Only ESRCH proves it gone; EPERM
  // means that it lives under another user.
  return pid > 0 && pid != ::getpid() && pid <= 0x7FFFFFFF && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
         errno == ESRCH;
}

}  // namespace

bool IsStaleTemporaryName(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  constexpr size_t kHex = 16;
  // The shortest valid name has 25 characters, as in ".a.7.0123456789abcdef.tmp": the tail and the
  // digits take 20, and ".a.7." the other five.
  if (name.size() <= kTail.size() + kHex + 4 || name[0] != '.' || name.substr(name.size() - kTail.size()) != kTail)
    return false;
  std::string_view rest = name.substr(0, name.size() - kTail.size());
  std::string_view hex = rest.substr(rest.size() - kHex);
  rest = rest.substr(0, rest.size() - kHex);
  if (hex.find_first_not_of("0123456789abcdef") != std::string_view::npos || rest.back() != '.') return false;
  rest.remove_suffix(1);
  // Searched from the end because the target's name may hold dots itself: ".set.ini.123" splits
  // into ".set.ini" and "123".
  size_t dot = rest.rfind('.');
  // "." and a name of at least one character before the pid.
  if (dot == std::string_view::npos || dot < 2) return false;
  return WriterGone(rest.substr(dot + 1));
}

// Temporary files are "." name "." pid "." 16 hex digits ".tmp": the pid
// tells whether their writer still lives. Older writers left names without
// the pid; those count as stale once they are an hour old.
void RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  std::string prefix(1, '.');
  prefix += nameOf(path);
  prefix += '.';
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view n(e->d_name);
    if (n.size() <= prefix.size() + 4 || n.substr(0, prefix.size()) != prefix || n.substr(n.size() - 4) != ".tmp")
      continue;
    // For the target "set.ini", ".set.ini.123.0123456789abcdef.tmp" leaves "123.0123456789abcdef",
    // and a name of the older form leaves the 16 digits alone.
    std::string_view middle = n.substr(prefix.size(), n.size() - prefix.size() - 4);
    size_t dot = middle.find('.');
    std::string_view pidText = dot == std::string_view::npos ? std::string_view() : middle.substr(0, dot);
    std::string_view hex = dot == std::string_view::npos ? middle : middle.substr(dot + 1);
    if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
    std::string full = folder + "/" + std::string(n);
    bool stale = false;
    if (dot == std::string_view::npos) {
      struct stat st {};
      stale = ::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::time(nullptr) - st.st_mtime > 3600;
    } else {
      stale = WriterGone(pidText);
    }
    if (stale) ::unlink(full.c_str());
  }
  ::closedir(dir);
}

unsigned SettingsFileMode(const std::string& path) {
  // The character after the folder must be '/', so a sibling whose name merely begins like a
  // shared folder's does not get the wider mode.
  for (const std::string& shared : {CommonDataFolder(), CommonFilesFolder(), MachineRegistryFolder(), SystemFolder()})
    if (!shared.empty() && path.size() > shared.size() && path.compare(0, shared.size(), shared) == 0 &&
        path[shared.size()] == '/')
      return 0644;
  return 0600;
}

bool IsModeUnsupported(int error) {
  // Some platforms give ENOTSUP and EOPNOTSUPP the same number, which a switch would reject as a
  // duplicate case.
  return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

DWORD Win32ErrorOf(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    default:
      return ERROR_WRITE_FAULT;
  }
}

bool AtomicFile::Fail(int error) {
  // The first error stays, because later ones are often only its consequences. A zero becomes EIO,
  // so that a failure never reads as "none".
  if (!mError) mError = error ? error : EIO;
  mFailed = true;
  return false;
}

bool AtomicFile::Open(const std::string& path, int mode) {
  Abandon();
  mError = 0;
  if (path.empty()) return Fail(ENOENT);
  // A file the caller may not write is not replaced, although the folder
  // would allow the rename.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return Fail(EACCES);
  std::string folder = FolderOf(path);
  RemoveStaleTemporaries(path);
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string temp;
  int fd = -1;
  // Only a name collision is tried again, with fresh random digits; any other error, such as a
  // missing folder, ends Open at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(rng()));
    temp = folder + "/." + nameOf(path) + suffix + ".tmp";
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return Fail(errno);
  }
  if (fd < 0) return Fail(EEXIST);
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
  // Once a write has failed, later ones are refused, so a file with a gap in it cannot be
  // committed.
  if (mFd < 0 || mFailed || (length > 0 && !bytes)) return false;
  if (TakeFault(EFault::kFileWrite)) return Fail(FaultError(EFault::kFileWrite));
  if (!writeAll(mFd, static_cast<const char*>(bytes), length)) return Fail(errno ? errno : ENOSPC);
  return true;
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
  if (::ftruncate(mFd, static_cast<off_t>(size)) != 0) return Fail(errno);
  return !mFailed;
}

bool AtomicFile::Commit() {
  if (mFd < 0) return false;
  bool ok = !mFailed;
  if (ok) {
    // The injected fault's usual error, EPERM, takes the tolerated path below and the commit still
    // succeeds; an injected EIO makes it fail.
    int refused = TakeFault(EFault::kFileMode) ? FaultError(EFault::kFileMode) : 0;
    if (!refused && ::fchmod(mFd, static_cast<mode_t>(mMode)) != 0) refused = errno;
    // A file system without permissions keeps the file as its mount says.
    if (refused && !IsModeUnsupported(refused)) ok = Fail(refused);
  }
  // A file that cannot be synchronised (EINVAL, ENOSYS) is written all the same.
  if (ok && ::fsync(mFd) != 0 && errno != EINVAL && errno != ENOSYS) ok = Fail(errno);
  if (::close(mFd) != 0 && ok) ok = Fail(errno);
  // Cleared whether or not close succeeded: the descriptor must not be closed twice, and a later
  // Abandon or the destructor then does nothing.
  mFd = -1;
  if (ok && ::rename(mTemp.c_str(), mPath.c_str()) != 0) ok = Fail(errno);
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

bool WriteSettingsFile(const std::string& path, const void* bytes, size_t length) {
  if (path.empty() || (length > 0 && !bytes)) return false;
  // A file that is there keeps its mode; a new one is made as settings are.
  struct stat st {};
  // An exact mode passes by the umask, which could otherwise narrow the 0644 of a shared file.
  int mode = ::stat(path.c_str(), &st) == 0 ? AtomicFile::kUsualMode : static_cast<int>(SettingsFileMode(path));
  AtomicFile file;
  return file.Open(path, mode) && file.Write(bytes, length) && file.Commit();
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  // Emptied first and again after a read error, so a caller never sees part of a file. An empty
  // file gives true and an empty string.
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
  // Threads queue here before they reach the file lock. The mutex is recursive, so one thread may
  // hold locks for different paths, but for the same path the second flock would wait on the
  // first.
  processLock().lock();
  std::string lockPath = FolderOf(protectedPath) + "/." + nameOf(protectedPath) + ".lock";
  mFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mFd >= 0) {
    while (::flock(mFd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(mFd);
        mFd = -1;
        break;
      }
    }
  }
  // On failure the mutex is given back here, since the destructor releases it only when the
  // descriptor is valid. Callers must check IsLocked.
  if (mFd < 0) processLock().unlock();
}

// The lock file stays in place: if it were deleted, a waiter on the old file and a newcomer
// creating a new one could both hold a lock.
FileLock::~FileLock() {
  if (mFd >= 0) {
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    processLock().unlock();
  }
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  // An empty name lists the current folder.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (struct dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace win32
