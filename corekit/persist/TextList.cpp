#include "corekit/persist/TextList.h"

#include <cstdlib>
#include <cstring>

#include "corekit/persist/TextSplit.h"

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
  return SplitText(text, separator, [&](const char* start, int length) { AddText(start, length, skipEmpty); });
}

bool CTextList::Parse(const char* text, char separator, bool skipEmpty) {
  char sep[2] = {separator, 0};
  return Parse(text, sep, skipEmpty);
}
