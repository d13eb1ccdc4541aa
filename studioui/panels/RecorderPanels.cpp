/*
 * Builds the recording pages from in-memory dialog templates and wires their controls to
 * controllers. The templates are registered during static initialisation, under the ids that the
 * panel constructors later hand to their base class. DoDataExchange binds the control members to
 * the window's controls by id, and SetupController passes pointers to those members to the
 * controller. User input then runs from the message map through a short handler to an Enter call
 * on the controller, or to a broadcast for the More buttons. A control that reacts to the user
 * therefore needs the same id in its template, its data exchange and its message map.
 */
#include "studioui/panels/RecorderPanels.h"

#include "platform/mfc/Dialogs.h"
#include "studioui/panels/OutputPanelTemplates.h"

namespace {

using namespace output_templates;

// Check boxes get no WS_GROUP here, so Tab stops at them one by one. The Auto and Manual radio
// buttons below set their own styles instead.
constexpr DWORD kCheck = WS_TABSTOP;
// ES_AUTOHSCROLL lets a single-line field take text longer than its width. The multi-line path
// field leaves it out on purpose, because without it the text wraps.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// Takes the item by value, so the caller's copy stays enabled. The flag is OR-ed in, which keeps
// the styles that the factory function has already set.
DialogItemTemplate Disabled(DialogItemTemplate item) {
  item.style |= WS_DISABLED;
  return item;
}

// Size, frame rate, sound and time stamp of a webcam page, from row y.
Items CameraSettings(short y) {
  using namespace dlg;
  // Labels sit 2 units below their lists to line up with the text inside them, and the check boxes
  // start 18 units below the lists. With y = 18 the labels are at 20 and the boxes at 36, ending
  // at 46. The casts are needed because adding to a short gives an int. The 80 given as a list's
  // height includes its drop-down part.
  return {LText("Size:", kRecorderSizeLabelId, 0, static_cast<short>(y + 2), 50, 8),
          ComboBox(kRecorderSizeId, 54, y, 100, 80, kDropList),
          LText("Frame Rate:", kRecorderRateLabelId, 160, static_cast<short>(y + 2), 45, 8),
          ComboBox(kRecorderRateId, 208, y, 77, 80, kDropList),
          AutoCheckBox("Record Audio", kRecordAudioId, 0, static_cast<short>(y + 18), 100, 10, kCheck),
          AutoCheckBox("Add Time Stamp", kAddTimeStampId, 110, static_cast<short>(y + 18), 100, 10, kCheck)};
}

// Lays out the left camera in the row at 0, the right camera in the row at 18 and the shared
// settings from 38. The settings' check boxes then start at 56 and end at 66, inside the height of
// 70 that both callers register.
Items TwoCameras(bool forDialog) {
  using namespace dlg;
  DialogItemTemplate left = AutoCheckBox("Left:", kRecorderLeftId, 0, 2, 40, 10, kCheck);
  DialogItemTemplate leftList = ComboBox(kRecorderDeviceId, 44, 0, 185, 80, kSortedDropList);
  // The Left box starts disabled in both variants, while the left device list is disabled only in
  // the dialog variant. The right camera's box and list start enabled in both.
  return Join({{Disabled(left), forDialog ? Disabled(leftList) : leftList,
                HiddenItem(PushButton("More...", kRecorderMoreId, 235, 0, 50, 14)),
                AutoCheckBox("Right:", kRecorderRightId, 0, 20, 40, 10, kCheck),
                ComboBox(kRecorderDevice2Id, 44, 18, 185, 80, kSortedDropList),
                HiddenItem(PushButton("More...", kRecorderMore2Id, 235, 18, 50, 14))},
               CameraSettings(38)});
}

// Returns a value only so that the call can initialise a constant. Every id registered here must
// be unique, and the height given has to cover the lowest control of the page.
bool RegisterTemplates() {
  using namespace dlg;
  // WS_GROUP on Auto opens the radio group and Manual, without it, belongs to the same group, so
  // choosing one clears the other. Putting an item between them or giving Manual its own WS_GROUP
  // would change that.
  RegisterPanelTemplate(
      kAudioSourcePanelTemplate, 285, 56,
      {LText("Audio Device:", kRecorderDeviceLabelId, 0, 2, 50, 8),
       ComboBox(kRecorderDeviceId, 54, 0, 231, 80, kSortedDropList), LText("Port:", kAudioPortLabelId, 0, 20, 50, 8),
       ComboBox(kAudioConnectorId, 54, 18, 231, 80, kSortedDropList),
       LText("Volume:", kAudioVolumeLabelId, 0, 40, 50, 8),
       AutoRadioButton("Auto", kAudioAutoId, 54, 39, 40, 10, WS_TABSTOP | WS_GROUP),
       AutoRadioButton("Manual", kAudioManualId, 96, 39, 45, 10), Slider(kAudioVolumeId, 145, 37, 140, 14)});
  // The device row takes the first 18 units, so the common settings start there and fit the page
  // height of 50.
  RegisterPanelTemplate(kVideoRecorderPanelTemplate, 285, 50,
                        Join({{LText("Device:", kRecorderDeviceLabelId, 0, 2, 50, 8),
                               ComboBox(kRecorderDeviceId, 54, 0, 175, 80, kSortedDropList),
                               HiddenItem(PushButton("More...", kRecorderMoreId, 235, 0, 50, 14))},
                              CameraSettings(18)}));
  // Both variants carry the same control ids, so one data exchange list fits either of them.
  RegisterPanelTemplate(kVideoRecorder3dPanelTemplate, 285, 70, TwoCameras(false));
  RegisterPanelTemplate(kVideoRecorder3dDialogTemplate, 285, 70, TwoCameras(true));
  RegisterPanelTemplate(kDvRecorderPanelTemplate, 285, 14,
                        {LText("Select:", kRecorderDeviceLabelId, 0, 2, 50, 8),
                         ComboBox(kRecorderDeviceId, 54, 0, 231, 80, kSortedDropList)});
  // The device ids are the ones the two-webcam page uses: the plain id is the left device and the
  // "2" id the right one. There is no "More..." button for camcorders.
  RegisterPanelTemplate(kDvRecorder3dPanelTemplate, 285, 32,
                        {AutoCheckBox("Left:", kRecorderLeftId, 0, 2, 50, 10, kCheck),
                         ComboBox(kRecorderDeviceId, 54, 0, 231, 80, kSortedDropList),
                         AutoCheckBox("Right:", kRecorderRightId, 0, 20, 50, 10, kCheck),
                         ComboBox(kRecorderDevice2Id, 54, 18, 231, 80, kSortedDropList)});
  RegisterPanelTemplate(kDvRecordingPanelTemplate, 285, 12,
                        {AutoCheckBox("Record to File", kRecordToFileId, 0, 0, 100, 10, kCheck),
                         AutoCheckBox("Record to Tape", kRecordToTapeId, 110, 0, 100, 10, kCheck)});
  // The items fill the width exactly: the key list starts at 176 and is 109 wide, which ends at
  // 285.
  RegisterPanelTemplate(
      kHotKeyPanelTemplate, 285, 14,
      {LText("Label:", kHotKeyLabelId, 0, 2, 60, 8), AutoCheckBox("CTL", kHotKeyCtlId, 64, 1, 32, 10, kCheck),
       AutoCheckBox("ALT", kHotKeyAltId, 98, 1, 32, 10, kCheck),
       AutoCheckBox("SHIFT", kHotKeyShiftId, 132, 1, 40, 10, kCheck),
       ComboBox(kHotKeyCodeId, 176, 0, 109, 120, kDropList)});
  // The captions use literal ids because no member is bound to them. They still must not clash
  // with the fields, whose ids lie between them: 11194 is a caption, 11195 the Passive box.
  // ES_PASSWORD masks what is typed, and ES_NUMBER keeps typing to digits but sets no range for
  // the port.
  RegisterPanelTemplate(
      kFtpInfoPanelTemplate, 285, 96,
      {LText("Server: ftp://", 11192, 0, 2, 54, 8), EditText(kFtpServerId, 58, 0, 227, 13, kEdit),
       LText("File Path:", 11194, 0, 19, 54, 8),
       EditText(kFtpPathId, 58, 17, 227, 22, ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP),
       LText("User Name:", 11196, 0, 45, 54, 8), EditText(kFtpUserNameId, 58, 43, 227, 13, kEdit),
       LText("Password:", 11198, 0, 62, 54, 8), EditText(kFtpPasswordId, 58, 60, 227, 13, kEdit | ES_PASSWORD),
       LText("Port:", 11200, 0, 79, 54, 8), EditText(kFtpPortId, 58, 77, 50, 13, kEdit | ES_NUMBER),
       AutoCheckBox("Passive", kFtpPassiveId, 120, 78, 60, 10, kCheck)});
  RegisterPanelTemplate(kImageUploadPanelTemplate, 285, 16,
                        {LText("Click \"Start\" to start uploading images.", kUploadStatusId, 0, 3, 225, 8),
                         PushButton("Start", kUploadStartId, 235, 0, 50, 14, WS_TABSTOP)});
  // This list has its own style, kEntryDropList, and is bound to a CEntryCombo instead of the
  // plain CComboBox of the other pages.
  RegisterPanelTemplate(
      kTimeIntervalPanelTemplate, 285, 14,
      {LText("Time Interval:", kIntervalLabelId, 0, 2, 54, 8), ComboBox(kIntervalId, 58, 0, 100, 120, kEntryDropList)});
  return true;
}

// Dynamic initialisation of this constant runs the registration; nothing reads its value, hence
// the attribute. The order of such initialisers across source files is not fixed, so a static
// object elsewhere must not count on these templates being present.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

// Sound input.

CAudioSource2Panel::CAudioSource2Panel(bool dv, ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kAudioSourcePanelTemplate, applicationId, parent), mDv(dv) {
  // mDv is already set by the initialiser list, so GetAudioController picks the right one of the
  // two member controllers here. Moving this call into a base class constructor would read mDv too
  // early.
  SetController(&GetAudioController());
}

// The controllers are members of this class and are destroyed before the base class destructor
// runs. Clearing both base pointers first keeps that destructor from seeing a controller that no
// longer exists.
CAudioSource2Panel::~CAudioSource2Panel() {
  SetController(nullptr);
  SetController2(nullptr);
}

// Only the controller chosen by mDv receives the controls; the other one stays unconnected. Auto
// and Manual have the same type, as do the two labels, so swapped arguments would compile without
// a warning. The device label is bound but not handed over.
void CAudioSource2Panel::SetupController() {
  CAudioSource2Controller& controller = GetAudioController();
  controller.SetControls(&mDevice);
  controller.SetMoreControls(&mConnector, &mAuto, &mManual, &mVolume);
  controller.SetMoreStatics(&mPortLabel, &mVolumeLabel);
}

// In MFC, DDX_Control attaches each member to the control with that id on the first exchange, so
// every id listed must exist in the template. The base class goes first, and the same pattern
// holds for the other pages.
void CAudioSource2Panel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kRecorderDeviceLabelId, mDeviceLabel);
  DDX_Control(dx, kRecorderDeviceId, mDevice);
  DDX_Control(dx, kAudioPortLabelId, mPortLabel);
  DDX_Control(dx, kAudioConnectorId, mConnector);
  DDX_Control(dx, kAudioVolumeLabelId, mVolumeLabel);
  DDX_Control(dx, kAudioAutoId, mAuto);
  DDX_Control(dx, kAudioManualId, mManual);
  DDX_Control(dx, kAudioVolumeId, mVolume);
}

