// The output format type table against a fixture written out by hand from
// the format descriptions, its lookups, frame rates, alias rows, TV options,
// and which formats the application offers under the engine switches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/GuidUtils.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/catalog/FormatTypes.h"

namespace {

// Builds a CFormatTypes table per test and compares its rows, look-ups and offered formats with
// expectations kept apart from the table's own code. Three pieces of process-wide state steer the
// results: the application id, the engine switches and the sFormatTypes pointer that a table sets
// while it lives. The id has to be set before a table is built, because it decides which rows are
// created. The switches are read at each SupportedByApp call, so they can change while a table
// exists. The FormatTable fixture restores the id and the two switches around each test.
StApplicationId gApplication(34921);

// One expected table row as plain text and numbers. Ids are kept as text and four-character codes
// as strings, so that a failure prints something readable; Text and Code convert between these
// forms and the table's types.
struct Row {
  int type;
  const char* video;
  const char* audio;
  // A set of bits rather than a number. RealMedia's 123 is 64+32+16+8+2+1, so it accepts interface
  // 32, while AVI's 3 is 2+1 and does not accept 4.
  long interfaceType;
  const char* videoExt;
  // What GetVideoExtension returns for true. It differs from videoExt in a single row, RealMedia,
  // with "rmvb" beside "rm".
  const char* videoExt2;
  const char* audioExt;
  const char* mux;
  const char* mux2;
  const char* writer;
  int configure;
  // Either empty or exactly four characters, as Code needs; that is why "VfW " and "M4V " end in a
  // space.
  const char* flag1;
  bool allowLoop;
  bool tags;
  double minimumFrameRate;
  unsigned long postProcessing;
  int alias;
  const char* aliasFilter;
  // The key of a set in ExpectedTv; empty for a row without TV options.
  const char* tv;
  // True for the two MPEG rows that must list the six fixed frame rates; the other rows must list
  // none.
  bool mpegRates;
};

const char* const AVIMUX = "E2510970-F137-11CE-8B67-00AA00A3F1A6";
const char* const DVMUX = "129D7E40-C10D-11D0-AFB9-00AA00B67A42";
const char* const QT3GP = "EFC92568-DD0A-4A4E-8513-6785EEACFEF2";

// Application 34921, in table order.
const Row kExpected[] = {
    {630,   "3GP - 3GPP GSM Mobile Phone Video",
     "",    3,
     "3gp", "3gp",
     "",    "",
     "",    QT3GP,
     1,     "3gpp",
     false, false,
     0,     0,
     0,     "",
     "",    false},
    {631,   "3G2 - 3GPP2 CDMA Mobile Phone Video",
     "",    3,
     "3g2", "3g2",
     "",    "",
     "",    QT3GP,
     1,     "3gpp",
     false, false,
     0,     0,
     0,     "",
     "",    false},
    {650, "",   "AIF - Audio Interchanged File Format", 2, "", "", "aif", "", "", "", 0, "", false, false, 0, 0, 0, "",
     "",  false},
    {1600,  "Animated GIF",
     "",    1,
     "gif", "gif",
     "",    "D1B215F7-1F2A-4045-A88A-36B44422A986",
     "",    "",
     0,     "",
     true,  false,
     0,     0,
     0,     "",
     "",    false},
    {100,
     "AVI - Audio Video Interleave",
     "AVI (Audio Only)",
     3,
     "avi",
     "avi",
     "avi",
     AVIMUX,
     "",
     "",
     0,
     "",
     false,
     false,
     2.5,
     0,
     0,
     "",
     "",
     false},
    {670,   "AVI (QuickTime Engine)",
     "",    3,
     "avi", "avi",
     "",    "",
     "",    "5057C7AF-2C89-45D6-9164-A63BF0887A2F",
     1,     "VfW ",
     false, true,
     0,     0,
     0,     "",
     "",    false},
    {110, "AVI-DV (Type-1)", "", 3, "avi", "avi", "", DVMUX, AVIMUX, "", 0, "", false, false, 0, 0, 0, "", "DV", false},
    {1400,
     "",
     "FLAC - Free Lossless Audio Codec",
     2,
     "",
     "",
     "flac",
     "56337D28-6320-4D69-A9E0-D5A5EC8D0E75",
     "",
     "",
     0,
     "",
     false,
     false,
     0,
     0,
     0,
     "",
     "",
     false},
    {120, "DivX ;)", "", 3, "divx", "divx", "", AVIMUX, "", "", 0, "", false, false, 0, 0, 100, "divx", "", false},
    {900, "DV - Digital Video", "", 3, "dv", "dv", "", DVMUX, "", "", 0, "", false, false, 0, 0, 0, "", "DV", false},
    {610,   "DV - Digital Video (QuickTime Engine)",
     "",    3,
     "dv",  "dv",
     "",    "",
     "",    "",
     1,     "dvc!",
     false, false,
     0,     0,
     0,     "",
     "DV",  false},
    {611,      "DVPRO - Digital Video (QuickTime Engine)",
     "",       3,
     "dv",     "dv",
     "",       "",
     "",       "",
     1,        "dvc!",
     false,    false,
     0,        0,
     0,        "",
     "DV Pro", false},
    {620,   "FLC - FLIC Animation",
     "",    1,
     "flc", "flc",
     "",    "",
     "",    "4B7DC760-34AE-4654-8E8B-E720657BCC76",
     0,     "",
     false, false,
     0,     0,
     0,     "",
     "",    false},
    {1700, "Image Files", "",    1, "Images", "Images", "", "", "",   "0ED94708-EE06-426B-B730-25698EEF3C82", 0,
     "",   false,         false, 0, 0,        0,        "", "", false},
    {1800, "FTP - Image Upload", "", 1, "", "", "", "", "", "", 0, "", false, false, 0, 0, 0, "", "", false},
    {1200,
     "MKV - Matroska Video",
     "MKA - Matroska Audio",
     3,
     "mkv",
     "mkv",
     "mka",
     "1E1299A2-9D42-4F12-8791-D79E376F4143",
     "",
     "",
     0,
     "",
     false,
     false,
     0,
     0,
     0,
     "",
     "",
     false},
    {2000,
     "MPG - MPEG-1",
     "MPA - MPEG Layer-2",
     3,
     "mpg",
     "mpg",
     "mpa",
     "",
     "",
     "8F3AB018-FD82-43AC-AB53-4B817B671B43",
     0,
     "",
     false,
     false,
     0,
     0,
     0,
     "",
     "",
     true},
    {2001,  "DAT - VCD MPEG-1",
     "",    3,
     "dat", "dat",
     "",    "",
     "",    "40D49235-D247-4A28-BD8D-10BD02CF28FC",
     0,     "",
     false, false,
     0,     0,
     0,     "",
     "VCD", false},
    {350,
     "",
     "MP3 - MPEG Layer-3",
     2,
     "",
     "",
     "mp3",
     "9C3E6FDF-779A-4CAD-AE00-40175CD89F58",
     "",
     "",
     0,
     "",
     false,
     true,
     0,
     0,
     0,
     "",
     "",
     false},
    {2010, "MPG - MPEG-2", "",    3, "mpg", "mpg", "mpa", "", "",  "B2F2296C-712D-42E1-B24E-9E3432B89561", 0,
     "",   false,          false, 0, 0,     0,     "",    "", true},
    {2011,   "DAT - SVCD MPEG-2",
     "",     3,
     "dat",  "dat",
     "",     "",
     "",     "ABC0E20A-182A-48DB-ACBB-FC7B91BD04B5",
     0,      "",
     false,  false,
     0,      0,
     0,      "",
     "SVCD", false},
    {2012,  "VOB - DVD MPEG-2",
     "",    3,
     "vob", "vob",
     "",    "",
     "",    "41EA94D1-3C74-4074-A7FF-50323C372074",
     0,     "",
     false, false,
     0,     0,
     0,     "",
     "DVD", false},
    {640,
     "MP4 - MPEG-4",
     "M4A - MPEG-4 Audio",
     3,
     "mp4",
     "mp4",
     "m4a",
     "",
     "",
     "4082751B-B509-435D-AAC4-D592DA95C6FF",
     1,
     "mpg4",
     false,
     false,
     0,
     0,
     0,
     "",
     "",
     false},
    {662,   "M4V - iPhone H.264",
     "",    3,
     "m4v", "m4v",
     "",    "",
     "",    "91649162-522D-41CC-A497-7FDFD8073CC3",
     1,     "M4VP",
     false, false,
     0,     1,
     0,     "",
     "",    false},
    {660,   "M4V - iPod H.264",
     "",    3,
     "m4v", "m4v",
     "",    "",
     "",    "FA86F3E0-7931-4D93-9971-24ABD30E8714",
     1,     "M4V ",
     false, false,
     0,     1,
     0,     "",
     "",    false},
    {661,   "M4V - Apple TV H.264",
     "",    3,
     "m4v", "m4v",
     "",    "",
     "",    "5CF3D4A4-3ED9-4FDA-97E1-6C6D9BB46E38",
     1,     "M4VH",
     false, false,
     0,     1,
     0,     "",
     "",    false},
    {2022,  "MP4 - MPEG-4 (PSP)",
     "",    3,
     "mp4", "mp4",
     "",    "",
     "",    "2364A99C-24BF-41A4-ADAA-755A542717DC",
     0,     "",
     false, false,
     0,     0,
     0,     "",
     "",    false},
    {1100,
     "OGM - OGG Media",
     "OGG - OGG Audio",
     3,
     "ogm",
     "ogm",
     "ogg",
     "8CAE96B7-85B1-4605-B23C-17FF5262B296",
     "",
     "",
     0,
     "",
     false,
     false,
     0,
     0,
     0,
     "",
     "",
     false},
    {600,
     "MOV - QuickTime Movie",
     "MOV - QuickTime Audio",
     3,
     "mov",
     "mov",
     "mov",
     "",
     "",
     "01D320CB-FD6F-4893-93CC-720B6F06252C",
     0,
     "MooV",
     false,
     true,
     0,
     0,
     0,
     "",
     "",
     false},
    {601,
     "MOV - QuickTime Movie (Export Engine)",
     "MOV - QuickTime Audio (Export Engine)",
     3,
     "mov",
     "mov",
     "mov",
     "",
     "",
     "BC6F00DB-F7E1-4EF6-A868-B88948EC7240",
     1,
     "MooV",
     false,
     true,
     0,
     0,
     0,
     "",
     "",
     false},
    {1000,
     "RM - RealMedia",
     "RA - RealAudio",
     123,
     "rm",
     "rmvb",
     "ra",
     "",
     "",
     "D6227529-BB2F-4281-AAAB-5146344EB3B3",
     0,
     "",
     false,
     false,
     0,
     0,
     0,
     "",
     "",
     false},
    {500,
     "",
     "WAV - Waveform",
     2,
     "",
     "",
     "wav",
     "C346556E-3A7D-4BE0-9817-4A2A2DD87EF7",
     "",
     "",
     0,
     "",
     false,
     false,
     0,
     0,
     0,
     "",
     "",
     false},
    {200,
     "WMV - Windows Media Video",
     "WMA - Windows Media Audio",
     3,
     "wmv",
     "wmv",
     "wma",
     "",
     "",
     "",
     0,
     "",
     false,
     true,
     0,
     0,
     0,
     "",
     "",
     false},
    {250,
     "WMV - Windows Media Video (Profile)",
     "WMA - Windows Media Audio (Profile)",
     4,
     "wmv",
     "wmv",
     "wma",
     "",
     "",
     "",
     0,
     "",
     false,
     true,
     0,
     0,
     0,
     "",
     "",
     false},
    {251,   "WMV - Windows Media Video (Profile Customized)",
     "",    4,
     "wmv", "wmv",
     "",    "",
     "",    "",
     0,     "",
     false, true,
     0,     0,
     0,     "",
     "",    false},
    {252,
     "WMV - Windows Media Video (Profile Customized)",
     "WMA - Windows Media Audio (Profile)",
     7,
     "wmv",
     "wmv",
     "wma",
     "",
     "",
     "",
     0,
     "",
     false,
     true,
     0,
     0,
     0,
     "",
     "",
     false},
    {130, "XviD", "", 3, "xvid", "xvid", "", AVIMUX, "", "", 0, "", false, false, 0, 0, 100, "xvid", "", false},
};

std::string Text(const GUID& id) { return UGuidUtils::GuidToString(id); }

unsigned long Code(const char* text) {
  // Packs the first character into the highest byte, so "MooV" becomes 0x4D6F6F56. The casts to
  // unsigned char keep a character above 0x7F from being sign-extended over the higher bytes. Text
  // of one or two characters would be read past its end.
  if (!*text) return 0;
  return (static_cast<unsigned long>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<unsigned long>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<unsigned long>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<unsigned long>(static_cast<unsigned char>(text[3]));
}

// Sizes as (width, height, min, max); audio as (rate, channels, bits, bitrate).
struct Size {
  int width, height;
  unsigned long minBitrate, maxBitrate;
};
struct Audio {
  unsigned long rate;
  int channels, bits;
  unsigned long bitrate;
};
struct TvSet {
  std::vector<Size> ntsc, pal;
  std::vector<Audio> audio;
};

TvSet ExpectedTv(const std::string& set) {
  // The bitrates of the DV set are bytes per second of uncompressed sound: 44100 samples × 2
  // channels × 2 bytes = 176400. The sets further down state theirs on a different scale, so
  // values must not be carried over from one to the other.
  if (set == "DV")
    return {{{720, 480, 0, 0}},
            {{720, 576, 0, 0}},
            {{32000, 2, 16, 128000}, {44100, 2, 16, 176400}, {48000, 2, 16, 192000}}};
  if (set == "DV Pro") return {{{720, 480, 0, 0}}, {{720, 576, 0, 0}}, {{48000, 2, 16, 192000}}};
  // Equal minimum and maximum describe a fixed video bitrate, where SVCD below has a range.
  if (set == "VCD") return {{{352, 240, 1150000, 1150000}}, {{352, 288, 1150000, 1150000}}, {{44100, 2, 16, 224000}}};
  if (set == "SVCD") return {{{480, 480, 500000, 2600000}}, {{480, 576, 500000, 2600000}}, {{44100, 2, 16, 224000}}};
  // Anything not matched above ends up here, so a misspelled set name in the table of rows would
  // be compared with the DVD values instead of being reported.
  TvSet dvd;
  // The order counts, since ExpectTv compares sizes by position. NTSC and PAL share widths and
  // bitrates and differ in height.
  dvd.ntsc = {{720, 480, 1000000, 7000000},
              {704, 480, 1000000, 7000000},
              {352, 480, 500000, 4000000},
              {352, 240, 256000, 2500000}};
  dvd.pal = {{720, 576, 1000000, 7000000},
             {704, 576, 1000000, 7000000},
             {352, 576, 500000, 4000000},
             {352, 288, 256000, 2500000}};
  // Seven entries that differ in bitrate alone. In the option's tree they are seven leaves under
  // one rate, one channel and one bits-per-sample node.
  for (unsigned long b : {128000ul, 160000ul, 192000ul, 224000ul, 256000ul, 320000ul, 384000ul})
    dvd.audio.push_back({48000, 2, 16, b});
  return dvd;
}

// Every (rate, channels, bits, bitrate) under the option, in tree order.
std::vector<std::vector<unsigned long>> AudioOf(const CTvCodecOption& option) {
  std::vector<std::vector<unsigned long>> out;
  // Walks the four levels from sample rate through channels and bits per sample to bitrate, and
  // writes one line per leaf. The DV set has three rates with one leaf each and gives three lines;
  // the DVD set has one rate with seven leaves and gives seven.
  for (int r = 0; r < option.GetSampleRateCount(); ++r) {
    CAudioCodecSampleRate* rate = option.GetSampleRate(r);
    for (int c = 0; c < rate->GetChannelCount(); ++c) {
      CAudioCodecChannel* channel = rate->GetChannel(c);
      for (int b = 0; b < channel->GetBitsPerSampleCount(); ++b) {
        CAudioCodecBitsPerSample* bits = channel->GetBitsPerSample(b);
        for (int i = 0; i < bits->GetBitrateCount(); ++i)
          out.push_back({rate->GetSampleRate(), channel->GetChannel(), bits->GetBitsPerSample(),
                         bits->GetBitrate(i)->GetBitrate()});
      }
    }
  }
  return out;
}

void ExpectTv(const CFormatType& row, const std::string& set) {
  // A row without a set must have no options at all, so options added to the wrong row are caught
  // as well.
  if (set.empty()) {
    EXPECT_EQ(row.GetTvOptionCount(), 0);
    return;
  }
  TvSet expected = ExpectedTv(set);
  // A fatal failure here leaves this helper only. The caller's loop goes on with the next row.
  ASSERT_EQ(row.GetTvOptionCount(), 2);
  for (int i = 0; i < 2; ++i) {
    CTvCodecOption* option = row.GetTvOption(i);
    // NTSC has to come first and PAL second; the same index picks the list of sizes to compare
    // with.
    EXPECT_EQ(option->GetTvType(), i == 0 ? kTvNtsc : kTvPal);
    const std::vector<Size>& sizes = i == 0 ? expected.ntsc : expected.pal;
    ASSERT_EQ(option->GetSizeCount(), static_cast<int>(sizes.size()));
    for (size_t s = 0; s < sizes.size(); ++s) {
      CVideoCodecSize* size = option->GetSize(static_cast<int>(s));
      EXPECT_EQ(size->GetWidth(), sizes[s].width);
      EXPECT_EQ(size->GetHeight(), sizes[s].height);
      EXPECT_EQ(size->GetMinBitrate(), sizes[s].minBitrate);
      EXPECT_EQ(size->GetMaxBitrate(), sizes[s].maxBitrate);
    }
    std::vector<std::vector<unsigned long>> audio;
    // Brings the expected entries into the shape AudioOf returns, so both lists can be compared as
    // a whole, including length and order.
    for (const Audio& a : expected.audio)
      audio.push_back({a.rate, static_cast<unsigned long>(a.channels), static_cast<unsigned long>(a.bits), a.bitrate});
    EXPECT_EQ(AudioOf(*option), audio);
  }
}

class FormatTable : public ::testing::Test {
 protected:
  // The id and the switches are static, so a test that changes them would affect whichever test
  // runs next. They are set before and after each test, which also covers a test that stops at a
  // failed ASSERT.
  void SetUp() override {
    gApplication.SetId(34921);
    CEngineSwitches::sNeedsVideo = true;
    CEngineSwitches::sNeedsAudio = true;
  }
  void TearDown() override {
    gApplication.SetId(34921);
    CEngineSwitches::sNeedsVideo = true;
    CEngineSwitches::sNeedsAudio = true;
  }
};

TEST_F(FormatTable, EveryRowAsDescribed) {
  // The expected rows hold for this id alone; with another id the table has fewer rows, and the
  // comparison by position would run out of step.
  ASSERT_EQ(StApplicationId::Id(), 34921u);
  CFormatTypes table;
  // Fatal, because the loop uses the same index for the table and for kExpected, which has exactly
  // 37 rows.
  ASSERT_EQ(table.GetFileTypeCount(), 37);
  for (int i = 0; i < 37; ++i) {
    const Row& e = kExpected[i];
    const CFormatType* row = table.GetFileType(i);
    // Adds the format number to each failure in this pass, including those reported from inside
    // ExpectTv.
    SCOPED_TRACE(e.type);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetSplitterType(), e.type);
    EXPECT_EQ(row->GetVideoTypeName(), e.video);
    EXPECT_EQ(row->GetAudioTypeName(), e.audio);
    EXPECT_EQ(row->GetInterfaceType(), e.interfaceType);
    EXPECT_EQ(row->GetVideoExtension(false), e.videoExt);
    EXPECT_EQ(row->GetVideoExtension(true), e.videoExt2);
    EXPECT_EQ(row->GetAudioExtension(), e.audioExt);
    EXPECT_EQ(Text(row->GetMuxId()), e.mux);
    EXPECT_EQ(Text(row->GetMux2Id()), e.mux2);
    EXPECT_EQ(Text(row->GetFileWriterId()), e.writer);
    EXPECT_EQ(row->GetConfigureFlag(), e.configure);
    EXPECT_EQ(row->GetFlag1(), Code(e.flag1));
    EXPECT_EQ(row->GetAllowLoop(), e.allowLoop);
    EXPECT_EQ(row->GetSupportTags(), e.tags);
    EXPECT_EQ(row->GetMinimumFrameRate(), e.minimumFrameRate);
    EXPECT_EQ(row->GetPostProcessingFlag(), e.postProcessing);
    EXPECT_EQ(row->GetAlias(), e.alias);
    EXPECT_EQ(row->GetAliasFilter(), e.aliasFilter);
    EXPECT_FALSE(row->GetTested());
    // A new table has tested nothing and loaded nothing; both flags belong to later use.
    EXPECT_FALSE(row->GetLoaded());
    if (e.mpegRates) {
      ASSERT_EQ(row->GetFrameRateCount(), 6);
      // Ascending order is part of the expectation. The tolerance is there for 29.97, which has no
      // exact binary form.
      const double rates[] = {24, 25, 29.97, 30, 50, 60};
      for (int r = 0; r < 6; ++r) EXPECT_NEAR(row->GetFrameRate(r), rates[r], 1e-9);
    } else {
      EXPECT_EQ(row->GetFrameRateCount(), 0);
    }
    ExpectTv(*row, e.tv);
  }
  // One past the end and -1 both give null instead of reading outside the list.
  EXPECT_EQ(table.GetFileType(37), nullptr);
  EXPECT_EQ(table.GetFileType(-1), nullptr);
}

TEST_F(FormatTable, OfferedTypesForTheMainProgram) {
  CFormatTypes table;
  int offered = 0;
  // Adds up the boolean results. Of the 37 rows two are not offered, the resized Windows Media
  // profile and the image upload, which leaves 35.
  for (int i = 0; i < table.GetFileTypeCount(); ++i)
    offered += CFormatTypes::SupportedByApp(table.GetFileType(i)->GetSplitterType());
  EXPECT_EQ(offered, 35);
  // A number that no row has. It is neither found nor offered.
  EXPECT_EQ(table.FindFileType(static_cast<ESplitterType>(421)), nullptr);
  EXPECT_FALSE(CFormatTypes::SupportedByApp(static_cast<ESplitterType>(421)));
  EXPECT_FALSE(CFormatTypes::SupportedByApp(kSplitterWmvProfileResized));
  EXPECT_FALSE(CFormatTypes::SupportedByApp(kSplitterImageUpload));
  EXPECT_TRUE(CFormatTypes::SupportedByApp(kSplitterWmvProfileCustom));
  EXPECT_TRUE(CFormatTypes::SupportedByApp(kSplitterffMpeg4Psp));
}

TEST_F(FormatTable, EngineSwitchesFilterOfferedTypes) {
  // Without a table only the application's own decision stands.
  ASSERT_EQ(CFormatTypes::sFormatTypes, nullptr);
  CEngineSwitches::sNeedsVideo = false;
  // 3GP is a video format and is still offered with video switched off: the switch can only be
  // applied by looking at a row, and no table exists yet.
  EXPECT_TRUE(CFormatTypes::SupportedByApp(kSplitter3gp));
  CFormatTypes table;
  struct Case {
    bool video, audio;
    ESplitterType type;
    bool offered;
  };
  // A format drops out when the one kind of stream still wanted is missing from its row. With
  // video off, AVI stays because it has an audio name, while MPEG-2 goes although it has an audio
  // extension. With both switches off nothing is filtered, so MP3 and 3GP are offered. The image
  // upload stays out even with both on, and 9999, which has no row, is left to the application's
  // own decision.
  for (Case c : {Case{false, true, kSplitter3gp, false}, Case{false, true, kSplitterAvi, true},
                 Case{false, true, kSplitterffMpeg2, false}, Case{false, true, kSplitterMp3, true},
                 Case{true, false, kSplitterMp3, false}, Case{true, false, kSplitter3gp, true},
                 Case{true, false, kSplitterWav, false}, Case{false, false, kSplitterMp3, true},
                 Case{false, false, kSplitter3gp, true}, Case{true, true, kSplitterImageUpload, false},
                 Case{false, true, static_cast<ESplitterType>(9999), true}}) {
    CEngineSwitches::sNeedsVideo = c.video;
    CEngineSwitches::sNeedsAudio = c.audio;
    EXPECT_EQ(CFormatTypes::SupportedByApp(c.type), c.offered) << c.video << c.audio << " " << c.type;
  }
}

TEST_F(FormatTable, PlayerRowsOnlyForTheirApplications) {
  // Comes before the table is built, since the rows are chosen during construction.
  gApplication.SetId(1);
  CFormatTypes table;
  EXPECT_EQ(table.GetFileTypeCount(), 34);
  EXPECT_EQ(table.FindFileType(kSplitteriPod), nullptr);
  // The three M4V rows sat at 23 to 25. Without them the PSP row moves from 26 to 23 and the table
  // shrinks from 37 to 34.
  EXPECT_EQ(table.GetFileType(23)->GetSplitterType(), kSplitterffMpeg4Psp);
}

TEST_F(FormatTable, LookupsByTypeAndName) {
  CFormatTypes table;
  EXPECT_EQ(table.GetFileType(0)->GetSplitterType(), 630);
  EXPECT_EQ(table.GetFileType(36)->GetSplitterType(), 130);
  // Both names of a row lead to it, the video name as well as the audio name.
  EXPECT_EQ(table.FindFileType("AVI (Audio Only)"), table.FindFileType(kSplitterAvi));
  // The row exists and carries this name, yet the search by name passes over it because the format
  // is not offered.
  EXPECT_EQ(table.FindFileType("FTP - Image Upload"), nullptr);
  EXPECT_EQ(table.FindFileType(""), nullptr);
  // Rows 251 and 252 share this video name. 251 comes first but is not offered, so the answer is
  // 252; a search that ignored the offer would return the wrong format.
  EXPECT_EQ(table.GetFileTypeFromName("WMV - Windows Media Video (Profile Customized)"), 252);
  EXPECT_EQ(table.GetFileTypeFromName("MPG - MPEG-2"), 2010);
  EXPECT_EQ(table.GetFileTypeFromName("nothing"), 0);

  EXPECT_EQ(table.GetFileExtension(kSplitterRealMedia, false, false), "rm");
  // The second flag asks for the alternative video extension. For AVI both extensions are the
  // same, so it makes no difference there.
  EXPECT_EQ(table.GetFileExtension(kSplitterRealMedia, false, true), "rmvb");
  EXPECT_EQ(table.GetFileExtension(kSplitterAvi, false, true), "avi");
  // MPEG-2 has no audio name but does have an audio extension, so the extension cannot be used to
  // tell whether a format is offered for sound.
  EXPECT_EQ(table.GetFileExtension(kSplitterffMpeg2, true), "mpa");
  EXPECT_EQ(table.GetFileExtension(static_cast<ESplitterType>(421), false), "");
  EXPECT_EQ(table.GetFileTypeName(kSplitterWmvProfile, true), "WMA - Windows Media Audio (Profile)");
  EXPECT_EQ(table.GetFileTypeName(kSplitterWmvProfileResized, true), "");
  EXPECT_EQ(table.GetFileTypeName(static_cast<ESplitterType>(421), false), "");

  // Rows 600 and 601 both carry 'MooV', and 600 comes first. It is passed over because its
  // configure flag is 0, so the export row answers.
  EXPECT_EQ(table.FindSplitterTypeFromQuickTimeType(FourCC("MooV")), 601);
  // Here both candidates, 610 and 611, have the configure flag set, and the first in table order
  // wins. The same holds for '3gpp' with 630 and 631.
  EXPECT_EQ(table.FindSplitterTypeFromQuickTimeType(FourCC("dvc!")), 610);
  EXPECT_EQ(table.FindSplitterTypeFromQuickTimeType(FourCC("3gpp")), 630);
  EXPECT_EQ(table.FindSplitterTypeFromQuickTimeType(FourCC("none")), 0);
  // The reverse look-up follows the same rule: 600 has the code in its row but a configure flag of
  // 0, so the result is 0.
  EXPECT_EQ(table.FindQuickTimeTypeFromSplitterType(kSplitterMov), 0u);
  EXPECT_EQ(table.FindQuickTimeTypeFromSplitterType(kSplitterMovExport), 0x4D6F6F56u);  // 'MooV'

  EXPECT_TRUE(table.UseInterface(kSplitterRealMedia, 32));
  EXPECT_FALSE(table.UseInterface(kSplitterAvi, 4));
  EXPECT_FALSE(table.UseInterface(static_cast<ESplitterType>(421), 1));
  EXPECT_TRUE(table.FindFileType(kSplitterWmvProfile)->MayHaveAudio());
  EXPECT_FALSE(table.FindFileType(kSplitterAnimatedGif)->MayHaveAudio());
}

TEST_F(FormatTable, BestFitFrameRates) {
  CFormatTypes table;
  const CFormatType* mpeg1 = table.FindFileType(kSplitterffMpeg1);
  // The nearest listed rate wins: 23.976 is 0.024 away from 24 and more than 1 away from 25.
  EXPECT_DOUBLE_EQ(mpeg1->FindBestFitFrameRate(23.976), 24);
  // 55 lies exactly between 50 and 60. The tie goes to the lower rate, which is also the earlier
  // one in the list.
  EXPECT_DOUBLE_EQ(mpeg1->FindBestFitFrameRate(55), 50);
  EXPECT_DOUBLE_EQ(mpeg1->FindBestFitFrameRate(29.97), 29.97);
  const CFormatType* avi = table.FindFileType(kSplitterAvi);
  // AVI lists no rates but has a minimum of 2.5, so 1.0 is raised to it and 15 passes unchanged.
  EXPECT_DOUBLE_EQ(avi->FindBestFitFrameRate(1.0), 2.5);
  EXPECT_DOUBLE_EQ(avi->FindBestFitFrameRate(15), 15);
  const CFormatType* mp4 = table.FindFileType(kSplitterMpeg4);
  // With neither a list nor a minimum the rate comes back as it was given, even 0.
  for (double rate : {0.0, 0.5, 12.5, 29.97, 120.0}) EXPECT_DOUBLE_EQ(mp4->FindBestFitFrameRate(rate), rate);

  CFormatType row;
  row.AddFrameRate(29.97);
  row.AddFrameRate(25);
  // Removes by value, not by position; 25 moves up to index 0.
  row.RemoveFrameRate(29.97);
  ASSERT_EQ(row.GetFrameRateCount(), 1);
  EXPECT_DOUBLE_EQ(row.GetFrameRate(0), 25);
}

TEST_F(FormatTable, AliasRowsAndCopies) {
  CFormatTypes table;
  // An alias needs an existing row to take its settings from. For an unknown target the call
  // returns null, and the count taken below is the starting point for the one that succeeds.
  EXPECT_EQ(table.AddFileType(kSplitter3dv, static_cast<ESplitterType>(4242), CFormatTypes::kVideo3dvText, ""),
            nullptr);
  int count = table.GetFileTypeCount();
  CFormatType* alias = table.AddFileType(kSplitter3dv, kSplitterAvi, CFormatTypes::kVideo3dvText, "");
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(table.GetFileTypeCount(), count + 1);
  // The interface bits and the mux id come from the AVI row. The extensions do not: they stay
  // empty until someone sets them.
  EXPECT_EQ(alias->GetInterfaceType(), 3);
  EXPECT_EQ(alias->GetAlias(), kSplitterAvi);
  EXPECT_EQ(Text(alias->GetMuxId()), AVIMUX);
  EXPECT_TRUE(alias->GetVideoExtension().IsEmpty());
  EXPECT_TRUE(alias->GetAudioExtension().IsEmpty());

  const CFormatType* dvd = table.FindFileType(kSplitterffMpeg2Dvd);
  CFormatType* copy = table.CopyFileType(dvd);
  ASSERT_NE(copy, dvd);
  // Changes the first PAL size of the copy. The original still reports 720, so the options and
  // sizes below a row are copied too, not shared.
  copy->Find(kTvPal)->GetSize(0)->SetWidth(1);
  EXPECT_EQ(dvd->Find(kTvPal)->GetSize(0)->GetWidth(), 720);
  // Two rows now have the DVD type, and the search by type still returns the original.
  EXPECT_EQ(table.FindFileType(kSplitterffMpeg2Dvd), dvd);

  CFormatType row;
  CTvCodecOption* ntsc = row.Add(kTvNtsc);
  // One option per TV norm: a second Add for NTSC returns the existing one.
  EXPECT_EQ(row.Add(kTvNtsc), ntsc);
  EXPECT_EQ(row.Find(kTvPal), nullptr);
  row.RemoveTvOption(ntsc);
  EXPECT_EQ(row.GetTvOptionCount(), 0);
  // RemoveTvOption only detaches the option, so the caller has to delete it.
  delete ntsc;
}

TEST_F(FormatTable, StaticTableAndItsOperations) {
  // Stands in for a file dialog. FillFileSavePrompter takes the prompter's type as a template
  // parameter and needs no more from it than an AddFilter with two strings.
  struct Prompter {
    std::vector<std::pair<std::string, std::string>> filters;
    void AddFilter(const char* extension, const char* description) { filters.emplace_back(extension, description); }
  } prompter;
  // The static operations must cope with there being no table: this one returns false and adds no
  // filter, and ReplaceMuxId below does nothing.
  EXPECT_FALSE(CFormatTypes::FillFileSavePrompter(prompter, true, kSplitterMp3));
  CFormatTypes::ReplaceMuxId(kSplitterAvi, GUID_NULL);
  {
    CFormatTypes table;
    EXPECT_EQ(CFormatTypes::sFormatTypes, &table);
    {
      // The first living table stays the registered one. A second table neither takes its place
      // nor clears the pointer when it is destroyed at the end of this block.
      CFormatTypes second;
      EXPECT_EQ(CFormatTypes::sFormatTypes, &table);
    }
    EXPECT_EQ(CFormatTypes::sFormatTypes, &table);
    EXPECT_TRUE(CFormatTypes::FillFileSavePrompter(prompter, true, kSplitterMp3));
    // Asks for video with the alternative extension, hence "rmvb" in both the filter and its
    // description.
    EXPECT_TRUE(CFormatTypes::FillFileSavePrompter(prompter, false, kSplitterRealMedia, true));
    EXPECT_FALSE(CFormatTypes::FillFileSavePrompter(prompter, false, static_cast<ESplitterType>(421)));
    // Two filters from three calls with a table: the unknown type 421 returned false and added
    // nothing.
    ASSERT_EQ(prompter.filters.size(), 2u);
    EXPECT_EQ(prompter.filters[0].first, "mp3");
    EXPECT_EQ(prompter.filters[0].second, "MP3 - MPEG Layer-3 (*.mp3)");
    EXPECT_EQ(prompter.filters[1].first, "rmvb");
    EXPECT_EQ(prompter.filters[1].second, "RM - RealMedia (*.rmvb)");

    GUID other = GUID_NULL;
    other.Data1 = 7;
    // Reaches the registered table without being handed it, so the change shows in the local
    // variable table.
    CFormatTypes::ReplaceMuxId(kSplitterAvi, other);
    EXPECT_EQ(table.FindFileType(kSplitterAvi)->GetMuxId(), other);
    table.FindFileType(kSplitterAvi)->SetTested(true);
    EXPECT_TRUE(table.FindFileType(kSplitterAvi)->GetTested());
  }
  // The registered table clears the pointer when it goes away, so the static operations do not
  // touch a destroyed object.
  EXPECT_EQ(CFormatTypes::sFormatTypes, nullptr);
}

// Reads the switches without setting them first, so it holds only if the tests before it put them
// back, as the FormatTable fixture does for the two it changes.
TEST(EngineSwitches, DefaultsWhenTheLibraryLoads) {
  EXPECT_TRUE(CEngineSwitches::sNeedsVideo);
  EXPECT_TRUE(CEngineSwitches::sNeedsAudio);
  EXPECT_TRUE(CEngineSwitches::sNeedsVideoCapture);
  EXPECT_TRUE(CEngineSwitches::sNeedsAudioCapture);
  EXPECT_TRUE(CEngineSwitches::sLoadAvi);
  EXPECT_TRUE(CEngineSwitches::sLoadQt);
  EXPECT_TRUE(CEngineSwitches::sLoadWm);
  EXPECT_TRUE(CEngineSwitches::sLoadRm);
  EXPECT_TRUE(CEngineSwitches::sLoadff);
  EXPECT_TRUE(CEngineSwitches::sLoadLame);
  EXPECT_FALSE(CEngineSwitches::sCapturing);
}

}  // namespace
