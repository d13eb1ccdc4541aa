// The data folders behind the per-user rule of the storage files: a file in
// the common data folder has a per-user counterpart in the user's data folder.
#pragma once

#include "platform/mfc/CString.h"

namespace XmlFolders {

// The user data folder followed by the rest of a path that begins with the
// common data folder (exact byte comparison); empty for any other path.
CString UserCounterpart(const char* path);
bool Exists(const char* path);
// The per-user and the common data folder, each ending in '/'.
CString UserDataFolder();
CString CommonDataFolder();
// True when the common files are the installation's and the program writes
// only the user's copies (UDirectoryUtils::SetCommonDataKept).
bool CommonDataKept();

}  // namespace XmlFolders
