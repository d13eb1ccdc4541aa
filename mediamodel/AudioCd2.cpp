/*
 * Describes the tracks of a disc and counts those ticked for conversion. The audio flag and the
 * tick are linked through the setters: changing the flag sets the tick to match, and a tick is
 * refused while the flag is off. Copying and loading write the fields directly, so a user's choice
 * to leave an audio track unticked survives both. The reader leaves storage and copying of its
 * tracks to its list base class.
 */
#include "mediamodel/AudioCd2.h"

// CAudioCdTrack2

IMPLEMENT_DATA_CLASS(CAudioCdTrack2, kType, CMediaInfo2::kType)

CAudioCdTrack2::CAudioCdTrack2()
    : mTrackNumber(0), mIsAudioTrack(false), mStartAddress(0), mBlockCount(0), mChecked(false) {}

CAudioCdTrack2::CAudioCdTrack2(const CAudioCdTrack2& other)
    : CMediaInfo2(other),
      mTrackNumber(other.mTrackNumber),
      mIsAudioTrack(other.mIsAudioTrack),
      mStartAddress(other.mStartAddress),
      mBlockCount(other.mBlockCount),
      mChecked(other.mChecked),
      mOutputFile(other.mOutputFile) {}

CAudioCdTrack2& CAudioCdTrack2::operator=(const CAudioCdTrack2& other) {
  if (this == &other) return *this;
  CMediaInfo2::operator=(other);
  // Going through the setters here could tick an audio track that is unticked in the source,
  // because a change of the audio flag also sets the tick.
  mTrackNumber = other.mTrackNumber;
  mIsAudioTrack = other.mIsAudioTrack;
  mStartAddress = other.mStartAddress;
  mBlockCount = other.mBlockCount;
  mChecked = other.mChecked;
  mOutputFile = other.mOutputFile;
  return *this;
}

CAudioCdTrack2::~CAudioCdTrack2() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioCdTrack2, TrackNumber, unsigned char, unsigned char, mTrackNumber,
                              kTrackNumberChanged)
bool CAudioCdTrack2::ValidateIsAudioTrack(bool audio) { return audio; }
// Relies on the new flag being stored already, since ValidateChecked reads mIsAudioTrack. Set the
// flag before the tick when filling a track: the flag's change overrides an earlier tick.
void CAudioCdTrack2::SideEffectIsAudioTrackChanged() { SetChecked(mIsAudioTrack); }
IMPLEMENT_DATA_SETTER(CAudioCdTrack2, IsAudioTrack, bool, mIsAudioTrack, kIsAudioTrackChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioCdTrack2, StartAddress, ULONG, ULONG, mStartAddress, kStartAddressChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioCdTrack2, BlockCount, ULONG, ULONG, mBlockCount, kBlockCountChanged)
bool CAudioCdTrack2::ValidateChecked(bool checked) { return checked && mIsAudioTrack; }
void CAudioCdTrack2::SideEffectCheckedChanged() {}
IMPLEMENT_DATA_SETTER(CAudioCdTrack2, Checked, bool, mChecked, kCheckedChanged)

double CAudioCdTrack2::GetDuration() const { return mBlockCount * (1.0 / kBlocksPerSecond); }

// The whole track is converted, so its playing time is the measure: 13500 blocks at 75 a second
// give 180 seconds.
double CAudioCdTrack2::GetConversionDuration() { return GetDuration(); }

// The base class's SaveSelf is deliberately not called, which keeps the estimate and status out of
// storage; LoadSelf must skip it too so that both handle the same fields.
void CAudioCdTrack2::SaveSelf(const char*, CPersistStorage& storage) {
  storage.Save(kTrackNumberTag, mTrackNumber);
  storage.Save(kIsAudioTrackTag, mIsAudioTrack);
  storage.Save(kStartAddressTag, mStartAddress);
  storage.Save(kBlockCountTag, mBlockCount);
  storage.Save(kCheckedTag, mChecked);
  mOutputFile.Save(kOutputFileTag, storage);
}

void CAudioCdTrack2::LoadSelf(const char*, CPersistStorage& storage) {
  storage.Load(kTrackNumberTag, mTrackNumber);
  storage.Load(kIsAudioTrackTag, mIsAudioTrack);
  storage.Load(kStartAddressTag, mStartAddress);
  storage.Load(kBlockCountTag, mBlockCount);
  // Read straight into the field, so the stored tick is taken without the check against the audio
  // flag.
  storage.Load(kCheckedTag, mChecked);
  mOutputFile.Load(kOutputFileTag, storage);
}

// CAudioCdReader2

IMPLEMENT_DATA_CLASS(CAudioCdReader2, kType)

CAudioCdReader2::CAudioCdReader2() : TOwnedItemList(kTracksTag) {}
CAudioCdReader2::CAudioCdReader2(const CAudioCdReader2& other) : TOwnedItemList(other) {}
CAudioCdReader2& CAudioCdReader2::operator=(const CAudioCdReader2& other) {
  TOwnedItemList::operator=(other);
  return *this;
}
CAudioCdReader2::~CAudioCdReader2() = default;

void CAudioCdReader2::Clear() {
  TOwnedItemList::Clear();
  mItems.Clear();
}

// Counts afresh on each call, skipping null entries; an empty list gives 0.
int CAudioCdReader2::GetCheckedTrackCount() const {
  int count = 0;
  for (int i = 0; i < GetTrackCount(); ++i)
    if (CAudioCdTrack2* track = GetTrack(i); track && track->GetChecked()) ++count;
  return count;
}
