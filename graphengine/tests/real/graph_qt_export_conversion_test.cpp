// Conversions by the file output set into the QuickTime formats, with the
// engine's system object of the main program and the system's filter module
// and the device export module registered as an installation does: each
// format writes the container, codecs, frame size and bitrate its output
// description asks (DV or DVCPRO, 3GP or 3G2, the codecs named, the video
// bitrate); the portable-player formats through the run-time's export step
// from their temporary movie into the final file. Then the stored export
// settings: the MP4 exporter's block asks for a much lower sound bitrate
// than the output description, and the file written with it is smaller by
// that much than the one written without a stored entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "datakit/MediaTags.h"
#include "graphengine/control/SimpleQtExportThread.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/testing/conversion_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/quicktime/QuickTime.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/PersistStorageUtils.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace {

namespace fs = std::filesystem;

// The MP4 exporter's settings block for a sound bitrate, as the exporter's
// own dialog would leave it.
CHandle ExporterBlock(int32_t audioBitRate) {
  // Stays empty when no exporter is found or it gives no settings; the caller has to check the
  // size.
  CHandle block;
  // The zeros for manufacturer, flags and mask match any component of this type and subtype.
  ComponentDescription looking{QtFourCC("spit"), QtFourCC("mpg4"), 0, 0, 0};
  MovieExportComponent exporter = OpenComponent(FindNextComponent(nullptr, &looking));
  if (!exporter) return block;
  // Only the sound bitrate is changed; the other values keep what the structure's defaults give.
  QtExportSettingsValues values;
  values.audioBitRate = audioBitRate;
  QtExporterSetSettingsValues(exporter, values);
  QTAtomContainer settings = nullptr;
  if (MovieExportGetSettingsAsAtomContainer(exporter, &settings) == noErr && settings) {
    // A handle points to a pointer, so one dereference reaches the bytes and GetHandleSize gives
    // their count. The container belongs to the caller here and is disposed of once it has been
    // appended.
    block.Append(*settings, ULONG(GetHandleSize(settings)));
    QTDisposeAtomContainer(settings);
  }
  CloseComponent(exporter);
  return block;
}

