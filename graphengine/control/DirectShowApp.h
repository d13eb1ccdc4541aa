// The application class of every program that uses the graph engine: around
// the application base it sets up the component object model for the
// application's thread, creates the engine's system object (the Windows
// Media variant when that switch is on), registers the system's own filter
// modules (from the fixed list only) and checks the platform's versions; at
// its end it deletes the system object, which saves its settings and caches.
// On request it runs the codec checks: the re-check of tested codecs, then the
// audio tester thread and, when that has ended, the video tester thread.
//
// Everything here runs on the user-interface thread; the testers' trials run
// on their worker threads, whose end arrives here as 2000001.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "uikit/app/OmbrelleApp.h"

class CAudioCodecTester;
class CCodecTester;
class CDeviceController;
class CDirectShowSystem2;
class CProgressDialog2;
class CVideoCodecTester;
class CWindowsProgressAction;
class StDirectShow;

class COmbrelleDirectShowApp2 : public COmbrelleApp {
 public:
  COmbrelleDirectShowApp2();
  ~COmbrelleDirectShowApp2() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  virtual void StartTester(bool load);
  virtual bool StartAudioTester(bool load);
  virtual bool StartVideoTester(bool load);
  virtual void EndAudioTester();
  virtual void EndVideoTester();

  // Registers the system's own filter modules; false when one failed (the
  // failures are kept and reported).
  bool RegisterFilters();
  const std::vector<std::string>& GetRegistrationFailures() const { return mRegistrationFailures; }
  void LoopCodecs(bool load);
  bool HasSkippedCodecs();
  void LoadSkippedCodecs();

  static void DownloadDirectShow();
  static void DownloadWindowsMediaFormat();
  static void DownloadAspi();
  static void DownloadOggVorbis();
  static void DownloadAc3Decoder();
  static void DownloadDivxCodec();
  static void DownloadQuickTime();
  static void DownloadTtsEngine();
  static void DownloadXvidCodec();
  static void DownloadLameAcm();
  static void DownloadffdShow();
  static void Download3ivx();
  static void DownloadRealAlternative();
  static void DownloadMatroska();

  void SetUsesDeviceController(bool on) { mUsesDeviceController = on; }
  void SetUsesWindowsMedia(bool on) { mUsesWindowsMedia = on; }
  CDirectShowSystem2* GetSystem() const { return mSystem; }
  CAudioCodecTester* GetAudioTester() const { return mAudioTester; }
  CVideoCodecTester* GetVideoTester() const { return mVideoTester; }

 protected:
  // The progress of a tester: the dialog, started with the title.
  virtual void ShowTesterProgress(CWindowsProgressAction* action, const char* title);
  virtual void EndTesterProgress();
  virtual CAudioCodecTester* CreateAudioTester();
  virtual CVideoCodecTester* CreateVideoTester();
  // The delay before a tester's trials (2000 ms).
  virtual DWORD GetTesterStartDelay() const { return 2000; }

  CDeviceController* mDeviceController = nullptr;
  bool mUsesDeviceController = false;
  StDirectShow* mDirectShow = nullptr;
  CDirectShowSystem2* mSystem = nullptr;
  bool mUsesWindowsMedia = true;
  CAudioCodecTester* mAudioTester = nullptr;
  CVideoCodecTester* mVideoTester = nullptr;
  std::unique_ptr<CProgressDialog2> mProgressDialog;
  CTagMaps mTagMaps;

 private:
  bool StartCodecTester(CCodecTester* tester, const char* title);
  void WaitForTesters();
  std::vector<std::string> mRegistrationFailures;
};
