// The movie export filters in a graph: raw RGB32 video and PCM from a
// planned source into an export filter of each exporter subtype; the file is
// read back with FFmpeg (codecs, frame size, duration, tags). Then the
// engine's own rules: bottom-up frames turned over, silence before a late
// sound sample, the properties its tracks answer, a stalled track, and the
// queues' hold on their senders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/QtBufferedExporter.h"
#include "mediafilters/QtMovieExportFilter.h"
#include "mediafilters/QtMovieTags.h"
#include "mediafilters/testing/ExportPlans.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/testing/OwnedGraph.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/automation.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/dshow/testing/graph_helpers.h"

namespace fs = std::filesystem;
using namespace mediafilters;
using codecs::testing::Codecs;
using codecs::testing::FirstStream;
using codecs::testing::ProbeFile;
using dshow::testing::PlannedSource;
using dshow::testing::StreamPlan;

namespace {

constexpr LONG kWidth = tests::kExportWidth, kHeight = tests::kExportHeight;
StreamPlan VideoPlan(int frames) { return tests::ExportVideoPlan(frames); }  // 25 frames/s, bottom-up
StreamPlan AudioPlan(int blocks) { return tests::ExportAudioPlan(blocks); }  // 10 ms of 44.1 kHz stereo PCM each

// Build puts a planned source and an export filter into the graph and connects them; a test then
// runs the graph and reads the file back. Tag may be called between the two.
class ExportGraph : public tests::OwnedGraph {
 protected:
  // Source -> export filter of that subtype; the filter keeps one reference
  // of the test (released in the fixture's graph).
  CQtMovieExportFilter* Build(OSType subtype, const std::vector<StreamPlan>& plans, const std::string& file) {
    auto* source = dshow::testing::Make<PlannedSource>(plans);
    EXPECT_EQ(graph->AddFilter(source, u"Source"), S_OK);
    // AddFilter took a reference for the graph, so the source lives on after this release and is
    // still used below.
    source->NonDelegatingRelease();
    HRESULT hr = S_OK;
    auto* filter = new CQtMovieExportFilter("Export", nullptr, CLSID_QtAviExport, subtype, &hr);
    // A new filter starts with a count of zero. Without a reference held here, the first query and
    // release inside AddFilter could bring the count back to zero and delete it.
    filter->NonDelegatingAddRef();
    EXPECT_EQ(graph->AddFilter(filter, u"Export"), S_OK);
    // From here on only the graph keeps the filter alive, so the returned pointer is borrowed and
    // must not be used after the graph lets go of it.
    filter->NonDelegatingRelease();
    auto sink = tests::Ask<IFileSinkFilter>(filter->GetOwner(), IID_IFileSinkFilter);
    EXPECT_EQ(sink->SetFileName(com::Widen((dir / file).string()).c_str(), nullptr), S_OK);
    // The source's pins follow the order of the plans, while the export filter has video at pin 0
    // and sound at pin 1. With a sound plan alone, pin 0 stays unconnected.
    for (size_t i = 0; i < plans.size(); ++i) {
      const bool video = plans[i].type.majortype == MEDIATYPE_Video;
      EXPECT_EQ(graph->ConnectDirect(source->GetPin(int(i)), filter->GetPin(video ? 0 : 1), nullptr), S_OK);
    }
    return filter;
  }
  void Tag(CQtMovieExportFilter* filter) {
    auto tags = tests::Ask<IFilterTagSink>(filter->GetOwner(), IID_IFilterTagSink);
    tags->AddTag("TT2", "Rain Song");
    tags->AddTag("TP1", "The Band");
    tags->AddTag("TRK", "3");
  }
};

// One exporter subtype and what has to be read back from its file. The codecs are listed in stream
// order, and trackNumber matters only where tags is set.
struct DeviceCase {
  const char* subtype;
  const char* file;
  std::vector<std::string> codecs;
  int width, height;
  bool tags;
  bool trackNumber;
};

class ExportFilters : public ExportGraph, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(ExportFilters, WriteWhatTheDemuxReadsBack) {
  const DeviceCase& c = GetParam();
  // QtFourCC takes an array of five characters, four and the terminator, so the pointer is cast to
  // one. Each subtype string must therefore have exactly four characters, with a space to fill it
  // up as in "VfW ".
  const OSType subtype = QtFourCC(*reinterpret_cast<const char(*)[5]>(c.subtype));
  // 50 frames at 25 a second and 200 blocks of 10 ms both last 2 s, so neither track outlasts the
  // other and the duration check below holds for both.
  CQtMovieExportFilter* filter = Build(subtype, {VideoPlan(50), AudioPlan(200)}, c.file);
  Tag(filter);
  OSType reported = 0;
  tests::Ask<IQtExportSettings>(filter->GetOwner(), IID_IQtExportSettings)->GetExporterSubtype(&reported);
  EXPECT_EQ(reported, subtype);
  ASSERT_TRUE(RunToEnd());
  // Two inputs reach their end, but the graph must report completion just once.
  EXPECT_EQ(owner.Count(EC_COMPLETE), 1u);
  const auto probe = ProbeFile((dir / c.file).string());
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(Codecs(probe), c.codecs);
  ASSERT_NE(FirstStream(probe, false), nullptr);
  EXPECT_EQ(FirstStream(probe, false)->width, c.width);
  EXPECT_EQ(FirstStream(probe, false)->height, c.height);
  EXPECT_EQ(FirstStream(probe, false)->decodedFrames, 50);
  EXPECT_NEAR(probe.duration, 2.0, 0.05);
  if (c.tags) {
    EXPECT_EQ(probe.tags.at("title"), "Rain Song");
    if (c.trackNumber) {
      EXPECT_EQ(probe.tags.at("track"), "3");
    }
  } else {
    EXPECT_EQ(probe.tags.count("title"), 0u);
  }
  // The output must be the only entry in the directory, so a working file that stays behind raises
  // the count to 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "no temporary left";
}

// Frame size follows the source except for DV, whose frames have a fixed size: 160 x 120 goes in
// and 720 x 576 comes out. The MooV case checks the title but not the track number.
INSTANTIATE_TEST_SUITE_P(Subtypes, ExportFilters,
                         ::testing::Values(DeviceCase{"VfW ", "a.avi", {"mpeg4", "pcm_s16le"}, 160, 120, false, false},
                                           DeviceCase{"dvc!", "a.dv", {"dvvideo", "pcm_s16le"}, 720, 576, false, false},
                                           DeviceCase{"mpg4", "a.mp4", {"mpeg4", "aac"}, 160, 120, true, true},
                                           DeviceCase{"3gpp", "a.3gp", {"mpeg4", "aac"}, 160, 120, true, true},
                                           DeviceCase{"M4V ", "a.m4v", {"h264", "aac"}, 160, 120, true, true},
                                           DeviceCase{"M4VH", "b.m4v", {"h264", "aac"}, 160, 120, true, true},
                                           DeviceCase{"M4VP", "c.m4v", {"h264", "aac"}, 160, 120, true, true},
                                           DeviceCase{"MooV", "a.mov", {"h264", "aac"}, 160, 120, true, false}),
                         [](const auto& info) {
                           std::string n = info.param.subtype;
                           // A test name may not hold spaces or punctuation, so "VfW " becomes
                           // "VfW_" and "dvc!" becomes "dvc_". Two subtypes that differ only in
                           // such a character would collide.
                           for (char& ch : n)
                             if (!isalnum(uint8_t(ch))) ch = '_';
                           return n;
                         });

TEST_F(ExportGraph, AnAudioOnlyGraphExportsSoundOnly) {
  Build(QtFourCC("mpg4"), {AudioPlan(100)}, "a.m4a");
  ASSERT_TRUE(RunToEnd());
  // 100 blocks of 10 ms make the one second expected here, and the codec list shows that no empty
  // video track was written.
  const auto probe = ProbeFile((dir / "a.m4a").string());
  EXPECT_EQ(Codecs(probe), std::vector<std::string>{"aac"});
  EXPECT_NEAR(probe.duration, 1.0, 0.05);
}

// A sender of top-down frames that asks for one buffer (as the QuickTime
// Decoder does) gets the pin's allocator with room for the frames the
// exporter keeps by reference, and every frame reaches the file.
TEST_F(ExportGraph, TopDownFramesOfASenderAskingOneBufferAreAllExported) {
  StreamPlan video = VideoPlan(60);
  // The negative height marks the lines as top-down, the form in which the exporter can keep a
  // frame without turning it over.
  video.type = dshow::testing::Rgb32Type(kWidth, -kHeight, 400000);
  video.buffers = 1;
  CQtMovieExportFilter* filter = Build(QtFourCC("mpg4"), {video, AudioPlan(240)}, "a.mp4");
  auto input = tests::Ask<IMemInputPin>(static_cast<IPin*>(filter->GetPin(0)), IID_IMemInputPin);
  IMemAllocator* allocator = nullptr;
  ASSERT_EQ(input->GetAllocator(&allocator), S_OK);
  ALLOCATOR_PROPERTIES agreed{};
  allocator->GetProperties(&agreed);
  allocator->Release();
  // The source asked for one buffer only. With so few, the frames held by the exporter would leave
  // the sender none to fill, so the pin has to raise the number.
  EXPECT_GE(agreed.cBuffers, CQtPassThroughVideoPin::kFrames);
  ASSERT_TRUE(RunToEnd());
  const auto probe = ProbeFile((dir / "a.mp4").string());
  ASSERT_NE(FirstStream(probe, false), nullptr);
  EXPECT_EQ(FirstStream(probe, false)->decodedFrames, 60);
  // 60 frames at 25 a second and 240 blocks of 10 ms both give 2.4 s.
  EXPECT_NEAR(probe.duration, 2.4, 0.05);
}

TEST_F(ExportGraph, NoExporterOrNoNameFailsThePause) {
  Build(QtFourCC("WMV "), {AudioPlan(10)}, "a.wmv");
  EXPECT_EQ(owner.control->Pause(), E_FAIL);
  // The failed Pause may leave some filters in another state, so the graph is stopped before the
  // directory is checked.
  owner.control->Stop();
  // A start that fails must not leave an output file or a temporary one.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ExportGraph, StoppedBeforeTheEndGivesNoComplete) {
  StreamPlan slow = AudioPlan(1000);
  // 1000 blocks with a pause of 5 ms each need about 5 s to send, so the stop after 200 ms falls
  // well before the end.
  slow.paceMilliseconds = 5;
  Build(QtFourCC("mpg4"), {slow}, "a.m4a");
  ASSERT_EQ(owner.control->Run(), S_OK);
  win32::RunMessageLoopUntil([] { return false; }, 200);
  owner.control->Stop();
  // Messages are handled for a little longer after the stop, so a completion that comes late would
  // still be counted.
  win32::RunMessageLoopUntil([] { return false; }, 100);
  EXPECT_EQ(owner.Count(EC_COMPLETE), 0u);
}

// QT AIF Export: sound through its "Audio In" with a codec type set; without
// one the graph does not start and nothing is written.
TEST_F(ExportGraph, AifExportWritesAnAiffOnlyWithACodecType) {
  // Both rounds use the same graph, which is why the filters get different names and are removed
  // again at the end of each round.
  for (bool codec : {true, false}) {
    SCOPED_TRACE(codec);
    auto* source = dshow::testing::Make<PlannedSource>(std::vector<StreamPlan>{AudioPlan(100)});
    ASSERT_EQ(graph->AddFilter(source, codec ? u"Source 1" : u"Source 2"), S_OK);
    source->NonDelegatingRelease();
    com::Ptr<IBaseFilter> aif = tests::MakeFilter(CreateQtAifExport);
    ASSERT_EQ(graph->AddFilter(aif.get(), codec ? u"AIF 1" : u"AIF 2"), S_OK);
    const std::string path = (dir / (codec ? "a.aif" : "b.aif")).string();
    tests::Ask<IFileSinkFilter>(aif.get(), IID_IFileSinkFilter)->SetFileName(com::Widen(path).c_str(), nullptr);
    if (codec) tests::Ask<IQtAudioInputSettings>(aif.get(), IID_IQtAudioInputSettings)->SetCodecType(QtFourCC("twos"));
    OSType subtype = 0;
    tests::Ask<IQtExportSubtype>(aif.get(), IID_IQtExportSubtype)->GetExporterSubtype(&subtype);
    EXPECT_EQ(subtype, QtFourCC("AIFF"));
    com::Ptr<IEnumPins> pins;
    aif->EnumPins(pins.Receive());
    com::Ptr<IPin> video, audio;
    ULONG got = 0;
    pins->Next(1, video.Receive(), &got);
    // The pins come in a fixed order, video first. The sound pin is reached only by asking for the
    // first one too, although nothing is connected to it.
    pins->Next(1, audio.Receive(), &got);
    ASSERT_EQ(graph->ConnectDirect(source->GetPin(0), audio.get(), nullptr), S_OK);
    if (codec) {
      ASSERT_TRUE(RunToEnd());
      const auto probe = ProbeFile(path);
      EXPECT_EQ(probe.format, "aiff");
      // The codec type "twos" is big-endian 16-bit PCM, which FFmpeg names pcm_s16be.
      EXPECT_EQ(Codecs(probe), std::vector<std::string>{"pcm_s16be"});
      EXPECT_NEAR(probe.duration, 1.0, 0.02);
    } else {
      // The missing codec type shows only here: the pins connected without complaint, and the
      // start is what fails.
      EXPECT_NE(owner.control->Run(), S_OK);
      owner.control->Stop();
      EXPECT_FALSE(fs::exists(path));
    }
    // Without the removal the next round would run this round's source and exporter along with its
    // own.
    graph->RemoveFilter(aif.get());
    graph->RemoveFilter(source);
  }
}

// Feeds the track by hand and pulls through the callbacks an exporter would use. Times count in
// units of 1/90000 s, so one frame at 25 a second lasts 3600.
TEST(QtBufferedExport, VideoFramesFollowEachOtherAndKeyFramesAreClamped) {
  CQuickTimeVideoExport video(kColorRgb32, 2, 2, true, 25, 512, 320000, QtFourCC("rpza"));
  video.SetActive(true);
  std::vector<BYTE> frame(16, 1);
  MovieExportGetDataParams p{};
  ASSERT_TRUE(video.Receive(frame.data(), 16, 0.0, 0.04));
  ASSERT_EQ(CQuickTimeTrackExport::DataProc(&video, &p), noErr);
  EXPECT_EQ(p.actualTime, 0);
  EXPECT_EQ(p.durationPerSample, 3600);
  ASSERT_TRUE(video.Receive(frame.data(), 16, 0.5, 0.04));  // starts late: still right after the first
  ASSERT_EQ(CQuickTimeTrackExport::DataProc(&video, &p), noErr);
  // A start of 0.5 s would be 45000, but this track places each frame at the end of the one
  // before, here 3600.
  EXPECT_EQ(p.actualTime, 3600);
  SCTemporalSettings temporal{};
  CQuickTimeTrackExport::PropertyProc(&video, 1, QtFourCC("tprl"), &temporal);
  // The key frame distance does not simply follow the frame rate: 25 frames a second give 15, and
  // the slow track below with 2 a second gives 4.
  EXPECT_EQ(temporal.keyFrameRate, 15);
  CQuickTimeVideoExport slow(kColorRgb32, 2, 2, true, 2, 512, 320000, QtFourCC("rpza"));
  CQuickTimeTrackExport::PropertyProc(&slow, 1, QtFourCC("tprl"), &temporal);
  EXPECT_EQ(temporal.keyFrameRate, 4);
  video.SetEnded();
  // Both frames were taken already, so the ended track has nothing left and answers with the end
  // of the data.
  EXPECT_EQ(CQuickTimeTrackExport::DataProc(&video, &p), eofErr);
}

TEST(QtBufferedExport, SoundIsHandedOutInTheChunksAskedForAndEndsWithWhatIsBuffered) {
  // At 1000 samples a second, mono and 16 bits, the 2000 bytes sent below are 1000 samples or one
  // second.
  CQuickTimeAudioExport audio(1, 16, 1000, 0, QtFourCC("twos"));
  audio.SetActive(true);
  std::vector<BYTE> second(2000, 3);
  ASSERT_TRUE(audio.Receive(second.data(), 2000, 0, 1));
  MovieExportGetDataParams p{};
  p.requestedSampleCount = 0;  // half a second
  ASSERT_EQ(CQuickTimeTrackExport::DataProc(&audio, &p), noErr);
  // With no count asked for, the track chooses half a second: 500 of the 1000 samples, which
  // leaves 500 for the next call.
  EXPECT_EQ(p.actualSampleCount, 500);
  // The end is set before the larger request, so the track hands out the remaining 500 samples and
  // does not wait for the 2000 asked for.
  audio.SetEnded();
  p.requestedSampleCount = 2000;  // more than what waits: the rest, then the end
  ASSERT_EQ(CQuickTimeTrackExport::DataProc(&audio, &p), noErr);
  EXPECT_EQ(p.actualSampleCount, 500);
  EXPECT_EQ(CQuickTimeTrackExport::DataProc(&audio, &p), eofErr);
  EXPECT_FALSE(audio.Receive(second.data(), 2000, 1, 1)) << "an ended track refuses samples";
}

// The engine alone, fed as the pins feed it.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number in the name keeps test programs that run at the same time from using one
    // another's file.
    path = (fs::temp_directory_path() / ("qtengine_" + std::to_string(::getpid()) + ".mp4")).string();
  }
  void TearDown() override { fs::remove(path); }
  std::string path;
  // As a member it is built before the test body runs and destroyed after it, so it outlives the
  // engines and tracks made there.
  StQuickTime quickTime;
};

