// The output set that turns decoded streams into an encoded file: behind
// every video and audio chain of the decoding set it places what the output
// description asks for (time shift, scaler, snapshot, pulse regulator,
// buffer and encoder for video; rechanneler, resampler, buffer and encoder
// for audio), joins the chains in a multiplexer (or takes them to the writer
// directly) and writes the set's tags once the graph is connected.
// CFileOutputFilters2 decides the file's path and makes the multiplexers and
// the writer the format needs.
//
// Every setting only stores a value; the conversion run-time fills them in
// before Connect. NeedScaler and ConnectVideoPulseRegulator rewrite the
// output size and frame rate during Connect, so a second Connect starts from
// those values. The set owns its multiplexers and writer. Used only by the
// thread that owns its administrator; nothing is locked.
#pragma once

#include <string>

#include "corekit/media/FrameCapture.h"
#include "corekit/media/ImageType.h"
#include "corekit/persist/Handle.h"
#include "datakit/CatalogTypes.h"
#include "datakit/MediaTags.h"
#include "graphengine/graph/OutputSets.h"

class CAudioTransformChain;
class CMuxFilter;
class COutputFilter;
class CVideoTransformChain;

class CMultiplexOutputFilters2 : public CDecodingOutputFilters {
 public:
  explicit CMultiplexOutputFilters2(CDirectShowGraph* graph);
  ~CMultiplexOutputFilters2() override;

  // PrepareOutput, the chains (through the NIL set's Connect), ConnectOutput;
  // the tags are written after all three succeeded. Any failure disconnects.
  bool Connect(CInputFilters2* source) override;
  void Disconnect() override;
  void Release() override;
  CString GetStatus() override;
  bool ConnectNilRenderer(CFilterPin* pin) override;
  void ConfigureNilRenderer(CUntimedRenderer* renderer) override;

  bool ConnectVideoChain(CVideoTransformChain* chain, int index) override;
  bool ConnectAudioChain(CAudioTransformChain* chain) override;

  virtual bool ConnectVideoTimeShift(CVideoTransformChain* chain);
  virtual bool NeedVideoTimeShift() { return mStartTime != 0; }
  virtual bool ConnectVideoScaler(CVideoTransformChain* chain);
  virtual bool NeedScaler(CVideoTransformChain* chain, WORD& width, WORD& height, bool& cropped);
  virtual EColorFormat GetColor(CVideoTransformChain* chain);
  virtual void CalculateCodecSize(WORD& width, WORD& height);
  virtual WORD GetCodecBlockSize();
  virtual bool ConnectSnapshot(CVideoTransformChain* chain);
  virtual bool NeedSnapshot() { return mThumbnailFrameCapture != 0; }
  virtual bool ConnectVideoPulseRegulator(CVideoTransformChain* chain);
  virtual bool NeedPulseRegulator(CVideoTransformChain* chain, double& rate, bool& restamp);
  virtual bool ConnectVideoBuffer(CVideoTransformChain* chain);
  virtual bool ConnectVideoEncoder(CVideoTransformChain* chain);
  virtual bool ConnectVideoMux(CVideoTransformChain* chain, int index);
  virtual bool ConnectAudioTimeShift(CAudioTransformChain* chain);
  virtual bool ConnectAudioTimeCleaner(CAudioTransformChain* chain);
  virtual bool NeedAudioTimeShift() { return mStartTime != 0; }
  virtual void AutomaticAdjustAudio(CAudioTransformChain* chain);
  virtual bool ConnectAudioRechanneler(CAudioTransformChain* chain);
  virtual bool NeedRechanneler(CAudioTransformChain* chain);
  virtual bool ConnectAudioResampler(CAudioTransformChain* chain);
  virtual bool NeedResampler(CAudioTransformChain* chain);
  virtual bool ConnectAudioRegulator(CAudioTransformChain* chain);
  virtual bool NeedAudioRegulator(CAudioTransformChain* chain);
  virtual bool IsStandardSampleRate(DWORD rate);
  virtual bool ConnectAudioBuffer(CAudioTransformChain* chain);
  virtual bool ConnectAudioEncoder(CAudioTransformChain* chain);
  virtual bool ConnectAudioMux(CAudioTransformChain* chain);
  virtual bool PrepareOutput(CInputFilters2* source) = 0;
  virtual bool ConnectOutput();
  virtual bool CreateOutput() { return false; }
  virtual void ConfigureOutput() {}
  virtual bool ConnectOutputFromMux();
  virtual bool ConnectOutputFromRaw();
  virtual void ConfigureOutputBeforeConnect() {}
  virtual void WriteTags();
  virtual bool GetPosition(double* seconds);

