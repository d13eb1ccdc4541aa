/*
 * The set works in two halves: PrepareOutput settles the target file and creates the writer, with
 * the mux before it for the AVI form, and ConnectOutput then joins them to the input. If the first
 * half fails, no pin is touched. Path, file option and output form are read while preparing, so
 * they must be set before Connect. The wrappers outlive Disconnect and go in Release.
 */
#include "graphengine/graph/DvOutputFilters.h"

#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/FilterPin.h"
#include "platform/mfc/Dialogs.h"
#include "winkit/FileUtils.h"

CDvOutputFilters2::CDvOutputFilters2(CDirectShowGraph* graph) : COutputFilters2(graph) {}

CDvOutputFilters2::~CDvOutputFilters2() { CDvOutputFilters2::Release(); }

bool CDvOutputFilters2::Connect(CInputFilters2* input) { return PrepareOutput(input) && ConnectOutput(input); }

bool CDvOutputFilters2::PrepareOutput(CInputFilters2*) {
  if (!CanCreateFile()) return false;
  if (mOutputForm == kSplitterAviDv) {
    if (!mMux) {
      mMux = new CMuxFilter(mGraph, "AVI Mux");
      mMux->SetId(kAviMux);
    }
    if (!mWriter) mWriter = new CStandardFileWriter(mGraph, "File Writer");
    mWriter->SetFilePath(mFilePath.c_str());
    // The mux result is held back until the writer has been created too, so a failed mux does not
    // skip the writer's Create.
    const bool mux = mMux->Create();
    return mWriter->Create() && mux;
  }
  if (!mWriter) mWriter = new CFileWriter(mGraph, "File Writer");
  mWriter->SetFilePath(mFilePath.c_str());
  return mWriter->Create();
}

bool CDvOutputFilters2::CanCreateFile() {
  if (!UFileUtils::FileExist(mFilePath.c_str())) return true;
  switch (mFileOption) {
    case kFileReplaceAsk:
      return PromptReplaceFile();
    case kFileReplaceOverwrite:
      return true;
    case kFileReplaceRename:
      return AutoRenameFilePath();
    // An option outside these three refuses an existing file, and Connect fails before a filter is
    // made.
    default:
      return false;
  }
}

bool CDvOutputFilters2::PromptReplaceFile() {
  CString question;
  question.Format("%s already exists. Would you like to replace the file?", mFilePath.c_str());
  return AfxMessageBox(question.c_str(), MB_YESNO) == IDYES;
}

bool CDvOutputFilters2::AutoRenameFilePath() {
  // The new name replaces mFilePath, so the writer and GetFilePath both see it; an empty result
  // stops the connection.
  mFilePath = UFileReplace::AutoRenameFilePath(mFilePath.c_str(), 0);
  return !mFilePath.IsEmpty();
}

bool CDvOutputFilters2::ConnectOutput(CInputFilters2* input) {
  if (!input || !mWriter) return false;
  CFilterPin* pin = input->GetStreamPin(0);
  if (!pin) return false;
  // The presence of the mux decides the route: the input pin feeds the mux, and the mux's output
  // then takes its place as the pin the writer receives.
  if (mMux) {
    if (!mMux->GetVideoInPin(0)->Connect(pin, nullptr, true)) return false;
    pin = mMux->GetOutputPin();
  }
  return mWriter->GetInputPin()->Connect(pin, nullptr, true);
}

void CDvOutputFilters2::Disconnect() {
  if (mWriter && mWriter->GetInputPin()) mWriter->GetInputPin()->Disconnect();
  if (mMux) mMux->GetVideoInPin(0)->Disconnect();
}

void CDvOutputFilters2::Release() {
  ReleaseAndDelete(mMux);
  ReleaseAndDelete(mWriter);
}
