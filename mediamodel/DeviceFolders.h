// Folder names that come from outside (the target catalogue, a file's tags)
// and become places on a device that the sync writes to and empties: they
// are checked before they are joined, and a joined location must stay below
// the device's root.
#pragma once

#include "platform/mfc/CString.h"

class UDeviceFolders {
 public:
  // Empty, or a relative path of plain components separated by '/' or '\':
  // no root, no "." or "..", no ':', no control characters, no empty
  // component (a single separator at the end is allowed).
  static bool IsPlainFolder(const char* folder);
  // A mounted volume's root as stored for a device: an absolute path without
  // "." or ".." components.
  static bool IsDriveRoot(const char* root);
  // folder (made native) below base, ending with '/'; empty when the folder
  // is not plain or the result does not lie below root (also after following
  // links of folders that exist).
  static CString Join(const char* root, const char* base, const char* folder);
  // Whether path (or, for existing parts, the folder it resolves to) lies
  // below root or is root itself.
  static bool LiesBelow(const char* root, const char* path);
  // One safe path component made from a text (an album tag): separators,
  // ':', control and reserved characters become '_', leading dots and blanks
  // and trailing dots and blanks go, at most 100 bytes on a whole character;
  // empty when nothing is left.
  static CString SafeComponent(const char* text);
};
