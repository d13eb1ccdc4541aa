/*
 * Owns a filter graph manager and the control, event, seeking, audio and window interfaces queried
 * from it. Create has to succeed first; calls whose interface is missing fail or do nothing.
 * Seeking is separate: it works only between ConnectSeeker and DisconnectSeeker, and listeners are
 * told of both. Play, Pause and Stop change the state and broadcast it, while HandleEvent takes
 * events from the manager and passes them to listeners. The display window, once set, is refitted
 * whenever the graph starts or pauses.
 */
#include "graphengine/graph/DirectShowGraph.h"

#include <cmath>
#include <cstdio>

#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/graph/DirectShowWindow.h"
#include "graphengine/graph/FilterPin.h"
#include "platform/com/com.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"
#include "winkit/Tracer.h"

namespace {

constexpr DWORD kSeekFlags = AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame;

// Seconds to 100 ns units, to the nearest unit for values of zero and up: 1.00000006 s is
// 10,000,000.6 units and gives 10,000,001.
LONGLONG Rounded(double seconds) { return static_cast<LONGLONG>(seconds * 10000000.0 + 0.5); }

}  // namespace

CDirectShowGraph::CDirectShowGraph() = default;

CDirectShowGraph::~CDirectShowGraph() {
  // Cleared first so that a ConfigureAspectRatio reached during teardown does not go into the
  // renderer's wrapper. The window is then detached while the graph's interfaces still exist.
  mVideoRenderer = nullptr;
  SetVideoWindow(nullptr);
  CDirectShowGraph::Release();
}

bool CDirectShowGraph::Create() {
  // An existing graph is kept and the call reports false; Release has to come before a second
  // Create.
  if (mGraphBuilder) return false;
  // The manager is an in-process class: a creation that failed fails the
  // same way again, so it is not retried after a wait.
  const HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&mGraphBuilder));
  if (FAILED(hr) || !mGraphBuilder) {
    mGraphBuilder = nullptr;
    if (hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE)
      CTracer::Trace("The filter graph manager is not installed.");
  }
  if (!mGraphBuilder) return false;
  // The results are not checked: an interface the manager does not offer stays null, and the
  // methods that need it test for that.
  QueryHeld(mGraphBuilder, IID_IMediaControl, mMediaControl);
  QueryHeld(mGraphBuilder, IID_IMediaEventEx, mMediaEvent);
  QueryHeld(mGraphBuilder, IID_IMediaFilter, mMediaFilter);
  QueryHeld(mGraphBuilder, IID_IBasicVideo, mBasicVideo);
  QueryHeld(mGraphBuilder, IID_IBasicAudio, mBasicAudio);
  QueryHeld(mGraphBuilder, IID_IVideoWindow, mVideoWindow);
  return true;
}

void CDirectShowGraph::Release() {
  // Goes first so that listeners hear of the seeker's end while the rest of the graph is still
  // intact.
  DisconnectSeeker();
  ReleaseInterface(mMediaControl);
  ReleaseInterface(mMediaEvent);
  ReleaseInterface(mMediaFilter);
  ReleaseInterface(mBasicAudio);
  ReleaseInterface(mBasicVideo);
  ReleaseAspectRatio();
  if (mVideoWindow) {
    // Hidden before the owner is cleared, since a visible video window without an owner would
    // become a top-level window on the desktop. Clearing the drain stops its messages from being
    // passed to the former display window.
    mVideoWindow->put_Visible(OAFALSE);
    mVideoWindow->put_MessageDrain(0);
    mVideoWindow->put_Owner(0);
    ReleaseInterface(mVideoWindow);
  }
  ReleaseInterface(mGraphBuilder);
}

bool CDirectShowGraph::ConnectPins(CFilterPin* a, CFilterPin* b, const AM_MEDIA_TYPE* type) {
  if (!a || !b || !mGraphBuilder) return false;
  // The arguments may come in either order: only a is asked for its direction, and b is taken to
  // be the opposite.
  CFilterPin* output = a->IsInputPin() ? b : a;
  CFilterPin* input = output == a ? b : a;
  IPin* out = output->GetPin();
  IPin* in = input->GetPin();
  // A wrapper without a pin becomes E_POINTER, so it takes the same failure report as a refused
  // connection. ConnectDirect adds no intermediate filters.
  HRESULT hr = out && in ? mGraphBuilder->ConnectDirect(out, in, type) : E_POINTER;
  const char* nameA = a->GetFilter() ? a->GetFilter()->GetName().c_str() : "";
  const char* nameB = b->GetFilter() ? b->GetFilter()->GetName().c_str() : "";
  char text[600];
  if (SUCCEEDED(hr))
    std::snprintf(text, sizeof text, "Success, connect %s and %s.", nameA, nameB);
  else
    std::snprintf(text, sizeof text, "Failed to connect %s and %s. Error code %d.", nameA, nameB, int(hr));
  CTracer::Prompt(text);
  return SUCCEEDED(hr);
}

