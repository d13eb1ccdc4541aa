/*
 * Offers C-style string functions whose character counts and character searches go by UTF-8
 * characters instead of bytes. BytesOfChars turns a character count into bytes for the bounded
 * copy, append and compare, and CharBytes moves the searches from one character start to the next.
 * InsertAt, RemoveChar and CtoPascal work on bytes. Copies and appends write to the caller's
 * buffer, while trimming and case changes return scratch texts from UStringBuffer.
 */
#include "corekit/persist/StringUtils.h"

#include <cstring>

#include "corekit/persist/StringBuffer.h"

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte length of the character at p (at least 1, never past the NUL).
size_t CharBytes(const char* p) {
  size_t n = 1;
  while (p[n] && IsContinuation(p[n])) ++n;
  return n;
}

// Bytes taken by the first n characters of text.
size_t BytesOfChars(const char* text, unsigned int n) {
  size_t b = 0;
  // The NUL test ends the count early for a short text; a letter and a two-byte character, with n
  // 2, give 3 bytes.
  while (n && text[b]) {
    b += CharBytes(text + b);
    --n;
  }
  return b;
}

// The UTF-8 form of a character code.
size_t Encode(unsigned int c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

char* UStringUtils::strcpy(char* out, const char* text) { return std::strcpy(out, text); }

char* UStringUtils::strncpy(char* out, const char* text, unsigned int n) {
  size_t bytes = BytesOfChars(text, n);
  std::memcpy(out, text, bytes);
  // A text that goes on past n characters gets no NUL. One of exactly n characters gets a NUL
  // after its bytes, so out can need more than n bytes.
  if (!text[bytes]) {
    // Shorter than n characters: NULs up to n bytes, at least one.
    size_t end = bytes < n ? n : bytes + 1;
    std::memset(out + bytes, 0, end - bytes);
  }
  return out;
}

char* UStringUtils::strcat(char* out, const char* text) { return std::strcat(out, text); }

char* UStringUtils::strncat(char* out, const char* text, unsigned int n) {
  size_t have = std::strlen(out);
  size_t bytes = BytesOfChars(text, n);
  std::memcpy(out + have, text, bytes);
  out[have + bytes] = 0;
  return out;
}

int UStringUtils::strncmp(const char* a, const char* b, unsigned int n) {
  size_t ba = BytesOfChars(a, n), bb = BytesOfChars(b, n);
  size_t common = ba < bb ? ba : bb;
  int c = std::memcmp(a, b, common);
  if (c) return Sign(c);
  // Equal up to the shorter part, so the shorter one sorts first: "ab" and "abc" give 0 for n 2
  // and -1 for n 3.
  return ba == bb ? 0 : ba < bb ? -1 : 1;
}

char* UStringUtils::strstr(const char* text, const char* part) { return const_cast<char*>(std::strstr(text, part)); }

char* UStringUtils::strchr(const char* text, unsigned int c) {
  char code[5] = {};
  size_t n = Encode(c, code);
  // As in C, searching for 0 gives the address of the terminator, which the loop below never
  // compares.
  if (c == 0) return const_cast<char*>(text + std::strlen(text));
  for (const char* p = text; *p; p += CharBytes(p))
    if (std::strncmp(p, code, n) == 0) return const_cast<char*>(p);
  return nullptr;
}

char* UStringUtils::strrchr(const char* text, unsigned int c) {
  char code[5] = {};
  size_t n = Encode(c, code);
  if (c == 0) return const_cast<char*>(text + std::strlen(text));
  const char* found = nullptr;
  for (const char* p = text; *p; p += CharBytes(p))
    if (std::strncmp(p, code, n) == 0) found = p;
  return const_cast<char*>(found);
}

int UStringUtils::strcmp(const char* a, const char* b) {
  // A null on either side gives -1, even when both are null, so swapping the arguments does not
  // change the sign.
  if (!a || !b) return -1;
  return Sign(std::strcmp(a, b));
}

unsigned int UStringUtils::strlen(const char* text) {
  if (!text) return 0;
  unsigned int n = 0;
  for (const char* p = text; *p; ++p)
    if (!IsContinuation(*p)) ++n;
  return n;
}

// Counts units, so a surrogate pair counts as two, while the UTF-8 form counts the same character
// once.
unsigned int UStringUtils::strlen(const char16_t* text) {
  if (!text) return 0;
  unsigned int n = 0;
  while (text[n]) ++n;
  return n;
}

void UStringUtils::CtoPascal(unsigned char* out, const char* text) {
  size_t n = std::strlen(text);
  out[0] = static_cast<unsigned char>(n & 0xFF);
  // The NUL is copied too, so out needs the byte length plus 2: "abc" becomes 3, a, b, c, 0.
  std::memcpy(out + 1, text, n + 1);
}

void UStringUtils::InsertAt(char* text, short position, char c) {
  size_t n = std::strlen(text);
  size_t at = position < 0 ? 0 : static_cast<size_t>(position);
  if (at > n) at = n;
  // Moves the tail and its NUL up one byte, for which text needs room; the two ranges overlap,
  // hence memmove.
  std::memmove(text + at + 1, text + at, n - at + 1);
  text[at] = c;
}

void UStringUtils::RemoveChar(char* text, char c) {
  if (!text || !c) return;
  // The write position never passes the read position, so the text can shrink in place.
  char* w = text;
  for (const char* r = text; *r; ++r)
    if (*r != c) *w++ = *r;
  *w = 0;
}

bool UStringUtils::IsEmpty(const char* text) { return !text || !*text; }

char* UStringUtils::TrimLeft(const char* text) {
  // Null gives an empty text here, whereas UStringBuffer::Text would return null.
  if (!text) return UStringBuffer::Reserve(2);
  while (*text == ' ') ++text;
  return UStringBuffer::Text(text);
}

char* UStringUtils::TrimRight(const char* text) {
  if (!text) return UStringBuffer::Reserve(2);
  size_t n = std::strlen(text);
  while (n && text[n - 1] == ' ') --n;
  return UStringBuffer::Text(text, static_cast<unsigned int>(n));
}

namespace {
// A scratch copy with the letters from..from+25 moved by shift.
char* ShiftLetters(const char* text, char from, int shift) {
  if (!text) return UStringBuffer::Reserve(2);
  char* out = UStringBuffer::Text(text);
  // A shift keeps the length, so the copy can be changed in place; bytes of non-ASCII characters
  // lie outside the 26 letters and stay as they are.
  for (char* p = out; *p; ++p)
    if (*p >= from && *p <= from + 25) *p = static_cast<char>(*p + shift);
  return out;
}
}  // namespace

char* UStringUtils::MakeLower(const char* text) { return ShiftLetters(text, 'A', 'a' - 'A'); }

char* UStringUtils::MakeUpper(const char* text) { return ShiftLetters(text, 'a', 'A' - 'a'); }
