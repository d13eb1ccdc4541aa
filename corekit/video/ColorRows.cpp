#include "corekit/video/ColorRows.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>

#include "corekit/video/ColorSpace.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LYRA_COLOR_ROWS_AVX2 1
#endif

// The table sums in 16 bits:
//
// YUV to RGB: with h = (149 * Y) >> 1 the tables' (149 (Y - 16) + c) >> 7 is
// (h + c / 2) >> 6 for the even chroma sums c here, since dropping the odd
// bit of 149 Y never crosses a multiple of 128. Red is h + 102 V - 14248,
// green h - (52 V + 25 U - 8664), blue h + 129 U - 17704. Red and green lie
// within 16 signed bits; blue's sum saturates at 32767, whose shift (511)
// clips to 255 as every larger sum does. A negative sum shifts to a negative
// value, and packing to bytes clips both ends as the tables do.
//
// RGB to YUV: the sums stay inside 0 ... 65535 (luma) or within 16 signed
// bits (chroma, before its 32768) and need no clipping; the coefficients are
// split over byte pairs whose products fit 16 signed bits (129 G as
// 103 G + 26 G, -74 G as -37 G twice, -94 G as -47 G twice).

namespace color_rows {

namespace {

void YuvToBgrScalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, bool half, uint8_t* d, int step, int from,
                    int n, int fourth) {
  const bool set = step == 4 && fourth != kKeepFourth;
  for (int x = from; x < n; ++x) {
    const int c = half ? x >> 1 : x;
    uint8_t* p = d + static_cast<std::ptrdiff_t>(x) * step;
    p[0] = UColorSpace::YCbCrtoB(y[x], u[c], v[c]);
    p[1] = UColorSpace::YCbCrtoG(y[x], u[c], v[c]);
    p[2] = UColorSpace::YCbCrtoR(y[x], u[c], v[c]);
    if (set) p[3] = static_cast<uint8_t>(fourth);
  }
}

uint8_t Blue(const uint8_t* p) { return p[0]; }
uint8_t Green(const uint8_t* p) { return p[1]; }
uint8_t Red(const uint8_t* p) { return p[2]; }

// YUY2 words (Y first) or, with chromaFirst, UYVY words.
void BgrToYuy2Scalar(const uint8_t* s, int step, uint8_t* d, int from, int n, bool chromaFirst = false) {
  const int luma = chromaFirst ? 1 : 0, chroma = 1 - luma;
  for (int x = from; x < n; ++x) {
    const uint8_t* p = s + static_cast<std::ptrdiff_t>(x) * step;
    d[2 * x + luma] = UColorSpace::RGBtoY(Red(p), Green(p), Blue(p));
    if (x & 1) {
      const uint8_t* e = p - step;
      d[2 * x + chroma] = UColorSpace::RGBtoCr(Red(e), Green(e), Blue(e));
    } else {
      d[2 * x + chroma] = UColorSpace::RGBtoCb(Red(p), Green(p), Blue(p));
    }
  }
}

void BgrToLumaScalar(const uint8_t* s, int step, uint8_t* y, int from, int n) {
  for (int x = from; x < n; ++x) {
    const uint8_t* p = s + static_cast<std::ptrdiff_t>(x) * step;
    y[x] = UColorSpace::RGBtoY(Red(p), Green(p), Blue(p));
  }
}

void BgrToHalfChromaScalar(const uint8_t* s, int step, uint8_t* u, uint8_t* v, int from, int n) {
  for (int x = from; x < n; x += 2) {
    const uint8_t* p = s + static_cast<std::ptrdiff_t>(x) * step;
    u[x >> 1] = UColorSpace::RGBtoCb(Red(p), Green(p), Blue(p));
    v[x >> 1] = UColorSpace::RGBtoCr(Red(p), Green(p), Blue(p));
  }
}

#ifdef LYRA_COLOR_ROWS_AVX2

std::atomic<bool> gBaselineOnly{false};

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !gBaselineOnly.load(std::memory_order_relaxed);
}

#define LYRA_AVX2 __attribute__((target("avx2")))

LYRA_AVX2 inline __m256i Widen(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Start of the last whole group of a row: the loops end with a group that
// ends at the row's end (writing again what the group before it wrote) and
// leave at most a pixel or two to the table loop. A 24-bit group reads and
// writes 4 bytes past its pixels.
int LastGroup(int n, int step, int group) { return (n - group - (step == 3 ? 2 : 0)) & ~1; }

// Runs group(x) over the groups of N pixels of a row of n pixels; returns the
// first pixel left for the table loop.
template <int N, class Group>
LYRA_AVX2 inline int Groups(int n, int step, const Group& group) {
  int x = 0;
  if (const int last = LastGroup(n, step, N); last >= 0) {
    for (; x < last; x += N) group(x);
    group(last);
    x = last + N;
  }
  return x;
}

// The constants of the YUV rows, read through a pointer the compiler cannot
// see through: it would otherwise build them again inside the loops for want
// of registers, and spell each multiplication by a known factor as a longer
// run of shifts and additions.
struct alignas(32) Words16 {
  int16_t w[16];
};
struct alignas(32) Dwords8 {
  int32_t d[8];
};
struct alignas(32) Bytes32 {
  int8_t b[32];
};
constexpr Words16 Same(int16_t v) {
  Words16 r{};
  for (int16_t& w : r.w) w = v;
  return r;
}
struct YuvConstants {
  // The chroma factors, and the sums' constants: red 102 V - 14248, green
  // 52 V + 25 U - 8664 (taken off the luma), blue 129 U - 17704 (modulo 2^16;
  // its sum saturates).
  Words16 v102, v52, u25, u129, red, green, blue;
  // h = (149 Y) >> 1 is the high half of (Y << 8) * 149 * 128.
  Words16 luma;
  // A line's four-byte groups 0 2 4 6 | 1 3 5 7: the in-lane unpacks then
  // hold pixels 0-3, 8-11 | 4-7, 12-15 and 16-19, 24-27 | 20-23, 28-31, the
  // order in which the unpacks that build the pixels give eight pixels in
  // order per register.
  Dwords8 order;
  Dwords8 keep;  // the fourth byte of each pixel
  // Three bytes of each of four pixels to the front of each 16-byte half.
  Bytes32 pack24;
  // Sixteen chroma bytes (in both halves) to words in the order above, one
  // per pixel pair: bytes 0 1 4 5 8 9 12 13 | 2 3 6 7 10 11 14 15.
  Bytes32 pairs;
};
constexpr YuvConstants kYuvConstants{
    Same(102),
    Same(52),
    Same(25),
    Same(129),
    Same(-14248),
    Same(-8664),
    Same(-17704),
    Same(149 * 128),
    {{0, 2, 4, 6, 1, 3, 5, 7}},
    {{-16777216, -16777216, -16777216, -16777216, -16777216, -16777216, -16777216, -16777216}},
    {{0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1}},
    {{0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1}}};

template <class T>
LYRA_AVX2 inline __m256i Load(const T& t) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(&t));
}

