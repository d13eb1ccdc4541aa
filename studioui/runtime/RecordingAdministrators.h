// The administrators that record from capture devices into a file through
// the media writer's output chain: audio alone (a catalogued audio device,
// or the sound of a DV camcorder), one camera, and the preview recorders,
// which show a preview all the time and write (or upload pictures by FTP)
// only between StartRecording and StopRecording; the 3-D one mixes one or
// two cameras in a 3-D bridge.
//
// A preview administrator is previewing (the writer's recording flag false:
// capture, bridge and renderer, the processed streams ended in NIL
// renderers) or recording (the flag true: the file output set as well).
// Every change of state rebuilds the graph; a start that fails falls back to
// the preview and leaves the error text of the failed build.
//
// The FTP password is only handed on to the output set; it is never shown,
// logged or written by these classes. User-interface thread only.
#pragma once

#include "mediamodel/CaptureSource2.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/TimedAction.h"
#include "datakit/FtpAccount.h"
#include "studioui/runtime/MediaConversionAdministrator.h"
#include "uikit/threads/Timer.h"

class CStatic;

class CAudioRecordingAdministrator2 : public CMediaWriterAdministrator2 {
 public:
  CAudioRecordingAdministrator2();

  void SetAudioSource(const CAudioSource2& source) { mAudioSource = source; }
  // Kept in the source and passed on to a running input set.
  void SetVolume(bool autoVolume, unsigned char volume);
  CAudioSource2& GetAudioSource() { return mAudioSource; }

  bool CreateInputFilters() override;
  bool CreateBridgeFilters() override;
  bool CreateRenderOutputFilters() override;
  // A DV camcorder's tape is started once the graph plays.
  bool Play() override;

  // Whether the source names a device of the audio catalogue (else it is
  // taken for a DV camcorder).
  bool IsCataloguedDevice() const;

 protected:
  CAudioSource2 mAudioSource;
};

class CCamRecordingAdministrator2 : public CMediaWriterAdministrator2 {
 public:
  CCamRecordingAdministrator2() = default;

  void SetVideoSource(const CVideoRecorder2& recorder) { mVideoRecorder = recorder; }
  CVideoRecorder2& GetVideoSource() { return mVideoRecorder; }

  bool CreateInputFilters() override;
  bool CreateBridgeFilters() override;

 protected:
  CVideoRecorder2 mVideoRecorder;
};

class CPreviewRecordingAdministrator2 : public CMediaWriterAdministrator2 {
 public:
  // The status label's refresh period while pictures are uploaded.
  static constexpr DWORD kFtpRefreshPeriod = 200;

  CPreviewRecordingAdministrator2();
  ~CPreviewRecordingAdministrator2() override;

  void SetFtpInterval(const CTimedAction& interval) { mFtpInterval = interval; }
  void SetFtpInfo(const CFtpInfo2& account) { mFtpInfo = account; }
  void SetFtpText(CStatic* label) { mFtpText = label; }
  CTimedAction& GetFtpInterval() { return mFtpInterval; }
  CFtpInfo2& GetFtpInfo() { return mFtpInfo; }

  // False when already recording; otherwise the graph is rebuilt to record.
  // When that fails the preview is restored and the answer is false.
  virtual bool StartRecording();
  virtual bool PauseRecording();
  // False when not recording; otherwise back to the preview.
  virtual bool StopRecording();
  bool IsRecording() const { return mRecording; }
  void RefreshFtpText();
  const CTimer& GetRefreshTimer() const { return mRefreshTimer; }

  bool CreateRenderOutputFilters() override;
  bool CreateProcessingOutputFilters() override;
  // Adds the upload target of the pictures.
  void FillOutputSettings(COutputSettings& settings) override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  CTimedAction mFtpInterval;
  CFtpInfo2 mFtpInfo;
  CTimer mRefreshTimer;
  CStatic* mFtpText = nullptr;
};

class CDuocamRecordingAdministrator2 : public CPreviewRecordingAdministrator2 {
 public:
  // How long a playing graph is left paused before it is stopped.
  static constexpr DWORD kPauseBeforeStop = 100;

  CDuocamRecordingAdministrator2() = default;
  ~CDuocamRecordingAdministrator2() override;

  void SetVideoSource(CVideoRecorder3d2* recorder);
  void Set3dInfo(C3dInfo2* layout);
  CVideoRecorder3d2* GetVideoSource() const { return mVideoRecorder; }
  C3dInfo2* Get3dInfo() const { return m3dInfo; }
  // The recorder's audio volume into the input set (the values given are
  // not used: the recorder's are).
  void SetVolume(bool autoVolume, unsigned char volume);
  void ShowSettings();
  void ShowSettings2();
  void RefreshTimeStamp();

  bool CreateInputFilters() override;
  bool CreateBridgeFilters() override;
  bool Stop() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

 protected:
  bool HasSecondary() const;

  CVideoRecorder3d2* mVideoRecorder = nullptr;
  C3dInfo2* m3dInfo = nullptr;
};
