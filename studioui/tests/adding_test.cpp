// Adding files: the device finder over folders standing as volumes, the
// diagnosis of rejected files, decoder names in property lists and the
// choice of panel templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/GuidUtils.h"
#include "datakit/PropertyList.h"
#include "graphengine/graph/DecoderInfo.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/MediaOutput2.h"
#include "platform/mfc/Dialogs.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/win32/drives.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/panels/ResourcePanel.h"
#include "studioui/runtime/DecoderGuids.h"
#include "studioui/runtime/DeviceFinder.h"
#include "studioui/runtime/MediaDiagnosis.h"

namespace {

namespace fs = std::filesystem;

// Two volumes below a user mount folder of the test's own, and the system's
// root, the home folder and a system mount in the same table.
class DeviceFinderTest : public ::testing::Test {
 protected:
  // Both volumes get the same DEV/VIDEO and DEV/MUSIC folders, so they differ just in their place
  // in the mount table. A test that wants the second one has to name it or take folders away from
  // the first.
  DeviceFinderTest() {
    mMedia = mHome.Path("media");
    mFirst = mMedia + "/FIRST";
    mSecond = mMedia + "/SECOND";
    for (const std::string& drive : {mFirst, mSecond}) {
      fs::create_directories(drive + "/DEV/VIDEO");
      fs::create_directories(drive + "/DEV/MUSIC");
    }
    // The home folder carries the player's folders as well. If the finder passes it over, missing
    // folders cannot be the reason.
    fs::create_directories(mHome.Path("home/DEV/VIDEO"));
    fs::create_directories(mHome.Path("home/DEV/MUSIC"));
    // The order of the rows matters: FIRST stands before SECOND, and the tests expect the volumes
    // to be offered and tried in that order.
    std::ofstream(mHome.Path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n"
                                        << "/dev/sda2 " << mHome.Path("home") << " ext4 rw 0 0\n"
                                        << "/dev/sdb1 " << mFirst << " vfat rw 0 0\n"
                                        << "/dev/sdc1 " << mSecond << " vfat rw 0 0\n";
    // The second entry is the temporary folder that holds the home, so being outside the user
    // mount folders does not explain why the home is left out. The folders are set before any test
    // body calls the finder.
    win32::SetUserMountFolders({mMedia, mHome.Path("")});
    mPlatform = AddPlatform("Player", true);
  }
  // The list of mount folders belongs to the process and not to the fixture, so it is emptied
  // here. Otherwise a later test would run with paths of this test's temporary folder.
  ~DeviceFinderTest() override { win32::SetUserMountFolders({}); }

  // Makes a platform whose folders are DEV/VIDEO and DEV/MUSIC and hands it to mTargets, so the
  // tests do not delete it. The returned pointer serves to change it afterwards. The order of the
  // calls is the catalogue order on which the search by name depends.
  CTargetPlatform* AddPlatform(const char* name, bool active) {
    auto* platform = new CTargetPlatform;
    platform->SetName(name);
    platform->SetRootDir("DEV");
    platform->SetVideoDir("VIDEO");
    platform->SetAudioDir("MUSIC");
    platform->SetActive(active);
    mTargets.AddPlatform(platform);
    return platform;
  }

  // Declared first, so it exists before the constructor body asks it for paths and goes away after
  // the other members.
  win32::testing::TempHome mHome;
  // The tests do not pass this catalogue to the finder. Its existence is enough for Find and
  // FindOffered to see the platforms added to it.
  CTargetDecisions mTargets;
  std::string mMedia, mFirst, mSecond;
  CTargetPlatform* mPlatform;
};

TEST_F(DeviceFinderTest, OffersOnlyUserMountedVolumesAndTriesTheStoredOneFirst) {
  // The home folder is under a user mount folder here, yet never offered.
  auto drives = UDeviceFinder::GetDrives();
  // An assertion rather than an expectation, because the next lines index both entries.
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0], mFirst.c_str());
  EXPECT_EQ(drives[1], mSecond.c_str());

