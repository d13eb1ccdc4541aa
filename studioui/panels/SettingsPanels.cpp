/*
 * Registers the dialog templates of six settings panels during static initialization and
 * implements the panels built from them. A panel's constructor gives its template id to the base
 * class and attaches the embedded controller; the destructor detaches it again. The data exchange
 * ties the template's controls to members by id, SetupController hands those members to the
 * controller, and the message map sends picks and clicks to handlers that call the controller. The
 * panels store no settings themselves.
 */
#include "studioui/panels/SettingsPanels.h"

#include "platform/mfc/Dialogs.h"

namespace {

// A drop-down list allows picks but no typing. CBS_SORT orders the items by text, so an item's
// index need not match the order of insertion.
constexpr DWORD kSortedList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
// CBS_DROPDOWN adds an edit field, so a value outside the list can be typed. Without CBS_SORT,
// appended items keep the order they were added in.
constexpr DWORD kEntryList = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;

// The bool result lets a constant be initialized from this call. A drop-down's height includes its
// opened list, which is why combo boxes 100 high fit a panel 13 high. In the music-library
// template Random Fill shares the position 0, 26 with the hidden Sync Podcasts box, so showing
// that box means moving one of them.
bool RegisterTemplates() {
  using namespace dlg;
  RegisterPanelTemplate(
      kDeviceTypePanelTemplate, 446, 13,
      {LText("Device Type:", -1, 0, 2, 60, 8), ComboBox(kDeviceTypeListId, 64, 0, 160, 100, kSortedList)});

  // Two rows, 15 units apart. The notes start at 230 and are 216 wide, so they end at 446, the
  // panel's full width.
  RegisterPanelTemplate(
      kDeviceProfilePanelTemplate, 446, 28,
      {LText("Video Profile:", -1, 0, 2, 60, 8), ComboBox(kVideoProfileListId, 64, 0, 160, 100, kSortedList),
       LText("", kVideoNotesId, 230, 2, 216, 8), LText("Audio Profile:", -1, 0, 17, 60, 8),
       ComboBox(kAudioProfileListId, 64, 15, 160, 100, kSortedList), LText("", kAudioNotesId, 230, 17, 216, 8)});

  // The slider ends at 44 + 120 = 164 and its number follows at 168. That label has an id of its
  // own because the data exchange binds it; the labels with -1 are not bound.
  RegisterPanelTemplate(
      kDeviceQualityPanelTemplate, 446, 28,
      {LText("Quality:", -1, 0, 2, 40, 8),
       Control("", kQualitySliderId, "msctls_trackbar32", WS_TABSTOP | WS_VISIBLE, 44, 0, 120, 13),
       LText("", kQualityNumberId, 168, 2, 20, 8), LText("Max Video Bitrate:", -1, 196, 2, 70, 8),
       ComboBox(kVideoBitrateListId, 270, 0, 80, 100, kEntryList), LText("Max Audio Bitrate:", -1, 196, 17, 70, 8),
       ComboBox(kAudioBitrateListId, 270, 15, 80, 100, kEntryList)});

  RegisterPanelTemplate(kMusicOptionPanelTemplate, 446, 12,
                        {AutoCheckBox("Create album folder, if album info is available", kCreateAlbumFolderId, 0, 1,
                                      300, 10, WS_TABSTOP)});

  RegisterPanelTemplate(kSyncOptionPanelTemplate, 446, 26,
                        {AutoCheckBox("Add to iTunes library automatically", kAddToSyncId, 0, 1, 200, 10, WS_TABSTOP),
                         AutoCheckBox("Add to play list", kAddToPlayListId, 0, 14, 90, 10, WS_TABSTOP),
                         EditText(kPlayListNameId, 94, 12, 120, 13, ES_AUTOHSCROLL | WS_TABSTOP)});

  // The user-playlist, podcast and photo boxes are kept but not shown.
  RegisterPanelTemplate(
      kiTunesSyncPanelTemplate, 285, 54,
      {HiddenItem(AutoCheckBox("Show User Play Lists Only", kUserPlayListOnlyId, 0, 0, 140, 10, WS_TABSTOP)),
       AutoCheckBox("Sync Video", kSyncVideoId, 0, 0, 140, 10, WS_TABSTOP),
       AutoCheckBox("Sync Audio", kSyncAudioId, 0, 13, 140, 10, WS_TABSTOP),
       HiddenItem(AutoCheckBox("Sync Podcasts", kSyncPodcastsId, 0, 26, 140, 10, WS_TABSTOP)),
       HiddenItem(AutoCheckBox("Sync Photos", kSyncPhotosId, 0, 39, 140, 10, WS_TABSTOP)),
       AutoCheckBox("Random Fill", kRandomFillId, 0, 26, 140, 10, WS_TABSTOP)});
  return true;
}

// Nothing reads this constant; its initializer is what runs the registrations. Initialization
// order between source files is unspecified, so a panel with static storage elsewhere could be
// constructed before the templates exist.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

// Device type.

CZandoroDeviceTypePanel::CZandoroDeviceTypePanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kDeviceTypePanelTemplate, applicationId, parent) {
  // Attached in the body because the base class is constructed before mController.
  SetController(&mController);
}

