// The sources that read their file themselves (the ffMpeg Decoder, the ASF
// Reader and the WM Media Source) and the AVI Decompressor, in graphs on
// generated files: what their pins put out, the file's tags and header
// attributes, seeking on the filter, and bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/codecs/filters/AviDecompressor.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/filters/FfmpegSource.h"
#include "platform/codecs/filters/NullRenderer.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/tag_interfaces.h"
#include "platform/dshow/wm_header_info.h"
#include "platform/dshow/guids.h"

namespace {

using codecs::testing::AddNullRenderer;
using codecs::testing::As;
using codecs::testing::ClipSpec;
using codecs::testing::Pins;
using com::Ptr;
namespace fs = std::filesystem;

const CLSID kAviSplitter = CLSID_AviSplitter;
const CLSID kMpeg1Splitter = CLSID_MpegStreamSplitter;
const CLSID kWmvDecoder = CLSID_WMVideoDecoder;
const CLSID kWmaDecoder = CLSID_WMAudioDecoder;

// FFmpeg's general names for the tags. The decoder source reports them under the short ID3 names
// instead, so title is looked up as TT2 and artist as TP1.
const std::vector<std::pair<std::string, std::string>> kTags = {
    {"title", "Road Song"}, {"artist", "The Walkers"}, {"album", "Miles"}, {"date", "2024"}, {"track", "3"}};

using Output = codecs::testing::RenderedPin;

// A graph of one source created by class id and loaded with the file, a null
// renderer on each of its pins, behind the decoder given for its kind when
// one is given.

class SourceOnly : public codecs::testing::RenderedGraph {
 public:
  // Goes only as far as each step succeeds: create, add to the graph, load, connect the pins. The
  // file has to be loaded before the pins are rendered, because a source whose load fails has no
  // output pins. Tests check loadResult before they use the pins.
  SourceOnly(REFCLSID clsid, const std::string& path, const CLSID* videoDecoder = nullptr,
             const CLSID* audioDecoder = nullptr) {
    createResult = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, source.ReceiveVoid());
    if (FAILED(createResult)) return;
    graph->AddFilter(source.get(), u"Source");
    // Kept in a variable because Load is given a pointer into it, which must stay valid during the
    // call.
    const std::u16string name = com::Widen(path);
    loadResult = As<IFileSourceFilter>(source.get(), IID_IFileSourceFilter)
                     ->Load(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr);
    if (FAILED(loadResult)) return;
    rendered = codecs::testing::RenderOutputs(graph.get(), source.get(), videoDecoder, audioDecoder, &pinResults);
  }
  Ptr<IBaseFilter> source;
  // Both start as failures, so a step that was never reached reads as failed and not as done.
  HRESULT createResult = E_FAIL, loadResult = E_FAIL;
};

class SourceFilters : public codecs::testing::ClipFixture {};

// All tags of a filter through IFilterTagSource, as the graph layer reads them.
std::map<std::string, std::string> FilterTags(IBaseFilter* filter) {
  // Asks for the lengths of an item, makes room and then fetches it. A filter without the
  // interface gives an empty map, as does one without tags; an item that cannot be read is left
  // out, and of two items with the same name the later one stays.
  std::map<std::string, std::string> tags;
  auto source = As<IFilterTagSource>(filter, IID_IFilterTagSource);
  if (!source) return tags;
  int count = 0;
  if (FAILED(source->GetCount(&count))) return tags;
  for (int i = 0; i < count; ++i) {
    int nameLength = 0, valueLength = 0;
    if (FAILED(source->GetItemLengths(&nameLength, &valueLength, i))) continue;
    // The reported lengths already count the terminator. The additional zeroed byte keeps the text
    // terminated even if they did not.
    std::vector<char> name(static_cast<size_t>(nameLength) + 1), value(static_cast<size_t>(valueLength) + 1);
    if (SUCCEEDED(source->GetItem(name.data(), value.data(), i))) tags[name.data()] = value.data();
  }
  return tags;
}

