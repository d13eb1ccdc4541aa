/*
 * Builds the option pages and the dialog that stacks them. Each page binds its controls by data
 * exchange and forwards clicks to a controller it owns. The dialog copies the engine's settings in
 * SetupPanels, points the pages at parts of those copies, and writes the copies back in Accept.
 * Prompt runs that sequence in order, and the Needs methods choose the pages from the application
 * id.
 */
#include "studioui/panels/ProgramOptions.h"

#include <algorithm>
#include <initializer_list>

#include "corekit/persist/ApplicationId.h"

namespace {

bool RegisterTemplates() {
  using namespace dlg;
  // The pages share one width and differ in height. DS_CONTROL with WS_CHILD makes each a child
  // dialog whose controls take part in the parent's keyboard navigation.
  auto panel = [](UINT id, short height, std::vector<DialogItemTemplate> items) {
    DialogTemplate t;
    t.id = id;
    t.style = DS_SETFONT | DS_CONTROL | WS_CHILD;
    t.cx = 285;
    t.cy = height;
    t.items = std::move(items);
    RegisterDialogTemplate(t);
  };
  // Texts and buttons end at 278 (7 + 271 and 228 + 50), which leaves the same margin of 7 on the
  // right as on the left. The static texts have id -1 because no code looks them up.
  panel(kLameDllPathPanelTemplate, 84,
        {LText("Please enter the file path of lame_enc.dll here. With a valid path, Ombrelle software can use it to "
               "encoder MP3 audio.",
               -1, 7, 7, 271, 18),
         EditText(kOptionPathId, 7, 28, 215, 14, ES_AUTOHSCROLL),
         PushButton("Browse...", kOptionBrowseId, 228, 28, 50, 14),
         LText("If you don't have lame_enc.dll installed, click here to download.", -1, 7, 52, 215, 18),
         PushButton("Download", kOptionDownloadId, 228, 52, 50, 14)});
  panel(kRealAlternativePathPanelTemplate, 96,
        {LText("Please enter the installation path of Real Alternative.", -1, 7, 7, 271, 10),
         EditText(kOptionPathId, 7, 19, 215, 14, ES_AUTOHSCROLL),
         PushButton("Browse...", kOptionBrowseId, 228, 19, 50, 14),
         LText("If you have Real Player installed too, please enter the Real Player installation path.", -1, 7, 42, 271,
               18),
         EditText(kOptionDownloadId, 7, 62, 215, 14, ES_AUTOHSCROLL),
         PushButton("Browse...", kOptionBrowse2Id, 228, 62, 50, 14)});
  // WS_GROUP on the first radio button opens the group, and the two after it belong to it, so
  // choosing one clears the others. A button placed ahead of "Both Channels" would fall outside
  // the group.
  panel(kMpegAudioDecoderPanelTemplate, 92,
        {LText("The MPEG audio in VCD files often contains one language in the left channel, and another in the right "
               "channel. Pick a single channel if your video source is VCD.",
               -1, 7, 7, 271, 26),
         LText("Decode the following channels in MPEG-1 Layer-1 or Layer-2 audio.", -1, 7, 37, 271, 10),
         AutoRadioButton("Both Channels", kMpegBothId, 14, 51, 120, 10, WS_GROUP),
         AutoRadioButton("Left Channel", kMpegLeftId, 14, 64, 120, 10),
         AutoRadioButton("Right Channel", kMpegRightId, 14, 77, 120, 10)});
  panel(kMinimizeTaskBarPanelTemplate, 24,
        {AutoCheckBox("Minimize application to system tray.", kMinimizeTaskBarId, 7, 7, 271, 10)});
  panel(kDvdRipSettingPanelTemplate, 24,
        {AutoCheckBox("Merge seamless cells into one unit", kMergeSeamlessCellsId, 7, 7, 271, 10)});
  panel(kRecordingPathPanelTemplate, 44,
        {LText("Save the recording to:", -1, 7, 7, 271, 10), EditText(kOptionPathId, 7, 19, 215, 14, ES_AUTOHSCROLL),
         PushButton("Browse...", kOptionBrowseId, 228, 19, 50, 14)});
  return true;
}

// Registration happens as a side effect of this initializer, before a page is constructed in
// normal program flow.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

// Existence is tested before the id is read, so without an application id every list gives false.
bool RunningIn(std::initializer_list<ULONG> ids) {
  if (!StApplicationId::Exists()) return false;
  return std::find(ids.begin(), ids.end(), StApplicationId::Id()) != ids.end();
}

}  // namespace

// Pages.

BEGIN_MESSAGE_MAP(CLameDllPathPanel, CResourceObjectPanel)
ON_BN_CLICKED(kOptionBrowseId, OnBrowse)
END_MESSAGE_MAP()

CLameDllPathPanel::CLameDllPathPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kLameDllPathPanelTemplate, applicationId, parent) {
  // The base gets the address of a member, which is fully constructed by the time this body runs.
  SetController(&mController);
}

