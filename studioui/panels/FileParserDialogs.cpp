/*
 * Shows file extensions beside the parsing alternatives of the selected one, and lets the user
 * reorder, remove and add alternatives. A selection message from the extension list fills the
 * second list, and the buttons then work on the extension remembered as shown. Adding opens the
 * chain dialog, which collects an extension, a reader and up to two splitters in a chain object of
 * its own. Its seven fields are handled by index, from committed text into the chain and from the
 * chain's change messages back to the field. On OK the chain is added to the shared splitter info
 * and saved.
 */
#include "studioui/panels/FileParserDialogs.h"

#include <cctype>

#include "corekit/persist/GuidUtils.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/panels/FilterListEditing.h"

namespace {

bool RegisterTemplates() {
  using namespace dlg;
  DialogTemplate parsers;
  parsers.id = kFileParserDialogTemplate;
  parsers.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  parsers.cx = 319;
  parsers.cy = 182;
  parsers.caption = "File Parsers";
  parsers.items = {
      Control("", kParserExtensionListId, "SysListView32",
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 0, 60, 162),
      Control("", kParserFiltersListId, "SysListView32",
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 65, 0, 254, 162),
      PushButton("Move Up", kMoveUpButtonId, 95, 164, 50, 14),
      PushButton("Move Down", kMoveDownButtonId, 151, 164, 50, 14),
      PushButton("Remove", kRemoveButtonId, 207, 164, 50, 14),
      PushButton("Add...", kAddButtonId, 263, 164, 50, 14),
  };
  RegisterDialogTemplate(parsers);

  // The three groups share one pattern, a name field above an id field, which is why the dialog
  // can treat its fields as an indexed row.
  DialogTemplate chain;
  chain.id = kFileExtensionChainDialogTemplate;
  chain.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  chain.cx = 306;
  chain.cy = 217;
  chain.caption = "Establish file parsing components";
  chain.items = {
      LText("File extension:", -1, 8, 9, 48, 8),
      EditText(kChainExtensionId, 57, 7, 48, 14, ES_AUTOHSCROLL),
      GroupBox("File Reader (leave blank if using the standard DirectShow reader)", -1, 7, 26, 292, 50),
      LText("Name:", -1, 14, 41, 40, 8),
      EditText(kChainReaderNameId, 57, 39, 237, 14, ES_AUTOHSCROLL),
      LText("ID:", -1, 14, 58, 40, 8),
      EditText(kChainReaderIdId, 57, 56, 237, 14, ES_AUTOHSCROLL),
      GroupBox("Splitter (leave blank if not used)", -1, 7, 82, 292, 50),
      LText("Name:", -1, 14, 97, 40, 8),
      EditText(kChainSplitterNameId, 57, 95, 237, 14, ES_AUTOHSCROLL),
      LText("ID:", -1, 14, 113, 40, 8),
      EditText(kChainSplitterIdId, 57, 111, 237, 14, ES_AUTOHSCROLL),
      GroupBox("Additional Splitter (leave blank if not used)", -1, 7, 139, 292, 50),
      LText("Name:", -1, 14, 154, 40, 8),
      EditText(kChainSplitter2NameId, 57, 152, 237, 14, ES_AUTOHSCROLL),
      LText("ID:", -1, 14, 170, 40, 8),
      EditText(kChainSplitter2IdId, 57, 168, 237, 14, ES_AUTOHSCROLL),
      PushButton("Cancel", IDCANCEL, 189, 196, 50, 14),
      DefPushButton("OK", IDOK, 249, 196, 50, 14),
  };
  RegisterDialogTemplate(chain);
  return true;
}

// Runs the registration during static initialisation, before either dialog can look up its
// template.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

// The fields of the chain dialog in the order of GetField.
constexpr int kChainFieldIds[7] = {kChainExtensionId,  kChainReaderNameId,    kChainReaderIdId,   kChainSplitterNameId,
                                   kChainSplitterIdId, kChainSplitter2NameId, kChainSplitter2IdId};

// Index 0 is the extension, odd indices are names and the even ones from 2 on are ids. The id
// table above, Show, Enter and the codes in Respond all rely on this order, so a new field has to
// be placed in each of them.
bool IsIdField(int index) { return index == 2 || index == 4 || index == 6; }

}  // namespace

