/*
 * Thin wrappers over the winkit directory and file helpers, plus a prefix swap from common to user
 * folder.
 */
#include "uikit/storage/XmlFolders.h"

#include <cstring>

#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"

namespace XmlFolders {

CString UserCounterpart(const char* path) {
  if (!path) return CString();
  CString common = UDirectoryUtils::GetCommonAppDataDirectory();
  size_t n = static_cast<size_t>(common.GetLength());
  // A zero-length prefix would match every path, so an empty common folder yields no counterpart.
  if (n == 0 || std::strncmp(path, common, n) != 0) return CString();
  // With common "/c/", n is 3 and "/c/a.xml" leaves "a.xml".
  return UserDataFolder() + (path + n);
}

bool Exists(const char* path) { return UFileUtils::FileExist(path); }

CString UserDataFolder() { return CString(UDirectoryUtils::GetUserAppDataDirectory()); }

CString CommonDataFolder() { return CString(UDirectoryUtils::GetCommonAppDataDirectory()); }

bool CommonDataKept() { return UDirectoryUtils::IsCommonDataKept(); }

}  // namespace XmlFolders