// Members are destroyed before the base class, so the base's pointer is cleared while mController
// still exists. The second slot, which this class does not fill itself, is cleared too.
CZandoroDeviceTypePanel::~CZandoroDeviceTypePanel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CZandoroDeviceTypePanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kDeviceTypeListId, mDeviceList);
}

// Windows sends CBN_SELCHANGE for the user's picks, not for a selection set by code, so filling
// the list does not come back through this handler.
BEGIN_MESSAGE_MAP(CZandoroDeviceTypePanel, CResourceObjectPanel)
ON_CBN_SELCHANGE(kDeviceTypeListId, OnSelchangeDevice)
END_MESSAGE_MAP()

// Profiles.

CDeviceProfilePanel::CDeviceProfilePanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kDeviceProfilePanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CDeviceProfilePanel::~CDeviceProfilePanel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CDeviceProfilePanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kVideoProfileListId, mVideoList);
  DDX_Control(dx, kAudioProfileListId, mAudioList);
  DDX_Control(dx, kVideoNotesId, mVideoNotes);
  DDX_Control(dx, kAudioNotesId, mAudioNotes);
}

// The base runs first because MFC binds the labels during its dialog initialization, and the
// locators need them bound.
BOOL CDeviceProfilePanel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  // The notes keep their left edge and grow with the panel's width.
  for (auto [locator, label] : {std::pair{&mVideoLocator, &mVideoNotes}, std::pair{&mAudioLocator, &mAudioNotes}}) {
    // The pairs hold pointers, so copying them in the loop still sets up the panel's own locators.
    locator->SetWindow(label);
    locator->SetLocation(0, 0, 255, 0);
  }
  return TRUE;
}

// Resizing the panel moves no child window by itself, so both notes are placed again here. WM_SIZE
// can also arrive during creation, before OnInitDialog has given the locators their windows.
void CDeviceProfilePanel::OnSize(UINT type, int cx, int cy) {
  CResourceObjectPanel::OnSize(type, cx, cy);
  mVideoLocator.Move();
  mAudioLocator.Move();
}

BEGIN_MESSAGE_MAP(CDeviceProfilePanel, CResourceObjectPanel)
ON_CBN_SELCHANGE(kVideoProfileListId, OnSelchangeVideo)
ON_CBN_SELCHANGE(kAudioProfileListId, OnSelchangeAudio)
ON_WM_SIZE()
END_MESSAGE_MAP()

// Quality caps.

CDeviceQualityPanel::CDeviceQualityPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kDeviceQualityPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CDeviceQualityPanel::~CDeviceQualityPanel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CDeviceQualityPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kQualitySliderId, mQuality);
  DDX_Control(dx, kVideoBitrateListId, mVideoList);
  DDX_Control(dx, kAudioBitrateListId, mAudioList);
  DDX_Control(dx, kQualityNumberId, mQualityNumber);
}