  static BYTE LimitQuality(BYTE quality);
  bool SupportVideo() const;
  bool SupportAudio() const;
  bool UseProfile() const;
  bool UseVideoCodec() const;
  bool UseVideoCodecFilter() const;
  bool UseAudioCodec() const;
  bool UseAudioCodecFilter() const;
  bool GetAudioInput(CAudioTransformChain* chain, DWORD& rate, WORD& channels, WORD& bits);
  bool GetVideoInputSize(CVideoTransformChain* chain, LONG& width, LONG& height, double& aspect, bool& interlaced,
                         bool& topFieldFirst);
  bool GetVideoInputFrameRate(CVideoTransformChain* chain, double& rate, bool& differs);
  // The sum of the bitrates measured at the multiplexer's inputs (or, without
  // multiplexer, at the writer's inputs), in bits per second; 0 when none is
  // known yet.
  ULONG GetBitrate();
  // The start time in 100 ns units, as the time shifters take it.
  double GetStartTimeUnits() const;

  CMuxFilter* GetMux() const { return mMux; }
  CMuxFilter* GetMux2() const { return mMux2; }
  COutputFilter* GetOutput() const { return mOutput; }

  void SetSplitterType(ESplitterType v) { mSplitterType = v; }
  ESplitterType GetSplitterType() const { return mSplitterType; }
  void SetTvType(ETvType v) { mTvType = v; }
  void SetLoop(bool v) { mLoop = v; }
  // Seconds.
  void SetStartTime(double v) { mStartTime = v; }
  void SetAudioMode(int v) { mAudioMode = v; }
  void SetAudioComplexity(int v) { mAudioComplexity = v; }
  void SetAudioInSampleRate(DWORD v) { mAudioInSampleRate = v; }
  void SetAudioInChannel(WORD v) { mAudioInChannel = v; }
  void SetAudioInBitsPerSample(WORD v) { mAudioInBitsPerSample = v; }
  void SetAudioRemux(bool v) { mAudioRemux = v; }
  void SetAudioNeedDoubleBuffer(bool v) { mAudioNeedDoubleBuffer = v; }
  // Both are kept only when the device name does not contain "Dummy".
  void SetAudioCodecName(const char* displayName, const char* deviceName);
  void SetAudioKeepSettings(bool v) { mAudioKeepSettings = v; }
  void SetAudioSampleRate(DWORD v) { mAudioSampleRate = v; }
  void SetAudioBitsPerSample(WORD v) { mAudioBitsPerSample = v; }
  void SetAudioChannelCount(WORD v) { mAudioChannelCount = v; }
  void SetAudioQualityMode(EEncoderControl v) { mAudioQualityMode = v; }
  void SetAudioBitrate(DWORD v) { mAudioBitrate = v; }
  void SetAudioQuality(BYTE v) { mAudioQuality = v; }
  void SetAudioRegulateTimecode(bool v) { mAudioRegulateTimecode = v; }
  void SetVideoMode(int v) { mVideoMode = v; }
  void SetVideoComplexity(int v) { mVideoComplexity = v; }
  void SetVideoInWidth(WORD v) { mVideoInWidth = v; }
  void SetVideoInHeight(WORD v) { mVideoInHeight = v; }
  void SetVideoInFrameRate(double v) { mVideoInFrameRate = v; }
  void SetVideoInInterlaced(bool v) { mVideoInInterlaced = v; }
  void SetVideoInTopFieldFirst(bool v) { mVideoInTopFieldFirst = v; }
  void SetVideoCropLeft(WORD v) { mVideoCropLeft = v; }
  void SetVideoCropTop(WORD v) { mVideoCropTop = v; }
  void SetVideoCropRight(WORD v) { mVideoCropRight = v; }
  void SetVideoCropBottom(WORD v) { mVideoCropBottom = v; }
  void SetVideoFlip(EImageFlip v) { mVideoFlip = v; }
  void SetVideoRotation(EImageRotation v) { mVideoRotation = v; }
  void SetVideoRemux(bool v) { mVideoRemux = v; }
  void SetVideoNeedDoubleBuffer(bool v) { mVideoNeedDoubleBuffer = v; }
  void SetVideoCodecName(const char* displayName, const char* deviceName);
  void SetVideoGreyScale(bool v) { mVideoGreyScale = v; }
  void SetVideoKeepSize(bool v) { mVideoKeepSize = v; }
  void SetVideoWidth(WORD v) { mVideoWidth = v; }
  void SetVideoHeight(WORD v) { mVideoHeight = v; }
  void SetVideoKeepFrameRate(bool v) { mVideoKeepFrameRate = v; }
  void SetVideoFrameRate(double v) { mVideoFrameRate = v; }
  void SetVideoRegulateTimecode(bool v) { mVideoRegulateTimecode = v; }
  void SetVideoInputAspectRatio(double v) { mVideoInputAspectRatio = v; }
  void SetVideoOutputAspectRatio(double v) { mVideoOutputAspectRatio = v; }
  void SetVideoScaling(TVideoScaling v) { mVideoScaling = v; }
  void SetVideoQualityMode(EEncoderControl v) { mVideoQualityMode = v; }
  void SetVideoBitrate(DWORD v) { mVideoBitrate = v; }
  void SetVideoQuality(BYTE v) { mVideoQuality = v; }
  void SetVideoKeyFrame(DWORD v) { mVideoKeyFrame = v; }
  void SetVideoLatency(WORD v) { mVideoLatency = v; }
  void SetVideoSettings(const CHandle& v) { mVideoSettings = v; }
  void SetVideoFreeScale(bool v) { mVideoFreeScale = v; }
  void SetWmVersion(short v) { mWmVersion = v; }
  void SetWmProfile(const char* v) { mWmProfile = v ? v : ""; }
  void SetRealAudience(const char* v) { mRealAudience = v ? v : ""; }
  void SetThumbnailFrameCapture(EFrameCapture v) { mThumbnailFrameCapture = v; }
  void SetThumbnailImageType(EImageType v) { mThumbnailImageType = v; }
  void SetThumbnailCaptureTime(double v) { mThumbnailCaptureTime = v; }
  void SetThumbnailResize(bool v) { mThumbnailResize = v; }
  void SetThumbnailWidth(WORD v) { mThumbnailWidth = v; }
  void SetThumbnailHeight(WORD v) { mThumbnailHeight = v; }
  void SetThumbnailFilePath(const char* v) { mThumbnailFilePath = v ? v : ""; }
  void SetTags(const CMediaTags& tags) { mTags = tags; }
  const CMediaTags& GetTags() const { return mTags; }
  void SetAlwaysConnect(bool v) { mAlwaysConnect = v; }

