// The audio format list and media types, the LPCM Decoder and the Audio
// Channel Down Sampler.
#include <gtest/gtest.h>

#include <cstring>

#include "mediafilters/AudioFormats.h"
#include "mediafilters/ChannelMixer.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// Checks the format helpers and the mixing weights by direct calls, and the filters by running
// them between a test source and sink. A filter test creates the filter, wraps it in a harness,
// connects input before output, runs, pushes bytes with start and stop times, then reads what the
// sink received. The harness is declared after the filter, so it is destroyed first. Wave views a
// type's format block without checking it, so the type must carry a WAVEFORMATEX.
const WAVEFORMATEX& Wave(const CMediaType& t) { return *reinterpret_cast<const WAVEFORMATEX*>(t.pbFormat); }

// The list is read by position, so the order of its entries matters as much as their content.
TEST(PcmFormatList, AddFormatsOrderAndFindValue) {
  CPcmFormatList list;
  list.AddFormats(44100, 1, 2, 8, 32);
  ASSERT_EQ(list.Count(), 8);
  // Channels form the outer loop and bits the inner one: two channel counts times four sample
  // sizes give eight entries.
  const uint16_t want[8][2] = {{1, 8}, {1, 16}, {1, 24}, {1, 32}, {2, 8}, {2, 16}, {2, 24}, {2, 32}};
  for (int i = 0; i < 8; ++i) {
    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0;
    int32_t value = -1;
    ASSERT_TRUE(list.GetFormat(i, &rate, &channels, &bits, &value));
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(channels, want[i][0]);
    EXPECT_EQ(bits, want[i][1]);
    EXPECT_EQ(value, 0);
  }
  // Index 8 is one past the last entry.
  EXPECT_FALSE(list.GetFormat(8, nullptr, nullptr, nullptr, nullptr));

  CPcmFormatList many;
  many.AddFormats(48000, 1, 8, 16, 16);
  // Channel counts 1 to 8 give six entries, not eight; 7 is among those left out, as index 4 holds
  // 6 and index 5 holds 8.
  ASSERT_EQ(many.Count(), 6);
  uint16_t channels = 0;
  // Outputs the caller does not need may be null.
  many.GetFormat(4, nullptr, &channels, nullptr, nullptr);
  EXPECT_EQ(channels, 6);
  many.GetFormat(5, nullptr, &channels, nullptr, nullptr);
  EXPECT_EQ(channels, 8);

  CPcmFormatList mp3;
  mp3.AddFormat(44100, 2, 0, 128000);
  mp3.AddFormat(48000, 2, 0, 96000);
  mp3.AddFormat(44100, 2, 0, 192000);
  int32_t value = 0;
  // The first argument counts matching entries from zero, not list positions. The 48000 entry in
  // between is passed over, so match 1 is the third entry, with 192000.
  ASSERT_TRUE(mp3.FindValue(1, 44100, 2, 0, &value));
  EXPECT_EQ(value, 192000);
  // Only two entries match, so match 2 does not exist.
  EXPECT_FALSE(mp3.FindValue(2, 44100, 2, 0, &value));
}

