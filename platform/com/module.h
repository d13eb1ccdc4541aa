// Filter modules: shared libraries (.so) that serve classes to the process
// that loads them, and the entry points each of them exports.
//
// A module is found through the registry store: its DllRegisterServer records
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}                 default value: display name
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}\InprocServer32  default value: absolute module path
//                                                   "ThreadingModel" = "Both"
// for every class it serves. CoCreateInstance and CoGetClassObject, for a class
// not linked into the process, load the module named there, by that absolute
// path only, and only when the file can be trusted (see IsTrustedModuleFile).
// Loaded modules stay loaded until CoFreeUnusedLibraries finds that their
// DllCanUnloadNow allows it.
//
// The entry points run on whatever thread asks for a class; a module counts
// its live objects and server locks itself, so that DllCanUnloadNow answers
// S_OK only when nothing of it is in use. A module registers nothing in the
// in-process class table (com::RegisterClass): its classes are reached through
// its class factories only. Modules are built without process-unique symbols
// (-fno-gnu-unique, set for the whole tree), which would keep them loaded.
#pragma once

#include <string>

#include "platform/com/unknown.h"

// What every module exports, with C linkage.
extern "C" {
// The class factory of a class the module serves: IClassFactory or IUnknown,
// else E_NOINTERFACE; a class it does not serve gives CLASS_E_CLASSNOTAVAILABLE.
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// S_OK when no object and no server lock of the module is alive, else S_FALSE.
HRESULT DllCanUnloadNow();
// Records (or removes) the module's classes in the registry store.
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}

typedef HRESULT (*DllGetClassObjectFunction)(REFCLSID clsid, REFIID iid, void** object);
typedef HRESULT (*DllCanUnloadNowFunction)();
typedef HRESULT (*DllRegisterServerFunction)();

namespace com {

// The absolute path of the loaded file that holds `address`; "" when none
// does. A module passes the address of something of its own with internal
// linkage (a static object), which cannot resolve to another file's copy.
std::string ModulePathOf(const void* address);

// What DllRegisterServer records for one class: the display name and the
// module's absolute path (E_INVALIDARG for a relative one). Errors of the
// store come back as HRESULT_FROM_WIN32 codes.
HRESULT RegisterModuleClass(REFCLSID clsid, const std::string& name, const std::string& modulePath);
// Removes the class key and its InprocServer32 key; S_OK also when absent.
HRESULT UnregisterModuleClass(REFCLSID clsid);
// The module path recorded for the class; "" when none.
std::string RegisteredModulePath(REFCLSID clsid);

// Whether a module file may be loaded: an absolute path without links (none
// is followed, in the folders either), to a regular file owned by root or by
// the running user and writable by neither group nor others, every folder
// from the root down with the same owners and writable by neither group nor
// others (a folder of root's with the sticky bit excepted: nobody can move
// another's entry in it). `why` (optional) receives the reason of a refusal.
bool IsTrustedModuleFile(const std::string& path, std::string* why = nullptr);

// Loads a trusted module (RTLD_NOW | RTLD_LOCAL) from the file that was
// opened and judged, so that swapping the file behind its name loads
// nothing else; or gives null with the reason in `why`. The caller closes it with dlclose. Used by the
// registration tool; class creation keeps its own table of loaded modules.
void* LoadTrustedModule(const std::string& path, std::string* why = nullptr);

// The class object of a class served by a registered module: loads the
// module (once) and asks its DllGetClassObject. REGDB_E_CLASSNOTREG when the
// store names no module for the class, CLASS_E_CLASSNOTAVAILABLE when the
// module is not trusted, cannot be loaded or has no DllGetClassObject.
HRESULT GetModuleClassObject(REFCLSID clsid, REFIID iid, void** object);

// How many modules class creation has loaded and still holds.
size_t LoadedModuleCount();

}  // namespace com
