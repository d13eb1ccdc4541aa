// The muxes (AVI, DV, Ogg, Matroska, FLAC, animated GIF): generated clips
// demuxed (and decoded, or compressed again) into a mux, written by the file
// writer, and read back with FFmpeg's own demuxers: the streams, their codecs
// and their lengths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codecs/filters/FfmpegEncoder.h"
#include "platform/codecs/filters/FfmpegMux.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using com::Ptr;
namespace fs = std::filesystem;

// Named objects, because the rows of kMuxCases store the addresses of class ids.
const CLSID kAviSplitter = CLSID_AviSplitter;
const CLSID kDvSplitter = CLSID_DVSplitter;
const CLSID kVideoDecoder = CLSID_FfdShowDecoder;
const CLSID kWavParse = CLSID_WavParser;
const CLSID kOggSplitter = CLSID_OggSplitter;
const CLSID kOggMux = CLSID_FfOggMux;
const CLSID kMatroskaMux = CLSID_FfMatroskaMux;
const CLSID kFlacMux = CLSID_FfFlacMux;
const CLSID kGifMux = CLSID_FfAnimatedGifMux;

using codecs::testing::As;
using codecs::testing::Pins;

// Drops the result code: an unknown class shows only as an empty pointer, which the caller has to
// check. The classes must be registered first, as SetUp does.
Ptr<IBaseFilter> Make(REFCLSID clsid) {
  Ptr<IBaseFilter> filter;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid());
  return filter;
}