struct ChromaTerms {
  __m256i r, g, b;
};

LYRA_AVX2 inline ChromaTerms Terms(const YuvConstants& k, __m256i u, __m256i v) {
  const __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(v, Load(k.v52)), _mm256_mullo_epi16(u, Load(k.u25)));
  return {_mm256_add_epi16(_mm256_mullo_epi16(v, Load(k.v102)), Load(k.red)), _mm256_add_epi16(g, Load(k.green)),
          _mm256_add_epi16(_mm256_mullo_epi16(u, Load(k.u129)), Load(k.blue))};
}

// Red, green, blue of 16 pixels from their luma << 8 and their chroma terms,
// before clipping: the sums are signed and a negative one shifts to a
// negative value.
LYRA_AVX2 inline void Channels(const YuvConstants& k, __m256i luma, const ChromaTerms& c, __m256i& r, __m256i& g,
                               __m256i& b) {
  const __m256i h = _mm256_mulhi_epu16(luma, Load(k.luma));
  r = _mm256_srai_epi16(_mm256_add_epi16(h, c.r), 6);
  g = _mm256_srai_epi16(_mm256_sub_epi16(h, c.g), 6);
  b = _mm256_srai_epi16(_mm256_adds_epi16(h, c.b), 6);
}

// The pixels with the fourth bytes of those at p, in one byte blend (the
// compiler spells the blend by a known mask as a comparison and a blend).
LYRA_AVX2 inline __m256i KeepFourth(__m256i pixels, const __m256i* p, __m256i keep) {
  __m256i r;
  __asm__("vpblendvb %3, %2, %1, %0" : "=x"(r) : "x"(pixels), "m"(*p), "x"(keep));
  return r;
}

// Lines of luma sharing one line of chroma, their pixel lines, and the fourth
// byte of 32-bit pixels (kKeepFourth, or the value it is set to).
struct YuvLines {
  const uint8_t* y[2];
  const uint8_t *u, *v;
  uint8_t* d[2];
  int fourth;
};

// 32 pixels. One dword permute of each 32-byte line lays its pixels so that
// the in-lane unpacks give the words of pixels 0-3, 8-11 | 4-7, 12-15 and
// 16-19, 24-27 | 20-23, 28-31; the chroma of a pair is summed once in that
// order and given to both pixels by the same unpacks. Packing to bytes clips
// the sums, each pack takes two of the channels, and two rounds of
// interleaving unpacks give four registers of eight pixels in order, with
// nothing crossing the lanes after the first permute. The pixels' fourth
// bytes come out 0: kSet stores them with l.fourth laid in, else each is
// blended with the byte it replaces.
template <bool kHalf, int kStep, int kLines, bool kSet>
LYRA_AVX2 inline void YuvToBgr32Avx2(const YuvConstants& k, const YuvLines& l, int x) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i order = Load(k.order);
  ChromaTerms a, b;
  if (kHalf) {
    const __m256i pairs = Load(k.pairs);
    const __m256i uu = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.u + x / 2)));
    const __m256i vv = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.v + x / 2)));
    const ChromaTerms t = Terms(k, _mm256_shuffle_epi8(uu, pairs), _mm256_shuffle_epi8(vv, pairs));
    a = {_mm256_unpacklo_epi16(t.r, t.r), _mm256_unpacklo_epi16(t.g, t.g), _mm256_unpacklo_epi16(t.b, t.b)};
    b = {_mm256_unpackhi_epi16(t.r, t.r), _mm256_unpackhi_epi16(t.g, t.g), _mm256_unpackhi_epi16(t.b, t.b)};
  } else {
    const __m256i uu =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.u + x)), order);
    const __m256i vv =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.v + x)), order);
    a = Terms(k, _mm256_unpacklo_epi8(uu, zero), _mm256_unpacklo_epi8(vv, zero));
    b = Terms(k, _mm256_unpackhi_epi8(uu, zero), _mm256_unpackhi_epi8(vv, zero));
  }
#pragma GCC unroll 2
  for (int line = 0; line < kLines; ++line) {
    const __m256i yy =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.y[line] + x)), order);
    __m256i ra, ga, ba, rb, gb, bb;
    Channels(k, _mm256_unpacklo_epi8(zero, yy), a, ra, ga, ba);
    Channels(k, _mm256_unpackhi_epi8(zero, yy), b, rb, gb, bb);
    // Per lane: blue and red of the first half, green of both, red and blue
    // of the second half, eight bytes each.
    const __m256i brLo = _mm256_packus_epi16(ba, ra), gg = _mm256_packus_epi16(ga, gb);
    const __m256i rbHi = _mm256_packus_epi16(rb, bb);
    const __m256i bgLo = _mm256_unpacklo_epi8(brLo, gg), rLo = _mm256_unpackhi_epi8(brLo, zero);
    const __m256i bgHi = _mm256_unpackhi_epi8(rbHi, gg), rHi = _mm256_unpacklo_epi8(rbHi, zero);
    const __m256i px[4] = {_mm256_unpacklo_epi16(bgLo, rLo), _mm256_unpackhi_epi16(bgLo, rLo),
                           _mm256_unpacklo_epi16(bgHi, rHi), _mm256_unpackhi_epi16(bgHi, rHi)};
    uint8_t* const d = l.d[line];
    if (kStep == 4 && kSet) {
      __m256i* p = reinterpret_cast<__m256i*>(d + 4 * x);
      const __m256i fourth = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(l.fourth) << 24));
      // Whole stores need their lines too: a buffer that has left the
      // caches holds them up as long as the blend's reads.
      __builtin_prefetch(d + 4 * x + 8192, 1);
      __builtin_prefetch(d + 4 * x + 8192 + 64, 1);
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) _mm256_storeu_si256(p + i, _mm256_or_si256(px[i], fourth));
    } else if (kStep == 4) {
      __m256i* p = reinterpret_cast<__m256i*>(d + 4 * x);
      const __m256i keep = Load(k.keep);
      // The lines the blend reads, asked for far enough ahead that a loaded
      // machine's memory does not hold the loop.
      __builtin_prefetch(d + 4 * x + 8192, 1);
      __builtin_prefetch(d + 4 * x + 8192 + 64, 1);
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) _mm256_storeu_si256(p + i, KeepFourth(px[i], p + i, keep));
    } else {
      // Eight 16-byte pieces 12 bytes apart, each over the unused end of the last.
      uint8_t* p = d + 3 * x;
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i, p += 24) {
        const __m256i q = _mm256_shuffle_epi8(px[i], Load(k.pack24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(q));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_extracti128_si256(q, 1));
      }
    }
  }
}

