// The QuickTime Encoder in a graph: generated RGB video and PCM into the
// filter, configured through its pins' interfaces, write a movie that FFmpeg
// reads back (codecs, frame size, frame count, duration, tags); a failing
// sample or a stop before the end leaves no file. Then the writer's own
// rules: its settings and their defaults, the quality scale, the first
// sample's offset, and frames turned upright.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "exportfilters/QtEncoderFilter.h"
#include "exportfilters/QtMovieWriter.h"
#include "mediafilters/testing/ExportPlans.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/testing/OwnedGraph.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/automation.h"
#include "platform/dshow/testing/ChainFilters.h"

namespace fs = std::filesystem;
using namespace exportfilters;
using codecs::testing::Codecs;
using codecs::testing::FirstStream;
using codecs::testing::ProbeFile;
using dshow::testing::PlannedSource;
using dshow::testing::StreamPlan;
using mediafilters::tests::Ask;

namespace {

namespace tests = mediafilters::tests;
constexpr LONG kWidth = tests::kExportWidth, kHeight = tests::kExportHeight;
StreamPlan VideoPlan(int frames) { return tests::ExportVideoPlan(frames); }  // 25 frames/s, bottom-up
StreamPlan AudioPlan(int blocks) { return tests::ExportAudioPlan(blocks); }  // 10 ms of 44.1 kHz stereo PCM each

class EncoderGraph : public mediafilters::tests::OwnedGraph {
 protected:
  com::Ptr<IBaseFilter> Build(const std::vector<StreamPlan>& plans, const std::string& file) {
    auto* source = dshow::testing::Make<PlannedSource>(plans);
    EXPECT_EQ(graph->AddFilter(source, u"Source"), S_OK);
    source->NonDelegatingRelease();
    com::Ptr<IBaseFilter> encoder = mediafilters::tests::MakeFilter(CreateQtEncoder);
    EXPECT_EQ(graph->AddFilter(encoder.get(), u"Encoder"), S_OK);
    path = (dir / file).string();
    EXPECT_EQ(Ask<IFileSinkFilter>(encoder.get(), IID_IFileSinkFilter)->SetFileName(com::Widen(path).c_str(), nullptr),
              S_OK);
    for (size_t i = 0; i < plans.size(); ++i) {
      const bool video = plans[i].type.majortype == MEDIATYPE_Video;
      com::Ptr<IPin> in;
      EXPECT_EQ(encoder->FindPin(video ? u"Video In" : u"Audio In", in.Receive()), S_OK);
      EXPECT_EQ(graph->ConnectDirect(source->GetPin(int(i)), in.get(), nullptr), S_OK);
    }
    return encoder;
  }
  std::string path;
};

struct CodecCase {
  const char* video;  // null: the default
  const char* audio;
  std::vector<std::string> codecs;
  int soundPacket = 0;  // samples of a compressed sound packet (0: PCM, exact)
};

class EncoderCodecs : public EncoderGraph, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(EncoderCodecs, WriteAMovieTheDemuxReadsBack) {
  const CodecCase& c = GetParam();
  com::Ptr<IBaseFilter> encoder = Build({VideoPlan(50), AudioPlan(200)}, "a.mov");
  auto video = Ask<IQtVideoEncoderSettings>(encoder.get(), IID_IQtVideoEncoderSettings3);
  auto audio = Ask<IQtAudioEncoderSettings>(encoder.get(), IID_IQtAudioEncoderSettings);
  if (c.video) {
    EXPECT_EQ(video->SetCodecType(QtFourCC(*reinterpret_cast<const char(*)[5]>(c.video))), S_OK);
  }
  if (c.audio) {
    EXPECT_EQ(audio->SetFormat(QtFourCC(*reinterpret_cast<const char(*)[5]>(c.audio))), S_OK);
  }
  EXPECT_EQ(video->SetBitRate(400000), S_OK);
  EXPECT_EQ(video->SetKeyFrameRate(10), S_OK);
  auto tags = Ask<IFilterTagSink>(encoder.get(), IID_IFilterTagSink);
  tags->AddTag("TT2", "Rain Song");
  tags->AddTag("TP1", "The Band");
  ASSERT_TRUE(RunToEnd());
  const auto probe = ProbeFile(path);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(probe.format, "mov,mp4,m4a,3gp,3g2,mj2");
  EXPECT_EQ(Codecs(probe), c.codecs);
  const auto* picture = FirstStream(probe, false);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, kWidth);
  EXPECT_EQ(picture->height, kHeight);
  EXPECT_EQ(picture->decodedFrames, 50);
  EXPECT_EQ(picture->decodeErrors, 0);
  const auto* sound = FirstStream(probe, true);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->sampleRate, 44100);
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(sound->decodeErrors, 0);
  // Compressed sound ends on a whole packet (and AAC starts with one of
  // priming): at most two packets more than was sent.
  EXPECT_GE(sound->decodedSamples, 200 * 441);
  EXPECT_LE(sound->decodedSamples, 200 * 441 + 2 * c.soundPacket);
  EXPECT_NEAR(probe.duration, 2.0, 0.04 + 2.0 * c.soundPacket / 44100);  // within a frame and the packets
  EXPECT_EQ(probe.tags.count("title") ? probe.tags.at("title") : "", "Rain Song");
  EXPECT_EQ(probe.tags.count("artist") ? probe.tags.at("artist") : "", "The Band");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncoderCodecs,
                         ::testing::Values(CodecCase{nullptr, nullptr, {"rpza", "pcm_s16le"}},
                                           CodecCase{"mp4v", "twos", {"mpeg4", "pcm_s16be"}},
                                           CodecCase{"avc1", "sowt", {"h264", "pcm_s16le"}},
                                           CodecCase{"jpeg", nullptr, {"mjpeg", "pcm_s16le"}},
                                           CodecCase{nullptr, "ima4", {"rpza", "adpcm_ima_qt"}, 64},
                                           CodecCase{"mp4v", "mp4a", {"mpeg4", "aac"}, 1024},
                                           CodecCase{"jpeg", "ulaw", {"mjpeg", "pcm_mulaw"}, 1},
                                           CodecCase{"rpza", "alaw", {"rpza", "pcm_alaw"}, 1},
                                           CodecCase{"avc1", "alac", {"h264", "alac"}, 4096}),
                         [](const auto& info) {
                           return std::string(info.param.video ? info.param.video : "rpza") + "_" +
                                  std::to_string(info.index);
                         });

