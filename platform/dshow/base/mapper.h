// The filter mapper's write path: what a module's registration records in the
// registry store (HKEY_CLASSES_ROOT, the machine file "classes.reg"), and the
// IFilterMapper2 object (CLSID_FilterMapper2) over it.
//
// Layout, read back by the system device enumerator:
//   CLSID\{category}                      "FriendlyName" = description, "Merit" = DWORD
//   CLSID\{category}\Instance\{instance}  "FriendlyName" = filter name
//                                         "CLSID" = "{filter clsid}", "Merit" = DWORD
//                                         "Pins" = DWORD count, "Pin 0".. = text records
// The instance name is the filter's CLSID text unless one is given. A pin
// record is a text of fields separated by ';' ("\;" and "\\" inside names):
//   name=Input;output=0;rendered=0;zero=0;many=0;filter={...};pin=;types={major}/{minor},...
// Unregistration removes the instance key and everything below it.
//
// The functions are in the base library so that a module registers itself
// without the runtime's shared library; the mapper object is the same code
// for callers that create it by CLSID. Any thread; the store serialises.
#pragma once

#include <string>

#include "platform/dshow/base/unknown.h"
#include "platform/dshow/interfaces.h"
#include "platform/win32/registry.h"

namespace dshow::base {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidText(const GUID& guid);
// The text of one pin record (the layout above).
std::string PinRecordText(const REGFILTERPINS& pin);

HRESULT WriteFilterRecords(REFCLSID filter, LPCWSTR name, const CLSID& category, LPCWSTR instance,
                           const REGFILTER2& info);
HRESULT RemoveFilterRecords(const CLSID& category, LPCWSTR instance, REFCLSID filter);
HRESULT WriteCategory(REFCLSID category, DWORD merit, LPCWSTR description);

// The mapper in the class table's shape (com::CreateFunction): its
// non-delegating IUnknown with one reference, for the runtime library to
// register under CLSID_FilterMapper2. Modules do not register it: their copy
// would leave the table when they are unloaded.
IUnknown* CreateFilterMapper2(IUnknown* outer, HRESULT* result);

// Registry helpers on HKEY_CLASSES_ROOT-like roots (paths with '\').
HRESULT SetStringValue(HKEY root, const std::string& key, const char* name, const std::string& value);
HRESULT SetDwordValue(HKEY root, const std::string& key, const char* name, DWORD value);
// Deletes the key and all below it; S_OK also when it was not there.
HRESULT DeleteKeyTree(HKEY root, const std::string& key);

}  // namespace dshow::base

class CFilterMapper2 final : public CUnknown, public IFilterMapper2 {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CFilterMapper2(IUnknown* outer, HRESULT* result) : CUnknown("CFilterMapper2", outer, result) {}

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT CreateCategory(REFCLSID category, DWORD merit, LPCWSTR description) override;
  HRESULT UnregisterFilter(const CLSID* category, LPCOLESTR instance, REFCLSID filter) override;
  // `category` null: the default filter category. `moniker`, if given, gets null.
  HRESULT RegisterFilter(REFCLSID filter, LPCWSTR name, IMoniker** moniker, const CLSID* category, LPCOLESTR instance,
                         const REGFILTER2* info) override;
};
