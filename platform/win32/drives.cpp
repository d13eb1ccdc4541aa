/*
 * Turns the text of the mount table into a list of volumes and answers questions about paths from
 * it. ListVolumes reads the table afresh on each call, taking its location from MountTable and the
 * removable-volume folders from UserMountFolders, and VolumeRootOf searches that list. For both
 * settings a value set in the process comes before the environment variable, which comes before
 * the built-in default. IsRootOrHome leaves the table aside and compares resolved paths.
 */
#include "platform/win32/drives.h"

#include <limits.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/win32/folders.h"

namespace win32 {

namespace {

// Guards the two settings below. It is not recursive, so the getters hold it just long enough to
// copy a setting out, and ListVolumes calls them without holding it.
std::mutex gMutex;
std::string gTable;
std::vector<std::string> gUserFolders;

// Mount tables escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
        s[i + 3] >= '0' && s[i + 3] <= '7') {
      // The three octal digits make one byte: "\040" gives (0 << 6) | (4 << 3) | 0 = 32, a blank.
      // The loop's own step passes the fourth character.
      out += static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool isPseudo(const std::string& type) {
  static const std::set<std::string> kPseudo = {
      "proc",        "sysfs",    "devtmpfs",   "devpts",    "cgroup", "cgroup2",   "securityfs",      "pstore",
      "debugfs",     "tracefs",  "mqueue",     "hugetlbfs", "bpf",    "configfs",  "fusectl",         "autofs",
      "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",      "ramfs",  "selinuxfs", "overlay_internal"};
  return kPseudo.count(type) > 0;
}

// The prefixes end in '/', so "/mnt/" matches "/mnt/usb" but neither "/mnt" itself nor "/mnt2".
bool under(const std::string& root, const char* prefix) {
  std::string p(prefix);
  return root.compare(0, p.size(), p) == 0;
}

}  // namespace

std::string MountTable() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gTable.empty()) return gTable;
  }
  const char* v = std::getenv("LYRA_MOUNT_TABLE");
  return (v && *v) ? std::string(v) : std::string("/proc/self/mounts");
}

void SetMountTable(const std::string& path) {
  std::lock_guard<std::mutex> lock(gMutex);
  gTable = path;
}

namespace {

// Absolute folders, each with one trailing '/'; relative ones are dropped.
std::vector<std::string> FolderList(const std::vector<std::string>& folders) {
  std::vector<std::string> out;
  for (std::string folder : folders) {
    if (folder.empty() || folder[0] != '/') continue;
    if (folder.back() != '/') folder += '/';
    out.push_back(folder);
  }
  return out;
}

}  // namespace

std::vector<std::string> UserMountFolders() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gUserFolders.empty()) return gUserFolders;
  }
  if (const char* v = std::getenv("LYRA_USER_MOUNT_FOLDERS"); v && *v) {
    std::vector<std::string> listed;
    std::istringstream in(v);
    for (std::string folder; std::getline(in, folder, ':');) listed.push_back(folder);
    if (std::vector<std::string> folders = FolderList(listed); !folders.empty()) return folders;
  }
  return {"/media/", "/run/media/", "/mnt/"};
}

void SetUserMountFolders(const std::vector<std::string>& folders) {
  std::lock_guard<std::mutex> lock(gMutex);
  // A list without a single absolute folder is stored empty, which makes the getter fall back to
  // the environment variable or the default.
  gUserFolders = FolderList(folders);
}

std::vector<Volume> ListVolumes() {
  const std::vector<std::string> userFolders = UserMountFolders();
  std::vector<Volume> user, other;
  std::set<std::string> seen;
  std::ifstream in(MountTable());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, root, type;
    if (!(fields >> device >> root >> type)) continue;
    // Skipped before the root is noted in `seen`, so that an autofs line does not claim a mount
    // point whose real file system is listed further down.
    if (isPseudo(type)) continue;
    Volume v;
    v.device = unescape(device);
    v.root = unescape(root);
    v.type = type;
    if (v.root.empty() || v.root[0] != '/') continue;
    while (v.root.size() > 1 && v.root.back() == '/') v.root.pop_back();
    if (!seen.insert(v.root).second) continue;
    v.userMounted = false;
    for (const std::string& folder : userFolders)
      if (under(v.root, folder.c_str())) v.userMounted = true;
    (v.userMounted ? user : other).push_back(v);
  }
  user.insert(user.end(), other.begin(), other.end());
  return user;
}

std::string VolumeRootOf(const std::string& path) {
  std::string best = "/";
  for (const Volume& v : ListVolumes()) {
    if (v.root == "/") continue;
    // The match must end at a folder boundary: "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not
    // "/mnt/ab". The comparison is on text alone, with no links resolved.
    if (path.compare(0, v.root.size(), v.root) == 0 && (path.size() == v.root.size() || path[v.root.size()] == '/') &&
        v.root.size() > best.size())
      best = v.root;
  }
  return best;
}

bool IsRootOrHome(const std::string& folder) {
  char resolved[PATH_MAX];
  if (folder.empty() || ::realpath(folder.c_str(), resolved) == nullptr) return true;
  const std::string path = resolved;
  if (path == "/") return true;
  const std::string home = HomeFolder();
  char resolvedHome[PATH_MAX];
  return !home.empty() && ::realpath(home.c_str(), resolvedHome) != nullptr && path == resolvedHome;
}

}  // namespace win32
