// Emptying a player's media folder on a folder standing as its volume: what
// is deleted, what is spared (the other media folders whatever their letter
// case, what a link points to, a volume mounted inside), and the locations
// that are refused with nothing deleted.
#include "app/DeviceEmptying.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/win32/drives.h"
#include "platform/win32/testing/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Builds a player's volume as an ordinary folder in a temporary home, then calls the emptying on
// it and looks at what is left on disk. The constructor lays out the same tree for each test:
// media files, other files, a link leading off the volume, and a mount table naming the folder as
// a volume. The tests add what they need, call EmptyFolder or IsSafeLocation, and check the result
// through Has. The list of user mount folders lives outside the fixture, so the destructor clears
// it again.
class DeviceEmptyingTest : public ::testing::Test {
 protected:
  DeviceEmptyingTest() {
    drive = home.Path("media/PLAYER");
    outside = home.Path("keep");
    // The folders come first, since opening an output file does not create its parents;
    // create_directories also makes the drive folder itself.
    for (const char* folder : {"VIDEO/Music/Album", "VIDEO/Clips", "PICTURES", "Notes"})
      fs::create_directories(drive + "/" + folder);
    fs::create_directories(outside);
    for (const char* file : {"VIDEO/a.mp4", "VIDEO/Clips/b.mp4", "VIDEO/Music/c.mp3", "VIDEO/Music/Album/d.mp3",
                             "PICTURES/e.jpg", "Notes/f.txt", "top.txt"})
      Put(drive + "/" + file);
    Put(outside + "/precious.txt");
    // The link sits among the media files but its target is off the volume, so a walk that
    // followed it would reach precious.txt.
    fs::create_directory_symlink(outside, drive + "/VIDEO/link");
    Mounts({drive});
  }
  ~DeviceEmptyingTest() override { win32::SetUserMountFolders({}); }

  void Mounts(std::initializer_list<std::string> volumes) {
    // Opening the table truncates it, so a second call within a test replaces the volumes instead
    // of adding to them.
    std::ofstream table(home.Path("mounts"));
    table << "/dev/sda1 / ext4 rw 0 0\n";
    int n = 0;
    // The number is raised before it is written: {drive, inner} becomes /dev/sdb1 and /dev/sdb2.
    // Fields are separated by spaces, so a volume path must not contain one.
    for (const std::string& v : volumes) table << "/dev/sdb" << ++n << " " << v << " vfat rw 0 0\n";
    win32::SetUserMountFolders({home.Path("media")});
  }
  // The unnamed stream is closed at the end of the statement, so the file is on disk when Put
  // returns. The parent folder has to exist already.
  static void Put(const std::string& path) { std::ofstream(path) << "x"; }
  // symlink_status looks at the last path component without following it, so a link counts as
  // present by itself, whether or not its target still exists.
  bool Has(const char* relative) const { return fs::exists(fs::symlink_status(drive + "/" + relative)); }

  win32::testing::TempHome home;
  std::string drive, outside;
};

TEST_F(DeviceEmptyingTest, TheVideoFolderIsEmptiedButTheAudioFolderWhateverItsCaseThenTheAudioFolder) {
  const CString video = (drive + "/VIDEO/").c_str(), audio = (drive + "/VIDEO/MUSIC/").c_str(),
                pictures = (drive + "/PICTURES/").c_str();
  // The empty string in the spared list must match nothing; the deletions checked below still have
  // to happen with it there.
  ASSERT_TRUE(UDeviceEmptying::EmptyFolder(drive.c_str(), video, {audio, pictures, CString()}));
  EXPECT_FALSE(Has("VIDEO/a.mp4"));
  // Clips held only b.mp4, so once that is deleted the folder is empty and goes too.
  EXPECT_FALSE(Has("VIDEO/Clips"));
  EXPECT_TRUE(Has("VIDEO/link")) << "a link of the user's is no media file";
  EXPECT_TRUE(fs::exists(outside + "/precious.txt")) << "what it points to is never reached";
  EXPECT_TRUE(Has("VIDEO/Music/c.mp3")) << "\"MUSIC\" spares \"Music\"";
  EXPECT_TRUE(Has("VIDEO/Music/Album/d.mp3"));
  EXPECT_TRUE(Has("PICTURES/e.jpg"));
  EXPECT_TRUE(Has("top.txt"));
  // Only the content is removed; the emptied folder itself stays.
  EXPECT_TRUE(Has("VIDEO"));

  // On a case-insensitive volume the catalogue's "MUSIC" is the disk's
  // "Music"; here the test names it as the disk does.
  ASSERT_TRUE(UDeviceEmptying::EmptyFolder(drive.c_str(), (drive + "/VIDEO/Music/").c_str(), {video, pictures}));
  // This time the parent, VIDEO, is in the spared list. Sparing a parent must not shield the
  // folder that was asked to be emptied.
  EXPECT_FALSE(Has("VIDEO/Music/c.mp3"));
  EXPECT_FALSE(Has("VIDEO/Music/Album"));
  EXPECT_TRUE(Has("VIDEO/Music"));
  EXPECT_TRUE(Has("Notes/f.txt"));
}