// The base call comes first because MFC's dialog initialisation is what runs DoDataExchange, and
// the tooltips need buttons that are already bound. Returning TRUE leaves the initial focus to the
// dialog manager.
BOOL CAudioSource2Panel::OnInitDialog() {
  CResourceObjectPanel::OnInitDialog();
  mAuto.SetTooltipText("Adjust the sound level automatically");
  mManual.SetTooltipText("Adjust the sound level manually");
  return TRUE;
}

// Dragging the slider sends a stream of scroll messages and one SB_ENDSCROLL when it is let go.
// The base class sees all of them, but the volume is entered just once, at the end, and not for
// each step in between. The source of the message is not checked, which works because the page has
// a single slider.
void CAudioSource2Panel::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  CResourceObjectPanel::OnHScroll(code, position, bar);
  if (code == SB_ENDSCROLL) GetAudioController().EnterVolume();
}

// The slider reports through WM_HSCROLL to its parent and not through a command with its id, so
// its entry names no control.
BEGIN_MESSAGE_MAP(CAudioSource2Panel, CResourceObjectPanel)
ON_CBN_SELCHANGE(kRecorderDeviceId, OnSelchangeDevice)
ON_CBN_SELCHANGE(kAudioConnectorId, OnSelchangeConnector)
ON_BN_CLICKED(kAudioAutoId, OnAuto)
ON_BN_CLICKED(kAudioManualId, OnManual)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

