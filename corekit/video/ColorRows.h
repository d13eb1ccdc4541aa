// Whole-row colour conversions of the scalers' fast paths: the same integer
// results as the UColorSpace tables, computed many pixels at a time (AVX2
// where the processor has it, chosen at run time, else one pixel at a time
// through the tables).
#pragma once

#include <cstdint>

namespace color_rows {

// n pixels from luma y[x] and chroma u, v: u[x] and v[x], or u[x / 2] and
// v[x / 2] when halfChroma. Writes blue, green, red to bytes 0, 1, 2 of
// pixels of bytesPerPixel (3 or 4) bytes; a fourth byte keeps its value.
void YuvToBgr(const uint8_t* y, const uint8_t* u, const uint8_t* v, bool halfChroma, uint8_t* dst, int bytesPerPixel,
              int n);

// n pixels of blue, green, red at bytes 0, 1, 2 of bytesPerPixel (3 or 4).
// Writes one Y0 U Y1 V word per pixel pair (U and V of the pair's left
// pixel); an odd last pixel writes its Y and U.
void BgrToYuy2(const uint8_t* src, int bytesPerPixel, uint8_t* dst, int n);
// The luma of n pixels, one byte each.
void BgrToLuma(const uint8_t* src, int bytesPerPixel, uint8_t* y, int n);
// The chroma of every second pixel (0, 2, 4 ...), (n + 1) / 2 bytes each.
void BgrToHalfChroma(const uint8_t* src, int bytesPerPixel, uint8_t* u, uint8_t* v, int n);

}  // namespace color_rows
