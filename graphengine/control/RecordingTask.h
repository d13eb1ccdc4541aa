// The direct task of a recording: it runs one administrator while a
// recording window shows the time recorded so far and the play and pause
// buttons flash with the administrator's state. The buttons and the window
// are not owned. User-interface thread only.
#pragma once

#include "graphengine/control/Tasks.h"

class CIconButtonFlasher;
class CRecordingWindow2;

class CDxRecordingTask : public CDxDirectTask {
 public:
  CDxRecordingTask() = default;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // A recording that runs and is paused resumes instead of building anew.
  bool Start() override;
  bool PrepareToStart() override;
  bool StartSelf() override;
  void StopSelf() override;
  CDirectShowAdministrator2* CreateAdministrator() override;

  // Plays a paused administrator, pauses any other.
  virtual void Pause();
  virtual bool IsRecording() { return IsRunning(); }
  virtual bool StartRecording() { return StartSelf(); }
  virtual bool StopRecording();
  virtual void FlashButtons();
  virtual void SetVolume(bool, unsigned char) {}

  void SetButtons(CIconButtonFlasher* play, CIconButtonFlasher* pause);
  void SetRecordingWindow(CRecordingWindow2* window) { mRecordingWindow = window; }

 protected:
  CIconButtonFlasher* mPlayButton = nullptr;
  CIconButtonFlasher* mPauseButton = nullptr;
  CRecordingWindow2* mRecordingWindow = nullptr;
};
