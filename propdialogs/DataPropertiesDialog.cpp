/*
 * Shows a property list in a two-column list view. The dialog hands its list to the control as the
 * shown object; the control then turns that object into a list of values through GetList and each
 * value into cell text through GetObjectText.
 */
#include "propdialogs/DataPropertiesDialog.h"

#include "propdialogs/DialogTemplates.h"

CDataPropertiesListDisplay::CDataPropertiesListDisplay(CObjectDisplay* parent) : CObjectListDisplay(parent) {}
CDataPropertiesListDisplay::~CDataPropertiesListDisplay() = default;

CDataPropertiesListControl::CDataPropertiesListControl() = default;

CDataPropertiesListControl::~CDataPropertiesListControl() {
  SetUpdating(true);
  SetObject(nullptr);
}

void CDataPropertiesListControl::CreateListHeaders() {
  InsertColumn(0, "Property", LVCFMT_LEFT, 80);
  InsertColumn(1, "Value", LVCFMT_LEFT, 160);
}

CString CDataPropertiesListControl::GetObjectText(CPersistObject* object, int column, bool) {
  auto* value = dynamic_cast<CPropertyValue*>(object);
  // An object that is not a CPropertyValue, or a null one, gives empty text; a value asked for a
  // column past 1 gives "Error".
  if (value == nullptr) return CString();
  if (column == 0) return value->GetName();
  if (column == 1) return value->GetValue();
  return CString("Error");
}

CPersistList* CDataPropertiesListControl::GetList(CPersistObject* object) {
  auto* list = dynamic_cast<CPropertyList*>(object);
  // The cast also yields null for a null object, so clearing the control with SetObject(nullptr)
  // leads to no list.
  return list != nullptr ? list->GetValues() : nullptr;
}

CObjectDisplay* CDataPropertiesListControl::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CDataPropertiesListDisplay(this) : nullptr;
}

CDataPropertiesDialog::CDataPropertiesDialog(CWnd* parent) : CDialog(kDataPropertiesDialogTemplate, parent) {}

CDataPropertiesDialog::~CDataPropertiesDialog() {
  // The rows go before the list they show.
  mList.SetObject(nullptr);
  if (m_hWnd != nullptr) DestroyWindow();
}

void CDataPropertiesDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPropertiesListId, mList);
}

BOOL CDataPropertiesDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // This follows the base call because DoDataExchange attaches mList to its window there.
  mList.SetObject(&mProperties);
  return TRUE;
}
