#include "app/BuiltInTargets.h"

#include <sys/stat.h>

#include <memory>

#include "mediamodel/BuiltInDevices.h"
#include "mediamodel/TargetDecisions.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/DirectoryUtils.h"

namespace BuiltInTargets {

namespace {

// Nothing but the name tells the two platforms apart.
bool IsSame(const CTargetPlatform& platform, const CTargetPlatform& other) {
  return platform.GetQuarnelId() == other.GetQuarnelId() && platform.GetCanSync() == other.GetCanSync() &&
         platform.GetActive() == other.GetActive() && platform.GetQuarnelActive() == other.GetQuarnelActive() &&
         platform.GetLyrafoldActive() == other.GetLyrafoldActive() &&
         platform.GetSyncText() == other.GetSyncText() && platform.GetDefaultPlayList() == other.GetDefaultPlayList() &&
         platform.GetNotes() == other.GetNotes() && platform.GetRootDir() == other.GetRootDir() &&
         platform.GetVideoDir() == other.GetVideoDir() && platform.GetAudioDir() == other.GetAudioDir() &&
         platform.GetPictureDir() == other.GetPictureDir() && platform.GetRingtoneDir() == other.GetRingtoneDir();
}

// Nothing about the platform differs from a new platform of its name.
bool IsAsCreated(const CTargetPlatform& platform) { return IsSame(platform, CTargetPlatform()); }

// The platform as an earlier installation wrote it: the PSP, not offered
// while no writer of its MPEG-4 files was installed, with the stick's
// MP_ROOT as its video folder.
bool IsEarlierBuiltIn(const CTargetPlatform& platform) {
  if (platform.GetName() != "PSP") return false;
  CTargetPlatform earlier;
  earlier.SetVideoDir("MP_ROOT");
  earlier.SetAudioDir("MUSIC");
  earlier.SetPictureDir("PICTURE");
  return IsSame(platform, earlier);
}

// A catalogue of the run's own: whatever catalogue was current stays so.
class ScratchCatalogue {
 public:
  ScratchCatalogue() : mCurrent(CTargetDecisions::sDecisions) { CTargetDecisions::sDecisions = mCurrent; }
  ~ScratchCatalogue() {
    mCatalogue.reset();
    CTargetDecisions::sDecisions = mCurrent;
  }
  CTargetDecisions* operator->() { return mCatalogue.get(); }
  CTargetDecisions& operator*() { return *mCatalogue; }

 private:
  CTargetDecisions* mCurrent;
  std::unique_ptr<CTargetDecisions> mCatalogue = std::make_unique<CTargetDecisions>();
};

// Gives each built-in player whose platform is missing, still as created or
// as an earlier installation left it its built-in platform; true when one
// changed. Rules are not touched: one
// the user switched off or removed stays so.
bool CompletePlatforms(CTargetDecisions& catalogue) {
  ScratchCatalogue builtIn;
  AddDeviceRules(*builtIn);
  bool changed = false;
  for (int i = 0; i < builtIn->GetPlatformCount(); ++i) {
    const CTargetPlatform* wanted = builtIn->GetPlatform(i);
    CTargetPlatform* platform = catalogue.FindPlatform(wanted->GetName());
    if (platform && !IsAsCreated(*platform) && !IsEarlierBuiltIn(*platform)) continue;
    if (!platform) {
      platform = new CTargetPlatform;
      catalogue.AddPlatform(platform);
    } else if (IsAsCreated(*wanted)) {
      continue;
    }
    *platform = *wanted;
    changed = true;
  }
  return changed;
}

}  // namespace

void AddDeviceRules(CTargetDecisions& catalogue) {
  for (const SBuiltInDevice& device : BuiltInDevices()) AddBuiltInDevice(catalogue, device);
}

EResult Install(std::string* path) {
  const std::string file = UPersistStorage::GetSystemPath(CTargetDecisions::kFileName).c_str();
  if (path) *path = file;
  struct stat st;
  if (::lstat(file.c_str(), &st) == 0) {
    // Nothing is written through a link, nor over what cannot be read.
    if (!S_ISREG(st.st_mode)) return EResult::kKept;
    ScratchCatalogue catalogue;
    if (!UPersistStorage::LoadFile(*catalogue, CTargetDecisions::kStoreName, file.c_str()) ||
        !CompletePlatforms(*catalogue))
      return EResult::kKept;
    return catalogue->SaveTargets() ? EResult::kCompleted : EResult::kFailed;
  }
  if (!UDirectoryUtils::CreateDirectoryIfNotExist(UDirectoryUtils::GetCommonAppDataDirectory()))
    return EResult::kFailed;
  ScratchCatalogue catalogue;
  AddDeviceRules(*catalogue);
  return catalogue->SaveTargets() ? EResult::kWritten : EResult::kFailed;
}

}  // namespace BuiltInTargets
