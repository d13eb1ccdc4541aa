// The streams the QuickTime export tests feed their filters: bottom-up RGB32
// frames of 160 x 120 at 25 frames/s, and 10 ms blocks of 44.1 kHz stereo PCM.
#pragma once

#include "platform/dshow/testing/ChainFilters.h"

namespace mediafilters::tests {

constexpr LONG kExportWidth = 160, kExportHeight = 120;

inline dshow::testing::StreamPlan ExportVideoPlan(int frames) {
  dshow::testing::StreamPlan plan;
  plan.type = dshow::testing::Rgb32Type(kExportWidth, kExportHeight, 400000);
  plan.blocks = frames;
  plan.blockBytes = kExportWidth * kExportHeight * 4;
  plan.blockTime = 400000;
  return plan;
}

inline dshow::testing::StreamPlan ExportAudioPlan(int blocks) {
  dshow::testing::StreamPlan plan;
  plan.blocks = blocks;
  return plan;
}

}  // namespace mediafilters::tests
