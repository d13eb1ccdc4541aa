// Two panels that keep one document each: the main panel through the
// persistent data host ("Data.xml" in the per-user folder, or a file the user
// picks), the top panel through a file the user picks with its own filter.
#pragma once

#include "uikit/panels/Panel.h"
#include "uikit/storage/PersistDataHost.h"

class CPersistObject;

enum : LONG {
  // The top panel's document was replaced, loaded or saved under a new path.
  kTopPanelDocumentMessage = 1222321,
};

// Loads the default document when its window starts and saves it when the
// window goes; File Open and File Save load and save through the host.
class CMainPanel : public CPanel, public CPersistDataHost {
 public:
  CMainPanel(UINT templateId, CWnd* parent);
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnFileOpen();
  afx_msg void OnFileSave();
  DECLARE_MESSAGE_MAP()
};

class CTopPanel : public CPanel {
 public:
  CTopPanel(UINT templateId, CWnd* parent);
  CString& GetFilePath() { return mFilePath; }

  // The document; none in the base.
  virtual CPersistObject* GetObjectA() { return nullptr; }
  // Each does nothing without a document.
  // False when there is no object or it could not be written.
  virtual bool SaveData();
  virtual void LoadData();
  // Takes path as the file, loads, refreshes and tells the listeners.
  virtual void LoadData(const char* path);

 protected:
  // The user's choice of a file to open or to save, empty when cancelled.
  virtual CString AskFile(bool open);
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();
  void ReportSaveFailure(const CString& path);
  DECLARE_MESSAGE_MAP()

  CString mFilePath;
  CString mFilterDescription = "Test (*.tst)";
  CString mFilterPattern = "*.tst";
};
