/*
 * Registers two dialog templates during static initialization and runs either one as a modal
 * window onto a persistent object. Each dialog hands its control to a storage at construction,
 * binds the control to its window in DoDataExchange, and then lets the object save itself into
 * that storage, which is what fills the control. SetObject has to come before DoModal, because
 * OnInitDialog reads the object a single time. The object is borrowed and has to outlive the modal
 * call.
 */
#include "uikit/dialogs/ObjectInspector.h"

#include "corekit/persist/PersistObject.h"

namespace {

constexpr const char* kCaption = "Object Inspector";
constexpr const char* kObjectKey = "Object";

// The constructor of a file-level object does the registering, so the dialogs below can name their
// templates by id alone.
struct Templates {
  Templates() {
    using namespace dlg;
    const DWORD popup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

    DialogTemplate tree;
    tree.id = kObjectInspectorTemplate;
    tree.style = popup;
    tree.cx = 250, tree.cy = 260;
    tree.caption = kCaption;
    tree.items = {
        Control("", kObjectInspectorTreeId, "SysTreeView32",
                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 236,
                224),
        DefPushButton("Close", IDOK, 193, 239, 50, 14),
    };
    RegisterDialogTemplate(tree);

    DialogTemplate list;
    list.id = kObjectPropertyTemplate;
    list.style = popup;
    list.cx = 250, list.cy = 260;
    list.caption = kCaption;
    list.items = {
        Control("", kObjectPropertyListId, "SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 7, 7,
                236, 224),
        DefPushButton("Close", IDOK, 193, 239, 50, 14),
    };
    RegisterDialogTemplate(list);
  }
} gTemplates;

}  // namespace

CObjectInspectorDialog::CObjectInspectorDialog(CWnd* parent)
    : CDialog(kObjectInspectorTemplate, parent), mStorage(kObjectKey, mTree) {}

CObjectInspectorDialog::~CObjectInspectorDialog() = default;

void CObjectInspectorDialog::ShowObject(CPersistObject* object) {
  if (!object) return;
  CObjectInspectorDialog dialog(nullptr);
  dialog.SetObject(object);
  dialog.DoModal();
}

void CObjectInspectorDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kObjectInspectorTreeId, mTree);
}

BOOL CObjectInspectorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call above runs DoDataExchange, so the tree has its window by now; saving earlier
  // would write into a control that does not exist yet.
  if (mObject) mObject->Save(kObjectKey, mStorage);
  return TRUE;
}

CObjectPropertyDialog::CObjectPropertyDialog(CWnd* parent)
    : CDialog(kObjectPropertyTemplate, parent), mStorage(kObjectKey, mList) {}

CObjectPropertyDialog::~CObjectPropertyDialog() = default;

void CObjectPropertyDialog::ShowObject(CPersistObject* object) {
  if (!object) return;
  CObjectPropertyDialog dialog(nullptr);
  dialog.SetObject(object);
  dialog.DoModal();
}

void CObjectPropertyDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kObjectPropertyListId, mList);
}

BOOL CObjectPropertyDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (mObject) mObject->Save(kObjectKey, mStorage);
  return TRUE;
}
