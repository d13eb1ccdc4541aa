// Writers and batches, conversion lists, the portable-device document and the
// sync program's product document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "corekit/persist/PersistList.h"
#include "datakit/testing/data_test_support.h"
#include "mediamodel/LyrafoldData.h"

using data_test::ClassCase;
using data_test::Make;
using data_test::On;
using data_test::SetterCase;

namespace {

// Fixture for the whole suite. The tests work on real files and folders below mRoot, and several
// of them depend on state that is not held in the document under test: the static PSP counter, the
// target catalogue and the seed of std::rand. A new test has to put each of these it uses into a
// known state itself, except the counter, which SetUp resets.
class Documents : public data_test::Home {
 protected:
  void SetUp() override {
    data_test::Home::SetUp();
    // The counter is a static member, so a value left by one test would carry over into the next.
    // 10000 lies just below the first number handed out, which makes the first UsePspSequence in a
    // test return 10001.
    CZandoroData::sPspSequence = 10000;
  }
  // Creates the folder on disk, parents included, and returns its full path. Tests need real
  // folders where the code under test looks at existing files or where a drive path should exist.
  std::string Folder(const std::string& rel) {
    std::string path = mRoot + "/" + rel;
    std::filesystem::create_directories(path);
    return path;
  }
  // A catalogue with platform "iPod" (video rules V1 inactive, V2, V3;
  // audio rule A1) and platform "PSP" (video rule P1 only).
  void FillCatalogue(CTargetDecisions& c) {
    // The order of creation matters: a new profile takes the first active rule of its platform and
    // media type. With V1 switched off, iPod must resolve to V2, which shows that inactive rules
    // are skipped and not merely that the first entry wins.
    c.CreateTarget("V1", "iPod", kMediaTypeVideo)->SetActive(false);
    c.CreateTarget("V2", "iPod", kMediaTypeVideo)->SetMaxBitrate(1500000);
    // 100000 is deliberately below the 160000 minimum of a device's video cap, so choosing V3
    // shows whether a rule's bitrate is clamped when it is copied into the profile.
    c.CreateTarget("V3", "iPod", kMediaTypeVideo)->SetMaxBitrate(100000);
    c.CreateTarget("A1", "iPod", kMediaTypeAudio)->SetMaxBitrate(256000);
    c.CreateTarget("P1", "PSP", kMediaTypeVideo)->SetMaxBitrate(700000);
    CTargetPlatform* ipod = c.CreatePlatform("iPod");
    ipod->SetCanSync(true);
    ipod->SetDefaultPlayList("Lyra");
    // Root, video and audio folders are set, but no picture or ringtone folder. The location test
    // relies on that gap to expect empty strings for those two.
    ipod->SetRootDir("Media");
    ipod->SetVideoDir("Video");
    ipod->SetAudioDir("Music");
    c.CreatePlatform("PSP");
  }
  // Sets the input path and leaves everything else at the defaults of a new item. The result is a
  // raw pointer, which callers pass straight to AddFile.
  CMediaConversionData* Item(const char* input) {
    auto* item = new CMediaConversionData;
    item->GetInput().GetFilePath().SetFilePath(input);
    return item;
  }
};

// Reduces a list to its input paths in list order, so two lists can be compared for both content
// and order with a single EXPECT_EQ.
std::vector<std::string> Names(CConversionList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetFileCount(); ++i)
    names.push_back(list.GetFile(i)->GetInput().GetFilePath().GetFilePath().str());
  return names;
}

}  // namespace