void CDirectShowGraph::DisconnectPin(CFilterPin* pin) {
  IPin* p = pin ? pin->GetPin() : nullptr;
  if (!mGraphBuilder || !p) return;
  // A refused disconnect is repeated up to four times with 40 ms after each, 160 ms at worst, and
  // then given up silently. Disconnect breaks only this pin's side, so the peer pin needs a call
  // of its own.
  for (int tries = 0; tries < 4; ++tries) {
    if (SUCCEEDED(mGraphBuilder->Disconnect(p))) return;
    Sleep(40);
  }
}

void CDirectShowGraph::ConnectSeeker() {
  if (mSeeking || !mGraphBuilder) return;
  QueryHeld(mGraphBuilder, IID_IMediaSeeking, mSeeking);
  if (!mSeeking) return;
  DWORD caps = AM_SEEKING_CanSeekAbsolute;
  mSeeking->CheckCapabilities(&caps);
  mSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  Broadcast(kGraphSeekerConnected, this, nullptr);
  caps = AM_SEEKING_CanSeekAbsolute;
  // A listener may have dropped the seeker during the broadcast, hence the new null test. The mask
  // is set again because CheckCapabilities overwrites it with what it found.
  if (mSeeking) mSeeking->CheckCapabilities(&caps);
}

void CDirectShowGraph::ReconnectSeeker() {
  DisconnectSeeker();
  ConnectSeeker();
}

// Seeks through one pin instead of the graph manager. A null pin keeps the current seeker, but a
// pin without seeking leaves none, since the old one is gone by then.
void CDirectShowGraph::ReconnectSeeker(CFilterPin* pin) {
  IPin* p = pin ? pin->GetPin() : nullptr;
  if (!p) return;
  DisconnectSeeker();
  QueryHeld(p, IID_IMediaSeeking, mSeeking);
  if (!mSeeking) return;
  mSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  Broadcast(kGraphSeekerConnected, this, nullptr);
}

void CDirectShowGraph::DisconnectSeeker() {
  if (!mSeeking) return;
  // Sent before the release, so listeners can still use the seeker while they handle it.
  Broadcast(kGraphSeekerReleasing, this, nullptr);
  ReleaseInterface(mSeeking);
}

bool CDirectShowGraph::SetVideoWindow(CDirectShowWindow* window) {
  if (window == mWindow) return true;
  CDirectShowWindow* old = mWindow;
  // Cleared before the old window is told, so a nested SetVideoWindow(nullptr) from there returns
  // at once. For the same reason the new window is stored before its SetGraph is called.
  mWindow = nullptr;
  // A copy of the graph shares the window without being its graph.
  if (old && old->GetGraph() == this) old->SetGraph(nullptr);
  mWindow = window;
  if (window) window->SetGraph(this);
  return true;
}

bool CDirectShowGraph::SetNotificationWindow(CWnd* window) {
  return SetNotifyWindow(window ? window->GetSafeHwnd() : nullptr);
}

bool CDirectShowGraph::SetDisplayWindow(HWND window) {
  if (!mVideoWindow) return false;
  // Stored before Resize, which reads it. With a null window Resize returns early and the video
  // window is left without an owner.
  mDisplayWindow = window;
  mVideoWindow->put_Owner(reinterpret_cast<OAHWND>(window));
  mVideoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(window));
  Resize();
  mVideoWindow->put_WindowStyle(0x46000000);  // child, clipping siblings and children
  return true;
}

bool CDirectShowGraph::SetNotifyWindow(HWND window) {
  if (!mMediaEvent) return false;
  mMediaEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kGraphNotifyMessage, 0);
  return true;
}