// A clip whose pictures are faint noise (no encoder spends less than it is
// given on them, and none needs more than a few Mbit/s): Motion JPEG at 320x240 and 25 frames/s, with a 44.1 kHz stereo
// tone, in AVI.
bool WriteNoiseClip(const std::string& path, double seconds) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0) return false;
  const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  AVCodecContext* v = avcodec_alloc_context3(mjpeg);
  AVCodecContext* a = avcodec_alloc_context3(pcm);
  v->width = 320;
  v->height = 240;
  v->pix_fmt = AV_PIX_FMT_YUVJ420P;
  v->time_base = {1, 25};
  // With the QSCALE flag the encoder works at a constant quality instead of a bitrate. A low
  // quantiser of 3 keeps the noise in the pictures; a coarse one would smooth it away and leave
  // the later encoder little to spend bits on.
  v->global_quality = FF_QP2LAMBDA * 3;
  v->flags |= AV_CODEC_FLAG_QSCALE;
  a->sample_rate = 44100;
  a->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&a->ch_layout, 2);
  a->time_base = {1, 44100};
  AVStream* vs = avformat_new_stream(out, nullptr);
  AVStream* as = avformat_new_stream(out, nullptr);
  // The order matters: the stream parameters are taken from encoders that are already open, and
  // the file has to be open before the header is written. The first failure clears ok, and the
  // later steps that test it are skipped.
  bool ok = avcodec_open2(v, mjpeg, nullptr) >= 0 && avcodec_open2(a, pcm, nullptr) >= 0 &&
            avcodec_parameters_from_context(vs->codecpar, v) >= 0 &&
            avcodec_parameters_from_context(as->codecpar, a) >= 0 && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  // This is only a wish: writing the header may replace a stream's time base, so each packet is
  // rescaled from the encoder's base to the stream's when it is sent.
  vs->time_base = v->time_base;
  as->time_base = a->time_base;
  ok = ok && avformat_write_header(out, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  // A fixed seed gives the same noise on every run, so the measured bitrates can be compared with
  // fixed limits.
  uint32_t seed = 12345;
  // Sends one frame and writes every packet the encoder has ready; a null frame drains what it
  // still holds. The loop ends without clearing ok when the encoder merely wants more input or is
  // finished. The interleaving writer takes over the packet's data, so the packet can be used
  // again without an unref.
  auto send = [&](AVCodecContext* c, AVStream* st, AVFrame* f) {
    ok = ok && avcodec_send_frame(c, f) >= 0;
    while (ok && avcodec_receive_packet(c, packet) >= 0) {
      av_packet_rescale_ts(packet, c->time_base, st->time_base);
      packet->stream_index = st->index;
      ok = av_interleaved_write_frame(out, packet) >= 0;
    }
  };
  // Three seconds give 75 pictures, each followed by its own stretch of sound.
  const int frames = int(seconds * 25);
  for (int i = 0; ok && i < frames; ++i) {
    // Format and size are set on every turn because av_frame_unref clears them, and
    // av_frame_get_buffer needs them to know how much to allocate.
    frame->format = v->pix_fmt;
    frame->width = v->width;
    frame->height = v->height;
    ok = av_frame_get_buffer(frame, 0) >= 0;
    // Plane 0 is brightness at full size, planes 1 and 2 are colour at half the width and height.
    // The top five bits of the generator give 0 to 31, so samples run from 112 to 143, close
    // around mid-grey. Rows are addressed by linesize, which may be larger than the width.
    for (int p = 0; ok && p < 3; ++p)
      for (int y = 0; y < (p ? v->height / 2 : v->height); ++y)
        for (int x = 0; x < (p ? v->width / 2 : v->width); ++x)
          frame->data[p][y * frame->linesize[p] + x] = uint8_t(112 + ((seed = seed * 1103515245u + 12345u) >> 27));
    frame->pts = i;
    send(v, vs, frame);
    av_frame_unref(frame);
    // 44100 / 25 = 1764 samples for each channel, exactly the length of one picture, so sound and
    // picture end together.
    const std::vector<int16_t> tone = codecs::testing::SineS16(44100, 2, 1764);
    frame->format = a->sample_fmt;
    frame->nb_samples = 1764;
    frame->sample_rate = 44100;
    av_channel_layout_default(&frame->ch_layout, 2);
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    if (ok) std::memcpy(frame->data[0], tone.data(), tone.size() * sizeof(int16_t));
    // Sound time is counted in samples: the block for picture 2 starts at 3528, which is 0.08 s,
    // the same moment as picture 2 at 25 a second.
    frame->pts = int64_t(i) * 1764;
    send(a, as, frame);
    av_frame_unref(frame);
  }
  // Only the picture encoder is drained; PCM gives its packet at once and holds nothing back.
  send(v, vs, nullptr);
  ok = ok && av_write_trailer(out) >= 0;
  // Reached on success and failure alike, since errors only clear ok. The file is closed before
  // the context that holds its pointer is freed.
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&v);
  avcodec_free_context(&a);
  avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

