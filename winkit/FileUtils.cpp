/*
 * Takes paths apart as plain text, and reads, writes and probes files through POSIX calls. The
 * path functions treat null as an empty text and return scratch text. Name changes go through
 * splitPath, whose three parts joined give the path again; GetNonExistingFileName builds on
 * GetNumberedFileName and tries one candidate after another. WriteFile first has the folders made,
 * then leaves the writing to an atomic helper.
 */
#include "winkit/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "corekit/persist/Handle.h"
#include "corekit/persist/StringBuffer.h"
#include "platform/win32/files.h"
#include "winkit/DirectoryUtils.h"

namespace {

// Building a std::string from a null pointer is undefined, so null is turned into an empty text
// here.
std::string str(const char* p) { return p ? std::string(p) : std::string(); }

// Folder part (with its '/'), file name without extension, and extension
// (with its dot) of a path.
struct Split {
  std::string folder, name, extension;
};

Split splitPath(const std::string& path) {
  Split s;
  size_t slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  s.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // Searched in the file name only, so a dot in a folder name does not count. "/a/b.tar.gz" gives
  // "/a/", "b.tar" and ".gz"; ".profile" gives an empty name and the extension ".profile".
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    s.name = file;
  } else {
    s.name = file.substr(0, dot);
    s.extension = file.substr(dot);
  }
  return s;
}

}  // namespace

char* UFileUtils::GetFileExtension(const char* path) {
  std::string p = str(path);
  size_t dot = p.rfind('.');
  // A '/' after the last dot means the dot belongs to a folder: "/a.b/c" has no extension.
  if (dot == std::string::npos || p.find('/', dot) != std::string::npos) return UStringBuffer::Text("");
  return UStringBuffer::Text(p.c_str() + dot + 1);
}

char* UFileUtils::GetResolvedPath(const char* path) {
  char resolved[PATH_MAX];
  // realpath fails for a path that does not exist; the path is then returned as it was given.
  if (path && *path && ::realpath(path, resolved) != nullptr) return UStringBuffer::Text(resolved);
  return UStringBuffer::Text(str(path).c_str());
}

char* UFileUtils::GetFileNameOnly(const char* path) {
  std::string p = str(path);
  size_t slash = p.rfind('/');
  return UStringBuffer::Text(slash == std::string::npos ? p.c_str() : p.c_str() + slash + 1);
}

char* UFileUtils::GetFileNameWithoutExtension(const char* path) {
  return UStringBuffer::Text(splitPath(str(path)).name.c_str());
}

char* UFileUtils::GetPathOnly(const char* path) {
  std::string p = str(path);
  size_t slash = p.rfind('/');
  // The '/' itself is left out, and a bare file name comes back whole.
  return UStringBuffer::Text(slash == std::string::npos ? p.c_str() : p.substr(0, slash).c_str());
}

char* UFileUtils::ReplaceExtension(const char* path, const char* extension) {
  std::string p = str(path);
  if (p.empty()) return UStringBuffer::Text("");
  Split s = splitPath(p);
  std::string ext = str(extension);
  // The extension may come with or without its dot. An empty or null one removes the old
  // extension.
  if (!ext.empty() && ext[0] != '.') ext = "." + ext;
  return UStringBuffer::Text((s.folder + s.name + ext).c_str());
}

bool UFileUtils::HasWriteAccess(const char* path) {
  if (!path || !*path) return false;
  // Opening creates a missing file, which stays behind empty. Without O_TRUNC an existing file
  // keeps its content.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void UFileUtils::DeleteFileA(const char* path) {
  if (path) ::unlink(path);
}

bool UFileUtils::FileExist(const char* path) {
  if (!path) return false;
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  if (::lstat(path, &st) == 0) return true;
  // Other errors, such as a folder that may not be searched, count as existing because absence was
  // not shown.
  return !(errno == ENOENT || errno == ENOTDIR);
}

LONGLONG UFileUtils::GetFileSize(const char* path) {
  if (!path) return 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  // Failure gives 0, the same as an empty file, so 0 alone does not tell them apart.
  LONGLONG size = ::fstat(fd, &st) == 0 ? static_cast<LONGLONG>(st.st_size) : 0;
  ::close(fd);
  return size;
}

bool UFileUtils::ReadFile(const char* path, CHandle& buffer) {
  // Cleared before the first check, so no failure leaves the bytes of an earlier file behind.
  buffer.Clear();
  if (!path) return false;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The size must stay below 4 GiB.
  if (::fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<unsigned long long>(st.st_size) >= 0x100000000ULL) {
    ::close(fd);
    return false;
  }
  ULONG size = static_cast<ULONG>(st.st_size);
  buffer.Allocate(size, false);
  ULONG done = 0;
  // read may deliver less than asked, so it is repeated from where it stopped. An interrupted call
  // is tried again; an error or an early end leaves done short, and the partial content is dropped
  // below. An empty file skips the loop and succeeds.
  while (done < size) {
    ssize_t n = ::read(fd, buffer.GetPtr(done), size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<ULONG>(n);
  }
  ::close(fd);
  if (done != size) {
    buffer.Clear();
    return false;
  }
  return true;
}

bool UFileUtils::WriteFile(const char* path, const void* bytes, ULONG length) {
  if (!path || !*path || !UDirectoryUtils::EstablishPath(path)) return false;
  return win32::WriteFileAtomically(path, bytes, length);
}

char* UFileUtils::GetNumberedFileName(const char* path, int n) {
  std::string p = str(path);
  if (n == 0) return UStringBuffer::Text(p.c_str());
  Split s = splitPath(p);
  // For "/a/b.txt", n = 1 gives "/a/b 2.txt"; n = 0 returned the plain name above, so the number 1
  // is not used. Adding in long long keeps the largest int from overflowing.
  return UStringBuffer::Text(
      (s.folder + s.name + " " + std::to_string(static_cast<long long>(n) + 1) + s.extension).c_str());
}

char* UFileUtils::GetNonExistingFileName(const char* path) {
  if (!path) return UStringBuffer::Text("");
  for (int n = 0; n < 60000; ++n) {
    // Held in a string because later calls use scratch text too.
    std::string candidate = GetNumberedFileName(path, n);
    if (win32::CreateFileExclusively(candidate)) return UStringBuffer::Text(candidate.c_str());
    // errno has to be looked at before FileExist, whose lstat can change it.
    if (errno == EEXIST) continue;
    // The name is free but cannot be created here (missing folder, no
    // access): the caller's own write will report that.
    if (!FileExist(candidate.c_str())) return UStringBuffer::Text(candidate.c_str());
  }
  // Reached when none of the 60000 candidates could be used.
  return UStringBuffer::Text("");
}
