// The encoder library as its callers reach it: loaded by absolute path, the
// four entry points resolved by name, the output read back by FFmpeg.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/codecs/testing/MediaProbe.h"
#include "platform/lame/lame_enc.h"
#include "platform/win32/library.h"

namespace {

using codecs::testing::ProbeBytes;
using codecs::testing::SineS16;

// The record crosses a library boundary as packed bytes, so these offsets pin places where a
// changed or missing field would shift the rest. With 4-byte fields from offset 0, dwSampleRate is
// the fourth (12) and nPreset the ninth (32); nQuality at 92 takes two bytes, and 94 + 237
// reserved bytes give the 331 of the whole record.
static_assert(offsetof(BE_CONFIG, format.LHV1.dwSampleRate) == 12);
static_assert(offsetof(BE_CONFIG, format.LHV1.nPreset) == 32);
static_assert(offsetof(BE_CONFIG, format.LHV1.bOriginal) == 60);
static_assert(offsetof(BE_CONFIG, format.LHV1.bNoRes) == 84);
static_assert(offsetof(BE_CONFIG, format.LHV1.nQuality) == 92);

// Loads the library afresh for each test and reaches it only through the resolved pointers. A
// fatal failure in SetUp skips the test body, so the tests can call the pointers unchecked.
class LameLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(LYRA_LAME_LIBRARY);
    ASSERT_NE(module_, nullptr);
    init_ = reinterpret_cast<BEINITSTREAM>(GetProcAddress(module_, "beInitStream"));
    encode_ = reinterpret_cast<BEENCODECHUNK>(GetProcAddress(module_, "beEncodeChunk"));
    deinit_ = reinterpret_cast<BEDEINITSTREAM>(GetProcAddress(module_, "beDeinitStream"));
    close_ = reinterpret_cast<BECLOSESTREAM>(GetProcAddress(module_, "beCloseStream"));
    ASSERT_TRUE(init_ && encode_ && deinit_ && close_);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, so the module may still be null here.
    if (module_) FreeLibrary(module_);
  }

  // The record as the MP3 encoding filter fills it.
  static BE_CONFIG Record(DWORD rate, int channels, DWORD kbps) {
    // The zeroing matters: fields not set below must read as "none". A zero nQuality, for one, has
    // a high byte that is not the complement of its low byte, so the encoder keeps its default
    // quality.
    BE_CONFIG c{};
    c.dwConfig = BE_CONFIG_LAME;
    c.format.LHV1.dwStructVersion = CURRENT_STRUCT_VERSION;
    c.format.LHV1.dwStructSize = CURRENT_STRUCT_SIZE;
    c.format.LHV1.dwSampleRate = rate;
    c.format.LHV1.nMode = channels == 1 ? BE_MP3_MODE_MONO : BE_MP3_MODE_JSTEREO;
    c.format.LHV1.dwBitrate = kbps;
    c.format.LHV1.nPreset = LQP_NOPRESET;
    c.format.LHV1.dwMpegVersion = MPEG1;
    c.format.LHV1.bOriginal = TRUE;
    c.format.LHV1.bNoRes = TRUE;
    return c;
  }

  // Encodes the PCM in pieces of at most one chunk; empty on any failure.
  std::vector<uint8_t> Encode(BE_CONFIG config, const std::vector<int16_t>& pcm) {
    DWORD samples = 0, bufferSize = 0;
    HBE_STREAM stream = 0;
    // No stream was opened on this path, so there is nothing to close.
    if (init_(&config, &samples, &bufferSize, &stream) != BE_ERR_SUCCESSFUL) return {};
    std::vector<uint8_t> mp3, out(bufferSize);
    bool ok = true;
    for (size_t at = 0; ok && at < pcm.size(); at += samples) {
      // The last piece may be short: 88,200 values in chunks of 2304 make 38 full chunks and one
      // of 648.
      const DWORD n = static_cast<DWORD>(std::min<size_t>(samples, pcm.size() - at));
      DWORD written = 0;
      ok = encode_(stream, n, pcm.data() + at, out.data(), &written) == BE_ERR_SUCCESSFUL;
      mp3.insert(mp3.end(), out.begin(), out.begin() + written);
    }
    DWORD written = 0;
    // After a failed chunk the flush is skipped and written stays 0, so the insert below adds
    // nothing, while the stream is still closed.
    ok = ok && deinit_(stream, out.data(), &written) == BE_ERR_SUCCESSFUL;
    mp3.insert(mp3.end(), out.begin(), out.begin() + written);
    EXPECT_EQ(close_(stream), BE_ERR_SUCCESSFUL);
    return ok ? mp3 : std::vector<uint8_t>{};
  }

  HMODULE module_ = nullptr;
  BEINITSTREAM init_ = nullptr;
  BEENCODECHUNK encode_ = nullptr;
  BEDEINITSTREAM deinit_ = nullptr;
  BECLOSESTREAM close_ = nullptr;
};

