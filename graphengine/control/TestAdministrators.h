// The compressor test administrators: they choose the compressors of the
// audio or video codec catalogue that need a trial, ask the user which of the
// untested ones may be loaded (the untested-codecs dialog; the system's own
// codecs are tried without asking), and try each in the codec test graph. Loading a compressor that was never tried can crash
// the process, so every trial is guarded by a "blocked" mark in "codecs.ini"
// (see UTestGuard): a mark left behind by a crash keeps the codec out of
// every later run.
//
// Each administrator is made for one run, used once and destroyed. It runs
// on the thread that calls it (the user-interface thread or a tester's
// worker thread), without locks. A run on a worker thread leaves the
// catalogue's notification to its owner, who gives it on the user-interface
// thread (SetNotifyCatalogue).
#pragma once

#include <atomic>

#include "corekit/persist/PersistList.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "winkit/IniProfile.h"

class CCheckCodecsDialog;
class CCodecInfo;
class CCodecsInfo;
class CDxDeviceInfo;
class CFormatType;
class CFormatTypes;

// The codecs or devices to test, sorted by display name (byte-wise); a new
// entry goes after those of an equal name. The list does not own them.
class CTestCandidateList : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("tcnd");

  CTestCandidateList();
  CTestCandidateList(const CTestCandidateList& other);
  CTestCandidateList& operator=(const CTestCandidateList& other);
  ~CTestCandidateList() override;
  DECLARE_PERSISTENT_CLASS();

  void AddCandidate(CDxDeviceInfo* candidate);
  void RemoveCandidate(CDxDeviceInfo* candidate);
  int GetCount() const { return mCandidates.GetItemCount(); }
  CDxDeviceInfo* GetAt(int index) const;
  CPersistList& GetList() { return mCandidates; }

 private:
  CPersistList mCandidates;
};

class CCompressorTestAdministrator2 : public CDirectShowAdministrator2 {
 public:
  CCompressorTestAdministrator2(bool audio, bool fullCheck);
  ~CCompressorTestAdministrator2() override;

  // LoadAndPrompt; when it answers true and there are candidates, TestCodecs.
  virtual void CheckCodecs();
  // Loads the candidates; with the prompt switch on, the user decides.
  virtual bool LoadAndPrompt();
  // The trials, then the catalogue's notification (when switched on).
  virtual void TestCodecs();
  // With the full check: asks the user about the candidates that are not
  // the system's own (those are tried without asking); true when
  // candidates remain.
  virtual bool PromptTest();
  virtual void InitializeCodecsPrompter(CCheckCodecsDialog& dialog) = 0;
  virtual void TestEachCodec(CFormatTypes* formats);
  virtual void LoadCodecs(CFormatTypes* formats, CIniProfile* profile);
  virtual bool NeedTestFileType(CCodecInfo* codec, CFormatType* format);
  virtual bool NeedTesting(CCodecInfo* codec, CFormatTypes* formats, CIniProfile* profile) = 0;
  // The dialog over the candidates the user is asked about, run modally:
  // IDOK or IDCANCEL.
  virtual INT_PTR RunCodecsPrompter(CTestCandidateList& asked);

  void SetPrompt(bool prompt) { mPrompt = prompt; }
  bool GetPrompt() const { return mPrompt; }
  void SetNotifyCatalogue(bool notify) { mNotifyCatalogue = notify; }
  // The catalogue this administrator tests.
  virtual CCodecsInfo* GetCatalogue() = 0;

  // Progress of a tester, read from the user-interface thread.
  CString GetCurrentCodecName();
  int GetCurrentIndex() const { return mCurrentIndex.load(); }
  int GetCodecCount() const { return mCodecCount.load(); }
  CTestCandidateList& GetCandidates() { return mCandidates; }

 protected:
  // The codec test: Reset, Release, the graph and its sets, the trials, Release.
  void RunTest(CFormatTypes* formats);
  bool NeedTestingCommon(CCodecInfo* codec, CFormatTypes* formats, CIniProfile* profile, bool checkSkipped);

