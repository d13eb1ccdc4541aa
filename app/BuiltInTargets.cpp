#include "app/BuiltInTargets.h"

#include <sys/stat.h>

#include "mediamodel/TargetDecisions.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/DirectoryUtils.h"

namespace BuiltInTargets {

namespace {
constexpr const char* kFileName = "Targets.xml";
}

void AddDeviceRules(CTargetDecisions& catalogue) {
  catalogue.AddiPodTarget();
  catalogue.AddPSPTarget();
  catalogue.AddPMCTarget();
  catalogue.AddZenVisionTarget();
  catalogue.AddZuneTarget();
  catalogue.AddArchosTarget();
  catalogue.Add3GPTarget();
  catalogue.EnsurePlatforms();
}

EResult WriteIfMissing(std::string* path) {
  const std::string file = UPersistStorage::GetSystemPath(kFileName).c_str();
  if (path) *path = file;
  struct stat st;
  if (::lstat(file.c_str(), &st) == 0) return EResult::kKept;
  if (!UDirectoryUtils::CreateDirectoryIfNotExist(UDirectoryUtils::GetCommonAppDataDirectory()))
    return EResult::kFailed;
  CTargetDecisions catalogue;
  AddDeviceRules(catalogue);
  return catalogue.SaveTargets() ? EResult::kWritten : EResult::kFailed;
}

}  // namespace BuiltInTargets
