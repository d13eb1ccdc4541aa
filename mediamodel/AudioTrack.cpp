/*
 * Extends a media track with its audio format, which is saved and loaded as a nested object after
 * the base part, and turns that format into a short text for display.
 */
#include "mediamodel/AudioTrack.h"

IMPLEMENT_PERSISTENT_CLASS(CAudioTrack, CMediaTrack, kType)

CAudioTrack::CAudioTrack() = default;

CAudioTrack::CAudioTrack(const CAudioTrack& other) : CMediaTrack(other), mAudioInfo(other.mAudioInfo) {}

CAudioTrack& CAudioTrack::operator=(const CAudioTrack& other) {
  if (this == &other) return *this;
  CMediaTrack::operator=(other);
  mAudioInfo = other.mAudioInfo;
  return *this;
}

CAudioTrack::~CAudioTrack() = default;

void CAudioTrack::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaTrack::SaveSelf(key, storage);
  mAudioInfo.Save(kInfoTag, storage);
}

void CAudioTrack::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaTrack::LoadSelf(key, storage);
  mAudioInfo.Load(kInfoTag, storage);
}

CString CAudioTrack::GetSummary() {
  CString text;
  // Both numbers must be nonzero: 44100 and 2 give "44100hz, 2ch", while 44100 and 0 give
  // "Unknown".
  if (mAudioInfo.GetSampleRate() && mAudioInfo.GetChannel())
    text.Format("%dhz, %dch", static_cast<int>(mAudioInfo.GetSampleRate()), static_cast<int>(mAudioInfo.GetChannel()));
  else
    text = "Unknown";
  return text;
}
