/*
 * Asks FFmpeg once, in the constructor, which encoders it has, and answers every lookup by walking
 * the resulting list in table order.
 */
#include "platform/realprofiles/RealProfiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/realprofiles/RealAudiences.h"

CRealSystem* CRealSystem::sSystem = nullptr;

CRealSystem::CRealSystem() {
  if (!sSystem) sSystem = this;
  if (!avcodec_find_encoder_by_name(realprofiles::kAudioCodec)) return;
  for (const realprofiles::RealAudience& a : realprofiles::kAudiences) {
    // The entry without video must skip the lookup, as its codec name is null. Without rv10, three
    // of the seven audiences drop out and the other four keep their order.
    if (a.hasVideo && !avcodec_find_encoder_by_name(a.videoCodec)) continue;
    mProfiles.push_back(
        std::make_unique<CRealProfile>(a.name, a.hasVideo, a.videoBitrate, realprofiles::kAudioBitrate));
  }
}

CRealSystem::~CRealSystem() {
  if (sSystem == this) sSystem = nullptr;
}

CRealProfile* CRealSystem::GetProfile(int index) const {
  return index >= 0 && index < GetProfileCount() ? mProfiles[static_cast<size_t>(index)].get() : nullptr;
}

CRealProfile* CRealSystem::FindProfile(const char* name) const {
  // Null becomes an empty string, which matches no profile, as no audience has an empty name.
  const std::string wanted = name ? name : "";
  for (const auto& profile : mProfiles)
    if (wanted == profile->GetName()) return profile.get();
  return nullptr;
}

CRealProfile* CRealSystem::FindFirst(bool audioOnly) const {
  for (const auto& profile : mProfiles)
    if (!profile->GetHasVideo() == audioOnly) return profile.get();
  return nullptr;
}
