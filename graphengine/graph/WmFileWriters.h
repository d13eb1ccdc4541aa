// The Windows Media writers: the WM ASF Writer with its profile made from two
// codec names and explicit encoding values (200), from a stored profile by
// name (250), resized to the output's picture and frame rate (251), or
// rebuilt with the output's sizes, rates and codecs (252).
//
// The file output set sets the values, creates the writer, and calls
// SetupBeforeConnect once the chains exist and before they are connected to
// "Video" and "Audio"; the profile is built then from the engine system
// object (profile manager, stream builders) and the profile catalogue. A
// refused profile makes SetupBeforeConnect false, and the output set then
// marks the writer refused, so that nothing connects to it and the
// conversion fails instead of writing another profile than the one asked.
// Used by the thread that owns the graph.
#pragma once

#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/FilterPin.h"

class IConfigAsfWriter2;
class IWMProfile;
class IWMStreamConfig;
class CWmProfile2;

class CWmFileWriter2 : public CFileWriter {
 public:
  CWmFileWriter2(CDirectShowGraph* graph, const char* name);
  ~CWmFileWriter2() override;

  bool Create() override;
  void Release() override;
  void PromptCreateError() override;
  // None while the writer refused the profile asked of it: the chains then
  // fail to connect, rather than writing the writer's default profile.
  CFilterPin* GetVideoInputPin() override { return mRefused ? nullptr : &mVideoPin; }
  CFilterPin* GetAudioInputPin() override { return mRefused ? nullptr : &mAudioPin; }
  CFilterPin* GetInputPin() override { return mRefused ? nullptr : COutputFilter::GetInputPin(); }
  // Set by the output set with SetupBeforeConnect's answer (false: refused).
  void SetRefused(bool refused) { mRefused = refused; }

  void SetVideoWanted(bool wanted) { mVideoWanted = wanted; }
  void SetAudioWanted(bool wanted) { mAudioWanted = wanted; }
  bool GetVideoWanted() const { return mVideoWanted; }
  bool GetAudioWanted() const { return mAudioWanted; }
  // The wanted streams; the subclasses add their own values.
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;
  IConfigAsfWriter2* GetAsfConfig() const { return mAsfConfig; }

 protected:
  // Hands the profile to the writer and turns indexing on; true on success.
  bool Configure(IWMProfile* profile);
  // The named profile of the catalogue, bound to the runtime; null when absent.
  static CWmProfile2* FindProfile(USHORT version, const char* name);

  IConfigAsfWriter2* mAsfConfig = nullptr;
  CFilterPin mVideoPin;
  CFilterPin mAudioPin;
  bool mVideoWanted = true;
  bool mAudioWanted = true;
  bool mRefused = false;
};

class CWmCodecFileWriter2 : public CWmFileWriter2 {
 public:
  CWmCodecFileWriter2(CDirectShowGraph* graph, const char* name) : CWmFileWriter2(graph, name) {}

  bool SetupBeforeConnect() override;
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetVideoCodecName(const char* name) { mVideoCodecName = name ? name : ""; }
  void SetAudioCodecName(const char* name) { mAudioCodecName = name ? name : ""; }
  void SetWidth(ULONG width) { mWidth = width; }
  void SetHeight(ULONG height) { mHeight = height; }
  void SetFrameRate(double rate) { mFrameRate = rate; }
  void SetVideoBitrateMode(LONG mode) { mVideoBitrateMode = mode; }
  void SetVideoBitrate(ULONG bitrate) { mVideoBitrate = bitrate; }
  void SetVideoQuality(ULONG quality) { mVideoQuality = quality; }
  void SetSampleRate(ULONG rate) { mSampleRate = rate; }
  void SetChannels(USHORT channels) { mChannels = channels; }
  void SetBits(USHORT bits) { mBits = bits; }
  void SetAudioBitrateMode(LONG mode) { mAudioBitrateMode = mode; }
  void SetAudioBitrate(ULONG bitrate) { mAudioBitrate = bitrate; }
  void SetAudioQuality(ULONG quality) { mAudioQuality = quality; }
  const CString& GetVideoCodecName() const { return mVideoCodecName; }
  const CString& GetAudioCodecName() const { return mAudioCodecName; }
  ULONG GetWidth() const { return mWidth; }
  ULONG GetHeight() const { return mHeight; }
  double GetFrameRate() const { return mFrameRate; }
  LONG GetVideoBitrateMode() const { return mVideoBitrateMode; }
  ULONG GetVideoBitrate() const { return mVideoBitrate; }
  ULONG GetVideoQuality() const { return mVideoQuality; }
  ULONG GetSampleRate() const { return mSampleRate; }
  USHORT GetChannels() const { return mChannels; }
  USHORT GetBits() const { return mBits; }
  LONG GetAudioBitrateMode() const { return mAudioBitrateMode; }
  ULONG GetAudioBitrate() const { return mAudioBitrate; }
  ULONG GetAudioQuality() const { return mAudioQuality; }

