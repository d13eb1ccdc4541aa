/*
 * Keeps a user's crop consistent with the source frame and derives the picture's aspect ratio from
 * it. A setter first makes sure a crop exists, then validates the edge, stores it and runs the
 * side effect, which recomputes the ratio. Left and top lead: moving one of them validates the
 * opposite edge again, so at least one column or row remains. A crop with right and bottom both 0
 * counts as never set and is replaced by the full frame on first use.
 */
#include "mediamodel/VideoTrack.h"

#include <algorithm>

IMPLEMENT_PERSISTENT_CLASS(CVideoTrack, CMediaTrack, kType)

namespace {
// One past the other edge, within the field's range.
USHORT After(USHORT edge) { return edge < 0xFFFF ? static_cast<USHORT>(edge + 1) : edge; }
}  // namespace

CVideoTrack::CVideoTrack() : mCropLeft(0), mCropTop(0), mCropRight(0), mCropBottom(0) {}

CVideoTrack::CVideoTrack(const CVideoTrack& other)
    : CMediaTrack(other),
      mVideoInfo(other.mVideoInfo),
      mAspectRatio(other.mAspectRatio),
      mTransformation(other.mTransformation),
      mCropLeft(other.mCropLeft),
      mCropTop(other.mCropTop),
      mCropRight(other.mCropRight),
      mCropBottom(other.mCropBottom) {}

// mResettingCrop is left out of the copy, since it tells whether this object is inside ResetCrop.
CVideoTrack& CVideoTrack::operator=(const CVideoTrack& other) {
  if (this == &other) return *this;
  CMediaTrack::operator=(other);
  mVideoInfo = other.mVideoInfo;
  mAspectRatio = other.mAspectRatio;
  mTransformation = other.mTransformation;
  mCropLeft = other.mCropLeft;
  mCropTop = other.mCropTop;
  mCropRight = other.mCropRight;
  mCropBottom = other.mCropBottom;
  return *this;
}

CVideoTrack::~CVideoTrack() = default;

void CVideoTrack::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaTrack::SaveSelf(key, storage);
  mVideoInfo.Save(kInfoTag, storage);
  mAspectRatio.Save(kAspectRatioTag, storage);
  mTransformation.Save(kTransformationTag, storage);
  storage.Save(kCropLeftTag, mCropLeft);
  storage.Save(kCropTopTag, mCropTop);
  storage.Save(kCropRightTag, mCropRight);
  storage.Save(kCropBottomTag, mCropBottom);
}

void CVideoTrack::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaTrack::LoadSelf(key, storage);
  mVideoInfo.Load(kInfoTag, storage);
  mAspectRatio.Load(kAspectRatioTag, storage);
  mTransformation.Load(kTransformationTag, storage);
  storage.Load(kCropLeftTag, mCropLeft);
  storage.Load(kCropTopTag, mCropTop);
  storage.Load(kCropRightTag, mCropRight);
  storage.Load(kCropBottomTag, mCropBottom);
}

CString CVideoTrack::GetSummary() {
  CString text;
  text.Format("%dx%d, %.2ffps", static_cast<int>(mVideoInfo.GetWidth()), static_cast<int>(mVideoInfo.GetHeight()),
              mVideoInfo.GetFrameRate());
  return text;
}

// Stops at width - 1 to leave one column for the right edge: in a 720 wide frame, 800 becomes 719.
USHORT CVideoTrack::ValidateCropLeft(USHORT left) {
  const USHORT width = mVideoInfo.GetWidth();
  if (width == 0) return mCropLeft;
  return std::min<USHORT>(left, static_cast<USHORT>(width - 1));
}

USHORT CVideoTrack::ValidateCropTop(USHORT top) {
  const USHORT height = mVideoInfo.GetHeight();
  if (height == 0) return mCropTop;
  return std::min<USHORT>(top, static_cast<USHORT>(height - 1));
}

// The right edge is exclusive and must lie beyond the left one. With left 200, a right of 100
// becomes 201; with width 720, a right of 900 becomes 720. Once the width is known the result is
// at least 1, so it cannot look like a crop that was never set.
USHORT CVideoTrack::ValidateCropRight(USHORT right) {
  const USHORT width = mVideoInfo.GetWidth();
  if (width == 0) return mCropRight;
  if (right <= mCropLeft) return After(mCropLeft);
  return std::min(right, width);
}

