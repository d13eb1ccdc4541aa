// The administrator of one graph for one job: it owns the graph, one input
// set, an optional bridge and up to four output sets (NIL, render,
// processing, stream), connects them in a fixed order, starts and stops the
// graph, turns the graph's events into notifications of its own and keeps
// the first error text of a failed build. Subclasses choose the sets by
// overriding the creation steps; the base fixes the order, the failure
// handling and the release order (stream, processing, render and NIL sets,
// bridge, input set, graph).
//
// Threads: used by the thread that owns it, without locks. Administrators
// whose graphs run live on the user-interface thread, where graph events
// arrive as notifications of the graph; file checks and tests build and
// release theirs on worker threads without playing them.
//
// Lifetime: an owner may stop, release and delete the administrator from
// inside any of its notifications. A graph released while a notification is
// under way is deleted once the outermost notification has returned; an
// administrator handed to Delete inside a notification is deleted then too.
// A plain delete inside a notification is also safe: the notification ends
// without touching the administrator again.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "graphengine/graph/GraphMonitor.h"
#include "platform/mfc/CString.h"

class CBridgeFilters;
class CDirectShowGraph;
class CDirectShowWindow;
class CInputFilters2;
class CMediaTags;
class CNilOutputFilters2;
class COutputFilters2;
class CRenderOutputFilters2;

// Notifications of the administrator (p = the administrator).
enum : LONG {
  kAdministratorBuilt = 40749234,     // q = null
  kAdministratorReleased = 40749235,  // q = null
  kAdministratorComplete = 1002,      // q = the graph: it reached its end
  kAdministratorStateChanged = 1003,  // q = the graph: started, paused or stopped
  // q = the graph: it aborted with an error or stalled and was stopped; the
  // error text says why. The item has failed: no 1002 follows for this run.
  kAdministratorFailed = 1005,
};

class CDirectShowAdministrator2 : public CBroadcaster, public CListener {
 public:
  CDirectShowAdministrator2();
  CDirectShowAdministrator2(const CDirectShowAdministrator2&) = delete;
  CDirectShowAdministrator2& operator=(const CDirectShowAdministrator2&) = delete;
  // Releases (and so broadcasts kAdministratorReleased).
  ~CDirectShowAdministrator2() override;

  // Deletes now, or when the notification under way has returned.
  static void Delete(CDirectShowAdministrator2* administrator);

  virtual bool CreateAndPlay();
  virtual void StopAndRelease();
  virtual bool Create();
  virtual void Release();
  virtual bool Connect();
  virtual void Disconnect();
  virtual bool CreateGraph();
  virtual bool CreateInputFilters() { return false; }
  virtual bool CreateBridgeFilters() { return false; }
  virtual bool CreateNilOutputFilters();
  virtual bool CreateRenderOutputFilters();
  virtual bool CreateProcessingOutputFilters() { return false; }
  virtual bool CreateStreamingOutputFilters();
  virtual bool ConnectFilters();
  virtual bool ConnectInput();
  virtual bool ConnectBridge();
  virtual bool ConnectOutput();
  virtual void DisconnectFilters();
  virtual void DisconnectOutput();
  virtual void DisconnectBridge();
  virtual void DisconnectInput();
  virtual void ReleaseStreamingOutputFilters();
  virtual void ReleaseProcessingOutputFilters();
  virtual void ReleaseRenderOutputFilters();
  virtual void ReleaseNilOutputFilters();
  virtual void ReleaseBridgeFilters();
  virtual void ReleaseInputFilters();
  virtual void ReleaseGraph();
  // True at once for a graph that already runs.
  virtual bool Play();
  virtual bool Pause();
  virtual bool Stop();
  virtual void ReachStop() {}
  virtual void PromptConnectFailure() {}
  virtual void PromptPlayFailure() {}
  virtual void InformError() {}
  virtual void Reset() {}

  // Graph events: 1002 stops and claims the end, 1003 is passed on, 1005
  // stops the graph and reports the failure.
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  // The stall watch: with a time-out (seconds; 0, the default, turns it off)
  // each call feeds the graph's position to the monitor; a running graph
  // whose position has not moved for longer is stopped and reported failed.
  // False when it stalled.
  void SetStallTimeOut(DWORD seconds) { mStallTimeOut = seconds; }
  bool WatchProgress();

  void SetVideoWindow(CDirectShowWindow* window) { mVideoWindow = window; }
  CDirectShowWindow* GetVideoWindow() const { return mVideoWindow; }
  CDirectShowGraph* GetGraph() const { return mGraph; }
  CInputFilters2* GetInputFilters() const { return mInputFilters; }
  CBridgeFilters* GetBridgeFilters() const { return mBridgeFilters; }
  CNilOutputFilters2* GetNilOutputFilters() const { return mNilOutputFilters; }
  // A render set, or another set that takes the render pins.
  COutputFilters2* GetRenderOutputFilters() const { return mRenderOutputFilters; }
  COutputFilters2* GetProcessingOutputFilters() const { return mProcessingOutputFilters; }
  COutputFilters2* GetStreamingOutputFilters() const { return mStreamingOutputFilters; }

  bool IsPlaying();
  bool IsPaused();
  bool IsStopped();
  void SetPosition(double seconds);
  void SetStop(double seconds);
  bool GetVolume(unsigned char& percent);
  void SetVolume(unsigned char percent);
  void Snap();
  bool IsFullScreen();
  bool ShowFullScreen(bool fullScreen);

  // Inside one of its own calls (a notification under way, a wait): its
  // owner must not delete it from a nested loop now.
  virtual bool IsBusy() const { return mFrames != nullptr; }

  // Kept only while empty: the first failure of a build wins.
  void SetErrorText(const char* text);
  const CString& GetErrorText() const { return mErrorText; }
  // The HRESULT a filter aborted the graph with (its system error: a full
  // disk, a refused write, a failed read...); S_OK when none did. Each
  // build starts it afresh.
  HRESULT GetErrorCode() const { return mErrorCode; }
  bool GetTags(CMediaTags& tags);

  // "Unable to start the task. Error code %s." with the code's four bytes as
  // they lie in memory, least significant first.
  static CString FormatPlayError(HRESULT code);

 protected:
  CDirectShowGraph* mGraph = nullptr;
  CDirectShowWindow* mVideoWindow = nullptr;
  CInputFilters2* mInputFilters = nullptr;
  CBridgeFilters* mBridgeFilters = nullptr;
  CNilOutputFilters2* mNilOutputFilters = nullptr;
  COutputFilters2* mRenderOutputFilters = nullptr;
  COutputFilters2* mProcessingOutputFilters = nullptr;
  COutputFilters2* mStreamingOutputFilters = nullptr;
  CString mErrorText;
  HRESULT mErrorCode = S_OK;

 private:
  // One per call that may run notifications, innermost first; the destructor
  // marks them, so that a call whose listener deleted the administrator ends
  // without touching it. The outermost carries the graphs released meanwhile.
  struct Frame;
  class Scope;
  friend class Scope;

  // Stops the graph and tells the owner the item failed.
  void Fail(const char* text);

  Frame* mFrames = nullptr;
  // The current run failed: its failure was reported once, and an end that
  // still arrives is not reported as a success.
  bool mFailed = false;
  bool mDeletePending = false;
  DWORD mStallTimeOut = 0;
  CGraphMonitor mMonitor;
};
