#include "studioui/runtime/ObjectListViews.h"

#include "datakit/MediaTags.h"
#include "datakit/NamedObject.h"
#include "studioui/controllers/TagController.h"
#include "studioui/panels/TagPanels.h"

// Tags.

bool CTagListDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CNamedObject::kNameChanged || code == CNamedValue::kValueChanged) {
    DisplayChanged(this);
    return true;
  }
  return CObjectListDisplay::Respond(code, sender, value1, value2);
}

CTagListControl::CTagListControl() = default;

CTagListControl::~CTagListControl() = default;

CPersistList* CTagListControl::GetList(CPersistObject* object) {
  return object && object->IsInstanceOf(CMediaTags::kType) ? &static_cast<CMediaTags*>(object)->GetValues() : nullptr;
}

void CTagListControl::CreateListHeaders() {
  InsertColumn(0, "Tag", LVCFMT_LEFT, 160);
  InsertColumn(1, "Value", LVCFMT_LEFT, 300);
}

UINT CTagListControl::GetImageListResource(int& width, int& height) {
  return CFastObjectListControl::GetImageListResource(width, height);
}

CString CTagListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (column < 0 || column > 1) return "Error";
  if (!object || !object->IsInstanceOf(CNamedValue::kType)) return "-";
  auto* tag = static_cast<CNamedValue*>(object);
  if (column == 1) return tag->GetValue();
  CString name = CTagController::GetName(tag->GetName());
  return name.IsEmpty() ? tag->GetName() : name;
}

CObjectDisplay* CTagListControl::CreateChildDisplay(CPersistObject*) { return new CTagListDisplay(this); }

CMediaTags* CTagListControl::GetTags() const {
  CPersistObject* object = GetObject();
  return object && object->IsInstanceOf(CMediaTags::kType) ? static_cast<CMediaTags*>(object) : nullptr;
}

CNamedValue* CTagListControl::GetSelectedTag() {
  if (GetSelectionCount() != 1) return nullptr;
  CObjectDisplay* row = GetSelection();
  CPersistObject* object = row ? row->GetObject() : nullptr;
  return object && object->IsInstanceOf(CNamedValue::kType) ? static_cast<CNamedValue*>(object) : nullptr;
}

bool CTagListControl::RunDialog(CTagEditDialog& dialog) { return dialog.DoModal() == IDOK; }

void CTagListControl::Add() {
  CMediaTags* tags = GetTags();
  if (!tags) return;
  CTagEditDialog dialog(GetParent());
  if (!RunDialog(dialog)) return;
  // The list may have been unbound while the dialog ran.
  if ((tags = GetTags())) tags->AddValue(dialog.GetData().GetName(), dialog.GetData().GetValue());
}

void CTagListControl::Edit() {
  CNamedValue* tag = GetSelectedTag();
  if (!tag) return;
  CTagEditDialog dialog(GetParent());
  dialog.SetData(*tag);
  if (!RunDialog(dialog)) return;
  // Only a tag still listed takes the value.
  CMediaTags* tags = GetTags();
  if (tags && tags->GetValues().GetIndex(tag) >= 0) tag->SetValue(dialog.GetData().GetValue());
}
