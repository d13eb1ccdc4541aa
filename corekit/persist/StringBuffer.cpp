/*
 * Hands out zero-filled slices of a per-thread ring and builds the text functions on them, among
 * them the conversions between UTF-8 and UTF-16. Reserve moves the ring's offset forward and goes
 * back to the start when a request does not fit, so a text lasts until later requests come round
 * to its bytes. The converters that return scratch texts measure, reserve and then write, which
 * works only while measuring and writing decode alike. A ring returns to a shared pool when its
 * thread ends.
 */
#include "corekit/persist/StringBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Rings of threads that ended, kept for the next threads: a text handed out
// stays readable after its thread ended until another thread takes the ring.
struct RingPool {
  std::mutex lock;
  std::vector<char*> free;
};

RingPool& Pool() {
  static RingPool* pool = new RingPool;  // never destroyed: rings return to it at thread exit
  return *pool;
}

struct Ring {
  char* sBuffer = nullptr;
  ULONG sCurrentPtr = 0;  // offset of the next free byte
  bool sInitialized = false;
  // Requests as large as the ring itself get a block of their own, valid
  // until the next such request on this thread.
  char* oversized = nullptr;

  // The ring block goes back for reuse with its texts intact, but an oversized text ends with its
  // thread.
  ~Ring() {
    std::free(oversized);
    if (!sBuffer) return;
    RingPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.free.push_back(sBuffer);
  }
};

thread_local Ring tRing;

// A block from the pool still holds old texts; Initialize clears it before use.
char* NewBlock() {
  {
    RingPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (!pool.free.empty()) {
      char* block = pool.free.back();
      pool.free.pop_back();
      return block;
    }
  }
  char* block = static_cast<char*>(std::malloc(UStringBuffer::kBufferSize));
  if (!block) std::abort();
  return block;
}

// Next UTF-8 code point at p (advancing p); U+FFFD for a malformed sequence.
char32_t DecodeUtf8(const unsigned char*& p) {
  unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // The closing NUL is no continuation byte, so a text cut off inside a sequence stops here and
    // leaves the NUL for the caller's loop.
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below the
  // two-byte minimum 0x80.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

// Next code point of a UTF-16 text (advancing p); U+FFFD for a lone surrogate.
char32_t DecodeUtf16(const char16_t*& p) {
  char32_t u = *p++;
  if (u >= 0xD800 && u <= 0xDBFF) {
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (*p >= 0xDC00 && *p <= 0xDFFF) return 0x10000 + ((u - 0xD800) << 10) + (*p++ - 0xDC00);
    return 0xFFFD;
  }
  if (u >= 0xDC00 && u <= 0xDFFF) return 0xFFFD;
  return u;
}

// Must agree with EncodeUtf8, since output buffers are sized by this count.
int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

char* EncodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

ULONG WideLength16(const char16_t* text) {
  ULONG n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

bool UStringBuffer::Initialize() {
  Ring& ring = tRing;
  if (!ring.sInitialized) {
    ring.sBuffer = NewBlock();
    std::memset(ring.sBuffer, 0, kBufferSize);
    ring.sCurrentPtr = 0;
    ring.sInitialized = true;
  }
  return true;
}

char* UStringBuffer::Reserve(ULONG length) {
  Initialize();
  Ring& ring = tRing;
  if (length >= kBufferSize) {
    std::free(ring.oversized);
    ring.oversized = static_cast<char*>(std::calloc(length + 1, 1));
    if (!ring.oversized) std::abort();
    return ring.oversized;
  }
  char* slice;
  // Added in 64 bits so that the sum cannot wrap. At offset 0x1FFF0 a request for 0x0F bytes still
  // fits, while 0x10 would reach 0x20000 and goes to the start.
  if (static_cast<uint64_t>(ring.sCurrentPtr) + length < kBufferSize) {
    slice = ring.sBuffer + ring.sCurrentPtr;
    ring.sCurrentPtr += length;
  } else {
    slice = ring.sBuffer;
    ring.sCurrentPtr = length;
  }
  // Text functions that copy without a terminator rely on these zeros for it.
  std::memset(slice, 0, length);
  return slice;
}

char* UStringBuffer::Text(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* out = Reserve(static_cast<ULONG>(n + 2));
  std::memcpy(out, text, n);
  return out;
}

char* UStringBuffer::Text(const char* text, unsigned int n) {
  char* out = Reserve(n + 2);
  // strnlen stops at n, so a text of n bytes or more needs no NUL; n counts bytes and can cut a
  // UTF-8 character.
  if (text) std::memcpy(out, text, strnlen(text, n));
  return out;
}

char* UStringBuffer::Text(int value) {
  char* out = Reserve(128);
  std::snprintf(out, 128, "%d", value);
  return out;
}

char* UStringBuffer::Text(int value, unsigned char width) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", value);
  char* out = Reserve(static_cast<ULONG>(width) + 2);
  // 1234 at width 2 gives "34"; 7 at width 3 gives "007".
  if (n >= width) {
    std::memcpy(out, digits + (n - width), width);
  } else {
    std::memset(out, '0', static_cast<size_t>(width - n));
    std::memcpy(out + (width - n), digits, static_cast<size_t>(n));
  }
  return out;
}

char* UStringBuffer::Text(const char* a, const char* b) {
  if (!a || !b) return nullptr;
  size_t na = std::strlen(a), nb = std::strlen(b);
  char* out = Reserve(static_cast<ULONG>(na + nb + 2));
  std::memcpy(out, a, na);
  std::memcpy(out + na, b, nb);
  return out;
}

ULONG UStringBuffer::WideLength(const char* text) {
  if (!text) return 0;
  ULONG n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) n += DecodeUtf8(p) >= 0x10000 ? 2 : 1;
  return n;
}

