// Where the system's stores and folders live. Every folder is found here, from
// the XDG variables, HOME and a few settings of our own, so that a test (or an
// installer) can point all of them at folders of its own. Results are absolute
// paths without a trailing '/', or "" when they cannot be found.
#pragma once

#include <string>

namespace win32 {

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string ConfigHome();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string DataHome();
// $HOME, else the password database's home folder.
std::string HomeFolder();
// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR
// line of $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Documents.
std::string DocumentsFolder();
// The user's music folder, found the same way from XDG_MUSIC_DIR ($HOME/Music).
std::string MusicFolder();
// The folder of the running program file (/proc/self/exe).
std::string ProgramFolder();
// The folder of the system's own libraries: the one this library lies in.
std::string LibraryFolder();
// Whether this library runs from an installation (cmake --install): its
// libraries lie in their private folder, and the installation's data and
// state folders are found relative to it, so an installation below any
// prefix (or a staging folder) is complete in itself. A library run from a
// build tree is not installed.
bool IsInstalled();
// The folder of the program's own read-only files (help page, profiles): the
// program folder, or the installation's data folder.
std::string ProgramDataFolder();

// Machine-wide places, each a setting: SetX(path) overrides it for the process
// (an empty path returns to the default), else the environment variable named,
// else the default (for an installation, the second one).
//   common data      LYRA_COMMON_DATA_DIR      /var/lib            its data folder (share/lyrafold)
//   common files     LYRA_COMMON_FILES_DIR     the program folder  its library folder (lib/lyrafold)
//   system folder    LYRA_SYSTEM_DIR           the program folder
//   machine registry LYRA_MACHINE_REGISTRY_DIR /var/lib/lyrafold   its state folder (var/lib/lyrafold)
//   user registry    LYRA_USER_REGISTRY_DIR    ConfigHome()/lyrafold
std::string CommonDataFolder();
std::string CommonFilesFolder();
std::string SystemFolder();
std::string MachineRegistryFolder();
std::string UserRegistryFolder();
void SetCommonDataFolder(const std::string& path);
void SetCommonFilesFolder(const std::string& path);
void SetSystemFolder(const std::string& path);
void SetMachineRegistryFolder(const std::string& path);
void SetUserRegistryFolder(const std::string& path);

// Free bytes available to the calling user on the volume holding the path;
// false when the volume cannot be queried.
bool GetFreeBytes(const std::string& path, long long& freeBytes);

// Whether the path names a folder (following links).
bool IsFolder(const std::string& path);

}  // namespace win32
