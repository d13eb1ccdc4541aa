#include "corekit/persist/TextList.h"

#include <cstdlib>
#include <cstring>

CTextList::CTextList(const CTextList& other) : CPointerList() {
  SetCompareFunction(other.GetCompareFunction());
  SetSearchFunction(other.GetSearchFunction());
  for (int i = 0; i < other.GetItemCount(); ++i) AddText(other.GetText(i), false);
}

CTextList& CTextList::operator=(const CTextList& other) {
  if (this == &other) return *this;
  FreeTexts();
  RemoveAll();
  SetCompareFunction(other.GetCompareFunction());
  SetSearchFunction(other.GetSearchFunction());
  for (int i = 0; i < other.GetItemCount(); ++i) AddText(other.GetText(i), false);
  return *this;
}

CTextList::~CTextList() { FreeTexts(); }

void CTextList::FreeTexts() {
  for (int i = 0; i < mOwned.GetItemCount(); ++i) std::free(mOwned.GetAt(i));
  mOwned.RemoveAll();
}

void CTextList::AddText(const char* text, int length, bool skipEmpty) {
  if (!text) return;
  if (length < 0) length = 0;
  if (length == 0 && skipEmpty) return;
  size_t n = strnlen(text, static_cast<size_t>(length));
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) std::abort();
  std::memcpy(copy, text, n);
  copy[n] = 0;
  mOwned.Add(copy);
  Add(copy);
}

void CTextList::AddText(const char* text, bool skipEmpty) {
  if (!text) return;
  size_t n = std::strlen(text);
  if (n == 0 && skipEmpty) return;
  AddText(text, static_cast<int>(n), false);
}

bool CTextList::Parse(const char* text, const char* separator, bool skipEmpty) {
  if (!text || !*text) return false;
  size_t sepLength = separator ? std::strlen(separator) : 0;
  if (sepLength == 0) {
    // Nothing to split at: the whole text is one chunk.
    AddText(text, skipEmpty);
    return false;
  }
  const char* chunk = nullptr;
  const char* p = text;
  while (*p) {
    if (std::strncmp(p, separator, sepLength) == 0) {
      if (chunk) {
        AddText(chunk, static_cast<int>(p - chunk), skipEmpty);
        chunk = nullptr;
      } else {
        AddText("", skipEmpty);
      }
      p += sepLength;
    } else {
      if (!chunk) chunk = p;
      ++p;
    }
  }
  if (chunk) {
    AddText(chunk, skipEmpty);
    return false;
  }
  AddText("", skipEmpty);
  return true;
}

bool CTextList::Parse(const char* text, char separator, bool skipEmpty) {
  char sep[2] = {separator, 0};
  return Parse(text, sep, skipEmpty);
}
