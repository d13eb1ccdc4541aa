/*
 * Keeps a slide show as a list of slides, an audio file and two timing settings, and saves and
 * loads them as one tree of tagged values. The show's slide duration is pushed into the slides:
 * AddSlideAt sets it on a new slide, and a change of it is written to the whole list. The duration
 * type depends on the audio file, so give the show its audio path before asking for a type other
 * than "Same".
 */
#include "mediamodel/SlideShow2.h"

#include "corekit/persist/EnumMap.h"

// CImageFile2

IMPLEMENT_DATA_CLASS(CImageFile2, kType)

CImageFile2::CImageFile2() = default;
CImageFile2::CImageFile2(const CImageFile2& other)
    : CPersistObject(other), mImageFile(other.mImageFile), mImageInfo(other.mImageInfo) {}
CImageFile2& CImageFile2::operator=(const CImageFile2& other) {
  CPersistObject::operator=(other);
  mImageFile = other.mImageFile;
  mImageInfo = other.mImageInfo;
  return *this;
}
CImageFile2::~CImageFile2() = default;

void CImageFile2::Clear() {
  CPersistObject::Clear();
  mImageFile.Clear();
  mImageInfo.Clear();
}

void CImageFile2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mImageFile.Save(kImageFileTag, storage);
  mImageInfo.Save(kImageInfoTag, storage);
}

void CImageFile2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mImageFile.Load(kImageFileTag, storage);
  mImageInfo.Load(kImageInfoTag, storage);
}

// CSlideInfo2

IMPLEMENT_DATA_CLASS(CSlideInfo2, kType, CImageFile2::kType)

CSlideInfo2::CSlideInfo2() : mDuration(kDefaultDuration) {}
CSlideInfo2::CSlideInfo2(const CSlideInfo2& other)
    : CImageFile2(other), mAspectRatio(other.mAspectRatio), mDuration(other.mDuration) {}
CSlideInfo2& CSlideInfo2::operator=(const CSlideInfo2& other) {
  CImageFile2::operator=(other);
  mAspectRatio = other.mAspectRatio;
  mDuration = other.mDuration;
  return *this;
}
CSlideInfo2::~CSlideInfo2() = default;

// Does not call CImageFile2::Clear, so the image info keeps its value along with the duration.
void CSlideInfo2::Clear() {
  mImageFile.Clear();
  mAspectRatio.Clear();
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CSlideInfo2, Duration, double, double, mDuration, kDurationChanged)

void CSlideInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CImageFile2::SaveSelf(key, storage);
  mAspectRatio.Save(kAspectRatioTag, storage);
  storage.Save(kDurationTag, mDuration);
}

void CSlideInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CImageFile2::LoadSelf(key, storage);
  mAspectRatio.Load(kAspectRatioTag, storage);
  storage.Load(kDurationTag, mDuration);
}

// CSlideShow2

IMPLEMENT_DATA_CLASS(CSlideShow2, kType)

CSlideShow2::CSlideShow2()
    : mDurationType(kSlideDurationSame), mSlideDuration(CSlideInfo2::kDefaultDuration), mSlides(true) {}
CSlideShow2::CSlideShow2(const CSlideShow2& other)
    : CPersistObject(other),
      mDurationType(other.mDurationType),
      mSlideDuration(other.mSlideDuration),
      mSlides(other.mSlides),
      mAudioFile(other.mAudioFile) {}
CSlideShow2& CSlideShow2::operator=(const CSlideShow2& other) {
  CPersistObject::operator=(other);
  mDurationType = other.mDurationType;
  mSlideDuration = other.mSlideDuration;
  mSlides = other.mSlides;
  mAudioFile = other.mAudioFile;
  return *this;
}
CSlideShow2::~CSlideShow2() = default;

bool CSlideShow2::GetEnumText(const char* key, CEnumMap& map) {
  // A null key goes on to the base class, since building a string from it is skipped by the first
  // test.
  if (key && CString(key) == kDurationTypeTag) {
    map.Add(kSlideDurationAuto, "Auto");
    map.Add(kSlideDurationSame, "Same");
    map.Add(kSlideDurationSpecifyEach, "Specify Each");
    return true;
  }
  return CPersistObject::GetEnumText(key, map);
}

ESlideDuration CSlideShow2::ValidateDurationType(ESlideDuration type) {
  // The path is looked at when the type is set. A request for "Auto" without audio gives "Same";
  // the same request succeeds once a path is there.
  return mAudioFile.GetFilePath().GetFilePath().IsEmpty() ? kSlideDurationSame : type;
}
// The type alone does not touch the slides; their durations stay as they are.
void CSlideShow2::SideEffectDurationTypeChanged() {}
IMPLEMENT_DATA_SETTER(CSlideShow2, DurationType, ESlideDuration, mDurationType, kDurationTypeChanged)

double CSlideShow2::ValidateSlideDuration(double seconds) {
  // The limit itself is refused, and so is a value that is no number, because its comparison is
  // false. With 3.0 stored, 0.02 leaves 3.0 and 0.05 becomes the new duration.
  return seconds > kMinimumSlideDuration ? seconds : mSlideDuration;
}
void CSlideShow2::SideEffectSlideDurationChanged() {
  // Overwrites durations that were set on single slides. An empty place in the list is skipped.
  for (int i = 0; i < GetSlideCount(); ++i)
    if (CSlideInfo2* slide = GetSlide(i)) slide->SetDuration(mSlideDuration);
}
IMPLEMENT_DATA_SETTER(CSlideShow2, SlideDuration, double, mSlideDuration, kSlideDurationChanged)

void CSlideShow2::AddSlideAt(CSlideInfo2* slide, int index) {
  if (!slide) return;
  // The duration is set whatever the duration type is, so a slide that should differ needs its own
  // SetDuration after it has been added.
  slide->SetDuration(mSlideDuration);
  mSlides.AddAt(slide, index);
}

void CSlideShow2::AddSlide(CSlideInfo2* slide) {
  // A slide of 5 seconds added to a show of 3 stays at 5 until SideEffectSlideDurationChanged next
  // runs.
  if (slide) mSlides.Add(slide);
}

// The caller holds the slide afterwards and has to delete it or add it to a show again.
void CSlideShow2::RemoveSlide(CSlideInfo2* slide) { mSlides.Remove(slide); }

void CSlideShow2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kDurationTypeTag, static_cast<LONG>(mDurationType));
  storage.Save(kSlideDurationTag, mSlideDuration);
  mSlides.Save(kSlidesTag, storage);
  mAudioFile.Save(kAudioFileTag, storage);
}

void CSlideShow2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Goes into the field, not through SetDurationType: the audio file is loaded last, and
  // validation against a path that is still empty would turn the type into "Same".
  LoadEnum(storage, kDurationTypeTag, mDurationType);
  // No side effect runs here, so slides keep the durations they were saved with, even where these
  // differ from the show's.
  storage.Load(kSlideDurationTag, mSlideDuration);
  mSlides.Load(kSlidesTag, storage);
  mAudioFile.Load(kAudioFileTag, storage);
}
