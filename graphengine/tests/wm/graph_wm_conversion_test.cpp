// Conversions to Windows Media by the file output set through the Windows
// Media writers (codecs, stored profile, rebuilt profile), with the engine's
// system object, the platform's demux and decoders, the ASF writer and the
// system's filter module (its scaler) registered as an installation
// registers it: the streams, the picture size, the sound's rate, channels
// and bitrate, the tags and the tool's name read back by FFmpeg's demuxer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "corekit/media/FilterIds.h"
#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "graphengine/testing/conversion_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/wmf/writer/Register.h"
#include "uikit/storage/CrashGuard.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

// Runs whole conversions to Windows Media and judges each by reopening the written file with
// FFmpeg. The fixture registers the filters and the ASF writer, sets the runtime path and only
// then builds the system object that the conversions rely on. A test hands Convert a source, a
// target, a splitter type and a callback that fills in the output set, then compares the streams
// read back with what was asked. The table tests run their cases one after another in one fixture,
// with a target file for each case.
std::string Meta(AVFormatContext* ctx, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(ctx->metadata, key, nullptr, 0);
  return e ? e->value : "";
}

// The installed world of a conversion: the runtime, the platform's filters,
// the ASF writer, the system's module registered, the engine's system object.
class WmConversion : public ::testing::Test {
 protected:
  // The order matters: the filters and the ASF writer are registered and the static runtime path
  // is set before the system object is constructed. A failed ASSERT here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    module = conversiontest::InstallFilters(home.Path("modules"), LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR);
    ASSERT_TRUE(module);
    wmf::RegisterAsfWriter();
    StCrashGuard::StartRun();
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    CWindowsMediaSystem2::sRuntimePath = LYRA_WMVCORE;
    system = std::make_unique<CWindowsMediaSystem2>();
    // A null profile manager ends the set-up here, so that no test goes on to fail later for a
    // less obvious reason.
    ASSERT_NE(system->GetProfileManager(), nullptr);
    sound = home.Path("song.wav");
    ASSERT_TRUE(codecs::testing::WriteClip(sound, {"wav", "", "pcm_s16le", 2.0}));
  }
  // Undoes SetUp with the system object first, while the runtime path and the registered module
  // are still in place. The path and the switches are statics that outlive the fixture, so they
  // are put back for whatever test runs next in the process.
  void TearDown() override {
    system.reset();
    CWindowsMediaSystem2::sRuntimePath.clear();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    module.reset();
  }

  // Declared first and so destroyed last: the directory outlasts the module installed under it and
  // the clips written into it.
  win32::testing::TempHome home;
  std::unique_ptr<conversiontest::RegisteredModule> module;
  // Path of the two-second PCM clip that the sound cases convert; the tests with a picture write
  // their own MP4.
  std::string sound;
  std::unique_ptr<CWindowsMediaSystem2> system;
};

TEST_F(WmConversion, AnMp4BecomesAWmvWithItsTagsAndTheToolsName) {
  {
    // Lives from before the tags are filled until the end of the inner block, so it spans the
    // whole conversion and is gone before TearDown destroys the system object.
    CTagMaps maps;
    const std::string clip = home.Path("clip.mp4");
    codecs::testing::ClipSpec shape{"mp4", "mpeg4", "aac", 2.0};
    ASSERT_TRUE(codecs::testing::WriteClip(clip, shape));
    const std::string target = home.Path("clip.wmv");

    const conversiontest::Result result =
        conversiontest::Convert({clip, target, kSplitterWmv, [](CFileOutputFilters2& set) {
                                   set.SetVideoCodecName("Windows Media Video 8", "");
                                   set.SetAudioCodecName("Windows Media Audio 8", "");
                                   set.SetVideoWidth(320);
                                   set.SetVideoHeight(240);
                                   set.SetVideoFrameRate(25);
                                   set.SetVideoBitrate(400000);
                                   set.SetAudioSampleRate(44100);
                                   set.SetAudioBitrate(128000);
                                   CMediaTags tags;
                                   // TT2 and TP1 are the ID3v2.2 frame names for title and lead
                                   // performer. They must come back from the ASF file as its title
                                   // and its author, which the metadata checks below confirm.
                                   tags.AddValue("TT2", "Rain Song");
                                   tags.AddValue("TP1", "The Band");
                                   set.SetTags(tags);
                                 }});
    // Everything after this reads the target file, so a conversion that did not play stops the
    // test and prints its error.
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_EQ(result.end.completed, 1);
    EXPECT_EQ(result.end.failed, 0);

    // Must start as null: avformat_open_input allocates the context itself when it is given a null
    // pointer.
    AVFormatContext* ctx = nullptr;
    ASSERT_GE(avformat_open_input(&ctx, target.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    std::vector<std::string> codecNames;
    int width = 0, height = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVCodecParameters* par = ctx->streams[i]->codecpar;
      // Names are gathered in stream order and for every stream type, so the comparison below also
      // catches an extra stream or a swapped order.
      codecNames.push_back(avcodec_get_name(par->codec_id));
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) width = par->width, height = par->height;
    }
    // The sound is expected as the first stream and the picture as the second. FFmpeg calls the
    // version 8 codecs wmav2 and wmv2.
    EXPECT_EQ(codecNames, (std::vector<std::string>{"wmav2", "wmv2"}));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // The duration counts in AV_TIME_BASE units, a million to the second, so 2000000 gives 2.0.
    // The tolerance accepts 1.7 to 2.3 seconds.
    EXPECT_NEAR(ctx->duration / double(AV_TIME_BASE), 2.0, 0.3);
    EXPECT_EQ(Meta(ctx, "title"), "Rain Song");
    // The performer may be reported under either key, so artist is consulted when author gives
    // nothing.
    EXPECT_EQ(Meta(ctx, "author").empty() ? Meta(ctx, "artist") : Meta(ctx, "author"), "The Band");
    // The callback never sets a tool name, so the conversion itself has to supply it. Only its
    // presence is checked, not its text.
    EXPECT_FALSE(Meta(ctx, "WM/ToolName").empty());
    avformat_close_input(&ctx);
  }
}

