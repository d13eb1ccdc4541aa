// The QuickTime settings stores: the exporter settings entries and their
// setters, a type entry and the whole store saved and loaded back through the
// XML storage (as the right classes), the exact and the rough search, the
// export settings file of each format by version and application, the
// four-character lookup pair and the four-character texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "graphengine/catalog/QuickTimeCodecs.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "platform/win32/files.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace {

// Drives the export settings classes through their public calls and compares what comes back, with
// one listener class and three small helpers doing the repeated work. Type turns the plain numbers
// of the tables into format values. Entry builds a settings object whose byte block is a short
// word such as "first", and Bytes reads that word back, so a search result or a loaded object is
// recognised by its label. The storage tests write a store inside a temporary home, let it go out
// of scope and load a second store from the same path, so the checked values can only come from
// the file.
ESplitterType Type(int value) { return static_cast<ESplitterType>(value); }

// Keeps the codes in the order they arrive, so a test can check both which changes were announced
// and that nothing else was.
class ChangeLog : public CListener {
 public:
  bool Respond(LONG code, CBroadcaster*, LPARAM, LPARAM) override {
    codes.push_back(code);
    return true;
  }
  std::vector<LONG> codes;
};

// The object comes from a bare new, and the tests pass it straight to AddExportSetting without
// deleting it themselves. The size of the byte block is taken from the text up to its terminating
// zero, so a label cannot contain a zero byte.
CQtExportSettings* Entry(ETvType tv, const char* video, const char* audio, ULONG rate, USHORT channels, USHORT bits,
                         ULONG bitrate, const char* bytes) {
  auto* entry = new CQtExportSettings;
  entry->SetTvType(tv);
  entry->SetVideoCodecName(video);
  entry->SetAudioCodecName(audio);
  entry->SetAudioSampleRate(rate);
  entry->SetAudioChannel(channels);
  entry->SetAudioBitsPerSample(bits);
  entry->SetAudioBitrate(bitrate);
  entry->SetSettings(reinterpret_cast<const BYTE*>(bytes), ULONG(std::string(bytes).size()));
  return entry;
}

// A null entry becomes the text "(none)", so a search that finds nothing can be compared in the
// same table as one that finds a label. No entry may use that word as its own label.
std::string Bytes(CQtExportSettings* entry) {
  if (!entry) return "(none)";
  CHandle& h = entry->GetSettings();
  return std::string(reinterpret_cast<const char*>(h.GetBuffer()), h.GetSize());
}

TEST(QtExportSettings, DefaultsSettersAndAnnouncements) {
  CQtExportSettings entry;
  EXPECT_EQ(entry.GetTvType(), kTvNone);
  EXPECT_EQ(entry.GetVideoCodecName(), "");
  EXPECT_EQ(entry.GetAudioSampleRate(), 48000u);
  EXPECT_EQ(entry.GetAudioChannel(), 2);
  EXPECT_EQ(entry.GetAudioBitsPerSample(), 16);
  EXPECT_EQ(entry.GetAudioBitrate(), 128000u);
  EXPECT_EQ(entry.GetSettings().GetSize(), 0u);

  ChangeLog log;
  entry.AddListener(&log);
  // 48000 is already the default rate, so the setter returns false and sends no code. The null
  // name behaves the same way, because the codec name is still empty.
  EXPECT_FALSE(entry.SetAudioSampleRate(48000));
  EXPECT_FALSE(entry.SetVideoCodecName(nullptr));  // null counts as empty
  EXPECT_TRUE(log.codes.empty());
  EXPECT_TRUE(entry.SetTvType(kTvPal));
  EXPECT_TRUE(entry.SetVideoCodecName("H.264"));
  EXPECT_TRUE(entry.SetAudioCodecName("AAC"));
  EXPECT_TRUE(entry.SetAudioSampleRate(44100));
  EXPECT_TRUE(entry.SetAudioChannel(1));
  EXPECT_TRUE(entry.SetAudioBitsPerSample(8));
  EXPECT_TRUE(entry.SetAudioBitrate(96000));
  const BYTE bytes[] = {1, 2, 3};
  entry.SetSettings(bytes, 3);
  EXPECT_EQ(entry.GetSettings().GetSize(), 3u);
  // A null pointer empties the block whatever size is given with it; here the size 3 is ignored.
  entry.SetSettings(nullptr, 3);
  EXPECT_EQ(entry.GetSettings().GetSize(), 0u);
  entry.SetSettings(bytes, 0);
  // The codes stand in call order: seven for the values that really changed, then qtxz three times
  // for the three byte block calls. The last of those calls sets an already empty block to empty
  // and is announced all the same, unlike the value setters.
  const std::vector<LONG> expected = {FourCC("qtxs"), FourCC("qtxt"), FourCC("qtxu"), FourCC("qtxv"), FourCC("qtxw"),
                                      FourCC("qtxx"), FourCC("qtxu"), FourCC("qtxz"), FourCC("qtxz"), FourCC("qtxz")};
  EXPECT_EQ(log.codes, expected);

  // Emptied so that the next check sees only what the handle overload sends.
  log.codes.clear();
  CHandle copy;
  copy.Append("ab", 2);
  entry.SetSettings(copy);  // a copy, not announced
  EXPECT_TRUE(log.codes.empty());
  EXPECT_EQ(Bytes(&entry), "ab");
  std::unique_ptr<CPersistObject> clone(entry.Clone());
  // Clone returns the base class pointer, so the cast also proves that the copy has the derived
  // class and not just the base part.
  auto* cloned = dynamic_cast<CQtExportSettings*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->GetAudioCodecName(), "AAC");
  EXPECT_EQ(cloned->GetAudioBitrate(), 96000u);
  EXPECT_EQ(Bytes(cloned), "ab");
  // The log is declared after the entry and therefore destroyed before it, so it is taken off the
  // list while both still exist.
  entry.RemoveListener(&log);
}

