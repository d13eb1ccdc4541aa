/*
 * Hands out class factories for the rows of a module's table, builds objects through them, and
 * writes or removes the module's registry entries. GetClassObject finds the row and wraps it in a
 * CClassFactory, whose CreateInstance runs the row's creation routine and queries the result.
 * Living objects and server locks together decide the answer of CanUnloadNow.
 */
#include "platform/dshow/base/factory.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <new>

#include "platform/com/automation.h"
#include "platform/com/module.h"
#include "platform/dshow/base/mapper.h"

// Keeps only a pointer to the row, so the table must outlive the factory. The count starts at 0,
// and GetClassObject adds the first reference.
CClassFactory::CClassFactory(const CFactoryTemplate* row) : CBaseObject("CClassFactory"), m_pTemplate(row) {}

HRESULT CClassFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IClassFactory) return GetInterface(static_cast<IClassFactory*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CClassFactory::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG CClassFactory::Release() {
  // The new count is kept in a local because the member is gone after the delete.
  LONG left = --m_cRef;
  if (left == 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // An outer object must get the inner object's own IUnknown, since other interfaces would
  // delegate back to the outer.
  if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  HRESULT hr = S_OK;
  CUnknown* created = m_pTemplate->CreateInstance(outer, &hr);
  // A routine that returns null without setting an error is reported as out of memory.
  if (!created) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  // An object can come back together with a failure code; it holds no reference yet, so it is
  // deleted directly.
  if (FAILED(hr)) {
    delete created;
    return hr;
  }
  // One reference while it is asked, so a failed query deletes it.
  created->NonDelegatingAddRef();
  hr = created->NonDelegatingQueryInterface(iid, object);
  created->NonDelegatingRelease();
  return hr;
}

HRESULT CClassFactory::LockServer(BOOL lock) {
  dshow::base::LockModule(lock != FALSE);
  return S_OK;
}

namespace dshow::base {

HRESULT GetClassObject(const FactoryTable& table, REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The interface is checked before the class, so a wrong interface gives E_NOINTERFACE even for
  // an unknown CLSID.
  if (iid != IID_IClassFactory && iid != IID_IUnknown) return E_NOINTERFACE;
  for (int i = 0; i < table.count; ++i) {
    if (!table.templates[i].IsClassID(clsid)) continue;
    auto* factory = new (std::nothrow) CClassFactory(&table.templates[i]);
    if (!factory) return E_OUTOFMEMORY;
    factory->AddRef();
    *object = static_cast<IClassFactory*>(factory);
    return S_OK;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

IUnknown* NewForClassTable(LPFNNewCOMObject make, IUnknown* outer, HRESULT* result) {
  *result = S_OK;
  CUnknown* object = make ? make(outer, result) : nullptr;
  if (!object) {
    if (SUCCEEDED(*result)) *result = E_OUTOFMEMORY;
    return nullptr;
  }
  if (FAILED(*result)) {
    delete object;
    return nullptr;
  }
  object->NonDelegatingAddRef();
  return object->GetInner();
}

// Factories count as objects too, so a client holding just a factory keeps the module loaded.
HRESULT CanUnloadNow() { return CBaseObject::ObjectsActive() == 0 && ModuleLocks() == 0 ? S_OK : S_FALSE; }

void InitModule(const FactoryTable& table, bool loading) {
  for (int i = 0; i < table.count; ++i)
    if (table.templates[i].m_lpfnInit)
      table.templates[i].m_lpfnInit(loading ? TRUE : FALSE, table.templates[i].m_ClsID);
}

std::string ModulePath() {
  // An address inside this very module: the base classes are linked into it.
  static const int anchor = 0;
  return com::ModulePathOf(&anchor);
}

HRESULT RegisterServer(const FactoryTable& table, bool doRegister, const std::string& modulePath) {
  // Only registration needs the path: "lib/x.so" is refused there but ignored when unregistering.
  if (doRegister && (modulePath.empty() || modulePath[0] != '/')) return E_INVALIDARG;
  HRESULT result = S_OK;
  CFilterMapper2 mapper(nullptr, nullptr);
  for (int i = 0; i < table.count; ++i) {
    const CFactoryTemplate& row = table.templates[i];
    if (!row.m_ClsID) continue;
    std::string key = "CLSID\\" + GuidText(*row.m_ClsID);
    HRESULT hr = S_OK;
    const AMOVIESETUP_FILTER* setup = row.m_pAMovieSetup_Filter;
    if (doRegister) {
      std::string name = row.m_Name ? com::Narrow(row.m_Name) : std::string();
      hr = SetStringValue(HKEY_CLASSES_ROOT, key, nullptr, name);
      // Each write runs only if the one before it succeeded; entries already written stay in
      // place.
      if (SUCCEEDED(hr)) hr = SetStringValue(HKEY_CLASSES_ROOT, key + "\\InprocServer32", nullptr, modulePath);
      if (SUCCEEDED(hr)) hr = SetStringValue(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", "Both");
      if (SUCCEEDED(hr) && setup) {
        REGFILTER2 info{1, setup->dwMerit, setup->nPins, setup->lpPin};
        hr = mapper.RegisterFilter(*row.m_ClsID, setup->strName ? setup->strName : row.m_Name, nullptr,
                                   &CLSID_LegacyAmFilterCategory, nullptr, &info);
      }
    } else {
      // The key is deleted even if the mapper fails, but the mapper's error is the one kept.
      if (setup) hr = mapper.UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *row.m_ClsID);
      HRESULT hr2 = DeleteKeyTree(HKEY_CLASSES_ROOT, key);
      if (SUCCEEDED(hr)) hr = hr2;
    }
    // A failing row does not stop the later ones; the first error is returned.
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

}  // namespace dshow::base

HRESULT AMovieDllRegisterServer2(BOOL doRegister, const dshow::base::FactoryTable& table) {
  return dshow::base::RegisterServer(table, doRegister != FALSE, dshow::base::ModulePath());
}
