#include "studioui/runtime/FormatDecision.h"

#include <cmath>

#include "studio_test_support.h"

using namespace studio_test;

namespace {

class FormatDecisionTest : public StudioFixture {
 protected:
  FormatDecisionTest() { mDecision.SetPlatform("Player"); }

  // Decides the file for a fresh output and gives that output.
  CMediaOutput2& Decide(bool fromTracks = true) {
    bool copy = false;
    mDecision.SetFormat(&mFile, &mOutput, fromTracks, copy);
    EXPECT_FALSE(copy);
    return mOutput;
  }

  CFormatDecision mDecision;
  CMediaFile2 mFile;
  CMediaOutput2 mOutput;
};

// A decision that aims at another quality than the base's 100.
class HalfQualityDecision : public CFormatDecision {
 public:
  unsigned char GetQuality() override { return 50; }
};

}  // namespace

TEST(FormatDecisionRules, FrameRatesSnapToTheNearerStandardRate) {
  CFormatDecision decision;
  struct {
    double in, out;
  } cases[] = {{27, 25}, {28, 29.97}, {22, 20}, {0.5, 0}, {61, 61}, {25, 25}, {29.97, 29.97}, {59, 59.94}, {45, 40}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(decision.RoundUpFrameRate(c.in), c.out) << c.in;
}

TEST(FormatDecisionRules, AlignmentRoundsDownAndIgnoresAlignmentsBelowTwo) {
  EXPECT_EQ(CFormatDecision::AlignVideo(177, 16), 176);
  EXPECT_EQ(CFormatDecision::AlignVideo(176, 16), 176);
  EXPECT_EQ(CFormatDecision::AlignVideo(177, 0), 177);  // a rule set to 0 divides by nothing
  EXPECT_EQ(CFormatDecision::AlignVideo(177, 1), 177);
}

TEST_F(FormatDecisionTest, DiscreteSizesTakeTheMinimumOnlyForInputsWithinIt) {
  mVideoRule->SetDiscreteVideo(true);
  struct {
    USHORT w, h, outW, outH;
  } cases[] = {{160, 120, 176, 144}, {176, 144, 176, 144}, {177, 144, 320, 240}, {1920, 1080, 320, 240}};
  for (const auto& c : cases) {
    USHORT w = c.w, h = c.h;
    double aspect = static_cast<double>(c.w) / c.h;
    bool rotate = true;
    mDecision.FindBestFitVideo(mVideoRule, w, h, aspect, rotate);
    EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    EXPECT_FALSE(rotate);
    EXPECT_DOUBLE_EQ(aspect, static_cast<double>(c.outW) / c.outH);
  }
}

TEST_F(FormatDecisionTest, RotationNeedsMoreThanAQuarterMorePictureAndAnAspectRatio) {
  mVideoRule->SetDiscreteVideo(true);
  mVideoRule->SetAutoRotation(true);
  mVideoRule->SetHorizontalAlignment(2);
  mVideoRule->SetVerticalAlignment(2);
  struct {
    USHORT maxW, maxH;
    double aspect;
    bool rotate;
  } cases[] = {
      {320, 240, 0.75, true},      // the turned picture covers 1.78 times the area
      {40, 36, 2.0 / 3.0, false},  // exactly 1.25 times: the device's orientation stays
      {320, 240, 0.0, false},      // no aspect ratio: never turned
      {320, 240, -1.0, false},
  };
  for (const auto& c : cases) {
    SetSize(mVideoRule->CMediaOutput2::GetVideoOutput(0), c.maxW, c.maxH, 30);
    SetSize(mVideoRule->GetMinVideoOutput(), 2, 2, 5);
    USHORT w = 1000, h = 1500;
    double aspect = c.aspect;
    bool rotate = !c.rotate;
    mDecision.FindBestFitVideo(mVideoRule, w, h, aspect, rotate);
    EXPECT_EQ(rotate, c.rotate) << c.maxW << " " << c.aspect;
    // The frame keeps the device's own orientation either way.
    EXPECT_EQ(w, c.maxW);
    EXPECT_EQ(h, c.maxH);
  }
}

TEST_F(FormatDecisionTest, FlexibleSizesKeepTheAspectWithinTheRule) {
  struct {
    USHORT w, h;
    double aspect;
    USHORT outW, outH;
  } cases[] = {
      {640, 480, 4.0 / 3.0, 320, 240},                               // larger: the largest frame of the ratio
      {240, 180, 4.0 / 3.0, 240, 176},                               // within: kept, height aligned down
      {1280, 720, 16.0 / 9.0, 320, 176}, {640, 480, 0.0, 320, 240},  // no aspect ratio: the frame's own shape
      {100, 50, 2.0, 288, 144},                                      // smaller: the smallest frame of the ratio
  };
  for (const auto& c : cases) {
    USHORT w = c.w, h = c.h;
    double aspect = c.aspect;
    bool rotate = false;
    mDecision.FindBestFitVideo(mVideoRule, w, h, aspect, rotate);
    EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " " << c.aspect;
    EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " " << c.aspect;
    EXPECT_TRUE(std::isfinite(aspect));
  }
}

// A rule's least pixel count raises a smaller picture to the smallest frame
// of its shape that holds it, in even (or aligned) sizes within the largest.
TEST_F(FormatDecisionTest, FlexibleSizesRiseToTheRulesLeastPixelCount) {
  SetSize(mVideoRule->CMediaOutput2::GetVideoOutput(0), 640, 480, 30);
  SetSize(mVideoRule->GetMinVideoOutput(), 0, 0, 5);
  mVideoRule->SetMaxVideoPixels(307200);
  mVideoRule->SetMinVideoPixels(4800);
  struct {
    USHORT w, h;
    double aspect;
    USHORT alignment, outW, outH;
  } cases[] = {
      {2, 2, 1.0, 2, 70, 70},           {4, 4, 0.0, 2, 70, 70},  // no aspect ratio: the frame's shape
      {4, 3, 4.0 / 3.0, 2, 80, 60},     {16, 9, 16.0 / 9.0, 2, 94, 54},
      {2, 2, 1.0, 16, 80, 80},          // aligned up, not down below the least
      {320, 240, 4.0 / 3.0, 2, 320, 240},  // already holds it: kept
  };
  for (const auto& c : cases) {
    mVideoRule->SetHorizontalAlignment(c.alignment);
    mVideoRule->SetVerticalAlignment(c.alignment);
    USHORT w = c.w, h = c.h;
    double aspect = c.aspect;
    bool rotate = false;
    mDecision.FindBestFitVideo(mVideoRule, w, h, aspect, rotate);
    EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " " << c.aspect << " /" << c.alignment;
    EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " " << c.aspect << " /" << c.alignment;
  }
}

TEST_F(FormatDecisionTest, VideoBitrateFillsTheBudgetLeftBesideTheAudio) {
  MakeFile(mFile, "/media/clip.avi", 320, 240, 30);
  CMediaOutput2& output = Decide();
  CVideoOutput2& video = output.GetVideoOutput(0);
  EXPECT_EQ(output.GetSplitterType(), kSplitterMpeg4);
  EXPECT_TRUE(output.GetWantsVideo());
  EXPECT_EQ(video.GetVideoInfo().GetWidth(), 320);
  EXPECT_EQ(video.GetVideoInfo().GetHeight(), 240);
  EXPECT_DOUBLE_EQ(video.GetVideoInfo().GetFrameRate(), 30);
  EXPECT_EQ(output.GetAudioOutput(0).GetBitrate(), 128000u);
  // Budget 800000, room 800000 - 128000.
  EXPECT_EQ(video.GetBitrate(), 672000u);
  EXPECT_EQ(mFile.GetOutputFile().GetFilePath(), "VIDEO/clip.mp4");
}

TEST_F(FormatDecisionTest, TheRulesOwnVideoMaximumAndTotalHoldOverTheBudget) {
  MakeFile(mFile, "/media/clip.avi", 320, 240, 30);
  mVideoRule->CMediaOutput2::GetVideoOutput(0).SetBitrate(500000);
  EXPECT_EQ(Decide().GetVideoOutput(0).GetBitrate(), 500000u);
  mVideoRule->SetMaxBitrate(600000);
  EXPECT_EQ(Decide().GetVideoOutput(0).GetBitrate(), 472000u) << "the total less the 128000 of audio";
}

TEST_F(FormatDecisionTest, TheDecidedOutputsSizeIsEstimated) {
  auto slice = [](CMediaFile2& file, double seconds) {
    auto* s = new CSliceDuration2;
    s->SetEnd(seconds);
    file.AddSlice(s);
  };
  MakeFile(mFile, "/media/clip.avi", 320, 240, 30);
  slice(mFile, 10);
  Decide();
  EXPECT_EQ(mFile.GetEstimatedSize(), 1000u);  // (672000 + 128000) bit/s for ten seconds
  CMediaFile2 song;
  MakeFile(song, "/media/song.wav");
  slice(song, 10);
  bool copy = false;
  CMediaOutput2 output;
  mDecision.SetFormat(&song, &output, true, copy);
  EXPECT_EQ(song.GetEstimatedSize(), 160u);  // the sound alone
}

TEST_F(FormatDecisionTest, ATrackWithoutFrameRateCountsAsThirtyBeforeTheFit) {
  SetSize(mVideoRule->CMediaOutput2::GetVideoOutput(0), 320, 240, 60);
  MakeFile(mFile, "/media/clip.avi", 320, 240, 0);
  EXPECT_DOUBLE_EQ(Decide().GetVideoOutput(0).GetVideoInfo().GetFrameRate(), 30);
  // A rule rate above the input's is not reached for; one below it caps it.
  SetSize(mVideoRule->CMediaOutput2::GetVideoOutput(0), 320, 240, 15);
  EXPECT_DOUBLE_EQ(Decide().GetVideoOutput(0).GetVideoInfo().GetFrameRate(), 15);
}

TEST_F(FormatDecisionTest, AQualityRuleGetsAQualityBetweenItsBoundsAndKeepsItsBitrate) {
  HalfQualityDecision decision;
  decision.SetPlatform("Player");
  CVideoOutput2& max = mVideoRule->CMediaOutput2::GetVideoOutput(0);
  max.SetEncoderControl(kEncoderQuality);
  max.SetQuality(90);
  max.SetBitrate(500000);
  mVideoRule->GetMinVideoOutput().SetQuality(50);
  mMpeg4->SetEncoderControl(kEncoderQuality | kEncoderCbr);
  MakeFile(mFile, "/media/clip.avi", 320, 240, 25);
  bool copy = false;
  decision.SetFormat(&mFile, &mOutput, true, copy);
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetEncoderControl(), kEncoderQuality);
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetQuality(), 70);
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetBitrate(), 500000u);
}

