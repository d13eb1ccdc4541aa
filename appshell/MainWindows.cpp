/*
 * Stops a running download before a main window goes away and ends the window once its updater
 * reports a started installer. Dialog and frame each own an updater, listen to it from
 * construction to destruction and handle it alike. The broadcast leads to a posted message, whose
 * handler ends the dialog or destroys the frame.
 */
#include "appshell/MainWindows.h"

// COmbrelleMainDialog

BEGIN_MESSAGE_MAP(COmbrelleMainDialog, CPersistentAppDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(COmbrelleMainDialog::kUpdaterInstallMessage, OnUpdaterInstall)
END_MESSAGE_MAP()

COmbrelleMainDialog::COmbrelleMainDialog(UINT templateId, CWnd* parent) : CPersistentAppDialog(templateId, parent) {
  mUpdater.AddListener(this);
}

COmbrelleMainDialog::~COmbrelleMainDialog() {
  // Unlisten first: Cancel serves sent messages while it waits, and no broadcast should reach a
  // dialog that is being destroyed.
  mUpdater.RemoveListener(this);
  mUpdater.Cancel();
}

void COmbrelleMainDialog::Upgrade() { mUpdater.Update(); }

bool COmbrelleMainDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  // COmbrelleUpdater has two bases, so its CBroadcaster part can lie at another address than the
  // object itself; the cast compares the sender with that part.
  if (message == COmbrelleUpdater::kInstallerStartedMessage && p == static_cast<const CBroadcaster*>(&mUpdater)) {
    mUpdater.Cancel();
    // Posted: the window ends once the broadcast that told it has returned.
    PostMessage(kUpdaterInstallMessage, 0, 0);
    return true;
  }
  return CPersistentAppDialog::ListenToMessage(message, p, q);
}

void COmbrelleMainDialog::DoDataExchange(CDataExchange* dx) { CPersistentAppDialog::DoDataExchange(dx); }

void COmbrelleMainDialog::OnClose() {
  mUpdater.Cancel();
  CPersistentAppDialog::OnClose();
}

void COmbrelleMainDialog::OnDestroy() {
  // Reached also when the dialog ends without WM_CLOSE, as through EndDialog. After OnClose this
  // Cancel finds nothing running and returns at once.
  mUpdater.Cancel();
  CPersistentAppDialog::OnDestroy();
}

LRESULT COmbrelleMainDialog::OnUpdaterInstall(WPARAM, LPARAM) {
  EndDialog(IDOK);
  return 0;
}

// COmbrelleMainFrame

BEGIN_MESSAGE_MAP(COmbrelleMainFrame, CPersistentAppFrame)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(COmbrelleMainFrame::kUpdaterInstallMessage, OnUpdaterInstall)
END_MESSAGE_MAP()

COmbrelleMainFrame::COmbrelleMainFrame() { mUpdater.AddListener(this); }

COmbrelleMainFrame::~COmbrelleMainFrame() {
  mUpdater.RemoveListener(this);
  mUpdater.Cancel();
}

void COmbrelleMainFrame::Upgrade() { mUpdater.Update(); }

bool COmbrelleMainFrame::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == COmbrelleUpdater::kInstallerStartedMessage && p == static_cast<const CBroadcaster*>(&mUpdater)) {
    mUpdater.Cancel();
    PostMessage(kUpdaterInstallMessage, 0, 0);
    return true;
  }
  return CPersistentAppFrame::ListenToMessage(message, p, q);
}

void COmbrelleMainFrame::OnClose() {
  mUpdater.Cancel();
  CPersistentAppFrame::OnClose();
}

void COmbrelleMainFrame::OnDestroy() {
  mUpdater.Cancel();
  CPersistentAppFrame::OnDestroy();
}

LRESULT COmbrelleMainFrame::OnUpdaterInstall(WPARAM, LPARAM) {
  // DestroyWindow sends WM_DESTROY but no WM_CLOSE, so OnDestroy runs and OnClose is skipped.
  DestroyWindow();
  return 0;
}