// What a sound file written through the ASF writer holds.
struct SoundRead {
  // One name per stream, whatever its type, in file order.
  std::vector<std::string> codecs;
  // The zeros remain when the file cannot be opened or holds no sound, and they then fail the
  // comparison with the wanted values.
  int sampleRate = 0, channels = 0;
  int64_t bitRate = 0;
  double seconds = 0;
};

// Reports failure through the default values rather than an error, so callers find out by
// comparing. A failed open frees the context itself, which is why the early return needs no close;
// every later path reaches the single close at the end.
SoundRead ReadSound(const std::string& path) {
  SoundRead r;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return r;
  if (avformat_find_stream_info(ctx, nullptr) >= 0) {
    r.seconds = ctx->duration / double(AV_TIME_BASE);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVCodecParameters* par = ctx->streams[i]->codecpar;
      r.codecs.push_back(avcodec_get_name(par->codec_id));
      // The name is recorded before this skip, so an unexpected picture stream still shows in the
      // codec list although it adds no sound values.
      if (par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      r.sampleRate = par->sample_rate;
      r.channels = par->ch_layout.nb_channels;
      r.bitRate = par->bit_rate;
    }
  }
  avformat_close_input(&ctx);
  return r;
}

// A music track through each Windows Media writer, as the output set of a
// sound rule configures it: the file holds the sound the settings ask; a
// profile the writer cannot have (not in the catalogue, a format the codec
// lacks) fails the conversion and leaves no file of another profile.
TEST_F(WmConversion, EachWriterWritesTheSoundItsSettingsAsk) {
  // Each row pairs settings with the expected result. The stored-profile rows ask for zeros and
  // still expect 44100 Hz stereo, because the profile supplies the format. The rebuilt row starts
  // from the 128 Kbps profile but must yield its own 32000 Hz and 48000 bit/s. The unknown profile
  // comes with ordinary sound settings, which leaves its name as the reason to fail.
  struct Case {
    const char* name;
    ESplitterType type;
    const char* codec;  // the audio codec name (empty: none)
    const char* profile;
    ULONG rate;
    USHORT channels;
    ULONG bitrate;
    int64_t wantRate, wantChannels, wantBitrate;  // rate 0: the conversion fails
  } cases[] = {
      {"codecs, 48 kHz", kSplitterWmv, "Windows Media Audio 8", "", 48000, 2, 192000, 48000, 2, 192000},
      {"codecs, 22 kHz", kSplitterWmv, "Windows Media Audio 8", "", 22050, 1, 24000, 22050, 1, 24000},
      {"codecs, none named", kSplitterWmv, "", "", 44100, 2, 128000, 44100, 2, 128000},
      {"profile, 128 kbit/s", kSplitterWmvProfile, "", "Audio for local playback (128 Kbps)", 0, 0, 0, 44100, 2,
       128000},
      {"profile, 64 kbit/s", kSplitterWmvProfile, "", "Audio for streaming (64 Kbps)", 0, 0, 0, 44100, 2, 64000},
      {"rebuilt, 32 kHz", kSplitterWmvProfileCustom, "Windows Media Audio 8", "Audio for local playback (128 Kbps)",
       32000, 2, 48000, 32000, 2, 48000},
      {"unknown profile", kSplitterWmvProfile, "", "No Such Profile", 44100, 2, 128000, 0, 0, 0},
      {"rate the codec lacks", kSplitterWmv, "Windows Media Audio 8", "", 11025, 2, 128000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name makes the target unique, so the check that a failed case leaves no file cannot
    // trip over the output of an earlier one.
    const std::string target = home.Path(std::string(c.name) + ".wma");
    const conversiontest::Result result = conversiontest::Convert({sound, target, c.type, [&](CFileOutputFilters2& set) {
                                                                     // The source clip has sound only, and these writer
                                                                     // types can carry a picture too, so the picture is
                                                                     // switched off explicitly.
                                                                     set.SetWantsVideo(false);
                                                                     set.SetWantsAudio(true);
                                                                     set.SetAudioCodecName(c.codec, "");
                                                                     set.SetWmVersion(9);
                                                                     set.SetWmProfile(c.profile);
                                                                     set.SetAudioSampleRate(c.rate);
                                                                     set.SetAudioChannelCount(c.channels);
                                                                     set.SetAudioBitsPerSample(16);
                                                                     set.SetAudioBitrate(c.bitrate);
                                                                   }});
    // A failing case must report that it did not play, give an error text and leave no target. It
    // then moves on, since there is nothing to read back.
    if (c.wantRate == 0) {
      EXPECT_FALSE(result.played);
      EXPECT_FALSE(result.error.IsEmpty());
      EXPECT_FALSE(fs::exists(target));
      continue;
    }
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    const SoundRead r = ReadSound(target);
    // Comparing the whole list also demands that the file holds exactly one stream.
    EXPECT_EQ(r.codecs, std::vector<std::string>{"wmav2"});
    EXPECT_EQ(r.sampleRate, c.wantRate);
    EXPECT_EQ(r.channels, c.wantChannels);
    // Compared exactly, unlike the duration: the row asking for 24000 must read back as 24000.
    EXPECT_EQ(r.bitRate, c.wantBitrate);
    EXPECT_NEAR(r.seconds, 2.0, 0.3);
  }
}

// A clip through each Windows Media writer: the picture and the sound the
// settings ask.
TEST_F(WmConversion, EachWriterWritesThePictureAndSoundItsSettingsAsk) {
  const std::string clip = home.Path("clip.mp4");
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"mp4", "mpeg4", "aac", 2.0}));
  // The stored-profile rows pass zero sizes and rates and expect the profile's own: 320 by 240 for
  // 384 Kbps, 640 by 480 for 768 Kbps. The rebuilt row names that same 384 Kbps profile but must
  // come out at 176 by 144 and 32000 Hz, which shows that its settings override the profile.
  struct Case {
    const char* name;
    ESplitterType type;
    const char* video;
    const char* audio;
    const char* profile;
    USHORT width, height;
    ULONG rate, bitrate;
    int wantWidth, wantHeight, wantRate;
  } cases[] = {
      {"codecs 176", kSplitterWmv, "Windows Media Video 8", "Windows Media Audio 8", "", 176, 144, 22050, 32000, 176, 144,
       22050},
      {"codecs 320", kSplitterWmv, "Windows Media Video 8", "Windows Media Audio 8", "", 320, 240, 44100, 128000, 320, 240,
       44100},
      {"profile 384", kSplitterWmvProfile, "", "", "Video for broadband (384 Kbps)", 0, 0, 0, 0, 320, 240, 44100},
      {"profile 768", kSplitterWmvProfile, "", "", "Video for local area network (768 Kbps)", 0, 0, 0, 0, 640, 480,
       44100},
      {"rebuilt 176", kSplitterWmvProfileCustom, "Windows Media Video 8", "Windows Media Audio 8",
       "Video for broadband (384 Kbps)", 176, 144, 32000, 48000, 176, 144, 32000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = home.Path(std::string(c.name) + ".wmv");
    const conversiontest::Result result = conversiontest::Convert({clip, target, c.type, [&](CFileOutputFilters2& set) {
                                                                     set.SetWantsVideo(true);
                                                                     set.SetWantsAudio(true);
                                                                     set.SetVideoCodecName(c.video, "");
                                                                     set.SetAudioCodecName(c.audio, "");
                                                                     set.SetWmVersion(9);
                                                                     set.SetWmProfile(c.profile);
                                                                     set.SetVideoWidth(c.width);
                                                                     set.SetVideoHeight(c.height);
                                                                     set.SetVideoFrameRate(25);
                                                                     // The frame rate and picture bitrate are the same
                                                                     // for all rows and are not checked after the
                                                                     // conversion; only the size and the sample rate are.
                                                                     set.SetVideoBitrate(300000);
                                                                     set.SetAudioSampleRate(c.rate);
                                                                     set.SetAudioChannelCount(2);
                                                                     set.SetAudioBitsPerSample(16);
                                                                     set.SetAudioBitrate(c.bitrate);
                                                                   }});
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    AVFormatContext* ctx = nullptr;
    ASSERT_GE(avformat_open_input(&ctx, target.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    // A missing stream leaves its values at zero, which no row expects, so the comparisons below
    // also prove that both streams exist.
    int width = 0, height = 0, rate = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVCodecParameters* par = ctx->streams[i]->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) width = par->width, height = par->height;
      if (par->codec_type == AVMEDIA_TYPE_AUDIO) rate = par->sample_rate;
    }
    // The values are plain copies by now, so the context can be closed before they are compared.
    avformat_close_input(&ctx);
    EXPECT_EQ(width, c.wantWidth);
    EXPECT_EQ(height, c.wantHeight);
    EXPECT_EQ(rate, c.wantRate);
  }
}

}  // namespace
