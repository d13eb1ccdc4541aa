// Bridges: the sets between an input set and the output sets (see
// CBridgeFilters). Each one checks the input's pins (VerifyInput), places its
// own filters, connects them and offers the resulting pins by output type.
// Made and owned like every input set, on the thread that owns the graph.
#pragma once

#include <vector>

#include "graphengine/graph/InputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "platform/dshow/guids.h"

// Playback of what an input set reads: its NIL pins stay NIL, its render and
// processing pins all go to the render set; nothing goes to processing. It
// places no filters of its own.
class CPreviewBridge : public CBridgeFilters {
 public:
  explicit CPreviewBridge(CDirectShowGraph* graph) : CBridgeFilters(graph) {}

  bool CreateSelf() override { return true; }
  bool Connect() override { return true; }
  using CBridgeFilters::Connect;
  // An input without stream pins.
  bool VerifyInput() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;
};

class C3dMixerFilter;
class CAudioIndicatorFilter;
class CDecoderFilter;
class CImageUploadFilter;
class CSmartTeeFilter;
class CSplitterFilter;

// The base of the bridges that answer some of the pin queries from lists of
// their own (the others go to the input set), place owned filters, connect
// them and release them in fixed orders.
class CListedBridge : public CBridgeFilters {
 public:
  explicit CListedBridge(CDirectShowGraph* graph) : CBridgeFilters(graph) {}

  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;
  int GetStreamPinCount() override;
  CFilterPin* GetStreamPin(int index) override;
  using CBridgeFilters::Connect;

 protected:
  using Pins = std::vector<CFilterPin*>;
  // True when the bridge answers for that kind itself, with `pins`.
  virtual bool VideoPins(EOutputType, Pins&) { return false; }
  virtual bool AudioPins(EOutputType, Pins&) { return false; }
  virtual bool StreamPins(Pins&) { return false; }
  // The input's pins of one kind.
  Pins InputVideo(EOutputType type);
  // Connects an input pin to an output pin without a type (retrying so).
  static bool Link(CFilterPin* input, CFilterPin* output);
};

// Pairs two pictures of the input into one 3-D picture.
class C3dPreviewBridge : public CListedBridge {
 public:
  explicit C3dPreviewBridge(CDirectShowGraph* graph);
  ~C3dPreviewBridge() override;

  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  // Exactly two processing video pins and no stream pin.
  bool VerifyInput() override;
  void SetAnaglyphColor(int color);
  void SetAnaglyphFilter(int filter);

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  C3dMixerFilter* mMixer;
  int mAnaglyphColor = 0;
  int mAnaglyphFilter = 0;
};

// The 3-D picture split into a preview and a capture branch.
class C3dMixBridge : public C3dPreviewBridge {
 public:
  explicit C3dMixBridge(CDirectShowGraph* graph);
  ~C3dMixBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  CSmartTeeFilter* mTee;
};

// As the 3-D mix, with the left picture sent to an FTP server on its way.
class CFtpUpload3dMixBridge : public C3dMixBridge, public CImageFtpUploadInfo {
 public:
  explicit CFtpUpload3dMixBridge(CDirectShowGraph* graph);
  ~CFtpUpload3dMixBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  virtual bool CreateImageUpload();
};

// Two DV streams decoded and paired.
class CDv3dMixBridge : public C3dPreviewBridge {
 public:
  static constexpr CLSID kDvDecoder = CLSID_DVDecoder;
  explicit CDv3dMixBridge(CDirectShowGraph* graph);
  ~CDv3dMixBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  // Exactly two video pins in all.
  bool VerifyInput() override;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  // Both decoders' outputs into the mixer.
  bool ConnectMixer();
  CDecoderFilter* mDecoder;
  CDecoderFilter* mDecoder2;
};

class CDv3dPreviewBridge : public CDv3dMixBridge {
 public:
  explicit CDv3dPreviewBridge(CDirectShowGraph* graph);

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
};

// Two DV capture streams split, decoded and paired.
class CDvCapture3dPreviewBridge : public CDv3dMixBridge {
 public:
  static constexpr CLSID kDvSplitter = CLSID_DVSplitter;
  explicit CDvCapture3dPreviewBridge(CDirectShowGraph* graph);
  ~CDvCapture3dPreviewBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  // Exactly two stream pins.
  bool VerifyInput() override;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  bool AudioPins(EOutputType type, Pins& pins) override;
  bool StreamPins(Pins& pins) override;
  CSplitterFilter* mSplitter;
  CSplitterFilter* mSplitter2;
};

class CDvCapture3dMixBridge : public CDvCapture3dPreviewBridge {
 public:
  explicit CDvCapture3dMixBridge(CDirectShowGraph* graph);
  ~CDvCapture3dMixBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  bool AudioPins(EOutputType type, Pins& pins) override;
  CSmartTeeFilter* mTee;
  CSmartTeeFilter* mTee2;
};

// A level indicator beside the recorded sound.
class CAudioIndicatorBridge : public CListedBridge {
 public:
  explicit CAudioIndicatorBridge(CDirectShowGraph* graph);
  ~CAudioIndicatorBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  // No video and no stream pin, and exactly one processing audio pin.
  bool VerifyInput() override;
  void SetSampleRate(DWORD rate) { mSampleRate = rate; }
  void SetChannelCount(WORD channels) { mChannels = channels; }
  void SetBitsPerSample(WORD bits) { mBits = bits; }
  // Whether a wave format is the one looked for: a rate of 1 to 12 times the
  // bridge's (not above 96000), its channels, and its bits (any bits when the
  // bridge's are neither 8 nor 16).
  bool MatchesWave(DWORD rate, WORD channels, WORD bits) const;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  bool AudioPins(EOutputType type, Pins& pins) override;
  CSmartTeeFilter* mTee;
  CAudioIndicatorFilter* mIndicator;
  DWORD mSampleRate = 48000;
  WORD mChannels = 2;
  WORD mBits = 16;
};

// A DV stream split into its picture and sound.
class CDvBridge : public CListedBridge {
 public:
  explicit CDvBridge(CDirectShowGraph* graph);
  ~CDvBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  // Exactly one stream pin.
  bool VerifyInput() override;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  bool AudioPins(EOutputType type, Pins& pins) override;
  bool StreamPins(Pins& pins) override;
  CSplitterFilter* mSplitter;
};

// The DV stream previewed and captured as it is.
class CDvCaptureBridge : public CDvBridge {
 public:
  explicit CDvCaptureBridge(CDirectShowGraph* graph);
  ~CDvCaptureBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;

 protected:
  bool StreamPins(Pins& pins) override;
  CSmartTeeFilter* mTee;
};

// The DV stream previewed and captured split.
class CDvAviBridge : public CDvCaptureBridge {
 public:
  explicit CDvAviBridge(CDirectShowGraph* graph);
  ~CDvAviBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  bool AudioPins(EOutputType type, Pins& pins) override;
  bool StreamPins(Pins& pins) override;
  CSplitterFilter* mSplitter2;
};

// One captured picture split into preview and capture.
class CVideoCaptureBridge : public CListedBridge {
 public:
  explicit CVideoCaptureBridge(CDirectShowGraph* graph);
  ~CVideoCaptureBridge() override;
  bool CreateSelf() override;
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  // Only one video pin, of kind processing, and no stream pin.
  bool VerifyInput() override;

 protected:
  bool VideoPins(EOutputType type, Pins& pins) override;
  CSmartTeeFilter* mTee;
};
