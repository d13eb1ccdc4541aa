#include "platform/com/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/com.h"
#include "platform/win32/registry.h"

namespace {

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + com::GuidText(clsid); }

HRESULT FromRegistry(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

LONG SetText(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

bool OwnedAndClosed(const struct stat& st) {
  return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

template <class F>
F Symbol(void* handle, const char* name) {
  void* p = ::dlsym(handle, name);
  F f = nullptr;
  static_assert(sizeof f == sizeof p);
  std::memcpy(&f, &p, sizeof f);
  return f;
}

// Modules loaded by class creation, by resolved path. The lock is recursive:
// a module's initialisers may create objects of other modules.
struct LoadedModule {
  void* handle = nullptr;
  DllGetClassObjectFunction getClassObject = nullptr;
  DllCanUnloadNowFunction canUnloadNow = nullptr;
};

std::recursive_mutex& ModulesLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::map<std::string, LoadedModule>& Modules() {
  static std::map<std::string, LoadedModule> modules;
  return modules;
}

// A folder on the way to a module: owned by root or this user and writable
// by no one else; a folder of root's with the sticky bit (a shared scratch
// folder) may be writable by all, since nobody can move another's entry in it.
bool SafeFolder(const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return false;
  if (OwnedAndClosed(st)) return true;
  return st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0;
}

// Opens the module file: each folder from the root down and the file itself
// opened without following a link, and judged on what was opened. The open
// file, or -1 with the reason.
int OpenModule(const std::string& path, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return -1;
  };
  if (path.empty() || path[0] != '/') return refuse("not an absolute path");
  std::vector<std::string> components;
  for (size_t start = 1; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (component == "." || component == "..") return refuse("a path with \".\" or \"..\" in it");
    if (!component.empty()) components.push_back(component);
    start = end + 1;
  }
  if (components.empty()) return refuse("not a regular file");
  int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (folder < 0 || ::fstat(folder, &st) != 0 || !SafeFolder(st)) {
    if (folder >= 0) ::close(folder);
    return refuse("the folder may be changed by another user");
  }
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    int next = ::openat(folder, components[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    ::close(folder);
    if (next < 0) return refuse(error == ENOTDIR || error == ELOOP ? "a link or a file on the way" : "no such file");
    folder = next;
    if (::fstat(folder, &st) != 0 || !SafeFolder(st)) {
      ::close(folder);
      return refuse("the folder may be changed by another user");
    }
  }
  int file = ::openat(folder, components.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int error = errno;
  ::close(folder);
  if (file < 0) return refuse(error == ELOOP ? "a link" : error == ENOENT ? "no such file" : "not a regular file");
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(file);
    return refuse("not a regular file");
  }
  if (!OwnedAndClosed(st)) {
    ::close(file);
    return refuse("the file may be changed by another user");
  }
  return file;
}

// The paths of the modules this process loaded from their open file: the
// loader knows them only by the descriptor's name. By the loader's handle
// once loaded; by the descriptor's name while one is being loaded (its
// initialisers may ask already).
struct LoadedPaths {
  std::mutex lock;
  std::map<const void*, std::string> byHandle;
  std::map<std::string, std::string> loading;
};

LoadedPaths& Paths() {
  static LoadedPaths* paths = new LoadedPaths;  // asked until the very end of the process
  return *paths;
}

constexpr const char kDescriptorFolder[] = "/proc/self/fd/";

// Whether a loaded file has that name: the loader takes a name it knows for
// the file it loaded under it, so a descriptor's name that an earlier module
// still carries must not be used for another file.
bool IsLoadedName(const std::string& name) {
  struct Search {
    const std::string* name;
    bool found;
  } search{&name, false};
  ::dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && *s->name == info->dlpi_name) s->found = true;
        return s->found ? 1 : 0;
      },
      &search);
  return search.found;
}

// One load at a time picks its name; a module's initialisers may load others.
std::recursive_mutex& LoadLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

namespace com {

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  struct link_map* map = nullptr;
  if (!address || ::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !info.dli_fname)
    return "";
  std::string path = info.dli_fname;
  if (path.rfind(kDescriptorFolder, 0) == 0) {
    LoadedPaths& paths = Paths();
    std::lock_guard<std::mutex> hold(paths.lock);
    auto loaded = paths.byHandle.find(map);
    if (loaded != paths.byHandle.end()) return loaded->second;
    auto loading = paths.loading.find(path);
    return loading != paths.loading.end() ? loading->second : "";
  }
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer)) return buffer;
  return !path.empty() && path[0] == '/' ? path : "";
}