TEST_F(FormatDecisionTest, RulesWithoutPixelOrFrameRateBoundsAndTracksWithoutAspectStayFinite) {
  // A rule whose maximum frame, pixels and frame rate are all 0, and a track
  // that tells no aspect ratio: no division by zero, no size out of range.
  SetSize(mVideoRule->CMediaOutput2::GetVideoOutput(0), 0, 0, 0);
  SetSize(mVideoRule->GetMinVideoOutput(), 0, 0, 0);
  mVideoRule->SetMaxVideoPixels(0);
  MakeFile(mFile, "/media/clip.avi", 640, 480, 25, 0.0);
  CVideoOutput2& video = Decide().GetVideoOutput(0);
  EXPECT_LE(video.GetBitrate(), CFormatDecision::kMaxVideoBitrate);
  EXPECT_DOUBLE_EQ(video.GetVideoInfo().GetFrameRate(), 25);  // no upper bound: only snapped
  CVideoTrack* track = mFile.GetSelectedVideo();
  EXPECT_TRUE(std::isfinite(track->GetAspectRatio().GetOutput()));
  EXPECT_EQ(track->GetTransformation().GetRotate(), kImageRotationNone);

  // Pixels bounded but no frame-rate bound: the rate share counts as whole.
  SetSize(mVideoRule->CMediaOutput2::GetVideoOutput(0), 320, 240, 0);
  SetSize(mVideoRule->GetMinVideoOutput(), 176, 144, 0);
  CVideoOutput2& bounded = Decide().GetVideoOutput(0);
  EXPECT_EQ(bounded.GetVideoInfo().GetWidth(), 320);
  EXPECT_EQ(bounded.GetVideoInfo().GetHeight(), 240);
  EXPECT_EQ(bounded.GetBitrate(), 672000u);
}

