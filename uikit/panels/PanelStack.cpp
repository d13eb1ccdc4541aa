/*
 * Shows one page of panels at a time over a placeholder control and moves between the pages. The
 * combo box holds the position: Arrange merges the titles of pages with an enabled panel into it,
 * Select shows the page whose title equals the selected text, and Previous and Next shift the
 * selection. The stack listens to its pages, so a change of enabled panels rearranges the list and
 * a dying page is dropped. A window hands over its controls first, then adds its panels, then
 * arranges; windows with move buttons refresh them after each move.
 */
#include "uikit/panels/PanelStack.h"

#include "uikit/app/WindowsUtils.h"

namespace {

// Steps 2 to 5 of a stacked window's start: the list open to the user only
// with free flow, the pages, then Previous and Next shown when there is
// somewhere to go and Previous also by the window's own choice.
void SetupStack(CPanelStack& stack, CComboBox& combo, CButton& previous, CButton& next, bool freeFlow,
                const std::function<void()>& setupPanels, bool mayPrevious) {
  combo.EnableWindow(freeFlow);
  // The pages have to be there before Arrange, which builds the list from them; the selection
  // Arrange leaves is what CanPrevious and CanNext read after it.
  setupPanels();
  stack.Arrange();
  // With one listed page the selection is 0 of 1, so neither move is possible; with two, CanNext
  // finds 0 < 1 and moves is true.
  const bool moves = stack.CanPrevious() || stack.CanNext();
  UWindowsUtils::ShowWindow(&previous, moves);
  UWindowsUtils::ShowWindow(&next, moves);
  UWindowsUtils::ShowWindow(&previous, mayPrevious);
}

// The controls a stacked window binds, in both templates under the same ids.
void BindStack(CDataExchange* dx, CButton& previous, CButton& next, CComboBox& combo, CStatic& placeholder) {
  DDX_Control(dx, kStackPreviousId, previous);
  DDX_Control(dx, kStackNextId, next);
  DDX_Control(dx, kStackComboId, combo);
  DDX_Control(dx, kStackPlaceholderId, placeholder);
}

// Previous and Next enabled when both the stack and the window allow them.
void EnableMoves(CPanelStack& stack, CButton& previous, CButton& next, bool canPrevious, bool canNext) {
  previous.EnableWindow(stack.CanPrevious() && canPrevious);
  next.EnableWindow(stack.CanNext() && canNext);
}

// One page back or on when the window agreed to leave the page.
void Step(CPanelStack& stack, bool agreed, bool forward) {
  if (!agreed) return;
  if (forward) {
    stack.Next();
  } else {
    stack.Previous();
  }
  stack.Select();
}

// Registers the templates while static objects are constructed, so that the dialog constructors
// further down can refer to them by id alone.
struct Templates {
  Templates() {
    using namespace dlg;
    DialogTemplate stack;
    stack.id = kStackExportTemplate;
    stack.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    stack.cx = 311, stack.cy = 172;
    stack.caption = "Export";
    stack.items = {
        GroupBox("", -1, 7, 7, 297, 141),
        LText("Static", kStackPlaceholderId, 13, 21, 285, 123, WS_BORDER),
        ComboBox(kStackComboId, 13, 7, 118, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        PushButton("<< Previous", kStackPreviousId, 69, 151, 50, 14),
        PushButton("Next >>", kStackNextId, 122, 151, 50, 14),
        PushButton("Cancel", IDCANCEL, 199, 151, 50, 14),
        DefPushButton("OK", IDOK, 254, 151, 50, 14),
    };
    RegisterDialogTemplate(stack);

    DialogTemplate settings;
    settings.id = kStackSettingsTemplate;
    settings.style = WS_CHILD;
    settings.cx = 311, settings.cy = 172;
    settings.items = {
        GroupBox("", -1, 7, 7, 297, 141),
        LText("Static", kStackPlaceholderId, 13, 21, 285, 123, WS_BORDER),
        ComboBox(kStackComboId, 13, 7, 118, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        PushButton("<< Previous", kStackPreviousId, 201, 151, 50, 14),
        PushButton("Next >>", kStackNextId, 254, 151, 50, 14),
    };
    RegisterDialogTemplate(settings);

    // The placeholder is 285 by 123 units as in the two stacked templates, so a panel sized for
    // one fits all three; 7 + 285 + 7 gives the width of 299.
    DialogTemplate edit;
    edit.id = kObjectEditTemplate;
    edit.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    edit.cx = 299, edit.cy = 154;
    edit.caption = "Edit";
    edit.items = {
        LText("", kStackPlaceholderId, 7, 7, 285, 123),
        PushButton("Cancel", IDCANCEL, 186, 133, 50, 14),
        DefPushButton("OK", IDOK, 242, 133, 50, 14),
    };
    RegisterDialogTemplate(edit);
  }
} gTemplates;

}  // namespace

bool CStackPanelInfo::ListenToMessage(LONG message, const void* p, const void* q) {
  // The message goes on without arguments because the stack need not know which page changed:
  // Arrange looks at all of them again.
  if (message == kPanelsEnabledMessage) Broadcast(kPanelsEnabledMessage, nullptr, nullptr);
  return CPanelInfo::ListenToMessage(message, p, q);
}

// Walks pages and entries side by side, current being the text at position. Entries A, C with
// pages A and B enabled and C disabled: A matches, position 1; B differs from C and is inserted at
// 1, position 2; C matches and is removed at 2, leaving A, B. This relies on the entries being in
// page order.
void UPanelStackMerge::Merge(SPageEntries& entries, const std::vector<SPage>& pages) {
  std::string current = entries.text(0);
  int position = 0;
  for (const SPage& page : pages) {
    // An empty text stands for the end of the entries, so a page without a name could not be told
    // from it.
    if (page.name.empty()) continue;
    if (page.enabled) {
      // Past the end, position and current can stay as they are: every later enabled page is
      // appended too, and a disabled one has nothing to remove.
      if (current.empty()) {
        entries.append(page.name);
      } else if (current == page.name) {
        ++position;
        current = entries.text(position);
      } else {
        // The entry held in current moves down by one, so only position advances and current
        // remains right.
        entries.insert(position, page.name);
        ++position;
      }
    } else if (!current.empty() && current == page.name) {
      entries.remove(position);
      current = entries.text(position);
    }
  }
}

// The pages are not copied, since they report to the other stack; the copy shares its windows and
// starts empty.
CPanelStack::CPanelStack(const CPanelStack& other)
    : CListener(other), mHost(other.mHost), mCombo(other.mCombo), mPlaceholder(other.mPlaceholder) {}

CPanelStack& CPanelStack::operator=(const CPanelStack& other) {
  if (this != &other) {
    // Detaches from the pages held so far, which would otherwise go on reporting to this stack.
    Reset();
    mHost = other.mHost;
    mCombo = other.mCombo;
    mPlaceholder = other.mPlaceholder;
  }
  return *this;
}

CPanelStack::~CPanelStack() { Reset(); }

void CPanelStack::SetWindows(CWnd* host, CComboBox* combo, CStatic* placeholder) {
  mHost = host;
  mCombo = combo;
  mPlaceholder = placeholder;
}

// Needs SetWindows first, as the panel is created in the host and placed by the placeholder.
// Several panels can be added to one page by repeated calls; the last name given becomes its
// title.
void CPanelStack::AddPanel(CStackPanelInfo* page, CPanel* panel, const char* name) {
  if (page == nullptr || panel == nullptr) return;
  panel->CreateInWindow(mHost, false);
  if (mPlaceholder != nullptr && mPlaceholder->GetSafeHwnd() != nullptr) {
    UWindowsUtils::ReplaceWindowCentered(panel, mPlaceholder);
  }
  page->AddChildPanel(panel);
  page->SetText(name);
  // A page is registered once however many panels it gets, so it is listed once and each change
  // arrives once.
  if (mPages.GetIndex(page) < 0) {
    page->AddListener(this);
    mPages.Add(page);
  }
}

CString CPanelStack::GetSelectedText(int index) const {
  CString text;
  // An index out of range gives an empty text, which Merge takes as the end of the list.
  if (mCombo != nullptr && index >= 0 && index < mCombo->GetCount()) mCombo->GetLBText(index, text);
  return text;
}

CStackPanelInfo* CPanelStack::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < GetPageCount(); ++i) {
    if (std::string(GetPage(i)->GetTitle()) == name) return GetPage(i);
  }
  return nullptr;
}

