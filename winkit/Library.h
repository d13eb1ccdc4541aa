// A dynamic library loaded once, on demand, from its path, and freed with the
// object. Only absolute paths load: a bare name is never looked up on a search
// path or in the working folder.
#pragma once

#include <string>

#include "platform/win32/types.h"

class CLibrary {
 public:
  CLibrary() = default;
  // Sets the path; loads nothing.
  explicit CLibrary(const char* path);
  CLibrary(const CLibrary&) = delete;
  CLibrary& operator=(const CLibrary&) = delete;
  virtual ~CLibrary();

  // Sets the path (up to 259 characters) and allows one new load attempt.
  void Load(const char* path);
  // Loads the library once per path; whether a module is loaded.
  virtual bool LoadLibraryA();
  bool LoadLibrary() { return LoadLibraryA(); }

  // Scratch copy of the path.
  char* GetFilePath() const;
  // The absolute path of a library installed beside the filter modules: in
  // the folder of the library that holds `anchor` (an address of its code)
  // when that folder is the modules folder or holds the file itself (a
  // module in the maker's common program folder), else in its "modules"
  // folder.
  static std::string BesideModules(const char* fileName, const void* anchor);
  // The maker's common program folder (no '/' at its end), where the system's
  // filter modules and the libraries they share are installed; every process
  // and every module in it names the same folder.
  static std::string CommonProgramFolder();
  HMODULE GetModule() const { return IsLoaded() ? mModule : nullptr; }
  bool IsLoaded() const { return reinterpret_cast<uintptr_t>(mModule) > 32; }

 protected:
  std::string mPath;
  HMODULE mModule = nullptr;
  bool mTried = false;
};
