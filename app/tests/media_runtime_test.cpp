// The program's own start of its media runtime, then its codec check, as an
// installation has it (the system's filter module and the MP3 library in the
// common program folder): the platform's compressors are listed by the
// device enumerator and the codec catalogue without their own module being
// registered, are tried without a question, and serve the formats they were
// tried for: AVI, DivX and XviD compress, DV connects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/BuiltInTargets.h"
#include "app/MediaRuntime.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/VideoTrack.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/TargetDecisions.h"
#include "studioui/runtime/FormatDecision.h"
#include "graphengine/control/CodecTesters.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "graphengine/tests/conversion_support.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/registration.h"
#include "platform/dshow/guids.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/CrashGuard.h"
#include "winkit/DirectoryUtils.h"

namespace {

namespace fs = std::filesystem;

// A tester administrator that records the codecs it would have asked about.
class Unprompted : public CVideoCompressorTestAdministrator2 {
 public:
  Unprompted() : CVideoCompressorTestAdministrator2(true) {}
  INT_PTR RunCodecsPrompter(CTestCandidateList& asked) override {
    for (int i = 0; i < asked.GetCount(); ++i)
      this->asked.push_back(static_cast<CCodecInfo*>(asked.GetAt(i))->GetDisplayName().str());
    return IDCANCEL;
  }
  std::vector<std::string> asked;
};

class MediaRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing;
    ASSERT_TRUE(LyrafoldRuntime::Start(&missing)) << missing;
    StCrashGuard::StartRun();
    const fs::path common = UDirectoryUtils::GetProgramFilesCommonDirectory();
    fs::create_directories(common);
    module = (common / "mediafilters.so").string();
    fs::copy_file(LYRA_MEDIAFILTERS_MODULE, module);
    ::chmod(module.c_str(), 0755);
    int exit = -1;
    ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, module, false, 20000, &exit), S_OK);
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    system = std::make_unique<CWindowsMediaSystem2>();
  }
  void TearDown() override {
    system.reset();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    int exit = -1;
    com::RunRegistrationTool(LYRA_REGSVR, module, true, 20000, &exit);
  }
  CVideoCodecInfo* Compressor(const char* name) const {
    const std::string device = "@device:cm:" + com::GuidText(CLSID_VideoCompressorCategory) + "\\" + name;
    return system->GetVideoCodecs().Find(name, device.c_str());
  }

  win32::testing::TempHome home;
  std::string module;
  std::unique_ptr<CWindowsMediaSystem2> system;
};

