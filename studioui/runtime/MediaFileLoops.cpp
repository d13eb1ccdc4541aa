#include "studioui/runtime/MediaFileLoops.h"

#include "graphengine/control/FilePlaybackAdministrator.h"
#include "studioui/runtime/ConversionLoop.h"
#include "studioui/runtime/MediaConversionAdministrator.h"
#include "studioui/runtime/MediaDiagnosis.h"
#include "uikit/dialogs/FilePrompter.h"

namespace {

void SetStatus(CMediaFile2* file, EProcessStatus status) {
  if (file) file->SetStatus(status);
}

double SliceLength(CMediaFile2* file) {
  CSliceDuration2* slice = file ? file->GetSlice() : nullptr;
  return slice ? slice->GetDuration() : 0;
}

// Image series: "Images" is the type's description, the pictures are GIF files.
constexpr long kImageSeriesType = 1700;

}  // namespace

// CMediaPlaybackLoop

void CMediaPlaybackLoop::SetBatch(CFileBatch2* batch) { mList = batch ? &batch->GetMediaList() : nullptr; }

double CMediaPlaybackLoop::LengthOf(CMediaFile2* file) { return SliceLength(file); }

char* CMediaPlaybackLoop::GetText() { return ItemText("Playing"); }

// CAudioPlaybackLoop

CDirectShowAdministrator2* CAudioPlaybackLoop::CreateAdministratorSelf() { return new CFilePlaybackAdministrator2; }

bool CAudioPlaybackLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CFilePlaybackAdministrator2*>(mAdministrator);
  if (!administrator || !mCurrent) return false;
  administrator->SetFilePath(mCurrent->GetFilePath().GetFilePath());
  administrator->SetInputId(mCurrent->GetFileSourceId());
  for (int i = 0; i < CFilePlaybackAdministrator2::kSplitterCount; ++i)
    administrator->SetSplitterId(mCurrent->GetSplitterId(i), i);
  administrator->SetChainSplitter(mCurrent->GetChainSplitter());
  administrator->SetWantsAudio(true);
  administrator->SetWantsVideo(false);
  return UnderWaitCursor([administrator] { return administrator->Create() && administrator->Play(); });
}

// CMediaConversionLoop

CMediaConversionLoop::CMediaConversionLoop() { mWrap = false; }

CMediaConversionLoop::~CMediaConversionLoop() { CMediaConversionLoop::Reset(); }

void CMediaConversionLoop::Reset() {
  CMediaPlaybackLoop::Reset();
  mOutput = nullptr;
  mSaveDir = nullptr;
}

CDirectShowAdministrator2* CMediaConversionLoop::CreateAdministratorSelf() {
  return new CMediaConversionAdministrator2;
}

void CMediaConversionLoop::SetBatch(CFileBatch2* batch) {
  CMediaPlaybackLoop::SetBatch(batch);
  mOutput = batch ? &batch->GetMediaOutput() : nullptr;
  mSaveDir = batch ? &batch->GetFilePath() : nullptr;
}

void CMediaConversionLoop::ResetStatus() {
  for (int i = 0; i < ItemCount(); ++i) SetStatus(ItemAt(i), kProcessWaiting);
}

bool CMediaConversionLoop::Start() {
  if (!mOutput) return false;
  UMediaValidator::Validate(*mOutput, false);
  ResetStatus();
  mFailed.RemoveAll();
  mTaken.Clear();
  StartProgress();
  mPrompter->Reset();
  return CMediaPlaybackLoop::Start();
}

bool CMediaConversionLoop::NextItem() {
  if (!CMediaPlaybackLoop::NextItem()) return false;
  SetStatus(mCurrent, kProcessConverting);
  PrepareSaveFile();
  return true;
}

void CMediaConversionLoop::PrepareSaveFile() {
  if (!mCurrent || !mSaveDir) return;
  const CString& name = mCurrent->GetOutputFile().GetFilePath();
  CString folder = mSaveDir->GetSameDirectory() ? mCurrent->GetFilePath().GetPathOnly() : mSaveDir->GetFilePath();
  CString path = UDataPath::AsFolder(folder) + name;
  mSaveFile.SetFilePath(path);
  mSaveFile.SetFileReplace(mTaken.Claim(path, mSaveDir->GetFileReplace()));
}

