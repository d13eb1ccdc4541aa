/*
 * Carries changes of bound settings objects over to a playback administrator, a recording task or
 * a live recorder. The setters attach raw pointers through Rebind, and the destructors let go of
 * them. Where a monitor answers change codes, Respond reads the current value from the bound
 * object and ignores the values in the message; ListenToMessage drops a pointer whose object is
 * dying. The aspect ratio monitor also delays the administrator's refresh with two timers.
 */
#include "studioui/runtime/PlaybackMonitors.h"

#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "graphengine/control/RecordingTask.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/MediaOutput2.h"
#include "mediamodel/VideoTrack.h"
#include "studioui/runtime/MonitorBinding.h"
#include "studioui/runtime/RecordingTasks.h"

using UMonitorBinding::Forget;
using UMonitorBinding::Rebind;

namespace {

// Only the values 1 and 2 swap width and height; every other value leaves the sides as they are.
bool IsQuarterTurn(EImageRotation rotation) { return rotation == 1 || rotation == 2; }

}  // namespace

// --- CAspectRatioPlaybackMonitor ---

CAspectRatioPlaybackMonitor::CAspectRatioPlaybackMonitor(CAdjustedFilePlaybackAdministrator2& administrator)
    : mAdministrator(administrator), mRefreshTimer([this] { Refresh(); }), mQuickRefresh([this] { Refresh(); }) {}

CAspectRatioPlaybackMonitor::~CAspectRatioPlaybackMonitor() {
  // The timers stop first, so neither can call Refresh while the bindings are taken apart.
  mRefreshTimer.Deactivate();
  mQuickRefresh.Deactivate();
  SetVideoTrack(nullptr);
  // SetVideoTrack returns early when the track is already null, for instance after it died, so the
  // other two bindings are released here by themselves.
  SetAspectRatio(nullptr);
  SetTransformation(nullptr);
}

void CAspectRatioPlaybackMonitor::SetVideoTrack(CVideoTrack* track) {
  if (mVideoTrack == track) return;
  Rebind(this, mVideoTrack, track);
  if (track) {
    SetAspectRatio(&track->GetAspectRatio());
    SetTransformation(&track->GetTransformation());
    // Must come last, since ResetPlayer does nothing until track, ratio and transformation are all
    // bound.
    ResetPlayer();
  } else {
    SetAspectRatio(nullptr);
    SetTransformation(nullptr);
  }
}

void CAspectRatioPlaybackMonitor::SetAspectRatio(CAspectRatioInfo2* ratio) {
  if (mAspectRatio == ratio) return;
  Rebind(this, mAspectRatio, ratio);
  // Binding copies no values; they go over in ResetPlayer or with the next change code.
  if (ratio) ScheduleRefresh();
}

void CAspectRatioPlaybackMonitor::SetTransformation(CVideoTransformation* transformation) {
  Rebind(this, mTransformation, transformation);
}

// Requests made close together end in one refresh, timed from the first: with the delay of 50,
// requests at 0, 20 and 40 give one refresh at about 50.
void CAspectRatioPlaybackMonitor::ScheduleRefresh() {
  // A pending refresh keeps its time.
  if (!mRefreshTimer.IsActive()) mRefreshTimer.Activate(kRefreshDelay);
}

// Needs a bound track, which ResetPlayer has checked. A 720 by 576 track with rotation 1 is handed
// over as width 576 and height 720.
void CAspectRatioPlaybackMonitor::GiveSize(EImageRotation rotation) {
  CVideoInfo2& info = mVideoTrack->GetVideoInfo();
  const bool turned = IsQuarterTurn(rotation);
  mAdministrator.SetWidth(turned ? info.GetHeight() : info.GetWidth());
  mAdministrator.SetHeight(turned ? info.GetWidth() : info.GetHeight());
}

