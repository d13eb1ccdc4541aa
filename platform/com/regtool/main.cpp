// lyra-regsvr: registers or unregisters one filter module (see
// platform/com/registration.h for the arguments and exit codes).
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/win32/registry.h"

namespace {

void Say(bool silent, const char* format, const std::string& what) {
  if (!silent) std::fprintf(stderr, format, what.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  std::string module;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) {
      unregister = true;
    } else if (std::strcmp(argv[i], "-s") == 0) {
      silent = true;
    } else if (argv[i][0] == '-' || !module.empty()) {
      module.clear();
      break;
    } else {
      module = argv[i];
    }
  }
  if (module.empty()) {
    if (!silent) std::fprintf(stderr, "usage: lyra-regsvr [-u] [-s] <absolute module path>\n");
    return com::kRegistrationUsage;
  }

  // The path named here is the one recorded: its links are resolved once,
  // now, so that loading never follows one.
  if (module[0] == '/') {
    char resolved[PATH_MAX];
    if (::realpath(module.c_str(), resolved)) module = resolved;
  }
  std::string why;
  void* handle = com::LoadTrustedModule(module, &why);
  if (!handle) {
    Say(silent, "lyra-regsvr: %s not loaded: ", module);
    Say(silent, "%s\n", why);
    return com::kRegistrationNotLoaded;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  void* symbol = ::dlsym(handle, entry);
  DllRegisterServerFunction call = nullptr;
  std::memcpy(&call, &symbol, sizeof call);
  if (!call) {
    Say(silent, "lyra-regsvr: %s has no ", module);
    Say(silent, "%s\n", entry);
    ::dlclose(handle);
    return com::kRegistrationNoEntryPoint;
  }
  // The whole registration, record included, is written to the store at
  // once when it is over.
  win32::RegistryBatch batch;
  // Forgotten first: a module half unregistered is not current.
  if (unregister) com::RecordRegistration(module, false);
  CoInitialize(nullptr);
  HRESULT result = call();
  CoUninitialize();
  // The record says the registration is current; one that cannot be
  // written only means the next start registers again.
  if (SUCCEEDED(result) && !unregister) com::RecordRegistration(module, true);
  if (batch.Commit() != ERROR_SUCCESS && SUCCEEDED(result)) result = E_ACCESSDENIED;
  // The module stays loaded until exit: objects it handed out (none, usually)
  // must not outlive its code.
  if (FAILED(result)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    Say(silent, "lyra-regsvr: %s failed with ", std::string(entry));
    Say(silent, "%s\n", code);
    return com::kRegistrationFailed;
  }
  Say(silent, "lyra-regsvr: %s succeeded\n", std::string(entry));
  return com::kRegistrationDone;
}