// One webcam.

CVideoRecorder2Panel::CVideoRecorder2Panel(ULONG applicationId, CWnd* parent)
    : CVideoRecorder2Panel(kVideoRecorderPanelTemplate, applicationId, parent) {}

// Lets a derived page supply another template while keeping this class's controls and handlers.
// That template must contain every id bound in DoDataExchange.
CVideoRecorder2Panel::CVideoRecorder2Panel(UINT baseTemplate, ULONG applicationId, CWnd* parent)
    : TControllerPanel(baseTemplate, applicationId, parent) {}

// The argument order matters: size comes before frame rate and sound before time stamp, and each
// pair shares one type, so the compiler cannot catch a swap.
void CVideoRecorder2Panel::SetupController() {
  mController.SetControls(&mDevice, &mMore, &mSize, &mFrameRate, &mRecordAudio, &mTimeStamp);
}

// The captions for size and frame rate have ids but no members, so they keep the text of the
// template.
void CVideoRecorder2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kRecorderDeviceId, mDevice);
  DDX_Control(dx, kRecorderMoreId, mMore);
  DDX_Control(dx, kRecorderSizeId, mSize);
  DDX_Control(dx, kRecorderRateId, mFrameRate);
  DDX_Control(dx, kRecordAudioId, mRecordAudio);
  DDX_Control(dx, kAddTimeStampId, mTimeStamp);
}