// What the probe does not tell: each stream's pixel format and its bitrate
// from the bytes of its packets over its duration.
struct StreamFacts {
  // Empty for sound and for a picture format the demuxer could not tell.
  std::string pixelFormat;
  // In bits per second; 0 when the packets give no usable time span.
  double bitRate = 0;
};
// Returns one entry for each stream in the file's order, or an empty list when the file cannot be
// opened or analysed. It reads the packets without decoding them, so the sizes are those actually
// stored.
std::vector<StreamFacts> ReadStreamFacts(const std::string& path) {
  std::vector<StreamFacts> facts;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(in, nullptr) < 0) {
    avformat_close_input(&in);
    return facts;
  }
  // The start values are reversed extremes: a stream without a single timestamp keeps last below
  // first, and the span below becomes 0 instead of a false number.
  std::vector<int64_t> bytes(in->nb_streams, 0), first(in->nb_streams, INT64_MAX), last(in->nb_streams, INT64_MIN);
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(in, packet) >= 0) {
    const int i = packet->stream_index;
    // The bytes count even when the packet has no timestamp; only the span ignores such packets.
    bytes[i] += packet->size;
    if (packet->pts != AV_NOPTS_VALUE) {
      first[i] = std::min(first[i], packet->pts);
      // The packet's duration is added so that the last picture counts in full: 75 pictures at 25
      // a second span 3.0 s, not 2.96 s. Minimum and maximum are used because packets arrive in
      // decoding order, which can differ from display order.
      last[i] = std::max(last[i], packet->pts + packet->duration);
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    StreamFacts f;
    const AVCodecParameters* p = in->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->format >= 0)
      f.pixelFormat = av_get_pix_fmt_name(AVPixelFormat(p->format));
    // Timestamps become seconds through the stream's time base. As an example, 937500 bytes over 3
    // s give 937500 * 8 / 3 = 2500000 bit/s.
    const double span = last[i] > first[i] ? double(last[i] - first[i]) * av_q2d(in->streams[i]->time_base) : 0;
    f.bitRate = span > 0 ? double(bytes[i]) * 8 / span : 0;
    facts.push_back(f);
  }
  avformat_close_input(&in);
  return facts;
}

// The one description used for both conversions of the stored-settings test, so the two files
// cannot differ because of what was asked. Its sound bitrate of 128000 is the figure the stored
// block has to override.
void Describe(CFileOutputFilters2& set) {
  set.SetVideoCodecName("MPEG-4 Video", "");
  set.SetAudioCodecName("AAC", "");
  set.SetVideoWidth(320);
  set.SetVideoHeight(240);
  set.SetVideoFrameRate(25);
  set.SetVideoBitrate(3000000);
  set.SetAudioSampleRate(44100);
  set.SetAudioChannelCount(2);
  set.SetAudioBitsPerSample(16);
  set.SetAudioBitrate(128000);
}

// Registers both modules and switches capture off, but leaves the engine's system object to the
// tests, because one of them needs to take it down and build it again between two conversions.
class QtExportConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string modules = mHome.Path("modules");
    mModules.push_back(conversiontest::InstallFilters(modules, LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR));
    ASSERT_TRUE(mModules.back());
    // Goes into the same folder as the first module, which has to be installed by then.
    mModules.push_back(std::make_unique<conversiontest::RegisteredModule>(modules, LYRA_EXPORTFILTERS_MODULE,
                                                                         LYRA_REGSVR));
    ASSERT_TRUE(mModules.back()->Registered());
    StCrashGuard::StartRun();
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
  }
  void TearDown() override {
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    // Another static that outlives the test; the next one starts with it off.
    CDirectShowFilter::sPromptError = false;
    mModules.clear();
  }

  // One conversion to the MP4 device format; false when it did not complete.
  static bool Convert(const std::string& input, const std::string& output) {
    const conversiontest::Result result = conversiontest::Convert({input, output, kSplitterMpeg4, &Describe});
    // A conversion that never played is reported here with the engine's error text; the caller
    // only learns whether it completed.
    EXPECT_TRUE(result.played) << result.error.c_str();
    return result.Completed();
  }

  win32::testing::TempHome mHome;
  std::vector<std::unique_ptr<conversiontest::RegisteredModule>> mModules;
};

