/*
 * Lends the video window to one job at a time: Start takes it from the preview, StartSelf passes
 * it to the job's administrator or loop, and Stop gives it back. Control returns through
 * ListenToMessage, where completion ends a direct task but makes a loop release the item and build
 * the next on the same administrator. Progress-window presses pass through Request and
 * CarryOutRequest, which wait until the loop's busy count is zero. Administrator pointers are
 * cleared before teardown, so a notification arriving meanwhile finds nothing to stop.
 */
#include "graphengine/control/Tasks.h"

#include "graphengine/control/DirectShowAdministrator.h"
#include "platform/mfc/Dialogs.h"

// Task.

CDxTask::CDxTask() : mProgress(500, nullptr) { mProgress.AddListener(this); }

CDxTask::~CDxTask() { mProgress.RemoveListener(this); }

void CDxTask::SetVideoWindow(CDirectShowAdministrator2* preview, CDirectShowWindow* window) {
  mPreview = preview;
  mVideoWindow = window;
}

bool CDxTask::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kAdministratorStateChanged) {
    Broadcast(message, p, q);
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

// A failed start also goes through Stop(true), so StopSelf has to cope with a job that was only
// half built. mRunning turns true only after StartSelf has succeeded; until then Request ignores
// presses.
bool CDxTask::Start() {
  if (mPreview) {
    mPreview->StopAndRelease();
    mPreview->SetVideoWindow(nullptr);
  }
  if (PrepareToStart() && StartSelf()) {
    mRunning = true;
    return true;
  }
  Stop(true);
  return false;
}

bool CDxTask::PrepareToStart() {
  const CString error = GetError();
  if (error.IsEmpty()) return true;
  AfxMessageBox(error, MB_OK);
  return false;
}

// StopSelf comes before the preview is rebuilt because both use the same window. Pass false when
// the preview must stay down, as the loop task's destructor does.
void CDxTask::Stop(bool restorePreview) {
  mRunning = false;
  StopSelf();
  if (mPreview && restorePreview) {
    mPreview->SetVideoWindow(mVideoWindow);
    if (mPreview->Create()) mPreview->Pause();
  }
}

// Direct task.

CDxDirectTask::~CDxDirectTask() { CDxDirectTask::StopSelf(); }

// When CreateAndPlay fails the administrator stays in mAdministrator; Start then calls Stop, which
// takes it down.
bool CDxDirectTask::StartSelf() {
  mAdministrator = CreateAdministrator();
  if (!mAdministrator) return false;
  mAdministrator->AddListener(this);
  mAdministrator->SetVideoWindow(mVideoWindow);
  return mAdministrator->CreateAndPlay();
}

void CDxDirectTask::StopSelf() {
  if (!mAdministrator) return;
  // The member is cleared first: a completion sent during StopAndRelease then finds no
  // administrator and does not start a second stop.
  CDirectShowAdministrator2* administrator = mAdministrator;
  mAdministrator = nullptr;
  administrator->StopAndRelease();
  administrator->SetVideoWindow(nullptr);
  administrator->RemoveListener(this);
  // Kept until its notification under way has returned.
  CDirectShowAdministrator2::Delete(administrator);
  mProgress.End();
}

bool CDxDirectTask::IsRunning() { return mAdministrator && mAdministrator->IsPlaying(); }
bool CDxDirectTask::IsPaused() { return mAdministrator && mAdministrator->IsPaused(); }

void CDxDirectTask::Snap() {
  if (mAdministrator) mAdministrator->Snap();
}

bool CDxDirectTask::IsFullScreen() { return mAdministrator && mAdministrator->IsFullScreen(); }

void CDxDirectTask::ShowFullScreen(bool fullScreen) {
  if (mAdministrator) mAdministrator->ShowFullScreen(fullScreen);
}

bool CDxDirectTask::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kAdministratorComplete || message == kProgressCancelMessage) {
    // A completion that arrives after teardown is swallowed here without another Stop.
    if (mAdministrator) Stop(true);
    return true;
  }
  return CDxTask::ListenToMessage(message, p, q);
}

// Loop.

CDxLoop2::~CDxLoop2() { CDxLoop2::Reset(); }

void CDxLoop2::Reset() {
  if (!mAdministrator) return;
  CDirectShowAdministrator2* administrator = mAdministrator;
  mAdministrator = nullptr;
  administrator->RemoveListener(this);
  CDirectShowAdministrator2::Delete(administrator);
}

void CDxLoop2::SetVideoWindow(CDirectShowWindow* window) {
  mVideoWindow = window;
  if (mAdministrator) mAdministrator->SetVideoWindow(window);
}

bool CDxLoop2::IsBusy() const { return mBusy > 0 || (mAdministrator && mAdministrator->IsBusy()); }

// Resuming a paused item leaves the turn and the item position alone. Otherwise an administrator
// kept from before is used again.
bool CDxLoop2::Start() {
  if (mAdministrator && mAdministrator->IsPaused()) {
    mAdministrator->Play();
    return true;
  }
  if (!mAdministrator) {
    mAdministrator = CreateAdministrator();
    if (mAdministrator) mAdministrator->AddListener(this);
  }
  if (!mAdministrator) return false;
  mAdministrator->SetVideoWindow(mVideoWindow);
  return ProcessNext(false);
}

