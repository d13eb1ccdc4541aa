/*
 * Keeps a picture type and a quality, starting with JPG at the default quality. The quality setter
 * goes through a range check, while loading writes the fields directly and then converts one old
 * type value.
 */
#include "mediamodel/ImageOutput.h"

IMPLEMENT_PERSISTENT_CLASS(CImageOutput, CPersistObject, kType)

namespace {
// Shared by the constructor and the conversion in LoadSelf, so a converted object matches a new
// one.
constexpr unsigned char kDefaultImageQuality = 50;
}  // namespace

CImageOutput::CImageOutput() : mType(kImageJPG), mQuality(kDefaultImageQuality) {}

CImageOutput::CImageOutput(const CImageOutput& other)
    : CPersistObject(other), mType(other.mType), mQuality(other.mQuality) {}

CImageOutput& CImageOutput::operator=(const CImageOutput& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mType = other.mType;
  mQuality = other.mQuality;
  return *this;
}

CImageOutput::~CImageOutput() = default;

void CImageOutput::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kTypeTag, static_cast<LONG>(mType));
  storage.Save(kQualityTag, mQuality);
}

void CImageOutput::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LoadEnum(storage, kTypeTag, mType);
  storage.Load(kQualityTag, mQuality);
  // Must follow both loads: the default quality replaces the one just read.
  if (mType == 1) {
    mType = kImageJPG;
    mQuality = kDefaultImageQuality;
  }
}

// The limit is inclusive: 100 is accepted, while 101 returns the present value.
unsigned char CImageOutput::ValidateQuality(unsigned char quality) { return quality > 100 ? mQuality : quality; }
void CImageOutput::SideEffectQualityChanged() {}

IMPLEMENT_PLAIN_DATA_PROPERTY(CImageOutput, Type, EImageType, EImageType, mType, kTypeChanged)
IMPLEMENT_DATA_SETTER(CImageOutput, Quality, unsigned char, mQuality, kQualityChanged)
