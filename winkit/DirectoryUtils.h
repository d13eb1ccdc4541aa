// The folder layout of the maker's applications and folder helpers. Folder
// texts are scratch texts ending in '/'.
//
//   documents          the user's documents folder
//   per-user data      XDG data home + "/Ombrelle G5/<short name>/"
//                      ("Common" when no application id object exists)
//   common data        the common data folder + "/Ombrelle G5/"
//   program folder     the folder of the running program file
//   common files       the common files folder + "/Ombrelle/"
//   system folder      the system folder (where the suite's system tools are)
#pragma once

#include "platform/win32/types.h"

class UDirectoryUtils {
 public:
  // Whether this process keeps the files of the common data folder to
  // itself: a program run by a desktop user writes none of the
  // installation's files while it runs, only the per-user copies of them
  // (the INI twins and the XML files' per-user copies, which reads prefer).
  // Off by default: an installation writes the common files.
  static void SetCommonDataKept(bool kept);
  static bool IsCommonDataKept();

  static char* GetMyDocumentsDirectory();
  static char* GetUserAppDataDirectory();
  static char* GetCommonAppDataDirectory();
  static char* GetAppDirectory();
  static char* GetProgramFilesCommonDirectory();
  static char* GetWindowsInstallDirectory();
  // Folder + name + "/"; a '\' in the stored name becomes '/'. Nothing is created.
  static char* GetMyDocumentsSubDirectory(const char* name);
  static char* GetAppSubDirectory(const char* name);

  // The root folder of the volume that holds the path, ending in '/'.
  static char* GetRootDirectory(const char* path);
  // Whether the path names a folder (the current folder is never changed).
  static bool Exist(const char* path);
  // Creates one folder (a trailing '/' is ignored); false when it exists or
  // cannot be made.
  static bool CreateDir(const char* path);
  // Creates the folder and every missing parent; true when it exists afterwards
  // (also for a path given with a trailing '/').
  static bool CreateDirectoryIfNotExist(const char* path);
  // Makes sure the folder part of a file path exists; true for a bare name.
  static bool EstablishPath(const char* filePath);
  static bool RemoveFolder(const char* path);
  // Free bytes available to the user on the volume of the path (the nearest
  // existing folder of it is asked); -1 when that cannot be found out.
  static LONGLONG GetFreeDiskSpace(const char* path);
};
