// Hexadecimal texts of bytes, digits "0123456789ABCDEF".
#pragma once

#include "platform/win32/types.h"

class UHexConverter {
 public:
  // 2 x length digits, high half of each byte first.
  static char* MakeText(const unsigned char* data, ULONG length);
  // The byte's two digits into out, no terminator.
  static void MakeText(const unsigned char* byte, char* out);
  static char* MakeTextFromChar(unsigned char byte);
  // 0 to 15; lower case counts as upper; others give 0.
  static unsigned char MakeBinary(char digit);
  // The first two digits as a byte.
  static unsigned char MakeBinary(const char* text);
  // The bytes of successive digit pairs, in a slice of length / 2 + 1 bytes.
  static unsigned char* MakeData(const char* text);
};
