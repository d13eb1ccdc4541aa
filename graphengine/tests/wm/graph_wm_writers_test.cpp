// The Windows Media writers over the platform's ASF writer and runtime: a
// generated clip of raw pictures and PCM demuxed into a codec writer and into
// a profile writer, the result read back with FFmpeg's demuxer; the profiles
// they hand the writer (streams, sizes, rates, bitrate-mode properties), and
// the setups that must fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/WmFileWriters.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/com/com.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/wmf/runtime/Profiles.h"
#include "platform/dshow/wm_header_info.h"
#include "platform/wmf/writer/Register.h"
#include "uikit/storage/CrashGuard.h"

extern "C" {
#include <libavformat/avformat.h>
#include "platform/dshow/guids.h"
}

namespace {

namespace fs = std::filesystem;
using com::Ptr;

// Drives the Windows Media writer classes directly, without the conversion layer above them. Some
// tests only call SetupBeforeConnect and inspect the profile through Current and Stream, with no
// data flowing; others send a generated AVI through Convert and inspect the file through Read. A
// writer takes its settings and file path first, then Create, then SetupBeforeConnect, and only
// then are its pins connected. The fixture owns the graph and the system object that all the
// writers in a test share.
constexpr CLSID kAviSplitter = CLSID_AviSplitter;

// The defaults stand for a file that could not be read, so a failed read shows up in the caller's
// comparisons.
struct ReadBack {
  std::vector<std::string> codecs;
  int width = 0, height = 0;
  double seconds = 0;
  std::string tool;
};

ReadBack Read(const std::string& path) {
  ReadBack r;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return r;
  if (avformat_find_stream_info(ctx, nullptr) >= 0) {
    // FFmpeg marks an unknown duration with a large negative number, which is turned into zero
    // here.
    r.seconds = ctx->duration > 0 ? ctx->duration / double(AV_TIME_BASE) : 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVCodecParameters* par = ctx->streams[i]->codecpar;
      r.codecs.push_back(avcodec_get_name(par->codec_id));
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        r.width = par->width;
        r.height = par->height;
      }
    }
    // The text is copied into the result because closing the context frees the dictionary that
    // holds it.
    if (const AVDictionaryEntry* e = av_dict_get(ctx->metadata, "WM/ToolName", nullptr, 0)) r.tool = e->value;
  }
  avformat_close_input(&ctx);
  return r;
}

// The profile the writer holds now, as plain values.
wmf::ProfileData Current(CWmFileWriter2& writer) {
  Ptr<IWMProfile> profile;
  writer.GetAsfConfig()->GetCurrentProfile(profile.Receive());
  wmf::ProfileData data;
  // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a value.
  // On failure the caller receives whatever was read so far.
  EXPECT_TRUE(wmf::ReadProfile(profile.get(), &data));
  return data;
}

// Returns the first match as a pointer into the caller's data, valid only until that data is
// reassigned or destroyed. Passing false matches any stream that is not video; no match gives
// null.
const wmf::StreamData* Stream(const wmf::ProfileData& data, bool video) {
  for (const auto& s : data.streams)
    if (s.IsVideo() == video) return &s;
  return nullptr;
}