TEST_F(FormatDecisionTest, AudioIsClampedToTheRuleAndFittedToTheCodec) {
  struct {
    ULONG rate;
    USHORT channels;
    bool discrete;
    ULONG outRate;
    USHORT outChannels;
  } cases[] = {
      {96000, 2, false, 48000, 2},  // above the rule: its maximum rate
      {44100, 6, false, 44100, 2},  // channels clamped
      {8000, 1, false, 22050, 1},   // below the rule: its minimum, which the codec has
      {32000, 2, true, 22050, 1},   // discrete: nearer to 22050 than to 48000
  };
  for (const auto& c : cases) {
    mVideoRule->SetDiscreteAudio(c.discrete);
    CMediaFile2 file;
    MakeFile(file, "/media/clip.avi", 320, 240, 25, 4.0 / 3.0, c.rate, c.channels);
    CMediaOutput2 output;
    bool copy = false;
    mDecision.SetFormat(&file, &output, true, copy);
    CAudioInfo2& info = output.GetAudioOutput(0).GetAudioInfo();
    EXPECT_EQ(info.GetSampleRate(), c.outRate) << c.rate;
    EXPECT_EQ(info.GetChannel(), c.outChannels) << c.rate;
    EXPECT_EQ(info.GetBitsPerSample(), 16) << c.rate;
    EXPECT_NE(mAac->Find(info.GetSampleRate()), nullptr);
  }
}

