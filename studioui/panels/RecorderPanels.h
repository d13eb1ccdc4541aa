// The pages of the recording settings: the sound input, one or two webcams,
// one or two DV camcorders and where a DV recording goes, the hot key, and
// the picture upload (FTP account, start and stop, interval).
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/RecorderControllers.h"
#include "studioui/controllers/RecordingOptionControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/SkinButtons.h"

// Each value links a RegisterPanelTemplate call with the constructor that asks for the same
// template, so the values must stay distinct. They are a separate set of numbers from the control
// ids below.
enum : UINT {
  kAudioSourcePanelTemplate = 7024,
  kHotKeyPanelTemplate = 7026,
  kVideoRecorderPanelTemplate = 7027,
  kFtpInfoPanelTemplate = 7040,
  kVideoRecorder3dPanelTemplate = 7043,
  kDvRecorderPanelTemplate = 7067,
  kDvRecorder3dPanelTemplate = 7070,
  kImageUploadPanelTemplate = 7120,
  kTimeIntervalPanelTemplate = 7124,
  kVideoRecorder3dDialogTemplate = 7129,
  kDvRecordingPanelTemplate = 7150,
};

// Control ids have to be unique within one page, not across pages, because each page is a window
// of its own. kRecorderDeviceId, for example, is the device list on the audio, webcam and
// camcorder pages alike. A new id must also avoid the literal caption ids in the FTP template,
// which run from 11192 to 11200 in steps of two.
enum : int {
  kRecorderDeviceLabelId = 11116,
  kRecorderDeviceId = 11117,
  kRecorderDevice2Id = 11119,
  kAudioPortLabelId = 1002,
  kAudioConnectorId = 11060,
  kAudioVolumeLabelId = 11118,
  kAudioAutoId = 11126,
  kAudioManualId = 11127,
  kAudioVolumeId = 11128,
  kRecorderMoreId = 11184,
  kRecorderMore2Id = 11185,
  kRecorderSizeLabelId = 11176,
  kRecorderSizeId = 11133,
  kRecorderRateLabelId = 1038,
  kRecorderRateId = 11073,
  kRecordAudioId = 11040,
  kAddTimeStampId = 11041,
  kRecorderLeftId = 11189,
  kRecorderRightId = 11190,
  kRecordToFileId = 7169,
  kRecordToTapeId = 7170,
  kHotKeyLabelId = 11120,
  kHotKeyCtlId = 11043,
  kHotKeyAltId = 11044,
  kHotKeyShiftId = 11045,
  kHotKeyCodeId = 11046,
  kFtpServerId = 11193,
  kFtpPathId = 11180,
  kFtpUserNameId = 11197,
  kFtpPasswordId = 11199,
  kFtpPortId = 11201,
  kFtpPassiveId = 11195,
  kUploadStatusId = 7100,
  kUploadStartId = 7099,
  kIntervalLabelId = 7102,
  kIntervalId = 7103,
};

// Broadcast by a camera page (p: the page) for the left or only camera's
// "More..." and for the right camera's.
enum : LONG { kCameraMoreMessage = 69881234, kCamera2MoreMessage = 69881235 };

