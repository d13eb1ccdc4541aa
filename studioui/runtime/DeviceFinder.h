// Finds the drive of a portable player: the mounted volume that carries the
// folders its device platform names. A drive is a volume's root folder; only
// removable, user-mounted volumes are offered, never "/", the home folder or
// a system mount.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class CTargetPlatform;

class UDeviceFinder {
 public:
  // The drive of the first active platform of the catalogue called exactly
  // `name`, trying `drive` first; empty without a catalogue or such a
  // platform. Later platforms of the name are not tried.
  static CString Find(const char* name, const char* drive);
  // `drive` when it is one of the offered volumes and carries the platform;
  // otherwise the first offered volume that does; otherwise empty.
  static CString Find(CTargetPlatform* platform, const char* drive);
  // The first platform of the catalogue that the sync program offers (active
  // and Lyrafold active) and that an offered volume carries, in catalogue
  // order; `drive` receives its drive. Null when none is found.
  static CTargetPlatform* FindOffered(CString& drive);
  // Whether the drive carries every folder the platform names.
  static bool Check(CTargetPlatform* platform, const char* drive);
  // The drive joined with the root folder (when there is one) and the
  // folder, ending with '/'; empty without a drive or a folder, or when a
  // name is not a plain relative folder.
  static CString GetPath(const char* drive, const char* root, const char* folder);
  // The volumes a device may be found on, in the mount table's order.
  static std::vector<CString> GetDrives();
};
