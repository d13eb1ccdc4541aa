// Whole-row colour conversions of the scalers' fast paths: the same integer
// results as the UColorSpace tables, computed many pixels at a time (AVX2
// where the processor has it, chosen at run time, else one pixel at a time
// through the tables).
#pragma once

#include <cstdint>
#include <vector>

namespace color_rows {

// The widest instruction set the rows use: what the processor has, or at most
// AVX2 once limited (a machine without AVX-512, for measuring it on one that
// has it). Pickers plan for the set in use when they are made.
void LimitToAvx2(bool limit);
// No wider set than the baseline once limited (for comparing the rows with the
// one-pixel paths they replace).
void LimitToBaseline(bool limit);
// "AVX-512 (BW, VL, VBMI)", "AVX2" or "baseline".
const char* InstructionSet();

// The fourth byte of a 32-bit pixel the YUV rows write: kept as it is (the
// rows then read the destination), or set to a value (0xFF for an opaque
// alpha) in the same stores as blue, green and red, without reading it.
constexpr int kKeepFourth = -1;
constexpr int kOpaqueFourth = 0xFF;

// n pixels from luma y[x] and chroma u, v: u[x] and v[x], or u[x / 2] and
// v[x / 2] when halfChroma. Writes blue, green, red to bytes 0, 1, 2 of
// pixels of bytesPerPixel (3 or 4) bytes; a fourth byte keeps its value, or
// is set to `fourth` (0 ... 255) unless that is kKeepFourth.
void YuvToBgr(const uint8_t* y, const uint8_t* u, const uint8_t* v, bool halfChroma, uint8_t* dst, int bytesPerPixel,
              int n, int fourth = kKeepFourth);
// The same for two lines of luma y and y2 that share one line of chroma,
// into dst and dst2: each chroma sum serves both lines.
void YuvToBgrTwoLines(const uint8_t* y, const uint8_t* y2, const uint8_t* u, const uint8_t* v, bool halfChroma,
                      uint8_t* dst, uint8_t* dst2, int bytesPerPixel, int n, int fourth = kKeepFourth);

// n pixels from luma y[x] and chroma u[x / 2], v[x / 2] as Y0 U Y1 V words;
// an odd last pixel writes its Y and U.
void YuvToYuy2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int n);

// n pixels of blue, green, red at bytes 0, 1, 2 of bytesPerPixel (3 or 4).
// Writes one Y0 U Y1 V word per pixel pair (U and V of the pair's left
// pixel); an odd last pixel writes its Y and U.
void BgrToYuy2(const uint8_t* src, int bytesPerPixel, uint8_t* dst, int n);
// The same as U Y0 V Y1 words; an odd last pixel writes its U and Y.
void BgrToUyvy(const uint8_t* src, int bytesPerPixel, uint8_t* dst, int n);
// The luma of n pixels, one byte each.
void BgrToLuma(const uint8_t* src, int bytesPerPixel, uint8_t* y, int n);
// The chroma of every second pixel (0, 2, 4 ...), (n + 1) / 2 bytes each.
void BgrToHalfChroma(const uint8_t* src, int bytesPerPixel, uint8_t* u, uint8_t* v, int n);
// Both from one read of the line.
void BgrToLumaAndHalfChroma(const uint8_t* src, int bytesPerPixel, uint8_t* y, uint8_t* u, uint8_t* v, int n);

// Whether PickBgr has a whole-row path on this processor (AVX2).
bool CanPickBgr();
// n pixels picked from a line through a table of byte offsets: blue, green,
// red at bytes 0, 1, 2 of line + offsets[k] (pixels of srcBytesPerPixel, 3 or
// 4) to bytes 0, 1, 2 of dst pixels of dstBytesPerPixel (3 or 4); a fourth
// byte keeps its value. A 3-byte source pixel is read as 4 bytes unless
// readPast is false (the line may hold the last pixel of the buffer).
void PickBgr(const uint8_t* line, const int32_t* offsets, int srcBytesPerPixel, uint8_t* dst, int dstBytesPerPixel,
             int n, bool readPast);

// Picks the bytes of a line at the offsets of a table: out[k] is
// line[table[k * every]]. Planned once per table: groups of 64 or 32 outputs
// whose offsets lie within 128 bytes are picked by one byte permute where the
// processor has one (AVX-512 VBMI); with AVX2 alone, groups of 16 outputs
// within 64 bytes by a byte shuffle of each 16-byte window they read; the
// others eight loads to one word.
class CBytePicker {
 public:
  CBytePicker(const int32_t* table, int n, int every = 1);
  void Pick(const uint8_t* line, uint8_t* out) const;

 private:
  void PickWords(const uint8_t* line, uint8_t* out, int from, int to) const;
  void PlanWindows();
  void PickWindows(const uint8_t* line, uint8_t* out) const;

  std::vector<int32_t> mTable;
  int mGroup = 0;               // outputs a permute makes, 0 without permutes
  std::vector<int32_t> mBase;   // per group: the lowest offset, or INT32_MIN for word picks
  std::vector<int32_t> mSpan;   // per group: highest offset - lowest
  std::vector<uint8_t> mIndex;  // per output: offset - its group's base
  // AVX2 windows: the windows every group of 16 reads (0 without windows);
  // per pair of groups and window 32 shuffle bytes (the output's byte in that
  // window, or 0x80 for none), mBase per group (two a pair) and mSpan the
  // groups picked by words.
  int mWindows = 0;
};

}  // namespace color_rows
