// An audio stream of a media file with its format.
#pragma once

#include "mediamodel/AudioInfo2.h"
#include "mediamodel/MediaTrack.h"

class CAudioTrack : public CMediaTrack {
 public:
  static constexpr LONG kType = FourCC("atrk");

  CAudioTrack();
  CAudioTrack(const CAudioTrack& other);
  CAudioTrack& operator=(const CAudioTrack& other);
  ~CAudioTrack() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // "44100hz, 2ch", or "Unknown" while rate or channels are 0.
  CString GetSummary() override;

  CAudioInfo2& GetAudioInfo() { return mAudioInfo; }

 protected:
  static constexpr const char* kInfoTag = "info";

  CAudioInfo2 mAudioInfo;
};
