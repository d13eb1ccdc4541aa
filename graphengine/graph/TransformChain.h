// The run of filters one elementary stream passes between its pin on the
// input set (or bridge) and whatever ends it: decoder, timing filters and
// buffer, for video also subtitle mixer, scaler, snapshot, pulse regulator,
// colour converter and encoder, for audio rechanneler, resampler and encoder.
//
// A chain owns one wrapper per filter kind, made on first use and null while
// absent. Each connect operation places its filter behind the current end of
// the chain, which the chain finds by walking the pin connections from its
// input pin; a stage that fails is released alone, so the part of the chain
// before it stays connected and the owner may try something else. The output
// sets decide the order of the stages; the chain imposes none.
//
// Decoders come from the preference lists, tried per media type of the
// upstream pin in list order, with the crash guard written around every first
// trial of a (decoder, subtype) pair. Used only by the thread that owns the
// graph.
#pragma once

#include <vector>

#include "corekit/media/FrameCapture.h"
#include "corekit/media/ImageType.h"
#include "corekit/persist/Handle.h"
#include "corekit/video/AutoVideoConverter.h"
#include "corekit/video/ColorFormat.h"
#include "corekit/video/VideoScaler.h"
#include "platform/dshow/interfaces.h"

class CAudioCompressorFilter2;
class CAudioResamplerFilter;
class CChannelDownSamplerFilter;
class CColorConverterFilter;
class CDecoderFilter;
class CDecoderInfo;
class CDirectShowFilter;
class CDirectShowGraph;
class CDoubleBufferFilter;
class CFilterPin;
class CPulseRegulatorFilter;
class CSnapShotFilter;
class CSubtitleMixerFilter;
class CTimeCleanerFilter;
class CTimeDropperFilter;
class CTimeShifterFilter;
class CVideoCompressorFilter2;

class CTransformChain {
 public:
  CTransformChain(CDirectShowGraph* graph, CFilterPin* inputPin);
  CTransformChain(const CTransformChain&) = delete;
  CTransformChain& operator=(const CTransformChain&) = delete;
  // Releases as Release does.
  virtual ~CTransformChain();

  virtual bool ConnectDecoder();
  // The preference list the decoders come from; null: no decoder can be placed.
  virtual CDecoderInfo* GetDecoderInfo() = 0;
  virtual bool DynamicConnectDecoderList(CDecoderInfo* info);
  virtual bool DynamicConnectDecoder(CFilterPin* upstream, const AM_MEDIA_TYPE* type, CDecoderInfo* info, int index);
  virtual bool ConnectDecoder2();
  virtual bool DynamicConnectDecoder2List(CDecoderInfo* info);
  virtual bool DynamicConnectDecoder2(CFilterPin* upstream, const AM_MEDIA_TYPE* type, CDecoderInfo* info, int index);
  virtual bool ConnectTimeDropper();
  virtual bool ConnectTimeShift(double shift);
  virtual bool ConnectTimeCleaner();
  virtual bool ConnectBuffer(const AM_MEDIA_TYPE* type);
  virtual void ReleaseDecoder2();
  virtual void ReleaseDecoder();
  virtual void ReleaseTimeDropper();
  virtual void ReleaseTimeShifter();
  virtual void ReleaseTimeCleaner();
  virtual void ReleaseBuffer();
  // Disconnect, then ReleaseSelf.
  virtual void Release();
  // Releases and deletes every wrapper, the stream's own stages first.
  virtual void ReleaseSelf();
  // The current end: the input pin for an empty chain.
  virtual CFilterPin* GetOutputPin();
  // The output pin of the member whose input the pin is connected to; the pin
  // itself when no member follows it (null for null).
  virtual CFilterPin* GetNextPin(CFilterPin* pin);
  // The pin connected to the input of the member whose output the pin is; the
  // pin itself when it is no member's output (null for null).
  virtual CFilterPin* GetPreviousPin(CFilterPin* pin);
  // Disconnects every pin from the current end back to the input pin.
  virtual void Disconnect();
  // What the stream is, from the first media type of the input pin: subtype,
  // compression code (bitmap compression or wave format tag), whether the
  // stream is already raw, and the ids of the decoders that exist.
  virtual bool GetStreamType(GUID& subtype, DWORD& compression, bool& uncompressed, GUID& decoderId, GUID& decoder2Id);

