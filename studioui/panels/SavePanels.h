// The output file and output folder pages: the path with "Explore",
// "Browse..." (and for a file "Play"), what to do when the file exists, and
// for recordings the automatic date-and-time naming.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/SaveFileControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/SkinButtons.h"

// Declares pages that hold the controls for choosing an output file or folder and leave the
// decisions to an embedded controller. A page is built with a template id, which the resource
// panel base may swap for the application's own layout; its SetupController then connects the
// controls, and its click handlers each make one controller call. The recording page extends the
// file page, while the folder page stands apart with its own controller type. An application id of
// 0 stands for the running application.
enum : UINT {
  kSaveFilePanelTemplate = 7033,
  kSaveFileRecordingPanelTemplate = 7123,
  kSaveDirPanelTemplate = 7035,
  kSaveDirLyrafoldTemplate = 7154,
};

// Control ids need to be unique only within one dialog. The file and folder pages can therefore
// share the path, "Explore" and "Browse..." ids, and 7046 can also occur as a template number.
enum : int {
  kSaveToLabelId = 11009,
  kSavePathId = 11010,
  kSaveBrowseId = 11011,
  kSavePlayId = 11012,
  kSaveExistsLabelId = 11013,
  kSaveExploreId = 11014,
  kSaveReplaceListId = 7046,
  kSaveAutoNameId = 7101,
  kSaveSpecifyId = 11169,
  kSaveSameDirId = 11170,
  kSaveHelpId = 11155,
};

// The file page; with the auto-name box when its template has one.
class CSaveFile2Panel : public CResourceObjectPanel {
 public:
  // The flag goes to the controller's constructor. TControllerPanel builds its controller without
  // arguments, so this class embeds and registers its own.
  explicit CSaveFile2Panel(bool audio = false, ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CSaveFile2Panel() override;
  void SetupController() override;
  BOOL OnInitDialog() override;
  // The panel keeps no pointer of its own; the output goes straight to the controller.
  void SetOutput(COutputType2* output) { mController.SetOutput(output); }
  CSaveFile2Controller& GetSaveController() { return mController; }
  CEntryField& GetPath() { return mPath; }
  CTooltipButton& GetExplore() { return mExplore; }
  CTooltipButton& GetBrowse() { return mBrowse; }
  CTooltipButton& GetPlay() { return mPlay; }
  CComboBox& GetFileReplace() { return mFileReplace; }

 protected:
  // Lets a subclass supply another base template, which must still contain every control that this
  // class binds.
  CSaveFile2Panel(UINT baseTemplate, bool audio, ULONG applicationId, CWnd* parent);
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPlay() { mController.OpenFile(); }
  afx_msg void OnExplore() { mController.OpenFolder(); }
  afx_msg void OnBrowse() { mController.PromptFilePath(); }
  afx_msg void OnSelchangeReplace() { mController.EnterFileReplace(); }
  DECLARE_MESSAGE_MAP()

  CSaveFile2Controller mController;
  // The controls are declared after mController so that they are destroyed before it.
  CEntryField mPath;
  CTooltipButton mExplore;
  CTooltipButton mPlay;
  CTooltipButton mBrowse;
  CComboBox mFileReplace;
};

// Adds the automatic naming box to the file page and reuses its controller, handlers and
// destructor.
class CSaveFileRecordingPanel : public CSaveFile2Panel {
 public:
  explicit CSaveFileRecordingPanel(bool audio = false, ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  CButton& GetAutoName() { return mAutoName; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnAutoName() { mController.EnterAutoRename(); }
  DECLARE_MESSAGE_MAP()

 private:
  CButton mAutoName;
};

// Keeps the controller ahead of the controls, as the file page does, and unregisters it in the
// destructor.
class CSaveDir2Panel : public CResourceObjectPanel {
 public:
  explicit CSaveDir2Panel(bool flag = false, ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CSaveDir2Panel() override;
  void SetupController() override;
  BOOL OnInitDialog() override;
  CSaveDir2Controller& GetSaveController() { return mController; }
  CEntryField& GetPath() { return mPath; }
  CTooltipButton& GetExplore() { return mExplore; }
  CTooltipButton& GetBrowse() { return mBrowse; }
  CTooltipButton& GetSameDir() { return mSameDir; }
  CTooltipButton& GetSpecify() { return mSpecify; }
  CComboBox& GetFileReplace() { return mFileReplace; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnExplore() { mController.OpenFolder(); }
  afx_msg void OnBrowse() { mController.PromptFilePath(); }
  afx_msg void OnSelchangeReplace() { mController.EnterFileReplace(); }
  // The two radios drive one setting: this one turns it on and "Specify" turns it off.
  afx_msg void OnSameDir() { mController.EnterSameDir(true); }
  afx_msg void OnSpecify() { mController.EnterSameDir(false); }
  DECLARE_MESSAGE_MAP()

 private:
  CSaveDir2Controller mController;
  CTooltipButton mSameDir;
  CTooltipButton mSpecify;
  CEntryField mPath;
  CTooltipButton mExplore;
  CTooltipButton mBrowse;
  CComboBox mFileReplace;
};
