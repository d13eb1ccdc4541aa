#include "platform/com/registration.h"

#include "platform/com/module.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"

namespace com {

std::string RegistrationToolPath() {
  static const int anchor = 0;
  std::string library = ModulePathOf(&anchor);
  if (library.empty()) return "";
  return win32::FolderOf(library) + "/lyra-regsvr";
}

HRESULT RunRegistrationTool(const std::string& tool, const std::string& modulePath, bool unregister, DWORD timeoutMs,
                            int* exitCode) {
  if (exitCode) *exitCode = -1;
  if (modulePath.empty() || modulePath[0] != '/') return E_INVALIDARG;
  std::vector<std::string> argv{tool};
  if (unregister) argv.push_back("-u");
  argv.push_back("-s");
  argv.push_back(modulePath);
  win32::ProcessOptions options;
  options.silent = true;
  int pid = win32::StartProcess(argv, options);
  if (pid < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  int status = -1;
  switch (win32::WaitProcess(pid, timeoutMs, &status)) {
    case win32::ProcessEnd::kExited:
      break;
    case win32::ProcessEnd::kTimedOut:
      return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    default:
      return E_FAIL;
  }
  if (exitCode) *exitCode = status;
  switch (status) {
    case kRegistrationDone:
      return S_OK;
    case kRegistrationNotLoaded:
    case kRegistrationNoEntryPoint:
      return CLASS_E_CLASSNOTAVAILABLE;
    default:
      return E_FAIL;
  }
}

}  // namespace com