  WORD GetVideoWidth() const { return mVideoWidth; }
  WORD GetVideoHeight() const { return mVideoHeight; }
  double GetVideoFrameRate() const { return mVideoFrameRate; }
  DWORD GetAudioSampleRate() const { return mAudioSampleRate; }
  WORD GetAudioChannelCount() const { return mAudioChannelCount; }
  WORD GetAudioBitsPerSample() const { return mAudioBitsPerSample; }
  DWORD GetAudioBitrate() const { return mAudioBitrate; }
  EFrameCapture GetThumbnailFrameCapture() const { return mThumbnailFrameCapture; }
  EImageType GetThumbnailImageType() const { return mThumbnailImageType; }
  double GetThumbnailCaptureTime() const { return mThumbnailCaptureTime; }
  WORD GetThumbnailWidth() const { return mThumbnailWidth; }
  WORD GetThumbnailHeight() const { return mThumbnailHeight; }
  const CString& GetThumbnailFilePath() const { return mThumbnailFilePath; }
  TVideoScaling GetVideoScaling() const { return mVideoScaling; }
  const CString& GetAudioCodecName() const { return mAudioCodecName; }
  const CString& GetVideoCodecName() const { return mVideoCodecName; }

 protected:
  CMuxFilter* mMux = nullptr;
  CMuxFilter* mMux2 = nullptr;
  COutputFilter* mOutput = nullptr;
  ESplitterType mSplitterType = kSplitterAvi;
  ETvType mTvType = kTvNone;
  bool mLoop = false;
  double mStartTime = 0;
  int mAudioMode = 0;
  int mAudioComplexity = 1;
  DWORD mAudioInSampleRate = 0;
  WORD mAudioInChannel = 0;
  WORD mAudioInBitsPerSample = 0;
  bool mAudioRemux = false;
  bool mAudioNeedDoubleBuffer = false;
  CString mAudioCodecName;
  CString mAudioCodecDevice;
  bool mAudioKeepSettings = false;
  DWORD mAudioSampleRate = 48000;
  WORD mAudioBitsPerSample = 16;
  WORD mAudioChannelCount = 2;
  EEncoderControl mAudioQualityMode = kEncoderCbr;
  DWORD mAudioBitrate = 0;
  BYTE mAudioQuality = 50;
  bool mAudioRegulateTimecode = true;
  int mVideoMode = 0;
  int mVideoComplexity = 1;
  WORD mVideoInWidth = 0;
  WORD mVideoInHeight = 0;
  double mVideoInFrameRate = 0;
  bool mVideoInInterlaced = false;
  bool mVideoInTopFieldFirst = false;
  WORD mVideoCropLeft = 0;
  WORD mVideoCropTop = 0;
  WORD mVideoCropRight = 0;
  WORD mVideoCropBottom = 0;
  EImageFlip mVideoFlip = static_cast<EImageFlip>(0);
  EImageRotation mVideoRotation = static_cast<EImageRotation>(0);
  bool mVideoRemux = false;
  bool mVideoNeedDoubleBuffer = false;
  CString mVideoCodecName;
  CString mVideoCodecDevice;
  bool mVideoGreyScale = false;
  bool mVideoKeepSize = false;
  WORD mVideoWidth = 640;
  WORD mVideoHeight = 480;
  bool mVideoKeepFrameRate = false;
  double mVideoFrameRate = 29.97;
  bool mVideoRegulateTimecode = true;
  double mVideoInputAspectRatio = 4.0 / 3.0;
  double mVideoOutputAspectRatio = 4.0 / 3.0;
  TVideoScaling mVideoScaling = static_cast<TVideoScaling>(0);
  EEncoderControl mVideoQualityMode = kEncoderQuality;
  DWORD mVideoBitrate = 320000;
  BYTE mVideoQuality = 95;
  DWORD mVideoKeyFrame = 15;
  WORD mVideoLatency = 4;
  CHandle mVideoSettings;
  bool mVideoFreeScale = false;
  short mWmVersion = 8;
  CString mWmProfile;
  CString mRealAudience;
  EFrameCapture mThumbnailFrameCapture = static_cast<EFrameCapture>(0);
  EImageType mThumbnailImageType = static_cast<EImageType>(1002);
  double mThumbnailCaptureTime = 0.5;
  bool mThumbnailResize = false;
  WORD mThumbnailWidth = 320;
  WORD mThumbnailHeight = 240;
  CString mThumbnailFilePath;
  CMediaTags mTags;
  bool mAlwaysConnect = false;

 private:
  // Connects the writer's (or multiplexer's) input from a chain's end with a
  // type, retrying without one; the type is freed.
  static bool ConnectTyped(CFilterPin* input, CFilterPin* output, AM_MEDIA_TYPE* type);
  AM_MEDIA_TYPE* AudioTypeFor(CFilterPin* pin, bool pcmOnly);
};