TEST(AudioMediaTypes, PlainAndExtensiblePcm) {
  struct Case {
    uint16_t channels, bits;
    ULONG size;
    WORD tag;
    DWORD mask;
  };
  // Up to two channels of at most 16 bits get the plain 18-byte block; more channels or more bits
  // need the 40-byte extensible one. Its mask has one bit set for each channel. The zero masks of
  // the plain rows are not compared.
  const Case cases[] = {{2, 16, 18, WAVE_FORMAT_PCM, 0},          {1, 8, 18, WAVE_FORMAT_PCM, 0},
                        {2, 24, 40, WAVE_FORMAT_EXTENSIBLE, 0x3}, {6, 16, 40, WAVE_FORMAT_EXTENSIBLE, 0x3F},
                        {1, 32, 40, WAVE_FORMAT_EXTENSIBLE, 0x4}, {8, 16, 40, WAVE_FORMAT_EXTENSIBLE, 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits);
    CMediaType t;
    ASSERT_EQ(MakePcmMediaType(&t, 44100, c.channels, c.bits), S_OK);
    EXPECT_EQ(t.majortype, MEDIATYPE_Audio);
    EXPECT_EQ(t.subtype, MEDIASUBTYPE_PCM);
    EXPECT_EQ(t.formattype, FORMAT_WaveFormatEx);
    ASSERT_EQ(t.cbFormat, c.size);
    EXPECT_EQ(Wave(t).wFormatTag, c.tag);
    EXPECT_EQ(Wave(t).nBlockAlign, c.channels * c.bits / 8);
    // For six channels of 16 bits a block is 12 bytes, which makes 529200 bytes a second.
    EXPECT_EQ(Wave(t).nAvgBytesPerSec, 44100u * c.channels * c.bits / 8);
    if (c.size == 40) {
      const auto& x = *reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(t.pbFormat);
      // cbSize counts only the bytes after WAVEFORMATEX: 40 - 18 = 22.
      EXPECT_EQ(x.Format.cbSize, 22);
      EXPECT_EQ(x.Samples.wValidBitsPerSample, c.bits);
      EXPECT_EQ(x.dwChannelMask, c.mask);
      EXPECT_EQ(x.SubFormat, MEDIASUBTYPE_PCM);
    } else {
      EXPECT_EQ(Wave(t).cbSize, 0);
    }
  }
}

// The block is the 18 bytes of WAVEFORMATEX plus 12 bytes of MP3 fields, hence cbSize 12.
TEST(AudioMediaTypes, ThirtyByteMp3Block) {
  CMediaType t;
  ASSERT_EQ(MakeMp3MediaType(&t, 44100, 2, 16, 128000), S_OK);
  EXPECT_EQ(t.subtype, MEDIASUBTYPE_MP3);
  ASSERT_EQ(t.cbFormat, 30u);
  const auto& m = *reinterpret_cast<const MPEGLAYER3WAVEFORMAT*>(t.pbFormat);
  EXPECT_EQ(m.wfx.wFormatTag, WAVE_FORMAT_MPEGLAYER3);
  // The bit rate in bytes: 128000 / 8 = 16000.
  EXPECT_EQ(m.wfx.nAvgBytesPerSec, 16000u);
  EXPECT_EQ(m.wfx.nBlockAlign, 1);
  EXPECT_EQ(m.wfx.wBitsPerSample, 16);
  EXPECT_EQ(m.wfx.cbSize, 12);
  EXPECT_EQ(m.wID, 1);
  EXPECT_EQ(m.fdwFlags, 0u);
  // The length of an unpadded frame, 144 * 128000 / 44100 = 417.96, rounded down.
  EXPECT_EQ(m.nBlockSize, 417);
  EXPECT_EQ(m.nFramesPerBlock, 1);
  EXPECT_EQ(m.nCodecDelay, 1393);
}

// An LPCM type at a fixed 48 kHz. The block size follows from channels and bits: stereo at 16 bits
// gives 4 bytes and 192000 bytes a second, mono at 24 bits gives 3 bytes.
CMediaType LpcmType(WORD channels, WORD bits) {
  WAVEFORMATEX f{
      WAVE_FORMAT_PCM, channels, 48000, 48000u * channels * bits / 8, static_cast<WORD>(channels * bits / 8), bits, 0};
  return dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_DVD_LPCM_AUDIO, FORMAT_WaveFormatEx, &f, sizeof f);
}