// The extension list.

CPersistList* CParserFileExtensionListControl::GetList(CPersistObject* object) {
  // This list shows the top level, the extensions; the alternatives list below takes one extension
  // and shows the level under it.
  auto* data = dynamic_cast<CFileFilterData*>(object);
  return data != nullptr ? &data->GetFileExtensions() : nullptr;
}

void CParserFileExtensionListControl::CreateListHeaders() { InsertColumn(0, "Extension", LVCFMT_LEFT, 60); }

CString CParserFileExtensionListControl::GetObjectText(CPersistObject* object, int column, bool) {
  auto* extension = dynamic_cast<CFileExtensionFilterData*>(object);
  if (extension == nullptr || column != 0) return "-";
  // The text is a copy, so "avi" is shown as "AVI" while the stored extension keeps its case.
  CString text = extension->GetExtension();
  // toupper is undefined for negative values other than EOF, which a signed char above 127 would
  // give; the cast to unsigned char prevents that.
  for (int i = 0; i < text.GetLength(); ++i)
    text.SetAt(i, static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
  return text;
}

CObjectDisplay* CParserFileExtensionListControl::CreateChildDisplay(CPersistObject*) {
  return new CParserFileExtensionListDisplay(this);
}

// The alternatives list.

CPersistList* CParserFiltersListControl::GetList(CPersistObject* object) {
  auto* extension = dynamic_cast<CFileExtensionFilterData*>(object);
  return extension != nullptr ? &extension->GetFilters() : nullptr;
}

void CParserFiltersListControl::CreateListHeaders() { InsertColumn(0, "Parsing Alternative", LVCFMT_LEFT, 360); }

CString CParserFiltersListControl::GetObjectText(CPersistObject* object, int column, bool) {
  auto* filter = dynamic_cast<CFilterData*>(object);
  if (filter == nullptr || column != 0) return "-";
  // One row stands for a whole tree of filters, so its text names the first filter and all that
  // may follow it.
  return GetFiltersName(filter);
}

CObjectDisplay* CParserFiltersListControl::CreateChildDisplay(CPersistObject*) {
  return new CParserFiltersListDisplay(this);
}

// Builds the text recursively: a filter A followed by B reads "A + B", and with B or C as its
// successors the two are put in brackets, joined by "or". The recursion ends at a filter without
// successors, so the chain of next filters must not lead back to itself.
CString CParserFiltersListControl::GetFiltersName(CFilterData* filter) {
  if (filter == nullptr) return CString();
  CString text = filter->GetName();
  int count = filter->GetNextFilterCount();
  if (count == 0) return text;
  text += " + ";
  // Brackets are needed only for a real choice; without them a following "+" could be read as
  // belonging to just one of the alternatives.
  if (count > 1) text += " ( ";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += " or ";
    text += GetFiltersName(filter->GetNextFilter(i));
  }
  if (count > 1) text += " ) ";
  return text;
}

// The file parser dialog.

BEGIN_MESSAGE_MAP(CFileParserDialog, CDialog)
ON_BN_CLICKED(kMoveUpButtonId, OnButtonMoveup)
ON_BN_CLICKED(kMoveDownButtonId, OnButtonMovedown)
ON_BN_CLICKED(kRemoveButtonId, OnButtonRemove)
ON_BN_CLICKED(kAddButtonId, OnButtonAdd)
END_MESSAGE_MAP()

CFileParserDialog::CFileParserDialog(CWnd* parent) : CDialog(kFileParserDialogTemplate, parent) {
  // Only the extension list is listened to, because its selection decides what the other list
  // shows.
  mExtensions.AddListener(this);
}

CFileParserDialog::~CFileParserDialog() { mExtensions.RemoveListener(this); }

void CFileParserDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kParserFiltersListId, mFilters);
  DDX_Control(dx, kParserExtensionListId, mExtensions);
}