TEST_F(Engine, SettingsBlobsAndRatesAreKept) {
  CQuickTimeSettingsExporter2 engine;
  const BYTE blob[] = {1, 2, 3};
  engine.SetSettings(blob, sizeof blob);
  EXPECT_EQ(engine.Settings(), (std::vector<uint8_t>{1, 2, 3}));
  engine.SetExporterSubtype(QtFourCC("mpg4"));
  engine.SetPath(path.c_str());
  // The dialog of this runtime is always cancelled: the blob stays.
  EXPECT_FALSE(engine.ShowSettingsDialog());
  EXPECT_EQ(engine.Settings(), (std::vector<uint8_t>{1, 2, 3}));
  // Neither setting the path nor asking for the dialog may create the file; that is left to the
  // start.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Engine, APathTooLongForTheExporterFailsTheStart) {
  CQuickTimeSettingsExporter2 engine;
  engine.SetExporterSubtype(QtFourCC("mpg4"));
  engine.SetHasVideo(false);
  engine.SetAudioFormat(44100, 2, 16);
  // The name comes to 304 characters. The subtype and sound format are set and video is turned
  // off, so the path is what makes the start fail.
  engine.SetPath((std::string(300, 'x') + ".mp4").c_str());
  EXPECT_FALSE(engine.Start());
}

