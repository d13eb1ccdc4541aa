// The output set that turns decoded streams into an encoded file: behind
// every video and audio chain of the decoding set it places what the output
// description asks for (time shift, scaler, snapshot, pulse regulator,
// buffer and encoder for video; rechanneler, resampler, buffer and encoder
// for audio), joins the chains in a multiplexer (or takes them to the writer
// directly) and writes the set's tags once the graph is connected.
// CFileOutputFilters2 decides the file's path and makes the multiplexers and
// the writer the format needs.
//
// The settings are one value (COutputSettings); the conversion run-time
// hands it over whole before Connect, and each setting's setter only stores
// into it. NeedScaler and ConnectVideoPulseRegulator rewrite the output size
// and frame rate during Connect, so a second Connect starts from those
// values. The set owns its multiplexers and writer. Used only by the
// thread that owns its administrator; nothing is locked.
#pragma once

#include <string>

#include "corekit/media/FrameCapture.h"
#include "corekit/media/ImageType.h"
#include "corekit/persist/Handle.h"
#include "datakit/CatalogTypes.h"
#include "datakit/MediaTags.h"
#include "graphengine/graph/OutputSets.h"
#include "graphengine/graph/OutputSettings.h"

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
  virtual bool NeedVideoTimeShift() { return mSettings.startTime != 0; }
  virtual bool ConnectVideoScaler(CVideoTransformChain* chain);
  virtual bool NeedScaler(CVideoTransformChain* chain, WORD& width, WORD& height, bool& cropped);
  virtual EColorFormat GetColor(CVideoTransformChain* chain);
  virtual void CalculateCodecSize(WORD& width, WORD& height);
  virtual WORD GetCodecBlockSize();
  virtual bool ConnectSnapshot(CVideoTransformChain* chain);
  virtual bool NeedSnapshot() { return mSettings.thumbnail.frameCapture != 0; }
  virtual bool ConnectVideoPulseRegulator(CVideoTransformChain* chain);
  virtual bool NeedPulseRegulator(CVideoTransformChain* chain, double& rate, bool& restamp);
  virtual bool ConnectVideoBuffer(CVideoTransformChain* chain);
  virtual bool ConnectVideoEncoder(CVideoTransformChain* chain);
  virtual bool ConnectVideoMux(CVideoTransformChain* chain, int index);
  virtual bool ConnectAudioTimeShift(CAudioTransformChain* chain);
  virtual bool ConnectAudioTimeCleaner(CAudioTransformChain* chain);
  virtual bool NeedAudioTimeShift() { return mSettings.startTime != 0; }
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

  static BYTE LimitQuality(BYTE quality) { return COutputSettings::LimitQuality(quality); }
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

  // The whole description at once; the setters below each store one value of it.
  void SetSettings(const COutputSettings& settings) { mSettings = settings; }
  const COutputSettings& GetSettings() const { return mSettings; }
  // The streams the writer gets: wanted, and also carried by the format.
  COutputStreams GetStreams() const;

  void SetSplitterType(ESplitterType v) { mSettings.splitterType = v; }
  ESplitterType GetSplitterType() const { return mSettings.splitterType; }
  void SetTvType(ETvType v) { mSettings.tvType = v; }
  void SetLoop(bool v) { mSettings.loop = v; }
  // Seconds.
  void SetStartTime(double v) { mSettings.startTime = v; }
  void SetAudioMode(int v) { mSettings.audio.mode = v; }
  void SetAudioComplexity(int v) { mSettings.audio.complexity = v; }
  void SetAudioInSampleRate(DWORD v) { mSettings.audio.inSampleRate = v; }
  void SetAudioInChannel(WORD v) { mSettings.audio.inChannel = v; }
  void SetAudioInBitsPerSample(WORD v) { mSettings.audio.inBitsPerSample = v; }
  void SetAudioRemux(bool v) { mSettings.audio.remux = v; }
  void SetAudioNeedDoubleBuffer(bool v) { mSettings.audio.needDoubleBuffer = v; }
  // Both are kept only when the device name does not contain "Dummy".
  void SetAudioCodecName(const char* displayName, const char* deviceName) {
    mSettings.SetAudioCodec(displayName, deviceName);
  }
  void SetAudioKeepSettings(bool v) { mSettings.audio.keepSettings = v; }
  void SetAudioSampleRate(DWORD v) { mSettings.audio.sampleRate = v; }
  void SetAudioBitsPerSample(WORD v) { mSettings.audio.bitsPerSample = v; }
  void SetAudioChannelCount(WORD v) { mSettings.audio.channelCount = v; }
  void SetAudioQualityMode(EEncoderControl v) { mSettings.audio.qualityMode = v; }
  void SetAudioBitrate(DWORD v) { mSettings.audio.bitrate = v; }
  void SetAudioQuality(BYTE v) { mSettings.audio.quality = v; }
  void SetAudioRegulateTimecode(bool v) { mSettings.audio.regulateTimecode = v; }
  void SetVideoMode(int v) { mSettings.video.mode = v; }
  void SetVideoComplexity(int v) { mSettings.video.complexity = v; }
  void SetVideoInWidth(WORD v) { mSettings.video.inWidth = v; }
  void SetVideoInHeight(WORD v) { mSettings.video.inHeight = v; }
  void SetVideoInFrameRate(double v) { mSettings.video.inFrameRate = v; }
  void SetVideoInInterlaced(bool v) { mSettings.video.inInterlaced = v; }
  void SetVideoInTopFieldFirst(bool v) { mSettings.video.inTopFieldFirst = v; }
  void SetVideoCropLeft(WORD v) { mSettings.video.cropLeft = v; }
  void SetVideoCropTop(WORD v) { mSettings.video.cropTop = v; }
  void SetVideoCropRight(WORD v) { mSettings.video.cropRight = v; }
  void SetVideoCropBottom(WORD v) { mSettings.video.cropBottom = v; }
  void SetVideoFlip(EImageFlip v) { mSettings.video.flip = v; }
  void SetVideoRotation(EImageRotation v) { mSettings.video.rotation = v; }
  void SetVideoRemux(bool v) { mSettings.video.remux = v; }
  void SetVideoNeedDoubleBuffer(bool v) { mSettings.video.needDoubleBuffer = v; }
  void SetVideoCodecName(const char* displayName, const char* deviceName) {
    mSettings.SetVideoCodec(displayName, deviceName);
  }
  void SetVideoGreyScale(bool v) { mSettings.video.greyScale = v; }
  void SetVideoKeepSize(bool v) { mSettings.video.keepSize = v; }
  void SetVideoWidth(WORD v) { mSettings.video.width = v; }
  void SetVideoHeight(WORD v) { mSettings.video.height = v; }
  void SetVideoKeepFrameRate(bool v) { mSettings.video.keepFrameRate = v; }
  void SetVideoFrameRate(double v) { mSettings.video.frameRate = v; }
  void SetVideoRegulateTimecode(bool v) { mSettings.video.regulateTimecode = v; }
  void SetVideoInputAspectRatio(double v) { mSettings.video.inputAspectRatio = v; }
  void SetVideoOutputAspectRatio(double v) { mSettings.video.outputAspectRatio = v; }
  void SetVideoScaling(TVideoScaling v) { mSettings.video.scaling = v; }
  void SetVideoQualityMode(EEncoderControl v) { mSettings.video.qualityMode = v; }
  void SetVideoBitrate(DWORD v) { mSettings.video.bitrate = v; }
  void SetVideoQuality(BYTE v) { mSettings.video.quality = v; }
  void SetVideoKeyFrame(DWORD v) { mSettings.video.keyFrame = v; }
  void SetVideoLatency(WORD v) { mSettings.video.latency = v; }
  void SetVideoSettings(const CHandle& v) { mSettings.video.settings = v; }
  void SetVideoFreeScale(bool v) { mSettings.video.freeScale = v; }
  void SetWmVersion(short v) { mSettings.wmVersion = v; }
  void SetWmProfile(const char* v) { mSettings.wmProfile = v ? v : ""; }
  void SetRealAudience(const char* v) { mSettings.realAudience = v ? v : ""; }
  void SetThumbnailFrameCapture(EFrameCapture v) { mSettings.thumbnail.frameCapture = v; }
  void SetThumbnailImageType(EImageType v) { mSettings.thumbnail.imageType = v; }
  void SetThumbnailCaptureTime(double v) { mSettings.thumbnail.captureTime = v; }
  void SetThumbnailResize(bool v) { mSettings.thumbnail.resize = v; }
  void SetThumbnailWidth(WORD v) { mSettings.thumbnail.width = v; }
  void SetThumbnailHeight(WORD v) { mSettings.thumbnail.height = v; }
  void SetThumbnailFilePath(const char* v) { mSettings.thumbnail.filePath = v ? v : ""; }
  void SetTags(const CMediaTags& tags) { mTags = tags; }
  const CMediaTags& GetTags() const { return mTags; }
  void SetAlwaysConnect(bool v) { mAlwaysConnect = v; }

  WORD GetVideoWidth() const { return mSettings.video.width; }
  WORD GetVideoHeight() const { return mSettings.video.height; }
  double GetVideoFrameRate() const { return mSettings.video.frameRate; }
  DWORD GetAudioSampleRate() const { return mSettings.audio.sampleRate; }
  WORD GetAudioChannelCount() const { return mSettings.audio.channelCount; }
  WORD GetAudioBitsPerSample() const { return mSettings.audio.bitsPerSample; }
  DWORD GetAudioBitrate() const { return mSettings.audio.bitrate; }
  EFrameCapture GetThumbnailFrameCapture() const { return mSettings.thumbnail.frameCapture; }
  EImageType GetThumbnailImageType() const { return mSettings.thumbnail.imageType; }
  double GetThumbnailCaptureTime() const { return mSettings.thumbnail.captureTime; }
  WORD GetThumbnailWidth() const { return mSettings.thumbnail.width; }
  WORD GetThumbnailHeight() const { return mSettings.thumbnail.height; }
  const CString& GetThumbnailFilePath() const { return mSettings.thumbnail.filePath; }
  TVideoScaling GetVideoScaling() const { return mSettings.video.scaling; }
  const CString& GetAudioCodecName() const { return mSettings.audio.codecName; }
  const CString& GetVideoCodecName() const { return mSettings.video.codecName; }

 protected:
  CMuxFilter* mMux = nullptr;
  CMuxFilter* mMux2 = nullptr;
  COutputFilter* mOutput = nullptr;
  COutputSettings mSettings;
  CMediaTags mTags;
  bool mAlwaysConnect = false;

 private:
  // Connects the writer's (or multiplexer's) input from a chain's end with a
  // type, retrying without one; the type is freed.
  static bool ConnectTyped(CFilterPin* input, CFilterPin* output, AM_MEDIA_TYPE* type);
  AM_MEDIA_TYPE* AudioTypeFor(CFilterPin* pin, bool pcmOnly);
};
