/*
 * Adds a target catalogue and queued codec passes to the engine's application class. A pass starts
 * in InitInstance or with an enumeration message, goes through ScheduleCodecPass into the message
 * loop and arrives in the static RunCodecPass, which looks the application up again and calls
 * LoopCodecs. While the main window is hidden, RunCodecPass puts itself on a timer instead. The
 * catalogue is created in InitInstance and deleted in ExitInstance, or in the destructor if it is
 * still there.
 */
#include "studioui/app/EncodingApp.h"

#include "corekit/persist/ApplicationId.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/system/DirectShowSystem.h"
#include "mediamodel/TargetDecisions.h"
#include "studioui/panels/DecoderDialogs.h"
#include "studioui/panels/FileParserDialogs.h"
#include "studioui/panels/ProgramOptions.h"
#include "uikit/app/DesktopPicking.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/threads/Timer.h"

BEGIN_MESSAGE_MAP(COmbrelleEncodingApp, COmbrelleDirectShowApp2)
ON_COMMAND(COmbrelleEncodingApp::kFileUpdateCommand, OnFileUpdate)
ON_UPDATE_COMMAND_UI(COmbrelleEncodingApp::kFileUpdateCommand, OnUpdateFileUpdate)
END_MESSAGE_MAP()

COmbrelleEncodingApp::COmbrelleEncodingApp() = default;

COmbrelleEncodingApp::~COmbrelleEncodingApp() {
  if (CDirectShowSystem2::sSystem != nullptr) CDirectShowSystem2::sSystem->RemoveListener(this);
  delete mTargets;
  mTargets = nullptr;
}

BOOL COmbrelleEncodingApp::InitInstance() {
  if (!COmbrelleDirectShowApp2::InitInstance()) return FALSE;
  // SetUsesTargets must be called before this point: switching it on later loads nothing, and
  // GetTargets stays null.
  if (mUsesTargets) {
    mTargets = new CTargetDecisions;
    UPersistStorage::SystemLoad(*mTargets, CTargetDecisions::kStoreName, CTargetDecisions::kFileName);
    // Both calls come after the load, so they work on the catalogue as it was stored.
    mTargets->EnsurePlatforms();
    mTargets->EnsureTargets();
  }
  if (CDirectShowSystem2::sSystem != nullptr) CDirectShowSystem2::sSystem->AddListener(this);
  // The first codec pass starts from the message loop once start-up is over.
  ScheduleCodecPass(true);
  return TRUE;
}

int COmbrelleEncodingApp::ExitInstance() {
  if (mTargets != nullptr) {
    if (StApplicationId::Id() == kTargetEditorId)
      UPersistStorage::SystemSave(*mTargets, CTargetDecisions::kStoreName, CTargetDecisions::kFileName);
    delete mTargets;
    // Cleared because the destructor deletes the same pointer.
    mTargets = nullptr;
  }
  if (CDirectShowSystem2::sSystem != nullptr) CDirectShowSystem2::sSystem->RemoveListener(this);
  return COmbrelleDirectShowApp2::ExitInstance();
}

bool COmbrelleEncodingApp::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kCodecEnumerationMessage) {
    // An enumeration asked for by the engine runs with load off, the start-up pass with load on.
    // The message counts as handled even when the pass could not be queued.
    ScheduleCodecPass(false);
    return true;
  }
  return COmbrelleDirectShowApp2::ListenToMessage(message, p, q);
}

bool COmbrelleEncodingApp::ScheduleCodecPass(bool load) {
  // The flag travels as 1 or 0 because the delayed function takes LONG arguments. Only a pass that
  // was really queued is counted; the retries of WaitForMainWindow do not come through here and
  // leave the count alone.
  if (!CDelayedFunction::Run(&COmbrelleEncodingApp::RunCodecPass, load ? 1 : 0, 0)) return false;
  ++mScheduledCodecPasses;
  return true;
}

bool COmbrelleEncodingApp::IsMainWindowShown() const {
  // A missing main window counts as shown. Otherwise a program without one would look again every
  // 100 ms and never run its pass.
  return m_pMainWnd == nullptr || m_pMainWnd->IsWindowVisible();
}

bool COmbrelleEncodingApp::WaitForMainWindow(bool load) {
  auto* delayed = new CDelayedFunction(true);
  delayed->SetFunction(&COmbrelleEncodingApp::RunCodecPass, load ? 1 : 0, 0);
  if (delayed->Activate(kMainWindowWaitMs)) return true;
  // Without a running timer the object still belongs to this method, so it is deleted here.
  delete delayed;
  return false;
}

LONG COmbrelleEncodingApp::RunCodecPass(LONG load, LONG) {
  // The application may have ended between queueing and running.
  auto* app = dynamic_cast<COmbrelleEncodingApp*>(AfxGetApp());
  if (!app) return 0;
  // A pass that comes due while the main window is still to show (a dialog
  // of the start-up is open) waits for it: the first window is never held
  // back by the pass, nor covered by its questions.
  if (!app->IsMainWindowShown() && app->WaitForMainWindow(load != 0)) return 0;
  // Also reached when the wait could not be set up: the pass then runs at once rather than being
  // lost.
  app->LoopCodecs(load != 0);
  return 0;
}

bool COmbrelleEncodingApp::Options() { return CProgramOptionsDialog::Prompt(); }

void COmbrelleEncodingApp::ManageVideoDecoders() {
  StWaitCursor wait;
  CDecoderInfoDialog dialog(nullptr);
  dialog.SetDecoders(CVideoDecoderInfo::sDecoderInfo, false);
  dialog.DoModal();
}

void COmbrelleEncodingApp::ManageAudioDecoders() {
  StWaitCursor wait;
  CDecoderInfoDialog dialog(nullptr);
  dialog.SetDecoders(CAudioDecoderInfo::sDecoderInfo, true);
  dialog.DoModal();
}

void COmbrelleEncodingApp::ManageFileParsers() {
  StWaitCursor wait;
  CFileParserDialog dialog(nullptr);
  dialog.DoModal();
}

void COmbrelleEncodingApp::OnFileUpdate() { LoadSkippedCodecs(); }

void COmbrelleEncodingApp::OnUpdateFileUpdate(CCmdUI* ui) { ui->Enable(HasSkippedCodecs() ? TRUE : FALSE); }
