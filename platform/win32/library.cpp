/*
 * Carries out the Windows library calls with dlopen, dlsym and dlclose; a module handle is the
 * dlopen handle itself.
 */
#include "platform/win32/library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>

HMODULE LoadLibraryA(LPCSTR absolutePath) {
  if (!absolutePath || absolutePath[0] != '/') return nullptr;
  return reinterpret_cast<HMODULE>(::dlopen(absolutePath, RTLD_NOW | RTLD_LOCAL));
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  return ::dlclose(module) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  void* p = ::dlsym(module, name);
  FARPROC f = nullptr;
  static_assert(sizeof f == sizeof p);
  // Copies the bits because C++ does not guarantee a cast from an object pointer to a function
  // pointer.
  std::memcpy(&f, &p, sizeof f);
  return f;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  std::string path;
  if (!module) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return 0;
    path.assign(buf, static_cast<size_t>(n));
  } else {
    struct link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return 0;
    path = map->l_name;
  }
  // Leaves room for the terminator: with size 5, "/opt/a" is cut to "/opt" and 4 is returned.
  DWORD n = static_cast<DWORD>(std::min<size_t>(path.size(), size - 1));
  std::memcpy(out, path.data(), n);
  out[n] = '\0';
  return n;
}