TEST_F(Engine, ASoundSampleThatStartsLateIsPrecededByExactlyTheMissingSilence) {
  CQuickTimeExporter2 engine;
  CQuickTimeAudioExport2 audio(&engine);
  // At 1000 samples a second one sample is one millisecond, so times in the checks below can be
  // read as sample numbers.
  audio.SetFormat(1000, 1, 16);
  ASSERT_TRUE(audio.OpenSource(nullptr, false));
  ASSERT_TRUE(audio.AllocateDescription());
  // 100 samples are 200 bytes and fill the time from 0.5 s to 0.6 s.
  const std::vector<int16_t> pcm(100, 7000);
  ASSERT_TRUE(audio.Receive(reinterpret_cast<const BYTE*>(pcm.data()), 200, 0.5, 0.6));
  audio.CloseQueue();  // its end: what is queued still goes out
  MovieExportGetDataParams p{};
  p.requestedTime = 0;
  ASSERT_EQ(CQtTrackDataSource::DataProc(&audio, &p), noErr);
  EXPECT_EQ(p.actualTime, 0);
  EXPECT_EQ(p.dataSize, 1000);  // 500 samples of silence
  EXPECT_EQ(p.actualSampleCount, 500);
  EXPECT_EQ(p.dataPtr[0], 0);
  // The exporter's next request starts where the silence ended. The real samples then come in a
  // block of their own, not joined to the silence.
  p.requestedTime = 500;
  ASSERT_EQ(CQtTrackDataSource::DataProc(&audio, &p), noErr);
  EXPECT_EQ(p.actualTime, 500);
  EXPECT_EQ(p.dataSize, 200);
  EXPECT_EQ(reinterpret_cast<const int16_t*>(p.dataPtr)[0], 7000);
  // The queue is closed and empty now, so the track reports its end at once and does not wait for
  // more.
  EXPECT_EQ(CQtTrackDataSource::DataProc(&audio, &p), eofErr);
}

