// The QuickTime settings of outputs: the export settings entry of an output
// (made with the nearest entry's block before the dialog opens), the
// exporter's dialog only for formats exported through QuickTime, the stored
// compressor block of a codec, a codec the compressor's dialog chose that the
// list lacked, the batch walks over the audio combinations, and the
// runtime's own dialogs (which answer "cancelled").
#include <string>
#include <vector>

#include "graphengine/catalog/QuickTimeCodecs.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "platform/quicktime/QuickTime.h"
#include "studio_test_support.h"
#include "studioui/controllers/QuickTimeOutputSettings.h"
#include "studioui/controllers/VideoOutputController.h"

using namespace studio_test;

namespace {

std::string Text(const CHandle& h) { return std::string(reinterpret_cast<const char*>(h.GetBuffer()), h.GetSize()); }

void Fill(CHandle& h, const char* text) {
  h.Clear();
  h.Append(text, ULONG(std::string(text).size()));
}

// Dialogs that tell what they were given and answer as told.
class ScriptedDialogs : public CQuickTimeDialogs {
 public:
  bool EditExportSettings(ULONG fileType, CHandle& settings) override {
    exportTypes.push_back(fileType);
    exportGiven.push_back(Text(settings));
    if (!exportAnswer) return false;
    Fill(settings, exportAnswer);
    return true;
  }
  bool EditCompressorSettings(SQtCompressorChoice& choice) override {
    compressorGiven.push_back(choice.format);
    givenQuality = choice.quality;
    if (!compressorAnswer) return false;
    choice = *compressorAnswer;
    return true;
  }
  std::vector<ULONG> exportTypes;
  std::vector<std::string> exportGiven;
  const char* exportAnswer = "edited";
  std::vector<ULONG> compressorGiven;
  ULONG givenQuality = 0;
  const SQtCompressorChoice* compressorAnswer = nullptr;
};

class QuickTimeSettingsTest : public StudioFixture {
 protected:
  QuickTimeSettingsTest() {
    CQuickTimeDialogs::Set(&mDialogs);
    mOutput.SetSplitterType(kSplitterMpeg4);
    mOutput.SetTvType(kTvNtsc);
    mOutput.GetVideoOutput().SetDisplayName("MPEG-4 Video");
    mOutput.GetAudioOutput().SetDisplayName("AAC");
    SetAudio(mOutput.GetAudioOutput(), 44100, 2, 16, 128000);
  }
  ~QuickTimeSettingsTest() override { CQuickTimeDialogs::Set(nullptr); }

  CQtExportSettings* Stored(ULONG rate, USHORT channels, ULONG bitrate) {
    return mExport.Find(kSplitterMpeg4, kTvNtsc, "MPEG-4 Video", "AAC", rate, channels, 16, bitrate);
  }

  ScriptedDialogs mDialogs;
  CQuickTimeExportPersist mExport;
  CQuickTimePersist mData;
  CMediaOutput2 mOutput;
};

TEST_F(QuickTimeSettingsTest, ANewCombinationStartsFromTheNearestEntry) {
  auto* near = new CQtExportSettings;
  near->SetTvType(kTvNtsc);
  near->SetVideoCodecName("MPEG-4 Video");
  near->SetAudioCodecName("AAC");
  near->SetAudioSampleRate(44100);
  near->SetAudioBitrate(96000);
  near->SetSettings(reinterpret_cast<const BYTE*>("near"), 4);
  mExport.Add(kSplitterMpeg4)->AddExportSetting(near);

  ASSERT_TRUE(RunQuickTimeExportSettings(&mOutput));
  ASSERT_EQ(mDialogs.exportGiven, (std::vector<std::string>{"near"}));
  EXPECT_EQ(mDialogs.exportTypes, (std::vector<ULONG>{QtFourCC("mpg4")}));
  CQtExportSettings* made = Stored(44100, 2, 128000);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Text(made->GetSettings()), "edited");
  EXPECT_EQ(Text(near->GetSettings()), "near");

  // The entry is there now: the dialog edits its own block. A cancel keeps it.
  mDialogs.exportAnswer = nullptr;
  EXPECT_FALSE(RunQuickTimeExportSettings(&mOutput));
  EXPECT_EQ(mDialogs.exportGiven.back(), "edited");
  EXPECT_EQ(Text(made->GetSettings()), "edited");
  EXPECT_EQ(mExport.Add(kSplitterMpeg4)->GetExportSettingCount(), 2);
}

