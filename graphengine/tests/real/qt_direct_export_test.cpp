// The QuickTime direct export and track encoders: frames and sound handed
// to the tracks of a direct export make a movie the demux reads back; a
// full queue refuses a sample instead of growing; closing while the export
// runs waits for it; the settings path; the video encoder writes a media of
// compressed frames from its first sample's time, with its compressor
// settings and a cancelled dialog that changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/control/QuickTimeDirectExport.h"
#include "graphengine/control/QuickTimeTrackEncoders.h"
#include "platform/codecs/testing/MediaProbe.h"

namespace fs = std::filesystem;
using codecs::testing::Codecs;
using codecs::testing::FirstStream;
using codecs::testing::ProbeFile;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 160, kHeight = 120;

class QtDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qtdirect_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A direct export of both tracks (the exporter owns them).
  void AddTracks(CQuickTimeDirectExporter& exporter) {
    video = new CQuickTimeDirectVideoExport;
    video->SetColor(kColorRgb32);
    video->SetWidth(kWidth);
    video->SetHeight(kHeight);
    video->SetFrameRate(25);
    video->SetTopDown(false);
    audio = new CQuickTimeDirectAudioExport;
    audio->SetSampleRate(44100);
    audio->SetChannelCount(2);
    exporter.AddTrack(video);
    exporter.AddTrack(audio);
  }
  // 25 frames and 441 sample frames of sound a second.
  void Produce(int frames) {
    std::vector<BYTE> frame(kWidth * kHeight * 4, 0x40);
    std::vector<BYTE> sound(441 * 4 * 4, 0);
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(video->Receive(frame.data(), LONG(frame.size()), i * 0.04, 0.04));
      ASSERT_TRUE(audio->Receive(sound.data(), LONG(sound.size()), i * 0.04, 0.04));
    }
  }
  fs::path dir;
  StQuickTime quickTime;
  CQuickTimeDirectVideoExport* video = nullptr;
  CQuickTimeDirectAudioExport* audio = nullptr;
};

