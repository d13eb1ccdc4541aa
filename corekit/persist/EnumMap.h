// Value/text pairs with which an object lists the choices of a property.
#pragma once

#include "corekit/persist/PointerList.h"

class CEnumPair {
 public:
  static constexpr int kTextSize = 256;  // with the terminator

  CEnumPair();
  CEnumPair(LONG value, const char* text);
  CEnumPair(const CEnumPair&) = default;
  CEnumPair& operator=(const CEnumPair&) = default;
  virtual ~CEnumPair();

  void SetValue(LONG value) { mValue = value; }
  LONG GetValue() const { return mValue; }
  // Longer texts are cut at the last whole character within 255 bytes.
  void SetText(const char* text);
  const char* GetText() const { return mText; }

 private:
  LONG mValue;
  char mText[kTextSize];
};

class CEnumMap {
 public:
  CEnumMap() = default;
  CEnumMap(const CEnumMap& other);
  CEnumMap& operator=(const CEnumMap& other);
  virtual ~CEnumMap();

  void Add(LONG value, const char* text);
  // The first pair with the value, or with exactly the text; null if none.
  CEnumPair* Find(LONG value) const;
  CEnumPair* Find(const char* text) const;
  // Deletes every pair.
  void Reset();

  int GetCount() const { return mPairs.GetItemCount(); }
  CEnumPair* GetAt(int index) const { return static_cast<CEnumPair*>(mPairs.GetAt(index)); }

 private:
  CPointerList mPairs;  // owned, in the order of adding
};