template <bool kHalf, int kStep, int kLines, bool kSet>
struct YuvToBgrGroup {
  const YuvConstants& k;
  const YuvLines& l;
  LYRA_AVX2 void operator()(int x) const { YuvToBgr32Avx2<kHalf, kStep, kLines, kSet>(k, l, x); }
};

template <bool kHalf, int kStep, int kLines, bool kSet = false>
LYRA_AVX2 int YuvToBgrGroups(const YuvLines& lines, int n) {
  const YuvConstants* k = &kYuvConstants;
  __asm__("" : "+r"(k));
  // A copy the stores cannot reach (they write bytes, which may alias
  // anything), so the loop keeps the line addresses in registers rather than
  // reading them again after every store.
  const YuvLines l = lines;
  return Groups<32>(n, kStep, YuvToBgrGroup<kHalf, kStep, kLines, kSet>{*k, l});
}

template <int kLines>
LYRA_AVX2 void YuvToBgrAvx2(const YuvLines& l, bool half, int step, int n) {
  int x;
  if (step == 4 && l.fourth != kKeepFourth)
    x = half ? YuvToBgrGroups<true, 4, kLines, true>(l, n) : YuvToBgrGroups<false, 4, kLines, true>(l, n);
  else if (step == 4)
    x = half ? YuvToBgrGroups<true, 4, kLines>(l, n) : YuvToBgrGroups<false, 4, kLines>(l, n);
  else
    x = half ? YuvToBgrGroups<true, 3, kLines>(l, n) : YuvToBgrGroups<false, 3, kLines>(l, n);
  for (int line = 0; line < kLines; ++line)
    YuvToBgrScalar(l.y[line], l.u, l.v, half, l.d[line], step, x, n, l.fourth);
}

// The same with 512-bit registers, 32 pixels a group: byte-masked stores
// write blue, green, red alone, so nothing is read back or stored twice.
std::atomic<bool> gAvx2Only{false};

bool HasAvx512() {
  static const bool has =
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
  return has && !gAvx2Only.load(std::memory_order_relaxed) && !gBaselineOnly.load(std::memory_order_relaxed);
}

#define LYRA_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))

// A 16-bit constant in every lane.
LYRA_AVX512 inline __m512i Load512(const Words16& w) { return _mm512_set1_epi16(w.w[0]); }

struct ChromaTerms512 {
  __m512i r, g, b;
};

LYRA_AVX512 inline ChromaTerms512 Terms(const YuvConstants& k, __m512i u, __m512i v) {
  const __m512i g = _mm512_add_epi16(_mm512_mullo_epi16(v, Load512(k.v52)), _mm512_mullo_epi16(u, Load512(k.u25)));
  return {_mm512_add_epi16(_mm512_mullo_epi16(v, Load512(k.v102)), Load512(k.red)),
          _mm512_add_epi16(g, Load512(k.green)),
          _mm512_add_epi16(_mm512_mullo_epi16(u, Load512(k.u129)), Load512(k.blue))};
}

LYRA_AVX512 inline void Channels(const YuvConstants& k, __m512i luma, const ChromaTerms512& c, __m512i& r, __m512i& g,
                                 __m512i& b) {
  const __m512i h = _mm512_mulhi_epu16(luma, Load512(k.luma));
  r = _mm512_srai_epi16(_mm512_add_epi16(h, c.r), 6);
  g = _mm512_srai_epi16(_mm512_sub_epi16(h, c.g), 6);
  b = _mm512_srai_epi16(_mm512_adds_epi16(h, c.b), 6);
}

// 64 pixels, as the AVX2 rows do 32: the in-lane unpacks split a 64-byte line
// into pixels 0-7, 16-23, 32-39, 48-55 and 8-15, 24-31, 40-47, 56-63, and
// packing the halves back to bytes puts them in order. Byte-masked stores
// write blue, green, red alone, so nothing is read back or stored twice;
// kSet stores whole pixels with l.fourth laid into their fourth bytes.
template <bool kHalf, int kStep, int kLines, bool kSet>
LYRA_AVX512 inline void YuvToBgr64(const YuvConstants& k, const YuvLines& l, int x) {
  const __m512i zero = _mm512_setzero_si512();
  ChromaTerms512 a, b;
  if (kHalf) {
    const ChromaTerms512 t =
        Terms(k, _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.u + x / 2))),
              _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.v + x / 2))));
    a = {_mm512_unpacklo_epi16(t.r, t.r), _mm512_unpacklo_epi16(t.g, t.g), _mm512_unpacklo_epi16(t.b, t.b)};
    b = {_mm512_unpackhi_epi16(t.r, t.r), _mm512_unpackhi_epi16(t.g, t.g), _mm512_unpackhi_epi16(t.b, t.b)};
  } else {
    const __m512i uu = _mm512_loadu_si512(l.u + x), vv = _mm512_loadu_si512(l.v + x);
    a = Terms(k, _mm512_unpacklo_epi8(uu, zero), _mm512_unpacklo_epi8(vv, zero));
    b = Terms(k, _mm512_unpackhi_epi8(uu, zero), _mm512_unpackhi_epi8(vv, zero));
  }
  // Four-pixel groups 0 4 8 12 | 1 5 9 13 | 2 6 10 14 | 3 7 11 15, so that the
  // interleaving unpacks give sixteen pixels in order per register.
  const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  for (int line = 0; line < kLines; ++line) {
    const __m512i yy = _mm512_loadu_si512(l.y[line] + x);
    __m512i ra, ga, ba, rb, gb, bb;
    Channels(k, _mm512_unpacklo_epi8(zero, yy), a, ra, ga, ba);
    Channels(k, _mm512_unpackhi_epi8(zero, yy), b, rb, gb, bb);
    const __m512i bl = _mm512_maskz_permutexvar_epi32(0xFFFF, order, _mm512_packus_epi16(ba, bb));
    const __m512i gr = _mm512_maskz_permutexvar_epi32(0xFFFF, order, _mm512_packus_epi16(ga, gb));
    const __m512i re = _mm512_maskz_permutexvar_epi32(0xFFFF, order, _mm512_packus_epi16(ra, rb));
    const __m512i bgLo = _mm512_unpacklo_epi8(bl, gr), bgHi = _mm512_unpackhi_epi8(bl, gr);
    const __m512i rLo = _mm512_unpacklo_epi8(re, zero), rHi = _mm512_unpackhi_epi8(re, zero);
    const __m512i px[4] = {_mm512_unpacklo_epi16(bgLo, rLo), _mm512_unpackhi_epi16(bgLo, rLo),
                           _mm512_unpacklo_epi16(bgHi, rHi), _mm512_unpackhi_epi16(bgHi, rHi)};
    uint8_t* const d = l.d[line] + kStep * x;
    // The lines a byte-masked store must read first, asked for well ahead;
    // whole stores wait for their lines as long where the buffer has left
    // the caches (a picture queue's turning buffers), so they ask 8 KB ahead.
    for (int i = 0; i < kStep; ++i) __builtin_prefetch(d + (kSet ? 8192 : 512 * kStep) + 64 * i, 1);
    if (kStep == 4 && kSet) {
      const __m512i fourth = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(l.fourth) << 24));
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) _mm512_storeu_si512(d + 64 * i, _mm512_or_si512(px[i], fourth));
    } else if (kStep == 4) {
      for (int i = 0; i < 4; ++i) _mm512_mask_storeu_epi8(d + 64 * i, 0x7777777777777777ull, px[i]);
    } else {
      // Sixteen pixels of four bytes to 48 bytes of three.
      const __m512i pack = _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 61, 60, 58, 57, 56, 54,
                                           53, 52, 50, 49, 48, 46, 45, 44, 42, 41, 40, 38, 37, 36, 34, 33, 32, 30, 29,
                                           28, 26, 25, 24, 22, 21, 20, 18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
      const __mmask64 bytes48 = (1ull << 48) - 1;
      for (int i = 0; i < 4; ++i) _mm512_mask_storeu_epi8(d + 48 * i, bytes48, _mm512_maskz_permutexvar_epi8(bytes48, pack, px[i]));
    }
  }
}

