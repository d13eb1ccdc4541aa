/*
 * Builds the dialog templates and the page classes with which a device platform and a conversion
 * rule are edited. RegisterTemplates runs once at static initialization and stores each layout
 * under the template id that the matching panel constructor passes to its base. In a panel,
 * DoDataExchange ties member controls to the windows made from that layout, and SetupController
 * hands the same members to the controller, with null for what the page lacks.
 * CTargetPlatformDialog stacks three such pages over one working copy and writes that copy back
 * only after OK.
 */
#include "studioui/panels/TargetPanels.h"

#include "platform/mfc/Dialogs.h"

namespace {

// ES_AUTOHSCROLL lets a text run past the visible width of the field; without it typing stops at
// the right edge.
constexpr DWORD kLine = ES_AUTOHSCROLL | WS_TABSTOP;
// ES_WANTRETURN makes Enter start a new line in the field. Without it the key would press the
// dialog's default button.
constexpr DWORD kMultiLine = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP;

// Positions and sizes are in dialog units, not pixels. The result is always true and exists only
// so that a namespace constant can be initialized by the call.
bool RegisterTemplates() {
  using namespace dlg;
  // Captions carry the id -1 because no code looks them up. Every control that DoDataExchange
  // attaches needs its own id within the template.
  RegisterPanelTemplate(
      kTargetPlatformSyncTemplate, 285, 70,
      {LText("Name:", -1, 0, 2, 50, 8), EditText(kTargetNameId, 54, 0, 231, 13, kLine),
       AutoCheckBox("Can Sync", kTargetCanSyncId, 0, 17, 60, 10),
       AutoCheckBox("Active", kTargetActiveId, 64, 17, 60, 10),
       AutoCheckBox("Lyrafold", kTargetLyrafoldId, 128, 17, 60, 10),
       AutoCheckBox("Quarnel", kTargetQuarnelId, 192, 17, 60, 10), EditText(kTargetPlayListId, 54, 30, 231, 13, kLine),
       LText("Sync Text:", -1, 0, 48, 50, 8), EditText(kTargetNotesId, 54, 46, 231, 24, kMultiLine)});

  std::vector<DialogItemTemplate> dirs;
  const char* labels[] = {"Root:", "Video:", "Audio:", "Picture:", "Ring Tone:"};
  const int ids[] = {kTargetRootDirId, kTargetVideoDirId, kTargetAudioDirId, kTargetPictureDirId, kTargetRingtoneDirId};
  // Rows are 14 units apart and fields 13 high, so one unit stays free between them. The fifth row
  // starts at 4 * 14 = 56 and ends at 69, inside the panel height of 70. Labels sit 2 units lower
  // to line up with the text in the field. Both arrays are walked by the same index, so label and
  // id must keep the same place.
  for (int i = 0; i < 5; ++i) {
    const short y = static_cast<short>(i * 14);
    dirs.push_back(LText(labels[i], -1, 0, static_cast<short>(y + 2), 50, 8));
    dirs.push_back(EditText(ids[i], 54, y, 231, 13, kLine));
  }
  RegisterPanelTemplate(kTargetPlatformDirectoryTemplate, 285, 70, dirs);

  RegisterPanelTemplate(kTargetPlatformNotesTemplate, 285, 58,
                        {LText("Notes:", -1, 0, 2, 50, 8), EditText(kTargetNotesId, 54, 0, 231, 58, kMultiLine)});

  // The text starts empty and is filled at run time, so this label has a real id where plain
  // captions have -1.
  RegisterPanelTemplate(kTargetPlatformInfoTemplate, 446, 27, {LText("", kTargetInfoLabelId, 0, 0, 376, 27)});

  // For a drop-down list the height of 60 covers the opened list as well; the closed box takes its
  // height from the font. A small value here would leave no room to show the choices.
  RegisterPanelTemplate(kTargetConversionNameTemplate, 285, 75,
                        {LText("Platform:", -1, 0, 2, 50, 8), EditText(kTargetPlatformId, 54, 0, 100, 13, kLine),
                         LText("Media:", -1, 160, 2, 30, 8),
                         ComboBox(kTargetMediaId, 194, 0, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
                         LText("Name:", -1, 0, 17, 50, 8), EditText(kTargetNameId, 54, 15, 171, 13, kLine),
                         AutoCheckBox("Active", kTargetActiveId, 231, 16, 54, 10), LText("Notes:", -1, 0, 32, 50, 8),
                         EditText(kTargetNotesId, 54, 30, 231, 22, kMultiLine), LText("Directory:", -1, 0, 57, 50, 8),
                         EditText(kTargetDirectoryId, 54, 55, 231, 20, kMultiLine)});

  // Two columns: labels at 0 and 144, each with its field 54 units further right, at 54 and 198.
  // The last row starts at 47 and is 10 high, so it ends at 57 of 58.
  RegisterPanelTemplate(
      kTargetConversionVideoTemplate, 285, 58,
      {LText("Max Pixels:", -1, 0, 2, 50, 8), EditText(kTargetMaxPixelsId, 54, 0, 80, 13, kLine),
       LText("Min Pixels:", -1, 144, 2, 50, 8), EditText(kTargetMinPixelsId, 198, 0, 80, 13, kLine),
       LText("H. Alignment:", -1, 0, 17, 50, 8), EditText(kTargetHorizontalAlignmentId, 54, 15, 80, 13, kLine),
       LText("V. Alignment:", -1, 144, 17, 50, 8), EditText(kTargetVerticalAlignmentId, 198, 15, 80, 13, kLine),
       LText("Max Bitrate:", -1, 0, 32, 50, 8), EditText(kTargetMaxBitrateId, 54, 30, 80, 13, kLine),
       AutoCheckBox("Discrete Resolution", kTargetDiscreteVideoId, 0, 47, 90, 10),
       AutoCheckBox("Discrete Frame Rate", kTargetDiscreteFrameRateId, 94, 47, 90, 10),
       AutoCheckBox("Auto Rotation", kTargetAutoRotationId, 188, 47, 90, 10)});
  return true;
}

// Nothing reads this constant; its initializer is what registers the templates before main runs.
// The order against static objects of other source files is not fixed, so no panel window should
// be created from a static initializer elsewhere.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

// Platform sync settings.

CTargetPlatformSyncPanel::CTargetPlatformSyncPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kTargetPlatformSyncTemplate, applicationId, parent) {}

// The controls are told apart by position alone. The three platform pages share one list of
// thirteen places: seven for this page, the eighth for the notes, and the last five for the
// folders. A control added to the list shifts the arguments in all three pages.
void CTargetPlatformSyncPanel::SetupController() {
  mController.SetControls(&mName, &mCanSync, &mActive, &mLyrafold, &mQuarnel, &mPlayList, &mSyncText, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr);
}

// DDX_Control subclasses the dialog's window with the member object the first time it runs. The id
// must exist in the page's template, or the attachment fails.
void CTargetPlatformSyncPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kTargetNameId, mName);
  DDX_Control(dx, kTargetCanSyncId, mCanSync);
  DDX_Control(dx, kTargetActiveId, mActive);
  DDX_Control(dx, kTargetLyrafoldId, mLyrafold);
  DDX_Control(dx, kTargetQuarnelId, mQuarnel);
  DDX_Control(dx, kTargetPlayListId, mPlayList);
  // The sync text uses the notes id. This page and the notes page are separate windows, so the
  // shared number does not clash.
  DDX_Control(dx, kTargetNotesId, mSyncText);
}

