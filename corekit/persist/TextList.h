// A list of texts that the list copies and owns; splits texts at separators.
#pragma once

#include "corekit/persist/PointerList.h"

class CTextList : public CPointerList {
 public:
  CTextList() = default;
  CTextList(const CTextList& other);
  CTextList& operator=(const CTextList& other);
  // Frees every text the list made.
  ~CTextList() override;

  // Appends a copy of the first length characters (fewer at a terminator);
  // nothing for a null text, or for length 0 with skipEmpty.
  void AddText(const char* text, int length, bool skipEmpty);
  // Appends a copy; nothing for a null text, or an empty one with skipEmpty.
  void AddText(const char* text, bool skipEmpty);
  // Splits at every separator and appends the chunks; true when the text
  // ended with the separator.
  bool Parse(const char* text, const char* separator, bool skipEmpty);
  bool Parse(const char* text, char separator, bool skipEmpty);

  // The text at index, or null.
  const char* GetText(int index) const { return static_cast<const char*>(GetAt(index)); }

 private:
  void FreeTexts();
  // Every text this list allocated, so that each is freed once even after
  // RemoveAll dropped its entry.
  CPointerList mOwned;
};