// The groups of a row as Groups lays them (called only for rows of a group
// or more), in the 512-bit code the kernel is inlined into.
template <bool kHalf, int kStep, int kLines, bool kSet = false>
LYRA_AVX512 int YuvToBgrGroups512(const YuvLines& l, int n) {
  const YuvConstants* k = &kYuvConstants;
  __asm__("" : "+r"(k));
  const int last = LastGroup(n, kStep, 64);
  for (int x = 0; x < last; x += 64) YuvToBgr64<kHalf, kStep, kLines, kSet>(*k, l, x);
  YuvToBgr64<kHalf, kStep, kLines, kSet>(*k, l, last);
  return last + 64;
}

template <int kLines>
LYRA_AVX512 void YuvToBgrAvx512(const YuvLines& l, bool half, int step, int n) {
  int x;
  if (step == 4 && l.fourth != kKeepFourth)
    x = half ? YuvToBgrGroups512<true, 4, kLines, true>(l, n) : YuvToBgrGroups512<false, 4, kLines, true>(l, n);
  else if (step == 4)
    x = half ? YuvToBgrGroups512<true, 4, kLines>(l, n) : YuvToBgrGroups512<false, 4, kLines>(l, n);
  else
    x = half ? YuvToBgrGroups512<true, 3, kLines>(l, n) : YuvToBgrGroups512<false, 3, kLines>(l, n);
  for (int line = 0; line < kLines; ++line)
    YuvToBgrScalar(l.y[line], l.u, l.v, half, l.d[line], step, x, n, l.fourth);
}

LYRA_AVX2 inline __m256i CoefY() { return _mm256_set1_epi32(25 | 103 << 8 | 66 << 16 | 26 << 24); }
LYRA_AVX2 inline __m256i CoefCb() {
  return _mm256_set1_epi32(static_cast<int>(112u | static_cast<uint8_t>(-37) << 8 | static_cast<uint8_t>(-38) << 16 |
                                            static_cast<uint32_t>(static_cast<uint8_t>(-37)) << 24));
}
LYRA_AVX2 inline __m256i CoefCr() {
  return _mm256_set1_epi32(static_cast<int>(static_cast<uint8_t>(-18) | static_cast<uint8_t>(-47) << 8 | 112u << 16 |
                                            static_cast<uint32_t>(static_cast<uint8_t>(-47)) << 24));
}

// Eight pixels' bytes as they lie, pixels 0-3 in the low half.
LYRA_AVX2 inline __m256i Raw8(const uint8_t* s, int step) {
  if (step == 3)
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12)), 1);
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
}

// The luma sums of eight pixels in 32-bit lanes, before their constant and
// shift (under 2^16).
LYRA_AVX2 inline __m256i LumaSums(__m256i raw, int step) {
  const __m256i bggr = step == 3 ? _mm256_setr_epi8(0, 1, 2, 1, 3, 4, 5, 4, 6, 7, 8, 7, 9, 10, 11, 10, 0, 1, 2, 1, 3, 4,
                                                    5, 4, 6, 7, 8, 7, 9, 10, 11, 10)
                                 : _mm256_setr_epi8(0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13, 0, 1, 2, 1, 4,
                                                    5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13);
  return _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(raw, bggr), CoefY()), _mm256_set1_epi16(1));
}

// The chroma sums of the left pixels of four pairs: Cb in the even lanes,
// Cr in the odd (signed, within 16 bits).
LYRA_AVX2 inline __m256i ChromaSums(__m256i raw, int step) {
  const __m256i left = step == 3 ? _mm256_setr_epi8(0, 1, 2, 1, 0, 1, 2, 1, 6, 7, 8, 7, 6, 7, 8, 7, 0, 1, 2, 1, 0, 1, 2,
                                                    1, 6, 7, 8, 7, 6, 7, 8, 7)
                                 : _mm256_setr_epi8(0, 1, 2, 1, 0, 1, 2, 1, 8, 9, 10, 9, 8, 9, 10, 9, 0, 1, 2, 1, 0, 1,
                                                    2, 1, 8, 9, 10, 9, 8, 9, 10, 9);
  const __m256i coef = _mm256_unpacklo_epi32(CoefCb(), CoefCr());
  return _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(raw, left), coef), _mm256_set1_epi16(1));
}

