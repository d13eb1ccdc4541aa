// The whole-row colour conversions and the byte picker against the per-pixel
// definitions, with each instruction set the machine has (the widest, AVX2
// alone as a machine without AVX-512 runs them, and the baseline), on rows
// shorter and longer than the vector groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "corekit/video/ColorRows.h"
#include "corekit/video/ColorSpace.h"
#include "corekit/tests/GuardedBytes.h"

namespace {

enum class Set { kWidest, kAvx2, kBaseline };

class ColorRows : public ::testing::TestWithParam<Set> {
 protected:
  void SetUp() override {
    UColorSpace::Initialize();
    color_rows::LimitToAvx2(GetParam() == Set::kAvx2);
    color_rows::LimitToBaseline(GetParam() == Set::kBaseline);
  }
  void TearDown() override {
    color_rows::LimitToAvx2(false);
    color_rows::LimitToBaseline(false);
  }
  std::mt19937 random{43};
  uint8_t Byte() { return static_cast<uint8_t>(random()); }
};

// Rows of blue-green-red to luma and half chroma against the tables, alone
// and together, for rows around each group's width; each source ends where
// an unreadable page begins.
TEST_P(ColorRows, BgrRowsToLumaAndChromaAgainstTheTables) {
  for (int bytes : {3, 4})
    for (int n : {1, 2, 3, 31, 32, 33, 34, 63, 64, 65, 66, 67, 68, 127, 130, 641}) {
      std::vector<uint8_t> pixels(static_cast<size_t>(n) * bytes);
      for (uint8_t& b : pixels) b = Byte();
      const CGuardedBytes source(pixels);
      ASSERT_NE(source.Data(), nullptr);
      const int chroma = (n + 1) / 2;
      std::vector<uint8_t> y(n + 1, 0xEE), u(chroma + 1, 0xEE), v(chroma + 1, 0xEE);
      std::vector<uint8_t> y2(n + 1, 0xEE), u2(chroma + 1, 0xEE), v2(chroma + 1, 0xEE);
      color_rows::BgrToLuma(source.Data(), bytes, y.data(), n);
      color_rows::BgrToHalfChroma(source.Data(), bytes, u.data(), v.data(), n);
      color_rows::BgrToLumaAndHalfChroma(source.Data(), bytes, y2.data(), u2.data(), v2.data(), n);
      for (int x = 0; x < n; ++x) {
        const uint8_t* p = &pixels[static_cast<size_t>(x) * bytes];
        const std::string at = std::to_string(bytes) + " bytes, " + std::to_string(n) + " pixels, pixel " +
                               std::to_string(x);
        ASSERT_EQ(y[x], UColorSpace::RGBtoY(p[2], p[1], p[0])) << at;
        ASSERT_EQ(y2[x], y[x]) << at;
        if (x % 2) continue;
        ASSERT_EQ(u[x / 2], UColorSpace::RGBtoCb(p[2], p[1], p[0])) << at;
        ASSERT_EQ(v[x / 2], UColorSpace::RGBtoCr(p[2], p[1], p[0])) << at;
        ASSERT_EQ(u2[x / 2], u[x / 2]) << at;
        ASSERT_EQ(v2[x / 2], v[x / 2]) << at;
      }
      for (const auto* row : {&y, &y2}) EXPECT_EQ(row->back(), 0xEE) << "written past the luma";
      for (const auto* row : {&u, &v, &u2, &v2}) EXPECT_EQ(row->back(), 0xEE) << "written past the chroma";
    }
}

TEST_P(ColorRows, PickerTakesEveryTablesBytes) {
  // Steps in sixteenths of a byte: enlarging, equal, the reductions a
  // device's sizes give, and steps too wide for any window.
  for (int step : {5, 16, 24, 36, 43, 64, 80, 200})
    for (int n : {1, 7, 16, 17, 33, 100, 721}) {
      SCOPED_TRACE(testing::Message() << "step " << step << "/16, " << n << " outputs");
      std::vector<int32_t> table(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) table[k] = k * step / 16 + (step == 200 ? static_cast<int>(random() % 3) : 0);
      // The line ends at the last byte read, so a read past it is a fault.
      std::vector<uint8_t> line(static_cast<size_t>(*std::max_element(table.begin(), table.end())) + 1);
      for (uint8_t& b : line) b = Byte();
      const color_rows::CBytePicker picker(table.data(), n);
      std::vector<uint8_t> out(static_cast<size_t>(n) + 1, 0xA5);
      picker.Pick(line.data(), out.data());
      for (int k = 0; k < n; ++k) ASSERT_EQ(out[k], line[table[k]]) << "output " << k;
      EXPECT_EQ(out[n], 0xA5) << "nothing past the last output";
    }
}

TEST_P(ColorRows, YuvRowsAgainstTheTables) {
  for (int n : {1, 2, 15, 16, 31, 32, 33, 70, 641}) {
    SCOPED_TRACE(testing::Message() << n << " pixels");
    std::vector<uint8_t> y(n), u(n), v(n);
    for (int k = 0; k < n; ++k) y[k] = Byte(), u[k] = Byte(), v[k] = Byte();
    for (int bytes : {3, 4})
      for (bool half : {true, false}) {
        std::vector<uint8_t> bgr(static_cast<size_t>(n) * bytes + 8, 0x5A);
        color_rows::YuvToBgr(y.data(), u.data(), v.data(), half, bgr.data(), bytes, n);
        for (int x = 0; x < n; ++x) {
          const int c = half ? x / 2 : x;
          const uint8_t* p = &bgr[static_cast<size_t>(x) * bytes];
          ASSERT_EQ(p[0], UColorSpace::YCbCrtoB(y[x], u[c], v[c])) << x;
          ASSERT_EQ(p[1], UColorSpace::YCbCrtoG(y[x], u[c], v[c])) << x;
          ASSERT_EQ(p[2], UColorSpace::YCbCrtoR(y[x], u[c], v[c])) << x;
          if (bytes == 4) {
            ASSERT_EQ(p[3], 0x5A) << "the fourth byte is kept";
          }
        }
        EXPECT_EQ(bgr[static_cast<size_t>(n) * bytes], 0x5A) << "nothing past the row";
        // Two lines of luma on the same chroma: each as the row of its own.
        std::vector<uint8_t> y2(y.rbegin(), y.rend()), one(bgr.size(), 0x5A), two(bgr.size(), 0x5A);
        color_rows::YuvToBgr(y2.data(), u.data(), v.data(), half, one.data(), bytes, n);
        std::fill(bgr.begin(), bgr.end(), 0x5A);
        color_rows::YuvToBgrTwoLines(y.data(), y2.data(), u.data(), v.data(), half, two.data(), bgr.data(), bytes, n);
        EXPECT_EQ(bgr, one);
        color_rows::YuvToBgr(y.data(), u.data(), v.data(), half, one.data(), bytes, n);
        EXPECT_EQ(two, one);
      }
    std::vector<uint8_t> yuy2(static_cast<size_t>(n) * 2 + 2, 0x5A);
    color_rows::YuvToYuy2(y.data(), u.data(), v.data(), yuy2.data(), n);
    for (int x = 0; x < n; ++x) {
      ASSERT_EQ(yuy2[2 * x], y[x]) << x;
      ASSERT_EQ(yuy2[2 * x + 1], x % 2 ? v[x / 2] : u[x / 2]) << x;
    }
    EXPECT_EQ(yuy2[2 * n], 0x5A) << "nothing past the row";
  }
}

TEST_P(ColorRows, YuvRowsTakeEveryValue) {
  // Each V is a row of 65536 pixels running every luma past every U; with
  // shared chroma, every pair's two lumas and its U run through the same.
  constexpr int n = 65536;
  std::vector<uint8_t> y(n), u(n), v(n);
  for (int x = 0; x < n; ++x) y[x] = static_cast<uint8_t>(x);
  for (bool half : {false, true}) {
    for (int x = 0; x < n; ++x) u[x] = static_cast<uint8_t>(half ? x / 128 : x / 256);
    for (int bytes : {3, 4}) {
      SCOPED_TRACE(testing::Message() << bytes << " bytes a pixel" << (half ? ", shared chroma" : ""));
      std::vector<uint8_t> got(static_cast<size_t>(n) * bytes), want(got.size());
      for (int cr = 0; cr < 256; ++cr) {
        std::fill(v.begin(), v.end(), static_cast<uint8_t>(cr));
        for (int x = 0; x < n; ++x) {
          const int c = half ? x / 2 : x;
          uint8_t* p = &want[static_cast<size_t>(x) * bytes];
          p[0] = UColorSpace::YCbCrtoB(y[x], u[c], v[c]);
          p[1] = UColorSpace::YCbCrtoG(y[x], u[c], v[c]);
          p[2] = UColorSpace::YCbCrtoR(y[x], u[c], v[c]);
          if (bytes == 4) p[3] = static_cast<uint8_t>(x * 7);
        }
        for (int x = 0; bytes == 4 && x < n; ++x) got[static_cast<size_t>(x) * 4 + 3] = static_cast<uint8_t>(x * 7);
        color_rows::YuvToBgr(y.data(), u.data(), v.data(), half, got.data(), bytes, n);
        const auto at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
        ASSERT_EQ(at, static_cast<std::ptrdiff_t>(got.size())) << "V " << cr << ", pixel " << at / bytes;
      }
    }
  }
}

// A fourth byte set in the same pass: byte for byte what the keeping form
// gives over a destination whose fourth bytes hold that value, one line and
// two, 24-bit rows left as the keeping form leaves them. Each row ends where
// an unreadable page begins, so no store or read goes past it.
TEST_P(ColorRows, YuvRowsSetTheFourthByte) {
  for (int n : {1, 3, 31, 33, 65, 66, 67, 97, 129, 641, 1921})
    for (int bytes : {3, 4})
      for (bool half : {true, false})
        for (int fourth : {color_rows::kOpaqueFourth, 0}) {
          SCOPED_TRACE(testing::Message() << n << " pixels of " << bytes << " bytes, fourth byte " << fourth
                                          << (half ? ", shared chroma" : ""));
          std::vector<uint8_t> y(n), y2(n), u(n), v(n), before(static_cast<size_t>(n) * bytes);
          for (int k = 0; k < n; ++k) y[k] = Byte(), y2[k] = Byte(), u[k] = Byte(), v[k] = Byte();
          for (uint8_t& b : before) b = Byte();
          std::vector<uint8_t> want = before, want2 = before;
          for (size_t k = 3; bytes == 4 && k < want.size(); k += 4) want[k] = want2[k] = static_cast<uint8_t>(fourth);
          color_rows::YuvToBgrTwoLines(y.data(), y2.data(), u.data(), v.data(), half, want.data(), want2.data(), bytes,
                                       n);
          const CGuardedBytes one(before), first(before), second(before);
          ASSERT_TRUE(one.Data() && first.Data() && second.Data());
          const auto got = [&](const CGuardedBytes& g) { return std::vector<uint8_t>(g.Data(), g.Data() + want.size()); };
          color_rows::YuvToBgr(y.data(), u.data(), v.data(), half, one.Data(), bytes, n, fourth);
          EXPECT_EQ(got(one), want) << "one line";
          color_rows::YuvToBgrTwoLines(y.data(), y2.data(), u.data(), v.data(), half, first.Data(), second.Data(),
                                       bytes, n, fourth);
          EXPECT_EQ(got(first), want) << "the first of two lines";
          EXPECT_EQ(got(second), want2) << "the second of two lines";
        }
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, ColorRows, ::testing::Values(Set::kWidest, Set::kAvx2, Set::kBaseline),
                         [](const ::testing::TestParamInfo<Set>& p) {
                           return std::string(p.param == Set::kAvx2       ? "Avx2Only"
                                              : p.param == Set::kBaseline ? "Baseline"
                                                                          : "Widest");
                         });

}  // namespace