void CPanelStack::Arrange() {
  if (mCombo != nullptr) {
    SPageEntries entries;
    entries.count = [this] { return mCombo->GetCount(); };
    entries.text = [this](int i) { return std::string(GetSelectedText(i)); };
    // Every entry carries item data (0), so that the toolkit can hand it
    // over when an entry is deleted.
    entries.append = [this](const std::string& name) { mCombo->SetItemData(mCombo->AddString(name.c_str()), 0); };
    entries.insert = [this](int i, const std::string& name) {
      mCombo->SetItemData(mCombo->InsertString(i, name.c_str()), 0);
    };
    entries.remove = [this](int i) { mCombo->DeleteString(static_cast<UINT>(i)); };
    std::vector<UPanelStackMerge::SPage> pages;
    for (int i = 0; i < GetPageCount(); ++i) {
      CStackPanelInfo* page = GetPage(i);
      if (page != nullptr) pages.push_back({std::string(page->GetTitle()), page->PanelsEnabled()});
    }
    UPanelStackMerge::Merge(entries, pages);
  }
  // First picks entry 0 only when nothing is selected, so a selection that outlives the merge is
  // kept. It has to run before Select, which returns at once without a selection.
  First();
  Select();
}

void CPanelStack::First() {
  if (mCombo != nullptr && mCombo->GetCurSel() < 0 && mCombo->GetCount() > 0) mCombo->SetCurSel(0);
}

