// WAV -> Audio Resampler -> Lame DLL Interface -> Mp3 Mux (one TT2 tag) ->
// file writer: the file starts with the tag and decodes to the input's length.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "mediafilters/testing/Mp3Road.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/win32/testing/TempHome.h"

using namespace mediafilters::tests;

TEST(Mp3Road, TaggedFileDecodesToTheInputsLength) {
  win32::testing::TempHome home;
  const std::string wav = home.Path("in.wav"), mp3 = home.Path("out.mp3");
  codecs::testing::ClipSpec clipSpec;
  clipSpec.container = "wav";
  clipSpec.audioCodec = "pcm_s16le";
  clipSpec.seconds = 3.0;
  std::string why;
  ASSERT_TRUE(codecs::testing::WriteClip(wav, clipSpec, &why)) << why;
  ASSERT_EQ(EncodeMp3(wav, mp3, LYRA_LAME_LIBRARY, 128, {{"TT2", "Song"}}), "");

  std::ifstream f(mp3, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  const std::string tag(
      "ID3\x02\x00\x00\x00\x00\x00\x0C"
      "TT2\x00\x00\x06\x00Song\x00",
      22);
  ASSERT_GT(bytes.size(), 22u + 40000u);  // 3 s at 128 kbit/s is 48 000 bytes
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 22), tag);
  EXPECT_EQ(bytes[22], 0xFF);  // the first frame right behind the tag

  auto probe = codecs::testing::ProbeBytes(bytes);
  ASSERT_TRUE(probe.opened);
  ASSERT_EQ(probe.streams.size(), 1u);
  EXPECT_EQ(probe.streams[0].codec, "mp3");
  EXPECT_EQ(probe.streams[0].sampleRate, 44100);
  EXPECT_EQ(probe.streams[0].channels, 2);
  EXPECT_EQ(probe.streams[0].decodeErrors, 0);
  // The input's duration, within the encoder's delay and padding (< 0.1 s).
  EXPECT_NEAR(static_cast<double>(probe.streams[0].decodedSamples) / 44100.0, 3.0, 0.1);
}
