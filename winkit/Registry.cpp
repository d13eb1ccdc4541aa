/*
 * Reads and writes one setting, named by section and key, either through an INI profile or in the
 * registry. The general getters and setters pick the store at the time of the call, by whether a
 * profile is set. The InRegistry methods get a key handle from the virtual GetSectionKey, use it
 * for one value and close it again. CHwRegistry replaces just that step, so the same value code
 * works on a different part of the registry.
 */
#include "winkit/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/StringBuffer.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/IniProfile.h"
#include "winkit/RegistryUtils.h"

namespace {

// Also used when a setting is merely read, so a user without write rights on the key gets the
// default value back.
constexpr REGSAM kAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Null becomes empty text, and text longer than max characters is cut without an error.
std::string limited(const char* text, size_t max) { return text ? std::string(text).substr(0, max) : std::string(); }
std::string number(int v) { return std::to_string(v); }

// A missing subkey is created, so even reading a setting can leave new, empty keys behind.
HKEY createKey(HKEY parent, const char* name) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

char* defaultText(const char* defaultValue) { return UStringBuffer::Text(defaultValue ? defaultValue : ""); }

}  // namespace

CRegistry::CRegistry(const char* section, const char* key, CIniProfile* profile) : mProfile(profile) {
  SetSection(section);
  SetKey(key);
}
// The temporary number text lives until the delegated constructor returns, by which time
// SetSection and SetKey have copied it.
CRegistry::CRegistry(const char* section, int key, CIniProfile* profile)
    : CRegistry(section, number(key).c_str(), profile) {}
CRegistry::CRegistry(int section, const char* key, CIniProfile* profile)
    : CRegistry(number(section).c_str(), key, profile) {}
CRegistry::CRegistry(int section, int key, CIniProfile* profile)
    : CRegistry(number(section).c_str(), number(key).c_str(), profile) {}

void CRegistry::SetSection(const char* section) { mSection = limited(section, 1023); }
void CRegistry::SetKey(const char* key) { mKey = limited(key, 1023); }
void CRegistry::SetCompany(const char* company) { mCompany = limited(company, 255); }
void CRegistry::SetApplication(const char* application) { mApplication = limited(application, 255); }

const char* CRegistry::GetCompanyKey() const {
  return mCompany.empty() ? "Ombrelle" : UStringBuffer::Text(mCompany.c_str());
}

const char* CRegistry::GetApplicationKey() const {
  if (!mApplication.empty()) return UStringBuffer::Text(mApplication.c_str());
  return UApplicationUtils::GetRegistryName(StApplicationId::Id());
}

HKEY CRegistry::GetAppRegistryKey() {
  // Both names are copied into strings at once, so later use of the scratch texts cannot change
  // them.
  std::string company = GetCompanyKey();
  std::string application = GetApplicationKey();
  HKEY root = mCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  // "software" always exists on the platform; here it is made on first use.
  HKEY software = createKey(root, "software");
  if (!software) return nullptr;
  // Goes down one level at a time. A parent handle can be closed as soon as its child is open,
  // because the child handle stays valid without it. If the company key fails, appKey stays null
  // and the software handle is still closed.
  HKEY companyKey = createKey(software, company.c_str());
  HKEY appKey = companyKey ? createKey(companyKey, application.c_str()) : nullptr;
  if (companyKey) RegCloseKey(companyKey);
  RegCloseKey(software);
  return appKey;
}

HKEY CRegistry::GetSectionKey() {
  HKEY app = GetAppRegistryKey();
  if (!app) return nullptr;
  HKEY section = createKey(app, mSection.c_str());
  RegCloseKey(app);
  return section;
}

char* CRegistry::GetTextValue(const char* defaultValue) {
  if (mProfile) return mProfile->Read(mSection.c_str(), mKey.c_str(), defaultValue);
  return GetTextValueInRegistry(defaultValue);
}

ULONG CRegistry::GetValue(ULONG defaultValue) {
  if (!mProfile) return GetValueInRegistry(defaultValue);
  char def[16];
  // The number passes through signed decimal text: 4294967295 becomes "-1", and the cast after
  // atoi turns -1 back into 4294967295. The longest text, "-2147483648", needs 12 bytes with its
  // terminator.
  std::snprintf(def, sizeof def, "%d", static_cast<LONG>(defaultValue));
  return static_cast<ULONG>(std::atoi(mProfile->Read(mSection.c_str(), mKey.c_str(), def)));
}

bool CRegistry::SetTextValue(const char* text) {
  if (mProfile) return mProfile->Write(mSection.c_str(), mKey.c_str(), text);
  return SetTextValueInRegistry(text);
}

bool CRegistry::SetValue(ULONG value) {
  if (!mProfile) return SetValueInRegistry(value);
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<LONG>(value));
  return mProfile->Write(mSection.c_str(), mKey.c_str(), text);
}

char* CRegistry::GetTextValueInRegistry(const char* defaultValue) {
  HKEY key = GetSectionKey();
  if (!key) return defaultText(defaultValue);
  DWORD size = 0;
  char* result = nullptr;
  // The value is read whole, whatever its length (within reason).
  if (RegQueryValueExA(key, mKey.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
      size < URegistryUtils::kMaxTextValue) {
    // Leaves one byte beyond the data, because registry text can be stored without a terminator.
    char* buf = UStringBuffer::Reserve(size + 1);
    // Tells the second query how much room there is. If the value has grown since the first query,
    // this one fails and the default is returned.
    DWORD got = size;
    if (RegQueryValueExA(key, mKey.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &got) == ERROR_SUCCESS)
      result = buf;
  }
  RegCloseKey(key);
  return result ? result : defaultText(defaultValue);
}

ULONG CRegistry::GetValueInRegistry(ULONG defaultValue) {
  HKEY key = GetSectionKey();
  if (!key) return defaultValue;
  DWORD value = 0, size = sizeof value;
  // A value longer than four bytes does not fit and fails the query, which gives the default.
  LONG r = RegQueryValueExA(key, mKey.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? value : defaultValue;
}

bool CRegistry::SetTextValueInRegistry(const char* text) {
  HKEY key = GetSectionKey();
  if (!key) return false;
  const char* t = text ? text : "";
  // The stored length counts the terminator, so "abc" takes 4 bytes and a null text is stored as a
  // single zero byte.
  LONG r = RegSetValueExA(key, mKey.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(t),
                          static_cast<DWORD>(std::strlen(t) + 1));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

bool CRegistry::SetValueInRegistry(ULONG value) {
  HKEY key = GetSectionKey();
  if (!key) return false;
  DWORD v = value;
  LONG r = RegSetValueExA(key, mKey.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

CHwRegistry::CHwRegistry(const char* section, const char* key) : CRegistry(section, key, nullptr) {}

// With read access alone, the inherited registry setters fail and return false, while a missing
// key makes the getters return their default.
HKEY CHwRegistry::GetSectionKey() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, mSection.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}
