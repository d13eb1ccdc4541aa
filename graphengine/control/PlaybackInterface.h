// The binding of a piece of the user interface to one file playback
// administrator: CPlaybackInterface follows the player's build, release,
// state and position notifications and turns them into four update hooks;
// CPlaybackControlPanel is the ready-made panel on it (play, pause, stop,
// two steps, capture frame, volume, a time slider, the file's name and the
// time). The player is not owned. User-interface thread only.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "uikit/controls/SkinButtons.h"
#include "uikit/panels/Panel.h"

class CFilePlaybackAdministrator2;

class CPlaybackInterface : public CListener {
 public:
  CPlaybackInterface() = default;
  ~CPlaybackInterface() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // Nothing when the player does not change; otherwise listens to the new
  // one (null allowed), then UpdateState and UpdatePosition.
  virtual void SetPlayer(CFilePlaybackAdministrator2* player);
  virtual void UpdateCreate() {}
  virtual void UpdateRelease() {}
  virtual void UpdateState() {}
  virtual void UpdatePosition() {}

  CFilePlaybackAdministrator2* GetPlayer() const { return mPlayer; }

 protected:
  CFilePlaybackAdministrator2* mPlayer = nullptr;
};

// Template and controls of the panel.
enum : UINT {
  kPlaybackPanelTemplate = 1018,
  kPlaybackStopId = 1014,
  kPlaybackPauseId = 1015,
  kPlaybackPlayId = 1016,
  kPlaybackSliderId = 1017,
  kPlaybackStepBackId = 1018,
  kPlaybackStepForwardId = 1019,
  kPlaybackCaptureId = 1021,
  kPlaybackVolumeId = 1022,
  kPlaybackNameId = 6005,
  kPlaybackTimeId = 6006,
};

class CPlaybackControlPanel : public CPanel, public CPlaybackInterface {
 public:
  explicit CPlaybackControlPanel(CWnd* parent = nullptr);

  void UpdateState() override;
  void UpdatePosition() override;

  // "hh:mm:ss/hh:mm:ss", whole seconds truncated.
  static CString FormatTime(double position, double duration);

  CXpButton& GetButton(UINT id);
  CSliderCtrl& GetSlider() { return mSlider; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnPlay();
  afx_msg void OnPause();
  afx_msg void OnStop();
  afx_msg void OnStepBackward();
  afx_msg void OnStepForward();
  afx_msg void OnCapture();
  afx_msg void OnVolume();
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();

  CXpButton mPlay, mPause, mStop, mStepBack, mStepForward, mCapture, mVolume;
  CSliderCtrl mSlider;
  CStatic mName, mTime;
};
