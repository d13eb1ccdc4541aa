// lyra-setup: the machine-wide part of an installation, run once by the
// install step (and its reverse by the uninstall step), never by the program.
//
//   lyra-setup              registers the system's filter modules, by their
//                           absolute paths in the maker's common program folder;
//                           has the installer's support library record the
//                           shell folders; writes the device catalogue
//                           "Targets.xml" into the common data folder, or
//                           completes the built-in players of one an earlier
//                           installation left, keeping what was changed there
//   lyra-setup --uninstall  removes those records again: the modules'
//                           registrations, the shell-folder values and the
//                           catalogue
//
// Exit 0 when every step was done, 1 when one failed (each failure is said on
// standard error), 2 for a wrong argument.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/BuiltInTargets.h"
#include "graphengine/graph/FilterRegistration.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/com/registration.h"
#include "platform/win32/folders.h"
#include "platform/win32/registry.h"
#include "setuphelper/EngineInstaller.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/DirectoryUtils.h"

namespace {

constexpr DWORD kRegistrationTimeoutMs = 30000;
constexpr const char* kUsage = "usage: lyra-setup [--uninstall]\n";

std::string SupportLibraryPath() { return win32::LibraryFolder() + "/libsetuphelper.so"; }

// The installer's support library, loaded by its path beside the system's
// libraries, records the machine-wide and the user's data folders.
bool RecordFolders() {
  const std::string path = SupportLibraryPath();
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "Could not load the installer's support library %s: %s\n", path.c_str(), ::dlerror());
    return false;
  }
  void* symbol = ::dlsym(library, "EngineInstallerRecordFolders");
  void (*record)() = nullptr;
  std::memcpy(&record, &symbol, sizeof record);
  if (record) record();
  ::dlclose(library);
  if (!record) std::fprintf(stderr, "The installer's support library %s records no folders.\n", path.c_str());
  return record != nullptr;
}

void ForgetFolder(HKEY root, const char* valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, CEngineInstaller::kShellFoldersKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, valueName);
  RegCloseKey(key);
}

std::string ModulePath(const std::string& name) {
  return (std::filesystem::path(UDirectoryUtils::GetProgramFilesCommonDirectory()) / name).string();
}

bool RegisterModules() {
  StFilterRegistration registration(UDirectoryUtils::GetProgramFilesCommonDirectory(),
                                    StFilterRegistration::GetModuleNames(), com::RegistrationToolPath());
  for (const std::string& failure : registration.GetFailures())
    std::fprintf(stderr, "Could not register %s.\n", failure.c_str());
  for (const std::string& name : StFilterRegistration::GetModuleNames())
    if (com::IsRegistrationCurrent(ModulePath(name))) std::printf("Registered %s.\n", ModulePath(name).c_str());
  return registration.GetFailures().empty();
}

bool WriteCatalogue() {
  std::string path;
  switch (BuiltInTargets::Install(&path)) {
    case BuiltInTargets::EResult::kWritten:
      std::printf("Wrote the device catalogue %s.\n", path.c_str());
      return true;
    case BuiltInTargets::EResult::kCompleted:
      std::printf("Completed the built-in players of the device catalogue %s; what was changed there is kept.\n",
                  path.c_str());
      return true;
    case BuiltInTargets::EResult::kKept:
      std::printf("The device catalogue %s is already there; it is left as it is.\n", path.c_str());
      return true;
    case BuiltInTargets::EResult::kFailed:
      break;
  }
  std::fprintf(stderr, "Could not write the device catalogue %s.\n", path.c_str());
  return false;
}

int Install() {
  bool done = RegisterModules();
  done = RecordFolders() && done;
  done = WriteCatalogue() && done;
  return done ? 0 : 1;
}

int Uninstall() {
  bool done = true;
  for (const std::string& name : StFilterRegistration::GetModuleNames()) {
    const std::string path = ModulePath(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    int exitCode = -1;
    if (FAILED(com::RunRegistrationTool(path, true, kRegistrationTimeoutMs, &exitCode))) {
      std::fprintf(stderr, "Could not unregister %s (exit %d).\n", path.c_str(), exitCode);
      done = false;
    }
  }
  ForgetFolder(HKEY_LOCAL_MACHINE, CEngineInstaller::kCommonAppDataValue);
  ForgetFolder(HKEY_CURRENT_USER, CEngineInstaller::kAppDataValue);
  const std::string catalogue = UPersistStorage::GetSystemPath(CTargetDecisions::kFileName).c_str();
  if (::unlink(catalogue.c_str()) == 0) {
    std::printf("Removed the device catalogue %s.\n", catalogue.c_str());
    ::rmdir(UDirectoryUtils::GetCommonAppDataDirectory());
  }
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return Install();
  if (argc == 2 && std::strcmp(argv[1], "--uninstall") == 0) return Uninstall();
  std::fputs(kUsage, stderr);
  return 2;
}
