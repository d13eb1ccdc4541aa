// Monitors that carry changes of persistent settings over to a running
// engine object: a file preview kept in step with a video track's crop,
// aspect ratio, flip and rotation (rebuilt shortly after a change); the
// volume of an audio capture source passed to a recording task; the
// capture-audio switch of a live recorder kept consistent with the output
// format; and the bindings of a picture-upload preview.
//
// Watched objects are attached while set and forgotten when they die; the
// monitors own none of them. Refreshes asked for run from timers the monitor
// owns, so that none runs after the monitor has gone. User-interface thread
// only.
#pragma once

#include <functional>

#include "corekit/persist/Broadcaster.h"
#include "corekit/video/VideoScaler.h"
#include "uikit/threads/Timer.h"

class CAdjustedFilePlaybackAdministrator2;
class CAspectRatioInfo2;
class CAudioSource2;
class CDxRecordingTask;
class CFtpInfo2;
class CImageOutput;
class CImageUpload;
class CLiveRecorder2;
class CMediaOutput2;
class CPreviewRecordingTask;
class CVideoTrack;
class CVideoTransformation;

// A timer that calls once, then stops; activating a pending one changes nothing.
class COneShotTimer : public CTimer {
 public:
  explicit COneShotTimer(std::function<void()> call) : mCall(std::move(call)) {}
  void OnTimer() override {
    Deactivate();
    mCall();
  }

 private:
  std::function<void()> mCall;
};

class CAspectRatioPlaybackMonitor : public CListener {
 public:
  // How long after a change of the settings the preview is rebuilt, and
  // after a single change the monitor answered.
  static constexpr DWORD kRefreshDelay = 50;
  static constexpr DWORD kQuickRefreshDelay = 10;

  explicit CAspectRatioPlaybackMonitor(CAdjustedFilePlaybackAdministrator2& administrator);
  CAspectRatioPlaybackMonitor(const CAspectRatioPlaybackMonitor&) = delete;
  CAspectRatioPlaybackMonitor& operator=(const CAspectRatioPlaybackMonitor&) = delete;
  ~CAspectRatioPlaybackMonitor() override;

  // Also binds the track's aspect ratio and transformation (and resets the
  // preview from them), or unbinds them for a null track.
  void SetVideoTrack(CVideoTrack* track);
  void SetAspectRatio(CAspectRatioInfo2* ratio);
  void SetTransformation(CVideoTransformation* transformation);
  // Every setting of the track into the preview, then a refresh soon.
  void ResetPlayer();
  void Refresh();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  bool IsRefreshPending() const { return mRefreshTimer.IsActive() || mQuickRefresh.IsActive(); }

 private:
  void ScheduleRefresh();
  // The track's size into the preview, swapped for a quarter turn.
  void GiveSize(EImageRotation rotation);

  CAdjustedFilePlaybackAdministrator2& mAdministrator;
  CVideoTrack* mVideoTrack = nullptr;
  CAspectRatioInfo2* mAspectRatio = nullptr;
  CVideoTransformation* mTransformation = nullptr;
  COneShotTimer mRefreshTimer;
  COneShotTimer mQuickRefresh;
};

class CAudioVolumeMonitor : public CListener {
 public:
  CAudioVolumeMonitor() = default;
  CAudioVolumeMonitor(const CAudioVolumeMonitor&) = delete;
  CAudioVolumeMonitor& operator=(const CAudioVolumeMonitor&) = delete;
  ~CAudioVolumeMonitor() override;

  void SetSource(CAudioSource2* source);
  // Not watched.
  void SetRecorder(CDxRecordingTask* recorder) { mRecorder = recorder; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

 private:
  CAudioSource2* mSource = nullptr;
  CDxRecordingTask* mRecorder = nullptr;
};

class CCaptureAudioMonitor : public CListener {
 public:
  CCaptureAudioMonitor() = default;
  CCaptureAudioMonitor(const CCaptureAudioMonitor&) = delete;
  CCaptureAudioMonitor& operator=(const CCaptureAudioMonitor&) = delete;
  ~CCaptureAudioMonitor() override;

  void SetOutput(CMediaOutput2* output);
  void SetRecorder(CLiveRecorder2* recorder);
  // A format that cannot carry sound switches audio capture off.
  void UpdateFileType();
  // As UpdateFileType, then the output wants sound as the recorder captures it.
  void UpdateCaptureAudio();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

 private:
  CMediaOutput2* mOutput = nullptr;
  CLiveRecorder2* mRecorder = nullptr;
};

class CImageUploadMonitor : public CListener {
 public:
  CImageUploadMonitor() = default;
  CImageUploadMonitor(const CImageUploadMonitor&) = delete;
  CImageUploadMonitor& operator=(const CImageUploadMonitor&) = delete;
  ~CImageUploadMonitor() override;

  void SetTask(CPreviewRecordingTask* task);
  // Also binds the upload's FTP account and picture settings, or unbinds
  // them for a null upload.
  void SetImageUpload(CImageUpload* upload);
  void SetFtp(CFtpInfo2* account);
  void SetImageOutput(CImageOutput* output);

  CPreviewRecordingTask* GetTask() const { return mTask; }
  CImageUpload* GetImageUpload() const { return mImageUpload; }
  CFtpInfo2* GetFtp() const { return mFtp; }
  CImageOutput* GetImageOutput() const { return mImageOutput; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 private:
  CPreviewRecordingTask* mTask = nullptr;
  CImageUpload* mImageUpload = nullptr;
  CFtpInfo2* mFtp = nullptr;
  CImageOutput* mImageOutput = nullptr;
};
