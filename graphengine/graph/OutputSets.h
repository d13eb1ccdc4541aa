// Output sets: what ends the pins an input set or bridge offers for one
// output type. COutputFilters2 is the base; CNilOutputFilters2 ends every pin
// it takes with an untimed renderer, so that pins nobody uses do not stall
// the graph (with output type 3 it ends the stream pins). The decoding set
// puts a transform chain with a decoder behind every video and audio pin and
// hands the subtitle pins to the video chains; its test form ends each chain
// with an untimed renderer (the file check), the render sets end them on the
// video and audio renderers.
//
// A set is made on a graph by its owner (an administrator), connected once
// from a source, disconnected and released before it is deleted. It owns the
// chains and wrappers it made. Used only by the thread that owns the graph.
#pragma once

#include <vector>

#include "corekit/media/ImageType.h"
#include "corekit/video/AutoVideoConverter.h"
#include "corekit/video/VideoScaler.h"
#include "graphengine/graph/InputFilters.h"
#include "platform/mfc/CString.h"

class CAudioRenderer;
class CAudioTransformChain;
class CColorSpaceConverterFilter;
class CDirectShowGraph;
class CFilterPin;
class CSnapShotFilter;
class CTimeChangeFilter;
class CUntimedRenderer;
class CVideoRenderer;
class CVideoTransformChain;
class CImageUploadFilter;
class CSilenceDetectorFilter;

class COutputFilters2 {
 public:
  explicit COutputFilters2(CDirectShowGraph* graph) : mGraph(graph) {}
  COutputFilters2(const COutputFilters2&) = delete;
  COutputFilters2& operator=(const COutputFilters2&) = delete;
  virtual ~COutputFilters2() = default;

  virtual bool Connect(CInputFilters2*) { return false; }
  virtual void Disconnect() {}
  virtual void Release() { Disconnect(); }
  virtual void Snap(WORD, WORD) {}
  virtual void Snap() {}
  virtual CString GetStatus() { return CString(); }

  void SetOutputType(EOutputType type) { mOutputType = type; }
  EOutputType GetOutputType() const { return mOutputType; }
  CDirectShowGraph* GetGraph() const { return mGraph; }
  // Kept only while empty: the first (innermost) failure survives.
  void SetErrorText(const char* text);
  void ResetErrorText() { mErrorText.Empty(); }
  const CString& GetErrorText() const { return mErrorText; }

 protected:
  EOutputType mOutputType = static_cast<EOutputType>(0);
  CDirectShowGraph* mGraph;
  CString mErrorText;
};

class CNilOutputFilters2 : public COutputFilters2 {
 public:
  explicit CNilOutputFilters2(CDirectShowGraph* graph) : COutputFilters2(graph) {}
  ~CNilOutputFilters2() override;

  // Stream type: every stream pin; any other type: the subtitle pins first,
  // then the video and audio pins of the set's type. True when at least one
  // video, audio or stream pin was connected.
  bool Connect(CInputFilters2* source) override;
  void Disconnect() override;

  virtual bool ConnectVideoPin(CFilterPin* pin, int index);
  virtual bool ConnectAudioPin(CFilterPin* pin, int index);
  virtual bool ConnectSubtitlePin(CFilterPin* pin, int index);
  virtual bool ConnectStreamPin(CFilterPin* pin, int index);
  virtual bool ConnectNilRenderer(CFilterPin* pin);
  // Configures a new renderer before it is connected; nothing here.
  virtual void ConfigureNilRenderer(CUntimedRenderer*) {}

  int GetRendererCount() const { return static_cast<int>(mRenderers.size()); }
  CUntimedRenderer* GetRenderer(int i) const;

 protected:
  // A new untimed renderer named "Renderer" connected to the pin; null when
  // it could not be made or connected (nothing is left behind then).
  CUntimedRenderer* MakeRenderer(CFilterPin* pin, bool configure);
  static void DropRenderers(std::vector<CUntimedRenderer*>& renderers);

 private:
  std::vector<CUntimedRenderer*> mRenderers;
};