TEST(QtExportSettings, StoreSavedAndLoadedBack) {
  win32::testing::TempHome home;
  const std::string path = home.Path("store.xml");
  {
    CQuickTimeExportPersist store;
    CQuickTimeExportTypePersist* mp4 = store.Add(Type(640));
    mp4->AddExportSetting(Entry(kTvNtsc, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "first"));
    mp4->AddExportSetting(new CQtExportSettings);  // the defaults
    store.Add(Type(601))->AddExportSetting(Entry(kTvPal, "H.264", "", 32000, 1, 8, 64000, "movie"));
    EXPECT_EQ(store.Add(Type(640)), mp4);  // one entry per format
    ASSERT_TRUE(UPersistStorage::SaveFile(store, "QuickTime Export", path.c_str()));
  }
  CQuickTimeExportPersist loaded;
  ASSERT_TRUE(UPersistStorage::LoadFile(loaded, "QuickTime Export", path.c_str()));
  // Two formats, although Add was called three times: the repeated 640 returned the existing
  // entry.
  ASSERT_EQ(loaded.GetTypeCount(), 2);
  CQuickTimeExportTypePersist* mp4 = loaded.Find(Type(640));
  ASSERT_NE(mp4, nullptr);
  ASSERT_EQ(mp4->GetExportSettingCount(), 2);
  // The settings keep their order through the file, so index 0 is the entry added first.
  CQtExportSettings* first = mp4->GetExportSetting(0);
  EXPECT_EQ(first->GetTvType(), kTvNtsc);
  EXPECT_EQ(first->GetVideoCodecName(), "MPEG-4 Video");
  EXPECT_EQ(first->GetAudioCodecName(), "AAC");
  EXPECT_EQ(first->GetAudioSampleRate(), 44100u);
  EXPECT_EQ(first->GetAudioChannel(), 2);
  EXPECT_EQ(first->GetAudioBitsPerSample(), 16);
  EXPECT_EQ(first->GetAudioBitrate(), 128000u);
  EXPECT_EQ(Bytes(first), "first");
  CQtExportSettings* defaults = mp4->GetExportSetting(1);
  EXPECT_EQ(defaults->GetTvType(), kTvNone);
  EXPECT_EQ(defaults->GetAudioCodecName(), "");
  EXPECT_EQ(defaults->GetAudioSampleRate(), 48000u);
  EXPECT_EQ(defaults->GetAudioChannel(), 2);
  EXPECT_EQ(defaults->GetAudioBitsPerSample(), 16);
  EXPECT_EQ(defaults->GetAudioBitrate(), 128000u);
  EXPECT_EQ(defaults->GetSettings().GetSize(), 0u);
  // An index equal to the count gives null.
  EXPECT_EQ(mp4->GetExportSetting(2), nullptr);
  EXPECT_EQ(Bytes(loaded.Find(Type(601))->GetExportSetting(0)), "movie");
}