BOOL CVideoRecorder2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mMore.SetTooltipText("Advanced settings for the device");
  mRecordAudio.SetTooltipText("Record audio with the video");
  mTimeStamp.SetTooltipText("Overlay current date and time");
  return TRUE;
}

// Windows sends CBN_SELCHANGE when the user picks an entry, not when code calls SetCurSel. A
// controller that selects an entry itself therefore does not come back through these handlers.
BEGIN_MESSAGE_MAP(CVideoRecorder2Panel, TControllerPanel<CVideoRecorder2Controller>)
ON_CBN_SELCHANGE(kRecorderDeviceId, OnSelchangeDevice)
ON_CBN_SELCHANGE(kRecorderSizeId, OnSelchangeSize)
ON_CBN_SELCHANGE(kRecorderRateId, OnSelchangeFrameRate)
ON_BN_CLICKED(kRecordAudioId, OnRecordAudio)
ON_BN_CLICKED(kAddTimeStampId, OnTimeStamp)
ON_BN_CLICKED(kRecorderMoreId, OnMore)
END_MESSAGE_MAP()

// Two webcams.

CVideoRecorder3d2Panel::CVideoRecorder3d2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kVideoRecorder3dPanelTemplate, applicationId, parent) {}

// The first call passes the same six controls as the single-camera page, with the left camera as
// the main device. The second adds the right camera and the two switches.
void CVideoRecorder3d2Panel::SetupController() {
  mController.SetControls(&mDevice, &mMore, &mSize, &mFrameRate, &mRecordAudio, &mTimeStamp);
  mController.SetMoreControls(&mDevice2, &mMore2, &mLeft, &mRight);
}

// The audio page is the first parameter although the 3D page is handed on first. Both are plain
// CPanel pointers, so a caller that swaps them still compiles. Passing null for both disconnects
// the pages again, as the two-camera settings dialog does when it is destroyed.
void CVideoRecorder3d2Panel::SetPanels(CPanel* audioPanel, CPanel* panel3d) {
  mController.SetMorePanels(panel3d);
  mController.SetPanels(audioPanel);
}

