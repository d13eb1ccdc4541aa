// The writers on FFmpeg's muxers: generated clips decoded by the ffMpeg
// Decoder source (raw pictures and PCM) or split as they are (compressed),
// written by each writer row, and read back with FFmpeg's own demuxers: the
// container, codecs, picture size, sample rate, length and bitrate; the
// settings interfaces; and what a refused input, a missing folder and a
// cancelled run leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "platform/codecs/filters/FfmpegSource.h"
#include "platform/codecs/filters/FfmpegWriter.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/codecs/testing/WriterFixture.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"

namespace {

using codecs::testing::As;
using codecs::testing::ClipSpec;
using codecs::testing::Pins;
using com::Ptr;
namespace fs = std::filesystem;

// Sends generated clips through one writer at a time and compares the file on disk with what was
// asked for. The usual path is Source for the clip's output pins, Make for the writer, then its
// settings and file name, ConnectAll to join the pins, RunToEnd and finally ProbeFile. Settings
// are given before the pins are connected. The graph and the output folder belong to the fixture
// and are shared by all steps of a test, so the loops over several cases call NewGraph before each
// one.
const CLSID kMpegWriter = CLSID_HalvindMpegWriter;

// Maps a writer's number to its class id. An unknown number gives GUID_NULL, for which Make has no
// filter to create.
CLSID WriterOf(int type) {
  static const std::pair<int, CLSID> kIds[] = {{2000, CLSID_FfMpeg1Writer},    {2001, CLSID_FfMpeg1VcdWriter},
                                               {2010, CLSID_FfMpeg2Writer},    {2011, CLSID_FfMpeg2SvcdWriter},
                                               {2012, CLSID_FfMpeg2DvdWriter}, {2022, CLSID_FfMpeg4PspWriter},
                                               {2040, CLSID_FfSwfWriter},      {2041, CLSID_FfFlvWriter}};
  for (const auto& [t, id] : kIds)
    if (t == type) return id;
  return GUID_NULL;
}

class Writers : public codecs::testing::WriterFixture {};

// Two seconds: 50 pictures of 160x120 and 88200 samples per channel. The expected lengths and
// counts below follow from these values, and tests that need another shape change a copy.
const ClipSpec kClip{"avi", "mjpeg", "pcm_s16le", 2.0, 160, 120, 25, 25, 44100, 2};

// The first stream of pictures (a DVD's navigation packets are no pictures).
const codecs::testing::ProbedStream* Picture(const codecs::testing::ProbeResult& result) {
  // The pointer leads into result.streams, so the result must outlive it. Null means that the file
  // has no pictures.
  for (const auto& s : result.streams)
    if (!s.audio && s.codec != "dvd_nav_packet") return &s;
  return nullptr;
}

// The bits a second of the whole file.
double BitRate(const std::string& path, double seconds) { return fs::file_size(path) * 8.0 / seconds; }

TEST_F(Writers, EachFormatWritesItsContainerCodecsPictureAndSound) {
  // Width, height and sampleRate are what must be read back, not what goes in: the clip is always
  // 160x120 at 44100 Hz. The row for 2012, with 720x576 at 48000 Hz, therefore also shows that the
  // writer scales and resamples.
  struct Case {
    int type;
    ULONG video, audio;  // the codecs chosen (0: the writer's own)
    // Chooses the clip's rate, and with it the TV standard where the format has one: writer 2001
    // gives 288 lines at 25 and 240 at 30.
    int fps;
    const char* demuxer;
    const char* videoCodec;
    const char* audioCodec;
    int width, height, sampleRate;
  } cases[] = {
      {2000, 0, 0, 25, "mpeg", "mpeg1video", "mp2", 160, 120, 44100},
      {2001, 0, 0, 25, "mpeg", "mpeg1video", "mp2", 352, 288, 44100},  // VCD, PAL at 25 pictures a second
      {2001, 0, 0, 30, "mpeg", "mpeg1video", "mp2", 352, 240, 44100},  // and NTSC
      {2010, 0, 0, 25, "mpeg", "mpeg2video", "mp2", 160, 120, 44100},
      {2011, 0, 0, 30, "mpeg", "mpeg2video", "mp2", 480, 480, 44100},
      {2012, 0, 0, 25, "mpeg", "mpeg2video", "mp2", 720, 576, 48000},
      {2022, 0, 0, 25, "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac", 160, 120, 48000},
      {2040, 0, 0, 25, "swf", "flv1", "mp3", 160, 120, 44100},
      {2040, 8, 86017, 25, "swf", "mjpeg", "mp3", 160, 120, 44100},
      {2041, 0, 0, 25, "flv", "flv1", "mp3", 160, 120, 44100},
      {2041, 21, 69633, 25, "flv", "flv1", "adpcm_swf", 160, 120, 44100},
  };
  for (const Case& c : cases) {
    const std::string label =
        std::to_string(c.type) + " " + c.videoCodec + "/" + c.audioCodec + " " + std::to_string(c.fps);
    SCOPED_TRACE(label);
    NewGraph();
    ClipSpec shape = kClip;
    shape.fps = c.fps;
    // One key picture a second at either rate.
    shape.gop = c.fps;
    // The rate is part of the name, so the clips of 25 and 30 pictures a second are separate
    // files.
    const std::string clip = Clip("clip" + std::to_string(c.fps) + ".avi", shape);
    auto outs = Source(clip);
    ASSERT_EQ(outs.size(), 2u);
    Ptr<IBaseFilter> writer = Make(WriterOf(c.type));
    ASSERT_TRUE(writer) << "the writer is not installed";
    auto codecs = As<IFfCodecSelection>(writer.get(), IID_IFfCodecSelection);
    ASSERT_TRUE(codecs);
    // Zero leaves the setter uncalled, so the row tests the writer's default codec.
    if (c.video) {
      EXPECT_EQ(codecs->SetVideoCodec(c.video), S_OK);
    }
    if (c.audio) {
      EXPECT_EQ(codecs->SetAudioCodec(c.audio), S_OK);
    }
    // The extension names no format, so the container found below is due to the writer and not to
    // the file name.
    const std::string target = Target(std::to_string(c.type) + "-" + c.videoCodec + "-" + c.audioCodec + ".out");
    ASSERT_EQ(Name(writer.get(), target), S_OK);
    ASSERT_EQ(ConnectAll(outs, writer.get()), S_OK);
    ASSERT_EQ(codecs::testing::RunToEnd(graph_.get(), 60000), EC_COMPLETE);

    const auto result = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.format, c.demuxer);
    const auto* picture = Picture(result);
    const auto* sound = codecs::testing::FirstStream(result, true);
    // Both are needed before the fields are read; either pointer can be null.
    ASSERT_TRUE(picture && sound);
    EXPECT_EQ(picture->codec, c.videoCodec);
    EXPECT_EQ(sound->codec, c.audioCodec);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->decodeErrors, 0);
    EXPECT_EQ(sound->sampleRate, c.sampleRate);
    // Dividing by the output rate gives seconds whether or not the sound was resampled: 88200 /
    // 44100 and 96000 / 48000 are both 2.0. The tolerance leaves room for the codec's padding.
    EXPECT_NEAR(sound->decodedSamples / double(c.sampleRate), 2.0, 0.15);
    // 50 pictures at 25 a second or 60 at 30, give or take 3.
    EXPECT_NEAR(picture->decodedFrames, 2.0 * c.fps, 3);
  }
}

