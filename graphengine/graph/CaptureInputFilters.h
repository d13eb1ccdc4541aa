// The input sets of recordings: from an audio capture device (alone or with
// a level picture beside it), a video capture device with or without its
// sound, one or two of them for 3-D, the screen, and one or two DV
// camcorders. Each places the capture filters and the small filters
// recording needs and offers the captured streams as video, audio or stream
// pins. A failed creation always releases the whole set, so that the owner
// can try again with other settings. Made and owned as every input set, on
// the user-interface thread.
#pragma once

#include "graphengine/graph/InputFilters.h"
#include "platform/dshow/guids.h"

class CAudioCaptureFilter;
class CAudioIndicatorFilter;
class CCamcorderControl;
class CDoubleBufferFilter;
class CMediaType;
class CScreenCaptureFilter;
class CSplitterFilter;
class CTeeFilter;
class CTimeStampFilter;
class CUntimedRenderer;
class CVideoCaptureFilter;

// Whether a wave format is the one looked for: a rate of 1 to 12 times the
// wanted one (multiples above 96000 skipped), the wanted channels, and the
// wanted bits (any bits when the wanted ones are neither 8 nor 16).
bool MatchesWaveType(DWORD rate, WORD channels, WORD bits, DWORD wantedRate, WORD wantedChannels, WORD wantedBits);
// The first such type the pin offers; false when none.
bool FindWaveType(CFilterPin* pin, DWORD rate, WORD channels, WORD bits, CMediaType* type);

class CAudioCaptureInputFilters2 : public CInputFilters2 {
 public:
  explicit CAudioCaptureInputFilters2(CDirectShowGraph* graph);
  ~CAudioCaptureInputFilters2() override;

  bool CreateSelf() override;
  bool Connect() override { return true; }
  void Release() override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;

  void SetAudioSource(const char* device);
  void SetAudioConnector(const char* line);
  void SetVolume(bool automatic, BYTE level);
  void SetSampleRate(DWORD rate) { mSampleRate = rate; }
  void SetChannelCount(WORD channels) { mChannels = channels; }
  void SetBitsPerSample(WORD bits) { mBits = bits; }

 protected:
  // The capture filter's audio pin 0.
  CFilterPin* CaptureAudioPin();

  CAudioCaptureFilter* mAudioCapture;
  DWORD mSampleRate = 22050;
  WORD mChannels = 2;
  WORD mBits = 16;
};

// The sound through an optional double buffer into a tee whose preview
// branch feeds a level indicator.
class CAudioCaptureWithIndicatorInputFilters2 : public CAudioCaptureInputFilters2 {
 public:
  explicit CAudioCaptureWithIndicatorInputFilters2(CDirectShowGraph* graph);
  ~CAudioCaptureWithIndicatorInputFilters2() override;

  bool Prepare() override;
  bool CreateSelf() override;
  // A failed double buffer, tee or indicator connection fails the set.
  bool Connect() override;
  void Disconnect() override;
  void Release() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;

  void SetDoubleBuffer(bool buffer) { mWantsDoubleBuffer = buffer; }
  void SetSampleRate(DWORD rate) { mSampleRate = rate; }
  void SetChannelCount(WORD channels) { mChannels = channels; }
  void SetBitsPerSample(WORD bits) { mBits = bits; }
  CDoubleBufferFilter* GetDoubleBuffer() const { return mDoubleBuffer; }
  CTeeFilter* GetTee() const { return mTee; }

 private:
  CDoubleBufferFilter* mDoubleBuffer = nullptr;
  CTeeFilter* mTee = nullptr;
  CAudioIndicatorFilter* mIndicator = nullptr;
  bool mWantsDoubleBuffer = true;
};

class CVideoCaptureInputFilters2 : public CAudioCaptureInputFilters2 {
 public:
  explicit CVideoCaptureInputFilters2(CDirectShowGraph* graph);
  ~CVideoCaptureInputFilters2() override;

  bool CreateSelf() override;
  bool Connect() override;
  void Release() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;

  void SetVideoDevice(const char* device);
  virtual void SetWidth(WORD width);
  virtual void SetHeight(WORD height);
  virtual void SetFrameRate(double rate);
  void SetWantsAudio(bool wants) { mWantsAudio = wants; }
  void SetWantsTimeStamp(bool wants);
  bool HasSettings();
  void ShowSettings();