// Sound input page that can work with either of two controllers. The choice is made at run time by
// a constructor flag, so the page derives from CResourceObjectPanel directly and registers its
// controller by hand, where the other pages name one controller type as a template argument.
class CAudioSource2Panel : public CResourceObjectPanel {
 public:
  // The DV page also offers the camcorders' own sound.
  explicit CAudioSource2Panel(bool dv = false, ULONG applicationId = 0, CWnd* parent = nullptr);
  // Detaches the controllers from the base class before the members go.
  ~CAudioSource2Panel() override;
  void SetupController() override;
  BOOL OnInitDialog() override;
  // Every handler and the setup go through this function, so they all reach the same controller.
  // The DV controller is returned as a reference to the plain type, so callers can use only what
  // that type declares.
  CAudioSource2Controller& GetAudioController() { return mDv ? mDvController : mController; }
  CComboBox& GetDevice() { return mDevice; }
  CComboBox& GetConnector() { return mConnector; }
  CTooltipButton& GetAuto() { return mAuto; }
  CTooltipButton& GetManual() { return mManual; }
  CSliderCtrl& GetVolume() { return mVolume; }
  CStatic& GetPortLabel() { return mPortLabel; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeDevice() { GetAudioController().EnterDevice(); }
  afx_msg void OnSelchangeConnector() { GetAudioController().EnterConnector(); }
  // Auto and Manual share one Enter call and differ in the flag: true for automatic level, false
  // for manual.
  afx_msg void OnAuto() { GetAudioController().EnterAutoVolume(true); }
  afx_msg void OnManual() { GetAudioController().EnterAutoVolume(false); }
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  // Must keep its value for the life of the page. If it changed after construction, the handlers
  // would talk to a controller that never received the controls, while the base class still held
  // the other one.
  bool mDv;
  // Both controllers are built with every page, whichever one mDv selects.
  CAudioSource2Controller mController;
  CDvAudioSource2Controller mDvController;
  CStatic mDeviceLabel;
  CComboBox mDevice;
  CStatic mPortLabel;
  CComboBox mConnector;
  CStatic mVolumeLabel;
  CTooltipButton mAuto;
  CTooltipButton mManual;
  CSliderCtrl mVolume;
};

// Page for a single webcam. Its controls and the constructor that takes a template are protected,
// so a derived page can reuse the wiring with a different layout.
class CVideoRecorder2Panel : public TControllerPanel<CVideoRecorder2Controller> {
 public:
  explicit CVideoRecorder2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  BOOL OnInitDialog() override;
  // Tells the controller which page holds the sound settings. The owner passes null before the
  // audio page goes away, as the one-camera settings dialog does in its destructor.
  virtual void SetPanels(CPanel* audioPanel) { mController.SetPanels(audioPanel); }
  CComboBox& GetDevice() { return mDevice; }
  CTooltipButton& GetMore() { return mMore; }
  CComboBox& GetSize() { return mSize; }
  CComboBox& GetFrameRate() { return mFrameRate; }
  CTooltipButton& GetRecordAudio() { return mRecordAudio; }
  CTooltipButton& GetTimeStamp() { return mTimeStamp; }

 protected:
  CVideoRecorder2Panel(UINT baseTemplate, ULONG applicationId, CWnd* parent);
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeDevice() { mController.EnterDevice(); }
  afx_msg void OnSelchangeSize() { mController.EnterSize(); }
  afx_msg void OnSelchangeFrameRate() { mController.EnterFrameRate(); }
  afx_msg void OnRecordAudio() { mController.EnterCaptureAudio(); }
  afx_msg void OnTimeStamp() { mController.EnterAddTimeStamp(); }
  // Unlike the other handlers this one bypasses the controller. It sends the message to the page's
  // listeners with the page itself as p, and what happens next is up to them.
  afx_msg void OnMore() { Broadcast(kCameraMoreMessage, this, nullptr); }
  DECLARE_MESSAGE_MAP()

