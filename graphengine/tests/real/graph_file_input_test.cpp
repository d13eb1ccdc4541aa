// The file input set over the platform's own filters on generated files of
// each container: which source and splitter the catalogue search chose, the
// pins it offers, a second build with the recorded ids, the tags it reads,
// and the failures of a file nothing reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/testing/id3_builder.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/CrashGuard.h"
#include "platform/dshow/guids.h"

namespace {

namespace fs = std::filesystem;
using codecs::testing::ClipSpec;

constexpr CLSID kFileSource = GUID_NULL;  // the catalogue's "File Source": the graph places the file reader
constexpr CLSID kWavParse = CLSID_WavParser;
constexpr CLSID kAviSplitter = CLSID_AviSplitter;

std::string Text(const CMediaTags& tags, const char* id) {
  CNamedValue* value = tags.FindValue(id);
  return value ? value->GetValue().str() : std::string("<none>");
}

class FileInput : public codecs::testing::ClipFixture {
 protected:
  static void SetUpTestSuite() {
    ClipFixture::SetUpTestSuite();
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    sHome = new win32::testing::TempHome;
    StCrashGuard::StartRun();
    sMaps = new CTagMaps;
    sCatalogue = new CSplitterInfo;
    sFolder = (fs::path(sHome->Root()) / "media").string();
    fs::create_directories(sFolder);
  }
  static void TearDownTestSuite() {
    delete sCatalogue;
    delete sMaps;
    delete sHome;
    ClipFixture::TearDownTestSuite();
  }
  void SetUp() override { ASSERT_TRUE(mGraph.Create()); }
  void TearDown() override { mGraph.Release(); }