// The class ids and key names are what saved documents are matched by, so a changed id or key here
// means that existing files may no longer load. Each row gives a label, a factory, the class's own
// id, its id chain starting with that id, and the expected keys in order. The item row builds on
// the writer's keys: if those differ from the four expected ones, it falls back to an empty list
// and fails as well.
TEST_F(Documents, ClassesHaveTheirIdsAndKeys) {
  CMediaWriter2 writer;
  const ClassCase cases[] = {
      {"writer", Make<CMediaWriter2>, FourCC("awr2"), {FourCC("awr2")}, {"output", "file", "ftp interval", "ftp"}},
      {"batch", Make<CMediaBatch2>, FourCC("meb2"), {FourCC("meb2")}, {"output", "location"}},
      {"file batch",
       Make<CFileBatch2>,
       FourCC("fil2"),
       {FourCC("fil2"), FourCC("meb2")},
       {"output", "location", "file list"}},
      {"dv writer", Make<CDvWriter2>, FourCC("dvwr"), {FourCC("dvwr")}, {"output", "file"}},
      {"3d writer", Make<C3dRecordingWriter2>, FourCC("3drw"), {FourCC("3drw")}, {"dv recording", "output", "file"}},
      {"item",
       Make<CMediaConversionData>,
       FourCC("mcdt"),
       {FourCC("mcdt"), FourCC("awr2")},
       data_test::SavedKeys(writer) == std::vector<std::string>{"output", "file", "ftp interval", "ftp"}
           ? std::vector<std::string>{"output", "file", "ftp interval", "ftp", "copy", "input"}
           : std::vector<std::string>{}},
      {"list", Make<CConversionList>, FourCC("clst"), {FourCC("clst")}, {"files"}},
      {"batch", Make<CConversionBatch>, FourCC("cvbc"), {FourCC("cvbc")}, {"conversion list", "location"}},
      {"outputs",
       Make<CMediaConversionOutputs>,
       FourCC("mcou"),
       {FourCC("mcou"), FourCC("molt")},
       {"outputs", "input"}},
      {"upload", Make<CImageUpload>, FourCC("vop2"), {FourCC("vop2")}, {"ftp", "image", "uploading"}},
      {"device", Make<CTargetDevice>, FourCC("tdev"), {FourCC("tdev")}, {"quality", "video max", "audio max"}},
      {"profile",
       Make<CPortableMediaConversion>,
       FourCC("pmed"),
       {FourCC("pmed"), FourCC("name")},
       {"name", "video target", "audio target", "copy compatible video", "copy compatible audio", "add to sync",
        "add to play list", "create album folder", "play list", "settings", "dir"}},
      {"zandoro",
       Make<CZandoroData>,
       FourCC("zndd"),
       {FourCC("zndd"), FourCC("cvbc")},
       {"conversion list", "location", "device", "devices", "psp sequence"}},
      {"sync",
       Make<CiTunesSync>,
       FourCC("lyft"),
       {FourCC("lyft")},
       {"user play list only", "sync video", "sync audio", "sync podcasts", "sync photos", "random", "temp dir"}},
      {"play list", Make<CPlayListData>, FourCC("plls"), {FourCC("plls"), FourCC("name")}, {"name", "checked"}},
      {"product",
       Make<CLyrafoldData>,
       FourCC("lyft"),
       {FourCC("lyft"), FourCC("zndd"), FourCC("cvbc")},
       {"conversion list", "location", "device", "devices", "psp sequence", "drive", "sync", "play list"}},
  };
  for (const ClassCase& c : cases) data_test::CheckClass(c);
  // The shared ids make the classes that are stored in lists or loaded whole.
  std::unique_ptr<CPersistObject> vop2(CMetaClassController::CreateOne(FourCC("vop2")));
  // Two ids are each shared by two classes: vop2 by CImageUpload and CVideoOutput2, lyft by
  // CiTunesSync and CLyrafoldData. Creating by id alone can yield just one of each pair, and it
  // has to be CVideoOutput2 and CLyrafoldData.
  ASSERT_TRUE(vop2);
  EXPECT_TRUE(dynamic_cast<CVideoOutput2*>(vop2.get()));
  std::unique_ptr<CPersistObject> lyft(CMetaClassController::CreateOne(FourCC("lyft")));
  EXPECT_TRUE(dynamic_cast<CLyrafoldData*>(lyft.get()));
  // A stored list must still bring back the right class for a shared id. Mixing both vop2 classes
  // in one list shows that loading does not rely on the id alone, since CreateOne would turn the
  // upload into a CVideoOutput2 and the sync options into a product document.
  CPersistList mixed(true);
  mixed.Add(new CImageUpload);
  mixed.Add(new CiTunesSync);
  mixed.Add(new CVideoOutput2);
  CPersistList loaded(true);
  ASSERT_TRUE(data_test::LoadXml(loaded, data_test::XmlText(mixed, mRoot), mRoot));
  ASSERT_EQ(loaded.GetItemCount(), 3);
  EXPECT_TRUE(dynamic_cast<CImageUpload*>(loaded.GetAt(0)));
  EXPECT_TRUE(dynamic_cast<CiTunesSync*>(loaded.GetAt(1)));
  EXPECT_TRUE(dynamic_cast<CVideoOutput2*>(loaded.GetAt(2)));
}