// The rates are caps of the whole file (the muxer's overhead within them);
// a higher cap lets the encoder spend more.
TEST_F(Writers, TheBitratesAskedAreCapsOfTheFile) {
  // 320x240 has four times the pixels of kClip. The last check of this test needs a clip that can
  // use more than the low cap allows.
  ClipSpec shape = kClip;
  shape.width = 320;
  shape.height = 240;
  const std::string clip = Clip("large.avi", shape);
  // The first two rows differ only in their caps and are compared after the loop as rates[0] and
  // rates[1], so their order matters.
  struct Case {
    int type, video, audio;
  } cases[] = {{2022, 200000, 32000}, {2022, 1000000, 128000}, {2000, 100000, 64000}};
  std::vector<double> rates;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.video));
    NewGraph();
    Ptr<IBaseFilter> writer = Make(WriterOf(c.type));
    auto encodeRates = As<IEncodeRates>(writer.get(), IID_IEncodeRates);
    ASSERT_TRUE(encodeRates);
    EXPECT_EQ(encodeRates->SetVideoBitRate(c.video), S_OK);
    EXPECT_EQ(encodeRates->SetAudioBitRate(c.audio), S_OK);
    int back = 0;
    EXPECT_EQ(encodeRates->GetVideoBitRate(&back), S_OK);
    EXPECT_EQ(back, c.video);
    // The address difference is the row's index, which works because c is a reference into the
    // array; it gives rate0, rate1 and rate2.
    const std::string target = Target("rate" + std::to_string(&c - cases));
    ASSERT_EQ(Name(writer.get(), target), S_OK);
    ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
    ASSERT_EQ(codecs::testing::RunToEnd(graph_.get(), 60000), EC_COMPLETE);
    const auto result = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(result.opened);
    rates.push_back(BitRate(target, result.duration));
    // The tenth on top is tolerance: for the first row (200000 + 32000) * 1.1 is 255200 bits a
    // second, about 63800 bytes for two seconds.
    EXPECT_LT(rates.back(), (c.video + c.audio) * 1.1) << "the file keeps to the rates asked";
  }
  // Each ASSERT in the loop ends the test, so both entries exist when this line is reached.
  EXPECT_GT(rates[1], rates[0] * 1.5) << "a higher cap gives a larger file";
}

