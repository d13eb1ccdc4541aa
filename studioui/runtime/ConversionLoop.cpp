#include "studioui/runtime/ConversionLoop.h"

#include "corekit/persist/StringBuffer.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/runtime/MediaConversionAdministrator.h"

namespace {

void SetStatus(CMediaConversionData* item, EProcessStatus status) {
  if (item) item->GetInput().SetStatus(status);
}

std::string LowerKey(const char* path) {
  std::string key(path ? path : "");
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

// CConversionPlaybackLoop

void CConversionPlaybackLoop::Reset() {
  CDxLoop2::Reset();
  mList = nullptr;
  mCurrent = nullptr;
}

void CConversionPlaybackLoop::SetBatch(CConversionBatch* batch) {
  mList = batch ? &batch->GetConversionList() : nullptr;
}

double CConversionPlaybackLoop::LengthOf(CMediaConversionData* item) {
  CSliceDuration2* slice = item ? item->GetInput().GetSlice() : nullptr;
  return slice ? slice->GetDuration() : 0;
}

double CConversionPlaybackLoop::CalculateTotalTime() {
  double total = 0;
  if (mList)
    for (int i = 0; i < mList->GetFileCount(); ++i) total += LengthOf(mList->GetFile(i));
  return total;
}

bool CConversionPlaybackLoop::IsLastItem() {
  return mList && mCurrent && mList->GetFileCount() > 0 && mList->GetFile(mList->GetFileCount() - 1) == mCurrent;
}

bool CConversionPlaybackLoop::Start() {
  if (mCurrent) {
    if (!mList || mList->GetFileIndex(mCurrent) < 0) {
      mCurrent = nullptr;
      mAdvance = true;
    } else {
      mAdvance = false;
    }
  }
  mDoneTime = 0;
  mTotalTime = CalculateTotalTime();
  if (mAdministrator) mAdministrator->Reset();
  return CDxLoop2::Start();
}

bool CConversionPlaybackLoop::NextItem() {
  if (!mList) return false;
  if (mCurrent) {
    if (mAdvance) {
      mDoneTime += LengthOf(mCurrent);
      int index = mList->GetFileIndex(mCurrent);
      mCurrent = index >= 0 && index + 1 < mList->GetFileCount() ? mList->GetFile(index + 1) : nullptr;
      if (!mCurrent && mWrap && mList->GetFileCount() > 0) mCurrent = mList->GetFile(0);
    }
  } else if (mList->GetFileCount() > 0) {
    mCurrent = mList->GetFile(0);
  }
  mAdvance = true;
  Broadcast(kLoopCurrentItemChanged, this, mCurrent);
  return mCurrent != nullptr;
}

char* CConversionPlaybackLoop::ItemText(const char* verb) {
  if (!mList || !mCurrent) return UStringBuffer::Text("");
  int count = mList->GetFileCount();
  CString text;
  text.Format("%s %d out of %d file%s...", verb, mList->GetFileIndex(mCurrent) + 1, count, count > 1 ? "s" : "");
  return UStringBuffer::Text(text);
}

char* CConversionPlaybackLoop::GetText() { return ItemText("Playing"); }

double CConversionPlaybackLoop::GetEstimateTime() {
  if (IsLastItem())
    if (auto* child = dynamic_cast<CWindowsProgressAction*>(GetChildAction())) return child->GetEstimateTime();
  return CWindowsProgressAction::GetEstimateTime();
}

// CConversionLoop

CConversionLoop::CConversionLoop() : mPrompter(&mFilePrompter) { mWrap = false; }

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
  mTaken.clear();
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
  mSaveFile.SetFilePath(path);
  EFileReplace choice = mSaveDir->GetFileReplace();
  if (static_cast<int>(mCurrent->GetMediaOutput().GetSplitterType()) == 2022 && choice == kFileReplaceRename)
    choice = kFileReplaceAsk;
  // Two items of one run never write over each other: the later one gets the
  // next free name.
  if (!mTaken.insert(LowerKey(path)).second) choice = kFileReplaceRename;
  mSaveFile.SetFileReplace(choice);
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

void CConversionLoop::OnItemFailed() {
  if (!mAdministrator) return;
  FailItem();
  mAdministrator->Stop();
  mAdministrator->Release();
  Broadcast(kLoopItemFinished, this, nullptr);
  ProcessNext(false);
}

bool CConversionLoop::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kAdministratorFailed && p == mAdministrator) {
    OnItemFailed();
    return true;
  }
  return CConversionPlaybackLoop::ListenToMessage(message, p, q);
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
  if (mFailed.GetItemCount() == 0) return "";
  CString text = kSummaryHead;
  for (int i = 0; i < mFailed.GetItemCount(); ++i) {
    auto* item = static_cast<CMediaConversionData*>(mFailed.GetAt(i));
    text += item->GetInput().GetFilePath().GetFilePath();
    text += "\n";
  }
  text += kSummaryHints;
  return text;
}

void CConversionLoop::FinishLoop() {
  if (mFailed.GetItemCount() > 0) AfxMessageBox(GetSummary(), MB_OK);
  mFailed.RemoveAll();
}

char* CConversionLoop::GetText() { return ItemText(mCurrent && mCurrent->GetCopyFile() ? "Copying" : "Converting"); }

double CConversionLoop::GetProgress() {
  if (!(mTotalTime > 0)) return 0;
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  if (administrator && mCurrent) return (administrator->GetProgress() * LengthOf(mCurrent) + mDoneTime) / mTotalTime;
  return mDoneTime / mTotalTime;
}

CProgressAction* CConversionLoop::GetChildAction() {
  return dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
}
