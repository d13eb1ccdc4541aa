/*
 * Matches device platforms of the catalogue to the mounted volumes that carry their folders, and
 * builds folder paths on such a drive. Lookups by name and by catalogue order both end in the
 * platform overload of Find, which takes a fresh volume list from GetDrives and tests candidates
 * with Check. No result is cached, so a drive found here is only as current as the mounts at the
 * time of the call.
 */
#include "studioui/runtime/DeviceFinder.h"

#include <string>

#include "mediamodel/DeviceFolders.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/win32/drives.h"

namespace {

// Drops trailing slashes so that roots can be compared as text: "/media/player/" becomes
// "/media/player", while "/" keeps its single character.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::vector<CString> UDeviceFinder::GetDrives() {
  std::vector<CString> drives;
  for (const win32::Volume& volume : win32::ListVolumes()) {
    const std::string root = Trimmed(volume.root);
    if (!volume.userMounted || win32::IsRootOrHome(root) || !UDeviceFolders::IsDriveRoot(root.c_str())) continue;
    drives.emplace_back(root.c_str());
  }
  return drives;
}

CString UDeviceFinder::Find(const char* name, const char* drive) {
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  if (!catalogue || !name) return CString();
  for (int i = 0; i < catalogue->GetPlatformCount(); ++i) {
    CTargetPlatform* platform = catalogue->GetPlatform(i);
    if (platform && platform->GetActive() && platform->GetName() == name) return Find(platform, drive);
  }
  return CString();
}

CString UDeviceFinder::Find(CTargetPlatform* platform, const char* drive) {
  if (!platform) return CString();
  const std::vector<CString> drives = GetDrives();
  // A stored drive counts only while it is still one of the offered volumes.
  if (drive && *drive) {
    // GetDrives trims its roots too, so a drive stored with a trailing slash still matches.
    const std::string wanted = Trimmed(drive);
    for (const CString& offered : drives)
      if (wanted == offered.c_str() && Check(platform, offered)) return offered;
  }
  for (const CString& offered : drives)
    if (Check(platform, offered)) return offered;
  return CString();
}

CTargetPlatform* UDeviceFinder::FindOffered(CString& drive) {
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  if (!catalogue) return nullptr;
  for (int i = 0; i < catalogue->GetPlatformCount(); ++i) {
    CTargetPlatform* platform = catalogue->GetPlatform(i);
    if (!platform || !platform->GetActive() || !platform->GetLyrafoldActive()) continue;
    CString found = Find(platform, nullptr);
    if (found.IsEmpty()) continue;
    // Written only on success; the caller's value stays as it was when null is returned.
    drive = found;
    return platform;
  }
  return nullptr;
}

bool UDeviceFinder::Check(CTargetPlatform* platform, const char* drive) {
  if (!platform || !drive || !*drive) return false;
  return platform->IsOnDrive(drive);
}

CString UDeviceFinder::GetPath(const char* drive, const char* root, const char* folder) {
  if (!drive || !*drive || !folder || !*folder) return CString();
  if (root && *root) {
    // Drive "/media/p", root "Music" and folder "A" give "/media/p/Music/A/". An empty base means
    // the root was refused, and it is returned without trying the folder.
    CString base = UDeviceFolders::Join(drive, drive, root);
    return base.IsEmpty() ? base : UDeviceFolders::Join(drive, base, folder);
  }
  return UDeviceFolders::Join(drive, drive, folder);
}
