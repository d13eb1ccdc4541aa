// Emptying a media folder of a portable player before a sync writes into it.
//
// A folder is emptied only when it lies strictly below the player's drive
// (the root of its mounted volume) once every link on the way is resolved,
// when no part of its path below the drive is a symbolic link, and when it
// is on the drive's own file system. Inside it, nothing is followed through
// a link (a link is removed, never what it points to), folders of another
// file system mounted below it are left alone, and the spared locations (the
// device's other media folders) stay with all they hold; they are matched
// without regard to letter case, as the players' file systems match names.
// Only media files go (the kinds the suite opens or writes), the thumbnail
// beside a movie that goes, and the temporary files of writers that are
// gone; every other file stays, and so do the folders that hold one.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class UDeviceEmptying {
 public:
  // Whether the folder may be emptied: a plain location strictly below the
  // drive, reached without a link, on the drive's own volume and file system.
  static bool IsSafeLocation(const char* drive, const char* location);
  // Deletes every media file and stale temporary below the location but in
  // the spared ones, and the folders left empty; the location itself stays. False, with nothing deleted, when the
  // location is not safe. Files that cannot be deleted stay, and so do the
  // folders that hold them.
  static bool EmptyFolder(const char* drive, const char* location, const std::vector<CString>& spared);
  // Whether two locations name one folder when letter case does not count
  // (a trailing '/' does not count either).
  static bool SameLocation(const char* a, const char* b);
  // Whether the name is that of a media file: an extension that the open
  // dialogs offer or that the format table writes, letter case aside.
  static bool IsMediaFileName(const char* name);
};