ULONG UStringBuffer::MultiByteSize(const char16_t* text) {
  if (!text) return 2;
  ULONG n = 0;
  const char16_t* p = text;
  while (*p) n += static_cast<ULONG>(Utf8Length(DecodeUtf16(p)));
  ULONG units = WideLength16(text);
  // Each unit takes at least one byte, so units + 2 is the larger only when every unit takes
  // exactly one: "abc" gives 5, not 4.
  return n + 1 > units + 2 ? n + 1 : units + 2;
}

char16_t* UStringBuffer::ToWide(const char* text, char16_t* out) {
  if (!out) return nullptr;
  char16_t* w = out;
  if (text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
      char32_t cp = DecodeUtf8(p);
      if (cp >= 0x10000) {
        // What remains fits in 20 bits, ten for each surrogate.
        cp -= 0x10000;
        *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      } else {
        *w++ = static_cast<char16_t>(cp);
      }
    }
  }
  *w = 0;
  return out;
}

char* UStringBuffer::ToMultiByte(const char16_t* text, char* out) {
  if (!out) return nullptr;
  char* m = out;
  if (text) {
    const char16_t* p = text;
    while (*p) m = EncodeUtf8(DecodeUtf16(p), m);
  }
  *m = 0;
  return out;
}

char* UStringBuffer::ToMultiByte(const char16_t* text, char* out, ULONG capacity) {
  if (!out || !capacity) return out;
  char* m = out;
  // One byte is kept for the NUL. With capacity 3, an "a" leaves room for one byte, so a two-byte
  // character after it is dropped whole.
  char* end = out + capacity - 1;
  if (text) {
    const char16_t* p = text;
    while (*p) {
      char32_t cp = DecodeUtf16(p);
      if (Utf8Length(cp) > end - m) break;
      m = EncodeUtf8(cp, m);
    }
  }
  *m = 0;
  return out;
}

char16_t* UStringBuffer::ToWide(const char* text) {
  ULONG units = WideLength(text);
  // One byte more, so that the units can start on an even address.
  char* slice = Reserve(2 * (units + 1) + 1);
  // Slices follow each other without alignment, so the address can be odd after an odd-sized
  // request.
  if (reinterpret_cast<uintptr_t>(slice) & 1) ++slice;
  return ToWide(text, reinterpret_cast<char16_t*>(slice));
}

char* UStringBuffer::ToMultiByte(const char16_t* text) { return ToMultiByte(text, Reserve(MultiByteSize(text))); }

char* UStringBuffer::FourccToText(ULONG value) {
  char* out = Reserve(8);
  // 0x44434241 gives "ABCD"; a zero byte in the value ends the text early.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

char* UStringBuffer::TextFromFourcc(LONG value) { return FourccToText(static_cast<ULONG>(value)); }

LONG UStringBuffer::FourccFromText(const char* text) {
  if (!text) return 0;
  ULONG value = 0;
  // A text shorter than four bytes leaves the high bytes zero: "AB" gives 0x4241. The unsigned
  // cast stops bytes from 0x80 up from spreading sign bits over the others.
  for (int i = 0; i < 4 && text[i]; ++i) value |= static_cast<ULONG>(static_cast<unsigned char>(text[i])) << (8 * i);
  return static_cast<LONG>(value);
}

char* UStringBuffer::TrimText(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  char* out = Reserve(static_cast<ULONG>(n + 2));
  char* w = out;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    // The bytes of non-ASCII characters fail every test and drop out, so the result is never
    // longer than the input.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') *w++ = c;
  }
  return out;
}

char* UStringBuffer::ReverseSearch(const char* text, char stop, char mark) {
  if (!text || !stop || !mark) return Reserve(2);
  const char* m = std::strrchr(text, mark);
  if (!m) return Reserve(2);
  const char* s = nullptr;
  for (const char* p = m; p > text;) {
    --p;
    if (*p == stop) {
      s = p;
      break;
    }
  }
  // Without a stop before the mark the result is empty, not the text up to the mark.
  if (!s) return Reserve(2);
  // For "a/b.c.d" with '/' and '.', the last mark stands before d and the result is "b.c".
  return Text(s + 1, static_cast<unsigned int>(m - s - 1));
}
