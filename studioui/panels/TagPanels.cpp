/*
 * Registers the layouts for editing media tags and connects their controls to the data. The tag
 * panel leaves its logic to a controller, while the two dialogs each hold a working copy and lend
 * its address to a panel or a list. That address is given once the page or the list window is in
 * place and withdrawn before the copy is destroyed.
 */
#include "studioui/panels/TagPanels.h"

#include "platform/mfc/Dialogs.h"

namespace {

bool RegisterTemplates() {
  using namespace dlg;
  // The genre list and the text entry share one place; the controller shows
  // one of them.
  RegisterPanelTemplate(kTagPanelTemplate, 285, 29,
                        {LText("Tag:", -1, 0, 2, 40, 8),
                         ComboBox(kTagListId, 44, 0, 160, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
                         LText("Value:", -1, 0, 17, 40, 8),
                         ComboBox(kTagValueListId, 44, 15, 241, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
                         EditText(kTagValueEntryId, 44, 15, 241, 13, ES_AUTOHSCROLL | WS_TABSTOP)});

  DialogTemplate editor;
  editor.id = kTagEditorTemplate;
  editor.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  editor.cx = 328;
  editor.cy = 183;
  editor.caption = CTagEditorDialog::kCaption;
  // LVS_OWNERDATA makes this a virtual list: it stores no rows and asks for their text when it
  // draws, so the tags must stay alive while it is bound to them.
  editor.items = {
      Control("", kTagEditorListId, "SysListView32",
              LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7,
              7, 314, 148),
      PushButton("New...", kTagEditorNewId, 7, 162, 50, 14),
      PushButton("Edit...", kTagEditorEditId, 61, 162, 50, 14),
      PushButton("Remove...", kTagEditorRemoveId, 115, 162, 50, 14),
      PushButton("Cancel", IDCANCEL, 217, 162, 50, 14),
      DefPushButton("OK", IDOK, 271, 162, 50, 14)};
  RegisterDialogTemplate(editor);
  return true;
}

// Registers both layouts before any dialog opened at run time can ask for them.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

// The tag panel.

CTagPanel::CTagPanel(ULONG applicationId, CWnd* parent) : TControllerPanel(kTagPanelTemplate, applicationId, parent) {}

void CTagPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kTagListId, mTagList);
  DDX_Control(dx, kTagValueListId, mValueList);
  DDX_Control(dx, kTagValueEntryId, mValueEntry);
}

BEGIN_MESSAGE_MAP(CTagPanel, TControllerPanel<CTagController>)
ON_CBN_SELCHANGE(kTagListId, OnSelchangeTag)
ON_CBN_SELCHANGE(kTagValueListId, OnSelchangeValue)
END_MESSAGE_MAP()

// One tag.

CTagEditDialog::CTagEditDialog(CWnd* parent) : CObjectEditDialog(parent), mPanel(1) {}

// Unbinds the panel from mTag while both members still exist.
CTagEditDialog::~CTagEditDialog() { mPanel.SetObject(nullptr); }

void CTagEditDialog::SetupPanels() {
  GetStack().AddPanel(&mPage, &mPanel, "Tag");
  mPanel.SetObject(&mTag);
}

// Every tag of a file.

CTagEditorDialog::CTagEditorDialog(CWnd* parent) : CDialog(kTagEditorTemplate, parent) {}

CTagEditorDialog::~CTagEditorDialog() = default;

void CTagEditorDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kTagEditorListId, mList);
}

BOOL CTagEditorDialog::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches mList to its window; only after that can the
  // list be bound to the tags.
  CDialog::OnInitDialog();
  mList.SetObject(&mTags);
  // TRUE lets Windows give the focus to the first control.
  return TRUE;
}

void CTagEditorDialog::OnDestroy() {
  // Released before the base handler, while the list window still exists, since child windows are
  // destroyed after their parent gets WM_DESTROY.
  mList.SetObject(nullptr);
  CDialog::OnDestroy();
}

BEGIN_MESSAGE_MAP(CTagEditorDialog, CDialog)
ON_BN_CLICKED(kTagEditorNewId, OnNew)
ON_BN_CLICKED(kTagEditorEditId, OnEdit)
ON_BN_CLICKED(kTagEditorRemoveId, OnRemove)
ON_WM_DESTROY()
END_MESSAGE_MAP()