TEST(QtExportSettings, AnEditedFileLoadsOnlyExportSettingsAndOneEntryPerFormat) {
  win32::testing::TempHome home;
  const std::string path = home.Path("edited.xml");
  {
    CQuickTimeExportPersist store;
    store.Add(Type(640))->AddExportSetting(Entry(kTvNtsc, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "kept"));
    // This Add returns the 640 entry made one line above, so that format now holds two settings,
    // "kept" and "other".
    store.Add(Type(640))->AddExportSetting(Entry(kTvPal, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "other"));
    store.Add(Type(630));
    ASSERT_TRUE(UPersistStorage::SaveFile(store, "QuickTime Export", path.c_str()));
  }
  // By hand: the second settings entry becomes a plain byte block, and the
  // second format says it is the first one again.
  std::string text;
  ASSERT_TRUE(win32::ReadWholeFile(path, text));
  // Replaces a single occurrence, counted from zero: nth 0 is the first match and nth 1 the
  // second. The search stops as soon as nothing is found, because adding 1 to npos would wrap to 0
  // and start again from the beginning. A failed ASSERT leaves only the lambda, not the test
  // around it.
  auto replaceNth = [&text](const std::string& from, const std::string& to, int nth) {
    size_t at = text.find(from);
    while (nth-- > 0 && at != std::string::npos) at = text.find(from, at + 1);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // The file holds the class code as a decimal number, so the four characters are turned into
  // digits before the search.
  const std::string settingsType = std::to_string(FourCC("qtxs"));
  // The angle brackets make the match cover a whole element text, so the digits are not found
  // inside a longer number.
  replaceNth(">" + settingsType + "<", ">" + std::to_string(FourCC("pshd")) + "<", 1);
  replaceNth("<type>630</type>", "<type>640</type>", 0);
  ASSERT_TRUE(win32::WriteSettingsFile(path, text.data(), text.size()));

  CQuickTimeExportPersist loaded;
  ASSERT_TRUE(UPersistStorage::LoadFile(loaded, "QuickTime Export", path.c_str()));
  // Both types in the file now say 640, and the loaded store counts them once. The settings count
  // of 1 below shows that the entry turned into a byte block was not taken as an export setting.
  EXPECT_EQ(loaded.GetTypeCount(), 1);
  CQuickTimeExportTypePersist* mp4 = loaded.Find(Type(640));
  ASSERT_NE(mp4, nullptr);
  ASSERT_EQ(mp4->GetExportSettingCount(), 1);
  EXPECT_EQ(Bytes(mp4->GetExportSetting(0)), "kept");
}

TEST(QtExportSettings, ExactAndRoughSearch) {
  // The order of these entries matters: when several match, the one added first is returned. That
  // is why "exact" and not "silent" answers a request with no audio name.
  CQuickTimeExportTypePersist entry;
  entry.AddExportSetting(Entry(kTvNtsc, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "exact"));
  entry.AddExportSetting(Entry(kTvNtsc, "H.264", "AAC", 48000, 2, 16, 160000, "h264"));
  entry.AddExportSetting(Entry(kTvNtsc, "MPEG-4 Video", "AAC", 32000, 1, 8, 64000, "mono"));
  entry.AddExportSetting(Entry(kTvNtsc, "MPEG-4 Video", "", 48000, 2, 16, 128000, "silent"));
  entry.AddExportSetting(Entry(kTvPal, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "pal"));

  // One row is one request; the last two fields are the labels expected from the exact search and
  // from the rough one.
  struct Case {
    ETvType tv;
    const char* video;
    const char* audio;
    ULONG rate;
    USHORT channels, bits;
    ULONG bitrate;
    const char* exact;
    const char* rough;
  };
  const Case cases[] = {
      {kTvNtsc, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "exact", "exact"},
      {kTvPal, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "pal", "pal"},
      // Any video codec in the second step only.
      {kTvNtsc, "Sorenson", "AAC", 48000, 2, 16, 160000, "(none)", "h264"},
      // Fewer numbers, the asked video name kept: bitrate, then bits, ...
      {kTvNtsc, "MPEG-4 Video", "AAC", 44100, 2, 16, 96000, "(none)", "exact"},
      {kTvNtsc, "MPEG-4 Video", "AAC", 32000, 1, 16, 64000, "(none)", "mono"},
      {kTvNtsc, "MPEG-4 Video", "AAC", 32000, 2, 8, 64000, "(none)", "mono"},
      {kTvNtsc, "MPEG-4 Video", "AAC", 22050, 2, 16, 128000, "(none)", "exact"},
      {kTvNtsc, "Sorenson", "AAC", 22050, 2, 16, 128000, "(none)", "(none)"},
      // An empty name asked matches any entry's name; no numbers then.
      {kTvNtsc, "", "AAC", 48000, 2, 16, 160000, "h264", "h264"},
      {kTvNtsc, "MPEG-4 Video", "", 8000, 1, 8, 1, "exact", "exact"},
      {kTvNtsc, nullptr, nullptr, 0, 0, 0, 0, "exact", "exact"},
      {kTvNone, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000, "(none)", "(none)"},
  };
  // The rough search drops one demand at a time. For 32000, 1, 16, 64000 no entry matches without
  // the bitrate, since "mono" has 8 bits; without the bits as well, rate and channel fit "mono".
  // For rate 22050 only the names are left, giving "exact". Sorenson at 22050 finds nothing,
  // because the later steps insist on the video name again.
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(entry.Find(c.tv, c.video, c.audio, c.rate, c.channels, c.bits, c.bitrate)), c.exact)
        << c.video << " " << c.rate << " " << c.bitrate;
    EXPECT_EQ(Bytes(entry.RoughFind(c.tv, c.video, c.audio, c.rate, c.channels, c.bits, c.bitrate)), c.rough)
        << c.video << " " << c.rate << " " << c.bitrate;
  }
  // An entry without audio is found only when no audio is asked.
  CQuickTimeExportTypePersist silent;
  silent.AddExportSetting(Entry(kTvNtsc, "MPEG-4 Video", "", 48000, 2, 16, 128000, "silent"));
  EXPECT_EQ(Bytes(silent.RoughFind(kTvNtsc, "MPEG-4 Video", "AAC", 48000, 2, 16, 128000)), "(none)");
  EXPECT_EQ(Bytes(silent.Find(kTvNtsc, "MPEG-4 Video", "", 1, 1, 1, 1)), "silent");
  // The shorter exact forms compare fewer numbers.
  EXPECT_EQ(Bytes(entry.Find(kTvNtsc, "MPEG-4 Video", "AAC", 32000, 1, 8)), "mono");
  EXPECT_EQ(Bytes(entry.Find(kTvNtsc, "MPEG-4 Video", "AAC", 32000, 1)), "mono");
  // Only "mono" has the rate 32000. Once the rate is left out too, as in the next call, the first
  // entry with both names wins, which is "exact".
  EXPECT_EQ(Bytes(entry.Find(kTvNtsc, "MPEG-4 Video", "AAC", 32000)), "mono");
  EXPECT_EQ(Bytes(entry.Find(kTvNtsc, "MPEG-4 Video", "AAC")), "exact");

  CQuickTimeExportPersist store;
  // These calls depend on their order. The first Find gives null and so does the rough search, yet
  // the Find after them returns an entry and the store counts one type. Asking for an unknown
  // format can therefore leave an empty entry behind.
  EXPECT_EQ(store.Find(Type(630)), nullptr);
  EXPECT_EQ(store.RoughFind(Type(630), kTvNtsc, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000), nullptr);
  ASSERT_NE(store.Find(Type(630)), nullptr);  // made empty
  EXPECT_EQ(store.RoughFind(Type(630), kTvNtsc, "MPEG-4 Video", "AAC", 44100, 2, 16, 128000), nullptr);
  EXPECT_EQ(store.GetTypeCount(), 1);
}