void CDirectShowGraph::HandleEvent(WPARAM, LPARAM) {
  if (!mMediaEvent) return;
  LONG code = 0;
  LONG_PTR first = 0, second = 0;
  // The timeout of 0 keeps the thread from blocking: when the queue is empty, the call fails and
  // nothing is sent.
  if (mMediaEvent->GetEvent(&code, &first, &second, 0) != S_OK) return;
  // Done before the broadcasts because a listener may release the graph, and mMediaEvent with it.
  mMediaEvent->FreeEventParams(code, first, second);
  if (code == EC_COMPLETE) {
    // Kept on the stack so that it can be read even after a listener has released the graph.
    LONG claimed = 0;
    Broadcast(kGraphComplete, &claimed, nullptr);
    // A listener that claimed the end may have released this graph.
    if (claimed) return;
    Stop();
    ResetPosition();
  } else if (code == EC_ERRORABORT) {
    LONG value = static_cast<LONG>(first);
    Broadcast(kGraphErrorAbort, &value, nullptr);
  } else {
    // The parameters are swapped: an event with first 3 and second 7 arrives as {code, 7, 3}.
    LONG record[3] = {code, static_cast<LONG>(second), static_cast<LONG>(first)};
    Broadcast(kGraphEvent, record, nullptr);
  }
}

bool CDirectShowGraph::GetState(FILTER_STATE wanted) {
  if (!mGraphBuilder || !mMediaControl) return false;
  // Starts at a value that is no filter state. The manager waits up to 10 ms, and during a
  // transition it succeeds with the state being entered, which counts here as reached.
  OAFilterState state = -1;
  if (FAILED(mMediaControl->GetState(10, &state))) return false;
  return state == wanted;
}

bool CDirectShowGraph::IsPlaying() { return GetState(State_Running); }
bool CDirectShowGraph::IsPaused() { return GetState(State_Paused); }
bool CDirectShowGraph::IsStopped() { return GetState(State_Stopped); }

bool CDirectShowGraph::Play(HRESULT* result) {
  // A graph already running gives false and leaves *result unset, so false alone does not mean
  // that the start failed.
  if (!mGraphBuilder || !mMediaControl || IsPlaying()) return false;
  HRESULT hr = mMediaControl->Run();
  if (result) *result = hr;
  Resize();
  // Sent even when Run failed, so listeners should query the state instead of assuming the graph
  // runs.
  Broadcast(kGraphStateChanged, this, nullptr);
  if (hr < 0) {
    char text[80];
    std::snprintf(text, sizeof text, "Failed to start graph. Result %d.", int(hr));
    CTracer::Prompt(text);
  }
  return hr >= 0;
}

bool CDirectShowGraph::Pause() {
  if (!mGraphBuilder || !mMediaControl || IsPaused()) return false;
  HRESULT hr = mMediaControl->Pause();
  Resize();
  Broadcast(kGraphStateChanged, this, nullptr);
  return SUCCEEDED(hr);
}

bool CDirectShowGraph::Stop() {
  if (!mGraphBuilder || !mMediaControl || IsStopped()) return false;
  HRESULT hr = mMediaControl->StopWhenReady();
  // StopWhenReady may return before the graph has stopped. Ten polls of 50 ms give it about half a
  // second, and the broadcast follows either way.
  for (int polls = 0; polls < 10 && !IsStopped(); ++polls) Sleep(50);
  Broadcast(kGraphStateChanged, this, nullptr);
  return SUCCEEDED(hr);
}

