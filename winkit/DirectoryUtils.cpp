/*
 * Works out the application's folders and creates, tests and removes folders. The getters take a
 * base folder from the win32 helpers, fall back to another when it is missing or cannot be made,
 * and pass it through folderText, which adds the final '/' and returns scratch text. The helpers
 * that create folders strip that '/' again before they look for a parent. The one piece of shared
 * state is the atomic flag for the common data folder.
 */
#include "winkit/DirectoryUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "corekit/persist/StringBuffer.h"
#include "platform/win32/drives.h"
#include "platform/win32/files.h"
#include "platform/win32/folders.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/Library.h"

#include "corekit/persist/ApplicationId.h"

namespace {

const char kMakerFolder[] = "Ombrelle G5";

// Adds a '/' only where none is there. An empty folder would turn into "/", the root, which is why
// GetAppDirectory handles that case itself.
char* folderText(const std::string& folder) {
  std::string f = folder;
  if (f.empty() || f.back() != '/') f += '/';
  return UStringBuffer::Text(f.c_str());
}

// A stored relative name may use '\' between folders.
std::string nativeName(const char* name) {
  std::string n = name ? name : "";
  for (char& c : n)
    if (c == '\\') c = '/';
  return n;
}

// The size test spares a lone "/", so the root folder keeps its name. Null becomes an empty text.
std::string withoutTrailingSlash(const char* path) {
  std::string p = path ? path : "";
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

namespace {
std::atomic<bool> gCommonDataKept{false};
}  // namespace

void UDirectoryUtils::SetCommonDataKept(bool kept) { gCommonDataKept = kept; }
bool UDirectoryUtils::IsCommonDataKept() { return gCommonDataKept; }

char* UDirectoryUtils::GetMyDocumentsDirectory() {
  std::string docs = win32::DocumentsFolder();
  // The home folder is the second choice and /tmp the last, so the result is not empty.
  if (!docs.empty() && win32::MakeFolders(docs)) return folderText(docs);
  std::string home = win32::HomeFolder();
  return folderText(home.empty() ? std::string("/tmp") : home);
}

char* UDirectoryUtils::GetUserAppDataDirectory() {
  std::string data = win32::DataHome();
  // Without a usable data folder the program's own folder is returned, with no maker or short name
  // added.
  if (data.empty() || !win32::MakeFolders(data)) return GetAppDirectory();
  // The id is read only after HasApplicationId has confirmed that there is one. The folder named
  // here is not created; only its base was.
  const char* shortName = UApplicationUtils::HasApplicationId()
                              ? UApplicationUtils::GetShortApplicationName(StApplicationId::Id())
                              : "Common";
  return folderText(data + "/" + kMakerFolder + "/" + shortName);
}

char* UDirectoryUtils::GetCommonAppDataDirectory() {
  std::string common = win32::CommonDataFolder();
  if (common.empty() || !win32::MakeFolders(common)) return GetAppDirectory();
  return folderText(common + "/" + kMakerFolder);
}

// The program's own files: beside the program, or in an installation's data
// folder.
char* UDirectoryUtils::GetAppDirectory() {
  std::string program = win32::ProgramDataFolder();
  return program.empty() ? UStringBuffer::Text("") : folderText(program);
}

char* UDirectoryUtils::GetProgramFilesCommonDirectory() { return folderText(CLibrary::CommonProgramFolder()); }

char* UDirectoryUtils::GetWindowsInstallDirectory() { return folderText(win32::SystemFolder()); }

char* UDirectoryUtils::GetMyDocumentsSubDirectory(const char* name) {
  // The base is copied into a string before folderText makes the next scratch text. It already
  // ends in '/', so the name follows directly.
  std::string base = GetMyDocumentsDirectory();
  return folderText(base + nativeName(name));
}

char* UDirectoryUtils::GetAppSubDirectory(const char* name) {
  std::string base = GetAppDirectory();
  return folderText(base + nativeName(name));
}

char* UDirectoryUtils::GetRootDirectory(const char* path) { return folderText(win32::VolumeRootOf(path ? path : "")); }

bool UDirectoryUtils::Exist(const char* path) { return path && win32::IsFolder(path); }

bool UDirectoryUtils::CreateDir(const char* path) {
  std::string p = withoutTrailingSlash(path);
  // The process umask narrows the mode 0777. mkdir makes one level only and fails when the parent
  // is missing.
  return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

// Calls itself for the parent before making the folder. For "/a/b/c" with only "/a" present, it
// goes up to "/a", then makes "/a/b" and "/a/b/c". A slash at position 0 ends the climb, since the
// parent is then the root.
bool UDirectoryUtils::CreateDirectoryIfNotExist(const char* path) {
  std::string p = withoutTrailingSlash(path);
  if (p.empty()) return false;
  if (Exist(p.c_str())) return true;
  size_t slash = p.rfind('/');
  // A bare name that is not yet a folder is refused, not created in the current folder.
  if (slash == std::string::npos) return false;
  if (slash > 0 && !CreateDirectoryIfNotExist(p.substr(0, slash).c_str())) return false;
  // Someone else may have made it meanwhile; that is success too.
  return CreateDir(p.c_str()) || Exist(p.c_str());
}

bool UDirectoryUtils::EstablishPath(const char* filePath) {
  std::string p = filePath ? filePath : "";
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return true;
  if (slash == 0) return true;  // the root folder
  // Only the part before the last '/' is created, so the file name never becomes a folder.
  return CreateDirectoryIfNotExist(p.substr(0, slash).c_str());
}

// rmdir removes only an empty folder, so a folder with files in it stays and gives false.
bool UDirectoryUtils::RemoveFolder(const char* path) { return path && ::rmdir(path) == 0; }

LONGLONG UDirectoryUtils::GetFreeDiskSpace(const char* path) {
  std::string p = withoutTrailingSlash(path);
  if (p.empty()) return -1;
  // Ask the nearest existing folder: the target of a write may not exist yet.
  while (!win32::IsFolder(p)) {
    // Cuts one name off per round: "/a/b/c" is tried as "/a/b", "/a", then "/". A relative path
    // with no existing part runs out of slashes and gives -1.
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return -1;
    p = slash == 0 ? std::string("/") : p.substr(0, slash);
  }
  long long freeBytes = 0;
  return win32::GetFreeBytes(p, freeBytes) ? static_cast<LONGLONG>(freeBytes) : -1;
}
