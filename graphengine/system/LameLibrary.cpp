/*
 * Decides which MP3 encoder library may be loaded and holds its handle. LoadLibrary drops the
 * previous handle, has ResolvePath turn the configured path into a canonical one or an empty
 * refusal, and keeps the library open only when its entry points are found.
 */
#include "graphengine/system/LameLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "winkit/DirectoryUtils.h"

namespace {

bool NoOtherUserCanWrite(const struct stat& info) {
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

CLameDll::CLameDll() = default;

CLameDll::~CLameDll() { Release(); }

std::string CLameDll::DefaultPath() {
  return std::string(UDirectoryUtils::GetProgramFilesCommonDirectory()) + "lame_enc.so";
}

std::string CLameDll::ResolvePath(const char* configured) {
  std::string path = configured && *configured ? configured : DefaultPath();
  if (path.empty() || path[0] != '/') return std::string();
  std::error_code error;
  // Symbolic links are resolved first, so the checks below and the later load use the file's real
  // name and real folder.
  std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return std::string();
  struct stat file {};
  struct stat folder {};
  if (::stat(real.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return std::string();
  if (::stat(real.parent_path().c_str(), &folder) != 0) return std::string();
  if (!NoOtherUserCanWrite(file) || !NoOtherUserCanWrite(folder)) return std::string();
  return real.string();
}

bool CLameDll::LoadLibrary(const char* configured) {
  Release();
  std::string path = ResolvePath(configured);
  if (path.empty()) return false;
  mHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mHandle) return false;
  // A library lacking one entry is closed again, so a handle left by this method means that all
  // four exist.
  for (const char* entry : {"beInitStream", "beEncodeChunk", "beDeinitStream", "beCloseStream"})
    if (!::dlsym(mHandle, entry)) {
      Release();
      return false;
    }
  return true;
}

void CLameDll::Release() {
  if (mHandle) ::dlclose(mHandle);
  mHandle = nullptr;
}