TEST_F(LameLibrary, ChunkSizesFollowTheFrameOfTheRate) {
  struct Case {
    DWORD rate;
    int channels;
    // Samples per frame times channels: 1152 each at 44100 and 48000 Hz, 576 at 22050 and 16000
    // Hz. Record sets MPEG1 for every row, so the rate decides the chunk, not dwMpegVersion.
    DWORD samples;
  } cases[] = {{44100, 2, 2304}, {44100, 1, 1152}, {48000, 2, 2304}, {22050, 2, 1152}, {16000, 1, 576}};
  for (const Case& c : cases) {
    BE_CONFIG config = Record(c.rate, c.channels, 64);
    DWORD samples = 0, bufferSize = 0;
    HBE_STREAM stream = 0;
    ASSERT_EQ(init_(&config, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL) << c.rate;
    EXPECT_EQ(samples, c.samples) << c.rate << " Hz, " << c.channels << " channels";
    EXPECT_GE(bufferSize, 7200u);
    EXPECT_EQ(close_(stream), BE_ERR_SUCCESSFUL);
  }
}

TEST_F(LameLibrary, OneSecondOfStereoDecodesBackToOneSecond) {
  for (int channels : {2, 1}) {
    const std::vector<uint8_t> mp3 = Encode(Record(44100, channels, 128), SineS16(44100, channels, 44100));
    ASSERT_FALSE(mp3.empty());
    const auto probe = ProbeBytes(mp3);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, "mp3");
    ASSERT_EQ(probe.streams.size(), 1u);
    const auto& s = probe.streams[0];
    EXPECT_EQ(s.codec, "mp3");
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.channels, channels);
    EXPECT_EQ(s.decodeErrors, 0);
    // The encoder's delay and the last frame's padding add less than three frames.
    EXPECT_GE(s.decodedSamples, 44100);
    EXPECT_LE(s.decodedSamples, 44100 + 3 * 1152);
    // 128 kbit/s for a second is 16,000 bytes, give or take a frame.
    if (channels == 2) {
      // The expected size is scaled by the decoded length because delay and padding frames take
      // bytes too: 40 frames are 46,080 samples, about 16,718 bytes.
      EXPECT_NEAR(static_cast<double>(mp3.size()), 16000.0 * s.decodedSamples / 44100, 500.0);
    }
  }
}

TEST_F(LameLibrary, BadRecordsAndHandlesAreRefused) {
  DWORD samples = 0, bufferSize = 0;
  HBE_STREAM stream = 0;
  BE_CONFIG c = Record(44100, 2, 128);
  // Each refused record differs from a valid one in a single field, so the error code can be tied
  // to that field.
  c.dwConfig = BE_CONFIG_MP3;
  EXPECT_EQ(init_(&c, &samples, &bufferSize, &stream), BE_ERR_INVALID_FORMAT);
  c = Record(44100, 2, 128);
  c.format.LHV1.dwStructSize = 100;
  EXPECT_EQ(init_(&c, &samples, &bufferSize, &stream), BE_ERR_INVALID_FORMAT_PARAMETERS);
  c = Record(12345, 2, 128);
  EXPECT_EQ(init_(&c, &samples, &bufferSize, &stream), BE_ERR_INVALID_FORMAT_PARAMETERS);
  EXPECT_EQ(init_(nullptr, &samples, &bufferSize, &stream), BE_ERR_INVALID_FORMAT_PARAMETERS);

  std::vector<uint8_t> out(16384);
  std::vector<int16_t> pcm(8192);
  // Starts nonzero, so the zero expected further down must have been written by a call.
  DWORD written = 7;
  const HBE_STREAM unknown = 0x1234;
  EXPECT_EQ(encode_(unknown, 1152, pcm.data(), out.data(), &written), BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(deinit_(unknown, out.data(), &written), BE_ERR_INVALID_HANDLE);
  EXPECT_EQ(close_(unknown), BE_ERR_INVALID_HANDLE);

  c = Record(44100, 2, 128);
  ASSERT_EQ(init_(&c, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
  // One stereo pair over the limit, 2306 values against 2304, and still well inside pcm.
  EXPECT_EQ(encode_(stream, samples + 2, pcm.data(), out.data(), &written), BE_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(written, 0u);
  // A refused chunk leaves the stream open, so it must still be closed.
  EXPECT_EQ(close_(stream), BE_ERR_SUCCESSFUL);
  EXPECT_EQ(close_(stream), BE_ERR_INVALID_HANDLE);  // closed once only
}

}  // namespace
