// Decoder preferences: the first start's files with the default lists, the
// user's order surviving a start, the crash guard, and files replaced whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "catalog_test_support.h"
#include "corekit/persist/GuidUtils.h"
#include "graphengine/graph/DecoderInfo.h"
#include "platform/win32/profile.h"
#include "platform/win32/testing/TempHome.h"
#include "winkit/DirectoryUtils.h"

namespace {

namespace fs = std::filesystem;

// Decoder lists are built, changed and saved here, and the results are read back both through the
// objects and straight from their ini files. One file holds two things: numbered sections with the
// ordered list, and one section per media subtype with the marks of the crash guard, keyed by
// decoder id. SetUseDecoder writes a mark and UseDecoder reads it, while SaveIni writes the list,
// and neither may lose the other's part. A second list object over the same file stands for the
// next start of the program.
const GUID kAviDecoder = UGuidUtils::GuidFromString("CF49D4E0-1115-11CE-B03A-0020AF0BA770");
const GUID kIndeo4 = UGuidUtils::GuidFromString("31345649-0000-0010-8000-00AA00389B71");
const GUID kWmvDmo = UGuidUtils::GuidFromString("82D353DF-90BD-4382-8BC2-3F6192B76E34");
const GUID kMp3Decoder = UGuidUtils::GuidFromString("38BE3000-DBF4-11D0-860E-00A024CFEF6D");
const GUID kSubtypeMp3 = UGuidUtils::GuidFromString("00000055-0000-0010-8000-00AA00389B71");
const GUID kSubtypeXvid = UGuidUtils::GuidFromString("44495658-0000-0010-8000-00AA00389B71");

std::string Ini(const std::string& file, const char* section, const char* key) {
  char buf[256];
  GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, file.c_str());
  return buf;
}

class Decoders : public ::testing::Test {
 protected:
  // The name is appended without a separator, so the directory has to end in one.
  std::string File(const char* name) { return std::string(UDirectoryUtils::GetCommonAppDataDirectory()) + name; }
  // Writing into a file keeps its inode, while a new file renamed over it brings another, so a
  // changed number shows a replacement. 0 stands for a file that cannot be read.
  ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  win32::testing::TempHome mHome;
};

TEST_F(Decoders, TheFirstStartWritesBothFilesWithTheDefaultLists) {
  {
    CVideoDecoderInfo video;
    CAudioDecoderInfo audio;
    // A live list is reachable through the static pointer of its class. The inner scope lets the
    // test see that the pointer is null again once the object is gone.
    EXPECT_EQ(CVideoDecoderInfo::sDecoderInfo, &video);
    EXPECT_EQ(CAudioDecoderInfo::sDecoderInfo, &audio);
    EXPECT_EQ(video.GetCodecCount(), 30) << "31 rows, two of them with one id";
    EXPECT_EQ(audio.GetCodecCount(), 24);
    EXPECT_EQ(video.GetCodec(3)->GetName(), "Indeo 32 Decoder") << "the second row of the shared id names it";
    EXPECT_EQ(video.GetCodecId(3), kIndeo4);
    // Indexes run from 0 to 29, so 30 is just past the end and gives the null id.
    EXPECT_EQ(video.GetCodecId(30), GUID_NULL);
  }
  EXPECT_EQ(CVideoDecoderInfo::sDecoderInfo, nullptr);
  const std::string videoFile = File("Video Decoder.ini"), audioFile = File("Audio Decoder.ini");
  EXPECT_EQ(Ini(videoFile, "Codec", "Count"), "30");
  EXPECT_EQ(Ini(videoFile, "0", "Name"), "MJPEG Decoder");
  EXPECT_EQ(Ini(videoFile, "0", "Id"), "301056D0-6DFF-11D2-9EEB-006008039E37");
  EXPECT_EQ(Ini(videoFile, "0", "Dmo"), "0");
  EXPECT_EQ(Ini(videoFile, "6", "Name"), "Windows Media Video Decoder DMO");
  EXPECT_EQ(Ini(videoFile, "6", "Dmo"), "1");
  EXPECT_EQ(Ini(videoFile, "29", "Name"), "FLV Video Decoder");
  EXPECT_EQ(Ini(videoFile, "30", "Name"), "<none>");
  std::ifstream in(videoFile);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compares raw bytes, because reading through the profile functions would hide a change in line
  // ends, key order or spacing.
  EXPECT_TRUE(content.starts_with(
      "[Codec]\nCount=30\n[0]\nName=MJPEG Decoder\nId=301056D0-6DFF-11D2-9EEB-006008039E37\nDmo=0\n[1]\n"))
      << content.substr(0, 200);
  EXPECT_EQ(Ini(audioFile, "Codec", "Count"), "24");
  EXPECT_EQ(Ini(audioFile, "6", "Name"), "LPCM Audio Decoder");
  EXPECT_EQ(Ini(audioFile, "23", "Name"), "ACM Wrapper");
  // Nothing but the two lists (and their lock files) is left in the folder.
  for (const auto& entry : fs::directory_iterator(UDirectoryUtils::GetCommonAppDataDirectory())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.ends_with(".ini") || name.ends_with(".lock")) << name;
  }
}