  GUID GetDecoderId() const;
  CFilterPin* GetInputPin() const { return mInputPin; }
  CDirectShowGraph* GetGraph() const { return mGraph; }
  CDecoderFilter* GetDecoder() const { return mDecoder; }
  CDecoderFilter* GetDecoder2() const { return mDecoder2; }

 protected:
  // Places the wrapper's filter behind the current end: creates the filter and
  // connects its input pin to the current end (with the type, retrying
  // without it). False releases the filter; the caller deletes the wrapper.
  bool Place(CDirectShowFilter* filter, const AM_MEDIA_TYPE* type = nullptr);
  // The member filters in the order the pin walks look at them: the
  // stream's own stages first, then decoders, timing filters and buffer.
  virtual std::vector<CDirectShowFilter*> GetMembers();
  // Whether the pin is connected to the member's input; its output then.
  static CFilterPin* Follow(CDirectShowFilter* member, CFilterPin* pin);
  // The member's input peer when the pin is the member's output.
  static CFilterPin* Precede(CDirectShowFilter* member, CFilterPin* pin);

  CDirectShowGraph* mGraph;
  CFilterPin* mInputPin;
  CDecoderFilter* mDecoder = nullptr;
  CDecoderFilter* mDecoder2 = nullptr;
  CTimeDropperFilter* mTimeDropper = nullptr;
  CTimeShifterFilter* mTimeShifter = nullptr;
  CTimeCleanerFilter* mTimeCleaner = nullptr;
  CDoubleBufferFilter* mBuffer = nullptr;

 private:
  bool TryDecoderList(CDecoderFilter*& decoder, CDecoderInfo* info, bool second);
  bool TryDecoder(CDecoderFilter*& decoder, CFilterPin* upstream, const AM_MEDIA_TYPE* type, CDecoderInfo* info,
                  int index);
};

class CVideoTransformChain : public CTransformChain {
 public:
  CVideoTransformChain(CDirectShowGraph* graph, CFilterPin* inputPin);
  ~CVideoTransformChain() override;

  bool ConnectDecoder() override;
  CDecoderInfo* GetDecoderInfo() override;
  void ReleaseSelf() override;

  // Without a subtitle pin: true, nothing placed.
  virtual bool ConnectSubtitleMixer();
  // The cropping scaler (a crop rectangle chooses the Video Scaler).
  virtual bool ConnectScaler(WORD width, WORD height, WORD cropLeft, WORD cropRight, WORD cropTop, WORD cropBottom,
                             EImageFlip flip, EImageRotation rotation, double outputAspect, EColorFormat color,
                             bool greyScale, bool freeScale);
  virtual bool ConnectScaler(WORD width, WORD height, EImageFlip flip, EImageRotation rotation, double inputAspect,
                             double outputAspect, TVideoScaling scaling, EColorFormat color, bool greyScale,
                             bool freeScale);
  virtual bool ConnectSnapshot(EFrameCapture mode, EImageType imageType, double time, bool useSize, WORD width,
                               WORD height, const char* fileName);
  virtual bool ConnectPulseRegulator(double frameRate, bool passThrough);
  // The colour and the flag reach a new wrapper only.
  virtual bool ConnectColorConverter(EColorFormat color, bool freeScale);
  virtual bool ConnectDoubleBuffer(EColorFormat color);
  // The encoder chosen by display and device name; behind a colour converter
  // when it refuses the current end.
  virtual bool ConnectEncoder(const char* displayName, const char* deviceName, WORD width, WORD height,
                              double frameRate, double second, BYTE quality, CHandle& settings);
  virtual void SetupEncoder(WORD width, WORD height, double frameRate, double second);
  virtual void ReleaseSubtitleMixer();
  virtual void ReleaseScaler();
  virtual void ReleaseSnapshot();
  virtual void ReleasePulseRegulator();
  virtual void ReleaseColorConverter();
  virtual void ReleaseEncoder();

