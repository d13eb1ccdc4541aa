// The QuickTime Decoder on files made by FFmpeg: an iTunes-style .m4a and an
// .mp4 with video, their pins, their PCM and frames to the end of the
// stream, and their tags through IFilterTagSource.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <map>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/Filters.h"
#include "mediafilters/QtMovieReader.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/testing/OwnedGraph.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/com/automation.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/dshow/testing/graph_helpers.h"
#include "platform/quicktime/version.h"
#include "platform/win32/errors.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;
using namespace mediafilters;

namespace {

// The clip copied by FFmpeg into `path` with these tags (FFmpeg's keys).
bool Tagged(const std::string& clip, const std::string& path, const char* muxer,
            const std::vector<std::pair<const char*, const char*>>& tags) {
  // The packets are copied without decoding, so the tagged file holds the same encoded streams as
  // the plain clip and only the container and its metadata differ.
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, clip.c_str(), nullptr, nullptr) < 0) return false;
  avformat_find_stream_info(in, nullptr);
  AVFormatContext* out = nullptr;
  avformat_alloc_output_context2(&out, nullptr, muxer, path.c_str());
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* s = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar);
    // The tag belongs to the input's container. Zero lets the muxer choose one that is valid in
    // its own format.
    s->codecpar->codec_tag = 0;
    s->time_base = in->streams[i]->time_base;
  }
  for (auto& [key, value] : tags) av_dict_set(&out->metadata, key, value, 0);
  // The header is written only once the file is open. Tags and streams must be in place before it,
  // and the muxer may change the streams' time bases here.
  bool ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  AVPacket* packet = av_packet_alloc();
  while (ok && av_read_frame(in, packet) >= 0) {
    // The output's time base is read again for each packet because the muxer may have replaced the
    // one asked for above; without the rescaling the stamps would be in the wrong unit.
    av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                         out->streams[packet->stream_index]->time_base);
    ok = av_interleaved_write_frame(out, packet) >= 0;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // The trailer completes the file's index, so it is written only when all packets went through.
  ok = ok && av_write_trailer(out) >= 0;
  avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
  return ok;
}

// Make writes a clip, Load opens it in a new decoder, and Render hangs a renderer on one of its
// pins once the test has put the decoder into the graph. The directory and the graph come from the
// base class.
class Decoder : public tests::OwnedGraph {
 protected:
  // The clip is first written untagged as plain.mp4 and then copied under the wanted name with the
  // tags added. Sound alone goes through the "ipod" muxer, which gives the iTunes-style file.
  std::string Make(const char* name, bool video) {
    codecs::testing::ClipSpec clip;
    clip.container = "mp4";
    clip.videoCodec = video ? "libx264" : "";
    clip.audioCodec = "aac";
    clip.seconds = 2;
    const std::string plain = (dir / "plain.mp4").string(), path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(codecs::testing::WriteClip(plain, clip, &error)) << error;
    EXPECT_TRUE(Tagged(plain, path, video ? "mp4" : "ipod",
                       {{"title", "Rain Song"}, {"album", "Houses"}, {"track", "5"}, {"date", "1973"}}));
    return path;
  }
  // The filter is returned even when the load fails as expected, so a test can still look at its
  // pins.
  com::Ptr<IBaseFilter> Load(const std::string& path, HRESULT expected = S_OK) {
    com::Ptr<IBaseFilter> filter = tests::MakeFilter(CreateQtDecoder);
    auto source = tests::Ask<IFileSourceFilter>(filter.get(), IID_IFileSourceFilter);
    EXPECT_EQ(source->Load(com::Widen(path).c_str(), nullptr), expected);
    return filter;
  }
  std::map<std::string, std::string> Tags(IBaseFilter* filter) {
    auto tags = tests::Ask<IFilterTagSource>(filter, IID_IFilterTagSource);
    std::map<std::string, std::string> out;
    int count = 0;
    tags->GetCount(&count);
    for (int i = 0; i < count; ++i) {
      int n = 0, v = 0;
      tags->GetItemLengths(&n, &v, i);
      // One character more than the reported length leaves room for the terminator; c_str() below
      // then cuts the string at the first zero.
      std::string name(size_t(n) + 1, '\0'), value(size_t(v) + 1, '\0');
      tags->GetItem(name.data(), value.data(), i);
      out[name.c_str()] = value.c_str();
    }
    return out;
  }
  std::vector<std::u16string> PinNames(IBaseFilter* filter) {
    std::vector<std::u16string> names;
    com::Ptr<IEnumPins> pins;
    filter->EnumPins(pins.Receive());
    com::Ptr<IPin> pin;
    ULONG got = 0;
    while (pins->Next(1, pin.Receive(), &got) == S_OK) {
      PIN_INFO info{};
      pin->QueryPinInfo(&info);
      // QueryPinInfo hands out a reference to the filter with the name. If it were not released,
      // the decoder would outlive its test.
      if (info.pFilter) info.pFilter->Release();
      names.push_back(info.achName);
    }
    return names;
  }
  // The caller owns the reference that comes back. Both callers take it over with Attach, which
  // adds none of its own.
  IPin* PinOf(IBaseFilter* filter, int index) {
    com::Ptr<IEnumPins> pins;
    filter->EnumPins(pins.Receive());
    IPin* pin = nullptr;
    ULONG got = 0;
    pins->Skip(ULONG(index));
    pins->Next(1, &pin, &got);
    return pin;
  }
  dshow::testing::NullRenderer* Render(IBaseFilter* decoder, int pin) {
    auto* renderer = dshow::testing::Make<dshow::testing::NullRenderer>();
    EXPECT_EQ(graph->AddFilter(renderer, pin ? u"Renderer 2" : u"Renderer 1"), S_OK);
    // The graph took its own reference in AddFilter, so the test gives up the first one. The
    // returned pointer stays good only as long as the graph keeps the renderer.
    renderer->NonDelegatingRelease();
    com::Ptr<IPin> out;
    out.Attach(PinOf(decoder, pin));
    EXPECT_EQ(graph->ConnectDirect(out.get(), renderer->GetPin(0), nullptr), S_OK);
    return renderer;
  }
};

