#include "studioui/runtime/ConversionLoop.h"

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/DeviceFolders.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/runtime/MediaConversionAdministrator.h"
#include "studioui/runtime/SyncLog.h"

namespace {

void SetStatus(CMediaConversionData* item, EProcessStatus status) {
  if (item) item->GetInput().SetStatus(status);
}

CString ItemName(CMediaConversionData* item) { return item ? USyncLog::ItemName(item->GetInput()) : CString(); }

}  // namespace

// CConversionPlaybackLoop

void CConversionPlaybackLoop::SetBatch(CConversionBatch* batch) {
  mList = batch ? &batch->GetConversionList() : nullptr;
}

double CConversionPlaybackLoop::LengthOf(CMediaConversionData* item) {
  CSliceDuration2* slice = item ? item->GetInput().GetSlice() : nullptr;
  return slice ? slice->GetDuration() : 0;
}

char* CConversionPlaybackLoop::GetText() { return ItemText("Playing"); }

// CConversionLoop

CConversionLoop::CConversionLoop() {
  mWrap = false;
  mAhead.SetOnEnded([this](CMediaConversionData* item) { OnAheadEnded(item); });
}

CConversionLoop::~CConversionLoop() { CConversionLoop::Reset(); }

void CConversionLoop::Reset() {
  // Torn down while an item is being written (the program closed during a
  // sync): what it wrote is taken back, as a cancel takes it back.
  if (mCurrent && mCurrent->GetInput().GetStatus() == kProcessConverting && !mAheadWait) DropCurrentOutput();
  mAheadWait = false;
  mHandedOver = false;
  CConversionPlaybackLoop::Reset();
  // Once the loop's own administrator is gone.
  mAhead.End();
  mSaveDir = nullptr;
}

// An end the administrator announces for an item it no longer has (one
// stopped by a skip, or none while the loop waits for an item converted
// ahead) is not the current item's.
bool CConversionLoop::ListenToMessage(LONG message, const void* p, const void* q) {
  if (p && p == mAdministrator && (message == kAdministratorComplete || message == kAdministratorFailed)) {
    if (!mHandedOver) return true;
    mHandedOver = false;
  }
  return CConversionPlaybackLoop::ListenToMessage(message, p, q);
}

CDirectShowAdministrator2* CConversionLoop::CreateAdministratorSelf() { return new CMediaConversionAdministrator2; }

void CConversionLoop::SetBatch(CConversionBatch* batch) {
  CConversionPlaybackLoop::SetBatch(batch);
  mSaveDir = batch ? &batch->GetFilePath() : nullptr;
  mLogDevice = USyncLog::DeviceOf(batch);
}

void CConversionLoop::ResetStatus() {
  if (mList)
    for (int i = 0; i < mList->GetFileCount(); ++i) SetStatus(mList->GetFile(i), kProcessWaiting);
}

bool CConversionLoop::Start() {
  ValidateConversion();
  ResetStatus();
  mFailed.RemoveAll();
  mCauses.clear();
  mTaken.Clear();
  mAhead.End();
  mAheadWait = false;
  StartProgress();
  mPrompter->Reset();
  USyncLog::Sync().LogAbout(mLogDevice, "%d items to %s", mList ? mList->GetFileCount() : 0,
                            mSaveDir ? mSaveDir->GetFilePath().c_str() : "");
  return CConversionPlaybackLoop::Start();
}

bool CConversionLoop::NextItem() {
  // What was converted ahead for the item before goes once its own
  // administrator has let go of it.
  if (mCurrent) mAhead.Drop(mCurrent);
  if (!CConversionPlaybackLoop::NextItem()) return false;
  SetStatus(mCurrent, kProcessConverting);
  mPathRefused = false;
  PrepareSaveFile();
  return true;
}

CString CConversionLoop::JoinSavePath(const char* folder, const char* name) {
  std::string whole = name ? name : "";
  for (char& c : whole)
    if (c == '\\') c = '/';
  const size_t slash = whole.rfind('/');
  const std::string file = slash == std::string::npos ? whole : whole.substr(slash + 1);
  const std::string below = slash == std::string::npos ? std::string() : whole.substr(0, slash);
  if (file.empty() || file == "." || file == "..") return CString();
  std::string base = folder ? folder : "";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  CString joined = UDeviceFolders::Join(base.c_str(), base.c_str(), below.c_str());
  return joined.IsEmpty() ? joined : joined + file.c_str();
}