TEST_F(Engine, BottomUpFramesAreTurnedOverAndTopDownOnesCopied) {
  CQuickTimeExporter2 engine;
  for (bool topDown : {false, true}) {
    CQuickTimeVideoExport2 video(&engine);
    // Two RGB32 pixels make a line of 8 bytes, and three lines make the 24 bytes of the frame.
    video.SetFormat(2, 3, topDown, 25, 0, kColorRgb32);
    ASSERT_TRUE(video.OpenSource(nullptr, false));
    ASSERT_TRUE(video.AllocateDescription());
    std::vector<uint8_t> frame(24);
    // Bytes 0 to 7 hold 0, 8 to 15 hold 1 and 16 to 23 hold 2, so the first byte of a line tells
    // which line of the source it was.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i / 8);  // line numbers
    ASSERT_TRUE(video.Receive(frame.data(), 24, 0.04, 0.08));
    MovieExportGetDataParams p{};
    ASSERT_EQ(CQtTrackDataSource::DataProc(&video, &p), noErr);
    // The start of 0.04 s is kept as 0.04 * 90000 = 3600, although this is the first frame of the
    // track.
    EXPECT_EQ(p.actualTime, 3600);
    EXPECT_EQ(p.durationPerSample, 3600);
    // Turned over, the last source line comes first: byte 0 is then 2 and byte 16, the start of
    // the third line, is 0.
    EXPECT_EQ(p.dataPtr[0], topDown ? 0 : 2);
    EXPECT_EQ(p.dataPtr[16], topDown ? 2 : 0);
  }
}