bool CDirectShowGraph::Step(int frames) {
  if (!mSeeking) return false;
  // Frame-exact stepping is tried first; a seeker that refuses the frame format falls through to
  // the time-based step below.
  if (mSeeking->SetTimeFormat(&TIME_FORMAT_FRAME) == S_OK) {
    LONGLONG frame = 0;
    bool read = SUCCEEDED(mSeeking->GetCurrentPosition(&frame));
    bool set = false;
    // At frame 0 a backward step has nowhere to go, so no seek is made. Elsewhere frame 120 goes
    // to 121 or 119.
    if (read && (frames > 0 || frame != 0)) {
      LONGLONG to = frame + frames;
      set = SUCCEEDED(mSeeking->SetPositions(&to, kSeekFlags, nullptr, AM_SEEKING_NoPositioning));
    }
    // The other seeking methods work in 100 ns units, so the format must be restored before
    // leaving.
    mSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    // A forward step counts only if the seek succeeded. A backward step counts once the position
    // was read, which makes a step back at frame 0 a success.
    if (frames > 0 ? set : read) return true;
  }
  // Stepping by a fifteenth of a second; a step that moved the position worked.
  double position = 0;
  if (!GetPosition(&position)) return false;
  // From 2.0 s one step forward gives 2.0667 s, or 20,666,666 units; from 0.05 s one step back
  // would be negative and is held at 0. The key-frame flag is left out because it could move so
  // short a step to a distant frame.
  double to = position + frames / 15.0;
  if (to < 0) to = 0;
  LONGLONG target = static_cast<LONGLONG>(to * 10000000.0);
  return SUCCEEDED(mSeeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
}

bool CDirectShowGraph::StepForward() { return Step(1); }
bool CDirectShowGraph::StepBackward() { return Step(-1); }

void CDirectShowGraph::TurnOffReferenceClock() {
  // With no clock, renderers do not wait for presentation times and the graph runs as fast as its
  // filters can.
  if (mMediaFilter) mMediaFilter->SetSyncSource(nullptr);
}

// A source may still be refining its duration: the reading is taken once two
// in a row agree. Only a duration that moves is waited for; one that holds
// from the first two readings on is answered at once.
bool CDirectShowGraph::GetDuration(double* seconds) {
  if (!mSeeking || !seconds) return false;
  LONGLONG before = 0;
  if (FAILED(mSeeking->GetDuration(&before))) return false;
  // Readings of 10, 12 and 12 seconds cost one 50 ms sleep and give 12. The loop ends only on two
  // equal readings or a failed one.
  for (;;) {
    LONGLONG now = 0;
    if (FAILED(mSeeking->GetDuration(&now))) return false;
    if (now == before) break;
    before = now;
    Sleep(50);
  }
  *seconds = static_cast<double>(before) * 1e-7;
  return true;
}

void CDirectShowGraph::SetPosition(double seconds) {
  if (!mSeeking) return;
  LONGLONG position = static_cast<LONGLONG>(seconds * 10000000.0);
  mSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  DWORD caps = AM_SEEKING_CanSeekAbsolute;
  mSeeking->CheckCapabilities(&caps);
}

bool CDirectShowGraph::GetPosition(double* seconds) {
  LONGLONG position = 0;
  if (!mSeeking || !seconds || FAILED(mSeeking->GetCurrentPosition(&position))) return false;
  *seconds = static_cast<double>(position) * 1e-7;
  return true;
}

void CDirectShowGraph::SetStop(double seconds) {
  if (!mSeeking) return;
  LONGLONG stop = Rounded(seconds);
  // The null current position with NoPositioning moves the stop alone and leaves playback where it
  // is.
  mSeeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
  DWORD caps = AM_SEEKING_CanSeekAbsolute;
  mSeeking->CheckCapabilities(&caps);
}

bool CDirectShowGraph::GetStop(double* seconds) {
  LONGLONG stop = 0;
  if (!mSeeking || !seconds || FAILED(mSeeking->GetStopPosition(&stop))) return false;
  *seconds = static_cast<double>(stop) * 1e-7;
  return true;
}

void CDirectShowGraph::SetPlayDuration(double seconds) {
  if (!mSeeking) return;
  LONGLONG length = Rounded(seconds);
  double duration = 0;
  // These values hold when the duration cannot be read: the range then runs from 0 for the
  // requested length.
  LONGLONG start = 0, stop = length;
  if (GetDuration(&duration)) {
    double position = 0;
    GetPosition(&position);
    // A range reaching the end leaves both positions alone. With a 60 s duration, 5 s from
    // position 10 sets 10 to 15, while 5 s from 58 would end at 63 and changes nothing.
    if (position + seconds >= duration) return;
    start = Rounded(position);
    stop = start + length;
  }
  mSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

bool CDirectShowGraph::GetPlayDuration(double* seconds) {
  LONGLONG current = 0, stop = 0;
  // Measured from the current position, not from the start of the range: at 10 s with the stop at
  // 15 s the answer is 5.
  if (!mSeeking || !seconds || FAILED(mSeeking->GetPositions(&current, &stop))) return false;
  *seconds = static_cast<double>(stop - current) * 1e-7;
  return true;
}

bool CDirectShowGraph::ShowWindow(bool show) {
  return mVideoWindow && SUCCEEDED(mVideoWindow->put_Visible(show ? OATRUE : OAFALSE));
}

bool CDirectShowGraph::IsFullScreen() {
  LONG mode = 0;
  return mVideoWindow && SUCCEEDED(mVideoWindow->get_FullScreenMode(&mode)) && mode == OATRUE;
}

bool CDirectShowGraph::ShowFullScreen(bool fullScreen) {
  return mVideoWindow && SUCCEEDED(mVideoWindow->put_FullScreenMode(fullScreen ? OATRUE : OAFALSE));
}

int CDirectShowGraph::VolumeToPercent(LONG volume) {
  // Expects volumes of 0 and below. The top 50 dB map to 0..50 and lower ones count as silence; a
  // quarter sine (63.66 is 200/pi) spreads them over percent. Volume 0 gives 100, -2500 gives 25
  // and so 33 percent, and -5000 gives 0.
  LONG a = volume / 100 + 50;
  if (a < 0) a = 0;
  return static_cast<int>(std::asin(a * 0.02) * 63.661977236758204 + 0.5);
}

LONG CDirectShowGraph::PercentToVolume(int percent) {
  int p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  // The sine curve rounded to whole decibels: 100 gives 0, 50 gives 35 - 50 = -15 dB or -1500, and
  // 0 gives -5000. The rounding makes the way back inexact: -1500 reads as 49 percent.
  return (static_cast<LONG>(std::sin(p * M_PI / 200.0) * 50 + 0.5) - 50) * 100;
}

bool CDirectShowGraph::GetVolume(int* percent) {
  LONG volume = 0;
  if (!mBasicAudio || !percent || FAILED(mBasicAudio->get_Volume(&volume))) return false;
  *percent = VolumeToPercent(volume);
  return true;
}

void CDirectShowGraph::SetVolume(int percent) {
  if (mBasicAudio) mBasicAudio->put_Volume(PercentToVolume(percent));
}

void CDirectShowGraph::SetVideoRenderer(CDirectShowFilter* renderer) {
  if (renderer == mVideoRenderer) return;
  mVideoRenderer = renderer;
  if (renderer)
    ConfigureAspectRatio();
  else
    ReleaseAspectRatio();
}

void CDirectShowGraph::ConfigureAspectRatio() {
  IBaseFilter* filter = mVideoRenderer ? mVideoRenderer->GetFilter() : nullptr;
  // The controls are queried only while none is held; later calls just apply the mode.
  // SetKeepAspectRatio merely stores its flag, so a change takes effect on the next call here, for
  // instance through Resize.
  if (filter && !mAspectControl9 && !mAspectControl7) {
    QueryHeld(filter, IID_IVMRAspectRatioControl9, mAspectControl9);
    QueryHeld(filter, IID_IVMRAspectRatioControl, mAspectControl7);
  }
  DWORD mode = mKeepAspectRatio ? VMR_ARMODE_LETTER_BOX : VMR_ARMODE_NONE;
  if (mAspectControl9) mAspectControl9->SetAspectRatioMode(mode);
  if (mAspectControl7) mAspectControl7->SetAspectRatioMode(mode);
}

void CDirectShowGraph::ReleaseAspectRatio() {
  ReleaseInterface(mAspectControl9);
  ReleaseInterface(mAspectControl7);
}

void CDirectShowGraph::Resize() {
  if (!mGraphBuilder || !mDisplayWindow) return;
  if (!mVideoWindow) QueryHeld(mGraphBuilder, IID_IVideoWindow, mVideoWindow);
  // The video fills the display window's client area as the window is now
  // (a window of no toolkit: its whole rectangle).
  RECT rect{};
  CWnd* display = CWnd::FromHandle(mDisplayWindow);
  if (display) display->GetClientRect(&rect);
  // GetWindowRect gives screen coordinates, so only the differences are used: 100,100 to 740,580
  // becomes 640 by 480, placed at the display window's origin. If no rectangle can be read, the
  // old placement stays.
  if (mVideoWindow && (display || GetWindowRect(mDisplayWindow, &rect)))
    mVideoWindow->SetWindowPosition(0, 0, rect.right - rect.left, rect.bottom - rect.top);
  ConfigureAspectRatio();
}