TEST_F(Documents, SettersValidateAndAnnounceTheirCodes) {
  using D = CTargetDevice;
  using P = CPortableMediaConversion;
  // Each row holds a label, a factory, the call, its expected result and the notification codes it
  // should cause. Where a setter adjusts its argument, the lambda also compares the stored value.
  // Quality goes up to the next multiple of five with a minimum of 5, so 3 and 0 give 5 and 6
  // gives 10, while 96 is refused instead of becoming 100. Bitrates are clamped, not refused:
  // 100000 becomes 160000 for video and 500000 becomes 320000 for audio.
  const SetterCase cases[] = {
      {"copy",
       Make<CMediaConversionData>,
       On<CMediaConversionData>([](CMediaConversionData& d) { return d.SetCopyFile(true); }),
       true,
       {FourCC("mcdu")}},
      {"quality 3",
       Make<D>,
       On<D>([](D& d) { return d.SetQuality(3) && d.GetQuality() == 5; }),
       true,
       {FourCC("tdew")}},
      {"quality 5 stays",
       Make<D>,
       On<D>([](D& d) { return d.SetQuality(5) && d.GetQuality() == 5; }),
       true,
       {FourCC("tdew")}},
      {"quality 6",
       Make<D>,
       On<D>([](D& d) { return d.SetQuality(6) && d.GetQuality() == 10; }),
       true,
       {FourCC("tdew")}},
      {"quality 0",
       Make<D>,
       On<D>([](D& d) { return d.SetQuality(0) && d.GetQuality() == 5; }),
       true,
       {FourCC("tdew")}},
      {"quality 96", Make<D>, On<D>([](D& d) { return d.SetQuality(96); }), false, {}},
      {"quality 150", Make<D>, On<D>([](D& d) { return d.SetQuality(150); }), false, {}},
      {"video max low",
       Make<D>,
       On<D>([](D& d) { return d.SetVideoMaxBitrate(100000) && d.GetVideoMaxBitrate() == 160000; }),
       true,
       {FourCC("tdex")}},
      {"audio max high",
       Make<D>,
       On<D>([](D& d) { return d.SetAudioMaxBitrate(500000) && d.GetAudioMaxBitrate() == 320000; }),
       true,
       {FourCC("tdey")}},
      {"empty video target", Make<P>, On<P>([](P& p) { return p.SetVideoTarget(""); }), false, {}},
      {"empty play list", Make<P>, On<P>([](P& p) { return p.SetPlayList(""); }), false, {}},
      {"flags",
       Make<P>,
       On<P>([](P& p) {
         // The calls are chained with &&, so the first refusal ends the chain: the result turns
         // false and the codes of the later setters are missing. The expected codes follow the
         // order of the calls.
         return p.SetCopyCompatibleVideo(true) && p.SetCopyCompatibleAudio(true) && p.SetAddToSync(false) &&
                p.SetAddToPlayList(false) && p.SetCreateAlbumFolder(true) && p.SetPlayList("x");
       }),
       true,
       {FourCC("pmee"), FourCC("pmef"), FourCC("pmeg"), FourCC("pmeh"), FourCC("pmei"), FourCC("pmej")}},
      {"empty device",
       Make<CZandoroData>,
       On<CZandoroData>([](CZandoroData& z) { return z.SetDevice(""); }),
       false,
       {}},
      {"device",
       Make<CZandoroData>,
       On<CZandoroData>([](CZandoroData& z) { return z.SetDevice("iPod"); }),
       true,
       {FourCC("znde")}},
      {"sync options",
       Make<CiTunesSync>,
       On<CiTunesSync>([](CiTunesSync& s) {
         // These six options start out as true, so passing false is a real change for each of
         // them.
         return s.SetUserPlayListOnly(false) && s.SetSyncVideo(false) && s.SetSyncAudio(false) &&
                s.SetSyncPodcasts(false) && s.SetSyncPhotos(false) && s.SetRandomFill(false);
       }),
       true,
       {FourCC("lyfu"), FourCC("lyfv"), FourCC("lyfw"), FourCC("lyfx"), FourCC("lyfy"), FourCC("lyfz")}},
      {"checked",
       Make<CPlayListData>,
       On<CPlayListData>([](CPlayListData& p) { return p.SetChecked(true); }),
       true,
       {FourCC("pllu")}},
      {"drive",
       Make<CLyrafoldData>,
       On<CLyrafoldData>([](CLyrafoldData& l) { return l.SetDrive("/media/player"); }),
       true,
       {FourCC("lyft")}},
      {"drive not a root",
       Make<CLyrafoldData>,
       On<CLyrafoldData>([](CLyrafoldData& l) { return l.SetDrive("media/../x") || l.SetDrive("/media/../etc"); }),
       false,
       {}},
  };
  // Refused calls are expected with an empty code list, so listeners must hear nothing about a
  // value that was not taken. The row with two bad drives joins them with ||, which yields false
  // only if both the relative path and the one with a parent step are refused.
  for (const SetterCase& c : cases) data_test::CheckSetter(c);
}