// A top-down frame stays in the sender's sample until the exporter is done
// with it, for as many samples as the sender can spare; the others are copied.
TEST_F(Engine, TopDownFramesAreKeptByReferenceAsFarAsTheSenderCanSpareThem) {
  IMemAllocator* allocator = nullptr;
  ASSERT_EQ(CMemAllocator::Create(&allocator), S_OK);
  // The class pointer is needed to ask how many samples are out; the interface has no call for
  // that.
  auto* memory = static_cast<CMemAllocator*>(allocator);
  // Four buffers of 24 bytes each, aligned to 1 and without a prefix, so there are more buffers
  // than the track is allowed to hold.
  ALLOCATOR_PROPERTIES want{4, 24, 1, 0}, got{};
  ASSERT_EQ(allocator->SetProperties(&want, &got), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  CQuickTimeExporter2 engine;
  {
    // The track lives in an inner scope so that its destructor runs before the last count of
    // outstanding samples.
    CQuickTimeVideoExport2 video(&engine);
    video.SetFormat(2, 3, true, 25, 0, kColorRgb32);
    ASSERT_TRUE(video.OpenSource(nullptr, false));
    ASSERT_TRUE(video.AllocateDescription());
    std::vector<BYTE*> sent;
    for (int i = 0; i < 3; ++i) {
      IMediaSample* sample = nullptr;
      ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
      BYTE* data = nullptr;
      sample->GetPointer(&data);
      std::memset(data, 10 + i, 24);
      // The last argument is the number of samples the sender can spare. The first two frames are
      // kept by reference, and the third finds that number used up.
      ASSERT_TRUE(video.Receive(data, 24, 0.04 * i, 0.04 * (i + 1), sample, 2));
      // The test gives up its reference after each frame, so the samples still out below are held
      // by the track alone.
      sample->Release();
      sent.push_back(data);
    }
    EXPECT_EQ(video.Held(), 2);
    EXPECT_EQ(memory->Outstanding(), 2);
    // The third was copied: its sample is free again and may be written over.
    IMediaSample* again = nullptr;
    // With AM_GBF_NOWAIT a lack of free samples shows as a failed check and not as a test that
    // waits forever.
    ASSERT_EQ(allocator->GetBuffer(&again, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    BYTE* reused = nullptr;
    again->GetPointer(&reused);
    std::memset(reused, 0, 24);
    again->Release();
    MovieExportGetDataParams p{};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(CQtTrackDataSource::DataProc(&video, &p), noErr);
      if (i < 2) {
        // The same address shows that the exporter reads straight from the sender's buffer.
        EXPECT_EQ(reinterpret_cast<BYTE*>(p.dataPtr), sent[size_t(i)]);
      }
      EXPECT_EQ(p.dataSize, 24);
      // The frames end in 10, 11 and 12. The third still has its value after the write above
      // because the track made a copy.
      EXPECT_EQ(p.dataPtr[23], 10 + i);
      // Each frame handed out before goes back to the sender at the next ask.
      EXPECT_EQ(memory->Outstanding(), 2 - i);
    }
    // Samples still queued when the track goes go back to the allocator.
    IMediaSample* last = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&last, nullptr, nullptr, 0), S_OK);
    BYTE* data = nullptr;
    last->GetPointer(&data);
    // This frame is never fetched, so only the track's destructor can give its sample back.
    ASSERT_TRUE(video.Receive(data, 24, 0.2, 0.24, last, 2));
    last->Release();
    EXPECT_EQ(memory->Outstanding(), 1);
  }
  EXPECT_EQ(memory->Outstanding(), 0);
  allocator->Decommit();
  allocator->Release();
}

