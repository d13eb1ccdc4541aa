// The installer's support library. Loading it does nothing: an installer that
// wants the shell-folder entries of the registry store to name the real
// application-data folders constructs a CEngineInstaller (or, when it loaded
// the library by path, calls EngineInstallerRecordFolders). That writes
//   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
//       "Common AppData" = the machine-wide application-data folder
//   HKEY_CURRENT_USER\<the same key>
//       "AppData"        = the current user's application-data folder
// and creates both folders when they are missing. Nothing else is touched; a
// write the store refuses (no rights to the machine file) leaves that value as
// it was and is not reported.
#pragma once

#define SETUPHELPER_API __attribute__((visibility("default")))

class SETUPHELPER_API CEngineInstaller {
 public:
  CEngineInstaller();
  CEngineInstaller(const CEngineInstaller&) = default;
  // Copies nothing: the object has no state.
  CEngineInstaller& operator=(const CEngineInstaller&);

  static constexpr const char* kShellFoldersKey =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  static constexpr const char* kCommonAppDataValue = "Common AppData";
  static constexpr const char* kAppDataValue = "AppData";
};

extern "C" {
extern SETUPHELPER_API int nEngineInstaller;
SETUPHELPER_API int fnEngineInstaller();
SETUPHELPER_API int EntryPoint0Dummy(void* first, void* second);
// Records the two folders (a CEngineInstaller's construction) for an
// installer that loads the library by path.
SETUPHELPER_API void EngineInstallerRecordFolders();
}