TEST_F(Documents, WriterValidatesTheUploadAccountOrTheFile) {
  CMediaWriter2 writer;
  // The splitter type decides what Validate looks at. For an image upload it is the FTP account,
  // and a server plus a first path is enough for it to return null, which means no error.
  writer.GetMediaOutput().SetSplitterType(kSplitterImageUpload);
  EXPECT_STREQ(writer.Validate(), "Please enter the server address.");
  writer.GetFtp().SetServer("s");
  writer.GetFtp().SetPath1("p");
  EXPECT_EQ(writer.Validate(), nullptr);
  writer.GetMediaOutput().SetSplitterType(kSplitterAvi);
  // With the AVI splitter the output file is checked instead, and none has been set. Clearing the
  // server afterwards must leave the message as it is, since the account no longer counts.
  char* fileError = writer.Validate();
  ASSERT_NE(fileError, nullptr);
  EXPECT_STRNE(fileError, "Please enter the server address.");
  writer.GetFtp().SetServer("");
  EXPECT_STREQ(writer.Validate(), fileError);
}

TEST_F(Documents, ConversionItemsAreFoundByInputAndShuffledRepeatably) {
  CMediaConversionData fresh;
  EXPECT_TRUE(fresh.GetMediaOutput().GetWantsVideo());
  EXPECT_FALSE(fresh.GetCopyFile());
  EXPECT_EQ(fresh.GetMediaOutput().GetAudioOutput(0).GetAudioMode(), kAudioModeMusic);

  CConversionBatch batch;
  // A reference to the batch's own list, not a copy, so batch.Randomize and batch.Clear below act
  // on the same items that list shows.
  CConversionList& list = batch.GetConversionList();
  for (const char* path : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3", "/m/e.mp3", "/m/f.mp3"})
    list.AddFile(Item(path));
  // Gives the first item an output path that resembles the second item's input. FindFile must
  // still return the second item for /m/b.mp3 and nothing for /out/b.mp3, because it compares
  // input paths, and it does so with regard to letter case.
  list.GetFile(0)->GetFilePath().SetFilePath("/out/b.mp3");
  EXPECT_EQ(list.FindFile("/m/b.mp3"), list.GetFile(1));
  EXPECT_EQ(list.FindFile("/out/b.mp3"), nullptr);
  EXPECT_EQ(list.FindFile("/M/b.mp3"), nullptr);

  std::vector<std::string> before = Names(list);
  // The shuffle draws from std::rand, so the seed has to be set directly before each Randomize. A
  // draw in between, such as the shuffle of the copy, would shift the sequence and give the next
  // list another order.
  std::srand(7);
  batch.Randomize();
  std::vector<std::string> first = Names(list);
  CConversionList copy(list);
  std::srand(7);
  copy.Randomize();
  std::srand(7);
  CConversionList again;
  for (const std::string& p : before) again.AddFile(Item(p.c_str()));
  again.Randomize();
  EXPECT_EQ(Names(again), first);  // a seeded run repeats
  // The paths were added in alphabetical order, so sorting the shuffled names must give back the
  // starting list. A lost or doubled item would show up here.
  std::vector<std::string> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, before);  // the same items

  // A list of one item has nothing to swap and must come through the shuffle unchanged.
  CConversionList one;
  one.AddFile(Item("/x"));
  one.Randomize();
  EXPECT_EQ(Names(one), std::vector<std::string>{"/x"});

  batch.GetFilePath().SetFilePath("/out");
  data_test::CodeLog log;
  list.GetFiles()->AddListener(&log);
  // Clear empties the list but keeps the batch's save location. The listener must hear one removal
  // for each of the six items, so a single notice for the whole list would not be enough.
  batch.Clear();
  EXPECT_EQ(list.GetFileCount(), 0);
  EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), CPersistList::kItemRemovedNotify), 6);
  EXPECT_EQ(batch.GetFilePath().GetFilePath(), "/out/");
}

TEST_F(Documents, UploadNeedsAValidAccountAndKeepsItsStatusUnsaved) {
  CImageUpload upload;
  // SetUploading(true) is refused until the account is valid, and the flag then stays false. Once
  // server and path are set, the same call succeeds and also sets the status text.
  EXPECT_FALSE(upload.SetUploading(true));
  EXPECT_FALSE(upload.GetUploading());
  upload.GetFtpInfo().SetServer("s");
  upload.GetFtpInfo().SetPath1("p");
  EXPECT_TRUE(upload.SetUploading(true));
  EXPECT_EQ(upload.GetStatus(), "Uploading. Click \"Stop\" to stop uploading.");
  // The status describes a running session, so it is left out of the saved XML. The word Click
  // occurs in both status texts, which makes it a handy marker to search for. Assignment does not
  // carry the status over either.
  std::string xml = data_test::XmlText(upload, mRoot);
  EXPECT_EQ(xml.find("Click"), std::string::npos);
  EXPECT_TRUE(upload.SetUploading(false));
  EXPECT_EQ(upload.GetStatus(), "Ready. Click \"Start\" to start uploading.");
  CImageUpload copy;
  copy = upload;
  EXPECT_EQ(copy.GetStatus(), "");
}

