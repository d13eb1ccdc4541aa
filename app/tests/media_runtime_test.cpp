// The program's own start of its media runtime, then its codec check, as an
// installation has it (the system's filter module and the MP3 library in the
// common program folder): the platform's compressors are listed by the
// device enumerator and the codec catalogue without their own module being
// registered, are tried without a question, and serve the formats they were
// tried for: AVI, DivX and XviD compress, DV connects.
#include <gtest/gtest.h>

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
#include "graphengine/testing/conversion_support.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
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
  // Takes the place of the question to the user: it notes the display name of each candidate and
  // answers as if the user had cancelled, so a test run never waits at a dialog.
  INT_PTR RunCodecsPrompter(CTestCandidateList& asked) override {
    // The parameter hides the member of the same name, hence this-> when recording. The cast
    // relies on the candidates being CCodecInfo objects.
    for (int i = 0; i < asked.GetCount(); ++i)
      this->asked.push_back(static_cast<CCodecInfo*>(asked.GetAt(i))->GetDisplayName().str());
    return IDCANCEL;
  }
  std::vector<std::string> asked;
};

// Sets up the runtime, the registered filter module and the media system in that order, and takes
// the last two down in reverse. The tests reach the compressors through Compressor, which asks the
// system's catalogue.
class MediaRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing;
    // A fatal assertion here keeps the test body from running without a runtime; the text that
    // Start fills in becomes the failure message.
    ASSERT_TRUE(LyrafoldRuntime::Start(&missing)) << missing;
    StCrashGuard::StartRun();
    module = std::make_unique<conversiontest::RegisteredModule>(UDirectoryUtils::GetProgramFilesCommonDirectory(),
                                                                 LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR);
    ASSERT_TRUE(module->Registered());
    // The capture switches are static and outlive the test. They are turned off before the media
    // system is created, and TearDown sets them to true for whatever runs next.
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    system = std::make_unique<CWindowsMediaSystem2>();
  }
  void TearDown() override {
    // The system is destroyed while the module is still held, and only then is the module
    // released; the reverse order would take the filters away from under it.
    system.reset();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    module.reset();
  }
  // Looks a compressor up by its name and its device path, which is the category's GUID followed
  // by a backslash and the name, so the path for the DV encoder ends in "\DV Video Encoder". The
  // tests treat a null result as not listed.
  CVideoCodecInfo* Compressor(const char* name) const {
    const std::string device = "@device:cm:" + com::GuidText(CLSID_VideoCompressorCategory) + "\\" + name;
    return system->GetVideoCodecs().Find(name, device.c_str());
  }

  // Declared first and therefore destroyed last, after the module and the system.
  win32::testing::TempHome home;
  std::unique_ptr<conversiontest::RegisteredModule> module;
  std::unique_ptr<CWindowsMediaSystem2> system;
};