// The clip's own description is the expectation: a codec name means that a pin of that kind must
// exist, an empty one that it must not, and length, rate and channels give the amount of data.
TEST_F(SourceFilters, TheFfmpegDecoderPutsOutPcmAndPicturesAndTheFilesTags) {
  struct Case {
    const char* file;
    ClipSpec clipSpec;
  } cases[] = {
      {"tagged.mp3", {"mp3", "", "libmp3lame", 2.0, 160, 120, 25, 25, 44100, 2, kTags}},
      {"tagged.m4a", {"ipod", "", "aac", 2.0, 160, 120, 25, 25, 44100, 2, kTags}},
      {"tagged.ogg", {"ogg", "", "libvorbis", 2.0, 160, 120, 25, 25, 44100, 2, kTags}},
      {"clip.mp4", {"mp4", "libx264", "aac", 2.0, 160, 120, 25, 25, 44100, 2, kTags}},
      {"tone.wav", {"wav", "", "pcm_s16le"}},
      {"bars.gif", {"gif", "gif", ""}},  // palette pictures, no sound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // No decoder is named, so the source's pins go straight to the null renderers and have to
    // carry PCM and I420 already.
    SourceOnly g(CLSID_FfmpegDecoderSource, Clip(c.file, c.clipSpec));
    ASSERT_EQ(g.loadResult, S_OK);
    CLSID id{};
    g.source->GetClassID(&id);
    EXPECT_TRUE(id == CLSID_FfmpegDecoderSource);
    // The source opens its file itself, so it has no input pin to be fed through.
    EXPECT_EQ(Pins(g.source.get(), PINDIR_INPUT).size(), 0u);
    for (HRESULT hr : g.pinResults) EXPECT_EQ(hr, S_OK);
    const Output* audio = g.Find(MEDIATYPE_Audio);
    ASSERT_EQ(audio != nullptr, !c.clipSpec.audioCodec.empty());
    if (audio) {
      EXPECT_TRUE(audio->subtype == MEDIASUBTYPE_PCM);
    }
    const Output* video = g.Find(MEDIATYPE_Video);
    EXPECT_EQ(video != nullptr, !c.clipSpec.videoCodec.empty());
    if (video) {
      EXPECT_TRUE(video->subtype == MEDIASUBTYPE_I420);
    }

    const auto tags = FilterTags(g.source.get());
    if (c.clipSpec.tags.empty()) {
      EXPECT_TRUE(tags.empty());
    } else {
      // A missing tag is compared as an empty string, so the check fails with a readable message
      // instead of an exception from at().
      EXPECT_EQ(tags.count("TT2") ? tags.at("TT2") : "", "Road Song");
      EXPECT_EQ(tags.count("TP1") ? tags.at("TP1") : "", "The Walkers");
      EXPECT_EQ(tags.count("TAL") ? tags.at("TAL") : "", "Miles");
      // Only the year is compared, so a container that stores a longer date passes as well. The
      // track is handled alike: 3/12 would still count as 3.
      EXPECT_EQ(tags.count("TYE") ? tags.at("TYE").substr(0, 4) : "", "2024");
      EXPECT_EQ(tags.count("TRK") ? tags.at("TRK").substr(0, 1) : "", "3");
    }

    ASSERT_EQ(g.Run(), EC_COMPLETE);
    // Two bytes a sample for each channel. Two seconds in stereo at 44100 Hz are 352800 bytes,
    // which gives 88200 frames.
    const double frames = audio ? audio->renderer->Bytes() / (2.0 * c.clipSpec.channels) : 0;
    if (audio && c.clipSpec.audioCodec == "pcm_s16le") {
      // Uncompressed sound has no codec blocks to fill, so every frame must arrive and none may be
      // added.
      EXPECT_EQ(frames, c.clipSpec.seconds * c.clipSpec.sampleRate);
    } else if (audio) {  // priming and padding of lossy codecs: a few frames at most
      // For 88200 frames the range is 87048 to 92296. It is wider above because padding makes the
      // decoded sound longer more than missing samples make it shorter.
      EXPECT_GE(frames, c.clipSpec.seconds * c.clipSpec.sampleRate - 1152);
      EXPECT_LE(frames, c.clipSpec.seconds * c.clipSpec.sampleRate + 4096);
    }
    if (video) {
      EXPECT_NEAR(video->renderer->Samples(), c.clipSpec.seconds * c.clipSpec.fps, 1);
      // An I420 picture of 160x120 has 19200 bytes of luma and half as much chroma, 28800 in all,
      // so a padded or cut picture shows in the total.
      EXPECT_EQ(video->renderer->Bytes(), int64_t(160 * 120 * 3 / 2) * video->renderer->Samples());
      // Times are in units of 100 nanoseconds. The last picture must end within one picture's
      // length, 0.04 seconds at 25 a second, plus 0.01 of the end of the clip.
      EXPECT_NEAR(video->renderer->LastStop() / 1e7, c.clipSpec.seconds, 1.0 / c.clipSpec.fps + 0.01);
    }
  }
}