BOOL CFileParserDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mExtensions.SetExtendedStyle(mExtensions.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  mFilters.SetExtendedStyle(mFilters.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // Without a splitter info the dialog still opens, with both lists empty, and OnButtonAdd does
  // nothing.
  if (CSplitterInfo::sSplitterInfo != nullptr) mExtensions.SetObject(&CSplitterInfo::sSplitterInfo->GetFilterData());
  return TRUE;
}

bool CFileParserDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  // The sender need not be checked, as the extension list is the only broadcaster this dialog
  // registers with.
  if (message == kDisplaySelectionMessage) {
    UpdateSelection();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

void CFileParserDialog::UpdateSelection() {
  CObjectDisplay* row = mExtensions.GetSafeHwnd() != nullptr ? mExtensions.GetSelection() : nullptr;
  auto* extension = row != nullptr ? dynamic_cast<CFileExtensionFilterData*>(row->GetObject()) : nullptr;
  // Losing the selection keeps the last extension shown, so the buttons still have a target.
  // Selecting the same extension again is ignored, which spares the alternatives list a refill and
  // the loss of its own selection.
  if (extension == nullptr || extension == mShown) return;
  mShown = extension;
  mFilters.SetObject(extension);
}

// Null before the list has a window, without a selection, or when the row's object is no filter.
CFilterData* CFileParserDialog::GetSelectedFilter() {
  CObjectDisplay* row = mFilters.GetSafeHwnd() != nullptr ? mFilters.GetSelection() : nullptr;
  return row != nullptr ? dynamic_cast<CFilterData*>(row->GetObject()) : nullptr;
}

void CFileParserDialog::SelectFilter(CFilterData* filter) {
  // The row is found by the filter's index in the shown extension, so the filter must belong to
  // that extension.
  if (mShown != nullptr && filter != nullptr) UFilterListEditing::SelectRow(mFilters, mShown->GetFilterIndex(filter));
}

void CFileParserDialog::Move(int step) {
  CFilterData* filter = GetSelectedFilter();
  // A moved filter has a new index, so it is selected again there; the next click then moves the
  // same one.
  if (mShown != nullptr && UFilterListEditing::Move(mShown->GetFilters(), filter, step)) SelectFilter(filter);
}

void CFileParserDialog::OnButtonMoveup() { Move(-1); }

void CFileParserDialog::OnButtonMovedown() { Move(1); }

void CFileParserDialog::OnButtonRemove() {
  CFilterData* filter = GetSelectedFilter();
  if (mShown == nullptr || filter == nullptr) return;
  // Taken out of the extension first, then deleted, so that the list never refers to a freed
  // filter.
  mShown->RemoveFilter(filter);
  delete filter;
}

bool CFileParserDialog::RunChainDialog(CFileExtensionChain& chain) {
  CFileExtensionChainDialog dialog(this);
  if (dialog.DoModal() != IDOK) return false;
  // Copied only after OK, while the dialog that owns the chain still exists; after Cancel the
  // caller's chain stays as it was.
  chain = dialog.GetChain();
  return true;
}

void CFileParserDialog::OnButtonAdd() {
  CSplitterInfo* info = CSplitterInfo::sSplitterInfo;
  // Checked before the dialog is run, so that the user does not fill in a chain that could not be
  // stored.
  if (info == nullptr) return;
  CFileExtensionChain chain;
  if (!RunChainDialog(chain)) return;
  // The chain is handed over as separate values, so the local object may end with this method.
  info->AddExtension(chain.GetExtension(), chain.GetFileSourceName(), chain.GetFileSourceId(), chain.GetSplitter1Name(),
                     chain.GetSplitter1Id(), chain.GetSplitter2Name(), chain.GetSplitter2Id());
  info->SaveXml();
}

// The chain dialog.

CFileExtensionChainDialog::CFileExtensionChainDialog(CWnd* parent)
    : CDialog(kFileExtensionChainDialogTemplate, parent) {
  mChain.AddListener(this);
  // Each field reports its committed text to the dialog, and the chain reports its changed values;
  // the destructor ends both while the members still exist.
  for (CEntryField& field : mFields) field.AddListener(this);
}

CFileExtensionChainDialog::~CFileExtensionChainDialog() {
  for (CEntryField& field : mFields) field.RemoveListener(this);
  mChain.RemoveListener(this);
}

void CFileExtensionChainDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Binds field i to the i-th id of the table, which gives mFields its meaning by index.
  for (int i = 0; i < 7; ++i) DDX_Control(dx, kChainFieldIds[i], mFields[i]);
}

BOOL CFileExtensionChainDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

void CFileExtensionChainDialog::Show(int index) {
  // The chain may report a change when the fields have no window, and an index outside 0 to 6 has
  // no field; both are ignored.
  if (index < 0 || index >= 7 || mFields[index].GetSafeHwnd() == nullptr) return;
  CString text;
  switch (index) {
    case 0:
      text = mChain.GetExtension();
      break;
    case 1:
      text = mChain.GetFileSourceName();
      break;
    case 2:
      text = UGuidUtils::GuidToString(mChain.GetFileSourceId());
      break;
    case 3:
      text = mChain.GetSplitter1Name();
      break;
    case 4:
      text = UGuidUtils::GuidToString(mChain.GetSplitter1Id());
      break;
    case 5:
      text = mChain.GetSplitter2Name();
      break;
    default:
      text = UGuidUtils::GuidToString(mChain.GetSplitter2Id());
      break;
  }
  mFields[index].SetWindowText(text);
}

void CFileExtensionChainDialog::Enter(int index) {
  CString text;
  mFields[index].GetWindowText(text);
  // Stays false unless a setter of the chain accepts the value, so a refused id ends in the same
  // redisplay as a refused name.
  bool set = false;
  if (IsIdField(index)) {
    GUID id = UGuidUtils::GuidFromString(text);
    // Blank, or a filter the system knows; any other id is not taken.
    bool known = id == GUID_NULL || UFilterListEditing::IsKnownFilterId(id);
    // The flag is kept for each field and rewritten at every commit, so typing a known id or a
    // blank in that field clears its earlier refusal.
    mUnknownId[index] = !known;
    if (known) {
      if (index == 2) set = mChain.SetFileSourceId(id);
      if (index == 4) set = mChain.SetSplitter1Id(id);
      if (index == 6) set = mChain.SetSplitter2Id(id);
    }
  } else {
    if (index == 0) set = mChain.SetExtension(text);
    if (index == 1) set = mChain.SetFileSourceName(text);
    if (index == 3) set = mChain.SetSplitter1Name(text);
    if (index == 5) set = mChain.SetSplitter2Name(text);
  }
  // Puts the chain's value back in the field in place of text that was not taken. After a
  // successful set, the chain's change message updates the field through Respond.
  if (!set) Show(index);
}

bool CFileExtensionChainDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kEntryCommittedMessage) {
    for (int i = 0; i < 7; ++i) {
      // The loop finds which field sent the message; its position is the index that Enter needs.
      if (UControllerControls::IsSender(p, &mFields[i])) {
        Enter(i);
        return true;
      }
    }
  }
  return CListener::ListenToMessage(message, p, q);
}