// (sum + bias) >> 8 of the 32 sums of four registers of Raw8 order as bytes
// in order; the sums fit 16 bits, unsigned or signed.
template <bool kSigned>
LYRA_AVX2 inline __m256i SumBytes(const __m256i (&sums)[4], int16_t bias) {
  const __m256i k = _mm256_set1_epi16(bias);
  auto words = [&](__m256i a, __m256i b) LYRA_AVX2 {
    const __m256i w = kSigned ? _mm256_packs_epi32(a, b) : _mm256_packus_epi32(a, b);
    return _mm256_srli_epi16(_mm256_add_epi16(w, k), 8);
  };
  // Four-pixel groups 0 2 4 6 | 1 3 5 7 after packing the two halves.
  const __m256i bytes = _mm256_packus_epi16(words(sums[0], sums[1]), words(sums[2], sums[3]));
  return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// 32 pixels' luma; with chroma, the Cb and Cr of the 16 pairs' left pixels
// from the same loads.
// 32 pixels' luma, and the Cb and Cr of the 16 pairs' left pixels, from the
// same loads.
template <bool kLuma, bool kChroma>
LYRA_AVX2 inline void BgrToLumaChroma32(const uint8_t* s, int step, uint8_t* y, uint8_t* u, uint8_t* v, int x) {
  const uint8_t* p = s + x * step;
  __builtin_prefetch(p + 2048);
  __builtin_prefetch(p + 2048 + 64);
  __m256i raw[4], sums[4];
  for (int i = 0; i < 4; ++i) raw[i] = Raw8(p + 8 * i * step, step);
  if (kLuma) {
    for (int i = 0; i < 4; ++i) sums[i] = LumaSums(raw[i], step);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + x), SumBytes<false>(sums, 4096));
  }
  if (kChroma) {
    for (int i = 0; i < 4; ++i) sums[i] = ChromaSums(raw[i], step);
    // Cb Cr of each pair to the Cb and the Cr of eight pairs per half, then
    // the halves' Cb and Cr together.
    const __m256i split = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12,
                                           14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m256i c = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(SumBytes<true>(sums, -32768), split), 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm256_castsi256_si128(c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm256_extracti128_si256(c, 1));
  }
}

template <bool kLuma, bool kChroma>
struct LumaChromaGroup {
  const uint8_t* s;
  int step;
  uint8_t *y, *u, *v;
  LYRA_AVX2 void operator()(int x) const { BgrToLumaChroma32<kLuma, kChroma>(s, step, y, u, v, x); }
};

LYRA_AVX2 void BgrToLumaAvx2(const uint8_t* s, int step, uint8_t* y, int n) {
  BgrToLumaScalar(s, step, y, Groups<32>(n, step, LumaChromaGroup<true, false>{s, step, y, nullptr, nullptr}), n);
}

LYRA_AVX2 void BgrToHalfChromaAvx2(const uint8_t* s, int step, uint8_t* u, uint8_t* v, int n) {
  BgrToHalfChromaScalar(s, step, u, v, Groups<32>(n, step, LumaChromaGroup<false, true>{s, step, nullptr, u, v}), n);
}

LYRA_AVX2 void BgrToLumaAndHalfChromaAvx2(const uint8_t* s, int step, uint8_t* y, uint8_t* u, uint8_t* v, int n) {
  const int x = Groups<32>(n, step, LumaChromaGroup<true, true>{s, step, y, u, v});
  BgrToLumaScalar(s, step, y, x, n);
  BgrToHalfChromaScalar(s, step, u, v, x, n);
}

// The same 64 pixels at a time: each 128-bit lane holds four pixels as the
// AVX2 rows' do, so the in-lane shuffles and sums are theirs.
// (The masked forms of the broadcasts and permutes here: GCC 12's plain forms
// warn of an undefined register.)
LYRA_AVX512 inline __m512i Lanes4(__m256i pattern) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm256_castsi256_si128(pattern));
}

// Sixteen pixels' bytes, four to a lane; a 3-byte source reads its 48 bytes
// alone and moves each four pixels' 12 to a lane of their own.
LYRA_AVX512 inline __m512i Raw16(const uint8_t* s, int step) {
  if (step == 4) return _mm512_loadu_si512(s);
  const __m512i lanes = _mm512_setr_epi32(0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C, 0x0F0E0D0C, 0x13121110,
                                          0x17161514, 0x1B1A1918, 0x1B1A1918, 0x1F1E1D1C, 0x23222120, 0x27262524,
                                          0x27262524, 0x2B2A2928, 0x2F2E2D2C, 0x33323130);
  return _mm512_maskz_permutexvar_epi8(~0ull, lanes, _mm512_maskz_loadu_epi8((1ull << 48) - 1, s));
}

LYRA_AVX512 inline __m512i LumaSums512(__m512i raw, const __m512i& bggr, const __m512i& coef) {
  return _mm512_madd_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(raw, bggr), coef), _mm512_set1_epi16(1));
}

// (sum + bias) >> 8 of the 64 sums of four registers of Raw16 order as bytes
// in order.
template <bool kSigned>
LYRA_AVX512 inline __m512i SumBytes512(const __m512i (&sums)[4], int16_t bias) {
  const __m512i k = _mm512_set1_epi16(bias);
  auto words = [&](__m512i a, __m512i b) LYRA_AVX512 {
    const __m512i w = kSigned ? _mm512_packs_epi32(a, b) : _mm512_packus_epi32(a, b);
    return _mm512_srli_epi16(_mm512_add_epi16(w, k), 8);
  };
  // Lane L holds the four-pixel groups L, 4 + L, 8 + L, 12 + L.
  const __m512i bytes = _mm512_packus_epi16(words(sums[0], sums[1]), words(sums[2], sums[3]));
  return _mm512_maskz_permutexvar_epi32(0xFFFF, _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15),
                                       bytes);
}

