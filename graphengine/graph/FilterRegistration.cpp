/*
 * Registers a fixed set of filter modules at start-up, or only checks them in an installed
 * program, and warns about media runtimes that are too old. Register and Check both go through the
 * whole list: a module either raises mRegistered or adds one text to mFailures and is prompted
 * through CTracer, so one bad module does not stop the others. The version check is separate and
 * shares no state with them.
 */
#include "graphengine/graph/FilterRegistration.h"

#include <filesystem>

#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/GraphPrompts.h"
#include "platform/com/registration.h"
#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/Tracer.h"

namespace {

// A module that does not register within this time is given up (and killed).
constexpr DWORD kRegistrationTimeoutMs = 30000;

// Turns a failed result into words for the failure text. A code without a case of its own is told
// by the tool's exit code, so -1 gives "registration failed (exit -1)".
std::string Reason(HRESULT hr, int exitCode) {
  if (hr == static_cast<HRESULT>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))) return "the registration tool is missing";
  if (hr == static_cast<HRESULT>(HRESULT_FROM_WIN32(ERROR_TIMEOUT))) return "registration did not end in time";
  if (hr == CLASS_E_CLASSNOTAVAILABLE) return "the module was refused or has no registration entry point";
  return "registration failed (exit " + std::to_string(exitCode) + ")";
}

}  // namespace

StFilterRegistration::StFilterRegistration() {
  const std::string folder = UDirectoryUtils::GetProgramFilesCommonDirectory();
  if (win32::IsInstalled())
    Check(folder, GetModuleNames());
  else
    Register(folder, GetModuleNames(), com::RegistrationToolPath());
}

StFilterRegistration::StFilterRegistration(const std::string& folder, const std::vector<std::string>& modules,
                                           const std::string& tool) {
  Register(folder, modules, tool);
}

StFilterRegistration::~StFilterRegistration() = default;

const std::vector<std::string>& StFilterRegistration::GetModuleNames() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::vector<std::string> kModules = {"mediafilters.so", "exportfilters.so"};
  return kModules;
}

void StFilterRegistration::Register(const std::string& folder, const std::vector<std::string>& modules,
                                    const std::string& tool) {
  for (const std::string& name : modules) {
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::string reason;
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
      reason = "the module is missing";
    } else {
      int exitCode = -1;
      // The absolute path lets the tool find the module whatever its working directory is.
      HRESULT hr = com::RunRegistrationTool(tool, std::filesystem::absolute(path, error).string(), false,
                                            kRegistrationTimeoutMs, &exitCode);
      if (SUCCEEDED(hr)) {
        ++mRegistered;
        continue;
      }
      reason = Reason(hr, exitCode);
    }
    std::string text = path.string() + ": " + reason;
    mFailures.push_back(text);
    CTracer::Prompt(("Filter module not registered: " + text).c_str());
  }
}

void StFilterRegistration::Check(const std::string& folder, const std::vector<std::string>& modules) {
  for (const std::string& name : modules) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (com::IsRegistrationCurrent(path)) {
      ++mRegistered;
      continue;
    }
    std::string text = path + ": not registered by the installation (install the program again)";
    mFailures.push_back(text);
    CTracer::Prompt(("Filter module not registered: " + text).c_str());
  }
}

// Shows at most one prompt per call, as Windows Media is only looked at once DirectX passes. A
// DirectX version of 0x700 is below 0x800 and prompts; 0x900 passes and leads on to the Windows
// Media limit, if that was asked for.
bool UDirectShowInterface::CheckValidVersion(bool windowsMedia) {
  if (UDirectShowUtils::GetDXVersion() < 0x800) {
    CGraphPrompts::PromptMessage(
        "This software requires DirectX 8.0 or above to function correctly.\n"
        "You do not have the correct DX version installed. "
        "You can still run the software but may encounter problems.");
    CGraphPrompts::OpenAddress(CGraphPrompts::GetDxDownloadAddress());
  } else if (windowsMedia && UDirectShowUtils::GetWMFVersion() < 0x900) {
    CGraphPrompts::PromptMessage(
        "This software requires Windows Media Format 9.0 and above to run. Please install the latest version of WMF.");
    CGraphPrompts::OpenAddress(CGraphPrompts::GetWmfDownloadAddress());
  }
  // The result does not carry the outcome: an old runtime is only warned about.
  return true;
}