TEST(QtExportSettings, TheFirstStoreIsTheProcesssOne) {
  // This holds only while no other store is alive in the process, so the stores in the other tests
  // are locals that end with their test.
  EXPECT_EQ(CQuickTimeExportPersist::sData, nullptr);
  EXPECT_EQ(CQuickTimePersist::sData, nullptr);
  {
    CQuickTimeExportPersist first;
    CQuickTimePersist data;
    {
      CQuickTimeExportPersist second;
      EXPECT_EQ(CQuickTimeExportPersist::sData, &first);
    }
    // The second store has been destroyed by now. Its destructor must leave the pointer alone,
    // since it was never the registered one; only the end of the first store resets it to null.
    EXPECT_EQ(CQuickTimeExportPersist::sData, &first);
    EXPECT_EQ(CQuickTimePersist::sData, &data);
  }
  EXPECT_EQ(CQuickTimeExportPersist::sData, nullptr);
  EXPECT_EQ(CQuickTimePersist::sData, nullptr);
}

TEST(QtExportSettings, CompressorSettingsSavedAndLoadedBack) {
  win32::testing::TempHome home;
  const std::string path = home.Path("QuickTime.xml");
  {
    CQuickTimePersist data;
    // The length is passed explicitly because the data has a zero byte in the middle; measured as
    // text it would be 2 and not 4.
    data.GetVideoData().AddTag(FourCC("avc1"), "\x01\x02\x00\x03", 4);
    data.GetVideoData().AddTag(FourCC("mp4v"), "x", 1);
    data.GetVideoData().AddTag(FourCC("avc1"), "new", 3);  // replaces
    ASSERT_TRUE(UPersistStorage::SaveFile(data, "QuickTime Data", path.c_str()));
  }
  CQuickTimePersist loaded;
  ASSERT_TRUE(UPersistStorage::LoadFile(loaded, "QuickTime Data", path.c_str()));
  EXPECT_EQ(loaded.GetVideoData().GetItemCount(), 2);
  CTaggedHandle* avc = loaded.GetVideoData().FindTag(FourCC("avc1"));
  ASSERT_NE(avc, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(avc->GetData().GetBuffer()), avc->GetData().GetSize()), "new");
  // The code needs its trailing space to be four characters long. A tag that was not added gives
  // null.
  EXPECT_EQ(loaded.GetVideoData().FindTag(FourCC("rle ")), nullptr);
}

