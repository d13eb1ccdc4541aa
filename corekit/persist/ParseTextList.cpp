/*
 * Cuts a text into tokens that are only a start and a length inside the caller's buffer, without
 * copying characters. The separator forms of Parse hand the pieces from SplitText to AddText,
 * while the form without a separator scans character by character. Search and GetAt then address
 * tokens by index, and CParseSegment uses two such indexes to recover the stretch of text they
 * enclose.
 */
#include "corekit/persist/ParseTextList.h"

#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "corekit/persist/TextSplit.h"

namespace {

// Lengths are kept in a WORD, so a longer one is cut to 65535 instead of wrapping around: 65537
// would otherwise become 1.
WORD ClampLength(size_t length) { return length > 0xFFFF ? 0xFFFF : static_cast<WORD>(length); }

bool IsSpecial(char c) { return c == '"' || c == '(' || c == ')' || c == '/' || c == '[' || c == '\\' || c == ']'; }

}  // namespace

CParserString::CParserString(const char* text) : mStart(text), mLength(text ? ClampLength(std::strlen(text)) : 0) {}

CParserString::CParserString(const char* text, WORD length) : mStart(text), mLength(length) {}

CParserString::~CParserString() = default;

void CParserString::Set(const char* text, WORD length) {
  mStart = text;
  mLength = length;
}

CParserString::operator const char*() const { return mStart ? UStringBuffer::Text(mStart, mLength) : nullptr; }

char CParserString::operator[](int i) const {
  if (!mStart || i < 0 || i >= mLength) return '0';
  return mStart[i];
}

bool CParserString::operator==(char c) const { return mStart && mLength == 1 && mStart[0] == c; }

bool CParserString::operator==(const char* text) const {
  // Tokens need not end in a terminator, so the lengths are compared first and memcmp then reads
  // exactly the token.
  return mStart && text && std::strlen(text) == mLength && std::memcmp(mStart, text, mLength) == 0;
}

bool CParserString::IsNumeric() const {
  if (!mStart || mLength == 0) return false;
  for (int i = 0; i < mLength; ++i)
    if (mStart[i] < '0' || mStart[i] > '9') return false;
  return true;
}

bool CParserString::EndWith(const char* t) const {
  if (!mStart || mLength == 0 || !t) return false;
  size_t n = std::strlen(t);
  // The length test also keeps the start of the comparison inside the token: for "abc" and "bc" it
  // begins at offset 1.
  return n < mLength && std::memcmp(mStart + mLength - n, t, n) == 0;
}

CParseSegment::~CParseSegment() = default;

char* CParseSegment::Reconstruct(CParseTextList* list) const {
  CParserString* first = list ? list->GetAt(mStart) : nullptr;
  if (!first || !first->GetTextStart()) return UStringBuffer::Reserve(1);
  CParserString* last = list->GetAt(mEnd);
  const char* begin = first->GetTextStart();
  const char* end = begin + first->GetTextLength();
  // Both tokens must point into the same text, since the result is the span between them,
  // separators included: in "a b c", tokens 0 and 2 give "a b c". If the last token is missing or
  // ends at or before the start of the first, the first token alone is returned.
  if (last && last->GetTextStart() && last->GetTextStart() + last->GetTextLength() > begin)
    end = last->GetTextStart() + last->GetTextLength();
  return UStringBuffer::Text(begin, static_cast<unsigned int>(end - begin));
}

CParseTextList::CParseTextList(const CParseTextList& other) { *this = other; }

CParseTextList& CParseTextList::operator=(const CParseTextList& other) {
  if (this != &other) {
    RemoveAll();
    // The token objects are duplicated but their characters are not, so both lists depend on the
    // same text staying alive.
    for (int i = 0; i < other.GetItemCount(); ++i) mTokens.Add(new CParserString(*other.GetAt(i)));
  }
  return *this;
}

CParseTextList::~CParseTextList() { RemoveAll(); }

void CParseTextList::RemoveAll() {
  for (int i = GetItemCount() - 1; i >= 0; --i) delete GetAt(i);
  mTokens.RemoveAll();
}

void CParseTextList::AddText(const char* text, int length, bool skipEmpty) {
  if (!text || length < 0 || (length == 0 && skipEmpty)) return;
  // Stops early at a terminator, as a copied text would.
  const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : static_cast<size_t>(length);
  mTokens.Add(new CParserString(text, ClampLength(n)));
}

void CParseTextList::AddText(const char* text, bool skipEmpty) {
  if (!text || (skipEmpty && !*text)) return;
  mTokens.Add(new CParserString(text));
}

bool CParseTextList::Parse(const char* text, const char* separator, bool skipEmpty) {
  return SplitText(text, separator, [&](const char* start, int length) { AddText(start, length, skipEmpty); });
}

bool CParseTextList::Parse(const char* text, char separator, bool skipEmpty) {
  char sep[2] = {separator, 0};
  return Parse(text, sep, skipEmpty);
}

void CParseTextList::Parse(const char* text) {
  if (!text) return;
  auto add = [this](const char* begin, const char* end) {
    if (end > begin) AddText(begin, static_cast<int>(end - begin), true);
  };
  // Null between tokens, otherwise the start of the token being read, whose first character
  // decides how it ends. For "f(x y)" the tokens are f, (, x, y and ).
  const char* open = nullptr;
  const char* p = text;
  for (; *p; ++p) {
    char c = *p;
    if (!open) {
      if (c == ' ') continue;
      if (IsSpecial(c))
        add(p, p + 1);
      else
        open = p;
      continue;
    }
    char first = *open;
    if (first == '"' || first == '\'') {
      // A quoted token runs to its closing quote.
      if (c == first) {
        // The closing quote belongs to the token, and spaces or brackets inside do not split it:
        // 'a b' in single quotes is one token of five characters.
        add(open, p + 1);
        open = nullptr;
      }
    } else if (first == '-') {
      // A run of dashes is one token; what follows opens the next one.
      if (c != '-') {
        add(open, p);
        open = c == ' ' ? nullptr : p;
      } else {
        open = p;
      }
    } else if (c == ' ') {
      add(open, p);
      open = nullptr;
    } else if (IsSpecial(c)) {
      // A special character both ends the word before it and becomes a token of its own.
      add(open, p);
      add(p, p + 1);
      open = nullptr;
    }
  }
  // The end of the text closes a pending word, and also a quoted token whose closing quote never
  // came.
  if (open) add(open, p);
}

CParserString* CParseTextList::GetAt(int index) const { return static_cast<CParserString*>(mTokens.GetAt(index)); }

int CParseTextList::GetItemCount() const { return mTokens.GetItemCount(); }

int CParseTextList::Search(const char* text, int from) {
  // A negative start means the beginning, and a start past the end finds nothing.
  for (int i = from < 0 ? 0 : from; i < GetItemCount(); ++i)
    if (*GetAt(i) == text) return i;
  return -1;
}
