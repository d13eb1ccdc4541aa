// The filter module's entry points: class factories over the one table of
// filter classes, object counting for unloading, and the registry records
// the registration tool asks for.
#include <atomic>
#include <new>

#include "platform/codecs/filters/Filters.h"
// The entry points are the module's only exported names.
#pragma GCC visibility push(default)
#include "platform/com/module.h"
#pragma GCC visibility pop
#include "platform/dshow/base/unknown.h"

namespace {

std::atomic<long> gLocks{0};
const int kAnchor = 0;

class Factory final : public IClassFactory {
 public:
  explicit Factory(const codecs::ClassRow* row) : m_row(row) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) return com::GetInterface<IClassFactory>(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override {
    const long left = --m_refs;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    IUnknown* inner = m_row->create(outer, &hr);
    if (!inner) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    hr = inner->QueryInterface(iid, object);
    inner->Release();
    return hr;
  }
  HRESULT LockServer(BOOL lock) override {
    gLocks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  ~Factory() { --gLocks; }
  const codecs::ClassRow* m_row;
  std::atomic<long> m_refs{0};
  friend HRESULT ::DllGetClassObject(REFCLSID, REFIID, void**);
};

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const codecs::ClassRow& row : codecs::FilterClasses()) {
    if (row.clsid != clsid) continue;
    auto* factory = new (std::nothrow) Factory(&row);
    if (!factory) return E_OUTOFMEMORY;
    ++gLocks;  // a live factory keeps the module loaded
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT DllCanUnloadNow() { return gLocks == 0 && CBaseObject::ObjectsActive() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllRegisterServer() {
  const std::string path = com::ModulePathOf(&kAnchor);
  for (const codecs::ClassRow& row : codecs::FilterClasses()) {
    const HRESULT hr = com::RegisterModuleClass(row.clsid, row.name, path);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

extern "C" HRESULT DllUnregisterServer() {
  HRESULT result = S_OK;
  for (const codecs::ClassRow& row : codecs::FilterClasses()) {
    const HRESULT hr = com::UnregisterModuleClass(row.clsid);
    if (FAILED(hr)) result = hr;
  }
  return result;
}