bool CFileExtensionChainDialog::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // One code for each field in field order, so the position of a matching code is the index of the
  // field to show again.
  static const LONG kCodes[7] = {CFileExtensionChain::kExtensionChanged,    CFileExtensionChain::kFileSourceNameChanged,
                                 CFileExtensionChain::kFileSourceIdChanged, CFileExtensionChain::kSplitter1NameChanged,
                                 CFileExtensionChain::kSplitter1IdChanged,  CFileExtensionChain::kSplitter2NameChanged,
                                 CFileExtensionChain::kSplitter2IdChanged};
  for (int i = 0; i < 7; ++i) {
    if (code == kCodes[i]) {
      Show(i);
      return true;
    }
  }
  return CListener::Respond(code, sender, value1, value2);
}

void CFileExtensionChainDialog::OnOK() {
  // A refused id is named first (its field shows the chain's id again).
  const char* message = nullptr;
  // Each refused field gives the same message, so the loop need not stop at the first. With a
  // refused id in field 4, for instance, the text is set and the chain's own check is skipped.
  for (bool unknown : mUnknownId)
    if (unknown) message = kUnknownIdText;
  // Validate gives null when it has no complaint; only then does the base call close the dialog
  // with OK.
  if (message == nullptr) message = mChain.Validate(false);
  if (message != nullptr) {
    MessageBox(message, nullptr, MB_OK);
    return;
  }
  CDialog::OnOK();
}