HRESULT RegisterModuleClass(REFCLSID clsid, const std::string& name, const std::string& modulePath) {
  if (modulePath.empty() || modulePath[0] != '/') return E_INVALIDARG;
  HKEY classKey = nullptr;
  LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, ClassKey(clsid).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &classKey, nullptr);
  if (r != ERROR_SUCCESS) return FromRegistry(r);
  r = SetText(classKey, nullptr, name);
  HKEY server = nullptr;
  if (r == ERROR_SUCCESS)
    r = RegCreateKeyExA(classKey, "InprocServer32", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &server, nullptr);
  if (r == ERROR_SUCCESS) {
    r = SetText(server, nullptr, modulePath);
    if (r == ERROR_SUCCESS) r = SetText(server, "ThreadingModel", "Both");
    RegCloseKey(server);
  }
  RegCloseKey(classKey);
  return FromRegistry(r);
}

HRESULT UnregisterModuleClass(REFCLSID clsid) {
  const std::string key = ClassKey(clsid);
  LONG r = RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str());
  if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return FromRegistry(r);
  r = RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
  return r == ERROR_FILE_NOT_FOUND ? S_OK : FromRegistry(r);
}

std::string RegisteredModulePath(REFCLSID clsid) {
  HKEY server = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (ClassKey(clsid) + "\\InprocServer32").c_str(), 0, KEY_READ, &server) !=
      ERROR_SUCCESS)
    return "";
  std::string path;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(server, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
      size > 0) {
    path.resize(size);
    if (RegQueryValueExA(server, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path.data()), &size) ==
        ERROR_SUCCESS) {
      path.resize(std::min<size_t>(size, path.size()));
      while (!path.empty() && path.back() == '\0') path.pop_back();
    } else {
      path.clear();
    }
  }
  RegCloseKey(server);
  return path;
}

bool IsTrustedModuleFile(const std::string& path, std::string* why) {
  int file = OpenModule(path, why);
  if (file < 0) return false;
  ::close(file);
  return true;
}

void* LoadTrustedModule(const std::string& path, std::string* why) {
  int file = OpenModule(path, why);
  if (file < 0) return nullptr;
  // Loaded from the file that was judged, never from the name again, under
  // a descriptor's name no loaded file carries.
  std::lock_guard<std::recursive_mutex> one(LoadLock());
  std::vector<int> spares;
  int named = file;
  while (IsLoadedName(kDescriptorFolder + std::to_string(named))) {
    int next = ::fcntl(file, F_DUPFD_CLOEXEC, named + 1);
    if (next < 0) break;
    spares.push_back(next);
    named = next;
  }
  const std::string name = kDescriptorFolder + std::to_string(named);
  LoadedPaths& paths = Paths();
  {
    std::lock_guard<std::mutex> hold(paths.lock);
    paths.loading[name] = path;
  }
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* error = handle ? nullptr : ::dlerror();
  {
    std::lock_guard<std::mutex> hold(paths.lock);
    paths.loading.erase(name);
    if (handle) paths.byHandle[handle] = path;
  }
  for (int spare : spares) ::close(spare);
  ::close(file);
  if (!handle && why) *why = error ? error : "cannot be loaded";
  return handle;
}

HRESULT GetModuleClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const std::string resolved = RegisteredModulePath(clsid);
  if (resolved.empty()) return REGDB_E_CLASSNOTREG;

  std::lock_guard<std::recursive_mutex> hold(ModulesLock());
  auto it = Modules().find(resolved);
  if (it == Modules().end()) {
    void* handle = LoadTrustedModule(resolved);
    if (!handle) return CLASS_E_CLASSNOTAVAILABLE;
    LoadedModule module;
    module.handle = handle;
    module.getClassObject = Symbol<DllGetClassObjectFunction>(handle, "DllGetClassObject");
    module.canUnloadNow = Symbol<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow");
    if (!module.getClassObject) {
      ::dlclose(handle);
      return CLASS_E_CLASSNOTAVAILABLE;
    }
    it = Modules().emplace(resolved, module).first;
  }
  return it->second.getClassObject(clsid, iid, object);
}

size_t LoadedModuleCount() {
  std::lock_guard<std::recursive_mutex> hold(ModulesLock());
  return Modules().size();
}

}  // namespace com

void CoFreeUnusedLibraries() {
  std::lock_guard<std::recursive_mutex> hold(ModulesLock());
  auto& modules = Modules();
  for (auto it = modules.begin(); it != modules.end();) {
    // A module without DllCanUnloadNow cannot say it is unused: it stays.
    if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
      ::dlclose(it->second.handle);
      it = modules.erase(it);
    } else {
      ++it;
    }
  }
}
