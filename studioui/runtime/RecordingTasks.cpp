/*
 * Drives the recording administrators for the user interface and for a schedule.
 * CPreviewRecordingTask turns start, pause and stop requests into calls on its administrator.
 * CDuocamTask watches the bound data, its recorder and both video sources, rebuilds the preview
 * when a change needs new filters, and hands over the output settings before a recording. The
 * scheduled classes listen to a clock and a task: clock messages start and stop the recording, and
 * state changes of the administrator refresh the status.
 */
#include "studioui/runtime/RecordingTasks.h"

#include "propdialogs/ScheduleDialog.h"
#include "studioui/runtime/ItemLoop.h"
#include "studioui/runtime/MonitorBinding.h"
#include "studioui/runtime/RecordingAdministrators.h"
#include "uikit/controls/Buttons.h"
#include "platform/mfc/Controls.h"

// --- CPreviewRecordingTask ---

CPreviewRecordingAdministrator2* CPreviewRecordingTask::GetPreviewAdministrator() const {
  // Null both for no administrator and for one of another kind, so callers test it before use.
  return dynamic_cast<CPreviewRecordingAdministrator2*>(mAdministrator);
}

bool CPreviewRecordingTask::Start() {
  if (mPreview) {
    // mPreview gives up its graph and window before this task starts its own.
    mPreview->Stop();
    mPreview->Release();
    mPreview->SetVideoWindow(nullptr);
  }
  return PrepareToStart() && StartSelf();
}

bool CPreviewRecordingTask::StartSelf() {
  // Without a graph there is nothing to start yet, so it is built first.
  if (mAdministrator && !mAdministrator->GetGraph()) return mAdministrator->CreateAndPlay();
  return CDxRecordingTask::StartSelf();
}

bool CPreviewRecordingTask::PrepareToRecord() {
  // The qualified call goes straight to CDxTask's version and skips any later override of
  // PrepareToStart.
  if (!CDxTask::PrepareToStart()) return false;
  // The label must be set before the administrator's StartRecording, which starts the refresh
  // timer only if it has one.
  if (CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator()) admin->SetFtpText(mFtpText);
  return true;
}

bool CPreviewRecordingTask::StartRecording() {
  CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator();
  // A paused recording is resumed by Play, since the administrator's StartRecording refuses while
  // the flag is up.
  if (admin && admin->IsRecording() && admin->IsPaused()) {
    admin->Play();
    return true;
  }
  if (!PrepareToRecord()) return false;
  // Fetched again, because preparing may have put an administrator in place.
  admin = GetPreviewAdministrator();
  if (!admin) return false;
  return UnderWaitCursor([admin] { return admin->StartRecording(); });
}

bool CPreviewRecordingTask::PauseRecording() {
  CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator();
  if (!admin) return false;
  // Works as a toggle: true means the recording is now paused, while false covers a resumed one as
  // well as a failure.
  if (admin->IsRecording() && admin->IsPaused()) {
    admin->Play();
    return false;
  }
  return admin->PauseRecording();
}

bool CPreviewRecordingTask::StopRecording() {
  CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator();
  if (!admin) return false;
  return UnderWaitCursor([admin] { return admin->StopRecording(); });
}

bool CPreviewRecordingTask::IsRecording() {
  CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator();
  return admin && admin->IsRecording();
}

void CPreviewRecordingTask::FlashButtons() {
  CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator();
  if (!admin) return;
  // Both buttons need a recording, so a preview that is merely playing lights neither.
  if (mPlayButton) mPlayButton->Activate(admin->IsRecording() && admin->IsPlaying());
  if (mPauseButton) mPauseButton->Activate(admin->IsRecording() && admin->IsPaused());
}

// --- CDuocamTask ---

CDuocamTask::~CDuocamTask() {
  SetData(nullptr);
  // Needed when the data died first: SetData then returns early, and the recorder may still be
  // bound.
  SetRecorder(nullptr);
}

void CDuocamTask::SetData(CDuocamData* data) {
  if (mData == data) return;
  UMonitorBinding::Rebind(this, mData, data);
  SetRecorder(data ? &data->GetVideoSource() : nullptr);
  CheckVideo();
}

void CDuocamTask::SetRecorder(CVideoRecorder3d2* recorder) {
  if (mRecorder == recorder) return;
  UMonitorBinding::Rebind(this, mRecorder, recorder);
  // The two sources are watched by themselves, so that their own change codes, such as a new name,
  // reach Respond.
  SetSource1(recorder ? &recorder->GetVideoSource() : nullptr);
  SetSource2(recorder ? &recorder->GetVideoSource2() : nullptr);
}

