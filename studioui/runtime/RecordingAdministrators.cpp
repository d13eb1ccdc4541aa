/*
 * Builds and runs recording graphs from capture devices. The Create overrides make filter sets on
 * mGraph, fill them from the administrator's settings and store them in base class members; later
 * changes reach a running set through methods that cast the stored set back to its kind. The
 * preview administrator lets mRecording decide which processing outputs are built, so each switch
 * stops and releases the old graph, changes the flag, then creates and plays the new one. The
 * two-camera administrator follows the same path and picks its input set and bridge by whether a
 * secondary device is named.
 */
#include "studioui/runtime/RecordingAdministrators.h"

#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/graph/Bridges.h"
#include "graphengine/graph/CaptureInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "platform/mfc/Controls.h"
#include "platform/win32/sync.h"
#include "studioui/runtime/MonitorBinding.h"

namespace {

// The capture settings a camera recorder gives its input set.
void ApplyRecorder(CVideoCaptureInputFilters2* set, CVideoRecorder2& recorder) {
  // Device names and the frame rate are left to the callers, so that one-camera and two-camera
  // sets can share the rest.
  CAudioSource2& audio = recorder.GetAudioSource();
  set->SetWidth(recorder.GetWidth());
  set->SetHeight(recorder.GetHeight());
  set->SetWantsAudio(recorder.GetCaptureAudio());
  set->SetAudioSource(audio.GetName().c_str());
  set->SetAudioConnector(audio.GetConnector().c_str());
  set->SetVolume(audio.GetAutoVolume(), audio.GetVolume());
  set->SetWantsTimeStamp(recorder.GetTimeStamp());
}

}  // namespace

// --- CAudioRecordingAdministrator2 ---

CAudioRecordingAdministrator2::CAudioRecordingAdministrator2() { SetRecording(true); }

// Also false while there is no audio catalogue; the source is then treated as a DV camcorder.
bool CAudioRecordingAdministrator2::IsCataloguedDevice() const {
  return CAudioDevicesInfo::sInfo && CAudioDevicesInfo::sInfo->Find(mAudioSource.GetName().c_str());
}

void CAudioRecordingAdministrator2::SetVolume(bool autoVolume, unsigned char volume) {
  mAudioSource.SetAutoVolume(autoVolume);
  mAudioSource.SetVolume(volume);
  // The cast gives null for a missing input set or one of another kind; the volume is then only
  // kept for the next build.
  if (auto* set = dynamic_cast<CAudioCaptureInputFilters2*>(mInputFilters)) set->SetVolume(autoVolume, volume);
}

bool CAudioRecordingAdministrator2::CreateInputFilters() {
  if (IsCataloguedDevice()) {
    auto* set = new CAudioCaptureInputFilters2(mGraph);
    // The device is asked for the sample rate, channels and bit depth of the first audio output.
    CAudioInfo2& info = mMediaOutput.GetAudioOutput(0).GetAudioInfo();
    set->SetAudioSource(mAudioSource.GetName().c_str());
    set->SetAudioConnector(mAudioSource.GetConnector().c_str());
    set->SetVolume(mAudioSource.GetAutoVolume(), mAudioSource.GetVolume());
    set->SetSampleRate(info.GetSampleRate());
    set->SetChannelCount(info.GetChannel());
    set->SetBitsPerSample(info.GetBitsPerSample());
    mInputFilters = set;
  } else {
    // For a camcorder the audio source's name serves as the video device's name. Connector, volume
    // and sample format are not passed on.
    auto* set = new CDvAudioCaptureInputFilters2(mGraph);
    set->SetVideoDevice(mAudioSource.GetName().c_str());
    mInputFilters = set;
  }
  return true;
}

bool CAudioRecordingAdministrator2::CreateBridgeFilters() {
  mBridgeFilters = new CAudioIndicatorBridge(mGraph);
  return true;
}

bool CAudioRecordingAdministrator2::CreateRenderOutputFilters() {
  auto* set = new CRenderOutputFilters2(mGraph);
  set->SetWantsSnapShot(false);
  set->SetVideoFreeScale(true);
  mRenderOutputFilters = set;
  return true;
}

bool CAudioRecordingAdministrator2::Play() {
  if (!CMediaWriterAdministrator2::Play()) return false;
  // The source may have been replaced since the graph was built, so the cast also checks the set
  // that is really there.
  if (!IsCataloguedDevice())
    if (auto* set = dynamic_cast<CDvCaptureInputFilters2*>(mInputFilters)) set->CamcorderPlay();
  return true;
}

// --- CCamRecordingAdministrator2 ---

bool CCamRecordingAdministrator2::CreateInputFilters() {
  auto* set = new CVideoCaptureInputFilters2(mGraph);
  set->SetVideoDevice(mVideoRecorder.GetVideoSource().GetName().c_str());
  ApplyRecorder(set, mVideoRecorder);
  mInputFilters = set;
  return true;
}