TEST_F(Writers, TheMpegWriterFollowsFormatTvTypeSizeAndLayout) {
  // Width and height are what is asked, outWidth and outHeight what must come out. They differ
  // where a standard fixes the picture: 320x240 asked of format 420 with TV type 2 gives 720x576.
  // A streamCode of -1 means that none is set.
  struct Case {
    int format, tvType, layout, width, height, streamCode;
    const char* videoCodec;  // empty: sound only
    int outWidth, outHeight, sampleRate;
  } cases[] = {
      {300, 1, 0, 320, 240, -1, "mpeg1video", 320, 240, 44100},
      {400, 2, 0, 352, 288, -1, "mpeg2video", 352, 288, 32000},
      {420, 2, 0, 320, 240, -1, "mpeg2video", 720, 576, 48000},  // DVD: the standard's picture
      {300, 1, 0, 320, 240, 6, "mpeg2video", 480, 480, 44100},   // the stream code wins: SVCD NTSC
      {300, 1, 2, 320, 240, -1, "", 0, 0, 44100},                // sound only
  };
  const std::string clip = Clip("clip25.avi", kClip);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.streamCode) + "/" + std::to_string(c.layout));
    NewGraph();
    Ptr<IBaseFilter> writer = Make(kMpegWriter);
    ASSERT_TRUE(writer);
    // This writer has no choice of codecs by number; its codecs follow from the format or the
    // stream code.
    EXPECT_FALSE(As<IFfCodecSelection>(writer.get(), IID_IFfCodecSelection));
    auto settings = As<IMpegWriterSettings>(writer.get(), IID_IMpegWriterSettings);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->SetFormat(c.format), S_OK);
    EXPECT_EQ(settings->SetTvType(c.tvType), S_OK);
    EXPECT_EQ(settings->SetStreamLayout(c.layout), S_OK);
    EXPECT_EQ(settings->SetPictureSize(c.width, c.height), S_OK);
    EXPECT_EQ(settings->SetSampleRate(c.sampleRate), S_OK);
    // Left unset, the stream code does not take part and SetFormat decides.
    if (c.streamCode >= 0) {
      EXPECT_EQ(settings->SetStreamCode(c.streamCode), S_OK);
    }
    const std::string target = Target("mpeg" + std::to_string(&c - cases) + ".mpg");
    ASSERT_EQ(Name(writer.get(), target), S_OK);
    ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
    ASSERT_EQ(codecs::testing::RunToEnd(graph_.get(), 60000), EC_COMPLETE);
    const auto result = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.format, "mpeg");
    const auto* picture = Picture(result);
    const auto* sound = codecs::testing::FirstStream(result, true);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->codec, "mp2");
    EXPECT_EQ(sound->sampleRate, c.sampleRate);
    // Tests the first character, which is the terminating zero in the sound-only row. The clip
    // still held pictures, so their absence is the work of the stream layout.
    if (!*c.videoCodec) {
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->codec, c.videoCodec);
    EXPECT_EQ(picture->width, c.outWidth);
    EXPECT_EQ(picture->height, c.outHeight);
  }
  // The setters themselves refuse values outside their range, so this writer needs neither pins
  // nor a file name.
  Ptr<IBaseFilter> writer = Make(kMpegWriter);
  auto settings = As<IMpegWriterSettings>(writer.get(), IID_IMpegWriterSettings);
  EXPECT_EQ(settings->SetFormat(500), E_INVALIDARG);
  EXPECT_EQ(settings->SetStreamCode(8), E_INVALIDARG);
  EXPECT_EQ(settings->SetTvType(3), E_INVALIDARG);
}

