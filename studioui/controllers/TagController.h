// One media tag of a file (a named value whose name is the tag's id in the
// tag table, "TP1" for the artist, "TCO" for the genre): the user picks the
// tag by its friendly name and types its text, or picks a genre of the
// table's genre list.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"

class CComboBox;
class CEntryField;
class CNamedValue;

class CTagController : public CObjectController2 {
 public:
  static constexpr const char* kGenreTag = "TCO";

  CTagController();
  ~CTagController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // The tag's friendly name (its id when the table has no name for it),
  // ": " and the value; empty without a tag.
  char* GetText() override;

  // Stores the controls and listens to the entry; no refresh.
  void SetControls(CComboBox* tagList, CEntryField* valueEntry, CComboBox* valueList);

  // Conversions through the tag table; empty without a table.
  static CString GetTag(const char* friendlyName);
  static CString GetName(const char* tagId);
  static CString GetGenreId(const char* genre);
  static CString GetGenre(const char* genreId);

  void PopulateName();
  void PopulateValue();
  void ReflectName();
  void ReflectValue();
  void EnterName();
  void EnterValue();

 private:
  CNamedValue* GetTagValue() const;
  bool IsGenre() const;

  CComboBox* mTagList = nullptr;
  CEntryField* mValueEntry = nullptr;  // listened to
  CComboBox* mValueList = nullptr;
};