// Gives each test its own directory and filter graph. A test goes through Open, Into for each
// stream, Writer, Run and Probe in that order: the inputs are connected before the mux's output,
// and the file is read only after the graph has stopped.
class Muxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the Xs, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/lyra-muxes-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The runtime and the filter classes are set up before the first CoCreateInstance, which looks
    // classes up by id.
    dshow::LinkRuntime();
    codecs::RegisterFilters();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph_.ReceiveVoid());
    // Without a reference clock the graph runs as fast as the data flows, so a two-second clip
    // doesn't take two seconds.
    As<IMediaFilter>(graph_.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

  // source → splitter; the splitter's output pins.
  std::vector<Ptr<IPin>> Open(const std::string& path, REFCLSID splitterId) {
    // Kept in a variable because the call below gets a bare pointer into it.
    const std::u16string name = com::Widen(path);
    Ptr<IBaseFilter> source, splitter = Make(splitterId);
    // Creates the source and adds it to the graph in one call; the splitter has to be added
    // separately.
    EXPECT_EQ(graph_->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()), S_OK);
    graph_->AddFilter(splitter.get(), u"Splitter");
    // ConnectDirect puts no other filters in between, so a success means these two pins agree with
    // each other. The null media type leaves the choice of type to them.
    EXPECT_EQ(graph_->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                    Pins(splitter.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    // Listed only after the connection, since the streams are found in the source's data.
    return Pins(splitter.get(), PINDIR_OUTPUT);
  }

  // The filter in the graph, its first free input connected from `from`.
  HRESULT Into(IPin* from, IBaseFilter* filter) {
    // The true asks for unconnected pins only. If there is none, at(0) throws and the test fails.
    // Both filters must already be in the graph.
    return graph_->ConnectDirect(from, Pins(filter, PINDIR_INPUT, true).at(0).get(), nullptr);
  }

  // Call it once the mux has its inputs. The file name is set before the pins connect, and a
  // failed connection is reported here while the test goes on.
  Ptr<IBaseFilter> Writer(const std::string& path, IBaseFilter* mux) {
    Ptr<IBaseFilter> writer = Make(CLSID_FileWriter);
    graph_->AddFilter(writer.get(), u"Writer");
    const std::u16string name = com::Widen(path);
    As<IFileSinkFilter>(writer.get(), IID_IFileSinkFilter)
        ->SetFileName(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr);
    EXPECT_EQ(graph_->ConnectDirect(Pins(mux, PINDIR_OUTPUT).at(0).get(), Pins(writer.get(), PINDIR_INPUT).at(0).get(),
                                    nullptr),
              S_OK);
    return writer;
  }

  // Returns the event code that ended the run, EC_COMPLETE when the streams ran to their end. -1
  // means the graph did not start and 0 that nothing ended it within 20 seconds; neither equals
  // EC_COMPLETE.
  LONG Run() {
    auto control = As<IMediaControl>(graph_.get(), IID_IMediaControl);
    if (FAILED(control->Run())) return -1;
    LONG code = 0;
    if (As<IMediaEvent>(graph_.get(), IID_IMediaEvent)->WaitForCompletion(20000, &code) != S_OK) code = 0;
    // Stops the graph on a timeout too, so filters are no longer running when the caller reads the
    // file.
    control->Stop();
    return code;
  }

  // Hands over the bytes without the file name, so the format has to be recognised from the
  // contents. A file that can't be opened gives an empty buffer.
  static codecs::testing::ProbeResult Probe(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return codecs::testing::ProbeBytes(bytes);
  }

  // A filter of the class added to the graph.
  Ptr<IBaseFilter> Add(REFCLSID clsid, const char16_t* name) {
    Ptr<IBaseFilter> filter = Make(clsid);
    EXPECT_TRUE(filter) << "no filter of the class";
    // A missing class has already been reported as a failure; the caller still gets the empty
    // pointer and must not connect it.
    if (filter) graph_->AddFilter(filter.get(), reinterpret_cast<LPCWSTR>(name));
    return filter;
  }

  // `from` through the filter; its output pin.
  Ptr<IPin> Through(IPin* from, REFCLSID clsid) {
    Ptr<IBaseFilter> filter = Add(clsid, u"Step");
    // An empty pin reports either failure, a missing class or a refused connection, so a chain of
    // steps can be checked once at its end.
    if (!filter || FAILED(Into(from, filter.get()))) return Ptr<IPin>();
    // The local pointer goes away here, but the graph keeps its own reference to the filter.
    return Pins(filter.get(), PINDIR_OUTPUT).at(0);
  }

  std::string dir_;
  Ptr<IGraphBuilder> graph_;
};

// Looks for the exact name in the encoder table. An unknown name gives GUID_NULL, from which Make
// can create nothing, so a misspelt row fails when the filter is made.
const CLSID& Compressor(const char* name) {
  size_t count = 0;
  const codecs::EncoderEntry* rows = codecs::EncoderEntries(&count);
  for (size_t i = 0; i < count; ++i)
    if (std::string(name) == rows[i].name) return rows[i].clsid;
  return GUID_NULL;
}

// Pictures are decoded and compressed again while the PCM goes straight from splitter to mux, so
// the mux gets one stream of each kind.
TEST_F(Muxes, AviOfMpeg4AndPcmReadsBackWithItsStreamsAndLength) {
  const std::string clip = Path("in.avi");
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"avi", "mjpeg", "pcm_s16le", 2.0, 160, 120, 25, 25, 44100, 2}));
  auto outs = Open(clip, kAviSplitter);
  ASSERT_EQ(outs.size(), 2u);
  Ptr<IBaseFilter> mux = Make(CLSID_AviDest);
  ASSERT_TRUE(mux);
  graph_->AddFilter(mux.get(), u"AVI Mux");
  auto interleaving = As<IConfigInterleaving>(mux.get(), IID_IConfigInterleaving);
  ASSERT_TRUE(interleaving);
  EXPECT_EQ(interleaving->put_Mode(INTERLEAVE_FULL), S_OK);
  // Times are in units of 100 ns, so 10000000 is one second of interleaving; the second value asks
  // for no preroll.
  const REFERENCE_TIME second = 10000000, none = 0;
  EXPECT_EQ(interleaving->put_Interleaving(&second, &none), S_OK);
  // Reads the mode back, as a setter could return S_OK without keeping it.
  InterleavingMode mode{};
  EXPECT_EQ(interleaving->get_Mode(&mode), S_OK);
  EXPECT_EQ(mode, INTERLEAVE_FULL);

  Ptr<IBaseFilter> decoder = Make(kVideoDecoder), encoder = Make(Compressor("MPEG-4 Video"));
  graph_->AddFilter(decoder.get(), u"Decoder");
  graph_->AddFilter(encoder.get(), u"Compressor");
  ASSERT_EQ(Into(outs[0].get(), decoder.get()), S_OK);
  ASSERT_EQ(Into(Pins(decoder.get(), PINDIR_OUTPUT).at(0).get(), encoder.get()), S_OK);
  // The pictures are connected before the sound, which makes them stream 0 of the file.
  ASSERT_EQ(Into(Pins(encoder.get(), PINDIR_OUTPUT).at(0).get(), mux.get()), S_OK);
  ASSERT_EQ(Into(outs[1].get(), mux.get()), S_OK);
  // The mux grows a new input each time one is taken: with two connected there is exactly one
  // free.
  EXPECT_EQ(Pins(mux.get(), PINDIR_INPUT, true).size(), 1u) << "a free input after every connection";
  const std::string target = Path("out.avi");
  Ptr<IBaseFilter> writer = Writer(target, mux.get());
  EXPECT_EQ(Run(), EC_COMPLETE);

  const auto probed = Probe(target);
  ASSERT_TRUE(probed.opened);
  EXPECT_EQ(probed.format, "avi");
  ASSERT_EQ(probed.streams.size(), 2u);
  EXPECT_EQ(probed.streams[0].codec, "mpeg4");
  // 2 seconds at 25 pictures a second.
  EXPECT_EQ(probed.streams[0].decodedFrames, 50);
  EXPECT_EQ(probed.streams[0].width, 160);
  EXPECT_EQ(probed.streams[1].codec, "pcm_s16le");
  // 2 x 44100 = 88200 samples for each channel, with some room at the ends.
  EXPECT_NEAR(probed.streams[1].decodedSamples, 88200, 1024);
}