TEST_F(MediaRuntime, ThePlatformsCompressorsAreTriedWithoutAQuestionAndServeTheirFormats) {
  const char* names[] = {"MPEG-4 Video", "DivX MPEG-4 Video", "XviD MPEG-4 Video", "DV Video Encoder"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    CVideoCodecInfo* codec = Compressor(name);
    ASSERT_NE(codec, nullptr) << "listed by the device enumerator";
    EXPECT_TRUE(codec->IsActivated());
    EXPECT_FALSE(codec->GetTested());
  }
  Unprompted tester;
  tester.CheckCodecs();
  EXPECT_TRUE(tester.asked.empty()) << tester.asked.front();
  struct Row {
    const char* codec;
    ESplitterType type;
  } rows[] = {{"MPEG-4 Video", kSplitterAvi},
              {"DivX MPEG-4 Video", kSplitterDivx},
              {"XviD MPEG-4 Video", kSplitterXvid},
              {"DV Video Encoder", kSplitterAviDv},
              {"DV Video Encoder", kSplitterDv}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.codec) + " " + std::to_string(row.type));
    CVideoCodecInfo* codec = Compressor(row.codec);
    ASSERT_NE(codec, nullptr);
    EXPECT_TRUE(codec->GetTested());
    EXPECT_TRUE(codec->IsSupported(row.type));
  }

  // Converted through the engine's output sets with those compressors.
  const std::string clip = home.Path("clip.avi");
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"avi", "mpeg4", "pcm_s16le", 1.0}));
  struct Conversion {
    ESplitterType type;
    const char* codec;
    const char* audio;  // the audio codec named ("": the sound as it is)
    const char* format;
    USHORT width, height;
    int wantWidth, wantHeight;
  } conversions[] = {
      {kSplitterAvi, "MPEG-4 Video", "", "avi", 160, 120, 160, 120},
      {kSplitterDivx, "DivX MPEG-4 Video", "", "avi", 160, 120, 160, 120},
      {kSplitterXvid, "XviD MPEG-4 Video", "", "avi", 160, 120, 160, 120},
      {kSplitterDv, "DV Video Encoder", "DV Audio", "dv", 720, 480, 720, 480},
      {kSplitterAviDv, "DV Video Encoder", "DV Audio", "avi", 720, 480, 720, 480},
  };
  for (const Conversion& c : conversions) {
    SCOPED_TRACE(std::to_string(c.type));
    const std::string target = home.Path("out" + std::to_string(c.type) + (c.type == kSplitterDv ? ".dv" : ".avi"));
    const std::string device = "@device:cm:" + com::GuidText(CLSID_VideoCompressorCategory) + "\\" + c.codec;
    const conversiontest::Result result = conversiontest::Convert({clip, target, c.type, [&](CFileOutputFilters2& set) {
                                                                     set.SetWantsVideo(true);
                                                                     set.SetWantsAudio(true);
                                                                     set.SetVideoCodecName(c.codec, device.c_str());
                                                                     set.SetAudioCodecName(c.audio, "");
                                                                     set.SetVideoWidth(c.width);
                                                                     set.SetVideoHeight(c.height);
                                                                     set.SetVideoFrameRate(c.width == 720 ? 29.97 : 25);
                                                                     set.SetVideoBitrate(400000);
                                                                     set.SetAudioSampleRate(48000);
                                                                     set.SetAudioChannelCount(2);
                                                                     set.SetAudioBitsPerSample(16);
                                                                   }});
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, c.format);
    const codecs::testing::ProbedStream* video = codecs::testing::FirstStream(probe, false);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, c.type == kSplitterAviDv || c.type == kSplitterDv ? "dvvideo" : "mpeg4");
    EXPECT_EQ(video->width, c.wantWidth);
    EXPECT_EQ(video->height, c.wantHeight);
    // The AVI of DV frames holds the sound inside the frames, which FFmpeg's
    // reader leaves there; the others have a sound stream of their own.
    if (c.type != kSplitterAviDv) {
      EXPECT_NE(codecs::testing::FirstStream(probe, true), nullptr) << "with its sound";
    }
    EXPECT_NEAR(probe.duration, 1.0, 0.2);
  }
}

// A music track fitted by the format decision to each built-in player's
// Windows Media Audio rule and converted with what it decided: a sound file
// of the rule's codec, rate and channels.
TEST_F(MediaRuntime, EveryBuiltInWmaRuleConvertsAMusicTrack) {
  CTargetDecisions targets;
  BuiltInTargets::AddDeviceRules(targets);
  ASSERT_EQ(CTargetDecisions::sDecisions, &targets);
  struct Case {
    const char* player;
    int rate, channels;  // the track's
  } cases[] = {{"PMC", 44100, 2}, {"Zen Vision", 44100, 2}, {"Zune", 44100, 2}, {"Archos", 44100, 2},
               {"Zune", 22050, 1}};
  for (const Case& c : cases) {
    const char* player = c.player;
    SCOPED_TRACE(std::string(player) + " " + std::to_string(c.rate));
    const std::string song = home.Path("song" + std::to_string(c.rate) + ".wav");
    codecs::testing::ClipSpec shape{"wav", "", "pcm_s16le", 1.0};
    shape.sampleRate = c.rate;
    shape.channels = c.channels;
    ASSERT_TRUE(codecs::testing::WriteClip(song, shape));
    CMediaConversionData item;
    CMediaFile2& input = item.GetInput();
    input.GetFilePath().SetFilePath(song.c_str());
    input.SetDuration(1.0);
    auto* track = new CAudioTrack;
    track->GetAudioInfo().SetSampleRate(c.rate);
    track->GetAudioInfo().SetChannel(static_cast<USHORT>(c.channels));
    track->GetAudioInfo().SetBitsPerSample(16);
    input.AddAudioTrack(track);
    CFormatDecision decision;
    decision.SetPlatform(player);
    bool copy = false;
    decision.SetFormat(&input, &item.GetMediaOutput(), true, copy);
    ASSERT_FALSE(copy);
    CMediaOutput2& output = item.GetMediaOutput();
    ASSERT_EQ(output.GetSplitterType(), kSplitterWmv);
    CAudioOutput2& audio = output.GetAudioOutput(0);
    EXPECT_FALSE(audio.GetDisplayName().IsEmpty()) << "the rule's codec from the catalogue";
    const ULONG rate = audio.GetAudioInfo().GetSampleRate();
    const USHORT channels = audio.GetAudioInfo().GetChannel();
    EXPECT_EQ(rate, static_cast<ULONG>(c.rate));
    const std::string target = home.Path(std::string(player) + std::to_string(c.rate) + ".wma");
    const conversiontest::Result result =
        conversiontest::Convert({song, target, kSplitterWmv, [&](CFileOutputFilters2& set) {
                                   set.SetWantsVideo(output.GetWantsVideo());
                                   set.SetWantsAudio(output.GetWantsAudio());
                                   set.SetAudioCodecName(audio.GetDisplayName(), "");
                                   set.SetAudioSampleRate(rate);
                                   set.SetAudioChannelCount(channels);
                                   set.SetAudioBitsPerSample(audio.GetAudioInfo().GetBitsPerSample());
                                   set.SetAudioBitrate(audio.GetBitrate());
                                 }});
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, "asf");
    ASSERT_EQ(codecs::testing::Codecs(probe), std::vector<std::string>{"wmav2"});
    EXPECT_EQ(probe.streams[0].sampleRate, static_cast<int>(rate));
    EXPECT_EQ(probe.streams[0].channels, channels);
    EXPECT_NEAR(probe.duration, 1.0, 0.2);
  }
}

