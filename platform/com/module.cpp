#include "platform/com/module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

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

bool Resolve(const std::string& path, std::string* resolved, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (path.empty() || path[0] != '/') return refuse("not an absolute path");
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return refuse("no such file");
  *resolved = buffer;
  return true;
}

}  // namespace

namespace com {

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname) return "";
  std::string path = info.dli_fname;
  if (path.empty() || path[0] != '/') {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return "";
    path = buffer;
  }
  return path;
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
  std::string resolved;
  if (!Resolve(path, &resolved, why)) return false;
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  struct stat file {};
  if (::stat(resolved.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return refuse("not a regular file");
  if (!OwnedAndClosed(file)) return refuse("the file may be changed by another user");
  struct stat folder {};
  std::string folderPath = resolved.substr(0, std::max<size_t>(resolved.rfind('/'), 1));
  if (::stat(folderPath.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || !OwnedAndClosed(folder))
    return refuse("the folder may be changed by another user");
  return true;
}

void* LoadTrustedModule(const std::string& path, std::string* why) {
  std::string resolved;
  if (!Resolve(path, &resolved, why) || !IsTrustedModuleFile(resolved, why)) return nullptr;
  void* handle = ::dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && why) {
    const char* error = ::dlerror();
    *why = error ? error : "cannot be loaded";
  }
  return handle;
}

HRESULT GetModuleClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const std::string recorded = RegisteredModulePath(clsid);
  if (recorded.empty()) return REGDB_E_CLASSNOTREG;
  std::string resolved;
  if (!Resolve(recorded, &resolved, nullptr)) return CLASS_E_CLASSNOTAVAILABLE;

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
