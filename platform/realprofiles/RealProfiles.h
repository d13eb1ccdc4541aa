// The RealMedia profile library: the system object that lists the RealMedia
// encoding profiles (audiences) and the profiles themselves. The encoders are
// FFmpeg's (RealVideo 1.0 and 2.0, RealAudio 1.0); the profiles are the
// audiences of RealAudiences.h whose encoders FFmpeg has, in that order.
// Without the RealAudio encoder there is no encoder and no profile at all;
// callers then take their failure paths (no profile found, the RealMedia
// codec entries inactive).
//
// The first system object made is CRealSystem::sSystem until it is destroyed.
// The system object owns its profiles. One thread uses it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CRealProfile {
 public:
  CRealProfile(const char* name, bool hasVideo, int videoBitrate = 0, int audioBitrate = 0)
      : mName(name ? name : ""), mHasVideo(hasVideo), mVideoBitrate(videoBitrate), mAudioBitrate(audioBitrate) {}
  const char* GetName() const { return mName.c_str(); }
  bool GetHasVideo() const { return mHasVideo; }
  // Bits per second (0 for no video).
  int GetVideoBitrate() const { return mVideoBitrate; }
  int GetAudioBitrate() const { return mAudioBitrate; }

 private:
  std::string mName;
  bool mHasVideo;
  int mVideoBitrate;
  int mAudioBitrate;
};

class CRealSystem {
 public:
  static CRealSystem* sSystem;

  CRealSystem();
  CRealSystem(const CRealSystem&) = delete;
  CRealSystem& operator=(const CRealSystem&) = delete;
  ~CRealSystem();

  // Whether a RealMedia encoder is installed (FFmpeg's RealAudio encoder;
  // video profiles need a RealVideo one too).
  bool HasEncoder() const { return !mProfiles.empty(); }
  int GetProfileCount() const { return static_cast<int>(mProfiles.size()); }
  // Null outside the list.
  CRealProfile* GetProfile(int index) const;
  // The profile of exactly that name, or null.
  CRealProfile* FindProfile(const char* name) const;
  // With true the first profile without video, with false the first with; null when none.
  CRealProfile* FindFirst(bool audioOnly) const;

 private:
  std::vector<std::unique_ptr<CRealProfile>> mProfiles;
};