// A movie fitted to a built-in player's Windows Media Video rule and
// converted with what the decision gave: the rule's picture and sound.
TEST_F(MediaRuntime, TheBuiltInWmvRulesConvertAMovie) {
  CTargetDecisions targets;
  BuiltInTargets::AddDeviceRules(targets);
  const std::string clip = home.Path("movie.avi");
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"avi", "mpeg4", "pcm_s16le", 1.0, 640, 480}));
  for (const char* player : {"PMC", "Zen Vision", "Zune"}) {
    SCOPED_TRACE(player);
    CMediaConversionData item;
    CMediaFile2& input = item.GetInput();
    input.GetFilePath().SetFilePath(clip.c_str());
    input.SetDuration(1.0);
    auto* sound = new CAudioTrack;
    sound->GetAudioInfo().SetSampleRate(44100);
    sound->GetAudioInfo().SetChannel(2);
    sound->GetAudioInfo().SetBitsPerSample(16);
    input.AddAudioTrack(sound);
    auto* picture = new CVideoTrack;
    picture->GetVideoInfo().SetWidth(640);
    picture->GetVideoInfo().SetHeight(480);
    picture->GetVideoInfo().SetFrameRate(25);
    picture->GetAspectRatio().SetInput(4.0 / 3);
    input.AddVideoTrack(picture);
    CFormatDecision decision;
    decision.SetPlatform(player);
    bool copy = false;
    decision.SetFormat(&input, &item.GetMediaOutput(), true, copy);
    CMediaOutput2& output = item.GetMediaOutput();
    CAudioOutput2& audio = output.GetAudioOutput(0);
    CVideoOutput2& video = output.GetVideoOutput(0);
    const std::string target = home.Path(std::string(player) + ".wmv");
    const conversiontest::Result result =
        conversiontest::Convert({clip, target, output.GetSplitterType(), [&](CFileOutputFilters2& set) {
                                   set.SetWantsVideo(output.GetWantsVideo());
                                   set.SetWantsAudio(output.GetWantsAudio());
                                   set.SetWmVersion(static_cast<short>(output.GetWmOutput().GetVersion()));
                                   set.SetWmProfile(output.GetWmOutput().GetProfile());
                                   set.SetAudioCodecName(audio.GetDisplayName(), "");
                                   set.SetAudioSampleRate(audio.GetAudioInfo().GetSampleRate());
                                   set.SetAudioChannelCount(audio.GetAudioInfo().GetChannel());
                                   set.SetAudioBitsPerSample(audio.GetAudioInfo().GetBitsPerSample());
                                   set.SetAudioBitrate(audio.GetBitrate());
                                   set.SetVideoCodecName(video.GetDisplayName(), "");
                                   set.SetVideoQualityMode(video.GetEncoderControl());
                                   set.SetVideoQuality(video.GetQuality());
                                   set.SetVideoBitrate(video.GetBitrate());
                                   set.SetVideoWidth(video.GetVideoInfo().GetWidth());
                                   set.SetVideoHeight(video.GetVideoInfo().GetHeight());
                                   set.SetVideoFrameRate(video.GetVideoInfo().GetFrameRate());
                                 }});
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, "asf");
    EXPECT_EQ(codecs::testing::Codecs(probe), (std::vector<std::string>{"wmav2", "wmv2"}));
    const codecs::testing::ProbedStream* v = codecs::testing::FirstStream(probe, false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, video.GetVideoInfo().GetWidth());
    EXPECT_EQ(v->height, video.GetVideoInfo().GetHeight());
  }
}

}  // namespace
