// When a snapshot is taken from a stream: on demand (the playback and
// recording windows ask for one) or once, at a stream time.
#pragma once

#include <cstdint>

enum EFrameCapture : int32_t {
  kFrameCaptureNone = 0,
  kFrameCaptureOnDemand = 1,
  kFrameCaptureByTime = 2,
};