TEST_F(MediaRuntime, ThePlatformsCompressorsAreTriedWithoutAQuestionAndServeTheirFormats) {
  const char* names[] = {"MPEG-4 Video", "DivX MPEG-4 Video", "XviD MPEG-4 Video", "DV Video Encoder"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    CVideoCodecInfo* codec = Compressor(name);
    ASSERT_NE(codec, nullptr) << "listed by the device enumerator";
    EXPECT_TRUE(codec->IsActivated());
    // The codecs must still be untested at this point, so that a tested state found later can only
    // come from the check below.
    EXPECT_FALSE(codec->GetTested());
  }
  Unprompted tester;
  // The check runs on the tester, while its results are read further down through the fixture's
  // own system, so both have to see the same codec state.
  tester.CheckCodecs();
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(tester.asked.empty()) << tester.asked.front();
  // The DV encoder has two rows because it must serve two output types, DV inside AVI and plain
  // DV; the other compressors have one each.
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
  // One second of picture and sound serves as the source for all the conversions, and its length
  // is what the duration check at the end relies on.
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"avi", "mpeg4", "pcm_s16le", 1.0}));
  struct Conversion {
    ESplitterType type;
    const char* codec;
    const char* audio;  // the audio codec named ("": the sound as it is)
    const char* format;
    // The size asked of the output set, followed by the size the finished file must report.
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
    // The type's number keeps the targets apart, so no conversion writes over the file of another.
    const std::string target = home.Path("out" + std::to_string(c.type) + (c.type == kSplitterDv ? ".dv" : ".avi"));
    const std::string device = "@device:cm:" + com::GuidText(CLSID_VideoCompressorCategory) + "\\" + c.codec;
    // The lambda fills in the output set for this conversion. It captures by reference, which
    // holds because c and device both outlive the Convert call.
    const conversiontest::Result result = conversiontest::Convert({clip, target, c.type, [&](CFileOutputFilters2& set) {
                                                                     set.SetWantsVideo(true);
                                                                     set.SetWantsAudio(true);
                                                                     set.SetVideoCodecName(c.codec, device.c_str());
                                                                     set.SetAudioCodecName(c.audio, "");
                                                                     set.SetVideoWidth(c.width);
                                                                     set.SetVideoHeight(c.height);
                                                                     // A width of 720 marks the DV rows here: 720x480
                                                                     // goes with 29.97 frames per second, and the 160x120
                                                                     // rows use 25.
                                                                     set.SetVideoFrameRate(c.width == 720 ? 29.97 : 25);
                                                                     set.SetVideoBitrate(400000);
                                                                     set.SetAudioSampleRate(48000);
                                                                     set.SetAudioChannelCount(2);
                                                                     set.SetAudioBitsPerSample(16);
                                                                   }});
    // A failed ASSERT leaves the whole test, not just this round of the loop, so the rows after it
    // are not tried.
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, c.format);
    const codecs::testing::ProbedStream* video = codecs::testing::FirstStream(probe, false);
    ASSERT_NE(video, nullptr);
    // The three MPEG-4 compressors are told apart by name when chosen, but the probe must report
    // the same codec, mpeg4, for each; both DV types must give dvvideo.
    EXPECT_EQ(video->codec, c.type == kSplitterAviDv || c.type == kSplitterDv ? "dvvideo" : "mpeg4");
    EXPECT_EQ(video->width, c.wantWidth);
    EXPECT_EQ(video->height, c.wantHeight);
    // The AVI of DV frames holds the sound inside the frames, which FFmpeg's
    // reader leaves there; the others have a sound stream of their own.
    if (c.type != kSplitterAviDv) {
      EXPECT_NE(codecs::testing::FirstStream(probe, true), nullptr) << "with its sound";
    }
    // The source lasts one second, so 0.8 to 1.2 seconds passes; at 25 frames per second that is a
    // margin of five frames either way.
    EXPECT_NEAR(probe.duration, 1.0, 0.2);
  }
}

