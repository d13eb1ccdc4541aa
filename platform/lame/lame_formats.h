// The MP3 formats the encoding filter offers over the encoder library: for
// each sample rate the constant bit rates (kbit/s) of mono and of stereo
// frames, all from 16-bit samples. The filter lists them as its output types
// and the codec catalogue as the encoder's settings, so that a rule is fitted
// to what the encoder writes.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace lame_formats {

struct RateRow {
  uint32_t rate;
  std::initializer_list<int> mono, stereo;
};

inline constexpr uint16_t kBitsPerSample = 16;

inline const RateRow kRows[] = {
    {8000, {8, 16}, {16, 18, 20, 24, 32}},
    {11025, {8, 16, 18, 20}, {16, 18, 20, 24, 32}},
    {16000, {16, 18, 20, 24, 32}, {32, 40, 48, 56, 64}},
    {22050, {24, 32, 36, 40, 48}, {40, 48, 56, 64, 96}},
    {24000, {24, 32, 36, 40, 48}, {40, 48, 56, 64, 96}},
    {32000, {40, 48, 56, 64, 72}, {96, 112, 128, 160, 192, 224, 256, 320}},
    {44100, {40, 48, 56, 64, 72}, {96, 112, 128, 160, 192, 224, 256, 320}},
    {48000, {40, 48, 56, 64, 72}, {96, 112, 128, 160, 192, 224, 256, 320}},
};

}  // namespace lame_formats