// An automatic check box has already changed its state when BN_CLICKED arrives, so a handler finds
// the new value in the button.
BEGIN_MESSAGE_MAP(CTargetPlatformSyncPanel, TControllerPanel<CTargetPlatformController>)
ON_BN_CLICKED(kTargetCanSyncId, OnCanSync)
ON_BN_CLICKED(kTargetActiveId, OnActive)
ON_BN_CLICKED(kTargetLyrafoldId, OnLyrafold)
ON_BN_CLICKED(kTargetQuarnelId, OnQuarnel)
END_MESSAGE_MAP()

// Platform folders.

namespace {
// Index order is root, video, audio, picture, ring tone. It must match the order in which
// SetupController passes mFolders, or a folder would be shown and edited in another folder's
// field.
constexpr int kFolderIds[CTargetPlatformDirectoryPanel::kFolderCount] = {
    kTargetRootDirId, kTargetVideoDirId, kTargetAudioDirId, kTargetPictureDirId, kTargetRingtoneDirId};
}

CTargetPlatformDirectoryPanel::CTargetPlatformDirectoryPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kTargetPlatformDirectoryTemplate, applicationId, parent) {}

// The folders fill places nine to thirteen of the list that the sync page's SetupController
// describes.
void CTargetPlatformDirectoryPanel::SetupController() {
  mController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &mFolders[0],
                          &mFolders[1], &mFolders[2], &mFolders[3], &mFolders[4]);
}

void CTargetPlatformDirectoryPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  for (int i = 0; i < kFolderCount; ++i) DDX_Control(dx, kFolderIds[i], mFolders[i]);
}

// Platform notes.

CTargetPlatformNotesPanel::CTargetPlatformNotesPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kTargetPlatformNotesTemplate, applicationId, parent) {}

void CTargetPlatformNotesPanel::SetupController() {
  mController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &mNotes, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
}

void CTargetPlatformNotesPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kTargetNotesId, mNotes);
}

// Platform information.

CTargetPlatformInfoPanel::CTargetPlatformInfoPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kTargetPlatformInfoTemplate, applicationId, parent) {}

void CTargetPlatformInfoPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kTargetInfoLabelId, mLabel);
}

// The platform editor.

CTargetPlatformDialog::CTargetPlatformDialog(CWnd* parent)
    : CStackExportDialog(parent), mSyncPanel(0), mDirectoryPanel(0), mNotesPanel(0) {}

// The pages let go of mPlatform while the dialog and all its members are still whole.
CTargetPlatformDialog::~CTargetPlatformDialog() {
  mSyncPanel.SetObject(nullptr);
  mDirectoryPanel.SetObject(nullptr);
  mNotesPanel.SetObject(nullptr);
}

// All three pages get the address of the same mPlatform, so they edit one record, and an entry on
// one page belongs to the same copy as those on the others.
void CTargetPlatformDialog::SetupPanels() {
  GetStack().AddPanel(&mSyncPage, &mSyncPanel, "Sync");
  GetStack().AddPanel(&mDirectoryPage, &mDirectoryPanel, "Directories");
  GetStack().AddPanel(&mNotesPage, &mNotesPanel, "Notes");
  mSyncPanel.SetObject(&mPlatform);
  mDirectoryPanel.SetObject(&mPlatform);
  mNotesPanel.SetObject(&mPlatform);
  SetWindowText(kCaption);
}

bool CTargetPlatformDialog::Prompt(CTargetPlatform& platform) {
  CTargetPlatformDialog dialog;
  return dialog.Run(platform);
}

// SetData must come before DoModal, so that the pages open on the caller's values and edits left
// from an earlier cancelled run are overwritten. Any result other than IDOK, a failed dialog
// included, leaves the caller's platform untouched.
bool CTargetPlatformDialog::Run(CTargetPlatform& platform) {
  SetData(platform);
  if (DoModal() != IDOK) return false;
  platform = GetTargetConversion();
  return true;
}

// Conversion rule name.

CTargetConversionNamePanel::CTargetConversionNamePanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kTargetConversionNameTemplate, applicationId, parent) {}

// The two rule pages share a list of fourteen places. This page fills the first four and the last;
// the video page fills the fifth to the twelfth.
void CTargetConversionNamePanel::SetupController() {
  mController.SetControls(&mPlatform, &mName, &mNotes, &mMedia, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, &mActive);
}

void CTargetConversionNamePanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kTargetPlatformId, mPlatform);
  DDX_Control(dx, kTargetNameId, mName);
  DDX_Control(dx, kTargetNotesId, mNotes);
  DDX_Control(dx, kTargetMediaId, mMedia);
  DDX_Control(dx, kTargetActiveId, mActive);
  DDX_Control(dx, kTargetDirectoryId, mDirectory);
}

BEGIN_MESSAGE_MAP(CTargetConversionNamePanel, TControllerPanel<CTargetConversionController>)
ON_CBN_SELCHANGE(kTargetMediaId, OnSelchangeMedia)
ON_BN_CLICKED(kTargetActiveId, OnActive)
END_MESSAGE_MAP()

// Conversion rule limits.

CTargetConversionVideoPanel::CTargetConversionVideoPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kTargetConversionVideoTemplate, applicationId, parent) {}

// Bounds, alignments and bitrate come first, then the three check boxes. Several neighbours have
// the same type, so two swapped arguments would still compile and would exchange the meaning of
// the fields.
void CTargetConversionVideoPanel::SetupController() {
  mController.SetControls(nullptr, nullptr, nullptr, nullptr, &mMaxPixels, &mMinPixels, &mHorizontalAlignment,
                          &mVerticalAlignment, &mMaxBitrate, &mDiscreteVideo, &mDiscreteFrameRate, &mAutoRotation,
                          nullptr, nullptr);
}

void CTargetConversionVideoPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kTargetMaxPixelsId, mMaxPixels);
  DDX_Control(dx, kTargetMinPixelsId, mMinPixels);
  DDX_Control(dx, kTargetHorizontalAlignmentId, mHorizontalAlignment);
  DDX_Control(dx, kTargetVerticalAlignmentId, mVerticalAlignment);
  DDX_Control(dx, kTargetMaxBitrateId, mMaxBitrate);
  DDX_Control(dx, kTargetDiscreteVideoId, mDiscreteVideo);
  DDX_Control(dx, kTargetDiscreteFrameRateId, mDiscreteFrameRate);
  DDX_Control(dx, kTargetAutoRotationId, mAutoRotation);
}

BEGIN_MESSAGE_MAP(CTargetConversionVideoPanel, TControllerPanel<CTargetConversionController>)
ON_BN_CLICKED(kTargetAutoRotationId, OnAutoRotation)
ON_BN_CLICKED(kTargetDiscreteVideoId, OnDiscreteVideo)
ON_BN_CLICKED(kTargetDiscreteFrameRateId, OnDiscreteFrameRate)
END_MESSAGE_MAP()