TEST_F(FormatDecisionTest, AnAudioTrackOfUnknownFormatTakesTheRulesOwnFormat) {
  // A file added without probing: its one audio track tells no format.
  mFile.GetFilePath().SetFilePath("/music/tone.wav");
  mFile.AddAudioTrack(new CAudioTrack);
  mDecision.SetPlatform("Player");
  CAudioInfo2& info = Decide().GetAudioOutput(0).GetAudioInfo();
  EXPECT_EQ(info.GetSampleRate(), 48000u) << "not the rule's smallest (8000)";
  EXPECT_EQ(info.GetChannel(), 2);
  EXPECT_EQ(info.GetBitsPerSample(), 16);
}

TEST_F(FormatDecisionTest, TheAudioCapLooksUpTheFittedFormatsBitrates) {
  // The rule asks for 320000 at up to 48 kHz, where the codec has 256000
  // only; the file is fitted to 44.1 kHz, where 160000 is the best under the
  // cap of an output with video.
  SetAudio(mVideoRule->CMediaOutput2::GetAudioOutput(0), 48000, 2, 16, 320000);
  SetAudio(mVideoRule->GetMinAudioOutput(), 22050, 1, 16, 320000);
  MakeFile(mFile, "/media/clip.avi", 320, 240, 25, 4.0 / 3.0, 44100, 2);
  CAudioOutput2& audio = Decide().GetAudioOutput(0);
  EXPECT_EQ(audio.GetAudioInfo().GetSampleRate(), 44100u);
  EXPECT_EQ(audio.GetBitrate(), 160000u);
}

TEST_F(FormatDecisionTest, NarrowingToTheFilesTracksAndMissingRules) {
  // An audio file gets the audio rule, its folder and its extension.
  MakeFile(mFile, "/music/Live/song.wav");
  CMediaOutput2& audio = Decide(false);
  EXPECT_FALSE(audio.GetWantsVideo());
  EXPECT_TRUE(audio.GetWantsAudio());
  EXPECT_EQ(mFile.GetOutputFile().GetFilePath(), "MUSIC/song.m4a");

  // A platform the catalogue lacks changes nothing but the name.
  CMediaFile2 other;
  MakeFile(other, "/music/other.wav");
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterWav);
  output.SetWantsVideo(false);
  mDecision.SetPlatform("Nobody");
  bool copy = false;
  mDecision.SetFormat(&other, &output, true, copy);
  EXPECT_EQ(output.GetSplitterType(), kSplitterWav);
  EXPECT_EQ(other.GetOutputFile().GetFilePath(), "other.wav");
}

// A rule that names no audio bitrate (its encoder has no list of rates in
// the catalogue) gets the usual audio share, within the rule's own total.
TEST_F(FormatDecisionTest, AnAudioRuleWithoutBitratesGetsTheUsualShareWithinItsTotal) {
  struct {
    ULONG total;
    ULONG bitrate;
  } cases[] = {{0, 160000}, {800000, 160000}, {96000, 96000}};
  for (const auto& c : cases) {
    mAudioRule->CMediaOutput2::GetAudioOutput(0).SetDisplayName("No Such Encoder");
    mAudioRule->CMediaOutput2::GetAudioOutput(0).SetBitrate(0);
    mAudioRule->GetMinAudioOutput().SetBitrate(0);
    mAudioRule->SetMaxBitrate(c.total);
    CMediaFile2 file;
    MakeFile(file, "/music/tone.wav", 0, 0, 25, 4.0 / 3.0, 44100, 2);
    CMediaOutput2 output;
    bool copy = false;
    mDecision.SetFormat(&file, &output, true, copy);
    EXPECT_EQ(output.GetAudioOutput(0).GetBitrate(), c.bitrate) << c.total;
  }
}