void CDeviceQualityPanel::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  CResourceObjectPanel::OnHScroll(code, position, bar);
  // A trackbar sends many scroll messages during a drag and one end code when the movement is
  // over, so the quality is entered once per gesture. The bar is not checked: the slider is the
  // template's one scrolling control.
  if (code == SB_ENDSCROLL) mController.EnterQuality();
}

BEGIN_MESSAGE_MAP(CDeviceQualityPanel, CResourceObjectPanel)
ON_CBN_SELCHANGE(kVideoBitrateListId, OnSelchangeVideo)
ON_CBN_SELCHANGE(kAudioBitrateListId, OnSelchangeAudio)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

// Album folders.

CMusicOptionPanel::CMusicOptionPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kMusicOptionPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CMusicOptionPanel::~CMusicOptionPanel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CMusicOptionPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kCreateAlbumFolderId, mAlbumFolder);
}

// An automatic check box changes its own state before it sends BN_CLICKED, so the handler already
// sees the new state.
BEGIN_MESSAGE_MAP(CMusicOptionPanel, CResourceObjectPanel)
ON_BN_CLICKED(kCreateAlbumFolderId, OnAlbumFolder)
END_MESSAGE_MAP()

// Device-library options.

CSyncOptionPanel::CSyncOptionPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kSyncOptionPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CSyncOptionPanel::~CSyncOptionPanel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CSyncOptionPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kAddToSyncId, mAddToSync);
  DDX_Control(dx, kAddToPlayListId, mAddToPlayList);
  DDX_Control(dx, kPlayListNameId, mPlayList);
}

// The play list name has no entry here; the controller gets at the text through the field passed
// in SetupController.
BEGIN_MESSAGE_MAP(CSyncOptionPanel, CResourceObjectPanel)
ON_BN_CLICKED(kAddToSyncId, OnAddToSync)
ON_BN_CLICKED(kAddToPlayListId, OnAddToPlayList)
END_MESSAGE_MAP()

// Music-library sync options.

namespace {
// The order is a contract: an id's index is also the box's index in mBoxes and its place in
// SetupController's argument list. kRandomFillId, at index 5, is bound to mBoxes[5] and passed
// sixth.
constexpr int kSyncBoxIds[CiTunesSyncPanel::kBoxCount] = {kUserPlayListOnlyId, kSyncVideoId,  kSyncAudioId,
                                                          kSyncPodcastsId,     kSyncPhotosId, kRandomFillId};
}

CiTunesSyncPanel::CiTunesSyncPanel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kiTunesSyncPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CiTunesSyncPanel::~CiTunesSyncPanel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CiTunesSyncPanel::SetupController() {
  mController.SetControls(&mBoxes[0], &mBoxes[1], &mBoxes[2], &mBoxes[3], &mBoxes[4], &mBoxes[5]);
}

void CiTunesSyncPanel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  // The hidden boxes are bound as well, since a hidden control still exists as a child window and
  // the controller receives pointers to all six.
  for (int i = 0; i < kBoxCount; ++i) DDX_Control(dx, kSyncBoxIds[i], mBoxes[i]);
}

BEGIN_MESSAGE_MAP(CiTunesSyncPanel, CResourceObjectPanel)
ON_BN_CLICKED(kUserPlayListOnlyId, OnUserPlayListOnly)
ON_BN_CLICKED(kSyncVideoId, OnSyncVideo)
ON_BN_CLICKED(kSyncAudioId, OnSyncAudio)
ON_BN_CLICKED(kSyncPodcastsId, OnSyncPodcasts)
ON_BN_CLICKED(kSyncPhotosId, OnSyncPhotos)
ON_BN_CLICKED(kRandomFillId, OnRandomFill)
END_MESSAGE_MAP()
