// The Wav, Mp3 and Flac muxes in front of a positioning file writer.
#include <gtest/gtest.h>

#include <cstring>

#include "corekit/media/FilterInterfaces.h"
#include "corekit/persist/CoverPicture.h"
#include "mediafilters/AudioFormats.h"
#include "mediafilters/Filters.h"
#include "mediafilters/Id3v2Writer.h"
#include "mediafilters/tests/MuxRig.h"
#include "platform/win32/testing/TempHome.h"

using namespace mediafilters;
using namespace mediafilters::tests;

namespace {

// Sends small samples through a mux into a file and compares the finished file with the exact
// bytes expected. The rig joins the mux to a test source and a file writer, and each test
// connects, runs, pushes and then finishes, which returns the file as a string. Tags are handed to
// the mux before it is connected. The tag writer is also tested without a filter, and the last
// test checks that unsuitable input is refused.
uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

TEST(WavMux, HeaderOfFormatSizePlusTwentyEightBytes) {
  struct Case {
    uint16_t channels, bits;
    size_t header;
  };
  // The 28 bytes are 12 for RIFF and WAVE, 8 to open the format chunk and 8 to open the data
  // chunk. The format block adds 18 bytes for 16-bit sound and 40 for 24-bit.
  for (const Case& c : {Case{2, 16, 46}, Case{2, 24, 68}}) {
    SCOPED_TRACE(c.header);
    win32::testing::TempHome home;
    auto mux = MakeFilter(CreateWavMux);
    MuxRig rig(mux.get(), home.Path("out.wav"));
    CMediaType type;
    MakePcmMediaType(&type, 44100, c.channels, c.bits);
    ASSERT_EQ(rig.Connect(type), S_OK);
    ASSERT_EQ(rig.Run(), S_OK);
    IMediaSample* kept = nullptr;
    ASSERT_EQ(rig.harness.Source().Push(std::vector<BYTE>(1000, 7), 0, 100), S_OK);
    ASSERT_EQ(rig.harness.Source().Push(std::vector<BYTE>(500, 9), 100, 150, &kept), S_OK);
    REFERENCE_TIME start = 0, stop = 0;
    // A file writer takes sample times as byte positions. Had the mux left its position on this
    // sample, the start would read 1046 behind the 46-byte header, not 100.
    kept->GetTime(&start, &stop);  // its own stamps came back
    kept->Release();
    EXPECT_EQ(start, 100);
    EXPECT_EQ(stop, 150);
    std::string file = rig.Finish();
    ASSERT_EQ(file.size(), c.header + 1500);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // Counts all that follows the first 8 bytes, so 46 - 8 + 1500 = 1538 in the first case.
    EXPECT_EQ(Le32(file, 4), c.header - 8 + 1500);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(file, 16), c.header - 28);
    EXPECT_EQ(std::memcmp(file.data() + 20, type.pbFormat, type.cbFormat), 0);
    EXPECT_EQ(file.substr(c.header - 8, 4), "data");
    EXPECT_EQ(Le32(file, c.header - 4), 1500u);
    EXPECT_EQ(file[c.header], 7);
    EXPECT_EQ(file[c.header + 1000], 9);
  }
}

TEST(Mp3Mux, OneTitleTagBeforeTheAudio) {
  win32::testing::TempHome home;
  auto mux = MakeFilter(CreateMp3Mux);
  auto tags = Ask<IFilterTagSink>(mux.get(), IID_IFilterTagSink);
  tags->AddTag("TT2", "Song");
  tags->AddTag("XYZ", "no frame for this letter");
  MuxRig rig(mux.get(), home.Path("out.mp3"));
  CMediaType type;
  MakeMp3MediaType(&type, 44100, 2, 16, 128000);
  ASSERT_EQ(rig.Connect(type), S_OK);
  for (int run = 0; run < 2; ++run) {  // the same tag each run, not a doubled one
    SCOPED_TRACE(run);
    ASSERT_EQ(rig.Run(), S_OK);
    ASSERT_EQ(rig.harness.Source().Push({0xFF, 0xFB, 0x90, 0x00}, 0, 10), S_OK);
    std::string file = rig.Finish();
    // The length is given because the literal contains zeros. The tag size 0x0C is a 6-byte frame
    // header plus 6 bytes of content: encoding, four letters and a terminator. XYZ leaves no
    // trace.
    const std::string tag(
        "ID3\x02\x00\x00\x00\x00\x00\x0C"
        "TT2\x00\x00\x06\x00Song\x00",
        22);
    // 22 bytes of tag and 4 of audio; a tag written twice would make it 48.
    ASSERT_EQ(file.size(), 26u);
    EXPECT_EQ(file.substr(0, 22), tag);
    EXPECT_EQ(file.substr(22), std::string("\xFF\xFB\x90\x00", 4));
  }
}

