/*
 * Builds the layouts of the output file, recording file and output folder pages and ties their
 * controls to save controllers. The templates are registered during static initialization, and a
 * panel later loads one by id. DoDataExchange then binds the control members to the template's
 * windows, and SetupController fills the replace list and hands the controls to the controller, so
 * the binding has to come first. After that the message maps pass clicks and selections on to the
 * controller, which does the work.
 */
#include "studioui/panels/SavePanels.h"

#include "platform/mfc/Dialogs.h"

namespace {

// An editable drop-down that keeps the order of its items.
constexpr DWORD kReplaceListStyle = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
// Multiline without horizontal scrolling makes a long path wrap inside the 22-unit-high field
// instead of running out of sight.
constexpr DWORD kPathStyle = ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP;

// The file and recording templates share these items. The right-hand column ends at the panel's
// width of 285: the path at 54 + 231 and "Browse..." at 235 + 50. The list's height of 60 includes
// its dropped part, which is why 43 + 60 may exceed the panel's height of 58.
std::vector<DialogItemTemplate> FileItems() {
  using namespace dlg;
  return {LText("Save to:", kSaveToLabelId, 0, 2, 50, 8),
          EditText(kSavePathId, 54, 0, 231, 22, kPathStyle),
          PushButton("Explore", kSaveExploreId, 127, 25, 50, 14),
          PushButton("Play", kSavePlayId, 181, 25, 50, 14),
          PushButton("Browse...", kSaveBrowseId, 235, 25, 50, 14),
          LText("If file exists:", kSaveExistsLabelId, 0, 45, 50, 8),
          ComboBox(kSaveReplaceListId, 54, 43, 160, 60, kReplaceListStyle)};
}

bool RegisterTemplates() {
  using namespace dlg;
  RegisterPanelTemplate(kSaveFilePanelTemplate, 285, 58, FileItems());
  // The recording page is the file page with one more row: the box at 60 with height 10 ends at
  // 70, so the panel grows from 58 to 72.
  std::vector<DialogItemTemplate> recording = FileItems();
  recording.push_back(
      AutoCheckBox("Automatically add date and time to the file name.", kSaveAutoNameId, 0, 60, 285, 10, WS_TABSTOP));
  RegisterPanelTemplate(kSaveFileRecordingPanelTemplate, 285, 72, recording);

  RegisterPanelTemplate(
      kSaveDirPanelTemplate, 285, 84,
      {AutoRadioButton("Save to the same directory as the input file", kSaveSameDirId, 0, 0, 285, 10, WS_TABSTOP),
       AutoRadioButton("Specify:", kSaveSpecifyId, 0, 14, 50, 10, WS_TABSTOP),
       EditText(kSavePathId, 54, 13, 231, 22, kPathStyle), PushButton("Explore", kSaveExploreId, 181, 38, 50, 14),
       PushButton("Browse...", kSaveBrowseId, 235, 38, 50, 14), LText("", kSaveHelpId, 0, 56, 285, 8),
       LText("If file exists:", kSaveExistsLabelId, 0, 70, 50, 8),
       ComboBox(kSaveReplaceListId, 54, 68, 160, 60, kReplaceListStyle)});

  // The sync program's folder for its temporary files: no radios and no
  // file-replace choice (both kept, hidden).
  RegisterPanelTemplate(
      kSaveDirLyrafoldTemplate, 446, 26,
      {HiddenItem(
           AutoRadioButton("Save to the same directory as the input file", kSaveSameDirId, 0, 0, 200, 10, WS_TABSTOP)),
       HiddenItem(AutoRadioButton("Specify:", kSaveSpecifyId, 0, 0, 50, 10, WS_TABSTOP)),
       LText("Temp files:", -1, 0, 2, 60, 8),
       EditText(kSavePathId, 64, 0, 270, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
       PushButton("Explore", kSaveExploreId, 338, 0, 50, 14), PushButton("Browse...", kSaveBrowseId, 392, 0, 50, 14),
       LText("", kSaveHelpId, 0, 16, 446, 8), HiddenItem(LText("", kSaveExistsLabelId, 0, 0, 1, 1)),
       HiddenItem(ComboBox(kSaveReplaceListId, 0, 0, 1, 60, kReplaceListStyle))});
  return true;
}

// Initializing this constant is what runs the registration, before main and without any call from
// elsewhere. The value itself is not read.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

// Does nothing before the list has a window or once it has items, so a repeated SetupController
// does not add the choices twice. The indexes are 0 for overwrite, 1 for rename and 2 for prompt,
// as the list style does not sort.
void FillReplaceList(CComboBox& list) {
  if (!list.GetSafeHwnd() || list.GetCount() > 0) return;
  list.AddString("Overwrite existing file");
  list.AddString("Rename the output file automatically");
  list.AddString("Prompt whether to replace");
}

}  // namespace

// File.

CSaveFile2Panel::CSaveFile2Panel(bool audio, ULONG applicationId, CWnd* parent)
    : CSaveFile2Panel(kSaveFilePanelTemplate, audio, applicationId, parent) {}

CSaveFile2Panel::CSaveFile2Panel(UINT baseTemplate, bool audio, ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(baseTemplate, applicationId, parent), mController(audio) {
  // The base constructor runs before mController exists, so the controller is registered here,
  // once it has been built.
  SetController(&mController);
}

// The body runs while the controller and controls are still whole, so the panel base lets go of
// the controller before it is destroyed. The members then go in reverse order, the controls ahead
// of mController, and the panel base last.
CSaveFile2Panel::~CSaveFile2Panel() {
  SetController(nullptr);
  SetController2(nullptr);
}

// The arguments go by position, and a null marks a control this page lacks. The fifth place
// belongs to the automatic naming box, which only the recording page fills.
void CSaveFile2Panel::SetupController() {
  FillReplaceList(mFileReplace);
  mController.SetControls(&mPath, &mExplore, &mBrowse, &mPlay, nullptr, &mFileReplace, nullptr, nullptr, nullptr);
}

void CSaveFile2Panel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kSavePathId, mPath);
  DDX_Control(dx, kSaveExploreId, mExplore);
  DDX_Control(dx, kSavePlayId, mPlay);
  DDX_Control(dx, kSaveBrowseId, mBrowse);
  DDX_Control(dx, kSaveReplaceListId, mFileReplace);
}

