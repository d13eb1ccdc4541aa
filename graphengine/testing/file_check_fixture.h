// The world of a file check over the platform's own filters and generated
// files: the filters registered, the decoding test set ending its chains on
// untimed renderers, a temporary home and the engine's catalogues.
#pragma once

#include <gtest/gtest.h>

#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/testing/graph_sets_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

namespace setstest {

class FileCheckFixture : public codecs::testing::ClipFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    gWorld = World();
    gWorld.present.insert(mediafilters::CLSID_UntimedRenderer);
    com::RegisterClass(mediafilters::CLSID_UntimedRenderer, &Make<mediafilters::CLSID_UntimedRenderer, Renderer>);
  }
  void TearDown() override { com::UnregisterClass(mediafilters::CLSID_UntimedRenderer); }

  win32::testing::TempHome mHome;
  CSplitterInfo mCatalogue;
  CVideoDecoderInfo mVideoDecoders;
  CAudioDecoderInfo mAudioDecoders;
};

}  // namespace setstest
