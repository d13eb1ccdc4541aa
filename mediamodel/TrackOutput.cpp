/*
 * Stores the output settings of a track and carries them through copying, saving and loading. The
 * encoder control is read through two bit masks that tell whether quality or bitrate takes part in
 * it. A new setting needs a line in the constructor, in both copy operations, in SaveSelf and in
 * LoadSelf, because each of them lists the fields by hand.
 */
#include "mediamodel/TrackOutput.h"

IMPLEMENT_PERSISTENT_CLASS(CTrackOutput, CPersistObject, kType)

CTrackOutput::CTrackOutput()
    : mRemux(false),
      mEncoderControl(kEncoderQuality),
      mBitrate(0),
      mQuality(95),
      mComplexity(kComplexityMedium),
      mRegulateTimecode(true) {}

CTrackOutput::CTrackOutput(const CTrackOutput& other)
    : CPersistObject(other),
      mRemux(other.mRemux),
      mDisplayName(other.mDisplayName),
      mEncoderControl(other.mEncoderControl),
      mBitrate(other.mBitrate),
      mQuality(other.mQuality),
      mComplexity(other.mComplexity),
      mRegulateTimecode(other.mRegulateTimecode) {}

CTrackOutput& CTrackOutput::operator=(const CTrackOutput& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mRemux = other.mRemux;
  mDisplayName = other.mDisplayName;
  mEncoderControl = other.mEncoderControl;
  mBitrate = other.mBitrate;
  mQuality = other.mQuality;
  mComplexity = other.mComplexity;
  mRegulateTimecode = other.mRegulateTimecode;
  return *this;
}

CTrackOutput::~CTrackOutput() = default;

void CTrackOutput::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kRemuxTag, mRemux);
  storage.Save(kDisplayNameTag, mDisplayName.c_str());
  // The number of the enumerator is what gets stored, here and for the complexity, so renumbering
  // either enumeration would change the meaning of saved settings.
  storage.Save(kEncoderControlTag, static_cast<LONG>(mEncoderControl));
  storage.Save(kBitrateTag, mBitrate);
  storage.Save(kQualityTag, mQuality);
  storage.Save(kComplexityTag, static_cast<LONG>(mComplexity));
  storage.Save(kRegulateTimecodeTag, mRegulateTimecode);
}

void CTrackOutput::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kRemuxTag, mRemux);
  LoadText(storage, kDisplayNameTag, mDisplayName);
  LoadEnum(storage, kEncoderControlTag, mEncoderControl);
  storage.Load(kBitrateTag, mBitrate);
  storage.Load(kQualityTag, mQuality);
  LoadEnum(storage, kComplexityTag, mComplexity);
  storage.Load(kRegulateTimecodeTag, mRegulateTimecode);
}

// Tests for shared bits and not for one value, so several controls can count as quality. This
// answer and the bitrate one are independent: a control with bits in both masks gives true for
// both.
bool CTrackOutput::HasQualityEncoderControl() const { return (mEncoderControl & kEncoderQualityMask) != 0; }
bool CTrackOutput::HasBitrateEncoderControl() const { return (mEncoderControl & kEncoderBitrateMask) != 0; }

// Only the upper end needs a check, since the type has no negative values: 101 becomes 100 and 0
// stays. The argument is one byte wide, so a caller's 300 would arrive as 44 and be kept.
unsigned char CTrackOutput::ValidateQuality(unsigned char quality) { return quality > 100 ? 100 : quality; }
void CTrackOutput::SideEffectQualityChanged() {}

IMPLEMENT_PLAIN_DATA_PROPERTY(CTrackOutput, Remux, bool, bool, mRemux, kRemuxChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTrackOutput, DisplayName, CString, const char*, mDisplayName, kDisplayNameChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTrackOutput, EncoderControl, EEncoderControl, EEncoderControl, mEncoderControl,
                              kEncoderControlChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTrackOutput, Bitrate, ULONG, ULONG, mBitrate, kBitrateChanged)
IMPLEMENT_DATA_SETTER(CTrackOutput, Quality, unsigned char, mQuality, kQualityChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTrackOutput, Complexity, EEncodingComplexity, EEncodingComplexity, mComplexity,
                              kComplexityChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTrackOutput, RegulateTimecode, bool, bool, mRegulateTimecode, kRegulateTimecodeChanged)
