// CMediaType: deep copies, comparison, partial matches, format blocks.
#include <gtest/gtest.h>

#include "platform/dshow/base/mtype.h"
#include "platform/dshow/testing/FilterHarness.h"

using dshow::testing::MakeType;

namespace {

// Checks how media types own, compare and match their format blocks, working on values from
// MakeType without any filter. The first test takes one copy through change, reassignment, growth,
// replacement and reset of its block, so each step starts from the state the last one left. The
// parameterized test compares one full video type with templates that leave fields open, and the
// last test covers a template whose length and block disagree.
TEST(MediaType, CopiesOwnTheirFormatAndCompareByContent) {
  WAVEFORMATEX wave{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  CMediaType a = MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, &wave, sizeof(wave));
  CMediaType b(a);
  EXPECT_NE(a.Format(), b.Format());
  EXPECT_TRUE(a == b);
  // Byte 4 is the low byte of nSamplesPerSec, so the copy now says 44101 while the original keeps
  // 44100. A shared block would change both and they would still compare equal.
  b.Format()[4] ^= 1;
  EXPECT_TRUE(a != b);
  b = a;
  EXPECT_TRUE(a == b);
  ASSERT_EQ(b.FormatLength(), sizeof(wave));
  EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(b.Format())->nSamplesPerSec, 44100u);

  // Growing keeps the old contents, so the channel count is still 2, and clears the added bytes,
  // of which the one at index sizeof(wave) is the first.
  BYTE* grown = b.ReallocFormatBuffer(sizeof(WAVEFORMATEXTENSIBLE));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(grown)->nChannels, 2);
  EXPECT_EQ(grown[sizeof(wave)], 0);
  // Allocating, unlike reallocating, does not keep the contents: byte 0 held the PCM format tag,
  // 1, and now reads 0.
  EXPECT_NE(b.AllocFormatBuffer(8), nullptr);
  EXPECT_EQ(b.Format()[0], 0);
  b.ResetFormatBuffer();
  EXPECT_EQ(b.Format(), nullptr);
  EXPECT_EQ(b.FormatLength(), 0u);

  // A sample size of zero stands for samples of varying size.
  b.SetSampleSize(0);
  EXPECT_FALSE(b.IsFixedSize());
  EXPECT_EQ(b.GetSampleSize(), 0u);
  b.SetSampleSize(4);
  EXPECT_TRUE(b.IsFixedSize());
  EXPECT_EQ(b.GetSampleSize(), 4u);
}

struct PartialCase {
  GUID major, sub, format;
  bool withBlock;
  bool matches;
};

class Partial : public ::testing::TestWithParam<PartialCase> {};

TEST_P(Partial, MatchesOnlyTheFieldsItSpecifies) {
  BYTE block[4] = {1, 2, 3, 4};
  CMediaType full = MakeType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, block, 4);
  const PartialCase& c = GetParam();
  // Differs from the full type's block in the last byte only, so the row with all three GUIDs
  // equal and a block fails on the block alone.
  BYTE other[4] = {1, 2, 3, 5};
  CMediaType partial = MakeType(c.major, c.sub, c.format, c.withBlock ? other : nullptr, c.withBlock ? 4 : 0);
  EXPECT_EQ(full.MatchesPartial(&partial), c.matches);
  // Only the GUIDs decide this. A template with all three set and no block is fully specified, yet
  // still matches a type that has a block.
  EXPECT_EQ(partial.IsPartiallySpecified(), c.major == GUID_NULL || c.sub == GUID_NULL || c.format == GUID_NULL);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Partial,
    ::testing::Values(PartialCase{GUID_NULL, GUID_NULL, GUID_NULL, false, true},
                      PartialCase{MEDIATYPE_Video, GUID_NULL, GUID_NULL, false, true},
                      PartialCase{MEDIATYPE_Audio, GUID_NULL, GUID_NULL, false, false},
                      PartialCase{GUID_NULL, MEDIASUBTYPE_RGB24, GUID_NULL, false, true},
                      PartialCase{MEDIATYPE_Video, MEDIASUBTYPE_YUY2, GUID_NULL, false, false},
                      PartialCase{MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, false, true},
                      PartialCase{MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo2, false, false},
                      PartialCase{MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, true, false}));

TEST(MediaType, PartialWithALengthButNoBlockIsHarmless) {
  CMediaType full = MakeType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo);
  CMediaType partial = MakeType(MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo);
  partial.cbFormat = 88;  // as a careless caller leaves it
  EXPECT_TRUE(full.MatchesPartial(&partial));
  // Length and pointer agree again before the object is destroyed.
  partial.cbFormat = 0;
}

}  // namespace