void CVideoRecorder3d2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kRecorderLeftId, mLeft);
  DDX_Control(dx, kRecorderDeviceId, mDevice);
  DDX_Control(dx, kRecorderMoreId, mMore);
  DDX_Control(dx, kRecorderRightId, mRight);
  DDX_Control(dx, kRecorderDevice2Id, mDevice2);
  DDX_Control(dx, kRecorderMore2Id, mMore2);
  DDX_Control(dx, kRecorderSizeId, mSize);
  DDX_Control(dx, kRecorderRateId, mFrameRate);
  DDX_Control(dx, kRecordAudioId, mRecordAudio);
  DDX_Control(dx, kAddTimeStampId, mTimeStamp);
}

BOOL CVideoRecorder3d2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mLeft.SetTooltipText("Turn on the left video");
  mMore.SetTooltipText("Advanced settings for the left video");
  mRight.SetTooltipText("Turn on the right video");
  mMore2.SetTooltipText("Advanced settings for the right video");
  mRecordAudio.SetTooltipText("Record audio with the video");
  mTimeStamp.SetTooltipText("Overlay current date and time");
  return TRUE;
}

// Windows sends no click from a disabled button. Since the Left box starts disabled, OnLeft stays
// silent until something enables that box.
BEGIN_MESSAGE_MAP(CVideoRecorder3d2Panel, TControllerPanel<CVideoRecorder3d2Controller>)
ON_CBN_SELCHANGE(kRecorderDeviceId, OnSelchangeDevice)
ON_CBN_SELCHANGE(kRecorderDevice2Id, OnSelchangeDevice2)
ON_CBN_SELCHANGE(kRecorderSizeId, OnSelchangeSize)
ON_CBN_SELCHANGE(kRecorderRateId, OnSelchangeFrameRate)
ON_BN_CLICKED(kRecordAudioId, OnRecordAudio)
ON_BN_CLICKED(kAddTimeStampId, OnTimeStamp)
ON_BN_CLICKED(kRecorderLeftId, OnLeft)
ON_BN_CLICKED(kRecorderRightId, OnRight)
ON_BN_CLICKED(kRecorderMoreId, OnMore)
ON_BN_CLICKED(kRecorderMore2Id, OnMore2)
END_MESSAGE_MAP()

// DV camcorders.

CDvRecorder2Panel::CDvRecorder2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kDvRecorderPanelTemplate, applicationId, parent) {}

// The device list is the only bound control here; its caption is never changed through a member.
void CDvRecorder2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kRecorderDeviceId, mDevice);
}

BEGIN_MESSAGE_MAP(CDvRecorder2Panel, TControllerPanel<CDvRecorder2Controller>)
ON_CBN_SELCHANGE(kRecorderDeviceId, OnSelchangeDevice)
END_MESSAGE_MAP()

CDvRecorder3d2Panel::CDvRecorder3d2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kDvRecorder3dPanelTemplate, applicationId, parent) {}

// The left list goes in as the main device, and the right list follows together with the two
// switches, left before right.
void CDvRecorder3d2Panel::SetupController() {
  mController.SetControls(&mDevice);
  mController.SetMoreControls(&mDevice2, &mLeft, &mRight);
}

void CDvRecorder3d2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kRecorderLeftId, mLeft);
  DDX_Control(dx, kRecorderDeviceId, mDevice);
  DDX_Control(dx, kRecorderRightId, mRight);
  DDX_Control(dx, kRecorderDevice2Id, mDevice2);
}

// As on the other pages, the buttons must be bound by the base call before they can take tooltips.
BOOL CDvRecorder3d2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mLeft.SetTooltipText("Turn on the left camcorder");
  mRight.SetTooltipText("Turn on the right camcorder");
  return TRUE;
}

BEGIN_MESSAGE_MAP(CDvRecorder3d2Panel, TControllerPanel<CDvRecorder3d2Controller>)
ON_CBN_SELCHANGE(kRecorderDeviceId, OnSelchangeDevice)
ON_CBN_SELCHANGE(kRecorderDevice2Id, OnSelchangeDevice2)
ON_BN_CLICKED(kRecorderLeftId, OnLeft)
ON_BN_CLICKED(kRecorderRightId, OnRight)
END_MESSAGE_MAP()