// The body runs before the members are destroyed, so the base is detached while the controller
// still exists. The other pages keep the same rule.
CLameDllPathPanel::~CLameDllPathPanel() { SetController(nullptr); }

void CLameDllPathPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kOptionPathId, mPath);
  DDX_Control(dx, kOptionBrowseId, mBrowse);
  DDX_Control(dx, kOptionDownloadId, mDownload);
}

// The base call stays first: in MFC the standard dialog initialization runs the data exchange that
// attaches the buttons, and the tooltips need attached buttons. Returning TRUE leaves the initial
// focus to the system.
BOOL CLameDllPathPanel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  mDownload.MakeTooltip("Download lame_enc.dll");
  mBrowse.MakeTooltip("Browse lame_enc.dll on your PC");
  return TRUE;
}

// Each "Browse..." button has its own prompt, matching the order path, button, second path, second
// button in SetupController.
BEGIN_MESSAGE_MAP(CRealAlternativePathPanel, CResourceObjectPanel)
ON_BN_CLICKED(kOptionBrowseId, OnBrowse)
ON_BN_CLICKED(kOptionBrowse2Id, OnBrowse2)
END_MESSAGE_MAP()

CRealAlternativePathPanel::CRealAlternativePathPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kRealAlternativePathPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CRealAlternativePathPanel::~CRealAlternativePathPanel() { SetController(nullptr); }

void CRealAlternativePathPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kOptionPathId, mPath);
  DDX_Control(dx, kOptionBrowseId, mBrowse);
  // Control ids need to be unique only within one page, so the id that is a button on the encoder
  // page can be an edit field here.
  DDX_Control(dx, kOptionDownloadId, mPath2);
  DDX_Control(dx, kOptionBrowse2Id, mBrowse2);
}

// The buttons are auto radio buttons, so Windows has already moved the mark when a handler runs;
// the handler only tells the controller which choice was made.
BEGIN_MESSAGE_MAP(CMpegAudioDecoderPanel, CResourceObjectPanel)
ON_BN_CLICKED(kMpegBothId, OnBoth)
ON_BN_CLICKED(kMpegLeftId, OnLeft)
ON_BN_CLICKED(kMpegRightId, OnRight)
END_MESSAGE_MAP()

CMpegAudioDecoderPanel::CMpegAudioDecoderPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kMpegAudioDecoderPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CMpegAudioDecoderPanel::~CMpegAudioDecoderPanel() { SetController(nullptr); }

void CMpegAudioDecoderPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kMpegLeftId, mLeft);
  DDX_Control(dx, kMpegRightId, mRight);
  DDX_Control(dx, kMpegBothId, mBoth);
}

BOOL CMpegAudioDecoderPanel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  mLeft.MakeTooltip("Decode left channel only");
  mRight.MakeTooltip("Decode right channel only");
  mBoth.MakeTooltip("Decode both channels");
  return TRUE;
}

// The auto check box has already toggled when the click arrives, so the handler does not change
// the mark itself.
BEGIN_MESSAGE_MAP(CMinimizeTaskBarPanel, CResourceObjectPanel)
ON_BN_CLICKED(kMinimizeTaskBarId, OnBox)
END_MESSAGE_MAP()

CMinimizeTaskBarPanel::CMinimizeTaskBarPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kMinimizeTaskBarPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CMinimizeTaskBarPanel::~CMinimizeTaskBarPanel() { SetController(nullptr); }

void CMinimizeTaskBarPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kMinimizeTaskBarId, mBox);
}

BOOL CMinimizeTaskBarPanel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  mBox.MakeTooltip("Minimize the application while recording");
  return TRUE;
}

BEGIN_MESSAGE_MAP(CDvdRipSettingPanel, CResourceObjectPanel)
ON_BN_CLICKED(kMergeSeamlessCellsId, OnBox)
END_MESSAGE_MAP()

CDvdRipSettingPanel::CDvdRipSettingPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kDvdRipSettingPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CDvdRipSettingPanel::~CDvdRipSettingPanel() { SetController(nullptr); }

void CDvdRipSettingPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kMergeSeamlessCellsId, mBox);
}

BOOL CDvdRipSettingPanel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  mBox.MakeTooltip("Merge seamless cells into one unit");
  return TRUE;
}

// The path and browse ids also occur on other pages; each page is a window of its own with its own
// map, so clicks do not mix.
BEGIN_MESSAGE_MAP(CRecordingPathPanel, CResourceObjectPanel)
ON_BN_CLICKED(kOptionBrowseId, OnBrowse)
END_MESSAGE_MAP()

CRecordingPathPanel::CRecordingPathPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kRecordingPathPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CRecordingPathPanel::~CRecordingPathPanel() { SetController(nullptr); }

void CRecordingPathPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kOptionPathId, mPath);
  DDX_Control(dx, kOptionBrowseId, mBrowse);
}

// The dialog.

