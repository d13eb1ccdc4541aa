// The registry as a persistent key store. Each root is one text file:
//   HKEY_CURRENT_USER   UserRegistryFolder()/user.reg
//   HKEY_LOCAL_MACHINE  MachineRegistryFolder()/machine.reg
//   HKEY_CLASSES_ROOT   MachineRegistryFolder()/classes.reg
// (folders.h says where those folders are). Key and value names compare
// without regard to ASCII letter case and keep the case they were created
// with; key paths separate names with '\'. Every change re-reads the file
// under a lock file shared by all processes and replaces it atomically, so
// concurrent writers lose nothing and a crash leaves the old or the new file.
// Handles name a key by its path; opening checks that the key exists.
#pragma once

#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// Results are ERROR_SUCCESS or an error code; an access the handle was not
// opened for gives ERROR_ACCESS_DENIED, as does a store that cannot be written.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     void* security, PHKEY result, LPDWORD disposition);
LONG RegCloseKey(HKEY key);
// Null data asks for the size only; a buffer too small gives ERROR_MORE_DATA
// with the size needed in *size.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Deletes a key that has no subkeys.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Subkeys in ASCII case-insensitive name order; nameSize counts the
// terminator. ERROR_NO_MORE_ITEMS past the last one.
LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize);
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, void* lastWriteTime);
// Values in the order they were first set.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize);

inline LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  return RegOpenKeyExA(key, subKey, options, access, result);
}
inline LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                           void* security, PHKEY result, LPDWORD disposition) {
  return RegCreateKeyExA(key, subKey, reserved, keyClass, options, access, security, result, disposition);
}
inline LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  return RegQueryValueExA(key, name, reserved, type, data, size);
}
inline LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueExA(key, name, reserved, type, data, size);
}
inline LONG RegDeleteValue(HKEY key, LPCSTR name) { return RegDeleteValueA(key, name); }
inline LONG RegDeleteKey(HKEY key, LPCSTR subKey) { return RegDeleteKeyA(key, subKey); }
inline LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
  return RegEnumKeyA(key, index, name, nameSize);
}
inline LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                         LPDWORD classSize, void* lastWriteTime) {
  return RegEnumKeyExA(key, index, name, nameSize, reserved, keyClass, classSize, lastWriteTime);
}
inline LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                         LPBYTE data, LPDWORD dataSize) {
  return RegEnumValueA(key, index, name, nameSize, reserved, type, data, dataSize);
}

namespace win32 {
// Groups the changes a thread makes to the store (a module's registration:
// hundreds of keys and values) so that each file is written once, when the
// batch ends, instead of once per change. Until then the changes are seen by
// this process only; another process sees all of them or none. A batch
// opened inside another of the same thread joins it; one opened while
// another thread's batch is open does nothing. Commit (or the destructor)
// writes: ERROR_SUCCESS, or ERROR_ACCESS_DENIED when a file could not be
// written (its changes are then dropped).
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
  LONG Commit();

 private:
  bool mJoined = false;
};

// The file that holds a predefined root's keys ("" for any other handle).
std::string RegistryFileOf(HKEY root);
}  // namespace win32