// The base call comes first because the standard dialog initialization runs the data exchange,
// which gives the buttons their windows before the tooltips are set.
BOOL CSaveFile2Panel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  mBrowse.SetTooltipText("Browse for the file location");
  mExplore.SetTooltipText("Open the parent directory in Windows");
  mPlay.SetTooltipText("Play the file in Windows");
  return TRUE;
}

BEGIN_MESSAGE_MAP(CSaveFile2Panel, CResourceObjectPanel)
ON_BN_CLICKED(kSavePlayId, OnPlay)
ON_BN_CLICKED(kSaveExploreId, OnExplore)
ON_BN_CLICKED(kSaveBrowseId, OnBrowse)
ON_CBN_SELCHANGE(kSaveReplaceListId, OnSelchangeReplace)
END_MESSAGE_MAP()

// Recording file.

CSaveFileRecordingPanel::CSaveFileRecordingPanel(bool audio, ULONG applicationId, CWnd* parent)
    : CSaveFile2Panel(kSaveFileRecordingPanelTemplate, audio, applicationId, parent) {}

// Replaces the base version instead of calling it, since that one would pass null for the
// automatic naming box.
void CSaveFileRecordingPanel::SetupController() {
  FillReplaceList(mFileReplace);
  mController.SetControls(&mPath, &mExplore, &mBrowse, &mPlay, &mAutoName, &mFileReplace, nullptr, nullptr, nullptr);
}

void CSaveFileRecordingPanel::DoDataExchange(CDataExchange* dx) {
  CSaveFile2Panel::DoDataExchange(dx);
  DDX_Control(dx, kSaveAutoNameId, mAutoName);
}

// Only the extra box is routed here; clicks on the other controls fall through to the map of
// CSaveFile2Panel.
BEGIN_MESSAGE_MAP(CSaveFileRecordingPanel, CSaveFile2Panel)
ON_BN_CLICKED(kSaveAutoNameId, OnAutoName)
END_MESSAGE_MAP()

// Folder.

CSaveDir2Panel::CSaveDir2Panel(bool flag, ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kSaveDirPanelTemplate, applicationId, parent), mController(flag) {
  SetController(&mController);
}

CSaveDir2Panel::~CSaveDir2Panel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CSaveDir2Panel::SetupController() {
  FillReplaceList(mFileReplace);
  // The fourth and fifth places are null because a folder has nothing to play and no automatic
  // file name.
  mController.SetControls(&mPath, &mExplore, &mBrowse, nullptr, nullptr, &mFileReplace, nullptr, nullptr, nullptr);
  // "Specify" goes first and "same directory" second, the reverse of their order on the page and
  // in the data exchange.
  mController.SetMoreControls(&mSpecify, &mSameDir);
}

// Each id bound here has to exist in whichever template was loaded. The temporary-files layout,
// 7154, therefore keeps the radios and the replace list as hidden items, and the same bindings
// serve both layouts.
void CSaveDir2Panel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kSaveSameDirId, mSameDir);
  DDX_Control(dx, kSaveSpecifyId, mSpecify);
  DDX_Control(dx, kSavePathId, mPath);
  DDX_Control(dx, kSaveExploreId, mExplore);
  DDX_Control(dx, kSaveBrowseId, mBrowse);
  DDX_Control(dx, kSaveReplaceListId, mFileReplace);
}

BOOL CSaveDir2Panel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  mBrowse.SetTooltipText("Browse for the directory location");
  mExplore.SetTooltipText("Open the directory in Windows");
  mSameDir.SetTooltipText("Save the converted file in the same directory as the original");
  mSpecify.SetTooltipText("Specify the output directory");
  return TRUE;
}

BEGIN_MESSAGE_MAP(CSaveDir2Panel, CResourceObjectPanel)
ON_BN_CLICKED(kSaveExploreId, OnExplore)
ON_BN_CLICKED(kSaveBrowseId, OnBrowse)
ON_CBN_SELCHANGE(kSaveReplaceListId, OnSelchangeReplace)
ON_BN_CLICKED(kSaveSameDirId, OnSameDir)
ON_BN_CLICKED(kSaveSpecifyId, OnSpecify)
END_MESSAGE_MAP()
