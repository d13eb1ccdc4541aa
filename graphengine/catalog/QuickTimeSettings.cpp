/*
 * Keeps opaque QuickTime settings blocks in persistent stores and finds them again by the output
 * values they were made for. Export settings sit in three levels: the store holds an entry per
 * format, an entry holds a list of blocks, and a block pairs its bytes with those values. A lookup
 * enters at the store, which picks or makes the format's entry, and ends in FindMatching, the one
 * place where the values are compared. Saving and loading walk the same levels, and loading drops
 * objects of a wrong class because the later casts are unchecked. The compressor settings live in
 * a separate, flat store.
 */
#include "graphengine/catalog/QuickTimeSettings.h"

#include "corekit/persist/PersistStorage.h"
#include "datakit/DataClass.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace {

// Enums pass through a LONG because the storage reads into a variable of that type. The LONG
// starts with the current value, so when Load leaves it alone the member keeps what it had.
template <typename E>
void LoadSigned(CPersistStorage& storage, const char* key, E& value) {
  LONG stored = static_cast<LONG>(value);
  storage.Load(key, stored);
  value = static_cast<E>(stored);
}

// Lets callers pass null for a name: the setters store it as empty, and the searches then treat it
// as no condition.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// CQtExportSettings

IMPLEMENT_DATA_CLASS(CQtExportSettings, CQtExportSettings::kType)

CQtExportSettings::CQtExportSettings()
    : mTvType(kTvNone), mAudioSampleRate(48000), mAudioChannel(2), mAudioBitsPerSample(16), mAudioBitrate(128000) {}

CQtExportSettings::CQtExportSettings(const CQtExportSettings& other)
    : CPersistObject(other),
      mTvType(other.mTvType),
      mVideoCodecName(other.mVideoCodecName),
      mAudioCodecName(other.mAudioCodecName),
      mAudioSampleRate(other.mAudioSampleRate),
      mAudioChannel(other.mAudioChannel),
      mAudioBitsPerSample(other.mAudioBitsPerSample),
      mAudioBitrate(other.mAudioBitrate),
      mSettings(other.mSettings) {}

// The self-assignment test must come before Clear, which would otherwise wipe the source before it
// is copied. Members are assigned directly, not through the setters, so their validation and
// announcements do not run for them.
CQtExportSettings& CQtExportSettings::operator=(const CQtExportSettings& other) {
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  mTvType = other.mTvType;
  mVideoCodecName = other.mVideoCodecName;
  mAudioCodecName = other.mAudioCodecName;
  mAudioSampleRate = other.mAudioSampleRate;
  mAudioChannel = other.mAudioChannel;
  mAudioBitsPerSample = other.mAudioBitsPerSample;
  mAudioBitrate = other.mAudioBitrate;
  mSettings = other.mSettings;
  return *this;
}

CQtExportSettings::~CQtExportSettings() = default;

// Goes back to the values the default constructor sets; the two lists of defaults have to be
// changed together.
void CQtExportSettings::Clear() {
  mTvType = kTvNone;
  mVideoCodecName = "";
  mAudioCodecName = "";
  mAudioSampleRate = 48000;
  mAudioChannel = 2;
  mAudioBitsPerSample = 16;
  mAudioBitrate = 128000;
  mSettings.Clear();
}

void CQtExportSettings::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kQtExportSettingsTvTypeTag, static_cast<LONG>(mTvType));
  storage.Save(kQtExportSettingsVideoCodecNameTag, mVideoCodecName.c_str());
  storage.Save(kQtExportSettingsAudioCodecNameTag, mAudioCodecName.c_str());
  storage.Save(kQtExportSettingsAudioSampleRateTag, mAudioSampleRate);
  storage.Save(kQtExportSettingsAudioChannelTag, mAudioChannel);
  storage.Save(kQtExportSettingsAudioBitsPerSampleTag, mAudioBitsPerSample);
  storage.Save(kQtExportSettingsAudioBitrateTag, mAudioBitrate);
  mSettings.Save(kQtExportSettingsSettingsTag, storage);
}