TEST_F(Writers, SoundAloneOfMpeg1IsAnMpegAudioStream) {
  ClipSpec shape = kClip;
  // An empty codec name leaves the picture stream out of the clip.
  shape.videoCodec = "";
  const std::string clip = Clip("tone.avi", shape);
  Ptr<IBaseFilter> writer = Make(WriterOf(2000));
  const std::string target = Target("tone.mpa");
  ASSERT_EQ(Name(writer.get(), target), S_OK);
  ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
  ASSERT_EQ(codecs::testing::RunToEnd(graph_.get(), 60000), EC_COMPLETE);
  const auto result = codecs::testing::ProbeFile(target);
  ASSERT_TRUE(result.opened);
  // Comparing the whole list also proves that there is no second stream.
  EXPECT_EQ(codecs::testing::Codecs(result), std::vector<std::string>{"mp2"});
  EXPECT_NEAR(result.duration, 2.0, 0.15);
}

TEST_F(Writers, ACompressedStreamTheMuxerStoresIsCopiedAndOneItRefusesIsNotConnected) {
  ClipSpec shape = kClip;
  // FFmpeg calls the encoder "flv" and the codec "flv1", hence the other name when the file is
  // read back.
  shape.videoCodec = "flv";
  shape.audioCodec = "";
  const std::string clip = Clip("spark.avi", shape);
  {
    // With false the source hands out the packets as stored, which is what gives the writer
    // something to copy.
    auto outs = Source(clip, false);
    ASSERT_EQ(outs.size(), 1u);
    Ptr<IBaseFilter> dvd = Make(WriterOf(2012));
    Ptr<IPin> in;
    dvd->FindPin(u"Video", in.Receive());
    EXPECT_TRUE(FAILED(graph_->ConnectDirect(outs[0].get(), in.get(), nullptr))) << "a DVD carries no Flash video";
    Ptr<IBaseFilter> flv = Make(WriterOf(2041));
    const std::string target = Target("copy.flv");
    ASSERT_EQ(Name(flv.get(), target), S_OK);
    ASSERT_EQ(ConnectAll(outs, flv.get()), S_OK);
    // The DVD writer has neither an input nor a file name, and running a graph starts each filter
    // in it, so it must leave before the run.
    graph_->RemoveFilter(dvd.get());
    ASSERT_EQ(codecs::testing::RunToEnd(graph_.get(), 60000), EC_COMPLETE);
    const auto result = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.format, "flv");
    ASSERT_EQ(codecs::testing::Codecs(result), std::vector<std::string>{"flv1"});
    // Exact, unlike the tolerance for encoded files: copying 2 seconds at 25 pictures a second
    // must keep all 50.
    EXPECT_EQ(result.streams[0].decodedFrames, 50);
    EXPECT_EQ(result.streams[0].decodeErrors, 0);
  }
}