TEST_F(Muxes, DvMuxWritesADvStream) {
  const std::string clip = Path("in.dv");
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"dv", "dvvideo", "pcm_s16le", 2.0, 720, 576, 25, 25, 48000, 2}));
  auto outs = Open(clip, kDvSplitter);
  ASSERT_EQ(outs.size(), 2u);
  Ptr<IBaseFilter> mux = Make(CLSID_DVMux);
  graph_->AddFilter(mux.get(), u"DV Mux");
  // Both streams go in as the splitter gives them; nothing is decoded or compressed on the way.
  for (auto& out : outs) ASSERT_EQ(Into(out.get(), mux.get()), S_OK);
  const std::string target = Path("out.dv");
  Ptr<IBaseFilter> writer = Writer(target, mux.get());
  EXPECT_EQ(Run(), EC_COMPLETE);
  const auto probed = Probe(target);
  ASSERT_TRUE(probed.opened);
  EXPECT_EQ(probed.format, "dv");
  // The reader may or may not show the sound as a stream of its own, so only the picture stream is
  // required.
  ASSERT_GE(probed.streams.size(), 1u);
  EXPECT_EQ(probed.streams[0].codec, "dvvideo");
  EXPECT_EQ(probed.streams[0].decodedFrames, 50);
}

// A clip's streams, each as it comes, decoded, or decoded and compressed again, into a mux.
struct MuxCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  const CLSID* mux;
  codecs::testing::ClipSpec clip;
  const CLSID* splitter;
  const char* video;  // "": as the splitter gives it; "raw": decoded; else the compressor
  const char* audio;  // "": as the splitter gives it (PCM of a WAV or AVI); else the compressor
  // The name FFmpeg's demuxer gives itself; "matroska,webm" is one name, not a choice of two.
  std::string format;
  // In the order of the file's streams, pictures before sound.
  std::vector<std::string> codecs;
};

