/*
 * Stores, copies and loads the three numbers of an audio format, which start at zero until they
 * are filled in. Changes by callers go through the setters, while copying and loading write the
 * fields directly.
 */
#include "mediamodel/AudioInfo2.h"

IMPLEMENT_PERSISTENT_CLASS(CAudioInfo2, CPersistObject, kType)

CAudioInfo2::CAudioInfo2() : mSampleRate(0), mChannel(0), mBitsPerSample(0) {}

CAudioInfo2::CAudioInfo2(const CAudioInfo2& other)
    : CPersistObject(other),
      mSampleRate(other.mSampleRate),
      mChannel(other.mChannel),
      mBitsPerSample(other.mBitsPerSample) {}

// The numbers are copied without the setters, so the property codes are not announced for them.
CAudioInfo2& CAudioInfo2::operator=(const CAudioInfo2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mSampleRate = other.mSampleRate;
  mChannel = other.mChannel;
  mBitsPerSample = other.mBitsPerSample;
  return *this;
}

CAudioInfo2::~CAudioInfo2() = default;

void CAudioInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kSampleRateTag, mSampleRate);
  storage.Save(kChannelTag, mChannel);
  storage.Save(kBitsPerSampleTag, mBitsPerSample);
}

// Each tag must match the one used in SaveSelf, as values are found by tag.
void CAudioInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kSampleRateTag, mSampleRate);
  storage.Load(kChannelTag, mChannel);
  storage.Load(kBitsPerSampleTag, mBitsPerSample);
}

// The plain macro also supplies the Validate and SideEffect hooks declared in the header, as none
// is written out here.
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioInfo2, SampleRate, ULONG, ULONG, mSampleRate, kSampleRateChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioInfo2, Channel, USHORT, USHORT, mChannel, kChannelChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioInfo2, BitsPerSample, USHORT, USHORT, mBitsPerSample, kBitsPerSampleChanged)