class CDecodingOutputFilters : public CNilOutputFilters2 {
 public:
  explicit CDecodingOutputFilters(CDirectShowGraph* graph) : CNilOutputFilters2(graph) {}
  ~CDecodingOutputFilters() override;

  bool ConnectVideoPin(CFilterPin* pin, int index) override;
  bool ConnectAudioPin(CFilterPin* pin, int index) override;
  bool ConnectSubtitlePin(CFilterPin* pin, int index) override;
  void Disconnect() override;
  // Disconnect, then deletes the chains and forgets the subtitle pins.
  void Release() override;

  virtual bool ConnectVideoChain(CVideoTransformChain* chain, int index);
  virtual bool ConnectVideoDecoder(CVideoTransformChain* chain);
  virtual bool ConnectAudioChain(CAudioTransformChain* chain);
  virtual bool ConnectAudioDecoder(CAudioTransformChain* chain);

  void SetWantsVideo(bool wants) { mWantsVideo = wants; }
  void SetWantsAudio(bool wants) { mWantsAudio = wants; }
  void SetWantsSubtitle(bool wants) { mWantsSubtitle = wants; }
  void SetPickVideo(bool pick, int index);
  void SetPickAudio(bool pick, int index);
  void SetPickSubtitle(bool pick, int index);

  int GetVideoChainCount() const { return static_cast<int>(mVideoChains.size()); }
  CVideoTransformChain* GetVideoChain(int index) const;
  int GetAudioChainCount() const { return static_cast<int>(mAudioChains.size()); }
  CAudioTransformChain* GetAudioChain(int index) const;
  int GetSubtitleTrackCount() const { return static_cast<int>(mSubtitlePins.size()); }
  // The picked subtitle pin (the first when the index is out of range); null
  // when subtitles are not wanted or there are none.
  CFilterPin* GetSubtitlePin() const;

 protected:
  bool mWantsVideo = true;
  bool mWantsAudio = true;
  bool mWantsSubtitle = true;
  bool mPickVideo = false;
  bool mPickAudio = false;
  bool mPickSubtitle = false;
  int mPickedVideo = 0;
  int mPickedAudio = 0;
  int mPickedSubtitle = 0;
  std::vector<CVideoTransformChain*> mVideoChains;
  std::vector<CAudioTransformChain*> mAudioChains;
  std::vector<CFilterPin*> mSubtitlePins;
};

// Decodes every stream into an untimed renderer: whether and how each
// stream of a file decodes. Processing type.
class CDecodingTestOutputFilters2 : public CDecodingOutputFilters {
 public:
  explicit CDecodingTestOutputFilters2(CDirectShowGraph* graph);
  ~CDecodingTestOutputFilters2() override;

  bool ConnectVideoChain(CVideoTransformChain* chain, int index) override;
  bool ConnectAudioChain(CAudioTransformChain* chain) override;
  // The renderers only; the chains go with Release.
  void Disconnect() override;

  int GetTestRendererCount() const { return static_cast<int>(mTestRenderers.size()); }
  CUntimedRenderer* GetTestRenderer(int i) const;

 private:
  bool EndChain(CFilterPin* end);
  std::vector<CUntimedRenderer*> mTestRenderers;
};

// Shows decoded video in the graph's video window and plays decoded audio.
// One snapshot, time changer, last-chance converter and renderer of each kind
// serves all chains. Render type.
class CRenderOutputFilters2 : public CDecodingOutputFilters {
 public:
  explicit CRenderOutputFilters2(CDirectShowGraph* graph);
  ~CRenderOutputFilters2() override;

  void Disconnect() override;
  void Release() override;
  void Snap() override;
  void Snap(WORD width, WORD height) override;
  bool ConnectVideoChain(CVideoTransformChain* chain, int index) override;
  bool ConnectAudioChain(CAudioTransformChain* chain) override;

