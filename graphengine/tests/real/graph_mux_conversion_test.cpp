// Generated clips converted by the file output set to Ogg, Matroska, FLAC and
// animated GIF: the multiplexer of the format table, the codecs the output
// settings name (the platform's compressors, the system's GIF encoder, or
// none: raw pictures and PCM to the multiplexer), the platform's demux and
// decoders, and the system's filter module registered as an installation
// registers it. Each file is read back by FFmpeg: container, codecs, picture
// size, sample rate, length.
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "graphengine/testing/conversion_support.h"
#include "platform/codecs/filters/FfmpegEncoder.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/dshow/runtime.h"

namespace {

GUID Compressor(const char* name) {
  size_t count = 0;
  const codecs::EncoderEntry* rows = codecs::EncoderEntries(&count);
  for (size_t i = 0; i < count; ++i)
    if (std::string(name) == rows[i].name) return rows[i].clsid;
  return GUID_NULL;
}

class MuxConversion : public ::testing::Test, protected conversiontest::EngineWorld {
 protected:
  void SetUp() override {
    module = conversiontest::InstallFilters(home.Path("modules"), LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR);
    ASSERT_TRUE(module);
    // The catalogue's entries for the codecs the rows choose, each supported for its format.
    Video("Theora Video", Compressor("Theora Video"), kSplitterOgg);
    Video("MPEG-4 Video", Compressor("MPEG-4 Video"), kSplitterMatroska);
    Video("GIF", mediafilters::CLSID_GifEncoder, kSplitterAnimatedGif);
    CAudioCodecInfo* vorbis = audioCodecs.Add("Vorbis Encoder", "Vorbis Encoder");
    ASSERT_NE(vorbis, nullptr);
    vorbis->SetId(Compressor("Vorbis Encoder"));
    vorbis->SetSupported(kSplitterOgg, true);
    ASSERT_EQ(CVideoCodecsInfo::sInfo, &videoCodecs);
    ASSERT_EQ(CAudioCodecsInfo::sInfo, &audioCodecs);
  }
  void Video(const char* name, const GUID& id, ESplitterType type) {
    CVideoCodecInfo* codec = videoCodecs.Add(name, name);
    ASSERT_NE(codec, nullptr);
    codec->SetId(id);
    codec->SetSupported(type, true);
  }
  std::string Clip(const std::string& name, const codecs::testing::ClipSpec& shape) {
    const std::string path = home.Path(name);
    EXPECT_TRUE(codecs::testing::WriteClip(path, shape)) << name;
    return path;
  }

  std::unique_ptr<conversiontest::RegisteredModule> module;
};

// The output description the run-time copies into the set: picture and sound.
void Shape(CFileOutputFilters2& set, const char* video, const char* audio) {
  set.SetWantsVideo(video != nullptr);
  set.SetWantsAudio(audio != nullptr);
  if (video) set.SetVideoCodecName(video, video);
  if (audio) set.SetAudioCodecName(audio, audio);
  set.SetVideoWidth(176);
  set.SetVideoHeight(144);
  set.SetVideoFrameRate(25);
  set.SetAudioSampleRate(44100);
  set.SetAudioChannelCount(2);
  set.SetAudioBitsPerSample(16);
}

struct Row {
  const char* name;
  ESplitterType type;
  codecs::testing::ClipSpec clip;
  const char* video;  // the codec named, null: no video; "": none named (raw pictures)
  const char* audio;
  std::string format;
  std::vector<std::string> codecs;
};

const Row kRows[] = {
    {"OggOfTheCompressors", kSplitterOgg, {"mp4", "mpeg4", "aac", 2.0}, "Theora Video", "Vorbis Encoder", "ogg",
     {"theora", "vorbis"}},
    {"MatroskaOfAVideoCompressorAndPcm", kSplitterMatroska, {"mp4", "mpeg4", "aac", 2.0}, "MPEG-4 Video", "",
     "matroska,webm", {"mpeg4", "pcm_s16le"}},
    {"FlacOfTheDummyEntry", kSplitterFlac, {"wav", "", "pcm_s16le", 2.0}, nullptr, "Flac", "flac", {"flac"}},
    {"AnimatedGifOfTheGifEncoder", kSplitterAnimatedGif, {"mp4", "mpeg4", "", 2.0}, "GIF", nullptr, "gif", {"gif"}},
};

class MuxRows : public MuxConversion, public ::testing::WithParamInterface<Row> {};

TEST_P(MuxRows, TheOutputSetWritesTheFormatWithTheCodecsNamed) {
  const Row& row = GetParam();
  const std::string clip = Clip("clip." + row.clip.container, row.clip);
  const std::string target = home.Path("out");
  const conversiontest::Result result = conversiontest::Convert(
      {clip, target, row.type, [&row](CFileOutputFilters2& set) {
         Shape(set, row.video, row.audio);
         // The FLAC row's entry is the catalogue's dummy: no encoder, PCM to the multiplexer.
         if (row.type == kSplitterFlac) set.SetAudioCodecName("Flac", "Dummy Flac Audio");
       }});
  ASSERT_TRUE(result.played) << result.error.c_str();
  EXPECT_TRUE(result.Completed()) << result.end.completed << " completed, " << result.end.failed << " failed";

  const auto probed = codecs::testing::ProbeFile(target);
  ASSERT_TRUE(probed.opened);
  EXPECT_EQ(probed.format, row.format);
  EXPECT_EQ(codecs::testing::Codecs(probed), row.codecs);
  for (const auto& stream : probed.streams) {
    if (stream.audio) {
      EXPECT_EQ(stream.sampleRate, 44100) << stream.codec;
      EXPECT_EQ(stream.channels, 2) << stream.codec;
    } else {
      EXPECT_EQ(stream.width, 176) << stream.codec;
      EXPECT_EQ(stream.height, 144) << stream.codec;
      EXPECT_NEAR(stream.decodedFrames, 50, 2) << stream.codec;
    }
  }
  EXPECT_NEAR(probed.duration, 2.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(Formats, MuxRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(MuxConversion, TheAnimationRepeatsAsTheSetSays) {
  const std::string clip = Clip("clip.mp4", {"mp4", "mpeg4", "", 0.5});
  for (bool loop : {true, false}) {
    const std::string target = home.Path(loop ? "loop.gif" : "once.gif");
    const conversiontest::Result result =
        conversiontest::Convert({clip, target, kSplitterAnimatedGif, [loop](CFileOutputFilters2& set) {
                                   Shape(set, "GIF", nullptr);
                                   set.SetLoop(loop);
                                 }});
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    std::ifstream in(target, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("NETSCAPE2.0") != std::string::npos, loop) << "the repeat block";
  }
}

}  // namespace