TEST_F(QuickTimeSettingsTest, OnlyFormatsExportedThroughQuickTimeOpenTheExporter) {
  struct Case {
    ESplitterType type;
    bool opens;
  };
  for (const Case& c : {Case{kSplitterMpeg4, true}, Case{kSplitterMovExport, true}, Case{kSplitterWmv, false},
                        Case{kSplitterWav, false}, Case{static_cast<ESplitterType>(4242), false}}) {
    mDialogs.exportTypes.clear();
    mOutput.SetSplitterType(c.type);
    CHandle settings;
    EXPECT_EQ(ShowQuickTimeExportDialog(&mOutput, settings), c.opens) << c.type;
    EXPECT_EQ(mDialogs.exportTypes.size(), c.opens ? 1u : 0u) << c.type;
  }
  COutputType2 plain;  // no tracks: no entry to edit
  plain.SetSplitterType(kSplitterMpeg4);
  EXPECT_FALSE(RunQuickTimeExportSettings(&plain));
}

TEST_F(QuickTimeSettingsTest, NothingWithoutTheStores) {
  {
    CQuickTimeExportPersist second;  // not the process's store
    EXPECT_EQ(CQuickTimeExportPersist::sData, &mExport);
  }
  CQuickTimePersist* data = CQuickTimePersist::sData;
  CQuickTimePersist::sData = nullptr;
  EXPECT_FALSE(RunQuickTimeExportSettings(&mOutput));
  EXPECT_TRUE(mDialogs.exportTypes.empty());
  CQuickTimePersist::sData = data;
}

TEST_F(QuickTimeSettingsTest, CompressorSettingsOfTheCodec) {
  StQuickTimeLoader loader;
  StQtCodecs* movie = loader.GetSplitterCodecs(kSplitterMov);
  ASSERT_NE(movie, nullptr);
  ASSERT_GT(movie->GetVideoCodecCount(), 0);
  const CString name = movie->GetVideoCodecName(0);
  const ULONG format = movie->GetVideoCodecFormatByName(name.c_str());
  mData.GetVideoData().AddTag(format, "stored", 6);
  CVideoOutput2& video = mOutput.GetVideoOutput();
  video.SetDisplayName(name.c_str());

  // Looked at without a dialog: the stored block, once.
  ApplyQuickTimeCodecSettings(kSplitterMov, &video, false);
  EXPECT_EQ(Text(video.GetSettings()), "stored");
  EXPECT_TRUE(mDialogs.compressorGiven.empty());
  video.SetSettings(reinterpret_cast<unsigned char*>(const_cast<char*>("mine")), 4);
  ApplyQuickTimeCodecSettings(kSplitterMov, &video, false);
  EXPECT_EQ(Text(video.GetSettings()), "mine");

  // A format no list knows yet: added under its four characters and chosen.
  SQtCompressorChoice chosen;
  chosen.format = QtFourCC("zq42");
  chosen.frameRate = 12.5;
  chosen.keyFrame = 7;
  chosen.quality = 512;
  chosen.bitrate = 900000;
  Fill(chosen.settings, "chosen");
  mDialogs.compressorAnswer = &chosen;
  video.SetQuality(50);
  ApplyQuickTimeCodecSettings(kSplitterMov, &video, true);
  EXPECT_EQ(mDialogs.compressorGiven, (std::vector<ULONG>{format}));
  EXPECT_EQ(mDialogs.givenQuality, 512u);
  EXPECT_EQ(video.GetDisplayName(), "zq42");
  CVideoCodecInfo* added = movie->FindVideoCodec(QtFourCC("zq42"));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetBlockSize(), 1);
  EXPECT_EQ(added->GetEncoderControl(), 32);
  EXPECT_DOUBLE_EQ(video.GetVideoInfo().GetFrameRate(), 12.5);
  EXPECT_EQ(video.GetKeyFrame(), 7u);
  EXPECT_EQ(video.GetQuality(), 50);
  EXPECT_EQ(video.GetBitrate(), 900000u);
  EXPECT_EQ(Text(video.GetSettings()), "chosen");
  CTaggedHandle* kept = mData.GetVideoData().FindTag(QtFourCC("zq42"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Text(kept->GetData()), "chosen");

  // A cancelled dialog changes nothing; without the lists nothing happens.
  mDialogs.compressorAnswer = nullptr;
  EXPECT_FALSE(ShowQuickTimeCompressorDialog(kSplitterMov, &video));
  EXPECT_EQ(video.GetDisplayName(), "zq42");
  EXPECT_FALSE(ShowQuickTimeCompressorDialog(static_cast<ESplitterType>(4242), &video));
}

