// A small tokenizer: tokens are pieces of a caller's text (start and length)
// that point into it; the text must outlive the tokens.
#pragma once

#include "corekit/persist/PointerList.h"
#include "platform/win32/types.h"

class CParserString {
 public:
  CParserString() = default;
  explicit CParserString(const char* text);
  CParserString(const char* text, WORD length);
  CParserString(const CParserString&) = default;
  CParserString& operator=(const CParserString&) = default;
  virtual ~CParserString();

  void Set(const char* text, WORD length);
  const char* GetTextStart() const { return mStart; }
  WORD GetTextLength() const { return mLength; }
  // A scratch copy of the characters; null without a start.
  operator const char*() const;
  // The i-th character, or '0' outside the string.
  char operator[](int i) const;
  bool operator==(char c) const;
  bool operator==(const char* text) const;
  bool IsNumeric() const;
  // Ends with t, which must be strictly shorter than the string.
  bool EndWith(const char* t) const;

 private:
  const char* mStart = nullptr;
  WORD mLength = 0;
};

class CParseTextList;

class CParseSegment {
 public:
  CParseSegment() = default;
  CParseSegment(const CParseSegment&) = default;
  CParseSegment& operator=(const CParseSegment&) = default;
  virtual ~CParseSegment();

  void SetStart(int start) { mStart = start; }
  void SetEnd(int end) { mEnd = end; }
  int GetStart() const { return mStart; }
  int GetEnd() const { return mEnd; }
  // The text from the start of the first token to the end of the last one.
  char* Reconstruct(CParseTextList* list) const;

 private:
  int mStart = -1;
  int mEnd = -1;
};

class CParseTextList {
 public:
  CParseTextList() = default;
  CParseTextList(const CParseTextList& other);
  CParseTextList& operator=(const CParseTextList& other);
  virtual ~CParseTextList();

  void AddText(const char* text, int length, bool skipEmpty);
  void AddText(const char* text, bool skipEmpty);
  // Splits at every separator; true when the text ended with one.
  bool Parse(const char* text, const char* separator, bool skipEmpty);
  bool Parse(const char* text, char separator, bool skipEmpty);
  // Words, quoted strings, dash runs and the special characters "()/[\] as tokens.
  void Parse(const char* text);
  CParserString* GetAt(int index) const;
  int GetItemCount() const;
  // The first token at or after from equal to the text; -1 when none.
  int Search(const char* text, int from);
  void RemoveAll();

 private:
  CPointerList mTokens;  // CParserString*, owned
};
