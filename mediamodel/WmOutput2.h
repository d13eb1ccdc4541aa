// A Windows Media output: the profile set (by version) and the profile name.
#pragma once

#include "mediamodel/PropertyChange.h"

// Version and profile are separate properties: each has its own hooks and change code, and nothing
// declared here links them.
class CWmOutput2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("wmcd");
  // Equal to kType, so the number alone does not tell the type from a version change.
  static constexpr LONG kVersionChanged = FourCC("wmcd");
  static constexpr LONG kProfileChanged = FourCC("wmce");

  CWmOutput2();
  CWmOutput2(const CWmOutput2& other);
  CWmOutput2& operator=(const CWmOutput2& other);
  ~CWmOutput2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual USHORT ValidateVersion(USHORT version);
  virtual void SideEffectVersionChanged();
  virtual CString ValidateProfile(const char* profile);
  virtual void SideEffectProfileChanged();

  USHORT GetVersion() const { return mVersion; }
  bool SetVersion(USHORT version);
  // Returns the member itself, so a later SetProfile changes the text seen through the reference.
  const CString& GetProfile() const { return mProfile; }
  bool SetProfile(const char* profile);

 protected:
  static constexpr const char* kVersionTag = "version";
  static constexpr const char* kProfileTag = "profile";

  // The constructor sets this to 8.
  USHORT mVersion;
  CString mProfile;
};
