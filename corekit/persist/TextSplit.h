// The separator split of the text lists: every piece of text between
// separators is handed to chunk(start, length), an empty piece where two
// separators meet or the text ends with one.
#pragma once

#include <cstring>

// Returns true when the text ended with the separator. A null or empty text
// gives nothing; without a separator the whole text is one piece.
template <class Chunk>
bool SplitText(const char* text, const char* separator, Chunk chunk) {
  if (!text || !*text) return false;
  size_t sepLength = separator ? std::strlen(separator) : 0;
  if (sepLength == 0) {
    chunk(text, static_cast<int>(std::strlen(text)));
    return false;
  }
  const char* open = nullptr;
  const char* p = text;
  while (*p) {
    if (std::strncmp(p, separator, sepLength) == 0) {
      chunk(open ? open : p, open ? static_cast<int>(p - open) : 0);
      open = nullptr;
      p += sepLength;
    } else {
      if (!open) open = p;
      ++p;
    }
  }
  if (open) {
    chunk(open, static_cast<int>(p - open));
    return false;
  }
  chunk(p, 0);
  return true;
}
