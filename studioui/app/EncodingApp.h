// The application class of the suite's conversion programs: over the engine's
// application class it keeps the target catalogue ("Targets.xml") for the
// programs that fit their output to devices, keeps the engine's codec checks
// going, and offers the program options, decoder and file-parser dialogs.
//
// The catalogue is read at start; only the application that edits it
// (id 10001) writes it back at its end. Codec passes are never run inside a
// handler of this class: they are queued and run from the message loop, and
// only once the main window shows (a pass that comes due before waits).
#pragma once

#include "graphengine/control/DirectShowApp.h"

class CTargetDecisions;

class COmbrelleEncodingApp : public COmbrelleDirectShowApp2 {
 public:
  // The engine asks for a new codec enumeration.
  static constexpr LONG kCodecEnumerationMessage = 4000030;
  // The application that edits and saves the target catalogue.
  static constexpr ULONG kTargetEditorId = 10001;
  // The framework's file-update command.
  static constexpr UINT kFileUpdateCommand = 57610;

  COmbrelleEncodingApp();
  ~COmbrelleEncodingApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  void SetUsesTargets(bool on) { mUsesTargets = on; }
  bool GetUsesTargets() const { return mUsesTargets; }
  CTargetDecisions* GetTargets() const { return mTargets; }

  // The program options; true after OK.
  bool Options();
  void ManageVideoDecoders();
  void ManageAudioDecoders();
  void ManageFileParsers();

  // How many codec passes were queued (each runs once from the message loop).
  int GetScheduledCodecPasses() const { return mScheduledCodecPasses; }
  // No main window, or one that shows: a queued pass may run.
  bool IsMainWindowShown() const;

 protected:
  // Queues LoopCodecs(load) for the message loop; false when it could not.
  virtual bool ScheduleCodecPass(bool load);

  afx_msg void OnFileUpdate();
  afx_msg void OnUpdateFileUpdate(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  // How often a due pass looks again for the main window.
  static constexpr DWORD kMainWindowWaitMs = 100;
  static LONG RunCodecPass(LONG load, LONG);
  // Queues the pass again, to run once the main window shows.
  bool WaitForMainWindow(bool load);

  bool mUsesTargets = false;
  CTargetDecisions* mTargets = nullptr;
  int mScheduledCodecPasses = 0;
};
