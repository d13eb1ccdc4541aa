/*
 * Turns codec trials into loop items. Start has a chooser pick the candidates, NextItem steps the
 * index, and ProcessItem runs one whole trial and posts a message to the loop's own window.
 * Serving that message finishes the item and asks for the next one. A pending flag ties the two
 * halves together: a message served while it is clear has no effect.
 */
#include "graphengine/control/CompressorTestLoops.h"

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/CodecInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/control/CodecTestGraphs.h"

namespace {

constexpr UINT kTrialDoneMessage = WM_USER + 301;

}  // namespace

// ---- Item administrators -----------------------------------------------------

CCodecTestAdministrator2::~CCodecTestAdministrator2() { CDirectShowAdministrator2::Release(); }

void CCodecTestAdministrator2::TestItem(CCodecInfo* codec, CIniProfile* profile, CFormatTypes* formats) {
  if (UCodecTestGraph::Build(*this))
    if (auto* output = dynamic_cast<CCodecTestOutputFilters2*>(mProcessingOutputFilters))
      output->TestCodec(mInputFilters, codec, profile, formats);
  // Also reached when Build failed part way, so nothing of this trial's graph is left for the next
  // codec.
  Release();
}

bool CCodecTestAdministrator2::CreateInputFilters() {
  mInputFilters = UCodecTestGraph::MakeInput(mGraph, mAudio);
  return true;
}

bool CCodecTestAdministrator2::CreateProcessingOutputFilters() {
  mProcessingOutputFilters = UCodecTestGraph::MakeOutput(mGraph, mAudio);
  return true;
}

// ---- The loops -----------------------------------------------------------------

CCompressorTestLoop::CCompressorTestLoop(bool audio) : mAudio(audio) {}

CCompressorTestLoop::~CCompressorTestLoop() {
  // The window holds this loop as its user data, so it goes first.
  if (mWindow) DestroyWindow(mWindow);
  delete mChooser;
}

bool CCompressorTestLoop::LoadAndPrompt() {
  UTestGuard::Open(mProfile, UTestGuard::kCodecsFile);
  delete mChooser;
  mChooser = CreateChooser();
  mChooser->SetPrompt(mPrompt);
  bool go = mChooser->LoadAndPrompt();
  mCandidates = mChooser->GetCandidates();
  return go;
}

bool CCompressorTestLoop::Start() {
  // Only a fresh start, with index -1 and no trial pending, chooses and prompts; during a run the
  // present candidates stay.
  if (!mTrialPending && mCurrentIndex < 0 && !LoadAndPrompt()) return false;
  return CDxLoop2::Start();
}

bool CCompressorTestLoop::NextItem() {
  ++mCurrentIndex;
  if (mCurrentIndex < mCandidates.GetCount()) {
    mCurrentName = mCandidates.GetAt(mCurrentIndex)->GetDisplayName();
    return true;
  }
  // With 3 candidates the index runs 0, 1, 2; the next step would be 3, so it returns to -1 and a
  // later Start chooses anew.
  mCurrentIndex = -1;
  mCurrentName.Empty();
  return false;
}

bool CCompressorTestLoop::ProcessItem() {
  if (mCurrentIndex < 0 || mCurrentIndex >= mCandidates.GetCount()) return false;
  auto* administrator = dynamic_cast<CCodecTestAdministrator2*>(mAdministrator);
  if (!administrator) return false;
  administrator->TestItem(static_cast<CCodecInfo*>(mCandidates.GetAt(mCurrentIndex)), &mProfile,
                          CFormatTypes::sFormatTypes);
  // No graph end follows a trial: the next item is started from the queue.
  if (!mWindow) mWindow = CreateMessageWindow("Compressor test loop", 0, RECT{0, 0, 0, 0}, &Proc, this);
  // Set only when the message was really queued.
  mTrialPending = mWindow && PostMessage(mWindow, kTrialDoneMessage, 0, 0);
  return true;
}

LRESULT CCompressorTestLoop::Proc(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == kTrialDoneMessage)
    if (auto* loop = static_cast<CCompressorTestLoop*>(GetWindowUserData(window))) loop->OnTrialDone();
  return 0;
}

void CCompressorTestLoop::OnTrialDone() {
  if (!mTrialPending) return;
  // Cleared before ProcessNext, which may run the next trial and set the flag again.
  mTrialPending = false;
  Broadcast(kLoopItemFinished, this, nullptr);
  ProcessNext(false);
}

void CCompressorTestLoop::Cancel() {
  mTrialPending = false;
  mCurrentIndex = -1;
  mCurrentName.Empty();
  CDxLoop2::Cancel();
}

char* CCompressorTestLoop::GetText() { return UStringBuffer::Text(mCurrentName.c_str()); }

CCompressorTestAdministrator2* CAudioCompressorTestLoop::CreateChooser() {
  return new CAudioCompressorTestAdministrator2(mFullCheck);
}

CCompressorTestAdministrator2* CVideoCompressorTestLoop::CreateChooser() {
  return new CVideoCompressorTestAdministrator2(mFullCheck);
}