TEST_F(Documents, ProfilesTakeTheirRulesFromTheCatalogue) {
  // The catalogue is not passed to the document, yet EnsureDevice finds its rules there. It
  // therefore has to exist and be filled before the first profile is made, and it is declared
  // first so that it also outlives the document.
  CTargetDecisions catalogue;
  FillCatalogue(catalogue);
  CZandoroData doc;
  CPortableMediaConversion* profile = doc.EnsureDevice("iPod");
  EXPECT_EQ(profile->GetVideoTarget(), "V2");  // the first active one
  EXPECT_EQ(profile->GetAudioTarget(), "A1");
  EXPECT_EQ(profile->GetDevice().GetVideoMaxBitrate(), 1500000u);
  EXPECT_EQ(profile->GetDevice().GetAudioMaxBitrate(), 256000u);
  EXPECT_EQ(profile->GetPlayList(), "Lyra");  // the platform can sync
  // Choosing a target also copies the rule's bitrate into the device settings, where the cap's
  // limits apply: V3 asks for 100000 and the profile ends up with 160000.
  EXPECT_TRUE(profile->SetVideoTarget("V3"));
  EXPECT_EQ(profile->GetDevice().GetVideoMaxBitrate(), 160000u);  // within the caps' limits

  // 50 serves as a marker. If a second EnsureDevice created another profile or applied the
  // defaults again, the pointer, the quality or the device count would give it away.
  profile->GetDevice().SetQuality(50);
  EXPECT_EQ(doc.EnsureDevice("iPod"), profile);
  EXPECT_EQ(profile->GetDevice().GetQuality(), 50);  // not initialised again
  EXPECT_EQ(doc.GetDeviceCount(), 1);

  // Renaming a profile moves it to another platform and picks both targets anew. The old A1 must
  // not linger: without an audio rule for PSP, the audio target becomes empty.
  EXPECT_TRUE(profile->SetName("PSP"));
  EXPECT_EQ(profile->GetVideoTarget(), "P1");
  EXPECT_EQ(profile->GetAudioTarget(), "");  // PSP has no audio rule
  EXPECT_STREQ(doc.Validate(), "No target profile selected.");
}

TEST_F(Documents, PspNumbersDoNotReturnToNamesOnTheDevice) {
  EXPECT_EQ(CZandoroData::UsePspSequence(), 10001u);
  EXPECT_EQ(CZandoroData::UsePspSequence(), 10002u);
  CLyrafoldData doc;
  // Loading may raise the shared counter but must not lower it, or numbers already used on a
  // device would come round again. With the counter at 10003, stored values of 0 and 9000 leave it
  // alone, while 12000 moves it forward.
  for (ULONG stored : {0u, 9000u, 12000u}) {
    CZandoroData::sPspSequence = 10003;
    std::string xml = data_test::XmlText(doc, mRoot);
    std::string edited = xml;
    size_t at = edited.find("<psp_sequence>10003</psp_sequence>");
    ASSERT_NE(at, std::string::npos);
    // 34 is the length of the whole element with a five-digit number: 14 for the opening tag, 5
    // for the digits and 15 for the closing tag.
    edited.replace(at, 34, "<psp_sequence>" + std::to_string(stored) + "</psp_sequence>");
    CLyrafoldData loaded;
    ASSERT_TRUE(data_test::LoadXml(loaded, edited, mRoot));
    EXPECT_EQ(CZandoroData::UsePspSequence(), stored == 12000 ? 12000u : 10003u);
  }
  // The 16-bit counter starts over at 10001 after 65535.
  CZandoroData::sPspSequence = 65535;
  EXPECT_EQ(CZandoroData::UsePspSequence(), 65535u);
  // The member holds the next number to hand out. After 65535 the 16-bit value wraps to 0, which
  // is below the range, so the following call lifts it to 10001.
  EXPECT_EQ(CZandoroData::sPspSequence, 0u);
  EXPECT_EQ(CZandoroData::UsePspSequence(), 10001u);
  // Numbers whose files already lie in the folder are skipped, also after
  // the counter started over.
  std::string folder = Folder("device/VIDEO");
  for (int n : {10001, 10002, 10004}) std::ofstream(folder + "/M4V" + std::to_string(n) + ".MP4").put('x');
  // Traced through: 65535 is free and is returned, and the counter wraps. 10001 and 10002 exist,
  // so 10003 comes next. 10004 exists too, so the call after that gives 10005.
  CZandoroData::sPspSequence = 65535;
  EXPECT_EQ(CZandoroData::UsePspSequence(folder.c_str()), 65535u);
  EXPECT_EQ(CZandoroData::UsePspSequence(folder.c_str()), 10003u);
  EXPECT_EQ(CZandoroData::UsePspSequence(folder.c_str()), 10005u);
  EXPECT_EQ(CZandoroData::PspFileName(10005), "M4V10005.MP4");
  // The device does not tell letter cases apart: a lower-case name takes its number too.
  std::ofstream(folder + "/m4v10007.mp4").put('x');
  EXPECT_EQ(CZandoroData::UsePspSequence(folder.c_str()), 10006u);
  EXPECT_EQ(CZandoroData::UsePspSequence(folder.c_str()), 10008u);
}