  // With no stored drive the volumes are tried in their offered order, and FIRST fits. Naming
  // SECOND as the stored drive turns the result round although FIRST would still fit.
  EXPECT_EQ(UDeviceFinder::Find("Player", ""), mFirst.c_str());
  EXPECT_EQ(UDeviceFinder::Find("Player", mSecond.c_str()), mSecond.c_str());
  // A trailing slash on the stored drive does not spoil the match, and the answer comes back
  // without it.
  EXPECT_EQ(UDeviceFinder::Find("Player", (mSecond + "/").c_str()), mSecond.c_str());
  // A stored drive that is no offered volume is not taken, even when it
  // carries the folders.
  EXPECT_EQ(UDeviceFinder::Find("Player", mHome.Path("home").c_str()), mFirst.c_str());
  EXPECT_EQ(UDeviceFinder::Find("Player", "/"), mFirst.c_str());
  // The name must match in case too: "player" finds nothing, although "Player" has just been found
  // on the same volumes.
  EXPECT_EQ(UDeviceFinder::Find("player", ""), "");
  EXPECT_EQ(UDeviceFinder::Find("Other", ""), "");

  // The VIDEO folder stays on FIRST, but one folder of two is not enough, so the search goes on to
  // SECOND.
  fs::remove_all(mFirst + "/DEV/MUSIC");
  EXPECT_EQ(UDeviceFinder::Find("Player", ""), mSecond.c_str());
  fs::remove_all(mSecond + "/DEV");
  // Being the stored drive gives SECOND an earlier turn, not a pass: its folders are gone, FIRST
  // still lacks MUSIC, and the result is empty.
  EXPECT_EQ(UDeviceFinder::Find("Player", mSecond.c_str()), "");
}

// A home that is a mounted volume, reached through a link, is still the home.
TEST_F(DeviceFinderTest, AHomeReachedThroughALinkIsNeverOffered) {
  // The mount table holds the real path of FIRST while HOME will hold the link, so comparing the
  // two as plain text would not show that they are the same folder.
  const std::string link = mHome.Path("home-link");
  fs::create_directory_symlink(mFirst, link);
  // Copied into a string because the pointer from getenv may no longer hold the old value once
  // setenv has run. HOME is put back before the expectations, so a failing one cannot leave the
  // changed value behind.
  const std::string before = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", link.c_str(), 1);
  auto drives = UDeviceFinder::GetDrives();
  ::setenv("HOME", before.c_str(), 1);
  for (const CString& drive : drives) EXPECT_NE(drive, mFirst.c_str());
  // SECOND must still be offered; without this check an empty list would pass the test.
  EXPECT_NE(std::find(drives.begin(), drives.end(), CString(mSecond.c_str())), drives.end());
}

TEST_F(DeviceFinderTest, TheFirstActivePlatformOfTheNameDecides) {
  // The volumes still carry all the folders of this platform, so the empty result comes from the
  // inactive flag alone.
  mPlatform->SetActive(false);
  EXPECT_EQ(UDeviceFinder::Find("Player", ""), "");
  // An active one of the same name later in the catalogue is used, and only
  // its own folders count: once it decides, no other platform is tried.
  CTargetPlatform* later = AddPlatform("Player", true);
  // No volume has DEV/MOVIES yet. The inactive platform's folders are present on both, which shows
  // that they do not count for the active one.
  later->SetVideoDir("MOVIES");
  EXPECT_EQ(UDeviceFinder::Find("Player", ""), "");
  fs::create_directories(mSecond + "/DEV/MOVIES");
  EXPECT_EQ(UDeviceFinder::Find("Player", ""), mSecond.c_str());
  // This third "Player" would fit both volumes. The one before it in the catalogue is active and
  // wants MOVIES, so it decides and the result is empty.
  AddPlatform("Player", true);
  fs::remove_all(mSecond + "/DEV/MOVIES");
  EXPECT_EQ(UDeviceFinder::Find("Player", ""), "");
}

