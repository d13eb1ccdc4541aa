// The pages that edit the target catalogue: a device platform's sync
// settings, its folders on the device and its notes (and a read-only notes
// line for the device choice), the platform editor that stacks them, and the
// name and video pages of a conversion rule.
#pragma once

#include "mediamodel/TargetDecisions.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/TargetControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/panels/PanelStack.h"

// Template ids and control ids are looked up separately. A number may therefore stand in both
// lists, as 7138 does for the sync template and the platform field. Within this list each number
// must be unique, because the templates are registered under it.
enum : UINT {
  kTargetConversionNameTemplate = 7132,
  kTargetConversionVideoTemplate = 7133,
  kTargetPlatformSyncTemplate = 7138,
  kTargetPlatformNotesTemplate = 7139,
  kTargetPlatformInfoTemplate = 7140,
  kTargetPlatformDirectoryTemplate = 7152,
};

// An id has to be unique only within one template. The name, notes and active ids are each used by
// more than one page, so before a page gets another control, check its own template for the number
// rather than this whole list.
enum : int {
  kTargetNameId = 7055,
  kTargetNotesId = 7111,
  kTargetCanSyncId = 7145,
  kTargetActiveId = 7147,
  kTargetLyrafoldId = 7146,
  kTargetQuarnelId = 7148,
  kTargetPlayListId = 7086,
  kTargetRootDirId = 7173,
  kTargetVideoDirId = 7056,
  kTargetAudioDirId = 7057,
  kTargetPictureDirId = 7058,
  kTargetRingtoneDirId = 7059,
  kTargetInfoLabelId = 6006,
  kTargetPlatformId = 7138,
  kTargetMediaId = 7128,
  kTargetDirectoryId = 7112,
  kTargetMaxPixelsId = 7131,
  kTargetMinPixelsId = 7133,
  kTargetHorizontalAlignmentId = 7139,
  kTargetVerticalAlignmentId = 7141,
  kTargetMaxBitrateId = 7137,
  kTargetDiscreteVideoId = 7135,
  kTargetDiscreteFrameRateId = 7136,
  kTargetAutoRotationId = 7152,
};

