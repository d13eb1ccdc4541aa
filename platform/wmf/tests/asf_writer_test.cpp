// The ASF writer in a graph: a generated clip (raw pictures and PCM in AVI)
// demuxed into the writer, configured with a profile, its attributes set, and
// the file read back with FFmpeg's own demuxer: streams, codecs, picture
// size, duration and attributes. A run that does not end keeps the old file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/wmf/runtime/Profiles.h"
#include "platform/dshow/wm_header_info.h"
#include "platform/wmf/writer/Register.h"

extern "C" {
#include <libavformat/avformat.h>
#include "platform/dshow/guids.h"
}

namespace {

using codecs::testing::As;
using codecs::testing::Pins;
using com::Ptr;
namespace fs = std::filesystem;

const CLSID kAviSplitter = CLSID_AviSplitter;

struct ReadBack {
  bool opened = false;
  double seconds = 0;
  std::vector<std::string> codecs;
  int width = 0, height = 0, sampleRate = 0, channels = 0;
  long long videoBytes = 0;  // of the pictures' packets
  std::map<std::string, std::string> tags;
};

ReadBack Read(const std::string& path) {
  ReadBack r;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return r;
  if (avformat_find_stream_info(ctx, nullptr) >= 0) {
    r.opened = std::string(ctx->iformat->name) == "asf";
    r.seconds = ctx->duration > 0 ? ctx->duration / double(AV_TIME_BASE) : 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVCodecParameters* par = ctx->streams[i]->codecpar;
      r.codecs.push_back(avcodec_get_name(par->codec_id));
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        r.width = par->width;
        r.height = par->height;
      } else {
        r.sampleRate = par->sample_rate;
        r.channels = par->ch_layout.nb_channels;
      }
    }
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(ctx->metadata, "", e, AV_DICT_IGNORE_SUFFIX))) r.tags[e->key] = e->value;
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(ctx, packet) >= 0) {
      if (ctx->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) r.videoBytes += packet->size;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&ctx);
  return r;
}

class AsfWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lyra-asf-XXXXXX";
    dir_ = mkdtemp(tmpl);
    dshow::LinkRuntime();
    codecs::RegisterFilters();
    wmf::RegisterAsfWriter();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph_.ReceiveVoid());
    As<IMediaFilter>(graph_.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
    CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, writer_.ReceiveVoid());
    ASSERT_TRUE(writer_);
    WMCreateProfileManager(manager_.Receive());
  }
  void TearDown() override {
    writer_ = Ptr<IBaseFilter>();
    graph_ = Ptr<IGraphBuilder>();
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }

  // A clip of raw pictures and PCM, demuxed: the splitter's output pins.
  std::vector<Ptr<IPin>> Source(double seconds, bool audio = true, bool grain = false) {
    codecs::testing::ClipSpec desc;
    desc.grain = grain;
    desc.container = "avi";
    desc.videoCodec = "rawvideo";
    desc.audioCodec = audio ? "pcm_s16le" : "";
    desc.seconds = seconds;
    desc.width = 176;
    desc.height = 144;
    const std::string clip = Path("clip.avi");
    EXPECT_TRUE(codecs::testing::WriteClip(clip, desc));
    Ptr<IBaseFilter> source, splitter;
    CoCreateInstance(kAviSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.ReceiveVoid());
    const std::u16string name = com::Widen(clip);
    EXPECT_EQ(graph_->AddSourceFilter(name.c_str(), nullptr, source.Receive()), S_OK);
    graph_->AddFilter(splitter.get(), u"Splitter");
    EXPECT_EQ(graph_->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                    Pins(splitter.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    return Pins(splitter.get(), PINDIR_OUTPUT);
  }

  // The system profile of version 8 with video of that index, resized, its
  // video stream changed by `video`.
  Ptr<IWMProfile> Profile(DWORD index, LONG width, LONG height, bool audio = true,
                          const std::function<void(wmf::StreamData&)>& video = {}) {
    Ptr<IWMProfile> system, profile;
    manager_->LoadSystemProfile(index, system.Receive());
    wmf::ProfileData data;
    EXPECT_TRUE(wmf::ReadProfile(system.get(), &data));
    std::vector<wmf::StreamData> kept;
    for (auto& s : data.streams) {
      if (s.IsVideo()) {
        auto* info = reinterpret_cast<VIDEOINFOHEADER*>(s.format.data());
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = height;
        info->AvgTimePerFrame = 400000;
        if (video) video(s);
      }
      if (audio || s.IsVideo()) kept.push_back(s);
    }
    data.streams = kept;
    profile.Attach(wmf::NewProfile(data));
    return profile;
  }

  void SetText(const char16_t* name, const std::u16string& value) {
    auto header = As<IWMHeaderInfo>(writer_.get(), IID_IWMHeaderInfo);
    ASSERT_EQ(header->SetAttribute(0, name, WMT_TYPE_STRING, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<WORD>((value.size() + 1) * 2)),
              S_OK);
  }

  // Writer in the graph, named, the splitter's pins into its inputs by kind.
  void Connect(const std::vector<Ptr<IPin>>& from, const std::string& target) {
    graph_->AddFilter(writer_.get(), u"WM ASF Writer");
    const std::u16string name = com::Widen(target);
    ASSERT_EQ(As<IFileSinkFilter>(writer_.get(), IID_IFileSinkFilter)->SetFileName(name.c_str(), nullptr), S_OK);
    auto inputs = Pins(writer_.get(), PINDIR_INPUT);
    for (const auto& out : from) {
      Ptr<IEnumMediaTypes> types;
      out->EnumMediaTypes(types.Receive());
      AM_MEDIA_TYPE* first = nullptr;
      ASSERT_EQ(types->Next(1, &first, nullptr), S_OK);
      const bool video = first->majortype == MEDIATYPE_Video;
      DeleteMediaType(first);
      for (const auto& in : inputs) {
        PIN_INFO info{};
        in->QueryPinInfo(&info);
        if (info.pFilter) info.pFilter->Release();
        if (std::u16string(info.achName) == (video ? u"Video" : u"Audio")) {
          ASSERT_EQ(graph_->ConnectDirect(out.get(), in.get(), nullptr), S_OK);
        }
      }
    }
  }

  // In the graph: 1 s of pictures at once, and sound in 10 ms blocks, one
  // each 5 ms.
  Ptr<IBaseFilter> PacedSource(LONG soundBlocks) {
    dshow::testing::StreamPlan pictures{dshow::testing::Rgb32Type(176, 144, 400000), 25, 176 * 144 * 4, 400000};
    dshow::testing::StreamPlan sound{dshow::testing::PcmType(), soundBlocks, 1764, 100000};
    sound.stamp = pictures.stamp = false;
    sound.paceMilliseconds = 5;
    Ptr<IBaseFilter> source;
    source.Attach(
        dshow::testing::Make<dshow::testing::PlannedSource>(std::vector<dshow::testing::StreamPlan>{pictures, sound}));
    graph_->AddFilter(source.get(), u"Source");
    return source;
  }

  LONG Run() {
    auto control = As<IMediaControl>(graph_.get(), IID_IMediaControl);
    if (FAILED(control->Run())) return -1;
    LONG code = 0;
    if (As<IMediaEvent>(graph_.get(), IID_IMediaEvent)->WaitForCompletion(30000, &code) != S_OK) code = 0;
    control->Stop();
    return code;
  }

  std::string dir_;
  Ptr<IGraphBuilder> graph_;
  Ptr<IBaseFilter> writer_;
  Ptr<IWMProfileManager> manager_;
};

TEST_F(AsfWriter, WritesTheProfilesStreamsAndAttributes) {
  auto pins = Source(2.0);
  auto config = As<IConfigAsfWriter2>(writer_.get(), IID_IConfigAsfWriter2);
  ASSERT_EQ(config->ConfigureFilterUsingProfile(Profile(2, 320, 240).get()), S_OK);
  ASSERT_EQ(config->SetIndexMode(TRUE), S_OK);
  SetText(u"Title", u"Harbour at dawn");
  SetText(u"Author", u"Ada Example");
  SetText(u"WM/ToolName", u"Lyrafold");
  SetText(u"Title", u"Harbour at night");  // the last value holds
  const std::string target = Path("out.wmv");
  Connect(pins, target);
  ASSERT_EQ(Run(), EC_COMPLETE);

  ReadBack r = Read(target);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.codecs, (std::vector<std::string>{"wmav2", "wmv2"}));
  EXPECT_EQ(r.width, 320);  // scaled to the profile's picture
  EXPECT_EQ(r.height, 240);
  EXPECT_EQ(r.sampleRate, 44100);
  EXPECT_EQ(r.channels, 2);
  EXPECT_NEAR(r.seconds, 2.0, 0.3);
  EXPECT_EQ(r.tags["title"], "Harbour at night");
  EXPECT_EQ(r.tags["artist"], "Ada Example");  // the demuxer's name for the author
  EXPECT_EQ(r.tags.count("encoder"), 0u);
  EXPECT_EQ(r.tags["WM/ToolName"], "Lyrafold");
  // Nothing but the file is left in the folder.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.path().filename() != "clip.avi";
  EXPECT_EQ(files, 1);
}

