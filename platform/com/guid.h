// GUIDs written as their text: a compile-time reader, and the one place the
// suite spells identifiers of classes, interfaces and categories from.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win32/types.h"

namespace com {

constexpr uint32_t HexDigit(char c) {
  return c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
         : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                : 0;
}

constexpr uint32_t Hex(const char* text, int first, int digits) {
  uint32_t value = 0;
  for (int i = 0; i < digits; ++i) value = (value << 4) | HexDigit(text[first + i]);
  return value;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (36 characters, no braces).
constexpr GUID MakeGuid(const char* text) {
  GUID g{Hex(text, 0, 8), static_cast<uint16_t>(Hex(text, 9, 4)), static_cast<uint16_t>(Hex(text, 14, 4)), {}};
  g.Data4[0] = static_cast<uint8_t>(Hex(text, 19, 2));
  g.Data4[1] = static_cast<uint8_t>(Hex(text, 21, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<uint8_t>(Hex(text, 24 + 2 * i, 2));
  return g;
}

// The subtype GUID of a media four-character code (or wave format tag):
// {XXXXXXXX-0000-0010-8000-00AA00389B71}.
constexpr GUID FourCCGuid(DWORD code) {
  return GUID{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

// The braced upper-case text of a GUID, as registry keys name classes:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
inline std::string GuidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

}  // namespace com
