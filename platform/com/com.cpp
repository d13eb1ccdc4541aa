#include "platform/com/com.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

struct ClassEntry {
  com::CreateFunction create;
  std::string name;
};

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::map<GUID, ClassEntry, GuidLess>& Table() {
  static std::map<GUID, ClassEntry, GuidLess> table;
  return table;
}

bool FindClass(REFCLSID clsid, com::CreateFunction* create) {
  std::lock_guard<std::mutex> hold(TableLock());
  auto it = Table().find(clsid);
  if (it == Table().end()) return false;
  *create = it->second.create;
  return true;
}

thread_local int tInitCount = 0;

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
  return Table().erase(clsid) > 0;
}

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
  if (!FindClass(clsid, &create)) return REGDB_E_CLASSNOTREG;
  HRESULT result = S_OK;
  IUnknown* unknown = create(outer, &result);
  if (!unknown) return FAILED(result) ? result : E_OUTOFMEMORY;
  result = unknown->QueryInterface(iid, object);
  unknown->Release();
  return result;
}

HRESULT CoGetClassObject(REFCLSID, DWORD, void*, REFIID, void** object) {
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD) { return tInitCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (tInitCount > 0) --tInitCount;
}

void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* CoTaskMemRealloc(void* block, size_t bytes) { return std::realloc(block, bytes ? bytes : 1); }
void CoTaskMemFree(void* block) { std::free(block); }