TEST_F(DeviceEmptyingTest, OnlyMediaFilesAndStaleTemporariesGoAndFoldersHoldingAnythingElseStay) {
  // Temporaries of a writer that is gone (no process has the highest pid)
  // and of one that lives (this process).
  const std::string gone = ".a.mp4.2147483647.0123456789abcdef.tmp";
  // The name carries the writer's process id after the final file name. With this process's own id
  // the writer is alive, so the file may still be in use and must stay.
  const std::string live = ".a.mp4." + std::to_string(::getpid()) + ".0123456789abcdef.tmp";
  // The last name has the layout of a temporary but ends in .txt, so the pattern has to match to
  // the very end of the name.
  for (const std::string& file : std::vector<std::string>{"VIDEO/LOUD.MP3", "VIDEO/clip.M4V", "VIDEO/Clips/user.txt", "VIDEO/readme",
                                  "VIDEO/Clips/" + gone, "VIDEO/" + live, "VIDEO/.b.mp4.12.0123456789abcdef.tmp.txt"})
    Put(drive + "/" + file);
  ASSERT_TRUE(UDeviceEmptying::EmptyFolder(drive.c_str(), (drive + "/VIDEO/").c_str(), {}));
  // With no spared folders Music goes as well: Album empties first, then Music.
  for (const std::string& file : std::vector<std::string>{"VIDEO/a.mp4", "VIDEO/LOUD.MP3", "VIDEO/clip.M4V", "VIDEO/Clips/b.mp4",
                                  "VIDEO/Clips/" + gone, "VIDEO/Music"})
    EXPECT_FALSE(Has(file.c_str())) << file;
  // Clips loses b.mp4 and the stale temporary but stays because user.txt is still in it.
  for (const std::string& file : std::vector<std::string>{"VIDEO/Clips/user.txt", "VIDEO/readme", "VIDEO/" + live,
                                  "VIDEO/.b.mp4.12.0123456789abcdef.tmp.txt", "VIDEO/Clips", "VIDEO/link"})
    EXPECT_TRUE(Has(file.c_str())) << file;

  struct Case {
    const char* name;
    bool media;
  } cases[] = {{"a.mp3", true}, {"A.WMV", true}, {"b.m4a", true}, {"c.jpeg", true}, {"d.mp2", true},
               {"e.flac", true}, {"notes.txt", false}, {"mp3", false}, {"f.mp3.part", false}, {"", false}};
  // Only the last extension decides, in either letter case: "f.mp3.part" ends in part, and "mp3"
  // has no dot and so no extension.
  for (const Case& c : cases) EXPECT_EQ(UDeviceEmptying::IsMediaFileName(c.name), c.media) << c.name;
}

TEST_F(DeviceEmptyingTest, AMoviesThumbnailGoesWithItAndAThumbnailOfNoMovieStays) {
  fs::create_directories(drive + "/MP_ROOT/100MNV01");
  // A thumbnail is paired by base name regardless of case, as M4V10002.mp4 with m4v10002.thm.
  // M4V10003.THM has only a text file beside it, which does not make it a movie's thumbnail.
  for (const char* file : {"M4V10001.MP4", "M4V10001.THM", "M4V10002.mp4", "m4v10002.thm", "Lone.THM",
                           "M4V10003.txt", "M4V10003.THM"})
    Put(drive + "/MP_ROOT/100MNV01/" + file);
  ASSERT_TRUE(UDeviceEmptying::EmptyFolder(drive.c_str(), (drive + "/MP_ROOT/").c_str(), {}));
  for (const char* file : {"M4V10001.MP4", "M4V10001.THM", "M4V10002.mp4", "m4v10002.thm"})
    EXPECT_FALSE(Has((std::string("MP_ROOT/100MNV01/") + file).c_str())) << file;
  for (const char* file : {"Lone.THM", "M4V10003.txt", "M4V10003.THM"})
    EXPECT_TRUE(Has((std::string("MP_ROOT/100MNV01/") + file).c_str())) << file;
}

