// Small child windows that show the state of one administrator as two lines
// on a light blue background: a status word at the top left and a large time
// at the bottom centre. The playback window follows a file playback
// administrator and shows its position; the recording window follows any
// administrator and shows the time recorded so far, counting only the time
// it was playing. The administrator is not owned. User-interface thread only.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/Windows.h"
#include "uikit/threads/Timer.h"

class CDirectShowAdministrator2;
class CFilePlaybackAdministrator2;

// What both windows share: the two lines, their timer and the following of
// the administrator's state.
class CAdministratorStateWindow : public CWnd, public CListener {
 public:
  CAdministratorStateWindow();
  ~CAdministratorStateWindow() override;

  // Pause, Play or Stop after the administrator's state (Stop without one).
  virtual void Refresh();
  virtual CString CalculateStatus() = 0;
  virtual CString CalculateTimecode() = 0;
  // The state changes: the timer ticks every 500 ms while playing; both lines are redrawn.
  virtual void Play();
  virtual void Pause();
  virtual void Stop();

  // Each redraws its line only when the text changed.
  void SetStatus(const CString& text);
  void SetTimecode(const CString& text);
  virtual void DrawStatusText(CDC* dc);
  virtual void DrawTimecodeText(CDC* dc);
  void UpdateLines();

  const CString& GetStatus() const { return mStatus; }
  const CString& GetTimecode() const { return mTimecode; }
  const CTimer& GetTimer() const { return mTimer; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  // hh:mm:ss, whole seconds truncated.
  static CString FormatClock(double seconds);

 protected:
  // Listens to the new administrator (null allowed); false when it is the current one.
  bool Follow(CDirectShowAdministrator2* administrator);

  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnClose();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  CDirectShowAdministrator2* mAdministrator = nullptr;

 private:
  // The measured place of a line; redraws it there.
  void PlaceLine(CString& stored, CRect& place, const CString& text, bool timecode);
  void DrawLine(CDC* dc, const CString& text, const CRect& place, bool timecode);

  CString mStatus, mTimecode;
  CRect mStatusRect, mTimecodeRect;
  CTimer mTimer;
};

class CPlaybackWindow2 : public CAdministratorStateWindow {
 public:
  void SetAdministrator(CFilePlaybackAdministrator2* administrator);
  // "Playing", "Paused" or "Ready".
  CString CalculateStatus() override;
  // The administrator's position.
  CString CalculateTimecode() override;

 private:
  CFilePlaybackAdministrator2* mPlayer = nullptr;
};

class CRecordingWindow2 : public CAdministratorStateWindow {
 public:
  // Clears the start time first.
  void SetAdministrator(CDirectShowAdministrator2* administrator);
  // "Recording...", "Paused" or "Ready".
  CString CalculateStatus() override;
  // The time recorded: since the first start, less the time paused.
  CString CalculateTimecode() override;
  void Play() override;
  void Pause() override;
  void Stop() override;

 protected:
  // Milliseconds of the system clock.
  virtual DWORD Now() const;

 private:
  DWORD mStart = 0;
  DWORD mPauseTime = 0;
  DWORD mPausedTotal = 0;
};
