/*
 * Creates objects by class id, first from a process-wide table of creation functions and, when the
 * id isn't there, through the class factory of a registered module. Registration fills the table
 * and the category lists, which share one lock; lookups copy what they need and let the lock go
 * before any object is built. Per-thread initialisation is a plain counter that creation never
 * consults, and task memory maps straight onto malloc and free.
 */
#include "platform/com/com.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/com/module.h"

namespace {

struct ClassEntry {
  com::CreateFunction create;
  std::string name;
};

// Orders ids by their raw 16 bytes. The order has no meaning of its own; the maps only need it to
// be consistent.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

// Built on first use, since static registrars in other source files may run before this file's own
// globals would be constructed.
std::map<GUID, ClassEntry, GuidLess>& Table() {
  static std::map<GUID, ClassEntry, GuidLess> table;
  return table;
}

// Under TableLock.
std::map<GUID, std::vector<com::CategoryMember>, GuidLess>& Categories() {
  static std::map<GUID, std::vector<com::CategoryMember>, GuidLess> categories;
  return categories;
}

// Copies the function out so that the caller runs it without the lock. A constructor may create
// further objects, and this mutex is not recursive.
bool FindClass(REFCLSID clsid, com::CreateFunction* create) {
  std::lock_guard<std::mutex> hold(TableLock());
  auto it = Table().find(clsid);
  if (it == Table().end()) return false;
  *create = it->second.create;
  return true;
}

thread_local int tInitCount = 0;

// The class factory handed out for a class linked into the process.
class TableFactory final : public IClassFactory {
 public:
  explicit TableFactory(com::CreateFunction create) : create_(create) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) return com::GetInterface<IClassFactory>(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    HRESULT result = S_OK;
    IUnknown* unknown = create_(outer, &result);
    // A null object is a failure even if the creation function left `result` at success; that case
    // is reported as out of memory.
    if (!unknown) return FAILED(result) ? result : E_OUTOFMEMORY;
    result = unknown->QueryInterface(iid, object);
    // Drops the reference that came with creation. After a successful query the caller's remains;
    // after a failed one the object goes away here.
    unknown->Release();
    return result;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  // Private, so the factory can't live on the stack or be deleted except by its own Release.
  ~TableFactory() = default;
  com::CreateFunction create_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

namespace com {

bool RegisterClass(REFCLSID clsid, CreateFunction create, const char* name) {
  if (!create) return false;
  std::lock_guard<std::mutex> hold(TableLock());
  Table()[clsid] = ClassEntry{create, name ? name : ""};
  return true;
}

bool UnregisterClass(REFCLSID clsid) {
  std::lock_guard<std::mutex> hold(TableLock());
  // Category records go under the same lock as the class, so no reader sees one removed without
  // the other. The result tells only whether the class itself was in the table.
  for (auto& [category, members] : Categories())
    std::erase_if(members, [&](const CategoryMember& m) { return m.clsid == clsid; });
  return Table().erase(clsid) > 0;
}

bool AddCategoryMember(REFCLSID category, const std::string& instance, REFCLSID clsid,
                       const std::string& friendlyName) {
  if (instance.empty()) return false;
  std::lock_guard<std::mutex> hold(TableLock());
  std::vector<CategoryMember>& members = Categories()[category];
  for (CategoryMember& m : members)
    if (m.instance == instance) {
      // Replaced in place, so the record keeps its position in the list.
      m = CategoryMember{instance, clsid, friendlyName};
      return true;
    }
  members.push_back(CategoryMember{instance, clsid, friendlyName});
  return true;
}

std::vector<CategoryMember> CategoryMembers(REFCLSID category) {
  std::lock_guard<std::mutex> hold(TableLock());
  // Uses find rather than the index operator, so that asking about an unknown category doesn't add
  // an empty one.
  auto it = Categories().find(category);
  return it == Categories().end() ? std::vector<CategoryMember>{} : it->second;
}

// Looks at the table alone: a class reachable only through a registered module gives false.
bool IsClassRegistered(REFCLSID clsid) {
  CreateFunction create;
  return FindClass(clsid, &create);
}

}  // namespace com

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD /*context*/, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer && iid != IID_IUnknown) return E_INVALIDARG;
  com::CreateFunction create;
  // A linked class takes precedence over a module registered under the same id.
  if (FindClass(clsid, &create)) {
    HRESULT result = S_OK;
    IUnknown* unknown = create(outer, &result);
    if (!unknown) return FAILED(result) ? result : E_OUTOFMEMORY;
    result = unknown->QueryInterface(iid, object);
    unknown->Release();
    return result;
  }
  com::Ptr<IClassFactory> factory;
  HRESULT result = com::GetModuleClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid());
  if (FAILED(result)) return result;
  // A module may report success and still hand back no factory; this keeps the call below from
  // using null.
  if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
  return factory->CreateInstance(outer, iid, object);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  com::CreateFunction create;
  if (!FindClass(clsid, &create)) return com::GetModuleClassObject(clsid, iid, object);
  auto* factory = new TableFactory(create);
  // The factory starts with one reference, so after the release below only the caller's is left,
  // or none if `iid` isn't supported.
  HRESULT result = factory->QueryInterface(iid, object);
  factory->Release();
  return result;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// Two calls on one thread give S_OK, then S_FALSE, and leave the count at 2. Both are successes
// and each needs its own CoUninitialize.
HRESULT CoInitializeEx(void*, DWORD) { return tInitCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  // Surplus calls are ignored; a negative count would make a later first initialisation return
  // S_FALSE.
  if (tInitCount > 0) --tInitCount;
}

bool com::IsThreadInitialized() { return tInitCount > 0; }

// A request for zero bytes still takes one, so null means only that memory ran out.
void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
// Size zero is raised to one because realloc with zero may free the block. On failure the result
// is null and the old block stays valid.
void* CoTaskMemRealloc(void* block, size_t bytes) { return std::realloc(block, bytes ? bytes : 1); }
void CoTaskMemFree(void* block) { std::free(block); }