// Items that fail to start are passed over within one turn. With A, B and C, where B fails, A
// starts in turn 1; when it ends the turn becomes 2, B goes to FailItem and C starts, still in
// turn 2.
bool CDxLoop2::ProcessNext(bool) {
  StBusy busy(this);
  ++mTurn;
  while (NextItem()) {
    if (ProcessItem()) {
      Broadcast(kLoopItemStarted, this, nullptr);
      return true;
    }
    FailItem();
  }
  FinishLoop();
  Broadcast(kLoopEnded, this, nullptr);
  return false;
}

// The finished graph is released before the broadcast, so listeners hear of the item once its
// graph has let go, and before the next one is built.
void CDxLoop2::OnComplete() {
  if (!mAdministrator) return;
  StBusy busy(this);
  mAdministrator->Stop();
  mAdministrator->Release();
  Broadcast(kLoopItemFinished, this, nullptr);
  ProcessNext(false);
}

void CDxLoop2::Skip() {
  if (!mAdministrator) return;
  StBusy busy(this);
  mAdministrator->Stop();
  mAdministrator->Release();
  ProcessNext(true);
}

void CDxLoop2::Pause() {
  if (!mAdministrator) return;
  if (mAdministrator->IsPaused())
    mAdministrator->Play();
  else
    mAdministrator->Pause();
}

void CDxLoop2::Cancel() {
  if (!mAdministrator) return;
  StBusy busy(this);
  mAdministrator->Stop();
  mAdministrator->Release();
  // Reset precedes the broadcast, so listeners to kLoopEnded see a loop without an administrator.
  // FinishLoop is not called on this path.
  Reset();
  Broadcast(kLoopEnded, this, nullptr);
}

bool CDxLoop2::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kAdministratorComplete) {
    OnComplete();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

// Loop task.

CDxLoopTask::CDxLoopTask() { mRequestTick.AddListener(this); }

// The posted call and the tick go first, so neither can reach a task being destroyed. Stop must
// run here: in the base destructor StopSelf would resolve to the empty version.
CDxLoopTask::~CDxLoopTask() {
  mRequestCall.Cancel();
  mRequestTick.Deactivate();
  mRequestTick.RemoveListener(this);
  Stop(false);
  delete mLoop;
  mLoop = nullptr;
}

bool CDxLoopTask::StartSelf() {
  mRequest = ERequest::kNone;
  // The loop of the previous run is still here, since StopSelf only resets it.
  delete mLoop;
  mLoop = CreateLoop();
  if (!mLoop) return false;
  mLoop->AddListener(this);
  mLoop->SetVideoWindow(mVideoWindow);
  if (!mLoop->Start()) return false;
  mProgress.SetAction(mLoop, true);
  mProgress.Start(mTitle);
  return true;
}

// Can run inside the loop's own kLoopEnded broadcast, so the loop must not be deleted here: its
// StBusy guard still lowers mBusy on the way out. When no item starts, this runs twice, once from
// that broadcast and once from Start.
void CDxLoopTask::StopSelf() {
  if (!mLoop) return;
  mLoop->SetVideoWindow(nullptr);
  mLoop->RemoveListener(this);
  mLoop->Reset();
  mProgress.End();
}

bool CDxLoopTask::ListenToMessage(LONG message, const void* p, const void* q) {
  switch (message) {
    case kLoopEnded:
      Stop(true);
      return true;
    case kLoopItemFinished:
      OnItemEnd();
      return true;
    case kProgressCancelMessage:
      Request(ERequest::kCancel);
      return true;
    case kProgressSkipMessage:
      Request(ERequest::kSkip);
      return true;
    case kTimerTickMessage:
      // Other timers send the same message, so the sender is compared first.
      if (p != &mRequestTick) return CDxTask::ListenToMessage(message, p, q);
      CarryOutRequest();
      return true;
    default:
      return CDxTask::ListenToMessage(message, p, q);
  }
}

void CDxLoopTask::Request(ERequest request) {
  if (!mLoop || !mRunning) return;
  // A cancel outweighs a skip; a second skip before the first was carried
  // out is the same press.
  if (request == ERequest::kSkip && mRequest == ERequest::kNone) mSkipTurn = mLoop->GetTurn();
  if (request == ERequest::kCancel || mRequest == ERequest::kNone) mRequest = request;
  // An active tick will find the request by itself, so nothing is posted then.
  if (!mRequestTick.IsActive()) mRequestCall.Post();
}

void CDxLoopTask::CarryOutRequest() {
  if (!mLoop || !mRunning || mRequest == ERequest::kNone) {
    mRequestTick.Deactivate();
    mRequest = ERequest::kNone;
    return;
  }
  if (mLoop->IsBusy()) {
    mRequestTick.Activate(10);  // looks again; does nothing when already ticking
    return;
  }
  mRequestTick.Deactivate();
  const ERequest request = mRequest;
  // Taken before it is acted on, so a press made while Skip builds the next graph counts as a new
  // request. A skip noted in turn 3 is dropped here if the loop has already moved on to turn 4.
  mRequest = ERequest::kNone;
  if (request == ERequest::kCancel)
    mLoop->Cancel();
  else if (mLoop->GetTurn() == mSkipTurn)
    mLoop->Skip();
}