// Reads under the tags SaveSelf wrote, straight into the members, so the setters' validation and
// announcements are bypassed.
void CQtExportSettings::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LoadSigned(storage, kQtExportSettingsTvTypeTag, mTvType);
  UPersistUtils::Load(storage, kQtExportSettingsVideoCodecNameTag, mVideoCodecName);
  UPersistUtils::Load(storage, kQtExportSettingsAudioCodecNameTag, mAudioCodecName);
  storage.Load(kQtExportSettingsAudioSampleRateTag, mAudioSampleRate);
  storage.Load(kQtExportSettingsAudioChannelTag, mAudioChannel);
  storage.Load(kQtExportSettingsAudioBitsPerSampleTag, mAudioBitsPerSample);
  storage.Load(kQtExportSettingsAudioBitrateTag, mAudioBitrate);
  mSettings.Load(kQtExportSettingsSettingsTag, storage);
}

// The numeric properties need no code of their own here. The two codec names below have
// handwritten validation, since a null name has to become an empty string before it is compared or
// stored.
IMPLEMENT_PLAIN_DATA_PROPERTY(CQtExportSettings, TvType, ETvType, ETvType, mTvType, kTvTypeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CQtExportSettings, AudioSampleRate, ULONG, ULONG, mAudioSampleRate,
                              kAudioSampleRateChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CQtExportSettings, AudioChannel, USHORT, USHORT, mAudioChannel, kAudioChannelChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CQtExportSettings, AudioBitsPerSample, USHORT, USHORT, mAudioBitsPerSample,
                              kAudioBitsPerSampleChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CQtExportSettings, AudioBitrate, ULONG, ULONG, mAudioBitrate, kAudioBitrateChanged)

CString CQtExportSettings::ValidateVideoCodecName(const char* name) { return OrEmpty(name); }
void CQtExportSettings::SideEffectVideoCodecNameChanged() {}
IMPLEMENT_DATA_SETTER(CQtExportSettings, VideoCodecName, const char*, mVideoCodecName, kVideoCodecNameChanged)

CString CQtExportSettings::ValidateAudioCodecName(const char* name) { return OrEmpty(name); }
void CQtExportSettings::SideEffectAudioCodecNameChanged() {}
IMPLEMENT_DATA_SETTER(CQtExportSettings, AudioCodecName, const char*, mAudioCodecName, kAudioCodecNameChanged)

void CQtExportSettings::SetSettings(const BYTE* bytes, ULONG length) {
  // A null pointer forces the length to 0, so a caller's stale length cannot make SetData read
  // from null.
  mSettings.SetData(bytes, bytes ? length : 0);
  Notify(kSettingsChanged, 0, 0);
}

void CQtExportSettings::SetSettings(const CHandle& settings) { mSettings.SetData(settings); }

// CQuickTimeExportTypePersist

IMPLEMENT_DATA_CLASS(CQuickTimeExportTypePersist, CQuickTimeExportTypePersist::kType)

CQuickTimeExportTypePersist::CQuickTimeExportTypePersist() : mSplitterType(kSplitterNone) {}

CQuickTimeExportTypePersist::CQuickTimeExportTypePersist(const CQuickTimeExportTypePersist& other)
    : CPersistObject(other), mSplitterType(other.mSplitterType), mExports(other.mExports) {}

// As in CQtExportSettings, the self test protects the list from being cleared before it is copied
// from.
CQuickTimeExportTypePersist& CQuickTimeExportTypePersist::operator=(const CQuickTimeExportTypePersist& other) {
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  mSplitterType = other.mSplitterType;
  mExports = other.mExports;
  return *this;
}

CQuickTimeExportTypePersist::~CQuickTimeExportTypePersist() = default;

void CQuickTimeExportTypePersist::Clear() {
  mSplitterType = kSplitterNone;
  mExports.Clear();
}

void CQuickTimeExportTypePersist::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kQuickTimeExportTypeSplitterTag, static_cast<LONG>(mSplitterType));
  mExports.Save(kQuickTimeExportTypeExportTag, storage);
}

