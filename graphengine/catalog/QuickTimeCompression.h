// One output's choices for QuickTime's standard image compression (codec,
// quality on QuickTime's 0-1023 scale, frame rate, key-frame interval, bit
// rate and the component's own settings state) given to a component and
// read back from it. Compiled into the engine and into the filter modules
// that write movies themselves.
#pragma once

#include <cstdint>
#include <vector>

struct ComponentInstanceRecord;

struct CQtCompressionChoices {
  uint32_t codec = 0;
  uint32_t quality = 512;
  double frameRate = 0;
  int32_t keyFrameRate = 15;
  int32_t bitRate = 0;  // bits per second
  std::vector<uint8_t> state;
};

class UQtCompression {
 public:
  // In this order, each read from the component first: spatial (the codec,
  // any compressor, the best depth, the quality), temporal (the frame rate;
  // the key-frame rate and the quality, or both 0 without key frames), data
  // rate (bytes per second, the frame duration in ms, 0 while the frame rate
  // is 0, minimum qualities) and, last, the stored state, which overrides
  // the others.
  static void Apply(ComponentInstanceRecord* compressor, const CQtCompressionChoices& choices);
  // Each value only when its read succeeds; the state is emptied, then
  // filled when the component gives one. False without a component.
  static bool Read(ComponentInstanceRecord* compressor, CQtCompressionChoices* choices);
};