// Looks the page up by title, not by index, because pages without an enabled panel are missing
// from the list and the two indexes can differ. Without a combo box page 0 is shown.
void CPanelStack::Select() {
  CStackPanelInfo* chosen = nullptr;
  if (mCombo != nullptr) {
    int index = mCombo->GetCurSel();
    if (index < 0) return;
    chosen = Find(GetSelectedText(index));
  } else {
    chosen = GetPage(0);
  }
  if (chosen == nullptr) return;
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->Show(GetPage(i) == chosen);
}

bool CPanelStack::CanPrevious() const { return mCombo != nullptr && mCombo->GetCurSel() != 0; }

// With three entries, selection 1 gives 1 < 2 and 2 gives 2 < 2, so the last entry ends the way;
// an empty list gives -1 < -1, also false.
bool CPanelStack::CanNext() const { return mCombo != nullptr && mCombo->GetCurSel() < mCombo->GetCount() - 1; }

void CPanelStack::Previous() {
  if (mCombo == nullptr) return;
  int index = mCombo->GetCurSel();
  if (index > 0) {
    // Setting the selection from code sends no CBN_SELCHANGE, so Select has to be called here.
    mCombo->SetCurSel(index - 1);
    Select();
  }
}

void CPanelStack::Next() {
  if (mCombo == nullptr) return;
  int index = mCombo->GetCurSel();
  if (index < mCombo->GetCount() - 1) {
    mCombo->SetCurSel(index + 1);
    Select();
  }
}

void CPanelStack::Reset() {
  // The listeners go before the list is emptied, as the list is the only record of which pages to
  // detach from.
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->RemoveListener(this);
  mPages.RemoveAll();
}

bool CPanelStack::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    // A page going before the stack is dropped; only living pages stay.
    for (int i = 0; i < GetPageCount(); ++i) {
      // A page has two base classes, so its address as a CBroadcaster can differ from its own; the
      // cast makes it comparable with the sender in p.
      if (static_cast<const CBroadcaster*>(GetPage(i)) == p) {
        mPages.RemoveAt(i);
        break;
      }
    }
  } else if (message == kPanelsEnabledMessage) {
    Arrange();
  }
  return CListener::ListenToMessage(message, p, q);
}

// Stacked dialog.

BEGIN_MESSAGE_MAP(CStackExportDialog, CDialog)
ON_CBN_SELCHANGE(kStackComboId, OnSelchangeCombo)
ON_BN_CLICKED(kStackPreviousId, OnButtonPrevious)
ON_BN_CLICKED(kStackNextId, OnButtonNext)
END_MESSAGE_MAP()