// Several rows expect codecs that no compressor in the graph made: raw pictures come out as Theora
// in Ogg, H.264 in Matroska and GIF in GIF, and PCM as Vorbis in Ogg and FLAC in FLAC. Matroska
// keeps PCM as it is. Specs that stop after the length rely on ClipSpec's defaults, which must
// stay at 160x120 and 25 pictures a second for the checks below.
const MuxCase kMuxCases[] = {
    {"OggOfTheCompressors", &kOggMux, {"avi", "mjpeg", "pcm_s16le", 2.0}, &kAviSplitter, "Theora Video",
     "Vorbis Encoder", "ogg", {"theora", "vorbis"}},
    {"OggOfRawPicturesAndPcm", &kOggMux, {"avi", "mjpeg", "pcm_s16le", 2.0}, &kAviSplitter, "raw", "", "ogg",
     {"theora", "vorbis"}},
    {"OggStreamsCopied", &kOggMux, {"ogg", "libtheora", "libvorbis", 2.0}, &kOggSplitter, "", "", "ogg",
     {"theora", "vorbis"}},
    {"MatroskaOfTheCompressors", &kMatroskaMux, {"avi", "mjpeg", "pcm_s16le", 2.0}, &kAviSplitter, "MPEG-4 Video",
     "Vorbis Encoder", "matroska,webm", {"mpeg4", "vorbis"}},
    {"MatroskaOfCodecsWithoutTracksOfTheirOwn", &kMatroskaMux, {"avi", "mjpeg", "pcm_s16le", 2.0}, &kAviSplitter,
     "MPEG-4 Video V2", "Microsoft ADPCM", "matroska,webm", {"msmpeg4v2", "adpcm_ms"}},
    {"MatroskaOfTheH264Compressor", &kMatroskaMux, {"avi", "mjpeg", "", 2.0}, &kAviSplitter, "H.264", "",
     "matroska,webm", {"h264"}},
    {"MatroskaOfRawPicturesAndPcm", &kMatroskaMux, {"avi", "mjpeg", "pcm_s16le", 2.0}, &kAviSplitter, "raw", "",
     "matroska,webm", {"h264", "pcm_s16le"}},
    {"FlacOfPcm", &kFlacMux, {"wav", "", "pcm_s16le", 2.0}, &kWavParse, "", "", "flac", {"flac"}},
    {"FlacOf8BitMonoPcm", &kFlacMux, {"wav", "", "pcm_u8", 2.0, 160, 120, 25, 25, 22050, 1}, &kWavParse, "", "",
     "flac", {"flac"}},
    {"FlacOfTheCompressor", &kFlacMux, {"wav", "", "pcm_s16le", 2.0}, &kWavParse, "", "CoreFLAC Audio Encoder",
     "flac", {"flac"}},
    {"AnimatedGifOfRawPictures", &kGifMux, {"avi", "mjpeg", "", 2.0}, &kAviSplitter, "raw", "", "gif", {"gif"}},
};

class MuxRows : public Muxes, public ::testing::WithParamInterface<MuxCase> {};

