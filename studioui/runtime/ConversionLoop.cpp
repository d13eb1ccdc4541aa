#include "studioui/runtime/ConversionLoop.h"

#include "corekit/persist/StringBuffer.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/runtime/MediaConversionAdministrator.h"

namespace {

void SetStatus(CMediaConversionData* item, EProcessStatus status) {
  if (item) item->GetInput().SetStatus(status);
}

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

CConversionLoop::CConversionLoop() { mWrap = false; }

CConversionLoop::~CConversionLoop() { CConversionLoop::Reset(); }

void CConversionLoop::Reset() {
  CConversionPlaybackLoop::Reset();
  mSaveDir = nullptr;
}

CDirectShowAdministrator2* CConversionLoop::CreateAdministratorSelf() { return new CMediaConversionAdministrator2; }

void CConversionLoop::SetBatch(CConversionBatch* batch) {
  CConversionPlaybackLoop::SetBatch(batch);
  mSaveDir = batch ? &batch->GetFilePath() : nullptr;
}

void CConversionLoop::ResetStatus() {
  if (mList)
    for (int i = 0; i < mList->GetFileCount(); ++i) SetStatus(mList->GetFile(i), kProcessWaiting);
}

bool CConversionLoop::Start() {
  ValidateConversion();
  ResetStatus();
  mFailed.RemoveAll();
  mTaken.Clear();
  StartProgress();
  mPrompter->Reset();
  return CConversionPlaybackLoop::Start();
}

bool CConversionLoop::NextItem() {
  if (!CConversionPlaybackLoop::NextItem()) return false;
  SetStatus(mCurrent, kProcessConverting);
  PrepareSaveFile();
  return true;
}

void CConversionLoop::PrepareSaveFile() {
  if (!mCurrent || !mSaveDir) return;
  CMediaFile2& input = mCurrent->GetInput();
  const CString& name = input.GetOutputFile().GetFilePath();
  CString path;
  if (mSaveDir->GetSameDirectory())
    path = UDataPath::AsFolder(input.GetFilePath().GetPathOnly()) + name;
  else
    path = UDataPath::AsFolder(mSaveDir->GetFilePath()) + name;
  EFileReplace choice = mSaveDir->GetFileReplace();
  if (static_cast<int>(mCurrent->GetMediaOutput().GetSplitterType()) == 2022 && choice == kFileReplaceRename)
    choice = kFileReplaceAsk;
  TakeSaveFile(path, choice);
}

void CConversionLoop::TakeSaveFile(const char* path, EFileReplace choice) {
  mSaveFile.SetFilePath(path);
  mSaveFile.SetFileReplace(mTaken.Claim(path, choice));
}

bool CConversionLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  if (!administrator || !mCurrent) return false;
  CMediaFile2& input = mCurrent->GetInput();
  CSliceDuration2* slice = input.GetSlice();
  administrator->SetMediaFile(input);
  if (slice) administrator->SetDuration(*slice);
  administrator->SetMediaOutput(mCurrent->GetMediaOutput());
  administrator->SetSaveFile(mSaveFile);
  administrator->SetFilePrompter(mPrompter);
  administrator->SetCopyFile(mCurrent->GetCopyFile());
  return administrator->CreateAndPlay();
}

void CConversionLoop::FailItem() {
  if (!mCurrent) return;
  SetStatus(mCurrent, kProcessFailed);
  mFailed.Add(mCurrent);
}

void CConversionLoop::OnComplete() {
  SetStatus(mCurrent, kProcessDone);
  CConversionPlaybackLoop::OnComplete();
}

void CConversionLoop::Skip() {
  SetStatus(mCurrent, kProcessSkipped);
  CConversionPlaybackLoop::Skip();
}

void CConversionLoop::Cancel() {
  if (mList && mCurrent) {
    int from = mList->GetFileIndex(mCurrent);
    for (int i = from < 0 ? mList->GetFileCount() : from; i < mList->GetFileCount(); ++i)
      SetStatus(mList->GetFile(i), kProcessSkipped);
  }
  CConversionPlaybackLoop::Cancel();
  mFailed.RemoveAll();
}

CString CConversionLoop::GetSummary() const {
  std::vector<CString> paths;
  for (int i = 0; i < mFailed.GetItemCount(); ++i)
    paths.push_back(static_cast<CMediaConversionData*>(mFailed.GetAt(i))->GetInput().GetFilePath().GetFilePath());
  return ListFailures(kSummaryHead, paths, kSummaryHints);
}

void CConversionLoop::FinishLoop() { ShowFailures(GetSummary()); }

char* CConversionLoop::GetText() { return ItemText(mCurrent && mCurrent->GetCopyFile() ? "Copying" : "Converting"); }

double CConversionLoop::GetProgress() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  bool child = administrator && mCurrent;
  return ShareDone(child ? administrator->GetProgress() : 0, child, LengthOf(mCurrent));
}

CProgressAction* CConversionLoop::GetChildAction() {
  return dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
}