  static win32::testing::TempHome* sHome;
  static CTagMaps* sMaps;
  static CSplitterInfo* sCatalogue;
  static std::string sFolder;
  CDirectShowGraph mGraph;
};

win32::testing::TempHome* FileInput::sHome = nullptr;
CTagMaps* FileInput::sMaps = nullptr;
CSplitterInfo* FileInput::sCatalogue = nullptr;
std::string FileInput::sFolder;

struct SOpenCase {
  const char* name;
  ClipSpec desc;
  CLSID source, splitter;  // the source and splitter 0 the search chooses
  bool chain;
  int video, audio;
};

TEST_F(FileInput, EachContainerOpensThroughTheCatalogueAndAgainWithTheRecordedIds) {
  const SOpenCase cases[] = {
      {"tone.wav", {"wav", "", "pcm_s16le", 1.0}, kFileSource, kWavParse, true, 0, 1},
      {"tone.mp3", {"mp3", "", "libmp3lame", 1.0}, kFileSource, CLSID_MpegStreamSplitter, true, 0, 1},
      {"clip.avi", {"avi", "mpeg4", "libmp3lame", 1.0}, kFileSource, kAviSplitter, true, 1, 1},
      {"clip.mpg", {"mpeg", "mpeg1video", "mp2", 1.0}, kFileSource, CLSID_MpegStreamSplitter, true, 1, 1},
      // No QuickTime reader here: the catalogue's next candidate reads MPEG-4.
      {"clip.mp4", {"mp4", "mpeg4", "aac", 1.0}, kFileSource, CLSID_3ivxSplitter, true, 1, 1},
      {"tone.m4a", {"ipod", "", "aac", 1.0}, kFileSource, CLSID_3ivxSplitter, true, 0, 1},
      // The Windows Media source shows its own video and audio pins.
      {"clip.wmv", {"asf", "wmv2", "wmav2", 1.0}, CLSID_WMSourceFilter, GUID_NULL, false, 1, 1},
  };
  for (const SOpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Clip(c.name, c.desc);
    GUID sourceId = GUID_NULL, splitterIds[4];
    {
      CFileInputFilters2 input(&mGraph);
      input.SetFilePath(path.c_str());
      ASSERT_TRUE(input.CreateAndConnect()) << input.GetErrorText().str();
      EXPECT_TRUE(input.GetErrorText().IsEmpty());
      EXPECT_EQ(input.GetInputId(), c.source);
      EXPECT_EQ(input.GetSplitterId(0), c.splitter);
      EXPECT_EQ(input.GetSplitterId(1), GUID_NULL);
      EXPECT_EQ(input.GetChainSplitter(), c.chain) << "the file reader has one byte stream";
      EXPECT_EQ(input.GetVideoPinCount(kOutputProcessing), c.video);
      EXPECT_EQ(input.GetAudioPinCount(kOutputProcessing), c.audio);
      EXPECT_EQ(input.GetVideoPinCount(kOutputRender), 0) << "pins go to processing sets only";
      EXPECT_EQ(input.GetTotalAudioPinCount(), c.audio);
      ASSERT_NE(input.GetAudioPin(kOutputProcessing, 0), nullptr);
      EXPECT_EQ(input.GetAudioPin(kOutputProcessing, c.audio), nullptr);

      input.ReconnectSeeker();
      double seconds = 0;
      EXPECT_TRUE(mGraph.GetDuration(&seconds));
      EXPECT_NEAR(seconds, 1.0, 0.15);
      mGraph.DisconnectSeeker();
      sourceId = input.GetInputId();
      for (int i = 0; i < 4; ++i) splitterIds[i] = input.GetSplitterId(i);
      input.Disconnect();
      input.Release();
      EXPECT_EQ(input.GetSource(), nullptr);
      EXPECT_EQ(input.GetSplitter(0), nullptr);
    }
    // The recorded ids build the same chain without a search.
    CFileInputFilters2 again(&mGraph);
    again.SetFilePath(path.c_str());
    again.SetInputId(sourceId);
    for (int i = 0; i < 4; ++i) again.SetSplitterId(splitterIds[i], i);
    again.SetChainSplitter(c.chain);
    ASSERT_TRUE(again.CreateAndConnect()) << again.GetErrorText().str();
    EXPECT_EQ(again.GetAudioPinCount(kOutputProcessing), c.audio);
    EXPECT_EQ(again.GetVideoPinCount(kOutputProcessing), c.video);
  }
}

TEST_F(FileInput, ExtensionsAreLookedUpInLowerCaseAndAFileWithoutOneTriesEverySource) {
  std::string wav = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0});
  std::string upper = (fs::path(sFolder) / "TONE.WAV").string();
  fs::copy_file(wav, upper, fs::copy_options::overwrite_existing);
  EXPECT_EQ(CFileInputFilters2::GetLowerExtension(upper.c_str()), "wav");
  {
    CFileInputFilters2 input(&mGraph);
    input.SetFilePath(upper.c_str());
    ASSERT_TRUE(input.CreateAndConnect());
    EXPECT_EQ(input.GetSplitterId(0), kWavParse);
  }
  // The last dot lies in a folder name: no extension, every file source in
  // catalogue order, of which the first splitter behind the file reader reads it.
  fs::create_directories(fs::path(sFolder) / "v1.0");
  std::string bare = (fs::path(sFolder) / "v1.0" / "tone").string();
  fs::copy_file(wav, bare, fs::copy_options::overwrite_existing);
  EXPECT_EQ(CFileInputFilters2::GetLowerExtension(bare.c_str()), "");
  CFileInputFilters2 input(&mGraph);
  input.SetFilePath(bare.c_str());
  EXPECT_FALSE(input.DynamicConnectInputPreferedPath());
  ASSERT_TRUE(input.CreateAndConnect());
  EXPECT_EQ(input.GetSplitterId(0), kAviSplitter);
  EXPECT_EQ(input.GetAudioPinCount(kOutputProcessing), 1);
}