template <bool kLuma, bool kChroma>
LYRA_AVX512 inline void BgrToLumaChroma64(const uint8_t* s, int step, uint8_t* y, uint8_t* u, uint8_t* v, int x) {
  const uint8_t* p = s + x * step;
  __builtin_prefetch(p + 4096);
  __builtin_prefetch(p + 4096 + 64);
  __builtin_prefetch(p + 4096 + 128);
  __builtin_prefetch(p + 4096 + 192);
  __m512i raw[4], sums[4];
  for (int i = 0; i < 4; ++i) raw[i] = Raw16(p + 16 * i * step, step);
  if (kLuma) {
    const __m512i bggr = Lanes4(step == 3 ? _mm256_setr_epi8(0, 1, 2, 1, 3, 4, 5, 4, 6, 7, 8, 7, 9, 10, 11, 10, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                                          : _mm256_setr_epi8(0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i coef = _mm512_maskz_broadcastd_epi32(0xFFFF, _mm256_castsi256_si128(CoefY()));
    for (int i = 0; i < 4; ++i) sums[i] = LumaSums512(raw[i], bggr, coef);
    _mm512_storeu_si512(y + x, SumBytes512<false>(sums, 4096));
  }
  if (kChroma) {
    const __m512i left = Lanes4(step == 3 ? _mm256_setr_epi8(0, 1, 2, 1, 0, 1, 2, 1, 6, 7, 8, 7, 6, 7, 8, 7, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                                          : _mm256_setr_epi8(0, 1, 2, 1, 0, 1, 2, 1, 8, 9, 10, 9, 8, 9, 10, 9, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i coef = Lanes4(_mm256_unpacklo_epi32(CoefCb(), CoefCr()));
    for (int i = 0; i < 4; ++i) sums[i] = LumaSums512(raw[i], left, coef);
    // Cb Cr of each pair to eight Cb then eight Cr per lane, then the lanes'
    // Cb together and their Cr together.
    const __m512i split = Lanes4(_mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i c = _mm512_maskz_permutexvar_epi64(0xFF, _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
                                                     _mm512_shuffle_epi8(SumBytes512<true>(sums, -32768), split));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(u + x / 2), _mm512_maskz_extracti64x4_epi64(0xF, c, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + x / 2), _mm512_maskz_extracti64x4_epi64(0xF, c, 1));
  }
}

// The groups of 64 of a row of 66 pixels or more, as Groups lays them;
// returns the first pixel left for the table loops.
template <bool kLuma, bool kChroma>
LYRA_AVX512 int BgrToLumaChromaAvx512(const uint8_t* s, int step, uint8_t* y, uint8_t* u, uint8_t* v, int n) {
  const int last = LastGroup(n, step, 64);
  for (int x = 0; x < last; x += 64) BgrToLumaChroma64<kLuma, kChroma>(s, step, y, u, v, x);
  BgrToLumaChroma64<kLuma, kChroma>(s, step, y, u, v, last);
  return last + 64;
}

// 32 pixels as 16 words of Y0 U Y1 V (or U Y0 V Y1): the luma bytes and each
// pair's Cb Cr bytes interleaved.
LYRA_AVX2 inline void BgrToYuy232(const uint8_t* s, int step, uint8_t* d, int x, bool chromaFirst) {
  const uint8_t* p = s + x * step;
  __builtin_prefetch(p + 2048);
  __builtin_prefetch(p + 2048 + 64);
  __m256i raw[4], sums[4];
  for (int i = 0; i < 4; ++i) raw[i] = Raw8(p + 8 * i * step, step);
  for (int i = 0; i < 4; ++i) sums[i] = LumaSums(raw[i], step);
  const __m256i luma = SumBytes<false>(sums, 4096);
  for (int i = 0; i < 4; ++i) sums[i] = ChromaSums(raw[i], step);
  const __m256i chroma = SumBytes<true>(sums, -32768);
  const __m256i first = chromaFirst ? chroma : luma, second = chromaFirst ? luma : chroma;
  const __m256i lo = _mm256_unpacklo_epi8(first, second);  // pixels 0-7 | 16-23
  const __m256i hi = _mm256_unpackhi_epi8(first, second);  // pixels 8-15 | 24-31
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * x), _mm256_permute2x128_si256(lo, hi, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * x + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
}

struct Yuy2Group {
  const uint8_t* s;
  int step;
  uint8_t* d;
  bool chromaFirst;
  LYRA_AVX2 void operator()(int x) const { BgrToYuy232(s, step, d, x, chromaFirst); }
};

LYRA_AVX2 void BgrToYuy2Avx2(const uint8_t* s, int step, uint8_t* d, int n, bool chromaFirst) {
  BgrToYuy2Scalar(s, step, d, Groups<32>(n, step, Yuy2Group{s, step, d, chromaFirst}), n, chromaFirst);
}

// Eight source pixels, each read as one 32-bit word: eight loads run faster
// than one gather instruction on the processors measured.
LYRA_AVX2 inline __m256i EightPixels(const uint8_t* line, const int32_t* o) {
  auto w = [line](int32_t at) {
    int v;
    std::memcpy(&v, line + at, 4);
    return v;
  };
  return _mm256_setr_epi32(w(o[0]), w(o[1]), w(o[2]), w(o[3]), w(o[4]), w(o[5]), w(o[6]), w(o[7]));
}

// Eight pixels a step: bytes 0, 1, 2 of each go to the destination and a
// 32-bit destination keeps its fourth byte. A 24-bit source pixel is read
// with the byte after it. A 24-bit destination is written as two 16-byte
// stores of 12 bytes each, so a group writes four bytes past its pixels and
// stops two pixels before the line's end. Returns the first pixel left for
// the table loop.
LYRA_AVX2 int PickBgrAvx2(const uint8_t* line, const int32_t* offsets, uint8_t* d, int dstStep, int n) {
  int x = 0;
  if (dstStep == 4) {
    const __m256i fourth = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 8 <= n; x += 8) {
      const __m256i pixels = EightPixels(line, offsets + x);
      auto* q = reinterpret_cast<__m256i*>(d + 4 * x);
      const __m256i kept = _mm256_and_si256(_mm256_loadu_si256(q), fourth);
      _mm256_storeu_si256(q, _mm256_or_si256(_mm256_andnot_si256(fourth, pixels), kept));
    }
    return x;
  }
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9,
                                        10, 12, 13, 14, -1, -1, -1, -1);
  for (; x + 10 <= n; x += 8) {
    const __m256i packed = _mm256_shuffle_epi8(EightPixels(line, offsets + x), pack);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x + 12), _mm256_extracti128_si256(packed, 1));
  }
  return x;
}

#endif

}  // namespace

#ifdef LYRA_COLOR_ROWS_AVX2
namespace {

LYRA_AVX512 void PickGroups(const uint8_t* line, uint8_t* out, const int32_t* base, const int32_t* span,
                            const uint8_t* index, int group, int n, bool& words) {
  words = false;
  for (int g = 0, x = 0; x < n; ++g, x += group) {
    if (base[g] == INT32_MIN) {
      words = true;
      continue;
    }
    // Only the bytes up to the group's highest offset are read.
    const int s = span[g];
    const __mmask64 lo = s >= 63 ? ~0ull : (2ull << s) - 1;
    const __mmask64 hi = s < 64 ? 0 : (s >= 127 ? ~0ull : (2ull << (s - 64)) - 1);
    const uint8_t* p = line + base[g];
    const __m512i a = _mm512_maskz_loadu_epi8(lo, p);
    const __m512i b = _mm512_maskz_loadu_epi8(hi, p + 64);
    const __m512i i = _mm512_loadu_si512(index + x);
    const int m = std::min(group, n - x);
    const __mmask64 keep = m >= 64 ? ~0ull : (1ull << m) - 1;
    _mm512_mask_storeu_epi8(out + x, keep, _mm512_permutex2var_epi8(a, i, b));
  }
}

}  // namespace
#endif

CBytePicker::CBytePicker(const int32_t* table, int n, int every) : mTable(static_cast<size_t>(std::max(n, 0))) {
  for (int k = 0; k < n; ++k) mTable[k] = table[static_cast<std::ptrdiff_t>(k) * every];
#ifdef LYRA_COLOR_ROWS_AVX2
  if (n <= 0) return;
  if (!HasAvx512()) {
    if (HasAvx2()) PlanWindows();
    return;
  }
  // The larger group where most groups fit in 128 bytes.
  auto fits = [&](int group) {
    int ok = 0, all = 0;
    for (int x = 0; x < n; x += group, ++all) {
      const auto mm = std::minmax_element(mTable.begin() + x, mTable.begin() + std::min(n, x + group));
      ok += *mm.second - *mm.first < 128;
    }
    return 2 * ok >= all;
  };
  mGroup = fits(64) ? 64 : (fits(32) ? 32 : 0);
  if (mGroup == 0) return;
  // Index bytes for whole 64-byte loads past the last output.
  mIndex.assign(static_cast<size_t>(n) + 64, 0);
  for (int x = 0; x < n; x += mGroup) {
    const int e = std::min(n, x + mGroup);
    const auto mm = std::minmax_element(mTable.begin() + x, mTable.begin() + e);
    const int32_t lo = *mm.first, span = *mm.second - *mm.first;
    mBase.push_back(span < 128 ? lo : INT32_MIN);
    mSpan.push_back(span);
    if (span < 128)
      for (int k = x; k < e; ++k) mIndex[k] = static_cast<uint8_t>(mTable[k] - lo);
  }
#endif
}

#ifdef LYRA_COLOR_ROWS_AVX2
namespace {
constexpr int kWindowGroup = 16, kMostWindows = 4;
}  // namespace

void CBytePicker::PlanWindows() {
  const int n = static_cast<int>(mTable.size());
  const int groups = (n + kWindowGroup - 1) / kWindowGroup;
  // No window reads past the highest byte the table reads.
  const int32_t highest = *std::max_element(mTable.begin(), mTable.end());
  std::vector<int32_t> lows(static_cast<size_t>(groups)), spans(lows.size());
  for (int g = 0; g < groups; ++g) {
    const auto mm = std::minmax_element(mTable.begin() + g * kWindowGroup,
                                        mTable.begin() + std::min(n, (g + 1) * kWindowGroup));
    lows[g] = *mm.first;
    spans[g] = (*mm.second - *mm.first) / 16 + 1;
  }
  // Every group reads as many windows as the widest that fits in the most,
  // so that a row runs one loop of the same length per pair of groups.
  int windows = 0;
  for (int g = 0; g < groups; ++g)
    if (spans[g] <= kMostWindows) windows = std::max(windows, spans[g]);
  if (windows == 0 || 16 * windows - 1 > highest) return;
  int windowed = 0;
  const int pairs = (groups + 1) / 2;
  mIndex.assign(static_cast<size_t>(pairs) * windows * 32, 0x80);
  mBase.assign(static_cast<size_t>(pairs) * 2, 0);
  for (int g = 0; g < groups; ++g) {
    if (spans[g] > windows) {
      // Picked by words after the windows (which give this group's lane
      // nothing and read the line's start).
      mSpan.push_back(g);
      continue;
    }
    // The windows of the groups at the line's end end at its highest byte.
    ++windowed;
    mBase[g] = std::min(lows[g], highest - 16 * windows + 1);
    uint8_t* index = mIndex.data() + static_cast<size_t>(g / 2) * windows * 32 + (g % 2) * 16;
    for (int k = g * kWindowGroup, e = std::min(n, k + kWindowGroup); k < e; ++k) {
      const int32_t o = mTable[k] - mBase[g];
      index[(o / 16) * 32 + k % kWindowGroup] = static_cast<uint8_t>(o % 16);
    }
  }
  mWindows = 2 * windowed >= groups ? windows : 0;
  if (mWindows == 0) {
    mBase.clear();
    mSpan.clear();
    mIndex.clear();
  }
}

LYRA_AVX2 void CBytePicker::PickWindows(const uint8_t* line, uint8_t* out) const {
  const int n = static_cast<int>(mTable.size());
  const uint8_t* index = mIndex.data();
  // Two groups of 16 a register: each half shuffles the windows of its own.
  for (int x = 0, g = 0; x < n; x += 2 * kWindowGroup, g += 2) {
    const uint8_t* a = line + mBase[g];
    const uint8_t* b = line + mBase[g + 1];
    __m256i r = _mm256_setzero_si256();
    for (int w = 0; w < mWindows; ++w, index += 32) {
      const __m256i bytes =
          _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * w))),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * w)), 1);
      r = _mm256_or_si256(r, _mm256_shuffle_epi8(bytes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index))));
    }
    if (x + 2 * kWindowGroup <= n) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), r);
    } else {
      alignas(32) uint8_t last[2 * kWindowGroup];
      _mm256_store_si256(reinterpret_cast<__m256i*>(last), r);
      std::memcpy(out + x, last, static_cast<size_t>(n - x));
    }
  }
  for (const int32_t g : mSpan) PickWords(line, out, g * kWindowGroup, std::min(n, (g + 1) * kWindowGroup));
}
#endif

