#include "graphengine/control/CheckCodecsDialog.h"

#include "graphengine/catalog/CodecInfo.h"
#include "graphengine/control/TestAdministrators.h"

namespace {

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

void CCodecListControl::CreateListHeaders() { InsertColumn(0, "Codec", LVCFMT_LEFT, 400); }

void CCodecListControl::ShowList(CTestCandidateList* candidates) {
  mFilling = true;
  DeleteAllItems();
  for (int i = 0; candidates && i < candidates->GetCount(); ++i) {
    auto* codec = static_cast<CCodecInfo*>(candidates->GetAt(i));
    int row = InsertItem(i, GetObjectText(codec, 0).c_str(), 0);
    SetItemData(row, reinterpret_cast<DWORD_PTR>(codec));
    SetCheck(row, GetObjectChecked(codec) ? TRUE : FALSE);
  }
  mFilling = false;
}

CString CCodecListControl::GetObjectText(CCodecInfo* codec, int column) {
  if (!codec) return CString();
  return column == 0 ? codec->GetDisplayName() : CString("Error");
}

bool CCodecListControl::GetObjectChecked(CCodecInfo* codec) { return codec && !codec->GetSkipped(); }

bool CCodecListControl::CheckObject(CCodecInfo* codec, bool checked) {
  if (!codec) return false;
  codec->SetSkipped(!checked);
  return true;
}

CCodecInfo* CCodecListControl::GetCodec(int row) const { return reinterpret_cast<CCodecInfo*>(GetItemData(row)); }

BOOL CCodecListControl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && !mFilling) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == LVN_ITEMCHANGED) {
      auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
      if (change->iItem >= 0 && (change->uNewState & LVIS_STATEIMAGEMASK) != (change->uOldState & LVIS_STATEIMAGEMASK))
        CheckObject(GetCodec(change->iItem), GetCheck(change->iItem) != FALSE);
    }
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

// ---- The dialog ------------------------------------------------------------

CCheckCodecsDialog::CCheckCodecsDialog(CWnd* parent) : CDialog(kCheckCodecsTemplate, parent) {}

void CCheckCodecsDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kCheckCodecsTextId, mStatic);
  DDX_Control(dx, kCheckCodecsListId, mList);
}

BOOL CCheckCodecsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mList.CreateListHeaders();
  mList.SetExtendedStyle(mList.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  mList.ShowList(mCandidates);
  mStatic.SetWindowText(mText.c_str());
  SetWindowText(mTitle.c_str());
  return TRUE;
}