  // The video stream's details and bitrate-mode properties (exposed for tests).
  void ApplyVideoDetails(IWMStreamConfig* stream) const;
  void ApplyBitrateMode(IWMStreamConfig* stream) const;

 protected:
  CString mVideoCodecName;
  CString mAudioCodecName;
  ULONG mWidth = 320;
  ULONG mHeight = 240;
  double mFrameRate = 29.97;
  LONG mVideoBitrateMode = 1;
  ULONG mVideoBitrate = 320000;
  ULONG mVideoQuality = 95;
  ULONG mSampleRate = 44100;
  USHORT mChannels = 2;
  USHORT mBits = 16;
  LONG mAudioBitrateMode = 2;  // stored; the profile takes the stream's own
  ULONG mAudioBitrate = 0;
  ULONG mAudioQuality = 95;  // stored; the profile takes the stream's own
};

class CWmProfileFileWriter2 : public CWmFileWriter2 {
 public:
  CWmProfileFileWriter2(CDirectShowGraph* graph, const char* name) : CWmFileWriter2(graph, name) {}

  bool SetupBeforeConnect() override;
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetProfileVersion(USHORT version) { mProfileVersion = version; }
  void SetProfileName(const char* name) { mProfileName = name ? name : ""; }
  USHORT GetProfileVersion() const { return mProfileVersion; }
  const CString& GetProfileName() const { return mProfileName; }

 protected:
  USHORT mProfileVersion = 8;
  CString mProfileName;
};

class CWmProfileResizingFileWriter2 : public CWmProfileFileWriter2 {
 public:
  CWmProfileResizingFileWriter2(CDirectShowGraph* graph, const char* name) : CWmProfileFileWriter2(graph, name) {}

  bool SetupBeforeConnect() override;
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetFrameRate(double rate) { mFrameRate = rate; }
  void SetWidth(ULONG width) { mWidth = width; }
  void SetHeight(ULONG height) { mHeight = height; }
  double GetFrameRate() const { return mFrameRate; }
  ULONG GetWidth() const { return mWidth; }
  ULONG GetHeight() const { return mHeight; }

 protected:
  double mFrameRate = 0;
  ULONG mWidth = 0;
  ULONG mHeight = 0;
};

class CWmProfileResizingWithBitrateFileWriter2 : public CWmProfileFileWriter2 {
 public:
  CWmProfileResizingWithBitrateFileWriter2(CDirectShowGraph* graph, const char* name)
      : CWmProfileFileWriter2(graph, name) {}

  bool SetupBeforeConnect() override;
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetVideoCodecName(const char* name) { mVideoCodecName = name ? name : ""; }
  void SetWidth(ULONG width) { mWidth = width; }
  void SetHeight(ULONG height) { mHeight = height; }
  void SetFrameRate(double rate) { mFrameRate = rate; }
  void SetVideoBitrate(ULONG bitrate) { mVideoBitrate = bitrate; }
  void SetAudioCodecName(const char* name) { mAudioCodecName = name ? name : ""; }
  void SetSampleRate(ULONG rate) { mSampleRate = rate; }
  void SetChannels(USHORT channels) { mChannels = channels; }
  void SetBits(USHORT bits) { mBits = bits; }
  void SetAudioBitrate(ULONG bitrate) { mAudioBitrate = bitrate; }
  const CString& GetVideoCodecName() const { return mVideoCodecName; }
  ULONG GetWidth() const { return mWidth; }
  ULONG GetHeight() const { return mHeight; }
  double GetFrameRate() const { return mFrameRate; }
  ULONG GetVideoBitrate() const { return mVideoBitrate; }
  const CString& GetAudioCodecName() const { return mAudioCodecName; }
  ULONG GetSampleRate() const { return mSampleRate; }
  USHORT GetChannels() const { return mChannels; }
  USHORT GetBits() const { return mBits; }
  ULONG GetAudioBitrate() const { return mAudioBitrate; }

 protected:
  CString mVideoCodecName;
  ULONG mWidth = 0;
  ULONG mHeight = 0;
  double mFrameRate = 0;
  ULONG mVideoBitrate = 0;
  CString mAudioCodecName;
  ULONG mSampleRate = 0;
  USHORT mChannels = 0;
  USHORT mBits = 0;
  ULONG mAudioBitrate = 0;
};
