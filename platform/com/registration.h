// Module registration through our registration tool (lyra-regsvr), as the
// install and build steps and the engine's start-up run it: the tool is a
// program of its own, started with an argument vector (never a shell), so a
// module that crashes or hangs while registering takes only the tool down.
//
//   lyra-regsvr [-u] [-s] <absolute module path>
//     -u  unregister (DllUnregisterServer) instead of registering
//     -s  silent: no messages
//   exit 0: done; 1: wrong arguments; 2: the module is not trusted or cannot
//   be loaded; 3: it lacks the entry point; 4: the entry point failed.
#pragma once

#include <string>

#include "platform/com/unknown.h"

namespace com {

enum RegistrationExit : int {
  kRegistrationDone = 0,
  kRegistrationUsage = 1,
  kRegistrationNotLoaded = 2,
  kRegistrationNoEntryPoint = 3,
  kRegistrationFailed = 4,
};

// The tool beside the com library itself (both live in the program folder).
std::string RegistrationToolPath();

// Runs `tool` silently on the module and waits at most timeoutMs. S_OK when it
// exited with 0; E_INVALIDARG for a relative module path; the Win32 code of
// ERROR_FILE_NOT_FOUND when the tool cannot be started; ERROR_TIMEOUT when it
// did not end in time (it is killed); CLASS_E_CLASSNOTAVAILABLE when the module
// was refused or lacks the entry point; E_FAIL otherwise. *exitCode (optional)
// receives the tool's exit status, -1 when it did not exit.
//
// A registration of a module whose registration is current (below) is not
// run again: S_OK at once, exit code 0.
HRESULT RunRegistrationTool(const std::string& tool, const std::string& modulePath, bool unregister, DWORD timeoutMs,
                            int* exitCode = nullptr);

// The tool records every module it registered: its resolved path under
// HKEY_CLASSES_ROOT\Modules with the file's size, modification time and
// inode. A registration is current while the store holds that record and the
// file still matches it, so a program that registers its modules at every
// start costs a look-up once they are installed, and needs no right to write
// the machine's store. Recording and forgetting give ERROR_SUCCESS or the
// store's error.
bool IsRegistrationCurrent(const std::string& modulePath);
LONG RecordRegistration(const std::string& modulePath, bool registered);
inline HRESULT RunRegistrationTool(const std::string& modulePath, bool unregister, DWORD timeoutMs,
                                   int* exitCode = nullptr) {
  return RunRegistrationTool(RegistrationToolPath(), modulePath, unregister, timeoutMs, exitCode);
}

}  // namespace com
