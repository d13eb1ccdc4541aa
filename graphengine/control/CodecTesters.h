// The tester threads: the audio and the video codec tester each own a
// compressor test administrator with the full-check switch on. Before the
// thread starts (PrepareSelf, on the user-interface thread) the administrator
// chooses the untested codecs and asks the user; the worker thread then runs
// the trials. The trials change only the codec entries; the catalogue is told
// of the results on the user-interface thread, by the owner that receives
// the end of the run (2000001), never from the worker thread.
//
// Progress (GetText, GetProgress) is read by the progress dialog on the
// user-interface thread.
#pragma once

#include <memory>

#include "graphengine/control/TestAdministrators.h"
#include "uikit/threads/WorkerThread.h"

class CCodecTester : public CWorkerThread {
 public:
  explicit CCodecTester(CCompressorTestAdministrator2* administrator);
  ~CCodecTester() override;

  // The administrator's LoadAndPrompt: false, and no thread, when nothing is to test.
  bool PrepareSelf(LONG parameter) override;
  // After the start delay, the trials with the component object model of this thread.
  void ExecuteSelf(LONG parameter) override;
  // The codec under test.
  char* GetText() override;
  // The share of the candidates done; 0 without candidates.
  double GetProgress() override;

  CCompressorTestAdministrator2& GetAdministrator() { return *mAdministrator; }
  // 2000 ms at construction.
  void SetStartDelay(DWORD ms) { mStartDelay = ms; }

 private:
  std::unique_ptr<CCompressorTestAdministrator2> mAdministrator;
  DWORD mStartDelay = 2000;
};

class CAudioCodecTester : public CCodecTester {
 public:
  CAudioCodecTester();
  // A tester over the administrator given (owned; made with the full check).
  explicit CAudioCodecTester(CAudioCompressorTestAdministrator2* administrator) : CCodecTester(administrator) {}
  void SetPrompt(bool prompt) { GetAdministrator().SetPrompt(prompt); }
};

class CVideoCodecTester : public CCodecTester {
 public:
  CVideoCodecTester();
  explicit CVideoCodecTester(CVideoCompressorTestAdministrator2* administrator) : CCodecTester(administrator) {}
};
