// Drives are mounted volumes: the mount table lists them, each by its root
// folder. The table's path is a setting so that tests can list folders of
// their own.
#pragma once

#include <string>
#include <vector>

namespace win32 {

struct Volume {
  std::string root;  // mount point, no trailing '/' except for "/"
  std::string device;
  std::string type;          // file-system type
  bool userMounted = false;  // below one of the user mount folders
};

// SetMountTable(path) overrides LYRA_MOUNT_TABLE, whose default is
// /proc/self/mounts; an empty path returns to the default.
std::string MountTable();
void SetMountTable(const std::string& path);

// The folders below which users' removable volumes are mounted: /media,
// /run/media and /mnt unless a list of absolute folders is set, by
// SetUserMountFolders or else as LYRA_USER_MOUNT_FOLDERS (separated by ':'),
// for a machine that mounts them elsewhere; an empty list returns to the
// default.
std::vector<std::string> UserMountFolders();
void SetUserMountFolders(const std::vector<std::string>& folders);

// The volumes that hold files (pseudo and kernel file systems left out):
// user-mounted ones first, then the others, each group in table order.
std::vector<Volume> ListVolumes();

// Whether the folder is the root file system or the user's home folder,
// compared once every link on either side is resolved: never a player's
// volume, whatever the mount table says. A folder that cannot be resolved
// counts as one of them.
bool IsRootOrHome(const std::string& folder);

// The root of the volume that holds the path (longest mount point that is a
// folder prefix of it), "/" when none matches.
std::string VolumeRootOf(const std::string& path);

}  // namespace win32