TEST_F(Engine, TracksAnswerTheirProperties) {
  CQuickTimeExporter2 engine;
  CQuickTimeAudioExport2 audio(&engine);
  audio.SetFormat(22050, 1, 16);
  audio.SetFixedCodecType(QtFourCC("twos"));
  ASSERT_TRUE(audio.OpenSource(nullptr, false));
  uint32_t rate = 0;
  EXPECT_EQ(CQtTrackDataSource::PropertyProc(&audio, 1, QtFourCC("ssrt"), &rate), noErr);
  // The rate is a fixed-point number with 16 bits after the point. It is unsigned because a rate
  // such as 44100 shifted by 16 no longer fits into a signed 32-bit value.
  EXPECT_EQ(rate, 22050u << 16);
  OSType codec = 0;
  EXPECT_EQ(CQtTrackDataSource::PropertyProc(&audio, 1, QtFourCC("ssct"), &codec), noErr);
  EXPECT_EQ(codec, QtFourCC("twos"));
  uint32_t untouched = 0xABCD;
  EXPECT_EQ(CQtTrackDataSource::PropertyProc(&audio, 1, QtFourCC("drat"), &untouched), noErr);
  // A sound track accepts the question about the data rate but leaves the caller's value alone,
  // while a property it does not know gives paramErr.
  EXPECT_EQ(untouched, 0xABCDu);
  EXPECT_EQ(CQtTrackDataSource::PropertyProc(&audio, 1, QtFourCC("dura"), &untouched), paramErr);

  CQuickTimeVideoExport2 video(&engine);
  video.SetFormat(320, 240, true, 29.97, 0, kColorRgb32);
  video.SetBitRate(800000);
  video.SetQuality(UQuickTimeUtils::OmbrelleToQuickTimeQuality(100));
  ASSERT_TRUE(video.OpenSource(nullptr, false));
  DataRateParams rates{};
  EXPECT_EQ(CQtTrackDataSource::PropertyProc(&video, 1, QtFourCC("drat"), &rates), noErr);
  // The bit rate was set in bits and is answered in bytes a second: 800000 / 8 = 100000.
  EXPECT_EQ(rates.dataRate, 100000);
  // In whole milliseconds, 1000 / 29.97 = 33.4 becomes 33.
  EXPECT_EQ(rates.frameDuration, 33);
  EXPECT_EQ(rates.minSpatialQuality, 1023u);
  SCTemporalSettings temporal{};
  EXPECT_EQ(CQtTrackDataSource::PropertyProc(&video, 1, QtFourCC("tprl"), &temporal), noErr);
  // The exact rate has to come through here. A whole number such as 30 would slowly pull the
  // pictures away from the sound.
  EXPECT_EQ(temporal.frameRate, UQuickTimeUtils::DoubleToFixed(29.97));
  Fixed width = 0;
  EXPECT_EQ(CQtTrackDataSource::PropertyProc(&video, 1, QtFourCC("wdth"), &width), noErr);
  EXPECT_EQ(width, 320 << 16);
}

// Two tracks of one export, open and each other's peer, fed by the test.
struct TrackPair {
  explicit TrackPair(CQuickTimeExporter2* engine) : video(engine), audio(engine) {
    video.SetFormat(2, 2, true, 25, 0, kColorRgb32);
    audio.SetFormat(1000, 1, 16);
    // Each track has to know the other before data flows, because how long one holds its sender
    // depends on what the other is waiting for.
    video.SetPeer(&audio);
    audio.SetPeer(&video);
    video.OpenSource(nullptr, false);
    audio.OpenSource(nullptr, false);
    video.AllocateDescription();
    audio.AllocateDescription();
  }
  // Gives false once the track takes no more frames, which lets a sending loop stop early. Frame i
  // covers 40 ms from i * 0.04 s.
  bool SendFrame(int i) { return video.Receive(frame.data(), LONG(frame.size()), i * 0.04, (i + 1) * 0.04); }
  // 200 bytes are 100 samples, or 0.1 s at 1000 samples a second, which matches the stop time
  // passed on.
  bool SendSound(double at) { return audio.Receive(sound.data(), LONG(sound.size()), at, at + 0.1); }
  CQuickTimeVideoExport2 video;
  CQuickTimeAudioExport2 audio;
  std::vector<uint8_t> frame = std::vector<uint8_t>(16, 9);
  std::vector<uint8_t> sound = std::vector<uint8_t>(200, 1);
};

// The first samples' gathering ends once the other track's sender waits for
// room, and that sender is held there meanwhile: a sound track whose samples
// come behind the pictures (a source keeping its tracks in step) no longer
// makes the picture queue grow until the gathering's time is up.
TEST_F(Engine, TheFirstSamplesGatheringEndsWhenTheOtherTrackIsFull) {
  CQuickTimeExporter2 engine;
  TrackPair pair(&engine);
  // Ten frames more than the soft limit, so the sender is bound to run out of room before it is
  // finished.
  constexpr int kFrames = CQtSampleQueue::kSoftLimit + 10;
  // Atomic because the test reads it while the sending thread still counts.
  std::atomic<int> sent{0};
  std::thread sender([&] {
    // The count goes up only after a frame was accepted, so a frame whose call is still waiting
    // for room is not included.
    for (int i = 0; i < kFrames && pair.SendFrame(i); ++i) ++sent;
  });
  // No sound is ever sent, so this wait can end in only two ways: the picture sender gets stuck,
  // or the 20 s pass. The count below stays low only if that sender was held.
  pair.audio.WaitForFilled(8, std::chrono::seconds(20));
  // The sender is in its (soft limit + 2)th picture, waiting for room.
  EXPECT_LE(sent.load(), CQtSampleQueue::kSoftLimit + 1);
  MovieExportGetDataParams p{};
  // Each request takes a frame out and makes room, which lets the held sender go on to its last
  // frame.
  for (int i = 0; i < kFrames; ++i) ASSERT_EQ(CQtTrackDataSource::DataProc(&pair.video, &p), noErr) << i;
  // Joined only after the frames are drained, since the sender could not finish while the queue
  // was full.
  sender.join();
  EXPECT_EQ(sent.load(), kFrames);
}

