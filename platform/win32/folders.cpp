/*
 * Works out the program's folders from environment variables, the password database,
 * /proc/self/exe and this library's own location. The XDG lookups fall back on HomeFolder, while
 * the machine-wide places go through read, which tries a stored override, then the variable, then
 * a default. Several of those defaults depend on IsInstalled, which judges by the library's folder
 * and the data folder found from it. The overrides share one mutex; results are not cached, so a
 * changed variable takes effect at the next call.
 */
#include "platform/win32/folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace win32 {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset.
  return (v && *v) ? std::string(v) : std::string();
}

// "/srv//" becomes "/srv", but a lone "/" stays, since an empty string would mean not found.
std::string trimSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Relative XDG values are invalid and ignored, as the XDG rules say.
std::string xdg(const char* name) {
  std::string v = env(name);
  return (!v.empty() && v[0] == '/') ? trimSlash(v) : std::string();
}

// One overridable place. An empty override means none is set; gMutex guards it.
struct Setting {
  const char* variable;
  std::string override;
};

std::mutex gMutex;
Setting gCommonData{"LYRA_COMMON_DATA_DIR", {}};
Setting gCommonFiles{"LYRA_COMMON_FILES_DIR", {}};
Setting gSystem{"LYRA_SYSTEM_DIR", {}};
Setting gMachineRegistry{"LYRA_MACHINE_REGISTRY_DIR", {}};
Setting gUserRegistry{"LYRA_USER_REGISTRY_DIR", {}};

std::string read(Setting& s, const std::string& fallback) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Copied while locked, as write may replace the string from another thread.
    if (!s.override.empty()) return s.override;
  }
  std::string v = env(s.variable);
  return v.empty() ? fallback : trimSlash(v);
}

void write(Setting& s, const std::string& path) {
  std::lock_guard<std::mutex> lock(gMutex);
  s.override = path.empty() ? std::string() : trimSlash(path);
}

}  // namespace

std::string HomeFolder() {
  std::string home = env("HOME");
  if (!home.empty()) return trimSlash(home);
  struct passwd pw {};
  struct passwd* result = nullptr;
  std::vector<char> buf(16384);
  // getpwuid_r returns 0 even for a user without an entry and then leaves result null, so both are
  // tested. The strings in pw point into buf and must be copied before it goes.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
    return trimSlash(result->pw_dir);
  return std::string();
}

std::string ConfigHome() {
  std::string v = xdg("XDG_CONFIG_HOME");
  if (!v.empty()) return v;
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

std::string DataHome() {
  std::string v = xdg("XDG_DATA_HOME");
  if (!v.empty()) return v;
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/share";
}

namespace {

// An XDG user folder: the variable, else its line in
// $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/<fallback>.
std::string userDir(const char* variable, const char* fallback) {
  std::string v = xdg(variable);
  if (!v.empty()) return v;
  std::string home = HomeFolder();
  std::string config = ConfigHome();
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    // With '=' in the key, a longer name that merely starts with this one does not match.
    const std::string key = std::string(variable) + "=";
    while (std::getline(in, line)) {
      if (line.compare(0, key.size(), key) != 0) continue;
      std::string value = line.substr(key.size());
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // Drops five characters and keeps the slash: with home /home/u, "$HOME/Music" becomes
      // /home/u/Music.
      if (value.compare(0, 6, "$HOME/") == 0) value = home + value.substr(5);
      // A relative or empty value is passed over and later lines are still tried.
      if (!value.empty() && value[0] == '/') return trimSlash(value);
    }
  }
  return home.empty() ? std::string() : home + "/" + fallback;
}

}  // namespace

std::string DocumentsFolder() { return userDir("XDG_DOCUMENTS_DIR", "Documents"); }
std::string MusicFolder() { return userDir("XDG_MUSIC_DIR", "Music"); }

std::string ProgramFolder() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  // readlink adds no terminator, so the length comes from n.
  std::string path(buf.data(), static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // A program directly in the root has its only slash at 0, where substr would give an empty
  // string.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LibraryFolder() {
  Dl_info info{};
  // The function's own address tells dladdr which loaded object to report.
  if (::dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname || !*info.dli_fname)
    return std::string();
  std::error_code error;
  // Resolves links, so IsInstalled compares the real folder's name.
  std::filesystem::path self = std::filesystem::weakly_canonical(info.dli_fname, error);
  if (error) return std::string();
  return trimSlash(self.parent_path().string());
}

namespace {

// The installation's folders, relative to its library folder; the build
// names them (GNUInstallDirs) and the library folder's own name.
#ifndef LYRA_INSTALLED_LIBRARY_NAME
#define LYRA_INSTALLED_LIBRARY_NAME "lyrafold"
#endif
#ifndef LYRA_INSTALLED_DATA_FROM_LIBRARY
#define LYRA_INSTALLED_DATA_FROM_LIBRARY "../../share/lyrafold"
#endif
#ifndef LYRA_INSTALLED_STATE_FROM_LIBRARY
#define LYRA_INSTALLED_STATE_FROM_LIBRARY "../../var/lib/lyrafold"
#endif

std::string installedFolder(const char* relative) {
  // Folds the dots as text: /usr/lib/lyrafold with ../../share/lyrafold gives /usr/share/lyrafold.
  // A relative "." leaves a trailing slash, which trimSlash takes off.
  std::filesystem::path folder = std::filesystem::path(LibraryFolder()) / relative;
  return trimSlash(folder.lexically_normal().string());
}

std::string installedOr(const char* relative, const std::string& fallback) {
  return IsInstalled() ? installedFolder(relative) : fallback;
}

}  // namespace

bool IsInstalled() {
  const std::string library = LibraryFolder();
  // The name alone is not enough: the data folder must exist too.
  return !library.empty() && std::filesystem::path(library).filename() == LYRA_INSTALLED_LIBRARY_NAME &&
         IsFolder(installedFolder(LYRA_INSTALLED_DATA_FROM_LIBRARY));
}

std::string ProgramDataFolder() { return installedOr(LYRA_INSTALLED_DATA_FROM_LIBRARY, ProgramFolder()); }

std::string CommonDataFolder() { return read(gCommonData, installedOr(LYRA_INSTALLED_DATA_FROM_LIBRARY, "/var/lib")); }
std::string CommonFilesFolder() { return read(gCommonFiles, installedOr(".", ProgramFolder())); }
std::string SystemFolder() { return read(gSystem, ProgramFolder()); }
std::string MachineRegistryFolder() {
  return read(gMachineRegistry, installedOr(LYRA_INSTALLED_STATE_FROM_LIBRARY, "/var/lib/lyrafold"));
}
std::string UserRegistryFolder() {
  std::string config = ConfigHome();
  // Without a config home the default stays empty instead of becoming "/lyrafold" in the root.
  return read(gUserRegistry, config.empty() ? std::string() : config + "/lyrafold");
}
void SetCommonDataFolder(const std::string& path) { write(gCommonData, path); }
void SetCommonFilesFolder(const std::string& path) { write(gCommonFiles, path); }
void SetSystemFolder(const std::string& path) { write(gSystem, path); }
void SetMachineRegistryFolder(const std::string& path) { write(gMachineRegistry, path); }
void SetUserRegistryFolder(const std::string& path) { write(gUserRegistry, path); }

bool GetFreeBytes(const std::string& path, long long& freeBytes) {
  struct statvfs st {};
  if (path.empty() || ::statvfs(path.c_str(), &st) != 0) return false;
  // Blocks open to unprivileged users times the fragment size: 1000 blocks of 4096 give 4096000
  // bytes. On failure freeBytes keeps its old value.
  freeBytes = static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace win32