TEST_F(FileInput, AFileNothingReadsFailsAndLeavesNoFilterOrIdBehind) {
  for (const char* name : {"noise.mp4", "noise.xyz"}) {
    SCOPED_TRACE(name);
    std::string path = (fs::path(sFolder) / name).string();
    std::ofstream(path) << std::string(4096, 'x');
    CFileInputFilters2 input(&mGraph);
    input.SetFilePath(path.c_str());
    EXPECT_FALSE(input.CreateAndConnect());
    // The innermost failure survives the outer texts: the file reader opened
    // it and no splitter read what it gave.
    EXPECT_EQ(input.GetErrorText(), "Unable to create splitter.");
    EXPECT_EQ(input.GetInputId(), GUID_NULL);
    EXPECT_EQ(input.GetSplitterId(0), GUID_NULL);
    EXPECT_EQ(input.GetSource(), nullptr);
    EXPECT_EQ(input.GetTotalAudioPinCount(), 0);
  }
  // A missing file: the reader itself fails.
  CFileInputFilters2 missing(&mGraph);
  missing.SetFilePath((fs::path(sFolder) / "missing.wav").c_str());
  missing.SetSplitterId(kWavParse, 0);
  EXPECT_FALSE(missing.CreateAndConnect());
  EXPECT_EQ(missing.GetErrorText(), "Unable to create file source.");
  // Fixed ids are not searched: without them Create alone fails.
  CFileInputFilters2 none(&mGraph);
  EXPECT_FALSE(none.Create());
  EXPECT_EQ(none.GetErrorText(), "Unable to create input filters.");
}

TEST_F(FileInput, ThePairBuildsTheSecondFileOnlyAfterTheFirst) {
  std::string wav = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0});
  std::string avi = Clip("clip.avi", {"avi", "mpeg4", "libmp3lame", 1.0});
  {
    CDualFileInputFilters2 pair(&mGraph);
    pair.SetFilePath(avi.c_str());
    pair.SetFilePath2(wav.c_str());
    ASSERT_TRUE(pair.CreateAndConnect());
    EXPECT_EQ(pair.GetVideoPinCount(kOutputProcessing), 1);
    ASSERT_EQ(pair.GetAudioPinCount(kOutputProcessing), 2);
    EXPECT_EQ(pair.GetAudioPin(kOutputProcessing, 0), pair.GetFirst().GetAudioPin(kOutputProcessing, 0));
    EXPECT_EQ(pair.GetAudioPin(kOutputProcessing, 1), pair.GetSecond().GetAudioPin(kOutputProcessing, 0));
    EXPECT_FALSE(pair.Create()) << "only the pair's own build";
  }
  CDualFileInputFilters2 pair(&mGraph);
  pair.SetFilePath((fs::path(sFolder) / "missing.avi").c_str());
  pair.SetFilePath2(wav.c_str());
  EXPECT_FALSE(pair.CreateAndConnect());
  EXPECT_EQ(pair.GetSecond().GetSource(), nullptr);
}

TEST_F(FileInput, TagsComeFromTheFileOfAnMp3AndFromTheItemListOfAnMpeg4File) {
  // An MP3 with an ID3v2.3 tag in UTF-16 and an ID3v1 tag.
  std::string plain = Clip("plain.mp3", {"mp3", "", "libmp3lame", 1.0});
  std::string tagged = (fs::path(sFolder) / "tagged.mp3").string();
  {
    std::ifstream in(plain, std::ios::binary);
    std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    audio = id3test::WithoutId3v2(audio);
    id3test::Tag v2(3);
    v2.Frame("TIT2", id3test::Utf16Text(u"Caf\u00e9 \u266b", true));
    v2.Frame("TCON", id3test::Latin1Text("(17)"));
    std::ofstream out(tagged, std::ios::binary);
    out << v2.Bytes() << audio << id3test::Id3v1("", "Artist One", "Album One", "2001", "", 4, 255);
  }
  CFileInputFilters2 mp3(&mGraph);
  mp3.SetFilePath(tagged.c_str());
  ASSERT_TRUE(mp3.CreateAndConnect());
  CMediaTags tags;
  EXPECT_FALSE(mp3.GetTags(tags)) << "callers read the tags object";
  EXPECT_EQ(Text(tags, "TT2"), "Caf\u00e9 \u266b") << "an empty ID3v1 title leaves the ID3v2 one";
  EXPECT_EQ(Text(tags, "TP1"), "Artist One");
  EXPECT_EQ(Text(tags, "TAL"), "Album One");
  EXPECT_EQ(Text(tags, "TCO"), "Rock");
  EXPECT_EQ(Text(tags, "TRK"), "4");

  // MPEG-4 item lists read from the file, Windows Media attributes from the source.
  for (const char* name : {"tagged.mp4", "tagged.m4a", "tagged.wmv"}) {
    SCOPED_TRACE(name);
    const std::string kind = fs::path(name).extension().string();
    ClipSpec desc{kind == ".mp4"   ? "mp4"
                  : kind == ".m4a" ? "ipod"
                                   : "asf",
                  kind == ".m4a" ? "" : "mpeg4", kind == ".wmv" ? "wmav2" : "aac", 1.0};
    desc.tags = {{"title", "Movie \u00e9"}, {"album", "Album Two"}, {"track", "7"}};
    CFileInputFilters2 mp4(&mGraph);
    mp4.SetFilePath(Clip(name, desc).c_str());
    ASSERT_TRUE(mp4.CreateAndConnect());
    CMediaTags movie;
    mp4.GetTags(movie);
    EXPECT_EQ(Text(movie, "TT2"), "Movie \u00e9");
    EXPECT_EQ(Text(movie, "TAL"), "Album Two");
    EXPECT_EQ(Text(movie, "TRK"), "7");
  }
}