TEST_F(DeviceFinderTest, AnyPlayerTheSyncProgramOffersIsFoundInCatalogueOrder) {
  CString drive;
  // The constructor's platform is active and its folders are present; what it lacks is the flag
  // set by SetLyrafoldActive. The drive passed in stays empty when nothing is found.
  EXPECT_EQ(UDeviceFinder::FindOffered(drive), nullptr) << "a platform the sync program does not offer";
  EXPECT_TRUE(drive.IsEmpty());
  // One the volumes do not carry, then two they do: the inactive one and the
  // one not found are passed over.
  CTargetPlatform* absent = AddPlatform("Absent", true);
  absent->SetLyrafoldActive(true);
  absent->SetVideoDir("NOWHERE");
  CTargetPlatform* inactive = AddPlatform("Inactive", false);
  inactive->SetLyrafoldActive(true);
  CTargetPlatform* offered = AddPlatform("Offered", true);
  offered->SetLyrafoldActive(true);
  // With DEV gone from FIRST, the drive handed back must be SECOND, so the result shows that the
  // volumes were really searched for the platform.
  fs::remove_all(mFirst + "/DEV");
  EXPECT_EQ(UDeviceFinder::FindOffered(drive), offered);
  EXPECT_EQ(drive, mSecond.c_str());
  // This platform was added in the constructor, ahead of the other three. Once it has the flag it
  // wins over the platform found a moment ago.
  mPlatform->SetLyrafoldActive(true);
  EXPECT_EQ(UDeviceFinder::FindOffered(drive), mPlatform);
}

TEST_F(DeviceFinderTest, ChecksAndPaths) {
  EXPECT_FALSE(UDeviceFinder::Check(mPlatform, ""));
  EXPECT_FALSE(UDeviceFinder::Check(nullptr, mFirst.c_str()));
  EXPECT_TRUE(UDeviceFinder::Check(mPlatform, mFirst.c_str()));
  // A platform with a ringtone folder and no other. Folders it leaves empty are not demanded, and
  // without a root the TONES folder is looked for directly on the volume.
  CTargetPlatform ringtones;
  ringtones.SetRingtoneDir("TONES");
  EXPECT_FALSE(UDeviceFinder::Check(&ringtones, mFirst.c_str()));
  fs::create_directories(mSecond + "/TONES");
  // This form of Find takes the platform itself, so one that is not in mTargets can be searched
  // for.
  EXPECT_EQ(UDeviceFinder::Find(&ringtones, ""), mSecond.c_str());

  // A path is drive, root and folder joined by slashes, with one at the end. An empty root drops
  // out without leaving a double slash, and backslashes inside the root turn into slashes.
  EXPECT_EQ(UDeviceFinder::GetPath(mFirst.c_str(), "DEV", "VIDEO"), (mFirst + "/DEV/VIDEO/").c_str());
  EXPECT_EQ(UDeviceFinder::GetPath(mFirst.c_str(), "", "MUSIC"), (mFirst + "/MUSIC/").c_str());
  EXPECT_EQ(UDeviceFinder::GetPath(mFirst.c_str(), "DEV\\SUB", "MUSIC"), (mFirst + "/DEV/SUB/MUSIC/").c_str());
  // An empty drive or an empty last folder gives no path at all rather than a shorter one. A root
  // of ".." is refused in the same way, as it would lead above the volume.
  EXPECT_EQ(UDeviceFinder::GetPath("", "DEV", "VIDEO"), "");
  EXPECT_EQ(UDeviceFinder::GetPath(mFirst.c_str(), "DEV", ""), "");
  EXPECT_EQ(UDeviceFinder::GetPath(mFirst.c_str(), "..", "VIDEO"), "");
}

// One row of the diagnosis table. The three flags stand in the order in which GetText takes them.
// A null source or splitter means that the file keeps the id it was made with, and the track
// counts say how many blank tracks it gets.
struct SDiagnosisCase {
  bool audio, video, require;
  const char* name;
  const GUID* source;
  const GUID* splitter;
  int videoTracks, audioTracks;
  const char* expected;
};

