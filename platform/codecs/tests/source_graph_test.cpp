// Whole graphs on generated files: File Source, the demux under a splitter's
// class id, null renderers on every pin, run without a clock to EC_COMPLETE.
// Durations, byte counts, pin types, a seek, and bad files of every kind.
#include <gtest/gtest.h>

#include "platform/dshow/controls.h"
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/filters/AcmWrapper.h"
#include "platform/codecs/filters/ColourConverter.h"
#include "platform/codecs/filters/FfmpegDemux.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/filters/NullRenderer.h"
#include "platform/codecs/filters/Tee.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/errors.h"
#include "platform/dshow/guids.h"

namespace {

using codecs::testing::ClipSpec;
using com::Ptr;
namespace fs = std::filesystem;

// The default splitter for each container tested here, MP3, MP4 and Ogg as well as AVI: the class
// id does not limit what the demux behind it will open.
const CLSID kAviSplitter = CLSID_AviSplitter;
const CLSID kVideoDecoder = CLSID_FfdShowDecoder;
const CLSID kAudioDecoder = CLSID_FfdShowAudioDecoder;

// Widens each byte to one UTF-16 unit without decoding UTF-8, so it gives the right path only for
// ASCII names.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

using codecs::testing::As;
using codecs::testing::Pins;

using codecs::testing::AddNullRenderer;

using Rendered = codecs::testing::RenderedPin;

// One graph: source, demux, a renderer on each demux pin.

class SourceGraph : public codecs::testing::RenderedGraph {
 public:
  // Without render, the demux's pins are left for the test to connect.
  explicit SourceGraph(const std::string& path, bool decode = false, REFCLSID splitter = kAviSplitter,
                       bool render = true) {
    // Each early return leaves the later members at their starting values, so a test has to assert
    // loadResult and connectResult before it uses pins, renderers or seekers.
    if (!graph) return;
    // A named local, because AddSourceFilter gets a bare pointer into its buffer, which must stay
    // alive for the whole call.
    const std::u16string name = Wide(path);
    loadResult = graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive());
    if (FAILED(loadResult)) return;
    CoCreateInstance(splitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, demux.ReceiveVoid());
    graph->AddFilter(demux.get(), u"Splitter");
    // The demux has to be in the graph before this call. The at(0) throws when a filter shows no
    // pin, so a filter without pins ends the test there.
    connectResult = graph->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                         Pins(demux.get(), PINDIR_INPUT).at(0).get(), nullptr);
    // With render off, rendered and pinResults stay empty and both seekers null; the test takes
    // the demux's output pins from here.
    if (FAILED(connectResult) || !render) return;
    // A null decoder id sends the pins to the renderers still compressed. With decode on, the
    // renderers sit behind the decoders and count decoded bytes.
    rendered = codecs::testing::RenderOutputs(graph.get(), demux.get(), decode ? &kVideoDecoder : nullptr,
                                              decode ? &kAudioDecoder : nullptr, &pinResults);
    // Any pin that is not video counts as audio here. The first such pin keeps audioSeeker, while
    // a later video pin would replace videoSeeker.
    for (const Rendered& r : rendered) {
      if (r.major == MEDIATYPE_Video)
        videoSeeker = As<IMediaSeeking>(r.pin.get(), IID_IMediaSeeking);
      else if (!audioSeeker)
        audioSeeker = As<IMediaSeeking>(r.pin.get(), IID_IMediaSeeking);
    }
  }
  Ptr<IBaseFilter> source, demux;
  // Both start as failures, so a constructor that returned early never reads as a success.
  HRESULT loadResult = E_FAIL, connectResult = E_FAIL;
  // Null when the file has no pin of that kind or when nothing was rendered; audio-only clips
  // leave videoSeeker null.
  Ptr<IMediaSeeking> videoSeeker, audioSeeker;
};

// Runs the graph to its end: the result of its first abort, S_OK when none.
HRESULT AbortReason(SourceGraph& g) {
  auto control = As<IMediaControl>(g.graph.get(), IID_IMediaControl);
  auto events = As<IMediaEvent>(g.graph.get(), IID_IMediaEvent);
  EXPECT_EQ(control->Run(), S_OK);
  LONG code = 0;
  // An abort ends the wait with S_OK just as a normal end does, so this result alone does not tell
  // them apart. The queue read below does.
  EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
  LONG_PTR p1 = 0, p2 = 0;
  HRESULT reason = S_OK;
  // The zero timeout makes the loop stop as soon as the queue is empty instead of waiting for more
  // events. It runs before Stop, while the events of this run are still there.
  while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    // The first parameter of EC_ERRORABORT carries the failure code. Later aborts are passed over,
    // since they may only follow from the first.
    if (code == EC_ERRORABORT && reason == S_OK) reason = static_cast<HRESULT>(p1);
    // Each event fetched has to be freed, whatever its code, because its parameters can own memory
    // or references.
    events->FreeEventParams(code, p1, p2);
  }
  control->Stop();
  return reason;
}