void CAspectRatioPlaybackMonitor::ResetPlayer() {
  if (!mVideoTrack || !mAspectRatio || !mTransformation) return;
  // Listening is off while the settings are copied, so an exit added before StartListening would
  // have to turn it on again.
  StopListening();
  mAdministrator.SetCropLeft(mVideoTrack->GetCropLeft());
  mAdministrator.SetCropRight(mVideoTrack->GetCropRight());
  mAdministrator.SetCropTop(mVideoTrack->GetCropTop());
  mAdministrator.SetCropBottom(mVideoTrack->GetCropBottom());
  const EImageRotation rotation = mTransformation->GetRotate();
  GiveSize(rotation);
  mAdministrator.SetInputAspectRatio(mAspectRatio->GetInput());
  mAdministrator.SetOutputAspectRatio(mAspectRatio->GetOutput());
  mAdministrator.SetScaling(mAspectRatio->GetScaling());
  mAdministrator.SetFlip(mTransformation->GetFlip());
  mAdministrator.SetRotation(rotation);
  StartListening();
  ScheduleRefresh();
}

void CAspectRatioPlaybackMonitor::Refresh() { mAdministrator.Refresh(); }

bool CAspectRatioPlaybackMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    Forget(mVideoTrack, p);
    Forget(mAspectRatio, p);
    Forget(mTransformation, p);
  }
  return CListener::ListenToMessage(message, p, q);
}

// A handled code ends at the quick refresh even if its object is unbound and nothing was copied;
// an unknown code goes to the base class and asks for no refresh.
bool CAspectRatioPlaybackMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CAspectRatioInfo2::kInputChanged:
      if (mAspectRatio) mAdministrator.SetInputAspectRatio(mAspectRatio->GetInput());
      break;
    case CAspectRatioInfo2::kOutputChanged:
      if (mAspectRatio) mAdministrator.SetOutputAspectRatio(mAspectRatio->GetOutput());
      break;
    case CAspectRatioInfo2::kScalingChanged:
      if (mAspectRatio) mAdministrator.SetScaling(mAspectRatio->GetScaling());
      break;
    case CVideoTransformation::kFlipChanged:
      if (mTransformation) mAdministrator.SetFlip(mTransformation->GetFlip());
      break;
    case CVideoTransformation::kRotateChanged: {
      if (!mTransformation) break;
      const EImageRotation rotation = mTransformation->GetRotate();
      // A turn also resets the output ratio. With an input of 1.6, rotation 1 or 2 gives 1.0 / 1.6
      // = 0.625, and any other rotation gives 1.6. The new output and scaling are not passed to
      // the administrator here; that is left to the kOutputChanged and kScalingChanged cases.
      if (mAspectRatio) {
        const double input = mAspectRatio->GetInput();
        if (!IsQuarterTurn(rotation)) {
          mAspectRatio->SetOutput(input);
          mAspectRatio->SetScaling(static_cast<TVideoScaling>(0));
        } else if (input != 0) {
          // An input of 0 has no inverse, so output and scaling then stay as they were.
          mAspectRatio->SetOutput(1.0 / input);
          mAspectRatio->SetScaling(static_cast<TVideoScaling>(0));
        }
      }
      mAdministrator.SetRotation(rotation);
      break;
    }
    case CVideoTrack::kCropLeftChanged:
    case CVideoTrack::kCropTopChanged:
    case CVideoTrack::kCropRightChanged:
    case CVideoTrack::kCropBottomChanged:
      if (!mVideoTrack) break;
      if (code == CVideoTrack::kCropLeftChanged) mAdministrator.SetCropLeft(mVideoTrack->GetCropLeft());
      if (code == CVideoTrack::kCropTopChanged) mAdministrator.SetCropTop(mVideoTrack->GetCropTop());
      if (code == CVideoTrack::kCropRightChanged) mAdministrator.SetCropRight(mVideoTrack->GetCropRight());
      if (code == CVideoTrack::kCropBottomChanged) mAdministrator.SetCropBottom(mVideoTrack->GetCropBottom());
      mAdministrator.SetRefresh(true);
      break;
    default:
      return CListener::Respond(code, sender, value1, value2);
  }
  mQuickRefresh.Activate(kQuickRefreshDelay);
  return true;
}

// --- CAudioVolumeMonitor ---

CAudioVolumeMonitor::~CAudioVolumeMonitor() {
  SetSource(nullptr);
  SetRecorder(nullptr);
}

void CAudioVolumeMonitor::SetSource(CAudioSource2* source) { Rebind(this, mSource, source); }

