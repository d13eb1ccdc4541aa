// The FLC animation format (8-bit colour, 0xAF12 header): the file header and
// one frame chunk per picture, built from packed 3:3:2 colour indices (the
// layout of FFmpeg's RGB8, which libswscale makes from any picture). Every
// frame is a full run-length picture (BYTE_RUN); the first carries the fixed
// 256-colour 3:3:2 palette (COLOR_256). FFmpeg's flic demuxer and decoder
// read the files back.
#pragma once

#include <cstdint>
#include <vector>

namespace codecs::flc {

inline constexpr int kHeaderSize = 128;
inline constexpr uint16_t kFlcMagic = 0xAF12;
inline constexpr uint16_t kFrameMagic = 0xF1FA;

// The header; `size` is the file's bytes, `frames` the pictures (without a
// ring frame), `speed` milliseconds per picture, `firstFrame` and
// `secondFrame` the offsets of the first two frame chunks (0 when absent).
std::vector<uint8_t> Header(uint32_t size, uint16_t frames, int width, int height, uint32_t speed,
                            uint32_t firstFrame, uint32_t secondFrame);

// One frame chunk of `width` x `height` indices, `stride` bytes a row.
std::vector<uint8_t> Frame(const uint8_t* indices, int width, int height, int stride, bool withPalette);

// The colour of a 3:3:2 index as the palette gives it.
void PaletteColour(int index, uint8_t* red, uint8_t* green, uint8_t* blue);

}  // namespace codecs::flc