CStackExportDialog::CStackExportDialog(CWnd* parent) : CDialog(kStackExportTemplate, parent) {}

void CStackExportDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDOK, mOk);
  BindStack(dx, mPrevious, mNext, mCombo, mPlaceholder);
}

// The base call runs DoDataExchange, which binds the controls, so it comes before they are handed
// to the stack. mFreeFlow is read only here; SetFreeFlow has no effect once the dialog is open.
BOOL CStackExportDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mStack.SetWindows(this, &mCombo, &mPlaceholder);
  SetupStack(
      mStack, mCombo, mPrevious, mNext, mFreeFlow, [this] { SetupPanels(); }, MayPrevious());
  UpdateButtons();
  return TRUE;
}

void CStackExportDialog::UpdateButtons() {
  // CanPrevious and CanNext are the window's own virtual methods here; EnableMoves combines them
  // with those of the stack.
  EnableMoves(mStack, mPrevious, mNext, CanPrevious(), CanNext());
  mOk.EnableWindow(CanOk());
}

// The user has already moved the selection, so only the page follows. OnPrevious and OnNext are
// not asked on this path.
void CStackExportDialog::OnSelchangeCombo() {
  mStack.Select();
  UpdateButtons();
}

void CStackExportDialog::OnButtonPrevious() {
  // OnPrevious runs as an argument, before anything moves, so it still sees the page being left;
  // false keeps that page.
  Step(mStack, OnPrevious(), false);
  UpdateButtons();
}

void CStackExportDialog::OnButtonNext() {
  Step(mStack, OnNext(), true);
  UpdateButtons();
}

void CStackExportDialog::OnOK() {
  // CDialog::OnOK is what closes the dialog, so a false from OnFinish keeps it open.
  if (OnFinish()) CDialog::OnOK();
}

// Stacked settings panel.

BEGIN_MESSAGE_MAP(CStackSettingsPanel, CPanel)
ON_CBN_SELCHANGE(kStackComboId, OnSelchangeCombo)
ON_BN_CLICKED(kStackPreviousId, OnButtonPrevious)
ON_BN_CLICKED(kStackNextId, OnButtonNext)
END_MESSAGE_MAP()

CStackSettingsPanel::CStackSettingsPanel(CWnd* parent) : CPanel(kStackSettingsTemplate, parent) {}

void CStackSettingsPanel::DoDataExchange(CDataExchange* dx) {
  CPanel::DoDataExchange(dx);
  BindStack(dx, mPrevious, mNext, mCombo, mPlaceholder);
}

BOOL CStackSettingsPanel::OnInitDialog() {
  CPanel::OnInitDialog();
  mStack.SetWindows(this, &mCombo, &mPlaceholder);
  // Same order as in the dialog: controls bound, stack given its windows, pages added and
  // arranged, and the buttons last, since they depend on the selection.
  SetupStack(
      mStack, mCombo, mPrevious, mNext, mFreeFlow, [this] { SetupPanels(); }, MayPrevious());
  UpdateButtons();
  return TRUE;
}

void CStackSettingsPanel::UpdateButtons() { EnableMoves(mStack, mPrevious, mNext, CanPrevious(), CanNext()); }

void CStackSettingsPanel::OnSelchangeCombo() {
  mStack.Select();
  UpdateButtons();
}

void CStackSettingsPanel::OnButtonPrevious() {
  Step(mStack, OnPrevious(), false);
  UpdateButtons();
}

void CStackSettingsPanel::OnButtonNext() {
  Step(mStack, OnNext(), true);
  UpdateButtons();
}

// Object edit dialog.

CObjectEditDialog::CObjectEditDialog(CWnd* parent) : CDialog(kObjectEditTemplate, parent) {}

void CObjectEditDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kStackPlaceholderId, mPlaceholder);
}

BOOL CObjectEditDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a combo box Arrange skips the list and Select shows page 0, so SetupPanels should put
  // its panels on the first page.
  mStack.SetWindows(this, nullptr, &mPlaceholder);
  SetupPanels();
  mStack.Arrange();
  return TRUE;
}