// A demultiplexer's one thread sends both tracks: while the exporter waits
// for sound that comes only after more pictures, the pictures go on past the
// soft limit, and every sample reaches the exporter in time order.
TEST_F(Engine, OneThreadSendingBothTracksIsNotHeldWhileTheExporterWaitsForItsSound) {
  CQuickTimeExporter2 engine;
  TrackPair pair(&engine);
  // Three times the soft limit, so a strict limit would stop the thread among the pictures. The
  // second sound would then never be sent, and both sides would wait for each other.
  constexpr int kFrames = CQtSampleQueue::kSoftLimit * 3;
  std::thread demux([&] {
    pair.SendSound(0);
    for (int i = 0; i < kFrames; ++i) pair.SendFrame(i);
    pair.SendSound(0.1);
    // Closing both queues lets the reads below come to an end; without it the last request for a
    // picture would wait for a frame that never arrives.
    pair.audio.CloseQueue();
    pair.video.CloseQueue();
  });
  MovieExportGetDataParams p{};
  p.requestedTime = 0;
  ASSERT_EQ(CQtTrackDataSource::DataProc(&pair.audio, &p), noErr);
  // 0.1 s at 1000 samples a second is sample 100, the start of the second sound, which is sent
  // behind all the pictures.
  p.requestedTime = 100;
  ASSERT_EQ(CQtTrackDataSource::DataProc(&pair.audio, &p), noErr) << "the second sound came after the pictures";
  EXPECT_EQ(p.actualTime, 100);
  int frames = 0;
  while (CQtTrackDataSource::DataProc(&pair.video, &p) == noErr) ++frames;
  demux.join();
  // Going past the soft limit must not cost a frame, so the number read equals the number sent.
  EXPECT_EQ(frames, kFrames);
}

// A track that brings nothing fails the export instead of ending it.
TEST_F(Engine, ATrackThatStallsFailsAndEndsQuietlyWhenClosed) {
  CQuickTimeExporter2 engine;
  CQuickTimeAudioExport2 audio(&engine);
  audio.SetFormat(8000, 1, 16);
  ASSERT_TRUE(audio.OpenSource(nullptr, false));
  // Shortens the track's wait for data so that the stall shows soon.
  audio.SetDataWait(300);
  MovieExportGetDataParams p{};
  EXPECT_EQ(CQtTrackDataSource::DataProc(&audio, &p), kTrackStalled);
  // The stalled track switches itself off.
  EXPECT_FALSE(audio.IsActive());
  CQuickTimeAudioExport2 ended(&engine);
  ended.SetFormat(8000, 1, 16);
  ASSERT_TRUE(ended.OpenSource(nullptr, false));
  ended.CloseQueue();
  // This track is just as empty, but it was closed, and that makes it a normal end and not a
  // stall.
  EXPECT_EQ(CQtTrackDataSource::DataProc(&ended, &p), eofErr);
}

TEST(QtMovieTags, WhatTheWriterPutsTheReaderGivesBack) {
  CTagMaps maps;  // registers itself when none is
  // The maps are found through this static pointer, so the object has to exist before tags are
  // written or read.
  ASSERT_NE(CTagMaps::sMaps, nullptr);
  Movie movie = NewMovie(newMovieActive);
  CLookupList tags;
  tags.AddLookup("TT2", "Rain Song");
  tags.AddLookup("TP1", "The Band");
  tags.AddLookup("TP2", "Various");  // an artist given is not replaced by it
  tags.AddLookup("TCO", "17");  // the first QuickTime type of the genre is the text one
  tags.AddLookup("WCP", "unmapped");
  CQtMovieTagWriter writer;
  writer.WriteTags(tags, movie);
  CLookupList read;
  CQtMovieTagReader reader;
  reader.ReadTags(read, movie);
  // The values are compared after the movie is gone, so the list has to hold copies of its own.
  DisposeMovie(movie);
  EXPECT_STREQ(read.GetValue("TT2"), "Rain Song");
  EXPECT_STREQ(read.GetValue("TP1"), "The Band");
  EXPECT_STREQ(read.GetValue("TP2"), "Various");
  EXPECT_STREQ(read.GetValue("TCO"), "17");
  // A tag with no QuickTime counterpart is left out on writing and does not come back.
  EXPECT_EQ(read.Find("WCP"), nullptr);
  // The number takes the second pair of bytes, high byte first, and the pair after it stays zero.
  EXPECT_EQ(EncodeQtNumber(QtFourCC("disk"), "3"), (std::vector<uint8_t>{0, 0, 0, 3, 0, 0}));
  const uint8_t one[] = {5};
  // A value too short for its type gives an empty text and not a number made from part of it.
  EXPECT_EQ(DecodeQtNumber(QtFourCC("gnre"), one, 1), "");
}

