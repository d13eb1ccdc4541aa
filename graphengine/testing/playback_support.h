// What the playback tests over the platform's filters share: the catalogue of
// file types and the decoder lists the file input set and the chains read,
// in a home of their own, made once per suite beside its generated clips.
#pragma once

#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/DecoderInfo.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

namespace playbacktest {

class CatalogueFixture : public codecs::testing::ClipFixture {
 protected:
  static void SetUpTestSuite() {
    ClipFixture::SetUpTestSuite();
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    sHome = new win32::testing::TempHome;
    sCatalogue = new CSplitterInfo;
    sVideo = new CVideoDecoderInfo;
    sAudio = new CAudioDecoderInfo;
  }
  static void TearDownTestSuite() {
    delete sAudio;
    delete sVideo;
    delete sCatalogue;
    delete sHome;
    ClipFixture::TearDownTestSuite();
  }

  inline static win32::testing::TempHome* sHome;
  inline static CSplitterInfo* sCatalogue;
  inline static CVideoDecoderInfo* sVideo;
  inline static CAudioDecoderInfo* sAudio;
};

}  // namespace playbacktest
