// The fuzz targets read no data folders: no path has a per-user counterpart.
#include <sys/stat.h>

#include "uikit/storage/XmlFolders.h"

namespace XmlFolders {

CString UserCounterpart(const char*) { return CString(); }
bool Exists(const char* path) {
  struct stat st {};
  return path && ::lstat(path, &st) == 0;
}
CString UserDataFolder() { return CString("/nonexistent/"); }
CString CommonDataFolder() { return CString("/nonexistent/"); }
bool CommonDataKept() { return false; }

}  // namespace XmlFolders
