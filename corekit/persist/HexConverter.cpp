/*
 * Converts bytes to upper-case hexadecimal and back, with the longer forms built from the
 * single-byte and single-digit ones. Returned texts and bytes lie in slices taken from
 * UStringBuffer::Reserve.
 */
#include "corekit/persist/HexConverter.h"

#include <cstring>

#include "corekit/persist/StringBuffer.h"

namespace {
const char kDigits[] = "0123456789ABCDEF";
}

char* UHexConverter::MakeText(const unsigned char* data, ULONG length) {
  // The loop writes digits only, so the end of the text depends on Reserve handing out a zeroed
  // slice.
  char* out = UStringBuffer::Reserve(2 * length + 2);
  for (ULONG i = 0; i < length; ++i) MakeText(data + i, out + 2 * i);
  return out;
}

void UHexConverter::MakeText(const unsigned char* byte, char* out) {
  out[0] = kDigits[*byte >> 4];
  out[1] = kDigits[*byte & 0x0F];
}

char* UHexConverter::MakeTextFromChar(unsigned char byte) {
  char* out = UStringBuffer::Reserve(4);
  MakeText(&byte, out);
  return out;
}

unsigned char UHexConverter::MakeBinary(char digit) {
  if (digit >= '0' && digit <= '9') return static_cast<unsigned char>(digit - '0');
  if (digit >= 'A' && digit <= 'F') return static_cast<unsigned char>(digit - 'A' + 10);
  if (digit >= 'a' && digit <= 'f') return static_cast<unsigned char>(digit - 'a' + 10);
  return 0;
}

// A lone digit counts as the high half, because the terminator after it converts to 0: "A" gives
// A0.
unsigned char UHexConverter::MakeBinary(const char* text) {
  if (!text || !text[0]) return 0;
  return static_cast<unsigned char>(MakeBinary(text[0]) * 16 + MakeBinary(text[1]));
}

unsigned char* UHexConverter::MakeData(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  unsigned char* out = reinterpret_cast<unsigned char*>(UStringBuffer::Reserve(static_cast<ULONG>(n / 2 + 1)));
  // Whole pairs come first, then an odd last digit as a high half: "1F3" gives the bytes 1F and
  // 30.
  for (size_t i = 0; i + 1 < n; i += 2) out[i / 2] = MakeBinary(text + i);
  if (n % 2) out[n / 2] = static_cast<unsigned char>(MakeBinary(text[n - 1]) << 4);
  return out;
}