  CTestCandidateList mCandidates;
  bool mAudio;
  bool mFullCheck;
  bool mPrompt = true;
  bool mNotifyCatalogue = true;
  CIniProfile mProfile;

 private:
  std::atomic<int> mCurrentIndex{0};
  std::atomic<int> mCodecCount{0};
  // The name under test; written by the trials' thread, read for progress.
  std::atomic<const CString*> mCurrentName{nullptr};
};

class CAudioCompressorTestAdministrator2 : public CCompressorTestAdministrator2 {
 public:
  explicit CAudioCompressorTestAdministrator2(bool fullCheck) : CCompressorTestAdministrator2(true, fullCheck) {}
  ~CAudioCompressorTestAdministrator2() override;
  bool CreateInputFilters() override;
  bool CreateProcessingOutputFilters() override;
  void InitializeCodecsPrompter(CCheckCodecsDialog& dialog) override;
  bool NeedTesting(CCodecInfo* codec, CFormatTypes* formats, CIniProfile* profile) override;
  CCodecsInfo* GetCatalogue() override;
};

class CVideoCompressorTestAdministrator2 : public CCompressorTestAdministrator2 {
 public:
  explicit CVideoCompressorTestAdministrator2(bool fullCheck) : CCompressorTestAdministrator2(false, fullCheck) {}
  ~CVideoCompressorTestAdministrator2() override;
  bool CreateInputFilters() override;
  bool CreateProcessingOutputFilters() override;
  void InitializeCodecsPrompter(CCheckCodecsDialog& dialog) override;
  bool NeedTesting(CCodecInfo* codec, CFormatTypes* formats, CIniProfile* profile) override;
  CCodecsInfo* GetCatalogue() override;
};

class CCaptureDevice2;

// The capture test administrators: each device of the audio or video capture
// device catalogue that was never probed is tried in a graph of its own,
// behind the "blocked" mark in "devices.ini" (two devices of one display
// name share the mark); the catalogue is told afterwards.
class CCaptureTestAdministrator2 : public CDirectShowAdministrator2 {
 public:
  explicit CCaptureTestAdministrator2(bool unused = true);
  ~CCaptureTestAdministrator2() override;

  // Reset, Release, LoadDevices; with candidates and a graph, LoopDevices;
  // Release.
  virtual void Test();
  // Probes the candidates loaded.
  virtual void LoopDevices();
  virtual void LoadDevices() = 0;
  virtual bool NeedTest(CCaptureDevice2* device) = 0;
  virtual void TestDevice(CCaptureDevice2* device) = 0;
  CTestCandidateList& GetCandidates() { return mCandidates; }

 protected:
  // Every device of the catalogue that needs its probe becomes a candidate.
  void LoadFrom(CPersistList& devices);

  CTestCandidateList mCandidates;
};

class CAudioCaptureTestAdministrator2 : public CCaptureTestAdministrator2 {
 public:
  using CCaptureTestAdministrator2::CCaptureTestAdministrator2;
  ~CAudioCaptureTestAdministrator2() override;
  bool CreateInputFilters() override;
  void LoopDevices() override;
  void LoadDevices() override;
  // A device without connectors.
  bool NeedTest(CCaptureDevice2* device) override;
  // Its input pins become its connectors.
  void TestDevice(CCaptureDevice2* device) override;
};

class CVideoCaptureTestAdministrator2 : public CCaptureTestAdministrator2 {
 public:
  using CCaptureTestAdministrator2::CCaptureTestAdministrator2;
  ~CVideoCaptureTestAdministrator2() override;
  bool CreateInputFilters() override;
  void LoopDevices() override;
  void LoadDevices() override;
  // A device without the stream flag and without sizes.
  bool NeedTest(CCaptureDevice2* device) override;
  // The stream pin, the settings dialog, the DV transport, or the sizes,
  // rates and colour formats of the capture pin.
  void TestDevice(CCaptureDevice2* device) override;
};
