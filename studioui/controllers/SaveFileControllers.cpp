/*
 * Ties the controls of an output file, or of an output folder, to the stored path and naming
 * choices. A path typed or picked in a prompter ends up in the path field, and EnterFilePath hands
 * it from there to the object; a refused value is replaced by the stored one. The object's change
 * codes reach Respond, which brings the controls up to date. The folder controller reuses this
 * path handling and adds the choice between the same directory and a specified one.
 */
#include "studioui/controllers/SaveFileControllers.h"

#include "corekit/persist/StringBuffer.h"
#include "datakit/PersistPath.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/OutputType2.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/app/ShellUtils.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/dialogs/FilePrompter.h"
#include "winkit/Registry.h"

namespace {

// The list's order of the stored choices.
constexpr EFileReplace kReplaceOrder[] = {kFileReplaceOverwrite, kFileReplaceRename, kFileReplaceAsk};

// The pointer is tested first, then the window handle: a control may be missing from a panel, or
// its window may not exist yet.
bool Live(CWnd* window) { return window && window->GetSafeHwnd(); }

void Enable(CWnd* window, bool enable) {
  if (Live(window)) window->EnableWindow(enable);
}

}  // namespace

int CSaveFile2Controller::GetFileReplaceIndex(EFileReplace replace) {
  // Finds the combo position of a stored choice, or -1 for a value not in the list. The 3 here and
  // in GetFileReplace is the length of kReplaceOrder and has to change with it.
  for (int i = 0; i < 3; ++i)
    if (kReplaceOrder[i] == replace) return i;
  return -1;
}

// Returns an int so that -1 can mean no choice. A combo without a selection reports -1, which
// comes out as -1 here too.
int CSaveFile2Controller::GetFileReplace(int index) { return index >= 0 && index < 3 ? kReplaceOrder[index] : -1; }

CSaveFile2Controller::CSaveFile2Controller(bool audio) : mAudio(audio) { SetAcceptedType(CSaveFile2::kType); }

CSaveFile2Controller::~CSaveFile2Controller() {
  // Without this the path field could go on sending messages to a destroyed controller. If the
  // field died first, ListenToMessage has already cleared mPath.
  if (mPath) mPath->RemoveListener(this);
  mPath = nullptr;
}

CSaveFile2* CSaveFile2Controller::GetSaveFile() const { return static_cast<CSaveFile2*>(GetObject()); }

void CSaveFile2Controller::SetControls(CEntryField* path, CButton* explore, CButton* browse, CButton* play,
                                       CButton* autoRename, CComboBox* fileReplace, CButton* overwrite, CButton* rename,
                                       CButton* ask) {
  // The old field is released before the new one is stored. Passing the same field again therefore
  // leaves one registration, and a null path just ends the listening.
  if (mPath) mPath->RemoveListener(this);
  mPath = path;
  if (mPath) mPath->AddListener(this);
  mExplore = explore;
  mBrowse = browse;
  mPlay = play;
  mAutoRename = autoRename;
  mFileReplace = fileReplace;
  mOverwrite = overwrite;
  mRename = rename;
  mAsk = ask;
}

void CSaveFile2Controller::ReflectFilePath() {
  CSaveFile2* file = GetSaveFile();
  if (!file) return;
  // A field that already shows the stored path is left alone, so accepting typed text does not
  // write it into the field again.
  if (UControllerControls::GetText(mPath) != file->GetFilePath())
    UControllerControls::SetText(mPath, file->GetFilePath());
  // Exploring and playing need a path, so both buttons are disabled while it is empty. Whether the
  // file exists is not tested.
  Enable(mExplore, !file->GetFilePath().IsEmpty());
  Enable(mPlay, !file->GetFilePath().IsEmpty());
}

void CSaveFile2Controller::EnterFilePath() {
  CSaveFile2* file = GetSaveFile();
  if (!file || !Live(mPath)) return;
  if (!file->SetFilePath(UControllerControls::GetText(mPath))) ReflectFilePath();
  // An accepted path reflects itself through 'psf3'.
}

void CSaveFile2Controller::ReflectAutoRename() {
  if (GetSaveFile()) UControllerControls::SetCheck(mAutoRename, GetSaveFile()->GetAutoNaming());
}

void CSaveFile2Controller::EnterAutoRename() {
  bool checked = false;
  if (!GetSaveFile() || !UControllerControls::GetCheck(mAutoRename, checked)) return;
  if (!GetSaveFile()->SetAutoNaming(checked)) ReflectAutoRename();
}

void CSaveFile2Controller::ReflectFileReplace() {
  CSaveFile2* file = GetSaveFile();
  if (!file) return;
  const int index = GetFileReplaceIndex(file->GetFileReplace());
  // A stored value outside the three choices leaves the buttons and the combo as they are.
  if (index < 0) return;
  // The choice can be shown by three buttons, by a combo or by both. The buttons are set only when
  // all three are there, so that a partial set never shows a misleading state.
  if (mOverwrite && mRename && mAsk) {
    UControllerControls::SetCheck(mOverwrite, file->GetFileReplace() == kFileReplaceOverwrite);
    UControllerControls::SetCheck(mRename, file->GetFileReplace() == kFileReplaceRename);
    UControllerControls::SetCheck(mAsk, file->GetFileReplace() == kFileReplaceAsk);
  }
  if (Live(mFileReplace)) mFileReplace->SetCurSel(index);
}

void CSaveFile2Controller::EnterFileReplace() {
  if (!GetSaveFile() || !Live(mFileReplace)) return;
  const int replace = GetFileReplace(mFileReplace->GetCurSel());
  // With nothing selected the stored choice stays, and -1 is never cast to the enum.
  if (replace < 0) return;
  StoreFileReplace(static_cast<EFileReplace>(replace));
}

