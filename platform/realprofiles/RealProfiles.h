// The RealMedia profile library: the system object that lists the RealMedia
// encoding profiles (audiences) and the profiles themselves. No RealMedia
// encoder exists on this platform, so the system object lists no profile and
// reports no encoder; callers take their failure paths (no profile found, the
// RealMedia codec entries inactive).
//
// The first system object made is CRealSystem::sSystem until it is destroyed.
// The system object owns its profiles. One thread uses it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CRealProfile {
 public:
  CRealProfile(const char* name, bool hasVideo) : mName(name ? name : ""), mHasVideo(hasVideo) {}
  const char* GetName() const { return mName.c_str(); }
  bool GetHasVideo() const { return mHasVideo; }

 private:
  std::string mName;
  bool mHasVideo;
};

class CRealSystem {
 public:
  static CRealSystem* sSystem;

  CRealSystem();
  CRealSystem(const CRealSystem&) = delete;
  CRealSystem& operator=(const CRealSystem&) = delete;
  ~CRealSystem();

  // Whether a RealMedia encoder is installed (never, here).
  bool HasEncoder() const { return false; }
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