// Holds the controls and passes clicks on, but takes no decision itself: each handler calls one
// Enter method of mController, which knows the controls from SetupController.
class CTargetPlatformSyncPanel : public TControllerPanel<CTargetPlatformController> {
 public:
  explicit CTargetPlatformSyncPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  CEntryField& GetName() { return mName; }
  CButton& GetCanSync() { return mCanSync; }
  CButton& GetActive() { return mActive; }
  CEntryField& GetSyncText() { return mSyncText; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The handler passes no value; the controller was given the button itself in SetupController.
  afx_msg void OnCanSync() { mController.EnterCanSync(); }
  afx_msg void OnActive() { mController.EnterActive(); }
  afx_msg void OnLyrafold() { mController.EnterLyrafoldActive(); }
  afx_msg void OnQuarnel() { mController.EnterQuarnelActive(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEntryField mName;
  CButton mCanSync;
  CButton mActive;
  CButton mLyrafold;
  CButton mQuarnel;
  CEntryField mPlayList;
  CEntryField mSyncText;
};

// Has no message map of its own, as the page consists of entry fields and has no button to
// forward.
class CTargetPlatformDirectoryPanel : public TControllerPanel<CTargetPlatformController> {
 public:
  // Sizes both mFolders and the id table used to attach them. The row loop in RegisterTemplates
  // and the argument list in SetupController spell out five entries themselves, so a new folder
  // has to be added there too.
  static constexpr int kFolderCount = 5;
  explicit CTargetPlatformDirectoryPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  // Root, video, audio, picture, ring tone.
  CEntryField& GetFolder(int index) { return mFolders[index]; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CEntryField mFolders[kFolderCount];
};

// Uses the same controller type as the sync page, with the notes field as its only control.
class CTargetPlatformNotesPanel : public TControllerPanel<CTargetPlatformController> {
 public:
  explicit CTargetPlatformNotesPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  CEntryField& GetNotes() { return mNotes; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CEntryField mNotes;
};

// Works with another controller type than the editing pages. Its one control is a static text,
// which takes no input, so the page can only display.
class CTargetPlatformInfoPanel : public TControllerPanel<CTargetPlatformNotesController> {
 public:
  explicit CTargetPlatformInfoPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override { mController.SetControls(&mLabel); }
  CStatic& GetLabel() { return mLabel; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CStatic mLabel;
};

// Owns the working copy, the pages and their stack entries as plain members. The pages point into
// the copy, so a dialog must stay alive for as long as its pages are in use.
class CTargetPlatformDialog : public CStackExportDialog {
 public:
  static constexpr const char* kCaption = "Platform";

  explicit CTargetPlatformDialog(CWnd* parent = nullptr);
  ~CTargetPlatformDialog() override;
  // Edits a copy of the platform; on OK the copy goes back into it.
  static bool Prompt(CTargetPlatform& platform);
  // The same on this dialog: copies in, runs it, copies back after OK.
  bool Run(CTargetPlatform& platform);
  // Gives the working copy by reference: a change made through it is part of what Run hands back
  // after OK.
  CTargetPlatform& GetTargetConversion() { return mPlatform; }
  // Copies the value, so the caller's platform is not touched by later edits. The pages keep their
  // pointer to mPlatform, whose address stays the same.
  void SetData(const CTargetPlatform& platform) { mPlatform = platform; }
  void SetupPanels() override;

  CTargetPlatformSyncPanel& GetSyncPanel() { return mSyncPanel; }
  CTargetPlatformDirectoryPanel& GetDirectoryPanel() { return mDirectoryPanel; }
  CTargetPlatformNotesPanel& GetNotesPanel() { return mNotesPanel; }

 private:
  // Declared before the pages that point to it. Members are destroyed in reverse order, so the
  // copy outlives them.
  CTargetPlatform mPlatform;
  // Each page has its own stack entry; SetupPanels passes the two to AddPanel as a pair.
  CStackPanelInfo mSyncPage;
  CTargetPlatformSyncPanel mSyncPanel;
  CStackPanelInfo mDirectoryPage;
  CTargetPlatformDirectoryPanel mDirectoryPanel;
  CStackPanelInfo mNotesPage;
  CTargetPlatformNotesPanel mNotesPanel;
};

// A conversion rule's platform, name, notes, media type and active flag;
// it decides which output pages apply (SetPanels).
class CTargetConversionNamePanel : public TControllerPanel<CTargetConversionController> {
 public:
  explicit CTargetConversionNamePanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  // The parameter is a reference to an array, so a list with a length other than kPanelCount does
  // not compile.
  void SetPanels(CObjectPanel* const (&panels)[CTargetConversionController::kPanelCount]) {
    mController.SetPanels(panels);
  }
  // Gives access to this page's own controller, the one that SetPanels and the handlers below work
  // on.
  CTargetConversionController& GetRuleController() { return mController; }
  CEntryField& GetPlatform() { return mPlatform; }
  CEntryField& GetName() { return mName; }
  CComboBox& GetMedia() { return mMedia; }
  CButton& GetActive() { return mActive; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Runs on CBN_SELCHANGE, when the list already has its new selection. Selecting an entry from
  // code sends no such message, so the controller is not called then.
  afx_msg void OnSelchangeMedia() { mController.EnterMedia(); }
  afx_msg void OnActive() { mController.EnterActive(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEntryField mPlatform;
  CEntryField mName;
  CEntryField mNotes;
  CComboBox mMedia;
  CButton mActive;
  // Attached and handed to nobody: it shows nothing.
  CEdit mDirectory;
};

// A conversion rule's pixel bounds, alignment, bitrate limit and flags.
class CTargetConversionVideoPanel : public TControllerPanel<CTargetConversionController> {
 public:
  explicit CTargetConversionVideoPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  // Passes all eight controls of the page, also those without a getter here.
  void SetupController() override;
  CEntryField& GetMaxPixels() { return mMaxPixels; }
  CEntryField& GetMaxBitrate() { return mMaxBitrate; }
  CEntryField& GetHorizontalAlignment() { return mHorizontalAlignment; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The three flags are forwarded one by one, so the controller learns from the call which box was
  // clicked.
  afx_msg void OnAutoRotation() { mController.EnterAutoRotation(); }
  afx_msg void OnDiscreteVideo() { mController.EnterDiscreteVideo(); }
  afx_msg void OnDiscreteFrameRate() { mController.EnterDiscreteFrameRate(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEntryField mMaxPixels;
  CEntryField mMinPixels;
  CEntryField mHorizontalAlignment;
  CEntryField mVerticalAlignment;
  CEntryField mMaxBitrate;
  CButton mDiscreteVideo;
  CButton mDiscreteFrameRate;
  CButton mAutoRotation;
};