// Converts the same clip twice with the same description, first without and then with a stored
// settings file. The block asks for 80000 bit/s less sound, which is 30000 bytes over 3 s; the
// final comparison demands 20000 of them, leaving room for encoder and container differences.
TEST_F(QtExportConversion, TheStoredExportSettingsReachTheExporter) {
  StApplicationId application(34921);
  const std::string clip = mHome.Path("clip.avi");
  codecs::testing::ClipSpec shape{"avi", "mjpeg", "pcm_s16le", 3.0};
  shape.width = 320;
  shape.height = 240;
  ASSERT_TRUE(codecs::testing::WriteClip(clip, shape));

  auto system = std::make_unique<CDirectShowSystem2>();
  ASSERT_GT(StQuickTime::sInitialized, 0);
  // Without a stored entry: the output's own rates.
  const std::string plain = mHome.Path("plain.mp4");
  ASSERT_TRUE(Convert(clip, plain));
  // The system object is taken down before the settings file is written and a new one is built
  // afterwards, so the second conversion starts with the file already in place.
  system.reset();

  // The shipped settings file of the main program's MP4 output.
  {
    CQuickTimeExportTypePersist shipped;
    shipped.SetSplitterType(kSplitterMpeg4);
    auto* entry = new CQtExportSettings;
    // Codec names, sample rate and bitrate repeat those in Describe. Even the entry's own bitrate
    // stays at 128000: the 48000 stands in the exporter's block alone, so a smaller file shows
    // that the block itself reached the exporter.
    entry->SetVideoCodecName("MPEG-4 Video");
    entry->SetAudioCodecName("AAC");
    entry->SetAudioSampleRate(44100);
    entry->SetAudioBitrate(128000);
    CHandle block = ExporterBlock(48000);
    // An empty block would make the second conversion a repeat of the first, and the size
    // comparison would then fail for a misleading reason.
    ASSERT_GT(block.GetSize(), 0u);
    entry->SetSettings(block);
    shipped.AddExportSetting(entry);
    ASSERT_TRUE(UPersistStorage::SaveFile(shipped, "QuickTime Export",
                                          UPersistStorage::GetSystemPath("QT71 IPOD.xml").c_str()));
  }
  system = std::make_unique<CDirectShowSystem2>();
  const std::string stored = mHome.Path("stored.mp4");
  ASSERT_TRUE(Convert(clip, stored));
  system.reset();

  // Both files must have the same codecs and about the same length, otherwise their sizes would
  // say nothing about the sound bitrate.
  for (const std::string& path : {plain, stored}) {
    const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(path);
    ASSERT_TRUE(probe.opened) << path;
    EXPECT_EQ(codecs::testing::Codecs(probe), (std::vector<std::string>{"mpeg4", "aac"})) << path;
    EXPECT_NEAR(probe.duration, 3.0, 0.3) << path;
    const codecs::testing::ProbedStream* video = codecs::testing::FirstStream(probe, false);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->decodeErrors, 0);
  }
  // 80 kbit/s less sound over three seconds: some 30 kB.
  EXPECT_LT(fs::file_size(stored) + 20000, fs::file_size(plain));
}

// One QuickTime format as the output description asks it, and what the
// written file holds.
struct FormatCase {
  // Serves as the test's name suffix and as its printed form.
  const char* label;
  ESplitterType type;
  const char* videoCodec;
  const char* audioCodec;
  DWORD videoBitrate;  // asked; 0: the format's own
  ETvType tv;
  // Expected:
  const char* brand;  // the file's major brand, or null when not checked
  // In stream order, picture before sound.
  std::vector<std::string> codecs;
  // The size expected in the file, not the one asked: each row asks for 320x240, yet the DV rows
  // expect the full 720x576 frame.
  int width, height;
  const char* pixelFormat;  // null: not checked
  ULONG exportTag;          // the portable players: the export step's tag; 0: none
};

// The test framework finds this overload by the argument's type; without it a failing row would be
// printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

class QtFormats : public QtExportConversion, public ::testing::WithParamInterface<FormatCase> {};