class SourceGraphs : public codecs::testing::ClipFixture {};

// Takes exactly four characters plus the terminator, so a code of another length does not compile.
// The first character lands in the lowest byte: F("avc1") is 0x31637661.
constexpr DWORD F(const char (&s)[5]) { return MAKEFOURCC(s[0], s[1], s[2], s[3]); }

// One clip to generate and the codes its pins must show. Both codes are compared with Data1 of the
// pin's subtype, where a FOURCC or a wave format tag is stored.
struct Case {
  const char* file;
  ClipSpec clipSpec;
  DWORD videoCode;  // 0: no video pin
  DWORD audioCode;
};

// Fields left out of a spec take the ClipSpec defaults. Several tests below write the resulting
// numbers out (2 s, 160 x 120, 25 pictures a second, 44100 Hz stereo), so a changed default breaks
// them. Each case has sound, which lets the tests use the audio pin without asking.
const Case kCases[] = {
    {"tone.wav", {"wav", "", "pcm_s16le"}, 0, WAVE_FORMAT_PCM},
    {"tone.mp3", {"mp3", "", "libmp3lame"}, 0, WAVE_FORMAT_MPEGLAYER3},
    {"clip.mp4", {"mp4", "libx264", "aac"}, F("avc1"), WAVE_FORMAT_AAC},  // the file's own code
    {"tone.m4a", {"ipod", "", "aac"}, 0, WAVE_FORMAT_AAC},
    {"clip.avi", {"avi", "mpeg4", "libmp3lame"}, F("FMP4"), WAVE_FORMAT_MPEGLAYER3},
    {"clip.mpg", {"mpeg", "mpeg1video", "mp2"}, MEDIASUBTYPE_MPEG1Payload.Data1, WAVE_FORMAT_MPEG},
    {"clip.wmv", {"asf", "wmv2", "wmav2"}, F("WMV2"), WAVE_FORMAT_WMAUDIO2},
    {"tone.ogg", {"ogg", "", "libvorbis"}, 0, WAVE_FORMAT_VORBIS},
    {"tone.flac", {"flac", "", "flac"}, 0, WAVE_FORMAT_FLAC},
    {"clip.dv", {"dv", "dvvideo", "pcm_s16le", 2.0, 720, 576, 25, 25, 48000, 2}, F("dvsd"), WAVE_FORMAT_PCM},
};

TEST_F(SourceGraphs, EveryContainerRunsToCompleteWithItsDuration) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = Clip(c.file, c.clipSpec);
    SourceGraph g(path);
    ASSERT_EQ(g.loadResult, S_OK);
    ASSERT_EQ(g.connectResult, S_OK);
    // One pin for sound and one more for pictures. An extra stream exposed by the demux fails
    // here, before the lookups by major type.
    ASSERT_EQ(g.rendered.size(), size_t(c.videoCode ? 2 : 1));
    for (HRESULT hr : g.pinResults) EXPECT_EQ(hr, S_OK);
    const Rendered* audio = g.Find(MEDIATYPE_Audio);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->subtype.Data1, c.audioCode);
    const Rendered* video = g.Find(MEDIATYPE_Video);
    if (c.videoCode) {
      ASSERT_NE(video, nullptr);
      EXPECT_EQ(video->subtype.Data1, c.videoCode);
    }
    LONGLONG duration = 0;
    // Asked before the run, so the duration has to be known from opening the file, not from having
    // played it. Times are in units of 100 ns, hence the division by 1e7.
    ASSERT_EQ(g.audioSeeker->GetDuration(&duration), S_OK);
    EXPECT_NEAR(duration / 1e7, c.clipSpec.seconds, 0.15);

    ASSERT_EQ(g.Run(), EC_COMPLETE);
    EXPECT_TRUE(audio->renderer->SawEndOfStream());
    EXPECT_GT(audio->renderer->Samples(), 0);
    // The last sample ends at the clip's end, within a frame of either kind.
    EXPECT_NEAR(audio->renderer->LastStop() / 1e7, c.clipSpec.seconds, 0.1);
    if (video) {
      // One picture plus 10 ms of slack: at 25 pictures a second that is 0.05 s.
      EXPECT_NEAR(video->renderer->LastStop() / 1e7, c.clipSpec.seconds, 1.0 / c.clipSpec.fps + 0.01);
      EXPECT_NEAR(video->renderer->Samples(), c.clipSpec.seconds * c.clipSpec.fps, 1);
    }
    // Only PCM has a size known beforehand. For tone.wav, 2 s x 44100 frames x 2 bytes x 2
    // channels makes 352800 bytes, and not one may be missing or doubled.
    if (c.audioCode == WAVE_FORMAT_PCM) {
      EXPECT_EQ(audio->renderer->Bytes(),
                int64_t(c.clipSpec.seconds * c.clipSpec.sampleRate) * 2 * c.clipSpec.channels);
    }
  }
}

