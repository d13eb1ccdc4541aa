// IPv4 addresses between a 32-bit number (first byte most significant) and
// dotted text.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class UIpUtils {
 public:
  // "%d.%d.%d.%d", most significant byte first.
  static CString FormatIpAddress(ULONG address);
  // Up to four "."-separated parts, each read as a leading decimal number and
  // cut to its low 8 bits, fill the bytes from the most significant down;
  // missing parts are 0, a null text gives 0.
  static ULONG ParseIpAddress(const char* text);
};
