// The remaining wrappers that input sets, bridges, chains and output sets
// insert: the audio and video renderers, the untimed renderer, the 3-D mixer,
// the two tees, the subtitle mixer, the screen capture, the audio CD, DVD and
// file sources. Each
// has a fixed class id and named pins; settings are held as fields and
// handed to the filter through its interfaces at Create.
#pragma once

#include "corekit/media/FilterIds.h"

#include <string>
#include <vector>

#include "graphengine/graph/DynamicPinsFilter.h"
#include "platform/dshow/guids.h"

class I3dMixer;
class IAMStreamControl;
class IBlockSample;
class IDvdControl2;
class IDvdInfo2;
class IScreenCaptureSettings;
class ISampleCount;
struct VideoDeinterlaceDescription;

namespace ownfilters {
inline constexpr CLSID kDirectSoundRenderer = CLSID_DSoundRender;
inline constexpr CLSID kVideoMixingRenderer9 = CLSID_VideoMixingRenderer9;
inline constexpr CLSID kVideoMixingRenderer7 = CLSID_VideoMixingRenderer;
inline constexpr CLSID kVideoRenderer = CLSID_VideoRenderer;
inline constexpr const CLSID& kUntimedRenderer = mediafilters::CLSID_UntimedRenderer;
inline constexpr const CLSID& k3dMixer = mediafilters::CLSID_3dMixer;
inline constexpr CLSID kSmartTee = CLSID_SmartTee;
inline constexpr CLSID kInfTee = CLSID_InfTee;
inline constexpr CLSID kSubtitleMixer = dshow::MakeGuid("9852A670-F845-491B-9BE6-EBD841B8A613");
inline constexpr CLSID kSubtitleMixer2 = dshow::MakeGuid("93A22E7A-5091-45EF-BA61-6DA26156A5D0");
inline constexpr CLSID kAudioCdReader = CLSID_AudioCdReader;
inline constexpr const CLSID& kMultiFilesReader = mediafilters::CLSID_MultiFilesReader;
inline constexpr CLSID kScreenCapture = dshow::MakeGuid("633485DB-4DA0-4808-8384-84653E4402AF");
inline constexpr CLSID kDvdNavigator = CLSID_DvdNavigator;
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
  // Sets, for stream 0, the first deinterlace mode of the renderer that names
  // a stretching bob, filtering, adaptive or motion-vector technique (the
  // mixing renderer 9's control first, then the 7's); true when one was set.
  bool SetDeinterlaceMode(const VideoDeinterlaceDescription& video);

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
  CString GetFilePath() const override { return mPath; }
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

// The audio CD reader: with adapter 255 the track file of the path, else the
// track (from 0) of the drive at the adapter and SCSI id, chosen through the
// reader's ICdTrackSelection.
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

// The outside screen capture source; its settings go to the filter at Create.
class CScreenCaptureFilter : public CSourceFilter {
 public:
  CScreenCaptureFilter(CDirectShowGraph* graph, const char* name);
  // The filter must answer its settings interface; any failure releases.
  bool Create() override;
  void SetCaptureMode(int mode) { mMode = mode; }
  void SetX(int x) { mX = x; }
  void SetY(int y) { mY = y; }
  void SetWidth(int width) { mWidth = width; }
  void SetHeight(int height) { mHeight = height; }
  void SetWindow(HWND window) { mWindow = window; }
  void SetCaptureCursor(bool capture) { mCaptureCursor = capture; }
  void SetBlockSize(int size) { mBlockSize = size; }
  void SetFrameRate(double rate) { mFrameRate = rate; }

 private:
  int mMode = 0;
  int mX = 0;
  int mY = 0;
  int mWidth = 320;
  int mHeight = 240;
  HWND mWindow = nullptr;
  bool mCaptureCursor = true;
  int mBlockSize = 4;
  double mFrameRate = 25.0;
};

// The DVD navigator, given the path of a file in the disc's video folder (or
// of the disc itself: its folder, an image or a drive's device).
// Titles and chapters count from 0 here and from 1 at the navigator. Without
// its interfaces the questions give 0, false or the empty text, and the
// commands do nothing.
class CDvdNavigatorFilter : public CMultiFilesReaderFilter {
 public:
  CDvdNavigatorFilter(CDirectShowGraph* graph, const char* name);
  ~CDvdNavigatorFilter() override;
  // The navigator must answer both interfaces and take the path's folder.
  bool Create() override;
  void Release() override;

  int GetTitleCount();
  int GetChapterCount(int title);
  int GetAngleCount();
  int GetCurrentAngle();
  int GetAudioStreamCount();
  int GetCurrentAudioStream();
  CString GetAudioLanguage(int stream);
  int GetSubpictureStreamCount();
  int GetCurrentSubpicture();
  bool IsSubpictureDisabled();
  CString GetSubpictureLanguage(int stream);

  void SelectAngle(int angle);
  void SelectAudioStream(int stream);
  void SelectSubpictureStream(int stream);
  void ShowSubpicture(bool show);
  void PlayTitle(int title, int chapters);
  void PlayChapter(int title, int chapter);
  void SlowForward();

  // The name of a language id's language; empty for one not known.
  static CString GetLanguageName(DWORD language);

 private:
  IDvdInfo2* mInfo = nullptr;
  IDvdControl2* mControl = nullptr;
};
