// A RealMedia output: the profile name.
#pragma once

#include "mediamodel/PropertyChange.h"

// Holds the name as text only; nothing here checks that such a profile exists.
class CRealOutput : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("rlop");
  static constexpr LONG kProfileChanged = FourCC("rlop");

  CRealOutput();
  CRealOutput(const CRealOutput& other);
  CRealOutput& operator=(const CRealOutput& other);
  ~CRealOutput() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Returns a new string, so an override can store a text that differs from the one passed in.
  virtual CString ValidateProfile(const char* profile);
  virtual void SideEffectProfileChanged();

  const CString& GetProfile() const { return mProfile; }
  bool SetProfile(const char* profile);

 protected:
  // Shared by saving and loading; changing it would leave names already stored unread.
  static constexpr const char* kProfileTag = "profile";

  CString mProfile;
};
