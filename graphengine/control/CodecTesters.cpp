/*
 * Passes the worker thread's calls on to one compressor test administrator. It chooses the codecs
 * before the thread starts, runs the trials on the thread and supplies the current name and index
 * for the progress display.
 */
#include "graphengine/control/CodecTesters.h"

#include "corekit/persist/StringBuffer.h"
#include "platform/win32/sync.h"
#include "uikit/storage/DirectShow.h"

CCodecTester::CCodecTester(CCompressorTestAdministrator2* administrator) : mAdministrator(administrator) {
  // The catalogue hears of the results from the owner, on its own thread.
  mAdministrator->SetNotifyCatalogue(false);
}

CCodecTester::~CCodecTester() = default;

bool CCodecTester::PrepareSelf(LONG) { return mAdministrator->LoadAndPrompt(); }

void CCodecTester::ExecuteSelf(LONG) {
  if (mStartDelay) Sleep(mStartDelay);
  // Lives until TestCodecs returns, so the whole of the trials runs inside it; the wait above
  // needs no such scope.
  StDirectShow scope;
  mAdministrator->TestCodecs();
}

char* CCodecTester::GetText() { return UStringBuffer::Text(mAdministrator->GetCurrentCodecName().c_str()); }

double CCodecTester::GetProgress() {
  int count = mAdministrator->GetCodecCount();
  // Index 2 of 8 codecs gives 0.25; the cast comes before the division to keep the fraction.
  return count > 0 ? static_cast<double>(mAdministrator->GetCurrentIndex()) / count : 0.0;
}

CAudioCodecTester::CAudioCodecTester() : CCodecTester(new CAudioCompressorTestAdministrator2(true)) {}

CVideoCodecTester::CVideoCodecTester() : CCodecTester(new CVideoCompressorTestAdministrator2(true)) {}