TEST(MediaDiagnosis, ChoosesTheTextByFlagsExtensionFiltersAndTracks) {
  namespace F = MediaFilterIds;
  // The texts are compared letter for letter. Some neighbouring rows differ in one input to show
  // what decides: clip.avi with the AVI splitter and one video track reports a missing audio track
  // when it has no audio track, but "with video only" when it has one. In the same way v.wmv
  // changes its text with the flag that requires audio. For a.mpg, with audio and video both
  // wanted, the extension decides although the filters are those of AVI.
  const SDiagnosisCase cases[] = {
      // Audio and video wanted: the extension guess, lower-cased.
      {true, true, false, "/m/Song.M4P", nullptr, nullptr, 0, 0,
       "Song.M4P appears to be a encrypted iTune MPEG-4 audio file. However, we failed to decode it."},
      {true, true, false, "/m/noext", nullptr, nullptr, 0, 0, "noext does not contain recognizable video or audio."},
      {true, true, false, "/m/a.mpg", &F::kAviSplitter, &F::kAviSplitter, 1, 1,
       "a.mpg appears to be a MPEG file. However, we failed to decode it."},
      {true, true, true, "/m/x.xyz", nullptr, nullptr, 0, 0, "x.xyz does not contain recognizable video or audio."},
      // Audio only: video without audio first, then the audio column.
      {true, false, false, "/m/clip.avi", nullptr, &F::kAviSplitter, 1, 0,
       "clip.avi is an AVI file. We cannot find a recognizable audio track."},
      {true, false, false, "/m/pic.gif", &F::kQuickTimeDecoder, nullptr, 1, 0, "pic.gif is a GIF image file."},
      {true, false, false, "/m/clip.mov", &F::kQuickTimeDecoder, nullptr, 1, 0,
       "clip.mov is an QuickTime file with video only."},
      {true, false, false, "/m/clip.avi", nullptr, &F::kAviSplitter, 1, 1,
       "clip.avi appears to be a AVI file with video only."},
      {true, false, false, "/m/t.tta", nullptr, nullptr, 0, 0,
       "t.tta appears to be a TTA audio file. Please make sure RadLight TTA DirectShow Filter is installed"},
      {true, false, false, "/m/t.shn", nullptr, nullptr, 0, 0,
       "t.shn appears to be a Shortened WAV Format audio file. Please install DirectShow SHN Filter."},
      {true, false, false, "/m/t.bin", nullptr, nullptr, 0, 0, "t.bin does not contain recognizable audio."},
      // Video with audio required.
      {false, true, true, "/m/v.wmv", &F::kAsfReader, nullptr, 1, 0,
       "v.wmv contains video but does not contain recognizable audio."},
      {false, true, true, "/m/v.mkv", nullptr, &F::kMatroskaSplitter, 1, 1,
       "v.mkv is a Matroska Video file. We cannot decode the video. Please install ffdShow."},
      // Video: the video check, then the video column.
      {false, true, false, "/m/v.wmv", &F::kAsfReader, nullptr, 1, 0,
       "v.wmv is a ASF video file. We cannot decode the video"},
      {false, true, false, "/m/v.vob", nullptr, &F::kMpeg2Splitter, 1, 0,
       "v.vob is a MPEG-2 file. Please install GPL MPEG-2 Decoder."},
      {false, true, false, "/m/s.m4a", &F::kQuickTimeDecoder, nullptr, 0, 1, "s.m4a is a MPEG-4 audio file."},
      {false, true, false, "/m/s.xyz", &F::kQuickTimeDecoder, nullptr, 0, 1,
       "s.xyz is an QuickTime file with audio only."},
      {false, true, false, "/m/s.ra", nullptr, &F::kRealMediaSplitter, 0, 1, "s.ra is a RealAudio file."},
      {false, true, false, "/m/s.rm", nullptr, &F::kRealMediaSplitter, 0, 1,
       "s.rm is a RealMedia file. We cannot find a recognizable video track."},
      {false, true, false, "/m/s.mpa", nullptr, &F::kElecardMpeg2Splitter, 0, 1, "s.mpa is a MPEG Audio file."},
      {false, true, false, "/m/s.flac", &F::kCoreFlacSource, nullptr, 0, 1,
       "s.flac is a FLAC audio file without video."},
      {false, true, false, "/m/s.wav", nullptr, &F::kWavParser, 0, 1, "s.wav is a WAV audio file."},
      {false, true, false, "/m/s.mpg", nullptr, nullptr, 0, 0,
       "s.mpg appears to be a MPEG file. MPEG-2 is not an officially supported format at this moment."},
      {false, true, false, "/m/s.shn", nullptr, nullptr, 0, 0,
       "s.shn appears to be a Shortened WAV Format audio file."},
      {false, true, false, "/m/s", nullptr, nullptr, 0, 0, "s does not contain recognizable video."},
      // Neither wanted.
      {false, false, false, "/m/s.mp3", nullptr, nullptr, 0, 1, "Unexpected error"},
      // A name with a format directive stays as it is.
      {true, true, false, "/m/100%d.ogg", nullptr, nullptr, 0, 0,
       "100%d.ogg appears to be an OGG Audio file. However, we failed to decode it."},
  };
  for (const SDiagnosisCase& c : cases) {
    // A new file for each row, so ids and tracks of one case cannot leak into the next.
    CMediaFile2 file;
    file.GetFilePath().SetFilePath(c.name);
    if (c.source) file.SetFileSourceId(*c.source);
    if (c.splitter) file.SetSplitterId(*c.splitter, 0);
    // The tracks are left blank, since the cases differ in how many there are and not in what they
    // hold. They are handed to the file and not deleted here.
    for (int i = 0; i < c.videoTracks; ++i) file.AddVideoTrack(new CVideoTrack);
    for (int i = 0; i < c.audioTracks; ++i) file.AddAudioTrack(new CAudioTrack);
    EXPECT_EQ(UMediaDiagnosis::GetText(&file, c.audio, c.video, c.require), c.expected) << c.name;
  }
  // No file at all has a text of its own, different from the "Unexpected error" for a file of
  // which neither audio nor video was wanted.
  EXPECT_EQ(UMediaDiagnosis::GetText(nullptr, true, true, false), "Unknown error");

  // A file given by a path that a media file cannot hold: its own name and
  // why, whatever was wanted.
  CMediaFile2 file;
  file.GetFilePath().SetFilePath("/m/back\\slash.mp4");
  // The path as it was given travels beside the file, keyed by the file's address. The expected
  // name keeps its backslash, so it is not cut down to "slash.mp4".
  const UMediaDiagnosis::TGivenPaths given = {{&file, "/m/back\\slash.mp4"}};
  for (bool audio : {false, true})
    EXPECT_EQ(UMediaDiagnosis::GetText(&file, audio, true, false, &given),
              "back\\slash.mp4 cannot be read: its name holds a character this system cannot pass on.");
}

