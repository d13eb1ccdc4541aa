// GUID texts: 36 upper-case digits in groups 8-4-4-4-12, empty for the null GUID.
#pragma once

#include "platform/win32/types.h"

class UGuidUtils {
 public:
  static char* GuidToString(const GUID& guid);
  static GUID GuidFromString(const char* text);
};
