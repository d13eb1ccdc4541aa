// The factory table of a filter module, its setup records and the helpers
// behind the module's four entry points.
//
// A module lists its classes in one constant table of CFactoryTemplate rows
// (name, CLSID, creation routine, init routine, setup data) and hands that
// table to the helpers; nothing here is a global that two modules in one
// process could share (the base classes are linked into each module on their
// own, with hidden visibility). LYRA_FILTER_MODULE(table) defines the four
// exported entry points over it:
//
//   static const CFactoryTemplate kTemplates[] = {
//     {u"Maker Untimed Renderer", &CLSID_Untimed, CUntimed::CreateInstance, nullptr, &kUntimedSetup},
//   };
//   LYRA_FILTER_MODULE(kTemplates)
//
// Registration (AMovieDllRegisterServer2) writes, for every row,
// HKEY_CLASSES_ROOT\CLSID\{clsid} (default value: the name) with
// InprocServer32 (default: the module's absolute path, "ThreadingModel" =
// "Both"), and for rows with setup data the filter mapper's record in the
// default filter category (mapper.h). Unregistration removes both.
#pragma once

#include <string>

#include "platform/dshow/base/unknown.h"
#include "platform/dshow/interfaces.h"

typedef REGPINTYPES AMOVIESETUP_MEDIATYPE;
typedef REGFILTERPINS AMOVIESETUP_PIN;

struct AMOVIESETUP_FILTER {
  const CLSID* clsID;
  LPCWSTR strName;
  DWORD dwMerit;
  UINT nPins;
  const AMOVIESETUP_PIN* lpPin;
  DWORD dwReserved;  // always 0
};

// Creates an object of the row's class for `outer` (null: not aggregated);
// null and *result set on failure.
typedef CUnknown* (*LPFNNewCOMObject)(IUnknown* outer, HRESULT* result);
// Called when the module is loaded (true) and unloaded (false).
typedef void (*LPFNInitRoutine)(BOOL loading, const CLSID* clsid);

class CFactoryTemplate {
 public:
  LPCWSTR m_Name;
  const CLSID* m_ClsID;
  LPFNNewCOMObject m_lpfnNew;
  LPFNInitRoutine m_lpfnInit;
  const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

  bool IsClassID(REFCLSID clsid) const { return m_ClsID && *m_ClsID == clsid; }
  CUnknown* CreateInstance(IUnknown* outer, HRESULT* result) const { return m_lpfnNew(outer, result); }
};

// A class factory bound to one row; counted among the module's objects.
class CClassFactory final : public IClassFactory, public CBaseObject {
 public:
  explicit CClassFactory(const CFactoryTemplate* row);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // With an outer object only IID_IUnknown may be asked (CLASS_E_NOAGGREGATION).
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  std::atomic<LONG> m_cRef{0};
  const CFactoryTemplate* m_pTemplate;
};

namespace dshow::base {

struct FactoryTable {
  const CFactoryTemplate* templates;
  int count;
};

template <size_t N>
constexpr FactoryTable MakeFactoryTable(const CFactoryTemplate (&rows)[N]) {
  return FactoryTable{rows, static_cast<int>(N)};
}

// DllGetClassObject: IClassFactory or IUnknown only (E_NOINTERFACE), a CLSID of
// the table (CLASS_E_CLASSNOTAVAILABLE).
HRESULT GetClassObject(const FactoryTable& table, REFCLSID clsid, REFIID iid, void** object);
// A new object of the routine's class for a process's class table
// (com::RegisterClass): its non-delegating IUnknown with one reference, or
// null and *result set.
IUnknown* NewForClassTable(LPFNNewCOMObject make, IUnknown* outer, HRESULT* result);
// DllCanUnloadNow: S_OK with no object and no server lock alive, else S_FALSE.
HRESULT CanUnloadNow();
// Runs every row's init routine.
void InitModule(const FactoryTable& table, bool loading);
// The absolute path of the module (shared library or program) this code is in.
std::string ModulePath();
// Registers (or unregisters) every row with `modulePath` as InprocServer32.
HRESULT RegisterServer(const FactoryTable& table, bool doRegister, const std::string& modulePath);

}  // namespace dshow::base

// Registers or unregisters the table's rows for this module.
HRESULT AMovieDllRegisterServer2(BOOL doRegister, const dshow::base::FactoryTable& table);

#define LYRA_DLL_EXPORT extern "C" __attribute__((visibility("default")))

// The module's four entry points over its table (the only symbols it exports).
#define LYRA_FILTER_MODULE(templates)                                                                       \
  namespace {                                                                                               \
  constexpr dshow::base::FactoryTable kLyraModuleTable = dshow::base::MakeFactoryTable(templates);          \
  __attribute__((constructor)) void lyraModuleLoad() { dshow::base::InitModule(kLyraModuleTable, true); }   \
  __attribute__((destructor)) void lyraModuleUnload() { dshow::base::InitModule(kLyraModuleTable, false); } \
  }                                                                                                         \
  LYRA_DLL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {                    \
    return dshow::base::GetClassObject(kLyraModuleTable, clsid, iid, object);                               \
  }                                                                                                         \
  LYRA_DLL_EXPORT HRESULT DllCanUnloadNow() { return dshow::base::CanUnloadNow(); }                         \
  LYRA_DLL_EXPORT HRESULT DllRegisterServer() { return AMovieDllRegisterServer2(TRUE, kLyraModuleTable); }  \
  LYRA_DLL_EXPORT HRESULT DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE, kLyraModuleTable); }
