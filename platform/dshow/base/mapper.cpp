/*
 * Keeps the registry records of filters and filter categories under HKEY_CLASSES_ROOT.
 * CFilterMapper2 checks its arguments, puts the legacy category in place of a null one and hands
 * over to the free functions, which build the key path and write or delete the values. A filter's
 * record is one key below its category's Instance key, with each pin packed into one line of text.
 * Registry errors come back as HRESULTs, and the first failure ends a sequence of writes.
 */
#include "platform/dshow/base/mapper.h"

#include <cstdio>
#include <new>
#include <vector>

#include "platform/com/automation.h"

namespace dshow::base {
namespace {

HRESULT fromWin32(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

// Puts a backslash before each separator and each backslash, so a name cannot end its field early:
// a;b becomes a\;b.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ';' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string narrow(LPCWSTR text) { return text ? com::Narrow(text) : std::string(); }

// A null or empty instance falls back to the filter's GUID. Writing and removing both build the
// path here, so a record is found again only with the same category and the same instance name, or
// the same filter when none was given.
std::string instanceKey(const CLSID& category, LPCWSTR instance, REFCLSID filter) {
  std::string name = instance && *instance ? narrow(instance) : GuidText(filter);
  return "CLSID\\" + GuidText(category) + "\\Instance\\" + name;
}

}  // namespace

std::string GuidText(const GUID& g) {
  // The text takes 38 characters (32 hex digits, 4 hyphens, 2 braces) and a terminator, so 40
  // bytes hold it.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// Packs one pin into fields split by semicolons, with the types as major/minor pairs split by
// commas. A pin named In that is rendered starts "name=In;output=0;rendered=1". Absent GUIDs are
// written as GUID_NULL and absent names as empty text, so every field is there in the same order.
std::string PinRecordText(const REGFILTERPINS& pin) {
  std::string text = "name=" + escaped(narrow(pin.strName));
  text += ";output=" + std::string(pin.bOutput ? "1" : "0");
  text += ";rendered=" + std::string(pin.bRendered ? "1" : "0");
  text += ";zero=" + std::string(pin.bZero ? "1" : "0");
  text += ";many=" + std::string(pin.bMany ? "1" : "0");
  text += ";filter=" + GuidText(pin.clsConnectsToFilter ? *pin.clsConnectsToFilter : GUID_NULL);
  text += ";pin=" + escaped(narrow(pin.strConnectsToPin));
  text += ";types=";
  // A null type list counts as empty, whatever nMediaTypes says.
  for (UINT i = 0; i < pin.nMediaTypes && pin.lpMediaType; ++i) {
    const REGPINTYPES& t = pin.lpMediaType[i];
    if (i) text += ',';
    text += GuidText(t.clsMajorType ? *t.clsMajorType : GUID_NULL) + "/" +
            GuidText(t.clsMinorType ? *t.clsMinorType : GUID_NULL);
  }
  return text;
}

HRESULT SetStringValue(HKEY root, const std::string& key, const char* name, const std::string& value) {
  HKEY k = nullptr;
  LONG r = RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k, nullptr);
  if (r != ERROR_SUCCESS) return fromWin32(r);
  // The size of a REG_SZ value includes its terminator, hence the + 1.
  r = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
  return fromWin32(r);
}

HRESULT SetDwordValue(HKEY root, const std::string& key, const char* name, DWORD value) {
  HKEY k = nullptr;
  LONG r = RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k, nullptr);
  if (r != ERROR_SUCCESS) return fromWin32(r);
  r = RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(k);
  return fromWin32(r);
}

// Deletes depth first, because RegDeleteKeyA refuses a key that still has subkeys. A missing key
// counts as done, so removing a record twice succeeds. A failure below stops the walk and leaves
// the parent in place.
HRESULT DeleteKeyTree(HKEY root, const std::string& key) {
  HKEY k = nullptr;
  LONG r = RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k);
  if (r == ERROR_FILE_NOT_FOUND) return S_OK;
  if (r != ERROR_SUCCESS) return fromWin32(r);
  std::vector<std::string> subkeys;
  char name[512];
  // The names are collected before anything is deleted, since deleting during the enumeration
  // would shift the indexes and skip subkeys.
  for (DWORD i = 0; RegEnumKeyA(k, i, name, sizeof(name)) == ERROR_SUCCESS; ++i) subkeys.emplace_back(name);
  RegCloseKey(k);
  for (const std::string& sub : subkeys) {
    HRESULT hr = DeleteKeyTree(root, key + "\\" + sub);
    if (FAILED(hr)) return hr;
  }
  r = RegDeleteKeyA(root, key.c_str());
  return r == ERROR_FILE_NOT_FOUND ? S_OK : fromWin32(r);
}