CProgramOptionsDialog::CProgramOptionsDialog(CWnd* parent) : CStackExportDialog(parent) {
  // A settings object built first becomes the engine's; the working copies
  // never do, so that without the engine's settings OK assigns nothing.
  if (CGlobalSetting::sSettings == &mGlobal) CGlobalSetting::sSettings = nullptr;
  // The address test leaves settings that the engine already had in place. Without the reset, the
  // static pointer would outlive a dialog such as the local one in Prompt and point to destroyed
  // memory.
  if (CLocalSetting::sSettings == &mLocal) CLocalSetting::sSettings = nullptr;
}

// Members are destroyed in reverse order of declaration, so the panels go before the working
// copies they were pointed at. Keep the copies declared first.
CProgramOptionsDialog::~CProgramOptionsDialog() = default;

// The product line's applications by the pages they show; the main program
// (34921) shows the MPEG audio page only.
bool CProgramOptionsDialog::NeedsLame() {
  // An application can be in several lists: 19084 gets this page, the task bar page and the
  // recording page.
  return RunningIn({10001, 13286, 14002, 19084, 29835, 31198, 39205, 40320, 56631, 59301, 77002, 79001});
}
bool CProgramOptionsDialog::NeedsRealAlternative() { return false; }
bool CProgramOptionsDialog::NeedsMpegAudioDecoder() {
  return RunningIn({10001, 13286, 14002, 29835, 31198, 34921, 39205, 40320, 59301});
}
bool CProgramOptionsDialog::NeedsTaskBarMinimize() { return RunningIn({19084, 56631, 77002}); }
// This is the MPEG audio list without 10001 and 34921.
bool CProgramOptionsDialog::NeedsDvdRip() { return RunningIn({13286, 14002, 29835, 31198, 39205, 40320, 59301}); }
// The task bar applications and 79001.
bool CProgramOptionsDialog::NeedsRecordingPath() { return RunningIn({19084, 56631, 77002, 79001}); }

// The copies are filled before the pages are bound, so the pages start from the engine's current
// values. If the engine has no settings object, the copy keeps its constructed defaults.
void CProgramOptionsDialog::SetupPanels() {
  if (CGlobalSetting::sSettings != nullptr) mGlobal = *CGlobalSetting::sSettings;
  if (CLocalSetting::sSettings != nullptr) mLocal = *CLocalSetting::sSettings;
  if (NeedsLame()) {
    GetStack().AddPanel(&mLamePage, &mLamePanel, "Lame_enc.dll");
    // The panel gets a part of the working copy, not of the engine's object, so edits can be
    // dropped on Cancel. The encoder and RealMedia settings come from the global copy, the
    // remaining pages use the local one.
    mLamePanel.SetObject(&mGlobal.GetLameDll());
  }
  if (NeedsRealAlternative()) {
    GetStack().AddPanel(&mRealPage, &mRealPanel, "Real Alternative");
    mRealPanel.SetObject(&mGlobal.GetRealAlternative());
  }
  if (NeedsMpegAudioDecoder()) {
    GetStack().AddPanel(&mMpegPage, &mMpegPanel, "MPEG Audio Decoder");
    mMpegPanel.SetObject(&mLocal.GetDecodeMpeg());
  }
  if (NeedsTaskBarMinimize()) {
    GetStack().AddPanel(&mTaskBarPage, &mTaskBarPanel, "Task Bar");
    mTaskBarPanel.SetObject(&mLocal.GetMinimizeTaskBar());
  }
  if (NeedsDvdRip()) {
    GetStack().AddPanel(&mDvdPage, &mDvdPanel, "DVD Input");
    mDvdPanel.SetObject(&mLocal.GetDvdRip());
  }
  if (NeedsRecordingPath()) {
    GetStack().AddPanel(&mRecordingPage, &mRecordingPanel, "Recording Directory");
    mRecordingPanel.SetObject(&mLocal.GetRecordingPath());
  }
  // Setting the caption needs an existing window, so this method must not run before the dialog is
  // created.
  SetWindowText(kCaption);
}

// Call this only after SetupPanels has filled the copies, otherwise defaults overwrite the
// engine's values. Each object is assigned as a whole, so a change made elsewhere while the dialog
// was open is overwritten too. The notification is sent even if the path is unchanged.
void CProgramOptionsDialog::Accept() {
  if (CGlobalSetting::sSettings != nullptr) {
    *CGlobalSetting::sSettings = mGlobal;
    // The engine listens to its own setting: it checks the library of the
    // path that was accepted (nothing happens while the page is edited).
    CGlobalSetting::sSettings->GetLameDll().Notify(CPersistFile2::kFilePathChanged, 0, 0);
  }
  // Assigning into the existing object keeps its address, so pointers to the engine's settings
  // stay valid.
  if (CLocalSetting::sSettings != nullptr) *CLocalSetting::sSettings = mLocal;
}

// DoModal ends with the window gone, but the working copies are members of the local object and
// can still be read by Accept. A result other than IDOK, including a failed creation, returns
// before anything is written.
bool CProgramOptionsDialog::Prompt() {
  CProgramOptionsDialog dialog(nullptr);
  if (dialog.DoModal() != IDOK) return false;
  dialog.Accept();
  return true;
}
