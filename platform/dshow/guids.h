// Class ids of the stock filters that the engine names, and a compile-time
// reader of GUID texts. Header-only.
#pragma once

#include "platform/win32/types.h"

namespace dshow {

constexpr uint32_t HexDigit(char c) {
  return c >= '0' && c <= '9' ? static_cast<uint32_t>(c - '0')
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

}  // namespace dshow

// The stock AVI multiplexer.
inline constexpr CLSID CLSID_AviDest = dshow::MakeGuid("E2510970-F137-11CE-8B67-00AA00A3F1A6");
// The stock DV multiplexer.
inline constexpr CLSID CLSID_DVMux = dshow::MakeGuid("129D7E40-C10D-11D0-AFB9-00AA00B67A42");