TEST(LpcmDecoder, SwapsWordsAndOffersPcmWithItsOwnBlockAlignment) {
  struct Case {
    WORD channels;
    std::vector<BYTE> in, out;
  };
  // The second case has an odd length: two pairs are swapped and the fifth byte, which has no
  // partner, passes through unchanged.
  const Case cases[] = {{2, {0x12, 0x34, 0x56, 0x78}, {0x34, 0x12, 0x78, 0x56}}, {1, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    auto filter = MakeFilter(CreateLpcmDecoder);
    FilterHarness h(filter.get());
    CMediaType type = LpcmType(c.channels, 16);
    ASSERT_TRUE(Connect(h, type));
    const CMediaType& out = h.Sink().CurrentMediaType();
    EXPECT_EQ(out.subtype, MEDIASUBTYPE_PCM);
    EXPECT_EQ(Wave(out).wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(Wave(out).nChannels, c.channels);
    EXPECT_EQ(Wave(out).nSamplesPerSec, 48000u);
    EXPECT_EQ(Wave(out).nBlockAlign, c.channels * 2);
    ASSERT_EQ(h.Run(), S_OK);
    ASSERT_EQ(h.Source().Push(c.in, 0, 10), S_OK);
    ASSERT_EQ(h.Sink().Received().size(), 1u);
    EXPECT_EQ(h.Sink().Received()[0].bytes, c.out);
  }
}

TEST(LpcmDecoder, TwentyFourBitGroupsBecomeLittleEndianSamples) {
  auto filter = MakeFilter(CreateLpcmDecoder);
  FilterHarness h(filter.get());
  CMediaType type = LpcmType(1, 24);
  ASSERT_TRUE(Connect(h, type));
  EXPECT_EQ(Wave(h.Sink().CurrentMediaType()).nBlockAlign, 3);
  ASSERT_EQ(h.Run(), S_OK);
  // Mono: two high words (big-endian), then their two low bytes.
  ASSERT_EQ(h.Source().Push({0x12, 0x34, 0xAB, 0xCD, 0x56, 0xEF}, 0, 10), S_OK);
  ASSERT_EQ(h.Sink().Received().size(), 1u);
  // The high words 1234 and ABCD join the low bytes 56 and EF to make the samples 123456 and
  // ABCDEF, each written low byte first.
  EXPECT_EQ(h.Sink().Received()[0].bytes, (std::vector<BYTE>{0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB}));
}

// The two refusals have different causes: the first type has ordinary PCM as its subtype, the
// second has the right subtype but 20-bit samples.
TEST(LpcmDecoder, RefusesOtherTypes) {
  auto filter = MakeFilter(CreateLpcmDecoder);
  FilterHarness h(filter.get());
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  CMediaType pcm = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, &f, sizeof f);
  EXPECT_NE(h.ConnectInput(&pcm), S_OK);
  CMediaType twenty = LpcmType(2, 20);
  EXPECT_NE(h.ConnectInput(&twenty), S_OK);
}

// The weights hold one pair for each input channel, first its share in the left output, then in
// the right, in units of 1/128.
struct MixCase {
  const char* name;
  WORD channels;
  DWORD mask;
  std::vector<std::pair<int, int>> weights;
};

TEST(ChannelMixer, WeightsByMaskAndCount) {
  // Mask bits are matched to channels from the lowest bit up, so the centre pair case starts with
  // 0x4. Without a mask the channel count selects the layout. Channels beyond the mask's bits, as
  // the last two of eight with a 5.1 mask, go equally to both sides. Each pair adds up to 128.
  const MixCase cases[] = {
      {"mono", 1, 0, {{64, 64}}},
      {"stereo", 2, 0x3, {{128, 0}, {0, 128}}},
      {"5.1 mask", 6, 0x3F, {{128, 0}, {0, 128}, {64, 64}, {64, 64}, {128, 0}, {0, 128}}},
      {"4 no mask", 4, 0, {{128, 0}, {64, 64}, {0, 128}, {64, 64}}},
      {"8 with 5.1 mask", 8, 0x3F, {{128, 0}, {0, 128}, {64, 64}, {64, 64}, {128, 0}, {0, 128}, {64, 64}, {64, 64}}},
      {"centre pair", 3, 0xC0 | 0x4, {{64, 64}, {96, 32}, {32, 96}}},
      {"5 no mask", 5, 0, {{128, 0}, {64, 64}, {0, 128}, {128, 0}, {0, 128}}},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = CChannelMixer::Weights(c.channels, c.mask);
    // Must stop the test on a mismatch, because the loop indexes both lists by the same position.
    ASSERT_EQ(w.size(), c.weights.size());
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(w[i].left, c.weights[i].first) << i;
      EXPECT_EQ(w[i].right, c.weights[i].second) << i;
    }
  }
}