  // Whether the video renderer takes the chain's end as it is; when it does
  // not, the chain's colour converter is placed.
  virtual bool TestColor(CVideoTransformChain* chain);
  virtual bool ConnectSnapShot(CFilterPin* pin);
  virtual bool CreateSnapShot();
  virtual bool ConnectTimeChange(CFilterPin* pin);
  virtual bool CreateTimeChange();
  virtual bool CreateLastChance();
  virtual bool ConnectVideoRenderer(CVideoTransformChain* chain, CFilterPin* pin);
  virtual bool CreateVideoRenderer();
  virtual void ConfigureDeinterlacing(CFilterPin* pin);
  virtual bool ConnectAudioRenderer(CAudioTransformChain* chain);
  virtual bool CreateAudioRenderer();
  virtual void ReleaseTimeChange();
  virtual void ReleaseSnapShot();
  virtual void ReleaseLastChance();
  virtual void ReleaseVideoRenderer();
  virtual void ReleaseAudioRenderer();

  void SetWantsSnapShot(bool wants) { mWantsSnapShot = wants; }
  void SetCapturePreview(bool preview) { mCapturePreview = preview; }
  void SetVideoFreeScale(bool freeScale) { mVideoFreeScale = freeScale; }

  CSnapShotFilter* GetSnapShot() const { return mSnapShot; }
  CTimeChangeFilter* GetTimeChange() const { return mTimeChange; }
  CColorSpaceConverterFilter* GetLastChance() const { return mLastChance; }
  CVideoRenderer* GetVideoRenderer() const { return mVideoRenderer; }
  CAudioRenderer* GetAudioRenderer() const { return mAudioRenderer; }

 protected:
  // The set's one renderer and filters are connected and taken out through
  // these; each disconnects the input pin of its wrapper.
  void DisconnectInserted();
  // Behind a decoded and prepared chain: snapshot, time changer, renderer;
  // any failure takes the inserted filters off again.
  bool FinishVideoChain(CVideoTransformChain* chain, bool connected);
  // Filters a subclass places between the snapshot and the time changer; the
  // pin goes on from the last of them.
  virtual bool ConnectAfterSnapShot(CFilterPin*&) { return true; }
  virtual void DisconnectAfterSnapShot() {}

  bool mWantsSnapShot = true;
  bool mCapturePreview = false;
  bool mVideoFreeScale = false;
  CSnapShotFilter* mSnapShot = nullptr;
  CTimeChangeFilter* mTimeChange = nullptr;
  CColorSpaceConverterFilter* mLastChance = nullptr;
  CVideoRenderer* mVideoRenderer = nullptr;
  CAudioRenderer* mAudioRenderer = nullptr;
};

// Cropping, scaling, flipping, rotation and aspect-ratio correction through
// the chain's scaler, for the adjusted playback.
class CAdjustedRenderOutputFilters2 : public CRenderOutputFilters2 {
 public:
  explicit CAdjustedRenderOutputFilters2(CDirectShowGraph* graph) : CRenderOutputFilters2(graph) {}

  bool ConnectVideoChain(CVideoTransformChain* chain, int index) override;
  virtual bool ConnectVideoScaler(CVideoTransformChain* chain);
  // Whether a scaler is needed, and the size (and crop) it makes.
  virtual bool NeedScaler(CVideoTransformChain* chain, WORD& width, WORD& height, bool& crop);

  void SetWidth(WORD width) { mWidth = width; }
  void SetHeight(WORD height) { mHeight = height; }
  void SetCropLeft(WORD v) { mCropLeft = v; }
  void SetCropTop(WORD v) { mCropTop = v; }
  void SetCropRight(WORD v) { mCropRight = v; }
  void SetCropBottom(WORD v) { mCropBottom = v; }
  void SetFlip(EImageFlip flip) { mFlip = flip; }
  void SetRotation(EImageRotation rotation) { mRotation = rotation; }
  void SetScaling(TVideoScaling scaling) { mScaling = scaling; }
  void SetInputAspectRatio(double ratio) { mInputAspect = ratio; }
  void SetOutputAspectRatio(double ratio) { mOutputAspect = ratio; }

 private:
  WORD mWidth = 0;
  WORD mHeight = 0;
  WORD mCropLeft = 0;
  WORD mCropTop = 0;
  WORD mCropRight = 0;
  WORD mCropBottom = 0;
  EImageFlip mFlip = kImageFlipNone;
  EImageRotation mRotation = kImageRotationNone;
  double mInputAspect = 4.0 / 3.0;
  double mOutputAspect = 16.0 / 9.0;
  TVideoScaling mScaling = static_cast<TVideoScaling>(0);
};

