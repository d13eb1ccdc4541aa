// UTF-8 code points, one at a time: the suite's texts are UTF-8, and the
// layers that hand them to UTF-16 interfaces or to other encodings read and
// write them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win32 {

// The code point at s[i] (of n bytes), i moved past it. An invalid, overlong,
// cut or surrogate sequence gives U+FFFD and moves i by one byte.
inline char32_t DecodeUtf8(const unsigned char* s, size_t n, size_t& i) {
  static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  uint32_t c = s[i];
  const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  bool ok = extra >= 0 && i + static_cast<size_t>(extra) < n;
  if (ok && extra > 0) {
    c &= 0x3Fu >> extra;
    for (int k = 1; ok && k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
  }
  if (!ok) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

// Appends the code point's bytes; surrogates become U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace win32