class WmWriters : public ::testing::Test {
 protected:
  // The runtime is linked before the filters are registered, and the runtime path is set before
  // the system object is built. The graph comes last, once the clip exists.
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    wmf::RegisterAsfWriter();
    StCrashGuard::StartRun();
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    CWindowsMediaSystem2::sRuntimePath = LYRA_WMVCORE;
    system_ = std::make_unique<CWindowsMediaSystem2>();
    ASSERT_NE(system_->GetProfileManager(), nullptr);
    clip_ = home_.Path("clip.avi");
    codecs::testing::ClipSpec desc{"avi", "rawvideo", "pcm_s16le", 2.0};
    // The source is smaller than the 320 by 240 asked for in the codec test, so that test passes
    // only if the picture is scaled on its way.
    desc.width = 176;
    desc.height = 144;
    ASSERT_TRUE(codecs::testing::WriteClip(clip_, desc));
    ASSERT_TRUE(graph_.Create());
  }
  // The writers are locals of the test bodies and point at the graph, so they are already
  // destroyed when the graph is released here. The static path and switches are put back for later
  // tests.
  void TearDown() override {
    graph_.Release();
    system_.reset();
    CWindowsMediaSystem2::sRuntimePath.clear();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
  }

  // Source and splitter in the graph, the writer created and set up, the
  // splitter's pins connected to "Video" and "Audio", the graph run to its end.
  bool Convert(CWmFileWriter2& writer, const std::string& target, bool withAudio = true) {
    // Declared before the filters and so destroyed after them. It counts the graph's events, which
    // decide the result at the end.
    graphtest::GraphOwner owner(&graph_);
    CMultiFilesReaderFilter source(&graph_, "File Source");
    source.SetFilePath(clip_.c_str());
    CSplitterFilter splitter(&graph_, "AVI Splitter");
    splitter.SetId(kAviSplitter);
    // The short-circuit order guarantees that pins are asked for only after both filters have been
    // created.
    if (!source.Create() || !splitter.Create() || !source.GetStreamPin(0)->Connect(splitter.GetInputPin()))
      return false;
    writer.SetFilePath(target.c_str());
    writer.SetAudioWanted(withAudio);
    // The ASF writer forms its input pins from the streams of its profile, so the profile has to
    // be settled before the pins are fetched and connected below.
    if (!writer.Create() || !writer.SetupBeforeConnect()) return false;
    if (!splitter.GetVideoPin(0)->Connect(writer.GetVideoInputPin())) return false;
    // With no sound wanted the splitter's audio pin stays unconnected.
    if (withAudio && !splitter.GetAudioPin(0)->Connect(writer.GetAudioInputPin())) return false;
    const std::u16string tool = u"Lyrafold";
    Ptr<IWMHeaderInfo> header;
    header.QueryFrom(writer.GetFilter(), IID_IWMHeaderInfo);
    // Stream number 0 addresses the file as a whole. The length is in bytes and includes the
    // terminator: 8 characters give (8 + 1) * 2 = 18. It is set before Play, ahead of any data
    // being written.
    header->SetAttribute(0, u"WM/ToolName", WMT_TYPE_STRING, reinterpret_cast<const BYTE*>(tool.c_str()),
                         static_cast<WORD>((tool.size() + 1) * 2));
    // Without a clock, samples are not held back until their presentation time, so the run need
    // not take as long as the clip plays.
    graph_.TurnOffReferenceClock();
    if (!graph_.Play()) return false;
    // Waits on a message loop until the completion event is counted. The limit keeps a graph that
    // never completes from hanging the test; it makes Convert return false instead.
    const bool ended = win32::RunMessageLoopUntil([&] { return owner.Count(kGraphComplete) > 0; }, 30000);
    // The graph is stopped before any filter is released, and the filters then go from the writer
    // back to the source. The callers open the target only after this.
    graph_.Stop();
    writer.Release();
    splitter.Release();
    source.Release();
    // Completion alone is not enough: a run that also reported an abort counts as failed.
    return ended && owner.Count(kGraphErrorAbort) == 0;
  }

  win32::testing::TempHome home_;
  std::unique_ptr<CWindowsMediaSystem2> system_;
  std::string clip_;
  // Declared last and so destroyed first, before the system object and the temporary directory.
  CDirectShowGraph graph_;
};

TEST_F(WmWriters, CodecWriterWritesWmv) {
  CWmCodecFileWriter2 writer(&graph_, "WM ASF Writer");
  writer.SetVideoCodecName("Windows Media Video 8");
  writer.SetAudioCodecName("Windows Media Audio 8");
  writer.SetWidth(320);
  writer.SetHeight(240);
  writer.SetFrameRate(25);
  // Mode 2 is a constant bitrate in one pass, and it hands the picture bitrate to the stream, as
  // the mode table further down shows.
  writer.SetVideoBitrateMode(2);
  writer.SetVideoBitrate(400000);
  writer.SetAudioBitrate(128000);
  const std::string target = home_.Path("codec.wmv");
  ASSERT_TRUE(Convert(writer, target));
  const ReadBack r = Read(target);
  EXPECT_EQ(r.codecs, (std::vector<std::string>{"wmav2", "wmv2"}));
  EXPECT_EQ(r.width, 320);
  EXPECT_EQ(r.height, 240);
  EXPECT_NEAR(r.seconds, 2.0, 0.3);
  EXPECT_EQ(r.tool, "Lyrafold");
}

