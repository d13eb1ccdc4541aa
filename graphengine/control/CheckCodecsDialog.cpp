/*
 * Shows the candidate codecs with check boxes and writes each change of a box straight into the
 * codec's skipped mark. The caller sets title, text and candidates before opening the dialog,
 * since OnInitDialog copies them to the controls once. The dialog keeps no separate selection, so
 * leaving it by either button does not undo marks already changed; the caller tells the buttons
 * apart by the dialog's result.
 */
#include "graphengine/control/CheckCodecsDialog.h"

#include "graphengine/catalog/CodecInfo.h"
#include "graphengine/control/TestAdministrators.h"

namespace {

// The constructor of the global gTemplate registers the layout during static initialization, so
// the template is known before a dialog is opened by its id.
struct Template {
  Template() {
    using namespace dlg;
    DialogTemplate t;
    t.id = kCheckCodecsTemplate;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 267, t.cy = 231;
    t.caption = "Load untested codecs";
    t.items = {
        LText("", kCheckCodecsTextId, 7, 7, 253, 29),
        Control("", kCheckCodecsListId, "SysListView32", LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 40, 253, 144),
        DefPushButton("Load Checked Codecs", IDOK, 174, 210, 86, 14),
        PushButton("Skip All", IDCANCEL, 113, 210, 50, 14),
    };
    RegisterDialogTemplate(t);
  }
} gTemplate;

}  // namespace

// ---- The list --------------------------------------------------------------

namespace {

// The cast is unchecked: callers test for null first, and the rows must really be CCodecInfo
// objects.
CCodecInfo* CodecOf(CPersistObject* object) { return static_cast<CCodecInfo*>(object); }

}  // namespace

CObjectDisplay* CCodecListControl::CreateChildDisplay(CPersistObject*) { return new CCodecListDisplay(this); }

CPersistList* CCodecListControl::GetList(CPersistObject* object) {
  // The object is the candidate list given to SetObject in OnInitDialog; without candidates there
  // is no list.
  return object ? &static_cast<CTestCandidateList*>(object)->GetList() : nullptr;
}

void CCodecListControl::CreateListHeaders() { InsertColumn(0, "Codec", LVCFMT_LEFT, 400); }

CString CCodecListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (!object) return CString();
  return column == 0 ? CodecOf(object)->GetDisplayName() : CString("Error");
}

UINT CCodecListControl::GetImageListResource(int& width, int& height) {
  width = 16;
  height = 15;
  return 11035;
}

bool CCodecListControl::GetObjectChecked(CPersistObject* object) { return object && !CodecOf(object)->GetSkipped(); }

bool CCodecListControl::CheckObject(CPersistObject* object, bool checked) {
  if (!object) return false;
  CodecOf(object)->SetSkipped(!checked);
  return true;
}

// ---- The dialog ------------------------------------------------------------

CCheckCodecsDialog::CCheckCodecsDialog(CWnd* parent) : CDialog(kCheckCodecsTemplate, parent) {}

void CCheckCodecsDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kCheckCodecsTextId, mStatic);
  DDX_Control(dx, kCheckCodecsListId, mList);
}

BOOL CCheckCodecsDialog::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches mStatic and mList to their controls; before
  // it they have no window to work on.
  CDialog::OnInitDialog();
  mList.SetupImageList();
  mList.SetExtendedStyle(mList.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  mList.SetObject(mCandidates);
  mStatic.SetWindowText(mText.c_str());
  // This replaces the template's caption even when no title was set.
  SetWindowText(mTitle.c_str());
  return TRUE;
}
