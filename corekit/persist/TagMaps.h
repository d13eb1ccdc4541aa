// Two-way lookup lists of text pairs, and the table that translates the
// system's tag keys (three-letter ID3v2.2 frame ids) to each container's tag
// names, display names and the ID3 genres.
#pragma once

#include <string>

#include "corekit/persist/PointerList.h"
#include "platform/win32/types.h"

class CTextPair {
 public:
  CTextPair() = default;
  CTextPair(const char* name, const char* value);
  CTextPair(const CTextPair&) = default;
  CTextPair& operator=(const CTextPair&) = default;
  virtual ~CTextPair();

  void SetName(const char* name) { mName = name ? name : ""; }
  char* GetName() { return mName.data(); }
  void SetValue(const char* value) { mValue = value ? value : ""; }
  char* GetValue() { return mValue.data(); }
  // The name as the four bytes of a code in memory order.
  void SetFourccName(LONG code);
  LONG GetFourccName();

 private:
  std::string mName;
  std::string mValue;
};

class CLookupList {
 public:
  CLookupList() = default;
  CLookupList(const CLookupList& other);
  CLookupList& operator=(const CLookupList& other);
  virtual ~CLookupList();

  // Replaces the value of the pair with that name, or appends a new pair.
  void AddLookup(const char* name, const char* value);
  void AddLookup(LONG code, const char* value);
  CTextPair* Find(const char* name);
  CTextPair* Find(LONG code);
  CTextPair* FindByValue(const char* value);
  char* GetValue(const char* name);
  char* GetName(const char* value);
  LONG GetFourcc(const char* value);
  int GetLookupCount() const;
  CTextPair* GetLookup(int index) const;
  void Reset();

 private:
  CPointerList mPairs;  // CTextPair*, owned, in the order of adding
};

class CTagMaps {
 public:
  // The table the libraries reach: the first one constructed while none is.
  static CTagMaps* sMaps;
  // The registered table; while none is, a table made on the first call that
  // registers itself and stays as long as this library does. For filters,
  // whose host may register none: a table a filter held itself would leave
  // the filters beside it without one once it went.
  static CTagMaps& Registered();

  CTagMaps();
  CTagMaps(const CTagMaps&) = delete;
  CTagMaps& operator=(const CTagMaps&) = delete;
  virtual ~CTagMaps();

  char* GetTagFromId3(const char* name);
  char* GetTagFromWm(const char* name);
  char* GetTagFromRm(const char* name);
  char* GetTagFromFriendly(const char* name);
  char* GetTagFromQt(LONG code);
  char* GetTagFromMp4(LONG code);

  char* GetId3Text(const char* key);
  char* GetWmText(const char* key);
  char* GetRmText(const char* key);
  char* GetFriendlyText(const char* key);
  LONG GetQtTag(const char* key);
  LONG GetMp4Tag(const char* key);

  int GetFriendlyCount();
  char* GetFriendly(int index);
  int GetQtTagCount();
  CTextPair* GetQtTag(int index);
  int GetMp4TagCount();
  CTextPair* GetMp4Tag(int index);
  int GetGenreCount();
  char* GetGenre(int index);
  char* GetGenre(const char* id);
  char* GetGenreId(const char* name);

  void AddTag(const char* key, const char* friendlyName, const char* id3, const char* wm, LONG qt, LONG mp4,
              const char* rm);
  void AddGenre(const char* id, const char* name);

 private:
  CLookupList mId3;
  CLookupList mWm;
  CLookupList mQt;
  CLookupList mMp4;
  CLookupList mRm;
  CLookupList mFriendly;
  CLookupList mGenres;  // genre id -> genre name
};
