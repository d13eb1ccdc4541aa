/*
 * Adds a wanted format, an automatic-settings flag and an audio mode to the common track output.
 * Saving, loading and copying each handle the base part first and then these members, with the
 * format stored as a nested object under its own tag.
 */
#include "mediamodel/AudioOutput2.h"

IMPLEMENT_PERSISTENT_CLASS(CAudioOutput2, CTrackOutput, kType)

CAudioOutput2::CAudioOutput2() : mAutoSettings(false), mAudioMode(kAudioModeMusic) {
  // The default is 48 kHz stereo with 16-bit samples, which uncompressed makes 48000 x 2 x 2 =
  // 192000 bytes a second.
  mAudioInfo.SetSampleRate(48000);
  mAudioInfo.SetChannel(2);
  mAudioInfo.SetBitsPerSample(16);
}

CAudioOutput2::CAudioOutput2(const CAudioOutput2& other)
    : CTrackOutput(other),
      mAudioInfo(other.mAudioInfo),
      mAutoSettings(other.mAutoSettings),
      mAudioMode(other.mAudioMode) {}

CAudioOutput2& CAudioOutput2::operator=(const CAudioOutput2& other) {
  if (this == &other) return *this;
  CTrackOutput::operator=(other);
  // Uses the format's own assignment, so this object keeps a separate copy.
  mAudioInfo = other.mAudioInfo;
  mAutoSettings = other.mAutoSettings;
  mAudioMode = other.mAudioMode;
  return *this;
}

CAudioOutput2::~CAudioOutput2() = default;

void CAudioOutput2::SaveSelf(const char* key, CPersistStorage& storage) {
  CTrackOutput::SaveSelf(key, storage);
  mAudioInfo.Save(kInfoTag, storage);
  storage.Save(kAutoSettingsTag, mAutoSettings);
  // The enum is written as a LONG and read back through LoadEnum.
  storage.Save(kAudioModeTag, static_cast<LONG>(mAudioMode));
}

void CAudioOutput2::LoadSelf(const char* key, CPersistStorage& storage) {
  CTrackOutput::LoadSelf(key, storage);
  mAudioInfo.Load(kInfoTag, storage);
  storage.Load(kAutoSettingsTag, mAutoSettings);
  LoadEnum(storage, kAudioModeTag, mAudioMode);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioOutput2, AutoSettings, bool, bool, mAutoSettings, kAutoSettingsChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioOutput2, AudioMode, EAudioMode, EAudioMode, mAudioMode, kAudioModeChanged)
