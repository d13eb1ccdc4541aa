// An impulse-noise filter for the luma plane of a frame.
#pragma once

#include <cstdint>

#include "corekit/video/VideoProcessor.h"

class CNoiceReducer : public CVideoProcessor {
 public:
  // Filters the crop of the input frame in place.
  void Process();
  void ProcessY();
  void ProcessU() {}
  void ProcessV() {}

  // A byte more than 16 above or below all four neighbours becomes their mean.
  static void ProcessData(uint8_t& value, uint8_t left, uint8_t right, uint8_t up, uint8_t down);

  static constexpr int kSpike = 16;
};
