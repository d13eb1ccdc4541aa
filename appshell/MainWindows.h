// The main-window bases of the suite's programs: the persistent main dialog
// and main frame of the window toolkit with the update check. A running
// download stops whenever the window closes; once an installer has been
// started the window ends itself, so that it can replace the program.
#pragma once

#include "appshell/Updater.h"
#include "uikit/app/MainWindows.h"

class COmbrelleMainDialog : public CPersistentAppDialog {
 public:
  // The window's own message: the installer has been started.
  static constexpr UINT kUpdaterInstallMessage = WM_USER + 200;

  COmbrelleMainDialog(UINT templateId, CWnd* parent);
  ~COmbrelleMainDialog() override;

  // Asks the update service; may download a newer installer.
  void Upgrade();
  COmbrelleUpdater& GetUpdater() { return mUpdater; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnUpdaterInstall(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  COmbrelleUpdater mUpdater;
};

class COmbrelleMainFrame : public CPersistentAppFrame {
 public:
  static constexpr UINT kUpdaterInstallMessage = COmbrelleMainDialog::kUpdaterInstallMessage;

  COmbrelleMainFrame();
  ~COmbrelleMainFrame() override;
  // A new frame, for programs that make their main frame by a factory.
  static COmbrelleMainFrame* CreateObject() { return new COmbrelleMainFrame; }

  void Upgrade();
  COmbrelleUpdater& GetUpdater() { return mUpdater; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnUpdaterInstall(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  COmbrelleUpdater mUpdater;
};