TEST_P(MuxRows, WritesAFileOfItsFormatWithEveryPictureAndSample) {
  const MuxCase& c = GetParam();
  const std::string clip = Path("in." + c.clip.container);
  ASSERT_TRUE(codecs::testing::WriteClip(clip, c.clip));
  auto outs = Open(clip, *c.splitter);
  // An empty codec name in the clip means the stream is absent, which leaves a single output.
  ASSERT_EQ(outs.size(), c.clip.videoCodec.empty() || c.clip.audioCodec.empty() ? 1u : 2u);
  Ptr<IBaseFilter> mux = Add(*c.mux, u"Mux");
  ASSERT_TRUE(mux);
  // Walks the splitter's outputs, pictures first. In a clip with sound only, the sound is
  // therefore output 0.
  size_t next = 0;
  if (!c.clip.videoCodec.empty()) {
    Ptr<IPin> end = outs[next++];
    // Wrapped in std::string to compare the text; two char pointers would compare addresses.
    if (std::string(c.video) != "") end = Through(end.get(), kVideoDecoder);
    // Both "raw" and a compressor's name need the decoder first; only a name adds this second
    // step. The test of end keeps a failed decoder from being used.
    if (end && std::string(c.video) != "" && std::string(c.video) != "raw") end = Through(end.get(), Compressor(c.video));
    ASSERT_TRUE(end);
    ASSERT_EQ(Into(end.get(), mux.get()), S_OK);
  }
  if (!c.clip.audioCodec.empty()) {
    Ptr<IPin> end = outs[next++];
    // No decoder comes first: the rows that name a sound compressor use AVI or WAV clips, whose
    // sound is already PCM.
    if (std::string(c.audio) != "") end = Through(end.get(), Compressor(c.audio));
    ASSERT_TRUE(end);
    ASSERT_EQ(Into(end.get(), mux.get()), S_OK);
  }
  // No extension, so nothing in the name hints at the format.
  const std::string target = Path("out");
  Ptr<IBaseFilter> writer = Writer(target, mux.get());
  EXPECT_EQ(Run(), EC_COMPLETE);

  const auto probed = Probe(target);
  ASSERT_TRUE(probed.opened);
  EXPECT_EQ(probed.format, c.format);
  EXPECT_EQ(codecs::testing::Codecs(probed), c.codecs);
  for (const auto& stream : probed.streams) {
    EXPECT_EQ(stream.decodeErrors, 0) << stream.codec;
    if (stream.audio) {
      EXPECT_EQ(stream.sampleRate, c.clip.sampleRate) << stream.codec;
      EXPECT_EQ(stream.channels, c.clip.channels) << stream.codec;
      // For the 8-bit mono row this is 22050 x 2 = 44100 samples. The margin allows for codecs
      // that work in whole blocks and may pad or trim the ends.
      EXPECT_NEAR(stream.decodedSamples, c.clip.sampleRate * c.clip.seconds, 2048) << stream.codec;
    } else {
      EXPECT_EQ(stream.width, 160) << stream.codec;
      EXPECT_EQ(stream.height, 120) << stream.codec;
      EXPECT_NEAR(stream.decodedFrames, 50, 1) << stream.codec;
    }
  }
  EXPECT_NEAR(probed.duration, 2.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Rows, MuxRows, ::testing::ValuesIn(kMuxCases),
                         [](const ::testing::TestParamInfo<MuxCase>& info) { return std::string(info.param.name); });

// With B-pictures the order of decoding differs from the order of display, so a mux that numbered
// pictures as they arrive would give them the wrong times.
TEST_F(Muxes, MatroskaKeepsThePresentationTimesOfReorderedPictures) {
  const std::string clip = Path("in.mp4");
  codecs::testing::ClipSpec shape{"mp4", "mpeg4", "", 2.0};
  shape.bFrames = 2;
  ASSERT_TRUE(codecs::testing::WriteClip(clip, shape));
  auto outs = Open(clip, CLSID_3ivxSplitter);
  ASSERT_EQ(outs.size(), 1u);
  Ptr<IBaseFilter> mux = Add(kMatroskaMux, u"Mux");
  ASSERT_EQ(Into(outs[0].get(), mux.get()), S_OK);
  const std::string target = Path("out.mkv");
  Ptr<IBaseFilter> writer = Writer(target, mux.get());
  EXPECT_EQ(Run(), EC_COMPLETE);

  // In the file the pictures come in decoding order, each with its own time.
  AVFormatContext* ctx = nullptr;
  // Opened directly with FFmpeg, because the times of single packets in file order are needed
  // here.
  ASSERT_GE(avformat_open_input(&ctx, target.c_str(), nullptr, nullptr), 0);
  std::vector<int64_t> times;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(ctx, packet) >= 0) {
    // From the stream's own time base to milliseconds.
    times.push_back(av_rescale_q(packet->pts, ctx->streams[packet->stream_index]->time_base, {1, 1000}));
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&ctx);
  std::vector<int64_t> shown = times;
  std::sort(shown.begin(), shown.end());
  ASSERT_EQ(shown.size(), 50u);
  // Shown times run like 0, 120, 40, 80 when two B-pictures follow the picture they depend on.
  // Equal lists would mean the clip had no reordering to test.
  EXPECT_NE(times, shown) << "B-pictures come before their turn";
  // 1000 / 25 = 40 ms a picture, from 0 to 1960 for the last of 50. This also catches a constant
  // shift, a gap or a time given twice.
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int64_t(i) * 40) << "picture " << i;
  EXPECT_EQ(Probe(target).streams.at(0).decodeErrors, 0);
}

TEST_F(Muxes, TheAnimationLoopsUnlessToldNot) {
  const std::string clip = Path("in.avi");
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"avi", "mjpeg", "", 0.4}));
  for (bool loop : {true, false}) {
    // Each round needs an empty graph, as the old one still holds the filters of the round before.
    // A new graph starts with the default clock setting, so that is cleared again too.
    graph_.Reset();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph_.ReceiveVoid());
    As<IMediaFilter>(graph_.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
    auto outs = Open(clip, kAviSplitter);
    Ptr<IBaseFilter> mux = Add(kGifMux, u"Mux");
    auto gif = As<IAnimatedGifMux>(mux.get(), IID_IAnimatedGifMux);
    ASSERT_TRUE(gif);
    // Set before the graph runs, while nothing of the file has been written.
    EXPECT_EQ(gif->SetLoop(loop), S_OK);
    ASSERT_EQ(Into(Through(outs.at(0).get(), kVideoDecoder).get(), mux.get()), S_OK);
    const std::string target = Path(loop ? "loop.gif" : "once.gif");
    Ptr<IBaseFilter> writer = Writer(target, mux.get());
    EXPECT_EQ(Run(), EC_COMPLETE);
    std::ifstream in(target, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // GIF stores repetition in an application block with this name; a file without the block plays
    // once.
    EXPECT_EQ(bytes.find("NETSCAPE2.0") != std::string::npos, loop) << "the repeat block";
    // 0.4 seconds at 25 pictures a second. Looping is only a setting in the file, so the number is
    // the same in both rounds.
    EXPECT_EQ(Probe(target).streams.at(0).decodedFrames, 10);
  }
  // As gives an empty pointer when the filter does not have the interface.
  EXPECT_FALSE(As<IAnimatedGifMux>(Make(kOggMux).get(), IID_IAnimatedGifMux))
      << "only the animation has the setting";
}

