/*
 * Keeps the version and profile name of a Windows Media output and copies, saves and loads them as
 * a pair. A new object starts with version 8 and no profile name.
 */
#include "mediamodel/WmOutput2.h"

IMPLEMENT_PERSISTENT_CLASS(CWmOutput2, CPersistObject, kType)

CWmOutput2::CWmOutput2() : mVersion(8) {}

CWmOutput2::CWmOutput2(const CWmOutput2& other)
    : CPersistObject(other), mVersion(other.mVersion), mProfile(other.mProfile) {}

CWmOutput2& CWmOutput2::operator=(const CWmOutput2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mVersion = other.mVersion;
  mProfile = other.mProfile;
  return *this;
}

CWmOutput2::~CWmOutput2() = default;

void CWmOutput2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kVersionTag, mVersion);
  storage.Save(kProfileTag, mProfile.c_str());
}

// Both values go straight into the members, so nothing here checks that the profile name belongs
// to the loaded version.
void CWmOutput2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kVersionTag, mVersion);
  LoadText(storage, kProfileTag, mProfile);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CWmOutput2, Version, USHORT, USHORT, mVersion, kVersionChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CWmOutput2, Profile, CString, const char*, mProfile, kProfileChanged)