void CConversionLoop::PrepareSaveFile() {
  if (!mCurrent || !mSaveDir) return;
  CMediaFile2& input = mCurrent->GetInput();
  const CString& name = input.GetOutputFile().GetFilePath();
  const CString folder =
      mSaveDir->GetSameDirectory() ? input.GetFilePath().GetPathOnly() : CString(mSaveDir->GetFilePath());
  CString path = JoinSavePath(folder, name);
  mPathRefused = path.IsEmpty();
  EFileReplace choice = mSaveDir->GetFileReplace();
  if (CFormatTypes::Describe(mCurrent->GetMediaOutput().GetSplitterType()).numberedPlayerFiles &&
      choice == kFileReplaceRename)
    choice = kFileReplaceAsk;
  TakeSaveFile(path, choice);
  const win32::LogCategory& log = USyncLog::Output();
  if (!log.Enabled()) return;
  if (mPathRefused)
    log.LogAbout(mLogDevice, "%s: refused, \"%s\" does not stay below %s", ItemName(mCurrent).c_str(), name.c_str(),
                 folder.c_str());
  else
    log.LogAbout(mLogDevice, "%s: %s %s", ItemName(mCurrent).c_str(), mCurrent->GetCopyFile() ? "copies to" : "writes",
                 mSaveFile.GetFilePath().c_str());
}

void CConversionLoop::TakeSaveFile(const char* path, EFileReplace choice) {
  mSaveFile.SetFilePath(path);
  mSaveFile.SetFileReplace(mTaken.Claim(path, choice));
}

bool CConversionLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  if (!administrator || !mCurrent || mPathRefused) return false;
  // An item under way ahead has started once it meets the checks of its
  // start: the loop waits for its end.
  mAheadWait = mAhead.StateOf(mCurrent) == CConversionAhead::EState::kRunning;
  if (mAheadWait) {
    SetUp(*administrator);
    mAheadWait = administrator->CanStart();
  }
  const bool started = mAheadWait || HandOver(*administrator);
  FillAhead();
  return started;
}

bool CConversionLoop::HandOver(CMediaConversionAdministrator2& administrator) {
  SetUp(administrator);
  mHandedOver = administrator.CreateAndPlay();
  return mHandedOver;
}

void CConversionLoop::SetUp(CMediaConversionAdministrator2& administrator) {
  CMediaFile2& input = mCurrent->GetInput();
  CSliceDuration2* slice = input.GetSlice();
  administrator.SetMediaFile(input);
  if (slice) administrator.SetDuration(*slice);
  // Converted ahead: the item meets the checks of its conversion and the
  // finished file is copied to its output. A conversion ahead read the
  // source first: one cut since fails as it would have in that read.
  administrator.SetConvertedFile(mAhead.FileOf(mCurrent));
  administrator.SetSourceSizeAtStart(mAhead.SourceSizeOf(mCurrent));
  administrator.SetMediaOutput(mCurrent->GetMediaOutput());
  administrator.SetSaveFile(mSaveFile);
  administrator.SetFilePrompter(mPrompter);
  administrator.SetCopyFile(mCurrent->GetCopyFile());
}

void CConversionLoop::FillAhead() {
  if (GetWidth() < 2 || !mList || !mCurrent) return;
  // The loop's own conversion takes one of the slots.
  const bool own = !mAheadWait && !mCurrent->GetCopyFile() && mAhead.FileOf(mCurrent).IsEmpty();
  mAhead.Fill(*mList, mList->GetFileIndex(mCurrent), GetWidth() - (own ? 1 : 0));
}

void CConversionLoop::OnAheadEnded(CMediaConversionData* item) {
  if (!mAheadWait || item != mCurrent) {
    FillAhead();
    return;
  }
  StBusy busy(this);
  mAheadWait = false;
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  // Converted: its file is copied into place; failed: the loop converts it
  // itself, as it would have without the conversions ahead.
  if (administrator && HandOver(*administrator)) {
    FillAhead();
    return;
  }
  if (mAdministrator) OnItemFailed();
}

void CConversionLoop::AddFailure(CMediaConversionData* item, EConversionFailure failure) {
  if (!item || GetFailure(item) != EConversionFailure::kNone) return;
  mFailed.Add(item);
  mCauses.push_back(failure == EConversionFailure::kNone ? EConversionFailure::kUnknown : failure);
}

EConversionFailure CConversionLoop::GetFailure(const CMediaConversionData* item) const {
  for (int i = 0; i < mFailed.GetItemCount() && i < static_cast<int>(mCauses.size()); ++i)
    if (mFailed.GetAt(i) == item) return mCauses[static_cast<size_t>(i)];
  return EConversionFailure::kNone;
}

