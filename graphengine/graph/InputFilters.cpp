#include "graphengine/graph/InputFilters.h"

void CInputFilters2::SetErrorText(const char* text) {
  if (mErrorText.IsEmpty() && text) mErrorText = text;
}

bool CInputFilters2::Create() {
  if (!Prepare()) {
    SetErrorText("Error while preparing the input filters.");
    return false;
  }
  if (!CreateSelf()) {
    SetErrorText("Unable to create input filters.");
    return false;
  }
  ResetErrorText();
  return true;
}

bool CInputFilters2::CreateAndConnect() {
  if (!Create()) {
    SetErrorText("Unable to create input filters.");
    return false;
  }
  if (!Connect()) {
    SetErrorText("Unable to connect input filters.");
    return false;
  }
  ResetErrorText();
  return true;
}

int CInputFilters2::GetTotalVideoPinCount() {
  return GetVideoPinCount(kOutputProcessing) + GetVideoPinCount(kOutputRender) + GetVideoPinCount(kOutputNil);
}

int CInputFilters2::GetTotalAudioPinCount() {
  return GetAudioPinCount(kOutputProcessing) + GetAudioPinCount(kOutputRender) + GetAudioPinCount(kOutputNil);
}

bool CBridgeFilters::Connect(CInputFilters2* input) {
  mInput = input;
  if (!VerifyInput()) return false;
  if (!Prepare() || !CreateSelf()) return false;
  return Connect();
}
