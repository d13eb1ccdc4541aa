// Wrappers of the system's own transform filters: each sets its filter's
// class id, makes its two pins and, where the filter has settings, hands them
// over through the filter's private interface right after the filter was
// created and added to the graph. A filter that does not answer its
// interface makes Create false although it stays in the graph (its owner
// treats the step as failed and releases the wrapper).
#pragma once

#include "corekit/media/FilterIds.h"

#include "corekit/media/FrameCapture.h"
#include "corekit/media/ImageType.h"
#include "corekit/video/AutoVideoConverter.h"
#include "corekit/video/VideoScaler.h"
#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/TransformerFilter.h"
#include "platform/dshow/guids.h"

// Class ids of the system's own filters the wrappers place.
namespace ownfilters {
inline constexpr const CLSID& kPulseRegulator = mediafilters::CLSID_PulseRegulator;
inline constexpr CLSID kAudioIndicator = dshow::MakeGuid("D53074A9-E498-482F-9783-9D0C5E345C4D");
inline constexpr const CLSID& kChannelDownSampler = mediafilters::CLSID_ChannelDownSampler;
inline constexpr const CLSID& kAudioResampler = mediafilters::CLSID_AudioResampler;
inline constexpr CLSID kAcmWrapper = CLSID_ACMWrapper;
inline constexpr const CLSID& kDoubleBuffer = mediafilters::CLSID_DoubleBuffer;
inline constexpr const CLSID& kSnapShot = mediafilters::CLSID_SnapShot;
inline constexpr const CLSID& kTimeStamp = mediafilters::CLSID_TimeStamp;
inline constexpr CLSID kSilenceDetector = dshow::MakeGuid("8337054D-B7E7-40FB-8D26-72F7972245DB");
inline constexpr const CLSID& kTimeChange = mediafilters::CLSID_TimeChange;
inline constexpr const CLSID& kTimeCleaner = mediafilters::CLSID_TimeCleaner;
inline constexpr const CLSID& kTimeDropper = mediafilters::CLSID_TimeDropper;
inline constexpr const CLSID& kTimeShifter = mediafilters::CLSID_TimeShifter;
inline constexpr const CLSID& kColorConverter = mediafilters::CLSID_ColorConverter;
inline constexpr const CLSID& kVideoScaler = mediafilters::CLSID_VideoScaler;
inline constexpr IID kISilenceDetector = dshow::MakeGuid("FBB80D6F-4DAD-4E0C-B712-85D01ACB848F");
}  // namespace ownfilters

// The silence detector's interface, by method position: 1 unused here,
// 2 the threshold, 3 the number of silences found, 4 the start of one.
class ISilenceDetector : public IUnknown {
 public:
  virtual HRESULT Method1() = 0;
  virtual HRESULT SetThreshold(double level) = 0;
  virtual HRESULT GetState(LONG* count) = 0;
  virtual HRESULT GetTime(LONG index, double* start, double* offset) = 0;
};

// A transformer of the system's own filters: class id, pins and prompt.
class COwnTransformFilter : public CTransformerFilter {
 public:
  enum Prompt { kNoPrompt, kInstallationPrompt };
  COwnTransformFilter(CDirectShowGraph* graph, const char* name, const CLSID& clsid, const char* in, const char* out,
                      const GUID& outMajor, Prompt prompt);
};

// An own filter configured through one private interface, which it must
// answer: Configure hands the settings over right after creation.
template <class I>
class COwnInterfaceFilter : public COwnTransformFilter {
 public:
  COwnInterfaceFilter(CDirectShowGraph* graph, const char* name, const CLSID& clsid, const IID& iid, const char* in,
                      const char* out, const GUID& outMajor, Prompt prompt)
      : COwnTransformFilter(graph, name, clsid, in, out, outMajor, prompt), mIid(iid) {}
  ~COwnInterfaceFilter() override { COwnInterfaceFilter::Release(); }
  bool Create() override {
    if (!CTransformerFilter::Create() || !QueryHeld(mFilter, mIid, mInterface)) return false;
    Configure();
    return true;
  }
  void Release() override {
    ::ReleaseInterface(mInterface);
    CTransformerFilter::Release();
  }

 protected:
  virtual void Configure() = 0;
  IID mIid;
  I* mInterface = nullptr;
};

class CPulseRegulatorFilter : public COwnInterfaceFilter<IPulseRegulator> {
 public:
  CPulseRegulatorFilter(CDirectShowGraph* graph, const char* name);
  void SetFrameRate(double rate) { mFrameRate = rate; }
  void SetPassThrough(bool passThrough) { mPassThrough = passThrough; }
  void SetRegulate(bool regulate) { mRegulate = regulate; }

 protected:
  void Configure() override;

 private:
  double mFrameRate = 0;
  bool mPassThrough = false;
  bool mRegulate = true;
};

class CAudioIndicatorFilter : public COwnTransformFilter {
 public:
  CAudioIndicatorFilter(CDirectShowGraph* graph, const char* name);
};

class CChannelDownSamplerFilter : public COwnTransformFilter {
 public:
  CChannelDownSamplerFilter(CDirectShowGraph* graph, const char* name);
};

class CAudioResamplerFilter : public COwnTransformFilter {
 public:
  CAudioResamplerFilter(CDirectShowGraph* graph, const char* name);
  bool Create() override;
  void SetSampleRate(DWORD rate) { mSampleRate = rate; }
  // The standard rates, which the system's ACM wrapper is tried for first.
  static bool IsStandardRate(DWORD rate);