USHORT CVideoTrack::ValidateCropBottom(USHORT bottom) {
  const USHORT height = mVideoInfo.GetHeight();
  if (height == 0) return mCropBottom;
  if (bottom <= mCropTop) return After(mCropTop);
  return std::min(bottom, height);
}

// Passing the present right edge through its setter pushes it along if the new left has reached
// it. The ratio is computed afterwards even if right stayed, because the kept width has changed.
void CVideoTrack::SideEffectCropLeftChanged() {
  SetCropRight(mCropRight);
  AdjustAspectRatio();
}

void CVideoTrack::SideEffectCropTopChanged() {
  SetCropBottom(mCropBottom);
  AdjustAspectRatio();
}

void CVideoTrack::SideEffectCropRightChanged() { AdjustAspectRatio(); }
void CVideoTrack::SideEffectCropBottomChanged() { AdjustAspectRatio(); }

// Not const, because the first read may set the whole crop and announce the changes.
USHORT CVideoTrack::GetCropLeft() {
  InitCrop();
  return mCropLeft;
}

USHORT CVideoTrack::GetCropTop() {
  InitCrop();
  return mCropTop;
}

USHORT CVideoTrack::GetCropRight() {
  InitCrop();
  return mCropRight;
}

USHORT CVideoTrack::GetCropBottom() {
  InitCrop();
  return mCropBottom;
}

bool CVideoTrack::SetCropLeft(USHORT left) {
  InitCrop();
  // False means nothing was stored, and the side effect is then skipped.
  if (!StoreProperty(*this, mCropLeft, ValidateCropLeft(left), kCropLeftChanged)) return false;
  SideEffectCropLeftChanged();
  return true;
}

bool CVideoTrack::SetCropTop(USHORT top) {
  InitCrop();
  if (!StoreProperty(*this, mCropTop, ValidateCropTop(top), kCropTopChanged)) return false;
  SideEffectCropTopChanged();
  return true;
}

bool CVideoTrack::SetCropRight(USHORT right) {
  InitCrop();
  if (!StoreProperty(*this, mCropRight, ValidateCropRight(right), kCropRightChanged)) return false;
  SideEffectCropRightChanged();
  return true;
}

bool CVideoTrack::SetCropBottom(USHORT bottom) {
  InitCrop();
  if (!StoreProperty(*this, mCropBottom, ValidateCropBottom(bottom), kCropBottomChanged)) return false;
  SideEffectCropBottomChanged();
  return true;
}

void CVideoTrack::InitCrop() {
  // The setters called by ResetCrop come back here while right and bottom may still be 0; without
  // this test they would start ResetCrop again without end.
  if (mResettingCrop) return;
  if (mCropRight == 0 && mCropBottom == 0) ResetCrop();
}

void CVideoTrack::ResetCrop() {
  // The former flag is put back at the end, so a nested call does not lift the guard of the outer
  // one.
  const bool outer = mResettingCrop;
  mResettingCrop = true;
  // Left and top come first because right and bottom are validated against them.
  SetCropLeft(0);
  SetCropTop(0);
  SetCropRight(mVideoInfo.GetWidth());
  SetCropBottom(mVideoInfo.GetHeight());
  mResettingCrop = outer;
}

void CVideoTrack::AdjustAspectRatio() {
  const int width = mVideoInfo.GetWidth();
  const int height = mVideoInfo.GetHeight();
  if (width == 0 || height == 0) return;
  const int keptWidth = static_cast<int>(mCropRight) - static_cast<int>(mCropLeft);
  const int keptHeight = static_cast<int>(mCropBottom) - static_cast<int>(mCropTop);
  // A loaded crop may be empty or inverted; it gives no shape.
  if (keptWidth <= 0 || keptHeight <= 0) return;
  const double ratio = mAspectRatio.GetOriginal() * (static_cast<double>(keptWidth) / width) /
                       (static_cast<double>(keptHeight) / height);
  mAspectRatio.SetInput(ratio);
  mAspectRatio.SetOutput(ratio);
  mAspectRatio.SetScaling(kVideoScalingStretch);
}