 protected:
  CVideoCaptureFilter* mVideoCapture;
  CTimeStampFilter* mTimeStamp;
  bool mWantsAudio = true;
  bool mWantsTimeStamp = false;
};

class CVideoCapture3dInputFilters2 : public CVideoCaptureInputFilters2 {
 public:
  explicit CVideoCapture3dInputFilters2(CDirectShowGraph* graph);
  ~CVideoCapture3dInputFilters2() override;

  bool CreateSelf() override;
  void Release() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;

  void SetVideoDevice2(const char* device);
  void SetWidth(WORD width) override;
  void SetHeight(WORD height) override;
  void SetFrameRate(double rate) override;
  bool HasSettings2();
  void ShowSettings2();

 private:
  CVideoCaptureFilter* mVideoCapture2;
};

class CScreenCaptureInputFilters2 : public CAudioCaptureInputFilters2 {
 public:
  explicit CScreenCaptureInputFilters2(CDirectShowGraph* graph);
  ~CScreenCaptureInputFilters2() override;

  bool CreateSelf() override;
  bool Connect() override;
  void Release() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;

  void SetCapture(int mode);
  void SetX(int x);
  void SetY(int y);
  void SetWidth(int width);
  void SetHeight(int height);
  void SetWindow(HWND window);
  void SetCaptureCursor(bool capture);
  void SetBlockSize(int size);
  void SetFrameRate(double rate);
  void SetWantsAudio(bool wants) { mWantsAudio = wants; }

 private:
  CScreenCaptureFilter* mScreenCapture;
  bool mWantsAudio = false;
};

class CDvCaptureInputFilters2 : public CInputFilters2 {
 public:
  explicit CDvCaptureInputFilters2(CDirectShowGraph* graph);
  ~CDvCaptureInputFilters2() override;

  bool CreateSelf() override;
  bool Connect() override { return true; }
  void Release() override;
  int GetVideoPinCount(EOutputType) override { return 0; }
  CFilterPin* GetVideoPin(EOutputType, int) override { return nullptr; }
  int GetAudioPinCount(EOutputType) override { return 0; }
  CFilterPin* GetAudioPin(EOutputType, int) override { return nullptr; }
  int GetStreamPinCount() override;
  CFilterPin* GetStreamPin(int index) override;

  void SetVideoDevice(const char* device);
  bool HasCamcorderControl();
  virtual void CamcorderRecord();
  virtual void CamcorderPlay();
  virtual void CamcorderPause();
  virtual void CamcorderStop();
  virtual void CamcorderStepBackward();
  virtual void CamcorderStepForward();
  virtual void CamcorderRewind();
  virtual void CamcorderFastForward();

 protected:
  CVideoCaptureFilter* mCamcorder;
  CCamcorderControl* mControl;
};

class CDv3dCaptureInputFilters2 : public CDvCaptureInputFilters2 {
 public:
  explicit CDv3dCaptureInputFilters2(CDirectShowGraph* graph);
  ~CDv3dCaptureInputFilters2() override;

  bool CreateSelf() override;
  void Release() override;
  int GetStreamPinCount() override { return 2; }
  CFilterPin* GetStreamPin(int index) override;

  void SetVideoDevice2(const char* device);
  bool HasCamcorderControl2();
  // Each command goes to the first camcorder, then to the second.
  void CamcorderRecord() override;
  void CamcorderPlay() override;
  void CamcorderPause() override;
  void CamcorderStop() override;
  void CamcorderStepBackward() override;
  void CamcorderStepForward() override;
  void CamcorderRewind() override;
  void CamcorderFastForward() override;

 private:
  CVideoCaptureFilter* mCamcorder2;
  CCamcorderControl* mControl2;
};

// The sound of a DV camcorder; its picture is drained.
class CDvAudioCaptureInputFilters2 : public CDvCaptureInputFilters2 {
 public:
  static constexpr CLSID kDvSplitter = CLSID_DVSplitter;
  explicit CDvAudioCaptureInputFilters2(CDirectShowGraph* graph);
  ~CDvAudioCaptureInputFilters2() override;

  bool CreateSelf() override;
  bool Connect() override;
  void Release() override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;
  int GetStreamPinCount() override { return 0; }
  CFilterPin* GetStreamPin(int) override { return nullptr; }

 private:
  CSplitterFilter* mSplitter;
  CUntimedRenderer* mVideoBlock;
};