 private:
  DWORD mSampleRate = 0;
};

class CDoubleBufferFilter : public COwnTransformFilter {
 public:
  CDoubleBufferFilter(CDirectShowGraph* graph, const char* name);
};

class CTimeCleanerFilter : public COwnTransformFilter {
 public:
  CTimeCleanerFilter(CDirectShowGraph* graph, const char* name);
};

class CTimeStampFilter : public COwnInterfaceFilter<ITimeStamp> {
 public:
  CTimeStampFilter(CDirectShowGraph* graph, const char* name);
  // Reaches a created filter at once.
  void SetEnabled(LONG enabled);

 protected:
  void Configure() override;

 private:
  LONG mEnabled = 0;
};

class CTimeChangeFilter : public COwnInterfaceFilter<ITimeChange> {
 public:
  CTimeChangeFilter(CDirectShowGraph* graph, const char* name);
  void SetMode(LONG mode) { mMode = mode; }
  void SetFactor(double factor) { mFactor = factor; }

 protected:
  void Configure() override;

 private:
  LONG mMode = 0;
  double mFactor = 1.0;
};

class CTimeDropperFilter : public COwnInterfaceFilter<ITimeDropper> {
 public:
  CTimeDropperFilter(CDirectShowGraph* graph, const char* name);
  void SetContinuous(LONG continuous) { mContinuous = continuous; }

 protected:
  void Configure() override;

 private:
  LONG mContinuous = 0;
};

class CTimeShifterFilter : public COwnInterfaceFilter<ITimeShifter> {
 public:
  CTimeShifterFilter(CDirectShowGraph* graph, const char* name);
  // Passed on unchanged, in the unit ITimeShifter::SetShift takes.
  void SetShift(double shift) { mShift = shift; }

 protected:
  void Configure() override;

 private:
  double mShift = 0;
};

class CSilenceDetectorFilter : public COwnInterfaceFilter<ISilenceDetector> {
 public:
  CSilenceDetectorFilter(CDirectShowGraph* graph, const char* name);
  LONG GetState();
  double GetTime(LONG index);

 protected:
  void Configure() override;
};

class CSnapShotFilter : public COwnTransformFilter {
 public:
  CSnapShotFilter(CDirectShowGraph* graph, const char* name);
  ~CSnapShotFilter() override;
  bool Create() override;
  void Release() override;
  void SetCaptureMode(EFrameCapture mode) { mMode = mode; }
  void SetImageType(EImageType type) { mImageType = type; }
  void SetTime(double seconds) { mTime = seconds; }
  void SetUseSize(bool useSize) { mUseSize = useSize; }
  void SetWidth(WORD width) { mWidth = width; }
  void SetHeight(WORD height) { mHeight = height; }
  // Up to 261 characters are kept.
  void SetFileName(const char* name);
  void Snap() { SnapScaled(0, 0); }
  void SnapScaled(WORD width, WORD height);
  // The picture type a saved file gets from the extension the save prompt reports.
  static EImageType ImageTypeForExtension(const std::string& extension);

 private:
  ISnapShotSettings* mSettings = nullptr;
  ISnapShot* mGrab = nullptr;
  ISnapShot* mScaledGrab = nullptr;
  EFrameCapture mMode = kFrameCaptureOnDemand;
  EImageType mImageType = kImageJPG;
  double mTime = 0.5;
  bool mUseSize = false;
  WORD mWidth = 320;
  WORD mHeight = 240;
  CString mFileName;
};

class CColorConverterFilter : public COwnTransformFilter {
 public:
  CColorConverterFilter(CDirectShowGraph* graph, const char* name);
  ~CColorConverterFilter() override;
  bool Create() override;
  void Release() override;

  void SetSameSize(bool same) { mSameSize = same; }
  void SetWidth(WORD width) { mWidth = width; }
  void SetHeight(WORD height) { mHeight = height; }
  void SetCropLeft(WORD v) { mCropLeft = v; }
  void SetCropRight(WORD v) { mCropRight = v; }
  void SetCropTop(WORD v) { mCropTop = v; }
  void SetCropBottom(WORD v) { mCropBottom = v; }
  void SetFlip(EImageFlip flip) { mFlip = flip; }
  void SetRotation(EImageRotation rotation) { mRotation = rotation; }
  void SetInputAspectRatio(double ratio) { mInputAspect = ratio; }
  void SetOutputAspectRatio(double ratio) { mOutputAspect = ratio; }
  void SetScaling(TVideoScaling scaling) { mScaling = scaling; }
  void SetGreyScale(bool grey) { mGreyScale = grey; }
  void SetFreeScale(bool free) { mFreeScale = free; }
  void SetColorFormat(EColorFormat format) { mColorFormat = format; }

 private:
  IUnknown* mInterfaces[7] = {};
  bool mSameSize = true;
  WORD mWidth = 0;
  WORD mHeight = 0;
  WORD mCropLeft = 0;
  WORD mCropRight = 0;
  WORD mCropTop = 0;
  WORD mCropBottom = 0;
  EImageFlip mFlip = static_cast<EImageFlip>(0);
  EImageRotation mRotation = static_cast<EImageRotation>(0);
  double mInputAspect = 0;
  double mOutputAspect = 0;
  TVideoScaling mScaling = static_cast<TVideoScaling>(0);
  bool mRgbOnly = false;
  bool mGreyScale = false;
  bool mFreeScale = false;
  EColorFormat mColorFormat = kColorNone;
};
