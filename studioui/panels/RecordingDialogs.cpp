/*
 * Puts the recorder pages into settings dialogs for one or two webcams, lists the recordings found
 * under a folder, and gives the preview window its idle display. The settings dialogs point their
 * pages at one recorder object that they hold, and detach them again on destruction. The playback
 * dialog is filled before it is shown: the folder tree is read, filtered by extension and format,
 * and the result handed to the list once its window exists. Selection messages and double clicks
 * from that list then drive the Play button and the opening of a file.
 */
#include "studioui/panels/RecordingDialogs.h"

#include <strings.h>

#include <string>

#include "platform/mfc/Dialogs.h"
#include "studioui/runtime/RecordingAdministrators.h"
#include "uikit/app/ShellUtils.h"
#include "uikit/transfer/Path.h"

namespace {

// The Play button starts disabled, since nothing is selected at first. "Close" is the default
// button and uses IDCANCEL, so both Enter and Esc close the dialog.
bool RegisterTemplate() {
  using namespace dlg;
  DialogTemplate t;
  t.id = kPlayRecordingsTemplate;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  t.cx = 320;
  t.cy = 217;
  t.caption = "Play Recordings";
  t.items = {
      LText("", kRecordingPromptId, 7, 7, 306, 16),
      Control("", kRecordingListId, "SysListView32",
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 26, 306, 162),
      PushButton("Play with Windows Media Player", kRecordingPlayId, 7, 196, 130, 14, WS_DISABLED | WS_TABSTOP),
      DefPushButton("Close", IDCANCEL, 263, 196, 50, 14, WS_TABSTOP)};
  RegisterDialogTemplate(std::move(t));
  return true;
}

// Registers the template during static initialisation, before the dialog's constructor asks for it
// by id in normal use.
[[maybe_unused]] const bool kRegistered = RegisterTemplate();

constexpr const char* kSettingsTitle = "WebCam Settings";

}  // namespace

// One camera.

CCamSettingDialog::CCamSettingDialog(CWnd* parent)
    : CStackExportDialog(parent), mRecorderPanel(1), mAudioPanel(true, 0) {}

// Runs whether or not SetupPanels ever did, so the pages may have had no object at this point.
CCamSettingDialog::~CCamSettingDialog() {
  // The pages let go of the copy before it goes.
  mRecorderPanel.SetObject(nullptr);
  mAudioPanel.SetObject(nullptr);
  mRecorderPanel.SetPanels(nullptr);
}

// The pages join the stack first and get their objects afterwards. Both work on parts of the same
// recorder, so changes to picture and sound end up in one object. The audio page was built with
// its DV flag set.
void CCamSettingDialog::SetupPanels() {
  SetWindowText(kSettingsTitle);
  CPanelStack& stack = GetStack();
  stack.AddPanel(&mRecorderPage, &mRecorderPanel, "WebCam");
  stack.AddPanel(&mAudioPage, &mAudioPanel, "Audio (Recording Only)");
  mRecorderPanel.SetObject(&mRecorder);
  mAudioPanel.SetObject(&mRecorder.GetAudioSource());
  mRecorderPanel.SetPanels(&mAudioPanel);
}

// Two cameras.

CDuocamSettingDialog::CDuocamSettingDialog(CWnd* parent)
    : CStackExportDialog(parent), mCamerasPanel(1), m3dPanel(1), mAudioPanel(true, 0) {
  // Makes this dialog a listener of its camera page, which is how the More messages arrive in
  // ListenToMessage.
  mCamerasPanel.AddListener(this);
}

// Detaches the three pages from the recorder and then unlinks them from each other, the
// counterpart of SetupPanels.
CDuocamSettingDialog::~CDuocamSettingDialog() {
  mCamerasPanel.SetObject(nullptr);
  m3dPanel.SetObject(nullptr);
  mAudioPanel.SetObject(nullptr);
  mCamerasPanel.SetPanels(nullptr, nullptr);
}

void CDuocamSettingDialog::SetupPanels() {
  SetWindowText(kSettingsTitle);
  CPanelStack& stack = GetStack();
  stack.AddPanel(&mCamerasPage, &mCamerasPanel, "WebCams");
  stack.AddPanel(&m3dPage, &m3dPanel, "3D");
  stack.AddPanel(&mAudioPage, &mAudioPanel, "Audio (Recording Only)");
  mCamerasPanel.SetObject(&mRecorder);
  m3dPanel.SetObject(&mRecorder.Get3dInfo());
  mAudioPanel.SetObject(&mRecorder.GetAudioSource());
  // Audio first, then 3D; both parameters have the same pointer type.
  mCamerasPanel.SetPanels(&mAudioPanel, &m3dPanel);
}

bool CDuocamSettingDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  // The message is sent on under the dialog's own name with null in place of the page, so the
  // dialog's listeners must not expect a page in p.
  if (message == kCameraMoreMessage) {
    Broadcast(kCameraMoreMessage, nullptr, nullptr);
    return true;
  }
  if (message == kCamera2MoreMessage) return true;
  return CListener::ListenToMessage(message, p, q);
}

// Recordings of a folder.

CPlayRecordingsDialog::CPlayRecordingsDialog(CWnd* parent) : CDialog(kPlayRecordingsTemplate, parent) {}

// The list shows mRecordingDir without owning it, so it lets go first. A list without a window is
// left alone, for instance if the dialog was never shown.
CPlayRecordingsDialog::~CPlayRecordingsDialog() {
  if (mList.GetSafeHwnd()) mList.SetObject(nullptr);
}