  void SetSubtitlePin(CFilterPin* pin) { mSubtitlePin = pin; }
  CFilterPin* GetSubtitlePin() const { return mSubtitlePin; }
  bool IsDecoderPin();
  bool GetVideoSetting(LONG& width, LONG& height, double& frameRate, double& aspect, bool& interlaceKnown,
                       bool& interlaced);
  bool GetVideoSize(LONG& width, LONG& height, double& aspect, bool& interlaceKnown, bool& interlaced);
  bool GetFrameRate(double& frameRate);

  CSubtitleMixerFilter* GetSubtitleMixer() const { return mSubtitleMixer; }
  CColorConverterFilter* GetScaler() const { return mScaler; }
  CSnapShotFilter* GetSnapshot() const { return mSnapshot; }
  CPulseRegulatorFilter* GetPulseRegulator() const { return mPulseRegulator; }
  CColorConverterFilter* GetColorConverter() const { return mColorConverter; }
  CVideoCompressorFilter2* GetEncoder() const { return mEncoder; }

 private:
  std::vector<CDirectShowFilter*> GetMembers() override;
  bool PlaceScaler(EColorFormat color);

  CFilterPin* mSubtitlePin = nullptr;
  CSubtitleMixerFilter* mSubtitleMixer = nullptr;
  CColorConverterFilter* mScaler = nullptr;
  CSnapShotFilter* mSnapshot = nullptr;
  CPulseRegulatorFilter* mPulseRegulator = nullptr;
  CColorConverterFilter* mColorConverter = nullptr;
  CVideoCompressorFilter2* mEncoder = nullptr;
};

class CAudioTransformChain : public CTransformChain {
 public:
  CAudioTransformChain(CDirectShowGraph* graph, CFilterPin* inputPin);
  ~CAudioTransformChain() override;

  bool ConnectDecoder() override;
  CDecoderInfo* GetDecoderInfo() override;
  void ReleaseSelf() override;

  virtual bool ConnectRechanneler();
  // A refused connection at a wanted rate is tried once more at rate 0 (the
  // system's own resampler).
  virtual bool ConnectResampler(DWORD sampleRate);
  // Places nothing.
  virtual bool ConnectRegulator() { return true; }
  virtual bool ConnectDoubleBuffer(DWORD sampleRate, WORD channels, WORD bits);
  // Bits 0: the 16-, 24-, 32- and 8-bit forms in turn, then no type at all.
  virtual bool ConnectEncoder(const char* displayName, const char* deviceName, DWORD sampleRate, WORD channels,
                              WORD bits);
  virtual void ReleaseRechanneler();
  virtual void ReleaseResampler();
  virtual void ReleaseRegulator() {}
  virtual void ReleaseEncoder();

  bool GetAudioSettings(DWORD& sampleRate, WORD& channels, WORD& bits);
  // The first PCM type of the current end at a multiple (1 to 12) of the rate
  // not above 96000 Hz; the caller frees it. Null when none.
  AM_MEDIA_TYPE* FindOutputMediaType(DWORD sampleRate, WORD channels, WORD bits);
  // FindOutputMediaType with the bits, then 16, then 8 bits.
  AM_MEDIA_TYPE* FindPossibleOutputMediaType(DWORD sampleRate, WORD channels, WORD bits);

  CChannelDownSamplerFilter* GetRechanneler() const { return mRechanneler; }
  CAudioResamplerFilter* GetResampler() const { return mResampler; }
  CAudioCompressorFilter2* GetEncoder() const { return mEncoder; }

 private:
  std::vector<CDirectShowFilter*> GetMembers() override;
  CChannelDownSamplerFilter* mRechanneler = nullptr;
  CAudioResamplerFilter* mResampler = nullptr;
  CAudioCompressorFilter2* mEncoder = nullptr;
};
