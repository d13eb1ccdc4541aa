/*
 * Copies, saves and loads a single profile name and generates its validated setter.
 */
#include "mediamodel/RealOutput.h"

IMPLEMENT_PERSISTENT_CLASS(CRealOutput, CPersistObject, kType)

CRealOutput::CRealOutput() = default;
CRealOutput::CRealOutput(const CRealOutput& other) : CPersistObject(other), mProfile(other.mProfile) {}

// Copies the name directly, bypassing ValidateProfile.
CRealOutput& CRealOutput::operator=(const CRealOutput& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mProfile = other.mProfile;
  return *this;
}

CRealOutput::~CRealOutput() = default;

void CRealOutput::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kProfileTag, mProfile.c_str());
}

void CRealOutput::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Fills the field without SetProfile, so a stored name is taken over without passing through
  // ValidateProfile.
  LoadText(storage, kProfileTag, mProfile);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CRealOutput, Profile, CString, const char*, mProfile, kProfileChanged)
