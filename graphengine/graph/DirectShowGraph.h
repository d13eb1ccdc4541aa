// One filter graph and the graph-level interfaces taken from it. The graph
// connects pins directly (never inserting a filter), runs, pauses, stops,
// seeks, steps, sets play ranges, drives the video window and the volume,
// and turns the graph's events into broadcasts to its listeners.
//
// Events reach the graph as message kGraphNotifyMessage posted to its
// notification window, one event per message; the window's owner passes each
// to HandleEvent. Listeners of 1002, 1005 and 1006 may release (and have
// their owner delete later) the graph from inside the broadcast: HandleEvent
// touches the graph again only after an unclaimed 1002. Every operation runs
// on the thread that owns the graph.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "platform/dshow/controls.h"
#include "platform/dshow/interfaces.h"

class CFilterPin;
class CDirectShowFilter;
class CDirectShowWindow;
class CWnd;

// Broadcasts of the graph; the second value is always null.
enum : LONG {
  kGraphSeekerConnected = 1000,  // p = the graph
  kGraphSeekerReleasing = 1001,  // p = the graph
  kGraphComplete = 1002,         // p = LONG claim flag, 0 before; a listener sets it to keep the graph as it is
  kGraphStateChanged = 1003,     // p = the graph: started, paused or stopped through this object
  kGraphErrorAbort = 1005,       // p = LONG: the abort's HRESULT (the filter's cause)
  kGraphEvent = 1006,            // p = LONG[3]: code, second parameter, first parameter
};

// The notification message: WM_USER + 128.
inline constexpr UINT kGraphNotifyMessage = 1152;

class CDirectShowGraph : public CBroadcaster {
 public:
  CDirectShowGraph();
  // Copies share the interfaces without references of their own.
  CDirectShowGraph(const CDirectShowGraph& other) = default;
  CDirectShowGraph& operator=(const CDirectShowGraph& other) = default;
  ~CDirectShowGraph() override;

  virtual bool Create();
  virtual void Release();
  IGraphBuilder* GetGraph() const { return mGraphBuilder; }

  bool ConnectPins(CFilterPin* a, CFilterPin* b, const AM_MEDIA_TYPE* type);
  void DisconnectPin(CFilterPin* pin);

  void ConnectSeeker();
  void ReconnectSeeker();
  void ReconnectSeeker(CFilterPin* pin);
  void DisconnectSeeker();
  bool SeekerConnected() const { return mSeeking != nullptr; }

  // The window that shows the video and receives the graph's notifications;
  // the old one is detached, the new one attached (CDirectShowWindow::SetGraph
  // makes it the display and notification window). Not owned; true.
  bool SetVideoWindow(CDirectShowWindow* window);
  CDirectShowWindow* GetVideoWindow() const { return mWindow; }
  bool SetDisplayWindow(HWND window);
  bool SetNotifyWindow(HWND window);
  bool SetNotificationWindow(CWnd* window);
  void HandleEvent(WPARAM wParam = 0, LPARAM lParam = 0);

  bool Play(HRESULT* result = nullptr);
  bool Pause();
  bool Stop();
  bool IsPlaying();
  bool IsPaused();
  bool IsStopped();
  bool StepForward();
  bool StepBackward();
  void TurnOffReferenceClock();

  bool GetDuration(double* seconds);
  void SetPosition(double seconds);
  void ResetPosition() { SetPosition(0); }
  bool GetPosition(double* seconds);
  void SetStop(double seconds);
  bool GetStop(double* seconds);
  void SetPlayDuration(double seconds);
  bool GetPlayDuration(double* seconds);

  bool ShowWindow(bool show);
  bool IsFullScreen();
  bool ShowFullScreen(bool fullScreen);
  bool GetVolume(int* percent);
  void SetVolume(int percent);
  // The volume mapping: hundredths of a decibel to percent and back.
  static int VolumeToPercent(LONG volume);
  static LONG PercentToVolume(int percent);

  void SetKeepAspectRatio(bool keep) { mKeepAspectRatio = keep; }
  // The video renderer's wrapper, whose filter answers the aspect controls.
  void SetVideoRenderer(CDirectShowFilter* renderer);
  void ConfigureAspectRatio();
  void ReleaseAspectRatio();
  // The video fills the display window.
  void Resize();

 private:
  bool GetState(FILTER_STATE wanted);
  bool Step(int frames);

  bool mKeepAspectRatio = true;
  CDirectShowWindow* mWindow = nullptr;
  HWND mDisplayWindow = nullptr;
  CDirectShowFilter* mVideoRenderer = nullptr;
  IGraphBuilder* mGraphBuilder = nullptr;
  IMediaSeeking* mSeeking = nullptr;
  IMediaControl* mMediaControl = nullptr;
  IMediaEventEx* mMediaEvent = nullptr;
  IMediaFilter* mMediaFilter = nullptr;
  IBasicVideo* mBasicVideo = nullptr;
  IBasicAudio* mBasicAudio = nullptr;
  IVideoWindow* mVideoWindow = nullptr;
  IVMRAspectRatioControl9* mAspectControl9 = nullptr;
  IVMRAspectRatioControl* mAspectControl7 = nullptr;
};
