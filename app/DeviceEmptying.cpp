#include "app/DeviceEmptying.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "graphengine/catalog/FormatTypes.h"
#include "platform/win32/drives.h"
#include "platform/win32/files.h"
#include "uikit/dialogs/FilePrompter.h"
#include "uikit/transfer/Path.h"
#include "winkit/FileUtils.h"

namespace {

std::string Trimmed(const char* path) {
  std::string text = path != nullptr ? path : "";
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool DeviceOf(const std::string& path, dev_t& device) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  device = info.st_dev;
  return true;
}

// Whether the folder belongs to the volume mounted at the drive: the mount
// table names no other volume for it, and the file system is the drive's.
bool OnDriveVolume(const std::string& drive, const std::string& folder, dev_t driveDevice) {
  dev_t device = 0;
  if (!DeviceOf(folder, device) || device != driveDevice) return false;
  return win32::VolumeRootOf(folder) == drive;
}

bool IsSpared(const CString& path, const std::vector<CString>& spared) {
  for (const CString& location : spared)
    if (!location.IsEmpty() && UDeviceEmptying::SameLocation(path, location)) return true;
  return false;
}

// The file name without its extension, and the extension, in lower case.
std::pair<std::string, std::string> StemAndExtension(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t dot = lower.rfind('.');
  if (dot == std::string::npos || dot == 0) return {lower, std::string()};
  return {lower.substr(0, dot), lower.substr(dot + 1)};
}

// A movie's thumbnail (its name with the extension "THM", as the PSP lists
// them) goes with the movie beside it: left alone it would name a movie that
// is no longer there.
bool IsThumbnailOfMedia(CDirectoryPath& folder, const std::string& name) {
  const auto [stem, extension] = StemAndExtension(name);
  if (extension != "thm") return false;
  for (int i = 0; i < folder.GetPathCount(); ++i) {
    CPath* sibling = folder.GetPath(i);
    if (sibling->IsDir()) continue;
    const CString other = UFileUtils::GetFileNameOnly(Trimmed(sibling->GetFilePath()).c_str());
    if (StemAndExtension(other.str()).first == stem && UDeviceEmptying::IsMediaFileName(other)) return true;
  }
  return false;
}

// Takes the spared locations, the folders of other file systems and the
// files that are neither media nor stale temporaries nor a movie's
// thumbnail out of the tree, so that removing the rest never reaches them.
void Prune(CDirectoryPath& folder, const std::string& drive, dev_t driveDevice, const std::vector<CString>& spared) {
  for (int i = folder.GetPathCount() - 1; i >= 0; --i) {
    CPath* child = folder.GetPath(i);
    const bool foreign = child->IsDir() && !OnDriveVolume(drive, Trimmed(child->GetFilePath()), driveDevice);
    const CString name = UFileUtils::GetFileNameOnly(Trimmed(child->GetFilePath()).c_str());
    const bool kept = !child->IsDir() && !UDeviceEmptying::IsMediaFileName(name) &&
                      !win32::IsStaleTemporaryName(name.str()) && !IsThumbnailOfMedia(folder, name.str());
    if (foreign || kept || IsSpared(child->GetFilePath(), spared)) {
      folder.LetLoose(child);
      delete child;
    } else if (child->IsDir()) {
      Prune(*static_cast<CDirectoryPath*>(child), drive, driveDevice, spared);
    }
  }
}

}  // namespace

bool UDeviceEmptying::SameLocation(const char* a, const char* b) {
  const std::string x = Trimmed(a), y = Trimmed(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
  return true;
}

bool UDeviceEmptying::IsMediaFileName(const char* name) {
  CString extension = UFileUtils::GetFileExtension(name);
  if (extension.IsEmpty()) return false;
  if (UFilePrompterTypes::IsOpenableExtension(extension)) return true;
  extension.MakeLower();
  const CFormatTypes* table = CFormatTypes::sFormatTypes;
  for (int i = 0; table && i < table->GetFileTypeCount(); ++i) {
    const CFormatType* row = table->GetFileType(i);
    for (CString written : {row->GetAudioExtension(), row->GetVideoExtension(), row->GetVideoExtension(true)}) {
      written.MakeLower();
      if (written == extension) return true;
    }
  }
  return false;
}

bool UDeviceEmptying::IsSafeLocation(const char* drive, const char* location) {
  const std::string root = Trimmed(drive), folder = Trimmed(location);
  if (root.empty() || root[0] != '/' || folder.size() <= root.size() + 1) return false;
  // Strictly below the drive as written, and the same below it once resolved:
  // no link on the way, nothing that leads elsewhere.
  if (folder.compare(0, root.size(), root) != 0 || (root != "/" && folder[root.size()] != '/')) return false;
  const std::string resolvedRoot = Resolved(root), resolvedFolder = Resolved(folder);
  if (resolvedRoot.empty() || resolvedFolder.empty()) return false;
  // Whoever asks: never the root file system nor the home.
  if (win32::IsRootOrHome(resolvedRoot)) return false;
  const std::string below = folder.substr(root == "/" ? 0 : root.size());
  if (resolvedFolder != (resolvedRoot == "/" ? below : resolvedRoot + below)) return false;
  if (resolvedFolder == resolvedRoot) return false;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  dev_t device = 0;
  if (!DeviceOf(resolvedRoot, device)) return false;
  return OnDriveVolume(root, folder, device);
}

bool UDeviceEmptying::EmptyFolder(const char* drive, const char* location, const std::vector<CString>& spared) {
  if (!IsSafeLocation(drive, location)) return false;
  const std::string root = Trimmed(drive);
  dev_t device = 0;
  if (!DeviceOf(Resolved(root), device)) return false;
  CDirectoryPath folder;
  folder.SetFilePath((Trimmed(location) + "/").c_str());
  folder.Populate();
  Prune(folder, root, device, spared);
  folder.PhysicalRemoveChildren();
  return true;
}
