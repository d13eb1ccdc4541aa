// The base of every application object: common controls, the application
// name from the application id, the maker's registry key, the debug logger,
// the splash window; the About, web and help commands and the edit commands
// applied to the focused field.
#pragma once

#include <string>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/WinApp.h"
#include "winkit/Tracer.h"

class CDebugLogger;

class COmbrelleApp : public CWinApp, public CListener {
 public:
  COmbrelleApp();
  ~COmbrelleApp() override;

  // False, after telling the user why, when a step of the start failed.
  BOOL InitInstance() override;
  int ExitInstance() override;

  static void About();
  static void Web();
  static void TryApplication(unsigned long id);
  // Whether an edit command (ID_EDIT_...) applies to the focused field:
  // undo and redo never, cut and copy with a selection, paste and select
  // all in an editable field, clear with a selection in an edit field.
  static bool IsEditCommandEnabled(UINT command);

  CDebugLogger* GetDebugLogger() const { return mDebugLogger; }
  ULONG GetSplashBitmap() const { return mSplashBitmap; }
  void SetSplashBitmap(ULONG id) { mSplashBitmap = id; }

  static constexpr const char* kMakerKey = "Ombrelle";

 protected:
  // A failed step: the message box, then the start ends.
  BOOL FailStart(const char* step);
  // Null when the logger cannot be made.
  virtual CDebugLogger* CreateDebugLogger();

  afx_msg void OnAppAbout();
  afx_msg void OnHelpFinder();
  afx_msg void OnEditUndo() {}
  afx_msg void OnEditRedo() {}
  afx_msg void OnEditCut();
  afx_msg void OnEditCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnEditClear();
  afx_msg void OnEditSelectAll();
  // Each enables its command as IsEditCommandEnabled says.
  afx_msg void OnUpdateEditUndo(CCmdUI* ui) { UpdateEditCommand(ui); }
  afx_msg void OnUpdateEditRedo(CCmdUI* ui) { UpdateEditCommand(ui); }
  afx_msg void OnUpdateEditCut(CCmdUI* ui) { UpdateEditCommand(ui); }
  afx_msg void OnUpdateEditCopy(CCmdUI* ui) { UpdateEditCommand(ui); }
  afx_msg void OnUpdateEditPaste(CCmdUI* ui) { UpdateEditCommand(ui); }
  afx_msg void OnUpdateEditClear(CCmdUI* ui) { UpdateEditCommand(ui); }
  afx_msg void OnUpdateEditSelectAll(CCmdUI* ui) { UpdateEditCommand(ui); }
  static void UpdateEditCommand(CCmdUI* ui) { ui->Enable(IsEditCommandEnabled(ui->m_nID) ? TRUE : FALSE); }
  DECLARE_MESSAGE_MAP()

  StApplicationId mApplicationId;
  CDebugLogger* mDebugLogger = nullptr;
  ULONG mSplashBitmap = 0;
  CTracer mTracer;

 private:
  std::string mAppName;
};
