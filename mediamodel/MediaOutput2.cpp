/*
 * Describes one complete output by joining the general switches with a settings object for each
 * kind of track. Copying and storing hand each settings object its own part, after the base class
 * has done its share. The two track switches depend on each other: each validator looks at the
 * other switch, so the order in which they are set matters.
 */
#include "mediamodel/MediaOutput2.h"

#include <cstring>

#include "corekit/persist/EnumMap.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaOutput2, COutputType2, kType)

CMediaOutput2::CMediaOutput2() : mWantsVideo(true), mWantsAudio(true), mTvType(kTvNone), mLoop(false) {}

CMediaOutput2::CMediaOutput2(const CMediaOutput2& other)
    : COutputType2(other),
      mWantsVideo(other.mWantsVideo),
      mWantsAudio(other.mWantsAudio),
      mTvType(other.mTvType),
      mVideoOutput(other.mVideoOutput),
      mAudioOutput(other.mAudioOutput),
      mWmOutput(other.mWmOutput),
      mRealOutput(other.mRealOutput),
      mSnapshotOutput(other.mSnapshotOutput),
      mLoop(other.mLoop) {}

CMediaOutput2& CMediaOutput2::operator=(const CMediaOutput2& other) {
  if (this == &other) return *this;
  COutputType2::operator=(other);
  mWantsVideo = other.mWantsVideo;
  mWantsAudio = other.mWantsAudio;
  mTvType = other.mTvType;
  mVideoOutput = other.mVideoOutput;
  mAudioOutput = other.mAudioOutput;
  mWmOutput = other.mWmOutput;
  mRealOutput = other.mRealOutput;
  mSnapshotOutput = other.mSnapshotOutput;
  mLoop = other.mLoop;
  return *this;
}

CMediaOutput2::~CMediaOutput2() = default;

// Supplies the texts for the TV type's key and leaves other keys, including a null one, to the
// base class.
bool CMediaOutput2::GetEnumText(const char* key, CEnumMap& map) {
  if (key && std::strcmp(key, kTvTypeTag) == 0) {
    map.Add(kTvNone, "-");
    map.Add(kTvNtsc, "NTSC");
    map.Add(kTvPal, "PAL");
    return true;
  }
  return COutputType2::GetEnumText(key, map);
}

void CMediaOutput2::SaveSelf(const char* key, CPersistStorage& storage) {
  COutputType2::SaveSelf(key, storage);
  storage.Save(kWantsVideoTag, mWantsVideo);
  storage.Save(kWantsAudioTag, mWantsAudio);
  storage.Save(kTvTypeTag, static_cast<LONG>(mTvType));
  mVideoOutput.Save(kVideoOutputTag, storage);
  mAudioOutput.Save(kAudioOutputTag, storage);
  mWmOutput.Save(kWmOutputTag, storage);
  mRealOutput.Save(kRealOutputTag, storage);
  mSnapshotOutput.Save(kSnapshotOutputTag, storage);
  storage.Save(kLoopTag, mLoop);
}

// The track switches are loaded straight into the fields, so the rule that the validators keep is
// not applied to stored values.
void CMediaOutput2::LoadSelf(const char* key, CPersistStorage& storage) {
  COutputType2::LoadSelf(key, storage);
  storage.Load(kWantsVideoTag, mWantsVideo);
  storage.Load(kWantsAudioTag, mWantsAudio);
  LoadEnum(storage, kTvTypeTag, mTvType);
  mVideoOutput.Load(kVideoOutputTag, storage);
  mAudioOutput.Load(kAudioOutputTag, storage);
  mWmOutput.Load(kWmOutputTag, storage);
  mRealOutput.Load(kRealOutputTag, storage);
  mSnapshotOutput.Load(kSnapshotOutputTag, storage);
  storage.Load(kLoopTag, mLoop);
}

bool CMediaOutput2::UseVbrExtension() {
  // The search is case-sensitive, so "vbr" in a profile name does not count, and the profile
  // matters only for the RealMedia splitter type.
  return mSplitterType == kSplitterRealMedia && std::strstr(mRealOutput.GetProfile().c_str(), "VBR") != nullptr;
}

// Switching off the last wanted track is answered with true, so it stays on. To go from video only
// to audio only, switch audio on first and then video off; in the other order the first call
// leaves video on.
bool CMediaOutput2::ValidateWantsVideo(bool wants) { return mWantsAudio ? wants : true; }
void CMediaOutput2::SideEffectWantsVideoChanged() {}
bool CMediaOutput2::ValidateWantsAudio(bool wants) { return mWantsVideo ? wants : true; }
void CMediaOutput2::SideEffectWantsAudioChanged() {}

// The index is ignored, so every index gives the same object, and changes made through the
// reference act on this output directly.
CVideoOutput2& CMediaOutput2::GetVideoOutput(unsigned char) { return mVideoOutput; }
CAudioOutput2& CMediaOutput2::GetAudioOutput(unsigned char) { return mAudioOutput; }

// The two track switches use the setter macro alone, because their validators and side effects are
// written out above.
IMPLEMENT_DATA_SETTER(CMediaOutput2, WantsVideo, bool, mWantsVideo, kWantsVideoChanged)
IMPLEMENT_DATA_SETTER(CMediaOutput2, WantsAudio, bool, mWantsAudio, kWantsAudioChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaOutput2, TvType, ETvType, ETvType, mTvType, kTvTypeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaOutput2, Loop, bool, bool, mLoop, kLoopChanged)
