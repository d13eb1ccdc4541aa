/*
 * Ties a batch to the loop that converts it: SetData settles the save folder, GetError passes on
 * the batch's validation text, and CreateLoopSelf builds the loop over the same data.
 */
#include "studioui/runtime/DeviceConversionTask.h"

#include "studioui/runtime/ConversionLoop.h"

// CZandoroTask

CZandoroTask::CZandoroTask() { SetTitle(kTitle); }

CZandoroTask::~CZandoroTask() = default;

void CZandoroTask::SetData(CZandoroData* data) {
  mData = data;
  if (!mData) return;
  CPortableMediaConversion* device = mData->FindDevice(mData->GetDevice());
  if (!device) return;
  CSaveDir2& batchDir = mData->GetFilePath();
  // Copied first because the next assignment replaces the batch's whole save folder, which would
  // lose its replace choice.
  device->GetSaveDir().SetFileReplace(batchDir.GetFileReplace());
  batchDir = device->GetSaveDir();
}

CString CZandoroTask::GetError() {
  if (!mData) return CString();
  const char* text = mData->Validate();
  return text ? CString(text) : CString();
}

CDxLoop2* CZandoroTask::CreateLoopSelf() {
  auto* loop = new CConversionLoop;
  loop->SetBatch(mData);
  loop->SetWidth(CConversionAhead::MachineWidth());
  return loop;
}

// CLyrafoldTask

CLyrafoldTask::CLyrafoldTask() { SetTitle(kTitle); }

CLyrafoldTask::~CLyrafoldTask() = default;
