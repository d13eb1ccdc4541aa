// Picture slide shows: a picture file with its image description, a slide (a
// picture with how it is fitted into the frame and how long it is shown), and
// the show (its slides, how their times are chosen, and an optional audio
// file that plays under them).
#pragma once

#include "datakit/PersistPath.h"
#include "mediamodel/AspectRatioInfo2.h"
#include "mediamodel/ImageInfo2.h"
#include "mediamodel/MediaFile2.h"

class CImageFile2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("ifi2");

  CImageFile2();
  CImageFile2(const CImageFile2& other);
  CImageFile2& operator=(const CImageFile2& other);
  ~CImageFile2() override;

  DECLARE_PERSISTENT_CLASS();
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CPersistFile2& GetImageFile() { return mImageFile; }
  CImageInfo2& GetImageInfo() { return mImageInfo; }

 protected:
  static constexpr const char* kImageFileTag = "path";
  static constexpr const char* kImageInfoTag = "info";

  CPersistFile2 mImageFile;
  CImageInfo2 mImageInfo;
};

class CSlideInfo2 : public CImageFile2 {
 public:
  static constexpr LONG kType = FourCC("slif");
  static constexpr LONG kDurationChanged = FourCC("slig");
  static constexpr double kDefaultDuration = 3.0;

  CSlideInfo2();
  CSlideInfo2(const CSlideInfo2& other);
  CSlideInfo2& operator=(const CSlideInfo2& other);
  ~CSlideInfo2() override;

  DECLARE_PERSISTENT_CLASS();
  // The picture's path and the aspect ratio; the duration stays.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual double ValidateDuration(double seconds);
  virtual void SideEffectDurationChanged();

  bool SetDuration(double seconds);
  double GetDuration() const { return mDuration; }
  CAspectRatioInfo2& GetAspectRatio() { return mAspectRatio; }

 protected:
  static constexpr const char* kAspectRatioTag = "aspect ratio";
  static constexpr const char* kDurationTag = "duration";

  CAspectRatioInfo2 mAspectRatio;
  double mDuration;
};

enum ESlideDuration : int32_t {
  kSlideDurationAuto = 0,
  kSlideDurationSame = 1,
  kSlideDurationSpecifyEach = 2,
};

class CSlideShow2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("slsh");
  static constexpr LONG kDurationTypeChanged = FourCC("slsh");
  static constexpr LONG kSlideDurationChanged = FourCC("slsi");
  // Slide durations must be longer than one frame at 30 frames a second.
  static constexpr double kMinimumSlideDuration = 0.03333333333333333;

  CSlideShow2();
  CSlideShow2(const CSlideShow2& other);
  CSlideShow2& operator=(const CSlideShow2& other);
  ~CSlideShow2() override;

  DECLARE_PERSISTENT_CLASS();
  bool GetEnumText(const char* key, CEnumMap& map) override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // "Same" while the audio file has no path.
  virtual ESlideDuration ValidateDurationType(ESlideDuration type);
  virtual void SideEffectDurationTypeChanged();
  // Refuses (keeps the stored value) one thirtieth of a second or less.
  virtual double ValidateSlideDuration(double seconds);
  // Gives every slide the new duration.
  virtual void SideEffectSlideDurationChanged();

  bool SetDurationType(ESlideDuration type);
  ESlideDuration GetDurationType() const { return mDurationType; }
  bool SetSlideDuration(double seconds);
  double GetSlideDuration() const { return mSlideDuration; }

  // The show owns what is added. AddSlideAt gives the slide the show's slide
  // duration first and appends at a negative index or one past the end;
  // AddSlide appends and keeps the slide's duration. A null slide is ignored.
  void AddSlideAt(CSlideInfo2* slide, int index);
  void AddSlide(CSlideInfo2* slide);
  // Takes the slide out without deleting it.
  void RemoveSlide(CSlideInfo2* slide);
  int GetSlideCount() const { return mSlides.GetItemCount(); }
  CSlideInfo2* GetSlide(int index) const { return static_cast<CSlideInfo2*>(mSlides.GetAt(index)); }
  int GetSlideIndex(CSlideInfo2* slide) const { return mSlides.GetIndex(slide); }
  CPersistList& GetSlides() { return mSlides; }
  CMediaFile2& GetAudioFile() { return mAudioFile; }

 protected:
  static constexpr const char* kDurationTypeTag = "duration option";
  static constexpr const char* kSlideDurationTag = "duration";
  static constexpr const char* kSlidesTag = "slides";
  static constexpr const char* kAudioFileTag = "audio file";

  ESlideDuration mDurationType;
  double mSlideDuration;
  CPersistList mSlides;
  CMediaFile2 mAudioFile;
};