TEST_F(SourceGraphs, ASplitterRemovedWhileConnectedLetsGoOfEveryPin) {
  // Taking the demux out breaks its input first, which ends its pins' file;
  // the graph still holds the output pins it enumerated and disconnects them.
  const Case& c = kCases[0];
  // The WAV clip, so a single audio pin is rendered.
  SourceGraph g(Clip(c.file, c.clipSpec));
  ASSERT_EQ(g.connectResult, S_OK);
  ASSERT_FALSE(g.rendered.empty());
  ASSERT_EQ(g.graph->RemoveFilter(g.demux.get()), S_OK);
  // Asks from the far side: each renderer's own input must have forgotten its peer. g.rendered
  // still holds the renderers, so they can be asked after the removal.
  for (const Rendered& r : g.rendered) {
    Ptr<IPin> input = Pins(r.filter.get(), PINDIR_INPUT).at(0);
    Ptr<IPin> peer;
    EXPECT_EQ(input->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
  }
  // The link on the other side of the removed filter must be gone too, or the source would keep
  // pointing at a demux that has left the graph.
  Ptr<IPin> sourceOut = Pins(g.source.get(), PINDIR_OUTPUT).at(0);
  Ptr<IPin> peer;
  EXPECT_EQ(sourceOut->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
}

TEST_F(SourceGraphs, DecodersTurnEveryPinIntoPcmAndPictures) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    SourceGraph g(Clip(c.file, c.clipSpec), true);
    ASSERT_EQ(g.connectResult, S_OK);
    for (HRESULT hr : g.pinResults) EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(g.Run(), EC_COMPLETE);
    const Rendered* audio = g.Find(MEDIATYPE_Audio);
    ASSERT_NE(audio, nullptr);
    // The type is read from the renderer, past the decoder, so it shows what was really agreed on
    // and not what the demux offered.
    EXPECT_TRUE(audio->renderer->ConnectedType().subtype == MEDIASUBTYPE_PCM);
    // Lossy codecs add their priming and the last frame's padding: a few frames at most.
    const double frames = audio->renderer->Bytes() / (2.0 * c.clipSpec.channels);
    // The frame count assumes 16-bit samples, 2 bytes per channel. For 2 s at 44100 Hz the target
    // is 88200 frames, and 87048 to 92296 pass.
    EXPECT_GE(frames, c.clipSpec.seconds * c.clipSpec.sampleRate - 1152);
    EXPECT_LE(frames, c.clipSpec.seconds * c.clipSpec.sampleRate + 4096);
    if (const Rendered* video = g.Find(MEDIATYPE_Video)) {
      EXPECT_TRUE(video->renderer->ConnectedType().subtype == MEDIASUBTYPE_I420);
      EXPECT_NEAR(video->renderer->Samples(), c.clipSpec.seconds * c.clipSpec.fps, 1);
      // I420 has a full-size luma plane and two chroma planes of a quarter each, so 160 x 120
      // gives 28800 bytes. The exact match below leaves no room for row padding.
      const int64_t picture = int64_t(c.clipSpec.width) * c.clipSpec.height * 3 / 2;
      EXPECT_EQ(video->renderer->Bytes(), picture * video->renderer->Samples());
    }
  }
}