TEST(Mp3Mux, GenreNumberAndNoTags) {
  {
    win32::testing::TempHome home;
    auto mux = MakeFilter(CreateMp3Mux);
    MuxRig rig(mux.get(), home.Path("out.mp3"));
    CMediaType type;
    MakeMp3MediaType(&type, 44100, 2, 16, 128000);
    ASSERT_EQ(rig.Connect(type), S_OK);
    ASSERT_EQ(rig.Run(), S_OK);
    ASSERT_EQ(rig.harness.Source().Push({1, 2, 3}, 0, 10), S_OK);
    // With no tag added there is no empty ID3 header either, just the audio.
    EXPECT_EQ(rig.Finish(), std::string("\x01\x02\x03"));
  }
  win32::testing::TempHome home;
  auto mux = MakeFilter(CreateMp3Mux);
  auto tags = Ask<IFilterTagSink>(mux.get(), IID_IFilterTagSink);
  tags->AddTag("TCO", "Rock");           // genre 17
  tags->AddTag("TCO", "Not A Genre X");  // plain text
  MuxRig rig(mux.get(), home.Path("out.mp3"));
  CMediaType type;
  MakeMp3MediaType(&type, 44100, 2, 16, 128000);
  ASSERT_EQ(rig.Connect(type), S_OK);
  ASSERT_EQ(rig.Run(), S_OK);
  ASSERT_EQ(rig.harness.Source().Push({1}, 0, 10), S_OK);
  std::string file = rig.Finish();
  // The size 0x0A covers the encoding byte, "(17)", "Rock" and the terminator: 1 + 4 + 4 + 1. The
  // second TCO doesn't replace this one; both frames are in the file.
  EXPECT_NE(file.find(std::string("TCO\x00\x00\x0A\x00(17)Rock\x00", 16)), std::string::npos);
  EXPECT_NE(file.find(std::string("\x00Not A Genre X\x00", 15)), std::string::npos);
}

// UTF-8 texts outside ASCII become UTF-16 with a byte-order mark, code
// points beyond the first plane as surrogate pairs; ASCII stays Latin-1; the
// cover becomes a picture frame.
TEST(Id3v2Writer, TextsOutsideAsciiAreUtf16AndTheCoverIsAPictureFrame) {
  // Literals are split after a hex escape because a following letter such as C or e would be read
  // as another hex digit. The COM size 0x10 is 1 encoding byte, 3 for the language, 4 for the
  // empty description and 8 for the text with its mark and terminator.
  struct {
    std::pair<std::string, std::string> tag;
    std::string frame;
  } cases[] = {
      {{"TT2", "Caf\xC3\xA9"}, std::string("TT2\x00\x00\x0D\x01\xFF\xFE" "C\0a\0f\0\xE9\0\0\0", 19)},
      {{"COM", "\xF0\x9F\x8E\xB5"},
       std::string("COM\x00\x00\x10\x01" "eng" "\xFF\xFE\0\0" "\xFF\xFE\x3C\xD8\xB5\xDF\0\0", 22)},
      {{"TP1", "Band"}, std::string("TP1\x00\x00\x06\x00" "Band\0", 12)},
      // The cover: no encoding, the image format, a front cover, no description.
      {{"PIC", UCoverPicture::Encode(reinterpret_cast<const uint8_t*>("\x89PNG\r\n\x1A\n"), 8)},
       std::string("PIC\x00\x00\x0E\x00" "PNG\x03\x00" "\x89PNG\r\n\x1A\n", 20)},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> out;
    CId3v2Writer(nullptr).Write({c.tag}, out);
    ASSERT_GT(out.size(), 10u);
    // Skips the 10-byte tag header, so just the frame is compared.
    EXPECT_EQ(std::string(out.begin() + 10, out.end()), c.frame) << c.tag.first;
  }
}

TEST(FlacMux, PassesTheStreamThrough) {
  win32::testing::TempHome home;
  auto mux = MakeFilter(CreateFlacMux);
  MuxRig rig(mux.get(), home.Path("out.flac"));
  WAVEFORMATEX f{0xF1AC, 2, 44100, 100000, 1, 16, 0};
  CMediaType type =
      dshow::testing::MakeType(MEDIATYPE_Audio, com::FourCCGuid(0xF1AC), FORMAT_WaveFormatEx, &f, sizeof f);
  ASSERT_EQ(rig.Connect(type), S_OK);
  ASSERT_EQ(rig.Run(), S_OK);
  ASSERT_EQ(rig.harness.Source().Push({'f', 'L', 'a', 'C'}, 0, 10), S_OK);
  ASSERT_EQ(rig.harness.Source().Push({1, 2}, 500, 600), S_OK);
  // The second sample starts at time 500 but its bytes follow the first four directly: times don't
  // become gaps in the file.
  EXPECT_EQ(rig.Finish(), std::string("fLaC\x01\x02"));
}

TEST(Muxes, RefuseOtherInput) {
  CMediaType pcm;
  MakePcmMediaType(&pcm, 44100, 2, 16);
  // The Wav mux is left out because PCM is what it accepts.
  for (auto create : {CreateMp3Mux, CreateFlacMux}) {
    auto mux = MakeFilter(create);
    dshow::testing::FilterHarness h(mux.get());
    EXPECT_NE(h.ConnectInput(&pcm), S_OK);
  }
}

}  // namespace
