// Object creation by class id, task memory and per-thread initialisation.
//
// Classes are found in one process-wide table. Classes linked into the process
// register a factory function there (RegisterClass, usually from a static
// registrar); classes of filter modules are reached through the registry store:
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 holds the absolute path of the
// module, which is loaded by that path only and asked through its
// DllGetClassObject. The table is safe to use from any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/com/unknown.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL 0x17

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

// Creates an object of the class and queries it for iid. With an outer object
// the class must support aggregation and iid must be IID_IUnknown. A class
// neither linked in nor registered gives REGDB_E_CLASSNOTREG; a registered
// module that is not trusted or cannot be loaded, CLASS_E_CLASSNOTAVAILABLE
// (module.h).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// The class factory of a class, linked in or served by a registered module.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** object);
// Unloads the modules whose DllCanUnloadNow says nothing of them is in use.
void CoFreeUnusedLibraries();

// Per-thread initialisation: counted, balanced by CoUninitialize. Creation does
// not depend on it; it exists for the threads whose code calls it.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD mode);
void CoUninitialize();
namespace com {
// Whether the calling thread has an initialisation not yet balanced.
bool IsThreadInitialized();
}  // namespace com

// Memory handed between objects (names, arrays of page ids): freed by the receiver.
void* CoTaskMemAlloc(size_t bytes);
void* CoTaskMemRealloc(void* block, size_t bytes);
void CoTaskMemFree(void* block);

namespace com {

// Creates an object of a class linked into the process. `outer` is non-null for
// aggregation; the function gives the new object's (non-delegating) IUnknown with
// one reference, or null and an error in *result.
typedef IUnknown* (*CreateFunction)(IUnknown* outer, HRESULT* result);

// Registers a class linked into the process; a second registration of the same
// id replaces the first. Gives false for a null function.
bool RegisterClass(REFCLSID clsid, CreateFunction create, const char* name = nullptr);
bool UnregisterClass(REFCLSID clsid);
bool IsClassRegistered(REFCLSID clsid);

// The class table's category records: a class linked into the process may be
// listed under a category (a filter category of the media runtime) with an
// instance name and a friendly name, as a module's registration records it in
// the registry store, without writing the store. A second record of the same
// instance in a category replaces the first; unregistering the class removes
// its records. Any thread.
struct CategoryMember {
  std::string instance;
  CLSID clsid;
  std::string friendlyName;
};
bool AddCategoryMember(REFCLSID category, const std::string& instance, REFCLSID clsid,
                       const std::string& friendlyName);
// The category's records, in the order they were first added.
std::vector<CategoryMember> CategoryMembers(REFCLSID category);

// Registers at static initialisation: `static com::ClassRegistrar r(CLSID_X, &Create);`
struct ClassRegistrar {
  ClassRegistrar(REFCLSID clsid, CreateFunction create, const char* name = nullptr) {
    RegisterClass(clsid, create, name);
  }
};

}  // namespace com
