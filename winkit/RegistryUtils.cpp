/*
 * Opens registry keys and reads text values and subkey names from them. GetRegistryTextValue opens
 * the first part of a path under a root key and hands the rest to GetRegistryKeyTextValue, which
 * goes down one key per call until the value name is left. The path readers close the handles they
 * open, while a handle returned by one of the open methods is the caller's to close.
 */
#include "winkit/RegistryUtils.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/persist/StringBuffer.h"

namespace {

HKEY openKey(HKEY root, const char* subKey, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, access, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

constexpr REGSAM kAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
// Asks for no write rights, so keys that the user may only read can still be listed.
constexpr REGSAM kEnumAccess = KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

}  // namespace

HKEY URegistryUtils::GetTopRegistry(HKEY root, const char* subKey) { return openKey(root, subKey, kAccess); }

HKEY URegistryUtils::GetTopRegistry(bool localMachine, const char* subKey) {
  return GetTopRegistry(localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, subKey);
}

HKEY URegistryUtils::GetTopRegistryForEnum(HKEY root, const char* subKey) { return openKey(root, subKey, kEnumAccess); }

HKEY URegistryUtils::GetTopRegistryForEnum(bool localMachine, const char* subKey) {
  return GetTopRegistryForEnum(localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, subKey);
}

HKEY URegistryUtils::GetRegistry(HKEY parent, const char* subKey) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

char* URegistryUtils::GetTextValue(HKEY key, const char* name) {
  DWORD size = 0;
  // The first query fetches just the size. A value of kMaxTextValue bytes or more is treated like
  // a missing one.
  if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size >= kMaxTextValue)
    return UStringBuffer::Text("");
  char* buf = UStringBuffer::Reserve(size + 1);
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
    return UStringBuffer::Text("");
  return buf;
}

void URegistryUtils::CloseRegistry(HKEY key) {
  if (key) RegCloseKey(key);
}

char* URegistryUtils::GetRegistryTextValue(bool localMachine, const char* path) {
  if (!path) return UStringBuffer::Text("");
  const char* slash = std::strchr(path, '\\');
  if (!slash) return UStringBuffer::Text("");
  // For "A\B\C" this gives "A", and "B\C" is passed on below. The top key must already exist.
  std::string top(path, static_cast<size_t>(slash - path));
  HKEY key = GetTopRegistry(localMachine, top.c_str());
  if (!key) return UStringBuffer::Text("");
  char* text = GetRegistryKeyTextValue(key, slash + 1);
  CloseRegistry(key);
  return text ? text : UStringBuffer::Text("");
}

// Null means a bad argument or a key that could not be opened; a missing value under an open key
// gives empty text instead.
char* URegistryUtils::GetRegistryKeyTextValue(HKEY key, const char* path) {
  if (!key || !path) return nullptr;
  const char* slash = std::strchr(path, '\\');
  if (!slash) return GetTextValue(key, path);
  std::string first(path, static_cast<size_t>(slash - path));
  // GetRegistry creates what it does not find, so looking up a path can add its middle keys.
  HKEY sub = GetRegistry(key, first.c_str());
  if (!sub) return nullptr;
  char* text = GetRegistryKeyTextValue(sub, slash + 1);
  CloseRegistry(sub);
  return text;
}

char* URegistryUtils::EnumKey(HKEY key, int index) {
  char name[1024];
  // A negative index is refused first, as the cast would turn it into a huge one.
  if (index < 0 || RegEnumKeyA(key, static_cast<DWORD>(index), name, sizeof name) != ERROR_SUCCESS)
    return UStringBuffer::Text("");
  return UStringBuffer::Text(name);
}

// The last path part is the value name, the one before it a key. Conversion stops at the point, so
// "6.3" gives 6.
int USystemUtils::GetKernelVersion() {
  return std::atoi(
      URegistryUtils::GetRegistryTextValue(true, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\CurrentVersion"));
}
