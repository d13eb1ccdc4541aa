/*
 * Plays or converts audio CD tracks one at a time. A loop picks the track; ProcessItem passes the
 * drive address and the track to an administrator, then creates and starts it. The conversion loop
 * adds the ticked-track selection, a status for each track, the output file path and a list of
 * failures. It points into the ripper document given to SetBatch, so that document must outlive
 * its use.
 */
#include "studioui/runtime/AudioCdLoops.h"

#include <algorithm>

#include "graphengine/control/DiscPlaybackAdministrators.h"
#include "graphengine/graph/DiscInputFilters.h"
#include "graphengine/graph/MultiplexOutputFilters.h"

// CAudioCdConversionAdministrator2

bool CAudioCdConversionAdministrator2::CreateInputFilters() {
  auto* input = new CAudioCdInputFilters2(mGraph);
  mInputFilters = input;
  input->SetAdapterId(mAdapterId);
  input->SetScsiId(mScsiId);
  // Track numbers count from 0 here; the texts shown to the user add 1.
  input->SetTrackNumber(mTrack.GetTrackNumber());
  return true;
}

bool CAudioCdConversionAdministrator2::Play() {
  StartProgress();
  return CMediaWriterAdministrator2::Play();
}

char* CAudioCdConversionAdministrator2::GetText() {
  CString text;
  text.Format("Converting track %d...", mTrack.GetTrackNumber() + 1);
  return UStringBuffer::Text(text);
}

double CAudioCdConversionAdministrator2::GetProgress() {
  double duration = mTrack.GetDuration();
  auto* set = dynamic_cast<CMultiplexOutputFilters2*>(mProcessingOutputFilters);
  double position = 0;
  // A zero duration, another kind of output set or an unknown position gives 0, which also avoids
  // the division by zero. A position of 30 in a track of 120 gives 0.25.
  if (duration == 0 || !set || !set->GetPosition(&position)) return 0;
  return std::min(position / duration, 1.0);
}

// CAudioCdPlaybackLoop

void CAudioCdPlaybackLoop::SetBatch(CAudioCdRipperData* data) { mList = data ? &data->GetCd() : nullptr; }

CDirectShowAdministrator2* CAudioCdPlaybackLoop::CreateAdministratorSelf() {
  return new CAudioCdPlaybackAdministrator2;
}

bool CAudioCdPlaybackLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CAudioCdPlaybackAdministrator2*>(mAdministrator);
  // The cast gives null when there is no administrator or it is of another kind; the item then
  // fails without touching the drive.
  if (!administrator || !mCurrent) return false;
  administrator->SetAdapterId(mAdapterId);
  administrator->SetScsiId(mScsiId);
  administrator->SetTrackNumber(mCurrent->GetTrackNumber());
  return UnderWaitCursor([administrator] { return administrator->Create() && administrator->Play(); });
}

char* CAudioCdPlaybackLoop::GetText() { return ItemText("Playing"); }

// CAudioCdConversionLoop

CAudioCdConversionLoop::CAudioCdConversionLoop() { mWrap = false; }

// The qualified name fixes the call to this class's Reset; virtual dispatch would not reach a
// derived class from a destructor anyway.
CAudioCdConversionLoop::~CAudioCdConversionLoop() { CAudioCdConversionLoop::Reset(); }

void CAudioCdConversionLoop::Reset() {
  CAudioCdPlaybackLoop::Reset();
  mOutput = nullptr;
  mSaveDir = nullptr;
}

CDirectShowAdministrator2* CAudioCdConversionLoop::CreateAdministrator() {
  return new CAudioCdConversionAdministrator2;
}

void CAudioCdConversionLoop::SetBatch(CAudioCdRipperData* data) {
  CAudioCdPlaybackLoop::SetBatch(data);
  mOutput = data ? &data->GetMediaOutput() : nullptr;
  mSaveDir = data ? &data->GetFilePath() : nullptr;
}

// With lengths of 100, 200 and 300 and the second track unticked, the total is 400.
double CAudioCdConversionLoop::CalculateTotalTime() {
  double total = 0;
  for (int i = 0; i < ItemCount(); ++i)
    if (ItemAt(i)->GetChecked()) total += LengthOf(ItemAt(i));
  return total;
}

void CAudioCdConversionLoop::ResetStatus() {
  for (int i = 0; i < ItemCount(); ++i) ItemAt(i)->SetStatus(kProcessWaiting);
}

// Statuses and failures of an earlier run are cleared before the base class starts, so they cannot
// mix with the new results.
bool CAudioCdConversionLoop::Start() {
  ResetStatus();
  mFailed.RemoveAll();
  StartProgress();
  mPrompter->Reset();
  return CAudioCdPlaybackLoop::Start();
}