void CQuickTimeExportTypePersist::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LoadSigned(storage, kQuickTimeExportTypeSplitterTag, mSplitterType);
  mExports.Load(kQuickTimeExportTypeExportTag, storage);
  // Only export settings belong here: anything else a file names goes.
  for (int i = mExports.GetItemCount() - 1; i >= 0; --i) {
    CPersistObject* item = mExports.GetAt(i);
    // GetExportSetting casts list items without checking them, so an object of another class must
    // not stay. The loop runs from the end because a removal shifts only the items already
    // visited.
    if (item && !item->IsInstanceOf(CQtExportSettings::kType)) {
      mExports.Remove(item);
      delete item;
    }
  }
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CQuickTimeExportTypePersist, SplitterType, ESplitterType, ESplitterType, mSplitterType,
                              kSplitterTypeChanged)

CQtExportSettings* CQuickTimeExportTypePersist::GetExportSetting(int index) const {
  if (index < 0 || index >= mExports.GetItemCount()) return nullptr;
  return static_cast<CQtExportSettings*>(mExports.GetAt(index));
}

// The caller gives up the pointer in every case: when the list refuses the entry with a negative
// index, it is deleted here. A caller that goes on using the pointer has to know that the add
// succeeded.
void CQuickTimeExportTypePersist::AddExportSetting(CQtExportSettings* settings) {
  if (settings && mExports.Add(settings) < 0) delete settings;
}

// An entry that is not in this list is left alone and not deleted, so passing a block of another
// format does no harm to it.
void CQuickTimeExportTypePersist::RemoveExportSetting(CQtExportSettings* settings) {
  if (!settings || mExports.GetIndex(settings) < 0) return;
  mExports.Remove(settings);
  delete settings;
}

// Walks the list once and returns the first entry that passes every test. The numbers are compared
// cumulatively: 2 means sample rate and channels, 4 means all of them. With an entry at 48000 Hz,
// 2 channels, 16 bits and 128000 bit/s, asking for the same at 192000 bit/s fails with 4 and
// succeeds with 3.
CQtExportSettings* CQuickTimeExportTypePersist::FindMatching(int numbers, ETvType tvType, const char* videoCodec,
                                                             const char* audioCodec, ULONG sampleRate, USHORT channels,
                                                             USHORT bitsPerSample, ULONG bitrate) const {
  const CString video = OrEmpty(videoCodec);
  const CString audio = OrEmpty(audioCodec);
  for (int i = 0; i < GetExportSettingCount(); ++i) {
    CQtExportSettings* entry = GetExportSetting(i);
    if (entry->GetTvType() != tvType) continue;
    // The wildcard works one way: an empty name asked matches any entry, but an entry stored with
    // an empty name does not match a name that is asked.
    if (!video.IsEmpty() && video != entry->GetVideoCodecName()) continue;
    // Without an audio codec the numbers mean nothing, so they are skipped even when the caller
    // passes all four.
    if (!audio.IsEmpty()) {
      if (audio != entry->GetAudioCodecName()) continue;
      if (numbers >= 1 && entry->GetAudioSampleRate() != sampleRate) continue;
      if (numbers >= 2 && entry->GetAudioChannel() != channels) continue;
      if (numbers >= 3 && entry->GetAudioBitsPerSample() != bitsPerSample) continue;
      if (numbers >= 4 && entry->GetAudioBitrate() != bitrate) continue;
    }
    return entry;
  }
  return nullptr;
}

CQtExportSettings* CQuickTimeExportTypePersist::Find(ETvType tvType, const char* videoCodec, const char* audioCodec,
                                                     ULONG sampleRate, USHORT channels, USHORT bitsPerSample,
                                                     ULONG bitrate) const {
  return FindMatching(4, tvType, videoCodec, audioCodec, sampleRate, channels, bitsPerSample, bitrate);
}

CQtExportSettings* CQuickTimeExportTypePersist::Find(ETvType tvType, const char* videoCodec, const char* audioCodec,
                                                     ULONG sampleRate, USHORT channels, USHORT bitsPerSample) const {
  // Zeros stand in for the numbers a shorter form leaves out; FindMatching does not look at them,
  // so they are not searched for as values.
  return FindMatching(3, tvType, videoCodec, audioCodec, sampleRate, channels, bitsPerSample, 0);
}

