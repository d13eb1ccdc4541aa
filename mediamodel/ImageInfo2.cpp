/*
 * Copies, stores and loads a width and a height. Saving and loading treat the base part first and
 * then use the same two tags, while the macros at the end supply the setters and their hooks.
 */
#include "mediamodel/ImageInfo2.h"

IMPLEMENT_PERSISTENT_CLASS(CImageInfo2, CPersistObject, kType)

CImageInfo2::CImageInfo2() : mWidth(0), mHeight(0) {}

CImageInfo2::CImageInfo2(const CImageInfo2& other)
    : CPersistObject(other), mWidth(other.mWidth), mHeight(other.mHeight) {}

CImageInfo2& CImageInfo2::operator=(const CImageInfo2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  return *this;
}

CImageInfo2::~CImageInfo2() = default;

void CImageInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kWidthTag, mWidth);
  storage.Save(kHeightTag, mHeight);
}

// Fills the fields directly, so ValidateWidth and ValidateHeight are not asked.
void CImageInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kWidthTag, mWidth);
  storage.Load(kHeightTag, mHeight);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CImageInfo2, Width, USHORT, USHORT, mWidth, kWidthChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CImageInfo2, Height, USHORT, USHORT, mHeight, kHeightChanged)
