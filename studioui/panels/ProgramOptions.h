// The program options: the engine settings that belong to no one conversion
// (the MP3 encoder library, the RealMedia folders, the MPEG-1 audio channels,
// the task bar, DVD input, the recording folder), one page each in a stacked
// dialog whose pages depend on the running application.
//
// The pages edit working copies; OK hands them to the engine's settings, and
// only then does the engine check the encoder library, against the path that
// was accepted.
#pragma once

#include "graphengine/system/EngineSettings.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ProgramOptionControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/SkinButtons.h"
#include "uikit/panels/PanelStack.h"

enum : UINT {
  kLameDllPathPanelTemplate = 7064,
  kRealAlternativePathPanelTemplate = 7119,
  kMpegAudioDecoderPanelTemplate = 7063,
  kMinimizeTaskBarPanelTemplate = 7065,
  kDvdRipSettingPanelTemplate = 7131,
  kRecordingPathPanelTemplate = 7130,
};
enum : int {
  kOptionPathId = 11180,
  kOptionBrowseId = 11181,
  kOptionDownloadId = 11182,  // also the second path of the RealMedia page
  kOptionBrowse2Id = 11183,
  kMpegLeftId = 11129,
  kMpegRightId = 11130,
  kMpegBothId = 11131,
  kMinimizeTaskBarId = 11026,
  kMergeSeamlessCellsId = 7125,
};

class CLameDllPathPanel : public CResourceObjectPanel {
 public:
  explicit CLameDllPathPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CLameDllPathPanel() override;
  void SetupController() override { mController.SetControls(&mPath, &mBrowse); }
  BOOL OnInitDialog() override;
  CLameDllPathController& GetController() { return mController; }
  CEntryField& GetPathField() { return mPath; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBrowse() { mController.PromptFilePath(); }
  DECLARE_MESSAGE_MAP()

 private:
  CLameDllPathController mController;
  CEntryField mPath;
  CTooltipButton mBrowse;
  CTooltipButton mDownload;
};

class CRealAlternativePathPanel : public CResourceObjectPanel {
 public:
  explicit CRealAlternativePathPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CRealAlternativePathPanel() override;
  void SetupController() override { mController.SetControls(&mPath, &mBrowse, &mPath2, &mBrowse2); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBrowse() { mController.PromptFilePath(); }
  afx_msg void OnBrowse2() { mController.PromptFilePath2(); }
  DECLARE_MESSAGE_MAP()

 private:
  CRealAlternativePathController mController;
  CEntryField mPath;
  CButton mBrowse;
  CEntryField mPath2;
  CButton mBrowse2;
};

class CMpegAudioDecoderPanel : public CResourceObjectPanel {
 public:
  explicit CMpegAudioDecoderPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CMpegAudioDecoderPanel() override;
  void SetupController() override { mController.SetControls(&mLeft, &mRight, &mBoth); }
  BOOL OnInitDialog() override;
  CButton& GetLeft() { return mLeft; }
  CButton& GetRight() { return mRight; }
  CButton& GetBoth() { return mBoth; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBoth() { mController.EnterBoth(); }
  afx_msg void OnLeft() { mController.EnterLeft(); }
  afx_msg void OnRight() { mController.EnterRight(); }
  DECLARE_MESSAGE_MAP()

 private:
  CMpegAudioDecoderController mController;
  CTooltipButton mLeft;
  CTooltipButton mRight;
  CTooltipButton mBoth;
};

class CMinimizeTaskBarPanel : public CResourceObjectPanel {
 public:
  explicit CMinimizeTaskBarPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CMinimizeTaskBarPanel() override;
  void SetupController() override { mController.SetControls(&mBox); }
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBox() { mController.EnterMinimizeTaskBar(); }
  DECLARE_MESSAGE_MAP()

 private:
  CMinimizeTaskBarController mController;
  CTooltipButton mBox;
};

class CDvdRipSettingPanel : public CResourceObjectPanel {
 public:
  explicit CDvdRipSettingPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CDvdRipSettingPanel() override;
  void SetupController() override { mController.SetControls(&mBox); }
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBox() { mController.EnterMergeSeamlessCells(); }
  DECLARE_MESSAGE_MAP()

 private:
  CDvdRipSettingsController mController;
  CTooltipButton mBox;
};

class CRecordingPathPanel : public CResourceObjectPanel {
 public:
  explicit CRecordingPathPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CRecordingPathPanel() override;
  void SetupController() override { mController.SetControls(&mPath, &mBrowse); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBrowse() { mController.PromptFilePath(); }
  DECLARE_MESSAGE_MAP()

 private:
  CRecordingPathController mController;
  CEntryField mPath;
  CButton mBrowse;
};

class CProgramOptionsDialog : public CStackExportDialog {
 public:
  static constexpr const char* kCaption = "Options";

  explicit CProgramOptionsDialog(CWnd* parent = nullptr);
  ~CProgramOptionsDialog() override;

  // Runs the dialog; after OK the working copies go to the engine's settings
  // and the engine checks the encoder library against the accepted path
  // (true); after Cancel nothing changes (false).
  static bool Prompt();
  // Hands the working copies to the engine's settings.
  void Accept();

  // Copies the engine's settings, adds the pages the running application
  // needs and binds each to its setting.
  void SetupPanels() override;
  CGlobalSetting& GetGlobalSettings() { return mGlobal; }
  CLocalSetting& GetLocalSettings() { return mLocal; }

  // The pages each application shows (false without an application id).
  static bool NeedsLame();
  static bool NeedsRealAlternative();
  static bool NeedsMpegAudioDecoder();
  static bool NeedsTaskBarMinimize();
  static bool NeedsDvdRip();
  static bool NeedsRecordingPath();

  CLameDllPathPanel& GetLamePanel() { return mLamePanel; }
  CMpegAudioDecoderPanel& GetMpegPanel() { return mMpegPanel; }

 private:
  CGlobalSetting mGlobal;
  CLocalSetting mLocal;
  CStackPanelInfo mLamePage;
  CLameDllPathPanel mLamePanel{1};
  CStackPanelInfo mRealPage;
  CRealAlternativePathPanel mRealPanel{0};
  CStackPanelInfo mMpegPage;
  CMpegAudioDecoderPanel mMpegPanel{1};
  CStackPanelInfo mTaskBarPage;
  CMinimizeTaskBarPanel mTaskBarPanel{1};
  CStackPanelInfo mDvdPage;
  CDvdRipSettingPanel mDvdPanel{0};
  CStackPanelInfo mRecordingPage;
  CRecordingPathPanel mRecordingPanel{0};
};