// Copies the samples in the machine's own byte order, which matches PCM data on a little-endian
// machine.
std::vector<BYTE> Words(const std::vector<int16_t>& v) {
  std::vector<BYTE> b(v.size() * 2);
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

TEST(ChannelDownSampler, MixesFiveOneAndClampsSixteenBits) {
  WAVEFORMATEXTENSIBLE x{};
  x.Format = {WAVE_FORMAT_EXTENSIBLE, 6, 48000, 48000 * 12, 12, 16, 22};
  x.Samples.wValidBitsPerSample = 16;
  x.dwChannelMask = 0x3F;
  x.SubFormat = MEDIASUBTYPE_PCM;
  CMediaType in = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, &x, sizeof x);
  auto filter = MakeFilter(CreateChannelDownSampler);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, in));
  const CMediaType& out = h.Sink().CurrentMediaType();
  EXPECT_EQ(Wave(out).nChannels, 2);
  EXPECT_EQ(Wave(out).wBitsPerSample, 16);
  ASSERT_EQ(h.Run(), S_OK);
  // FL FR FC LFE BL BR
  std::vector<int16_t> frames = {1000, 2000, 400, 200, 100, -300, 30000, 30000, 30000, 30000, 30000, 30000};
  ASSERT_EQ(h.Source().Push(Words(frames), 5, 15), S_OK);
  auto received = h.Sink().Received();
  ASSERT_EQ(received.size(), 1u);
  const auto& r = received[0];
  // In the first frame centre and LFE count half on both sides, giving 1400 and 2000. In the
  // second each side sums to 30000 + 15000 + 15000 + 30000 = 90000, which must be clamped to 32767
  // and not wrap.
  EXPECT_EQ(r.bytes, Words({1000 + 200 + 100 + 100, 2000 + 200 + 100 - 300, 32767, 32767}));
  // Mixing changes the number of bytes but not the time span, so both times pass through as
  // pushed.
  EXPECT_EQ(r.start, 5);
  EXPECT_EQ(r.stop, 15);
}

TEST(ChannelDownSampler, MonoEightBitIsCopiedAtHalfLevel) {
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
  CMediaType in = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, &f, sizeof f);
  auto filter = MakeFilter(CreateChannelDownSampler);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, in));
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().Push({128, 228, 28}, 0, 1), S_OK);
  ASSERT_EQ(h.Sink().Received().size(), 1u);
  // Eight-bit samples are unsigned around 128, so the level is halved about that midpoint: 228 is
  // +100, becomes +50 and is stored as 178; 28 becomes 78, and silence stays 128. Each input byte
  // yields a left and a right byte.
  EXPECT_EQ(h.Sink().Received()[0].bytes, (std::vector<BYTE>{128, 128, 178, 178, 78, 78}));
}

// The input is plain stereo, so the sample size is what rules it out. For two channels bits / 4 is
// the block size: 24 bits give 6 bytes.
TEST(ChannelDownSampler, RefusesSampleSizesItCannotMix) {
  for (WORD bits : {24, 32}) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 48000, 48000u * bits / 4, static_cast<WORD>(bits / 4), bits, 0};
    CMediaType in = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, &f, sizeof f);
    auto filter = MakeFilter(CreateChannelDownSampler);
    FilterHarness h(filter.get());
    EXPECT_NE(h.ConnectInput(&in), S_OK) << bits;
  }
}

}  // namespace