// Converts a noise clip to the row's format, runs the export step when the row has a tag, then
// checks the final file's container, codecs, size and bitrate. The final name is the same for both
// routes, so the checks after the export do not need to know which one was taken.
TEST_P(QtFormats, WriteWhatTheOutputAsks) {
  const FormatCase& c = GetParam();
  StApplicationId application(34921);
  const std::string clip = mHome.Path("noise.avi");
  // Noise matters for the rows with a bitrate: an encoder would stay far below the cap on simple
  // pictures, and the lower limit could not be tested.
  ASSERT_TRUE(WriteNoiseClip(clip, 3.0));
  auto system = std::make_unique<CDirectShowSystem2>();
  ASSERT_GT(StQuickTime::sInitialized, 0);
  CFormatTypes formats;
  const CFormatType* row = formats.FindFileType(c.type);
  ASSERT_NE(row, nullptr);
  const std::string extension = formats.GetFileExtension(c.type, false).c_str();
  const std::string final = mHome.Path("Clip." + extension);
  // The portable players' output set writes a temporary movie beside the
  // final file, which the run-time's export step then fills.
  const std::string written = c.exportTag ? mHome.Path("Clip temp." + extension) : final;
  auto describe = [&c](CFileOutputFilters2& set) {
    set.SetVideoCodecName(c.videoCodec, "");
    set.SetAudioCodecName(c.audioCodec, "");
    set.SetTvType(c.tv);
    set.SetVideoWidth(320);
    set.SetVideoHeight(240);
    set.SetVideoFrameRate(25);
    set.SetVideoBitrate(c.videoBitrate);
    set.SetAudioSampleRate(44100);
    set.SetAudioChannelCount(2);
    set.SetAudioBitsPerSample(16);
    set.SetAudioBitrate(128000);
  };
  const conversiontest::Result result = conversiontest::Convert({clip, final, c.type, describe});
  // Checked before the conversion's own result, so a file under the wrong name is reported even
  // when the assertions below end the test. For the tagged rows the final file must not exist yet,
  // which shows that the export step is what produces it.
  EXPECT_TRUE(fs::exists(written));
  if (c.exportTag) {
    EXPECT_FALSE(fs::exists(final));
  }
  ASSERT_TRUE(result.played) << result.error.c_str();
  ASSERT_TRUE(result.Completed());
  if (c.exportTag) {
    // The table's tag is compared with the row's and then the table's value is passed on, so the
    // thread gets what the catalogue really holds.
    EXPECT_EQ(row->GetFlag1(), c.exportTag);
    CSimpleQtExportThread thread;
    thread.SetFromFile(written.c_str());
    thread.SetToFile(final.c_str());
    thread.SetExportTag(row->GetFlag1());
    // The thread is given a pointer to these tags, so they have to outlive its work; the wait
    // below holds this scope open until it has stopped.
    CMediaTags tags;
    tags.AddValue("TT2", "Noise");
    thread.SetTags(&tags);
    ASSERT_TRUE(thread.Execute(0));
    // Messages keep being dispatched during the wait, so work the thread posts back here is not
    // held up as it would be by a plain blocking wait.
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return !thread.IsRunning(); }, 60000));
    EXPECT_TRUE(thread.ExportSucceeded()) << thread.GetExportResult();
    // The temporary movie has to be gone once the export has succeeded.
    EXPECT_FALSE(fs::exists(written));
  }
  // The engine is taken down before the file is read back.
  system.reset();

  const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(final);
  ASSERT_TRUE(probe.opened) << final;
  EXPECT_EQ(codecs::testing::Codecs(probe), c.codecs);
  EXPECT_NEAR(probe.duration, 3.0, 0.3);
  if (c.brand) {
    // A missing tag is compared as an empty string, which fails with a readable message; at()
    // alone would throw. Brands have four characters, so "qt  " includes its two spaces.
    EXPECT_EQ(probe.tags.count("major_brand") ? probe.tags.at("major_brand") : "", c.brand);
  }
  const codecs::testing::ProbedStream* video = codecs::testing::FirstStream(probe, false);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->width, c.width);
  EXPECT_EQ(video->height, c.height);
  EXPECT_EQ(video->decodeErrors, 0);
  const codecs::testing::ProbedStream* sound = codecs::testing::FirstStream(probe, true);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->decodeErrors, 0);
  const std::vector<StreamFacts> facts = ReadStreamFacts(final);
  // Entry 0 is taken as the picture below, in line with the codec lists, which name the picture
  // codec first.
  ASSERT_FALSE(facts.empty());
  if (c.pixelFormat) {
    // This is what tells DV from DVCPRO here: both probe as dvvideo at 720x576, but one stores
    // yuv420p and the other yuv411p.
    EXPECT_EQ(facts[0].pixelFormat, c.pixelFormat);
  }
  // The bitrate asked is a cap the encoder fills on pictures of noise.
  if (c.videoBitrate) {
    // For 2500000 asked, the result has to lie between 1500000 and 2625000 bit/s: the lower limit
    // catches a request that was ignored in favour of a smaller rate, the upper one a cap that was
    // not kept.
    EXPECT_GT(facts[0].bitRate, 0.6 * c.videoBitrate);
    EXPECT_LT(facts[0].bitRate, 1.05 * c.videoBitrate);
  }
  // Collects the names that begin with "Clip" in the output folder; exactly the final file may
  // remain, so a forgotten temporary file fails the test. The source is called noise.avi and does
  // not get into the list.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(fs::path(final).parent_path()))
    if (entry.path().filename().string().find("Clip") == 0) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{fs::path(final).filename().string()});
}

