// A temporary home for tests: creates a fresh folder and points HOME, the XDG
// folders and the platform's machine-wide settings (common data, common files,
// system folder, registry folders, mount table) into it; everything is put
// back and the folder removed when the object goes. Header-only, usable from
// any test program that links win32.
//
//   <root>/home                HOME
//   <root>/home/.config        XDG_CONFIG_HOME
//   <root>/home/.local/share   XDG_DATA_HOME
//   <root>/home/Documents      XDG_DOCUMENTS_DIR
//   <root>/home/Music          XDG_MUSIC_DIR
//   <root>/common              LYRA_COMMON_DATA_DIR
//   <root>/commonfiles         LYRA_COMMON_FILES_DIR
//   <root>/system              LYRA_SYSTEM_DIR
//   <root>/machine             LYRA_MACHINE_REGISTRY_DIR
//   <root>/mounts              LYRA_MOUNT_TABLE (an empty table)
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/drives.h"
#include "platform/win32/folders.h"

namespace win32::testing {

class TempHome {
 public:
  TempHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lyra-home-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) mRoot = buf.data();
    namespace fs = std::filesystem;
    for (const char* sub : {"home/.config", "home/.local/share", "home/Documents", "home/Music", "common",
                            "commonfiles", "system", "machine"})
      fs::create_directories(fs::path(mRoot) / sub);
    std::ofstream(mRoot + "/mounts").close();
    set("HOME", mRoot + "/home");
    set("XDG_CONFIG_HOME", mRoot + "/home/.config");
    set("XDG_DATA_HOME", mRoot + "/home/.local/share");
    set("XDG_DOCUMENTS_DIR", mRoot + "/home/Documents");
    set("XDG_MUSIC_DIR", mRoot + "/home/Music");
    set("LYRA_COMMON_DATA_DIR", mRoot + "/common");
    set("LYRA_COMMON_FILES_DIR", mRoot + "/commonfiles");
    set("LYRA_SYSTEM_DIR", mRoot + "/system");
    set("LYRA_MACHINE_REGISTRY_DIR", mRoot + "/machine");
    set("LYRA_USER_REGISTRY_DIR", "");
    set("LYRA_MOUNT_TABLE", mRoot + "/mounts");
    clearOverrides();
  }

  ~TempHome() {
    clearOverrides();
    for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
      if (it->second.first)
        ::setenv(it->first.c_str(), it->second.second.c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
    std::error_code ec;
    if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
  }

  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Root() const { return mRoot; }
  std::string Path(const std::string& relative) const { return mRoot + "/" + relative; }
  std::string Home() const { return mRoot + "/home"; }

 private:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    mSaved.emplace_back(name, std::make_pair(old != nullptr, std::string(old ? old : "")));
    if (value.empty())
      ::unsetenv(name);
    else
      ::setenv(name, value.c_str(), 1);
  }

  static void clearOverrides() {
    SetCommonDataFolder("");
    SetCommonFilesFolder("");
    SetSystemFolder("");
    SetMachineRegistryFolder("");
    SetUserRegistryFolder("");
    SetMountTable("");
    SetUserMountFolders({});
  }

  std::string mRoot;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> mSaved;
};

}  // namespace win32::testing