TEST_F(SourceGraphs, PicturesInEveryFormatTheDecoderOffers) {
  const std::string path = Clip("clip.avi", {"avi", "mpeg4", "libmp3lame"});
  // The order matters: the index into this table is also the number of offered types to skip, so
  // it has to match the order in which both the decoder and the converter list their types.
  struct Format {
    const GUID& subtype;
    int64_t bytes;  // per 160 x 120 picture
  } formats[] = {{MEDIASUBTYPE_I420, 160 * 120 * 3 / 2},
                 {MEDIASUBTYPE_YUY2, 160 * 120 * 2},
                 {MEDIASUBTYPE_RGB32, 160 * 120 * 4},
                 {MEDIASUBTYPE_RGB24, 160 * 120 * 3}};
  // Each format straight from the decoder, then from the Color Space Converter behind its I420.
  for (int step = 0; step < 8; ++step) {
    // Steps 0 to 3 take the decoder alone and 4 to 7 add the converter. Step 5, for instance, is
    // entry 1, YUY2, through the converter.
    const int i = step % 4;
    const bool converter = step >= 4;
    SCOPED_TRACE(testing::Message() << i << (converter ? " through the converter" : ""));
    // The file's source and the demux behind it, on a clockless graph.
    SourceGraph split(path, false, kAviSplitter, false);
    ASSERT_EQ(split.loadResult, S_OK);
    ASSERT_EQ(split.connectResult, S_OK);
    Ptr<IGraphBuilder>& graph = split.graph;
    Ptr<IBaseFilter>& demux = split.demux;
    Ptr<IBaseFilter> decoder;
    CoCreateInstance(kVideoDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, decoder.ReceiveVoid());
    graph->AddFilter(decoder.get(), u"Decoder");
    // The first demux output is the picture pin. The sound pin stays unconnected, so the graph
    // completes on the one video renderer's end of stream.
    ASSERT_EQ(graph->ConnectDirect(Pins(demux.get(), PINDIR_OUTPUT).at(0).get(),
                                   Pins(decoder.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    Ptr<IPin> out = Pins(decoder.get(), PINDIR_OUTPUT).at(0);
    if (converter) {
      Ptr<IBaseFilter> csc;
      ASSERT_EQ(CoCreateInstance(CLSID_Colour, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, csc.ReceiveVoid()),
                S_OK);
      graph->AddFilter(csc.get(), u"Color Space Converter");
      ASSERT_EQ(graph->ConnectDirect(out.get(), Pins(csc.get(), PINDIR_INPUT).at(0).get(), nullptr), S_OK);
      // From here on out is the pin under test in either case, and the rest of the loop need not
      // know whether a converter stands in between. The graph keeps the converter alive after csc
      // goes out of scope.
      out = Pins(csc.get(), PINDIR_OUTPUT).at(0);
    }
    Ptr<IEnumMediaTypes> types;
    out->EnumMediaTypes(types.Receive());
    AM_MEDIA_TYPE* mt = nullptr;
    // Moves to the wanted entry, so the next call fetches type i alone and there is only one to
    // free.
    types->Skip(static_cast<ULONG>(i));
    ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
    EXPECT_TRUE(mt->subtype == formats[i].subtype);
    Ptr<IBaseFilter> rendererFilter;
    // The returned pointer is a plain one; rendererFilter holds the reference that keeps it valid
    // for the counts after the run.
    auto* renderer = AddNullRenderer(graph.get(), CLSID_VideoRenderer, u"Renderer", rendererFilter);
    // Passing mt pins the connection to this one format. With a null type the two pins would
    // settle on a format of their own and the test would prove nothing about the others.
    EXPECT_EQ(graph->ConnectDirect(out.get(), Pins(rendererFilter.get(), PINDIR_INPUT).at(0).get(), mt), S_OK);
    DeleteMediaType(mt);
    auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(As<IMediaEvent>(graph.get(), IID_IMediaEvent)->WaitForCompletion(20000, &code), S_OK);
    control->Stop();
    // 2 s at 25 pictures a second. With YUY2 that makes 38400 x 50 = 1920000 bytes.
    EXPECT_EQ(renderer->Samples(), 50);
    EXPECT_EQ(renderer->Bytes(), formats[i].bytes * 50);
  }
}

TEST_F(SourceGraphs, EachPinHasTheTypeTheTableGives) {
  const std::string path = Clip("clip.mp4", {"mp4", "libx264", "aac"});
  SourceGraph g(path);
  ASSERT_EQ(g.connectResult, S_OK);
  for (const Rendered& r : g.rendered) {
    const CMediaType& connected = r.renderer->ConnectedType();
    AVCodecParameters* par = avcodec_parameters_alloc();
    // Turns the agreed media type back into codec parameters, which shows that a decoder given
    // only the connection's type can find its codec and setup data.
    ASSERT_TRUE(codecs::ParametersFromMediaType(connected, par));
    EXPECT_EQ(par->codec_id, r.major == MEDIATYPE_Video ? AV_CODEC_ID_H264 : AV_CODEC_ID_AAC);
    EXPECT_GT(par->extradata_size, 0);  // the avcC record, the audio configuration
    // Allocated anew for each pin, so it is freed inside the loop.
    avcodec_parameters_free(&par);
  }
}

TEST_F(SourceGraphs, ASeekStartsAtTheKeyFrameAtOrBeforeIt) {
  ClipSpec clipSpec{"mp4", "libx264", "aac", 12.0};
  clipSpec.gop = 50;  // key frames every 2 s
  const std::string path = Clip("long.mp4", clipSpec);
  SourceGraph g(path);
  ASSERT_EQ(g.connectResult, S_OK);
  ASSERT_TRUE(g.videoSeeker);
  DWORD caps = 0;
  g.videoSeeker->GetCapabilities(&caps);
  // Compared as a whole, so a capability gained fails here as much as one lost.
  EXPECT_EQ(caps, 63u);
  // Position 10 s in 100 ns units. The zero in stop has no effect, because its flag is
  // AM_SEEKING_NoPositioning.
  LONGLONG at = 10 * 10000000LL, stop = 0;
  // Sent before the run, so no sample from the start of the file reaches the renderer and
  // FirstStart belongs to the new position.
  ASSERT_EQ(g.videoSeeker->SetPositions(&at, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, &stop,
                                        AM_SEEKING_NoPositioning),
            S_OK);
  ASSERT_EQ(g.Run(), EC_COMPLETE);
  const Rendered* video = g.Find(MEDIATYPE_Video);
  // Key frames at 0, 2, ... 10 s: the first sample is the one at 10 s, times relative to the seek.
  EXPECT_LE(video->renderer->FirstStart(), 0);
  // Key frames lie 2 s apart, so the one at or before the target is less than 2 s early. An older
  // one would start at -2 s or below.
  EXPECT_GT(video->renderer->FirstStart(), -2 * 10000000LL);
  // The clip lasts 12 s, which leaves 2 s after the seek: 50 pictures, with two either way
  // allowed.
  EXPECT_NEAR(video->renderer->Samples(), 2 * 25, 2);
  EXPECT_NEAR(video->renderer->LastStop() / 1e7, 2.0, 0.05);
}

TEST_F(SourceGraphs, ASeekWhileRunningFlushesAndRestarts) {
  ClipSpec clipSpec{"mp4", "libx264", "aac", 12.0};
  clipSpec.gop = 50;
  const std::string path = Clip("long.mp4", clipSpec);
  // With decoders in the chain the flush has to pass through them as well, so old pictures held
  // inside a decoder would show up in the second round.
  for (bool decode : {false, true}) {
    SCOPED_TRACE(decode ? "decoded" : "compressed");
    SourceGraph g(path, decode);
    ASSERT_EQ(g.connectResult, S_OK);
    auto control = As<IMediaControl>(g.graph.get(), IID_IMediaControl);
    ASSERT_EQ(control->Run(), S_OK);
    for (int i = 0; i < 5; ++i) {  // seeks from another thread while samples flow
      // Targets are 2, 4, 6, 8 and 10 s, all inside the 12 s clip. Nothing waits between them, so
      // a seek can arrive while the one before is still restarting the stream.
      LONGLONG at = (2 + 2 * i) * 10000000LL, stop = 0;
      EXPECT_EQ(g.audioSeeker->SetPositions(&at, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_NoPositioning),
                S_OK);
    }
    auto events = As<IMediaEvent>(g.graph.get(), IID_IMediaEvent);
    LONG code = 0;
    ASSERT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
    // The last seek was to 10 s: what arrived after it ends 2 s later.
    const Rendered* video = g.Find(MEDIATYPE_Video);
    // The seeks went through the audio pin, yet the video is checked: one pin's seek has to move
    // the whole file. Without the restart of times the last stop would lie near 12 s.
    EXPECT_NEAR(video->renderer->LastStop() / 1e7, 2.0, 0.05);
  }
}

TEST_F(SourceGraphs, BadFilesGiveAnErrorNeverACrashOrAHang) {
  const std::vector<std::string> good = {
      Clip("tone.wav", {"wav", "", "pcm_s16le"}),       Clip("clip.mp4", {"mp4", "libx264", "aac"}),
      Clip("clip.avi", {"avi", "mpeg4", "libmp3lame"}), Clip("clip.mpg", {"mpeg", "mpeg1video", "mp2"}),
      Clip("tone.mp3", {"mp3", "", "libmp3lame"}),      Clip("tone.ogg", {"ogg", "", "libvorbis"}),
      Clip("tone.flac", {"flac", "", "flac"}),          Clip("clip.wmv", {"asf", "wmv2", "wmav2"})};
  const std::vector<std::string> bad = BrokenFiles(good, "empty.avi", "noise.mp4");
  size_t refused = 0, ran = 0;
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    SourceGraph g(path);
    // The source accepts any file that exists, even an empty one. What is in it is first judged
    // when the demux connects.
    ASSERT_EQ(g.loadResult, S_OK);
    if (FAILED(g.connectResult)) {
      ++refused;  // refused at connection: the error result
      continue;
    }
    // A graph that hangs runs into the 15 s limit, and then the code is neither of the two
    // accepted below.
    const LONG code = g.Run(15000);
    EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT) << code;
    ++ran;
  }
  // Files cut in the middle still open and play what they hold.
  EXPECT_GT(ran, 5u);
  EXPECT_GT(refused, 2u);
  // A missing file fails the source itself.
  SourceGraph missing((fs::path(dir_) / "missing.avi").string());
  EXPECT_TRUE(FAILED(missing.loadResult));
}

// A file cut after the demux opened it (to nothing, or in the middle) is no
// normal end: the run reports an abort with a read fault instead of playing
// stale bytes to the end.
TEST_F(SourceGraphs, AFileCutWhileItIsReadAbortsWithAReadFault) {
  const std::vector<std::string> files = {Clip("long.wav", {"wav", "", "pcm_s16le", 20.0}),
                                          Clip("long.mp3", {"mp3", "", "libmp3lame", 20.0}),
                                          Clip("long.mp4", {"mp4", "mpeg4", "aac", 20.0})};
  for (const std::string& path : files) {
    for (double keep : {0.0, 0.5}) {
      SCOPED_TRACE(path + " cut to " + std::to_string(keep));
      // Cuts a copy and leaves the clip itself whole. The second round overwrites the copy
      // shortened by the first.
      const std::string copy = path + ".cut";
      fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
      // Has to come before the resize: the demux connects to the whole file and learns its full
      // length, and only then does the data go away.
      SourceGraph g(copy);
      ASSERT_EQ(g.connectResult, S_OK);
      // A keep of 0.0 empties the file and 0.5 leaves the first half, so the fault has to be
      // noticed at once and also after a stretch of good reading.
      fs::resize_file(copy, static_cast<uintmax_t>(static_cast<double>(fs::file_size(copy)) * keep));
      EXPECT_EQ(AbortReason(g), HRESULT_FROM_WIN32(ERROR_READ_FAULT));
    }
  }
}

// A file cut before it is opened, whose index (written first) still lists
// the samples of its lost half, opens, and its read ends in a read fault; an
// AVI, whose index comes last, loses it with the half and ends where its
// data ends. Whole files end normally.
TEST_F(SourceGraphs, AFileCutShortOfItsIndexAbortsWithAReadFault) {
  const HRESULT fault = HRESULT_FROM_WIN32(ERROR_READ_FAULT);
  // Each clip stands beside the result its half is expected to end with; S_OK means a normal end
  // without an abort.
  const std::vector<std::pair<std::string, HRESULT>> files = {
      {Clip("indexed.mp4", {"mp4", "libx264", "aac", 4.0, 160, 120, 25, 25, 44100, 2, {}, true}), fault},
      {Clip("indexed.mov", {"mov", "mjpeg", "pcm_s16le", 4.0, 160, 120, 25, 25, 44100, 2, {}, true}), fault},
      {Clip("indexed.avi", {"avi", "mpeg4", "libmp3lame", 4.0}), S_OK}};
  for (const auto& [path, cutReason] : files) {
    SCOPED_TRACE(path);
    // The whole file runs first, so a fault in the second run can only come from the cut.
    SourceGraph whole(path);
    ASSERT_EQ(whole.connectResult, S_OK);
    EXPECT_EQ(AbortReason(whole), S_OK);
    const std::string cut = path + ".half";
    fs::copy_file(path, cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, fs::file_size(cut) / 2);
    SourceGraph g(cut);
    // Half a file still has to connect. The fault may appear only while samples are read.
    ASSERT_EQ(g.connectResult, S_OK);
    EXPECT_EQ(AbortReason(g), cutReason);
  }
}

TEST_F(SourceGraphs, TeesHandEverySampleToEveryOutput) {
  const std::string path = Clip("tone.wav", {"wav", "", "pcm_s16le"});
  for (const CLSID& teeId : {CLSID_InfTee, CLSID_SmartTee}) {
    const bool smart = teeId == CLSID_SmartTee;
    SCOPED_TRACE(smart ? "Smart Tee" : "Infinite Pin Tee");
    // The file's source and the demux behind it, on a clockless graph.
    SourceGraph split(path, false, kAviSplitter, false);
    ASSERT_EQ(split.loadResult, S_OK);
    ASSERT_EQ(split.connectResult, S_OK);
    Ptr<IGraphBuilder>& graph = split.graph;
    Ptr<IBaseFilter>& demux = split.demux;
    Ptr<IBaseFilter> tee;
    ASSERT_EQ(CoCreateInstance(teeId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, tee.ReceiveVoid()), S_OK);
    graph->AddFilter(tee.get(), u"Tee");
    // Outputs wait for the input.
    std::vector<codecs::CNullRenderer*> renderers;
    // Holds the references that keep the plain pointers in renderers valid until the counts are
    // checked.
    std::vector<Ptr<IBaseFilter>> held;
    const size_t outputs = smart ? 2 : 3;
    for (size_t i = 0; i < outputs; ++i) {
      held.emplace_back();
      renderers.push_back(AddNullRenderer(graph.get(), CLSID_DSoundRender, u"Renderer", held.back()));
    }
    // The refusal must leave both pins usable, because the same renderer is connected to the tee
    // again in the loop below.
    EXPECT_TRUE(FAILED(graph->ConnectDirect(Pins(tee.get(), PINDIR_OUTPUT).at(0).get(),
                                            Pins(held[0].get(), PINDIR_INPUT).at(0).get(), nullptr)));
    ASSERT_EQ(graph->ConnectDirect(Pins(demux.get(), PINDIR_OUTPUT).at(0).get(),
                                   Pins(tee.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    for (size_t i = 0; i < outputs; ++i) {
      // Listed anew in each round, because the Infinite Pin Tee adds an output once its free one
      // is taken. A list made before the loop would be too short for the second renderer.
      auto pins = Pins(tee.get(), PINDIR_OUTPUT);
      ASSERT_GT(pins.size(), i);
      ASSERT_EQ(graph->ConnectDirect(pins[i].get(), Pins(held[i].get(), PINDIR_INPUT).at(0).get(), nullptr), S_OK);
    }
    EXPECT_EQ(Pins(tee.get(), PINDIR_OUTPUT).size(), smart ? 2u : 4u);  // one free output follows the connected ones
    // Only the Smart Tee's "Capture" pin is under stream control.
    auto teeOutputs = Pins(tee.get(), PINDIR_OUTPUT);
    EXPECT_EQ(static_cast<bool>(As<IAMStreamControl>(teeOutputs[0].get(), IID_IAMStreamControl)), smart);
    EXPECT_FALSE(As<IAMStreamControl>(teeOutputs[1].get(), IID_IAMStreamControl));
    auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(As<IMediaEvent>(graph.get(), IID_IMediaEvent)->WaitForCompletion(10000, &code), S_OK);
    control->Stop();
    for (size_t i = 0; i < outputs; ++i) {
      // 2 s x 44100 frames x 4 bytes is 352800 for each output: the tee repeats the stream and
      // does not share it out.
      EXPECT_EQ(renderers[i]->Bytes(), 2 * 44100 * 4) << i;
      // Output 1 of the Smart Tee is the preview. Its samples carry no times, so LastStop stays at
      // -1 though all the bytes arrive.
      if (smart && i == 1) {
        EXPECT_EQ(renderers[i]->LastStop(), -1) << "the preview has no times";
      }
    }
  }
}

TEST_F(SourceGraphs, TheAcmWrapperChangesRateChannelsAndBits) {
  const std::string path = Clip("tone.wav", {"wav", "", "pcm_s16le"});
  struct Case {
    DWORD rate;
    // The first entry equals the clip's own format, so it checks a pass with nothing to convert;
    // the others change rate, channels or sample size.
    WORD channels, bits;
  } cases[] = {{44100, 2, 16}, {22050, 1, 8}, {48000, 2, 16}, {8000, 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << "/" << c.channels << "/" << c.bits);
    // The file's source and the demux behind it, on a clockless graph.
    SourceGraph split(path, false, kAviSplitter, false);
    ASSERT_EQ(split.loadResult, S_OK);
    ASSERT_EQ(split.connectResult, S_OK);
    Ptr<IGraphBuilder>& graph = split.graph;
    Ptr<IBaseFilter>& demux = split.demux;
    Ptr<IBaseFilter> acm;
    ASSERT_EQ(CoCreateInstance(CLSID_ACMWrapper, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, acm.ReceiveVoid()),
              S_OK);
    graph->AddFilter(acm.get(), u"ACM Wrapper");
    ASSERT_EQ(graph->ConnectDirect(Pins(demux.get(), PINDIR_OUTPUT).at(0).get(),
                                   Pins(acm.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    // The wanted format among the offered ones, as the graph layer looks for it.
    Ptr<IPin> out = Pins(acm.get(), PINDIR_OUTPUT).at(0);
    Ptr<IEnumMediaTypes> types;
    out->EnumMediaTypes(types.Receive());
    AM_MEDIA_TYPE* mt = nullptr;
    AM_MEDIA_TYPE* wanted = nullptr;
    // Each type fetched belongs to the test. The first match is kept for the connection and the
    // rest, later duplicates included, are freed at once.
    while (types->Next(1, &mt, nullptr) == S_OK) {
      const auto* f = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
      if (!wanted && f->nSamplesPerSec == c.rate && f->nChannels == c.channels && f->wBitsPerSample == c.bits)
        wanted = mt;
      else
        DeleteMediaType(mt);
    }
    ASSERT_NE(wanted, nullptr);
    Ptr<IBaseFilter> rendererFilter;
    auto* renderer = AddNullRenderer(graph.get(), CLSID_DSoundRender, u"Renderer", rendererFilter);
    // The chosen type is forced on the connection, and freed only after the call has finished with
    // it.
    EXPECT_EQ(graph->ConnectDirect(out.get(), Pins(rendererFilter.get(), PINDIR_INPUT).at(0).get(), wanted), S_OK);
    DeleteMediaType(wanted);
    auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(As<IMediaEvent>(graph.get(), IID_IMediaEvent)->WaitForCompletion(10000, &code), S_OK);
    control->Stop();
    // Bytes per frame vary with the format: 4 for 16-bit stereo, 1 for 8-bit mono.
    const double frames = renderer->Bytes() / double(c.channels * c.bits / 8);
    // At the clip's own rate the count must be exactly 88200. A changed rate may be off by 0.2
    // percent of one second's frames: 96 of 96000 at 48000 Hz, 16 of 16000 at 8000 Hz.
    EXPECT_NEAR(frames, 2.0 * c.rate, c.rate == 44100 ? 0 : 0.002 * c.rate);
    // Changing the rate must not change the time: the stream still ends at 2 s, whatever the
    // number of frames.
    EXPECT_NEAR(renderer->LastStop() / 1e7, 2.0, 0.01);
  }
}

TEST(DmoWrapper, InitFailsAsForADmoThatIsNotInstalled) {
  // There is no fixture here, so the test registers the filter classes itself. CoCreateInstance
  // below depends on it.
  codecs::RegisterFilters();
  Ptr<IBaseFilter> filter;
  ASSERT_EQ(
      CoCreateInstance(CLSID_DMOWrapperFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid()),
      S_OK);
  auto wrapper = As<IDMOWrapperFilter>(filter.get(), IID_IDMOWrapperFilter);
  ASSERT_TRUE(wrapper);
  // "Windows Media Video Decoder DMO" in the video decoders' category.
  EXPECT_EQ(wrapper->Init(CLSID_WMVideoDecoderDMO, DMOCATEGORY_VIDEO_DECODER), REGDB_E_CLASSNOTREG);
  Ptr<IUnknown> none;
  // After the failed Init there is no inner object, so the filter must not claim the DMO's own
  // interface.
  EXPECT_EQ(none.QueryFrom(filter.get(), IID_IMediaObject), E_NOINTERFACE);
}

}  // namespace