void CDuocamTask::SetSource1(CVideoSource2* source) { UMonitorBinding::Rebind(this, mSource1, source); }
void CDuocamTask::SetSource2(CVideoSource2* source) { UMonitorBinding::Rebind(this, mSource2, source); }

CString CDuocamTask::GetError() {
  if (!mData) return CString();
  const char* text = mData->Validate();
  // Missing data and data without a complaint both give an empty text.
  return text ? CString(text) : CString();
}

void CDuocamTask::CheckVideo() {
  if (!mData) return;
  CVideoRecorder3d2& recorder = mData->GetVideoSource();
  // The names are noted even during a recording, but the graph is then left alone so that the
  // recording is not interrupted.
  mPrimaryDevice = recorder.GetPrimaryDevice();
  mSecondaryDevice = recorder.GetSecondaryDevice();
  CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator();
  if (!admin || admin->IsRecording()) return;
  UnderWaitCursor([admin] {
    admin->Stop();
    admin->Disconnect();
    admin->Release();
    return admin->Create() && admin->Play();
  });
}

bool CDuocamTask::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CNamedObject::kNameChanged:
    case CVideoRecorder3d2::kLeftOnChanged:
    case CVideoRecorder3d2::kRightOnChanged:
    case CVideoRecorder2::kSizeChanged:
    case CVideoRecorder2::kFrameRateChanged:
      // Devices, size and frame rate are read when the input set is created, so these changes need
      // a rebuild; the time stamp below can change on the running set.
      CheckVideo();
      return true;
    case CVideoRecorder2::kTimeStampChanged:
      if (auto* admin = dynamic_cast<CDuocamRecordingAdministrator2*>(mAdministrator)) admin->RefreshTimeStamp();
      return true;
    default:
      return CPreviewRecordingTask::Respond(code, sender, value1, value2);
  }
}

bool CDuocamTask::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    UMonitorBinding::Forget(mData, p);
    UMonitorBinding::Forget(mRecorder, p);
    UMonitorBinding::Forget(mSource1, p);
    UMonitorBinding::Forget(mSource2, p);
  }
  return CPreviewRecordingTask::ListenToMessage(message, p, q);
}

CDirectShowAdministrator2* CDuocamTask::CreateAdministratorSelf() {
  auto* admin = new CDuocamRecordingAdministrator2;
  if (mData) {
    // The administrator keeps this pointer into the data. The upload settings are not given here;
    // StartRecording supplies them.
    admin->SetVideoSource(&mData->GetVideoSource());
    admin->SetMediaOutput(mData->GetMediaOutput());
    admin->SetSaveFile(mData->GetFilePath());
  }
  return admin;
}

bool CDuocamTask::StartRecording() {
  if (!mAdministrator) {
    mAdministrator = CreateAdministrator();
    if (mAdministrator) {
      mAdministrator->AddListener(this);
      mAdministrator->SetVideoWindow(mVideoWindow);
    }
  }
  CPreviewRecordingAdministrator2* admin = GetPreviewAdministrator();
  if (admin && mData) {
    // Handed over at each start, so edits made since the administrator was created take effect in
    // the graph built next. Resuming a paused recording builds none.
    admin->SetMediaOutput(mData->GetMediaOutput());
    admin->SetSaveFile(mData->GetFilePath());
    admin->SetFtpInterval(mData->GetTimedAction());
    admin->SetFtpInfo(mData->GetFtp());
  }
  return CPreviewRecordingTask::StartRecording();
}

void CDuocamTask::SetVolume(bool autoVolume, unsigned char volume) {
  if (auto* admin = dynamic_cast<CDuocamRecordingAdministrator2*>(mAdministrator)) admin->SetVolume(autoVolume, volume);
}

void CDuocamTask::ShowSettings() {
  if (auto* admin = dynamic_cast<CDuocamRecordingAdministrator2*>(mAdministrator)) admin->ShowSettings();
}

void CDuocamTask::ShowSettings2() {
  if (auto* admin = dynamic_cast<CDuocamRecordingAdministrator2*>(mAdministrator)) admin->ShowSettings2();
}

// --- CScheduledRecording ---

CScheduledRecording::CScheduledRecording(CScheduleClock* clock) : mClock(clock ? clock : &mOwnClock) {
  mClock->AddListener(this);
}

CScheduledRecording::~CScheduledRecording() {
  SetTask(nullptr);
  // mClock is null here only if the clock died first, and there is then nothing to detach from.
  if (mClock) mClock->RemoveListener(this);
}

void CScheduledRecording::SetControls(CIconButtonFlasher* flasher, CStatic* label) {
  mFlasher = flasher;
  mStatus = label;
}