TEST_F(QtDirect, ADirectExportWritesAMovieTheDemuxReadsBack) {
  const std::string path = (dir / "out.mp4").string();
  CQuickTimeDirectExporter exporter;
  exporter.SetFileType(QtFourCC("mpg4"));
  exporter.SetFilePath(path.c_str());
  AddTracks(exporter);
  ASSERT_TRUE(exporter.Open());
  ASSERT_TRUE(exporter.Start());
  Produce(50);
  video->End();
  audio->End();
  for (int i = 0; i < 1000 && !exporter.IsStopped(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(exporter.IsStopped());
  EXPECT_EQ(exporter.GetExportResult(), noErr);
  exporter.Close();
  EXPECT_EQ(exporter.GetTrackCount(), 0);
  const auto probe = ProbeFile(path);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(Codecs(probe), (std::vector<std::string>{"mpeg4", "aac"}));
  EXPECT_EQ(FirstStream(probe, false)->width, kWidth);
  EXPECT_EQ(FirstStream(probe, false)->decodedFrames, 50);
  EXPECT_NEAR(probe.duration, 2.0, 0.05);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

// Nobody takes the buffers: past its bound the queue refuses the sample.
TEST_F(QtDirect, AFullQueueRefusesTheSample) {
  CQuickTimeDirectExporter exporter;
  exporter.SetFileType(QtFourCC("mpg4"));
  AddTracks(exporter);
  ASSERT_TRUE(exporter.Open());
  audio->SetReceiveWait(50);
  const BYTE sound[64] = {};
  int taken = 0;
  while (taken < 200 && audio->Receive(sound, sizeof sound, taken * 0.001, 0.001)) ++taken;
  EXPECT_EQ(taken, CQuickTimeDirectTrackExport::kMaxFilled + 1);
  EXPECT_EQ(audio->FilledCount(), CQuickTimeDirectTrackExport::kMaxFilled + 1);
}

// Closing while the export thread pulls: the tracks live until it ended,
// and an export that was stopped before its end still ends.
TEST_F(QtDirect, CloseDuringTheExportWaitsForItsThread) {
  CQuickTimeDirectExporter exporter;
  exporter.SetFileType(QtFourCC("mpg4"));
  exporter.SetFilePath((dir / "cut.mp4").string().c_str());
  AddTracks(exporter);
  ASSERT_TRUE(exporter.Open());
  ASSERT_TRUE(exporter.Start());
  Produce(5);
  exporter.Close();
  EXPECT_TRUE(exporter.IsStopped());
  EXPECT_EQ(exporter.GetTrackCount(), 0);
}

TEST_F(QtDirect, OpenFailsForAPathQuickTimeCannotTakeAndForNoExporter) {
  CQuickTimeDirectExporter tooLong;
  tooLong.SetFilePath((dir / std::string(300, 'x')).string().c_str());
  AddTracks(tooLong);
  EXPECT_FALSE(tooLong.Open());
  EXPECT_EQ(tooLong.GetTrackCount(), 0) << "a failed open closes and deletes the tracks";
  CQuickTimeDirectExporter none;
  none.SetFileType(QtFourCC("WMV "));
  AddTracks(none);
  EXPECT_FALSE(none.Open());
  CQuickTimeDirectExporter path;
  const std::string huge(2000, 'p');
  path.SetFilePath(huge.c_str());
  char back[8];
  EXPECT_TRUE(path.GetFilePath(back, sizeof back)) << "refused, not cut";
  EXPECT_STREQ(back, "");
  EXPECT_FALSE(path.Open());
}

// The settings panels' path: a block in, the dialog (cancelled here), the
// block back.
TEST_F(QtDirect, SettingsBlocksGoInAndComeBack) {
  CQuickTimeDirectExporter first;
  first.SetFileType(QtFourCC("mpg4"));
  AddTracks(first);
  ASSERT_TRUE(first.Open());
  QtExportSettingsValues values;
  values.videoBitRate = 640000;
  QtExporterSetSettingsValues(first.GetMovieExporter(), values);
  CHandle block;
  first.GetSettings(block);
  ASSERT_GT(block.GetSize(), 0u);
  EXPECT_EQ(first.GetSettingsLength(), block.GetSize());
  CQuickTimeDirectExporter second;
  second.SetFileType(QtFourCC("mpg4"));
  second.SetSettings(block.GetBuffer(), block.GetSize());
  ASSERT_TRUE(second.Open());
  EXPECT_FALSE(second.DoDialog());
  QtExportSettingsValues back;
  QtExporterGetSettingsValues(second.GetMovieExporter(), &back);
  EXPECT_EQ(back.videoBitRate, 640000);
}

// The video encoder into a new movie: frames from 2.5 s on, inserted at the
// movie time of 2.5 s.
TEST_F(QtDirect, TheVideoEncoderWritesCompressedFramesFromTheFirstSample) {
  const std::string path = (dir / "enc.mov").string();
  FSSpec location;
  ASSERT_TRUE(UQuickTimeUtils::MakeFSSpec(path, &location));
  int16_t ref = 0;
  Movie movie = nullptr;
  ASSERT_EQ(CreateMovieFile(&location, QtFourCC("OMQC"), smSystemScript, createMovieFileDeleteCurFile, &ref, &movie),
            noErr);
  {
    CQuickTimeVideoEncoder encoder;
    encoder.SetMovie(movie);
    encoder.SetFormat(QtFourCC("jpeg"));
    encoder.SetColor(kColorRgb24);
    encoder.SetWidth(64);
    encoder.SetHeight(48);
    encoder.SetFrameRate(25);
    encoder.SetTopDown(false);
    EXPECT_TRUE(encoder.SupportColor());
    ASSERT_TRUE(encoder.Open());
    std::vector<BYTE> frame(64 * 3 * 48, 0x70);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(encoder.Encode(frame.data(), LONG(frame.size()), 2.5 + i * 0.04, 0.04));
    EXPECT_EQ(encoder.GetFirstSampleTime(), 225000);
    EXPECT_EQ(encoder.GetNextSampleTime(), 36000);
    EXPECT_FALSE(encoder.Encode(frame.data(), 100, 3.0, 0.04)) << "a short frame is refused";
    encoder.Close();
    encoder.CloseTrack();
  }
  ASSERT_EQ(AddMovieResource(movie, ref, nullptr, nullptr), noErr);
  CloseMovieFile(ref);
  DisposeMovie(movie);
  const auto probe = ProbeFile(path);
  EXPECT_EQ(Codecs(probe), std::vector<std::string>{"mjpeg"});
  EXPECT_EQ(FirstStream(probe, false)->decodedFrames, 10);
  EXPECT_NEAR(probe.duration, 2.9, 0.05);
}

TEST_F(QtDirect, TheCompressorTakesTheEncodersChoicesAndACancelledPromptKeepsThem) {
  CQuickTimeVideoEncoder encoder;
  encoder.SetFormat(QtFourCC("mp4v"));
  encoder.SetFrameRate(25);
  encoder.SetKeyFrame(0);
  encoder.SetQuality(700);
  encoder.SetBitrate(800000);
  ASSERT_TRUE(encoder.OpenCompressor());
  EXPECT_FALSE(encoder.OpenCompressor()) << "one compressor at a time";
  SCTemporalSettings temporal{};
  ASSERT_EQ(SCGetInfo(encoder.GetCompressor(), QtFourCC("tprl"), &temporal), noErr);
  EXPECT_EQ(temporal.keyFrameRate, 0);
  EXPECT_EQ(temporal.temporalQuality, 0u);
  EXPECT_EQ(temporal.frameRate, Long2Fix(25));
  DataRateParams rate{};
  ASSERT_EQ(SCGetInfo(encoder.GetCompressor(), QtFourCC("drat"), &rate), noErr);
  EXPECT_EQ(rate.dataRate, 100000);
  EXPECT_EQ(rate.frameDuration, 40);
  EXPECT_FALSE(encoder.Prompt());
  EXPECT_EQ(encoder.GetFormat(), QtFourCC("mp4v"));
  EXPECT_EQ(encoder.GetQuality(), 700u);
  EXPECT_EQ(encoder.GetBitrate(), 800000u);
  encoder.CloseCompressor();
  EXPECT_EQ(encoder.GetCompressor(), nullptr);
}

// The consumer side of a sound track: a track never started answers end of
// data at once; a buffer that starts after the requested time comes after
// exactly the missing samples of silence.
class ConsumedAudio : public CQuickTimeDirectAudioExport {
 public:
  using CQuickTimeDirectAudioExport::GetData;
};

TEST(QtDirectTrack, NoWaitWhenNotStartedAndSilenceBeforeALateBuffer) {
  ConsumedAudio track;
  track.SetSampleRate(22050);
  MovieExportGetDataParams params{};
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(track.GetData(&params), eofErr);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);
  track.Start();
  std::vector<BYTE> sound(4 * 100, 7);
  ASSERT_TRUE(track.Receive(sound.data(), LONG(sound.size()), 0.5, 100 / 22050.0));
  params.requestedTime = 0;
  ASSERT_EQ(track.GetData(&params), noErr);
  EXPECT_EQ(params.actualTime, 0);
  EXPECT_EQ(params.dataSize, 11025 * 4);
  EXPECT_EQ(params.actualSampleCount, 11025);
  EXPECT_EQ(params.dataPtr[0], 0);
  params.requestedTime = 11025;
  ASSERT_EQ(track.GetData(&params), noErr);
  EXPECT_EQ(params.actualTime, 11025);
  EXPECT_EQ(params.dataSize, 400);
  EXPECT_EQ(params.dataPtr[0], 7);
  track.End();
  EXPECT_EQ(track.GetData(&params), eofErr) << "an ended track, drained, ends at once";
}

}  // namespace