TEST(MediaValidator, WarnsOnceForTheLayer3CodecInAviOutputsOnly) {
  std::vector<std::string> boxes;
  // The hook takes the place of the message box: it keeps the text and answers OK. It refers to
  // the local list of boxes, so it has to be removed before the test returns.
  SetMessageBoxHook([&](const char* text, const char*, UINT) {
    boxes.emplace_back(text);
    return IDOK;
  });
  CMediaOutput2 output;
  output.SetWantsVideo(true);
  output.SetWantsAudio(true);
  output.GetAudioOutput(0).SetDisplayName("MPEG Layer-3");
  // The skip flag silences the box for an AVI output that would otherwise bring it. The result of
  // Validate is true in all four rows, so the box is a warning and does not stop anything.
  struct {
    ESplitterType type;
    bool skip;
    size_t boxes;
  } cases[] = {
      {kSplitterAvi, false, 1}, {kSplitterXvid, false, 1}, {kSplitterAvi, true, 0}, {kSplitterMpeg4, false, 0}};
  for (auto& c : cases) {
    boxes.clear();
    output.SetSplitterType(c.type);
    EXPECT_TRUE(UMediaValidator::Validate(output, c.skip));
    EXPECT_EQ(boxes.size(), c.boxes) << c.type;
  }
  EXPECT_EQ(boxes.size(), 0u);
  // The last row of the table left no box, so the warning is raised once more to look at its text.
  output.SetSplitterType(kSplitterAvi);
  UMediaValidator::Validate(output, false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("\r\n\r\nWe recommend"), std::string::npos);
  boxes.clear();
  // The same AVI type and the same codec name, but no audio wanted: the codec would not be used,
  // so no box appears.
  output.SetWantsAudio(false);
  EXPECT_TRUE(UMediaValidator::Validate(output, false));
  EXPECT_TRUE(boxes.empty());
  SetMessageBoxHook(nullptr);
}