TEST_F(AsfWriter, VideoOnlyProfileGivesOneInput) {
  auto pins = Source(1.0, false);
  auto config = As<IConfigAsfWriter2>(writer_.get(), IID_IConfigAsfWriter2);
  ASSERT_EQ(config->ConfigureFilterUsingProfile(Profile(2, 176, 144, false).get()), S_OK);
  EXPECT_EQ(Pins(writer_.get(), PINDIR_INPUT).size(), 1u);
  const std::string target = Path("video.wmv");
  Connect(pins, target);
  ASSERT_EQ(Run(), EC_COMPLETE);
  const ReadBack r = Read(target);
  EXPECT_EQ(r.codecs, (std::vector<std::string>{"wmv2"}));
  EXPECT_NEAR(r.seconds, 1.0, 0.3);
}

TEST_F(AsfWriter, AQualityBasedStreamKeepsItsBitrateAsItsCap) {
  // Grain at the finest quality asks far more than the cap; the pictures
  // spend up to the cap and no more.
  constexpr DWORD kCap = 200000;
  auto pins = Source(2.0, false, true);
  auto config = As<IConfigAsfWriter2>(writer_.get(), IID_IConfigAsfWriter2);
  const auto quality = [](wmf::StreamData& s) {
    const DWORD on = TRUE, finest = 100;
    s.Set(g_wszVBREnabled, WMT_TYPE_BOOL, &on, sizeof on);
    s.Set(g_wszVBRQuality, WMT_TYPE_DWORD, &finest, sizeof finest);
    s.bitrate = kCap;
  };
  ASSERT_EQ(config->ConfigureFilterUsingProfile(Profile(2, 176, 144, false, quality).get()), S_OK);
  const std::string target = Path("capped.wmv");
  Connect(pins, target);
  ASSERT_EQ(Run(), EC_COMPLETE);
  const ReadBack r = Read(target);
  ASSERT_GT(r.seconds, 1.5);
  const double rate = r.videoBytes * 8 / r.seconds;
  EXPECT_LE(rate, kCap * 1.1);
  EXPECT_GE(rate, kCap * 0.5);
}

TEST_F(AsfWriter, AnUnconnectedInputIsLeftOutOfTheFile) {
  // The default profile (sound and pictures) with only the sound connected,
  // as a graph of a music track builds it: a sound file.
  auto pins = Source(1.0);
  std::vector<Ptr<IPin>> sound;
  for (const auto& out : pins) {
    PIN_INFO info{};
    out->QueryPinInfo(&info);
    if (info.pFilter) info.pFilter->Release();
    Ptr<IEnumMediaTypes> types;
    out->EnumMediaTypes(types.Receive());
    AM_MEDIA_TYPE* first = nullptr;
    ASSERT_EQ(types->Next(1, &first, nullptr), S_OK);
    if (first->majortype == MEDIATYPE_Audio) sound.push_back(out);
    DeleteMediaType(first);
  }
  ASSERT_EQ(sound.size(), 1u);
  const std::string target = Path("sound.wma");
  Connect(sound, target);
  EXPECT_EQ(Pins(writer_.get(), PINDIR_INPUT).size(), 2u);
  ASSERT_EQ(Run(), EC_COMPLETE);
  const ReadBack r = Read(target);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.codecs, (std::vector<std::string>{"wmav2"}));
  EXPECT_NEAR(r.seconds, 1.0, 0.3);
}