// ItemIndex gives a negative index for a track outside the list, so from becomes 0 and the search
// ends with null. With tracks 0 and 2 ticked, the successor of track 0 is track 2.
CAudioCdTrack2* CAudioCdConversionLoop::NextTrack(CAudioCdTrack2* track) {
  if (!mList) return nullptr;
  int from = track ? ItemIndex(track) + 1 : 0;
  if (track && from == 0) return nullptr;  // a track of no reader
  for (int i = from; i < ItemCount(); ++i)
    if (ItemAt(i)->GetChecked()) return ItemAt(i);
  return nullptr;
}

bool CAudioCdConversionLoop::NextItem() {
  if (!mList) return false;
  // When mAdvance is false, the current track is taken once more and its length is not added to
  // mDoneTime. The flag is set again right after, so this holds for one call only.
  if (!mCurrent || mAdvance) {
    if (mCurrent) mDoneTime += LengthOf(mCurrent);
    mCurrent = NextTrack(mCurrent);
  }
  mAdvance = true;
  // Sent even when no track is left, so listeners learn of the end through a null item.
  Broadcast(kLoopCurrentItemChanged, this, mCurrent);
  if (!mCurrent) return false;
  mCurrent->SetStatus(kProcessConverting);
  // Needs the new mCurrent, and must run before ProcessItem hands mSaveFile to the administrator.
  PrepareSaveFile();
  return true;
}

void CAudioCdConversionLoop::PrepareSaveFile() {
  if (!mCurrent || !mSaveDir) return;
  mSaveFile.SetFilePath(UDataPath::AsFolder(mSaveDir->GetFilePath()) + mCurrent->GetOutputFile().GetFilePath());
}

bool CAudioCdConversionLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CAudioCdConversionAdministrator2*>(mAdministrator);
  if (!administrator || !mCurrent || !mOutput) return false;
  administrator->SetMediaFile(*mCurrent);
  administrator->SetAdapterId(mAdapterId);
  administrator->SetScsiId(mScsiId);
  administrator->SetMediaOutput(*mOutput);
  administrator->SetSaveFile(mSaveFile);
  administrator->SetFilePrompter(mPrompter);
  return UnderWaitCursor([administrator] { return administrator->Create() && administrator->Play(); });
}

void CAudioCdConversionLoop::FailItem() {
  if (!mCurrent) return;
  mCurrent->SetStatus(kProcessFailed);
  // The list holds pointers to the reader's tracks, not copies, and GetSummary reads their numbers
  // later.
  mFailed.Add(mCurrent);
}

void CAudioCdConversionLoop::OnComplete() {
  if (mCurrent) mCurrent->SetStatus(kProcessDone);
  CAudioCdPlaybackLoop::OnComplete();
}

void CAudioCdConversionLoop::Skip() {
  if (mCurrent) mCurrent->SetStatus(kProcessSkipped);
  CAudioCdPlaybackLoop::Skip();
}

void CAudioCdConversionLoop::Cancel() {
  if (mList && mCurrent) {
    int from = ItemIndex(mCurrent);
    // The current track and all after it become skipped, unticked ones included; earlier ones keep
    // their result. A track not in the list starts the loop at its end, so nothing is marked.
    for (int i = from < 0 ? ItemCount() : from; i < ItemCount(); ++i) ItemAt(i)->SetStatus(kProcessSkipped);
  }
  CAudioCdPlaybackLoop::Cancel();
  // An emptied list leaves no failed track for the summary of a cancelled run.
  mFailed.RemoveAll();
}

CString CAudioCdConversionLoop::GetSummary() const {
  std::vector<CString> names;
  for (int i = 0; i < mFailed.GetItemCount(); ++i) {
    CString name;
    name.Format("Track %d", static_cast<CAudioCdTrack2*>(mFailed.GetAt(i))->GetTrackNumber() + 1);
    names.push_back(name);
  }
  return ListFailures(kSummaryHead, names, kSummaryHints);
}

void CAudioCdConversionLoop::FinishLoop() { ShowFailures(GetSummary()); }

char* CAudioCdConversionLoop::GetText() {
  if (!mList || !mCurrent) return UStringBuffer::Text("");
  // Both numbers count ticked tracks: the current one's place among them.
  int position = 0;
  for (int i = 0; i < ItemCount() && ItemAt(i) != mCurrent; ++i)
    if (ItemAt(i)->GetChecked()) ++position;
  // With tracks 0, 2 and 5 ticked and track 5 current, two ticked tracks precede it, so the text
  // counts 3 out of 3.
  return CountText("Converting", position + 1, mList->GetCheckedTrackCount(), "track");
}

double CAudioCdConversionLoop::GetProgress() {
  auto* administrator = dynamic_cast<CAudioCdConversionAdministrator2*>(mAdministrator);
  bool child = administrator && mCurrent;
  // Without a conversion administrator or a current track, the child's share is passed as 0;
  // LengthOf accepts a null track.
  return ShareDone(child ? administrator->GetProgress() : 0, child, LengthOf(mCurrent));
}

CProgressAction* CAudioCdConversionLoop::GetChildAction() {
  return dynamic_cast<CAudioCdConversionAdministrator2*>(mAdministrator);
}