void CScheduledRecording::SetTask(CDxRecordingTask* task) { UMonitorBinding::Rebind(this, mTask, task); }

bool CScheduledRecording::ApplySchedule() {
  CTime start, stop;
  const bool startOn = mSchedule.GetStartOn();
  const bool stopOn = mSchedule.GetStopOn();
  const bool startKnown = CScheduleDialog::ToTime(mSchedule.GetStartTime(), start);
  const bool stopKnown = CScheduleDialog::ToTime(mSchedule.GetStopTime(), stop);
  // All checks come before the clock is touched, so a false answer leaves its old times in place.
  // A time that cannot be converted matters only if its switch is on: with start off and stop on,
  // only the stop time has to be good.
  if ((startOn && !startKnown) || (stopOn && !stopKnown)) return false;
  // Prepared now, so that a failure is known when the schedule is set and not first at the start
  // time. A stop alone needs no task.
  if (startOn && (!mTask || !mTask->PrepareToStart())) return false;
  mClock->SetStartTime(start, startOn);
  mClock->SetStopTime(stop, stopOn);
  return true;
}

void CScheduledRecording::Prompt() {
  if (!mTask) return;
  if (!CScheduleDialog::PromptSchedule(mSchedule, mTask->IsRecording())) return;
  ApplySchedule();
}

void CScheduledRecording::Start() {
  if (!mTask) return;
  mTask->StartRecording();
  // Keeps the time but turns its switch off, so the schedule fires once, whether or not the
  // recording could be started.
  mClock->SetStartTime(mClock->GetStartTime(), false);
  RefreshStatus();
}

void CScheduledRecording::Stop() {
  if (!mTask) return;
  mTask->StopRecording();
  mClock->SetStopTime(mClock->GetStopTime(), false);
  RefreshStatus();
}

void CScheduledRecording::UpdateStatus(CDirectShowAdministrator2*) { RefreshStatus(); }

void CScheduledRecording::RefreshStatus() {
  if (mStatus) mStatus->SetWindowText(mClock->GetText().c_str());
  // Flashes while a start or a stop is still to come.
  if (mFlasher) mFlasher->Activate(mClock->GetStartTimer().IsActive() || mClock->GetStopTimer().IsActive());
}

bool CScheduledRecording::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    UMonitorBinding::Forget(mTask, p);
    if (p == static_cast<const CBroadcaster*>(mClock)) mClock = nullptr;
    return CListener::ListenToMessage(message, p, q);
  }
  // Start, Stop and RefreshStatus use mClock, so nothing more is handled once the clock has died.
  if (!mClock) return CListener::ListenToMessage(message, p, q);
  // A state message is taken to come from an administrator, hence the cast below; the clock is
  // ruled out first.
  if (message == kAdministratorStateChanged && mTask && p != mClock) {
    UpdateStatus(
        static_cast<CDirectShowAdministrator2*>(const_cast<CBroadcaster*>(static_cast<const CBroadcaster*>(p))));
    return true;
  }
  if (p == static_cast<const CBroadcaster*>(mClock)) {
    switch (message) {
      case kScheduleChangedMessage:
        RefreshStatus();
        return true;
      case kScheduleStartMessage:
        Start();
        return true;
      case kScheduleStopMessage:
        Stop();
        return true;
      default:
        break;
    }
  }
  return CListener::ListenToMessage(message, p, q);
}

// --- CScheduledPreviewRecording ---

void CScheduledPreviewRecording::Prompt() { CScheduledRecording::Prompt(); }

// Leaves the clock's start switch alone; UpdateStatus turns it off once the administrator plays as
// a recording.
void CScheduledPreviewRecording::Start() {
  if (mTask) mTask->StartRecording();
}

void CScheduledPreviewRecording::Stop() {
  if (mTask) mTask->StopRecording();
}

void CScheduledPreviewRecording::UpdateStatus(CDirectShowAdministrator2* administrator) {
  // Only a settled state counts: the rebuild that starts or stops a
  // recording stops the graph first, in the state it leaves.
  auto* admin = dynamic_cast<CPreviewRecordingAdministrator2*>(administrator);
  // A start first reports a stopped graph with the recording flag still false, which is skipped,
  // then a playing one with the flag true, which turns the start switch off. Without the test for
  // playing, the first report would turn the stop switch off and the recording would not end on
  // schedule.
  if (admin && admin->IsPlaying()) {
    if (admin->IsRecording())
      mClock->SetStartTime(mClock->GetStartTime(), false);
    else
      mClock->SetStopTime(mClock->GetStopTime(), false);
  }
  RefreshStatus();
}