TEST_F(AsfWriter, NoConnectedInputRefusesToStartAndWritesNothing) {
  const std::string target = Path("none.wmv");
  Connect({}, target);
  auto control = As<IMediaControl>(graph_.get(), IID_IMediaControl);
  EXPECT_EQ(control->Pause(), VFW_E_NOT_CONNECTED);
  control->Stop();
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(AsfWriter, RefusesProfilesItCannotWrite) {
  auto config = As<IConfigAsfWriter2>(writer_.get(), IID_IConfigAsfWriter2);
  Ptr<IWMProfile> empty;
  manager_->CreateEmptyProfile(WMT_VER_9_0, empty.Receive());
  EXPECT_EQ(config->ConfigureFilterUsingProfile(empty.get()), NS_E_INVALID_PROFILE);
  // A video stream of a codec the writer does not have.
  wmf::ProfileData data;
  Ptr<IWMProfile> system;
  manager_->LoadSystemProfile(2, system.Receive());
  ASSERT_TRUE(wmf::ReadProfile(system.get(), &data));
  for (auto& s : data.streams)
    if (s.IsVideo()) reinterpret_cast<VIDEOINFOHEADER*>(s.format.data())->bmiHeader.biCompression = 0x34363248;
  Ptr<IWMProfile> foreign;
  foreign.Attach(wmf::NewProfile(data));
  EXPECT_EQ(config->ConfigureFilterUsingProfile(foreign.get()), NS_E_INVALID_PROFILE);
  // The default profile stays: one audio and one video input.
  EXPECT_EQ(Pins(writer_.get(), PINDIR_INPUT).size(), 2u);
}

TEST_F(AsfWriter, CompleteOnlyWhenEveryInputEnded) {
  // The pictures end at once, the sound half a second later: the run is
  // complete only then, and the file holds both streams to their end.
  Ptr<IBaseFilter> source = PacedSource(100);
  auto config = As<IConfigAsfWriter2>(writer_.get(), IID_IConfigAsfWriter2);
  ASSERT_EQ(config->ConfigureFilterUsingProfile(Profile(2, 176, 144).get()), S_OK);
  const std::string target = Path("paced.wmv");
  Connect(Pins(source.get(), PINDIR_OUTPUT), target);
  ASSERT_EQ(Run(), EC_COMPLETE);
  const ReadBack r = Read(target);
  EXPECT_EQ(r.codecs, (std::vector<std::string>{"wmav2", "wmv2"}));
  EXPECT_NEAR(r.seconds, 1.0, 0.2);
}

TEST_F(AsfWriter, UnfinishedRunKeepsTheOldFile) {
  // Sound paced over seconds: stopped right after the start, the run never
  // ended, and the old file stays with nothing beside it.
  Ptr<IBaseFilter> source = PacedSource(1000);
  const std::string target = Path("kept.wmv");
  { std::ofstream(target) << "old"; }
  auto config = As<IConfigAsfWriter2>(writer_.get(), IID_IConfigAsfWriter2);
  ASSERT_EQ(config->ConfigureFilterUsingProfile(Profile(2, 176, 144).get()), S_OK);
  Connect(Pins(source.get(), PINDIR_OUTPUT), target);
  auto control = As<IMediaControl>(graph_.get(), IID_IMediaControl);
  ASSERT_EQ(control->Run(), S_OK);  // header written, the sound far from its end
  control->Stop();
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.path().filename() != "clip.avi";
  EXPECT_EQ(files, 1);
}

}  // namespace
