/*
 * Edits one tag whose stored name is a table id while the user sees a friendly name. The tag's id
 * decides which control carries the value: a list of genres for the genre tag, a text entry for
 * other tags. Changes in the tag come in through Respond and are written to the controls by the
 * Reflect methods; the Enter methods take the user's choice back and restore the control when the
 * tag refuses it. Lists have to be filled before something is selected in them, which sets the
 * order of calls in Refresh and ReflectName.
 */
#include "studioui/controllers/TagController.h"

#include "corekit/persist/StringBuffer.h"
#include "corekit/persist/TagMaps.h"
#include "datakit/NamedObject.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

CTagController::CTagController() { SetAcceptedType(CNamedValue::kType); }

// Passing three nulls makes SetControls take this listener off the entry and drop the pointers.
CTagController::~CTagController() { SetControls(nullptr, nullptr, nullptr); }

CNamedValue* CTagController::GetTagValue() const { return static_cast<CNamedValue*>(GetObject()); }

bool CTagController::IsGenre() const { return GetTagValue() && GetTagValue()->GetName() == kGenreTag; }

void CTagController::SetControls(CComboBox* tagList, CEntryField* valueEntry, CComboBox* valueList) {
  mTagList = tagList;
  mValueList = valueList;
  if (mValueEntry) mValueEntry->RemoveListener(this);
  mValueEntry = valueEntry;
  if (mValueEntry) mValueEntry->AddListener(this);
}

// The empty result for a missing table is what EnterName treats as an unknown tag.
CString CTagController::GetTag(const char* friendlyName) {
  return CTagMaps::sMaps ? CString(CTagMaps::sMaps->GetTagFromFriendly(friendlyName)) : CString();
}

CString CTagController::GetName(const char* tagId) {
  return CTagMaps::sMaps ? CString(CTagMaps::sMaps->GetFriendlyText(tagId)) : CString();
}

CString CTagController::GetGenreId(const char* genre) {
  return CTagMaps::sMaps ? CString(CTagMaps::sMaps->GetGenreId(genre)) : CString();
}

CString CTagController::GetGenre(const char* genreId) {
  return CTagMaps::sMaps ? CString(CTagMaps::sMaps->GetGenre(genreId)) : CString();
}

void CTagController::PopulateName() {
  CTagMaps* maps = CTagMaps::sMaps;
  if (!mTagList || !maps) return;
  UControllerControls::ResetContent(mTagList);
  for (int i = 0; i < maps->GetFriendlyCount(); ++i) {
    const char* name = maps->GetFriendly(i);
    // Blank names are skipped, so a list position need not equal the table index. Selection
    // therefore goes by text.
    if (name && *name) UControllerControls::AddItem(mTagList, name);
  }
}

void CTagController::PopulateValue() {
  if (!mValueList) return;
  // The list is emptied before the genre test, so it stays empty for other tags.
  UControllerControls::ResetContent(mValueList);
  CTagMaps* maps = CTagMaps::sMaps;
  if (!IsGenre() || !maps) return;
  for (int i = 0; i < maps->GetGenreCount(); ++i) {
    const char* genre = maps->GetGenre(i);
    if (genre && *genre) UControllerControls::AddItem(mValueList, genre);
  }
}

void CTagController::ReflectName() {
  CNamedValue* tag = GetTagValue();
  if (!mTagList || !tag) return;
  UControllerControls::SelectText(mTagList, GetName(tag->GetName()), false);
  UControllerControls::Show(mValueList, IsGenre());
  UControllerControls::Show(mValueEntry, !IsGenre());
  // Has to come before ReflectValue, which selects the tag's genre among the items added here.
  PopulateValue();
  ReflectValue();
}

void CTagController::ReflectValue() {
  CNamedValue* tag = GetTagValue();
  if (!tag) return;
  if (IsGenre()) {
    UControllerControls::SelectText(mValueList, tag->GetValue(), false);
  } else if (UControllerControls::GetText(mValueEntry) != tag->GetValue()) {
    UControllerControls::SetText(mValueEntry, tag->GetValue());
  }
}

void CTagController::EnterName() {
  CNamedValue* tag = GetTagValue();
  if (!tag || !mTagList) return;
  CString friendly;
  CString id;
  if (UControllerControls::GetSelectedText(mTagList, friendly)) id = GetTag(friendly);
  // With no selection, or a name the table cannot translate, the id stays empty; the tag then
  // keeps its name and the list returns to it.
  if (id.IsEmpty() || !tag->SetName(id)) ReflectName();
}

void CTagController::EnterValue() {
  CNamedValue* tag = GetTagValue();
  if (!tag) return;
  CString text;
  if (IsGenre()) {
    UControllerControls::GetSelectedText(mValueList, text);
  } else {
    text = UControllerControls::GetText(mValueEntry);
  }
  if (!tag->SetValue(text)) ReflectValue();
}

bool CTagController::ListenToMessage(LONG message, const void* p, const void* q) {
  // Forgets a dying entry, so that a later SetControls does not call into it.
  if (message == kBroadcasterDyingMessage && p && mValueEntry && p == static_cast<CBroadcaster*>(mValueEntry))
    mValueEntry = nullptr;
  if (message == kEntryCommittedMessage && UControllerControls::IsSender(p, mValueEntry)) {
    EnterValue();
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CTagController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // A new name can switch between entry and genre list, so ReflectName also renews the value.
  if (code == CNamedObject::kNameChanged) {
    ReflectName();
    return true;
  }
  if (code == CNamedValue::kValueChanged) {
    ReflectValue();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CTagController::Refresh() {
  CObjectController2::Refresh();
  PopulateName();
  ReflectName();
}

char* CTagController::GetText() {
  CNamedValue* tag = GetTagValue();
  if (!tag) return UStringBuffer::Text("");
  // The id turned into its friendly name; a tag the table does not name
  // shows its id.
  CString name = GetName(tag->GetName());
  if (name.IsEmpty()) name = tag->GetName();
  // If the table has no name for TP1 and the value is Blue, this gives "TP1: Blue".
  return UStringBuffer::Text((name + ": " + tag->GetValue()).c_str());
}