bool CCamRecordingAdministrator2::CreateBridgeFilters() {
  mBridgeFilters = new CVideoCaptureBridge(mGraph);
  return true;
}

// --- CPreviewRecordingAdministrator2 ---

CPreviewRecordingAdministrator2::CPreviewRecordingAdministrator2() {
  SetRecording(false);
  mRefreshTimer.AddListener(this);
}

CPreviewRecordingAdministrator2::~CPreviewRecordingAdministrator2() {
  // Stopped before the listener is removed, so no tick arrives during teardown.
  mRefreshTimer.Deactivate();
  mRefreshTimer.RemoveListener(this);
}

bool CPreviewRecordingAdministrator2::StartRecording() {
  if (mRecording) return false;
  Stop();
  Release();
  // Raised after the preview graph is released and before Create, because
  // CreateProcessingOutputFilters reads it to choose between the file outputs and NIL renderers.
  mRecording = true;
  if (!Create() || !Play()) {
    // The failed build's reason outlives the rebuild of the preview.
    const CString error = GetErrorText();
    // The flag is still true here, as StopRecording needs: it tears down the failed graph, clears
    // the flag and builds the preview again. With the flag false it would return at once.
    StopRecording();
    mErrorText.Empty();
    SetErrorText(error.c_str());
    return false;
  }
  // Tested once, at the start: a label given later starts no timer.
  if (mMediaOutput.GetSplitterType() == kSplitterImageUpload && mFtpText) mRefreshTimer.Activate(kFtpRefreshPeriod);
  return true;
}

bool CPreviewRecordingAdministrator2::StopRecording() {
  mRefreshTimer.Deactivate();
  if (!mRecording) return false;
  Stop();
  Release();
  // Lowered after the recording graph is gone and before Create, which must see the preview state.
  // A false answer can therefore also mean that the recording ended but the preview did not come
  // back.
  mRecording = false;
  return Create() && Play();
}

// A plain preview is not paused by this, as the flag is tested first.
bool CPreviewRecordingAdministrator2::PauseRecording() { return mRecording && Pause(); }

bool CPreviewRecordingAdministrator2::CreateProcessingOutputFilters() {
  if (!mRecording) {
    auto* set = new CNilOutputFilters2(mGraph);
    set->SetOutputType(kOutputProcessing);
    mProcessingOutputFilters = set;
    return true;
  }
  return CMediaWriterAdministrator2::CreateProcessingOutputFilters();
}

void CPreviewRecordingAdministrator2::FillOutputSettings(COutputSettings& settings) {
  CMediaWriterAdministrator2::FillOutputSettings(settings);
  // The interval is narrowed to a short, so it has to stay within 32767.
  settings.ftp.interval = static_cast<short>(mFtpInterval.GetInterval());
  settings.ftp.server = mFtpInfo.GetServer().c_str();
  settings.ftp.path = mFtpInfo.GetPath1().c_str();
  settings.ftp.userName = mFtpInfo.GetUserNameA().c_str();
  settings.ftp.password = mFtpInfo.GetPassword().c_str();
  settings.ftp.port = mFtpInfo.GetPort();
  settings.ftp.passive = mFtpInfo.GetPassive();
}

bool CPreviewRecordingAdministrator2::CreateRenderOutputFilters() {
  auto* set = new CRenderOutputFilters2(mGraph);
  set->SetWantsSnapShot(true);
  set->SetVideoFreeScale(true);
  set->SetCapturePreview(true);
  mRenderOutputFilters = set;
  return true;
}

void CPreviewRecordingAdministrator2::RefreshFtpText() {
  if (!mFtpText) return;
  // Without an output set the status is empty, which clears the label.
  const CString status = mProcessingOutputFilters ? mProcessingOutputFilters->GetStatus() : CString();
  CString shown;
  mFtpText->GetWindowText(shown);
  // Written only when it differs, so the label is not redrawn on each tick.
  if (shown != status) mFtpText->SetWindowText(status.c_str());
}

bool CPreviewRecordingAdministrator2::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kTimerTickMessage && p == &mRefreshTimer) {
    RefreshFtpText();
    return true;
  }
  return CMediaWriterAdministrator2::ListenToMessage(message, p, q);
}

// --- CDuocamRecordingAdministrator2 ---

CDuocamRecordingAdministrator2::~CDuocamRecordingAdministrator2() { Set3dInfo(nullptr); }

void CDuocamRecordingAdministrator2::SetVideoSource(CVideoRecorder3d2* recorder) {
  if (mVideoRecorder == recorder) return;
  // The recorder is neither owned nor watched, only its 3-D settings are, so the caller must keep
  // it alive while it is set. A running graph keeps its cameras until the next build.
  mVideoRecorder = recorder;
  Set3dInfo(recorder ? &recorder->Get3dInfo() : nullptr);
}

void CDuocamRecordingAdministrator2::Set3dInfo(C3dInfo2* layout) { UMonitorBinding::Rebind(this, m3dInfo, layout); }

