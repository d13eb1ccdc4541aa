// Path and whole-file helpers. Paths use '/'; texts are scratch texts.
#pragma once

#include "platform/win32/types.h"

class CHandle;

class UFileUtils {
 public:
  // The text after the last dot of the file name; "" without one.
  static char* GetFileExtension(const char* path);
  static char* GetFileNameOnly(const char* path);
  // File name without folder and last extension (/a/b.tar.gz gives b.tar).
  static char* GetFileNameWithoutExtension(const char* path);
  // Up to, not including, the last '/'; the path itself without one.
  static char* GetPathOnly(const char* path);
  // Folder and file name followed by the extension (a dot is added when the
  // extension has none; "" removes the extension); "" for an empty path.
  static char* ReplaceExtension(const char* path, const char* extension);
  // The path with every link and "." or ".." resolved, so that two names of
  // one file compare equal; the path as given when it cannot be resolved.
  static char* GetResolvedPath(const char* path);

  // Whether the file can be opened for writing; when none existed an empty
  // file is left at the path. An existing file's content is not changed.
  static bool HasWriteAccess(const char* path);
  static void DeleteFileA(const char* path);
  // False for a null path or a name that does not exist; true otherwise (also
  // for a file that cannot be opened, or a link whose target is missing).
  static bool FileExist(const char* path);
  // 0 when the file cannot be opened for reading.
  static LONGLONG GetFileSize(const char* path);
  // The whole file; false when it cannot be read completely or is 4 GiB or more.
  static bool ReadFile(const char* path, CHandle& buffer);
  // Replaces the file with the bytes, creating its folder when needed. The old
  // file stays until the new content is completely on disk; false when the
  // write fails (disk full, short write, no access), and the old file is kept.
  static bool WriteFile(const char* path, const void* bytes, ULONG length);
  // n = 0: the path; otherwise folder, file name, a blank, n + 1, extension
  // (/v/clip.avi with n = 1 gives /v/clip 2.avi).
  static char* GetNumberedFileName(const char* path, int n);
  // The first numbered variant of the path that does not exist, created at
  // once as an empty file so that no other writer can take the name; "" when
  // no free name is left.
  static char* GetNonExistingFileName(const char* path);
};
