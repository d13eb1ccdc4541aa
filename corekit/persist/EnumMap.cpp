/*
 * Keeps value and text pairs in a list that owns them. Add and both copy operations allocate the
 * pairs, Reset deletes them, and Find walks from the front, so the earliest of equal pairs wins.
 */
#include "corekit/persist/EnumMap.h"

#include <cstring>

CEnumPair::CEnumPair() : mValue(0), mText{} {}

CEnumPair::CEnumPair(LONG value, const char* text) : mValue(value), mText{} { SetText(text); }

CEnumPair::~CEnumPair() = default;

void CEnumPair::SetText(const char* text) {
  size_t n = text ? strnlen(text, kTextSize) : 0;
  // A text of 256 bytes or more leaves no room for the terminator. If byte 255 continues a UTF-8
  // character, n steps back to its lead byte and the whole character is dropped.
  if (n >= kTextSize) {
    n = kTextSize - 1;
    // Do not cut a character in two.
    while (n && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n) std::memcpy(mText, text, n);
  mText[n] = 0;
}

CEnumMap::CEnumMap(const CEnumMap& other) {
  for (int i = 0; i < other.GetCount(); ++i) mPairs.Add(new CEnumPair(*other.GetAt(i)));
}

CEnumMap& CEnumMap::operator=(const CEnumMap& other) {
  // Without this test Reset would delete the very pairs to be copied.
  if (this == &other) return *this;
  Reset();
  for (int i = 0; i < other.GetCount(); ++i) mPairs.Add(new CEnumPair(*other.GetAt(i)));
  return *this;
}

CEnumMap::~CEnumMap() { Reset(); }

void CEnumMap::Add(LONG value, const char* text) { mPairs.Add(new CEnumPair(value, text)); }

CEnumPair* CEnumMap::Find(LONG value) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i)->GetValue() == value) return GetAt(i);
  return nullptr;
}

CEnumPair* CEnumMap::Find(const char* text) const {
  if (!text) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (std::strcmp(GetAt(i)->GetText(), text) == 0) return GetAt(i);
  return nullptr;
}

void CEnumMap::Reset() {
  for (int i = 0; i < GetCount(); ++i) delete GetAt(i);
  mPairs.RemoveAll();
}
