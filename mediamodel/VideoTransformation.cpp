/*
 * Stores a flip and a rotation for a picture and announces changes to them. The setters announce
 * each property under its own code, while an assignment replaces both and sends one general
 * notice. Loading writes the members without a notice of its own.
 */
#include "mediamodel/VideoTransformation.h"

IMPLEMENT_PERSISTENT_CLASS(CVideoTransformation, CPersistObject, kType)

CVideoTransformation::CVideoTransformation() : mFlip(kImageFlipNone), mRotate(kImageRotationNone) {}

CVideoTransformation::CVideoTransformation(const CVideoTransformation& other)
    : CPersistObject(other), mFlip(other.mFlip), mRotate(other.mRotate) {}

CVideoTransformation& CVideoTransformation::operator=(const CVideoTransformation& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mFlip = other.mFlip;
  mRotate = other.mRotate;
  // Sent after both members are in place, so a listener reads the new pair. Self-assignment
  // returns earlier and sends nothing.
  Notify(kObjectChangedNotify, 0, 0);
  return *this;
}

CVideoTransformation::~CVideoTransformation() = default;

void CVideoTransformation::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  // Both enums are stored as numbers and read back through LoadEnum.
  storage.Save(kFlipTag, static_cast<LONG>(mFlip));
  storage.Save(kRotateTag, static_cast<LONG>(mRotate));
}

void CVideoTransformation::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LoadEnum(storage, kFlipTag, mFlip);
  LoadEnum(storage, kRotateTag, mRotate);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoTransformation, Flip, EImageFlip, EImageFlip, mFlip, kFlipChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoTransformation, Rotate, EImageRotation, EImageRotation, mRotate, kRotateChanged)
