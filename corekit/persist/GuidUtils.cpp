/*
 * Converts between a GUID and its text of 36 characters. Text of the wrong length or with
 * misplaced hyphens reads as the null GUID.
 */
#include "corekit/persist/GuidUtils.h"

#include <cstdio>
#include <cstring>

#include "corekit/persist/HexConverter.h"
#include "corekit/persist/StringBuffer.h"

char* UGuidUtils::GuidToString(const GUID& guid) {
  char* out = UStringBuffer::Reserve(64);
  if (guid == GUID_NULL) return out;
  std::snprintf(out, 64, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3,
                guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                guid.Data4[7]);
  return out;
}

GUID UGuidUtils::GuidFromString(const char* text) {
  GUID guid = GUID_NULL;
  // The length is tested first so that the hyphen positions are known to exist. Characters that
  // are not hexadecimal digits are not refused; MakeBinary counts them as 0.
  if (!text || std::strlen(text) != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return guid;
  auto digits = [text](int at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 4) | UHexConverter::MakeBinary(text[at + i]);
    return v;
  };
  // The groups start at 0, 9, 14, 19 and 24, each one past a hyphen; the last six bytes are read
  // from 24, 26 and so on to 34.
  guid.Data1 = digits(0, 8);
  guid.Data2 = static_cast<uint16_t>(digits(9, 4));
  guid.Data3 = static_cast<uint16_t>(digits(14, 4));
  guid.Data4[0] = static_cast<uint8_t>(digits(19, 2));
  guid.Data4[1] = static_cast<uint8_t>(digits(21, 2));
  for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<uint8_t>(digits(24 + 2 * i, 2));
  return guid;
}