HRESULT WriteFilterRecords(REFCLSID filter, LPCWSTR name, const CLSID& category, LPCWSTR instance,
                           const REGFILTER2& info) {
  std::string key = instanceKey(category, instance, filter);
  // A record written before (another version of the module) is replaced whole.
  HRESULT hr = DeleteKeyTree(HKEY_CLASSES_ROOT, key);
  if (SUCCEEDED(hr)) hr = SetStringValue(HKEY_CLASSES_ROOT, key, "FriendlyName", narrow(name));
  if (SUCCEEDED(hr)) hr = SetStringValue(HKEY_CLASSES_ROOT, key, "CLSID", GuidText(filter));
  if (SUCCEEDED(hr)) hr = SetDwordValue(HKEY_CLASSES_ROOT, key, "Merit", info.dwMerit);
  // A null pin array is recorded as no pins, so the loop below never reads through it.
  ULONG pins = info.rgPins ? info.cPins : 0;
  if (SUCCEEDED(hr)) hr = SetDwordValue(HKEY_CLASSES_ROOT, key, "Pins", pins);
  // The values are named "Pin 0" up to "Pin n-1", matching the count in "Pins". Had the old key
  // been kept, a record going from three pins to two would still hold "Pin 2".
  for (ULONG i = 0; SUCCEEDED(hr) && i < pins; ++i)
    hr = SetStringValue(HKEY_CLASSES_ROOT, key, ("Pin " + std::to_string(i)).c_str(), PinRecordText(info.rgPins[i]));
  return hr;
}

HRESULT RemoveFilterRecords(const CLSID& category, LPCWSTR instance, REFCLSID filter) {
  return DeleteKeyTree(HKEY_CLASSES_ROOT, instanceKey(category, instance, filter));
}

HRESULT WriteCategory(REFCLSID category, DWORD merit, LPCWSTR description) {
  std::string key = "CLSID\\" + GuidText(category);
  HRESULT hr = SetStringValue(HKEY_CLASSES_ROOT, key, "FriendlyName", narrow(description));
  if (SUCCEEDED(hr)) hr = SetDwordValue(HKEY_CLASSES_ROOT, key, "Merit", merit);
  // Creates the Instance key that the filter records go under. An existing one is only opened, so
  // writing a category again keeps its filters.
  if (SUCCEEDED(hr)) {
    HKEY k = nullptr;
    LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, (key + "\\Instance").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE, nullptr, &k, nullptr);
    if (r == ERROR_SUCCESS) RegCloseKey(k);
    hr = fromWin32(r);
  }
  return hr;
}

IUnknown* CreateFilterMapper2(IUnknown* outer, HRESULT* result) {
  HRESULT hr = S_OK;
  CUnknown* mapper = CFilterMapper2::CreateInstance(outer, &hr);
  if (result) *result = hr;
  if (!mapper) return nullptr;
  // This reference is the caller's. It is taken on the mapper's own count, not through the outer
  // object, to match the inner unknown returned below.
  mapper->NonDelegatingAddRef();
  return mapper->GetInner();
}

}  // namespace dshow::base

CUnknown* CFilterMapper2::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* mapper = new (std::nothrow) CFilterMapper2(outer, result);
  if (!mapper && result) *result = E_OUTOFMEMORY;
  return mapper;
}

HRESULT CFilterMapper2::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IFilterMapper2) return GetInterface(static_cast<IFilterMapper2*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CFilterMapper2::CreateCategory(REFCLSID category, DWORD merit, LPCWSTR description) {
  return dshow::base::WriteCategory(category, merit, description);
}

HRESULT CFilterMapper2::UnregisterFilter(const CLSID* category, LPCOLESTR instance, REFCLSID filter) {
  // Must default to the same category as RegisterFilter, or a filter registered without one would
  // not be found here.
  return dshow::base::RemoveFilterRecords(category ? *category : CLSID_LegacyAmFilterCategory, instance, filter);
}

HRESULT CFilterMapper2::RegisterFilter(REFCLSID filter, LPCWSTR name, IMoniker** moniker, const CLSID* category,
                                       LPCOLESTR instance, const REGFILTER2* info) {
  // Cleared before the checks, so an early return leaves null there and not a stray pointer.
  if (moniker) *moniker = nullptr;
  if (!name || !info) return E_POINTER;
  // The version tells which pin layout the structure carries; WriteFilterRecords reads cPins and
  // rgPins, which belong to version 1.
  if (info->dwVersion != 1) return E_INVALIDARG;
  return dshow::base::WriteFilterRecords(filter, name, category ? *category : CLSID_LegacyAmFilterCategory, instance,
                                         *info);
}
