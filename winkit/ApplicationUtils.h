// The maker's applications by id: registry name, short name, brand and full
// name, and the running program's name with its version.
#pragma once

#include "platform/win32/types.h"

class UApplicationUtils {
 public:
  static const char* GetRegistryName(ULONG id);
  static const char* GetShortApplicationName(ULONG id);
  // Brand, a blank and the short name; the short name alone without a brand.
  static char* GetApplicationName(ULONG id);
  static char* GetApplicationName();
  // A blank and the simple version text of the running program file
  // (" 0.0" when it carries no version).
  static char* GetVersion();
  static char* GetApplicationNameWithVersion();
  // Whether an application id object is registered in the process.
  static bool HasApplicationId();
};