TEST_F(QuickTimeSettingsTest, BatchWalksOverTheAudioCombinations) {
  ULONG rate = 0, bitrate = 0;
  USHORT channels = 0, bits = 0;
  ASSERT_TRUE(FindEmptyQuickTimeSettings(&mOutput, rate, channels, bits, bitrate));
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(bitrate, 32000u);

  // Every missing combination until a cancel; the third dialog cancels.
  int answered = 0;
  class CancelThird : public ScriptedDialogs {
   public:
    explicit CancelThird(int& n) : count(n) {}
    bool EditExportSettings(ULONG type, CHandle& settings) override {
      return ++count < 3 && ScriptedDialogs::EditExportSettings(type, settings);
    }
    int& count;
  } dialogs(answered);
  CQuickTimeDialogs::Set(&dialogs);
  RunQuickTimeSettings(&mOutput);
  EXPECT_EQ(answered, 3);
  EXPECT_NE(Stored(22050, 1, 32000), nullptr);
  EXPECT_NE(Stored(22050, 1, 48000), nullptr);
  ASSERT_TRUE(FindEmptyQuickTimeSettings(&mOutput, rate, channels, bits, bitrate));
  // The cancelled one's entry was made before its dialog opened.
  EXPECT_EQ(bitrate, 128000u);
  CQuickTimeDialogs::Set(&mDialogs);
}

TEST_F(QuickTimeSettingsTest, TheVideoControllerOfAMovieOutputKeepsTheCodecsBlock) {
  StQuickTimeLoader loader;
  StQtCodecs* movie = loader.GetSplitterCodecs(kSplitterMov);
  ASSERT_NE(movie, nullptr);
  ASSERT_GE(movie->GetVideoCodecCount(), 2);
  const CString first = movie->GetVideoCodecName(0);
  const CString second = movie->GetVideoCodecName(1);
  AddVideoCodec(first.c_str(), {kSplitterMov}, kEncoderQuality, 1);
  AddVideoCodec(second.c_str(), {kSplitterMov}, kEncoderQuality, 1);
  mData.GetVideoData().AddTag(movie->GetVideoCodecFormatByName(second.c_str()), "second's", 8);

  mOutput.SetSplitterType(kSplitterMov);
  CVideoOutput2& video = mOutput.GetVideoOutput();
  video.SetDisplayName(first.c_str());
  CVideoOutput2Controller controller;
  ASSERT_TRUE(controller.SetObject(&mOutput, true));
  EXPECT_EQ(video.GetSettings().GetSize(), 0u);  // nothing kept for the first codec

  // Another codec: its block goes, and the one kept for the new codec comes.
  video.SetDisplayName(second.c_str());
  EXPECT_EQ(Text(video.GetSettings()), "second's");

  // The settings dialog: the compressor's choice, kept for its codec.
  SQtCompressorChoice chosen;
  chosen.format = movie->GetVideoCodecFormatByName(first.c_str());
  chosen.quality = 1023;
  chosen.frameRate = 25;
  chosen.keyFrame = 12;
  Fill(chosen.settings, "first's");
  mDialogs.compressorAnswer = &chosen;
  controller.ShowSettingsDialog();
  EXPECT_EQ(video.GetDisplayName(), first);
  EXPECT_EQ(Text(video.GetSettings()), "first's");
  EXPECT_EQ(video.GetQuality(), 100);
  CTaggedHandle* kept = mData.GetVideoData().FindTag(chosen.format);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Text(kept->GetData()), "first's");

  // Other formats: no QuickTime block is looked up.
  mOutput.SetSplitterType(kSplitterMpeg4);
  video.SetSettings(nullptr, 0);
  controller.GetDefaultOutputSettings();
  EXPECT_EQ(video.GetSettings().GetSize(), 0u);
  EXPECT_EQ(mDialogs.compressorGiven.size(), 1u);
}

TEST(QuickTimeRuntimeDialogs, AnswerCancelledAndKeepTheBlock) {
  CQuickTimeDialogs& dialogs = CQuickTimeDialogs::Get();
  CHandle settings;
  Fill(settings, "kept");
  EXPECT_FALSE(dialogs.EditExportSettings(QtFourCC("mpg4"), settings));
  EXPECT_EQ(Text(settings), "kept");
  EXPECT_FALSE(dialogs.EditExportSettings(QtFourCC("WMV "), settings));
  SQtCompressorChoice choice;
  EXPECT_FALSE(dialogs.EditCompressorSettings(choice));
}

}  // namespace