void CSaveFile2Controller::StoreFileReplace(EFileReplace replace) {
  // Takes the choice itself and not a control, so it works without the combo. A refusal resets
  // whichever controls show the choice.
  if (GetSaveFile() && !GetSaveFile()->SetFileReplace(replace)) ReflectFileReplace();
}

void CSaveFile2Controller::OpenFile() {
  if (GetSaveFile()) UShellUtils::Open(GetSaveFile()->GetFilePath());
}

void CSaveFile2Controller::OpenFolder() {
  if (GetSaveFile()) UShellUtils::Open(GetSaveFile()->GetPathOnly());
}

void CSaveFile2Controller::FillPrompter(CFilePrompter& prompter) {
  // Until an output type is set, the prompter is filled for AVI without the VBR extension.
  const ESplitterType type = mOutput ? mOutput->GetSplitterType() : kSplitterAvi;
  CFormatTypes::FillFileSavePrompter(prompter, mAudio, type, mOutput ? mOutput->UseVbrExtension() : false);
}

void CSaveFile2Controller::PromptFilePath() {
  CSaveFile2* file = GetSaveFile();
  if (!file || !Live(mPath)) return;
  // Declared before the prompter, which holds its address: locals are destroyed in reverse order,
  // so the registry object outlives its user.
  CRegistry registry("Open", "File Type");
  CFilePrompter prompter(&registry);
  FillPrompter(prompter);
  prompter.SetDefault(file->GetFilePath());
  // Cancelling, or a result without a file, leaves both the field and the stored path unchanged.
  if (!prompter.PromptSaveAs() || prompter.GetSelectedCount() < 1) return;
  CString extension;
  // The picked path goes through the field because EnterFilePath reads it from there. A picked
  // path thus meets the same acceptance and the same fallback as a typed one.
  UControllerControls::SetText(mPath, prompter.GetFile(0, extension));
  EnterFilePath();
}

bool CSaveFile2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // The sender is a bare address, so mPath is converted to its broadcaster base before the
  // comparison; the two addresses can differ when that base is not the first.
  if (message == kBroadcasterDyingMessage && p && mPath && p == static_cast<CBroadcaster*>(mPath)) mPath = nullptr;
  if (message == kEntryCommittedMessage && UControllerControls::IsSender(p, mPath)) {
    EnterFilePath();
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CSaveFile2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CPersistFile2::kFilePathChanged:
      ReflectFilePath();
      return true;
    case CSaveFile2::kAutoNamingChanged:
      ReflectAutoRename();
      return true;
    case CSaveFile2::kFileReplaceChanged:
      ReflectFileReplace();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CSaveFile2Controller::Refresh() {
  CObjectController2::Refresh();
  ReflectFilePath();
  ReflectAutoRename();
  ReflectFileReplace();
}

char* CSaveFile2Controller::GetText() {
  return UStringBuffer::Text(GetSaveFile() ? GetSaveFile()->GetFileNameOnly().c_str() : "");
}

// Folders.

CSaveDir2Controller::CSaveDir2Controller(bool flag) : CSaveFile2Controller(false), mFlag(flag) {
  // Runs after the base constructor has named CSaveFile2::kType. GetSaveDir casts the object
  // without a check, so the accepted type is what makes that cast valid.
  SetAcceptedType(CSaveDir2::kType);
}

CSaveDir2* CSaveDir2Controller::GetSaveDir() const { return static_cast<CSaveDir2*>(GetObject()); }

void CSaveDir2Controller::ReflectSameDir() {
  CSaveDir2* dir = GetSaveDir();
  // Both buttons are needed; with only one of them, the path controls also keep their visibility.
  if (!dir || !mSpecify || !mSameDir) return;
  const bool same = dir->GetSameDirectory();
  UControllerControls::SetCheck(mSameDir, same);
  UControllerControls::SetCheck(mSpecify, !same);
  // The path, its folder button and its browse button matter only for a specified folder, so they
  // are hidden while the same directory is used.
  UControllerControls::Show(mPath, !same);
  UControllerControls::Show(mExplore, !same);
  UControllerControls::Show(mBrowse, !same);
}

void CSaveDir2Controller::EnterSameDir(bool sameDir) {
  if (GetSaveDir() && !GetSaveDir()->SetSameDirectory(sameDir)) ReflectSameDir();
}

void CSaveDir2Controller::PromptFilePath() {
  CSaveDir2* dir = GetSaveDir();
  if (!dir || !Live(mPath)) return;
  // Asks for a folder instead of a file, so neither FillPrompter nor a file count is needed. The
  // result takes the same way through the field and EnterFilePath.
  CDirectoryPrompter prompter;
  prompter.SetDefaultPath(dir->GetFilePath());
  if (!prompter.PromptSaveAs()) return;
  UControllerControls::SetText(mPath, prompter.GetPath());
  EnterFilePath();
}

bool CSaveDir2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CSaveDir2::kSameDirectoryChanged) {
    ReflectSameDir();
    return true;
  }
  // Path, naming and replace changes are still handled by the file controller.
  return CSaveFile2Controller::Respond(code, sender, value1, value2);
}

void CSaveDir2Controller::Refresh() {
  ReflectSameDir();
  CSaveFile2Controller::Refresh();
}

char* CSaveDir2Controller::GetText() {
  CSaveDir2* dir = GetSaveDir();
  if (!dir) return UStringBuffer::Text("");
  // A specified folder is given with its full path, unlike the base class, which gives just the
  // file's name.
  return UStringBuffer::Text(dir->GetSameDirectory() ? kSameDirText : dir->GetFilePath().c_str());
}
