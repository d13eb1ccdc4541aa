/*
 * Turns saved values into texts and shows them in a window control. The Save overloads all end in
 * SaveString, which the list writes as a row and the tree as a leaf. EnterObject and LeaveObject
 * enclose a nested object: the tree follows them with its current item, while the list puts all
 * rows on one level.
 */
#include "uikit/storage/ControlPersistStorage.h"

#include <cstdio>
#include <string>

#include "corekit/persist/HexConverter.h"
#include "corekit/persist/PersistObject.h"

namespace {

std::string Decimal(long long value) { return std::to_string(value); }

std::string Fixed(double value) {
  // The largest double has 309 digits before the point; with sign, point, six decimals and the
  // terminator that makes 318 characters, so 512 hold any value.
  char text[512];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

void CControlPersistStorage::SaveValue(const char* key, ULONG value) {
  // LONG and ULONG values both come through here, so 4294967295 is shown as -1.
  SaveString(key, Decimal(static_cast<LONG>(value)).c_str());
}

void CControlPersistStorage::Save(const char* key, const CHandle& value) {
  Save(key, value.GetBuffer(), value.GetSize());
}
void CControlPersistStorage::Save(const char* key, const char* text) { SaveString(key, text ? text : ""); }
void CControlPersistStorage::Save(const char* key, float value) { SaveString(key, Fixed(value).c_str()); }
void CControlPersistStorage::Save(const char* key, double value) { SaveString(key, Fixed(value).c_str()); }
void CControlPersistStorage::Save(const char* key, LONG value) { SaveValue(key, static_cast<ULONG>(value)); }
void CControlPersistStorage::Save(const char* key, ULONG value) { SaveValue(key, value); }
void CControlPersistStorage::Save(const char* key, SHORT value) { SaveString(key, Decimal(value).c_str()); }
void CControlPersistStorage::Save(const char* key, USHORT value) { SaveString(key, Decimal(value).c_str()); }
void CControlPersistStorage::Save(const char* key, bool value) { SaveString(key, value ? "1" : "0"); }
void CControlPersistStorage::Save(const char* key, char value) {
  // Whether plain char is signed depends on the platform; the cast makes byte 255 show as -1
  // everywhere, while the unsigned char overload shows 255.
  SaveString(key, Decimal(static_cast<signed char>(value)).c_str());
}
void CControlPersistStorage::Save(const char* key, unsigned char value) { SaveString(key, Decimal(value).c_str()); }

void CControlPersistStorage::Save(const char* key, const unsigned char* bytes, ULONG length) {
  // Two digits per byte, byte i at offset 2 * i. The text starts as zeros, so a null block of
  // length 3 gives "000000".
  std::string text(2 * static_cast<size_t>(length), '0');
  for (ULONG i = 0; bytes && i < length; ++i) UHexConverter::MakeText(bytes + i, text.data() + 2 * i);
  SaveString(key, text.c_str());
}

// ---------------------------------------------------------------------------

CListControlPersistStorage::CListControlPersistStorage(const char* /*name*/, CListCtrl& list) : mList(&list) {}

void CListControlPersistStorage::EnterObject(const char* key) {
  // SaveString makes no columns, so an object has to be entered before the first value.
  if (!mColumnsMade) {
    mList->InsertColumn(0, "Property", LVCFMT_LEFT, 80);
    mList->InsertColumn(1, "Value", LVCFMT_LEFT, 160);
    mColumnsMade = true;
  }
  mList->InsertItem(mNextRow, key ? key : "");
  ++mNextRow;
  ++mDepth;
}

void CListControlPersistStorage::LeaveObject() { --mDepth; }

void CListControlPersistStorage::SaveString(const char* key, const char* value) {
  if (key && std::string(key) == CPersistObject::kPersistObjectVersionTag) return;
  int row = mList->InsertItem(mNextRow, key ? key : "");
  // Uses the index InsertItem returns, which in a sorted list can differ from mNextRow.
  mList->SetItemText(row, 1, value ? value : "");
  ++mNextRow;
}

// ---------------------------------------------------------------------------

CTreeControlPersistStorage::CTreeControlPersistStorage(const char* /*name*/, CTreeCtrl& tree) : mTree(&tree) {}

void CTreeControlPersistStorage::EnterObject(const char* key) {
  mCurrent = mTree->InsertItem(key ? key : "", mCurrent ? mCurrent : TVI_ROOT, TVI_LAST);
}

void CTreeControlPersistStorage::LeaveObject() {
  // Above a top item the parent is null, so the next object starts at the root again, and a
  // surplus call does nothing.
  if (mCurrent) mCurrent = mTree->GetParentItem(mCurrent);
}

void CTreeControlPersistStorage::SaveString(const char* key, const char* value) {
  std::string text = std::string(key ? key : "") + ": " + (value ? value : "");
  mTree->InsertItem(text.c_str(), mCurrent ? mCurrent : TVI_ROOT, TVI_LAST);
}
