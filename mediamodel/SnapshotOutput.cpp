/*
 * Stores the settings for a picture taken from a video and limits what the setters accept. Two
 * policies apply: a capture position out of range is moved to the nearest end, while a width or
 * height that is too small is refused and the current one stays. Copying, saving and loading
 * handle the six fields by hand, so a new field has to be added in each of these places.
 */
#include "mediamodel/SnapshotOutput.h"

IMPLEMENT_PERSISTENT_CLASS(CSnapshotOutput, CPersistObject, kType)

CSnapshotOutput::CSnapshotOutput()
    : mFrameCapture(kFrameCaptureNone),
      mImageType(kImageJPG),
      mCapturePosition(0.05),
      mResize(false),
      mWidth(320),
      mHeight(240) {}

CSnapshotOutput::CSnapshotOutput(const CSnapshotOutput& other)
    : CPersistObject(other),
      mFrameCapture(other.mFrameCapture),
      mImageType(other.mImageType),
      mCapturePosition(other.mCapturePosition),
      mResize(other.mResize),
      mWidth(other.mWidth),
      mHeight(other.mHeight) {}

CSnapshotOutput& CSnapshotOutput::operator=(const CSnapshotOutput& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mFrameCapture = other.mFrameCapture;
  mImageType = other.mImageType;
  mCapturePosition = other.mCapturePosition;
  mResize = other.mResize;
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  return *this;
}

CSnapshotOutput::~CSnapshotOutput() = default;

void CSnapshotOutput::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  // Both enums are handed over as numbers and come back through LoadEnum, so their numeric values
  // should stay put once settings have been saved.
  storage.Save(kFrameCaptureTag, static_cast<LONG>(mFrameCapture));
  storage.Save(kImageTypeTag, static_cast<LONG>(mImageType));
  storage.Save(kCapturePositionTag, mCapturePosition);
  storage.Save(kResizeTag, mResize);
  storage.Save(kWidthTag, mWidth);
  storage.Save(kHeightTag, mHeight);
}

void CSnapshotOutput::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LoadEnum(storage, kFrameCaptureTag, mFrameCapture);
  LoadEnum(storage, kImageTypeTag, mImageType);
  // The loads write to the fields directly; the limits in the Validate methods belong to the
  // setters.
  storage.Load(kCapturePositionTag, mCapturePosition);
  storage.Load(kResizeTag, mResize);
  storage.Load(kWidthTag, mWidth);
  storage.Load(kHeightTag, mHeight);
}

double CSnapshotOutput::ValidateCapturePosition(double position) {
  // 1.7 becomes 1, 0.25 stays and -0.2 falls through to 0.
  if (position > 1) return 1;
  if (position >= 0) return position;
  return 0;  // below 0, and a value that is no number
}
void CSnapshotOutput::SideEffectCapturePositionChanged() {}
// With the initial width of 320, a request for 79 leaves 320 and one for 80 is taken. There is no
// upper limit besides the range of USHORT.
USHORT CSnapshotOutput::ValidateWidth(USHORT width) { return width < 80 ? mWidth : width; }
void CSnapshotOutput::SideEffectWidthChanged() {}
// Height is judged without regard to width, so setting one never adjusts the other to keep the
// proportions.
USHORT CSnapshotOutput::ValidateHeight(USHORT height) { return height < 60 ? mHeight : height; }
void CSnapshotOutput::SideEffectHeightChanged() {}

// The plain form also supplies the Validate and SideEffect methods the header declares, which is
// why these three properties have none written out. The setter form relies on the pairs above.
IMPLEMENT_PLAIN_DATA_PROPERTY(CSnapshotOutput, FrameCapture, EFrameCapture, EFrameCapture, mFrameCapture,
                              kFrameCaptureChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CSnapshotOutput, ImageType, EImageType, EImageType, mImageType, kImageTypeChanged)
IMPLEMENT_DATA_SETTER(CSnapshotOutput, CapturePosition, double, mCapturePosition, kCapturePositionChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CSnapshotOutput, Resize, bool, bool, mResize, kResizeChanged)
IMPLEMENT_DATA_SETTER(CSnapshotOutput, Width, USHORT, mWidth, kWidthChanged)
IMPLEMENT_DATA_SETTER(CSnapshotOutput, Height, USHORT, mHeight, kHeightChanged)
