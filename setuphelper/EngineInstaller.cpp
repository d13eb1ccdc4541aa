/*
 * Finds or makes both data folders before it writes anything, so a failure with either one leaves
 * both registry values as they were. The constructor does all the work, and
 * EngineInstallerRecordFolders builds a temporary object just to run it.
 */
#include "setuphelper/EngineInstaller.h"

#include <filesystem>
#include <string>

#include "platform/win32/folders.h"
#include "platform/win32/registry.h"

int nEngineInstaller = 0;

namespace {

// The folder, created when it is missing; "" when it cannot be found or made.
std::string ExistingFolder(const std::string& path) {
  if (path.empty()) return std::string();
  std::error_code ec;
  // The error code form does not throw. Its result is ignored because the call also returns false
  // for a folder that already exists; the check below decides instead.
  std::filesystem::create_directories(path, ec);
  return win32::IsFolder(path) ? path : std::string();
}

void WriteShellFolder(HKEY root, const char* valueName, const std::string& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, CEngineInstaller::kShellFoldersKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // The size counts the terminating zero: a path of 10 characters is stored as 11 bytes.
  RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>(folder.size() + 1));
  RegCloseKey(key);
}

}  // namespace

CEngineInstaller::CEngineInstaller() {
  const std::string common = ExistingFolder(win32::CommonDataFolder());
  const std::string user = ExistingFolder(win32::DataHome());
  if (common.empty() || user.empty()) return;
  WriteShellFolder(HKEY_LOCAL_MACHINE, kCommonAppDataValue, common);
  WriteShellFolder(HKEY_CURRENT_USER, kAppDataValue, user);
}

CEngineInstaller& CEngineInstaller::operator=(const CEngineInstaller&) { return *this; }

int fnEngineInstaller() { return 42; }

int EntryPoint0Dummy(void*, void*) { return 1; }

void EngineInstallerRecordFolders() { CEngineInstaller installer; }