void CConversionLoop::FailItem() {
  if (!mCurrent) return;
  SetStatus(mCurrent, kProcessFailed);
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  const EConversionFailure cause = mPathRefused    ? EConversionFailure::kFolder
                                   : administrator ? administrator->GetFailure()
                                                   : EConversionFailure::kUnknown;
  AddFailure(mCurrent, cause);
  USyncLog::Sync().LogAbout(mLogDevice, "%s: failed (%s)", ItemName(mCurrent).c_str(),
                            ConversionFailureText(GetFailure(mCurrent)));
}

void CConversionLoop::DropCurrentOutput() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  if (!administrator) return;
  administrator->Stop();
  administrator->DiscardOutput();
  if (mCurrent)
    USyncLog::Output().LogAbout(mLogDevice, "%s: stopped, what it wrote is taken back", ItemName(mCurrent).c_str());
}

void CConversionLoop::LetGoOfCurrent() {
  mHandedOver = false;
  // While the loop waits for an item converted ahead, its own administrator
  // holds nothing of it.
  if (!mAheadWait) DropCurrentOutput();
  mAheadWait = false;
}

void CConversionLoop::OnComplete() {
  SetStatus(mCurrent, kProcessDone);
  USyncLog::Sync().LogAbout(mLogDevice, "%s: done", ItemName(mCurrent).c_str());
  CConversionPlaybackLoop::OnComplete();
}

void CConversionLoop::Skip() {
  if (!mAdministrator || !mCurrent) return;
  StBusy busy(this);
  SetStatus(mCurrent, kProcessSkipped);
  AddFailure(mCurrent, EConversionFailure::kSkipped);
  USyncLog::Sync().LogAbout(mLogDevice, "%s: skipped", ItemName(mCurrent).c_str());
  LetGoOfCurrent();
  CConversionPlaybackLoop::Skip();
}

// The run ends with its summary: the items done before stay as they ended,
// the current one and those after it are listed as cancelled.
void CConversionLoop::Cancel() {
  if (!mAdministrator) return;
  // The summary's box runs a loop of its own: a press meanwhile waits.
  StBusy busy(this);
  if (mList && mCurrent) {
    USyncLog::Sync().LogAbout(mLogDevice, "%s: cancelled, with the items after it", ItemName(mCurrent).c_str());
    int from = mList->GetFileIndex(mCurrent);
    for (int i = from < 0 ? mList->GetFileCount() : from; i < mList->GetFileCount(); ++i) {
      SetStatus(mList->GetFile(i), kProcessSkipped);
      AddFailure(mList->GetFile(i), EConversionFailure::kCancelled);
    }
  }
  LetGoOfCurrent();
  mAdministrator->Release();
  mCurrent = nullptr;
  FinishLoop();
  CConversionPlaybackLoop::Cancel();
}

CString CConversionLoop::GetSummary() const {
  std::vector<CString> lines;
  bool unknown = false;
  for (int i = 0; i < mFailed.GetItemCount(); ++i) {
    const EConversionFailure cause =
        i < static_cast<int>(mCauses.size()) ? mCauses[static_cast<size_t>(i)] : EConversionFailure::kUnknown;
    unknown = unknown || cause == EConversionFailure::kUnknown;
    lines.push_back(static_cast<CMediaConversionData*>(mFailed.GetAt(i))->GetInput().GetFilePath().GetFilePath() +
                    ": " + ConversionFailureText(cause));
  }
  return ListFailures(kSummaryHead, lines, unknown ? kSummaryHints : "\n");
}

void CConversionLoop::FinishLoop() {
  USyncLog::Sync().LogAbout(mLogDevice, "ended: %d not converted", mFailed.GetItemCount());
  mAhead.End();
  ShowFailures(GetSummary());
  mCauses.clear();
}

char* CConversionLoop::GetText() { return ItemText(mCurrent && mCurrent->GetCopyFile() ? "Copying" : "Converting"); }

double CConversionLoop::GetProgress() {
  auto* administrator = mAheadWait ? mAhead.AdministratorOf(mCurrent)
                                   : dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  bool child = administrator && mCurrent;
  return ShareDone(child ? administrator->GetProgress() : 0, child, LengthOf(mCurrent));
}

CProgressAction* CConversionLoop::GetChildAction() {
  if (mAheadWait) return mAhead.AdministratorOf(mCurrent);
  return dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
}
