// The ffmpeg-family writers and the MPEG writer on the platform's filters:
// the codec names of the output settings reach the filter as the back-end
// loader's format codes, and the MPEG writer's values its settings.
#include <gtest/gtest.h>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/ThirdPartyFormat.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileWriters.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

namespace {

class FfWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    ASSERT_TRUE(graph.Create());
  }
  void TearDown() override { graph.Release(); }

  template <class I>
  static com::Ptr<I> As(CDirectShowFilter& wrapper, REFIID iid) {
    com::Ptr<I> p;
    if (wrapper.GetFilter()) p.QueryFrom(wrapper.GetFilter(), iid);
    return p;
  }

  win32::testing::TempHome home;
  CDirectShowGraph graph;
};

TEST_F(FfWriters, TheCodecNamesChosenSelectTheFiltersEncodersByTheLoadersCodes) {
  StffMpegLoader loader;
  struct Case {
    int type;
    const char* video;
    const char* audio;
    ULONG videoCode, audioCode;
  } cases[] = {
      {2041, "Flash Video", "ADPCM", 21, 69633},
      {2040, "MJPEG", "MPEG Layer-3", 8, 86017},
      {2022, "MPEG-4", "AAC", 12, 86018},
      {2041, "No Such Codec", "", 21, 86017},  // names the list does not hold: the writer's own
      {2040, "Flash Video", "ADPCM", 21, 86017},  // ADPCM is refused by SWF, which carries MP3 only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.video + "/" + c.audio);
    CffWriter writer(&graph, "ff Writer", CffWriter::GetClassId(c.type));
    writer.SetFormat(c.type);
    writer.SetVideoCodecName(c.video);
    writer.SetAudioCodecName(c.audio);
    writer.SetVideoBitrate(400000);
    writer.SetAudioBitrate(96000);
    writer.SetFilePath(home.Path("out.file").c_str());
    ASSERT_TRUE(writer.Create());
    auto codecs = As<IFfCodecSelection>(writer, IID_IFfCodecSelection);
    ASSERT_TRUE(codecs);
    ULONG video = 0, audio = 0;
    codecs->GetVideoCodec(&video);
    codecs->GetAudioCodec(&audio);
    EXPECT_EQ(video, c.videoCode);
    EXPECT_EQ(audio, c.audioCode);
    auto rates = As<IEncodeRates>(writer, IID_IEncodeRates);
    int videoRate = 0, audioRate = 0;
    rates->GetVideoBitRate(&videoRate);
    rates->GetAudioBitRate(&audioRate);
    EXPECT_EQ(videoRate, 400000);
    EXPECT_EQ(audioRate, 96000);
    writer.Release();
  }
}

// A filter without the codec selection (here the MPEG writer's) keeps its
// own codecs, and the writer is made all the same.
TEST_F(FfWriters, AFilterWithoutCodecSelectionStillWrites) {
  StffMpegLoader loader;
  CffWriter writer(&graph, "ff Writer", CHalvindMpegWriter::kMpegWriter);
  writer.SetFormat(2000);
  writer.SetVideoCodecName("MPEG-1 Video");
  writer.SetVideoBitrate(300000);
  writer.SetFilePath(home.Path("out.mpg").c_str());
  ASSERT_TRUE(writer.Create());
  EXPECT_FALSE(As<IFfCodecSelection>(writer, IID_IFfCodecSelection));
  int rate = 0;
  As<IEncodeRates>(writer, IID_IEncodeRates)->GetVideoBitRate(&rate);
  EXPECT_EQ(rate, 300000);
  writer.Release();
}

TEST_F(FfWriters, TheMpegWriterHandsItsValuesAndStreamCodeToItsFilter) {
  const std::pair<int, int> streams[] = {{300, 0}, {310, 5}, {410, 6}, {420, 7}};
  for (const auto& [format, code] : streams) {
    CHalvindMpegWriter writer(&graph, "Halvind MPEG Writer");
    writer.SetFormat(format);
    writer.SetTvType(1);
    writer.SetFilePath(home.Path("out.mpg").c_str());
    ASSERT_TRUE(writer.Create()) << "the platform's MPEG writer is installed";
    auto settings = As<IMpegWriterSettings>(writer, IID_IMpegWriterSettings);
    ASSERT_TRUE(settings);
    int chosen = -2;
    settings->GetStreamCode(&chosen);
    EXPECT_EQ(chosen, code) << format;
    writer.Release();
  }
}

}  // namespace
