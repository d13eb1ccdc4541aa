// Registry reads by key path and key enumeration. Texts are scratch texts.
#pragma once

#include "platform/win32/registry.h"
#include "platform/win32/types.h"

class URegistryUtils {
 public:
  // Opens an existing key for reading, setting values and making subkeys.
  static HKEY GetTopRegistry(HKEY root, const char* subKey);
  // Under HKEY_LOCAL_MACHINE when localMachine, else HKEY_CURRENT_USER.
  static HKEY GetTopRegistry(bool localMachine, const char* subKey);
  // Opens an existing key for enumeration and queries only.
  static HKEY GetTopRegistryForEnum(HKEY root, const char* subKey);
  static HKEY GetTopRegistryForEnum(bool localMachine, const char* subKey);
  // Opens or creates the subkey.
  static HKEY GetRegistry(HKEY parent, const char* subKey);
  // Text values longer than this are refused rather than read.
  static constexpr DWORD kMaxTextValue = 16u << 20;

  // The value read whole and terminated, whatever its length; "" when missing.
  static char* GetTextValue(HKEY key, const char* name);
  static void CloseRegistry(HKEY key);
  // path = top key\further keys\value name; "" when anything is missing.
  static char* GetRegistryTextValue(bool localMachine, const char* path);
  // path = keys below the key\value name; null for a null key or path.
  static char* GetRegistryKeyTextValue(HKEY key, const char* path);
  // Name of the index-th subkey, "" past the end.
  static char* EnumKey(HKEY key, int index);
};

class USystemUtils {
 public:
  // The whole-number part of the machine's "CurrentVersion" text; 0 when missing.
  static int GetKernelVersion();
};