// Refusals have to come when the pins connect, before the graph runs. The clip's one output is
// tried on several muxes in turn, which works because a refused connection leaves it free.
TEST_F(Muxes, WhatAMuxCannotStoreIsRefused) {
  const std::string clip = Path("in.avi");
  ASSERT_TRUE(codecs::testing::WriteClip(clip, {"avi", "mpeg4", "", 1.0}));
  auto outs = Open(clip, kAviSplitter);
  Ptr<IBaseFilter> dv = Make(CLSID_DVMux);
  graph_->AddFilter(dv.get(), u"DV Mux");
  EXPECT_FALSE(SUCCEEDED(Into(outs.at(0).get(), dv.get()))) << "DV holds DV video and PCM only";
  for (const CLSID* clsid : {&kOggMux, &kFlacMux, &kGifMux}) {
    Ptr<IBaseFilter> mux = Add(*clsid, u"Other");
    EXPECT_FALSE(SUCCEEDED(Into(outs.at(0).get(), mux.get()))) << "MPEG-4 video in Ogg, FLAC or GIF";
  }
  // FLAC and GIF files hold one stream: no input after the first.
  const std::string tone = Path("tone.wav");
  ASSERT_TRUE(codecs::testing::WriteClip(tone, {"wav", "", "pcm_s16le", 0.2}));
  auto pcm = Open(tone, kWavParse);
  Ptr<IBaseFilter> flac = Add(kFlacMux, u"One");
  ASSERT_EQ(Into(pcm.at(0).get(), flac.get()), S_OK);
  // Unlike the AVI mux, which offers a new input after each connection.
  EXPECT_TRUE(Pins(flac.get(), PINDIR_INPUT, true).empty());
  const std::string song = Path("song.mp3");
  ASSERT_TRUE(codecs::testing::WriteClip(song, {"mp3", "", "libmp3lame", 1.0}));
  // A third source in the same graph; the earlier ones stay connected but the graph is never run.
  auto sound = Open(song, CLSID_MpegStreamSplitter);
  ASSERT_FALSE(sound.empty());
  for (const CLSID* clsid : {&kOggMux, &kFlacMux, &kGifMux}) {
    Ptr<IBaseFilter> mux = Add(*clsid, u"Sound");
    EXPECT_FALSE(SUCCEEDED(Into(sound.at(0).get(), mux.get()))) << "MP3 sound in Ogg, FLAC or GIF";
  }
  // Without a byte stream downstream the output does not connect.
  Ptr<IBaseFilter> avi = Make(CLSID_AviDest);
  graph_->AddFilter(avi.get(), u"AVI Mux");
  // The pin the other muxes refused is accepted here, so the mux has a valid input and the failure
  // below can only concern its output.
  ASSERT_EQ(Into(outs.at(0).get(), avi.get()), S_OK);
  // The null renderer takes other kinds of media, so the refusal comes from the need for a byte
  // stream and not from a picky renderer.
  Ptr<IBaseFilter> renderer = Make(CLSID_NullRenderer);
  graph_->AddFilter(renderer.get(), u"Null");
  EXPECT_FALSE(SUCCEEDED(graph_->ConnectDirect(Pins(avi.get(), PINDIR_OUTPUT).at(0).get(),
                                               Pins(renderer.get(), PINDIR_INPUT).at(0).get(), nullptr)));
}

}  // namespace