// Calls SetupBeforeConnect again and again on one writer without connecting it. Each successful
// call puts in a new profile, which Current then reads, so a setting that is not changed carries
// over from step to step.
TEST_F(WmWriters, CodecWriterProfile) {
  CWmCodecFileWriter2 writer(&graph_, "WM ASF Writer");
  writer.SetFilePath(home_.Path("unused.wmv").c_str());
  ASSERT_TRUE(writer.Create());
  EXPECT_TRUE(writer.SetupBeforeConnect()) << "no codec names: the writer's own profile";

  writer.SetVideoCodecName("Windows Media Video 8");
  writer.SetAudioCodecName("Windows Media Audio 8");
  writer.SetFrameRate(29.97);
  writer.SetVideoBitrateMode(2);
  writer.SetAudioBitrate(128000);
  ASSERT_TRUE(writer.SetupBeforeConnect());
  wmf::ProfileData data = Current(writer);
  // Fatal, because the following lines index both streams.
  ASSERT_EQ(data.streams.size(), 2u);
  EXPECT_EQ(data.version, WMT_VER_9_0);
  EXPECT_TRUE(data.streams[0].IsAudio());
  EXPECT_EQ(data.streams[0].number, 1);
  EXPECT_EQ(data.streams[1].number, 2);
  const wmf::StreamData* video = Stream(data, true);
  // No picture size, bitrate or quality has been set, so these values are the defaults. The buffer
  // window of 4000 milliseconds and the key frame spacing of 40000000 units of 100 nanoseconds are
  // both four seconds.
  EXPECT_EQ(video->bitrate, 320000u);
  EXPECT_EQ(video->bufferWindow, 4000u);
  EXPECT_EQ(video->keyFrameSpacing, 40000000);
  EXPECT_EQ(video->quality, 95u);
  // The frame time is in units of 100 nanoseconds: 10000000 / 29.97 is 333667.
  EXPECT_EQ(video->Video()->AvgTimePerFrame, 333667);
  EXPECT_EQ(video->Video()->bmiHeader.biWidth, 320);
  // The second argument, 7, equals none of the expected values, so it cannot be mistaken for a
  // property that was really written.
  EXPECT_EQ(video->Number(g_wszVBREnabled, 7), 0u);
  EXPECT_EQ(video->Number(g_wszNumPasses, 7), 1u);

  // Quality mode: VBR with the quality; a stream the engine cannot build
  // (two passes here, or an audio format it lacks) refuses the profile.
  writer.SetVideoBitrateMode(1);
  writer.SetFrameRate(25);
  ASSERT_TRUE(writer.SetupBeforeConnect());
  // Assigning to data invalidates the old video pointer, so the pointer is fetched again from the
  // new data in the same statement.
  video = Stream(data = Current(writer), true);
  EXPECT_EQ(video->Video()->AvgTimePerFrame, 400000);
  EXPECT_EQ(video->Number(g_wszVBREnabled, 7), 1u);
  EXPECT_EQ(video->Number(g_wszVBRQuality, 7), 95u);
  writer.SetVideoBitrateMode(8);
  EXPECT_FALSE(writer.SetupBeforeConnect());
  // Back to a mode that was accepted before, so that the refusal below can come only from the
  // audio bitrate.
  writer.SetVideoBitrateMode(2);
  writer.SetAudioBitrate(100000);
  EXPECT_FALSE(writer.SetupBeforeConnect()) << "audio wanted, not built: refused although video was added";
  // The bitrate that was just refused is still set, but it no longer matters once sound is not
  // wanted: the profile holds the picture alone.
  writer.SetAudioWanted(false);
  EXPECT_TRUE(writer.SetupBeforeConnect());
  EXPECT_EQ(Current(writer).streams.size(), 1u);
}