TEST_F(Writers, ACodecTheFormatCannotCarryIsRefusedAndTheChoiceStays) {
  Ptr<IBaseFilter> swf = Make(WriterOf(2040));
  auto codecs = As<IFfCodecSelection>(swf.get(), IID_IFfCodecSelection);
  ASSERT_TRUE(codecs);
  EXPECT_EQ(codecs->SetAudioCodec(69633), E_INVALIDARG) << "SWF carries MP3 sound only";
  EXPECT_EQ(codecs->SetVideoCodec(2), E_INVALIDARG);
  ULONG video = 0, audio = 0;
  EXPECT_EQ(codecs->GetVideoCodec(&video), S_OK);
  EXPECT_EQ(codecs->GetAudioCodec(&audio), S_OK);
  // After two refusals the writer still reports its defaults, as real numbers and not as 0. They
  // are the numbers of flv1 and mp3, the codecs that the first test finds in a SWF file with
  // nothing chosen.
  EXPECT_EQ(video, 21u);
  EXPECT_EQ(audio, 86017u);
  EXPECT_EQ(codecs->SetVideoCodec(0), S_OK) << "0: the writer's own";
}

TEST_F(Writers, ACancelledOrFailedRunLeavesTheOldFileAndNoOther) {
  const std::string clip = Clip("clip25.avi", kClip);
  const std::string target = Target("old.mp4");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // writer starts.
  std::ofstream(target) << "the old movie";
  Ptr<IBaseFilter> writer = Make(WriterOf(2022));
  ASSERT_EQ(Name(writer.get(), target), S_OK);
  ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
  auto control = As<IMediaControl>(graph_.get(), IID_IMediaControl);
  // Pausing is enough to start the writer and open its file, and it leaves the run unfinished.
  ASSERT_TRUE(SUCCEEDED(control->Pause())) << "the header is written";
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator{}), 2) << "a temporary file beside";
  // Stopping before the end of the stream is the cancel: the temporary file goes and the target is
  // not replaced.
  ASSERT_EQ(control->Stop(), S_OK);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old movie");
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator{}), 1);

  // A folder that is not there fails the start with its cause.
  ASSERT_EQ(Name(writer.get(), Target("missing/new.mp4")), S_OK);
  const HRESULT hr = control->Pause();
  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  // Brings back filters that had already been paused before the start failed, so the next part
  // begins from a stopped graph.
  control->Stop();
  EXPECT_FALSE(fs::exists(Target("missing")));

  // A disk that fills during the run aborts it; the old file stays.
  ASSERT_EQ(Name(writer.get(), target), S_OK);
  // Paused before the fault is set, so that the start succeeds and the failure falls within the
  // run.
  ASSERT_TRUE(SUCCEEDED(control->Pause()));
  win32::InjectFault(win32::EFault::kFileWrite, 1000);
  // The write error must arrive as an abort event; without one the wait would run into its time
  // limit.
  EXPECT_EQ(codecs::testing::RunToEnd(graph_.get(), 60000), EC_ERRORABORT);
  // Set back at once, so that the fault does not reach later writes of this process.
  win32::InjectFault(win32::EFault::kFileWrite, 0);
  std::ifstream again(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "the old movie");
  // The old file is the only entry: the aborted run has removed its temporary one.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator{}), 1);
}

}  // namespace