bool CAudioVolumeMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  // Only the source is watched. Whoever set the recorder must call SetRecorder with null before
  // that task goes away.
  if (message == kBroadcasterDyingMessage) Forget(mSource, p);
  return CListener::ListenToMessage(message, p, q);
}

bool CAudioVolumeMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CAudioSource2::kAutoVolumeChanged || code == CAudioSource2::kVolumeChanged) {
    if (mRecorder && mSource) mRecorder->SetVolume(mSource->GetAutoVolume(), mSource->GetVolume());
    return true;
  }
  return CListener::Respond(code, sender, value1, value2);
}

// --- CCaptureAudioMonitor ---

CCaptureAudioMonitor::~CCaptureAudioMonitor() {
  // Calls Rebind directly, because SetOutput and SetRecorder would run UpdateCaptureAudio during
  // teardown.
  Rebind(this, mOutput, static_cast<CMediaOutput2*>(nullptr));
  Rebind(this, mRecorder, static_cast<CLiveRecorder2*>(nullptr));
}

// Output and recorder may be set in either order, as each setter brings the two into line; nothing
// changes until both are there.
void CCaptureAudioMonitor::SetOutput(CMediaOutput2* output) {
  Rebind(this, mOutput, output);
  UpdateCaptureAudio();
}

void CCaptureAudioMonitor::SetRecorder(CLiveRecorder2* recorder) {
  Rebind(this, mRecorder, recorder);
  UpdateCaptureAudio();
}

namespace {

CFormatType* FormatOf(CMediaOutput2* output) {
  return output && CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(output->GetSplitterType())
                                              : nullptr;
}

}  // namespace

void CCaptureAudioMonitor::UpdateFileType() {
  if (!mRecorder) return;
  CFormatType* format = FormatOf(mOutput);
  // Works one way only: a format that may have audio does not switch capture back on.
  if (format && !format->MayHaveAudio()) mRecorder->SetCaptureAudio(false);
}

void CCaptureAudioMonitor::UpdateCaptureAudio() {
  if (!mRecorder || !FormatOf(mOutput)) return;
  // The format check comes first because it may switch capture off. With capture on and a format
  // without audio, the recorder goes to false and the output is then told false too. FormatOf has
  // already ruled out a null mOutput.
  UpdateFileType();
  mOutput->SetWantsAudio(mRecorder->GetCaptureAudio());
}

bool CCaptureAudioMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    Forget(mOutput, p);
    Forget(mRecorder, p);
  }
  return CListener::ListenToMessage(message, p, q);
}

bool CCaptureAudioMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == COutputType2::kSplitterTypeChanged) {
    UpdateFileType();
    UpdateCaptureAudio();
    return true;
  }
  if (code == kObjectChangedNotify || code == CLiveRecorder2::kCaptureAudioChanged) {
    UpdateCaptureAudio();
    return true;
  }
  return CListener::Respond(code, sender, value1, value2);
}

// --- CImageUploadMonitor ---

CImageUploadMonitor::~CImageUploadMonitor() {
  SetImageUpload(nullptr);
  SetTask(nullptr);
}

void CImageUploadMonitor::SetTask(CPreviewRecordingTask* task) { Rebind(this, mTask, task); }

// The account and picture output follow the upload and replace whatever SetFtp or SetImageOutput
// bound before.
void CImageUploadMonitor::SetImageUpload(CImageUpload* upload) {
  Rebind(this, mImageUpload, upload);
  SetFtp(upload ? &upload->GetFtpInfo() : nullptr);
  SetImageOutput(upload ? &upload->GetImageOutput() : nullptr);
}

void CImageUploadMonitor::SetFtp(CFtpInfo2* account) { Rebind(this, mFtp, account); }
void CImageUploadMonitor::SetImageOutput(CImageOutput* output) { Rebind(this, mImageOutput, output); }

// This monitor has no Respond of its own: it keeps the four bindings valid and leaves change codes
// to the base class.
bool CImageUploadMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    Forget(mTask, p);
    Forget(mImageUpload, p);
    Forget(mFtp, p);
    Forget(mImageOutput, p);
  }
  return CListener::ListenToMessage(message, p, q);
}
