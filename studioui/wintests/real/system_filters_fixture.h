// Playback over the platform's filters with the system's own scaler, colour
// converter and snapshot (linked into the test) registered for the suite, as
// a preview's render set asks for them.
#pragma once

#include "corekit/media/FilterIds.h"
#include "graphengine/testing/graph_test_support.h"
#include "graphengine/testing/playback_support.h"
#include "mediafilters/Filters.h"
#include "platform/com/com.h"

namespace studio_test {

class SystemFiltersFixture : public playbacktest::CatalogueFixture {
 protected:
  static void SetUpTestSuite() {
    CatalogueFixture::SetUpTestSuite();
    using namespace mediafilters;
    com::RegisterClass(CLSID_ColorConverter, &graphtest::CreateFrom<CreateColorConverter>);
    com::RegisterClass(CLSID_VideoScaler, &graphtest::CreateFrom<CreateVideoScaler>);
    com::RegisterClass(CLSID_SnapShot, &graphtest::CreateFrom<CreateSnapShot>);
  }
  static void TearDownTestSuite() {
    com::UnregisterClass(mediafilters::CLSID_SnapShot);
    com::UnregisterClass(mediafilters::CLSID_ColorConverter);
    com::UnregisterClass(mediafilters::CLSID_VideoScaler);
    CatalogueFixture::TearDownTestSuite();
  }
};

}  // namespace studio_test