TEST_F(Documents, AlbumFoldersAreOneSafeNameBelowTheSaveFolder) {
  CPortableMediaConversion profile;
  profile.GetSaveDir().SetFilePath("/media/player/Music");
  // Without the album option the save folder itself is returned, whatever the album is called.
  EXPECT_EQ(profile.GetAlbumFolder("Hits"), "/media/player/Music/");
  profile.SetCreateAlbumFolder(true);
  EXPECT_EQ(profile.GetAlbumFolder("Hits"), "/media/player/Music/Hits/");
  // The album name must stay a single path component. Slashes turn into underscores and leading
  // dots are dropped, so ../../etc becomes _.._etc. Nothing is left of a plain .. and the result
  // falls back to the save folder.
  EXPECT_EQ(profile.GetAlbumFolder("../../etc"), "/media/player/Music/_.._etc/");
  EXPECT_EQ(profile.GetAlbumFolder(".."), "/media/player/Music/");
}

TEST_F(Documents, ProductDocumentDefaultsAndLoadRules) {
  CLyrafoldData doc;
  EXPECT_EQ(doc.GetDrive(), "");
  CiTunesSync& sync = doc.GetSync();
  EXPECT_TRUE(sync.GetUserPlayListOnly() && sync.GetSyncVideo() && sync.GetSyncAudio() && sync.GetSyncPodcasts() &&
              sync.GetSyncPhotos() && sync.GetRandomFill());
  EXPECT_EQ(doc.GetPlayListCount(), 0);
  EXPECT_EQ(doc.GetFilePath().GetFileReplace(), kFileReplaceOverwrite);

  auto* profile = new CPortableMediaConversion;
  profile->SetName("iPod");
  // Both this flag and the file replace mode below are set to values that loading is expected to
  // override. After the round trip the profile copies compatible audio but not video, and existing
  // files are overwritten without asking.
  profile->SetCopyCompatibleVideo(true);
  doc.AddDevice(profile);
  doc.GetFilePath().SetFileReplace(kFileReplaceAsk);
  CLyrafoldData loaded;
  ASSERT_TRUE(data_test::LoadXml(loaded, data_test::XmlText(doc, mRoot), mRoot));
  ASSERT_EQ(loaded.GetDeviceCount(), 1);
  EXPECT_FALSE(loaded.GetDevice(0)->GetCopyCompatibleVideo());
  EXPECT_TRUE(loaded.GetDevice(0)->GetCopyCompatibleAudio());
  EXPECT_EQ(loaded.GetFilePath().GetFileReplace(), kFileReplaceOverwrite);
}