TEST_F(FileInput, TagsOfContainersTheFfmpegFiltersReadReachTheTagList) {
  // Read by a splitter behind the file reader (WAV, AVI, Ogg, Matroska, FLV)
  // or by the decoding source (AIFF). Under FFmpeg's keys, as the containers
  // were written; ids the container has no room for are not expected (RIFF INFO holds no album artist or
  // disc, an AIFF written without ID3 only its name).
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"title", "\u00c9t\u00e9 \u266b"}, {"artist", "Zo\u00eb \u00c5ngstr\u00f6m"}, {"album", "\u0141\u00f3d\u017a"},
      {"album_artist", "Ensemble"},    {"track", "3"},  {"disc", "2"}, {"date", "2024"}, {"genre", "Rock"}};
  const std::map<std::string, std::string> ids = {{"title", "TT2"}, {"artist", "TP1"}, {"album", "TAL"},
                                                  {"album_artist", "TP2"}, {"track", "TRK"}, {"disc", "TPA"},
                                                  {"date", "TYE"}, {"genre", "TCO"}};
  const std::vector<std::string> riff = {"title", "artist", "album", "track", "date", "genre"};
  const std::vector<std::string> all = {"title", "artist", "album", "album_artist", "track", "disc", "date", "genre"};
  const struct {
    const char* name;
    ClipSpec desc;
    std::vector<std::string> carried;
  } cases[] = {
      {"tagged.wav", {"wav", "", "pcm_s16le", 1.0}, riff},
      {"tagged.avi", {"avi", "mpeg4", "libmp3lame", 1.0}, riff},
      {"tagged.aiff", {"aiff", "", "pcm_s16be", 1.0}, {"title"}},
      {"tagged.ogg", {"ogg", "", "libvorbis", 1.0}, all},  // Vorbis comments live on the stream
      {"tagged.mkv", {"matroska", "mpeg4", "libvorbis", 1.0}, all},
      {"tagged.flv", {"flv", "flv", "libmp3lame", 1.0, 160, 120, 25, 25, 22050}, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClipSpec desc = c.desc;
    desc.tags = tags;
    CFileInputFilters2 input(&mGraph);
    input.SetFilePath(Clip(c.name, desc).c_str());
    ASSERT_TRUE(input.CreateAndConnect()) << input.GetErrorText().str();
    CMediaTags read;
    input.GetTags(read);
    for (const std::string& key : c.carried) {
      std::string value;
      for (const auto& [name, text] : tags)
        if (name == key) value = text;
      EXPECT_EQ(Text(read, ids.at(key).c_str()).substr(0, value.size()), value) << key;
    }
  }
}

}  // namespace