// Indexes run from 0 to count - 1, so count itself is the first one to be refused. Null pointers
// must give an error code too.
TEST_F(SourceFilters, TheTagSourceRefusesWhatItDoesNotHold) {
  SourceOnly g(CLSID_FfmpegDecoderSource,
               Clip("tagged.mp3", {"mp3", "", "libmp3lame", 2.0, 160, 120, 25, 25, 44100, 2, kTags}));
  ASSERT_EQ(g.loadResult, S_OK);
  auto tags = As<IFilterTagSource>(g.source.get(), IID_IFilterTagSource);
  ASSERT_TRUE(tags);
  int count = 0, n = 0, v = 0;
  ASSERT_EQ(tags->GetCount(&count), S_OK);
  char name[64], value[64];
  EXPECT_EQ(tags->GetCount(nullptr), E_FAIL);
  EXPECT_EQ(tags->GetItemLengths(&n, &v, count), E_FAIL);
  EXPECT_EQ(tags->GetItem(name, value, count), E_FAIL);
  EXPECT_EQ(tags->GetItem(nullptr, value, 0), E_FAIL);
  ASSERT_EQ(tags->GetItemLengths(&n, &v, 0), S_OK);
  ASSERT_EQ(tags->GetItem(name, value, 0), S_OK);
  EXPECT_EQ(int(std::strlen(name)) + 1, n);  // lengths count the terminator
  EXPECT_EQ(int(std::strlen(value)) + 1, v);
  // One file per source; the file it holds is the one loaded.
  EXPECT_EQ(As<IFileSourceFilter>(g.source.get(), IID_IFileSourceFilter)->Load(u"/tmp/other.mp3", nullptr),
            E_UNEXPECTED);
  // GetCurFile allocates the string and hands it over, so it is released with CoTaskMemFree below
  // once it has been compared.
  LPWSTR file = nullptr;
  ASSERT_EQ(As<IFileSourceFilter>(g.source.get(), IID_IFileSourceFilter)->GetCurFile(&file, nullptr), S_OK);
  // Only the file name is compared; the folder in front of it depends on where the clips are made.
  EXPECT_EQ(fs::path(com::Narrow(file)).filename(), "tagged.mp3");
  CoTaskMemFree(file);
  // The Windows Media header is the Windows Media sources' interface, not this one's.
  EXPECT_FALSE(As<IWMHeaderInfo>(g.source.get(), IID_IWMHeaderInfo));
}

