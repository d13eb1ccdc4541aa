// A filter module in miniature: one class (an IPersist that reports its class
// id), its factory, object and lock counting, and the four entry points.
#include <atomic>

#include "platform/com/module.h"
#include "platform/com/testing/test_module.h"

namespace {

// Hands out one static factory through DllGetClassObject, and that factory creates the test
// objects. Live objects, factory references and server locks all add to this one counter, and
// DllCanUnloadNow agrees to unloading only when it is zero.
std::atomic<long> gLive{0};
// Only the address matters: it lies inside this library, which lets registration find the
// library's own path.
const int kAnchor = 0;

class TestObject final : public IPersist {
 public:
  TestObject() { ++gLive; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPersist) return com::GetInterface<IPersist>(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local because refs_ is gone once the object deletes itself.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_LyraTestObject;
    return S_OK;
  }

 private:
  ~TestObject() { --gLive; }
  std::atomic<ULONG> refs_{1};
};

class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) return com::GetInterface<IClassFactory>(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static; its references count as server locks.
  ULONG AddRef() override { return static_cast<ULONG>(++gLive); }
  // Nothing is deleted at zero, and the value returned includes live objects and locks, not just
  // references to the factory.
  ULONG Release() override { return static_cast<ULONG>(--gLive); }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* created = new TestObject;
    // The new object starts at 1 and a successful query makes it 2, so the release below leaves
    // the caller's one. If the query fails, that release deletes the object.
    HRESULT result = created->QueryInterface(iid, object);
    created->Release();
    return result;
  }
  HRESULT LockServer(BOOL lock) override {
    gLive += lock ? 1 : -1;
    return S_OK;
  }
};

Factory gFactory;

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The interface is checked before the class, so an unknown class asked for IPersist gets
  // E_NOINTERFACE.
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
  if (clsid != CLSID_LyraTestObject) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, object);
}

// S_FALSE is also a success code, so callers must compare with S_OK.
extern "C" HRESULT DllCanUnloadNow() { return gLive == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllRegisterServer() {
  return com::RegisterModuleClass(CLSID_LyraTestObject, "Lyra Test Object", com::ModulePathOf(&kAnchor));
}

extern "C" HRESULT DllUnregisterServer() { return com::UnregisterModuleClass(CLSID_LyraTestObject); }