CQtExportSettings* CQuickTimeExportTypePersist::Find(ETvType tvType, const char* videoCodec, const char* audioCodec,
                                                     ULONG sampleRate, USHORT channels) const {
  return FindMatching(2, tvType, videoCodec, audioCodec, sampleRate, channels, 0, 0);
}

CQtExportSettings* CQuickTimeExportTypePersist::Find(ETvType tvType, const char* videoCodec, const char* audioCodec,
                                                     ULONG sampleRate) const {
  return FindMatching(1, tvType, videoCodec, audioCodec, sampleRate, 0, 0, 0);
}

CQtExportSettings* CQuickTimeExportTypePersist::Find(ETvType tvType, const char* videoCodec,
                                                     const char* audioCodec) const {
  return FindMatching(0, tvType, videoCodec, audioCodec, 0, 0, 0, 0);
}

// Relaxes the request step by step and returns the first hit; the TV standard is never relaxed.
// When no audio codec is asked, the second step already accepts any entry of the TV standard, so
// the later ones can add nothing.
CQtExportSettings* CQuickTimeExportTypePersist::RoughFind(ETvType tvType, const char* videoCodec,
                                                          const char* audioCodec, ULONG sampleRate, USHORT channels,
                                                          USHORT bitsPerSample, ULONG bitrate) const {
  if (CQtExportSettings* hit = Find(tvType, videoCodec, audioCodec, sampleRate, channels, bitsPerSample, bitrate))
    return hit;
  // An exact audio match counts for more than the video codec. Asked for video A with audio at
  // 128000 bit/s, this prefers an entry with video B at 128000 over one with video A at 192000,
  // which only the next step would accept.
  if (CQtExportSettings* hit = Find(tvType, "", audioCodec, sampleRate, channels, bitsPerSample, bitrate)) return hit;
  if (CQtExportSettings* hit = Find(tvType, videoCodec, audioCodec, sampleRate, channels, bitsPerSample)) return hit;
  if (CQtExportSettings* hit = Find(tvType, videoCodec, audioCodec, sampleRate, channels)) return hit;
  if (CQtExportSettings* hit = Find(tvType, videoCodec, audioCodec, sampleRate)) return hit;
  return Find(tvType, videoCodec, audioCodec);
}

// CQuickTimeExportPersist

CQuickTimeExportPersist* CQuickTimeExportPersist::sData = nullptr;

// Only the default constructor registers the object, and only while no store is registered; later
// objects work as ordinary, separate collections.
CQuickTimeExportPersist::CQuickTimeExportPersist() {
  if (!sData) sData = this;
}

// Does not touch sData, so a copy made by Clone never becomes the process's store, even when none
// is registered.
CQuickTimeExportPersist::CQuickTimeExportPersist(const CQuickTimeExportPersist& other)
    : CPersistObject(other), mExports(other.mExports) {}

// Replaces the contents only: sData keeps pointing at the same object, but pointers to its former
// entries must not be used afterwards.
CQuickTimeExportPersist& CQuickTimeExportPersist::operator=(const CQuickTimeExportPersist& other) {
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  mExports = other.mExports;
  return *this;
}

// Only the registered object resets the pointer. Another store still alive does not move up; sData
// stays null until a new one is default-constructed.
CQuickTimeExportPersist::~CQuickTimeExportPersist() {
  if (sData == this) sData = nullptr;
}

// Gives null instead of throwing when there is no memory for the object itself.
CPersistObject* CQuickTimeExportPersist::Clone() { return new (std::nothrow) CQuickTimeExportPersist(*this); }

void CQuickTimeExportPersist::Clear() { mExports.Clear(); }

void CQuickTimeExportPersist::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mExports.Save(kQuickTimeExportPersistExportTag, storage);
}