TEST(QtExportSettings, ExportFileByFormatVersionAndApplication) {
  struct Case {
    int type;
    int32_t version;
    ULONG application;
    const char* file;
  };
  // The version is read from its high digits: 0x07100000 gives the prefix QT71, 0x07048000 still
  // gives QT7, and 0x06500000 or 0 gives plain QT. Types 670, 610 and 611 have no version in their
  // names, as 670 with 0x07100000 shows. The application decides only in the 640 rows, where 34921
  // and 59301 lead to IPOD and 10001 to MP4. An empty name means the format has no settings file.
  const Case cases[] = {
      {670, 0x07100000, 34921, "QT AVI.xml"},
      {610, 0x07000000, 0, "QT DV.xml"},
      {611, 0, 0, "QT DVPRO.xml"},
      {601, 0x07100000, 0, "QT71 Export.xml"},
      {601, 0x07048000, 0, "QT7 Export.xml"},
      {601, 0x06500000, 0, "QT Export.xml"},
      {640, 0x07100000, 34921, "QT71 IPOD.xml"},
      {640, 0x07000000, 34921, "QT7 IPOD.xml"},
      {640, 0, 34921, "QT IPOD.xml"},
      {640, 0x07100000, 10001, "QT71 MP4.xml"},
      {640, 0x07100000, 59301, "QT71 IPOD.xml"},
      {630, 0x07100000, 0, "QT71 3GP.xml"},
      {631, 0x07000000, 0, "QT7 3G2.xml"},
      {660, 0x07100000, 34921, ""},
      {600, 0x07100000, 34921, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetQtExportFileName(c.version, Type(c.type), c.application), c.file)
        << c.type << " " << std::hex << c.version << " " << std::dec << c.application;
}

TEST(QtExportSettings, TagLookupKeepsTheCodeInMemoryOrder) {
  CQuickTimeTagLookup pair("title", FourCC("\xA9nam"));
  EXPECT_EQ(pair.GetValue(), ULONG(FourCC("\xA9nam")));
  // The derived GetValue hides the one of CTextPair, so the base version is called by its full
  // name. FourCC puts the first character in the highest byte, and a little-endian machine stores
  // the lowest byte first, so the text reads backwards: "man" and then 0xA9.
  EXPECT_STREQ(pair.CTextPair::GetValue(), "man\xA9");
  pair.SetValue(FourCC("avc1"));
  EXPECT_EQ(pair.GetValue(), ULONG(FourCC("avc1")));
  EXPECT_STREQ(pair.GetName(), "title");
}

TEST(QtExportSettings, FourCharacterTextsOfCodes) {
  EXPECT_STREQ(UQuickTimeUtils::FourccToText(FourCC("avc1")), "avc1");
  EXPECT_EQ(UQuickTimeUtils::TextToFourcc("mp4v"), ULONG(FourCC("mp4v")));
  // The trailing space counts as the fourth character and must survive the round trip.
  EXPECT_EQ(UQuickTimeUtils::TextToFourcc(UQuickTimeUtils::FourccToText(FourCC("M4V "))), ULONG(FourCC("M4V ")));
  // Only a text of exactly four characters gives a code; lengths 0, 3 and 5 give 0 and are neither
  // padded nor cut.
  for (const char* text : {"", "abc", "abcde"}) EXPECT_EQ(UQuickTimeUtils::TextToFourcc(text), 0u) << text;
  EXPECT_EQ(UQuickTimeUtils::TextToFourcc(nullptr), 0u);
}

}  // namespace