TEST_F(SourceFilters, TheFfmpegDecoderSeeksOnTheFilterToTheKeyFrameBefore) {
  ClipSpec clipSpec{"mp4", "libx264", "aac", 12.0};
  // At 25 pictures a second, 50 pictures between key frames put them at 0, 2, 4, 6, 8 and 10
  // seconds. The seek below aims between two of them.
  clipSpec.gop = 50;  // key frames every 2 s
  SourceOnly g(CLSID_FfmpegDecoderSource, Clip("long.mp4", clipSpec));
  ASSERT_EQ(g.loadResult, S_OK);
  auto seeking = As<IMediaSeeking>(g.source.get(), IID_IMediaSeeking);
  ASSERT_TRUE(seeking);
  LONGLONG duration = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_NEAR(duration / 1e7, 12.0, 0.1);
  // As the graph layer seeks a filter: absolute, to a key frame, no stop.
  LONGLONG at = 9 * 10000000LL;
  // The seek is made while the graph is stopped, so the run that follows starts at the new place
  // from its first sample.
  ASSERT_EQ(seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                  AM_SEEKING_NoPositioning),
            S_OK);
  ASSERT_EQ(g.Run(), EC_COMPLETE);
  const Output* video = g.Find(MEDIATYPE_Video);
  ASSERT_NE(video, nullptr);
  // Decoding starts at the key frame at 8 s: one second before the seek, times relative to it.
  EXPECT_NEAR(video->renderer->FirstStart() / 1e7, -1.0, 0.05);
  // From the key frame at 8 seconds to the end at 12 there are 4 seconds, or 100 pictures.
  EXPECT_NEAR(video->renderer->Samples(), 4 * 25, 2);
  // The clip ends at 12 seconds, which is 3 seconds after the requested 9. The times count from
  // the requested position and not from the key frame.
  EXPECT_NEAR(video->renderer->LastStop() / 1e7, 3.0, 0.05);
}

// The attributes of stream 0, read as the graph layer's tag reader reads them.
struct Attribute {
  WMT_ATTR_DATATYPE type;
  std::vector<BYTE> value;
};
// Each attribute is asked for twice, first with null buffers to learn the lengths and then with
// buffers of that size. One that fails either time is left out, and a repeated name keeps its last
// value.
std::map<std::string, Attribute> Attributes(IWMHeaderInfo* header) {
  std::map<std::string, Attribute> out;
  WORD count = 0;
  if (FAILED(header->GetAttributeCount(0, &count))) return out;
  for (WORD i = 0; i < count; ++i) {
    WORD stream = 0, nameLength = 0, length = 0;
    WMT_ATTR_DATATYPE type;
    if (FAILED(header->GetAttributeByIndex(i, &stream, nullptr, &nameLength, &type, nullptr, &length))) continue;
    // The name length counts 16-bit characters, hence the doubling, while the value length is in
    // bytes. The spare zero bytes leave a terminator behind both.
    std::vector<BYTE> name(nameLength * 2u + 4, 0), value(length + 2u, 0);
    if (FAILED(header->GetAttributeByIndex(i, &stream, reinterpret_cast<WCHAR*>(name.data()), &nameLength, &type,
                                           value.data(), &length)))
      continue;
    // Cut back to the length reported by the header, so that size checks see the real size and not
    // the spare bytes.
    value.resize(length);
    out[com::Narrow(reinterpret_cast<const WCHAR*>(name.data()))] = {type, value};
  }
  return out;
}

// Another type, or a value too short for one character, gives an empty string, which then fails
// the comparison in the test. The text is read up to its terminator, which the header counts in
// the length.
std::string Text(const Attribute& a) {
  if (a.type != WMT_TYPE_STRING || a.value.size() < 2) return "";
  return com::Narrow(reinterpret_cast<const WCHAR*>(a.value.data()));
}