void CQuickTimeExportPersist::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Entries are read into a temporary list and moved over one at a time, so each can be checked
  // before it reaches mExports.
  CPersistList loaded(true);
  loaded.Load(kQuickTimeExportPersistExportTag, storage);
  // One entry per format: a second one of a format the file repeats goes.
  while (loaded.GetItemCount() > 0) {
    CPersistObject* item = loaded.GetAt(0);
    // Taken out before it is handed on, so the temporary list no longer holds an object that
    // mExports owns or that is deleted below. This also shrinks the list, which ends the loop.
    loaded.Remove(item);
    auto* entry = item && item->IsInstanceOf(CQuickTimeExportTypePersist::kType)
                      ? static_cast<CQuickTimeExportTypePersist*>(item)
                      : nullptr;
    // Find searches mExports, so the first entry of a format wins, including one held before the
    // load. An item of a wrong class, a repeated format or a refused add falls through to the
    // delete.
    if (entry && !Find(entry->GetSplitterType()) && mExports.Add(entry) >= 0) continue;
    delete item;
  }
}

CQuickTimeExportTypePersist* CQuickTimeExportPersist::Find(ESplitterType type) const {
  for (int i = 0; i < mExports.GetItemCount(); ++i) {
    auto* entry = static_cast<CQuickTimeExportTypePersist*>(mExports.GetAt(i));
    if (entry->GetSplitterType() == type) return entry;
  }
  return nullptr;
}

// Safe to repeat for the same format, since an existing entry is returned as it is. Null comes
// back only when the list refuses the new entry, which is then deleted.
CQuickTimeExportTypePersist* CQuickTimeExportPersist::Add(ESplitterType type) {
  if (CQuickTimeExportTypePersist* entry = Find(type)) return entry;
  auto* entry = new CQuickTimeExportTypePersist;
  entry->SetSplitterType(type);
  if (mExports.Add(entry) < 0) {
    delete entry;
    return nullptr;
  }
  return entry;
}

// Not const because it goes through Add: a lookup for an unknown format leaves an empty entry
// behind, which is then saved with the rest. The block returned stays owned by that entry.
CQtExportSettings* CQuickTimeExportPersist::Find(ESplitterType type, ETvType tvType, const char* videoCodec,
                                                 const char* audioCodec, ULONG sampleRate, USHORT channels,
                                                 USHORT bitsPerSample, ULONG bitrate) {
  CQuickTimeExportTypePersist* entry = Add(type);
  return entry ? entry->Find(tvType, videoCodec, audioCodec, sampleRate, channels, bitsPerSample, bitrate) : nullptr;
}

// Relaxes the output values only within the format asked; blocks of other formats are not
// considered.
CQtExportSettings* CQuickTimeExportPersist::RoughFind(ESplitterType type, ETvType tvType, const char* videoCodec,
                                                      const char* audioCodec, ULONG sampleRate, USHORT channels,
                                                      USHORT bitsPerSample, ULONG bitrate) {
  CQuickTimeExportTypePersist* entry = Add(type);
  return entry ? entry->RoughFind(tvType, videoCodec, audioCodec, sampleRate, channels, bitsPerSample, bitrate)
               : nullptr;
}

// CQuickTimePersist

CQuickTimePersist* CQuickTimePersist::sData = nullptr;

// Follows the same rule as the export store: the first default-constructed object registers
// itself, and copies do not.
CQuickTimePersist::CQuickTimePersist() {
  if (!sData) sData = this;
}

CQuickTimePersist::CQuickTimePersist(const CQuickTimePersist& other)
    : CPersistObject(other), mVideoData(other.mVideoData) {}

// Keeps this object's place in sData and replaces only the compressor blocks; the self test again
// guards against Clear emptying the source.
CQuickTimePersist& CQuickTimePersist::operator=(const CQuickTimePersist& other) {
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  mVideoData = other.mVideoData;
  return *this;
}

// A copy or a later object can be destroyed without unregistering the store in use.
CQuickTimePersist::~CQuickTimePersist() {
  if (sData == this) sData = nullptr;
}

CPersistObject* CQuickTimePersist::Clone() { return new (std::nothrow) CQuickTimePersist(*this); }

void CQuickTimePersist::Clear() { mVideoData.Clear(); }

void CQuickTimePersist::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mVideoData.Save(kQuickTimePersistVideoTag, storage);
}

// The collection is loaded as a whole; unlike the export store, nothing is filtered by class or
// format here.
void CQuickTimePersist::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mVideoData.Load(kQuickTimePersistVideoTag, storage);
}