namespace {

TEST(AudioResampler, OffersFortyFourFormatsAndConvertsRateChannelsAndBits) {
  auto filter = MakeFilter(CreateAudioResampler);
  FilterHarness h(filter.get());
  CMediaType in;
  MakePcmMediaType(&in, 44100, 2, 16);
  h.Source().types = {in};
  // A tenth of a second of the input: 44100 * 4 / 10 = 17640 bytes, the size of each push below.
  h.Source().buffers.cbBuffer = 17640;
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  com::Ptr<IPin> pin;
  pin.Attach(h.FilterPin(PINDIR_OUTPUT));
  com::Ptr<IEnumMediaTypes> types;
  ASSERT_EQ(pin->EnumMediaTypes(types.Receive()), S_OK);
  int count = 0;
  AM_MEDIA_TYPE* t = nullptr;
  ULONG n = 0;
  while (types->Next(1, &t, &n) == S_OK && n == 1) {
    // Each enumerated type belongs to the caller, who frees the structure together with its format
    // block.
    DeleteMediaType(t);
    ++count;
  }
  EXPECT_EQ(count, 44);

  CMediaType out;
  MakePcmMediaType(&out, 22050, 1, 8);
  // Naming the type picks one of the offered formats and makes the filter change rate, channels
  // and bits at once.
  ASSERT_EQ(h.ConnectOutput(&out), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  // One second in ten samples of 0.1 s.
  size_t bytes = 0;
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(h.Source().Push(std::vector<BYTE>(17640, 0), i * 1000000LL, (i + 1) * 1000000LL), S_OK);
  auto received = h.Sink().Received();
  // Each input sample yields one output sample, even though the converter holds some data back.
  ASSERT_EQ(received.size(), 10u);
  for (const auto& r : received) bytes += r.bytes.size();
  // 22050 bytes a second, less what the rate converter still holds.
  EXPECT_GT(bytes, 21000u);
  // One byte is one output sample here, so the two bounds let the converter keep fewer than 1050
  // samples, about 48 ms.
  EXPECT_LE(bytes, 22050u);
  // Data held from earlier input comes out first in the next output, so an output may start before
  // the input that triggered it, but not after.
  for (size_t i = 1; i < received.size(); ++i) EXPECT_LE(received[i].start, i * 1000000LL);
  EXPECT_EQ(received[0].start, 0);
}

TEST(AudioResampler, InputBeyondTheOutputBufferIsKeptForTheNextOutput) {
  auto filter = MakeFilter(CreateAudioResampler);
  FilterHarness h(filter.get());
  CMediaType in, out;
  MakePcmMediaType(&in, 8000, 1, 16);
  MakePcmMediaType(&out, 8000, 1, 8);
  h.Source().types = {in};
  h.Source().buffers.cbBuffer = 80000;  // 5 s of input against 4 s of output
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  ASSERT_EQ(h.ConnectOutput(&out), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  // Five seconds would make 40000 output bytes, but the buffer takes 32000, so at least one second
  // of input has to wait.
  ASSERT_EQ(h.Source().Push(std::vector<BYTE>(80000, 0), 0, 50000000), S_OK);
  ASSERT_EQ(h.Source().Push(std::vector<BYTE>(16000, 0), 50000000, 60000000), S_OK);
  auto received = h.Sink().Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_LE(received[0].bytes.size(), 32000u);
  size_t total = received[0].bytes.size() + received[1].bytes.size();
  // Six seconds make 48000 bytes at 8000 a second; the margin of 1000 allows the converter an
  // eighth of a second of delay. Losing the kept second would leave about 40000 and fail.
  EXPECT_GE(total, 47000u);                // six seconds, nothing dropped but the converter's delay
  EXPECT_LT(received[1].start, 50000000);  // moved back by what was kept
}

}  // namespace
