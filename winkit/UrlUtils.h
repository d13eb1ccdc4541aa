// Splitting URLs into server, port, file and parameters; scratch texts.
#pragma once

#include "platform/win32/types.h"

class UUrlUtils {
 public:
  // After the first "//" up to the first '/' or '?' (or the end).
  static char* GetServerWithPort(const char* url);
  // GetServerWithPort cut before its first ':'.
  static char* GetServer(const char* url);
  // The number after the first ':' of GetServerWithPort; 0 without one.
  static WORD GetPort(const char* url);
  // From the first '/' after the server up to the first '?'; "/" without a path.
  static char* GetFileName(const char* url);
  // The text after the first '?'.
  static char* GetParams(const char* url);
};