void CBytePicker::PickWords(const uint8_t* line, uint8_t* out, int from, int to) const {
  const int32_t* t = mTable.data();
  int x = from;
  // Eight samples to one word: a store for every eight loads.
  for (; x + 8 <= to; x += 8) {
    uint64_t w = 0;
    for (int k = 0; k < 8; ++k) w |= static_cast<uint64_t>(line[t[x + k]]) << (8 * k);
    std::memcpy(out + x, &w, 8);
  }
  for (; x < to; ++x) out[x] = line[t[x]];
}

void CBytePicker::Pick(const uint8_t* line, uint8_t* out) const {
  const int n = static_cast<int>(mTable.size());
#ifdef LYRA_COLOR_ROWS_AVX2
  if (mWindows) return PickWindows(line, out);
  if (mGroup != 0) {
    bool words = false;
    PickGroups(line, out, mBase.data(), mSpan.data(), mIndex.data(), mGroup, n, words);
    if (words)
      for (int g = 0, x = 0; x < n; ++g, x += mGroup)
        if (mBase[g] == INT32_MIN) PickWords(line, out, x, std::min(n, x + mGroup));
    return;
  }
#endif
  PickWords(line, out, 0, n);
}

void LimitToBaseline(bool limit) {
#ifdef LYRA_COLOR_ROWS_AVX2
  gBaselineOnly = limit;
#else
  (void)limit;
#endif
}

