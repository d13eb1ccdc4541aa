/*
 * Steers one administrator through a recording and keeps the recording window and the two buttons
 * in step with it. Starting again while it runs only resumes a paused administrator; otherwise the
 * base task does the work. The window gets the administrator when it is created and loses it
 * before the base task stops.
 */
#include "graphengine/control/RecordingTask.h"

#include "graphengine/control/AdministratorWindows.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "uikit/controls/Buttons.h"

void CDxRecordingTask::SetButtons(CIconButtonFlasher* play, CIconButtonFlasher* pause) {
  mPlayButton = play;
  mPauseButton = pause;
}

bool CDxRecordingTask::Start() {
  if (!IsRecording()) return CDxTask::Start();
  // Pause is a toggle, so on a paused administrator it plays.
  if (mAdministrator && mAdministrator->IsPaused()) Pause();
  return true;
}

bool CDxRecordingTask::PrepareToStart() {
  if (mAdministrator && mAdministrator->IsPlaying()) return true;
  return CDxTask::PrepareToStart();
}

bool CDxRecordingTask::StartSelf() {
  if (!mAdministrator) return CDxDirectTask::StartSelf();
  if (mAdministrator->IsPaused()) mAdministrator->Play();
  return true;
}

void CDxRecordingTask::StopSelf() {
  // Detached first, so the window holds no administrator while the base class stops it.
  if (mRecordingWindow) mRecordingWindow->SetAdministrator(nullptr);
  CDxDirectTask::StopSelf();
}

CDirectShowAdministrator2* CDxRecordingTask::CreateAdministrator() {
  CDirectShowAdministrator2* administrator = CDxDirectTask::CreateAdministrator();
  if (mRecordingWindow) mRecordingWindow->SetAdministrator(administrator);
  return administrator;
}

void CDxRecordingTask::Pause() {
  if (!mAdministrator) return;
  if (mAdministrator->IsPaused())
    mAdministrator->Play();
  else
    mAdministrator->Pause();
}

bool CDxRecordingTask::StopRecording() {
  Stop(true);
  return true;
}

void CDxRecordingTask::FlashButtons() {
  if (!mAdministrator) return;
  if (mPlayButton) mPlayButton->Activate(mAdministrator->IsPlaying());
  if (mPauseButton) mPauseButton->Activate(mAdministrator->IsPaused());
}

bool CDxRecordingTask::ListenToMessage(LONG message, const void* p, const void* q) {
  // The buttons are updated first, then the base class still gets the message.
  if (message == kAdministratorStateChanged) FlashButtons();
  return CDxDirectTask::ListenToMessage(message, p, q);
}