  CComboBox mDevice;
  CTooltipButton mMore;
  CComboBox mSize;
  CComboBox mFrameRate;
  CTooltipButton mRecordAudio;
  CTooltipButton mTimeStamp;
};

// Page for a left and a right webcam that share one size, frame rate, sound and time stamp
// setting. It repeats the single-camera controls instead of deriving from that page, because its
// base class is tied to a different controller type.
class CVideoRecorder3d2Panel : public TControllerPanel<CVideoRecorder3d2Controller> {
 public:
  explicit CVideoRecorder3d2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  BOOL OnInitDialog() override;
  // Has a second parameter and belongs to an unrelated class, so it does not override the
  // single-camera page's SetPanels.
  void SetPanels(CPanel* audioPanel, CPanel* panel3d);
  // Hands out the controller itself, so a caller can change its state directly without going
  // through the page.
  CVideoRecorder3d2Controller& GetCameras() { return mController; }
  CComboBox& GetDevice() { return mDevice; }
  CComboBox& GetDevice2() { return mDevice2; }
  CTooltipButton& GetLeft() { return mLeft; }
  CTooltipButton& GetRight() { return mRight; }
  CTooltipButton& GetMore() { return mMore; }
  CTooltipButton& GetMore2() { return mMore2; }
  CComboBox& GetSize() { return mSize; }
  CComboBox& GetFrameRate() { return mFrameRate; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeDevice() { mController.EnterDevice(); }
  afx_msg void OnSelchangeDevice2() { mController.EnterDevice2(); }
  afx_msg void OnSelchangeSize() { mController.EnterSize(); }
  afx_msg void OnSelchangeFrameRate() { mController.EnterFrameRate(); }
  afx_msg void OnRecordAudio() { mController.EnterCaptureAudio(); }
  afx_msg void OnTimeStamp() { mController.EnterAddTimeStamp(); }
  // The controller counts its video sources: source 1 is the left camera and source 2 the right
  // one. The device handlers follow the same split, with the plain name for left.
  afx_msg void OnLeft() { mController.EnterVideoSource1Check(); }
  afx_msg void OnRight() { mController.EnterVideoSource2Check(); }
  afx_msg void OnMore() { Broadcast(kCameraMoreMessage, this, nullptr); }
  // Differs from OnMore only in the message, which is how a listener knows that the right camera
  // is meant.
  afx_msg void OnMore2() { Broadcast(kCamera2MoreMessage, this, nullptr); }
  DECLARE_MESSAGE_MAP()

 private:
  // The members follow the page from top to bottom: left row, right row, then the shared settings.
  CTooltipButton mLeft;
  CComboBox mDevice;
  CTooltipButton mMore;
  CTooltipButton mRight;
  CComboBox mDevice2;
  CTooltipButton mMore2;
  CComboBox mSize;
  CComboBox mFrameRate;
  CTooltipButton mRecordAudio;
  CTooltipButton mTimeStamp;
};

// Page with nothing but a list of camcorders, so the list is the one control its controller is
// given.
class CDvRecorder2Panel : public TControllerPanel<CDvRecorder2Controller> {
 public:
  explicit CDvRecorder2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override { mController.SetControls(&mDevice); }
  CComboBox& GetDevice() { return mDevice; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeDevice() { mController.EnterDevice(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mDevice;
};

// Camcorder counterpart of the two-webcam page, with the same left and right scheme but no size,
// rate or sound controls.
class CDvRecorder3d2Panel : public TControllerPanel<CDvRecorder3d2Controller> {
 public:
  explicit CDvRecorder3d2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  BOOL OnInitDialog() override;
  CComboBox& GetDevice() { return mDevice; }
  CComboBox& GetDevice2() { return mDevice2; }
  CTooltipButton& GetLeft() { return mLeft; }
  CTooltipButton& GetRight() { return mRight; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeDevice() { mController.EnterDevice(); }
  afx_msg void OnSelchangeDevice2() { mController.EnterDevice2(); }
  // Same numbering as for the webcams: source 1 is left, source 2 is right.
  afx_msg void OnLeft() { mController.EnterVideoSource1Check(); }
  afx_msg void OnRight() { mController.EnterVideoSource2Check(); }
  DECLARE_MESSAGE_MAP()

 private:
  CTooltipButton mLeft;
  CComboBox mDevice;
  CTooltipButton mRight;
  CComboBox mDevice2;
};

// Chooses where a DV recording goes. File and tape are independent check boxes and not radio
// buttons, so the controls themselves allow both or neither to be ticked.
class CDvRecordingPanel : public TControllerPanel<CDvRecordingController> {
 public:
  explicit CDvRecordingPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  // Tape comes first here, the reverse of the order on the page and of the members below. Both are
  // CButton pointers, so tidying the order would silently swap the two targets.
  void SetupController() override { mController.SetControls(&mToTape, &mToFile); }
  // Passes both pages on in the order given; their roles are fixed by the controller.
  void SetPanels(CPanel* first, CPanel* second) { mController.SetPanels(first, second); }
  CButton& GetToFile() { return mToFile; }
  CButton& GetToTape() { return mToTape; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnToFile() { mController.EnterRecordToFileCheck(); }
  afx_msg void OnToTape() { mController.EnterRecordToTapeCheck(); }
  DECLARE_MESSAGE_MAP()

 private:
  CButton mToFile;
  CButton mToTape;
};

// Edits a key combination made of three modifier boxes and one key from a list.
class CHotKey2Panel : public TControllerPanel<CHotKey2Controller> {
 public:
  explicit CHotKey2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  // The three boxes share a type, so the order Ctl, Alt, Shift has to be kept by hand.
  void SetupController() override { mController.SetControls(&mCtl, &mAlt, &mShift, &mKeyCode); }
  BOOL OnInitDialog() override;
  CTooltipButton& GetCtl() { return mCtl; }
  CTooltipButton& GetAlt() { return mAlt; }
  CTooltipButton& GetShift() { return mShift; }
  CComboBox& GetKeyCode() { return mKeyCode; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnCtl() { mController.EnterCtl(); }
  afx_msg void OnAlt() { mController.EnterAlt(); }
  afx_msg void OnShift() { mController.EnterShift(); }
  afx_msg void OnSelchangeKeyCode() { mController.EnterKeyCode(); }
  DECLARE_MESSAGE_MAP()

 private:
  CTooltipButton mCtl;
  CTooltipButton mAlt;
  CTooltipButton mShift;
  CComboBox mKeyCode;
};

// Page for the account and target path of an FTP upload. The text fields are handed to the
// controller as they are, and just the Passive box has a handler.
class CFtpInfo2Panel : public TControllerPanel<CFtpInfo2Controller> {
 public:
  explicit CFtpInfo2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  // Only the first path is on the page.
  void SetupController() override {
    // The path field comes sixth, after the Passive box, and the three nulls after it stand for
    // controls this page does not have. Server, user name, password and port are all CEntryField
    // pointers, so their order is not checked by the compiler.
    mController.SetControls(&mServer, &mUserName, &mPassword, &mPort, &mPassive, &mPath, nullptr, nullptr, nullptr);
  }
  BOOL OnInitDialog() override;
  CEntryField& GetServer() { return mServer; }
  CEntryField& GetPath() { return mPath; }
  CEntryField& GetUserName() { return mUserName; }
  // Returns the field, not its text; ES_PASSWORD in the template hides the characters on screen
  // but does not change the stored text.
  CEntryField& GetPassword() { return mPassword; }
  CEntryField& GetPort() { return mPort; }
  CTooltipButton& GetPassive() { return mPassive; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPassive() { mController.EnterPassive(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEntryField mServer;
  CEntryField mPath;
  CEntryField mUserName;
  CEntryField mPassword;
  CEntryField mPort;
  CTooltipButton mPassive;
};

// Start button with a status line. The controller gets the button and the text separately.
class CImageUploadPanel : public TControllerPanel<CImageUploadController> {
 public:
  explicit CImageUploadPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override {
    mController.SetControls(&mStart);
    // Gives the controller the status label, whose template text asks the user to click "Start".
    mController.SetStatics(&mStatus);
  }
  CButton& GetStart() { return mStart; }
  CStatic& GetStatus() { return mStatus; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnStart() { mController.EnterUpload(); }
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mStatus;
  CButton mStart;
};

// Page with a single combo box for the time between uploads.
class CTimeIntervalPanel : public TControllerPanel<CTimeIntervalController> {
 public:
  explicit CTimeIntervalPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override { mController.SetControls(&mInterval); }
  CEntryCombo& GetInterval() { return mInterval; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeInterval() { mController.EnterInterval(); }
  DECLARE_MESSAGE_MAP()

 private:
  // A CEntryCombo rather than a CComboBox, to go with the kEntryDropList style of its template.
  CEntryCombo mInterval;
};