TEST(QtMovieTags, MetaItemsAreReadOnlyWithoutClassicEntriesAndMalformedOnesEndTheWalk) {
  CTagMaps maps;
  auto item = [](const char* type, uint8_t indicator, const std::string& payload) {
    std::vector<uint8_t> b;
    // The 24 bytes are 8 for the outer header, 8 for the inner one and 8 for the type and locale
    // fields. "Title" gives 24 + 5 = 29, and the inner size is 8 less, 21.
    const uint32_t size = uint32_t(24 + payload.size());
    // Sizes are stored with the high byte first, so the shifts run from 24 down to 0.
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(size >> s));
    b.insert(b.end(), type, type + 4);
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t((size - 8) >> s));
    b.insert(b.end(), {'d', 'a', 't', 'a', 0, 0, 0, indicator, 0, 0, 0, 0});
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
  };
  std::vector<uint8_t> items = item("\251nam", 1, "Title");
  // The length of 8 is given because the payload contains zeros, and a plain string would end at
  // the first one. The track number 7 is in its fourth byte.
  for (const auto& more : {item("trkn", 0, std::string("\0\0\0\x07\0\0\0\0", 8)), item("\251ART", 1, "Singer"),
                           item("aART", 1, "Band")})
    items.insert(items.end(), more.begin(), more.end());
  // Four bytes of version and flags come before the first box.
  std::vector<uint8_t> meta = {0, 0, 0, 0};
  // The size of the list covers its own header of 8 bytes but not the malformed entry that is
  // added behind it.
  const uint32_t ilst = uint32_t(items.size() + 8);
  for (int s = 24; s >= 0; s -= 8) meta.push_back(uint8_t(ilst >> s));
  meta.insert(meta.end(), {'i', 'l', 's', 't'});
  meta.insert(meta.end(), items.begin(), items.end());
  meta.insert(meta.end(), {0, 0, 0, 3, 'b', 'a', 'd', '!'});  // a size below 8 ends the walk

  Movie movie = NewMovie(newMovieActive);
  Handle data = NewHandle(int32_t(meta.size()));
  std::memcpy(*data, meta.data(), meta.size());
  AddUserData(GetMovieUserData(movie), data, QtFourCC("meta"));
  CLookupList read;
  CQtMovieTagReader().ReadTags(read, movie);
  EXPECT_STREQ(read.GetValue("TT2"), "Title");
  EXPECT_STREQ(read.GetValue("TRK"), "7");
  EXPECT_STREQ(read.GetValue("TP1"), "Singer");
  EXPECT_STREQ(read.GetValue("TP2"), "Band");

  // With a classic entry the item list is not read.
  const char title[] = "Other";
  // The handle is used again for the next entry, which works because AddUserData copied its
  // contents. Five bytes leave out the terminator.
  SetHandleSize(data, 5);
  // The handle is followed again here because resizing may have moved its block.
  std::memcpy(*data, title, 5);
  AddUserDataText(GetMovieUserData(movie), data, QtFourCC("\251nam"), 1, 0);
  CQtMovieTagReader().ReadTags(read, movie);
  EXPECT_STREQ(read.GetValue("TT2"), "Other");
  // The list still held "7" from the first read, so its absence shows both that ReadTags starts
  // afresh and that the item list was passed over.
  EXPECT_EQ(read.Find("TRK"), nullptr);
  DisposeHandle(data);
  DisposeMovie(movie);
}

// FFmpeg keeps a movie's artist in '\xA9ART' alone; read, it is the artist
// and the album artist, texts outside ASCII intact.
TEST(QtMovieTags, AMovieFilesArtistInTheAlbumArtistTypeIsTheArtistToo) {
  CTagMaps maps;
  const std::string artist = "H\u00e9l\u00e8ne", title = "L'\u00e2me s\u0153ur";
  const std::string path = (fs::temp_directory_path() / ("qttags_" + std::to_string(::getpid()) + ".mov")).string();
  std::string error;
  ASSERT_TRUE(codecs::testing::WriteClip(
      path, {"mov", "mjpeg", "", 0.4, 64, 48, 5, 5, 44100, 2, {{"artist", artist}, {"title", title}}}, &error))
      << error;
  // Checks first that the clip really carries the artist, so a failure further down points to the
  // tag reader.
  EXPECT_EQ(ProbeFile(path).tags["artist"], artist);
  // The file calls take a Pascal string: a length byte, then the characters with no terminator.
  // The path must therefore stay within 255 bytes.
  unsigned char name[256] = {uint8_t(path.size())};
  std::memcpy(name + 1, path.data(), path.size());
  FSSpec location;
  int16_t ref = 0;
  Movie movie = nullptr;
  ASSERT_EQ(FSMakeFSSpec(0, 0, name, &location), noErr);
  ASSERT_EQ(OpenMovieFile(&location, &ref, fsRdPerm), noErr);
  ASSERT_EQ(NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
  UserData userData = GetMovieUserData(movie);
  // Only one of the two artist types is in the file, so the second value checked below cannot come
  // from an entry of its own.
  EXPECT_EQ(CountUserDataType(userData, QtFourCC("\251ART")), 1);
  EXPECT_EQ(CountUserDataType(userData, QtFourCC("\251aut")), 0);
  CLookupList read;
  CQtMovieTagReader().ReadTags(read, movie);
  // The movie may still read from its file, so it is disposed of before the file is closed and
  // removed.
  DisposeMovie(movie);
  CloseMovieFile(ref);
  fs::remove(path);
  EXPECT_STREQ(read.GetValue("TP1"), artist.c_str());
  EXPECT_STREQ(read.GetValue("TP2"), artist.c_str());
  EXPECT_STREQ(read.GetValue("TT2"), title.c_str());
}

}  // namespace