TEST_F(DeviceEmptyingTest, LocationsNotStrictlyBelowTheVolumeOrReachedThroughALinkAreRefused) {
  fs::create_directories(outside + "/VIDEO");
  Put(outside + "/VIDEO/other.mp4");
  fs::create_directory_symlink(outside + "/VIDEO", drive + "/Elsewhere");
  // This link's target is on the volume, so checking only where the resolved path ends up would
  // accept it.
  fs::create_directory_symlink(drive + "/Notes", drive + "/Inside");
  // PLAYER2 exists, so it is not refused for being missing. Its path also begins with the text of
  // PLAYER's path, which a plain prefix comparison would take for a folder below it.
  fs::create_directories(home.Path("media/PLAYER2"));
  struct Case {
    std::string location;
    const char* why;
  } cases[] = {
      {drive + "/", "the volume's root itself"},
      {drive, "the volume's root without a slash"},
      {drive + "/VIDEO/../", "a way out and back"},
      {drive + "/../PLAYER2/", "a neighbour of the volume"},
      {outside + "/", "a folder of the home"},
      {drive + "/Elsewhere/", "a link out of the volume"},
      {drive + "/Inside/", "a link that stays on the volume"},
      {drive + "/top.txt", "a file"},
      {drive + "/Missing/", "a folder that is not there"},
      {"", "nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(UDeviceEmptying::IsSafeLocation(drive.c_str(), c.location.c_str())) << c.why;
    // EmptyFolder is called even though the check above has refused, because it must refuse by
    // itself and not rely on its caller having asked.
    EXPECT_FALSE(UDeviceEmptying::EmptyFolder(drive.c_str(), c.location.c_str(), {})) << c.why;
  }
  EXPECT_TRUE(fs::exists(outside + "/VIDEO/other.mp4"));
  EXPECT_TRUE(Has("Notes/f.txt"));
  EXPECT_TRUE(Has("VIDEO/a.mp4"));
  EXPECT_TRUE(Has("top.txt"));
  // The location is a good one for the right drive; only the drive argument is wrong, being the
  // folder that holds the volume.
  EXPECT_FALSE(UDeviceEmptying::IsSafeLocation(home.Path("media").c_str(), (drive + "/VIDEO/").c_str()))
      << "a drive that is no volume's root";
}

// Whoever calls it, the emptying never takes the root file system or the
// home for a player's drive, also when the home is reached through a link.
TEST_F(DeviceEmptyingTest, TheRootFileSystemAndTheHomeAreNeverADrive) {
  Mounts({drive});
  // The mount table does list "/", and outside lies below it, so being a mounted volume's root is
  // not enough to be accepted.
  EXPECT_FALSE(UDeviceEmptying::EmptyFolder("/", outside.c_str(), {}));
  EXPECT_TRUE(fs::exists(outside + "/precious.txt"));

  const std::string link = home.Path("home-link");
  // The link resolves to the drive, so with HOME set to it the drive and the home are the same
  // folder under two different paths.
  fs::create_directory_symlink(drive, link);
  const char* saved = std::getenv("HOME");
  // The value is copied because the pointer from getenv may no longer be valid after setenv.
  const std::string before = saved ? saved : "";
  ::setenv("HOME", link.c_str(), 1);
  EXPECT_FALSE(UDeviceEmptying::EmptyFolder(drive.c_str(), (drive + "/VIDEO/").c_str(), {}));
  EXPECT_TRUE(Has("VIDEO/a.mp4"));
  ::setenv("HOME", before.c_str(), 1);
  // The same call succeeds once HOME is restored, which shows that HOME alone caused the refusal.
  EXPECT_TRUE(UDeviceEmptying::EmptyFolder(drive.c_str(), (drive + "/VIDEO/").c_str(), {}));
  EXPECT_FALSE(Has("VIDEO/a.mp4"));
}

TEST_F(DeviceEmptyingTest, AnotherVolumeMountedInsideIsLeftAloneAndAFolderOnOneIsRefused) {
  // Clips contains b.mp4, which the first test sees deleted; here only the mount entry protects
  // it.
  const std::string inner = drive + "/VIDEO/Clips";
  Mounts({drive, inner});
  ASSERT_TRUE(UDeviceEmptying::EmptyFolder(drive.c_str(), (drive + "/VIDEO/").c_str(), {}));
  EXPECT_TRUE(Has("VIDEO/Clips/b.mp4")) << "the inner volume is not touched";
  EXPECT_FALSE(Has("VIDEO/a.mp4"));
  EXPECT_FALSE(Has("VIDEO/Music"));
  // By its path the folder is below the drive, but it belongs to the inner volume.
  EXPECT_FALSE(UDeviceEmptying::IsSafeLocation(drive.c_str(), (inner + "/").c_str()));
}

TEST(DeviceLocations, MatchWithoutLetterCaseOrTrailingSlash) {
  EXPECT_TRUE(UDeviceEmptying::SameLocation("/media/P/VIDEO/MUSIC/", "/media/P/Video/music"));
  // A shared beginning is not a match, and neither is a parent with its child in the next line.
  EXPECT_FALSE(UDeviceEmptying::SameLocation("/media/P/VIDEO/MUSIC/", "/media/P/VIDEO/MUSIC2/"));
  EXPECT_FALSE(UDeviceEmptying::SameLocation("/media/P/VIDEO/", "/media/P/VIDEO/MUSIC/"));
}

}  // namespace
