/*
 * Runs the playlist reader and the file adder against an iTunes library XML file written into a
 * temporary home. SetUp writes the same four tracks and four playlists for each test, ordered so
 * that a lookup by name meets a playlist of the wrong kind first. The tests check access by index
 * and by name, the values that failed reads leave behind, a library that is missing, and that
 * adding a file leaves the exported library as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ituneslink/iTunesLink.h"
#include "platform/itunes/testing/LibraryXml.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using itunes::testing::LibraryXml;

// A library with a user playlist "Road" of file tracks, a stream and a CD
// track, a special playlist also named "Road" listed before it, and a
// library playlist named "Road Trip".
class iTunesLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itunes::SetLibraryPath("");
    ::unsetenv("LYRA_MUSIC_LIBRARY");
    std::string files = mHome.Path("files");
    std::filesystem::create_directories(files);
    mSong = files + "/song.mp3";
    mClip = files + "/clip.m4v";
    std::ofstream(mSong) << "x";
    std::ofstream(mClip) << "x";
    LibraryXml xml;
    // The XML holds the time in milliseconds: 215400 is read back below as 215 whole seconds, the
    // fraction dropped.
    int song = xml.AddFileTrack("Song", mSong, 215400, "Album One", "Band");
    int clip = xml.AddFileTrack("Clip", mClip, -1);
    int stream = xml.AddTrack("Radio", "\t\t\t<key>Track Type</key><string>URL</string>\n");
    int cd = xml.AddTrack("Disc", "\t\t\t<key>Track Type</key><string>CD</string>\n");
    // The order of these calls sets the indices the tests use: "Road Trip" 0, the special "Road"
    // 1, the user's "Road" 2, "Films" 3.
    xml.AddPlaylist("Road Trip", {song, clip, stream, cd}, "\t\t\t<key>Master</key><true/>\n");
    xml.AddPlaylist("Road", {clip}, "\t\t\t<key>Distinguished Kind</key><integer>2</integer>\n");
    xml.AddPlaylist("Road", {song, stream, clip, cd});
    xml.AddPlaylist("Films", {clip}, "\t\t\t<key>Distinguished Kind</key><integer>2</integer>\n");
    std::string path = mHome.Path("home/Music/iTunes/iTunes Music Library.xml");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(xml.Write(path));
  }

  win32::testing::TempHome mHome;
  std::string mSong, mClip;
};

TEST_F(iTunesLinkTest, OnlyUserPlaylistsHaveNames) {
  CiTuneContent content;
  ASSERT_EQ(content.GetPlayListCount(), 4);
  // Only index 2 is a user playlist. The name starts as "preset" so that the loop can tell a name
  // that was emptied from one that was never written.
  const char* names[] = {"", "", "Road", ""};
  for (int i = 0; i < 4; ++i) {
    CString name = "preset";
    content.GetPlayList(i, name);
    EXPECT_EQ(name.str(), names[i]) << i;
  }
  CString untouched = "kept";
  // Index 9 is past the four playlists, so the read fails and the text must survive.
  content.GetPlayList(9, untouched);
  EXPECT_EQ(untouched.str(), "kept");
  EXPECT_EQ(content.GetTrackCount(), 4);
  CString name, genre, artist;
  content.GetTrack(0, name, genre, artist);
  EXPECT_EQ(name.str(), "Song");
  EXPECT_EQ(artist.str(), "Band");
}

TEST_F(iTunesLinkTest, ATickedPlaylistResolvesAmongUserPlaylistsOnly) {
  CiTuneContent content;
  // The caller owns the result, hence the unique_ptr. The special "Road" has one track and the
  // user's has four, so the count tells which was taken.
  std::unique_ptr<CiTunesPlayList> road(content.GetPlayList("Road"));
  ASSERT_TRUE(road);
  EXPECT_EQ(road->GetTrackCount(), 4);                   // the user playlist, not the special one listed first
  EXPECT_EQ(content.GetPlayList("Road Trip"), nullptr);  // the library playlist's name
  EXPECT_EQ(content.GetPlayList("Films"), nullptr);
  EXPECT_EQ(content.GetPlayList("Nothing of that name"), nullptr);

  // File tracks give their location, duration and album; the others nothing.
  struct Want {
    std::string location;
    double duration;
    std::string album;
  } want[] = {{mSong, 215, "Album One"}, {"", -1, "preset"}, {mClip, -1, ""}, {"", -1, "preset"}};
  // The rows follow the playlist's order: song, stream, clip, disc. The presets show what was
  // written: the stream and the disc keep both, while the clip, a file track without an album,
  // gets its album replaced by an empty text.
  for (int i = 0; i < road->GetTrackCount(); ++i) {
    double duration = -1;
    CString album = "preset";
    CString location = road->GetTrack(i, duration, album);
    EXPECT_EQ(location.str(), want[i].location) << i;
    EXPECT_EQ(duration, want[i].duration) << i;
    EXPECT_EQ(album.str(), want[i].album) << i;
  }
  double duration = 7;
  CString album;
  // Index 4 is one past the last track, so nothing is read and the duration keeps its 7.
  EXPECT_EQ(road->GetTrack(4, duration, album).str(), "");
  EXPECT_EQ(duration, 7);
}

TEST_F(iTunesLinkTest, NoLibraryLooksLikeAnEmptyOne) {
  itunes::SetLibraryPath(mHome.Path("missing.xml"));
  CiTuneContent content;
  EXPECT_FALSE(content.ObtainInterface());
  EXPECT_EQ(content.GetPlayListCount(), 0);
  EXPECT_EQ(content.GetTrackCount(), 0);
  EXPECT_EQ(content.GetPlayList("Road"), nullptr);
  EXPECT_EQ(content.GetPlayList(0), nullptr);
  CiTune tune;
  tune.SetPlayList("Road");
  EXPECT_FALSE(tune.ObtainInterface());
  EXPECT_TRUE(tune.Add(mSong.c_str()));
  itunes::SetLibraryPath("");
}

TEST_F(iTunesLinkTest, AddingChangesNothingInTheExportedLibrary) {
  CiTune tune;
  tune.SetPlayList("Road");
  EXPECT_TRUE(tune.ObtainInterface());
  tune.Add(mSong.c_str());
  // A new reader made after the add counts through interfaces of its own, not through those that
  // `tune` used.
  CiTuneContent content;
  EXPECT_EQ(content.GetTrackCount(), 4);
  std::unique_ptr<CiTunesPlayList> road(content.GetPlayList("Road"));
  ASSERT_TRUE(road);
  EXPECT_EQ(road->GetTrackCount(), 4);
}

}  // namespace