void LimitToAvx2(bool limit) {
#ifdef LYRA_COLOR_ROWS_AVX2
  gAvx2Only = limit;
#else
  (void)limit;
#endif
}

const char* InstructionSet() {
#ifdef LYRA_COLOR_ROWS_AVX2
  if (HasAvx512()) return "AVX-512 (BW, VL, VBMI)";
  if (HasAvx2()) return "AVX2";
#endif
  return "baseline";
}

void YuvToBgr(const uint8_t* y, const uint8_t* u, const uint8_t* v, bool halfChroma, uint8_t* dst, int bytesPerPixel,
              int n, int fourth) {
#ifdef LYRA_COLOR_ROWS_AVX2
  const YuvLines lines{{y, nullptr}, u, v, {dst, nullptr}, fourth};
  if (n >= 66 && HasAvx512()) return YuvToBgrAvx512<1>(lines, halfChroma, bytesPerPixel, n);
  if (HasAvx2()) return YuvToBgrAvx2<1>(lines, halfChroma, bytesPerPixel, n);
#endif
  YuvToBgrScalar(y, u, v, halfChroma, dst, bytesPerPixel, 0, n, fourth);
}

void YuvToBgrTwoLines(const uint8_t* y, const uint8_t* y2, const uint8_t* u, const uint8_t* v, bool halfChroma,
                      uint8_t* dst, uint8_t* dst2, int bytesPerPixel, int n, int fourth) {
#ifdef LYRA_COLOR_ROWS_AVX2
  const YuvLines lines{{y, y2}, u, v, {dst, dst2}, fourth};
  if (n >= 66 && HasAvx512()) return YuvToBgrAvx512<2>(lines, halfChroma, bytesPerPixel, n);
  if (HasAvx2()) return YuvToBgrAvx2<2>(lines, halfChroma, bytesPerPixel, n);
#endif
  YuvToBgr(y, u, v, halfChroma, dst, bytesPerPixel, n, fourth);
  YuvToBgr(y2, u, v, halfChroma, dst2, bytesPerPixel, n, fourth);
}

void YuvToYuy2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int n) {
  int x = 0;
#ifdef LYRA_COLOR_ROWS_AVX2
  // Sixteen pixels a step: the chroma pairs interleaved, then laid between the lumas.
  for (; x + 16 <= n; x += 16) {
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
    const __m128i cb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
    const __m128i cr = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
    const __m128i chroma = _mm_unpacklo_epi8(cb, cr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), _mm_unpacklo_epi8(luma, chroma));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x + 16), _mm_unpackhi_epi8(luma, chroma));
  }
#endif
  for (; x < n; ++x) dst[2 * x] = y[x], dst[2 * x + 1] = (x & 1) ? v[x >> 1] : u[x >> 1];
}

void BgrToYuy2(const uint8_t* src, int bytesPerPixel, uint8_t* dst, int n) {
#ifdef LYRA_COLOR_ROWS_AVX2
  if (HasAvx2()) return BgrToYuy2Avx2(src, bytesPerPixel, dst, n, false);
#endif
  BgrToYuy2Scalar(src, bytesPerPixel, dst, 0, n);
}

void BgrToUyvy(const uint8_t* src, int bytesPerPixel, uint8_t* dst, int n) {
#ifdef LYRA_COLOR_ROWS_AVX2
  if (HasAvx2()) return BgrToYuy2Avx2(src, bytesPerPixel, dst, n, true);
#endif
  BgrToYuy2Scalar(src, bytesPerPixel, dst, 0, n, true);
}

void BgrToLuma(const uint8_t* src, int bytesPerPixel, uint8_t* y, int n) {
#ifdef LYRA_COLOR_ROWS_AVX2
  if (n >= 66 && HasAvx512())
    return BgrToLumaScalar(src, bytesPerPixel, y,
                           BgrToLumaChromaAvx512<true, false>(src, bytesPerPixel, y, nullptr, nullptr, n), n);
  if (HasAvx2()) return BgrToLumaAvx2(src, bytesPerPixel, y, n);
#endif
  BgrToLumaScalar(src, bytesPerPixel, y, 0, n);
}

void BgrToHalfChroma(const uint8_t* src, int bytesPerPixel, uint8_t* u, uint8_t* v, int n) {
#ifdef LYRA_COLOR_ROWS_AVX2
  if (n >= 66 && HasAvx512())
    return BgrToHalfChromaScalar(src, bytesPerPixel, u, v,
                                 BgrToLumaChromaAvx512<false, true>(src, bytesPerPixel, nullptr, u, v, n), n);
  if (HasAvx2()) return BgrToHalfChromaAvx2(src, bytesPerPixel, u, v, n);
#endif
  BgrToHalfChromaScalar(src, bytesPerPixel, u, v, 0, n);
}

void BgrToLumaAndHalfChroma(const uint8_t* src, int bytesPerPixel, uint8_t* y, uint8_t* u, uint8_t* v, int n) {
#ifdef LYRA_COLOR_ROWS_AVX2
  if (n >= 66 && HasAvx512()) {
    const int x = BgrToLumaChromaAvx512<true, true>(src, bytesPerPixel, y, u, v, n);
    BgrToLumaScalar(src, bytesPerPixel, y, x, n);
    return BgrToHalfChromaScalar(src, bytesPerPixel, u, v, x, n);
  }
  if (HasAvx2()) return BgrToLumaAndHalfChromaAvx2(src, bytesPerPixel, y, u, v, n);
#endif
  BgrToLumaScalar(src, bytesPerPixel, y, 0, n);
  BgrToHalfChromaScalar(src, bytesPerPixel, u, v, 0, n);
}

bool CanPickBgr() {
#ifdef LYRA_COLOR_ROWS_AVX2
  return HasAvx2();
#else
  return false;
#endif
}

void PickBgr(const uint8_t* line, const int32_t* offsets, int srcBytesPerPixel, uint8_t* dst, int dstBytesPerPixel,
             int n, bool readPast) {
  int x = 0;
#ifdef LYRA_COLOR_ROWS_AVX2
  if ((readPast || srcBytesPerPixel == 4) && HasAvx2()) x = PickBgrAvx2(line, offsets, dst, dstBytesPerPixel, n);
#else
  (void)readPast;
  (void)srcBytesPerPixel;
#endif
  for (; x < n; ++x) std::memcpy(dst + static_cast<std::ptrdiff_t>(x) * dstBytesPerPixel, line + offsets[x], 3);
}

}  // namespace color_rows
