// Capture devices as sources, bound from the system's device categories by
// name, and the filter controls: small objects that hold one wrapper and one
// configuration interface of its filter, queried on first use, for the moment
// an input set or chain configures a filter.
//
// No create-error prompt is shown for capture devices. Used only by the
// thread that owns the graph.
#pragma once

#include "graphengine/graph/DynamicPinsFilter.h"

class IAMStreamConfig;
class IAMVideoControl;

class CCaptureSourceFilter : public CSourceFilter {
 public:
  CCaptureSourceFilter(CDirectShowGraph* graph, const char* name, const GUID& category);

  bool Create() override { return CreateCapture(); }
  void SetDisplayName(const char* name) { mDisplayName = name; }
  const CString& GetDisplayName() const { return mDisplayName; }
  void SetDeviceName(const char* name) { mDeviceName = name; }
  virtual void SetDevice(const char* text) { mDisplayName = text; }
  virtual bool CreateCapture();
  virtual bool CreateFromCategory(const GUID& category);

 protected:
  CString mDisplayName;
  CString mDeviceName;
  GUID mCategory;
};

class CAudioCaptureFilter : public CCaptureSourceFilter {
 public:
  CAudioCaptureFilter(CDirectShowGraph* graph, const char* name);

  bool Create() override;
  void SetDevice(const char* text) override;
  void SetInputLine(const char* name);
  // Nothing when both are unchanged; otherwise stored and applied at once.
  void SetLevel(bool automatic, BYTE percent);

 private:
  IPin* FindLinePin();  // with a reference, or null
  void EnableLine(bool enable);
  void ApplyLevel();
  void ApplySoundCardBuffer();

  CString mInputLine;
  bool mAutoLevel = true;
  BYTE mLevel = 50;
};

class CVideoCaptureFilter : public CCaptureSourceFilter {
 public:
  CVideoCaptureFilter(CDirectShowGraph* graph, const char* name);
  ~CVideoCaptureFilter() override;

  bool Create() override;
  void Release() override;
  void SetDevice(const char* text) override;
  void SetWidth(WORD width) { mWidth = width; }
  void SetHeight(WORD height) { mHeight = height; }
  void SetFrameRate(double rate) { mFrameRate = rate; }
  IAMVideoControl* GetVideoControl() const { return mVideoControl; }
  // Whether a capability type is taken for the wanted size (its frame time
  // set to the wanted rate first).
  bool MatchesFormat(AM_MEDIA_TYPE* type) const;

 private:
  void ChooseFormat();

  IAMStreamConfig* mStreamConfig = nullptr;
  IAMVideoControl* mVideoControl = nullptr;
  WORD mWidth = 320;
  WORD mHeight = 240;
  double mFrameRate = 0;
};

// The sound-card buffer setting: "Hardware Buffer" of "Sound Card" in the
// common data folder's "settings.ini".
class CAudioCapture2 {
 public:
  static bool GetSettingUseSoundCardBuffer();
  static void SetSettingUseSoundCardBuffer(bool use);
};

class CFilterControl {
 public:
  explicit CFilterControl(CDirectShowFilter* filter) : mFilterWrapper(filter) {}
  CFilterControl(const CFilterControl&) = delete;
  CFilterControl& operator=(const CFilterControl&) = delete;
  virtual ~CFilterControl() { ReleaseInterface(); }
  void ReleaseInterface();

 protected:
  // The control interface of the wrapper's filter, queried once.
  IUnknown* Control(REFIID iid);

  CDirectShowFilter* mFilterWrapper;
  IUnknown* mControl = nullptr;
};

class IAMExtTransport;

// The DV camcorder or VCR transport of a capture device.
class CCamcorderControl : public CFilterControl {
 public:
  using CFilterControl::CFilterControl;
  ~CCamcorderControl() override;
  bool IsAvailable();
  bool Record();
  bool Play();
  bool Stop();
  bool Pause();
  bool FastForward();
  bool Rewind();
  bool StepForward();
  bool StepBackward();
  bool IsVcr();
  // 1 play, 2 stop, 4 freeze, 8 fast forward, 16 rewind, 9 and 17 the
  // fastest play modes, 0 anything else.
  int GetState();

 private:
  bool SetMode(LONG mode);
  IAMExtTransport* mTransport = nullptr;
};

class CDvEncoderControl : public CFilterControl {
 public:
  using CFilterControl::CFilterControl;
  void SetTvType(LONG type) { mTvType = type; }
  bool QueryEncoder();
  bool Configure();

 private:
  LONG mTvType = 1;
};

// Sets the DV decoder's display to full size as it is made.
class CDvDecoderControl : public CFilterControl {
 public:
  explicit CDvDecoderControl(CDirectShowFilter* filter);
};

class CMpegAudioDecoderControl : public CFilterControl {
 public:
  using CFilterControl::CFilterControl;
  // Dual-mono mode from the engine's local MPEG audio setting; nothing without
  // the local settings or the decoder's interface.
  bool Configure();
  // Dual-mono mode from the MPEG audio setting's channel flags.
  bool Configure(bool left, bool right);
  // Both or neither: both channels (merged to stereo); one: that channel.
  static ULONG GetDualMode(bool left, bool right);
};

class CDmoDecoderControl : public CFilterControl {
 public:
  using CFilterControl::CFilterControl;
  // Asks the hosted object for high-resolution output ("_HIRESOUTPUT").
  bool Configure();
};

class CQtDecoderControl : public CFilterControl {
 public:
  using CFilterControl::CFilterControl;
  void SetQuickTimeBlock(bool block) { mBlock = block; }
  bool Configure();

 private:
  bool mBlock = true;
};

class CAnimatedGifMuxControl : public CFilterControl {
 public:
  using CFilterControl::CFilterControl;
  bool SetLoop(bool loop);
};
