#include "platform/realprofiles/RealProfiles.h"

CRealSystem* CRealSystem::sSystem = nullptr;

CRealSystem::CRealSystem() {
  if (!sSystem) sSystem = this;
}

CRealSystem::~CRealSystem() {
  if (sSystem == this) sSystem = nullptr;
}

CRealProfile* CRealSystem::GetProfile(int index) const {
  return index >= 0 && index < GetProfileCount() ? mProfiles[static_cast<size_t>(index)].get() : nullptr;
}

CRealProfile* CRealSystem::FindProfile(const char* name) const {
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