bool CMediaConversionLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  if (!administrator || !mCurrent || !mOutput) return false;
  administrator->SetMediaFile(*mCurrent);
  administrator->SetDuration(*mCurrent->GetSlice());
  administrator->SetMediaOutput(*mOutput);
  administrator->SetSaveFile(mSaveFile);
  administrator->SetFilePrompter(mPrompter);
  administrator->SetCopyFile(false);
  return UnderWaitCursor([administrator] { return administrator->Create() && administrator->Play(); });
}

void CMediaConversionLoop::FailItem() {
  if (!mCurrent) return;
  SetStatus(mCurrent, kProcessFailed);
  mFailed.Add(mCurrent);
}

void CMediaConversionLoop::OnComplete() {
  SetStatus(mCurrent, kProcessDone);
  CMediaPlaybackLoop::OnComplete();
}

void CMediaConversionLoop::Skip() {
  SetStatus(mCurrent, kProcessSkipped);
  CMediaPlaybackLoop::Skip();
}

void CMediaConversionLoop::Cancel() {
  if (mList && mCurrent) {
    int from = mList->GetFileIndex(mCurrent);
    for (int i = from < 0 ? ItemCount() : from; i < ItemCount(); ++i) SetStatus(ItemAt(i), kProcessSkipped);
  }
  CMediaPlaybackLoop::Cancel();
  mFailed.RemoveAll();
}

CString CMediaConversionLoop::GetSummary() const {
  std::vector<CString> paths;
  for (int i = 0; i < mFailed.GetItemCount(); ++i)
    paths.push_back(static_cast<CMediaFile2*>(mFailed.GetAt(i))->GetFilePath().GetFilePath());
  return ListFailures(CConversionLoop::kSummaryHead, paths, CConversionLoop::kSummaryHints);
}

void CMediaConversionLoop::FinishLoop() { ShowFailures(GetSummary()); }

char* CMediaConversionLoop::GetText() { return ItemText("Converting"); }

double CMediaConversionLoop::GetProgress() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  bool child = administrator && mCurrent;
  return ShareDone(child ? administrator->GetProgress() : 0, child, LengthOf(mCurrent));
}

CProgressAction* CMediaConversionLoop::GetChildAction() {
  return dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
}

// CMediaOutputLoop

CMediaOutputLoop::CMediaOutputLoop() { mWrap = false; }

CMediaOutputLoop::~CMediaOutputLoop() { CMediaOutputLoop::Reset(); }

void CMediaOutputLoop::Reset() {
  TListLoop::Reset();
  mInput = nullptr;
}

CDirectShowAdministrator2* CMediaOutputLoop::CreateAdministratorSelf() { return new CMediaConversionAdministrator2; }

void CMediaOutputLoop::SetConversion(CMediaConversionOutputs* conversion) {
  mList = conversion;
  mInput = conversion ? &conversion->GetInput() : nullptr;
}

double CMediaOutputLoop::LengthOf(CMediaWriter2*) { return SliceLength(mInput); }

bool CMediaOutputLoop::Start() {
  // A paused output goes on where it stood.
  if (mAdministrator && mAdministrator->IsPaused()) return CDxLoop2::Start();
  mFailed.RemoveAll();
  StartProgress();
  mPrompter->Reset();
  // Every run writes all outputs: an output left current by a cancelled
  // run is not where the next run starts.
  mCurrent = nullptr;
  mAdvance = true;
  return TItemLoop::Start();
}

bool CMediaOutputLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  if (!administrator || !mCurrent || !mInput) return false;
  administrator->SetMediaFile(*mInput);
  administrator->SetDuration(*mInput->GetSlice());
  administrator->SetMediaOutput(mCurrent->GetMediaOutput());
  administrator->SetSaveFile(mCurrent->GetFilePath());
  administrator->SetFilePrompter(mPrompter);
  administrator->SetCopyFile(false);
  return UnderWaitCursor([administrator] { return administrator->Create() && administrator->Play(); });
}

void CMediaOutputLoop::FailItem() {
  if (mCurrent) mFailed.Add(mCurrent);
}