bool CDuocamRecordingAdministrator2::HasSecondary() const {
  return mVideoRecorder && !mVideoRecorder->GetSecondaryDevice().IsEmpty();
}

bool CDuocamRecordingAdministrator2::CreateInputFilters() {
  if (!mVideoRecorder) return false;
  const CString primary = mVideoRecorder->GetPrimaryDevice();
  // A primary device is required even if a secondary one is named.
  if (primary.IsEmpty()) return false;
  CVideoCaptureInputFilters2* set = nullptr;
  if (HasSecondary()) {
    auto* both = new CVideoCapture3dInputFilters2(mGraph);
    both->SetVideoDevice(primary.c_str());
    both->SetVideoDevice2(mVideoRecorder->GetSecondaryDevice().c_str());
    // Held by the shared base type, so the frame rate and recorder settings below are applied once
    // for both kinds.
    set = both;
  } else {
    set = new CVideoCaptureInputFilters2(mGraph);
    set->SetVideoDevice(primary.c_str());
  }
  set->SetFrameRate(mVideoRecorder->GetFrameRate());
  ApplyRecorder(set, *mVideoRecorder);
  mInputFilters = set;
  return true;
}

bool CDuocamRecordingAdministrator2::CreateBridgeFilters() {
  if (!mVideoRecorder) return false;
  // The same test as in CreateInputFilters, so the bridge fits the number of cameras in the input
  // set.
  if (!HasSecondary()) {
    mBridgeFilters = new CVideoCaptureBridge(mGraph);
    return true;
  }
  // C3dMixBridge is also a C3dPreviewBridge, so Respond can reach either with one cast.
  C3dPreviewBridge* bridge =
      mMediaOutput.GetSplitterType() == kSplitter3dv ? new C3dPreviewBridge(mGraph) : new C3dMixBridge(mGraph);
  C3dInfo2& layout = mVideoRecorder->Get3dInfo();
  bridge->SetAnaglyphColor(layout.GetAnaglyphColor());
  bridge->SetAnaglyphFilter(layout.GetAnaglyphFilter());
  mBridgeFilters = bridge;
  return true;
}

bool CDuocamRecordingAdministrator2::Stop() {
  // Sleep blocks the calling thread for 100 milliseconds. StartRecording and StopRecording pass
  // through here too, so switching a playing graph takes at least that long; one that is not
  // playing skips the wait.
  if (IsPlaying()) {
    Pause();
    Sleep(kPauseBeforeStop);
  }
  return CPreviewRecordingAdministrator2::Stop();
}

bool CDuocamRecordingAdministrator2::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) UMonitorBinding::Forget(m3dInfo, p);
  return CPreviewRecordingAdministrator2::ListenToMessage(message, p, q);
}

bool CDuocamRecordingAdministrator2::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == C3dInfo2::kAnaglyphColorChanged || code == C3dInfo2::kAnaglyphFilterChanged) {
    // Changes a running bridge without a rebuild. With no 3-D bridge the code still counts as
    // handled, since CreateBridgeFilters reads the current values when it makes one.
    auto* bridge = dynamic_cast<C3dPreviewBridge*>(mBridgeFilters);
    if (bridge && m3dInfo && HasSecondary()) {
      if (code == C3dInfo2::kAnaglyphColorChanged)
        bridge->SetAnaglyphColor(m3dInfo->GetAnaglyphColor());
      else
        bridge->SetAnaglyphFilter(m3dInfo->GetAnaglyphFilter());
    }
    return true;
  }
  return CPreviewRecordingAdministrator2::Respond(code, sender, value1, value2);
}

void CDuocamRecordingAdministrator2::SetVolume(bool, unsigned char) {
  auto* set = dynamic_cast<CAudioCaptureInputFilters2*>(mInputFilters);
  if (!set || !mVideoRecorder) return;
  CAudioSource2& audio = mVideoRecorder->GetAudioSource();
  set->SetVolume(audio.GetAutoVolume(), audio.GetVolume());
}

void CDuocamRecordingAdministrator2::ShowSettings() {
  if (auto* set = dynamic_cast<CVideoCaptureInputFilters2*>(mInputFilters)) set->ShowSettings();
}

void CDuocamRecordingAdministrator2::ShowSettings2() {
  if (!mInputFilters) return;
  auto* both = dynamic_cast<CVideoCapture3dInputFilters2*>(mInputFilters);
  // Tests both the current setting and the set that was built, as the secondary device may have
  // changed in between; the first camera's settings are the fallback.
  if (HasSecondary() && both)
    both->ShowSettings2();
  else
    ShowSettings();
}

// Changes the running set in place; a later build picks up the same flag in ApplyRecorder.
void CDuocamRecordingAdministrator2::RefreshTimeStamp() {
  if (!mVideoRecorder) return;
  if (auto* set = dynamic_cast<CVideoCaptureInputFilters2*>(mInputFilters))
    set->SetWantsTimeStamp(mVideoRecorder->GetTimeStamp());
}