TEST_F(Decoders, TheUsersOrderAndEntriesSurviveAStartAndDefaultsGetTheirNamesBack) {
  const std::string file = File("Video Decoder.ini");
  // The stream below creates a file but no folders, and no list object has run yet that could have
  // made them.
  UDirectoryUtils::EstablishPath(file.c_str());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // list reads it.
  std::ofstream(file) << "[Codec]\nCount=2\n[0]\nName=My AVI\nId=CF49D4E0-1115-11CE-B03A-0020AF0BA770\nDmo=1\n"
                         "[1]\nName=Own\nId=not a guid\nDmo=0\n";
  CVideoDecoderInfo video;
  // Of the 30 distinct defaults the file already names one, the AVI decoder, under a changed name
  // and DMO flag. That leaves 29 to append behind the 2 entries read.
  ASSERT_EQ(video.GetCodecCount(), 31) << "the two read, then the 29 other defaults";
  EXPECT_EQ(video.GetCodecId(0), kAviDecoder);
  EXPECT_EQ(video.GetCodec(0)->GetName(), "AVI Decoder");
  EXPECT_FALSE(video.GetCodec(0)->GetIsDmo());
  EXPECT_EQ(video.GetCodec(1)->GetName(), "Own");
  EXPECT_EQ(video.GetCodecId(1), GUID_NULL) << "a text that is no GUID";
  EXPECT_EQ(video.Find(GUID_NULL), video.GetCodec(1));
  // Missing defaults are appended in the order of the default list, so its first row follows the
  // user's two entries.
  EXPECT_EQ(video.GetCodec(2)->GetName(), "MJPEG Decoder");

  // A removed default comes back at the end of the next start.
  CDecoderItem* avi = video.Find(kAviDecoder);
  // Removing hands the item back to the caller, who has to delete it.
  video.RemoveCodec(avi);
  delete avi;
  ASSERT_TRUE(video.SaveIni());
  CVideoDecoderInfo next;
  EXPECT_EQ(next.GetCodecId(next.GetCodecCount() - 1), kAviDecoder);
}

TEST_F(Decoders, AMarkLeftByATrialThatNeverReturnedSkipsTheDecoderForThatSubtype) {
  CAudioDecoderInfo audio;
  CVideoDecoderInfo video;
  bool isDmo = true, known = true;
  EXPECT_FALSE(audio.UseDecoder(kAviDecoder, kSubtypeMp3, isDmo, known)) << "not in the audio list";

  EXPECT_TRUE(audio.UseDecoder(kMp3Decoder, kSubtypeMp3, isDmo, known));
  EXPECT_FALSE(known);
  EXPECT_FALSE(isDmo);
  // The trial starts and the process dies before it returns: the mark stays 2.
  ASSERT_TRUE(audio.SetUseDecoder(kMp3Decoder, kSubtypeMp3, false));
  CAudioDecoderInfo afterCrash;
  EXPECT_FALSE(afterCrash.UseDecoder(kMp3Decoder, kSubtypeMp3, isDmo, known));
  EXPECT_TRUE(known);
  EXPECT_EQ(
      Ini(File("Audio Decoder.ini"), UGuidUtils::GuidToString(kSubtypeMp3), UGuidUtils::GuidToString(kMp3Decoder)),
      "2");

  // A trial that returned: used without further marks; other subtypes untouched.
  ASSERT_TRUE(video.SetUseDecoder(kWmvDmo, kSubtypeXvid, true));
  EXPECT_TRUE(video.UseDecoder(kWmvDmo, kSubtypeXvid, isDmo, known));
  EXPECT_TRUE(known);
  EXPECT_TRUE(isDmo);
  // The mark belongs to the pair of decoder and subtype. For a subtype without a mark the decoder
  // may be used, and known tells the caller that the trial still has to be guarded.
  EXPECT_TRUE(video.UseDecoder(kWmvDmo, kSubtypeMp3, isDmo, known));
  EXPECT_FALSE(known);
  // Any value other than 0 and 1 counts as crashed.
  WritePrivateProfileStringA(UGuidUtils::GuidToString(kSubtypeXvid), UGuidUtils::GuidToString(kWmvDmo), "7",
                             File("Video Decoder.ini").c_str());
  // The mark was changed in the file and not through this object, so the answer shows that
  // UseDecoder goes by the file and not by a copy held since the start.
  EXPECT_FALSE(video.UseDecoder(kWmvDmo, kSubtypeXvid, isDmo, known));
}