TEST_F(SourceFilters, TheWindowsMediaSourcesGiveTheHeadersAttributes) {
  const std::string wmv =
      Clip("tagged.wmv", {"asf",
                          "wmv2",
                          "wmav2",
                          2.0,
                          160,
                          120,
                          25,
                          25,
                          44100,
                          2,
                          {{"title", "Road Song"}, {"artist", "The Walkers"}, {"album", "Miles"}, {"genre", "Folk"}}});
  // Both class ids have to behave alike, so the same checks run on each. The decoders are named
  // because these sources put out the streams still compressed.
  for (const CLSID& clsid : {CLSID_WMAsfReader, CLSID_WMMediaSource}) {
    SourceOnly g(clsid, wmv, &kWmvDecoder, &kWmaDecoder);
    ASSERT_EQ(g.loadResult, S_OK);
    CLSID id{};
    g.source->GetClassID(&id);
    EXPECT_TRUE(id == clsid) << "answers to the id it was created under";
    auto header = As<IWMHeaderInfo>(g.source.get(), IID_IWMHeaderInfo);
    ASSERT_TRUE(header);
    EXPECT_FALSE(As<IFilterTagSource>(g.source.get(), IID_IFilterTagSource));

    const auto attributes = Attributes(header.get());
    // Checked first with an assertion, since at() would throw on a missing name. The header has
    // its own names: the artist is found as Author and the album as WM/AlbumTitle.
    ASSERT_TRUE(attributes.count("Title"));
    EXPECT_EQ(Text(attributes.at("Title")), "Road Song");
    ASSERT_TRUE(attributes.count("Author"));
    EXPECT_EQ(Text(attributes.at("Author")), "The Walkers");
    ASSERT_TRUE(attributes.count("WM/AlbumTitle"));
    EXPECT_EQ(Text(attributes.at("WM/AlbumTitle")), "Miles");
    ASSERT_TRUE(attributes.count("WM/Genre"));
    EXPECT_EQ(Text(attributes.at("WM/Genre")), "Folk");
    ASSERT_TRUE(attributes.count("Duration"));
    ASSERT_EQ(attributes.at("Duration").type, WMT_TYPE_QWORD);
    ASSERT_EQ(attributes.at("Duration").value.size(), 8u);
    LONGLONG duration = 0;
    // Copied rather than cast, because the value is only a run of bytes. It is in units of 100
    // nanoseconds, so 2 seconds are 20000000.
    std::memcpy(&duration, attributes.at("Duration").value.data(), 8);
    EXPECT_NEAR(duration / 1e7, 2.0, 0.15);

    // By name; short buffers, other streams and unknown names.
    WORD stream = 0, length = 0;
    WMT_ATTR_DATATYPE type;
    // Without a value buffer the call only reports the type and the length needed.
    ASSERT_EQ(header->GetAttributeByName(&stream, u"Title", &type, nullptr, &length), S_OK);
    EXPECT_EQ(type, WMT_TYPE_STRING);
    // Road Song has 9 characters; with the terminator that is 10 characters of two bytes, or 20.
    EXPECT_EQ(length, (9 + 1) * 2);
    BYTE small[4];
    WORD shortLength = sizeof small;
    EXPECT_EQ(header->GetAttributeByName(&stream, u"Title", &type, small, &shortLength), ASF_E_BUFFERTOOSMALL);
    // The call that failed still reports the needed 20 bytes, so a caller can make room and ask
    // again.
    EXPECT_EQ(shortLength, length);
    EXPECT_EQ(header->GetAttributeByName(&stream, u"WM/Nothing", &type, nullptr, &length), ASF_E_NOTFOUND);
    // Set to 9 so that the zero expected below must really have been written. A stream without
    // attributes of its own counts as empty and not as an error.
    WORD count = 9;
    EXPECT_EQ(header->GetAttributeCount(1, &count), S_OK);
    EXPECT_EQ(count, 0);
    WORD nameLength = 0;
    // The size of the map serves as the first index past the end. That holds only while every
    // attribute was read and no name occurs twice.
    EXPECT_EQ(
        header->GetAttributeByIndex(WORD(attributes.size()), &stream, nullptr, &nameLength, &type, nullptr, &length),
        E_INVALIDARG);
    EXPECT_TRUE(FAILED(header->SetAttribute(0, u"Title", WMT_TYPE_STRING, small, 2)));

    // The streams as they are, decoded behind the source by the decoder rows.
    const Output* video = g.Find(MEDIATYPE_Video);
    const Output* audio = g.Find(MEDIATYPE_Audio);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    // The pin's subtype starts with the FOURCC for video and with the wave format tag for sound,
    // which shows that the source passes the streams on undecoded.
    EXPECT_EQ(video->subtype.Data1, MAKEFOURCC('W', 'M', 'V', '2'));
    EXPECT_EQ(audio->subtype.Data1, DWORD(WAVE_FORMAT_WMAUDIO2));
    for (HRESULT hr : g.pinResults) EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(g.Run(), EC_COMPLETE);
    EXPECT_NEAR(video->renderer->Samples(), 50, 1);
    // This is the type on the renderer's own pin, behind the decoder: the source put out Windows
    // Media audio and PCM has to arrive.
    EXPECT_TRUE(audio->renderer->ConnectedType().subtype == MEDIASUBTYPE_PCM);
    // 176400 bytes are one second of 16-bit stereo at 44100 Hz. The clip is twice as long, so this
    // shows that sound flows without fixing its exact length.
    EXPECT_GT(audio->renderer->Bytes(), 44100 * 4);
  }
}

