/*
 * Both directions shift by 24, 16, 8 and 0, so that the first dotted part sits in the top byte.
 */
#include "uikit/app/IpUtils.h"

#include <cstring>

#include "uikit/storage/XmlPersistStorage.h"

CString UIpUtils::FormatIpAddress(ULONG address) {
  CString text;
  text.Format("%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF), static_cast<int>((address >> 16) & 0xFF),
              static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
  return text;
}

ULONG UIpUtils::ParseIpAddress(const char* text) {
  if (text == nullptr) return 0;
  ULONG address = 0;
  const char* part = text;
  for (int shift = 24; shift >= 0 && part != nullptr; shift -= 8) {
    const ULONG byte = static_cast<ULONG>(XmlValues::ParseLong(part)) & 0xFF;
    address |= byte << shift;
    part = std::strchr(part, '.');
    if (part != nullptr) ++part;
  }
  return address;
}