TEST_F(Documents, ProductDocumentSavesInItsOrderAndLoadsBackEqual) {
  CTargetDecisions catalogue;
  FillCatalogue(catalogue);
  CLyrafoldData doc;
  doc.SetDevice("iPod");
  doc.EnsureDevice("iPod")->SetCreateAlbumFolder(true);
  doc.SetDrive("/media/player");
  doc.GetSync().SetRandomFill(false);
  doc.GetSync().GetTempDir().SetFilePath("/tmp/lyra");
  auto* list = new CPlayListData;
  list->SetName("Party");
  list->SetChecked(true);
  doc.AddPlayList(list);
  doc.GetConversionList().AddFile(Item("/m/a.mp3"));
  doc.GetConversionList().GetFile(0)->SetCopyFile(true);

  // Records the keys in the order Save writes them, independent of the XML form. The order is part
  // of what is checked here.
  data_test::KeyRecorder recorder;
  doc.Save("Settings", recorder);
  EXPECT_EQ(recorder.TopKeys(), (std::vector<std::string>{"conversion list", "location", "device", "devices",
                                                          "psp sequence", "drive", "sync", "play list"}));
  std::vector<std::string> syncKeys;
  // Keeps only the direct children of the sync object. The prefix is 14 characters long. A rest
  // with no slash is a plain value, one ending in its only slash is a nested object such as temp
  // dir, and anything deeper is skipped. The object's own entry leaves an empty rest, hence the
  // leading empty string in the expected list.
  for (const std::string& path : recorder.Paths())
    if (path.rfind("Settings/sync/", 0) == 0 && path != "Settings/sync/obj ver") {
      std::string rest = path.substr(14);
      size_t slash = rest.find('/');
      if (slash == std::string::npos || slash + 1 == rest.size()) syncKeys.push_back(rest.substr(0, slash));
    }
  EXPECT_EQ(syncKeys, (std::vector<std::string>{"", "user play list only", "sync video", "sync audio", "sync podcasts",
                                                "sync photos", "random", "temp dir"}));

  ASSERT_TRUE(doc.SaveDocument());
  std::string saved = data_test::ReadText(UPersistStorage::GetDefaultPath(CLyrafoldData::kFileName).str());
  CLyrafoldData loaded;
  ASSERT_TRUE(loaded.LoadDocument());
  // Comparing the full XML covers fields that the getters below do not touch. It works because the
  // document holds no value that loading would override: setting the copy compatible video flag
  // here, for instance, would make the two texts differ.
  EXPECT_EQ(data_test::XmlText(loaded, mRoot), data_test::XmlText(doc, mRoot));
  EXPECT_EQ(loaded.GetDrive(), "/media/player");
  EXPECT_EQ(loaded.GetDevice(), "iPod");
  ASSERT_NE(loaded.GetPlayList("Party"), nullptr);
  EXPECT_TRUE(loaded.GetPlayList("Party")->GetChecked());
  // Play list names are matched with regard to letter case.
  EXPECT_EQ(loaded.GetPlayList("party"), nullptr);
  EXPECT_FALSE(loaded.GetSync().GetRandomFill());
  ASSERT_EQ(loaded.GetConversionList().GetFileCount(), 1);
  EXPECT_TRUE(loaded.GetConversionList().GetFile(0)->GetCopyFile());
  EXPECT_NE(saved.find("<drive>/media/player</drive>"), std::string::npos);
}

TEST_F(Documents, AProductDocumentCutShortIsAFailedLoadAndIsNotSavedOver) {
  CLyrafoldData doc;
  doc.SetDevice("iPod");
  for (const char* name : {"One", "Two", "Three", "Four"}) {
    auto* list = new CPlayListData;
    list->SetName(name);
    doc.AddPlayList(list);
  }
  ASSERT_TRUE(doc.SaveDocument());
  const std::string path = UPersistStorage::GetDefaultPath(CLyrafoldData::kFileName).str();
  const std::string whole = data_test::ReadText(path);
  // The search for the second item starts at the play lists, because other lists in the document
  // may use the same item tags. Items are numbered from 0, so item_1 closes the second of the
  // four.
  size_t lists = whole.find("<play_list>");
  ASSERT_NE(lists, std::string::npos);
  size_t second = whole.find("</item_1>\r\n", lists);
  ASSERT_NE(second, std::string::npos);
  // Both cuts fall right after a line break, so the text ends between complete elements and just
  // the closing tags are missing. The 12 skips the Settings tag and its line break, and the 11
  // skips the closing item tag and its line break.
  const size_t cuts[] = {
      whole.find("\r\n", whole.find("<Settings>") + 12) + 2,  // after the first element
      second + 11,                                            // after half the play lists
  };
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::string part = whole.substr(0, cut);
    ASSERT_TRUE(win32::WriteFileAtomically(path, part));
    CLyrafoldData loaded;
    // Marks the state before the load. A failed load must leave the document as it was: Mine
    // stays, and One must not appear, although the second cut still contains it in full.
    auto* mine = new CPlayListData;
    mine->SetName("Mine");
    loaded.AddPlayList(mine);
    EXPECT_FALSE(loaded.LoadDocument());
    EXPECT_NE(loaded.GetPlayList("Mine"), nullptr);
    EXPECT_EQ(loaded.GetPlayList("One"), nullptr);
    // After a failed load the document refuses to save, so its contents cannot replace a file that
    // might still be recovered. The bytes on disk must be exactly the shortened text.
    EXPECT_FALSE(loaded.SaveDocument());
    EXPECT_EQ(data_test::ReadText(path), part);
  }
  ASSERT_TRUE(win32::WriteFileAtomically(path, whole));
  // A fresh document that loads the complete file may save again, so the refusal comes from the
  // failed load and not from the file's path.
  CLyrafoldData back;
  ASSERT_TRUE(back.LoadDocument());
  EXPECT_NE(back.GetPlayList("Four"), nullptr);
  EXPECT_TRUE(back.SaveDocument());
}