// The graph is wired by hand from file source to splitter to decompressor to renderer, so that the
// decompressor under test is the only possible decoder for the pictures.
TEST_F(SourceFilters, TheAviDecompressorTurnsAviVideoIntoRawPictures) {
  for (const char* codec : {"mpeg4", "mjpeg"}) {
    SCOPED_TRACE(codec);
    ClipSpec clipSpec{"avi", codec, "libmp3lame"};
    const std::string path = Clip(std::string("clip-") + codec + ".avi", clipSpec);
    // The filter classes have to be registered before they can be created by class id. This test
    // builds its graph without the helper class above, so it does this itself.
    dshow::LinkRuntime();
    codecs::RegisterFilters();
    Ptr<IGraphBuilder> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.ReceiveVoid());
    // Without a clock the renderers do not wait for the time of each sample, so the clip runs as
    // fast as it can be decoded.
    As<IMediaFilter>(graph.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
    const std::u16string name = com::Widen(path);
    Ptr<IBaseFilter> source, splitter, decompressor;
    ASSERT_EQ(graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()), S_OK);
    CoCreateInstance(kAviSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.ReceiveVoid());
    ASSERT_EQ(CoCreateInstance(CLSID_AVIDec, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               decompressor.ReceiveVoid()),
              S_OK);
    graph->AddFilter(splitter.get(), u"Splitter");
    graph->AddFilter(decompressor.get(), u"AVI Decompressor");
    ASSERT_EQ(graph->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                   Pins(splitter.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    // The splitter's output pins are listed only after its input is connected, because they depend
    // on the streams found in the file. Here the pictures are on the first pin and the sound on
    // the second.
    const auto outs = Pins(splitter.get(), PINDIR_OUTPUT);
    ASSERT_EQ(outs.size(), 2u);
    // The sound is not its business.
    EXPECT_TRUE(
        FAILED(graph->ConnectDirect(outs[1].get(), Pins(decompressor.get(), PINDIR_INPUT).at(0).get(), nullptr)));
    // The input is connected before the output: the raw picture type the decompressor can offer
    // depends on the compressed type it has accepted. The refused sound must have left the pin
    // free for this.
    ASSERT_EQ(graph->ConnectDirect(outs[0].get(), Pins(decompressor.get(), PINDIR_INPUT).at(0).get(), nullptr), S_OK);
    Ptr<IBaseFilter> videoFilter, audioFilter;
    auto* video = AddNullRenderer(graph.get(), CLSID_VideoRenderer, u"Video Renderer", videoFilter);
    AddNullRenderer(graph.get(), CLSID_NullRenderer, u"Audio Renderer", audioFilter);
    ASSERT_EQ(graph->ConnectDirect(Pins(decompressor.get(), PINDIR_OUTPUT).at(0).get(),
                                   Pins(videoFilter.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    // The sound is sent undecoded to a renderer of its own, so both streams of the splitter are
    // drained. The graph reports completion once both renderers have reached the end.
    ASSERT_EQ(graph->ConnectDirect(outs[1].get(), Pins(audioFilter.get(), PINDIR_INPUT).at(0).get(), nullptr), S_OK);
    auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    // The limit of 20 seconds turns a graph that never finishes into a failed test instead of one
    // that hangs.
    EXPECT_EQ(As<IMediaEvent>(graph.get(), IID_IMediaEvent)->WaitForCompletion(20000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
    EXPECT_TRUE(video->ConnectedType().subtype == MEDIASUBTYPE_I420);
    // No tolerance here: 2 seconds at 25 pictures a second must give all 50, including any that
    // the decoder still holds at the end of the stream.
    EXPECT_EQ(video->Samples(), 50);
    EXPECT_EQ(video->Bytes(), int64_t(160 * 120 * 3 / 2) * 50);
  }
  // MPEG-1 video is the MPEG decoders' (payload type, not a bitmap header's FOURCC).
  const std::string mpg = Clip("clip.mpg", {"mpeg", "mpeg1video", "mp2"});
  Ptr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.ReceiveVoid());
  const std::u16string name = com::Widen(mpg);
  Ptr<IBaseFilter> source, splitter, decompressor;
  ASSERT_EQ(graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()), S_OK);
  CoCreateInstance(kMpeg1Splitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.ReceiveVoid());
  CoCreateInstance(CLSID_AVIDec, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, decompressor.ReceiveVoid());
  graph->AddFilter(splitter.get(), u"Splitter");
  graph->AddFilter(decompressor.get(), u"AVI Decompressor");
  ASSERT_EQ(graph->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                 Pins(splitter.get(), PINDIR_INPUT).at(0).get(), nullptr),
            S_OK);
  // Each output of the splitter is tried in turn, and the decompressor must refuse the sound as
  // well as the MPEG-1 pictures.
  for (auto& out : Pins(splitter.get(), PINDIR_OUTPUT))
    EXPECT_TRUE(FAILED(graph->ConnectDirect(out.get(), Pins(decompressor.get(), PINDIR_INPUT).at(0).get(), nullptr)));
}

// Two outcomes are allowed for a damaged file: the load is refused, or the graph runs and ends by
// completing or aborting. Both sources get every file, including formats they are not meant for.
TEST_F(SourceFilters, BadFilesFailTheLoadOrEndTheRunNeverACrashOrAHang) {
  const std::vector<std::string> good = {
      Clip("clip.mp4", {"mp4", "libx264", "aac"}), Clip("tone.ogg", {"ogg", "", "libvorbis"}),
      Clip("clip.wmv", {"asf", "wmv2", "wmav2"}), Clip("clip-mpeg4.avi", {"avi", "mpeg4", "libmp3lame"})};
  const std::vector<std::string> bad = BrokenFiles(good, "empty.wmv", "noise.mp3");
  size_t refused = 0, ran = 0;
  for (const CLSID& clsid : {CLSID_FfmpegDecoderSource, CLSID_WMAsfReader}) {
    for (const std::string& path : bad) {
      SCOPED_TRACE(path);
      const bool decoding = clsid == CLSID_FfmpegDecoderSource;
      // The FFmpeg source decodes by itself and needs no decoder behind it; the ASF reader puts
      // out compressed streams and gets the Windows Media ones.
      SourceOnly g(clsid, path, decoding ? nullptr : &kWmvDecoder, decoding ? nullptr : &kWmaDecoder);
      if (FAILED(g.loadResult)) {
        // A refused load must not leave half-made pins that a graph could still connect.
        EXPECT_EQ(Pins(g.source.get(), PINDIR_OUTPUT).size(), 0u);
        ++refused;
        continue;
      }
      // A graph that hangs is cut off after 15 seconds and then gives neither of the two accepted
      // codes.
      const LONG code = g.Run(15000);
      EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT) << code;
      ++ran;
    }
  }
  // At least five runs and four refusals are required. Without these limits the test would also
  // pass if every file were turned away at the load and no damaged stream were ever decoded.
  EXPECT_GT(ran, 4u);
  EXPECT_GE(refused, 4u);
  SourceOnly missing(CLSID_FfmpegDecoderSource, (fs::path(dir_) / "missing.mp3").string());
  EXPECT_TRUE(FAILED(missing.loadResult));
}

}  // namespace
