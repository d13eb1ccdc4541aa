/*
 * Turns stored playback settings into filter sets and keeps listeners told of the position. The
 * setters mostly just store values; the overridden creation methods copy them into new input,
 * bridge and render sets, so a later change does not reach a set that already exists. Play starts
 * a timer whose ticks come back through ListenToMessage and leave as position broadcasts, while
 * Pause and Stop end the ticks and announce once more themselves. The adjusted variant also keeps
 * a refresh flag, which its picture setters raise, Refresh acts on and the creation of its render
 * set clears.
 */
#include "graphengine/control/FilePlaybackAdministrator.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "graphengine/graph/Bridges.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "uikit/app/DesktopPicking.h"

namespace {
constexpr DWORD kPositionPeriod = 100;  // ms

// Stores a value that differs from the field's; whether it did.
template <class T>
bool Change(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

// --- CFilePlaybackAdministrator2 ---

CFilePlaybackAdministrator2::CFilePlaybackAdministrator2() { mTimer.AddListener(this); }

CFilePlaybackAdministrator2::~CFilePlaybackAdministrator2() {
  // The timer is silenced and forgotten before the graph goes, so that no tick asks for a position
  // during the teardown.
  mTimer.Deactivate();
  mTimer.RemoveListener(this);
  CDirectShowAdministrator2::Release();
}

void CFilePlaybackAdministrator2::MakeFileInput() {
  CFileCheckAdministrator2::CreateInputFilters();
  // The base call has just filled mInputFilters; the unchecked cast relies on that set being a
  // CFileInputFilters2.
  auto* input = static_cast<CFileInputFilters2*>(mInputFilters);
  if (mInputId == CLSID_AsfReaderFilter) {
    // The reader is reached through the Windows Media source filter.
    input->SetInputId(CLSID_WMSourceFilter);
    return;
  }
  input->SetInputId(mInputId);
  for (int i = 0; i < kSplitterCount; ++i) input->SetSplitterId(mSplitterIds[i], i);
  input->SetChainSplitter(mChainSplitter);
}

bool CFilePlaybackAdministrator2::CreateInputFilters() {
  MakeFileInput();
  return true;
}

bool CFilePlaybackAdministrator2::CreateBridgeFilters() {
  mBridgeFilters = new CPreviewBridge(mGraph);
  return true;
}

// The selected indexes are handed over even for kinds that are not wanted, since wanting a kind
// and picking its stream are separate settings of the set.
void CFilePlaybackAdministrator2::PickStreams(CDecodingOutputFilters* set) const {
  set->SetWantsVideo(mWantsVideo);
  set->SetWantsAudio(mWantsAudio);
  set->SetWantsSubtitle(mWantsSubtitle);
  set->SetPickVideo(true, mSelectedVideo);
  set->SetPickAudio(true, mSelectedAudio);
  set->SetPickSubtitle(true, mSelectedSubtitle);
}

bool CFilePlaybackAdministrator2::CreateRenderOutputFilters() {
  auto* set = new CRenderOutputFilters2(mGraph);
  PickStreams(set);
  mRenderOutputFilters = set;
  return true;
}

bool CFilePlaybackAdministrator2::Play() {
  // The timer starts only after the base class has started playback, so a failed Play leaves no
  // ticks behind.
  if (!CFileCheckAdministrator2::Play()) return false;
  mTimer.Activate(kPositionPeriod);
  return true;
}

bool CFilePlaybackAdministrator2::Pause() {
  if (!CFileCheckAdministrator2::Pause()) return false;
  mTimer.Deactivate();
  // The last tick may be up to 100 ms old, so the exact resting position is announced once more.
  ChangePosition();
  return true;
}

bool CFilePlaybackAdministrator2::Stop() {
  if (!CFileCheckAdministrator2::Stop()) return false;
  mTimer.Deactivate();
  // The rewind goes straight to the graph: this class's own SetPosition would pause a graph that
  // is not playing. It comes before ChangePosition so that listeners hear of the start, not of the
  // place where playback ended.
  if (mGraph) mGraph->SetPosition(0);
  ChangePosition();
  return true;
}

void CFilePlaybackAdministrator2::Reset() {
  CFileCheckAdministrator2::Reset();
  // These values match the member initialisers in the class, so a reset brings these settings back
  // to those of a new object.
  mWantsVideo = mWantsAudio = mWantsSubtitle = true;
  mSelectedVideo = mSelectedAudio = mSelectedSubtitle = 0;
  mInputId = GUID{};
  for (GUID& id : mSplitterIds) id = GUID{};
  mChainSplitter = false;
}

bool CFilePlaybackAdministrator2::ListenToMessage(LONG message, const void* p, const void* q) {
  // Both the message and its sender are checked; a tick of some other timer goes on to the base
  // class.
  if (message == kTimerTickMessage && p == &mTimer) {
    ChangePosition();
    return true;
  }
  return CFileCheckAdministrator2::ListenToMessage(message, p, q);
}

void CFilePlaybackAdministrator2::SetSplitterId(const GUID& id, int position) {
  if (position >= 0 && position < kSplitterCount) mSplitterIds[position] = id;
}

GUID CFilePlaybackAdministrator2::GetSplitterId(int position) const {
  return position >= 0 && position < kSplitterCount ? mSplitterIds[position] : GUID{};
}

double CFilePlaybackAdministrator2::GetPosition() {
  double seconds = 0;
  if (!mGraph || !mGraph->GetPosition(&seconds)) return 0;
  return seconds;
}

void CFilePlaybackAdministrator2::SetPosition(double seconds) {
  // The comparison is exact, so a request for the very position the graph reports does nothing and
  // broadcasts nothing.
  if (!mGraph || seconds == GetPosition()) return;
  mGraph->SetPosition(seconds);
  // This pauses the graph itself rather than calling this class's Pause, so the timer is left
  // alone and only the one broadcast below follows.
  if (!mGraph->IsPlaying()) mGraph->Pause();
  ChangePosition();
}

void CFilePlaybackAdministrator2::ChangePosition() {
  double seconds = 0;
  // The graph is asked directly because GetPosition returns 0 on failure, which would look like a
  // real position at the start of the file.
  if (!mGraph || !mGraph->GetPosition(&seconds)) return;
  Broadcast(kPlaybackPositionChanged, this, &seconds);
}

void CFilePlaybackAdministrator2::StepForward() {
  if (!mGraph || !mGraph->IsPaused()) return;
  mGraph->StepForward();
  // Pause has switched the timer off, so a step has to announce its new position itself.
  ChangePosition();
}

void CFilePlaybackAdministrator2::StepBackward() {
  if (!mGraph || !mGraph->IsPaused()) return;
  mGraph->StepBackward();
  ChangePosition();
}

// --- C3dFilePlaybackAdministrator2 ---

C3dFilePlaybackAdministrator2::~C3dFilePlaybackAdministrator2() { CDirectShowAdministrator2::Release(); }

bool C3dFilePlaybackAdministrator2::CreateInputFilters() {
  if (mFilePath2.IsEmpty()) return CFilePlaybackAdministrator2::CreateInputFilters();
  // This branch bypasses MakeFileInput and passes on the paths, ids and chain flag itself, so a
  // new input setting has to be added in both places.
  auto* input = new CDualFileInputFilters2(mGraph);
  input->SetFilePath(GetFilePath().c_str());
  input->SetFilePath2(mFilePath2.c_str());
  input->SetInputId(mInputId);
  for (int i = 0; i < kSplitterCount; ++i) input->SetSplitterId(mSplitterIds[i], i);
  input->SetChainSplitter(mChainSplitter);
  mInputFilters = input;
  return true;
}

bool C3dFilePlaybackAdministrator2::CreateBridgeFilters() {
  // The 3-D bridge is made even when the second path is empty, although the input then falls back
  // to the single-file set.
  auto* bridge = new CDv3dPreviewBridge(mGraph);
  bridge->SetAnaglyphColor(0);
  bridge->SetAnaglyphFilter(0);
  mBridgeFilters = bridge;
  return true;
}

// --- CAdjustedFilePlaybackAdministrator2 ---

CAdjustedFilePlaybackAdministrator2::CAdjustedFilePlaybackAdministrator2() = default;

CAdjustedFilePlaybackAdministrator2::~CAdjustedFilePlaybackAdministrator2() { CDirectShowAdministrator2::Release(); }

bool CAdjustedFilePlaybackAdministrator2::CreateRenderOutputFilters() {
  auto* set = new CAdjustedRenderOutputFilters2(mGraph);
  PickStreams(set);
  set->SetWidth(mWidth);
  set->SetHeight(mHeight);
  set->SetCropLeft(mCropLeft);
  set->SetCropTop(mCropTop);
  set->SetCropRight(mCropRight);
  set->SetCropBottom(mCropBottom);
  set->SetFlip(mFlip);
  set->SetRotation(mRotation);
  set->SetInputAspectRatio(mInputAspect);
  set->SetOutputAspectRatio(mOutputAspect);
  set->SetScaling(mScaling);
  mRenderOutputFilters = set;
  // The new set carries the current settings, so no rebuild is pending. The size and crop setters
  // do not raise the flag again; after using them a caller needs SetNeedsScaler(true) or
  // SetRefresh(true) for Refresh to act.
  mRefresh = false;
  return true;
}

void CAdjustedFilePlaybackAdministrator2::Reset() {
  CFilePlaybackAdministrator2::Reset();
  mWidth = mHeight = 0;
  mCropLeft = mCropTop = mCropRight = mCropBottom = 0;
  mFlip = kImageFlipNone;
  mRotation = kImageRotationNone;
  mInputAspect = mOutputAspect = 0;
  mScaling = static_cast<TVideoScaling>(0);
  mNeedsScaler = true;
  mRefresh = true;
}

bool CAdjustedFilePlaybackAdministrator2::GetNeedsScaler() const {
  // Worked out afresh from the settings, not read from mNeedsScaler. With a width of 720, a crop
  // from 0 to 720 gives 720 and needs no scaler for the width, while a crop from 8 to 720 gives
  // 712 and does. The subtraction is done in int, so a right edge left of the left edge gives a
  // negative number, which differs from every width.
  return mCropRight - mCropLeft != mWidth || mCropBottom - mCropTop != mHeight || mScaling != 0 ||
         mInputAspect != mOutputAspect || mFlip != kImageFlipNone || mRotation != kImageRotationNone;
}

void CAdjustedFilePlaybackAdministrator2::SetNeedsScaler(bool needs) {
  // Only false staying false asks for nothing. True staying true must count, because going from
  // one rotation to another needs a scaler both times, yet the existing set still holds the old
  // rotation.
  if (needs != mNeedsScaler || needs) mRefresh = true;
  mNeedsScaler = needs;
}

void CAdjustedFilePlaybackAdministrator2::SetFlip(EImageFlip flip) {
  if (Change(mFlip, flip)) SetNeedsScaler(GetNeedsScaler());
}

void CAdjustedFilePlaybackAdministrator2::SetRotation(EImageRotation rotation) {
  if (Change(mRotation, rotation)) SetNeedsScaler(GetNeedsScaler());
}

void CAdjustedFilePlaybackAdministrator2::SetScaling(TVideoScaling scaling) {
  if (Change(mScaling, scaling)) SetNeedsScaler(GetNeedsScaler());
}

void CAdjustedFilePlaybackAdministrator2::SetInputAspectRatio(double ratio) {
  if (Change(mInputAspect, ratio)) SetNeedsScaler(GetNeedsScaler());
}

void CAdjustedFilePlaybackAdministrator2::SetOutputAspectRatio(double ratio) {
  if (!Change(mOutputAspect, ratio)) return;
  SetNeedsScaler(GetNeedsScaler());
  // Covers the case where no scaler was needed before and none is needed now, in which
  // SetNeedsScaler leaves the flag as it was.
  mRefresh = true;
}

void CAdjustedFilePlaybackAdministrator2::Refresh() {
  if (!mRefresh) return;
  StWaitCursor wait;
  if (mGraph) mGraph->Stop();
  // Graph and timer are both stopped before the teardown, so no tick meets a half-released graph.
  // The position is not saved, so a caller who wants to return to it must note it first.
  mTimer.Deactivate();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Disconnect();
  Release();
  // The flag is cleared in CreateRenderOutputFilters, not here, so a rebuild that fails before
  // reaching it leaves the request standing for the next call.
  if (Create())
    Pause();
  else
    Release();
}

// --- CSilenceDetectionAdministrator2 ---

CSilenceDetectionAdministrator2::~CSilenceDetectionAdministrator2() { CDirectShowAdministrator2::Release(); }

bool CSilenceDetectionAdministrator2::CreateRenderOutputFilters() {
  mRenderOutputFilters = new CSilenceDetectionOutputFilters2(mGraph);
  return true;
}

LONG CSilenceDetectionAdministrator2::GetSilenceCount() {
  auto* set = dynamic_cast<CSilenceDetectionOutputFilters2*>(mRenderOutputFilters);
  // A dynamic_cast of a null pointer gives null, so a missing set and a set of another kind both
  // end in 0, the same answer as a file without silences.
  return set ? set->GetSilenceCount() : 0;
}

double CSilenceDetectionAdministrator2::GetNextStart(LONG index) {
  auto* set = dynamic_cast<CSilenceDetectionOutputFilters2*>(mRenderOutputFilters);
  return set ? set->GetNextStart(index) : 0;
}
