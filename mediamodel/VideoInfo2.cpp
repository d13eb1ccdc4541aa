/*
 * Holds interlacing, field order and frame rate on top of the image format of the base class, and
 * copies, saves and loads them after the base part. Changes made through the setters are
 * announced, and the frame rate is validated first. Loading writes the members directly.
 */
#include "mediamodel/VideoInfo2.h"

IMPLEMENT_PERSISTENT_CLASS(CVideoInfo2, CImageInfo2, kType)

CVideoInfo2::CVideoInfo2() : mInterlaced(false), mTopFieldFirst(false), mFrameRate(0) {}

CVideoInfo2::CVideoInfo2(const CVideoInfo2& other)
    : CImageInfo2(other),
      mInterlaced(other.mInterlaced),
      mTopFieldFirst(other.mTopFieldFirst),
      mFrameRate(other.mFrameRate) {}

CVideoInfo2& CVideoInfo2::operator=(const CVideoInfo2& other) {
  if (this == &other) return *this;
  CImageInfo2::operator=(other);
  mInterlaced = other.mInterlaced;
  mTopFieldFirst = other.mTopFieldFirst;
  mFrameRate = other.mFrameRate;
  return *this;
}

CVideoInfo2::~CVideoInfo2() = default;

void CVideoInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CImageInfo2::SaveSelf(key, storage);
  storage.Save(kInterlacedTag, mInterlaced);
  storage.Save(kTopFieldFirstTag, mTopFieldFirst);
  storage.Save(kFrameRateTag, mFrameRate);
}

// The rate is taken as stored, without ValidateFrameRate.
void CVideoInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CImageInfo2::LoadSelf(key, storage);
  storage.Load(kInterlacedTag, mInterlaced);
  storage.Load(kTopFieldFirstTag, mTopFieldFirst);
  storage.Load(kFrameRateTag, mFrameRate);
}

// The test is written as rate > 0 so that NaN, which fails every comparison, also becomes 0.0;
// 25.0 stays 25.0 and -1 becomes 0.0.
double CVideoInfo2::ValidateFrameRate(double rate) { return rate > 0 ? rate : 0.0; }
void CVideoInfo2::SideEffectFrameRateChanged() {}

IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoInfo2, Interlaced, bool, bool, mInterlaced, kInterlacedChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoInfo2, TopFieldFirst, bool, bool, mTopFieldFirst, kTopFieldFirstChanged)
IMPLEMENT_DATA_SETTER(CVideoInfo2, FrameRate, double, mFrameRate, kFrameRateChanged)
