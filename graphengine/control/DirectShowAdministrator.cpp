/*
 * Builds, runs and tears down one filter graph and turns the graph's messages into broadcasts of
 * its own. Create makes the graph and the input set, then connects an optional bridge and one
 * output set per kind of pin offered; Release undoes this, with the graph last. A listener may
 * release or delete the administrator in the middle of a call, so calls that can reach one open a
 * Scope and ask it whether the object still exists before they touch a member again. Error text
 * and code keep the first failure since the last Create.
 */
#include "graphengine/control/DirectShowAdministrator.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/InputFilters.h"
#include "graphengine/graph/OutputSets.h"

namespace {

constexpr LONG kStreamType = 3;

bool HasPins(CInputFilters2* source, int type) {
  const auto kind = static_cast<EOutputType>(type);
  return source->GetVideoPinCount(kind) > 0 || source->GetAudioPinCount(kind) > 0;
}

}  // namespace

// One record per call under way, kept on that call's stack and linked from the innermost outwards.
// Because it lies outside the administrator, it can still be read after the administrator is gone.
struct CDirectShowAdministrator2::Frame {
  bool alive = true;
  Frame* outer = nullptr;
  // Graphs released while this (outermost) frame ran, deleted when it ends.
  std::vector<CDirectShowGraph*> doomed;
};