CDvRecordingPanel::CDvRecordingPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kDvRecordingPanelTemplate, applicationId, parent) {}

// Both boxes are plain CButton members, not tooltip buttons, which is why this page needs no
// OnInitDialog of its own.
void CDvRecordingPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kRecordToFileId, mToFile);
  DDX_Control(dx, kRecordToTapeId, mToTape);
}

BEGIN_MESSAGE_MAP(CDvRecordingPanel, TControllerPanel<CDvRecordingController>)
ON_BN_CLICKED(kRecordToFileId, OnToFile)
ON_BN_CLICKED(kRecordToTapeId, OnToTape)
END_MESSAGE_MAP()

// Hot key.

CHotKey2Panel::CHotKey2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kHotKeyPanelTemplate, applicationId, parent) {}

void CHotKey2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kHotKeyCtlId, mCtl);
  DDX_Control(dx, kHotKeyAltId, mAlt);
  DDX_Control(dx, kHotKeyShiftId, mShift);
  DDX_Control(dx, kHotKeyCodeId, mKeyCode);
}

BOOL CHotKey2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mCtl.SetTooltipText("Hold the CTRL key down");
  mAlt.SetTooltipText("Hold the ALT key down");
  mShift.SetTooltipText("Hold the SHIFT key down");
  return TRUE;
}

// The three modifier boxes and the key list each report separately, so the controller receives a
// combination such as CTL + SHIFT + key as three single changes.
BEGIN_MESSAGE_MAP(CHotKey2Panel, TControllerPanel<CHotKey2Controller>)
ON_BN_CLICKED(kHotKeyCtlId, OnCtl)
ON_BN_CLICKED(kHotKeyAltId, OnAlt)
ON_BN_CLICKED(kHotKeyShiftId, OnShift)
ON_CBN_SELCHANGE(kHotKeyCodeId, OnSelchangeKeyCode)
END_MESSAGE_MAP()

// Upload.

CFtpInfo2Panel::CFtpInfo2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kFtpInfoPanelTemplate, applicationId, parent) {}

// The six fields are bound here; the captions between them are not.
void CFtpInfo2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kFtpServerId, mServer);
  DDX_Control(dx, kFtpPathId, mPath);
  DDX_Control(dx, kFtpUserNameId, mUserName);
  DDX_Control(dx, kFtpPasswordId, mPassword);
  DDX_Control(dx, kFtpPortId, mPort);
  DDX_Control(dx, kFtpPassiveId, mPassive);
}

BOOL CFtpInfo2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mPassive.SetTooltipText("PASV setting for the FTP server");
  return TRUE;
}

// Passive is the only control with an entry. Typing in the text fields passes through no handler
// of this page; the controller has only the field pointers from SetupController.
BEGIN_MESSAGE_MAP(CFtpInfo2Panel, TControllerPanel<CFtpInfo2Controller>)
ON_BN_CLICKED(kFtpPassiveId, OnPassive)
END_MESSAGE_MAP()

CImageUploadPanel::CImageUploadPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kImageUploadPanelTemplate, applicationId, parent) {}

void CImageUploadPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kUploadStatusId, mStatus);
  DDX_Control(dx, kUploadStartId, mStart);
}

// One button and one handler serve this page, so the same click entry is used whatever the
// button's current caption is.
BEGIN_MESSAGE_MAP(CImageUploadPanel, TControllerPanel<CImageUploadController>)
ON_BN_CLICKED(kUploadStartId, OnStart)
END_MESSAGE_MAP()

CTimeIntervalPanel::CTimeIntervalPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kTimeIntervalPanelTemplate, applicationId, parent) {}

void CTimeIntervalPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kIntervalId, mInterval);
}

// CBN_SELCHANGE covers a choice from the list. Text typed into an editable combo box is reported
// by other notifications, which have no entry here.
BEGIN_MESSAGE_MAP(CTimeIntervalPanel, TControllerPanel<CTimeIntervalController>)
ON_CBN_SELCHANGE(kIntervalId, OnSelchangeInterval)
END_MESSAGE_MAP()