TEST_F(Decoders, SavesAndMarksReplaceTheFileWholeAndKeepEachOther) {
  CVideoDecoderInfo video;
  const std::string file = File("Video Decoder.ini");
  ASSERT_TRUE(video.SetUseDecoder(kAviDecoder, kSubtypeXvid, false));
  ino_t before = Inode(file);
  auto* own = new CDecoderItem;
  // Written as it is, the line break would end the Name value early and leave the rest as a line
  // of its own in the section.
  own->SetName("Line\nbreak");
  own->SetId(kMp3Decoder);
  video.AddCodec(own, 0);
  ASSERT_TRUE(video.SaveIni());
  EXPECT_NE(Inode(file), before) << "a new file renamed over the old one";
  EXPECT_EQ(Ini(file, "Codec", "Count"), "31");
  EXPECT_EQ(Ini(file, "0", "Name"), "Line break") << "a name stays one line of the file";
  EXPECT_EQ(Ini(file, UGuidUtils::GuidToString(kSubtypeXvid), UGuidUtils::GuidToString(kAviDecoder)), "2")
      << "the list's save keeps the guard";
  // Now the other way round: writing a mark must keep the saved list. The own entry at index 0 has
  // moved the first default to 1.
  before = Inode(file);
  ASSERT_TRUE(video.SetUseDecoder(kAviDecoder, kSubtypeXvid, true));
  EXPECT_NE(Inode(file), before);
  EXPECT_EQ(Ini(file, "1", "Name"), "MJPEG Decoder");

  // A count no list can have is bounded.
  WritePrivateProfileStringA("Codec", "Count", "2000000000", file.c_str());
  // The count comes from a file anyone can edit. Without the bound the loader would try to build
  // two billion entries.
  video.LoadIni();
  EXPECT_EQ(video.GetCodecCount(), CDecoderInfo::kMaxCodecs);
}

TEST(DecoderItem, SettersAnnounceChangesAndValidationNamesWhatIsMissing) {
  CDecoderItem item;
  // Attached before the first change. The setters return whether the value changed, and the
  // repeated calls below leave no code in the log, so setting an equal value is silent.
  catalog_test::Log log(item);
  EXPECT_STREQ(item.ValidateSelf(), "Please specify a name.");
  item.SetName("AVI Decoder");
  EXPECT_STREQ(item.ValidateSelf(), "Please enter the GUID for the decoder.");
  EXPECT_TRUE(item.SetId(kAviDecoder));
  EXPECT_FALSE(item.SetId(kAviDecoder));
  EXPECT_TRUE(item.SetIsDmo(true));
  EXPECT_FALSE(item.SetIsDmo(true));
  EXPECT_EQ(item.ValidateSelf(), nullptr);
  EXPECT_EQ(log.codes,
            (std::vector<LONG>{CNamedObject::kNameChanged, CDecoderItem::kIdChanged, CDecoderItem::kIsDmoChanged}));
  EXPECT_TRUE(item.IsInstanceOf(FourCC("decd")));
  EXPECT_TRUE(item.IsInstanceOf(FourCC("name")));
  // The copy carries the id and the flag as well as the named base part.
  CDecoderItem copy(item);
  EXPECT_EQ(copy.GetId(), kAviDecoder);
  EXPECT_TRUE(copy.GetIsDmo());
  EXPECT_EQ(catalog_test::OwnKeys(item), (std::vector<std::string>{"obj ver", "name", "id", "dmo"}));
}

}  // namespace
