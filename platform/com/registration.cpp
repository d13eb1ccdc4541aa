/*
 * Decides whether a module needs registering and, if so, runs the tool as a child process and
 * turns its exit status into an HRESULT. Describe builds both the registry key and the file's
 * fingerprint, so the side that writes a record and the side that checks it agree on their form.
 * The tool writes the record; RunRegistrationTool only reads it, before starting anything.
 */
#include "platform/com/registration.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/com/module.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"

namespace com {

namespace {

constexpr const char* kModulesKey = "Modules";

// The record's key (the resolved path) and value (what identifies the file
// as it is); false when the file is not there.
bool Describe(const std::string& modulePath, std::string& key, std::string& identity) {
  char resolved[PATH_MAX];
  struct stat st {};
  // Resolving links first gives a file reached under several names one single record.
  if (!::realpath(modulePath.c_str(), resolved) || ::stat(resolved, &st) != 0) return false;
  key = std::string(kModulesKey) + "\\" + resolved;
  // The text is only ever compared whole, so the nanoseconds need no padding: 52344 bytes,
  // 1700000000 s and 5 ns, inode 131 give "52344 1700000000.5 131".
  identity = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
             std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
  return true;
}

}  // namespace

bool IsRegistrationCurrent(const std::string& modulePath) {
  std::string key, identity;
  if (!Describe(modulePath, key, identity)) return false;
  HKEY record = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &record) != ERROR_SUCCESS) return false;
  char stored[128] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the stored value is
  // not. A longer value fails the query and counts as not current.
  DWORD size = sizeof stored - 1, type = 0;
  const bool found =
      RegQueryValueExA(record, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(stored), &size) == ERROR_SUCCESS;
  RegCloseKey(record);
  return found && type == REG_SZ && identity == stored;
}

LONG RecordRegistration(const std::string& modulePath, bool registered) {
  std::string key, identity;
  // Removal needs the file too, because the key comes from its resolved path.
  if (!Describe(modulePath, key, identity)) return ERROR_FILE_NOT_FOUND;
  if (!registered) {
    const LONG r = RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
    // Forgetting a module that was never recorded is a success.
    return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
  }
  HKEY record = nullptr;
  LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                           &record, nullptr);
  if (r != ERROR_SUCCESS) return r;
  r = RegSetValueExA(record, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(identity.c_str()),
                     static_cast<DWORD>(identity.size() + 1));
  RegCloseKey(record);
  return r;
}

std::string RegistrationToolPath() {
  // Its address lies in the library that contains this code, which is how the folder is found.
  static const int anchor = 0;
  std::string library = ModulePathOf(&anchor);
  if (library.empty()) return "";
  return win32::FolderOf(library) + "/lyra-regsvr";
}

HRESULT RunRegistrationTool(const std::string& tool, const std::string& modulePath, bool unregister, DWORD timeoutMs,
                            int* exitCode) {
  // Set first, so that every early return below leaves -1 unless the tool's status, or the
  // shortcut's 0, replaces it.
  if (exitCode) *exitCode = -1;
  if (modulePath.empty() || modulePath[0] != '/') return E_INVALIDARG;
  // Only registering takes the shortcut; unregistering always runs the tool.
  if (!unregister && IsRegistrationCurrent(modulePath)) {
    if (exitCode) *exitCode = kRegistrationDone;
    return S_OK;
  }
  std::vector<std::string> argv{tool};
  if (unregister) argv.push_back("-u");
  argv.push_back("-s");
  // The path is one element of the vector, so spaces in it need no quoting.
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
    // Wrong arguments (1), a failed entry point (4) and unknown statuses all end here; `exitCode`
    // still tells them apart.
    default:
      return E_FAIL;
  }
}

}  // namespace com