// The sound converters' formats that FFmpeg has no encoder for fail the
// graph's start with no file left.
TEST_F(EncoderGraph, ASoundFormatWithoutAnEncoderFailsTheStart) {
  com::Ptr<IBaseFilter> encoder = Build({VideoPlan(10), AudioPlan(50)}, "mace.mov");
  EXPECT_EQ(Ask<IQtAudioEncoderSettings>(encoder.get(), IID_IQtAudioEncoderSettings)->SetFormat(QtFourCC("MAC3")),
            S_OK);
  EXPECT_FALSE(RunToEnd());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(EncoderGraph, AVideoOnlyGraphWritesAVideoTrack) {
  Build({VideoPlan(25)}, "v.mov");
  ASSERT_TRUE(RunToEnd());
  const auto probe = ProbeFile(path);
  EXPECT_EQ(Codecs(probe), std::vector<std::string>{"rpza"});
  EXPECT_NEAR(probe.duration, 1.0, 0.04);
}

// A sample the writer cannot take fails, the graph hears of it once, and no
// movie is written: a short frame, and a codec that does not exist.
class EncoderFailures : public EncoderGraph, public ::testing::WithParamInterface<bool> {};

TEST_P(EncoderFailures, FailTheGraphAndWriteNoFile) {
  const bool shortFrame = GetParam();
  StreamPlan video = VideoPlan(20);
  if (shortFrame) video.blockBytes = kWidth * kHeight * 2;
  com::Ptr<IBaseFilter> encoder = Build({video, AudioPlan(50)}, "a.mov");
  if (!shortFrame)
    Ask<IQtVideoEncoderSettings>(encoder.get(), IID_IQtVideoInputSettings)->SetCodecType(QtFourCC("zzzz"));
  EXPECT_TRUE(RunToEnd(EC_ERRORABORT, 10000));
  EXPECT_EQ(owner.Count(EC_ERRORABORT), 1u);
  EXPECT_TRUE(fs::is_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(Samples, EncoderFailures, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ShortFrame" : "UnknownCodec"; });

TEST_F(EncoderGraph, StoppedBeforeTheEndWritesNoFile) {
  StreamPlan slow = AudioPlan(1000);
  slow.paceMilliseconds = 5;
  Build({VideoPlan(10), slow}, "a.mov");
  ASSERT_EQ(owner.control->Run(), S_OK);
  win32::RunMessageLoopUntil([] { return false; }, 200);
  owner.control->Stop();
  EXPECT_EQ(owner.Count(EC_COMPLETE), 0u);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(EncoderGraph, APathTooLongForQuickTimeFailsThePause) {
  // Within the sink's limit, past the 255 bytes QuickTime takes.
  const size_t name = 258 - dir.string().size() - 1;
  Build({AudioPlan(10)}, std::string(name - 4, 'n') + ".mov");
  EXPECT_EQ(owner.control->Pause(), E_FAIL);
  owner.control->Stop();
  EXPECT_TRUE(fs::is_empty(dir));
}

// The interfaces: answered by the filter before any pin was asked for, with
// the writer's defaults; the settings block round trip.
TEST(QtEncoderFilter, PinInterfacesReachTheWriterWithItsDefaults) {
  com::Ptr<IBaseFilter> encoder = mediafilters::tests::MakeFilter(CreateQtEncoder);
  ASSERT_TRUE(encoder);
  auto audio = Ask<IQtAudioEncoderSettings>(encoder.get(), IID_IQtAudioEncoderSettings);
  OSType format = 0;
  bool flag = true;
  EXPECT_EQ(audio->GetFormat(&format), S_OK);
  EXPECT_EQ(format, QtFourCC("sowt"));
  EXPECT_EQ(audio->GetOutputFlag(&flag), S_OK);
  EXPECT_FALSE(flag);
  // The graph layer's view of the same interface sets what the encoder's reads.
  auto input = Ask<IQtAudioInputSettings>(encoder.get(), IID_IQtAudioInputSettings);
  EXPECT_EQ(input->SetCodecType(QtFourCC("ima4")), S_OK);
  EXPECT_EQ(input->SetFlag(1), S_OK);
  EXPECT_EQ(audio->GetFormat(&format), S_OK);
  EXPECT_EQ(format, QtFourCC("ima4"));
  EXPECT_EQ(audio->GetOutputFlag(&flag), S_OK);
  EXPECT_TRUE(flag);
  for (const IID* iid : {&IID_IQtVideoInputSettings, &IID_IQtVideoInputSettingsEx, &IID_IQtVideoEncoderSettings3}) {
    auto video = Ask<IQtVideoEncoderSettings>(encoder.get(), *iid);
    OSType codec = 0;
    BYTE quality = 0;
    LONG keyFrames = 0;
    EXPECT_EQ(video->GetCodecType(&codec), S_OK);
    EXPECT_EQ(codec, QtFourCC("rpza"));
    EXPECT_EQ(video->GetQuality(&quality), S_OK);
    EXPECT_EQ(quality, 100);
    EXPECT_EQ(video->GetKeyFrameRate(&keyFrames), S_OK);
    EXPECT_EQ(keyFrames, 15);
  }
  auto video = Ask<IQtVideoEncoderSettings>(encoder.get(), IID_IQtVideoEncoderSettings3);
  LONG length = -1;
  EXPECT_EQ(video->GetSettings(nullptr, &length), S_OK);
  EXPECT_EQ(length, 0);
  const BYTE block[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(video->SetSettings(block, 5), S_OK);
  BYTE back[5] = {};
  EXPECT_EQ(video->GetSettings(back, &length), S_OK);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::memcmp(back, block, 5), 0);
  EXPECT_EQ(video->SetSettings(nullptr, 0), S_OK);
  EXPECT_EQ(video->GetSettings(nullptr, &length), S_OK);
  EXPECT_EQ(length, 0);
  // Each pin names its own property page.
  com::Ptr<IPin> pin;
  ASSERT_EQ(encoder->FindPin(u"Video In", pin.Receive()), S_OK);
  CAUUID pages{};
  EXPECT_EQ(Ask<ISpecifyPropertyPages>(pin.get(), IID_ISpecifyPropertyPages)->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], com::MakeGuid("022FBDE6-2ABF-45B0-A29C-3275670E3F14"));
  CoTaskMemFree(pages.pElems);
}

TEST(QtMovieWriter, QualityScaleAndAcceptedColours) {
  EXPECT_EQ(CQtMovieWriter::QualityOfPercent(100), 1023u);
  EXPECT_EQ(CQtMovieWriter::QualityOfPercent(50), 512u);
  EXPECT_EQ(CQtMovieWriter::QualityOfPercent(0), 0u);
  CQtMovieWriter writer;
  EXPECT_FALSE(writer.CanAcceptVideo(64, 48, true, 25, kColorRgb8, 0));
  for (EColorFormat c : {kColorRgb555, kColorRgb565, kColorRgb24, kColorRgba, kColorAbgr, kColorArgb32, kColorRgb32})
    EXPECT_TRUE(writer.CanAcceptVideo(64, 48, true, 25, c, 0)) << c;
  EXPECT_FALSE(writer.CanAcceptVideo(64, 48, true, 25, kColorYuy2, 0));
}

// The track writer's times: a first sample at 0 keeps the offset 0, one at
// 2.5 s sets it to 225000 (scale 90000); equal rounded ends still last 1.
TEST(QtMovieWriter, FirstSampleOffsetAndDurations) {
  const fs::path dir = fs::temp_directory_path() / ("qtwriter_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (double first : {0.0, 2.5}) {
    SCOPED_TRACE(first);
    FSSpec location;
    ASSERT_TRUE(UQuickTimeUtils::MakeFSSpec((dir / "t.mov").string(), &location));
    int16_t ref = 0;
    Movie movie = nullptr;
    ASSERT_EQ(CreateMovieFile(&location, QtFourCC("OMQC"), smSystemScript, createMovieFileDeleteCurFile, &ref, &movie),
              noErr);
    CQtTrackWriter track(movie);
    ASSERT_TRUE(track.OpenTrack(QtFourCC("vide"), Long2Fix(16), Long2Fix(16), 0, 90000));
    Handle data = NewHandleClear(10);
    Handle desc = NewHandleClear(sizeof(ImageDescription));
    ASSERT_TRUE(track.AddSample(data, 10, first, 0.04, 0, desc));
    EXPECT_EQ(track.mStartOffset, first == 0 ? 0 : 225000);
    EXPECT_EQ(track.mCurrentTime, 3600);
    ASSERT_TRUE(track.AddSample(data, 10, first + 0.04, 0.0, 0, desc));  // ends where the last one did
    EXPECT_EQ(track.mCurrentTime, 3601);
    track.CloseTrack();
    DisposeHandle(data);
    DisposeHandle(desc);
    CloseMovieFile(ref);
    DisposeMovie(movie);
    EXPECT_FALSE(fs::exists(dir / "t.mov")) << "no movie resource, no file";
  }
  fs::remove_all(dir);
}

// A bottom-up 24-bit frame is written upright: top rows white, bottom rows
// black in the picture, read back through the runtime's own movie reader.
TEST(QtMovieWriter, ABottomUpFrameIsWrittenUpright) {
  const fs::path dir = fs::temp_directory_path() / ("qtupright_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "up.mov").string();
  constexpr int w = 64, h = 48, line = w * 3;
  std::vector<BYTE> frame(size_t(line) * h, 0);
  // The bottom row comes first: the rows last in memory are the top ones.
  for (int y = h / 2; y < h; ++y) std::memset(&frame[size_t(y) * line], 0xFF, line);
  {
    CQtMovieWriter writer;
    writer.SetPath(path.c_str());
    writer.SetHasAudio(false);
    writer.SetVideoFormat(w, h, false, 25, kColorRgb24, 0);
    writer.SetVideoCodecType(QtFourCC("png "));
    ASSERT_TRUE(writer.Start());
    ASSERT_TRUE(writer.WriteVideo(frame.data(), LONG(frame.size()), 0, 0.04));
    writer.EndVideo();
    writer.Stop();
    ASSERT_TRUE(writer.Written());
  }
  FSSpec location;
  ASSERT_TRUE(UQuickTimeUtils::MakeFSSpec(path, &location));
  int16_t ref = 0;
  ASSERT_EQ(OpenMovieFile(&location, &ref, fsRdPerm), noErr);
  Movie movie = nullptr;
  ASSERT_EQ(NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
  GWorldPtr world = nullptr;
  const Rect box{0, 0, int16_t(h), int16_t(w)};
  ASSERT_EQ(NewGWorld(&world, QtFourCC("BGRA"), &box, nullptr, nullptr, 0), noErr);
  SetMovieGWorld(movie, world, nullptr);
  SetMovieTimeValue(movie, 0);
  MoviesTask(movie, 0);
  ASSERT_EQ(GetMoviesError(), noErr);
  const auto* pixels = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(GetGWorldPixMap(world)));
  const int32_t row = GetPixRowBytes(GetGWorldPixMap(world));
  EXPECT_GT(pixels[2], 200) << "top row white";
  EXPECT_LT(pixels[size_t(h - 1) * row + 2], 50) << "bottom row black";
  SetMovieGWorld(movie, nullptr, nullptr);
  DisposeGWorld(world);
  DisposeMovie(movie);
  CloseMovieFile(ref);
  fs::remove_all(dir);
}

}  // namespace