// The rows with a tag take the route through the temporary movie, the others are written directly.
// AviNamed leaves the TV type at kTvNone and gets its PAL frame from the codec name, while Dv and
// DvPro get theirs from kTvPal. Labels become part of the test names, so they have to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Formats, QtFormats,
    ::testing::Values(
        FormatCase{"Mov", kSplitterMov, "MPEG-4 Video", "IMA 4:1", 0, kTvNone, "qt  ", {"mpeg4", "adpcm_ima_qt"}, 320,
                   240, nullptr, 0},
        FormatCase{"MovMuLaw", kSplitterMov, "Photo JPEG", "uLaw 2:1", 0, kTvNone, "qt  ", {"mjpeg", "pcm_mulaw"},
                   320, 240, nullptr, 0},
        FormatCase{"MovExportNamed", kSplitterMovExport, "Photo JPEG", "IMA 4:1", 0, kTvNone, "qt  ",
                   {"mjpeg", "adpcm_ima_qt"}, 320, 240, nullptr, 0},
        FormatCase{"MovExportRate", kSplitterMovExport, "H.264", "AAC-LC", 1500000, kTvNone, "qt  ", {"h264", "aac"},
                   320, 240, nullptr, 0},
        FormatCase{"Dv", kSplitterQuickTimeDv, "DV", "DV Audio", 0, kTvPal, nullptr, {"dvvideo", "pcm_s16le"}, 720,
                   576, "yuv420p", 0},
        FormatCase{"DvPro", kSplitterQuickTimeDvPro, "DVPRO", "DV Audio", 0, kTvPal, nullptr,
                   {"dvvideo", "pcm_s16le"}, 720, 576, "yuv411p", 0},
        FormatCase{"ThreeGp", kSplitter3gp, "MPEG-4 Video", "AAC-LC", 0, kTvNone, "3gp4", {"mpeg4", "aac"}, 320, 240,
                   nullptr, 0},
        FormatCase{"ThreeG2", kSplitter3g2, "MPEG-4 Video", "AAC-LC", 0, kTvNone, "3g2a", {"mpeg4", "aac"}, 320, 240,
                   nullptr, 0},
        FormatCase{"Mp4Rate", kSplitterMpeg4, "MPEG-4 Video Basic", "AAC-LC", 2500000, kTvNone, nullptr,
                   {"mpeg4", "aac"}, 320, 240, nullptr, 0},
        FormatCase{"AppleTvRate", kSplitterAppleTv, "H.264", "AAC-LC", 2500000, kTvNone, nullptr, {"h264", "aac"},
                   320, 240, nullptr, QtFourCC("M4VH")},
        FormatCase{"iPod", kSplitteriPod, "H.264", "AAC-LC", 0, kTvNone, nullptr, {"h264", "aac"}, 320, 240,
                   nullptr, QtFourCC("M4V ")},
        FormatCase{"iPhone", kSplitteriPhone, "H.264", "AAC-LC", 0, kTvNone, nullptr, {"h264", "aac"}, 320, 240,
                   nullptr, QtFourCC("M4VP")},
        FormatCase{"AviNamed", kSplitterQuickTimeAvi, "DV - PAL", "ALaw 2:1", 0, kTvNone, nullptr,
                   {"dvvideo", "pcm_alaw"}, 720, 576, "yuv420p", 0}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