// A music track and a movie fitted by the format decision to each built-in
// player's Windows Media rules, and converted with what it decided: a file
// of the rules' codecs, sound and picture.
TEST_F(MediaRuntime, EveryBuiltInWindowsMediaRuleConverts) {
  // Declared outside the loop so that the rules live as long as the decisions made from them.
  CTargetDecisions targets;
  BuiltInTargets::AddDeviceRules(targets);
  // CFormatDecision is given only a player's name below, never a rule set, so the static pointer
  // has to lead to the rules just added.
  ASSERT_EQ(CTargetDecisions::sDecisions, &targets);
  struct Case {
    const char* player;
    bool movie;
    // The second Zune song is 22050 Hz mono, so that a rule is also tried on sound below the usual
    // 44100 Hz stereo.
    int rate, channels;  // the track's sound
  } cases[] = {{"PMC", false, 44100, 2},   {"Zen Vision", false, 44100, 2}, {"Zune", false, 44100, 2},
               {"Archos", false, 44100, 2}, {"Zune", false, 22050, 1},      {"PMC", true, 44100, 2},
               {"Zen Vision", true, 44100, 2}, {"Zune", true, 44100, 2}};
  for (const Case& c : cases) {
    // The rate is part of the name because Zune has two songs: "Zune song 44100" and "Zune song
    // 22050" become separate files.
    const std::string name = std::string(c.player) + (c.movie ? " movie " : " song ") + std::to_string(c.rate);
    SCOPED_TRACE(name);
    // A song is a WAV file with an empty video codec; a movie is an AVI with MPEG-4 picture. Both
    // carry uncompressed 16-bit sound.
    codecs::testing::ClipSpec shape{c.movie ? "avi" : "wav", c.movie ? "mpeg4" : "", "pcm_s16le", 1.0, 640, 480};
    shape.sampleRate = c.rate;
    shape.channels = c.channels;
    const std::string clip = home.Path(name + (c.movie ? ".avi" : ".wav"));
    ASSERT_TRUE(codecs::testing::WriteClip(clip, shape));
    // The input is described by hand and not read from the clip, so the rate, channels, duration
    // and picture size set here have to agree with the shape written above.
    CMediaConversionData item;
    CMediaFile2& input = item.GetInput();
    input.GetFilePath().SetFilePath(clip.c_str());
    input.SetDuration(1.0);
    auto* sound = new CAudioTrack;
    sound->GetAudioInfo().SetSampleRate(c.rate);
    sound->GetAudioInfo().SetChannel(static_cast<USHORT>(c.channels));
    sound->GetAudioInfo().SetBitsPerSample(16);
    input.AddAudioTrack(sound);
    if (c.movie) {
      auto* picture = new CVideoTrack;
      picture->GetVideoInfo().SetWidth(640);
      picture->GetVideoInfo().SetHeight(480);
      picture->GetVideoInfo().SetFrameRate(25);
      // 640 by 480 is 4:3. The 4.0 matters: 4 / 3 in integers would give 1.
      picture->GetAspectRatio().SetInput(4.0 / 3);
      input.AddVideoTrack(picture);
    }
    CFormatDecision decision;
    decision.SetPlatform(c.player);
    bool copy = false;
    decision.SetFormat(&input, &item.GetMediaOutput(), true, copy);
    // SetFormat reports through copy whether the input could be taken over as it is; the rest of
    // the test needs a real conversion.
    ASSERT_FALSE(copy);
    CMediaOutput2& output = item.GetMediaOutput();
    CAudioOutput2& audio = output.GetAudioOutput(0);
    // Fetched for songs too; whether a picture is written is decided by GetWantsVideo further
    // down.
    CVideoOutput2& video = output.GetVideoOutput(0);
    EXPECT_FALSE(audio.GetDisplayName().IsEmpty()) << "the rule's codec from the catalogue";
    // The source rate must survive the decision, so the 22050 Hz song is not raised to 44100.
    EXPECT_EQ(audio.GetAudioInfo().GetSampleRate(), static_cast<ULONG>(c.rate));
    const std::string target = home.Path(name + ".asf");
    // All settings passed on come from the decision's output, none from the case table, so a rule
    // that produces an unusable combination shows up as a failed conversion.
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
    // The lists are compared whole and in order: sound then picture for a movie, and sound alone
    // for a song, so a stray picture stream fails as well.
    const std::vector<std::string> wanted =
        c.movie ? std::vector<std::string>{"wmav2", "wmv2"} : std::vector<std::string>{"wmav2"};
    EXPECT_EQ(codecs::testing::Codecs(probe), wanted);
    const codecs::testing::ProbedStream* heard = codecs::testing::FirstStream(probe, true);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->sampleRate, c.rate);
    // The rate above is held to the source, but the channel count to what the decision chose, as a
    // rule may change it.
    EXPECT_EQ(heard->channels, audio.GetAudioInfo().GetChannel());
    // Songs have no picture stream and skip this. A movie lacking one has already failed the codec
    // comparison.
    if (const codecs::testing::ProbedStream* seen = codecs::testing::FirstStream(probe, false)) {
      EXPECT_EQ(seen->width, video.GetVideoInfo().GetWidth());
      EXPECT_EQ(seen->height, video.GetVideoInfo().GetHeight());
    }
    EXPECT_NEAR(probe.duration, 1.0, 0.2);
  }
}

}  // namespace
