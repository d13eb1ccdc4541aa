// The remaining wrappers that input sets, bridges, chains and output sets
// insert: the audio and video renderers, the untimed renderer, the 3-D mixer,
// the two tees, the subtitle mixer and the audio CD and file sources. Each
// has a fixed class id and named pins; settings are held as fields and
// handed to the filter through its interfaces at Create.
#pragma once

#include "corekit/media/FilterIds.h"

#include <string>
#include <vector>

#include "graphengine/graph/DynamicPinsFilter.h"

class I3dMixer;
class IAMStreamControl;
class IBlockSample;
class ISampleCount;

namespace ownfilters {
inline constexpr CLSID kDirectSoundRenderer = dshow::MakeGuid("79376820-07D0-11CF-A24D-0020AFD79767");
inline constexpr CLSID kVideoMixingRenderer9 = dshow::MakeGuid("51B4ABF3-748F-4E3B-A276-C828330E926A");
inline constexpr CLSID kVideoMixingRenderer7 = dshow::MakeGuid("B87BEB7B-8D29-423F-AE4D-6582C10175AC");
inline constexpr CLSID kVideoRenderer = dshow::MakeGuid("70E102B0-5556-11CE-97C0-00AA0055595A");
inline constexpr const CLSID& kUntimedRenderer = mediafilters::CLSID_UntimedRenderer;
inline constexpr const CLSID& k3dMixer = mediafilters::CLSID_3dMixer;
inline constexpr CLSID kSmartTee = dshow::MakeGuid("CC58E280-8AA1-11D1-B3F1-00AA003761C5");
inline constexpr CLSID kInfTee = dshow::MakeGuid("F8388A40-D5BB-11D0-BE5A-0080C706568E");
inline constexpr CLSID kSubtitleMixer = dshow::MakeGuid("9852A670-F845-491B-9BE6-EBD841B8A613");
inline constexpr CLSID kSubtitleMixer2 = dshow::MakeGuid("93A22E7A-5091-45EF-BA61-6DA26156A5D0");
inline constexpr CLSID kAudioCdReader = dshow::MakeGuid("A5243ECF-C4AB-42CB-9A4B-EAC90CE0DB19");
inline constexpr const CLSID& kMultiFilesReader = mediafilters::CLSID_MultiFilesReader;
}  // namespace ownfilters

class CAudioRenderer : public COutputFilter {
 public:
  CAudioRenderer(CDirectShowGraph* graph, const char* name);
};

// Registers itself as its graph's video renderer for the aspect-ratio controls.
class CVideoRenderer : public COutputFilter {
 public:
  CVideoRenderer(CDirectShowGraph* graph, const char* name);
  ~CVideoRenderer() override;
  bool Create() override;
  void SetUseOldRenderer(bool old) { mUseOldRenderer = old; }

 private:
  bool mUseOldRenderer = false;
};

class CUntimedRenderer : public COutputFilter {
 public:
  CUntimedRenderer(CDirectShowGraph* graph, const char* name);
  ~CUntimedRenderer() override;
  bool Create() override;
  void Release() override;
  ULONG GetSampleCount();
  // Kept as the filter's own choice: the samples are not blocked.
  void SetBlockSample(bool) {}

 private:
  ISampleCount* mSampleCount = nullptr;
  IBlockSample* mBlockSample = nullptr;
};

class C3dMixerFilter : public CDirectShowFilter {
 public:
  C3dMixerFilter(CDirectShowGraph* graph, const char* name);
  ~C3dMixerFilter() override;
  bool Create() override;
  void Release() override;
  CFilterPin* GetInputPin() override { return mInputs[0]; }
  CFilterPin* GetInputPin2() { return mInputs[1]; }
  CFilterPin* GetOutputPin() override { return mOutput; }
  void SetStereoFamily(int family);
  void SetLayout(int layout);
  void SetPairing(int pairing);

 private:
  CFilterPin* mInputs[2];
  CFilterPin* mOutput;
  I3dMixer* mMixer = nullptr;
  I3dMixer* mMixer2 = nullptr;
  int mFamily = 0;
  int mLayout = 0;
  int mPairing = 0;
};

// The two tees: "Input", "Preview" and "Capture".
class CTeeBase : public CDirectShowFilter {
 public:
  CTeeBase(CDirectShowGraph* graph, const char* name, const CLSID& clsid, bool tags);
  ~CTeeBase() override;
  void Release() override;
  CFilterPin* GetInputPin() override { return mInput; }
  CFilterPin* GetPreviewPin() { return mPreview; }
  CFilterPin* GetCapturePin() { return mCapture; }
  IAMStreamControl* GetStreamControl() const { return mStreamControl; }

 protected:
  bool TakeStreamControl();

  CFilterPin* mInput;
  CFilterPin* mPreview;
  CFilterPin* mCapture;
  IAMStreamControl* mStreamControl = nullptr;
};

class CSmartTeeFilter : public CTeeBase {
 public:
  CSmartTeeFilter(CDirectShowGraph* graph, const char* name);
  // The "Capture" pin must answer its stream control.
  bool Create() override;
};

class CTeeFilter : public CTeeBase {
 public:
  CTeeFilter(CDirectShowGraph* graph, const char* name);
  bool Create() override;
};

class CSubtitleMixerFilter : public CDirectShowFilter {
 public:
  CSubtitleMixerFilter(CDirectShowGraph* graph, const char* name);
  ~CSubtitleMixerFilter() override;
  void Release() override;
  bool Create() override;
  // Releases, swaps the class id and its fall-back, and creates again.
  bool CreateAlternative();
  CFilterPin* GetInputPin() override { return mVideo; }
  CFilterPin* GetSubtitlePin() { return mSubtitle; }
  CFilterPin* GetOutputPin() override { return mOutput; }

 private:
  CFilterPin* mVideo;
  CFilterPin* mSubtitle;
  CFilterPin* mOutput;
};

class CMultiFilesReaderFilter : public CSourceFilter {
 public:
  CMultiFilesReaderFilter(CDirectShowGraph* graph, const char* name);
  bool Create() override;
  void SetFilePath(const char* path) override { mPath = path; }
  void AddFile(const char* path) { mFiles.push_back(path); }
  void ClearFiles();
  void SetStart(LONGLONG start) { mStart = start; }
  void SetEnd(LONGLONG end) { mEnd = end; }

 protected:
  // The file source interface of the created filter loads the path.
  bool LoadPath();
  CString mPath;

 private:
  std::vector<std::string> mFiles;
  LONGLONG mStart = 0;
  LONGLONG mEnd = 0;
};

class CAudioCdReaderFilter : public CSourceFilter {
 public:
  CAudioCdReaderFilter(CDirectShowGraph* graph, const char* name);
  bool Create() override;
  void SetFilePath(const char* path) override { mPath = path; }
  void SetAdapterId(BYTE id) { mAdapterId = id; }
  void SetScsiId(BYTE id) { mScsiId = id; }
  void SetTrackNumber(BYTE track) { mTrack = track; }

 private:
  CString mPath;
  BYTE mAdapterId = 255;
  BYTE mScsiId = 0;
  BYTE mTrack = 0;
};