TEST_F(Documents, SaveLocationsAreFormedOnTheDriveOnly) {
  CTargetDecisions catalogue;
  FillCatalogue(catalogue);
  std::string drive = Folder("media/player");
  CLyrafoldData doc;
  doc.SetDevice("iPod");
  CPortableMediaConversion* profile = doc.EnsureDevice("iPod");
  EXPECT_FALSE(doc.FindSaveLocation());  // no drive yet
  EXPECT_EQ(doc.GetVideoLocation(), "");
  ASSERT_TRUE(doc.SetDrive(drive.c_str()));
  // The save folder is built from the drive and the platform's root folder, and the video and
  // audio folders are then added below it. For iPod that gives Media, Media/Video and Media/Music
  // on the drive.
  ASSERT_TRUE(doc.FindSaveLocation());
  EXPECT_EQ(profile->GetSaveDir().GetFilePath(), CString(drive + "/Media/"));
  EXPECT_EQ(doc.GetVideoLocation(), CString(drive + "/Media/Video/"));
  EXPECT_EQ(doc.GetAudioLocation(), CString(drive + "/Media/Music/"));
  EXPECT_EQ(doc.GetPictureLocation(), "");  // the platform names no picture folder
  EXPECT_EQ(doc.GetRingtoneLocation(), "");
  EXPECT_TRUE(profile->GetCopyCompatibleAudio());
  EXPECT_FALSE(profile->GetCopyCompatibleVideo());

  CTargetPlatform* ipod = catalogue.FindPlatform("iPod");
  // An empty root folder is valid and means the drive itself. The platform is edited in place, and
  // the next call already uses the new value.
  ipod->SetRootDir("");
  ASSERT_TRUE(doc.FindSaveLocation());
  EXPECT_EQ(profile->GetSaveDir().GetFilePath(), CString(drive + "/"));

  // A catalogue whose folders lead off the device forms no location.
  ipod->SetVideoDir("..\\..\\home");
  EXPECT_EQ(doc.GetVideoLocation(), "");
  // When the root folder leads off the drive, FindSaveLocation fails and must keep the previous
  // save folder instead of storing a partial or empty path.
  ipod->SetRootDir("../..");
  CString before = profile->GetSaveDir().GetFilePath();
  EXPECT_FALSE(doc.FindSaveLocation());
  EXPECT_EQ(profile->GetSaveDir().GetFilePath(), before);
  // A save folder moved off the drive forms none either.
  ipod->SetVideoDir("Video");
  // mRoot is a parent of the drive folder. The platform's video folder is valid again at this
  // point, so the empty result is due to the save folder alone.
  profile->GetSaveDir().SetFilePath(mRoot.c_str());
  EXPECT_EQ(doc.GetVideoLocation(), "");

  doc.SetDevice("Unknown");
  EXPECT_FALSE(doc.FindSaveLocation());
}

TEST_F(Documents, RefreshKeepsOnlyThePlaylistsNamedAgain) {
  CLyrafoldData doc;
  for (const char* name : {"A", "B", "C"}) {
    auto* list = new CPlayListData;
    list->SetName(name);
    doc.AddPlayList(list);
  }
  // A refresh has three steps: ReadyToRemove marks every play list, the ones found again are
  // unmarked, and ReallyRemove drops those still marked. Here just B is unmarked.
  doc.ReadyToRemove();
  doc.GetPlayList("B")->SetRemoved(false);
  // The removal mark follows the copy constructor but not assignment. Both checks read A, so they
  // have to come before ReallyRemove takes it out of the document.
  CPlayListData copy(*doc.GetPlayList("A"));
  EXPECT_TRUE(copy.GetRemoved());
  CPlayListData assigned;
  assigned = *doc.GetPlayList("A");
  EXPECT_FALSE(assigned.GetRemoved());
  doc.ReallyRemove();
  ASSERT_EQ(doc.GetPlayListCount(), 1);
  EXPECT_EQ(doc.GetPlayList(0)->GetName(), "B");
  // A second refresh in which no list is named again empties the document, which also shows that B
  // can be marked anew after surviving once.
  doc.ReadyToRemove();
  doc.ReallyRemove();
  EXPECT_EQ(doc.GetPlayListCount(), 0);
}