TEST_F(Decoder, AnM4aGivesPcmOfTheRightLengthAndItsTags) {
  com::Ptr<IBaseFilter> decoder = Load(Make("song.m4a", false));
  EXPECT_EQ(PinNames(decoder.get()), std::vector<std::u16string>{u"Audio Pin"});
  // The tags are there straight after the load, before the decoder joins a graph or a pin is
  // connected.
  auto tags = Tags(decoder.get());
  EXPECT_EQ(tags["TT2"], "Rain Song");
  EXPECT_EQ(tags["TAL"], "Houses");
  EXPECT_EQ(tags["TRK"], "5");
  EXPECT_EQ(tags["TYE"], "1973");

  ASSERT_EQ(graph->AddFilter(decoder.get(), u"Decoder"), S_OK);
  auto* renderer = Render(decoder.get(), 0);
  ASSERT_TRUE(RunToEnd());
  // A stereo frame of 16-bit samples is 4 bytes, and 2 s * 44100 = 88200 frames. The margin of
  // 2048 is two AAC blocks of 1024, since encoded sound comes in whole blocks.
  EXPECT_NEAR(double(renderer->bytes.load()) / 4, 88200, 2048) << "2 s of 16-bit stereo at 44.1 kHz";
}

TEST_F(Decoder, AMovieGivesAVideoPinThenAnAudioPinAndFramesToTheEnd) {
  com::Ptr<IBaseFilter> decoder = Load(Make("clip.mp4", true));
  EXPECT_EQ(PinNames(decoder.get()), (std::vector<std::u16string>{u"Video Pin", u"Audio Pin"}));
  ASSERT_EQ(graph->AddFilter(decoder.get(), u"Decoder"), S_OK);
  auto* video = Render(decoder.get(), 0);
  auto* audio = Render(decoder.get(), 1);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(video->rendered.load(), 50);
  // Each frame is 160 * 120 * 4 = 76800 bytes, and 2 s at 25 frames a second give 50 of them.
  EXPECT_EQ(video->bytes.load(), 50LL * 160 * 120 * 4);
  EXPECT_GT(audio->bytes.load(), 0);

  // Its media types: top-down RGB only, and a bottom-up one is refused.
  com::Ptr<IPin> pin;
  pin.Attach(PinOf(decoder.get(), 0));
  AM_MEDIA_TYPE connected{};
  ASSERT_EQ(pin->ConnectionMediaType(&connected), S_OK);
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(connected.pbFormat);
  EXPECT_LT(info->bmiHeader.biHeight, 0);
  EXPECT_NEAR(double(info->AvgTimePerFrame), 400000, 8000) << "the samples over the movie's duration";
  // The copy has a format block of its own, and only its height changes, so a refusal can come
  // only from the line order.
  CMediaType bottomUp(connected);
  reinterpret_cast<VIDEOINFOHEADER*>(bottomUp.pbFormat)->bmiHeader.biHeight = 120;
  // Compared with S_OK because S_FALSE, a usual way to refuse a type, counts as a success code.
  EXPECT_NE(pin->QueryAccept(&bottomUp), S_OK);
  FreeMediaType(connected);
}