CString CMediaOutputLoop::GetSummary() const {
  std::vector<CString> names;
  for (int i = 0; i < mFailed.GetItemCount(); ++i)
    names.push_back(static_cast<CMediaWriter2*>(mFailed.GetAt(i))->GetFilePath().GetFileNameOnly());
  return ListFailures(kSummaryHead, names, "\n");
}

void CMediaOutputLoop::FinishLoop() { ShowFailures(GetSummary()); }

char* CMediaOutputLoop::GetText() { return ItemText("Converting"); }

double CMediaOutputLoop::GetProgress() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  bool child = administrator && mCurrent;
  return ShareDone(child ? administrator->GetProgress() : 0, child, SliceLength(mInput));
}

CProgressAction* CMediaOutputLoop::GetChildAction() {
  return dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
}

// CMediaSliceLoop

CMediaSliceLoop::CMediaSliceLoop() { mWrap = false; }

CMediaSliceLoop::~CMediaSliceLoop() { CMediaSliceLoop::Reset(); }

void CMediaSliceLoop::Reset() {
  TItemLoop::Reset();
  mFile = nullptr;
  mOutput = nullptr;
  mSaveDir = nullptr;
}

bool CMediaSliceLoop::Start() {
  mFailed.RemoveAll();
  StartProgress();
  mCurrent = nullptr;
  mAdvance = true;
  return TItemLoop::Start();
}

bool CMediaSliceLoop::NextItem() {
  if (!mFile) return false;
  if (mCurrent) {
    mDoneTime += LengthOf(mCurrent);
    int index = ItemIndex(mCurrent);
    mCurrent = index >= 0 ? ItemAt(index + 1) : nullptr;
  } else {
    mCurrent = ItemAt(0);
  }
  PrepareSaveFile();
  return mCurrent != nullptr;
}

CString CMediaSliceLoop::GetEncodingFileName(int number) {
  if (!mFile || !mOutput) return CString();
  long type = static_cast<long>(mOutput->GetSplitterType());
  CString extension = type == kImageSeriesType ? CString("gif")
                      : mAudio                 ? UMediaFileExtension::GetAudioFileExtension(type)
                                               : UMediaFileExtension::GetVideoFileExtension(type);
  CString name;
  name.Format("%s_%d.%s", static_cast<const char*>(mFile->GetFilePath().GetFileNameWithoutExtension()), number,
              static_cast<const char*>(extension));
  return name;
}

void CMediaSliceLoop::PrepareSaveFile() {
  if (!mFile || !mSaveDir || !mCurrent) return;
  CString name = GetEncodingFileName(ItemIndex(mCurrent) + 1);
  CString folder = mSaveDir->GetSameDirectory() ? mFile->GetFilePath().GetPathOnly() : mSaveDir->GetFilePath();
  mSaveFile.SetFilePath(UDataPath::AsFolder(folder) + name);
  mSaveFile.SetFileReplace(mSaveDir->GetFileReplace());
}

void CMediaSliceLoop::FailItem() {
  if (mCurrent) mFailed.Add(mCurrent);
}

void CMediaSliceLoop::Cancel() {
  TItemLoop::Cancel();
  mFailed.RemoveAll();
}

void CMediaSliceLoop::FinishLoop() { ShowFailures(kSummary); }

char* CMediaSliceLoop::GetText() { return ItemText("Converting", "slice"); }

// CVideoConversionSliceLoop

CDirectShowAdministrator2* CVideoConversionSliceLoop::CreateAdministratorSelf() {
  return new CMediaConversionAdministrator2;
}

bool CVideoConversionSliceLoop::ProcessItem() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  if (!administrator || !mFile || !mCurrent || !mOutput) return false;
  administrator->SetMediaFile(*mFile);
  administrator->SetDuration(*mCurrent);
  administrator->SetMediaOutput(*mOutput);
  administrator->SetSaveFile(mSaveFile);
  administrator->SetCopyFile(false);
  return UnderWaitCursor([administrator] { return administrator->Create() && administrator->Play(); });
}

double CVideoConversionSliceLoop::GetProgress() {
  auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
  bool child = administrator && mCurrent;
  return ShareDone(child ? administrator->GetProgress() : 0, child, LengthOf(mCurrent));
}

CProgressAction* CVideoConversionSliceLoop::GetChildAction() {
  return dynamic_cast<CMediaConversionAdministrator2*>(mAdministrator);
}
