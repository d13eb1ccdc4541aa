// The engine's two capture-device catalogues for one test: empty, as on a
// machine without cameras or sound inputs, until the test adds devices.
#pragma once

#include <utility>
#include <vector>

#include "graphengine/catalog/CodecsInfo.h"

namespace studio_test {

struct CaptureCatalogues {
  CVideoDevicesInfo video;
  CAudioDevicesInfo audio;
  CaptureCatalogues() {
    CVideoDevicesInfo::sInfo = &video;
    CAudioDevicesInfo::sInfo = &audio;
  }
  ~CaptureCatalogues() {
    CVideoDevicesInfo::sInfo = nullptr;
    CAudioDevicesInfo::sInfo = nullptr;
  }
  CaptureCatalogues(const CaptureCatalogues&) = delete;
  CaptureCatalogues& operator=(const CaptureCatalogues&) = delete;

  // A present camera that offers every rate at every size.
  CVideoCaptureDevice2* Camera(const char* name, std::vector<std::pair<USHORT, USHORT>> sizes,
                               std::vector<double> rates) {
    CVideoCaptureDevice2* camera = video.Add(name, name);
    for (auto [w, h] : sizes)
      for (double r : rates) camera->AddSetting(w, h, r, static_cast<EColorFormat>(0));
    camera->Activate(true);
    return camera;
  }
};

}  // namespace studio_test
