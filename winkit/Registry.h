// One setting by section and key: in the registry under the maker's key of the
// running application, or in an INI file when a profile is given.
//   registry: <root>\software\<company>\<application>\<section>, value <key>
//   INI:      [<section>] <key>=<value>
#pragma once

#include <string>

#include "platform/win32/registry.h"
#include "platform/win32/types.h"

class CIniProfile;

class CRegistry {
 public:
  // A number is taken as its "%d" text.
  CRegistry(const char* section, const char* key, CIniProfile* profile = nullptr);
  CRegistry(const char* section, int key, CIniProfile* profile = nullptr);
  CRegistry(int section, const char* key, CIniProfile* profile = nullptr);
  CRegistry(int section, int key, CIniProfile* profile = nullptr);
  CRegistry(const CRegistry&) = default;
  CRegistry& operator=(const CRegistry&) = default;
  virtual ~CRegistry() = default;

  void SetIniFile(CIniProfile* profile) { mProfile = profile; }
  void SetSection(const char* section);
  void SetKey(const char* key);
  void SetCompany(const char* company);
  void SetApplication(const char* application);
  void SetCurrentUser(bool currentUser) { mCurrentUser = currentUser; }

  // The company ("Ombrelle" when empty) and the application (the running
  // application's registry name when empty).
  const char* GetCompanyKey() const;
  const char* GetApplicationKey() const;

  // Opened (created when missing) keys; the caller closes them. Null on failure.
  HKEY GetAppRegistryKey();
  virtual HKEY GetSectionKey();

  // Through the INI profile when one is set, else the registry.
  virtual char* GetTextValue(const char* defaultValue);
  virtual ULONG GetValue(ULONG defaultValue);
  virtual bool SetTextValue(const char* text);
  virtual bool SetValue(ULONG value);

  virtual char* GetTextValueInRegistry(const char* defaultValue);
  virtual ULONG GetValueInRegistry(ULONG defaultValue);
  virtual bool SetTextValueInRegistry(const char* text);
  virtual bool SetValueInRegistry(ULONG value);

 protected:
  CIniProfile* mProfile = nullptr;  // not owned
  std::string mCompany;
  std::string mApplication;
  std::string mSection;
  std::string mKey;
  bool mCurrentUser = true;
};

// Machine-wide values outside the maker's key: <section> is a full key path
// under HKEY_LOCAL_MACHINE, opened for reading only and never created.
class CHwRegistry : public CRegistry {
 public:
  CHwRegistry(const char* section, const char* key);
  HKEY GetSectionKey() override;
};