TEST_F(WmWriters, BitrateModeProperties) {
  CWmCodecFileWriter2 writer(&graph_, "WM ASF Writer");
  writer.SetVideoBitrate(500000);
  struct Case {
    LONG mode;
    DWORD vbr, passes, peak;
  };
  // The modes behave in pairs: 2 and 16 are constant in one pass, 4 and 32 variable in two, 8 and
  // 64 the same with a peak. Mode 0 must leave the stream alone; its sevens are never compared
  // because the loop continues first.
  for (const Case& c : {Case{2, 0, 1, 0}, Case{16, 0, 1, 0}, Case{4, 1, 2, 0}, Case{32, 1, 2, 0}, Case{8, 1, 2, 500000},
                        Case{64, 1, 2, 500000}, Case{0, 7, 7, 0}}) {
    writer.SetVideoBitrateMode(c.mode);
    Ptr<IWMStreamConfig> stream;
    // Attach takes over the reference that the call returns without adding another, so the pointer
    // releases it at the end of each round.
    stream.Attach(system_->GetVideoStream("Windows Media Video 8", 2));
    ASSERT_TRUE(stream);
    // A marker that no mode would write. If it is still 1 afterwards, the bitrate was not touched;
    // modes 2 and 16 must replace it with 500000.
    stream->SetBitrate(1);
    wmf::StreamData before;
    ASSERT_TRUE(wmf::ReadStream(stream.get(), &before));
    writer.ApplyBitrateMode(stream.get());
    wmf::StreamData after;
    ASSERT_TRUE(wmf::ReadStream(stream.get(), &after));
    if (c.mode == 0) {
      EXPECT_EQ(after.properties.size(), before.properties.size());
      continue;
    }
    EXPECT_EQ(after.Number(g_wszVBREnabled, 7), c.vbr) << c.mode;
    EXPECT_EQ(after.Number(g_wszNumPasses, 7), c.passes) << c.mode;
    EXPECT_EQ(after.Number(g_wszVBRBitrateMax, 0), c.peak) << c.mode;
    EXPECT_EQ(after.bitrate, c.mode == 2 || c.mode == 16 ? 500000u : 1u) << c.mode;
  }
}