// Everything is set before DoModal because OnInitDialog reads the prompt, the header and the found
// files. The dialog lives on the stack and the call returns once the user closes it.
void CPlayRecordingsDialog::Play(const char* folder, const char* extension, const char* prompt,
                                 const char* nameHeader) {
  CPlayRecordingsDialog dialog(nullptr);
  dialog.SetPromptText(prompt);
  dialog.SetNameHeader(nameHeader);
  dialog.Parse(folder, extension);
  dialog.DoModal();
}

void CPlayRecordingsDialog::Parse(const char* folder, const char* extension) {
  std::string path = folder ? folder : "";
  // A null or empty folder leaves the list empty and the dialog still opens.
  if (path.empty()) return;
  // A folder written the platform's other way ends in a backslash.
  if (path.back() == '\\') path.back() = '/';
  // Ensures one closing slash: "/rec" becomes "/rec/", and "D:\rec\" has already become "D:\rec/"
  // and stays so.
  if (path.back() != '/') path += '/';
  CDirectoryPath directory;
  directory.SetFilePath(path.c_str());
  // Every sub-folder is searched, whatever its name; the extension chooses
  // the files at every level.
  directory.Populate(nullptr, kFolderDepth);
  // Has to be set before ParsePath, which filters through HasExtension.
  mExtension = extension ? extension : "";
  ParsePath(directory);
}

// Compares the end of the path without regard to case. With "avi" the ending is ".avi", so
// "clip.AVI" matches and "clipavi" does not. The extension must come without its dot, and an empty
// one accepts every file. The length test comes first, since a shorter name would make the
// subtraction wrap around.
bool CPlayRecordingsDialog::HasExtension(const char* path) const {
  if (mExtension.IsEmpty()) return true;
  const std::string name = path ? path : "";
  const std::string ending = std::string(".") + mExtension.c_str();
  return name.size() > ending.size() && strcasecmp(name.c_str() + name.size() - ending.size(), ending.c_str()) == 0;
}

// Walks the tree already read by Populate, depth first. The cast relies on IsDir being true just
// for CDirectoryPath entries. Folders skip the extension test, so a folder name never hides its
// files.
void CPlayRecordingsDialog::ParsePath(CDirectoryPath& path) {
  for (int i = 0; i < path.GetPathCount(); ++i) {
    CPath* entry = path.GetPath(i);
    if (entry->IsDir()) {
      ParsePath(*static_cast<CDirectoryPath*>(entry));
      continue;
    }
    if (!HasExtension(entry->GetFilePath())) continue;
    // Each new object either passes to mRecordingDir or is deleted when its format is not
    // recognised.
    auto* file = new CRecordingFile;
    file->Parse(entry->GetFilePath());
    if (file->ValidFormat())
      mRecordingDir.AddFile(file);
    else
      delete file;
  }
}

void CPlayRecordingsDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kRecordingPlayId, mPlay);
  DDX_Control(dx, kRecordingListId, mList);
  DDX_Control(dx, kRecordingPromptId, mPrompt);
}

BOOL CPlayRecordingsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mList.EnableToolTips(TRUE);
  mList.SetNameHeader(mNameHeader);
  mList.SetupImageList();
  // Adds full-row selection to the styles already set instead of replacing them.
  mList.SetExtendedStyle(mList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  mList.SetObject(&mRecordingDir);
  mList.AddListener(this);
  // Capturing this works because the list is a member and cannot outlive the dialog. The button is
  // refreshed before the file is opened, so both reflect the same selection.
  mList.onDoubleClick = [this] {
    ReflectSelection();
    OpenSelected();
  };
  mPrompt.SetWindowText(mPromptText);
  return TRUE;
}

// Both windows are checked because a message may come before the controls are bound.
void CPlayRecordingsDialog::ReflectSelection() {
  if (mPlay.GetSafeHwnd()) mPlay.EnableWindow(mList.GetSafeHwnd() && mList.GetSelectedFile() != nullptr);
}

// A double click on empty space leaves no file selected, and then nothing is opened.
void CPlayRecordingsDialog::OpenSelected() {
  CRecordingFile* file = mList.GetSafeHwnd() ? mList.GetSelectedFile() : nullptr;
  // The path goes to the desktop's opener as one argument.
  if (file) UShellUtils::Open(file->GetFile().GetFilePath());
}

bool CPlayRecordingsDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kDisplaySelectionMessage) {
    ReflectSelection();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

// The callback is set only in OnInitDialog, so it is tested before the call.
void CPlayRecordingList::OnDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  if (onDoubleClick) onDoubleClick();
}

// List notifications go to the parent window; the reflected form lets the list handle its own
// double click.
BEGIN_MESSAGE_MAP(CPlayRecordingList, CRecordingFileList)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPlayRecordingsDialog, CDialog)
ON_BN_CLICKED(kRecordingPlayId, OnPlay)
END_MESSAGE_MAP()

// Preview window.

bool CPreviewRecordingWindow::IsRecording() const {
  // The cast gives null for a missing administrator or one of another type, and both count as not
  // recording.
  auto* preview = dynamic_cast<CPreviewRecordingAdministrator2*>(mAdministrator);
  return preview && preview->IsRecording();
}

// A refresh while idle stops the window's updating instead of repeating it.
void CPreviewRecordingWindow::Refresh() {
  if (IsRecording())
    CRecordingWindow2::Refresh();
  else
    CRecordingWindow2::Stop();
}

CString CPreviewRecordingWindow::CalculateStatus() {
  return IsRecording() ? CRecordingWindow2::CalculateStatus() : CString("Ready");
}

// Shows zero while idle, so the time of an earlier recording does not remain on display.
CString CPreviewRecordingWindow::CalculateTimecode() {
  return IsRecording() ? CRecordingWindow2::CalculateTimecode() : CString("00:00:00");
}
