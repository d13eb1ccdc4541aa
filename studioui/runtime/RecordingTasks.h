// Recording tasks and schedules. A preview recording task keeps a preview
// running and records on request through a preview recording administrator;
// the 3-D task does so for the 3-D recording document and rebuilds its
// preview whenever the cameras change (never during a recording: changes
// made then take effect after it). A scheduled recording starts and stops
// the recording of a task at the times of its schedule, shows the next event
// in a label and flashes a button while one is pending.
//
// User-interface thread only; the clock's timers run from the same thread.
#pragma once

#include "datakit/Scheduler.h"
#include "graphengine/control/RecordingTask.h"
#include "mediamodel/AppDocuments.h"
#include "uikit/threads/ScheduleClock.h"

class CIconButtonFlasher;
class CPreviewRecordingAdministrator2;
class CStatic;

class CPreviewRecordingTask : public CDxRecordingTask {
 public:
  CPreviewRecordingTask() = default;

  void SetFtpText(CStatic* label) { mFtpText = label; }

  // Releases the window's preview, then builds (or resumes) this task's.
  bool Start() override;
  bool PrepareToStart() override { return true; }
  // An administrator made but never built (a refused start of a recording
  // leaves one) is built and played; a paused one resumes.
  bool StartSelf() override;
  bool IsRecording() override;
  // A paused recording resumes; otherwise the task's error text, when
  // there is one, is shown and refuses.
  bool StartRecording() override;
  bool StopRecording() override;
  void FlashButtons() override;
  virtual bool PrepareToRecord();
  // A paused recording resumes (and the answer is false).
  virtual bool PauseRecording();

  CPreviewRecordingAdministrator2* GetPreviewAdministrator() const;

 protected:
  CStatic* mFtpText = nullptr;
};

class CDuocamTask : public CPreviewRecordingTask {
 public:
  CDuocamTask() = default;
  ~CDuocamTask() override;

  void SetData(CDuocamData* data);
  void SetRecorder(CVideoRecorder3d2* recorder);
  void SetSource1(CVideoSource2* source);
  void SetSource2(CVideoSource2* source);
  // Takes the recorder's device names and rebuilds a preview that does not record.
  void CheckVideo();
  void ShowSettings();
  void ShowSettings2();
  void SetVolume(bool autoVolume, unsigned char volume) override;

  CString GetError() override;
  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  bool StartRecording() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  const CString& GetPrimaryDevice() const { return mPrimaryDevice; }
  const CString& GetSecondaryDevice() const { return mSecondaryDevice; }

 protected:
  CDuocamData* mData = nullptr;
  CVideoRecorder3d2* mRecorder = nullptr;
  CVideoSource2* mSource1 = nullptr;
  CVideoSource2* mSource2 = nullptr;
  CString mPrimaryDevice;
  CString mSecondaryDevice;
};

class CScheduledRecording : public CListener {
 public:
  // The schedule runs on its own clock, or on the one given (not owned).
  explicit CScheduledRecording(CScheduleClock* clock = nullptr);
  CScheduledRecording(const CScheduledRecording&) = delete;
  CScheduledRecording& operator=(const CScheduledRecording&) = delete;
  ~CScheduledRecording() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  virtual void SetControls(CIconButtonFlasher* flasher, CStatic* label);
  virtual void SetTask(CDxRecordingTask* task);
  // Edits the schedule in the schedule dialog and arms the clock with it.
  virtual void Prompt();
  virtual void UpdateStatus(CDirectShowAdministrator2* administrator);
  virtual void RefreshStatus();
  virtual void Start();
  virtual void Stop();

  // Arms the clock with the schedule: false (nothing applied) when the start
  // is on and the task cannot start, or a time switched on is not a time.
  bool ApplySchedule();

  CScheduler& GetSchedule() { return mSchedule; }
  CScheduleClock& GetClock() { return *mClock; }
  CDxRecordingTask* GetTask() const { return mTask; }

 protected:
  CScheduler mSchedule;
  CScheduleClock mOwnClock;
  CScheduleClock* mClock;
  CIconButtonFlasher* mFlasher = nullptr;
  CStatic* mStatus = nullptr;
  CDxRecordingTask* mTask = nullptr;
};

// For preview recording tasks: the start and the stop only switch the
// recording, and a change of the task's recording state ends the pending
// event it made pointless: a recording that plays ends a pending start, a
// preview that plays a pending stop. The stopped graph of the rebuild in
// between ends nothing, so that a scheduled start keeps its scheduled stop.
class CScheduledPreviewRecording : public CScheduledRecording {
 public:
  using CScheduledRecording::CScheduledRecording;

  void Prompt() override;
  void UpdateStatus(CDirectShowAdministrator2* administrator) override;
  void Start() override;
  void Stop() override;
};
