/*
 * Adapts the conversion administrator and loop to two special targets by overriding single steps.
 * The PSP loop supplies its own administrator and fixes each output path; that administrator
 * adjusts the settings after the base class and clears an old thumbnail before playing. The 3-D
 * administrator replaces the input and bridge sets instead.
 */
#include "studioui/runtime/ConversionVariants.h"

#include <filesystem>
#include <system_error>

#include "graphengine/graph/Bridges.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"

// CPspConversionAdministrator

void CPspConversionAdministrator::FillOutputSettings(COutputSettings& settings) {
  CMediaConversionAdministrator2::FillOutputSettings(settings);
  SetupPspOptions(settings);
  // Set after the base so that this choice stands. Equal ratios take the letter box.
  settings.video.scaling =
      mAspectRatio.GetOutput() >= mAspectRatio.GetInput() ? kVideoScalingLetterBox : kVideoScalingPanScan;
}

CString CPspConversionAdministrator::GetThumbnailFilePath() { return GetPspThumbnailFilePath(); }

bool CPspConversionAdministrator::Play() {
  const CString thumbnail = GetThumbnailFilePath();
  std::error_code error;
  // symlink_status judges the entry itself, so a link or folder of that name stays. Errors go into
  // the code instead of throwing, and playing goes on regardless.
  if (!thumbnail.IsEmpty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(thumbnail.c_str(), error)))
    std::filesystem::remove(thumbnail.c_str(), error);
  return CMediaConversionAdministrator2::Play();
}

// CPspConversionLoop

CDirectShowAdministrator2* CPspConversionLoop::CreateAdministratorSelf() { return new CPspConversionAdministrator; }

void CPspConversionLoop::PrepareSaveFile() {
  if (!mCurrent || !mSaveDir) return;
  // JoinSavePath turns the backslashes into slashes and splits off the last part:
  // "MP_ROOT\100MNV01\a.mp4" gives the folders MP_ROOT/100MNV01 and the file a.mp4.
  CString path = JoinSavePath(mSaveDir->GetFilePath(),
                              CString(kVideoFolder) + mCurrent->GetInput().GetOutputFile().GetFilePath());
  // ProcessItem refuses an item with this flag, and FailItem then notes kFolder as its cause.
  mPathRefused = path.IsEmpty();
  TakeSaveFile(path, kFileReplaceOverwrite);
}

// C3dEncodingAdministrator

bool C3dEncodingAdministrator::CreateInputFilters() {
  if (mMediaFile2.GetFilePath().GetFilePath().IsEmpty()) return CMediaConversionAdministrator2::CreateInputFilters();
  auto* input = new CDualFileInputFilters2(mGraph);
  mInputFilters = input;
  CMediaFile2& first = GetMediaFile();
  input->SetFilePath(first.GetFilePath().GetFilePath());
  input->SetFilePath2(mMediaFile2.GetFilePath().GetFilePath());
  input->SetInputId(first.GetFileSourceId());
  for (int i = 0; i < 4; ++i) input->SetSplitterId(first.GetSplitterId(i), i);
  input->SetChainSplitter(first.GetChainSplitter());
  // Each item starts with its own time-out, never one an earlier item left.
  GetGraphMonitor().SetTimeOut(kTimeOut);
  return true;
}

bool C3dEncodingAdministrator::CreateBridgeFilters() {
  auto* bridge = new CDv3dMixBridge(mGraph);
  bridge->SetAnaglyphColor(0);
  bridge->SetAnaglyphFilter(0);
  mBridgeFilters = bridge;
  return true;
}