// The FTP account and picture settings of an image upload filter; each
// setter hands its value to the filter at once when it exists. The password
// is only passed on, never shown or written anywhere.
class CImageFtpUploadInfo {
 public:
  CImageFtpUploadInfo() = default;
  CImageFtpUploadInfo(const CImageFtpUploadInfo&) = delete;
  CImageFtpUploadInfo& operator=(const CImageFtpUploadInfo&) = delete;
  virtual ~CImageFtpUploadInfo() = default;

  void SetWantsFtp(bool wants) { mWantsFtp = wants; }
  void SetFtpServer(const char* server);
  void SetFtpPath(const char* path);
  void SetFtpUserName(const char* name);
  void SetFtpPassword(const char* password);
  void SetFtpPort(int port);
  void SetFtpPassive(bool passive);
  void SetFtpImageType(EImageType type);
  void SetFtpImageQuality(BYTE quality);
  void SetFtpUploading(bool uploading);
  bool GetWantsFtp() const { return mWantsFtp; }
  CImageUploadFilter* GetImageUpload() const { return mImageUpload; }

 protected:
  // The first time, makes the upload filter "Image Upload" with every setting;
  // creates its filter when it has none; whether it exists.
  bool CreateUploadFilter(CDirectShowGraph* graph);

  bool mWantsFtp = false;
  CString mServer, mPath, mUserName, mPassword;
  int mPort = 21;
  bool mPassive = false;
  EImageType mImageType = static_cast<EImageType>(1002);
  BYTE mQuality = 50;
  bool mUploading = false;
  CImageUploadFilter* mImageUpload = nullptr;
};

// A render set that also sends pictures of its video to an FTP server, the
// upload filter between the snapshot and the renderer. Without FTP wanted the
// graph is the render set's.
class CFtpRenderOutputFilters2 : public CRenderOutputFilters2, public CImageFtpUploadInfo {
 public:
  explicit CFtpRenderOutputFilters2(CDirectShowGraph* graph) : CRenderOutputFilters2(graph) {}
  ~CFtpRenderOutputFilters2() override;

  void Disconnect() override;
  void Release() override;
  virtual bool ConnectImageUpload(CFilterPin* pin);
  virtual bool CreateImageUpload();
  virtual void ReleaseImageUpload();

 protected:
  bool ConnectAfterSnapShot(CFilterPin*& pin) override;
  void DisconnectAfterSnapShot() override;
};

// Decodes the audio through a silence detector into an untimed renderer, so
// that the graph runs as fast as it can while the detector notes where the
// silences lie; video goes undecoded into an untimed renderer.
class CSilenceDetectionOutputFilters2 : public CDecodingOutputFilters {
 public:
  explicit CSilenceDetectionOutputFilters2(CDirectShowGraph* graph);
  ~CSilenceDetectionOutputFilters2() override;

  bool ConnectVideoPin(CFilterPin* pin, int index) override;
  bool ConnectAudioChain(CAudioTransformChain* chain) override;
  void Disconnect() override;
  void Release() override;
  virtual bool ConnectVideoRenderer(CFilterPin* pin);
  virtual bool CreateVideoRenderer();
  virtual bool ConnectSilenceDetector(CFilterPin* pin);
  virtual bool CreateSilenceDetector();
  virtual bool ConnectAudioRenderer(CAudioTransformChain* chain);
  virtual bool CreateAudioRenderer();
  virtual void ReleaseSilenceDetector();
  virtual void ReleaseVideoRenderer();
  virtual void ReleaseAudioRenderer();

  // 0 without a detector.
  LONG GetSilenceCount();
  // Seconds; 0 without a detector.
  double GetNextStart(LONG index);

 private:
  CSilenceDetectorFilter* mDetector = nullptr;
  CUntimedRenderer* mVideoRenderer = nullptr;
  CUntimedRenderer* mAudioRenderer = nullptr;
};
