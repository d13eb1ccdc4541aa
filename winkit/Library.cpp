#include "winkit/Library.h"

#include <filesystem>

#include "corekit/persist/StringBuffer.h"
#include "platform/com/module.h"
#include "platform/win32/folders.h"
#include "platform/win32/library.h"

CLibrary::CLibrary(const char* path) { Load(path); }

CLibrary::~CLibrary() {
  if (IsLoaded()) ::FreeLibrary(mModule);
}

void CLibrary::Load(const char* path) {
  mPath = path ? std::string(path).substr(0, MAX_PATH - 1) : std::string();
  mTried = false;
}

bool CLibrary::LoadLibraryA() {
  if (!IsLoaded() && !mTried) {
    mModule = ::LoadLibraryA(mPath.c_str());
    mTried = true;
  }
  return IsLoaded();
}

char* CLibrary::GetFilePath() const { return UStringBuffer::Text(mPath.c_str()); }

std::string CLibrary::BesideModules(const char* fileName, const void* anchor) {
  // The file that holds the anchor, also when it was loaded from its open
  // descriptor (a filter module).
  std::filesystem::path self = com::ModulePathOf(anchor);
  std::filesystem::path dir = self.parent_path();
  const std::string name = fileName ? fileName : "";
  // A module that lies in the modules folder under another of its names
  // (the maker's common program folder) finds the library beside itself.
  std::error_code error;
  if (dir.filename() != "modules" && !std::filesystem::is_regular_file(dir / name, error)) dir /= "modules";
  return (dir / name).string();
}

std::string CLibrary::CommonProgramFolder() {
  const std::string files = win32::CommonFilesFolder();
  return (files == "/" ? std::string() : files) + "/Ombrelle";
}