class CDirectShowAdministrator2::Scope {
 public:
  explicit Scope(CDirectShowAdministrator2* administrator) : mAdministrator(administrator) {
    mFrame.outer = administrator->mFrames;
    administrator->mFrames = &mFrame;
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() {
    const bool alive = mFrame.alive;
    // After the administrator's destruction mFrames no longer exists, so the chain is only
    // unlinked while it is alive. The doomed graphs are deleted either way, as their list belongs
    // to the frame.
    if (alive) mAdministrator->mFrames = mFrame.outer;
    for (CDirectShowGraph* graph : mFrame.doomed) {
      graph->Release();
      delete graph;
    }
    // Only the outermost call carries out a postponed Delete; an inner one would pull the object
    // away from its callers.
    if (alive && !mFrame.outer && mAdministrator->mDeletePending) delete mAdministrator;
  }
  bool Alive() const { return mFrame.alive; }

 private:
  CDirectShowAdministrator2* mAdministrator;
  Frame mFrame;
};

CDirectShowAdministrator2::CDirectShowAdministrator2() = default;

CDirectShowAdministrator2::~CDirectShowAdministrator2() {
  // The Release below opens a Scope too; with the flag still set, the end of that Scope could
  // delete the object a second time.
  mDeletePending = false;
  CDirectShowAdministrator2::Release();
  // Calls still under way end without touching this object; the outermost
  // deletes the graph it holds.
  for (Frame* frame = mFrames; frame; frame = frame->outer) frame->alive = false;
}

// Deletes at once when no call is under way. From inside a broadcast, for example
// kAdministratorComplete, it only sets the flag, and the object goes when the outermost call ends.
void CDirectShowAdministrator2::Delete(CDirectShowAdministrator2* administrator) {
  if (!administrator) return;
  if (administrator->mFrames)
    administrator->mDeletePending = true;
  else
    delete administrator;
}

bool CDirectShowAdministrator2::CreateAndPlay() {
  Scope scope(this);
  // Create can succeed and its broadcast still lead to the destruction of this object, so both
  // answers are needed before Play.
  if (!Create() || !scope.Alive()) return false;
  return Play();
}

void CDirectShowAdministrator2::StopAndRelease() {
  Scope scope(this);
  Stop();
  if (scope.Alive()) Release();
}

bool CDirectShowAdministrator2::Create() {
  Scope scope(this);
  // Cleared at the start only: the Release after a failed build leaves text and code for the
  // caller to read.
  mErrorText.Empty();
  mErrorCode = S_OK;
  Release();
  if (!scope.Alive()) return false;
  if (CreateGraph() && CreateInputFilters() && Connect()) {
    Broadcast(kAdministratorBuilt, this, nullptr);
    return true;
  }
  if (scope.Alive()) Release();
  return false;
}

void CDirectShowAdministrator2::Release() {
  Scope scope(this);
  Stop();
  if (!scope.Alive()) return;
  Disconnect();
  if (!scope.Alive()) return;
  // The sets were made with the graph's pointer, so they go before it, outputs ahead of the input
  // that feeds them.
  ReleaseStreamingOutputFilters();
  ReleaseProcessingOutputFilters();
  ReleaseRenderOutputFilters();
  ReleaseNilOutputFilters();
  ReleaseBridgeFilters();
  ReleaseInputFilters();
  ReleaseGraph();
  Broadcast(kAdministratorReleased, this, nullptr);
}

// Relies on CreateGraph having succeeded, as mGraph is not tested. Seeker and video window follow
// once the filters are connected.
bool CDirectShowAdministrator2::Connect() {
  if (!ConnectFilters()) return false;
  mGraph->ConnectSeeker();
  mGraph->SetVideoWindow(mVideoWindow);
  return true;
}

void CDirectShowAdministrator2::Disconnect() {
  Scope scope(this);
  Stop();
  if (!scope.Alive()) return;
  if (mGraph) mGraph->DisconnectSeeker();
  DisconnectFilters();
}

bool CDirectShowAdministrator2::CreateGraph() {
  if (!mGraph) mGraph = new CDirectShowGraph();
  if (!mGraph->Create()) {
    delete mGraph;
    mGraph = nullptr;
    return false;
  }
  // Registered only after Create succeeded, so a graph deleted above has not been given this
  // listener here.
  mGraph->AddListener(this);
  return true;
}

bool CDirectShowAdministrator2::CreateNilOutputFilters() {
  mNilOutputFilters = new CNilOutputFilters2(mGraph);
  return true;
}

bool CDirectShowAdministrator2::CreateRenderOutputFilters() {
  mRenderOutputFilters = new CRenderOutputFilters2(mGraph);
  return true;
}

bool CDirectShowAdministrator2::CreateStreamingOutputFilters() {
  // Stream output uses the same set class as the nil output; only the output type differs.
  auto* set = new CNilOutputFilters2(mGraph);
  set->SetOutputType(static_cast<EOutputType>(kStreamType));
  mStreamingOutputFilters = set;
  return true;
}

bool CDirectShowAdministrator2::ConnectFilters() {
  if (!mInputFilters) {
    DisconnectFilters();
    return false;
  }
  // Each stage takes its pins from the one before, and the first failure ends the chain. The
  // prompt comes before the parts already connected are undone.
  if (ConnectInput() && ConnectBridge() && ConnectOutput()) return true;
  PromptConnectFailure();
  DisconnectFilters();
  return false;
}

bool CDirectShowAdministrator2::ConnectInput() {
  if (mInputFilters->CreateAndConnect()) return true;
  SetErrorText(mInputFilters->GetErrorText().c_str());
  return false;
}

bool CDirectShowAdministrator2::ConnectBridge() {
  // False here means that no bridge is wanted, which counts as success; true without a bridge set
  // is a failure.
  if (!CreateBridgeFilters()) return true;
  if (mBridgeFilters && mBridgeFilters->Connect(mInputFilters)) return true;
  SetErrorText("Unable to connect bridge filters.");
  return false;
}

bool CDirectShowAdministrator2::ConnectOutput() {
  // With a bridge in place the outputs connect to its pins and no longer to those of the input
  // set.
  CInputFilters2* source = mBridgeFilters ? static_cast<CInputFilters2*>(mBridgeFilters) : mInputFilters;
  if (!source) return false;
  // One step per kind of output the source has pins for.
  using Create = bool (CDirectShowAdministrator2::*)();
  // The set is passed as a function because its member is still null when step is called and is
  // filled by create. A kind that is not needed returns true, so the chain goes on: a source with
  // pins of type 1 alone gets just the render set.
  auto step = [&](bool needed, Create create, auto set, const char* createError, const char* connectError) {
    if (!needed) return true;
    if (!(this->*create)() || !set()) {
      SetErrorText(createError);
      return false;
    }
    if (set()->Connect(source)) return true;
    SetErrorText(connectError);
    return false;
  };
  return step(
             HasPins(source, 0), &CDirectShowAdministrator2::CreateNilOutputFilters,
             [this]() -> COutputFilters2* { return mNilOutputFilters; }, "Unable to create NIL output.",
             "Unable to connect to NIL output.") &&
         step(
             HasPins(source, 2), &CDirectShowAdministrator2::CreateProcessingOutputFilters,
             [this] { return mProcessingOutputFilters; }, "Unable to create processing agencies.",
             "Unable to connect to processing agencies.") &&
         step(
             HasPins(source, 1), &CDirectShowAdministrator2::CreateRenderOutputFilters,
             [this] { return mRenderOutputFilters; }, "Unable to create renderer.", "Unable to connect to renderer.") &&
         step(
             source->GetStreamPinCount() > 0, &CDirectShowAdministrator2::CreateStreamingOutputFilters,
             [this] { return mStreamingOutputFilters; }, "Unable to create stream output.",
             "Unable to connect to stream output.");
}

void CDirectShowAdministrator2::DisconnectFilters() {
  DisconnectOutput();
  DisconnectBridge();
  DisconnectInput();
}

void CDirectShowAdministrator2::DisconnectOutput() {
  if (mStreamingOutputFilters) mStreamingOutputFilters->Disconnect();
  ReleaseStreamingOutputFilters();
  if (mProcessingOutputFilters) mProcessingOutputFilters->Disconnect();
  ReleaseProcessingOutputFilters();
  if (mRenderOutputFilters) mRenderOutputFilters->Disconnect();
  ReleaseRenderOutputFilters();
  if (mNilOutputFilters) mNilOutputFilters->Disconnect();
  ReleaseNilOutputFilters();
}

void CDirectShowAdministrator2::DisconnectBridge() {
  if (mBridgeFilters) mBridgeFilters->Disconnect();
  ReleaseBridgeFilters();
}

void CDirectShowAdministrator2::DisconnectInput() {
  // Disconnected but kept: the input set is deleted in ReleaseInputFilters, so it outlasts a
  // failed connection until Release.
  if (mInputFilters) mInputFilters->Disconnect();
}

void CDirectShowAdministrator2::ReleaseStreamingOutputFilters() { ReleaseAndDelete(mStreamingOutputFilters); }
void CDirectShowAdministrator2::ReleaseProcessingOutputFilters() { ReleaseAndDelete(mProcessingOutputFilters); }
void CDirectShowAdministrator2::ReleaseRenderOutputFilters() { ReleaseAndDelete(mRenderOutputFilters); }
void CDirectShowAdministrator2::ReleaseNilOutputFilters() { ReleaseAndDelete(mNilOutputFilters); }
void CDirectShowAdministrator2::ReleaseBridgeFilters() { ReleaseAndDelete(mBridgeFilters); }
void CDirectShowAdministrator2::ReleaseInputFilters() { ReleaseAndDelete(mInputFilters); }

void CDirectShowAdministrator2::ReleaseGraph() {
  if (!mGraph) return;
  CDirectShowGraph* graph = mGraph;
  // Cleared first, so that code reached from here on finds no graph.
  mGraph = nullptr;
  graph->RemoveListener(this);
  if (mFrames) {
    // A notification of this graph may be under way: the outermost call
    // deletes it once everything above it has returned.
    Frame* outermost = mFrames;
    while (outermost->outer) outermost = outermost->outer;
    outermost->doomed.push_back(graph);
    return;
  }
  // Reached only when no Scope is open. Release opens one itself, so on that path the graph always
  // goes to the doomed list.
  graph->Release();
  delete graph;
}

CString CDirectShowAdministrator2::FormatPlayError(HRESULT code) {
  unsigned char bytes[4];
  static_assert(sizeof code == sizeof bytes);
  // The bytes are printed in memory order: on a little-endian machine 0x80004005 reads 05400080.
  std::memcpy(bytes, &code, sizeof bytes);
  char text[80];
  std::snprintf(text, sizeof text, "Unable to start the task. Error code %02X%02X%02X%02X.", bytes[0], bytes[1],
                bytes[2], bytes[3]);
  return CString(text);
}

bool CDirectShowAdministrator2::Play() {
  Scope scope(this);
  if (!mGraph) return false;
  // Starting what already runs is no failure.
  if (mGraph->IsPlaying()) return true;
  HRESULT result = S_OK;
  const bool started = mGraph->Play(&result);
  // The start may have led to the destruction of this object; the answer is therefore held in a
  // local and no member is touched.
  if (!scope.Alive()) return started;
  if (started) {
    // A real start begins a new run with a fresh stall watch. Play on a running graph returned
    // earlier and leaves both as they are.
    mFailed = false;
    mMonitor.Reset();
    mMonitor.SetTimeOut(mStallTimeOut);
    return true;
  }
  // An abort message during the start may already have stored a code, and that one is kept.
  if (mErrorCode == S_OK) mErrorCode = result;
  SetErrorText(FormatPlayError(result).c_str());
  PromptPlayFailure();
  return false;
}

bool CDirectShowAdministrator2::Pause() {
  Scope scope(this);
  return mGraph && mGraph->Pause();
}

bool CDirectShowAdministrator2::Stop() {
  Scope scope(this);
  return mGraph && mGraph->Stop();
}

void CDirectShowAdministrator2::Fail(const char* text) {
  Scope scope(this);
  if (mFailed) return;
  // Set before Stop, so that a completion message arriving meanwhile is not reported as success
  // and a second failure of the run is not broadcast.
  mFailed = true;
  SetErrorText(text);
  // Stop can lead to the release of the graph. The pointer still tells listeners which graph
  // failed, and the open Scope keeps a graph released through ReleaseGraph from being deleted
  // before the broadcast.
  CDirectShowGraph* graph = mGraph;
  Stop();
  if (scope.Alive()) Broadcast(kAdministratorFailed, this, mGraph ? mGraph : graph);
}

// False only when a stall was found. Without a time-out, without a graph or when not playing there
// is nothing to watch, and the answer is true.
bool CDirectShowAdministrator2::WatchProgress() {
  Scope scope(this);
  if (!mStallTimeOut || !mGraph || !mGraph->IsPlaying()) return true;
  double position = 0;
  mGraph->GetPosition(&position);
  if (mMonitor.SetPosition(position)) return true;
  Fail("The task stalled. Task aborted.");
  return false;
}

bool CDirectShowAdministrator2::ListenToMessage(LONG message, const void* p, const void* q) {
  // The sending graph is still inside its own call here; this Scope delays its deletion if a
  // listener releases it.
  Scope scope(this);
  switch (message) {
    case kGraphComplete: {
      // Claimed first: whatever the owner does below, the graph leaves
      // itself alone after the broadcast.
      if (p) *static_cast<LONG*>(const_cast<void*>(p)) = 1;
      // An end that follows a failure of the same run is no success.
      if (mFailed) return true;
      // Remembered because ReachStop or Stop may release the graph, while the broadcast still has
      // to name it.
      CDirectShowGraph* graph = mGraph;
      ReachStop();
      if (!scope.Alive()) return true;
      Stop();
      if (scope.Alive()) Broadcast(kAdministratorComplete, this, graph);
      return true;
    }
    case kGraphStateChanged:
      Broadcast(kAdministratorStateChanged, this, mGraph);
      return true;
    case kGraphErrorAbort:
      if (p && mErrorCode == S_OK) mErrorCode = *static_cast<const LONG*>(p);
      Fail("Unknown Error. Task aborted.");
      return true;
    default:
      return CListener::ListenToMessage(message, p, q);
  }
}

bool CDirectShowAdministrator2::IsPlaying() { return mGraph && mGraph->IsPlaying(); }
bool CDirectShowAdministrator2::IsPaused() { return mGraph && mGraph->IsPaused(); }
// Having no graph counts as stopped, whereas the two questions above then answer false.
bool CDirectShowAdministrator2::IsStopped() { return !mGraph || mGraph->IsStopped(); }

void CDirectShowAdministrator2::SetPosition(double seconds) {
  if (mGraph) mGraph->SetPosition(seconds);
}

void CDirectShowAdministrator2::SetStop(double seconds) {
  if (mGraph) mGraph->SetStop(seconds);
}

bool CDirectShowAdministrator2::GetVolume(unsigned char& percent) {
  int value = 0;
  if (!mGraph || !mGraph->GetVolume(&value)) return false;
  // Clamped before the narrowing: 300 gives 100, where a bare cast would wrap to 44. When there is
  // no volume to read, percent stays untouched.
  percent = static_cast<unsigned char>(value < 0 ? 0 : value > 100 ? 100 : value);
  return true;
}

void CDirectShowAdministrator2::SetVolume(unsigned char percent) {
  if (mGraph) mGraph->SetVolume(percent);
}

void CDirectShowAdministrator2::Snap() {
  if (mRenderOutputFilters) mRenderOutputFilters->Snap();
}

bool CDirectShowAdministrator2::IsFullScreen() { return mGraph && mGraph->IsFullScreen(); }

bool CDirectShowAdministrator2::ShowFullScreen(bool fullScreen) { return mGraph && mGraph->ShowFullScreen(fullScreen); }

void CDirectShowAdministrator2::SetErrorText(const char* text) {
  // The first text wins, so the message of the stage that failed is not replaced by a later, more
  // general one. Create empties it for the next build.
  if (mErrorText.IsEmpty() && text) mErrorText = text;
}

bool CDirectShowAdministrator2::GetTags(CMediaTags& tags) { return mInputFilters && mInputFilters->GetTags(tags); }