TEST_F(WmWriters, ProfileWriters) {
  CWmProfileVersion* version = CWmProfilesInfo::sInfo->Find(8);
  ASSERT_NE(version, nullptr);
  // The entry found holds both picture and sound: a copy without sound has one stream, a resized
  // copy two.
  CMediaProfile* stored = version->FindFirst(false);
  ASSERT_NE(stored, nullptr);
  const CString name = stored->GetName();

  CWmProfileFileWriter2 plain(&graph_, "WM ASF Writer");
  plain.SetFilePath(home_.Path("unused.wmv").c_str());
  ASSERT_TRUE(plain.Create());
  EXPECT_TRUE(plain.SetupBeforeConnect()) << "no profile named: nothing configured";
  plain.SetProfileName("No such profile");
  EXPECT_FALSE(plain.SetupBeforeConnect());
  plain.SetProfileName(name);
  plain.SetAudioWanted(false);
  ASSERT_TRUE(plain.SetupBeforeConnect());
  // Dropping the sound must affect only the writer's copy. The catalogue entry is shared, and the
  // writers below look it up again by the same name.
  EXPECT_EQ(Current(plain).streams.size(), 1u) << "a video-only copy";
  EXPECT_TRUE(stored->GetHasAudio()) << "the stored profile is unchanged";

  CWmProfileResizingFileWriter2 resizing(&graph_, "WM ASF Writer 2");
  resizing.SetFilePath(home_.Path("unused.wmv").c_str());
  ASSERT_TRUE(resizing.Create());
  EXPECT_FALSE(resizing.SetupBeforeConnect()) << "a resizing writer needs a name";
  resizing.SetProfileName(name);
  resizing.SetWidth(176);
  resizing.SetHeight(144);
  resizing.SetFrameRate(25);
  ASSERT_TRUE(resizing.SetupBeforeConnect());
  wmf::ProfileData data = Current(resizing);
  EXPECT_EQ(data.streams.size(), 2u);
  // The size and frame time come from the writer's settings, while both streams of the stored
  // profile are kept.
  EXPECT_EQ(Stream(data, true)->Video()->bmiHeader.biWidth, 176);
  EXPECT_EQ(Stream(data, true)->Video()->AvgTimePerFrame, 400000);

  CWmProfileResizingWithBitrateFileWriter2 rebuilt(&graph_, "WM ASF Writer 3");
  rebuilt.SetFilePath(home_.Path("unused.wmv").c_str());
  ASSERT_TRUE(rebuilt.Create());
  rebuilt.SetWidth(320);
  rebuilt.SetHeight(240);
  rebuilt.SetFrameRate(25);
  rebuilt.SetVideoBitrate(250000);
  rebuilt.SetAudioCodecName("Windows Media Audio 8");
  rebuilt.SetSampleRate(32000);
  rebuilt.SetChannels(2);
  rebuilt.SetBits(16);
  rebuilt.SetAudioBitrate(48000);
  // No profile named: the version's first of the kind is rebuilt, in the
  // output's video codec; a codec the runtime lacks refuses the profile.
  wmf::ProfileData base;
  ASSERT_TRUE(wmf::ReadProfile(static_cast<CWmProfile2*>(stored)->GetProfile(), &base));
  constexpr DWORD kWmv1 = 0x31564D57;
  // Guards the checks below: if the stored profile already used this codec, finding it in the
  // rebuilt one would prove nothing.
  ASSERT_NE(Stream(base, true)->Video()->bmiHeader.biCompression, kWmv1);
  rebuilt.SetVideoCodecName("No such codec");
  EXPECT_FALSE(rebuilt.SetupBeforeConnect());
  rebuilt.SetVideoCodecName("Windows Media Video 7");
  ASSERT_TRUE(rebuilt.SetupBeforeConnect());
  data = Current(rebuilt);
  EXPECT_EQ(Stream(data, true)->Video()->bmiHeader.biCompression, kWmv1);
  // The codec is recorded twice, as the compression code and as the subtype GUID, and the two must
  // agree after a rebuild.
  EXPECT_EQ(Stream(data, true)->subtype, com::FourCCGuid(kWmv1));
  EXPECT_EQ(Stream(data, true)->Video()->bmiHeader.biWidth, 320);
  rebuilt.SetProfileName(name);
  ASSERT_TRUE(rebuilt.SetupBeforeConnect());
  data = Current(rebuilt);
  EXPECT_EQ(Stream(data, true)->bitrate, 250000u);
  EXPECT_EQ(Stream(data, false)->Wave()->nSamplesPerSec, 32000u);
  // The wave format counts bytes per second: 48000 / 8 = 6000.
  EXPECT_EQ(Stream(data, false)->Wave()->nAvgBytesPerSec, 6000u);
  // The block alignment of the catalogue's format for those values.
  CAudioCodecInfo* wma = system_->GetAudioCodecs().Find("Windows Media Audio 8", "");
  // The catalogue is searched step by step by sample rate, channels, bits and bitrate, with the
  // same values as set on the writer.
  EXPECT_EQ(Stream(data, false)->Wave()->nBlockAlign,
            wma->Find(32000)->Find(2)->Find(16)->Find(48000)->GetBlockAlign());
}

TEST_F(WmWriters, ProfileWriterWritesWmv) {
  CWmProfileResizingFileWriter2 writer(&graph_, "WM ASF Writer");
  // The name is taken from version 9 of the catalogue, and the writer is given the same version so
  // that its lookup finds that entry.
  writer.SetProfileName(CWmProfilesInfo::sInfo->Find(9)->FindFirst(false)->GetName());
  writer.SetProfileVersion(9);
  writer.SetWidth(176);
  writer.SetHeight(144);
  writer.SetFrameRate(25);
  const std::string target = home_.Path("profile.wmv");
  // Convert switches the sound off, so the finished file must hold a single picture stream.
  ASSERT_TRUE(Convert(writer, target, false));
  const ReadBack r = Read(target);
  EXPECT_EQ(r.codecs, (std::vector<std::string>{"wmv2"}));
  EXPECT_EQ(r.width, 176);
  EXPECT_NEAR(r.seconds, 2.0, 0.3);
}

}  // namespace