TEST(DecoderGuids, NamesOnlyDecodersTheCataloguesKnow) {
  // This id goes into both catalogues under different names, to show which one is asked first. The
  // expected "Video Name" says it is the video catalogue.
  const GUID both = UGuidUtils::GuidFromString("38BE3000-DBF4-11D0-860E-00A024CFEF6D");
  const GUID audioOnly = UGuidUtils::GuidFromString("6A08CF80-0E18-11CF-A24D-0020AFD79767");
  CVideoDecoderInfo video;
  CAudioDecoderInfo audio;
  video.AddDefaultCodec(both, "Video Name", false);
  audio.AddDefaultCodec(both, "Audio Name", false);
  audio.AddDefaultCodec(audioOnly, "ACM Wrapper", false);

  CPropertyList list;
  // The two leading spaces are part of the property's name. The same id is replaced under "
  // Decoder" and left alone under "Decoder". An id that neither catalogue holds, or a text that is
  // no id, also stays as it was.
  const char* rows[][2] = {{"  Decoder", "38BE3000-DBF4-11D0-860E-00A024CFEF6D"},
                           {"  Decoder", "6A08CF80-0E18-11CF-A24D-0020AFD79767"},
                           {"Decoder", "6A08CF80-0E18-11CF-A24D-0020AFD79767"},
                           {"  Decoder", "11111111-2222-3333-4444-555555555555"},
                           {"  Decoder", "not a guid"}};
  for (auto& row : rows) list.AddProperty(row[0], row[1]);
  UDecoderGuids::ReplaceGuid(list);
  const char* expected[] = {"Video Name", "ACM Wrapper", "6A08CF80-0E18-11CF-A24D-0020AFD79767",
                            "11111111-2222-3333-4444-555555555555", "not a guid"};
  // The bound of five is the number of rows above; a row added there needs an expected value and a
  // higher bound here.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetValue(i)->GetValue(), expected[i]) << i;
}

TEST(PanelDialogId, VariantsByTemplateAndApplication) {
  // Template and application decide together: 7035 becomes 7154 for application 34921 but stays
  // 7035 for 2 and for 12345. A pair without a variant gives back the base, and so does 7134,
  // which has none for 34921.
  struct {
    UINT base;
    ULONG application;
    UINT expected;
  } cases[] = {{7035, 34921, 7154}, {7134, 34921, 7134}, {7020, 34921, 7060}, {7143, 34921, 7144},
               {7043, 1, 7129},     {7020, 1, 7020},     {7074, 3, 7077},     {7074, 2, 7076},
               {7020, 2, 7049},     {7143, 2, 7145},     {7035, 12345, 7035}, {7035, 2, 7035}};
  for (auto& c : cases)
    EXPECT_EQ(GetPanelDialogId(c.base, c.application), c.expected) << c.base << " " << c.application;
}

TEST(PanelDialogId, ApplicationZeroIsTheRunningOne) {
  // Before the next line names a running application, zero finds no variant and the base comes
  // back.
  EXPECT_EQ(GetPanelDialogId(7035, 0), 7035u);
  // From here on zero stands for 34921, so 7035 gives 7154, the same as when that application is
  // named outright.
  StApplicationId running(34921);
  EXPECT_EQ(GetPanelDialogId(7035, 0), 7154u);
  // An application that is named outright wins over the running one: 3 still gives its own variant
  // 7077.
  EXPECT_EQ(GetPanelDialogId(7074, 3), 7077u);
}

}  // namespace
