// The compressor test loops: item loops whose items are the codecs to test,
// one guarded trial per item in the codec test graph, with the same choice
// of codecs, the same prompt and the same crash guard as the compressor test
// administrators (which make the choice for them). A trial runs to its end
// inside ProcessItem and reports no graph end, so the loop moves on to the
// next codec itself: after each trial it posts itself a message on the
// user-interface thread's queue and, when that is served, finishes the item
// and starts the next one. Used on the user-interface thread.
#pragma once

#include "graphengine/control/Tasks.h"
#include "graphengine/control/TestAdministrators.h"
#include "platform/win32/message_queue.h"

class CCodecTestAdministrator2 : public CDirectShowAdministrator2 {
 public:
  explicit CCodecTestAdministrator2(bool audio) : mAudio(audio) {}
  ~CCodecTestAdministrator2() override;
  bool CreateInputFilters() override;
  bool CreateProcessingOutputFilters() override;
  // Reset, Release; the graph and its sets; the output set's trial; Release.
  void TestItem(CCodecInfo* codec, CIniProfile* profile, CFormatTypes* formats);

 private:
  bool mAudio;
};

class CAudioCodecTestAdministrator2 : public CCodecTestAdministrator2 {
 public:
  CAudioCodecTestAdministrator2() : CCodecTestAdministrator2(true) {}
};

class CVideoCodecTestAdministrator2 : public CCodecTestAdministrator2 {
 public:
  CVideoCodecTestAdministrator2() : CCodecTestAdministrator2(false) {}
};

class CCompressorTestLoop : public CDxLoop2 {
 public:
  explicit CCompressorTestLoop(bool audio);
  ~CCompressorTestLoop() override;

  // LoadAndPrompt; when true, the loop's start.
  bool Start() override;
  bool NextItem() override;
  // The trial of the current codec; the move to the next one is posted.
  bool ProcessItem() override;
  void Cancel() override;
  // The candidates: those the administrator of the loop's kind chooses.
  virtual bool LoadAndPrompt();
  // The administrator that chooses (and prompts); the loop's own switches.
  virtual CCompressorTestAdministrator2* CreateChooser() = 0;

  void SetFullCheck(bool on) { mFullCheck = on; }
  void SetPrompt(bool on) { mPrompt = on; }
  char* GetText() override;
  int GetCurrentIndex() const { return mCurrentIndex; }
  CTestCandidateList& GetCandidates() { return mCandidates; }

 protected:
  CTestCandidateList mCandidates;
  bool mAudio;
  CIniProfile mProfile;
  bool mFullCheck = true;
  bool mPrompt = true;
  CString mCurrentName;
  int mCurrentIndex = -1;

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnTrialDone();
  HWND mWindow = nullptr;
  bool mTrialPending = false;
  // The chooser's candidates are held while the loop runs.
  CCompressorTestAdministrator2* mChooser = nullptr;
};

class CAudioCompressorTestLoop : public CCompressorTestLoop {
 public:
  CAudioCompressorTestLoop() : CCompressorTestLoop(true) {}
  CDirectShowAdministrator2* CreateAdministratorSelf() override { return new CAudioCodecTestAdministrator2; }
  CCompressorTestAdministrator2* CreateChooser() override;
};

class CVideoCompressorTestLoop : public CCompressorTestLoop {
 public:
  CVideoCompressorTestLoop() : CCompressorTestLoop(false) {}
  CDirectShowAdministrator2* CreateAdministratorSelf() override { return new CVideoCodecTestAdministrator2; }
  CCompressorTestAdministrator2* CreateChooser() override;
};