TEST_F(Decoder, AFileThatIsNoMovieFailsTheLoad) {
  const std::string path = (dir / "noise.mov").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load begins.
  std::ofstream(path) << "no movie in here";
  com::Ptr<IBaseFilter> decoder = Load(path, VFW_E_INVALID_FILE_FORMAT);
  // A failed load leaves the decoder without pins.
  EXPECT_TRUE(PinNames(decoder.get()).empty());
  Load((dir / "missing.mov").string(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// Before QuickTime 7 (as the platform reports its version) a movie's sound
// comes through a Sound Converter from the media's own data: linear PCM
// whole and in step with the positions, after the video reader in track
// order; sound in a form the converters do not read is left out. From 7 on
// the movie's audio extraction reads it.
TEST_F(Decoder, BeforeQuickTime7TheSoundConverterReadsTheSound) {
  // The reported version is shared by the whole process. The destructor puts it back even when an
  // ASSERT leaves the test early, so later tests do not run under the old version.
  struct ReportedVersion {
    explicit ReportedVersion(int32_t v) { quicktime::SetReportedVersion(v); }
    ~ReportedVersion() { quicktime::SetReportedVersion(0); }
  };
  auto make = [this](const char* name, const char* audio) {
    codecs::testing::ClipSpec clip{"mov", "mjpeg", audio, 2.0};
    const std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(codecs::testing::WriteClip(path, clip, &error)) << error;
    return path;
  };
  const std::string pcm = make("pcm.mov", "pcm_s16be"), aac = make("aac.mov", "aac");
  {
    ReportedVersion older(0x06050000);
    CQtMovieReader reader;
    reader.SetPath(pcm.c_str());
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.GetTrackCount(), 2);
    EXPECT_EQ(reader.GetTrack(0)->GetMediaType(), QtFourCC("vide"));
    auto* sound = dynamic_cast<CQtSoundConverterReader*>(reader.GetTrack(1));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetFormat(), QtFourCC("twos"));
    EXPECT_EQ(sound->GetChannels(), 2);
    EXPECT_EQ(sound->GetBits(), 16);
    EXPECT_EQ(sound->GetSampleRate(), 44100);
    // 88200 bytes are 22050 stereo frames of 4 bytes, half a second at 44.1 kHz.
    EXPECT_EQ(sound->GetReadSize(), 88200);
    // Reads from the current position until Read gives no more, and stores the start of the first
    // block only.
    auto readAll = [&](double* first) {
      std::vector<int16_t> all;
      std::vector<BYTE> buffer(size_t(sound->GetReadSize()));
      long length = long(buffer.size());
      double start = -1, stop = 0;
      bool continuous = false;
      while (sound->Read(buffer.data(), &length, &start, &stop, &continuous)) {
        if (all.empty()) *first = start;
        const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
        all.insert(all.end(), samples, samples + length / 2);
        // Read takes the buffer's size through length and leaves the number of bytes delivered
        // there. Without the reset, a short block would shrink the next request.
        length = long(buffer.size());
      }
      return all;
    };
    double first = -1;
    const std::vector<int16_t> whole = readAll(&first);
    EXPECT_DOUBLE_EQ(first, 0);
    // The clip's tone: 440 Hz times the channel number at 0.3 of full scale.
    std::vector<int16_t> sine(88200 * 2);
    // The samples are interleaved: i % 2 is the channel and i / 2 the moment, so the first channel
    // carries 440 Hz and the second 880 Hz. The comparison below is exact, so the rounding has to
    // match the clip's too.
    for (size_t i = 0; i < sine.size(); ++i)
      sine[i] = int16_t(0.3 * std::sin(2.0 * M_PI * 440.0 * double(i % 2 + 1) * double(i / 2) / 44100) * 32767);
    ASSERT_EQ(whole.size(), sine.size()) << "two seconds of stereo";
    EXPECT_TRUE(std::equal(sine.begin(), sine.end(), whole.begin())) << "big-endian samples turned to the machine's";
    // From 1.0 s to 1.5 s there are 22050 stereo frames, and they have to equal the tone from
    // sample 44100 * 2 on. This shows that both bounds fall on the exact frame.
    sound->SetPosition(1.0);
    sound->SetStop(1.5);
    const std::vector<int16_t> part = readAll(&first);
    EXPECT_DOUBLE_EQ(first, 1.0);
    ASSERT_EQ(part.size(), size_t(22050 * 2));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), sine.begin() + 44100 * 2));
    reader.Close();
    reader.SetPath(aac.c_str());
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.GetTrackCount(), 1) << "no converter reads AAC here";
  }
  // The guard's scope has ended, so this reader opens the same PCM file under the platform's own
  // version and has to choose the other kind of sound reader.
  CQtMovieReader reader;
  reader.SetPath(pcm.c_str());
  ASSERT_TRUE(reader.Open());
  ASSERT_EQ(reader.GetTrackCount(), 2);
  EXPECT_NE(dynamic_cast<CQtAudioExtractionReader*>(reader.GetTrack(1)), nullptr);
}

}  // namespace
