// What a sync does with every track of its ticked playlists, over the world
// of sync_world.h: each file the probe reads is written once, broken and
// protected files and names that cannot be passed on are listed with the
// failed files, the same-named sources keep their names from sync to sync,
// and a second sync leaves the user's own files and removes what a killed
// writer left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/wintests/sync_fixture.h"
#include "platform/codecs/testing/MediaProbe.h"

namespace {

using namespace lyrafold_test;
using codecs::testing::ClipSpec;
using codecs::testing::ProbeFile;

class SyncFlow : public SyncFixture {
 protected:
  // The library: one playlist per list of paths (relative to the music
  // folder), all of them ticked; each track claims the given length.
  void WritePlaylists(const std::vector<std::pair<std::string, std::vector<std::string>>>& lists,
                      long long claimedMs = 248000) {
    itunes::testing::LibraryXml xml;
    std::map<std::string, int> ids;
    std::vector<int> all;
    for (const auto& [name, paths] : lists)
      for (const std::string& path : paths)
        if (!ids.count(path)) all.push_back(ids[path] = xml.AddFileTrack(path, music + "/" + path, claimedMs));
    xml.AddPlaylist("Library", all, "\t\t\t<key>Master</key><true/>\n");
    CLyrafoldData data;
    ASSERT_TRUE(data.LoadDocument());
    for (const auto& [name, paths] : lists) {
      std::vector<int> tracks;
      for (const std::string& path : paths) tracks.push_back(ids[path]);
      xml.AddPlaylist(name, tracks);
      if (!data.GetPlayList(name.c_str())) {
        auto* list = new CPlayListData;
        list->SetName(name.c_str());
        data.AddPlayList(list);
      }
      data.GetPlayList(name.c_str())->SetChecked(true);
    }
    data.GetPlayList("Road")->SetChecked(false);
    ASSERT_TRUE(data.SaveDocument());
    xml.Write(library);
  }

  void Put(const std::string& relative, const std::string& bytes) {
    fs::create_directories(fs::path(music + "/" + relative).parent_path());
    std::ofstream(music + "/" + relative, std::ios::binary) << bytes;
  }

  // The names in a folder of the player, sorted.
  std::vector<std::string> Listed(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drive + "/" + relative))
      if (!entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // One sync of the dialog, the failed files' rows noted.
  std::vector<std::string> SyncOnce(CLyrafoldDialog& dialog) {
    FailedFilesCloser closer;
    mfc::testing::Click(&dialog.GetSyncButton());
    EXPECT_TRUE(RunSync(dialog));
    return closer.listed;
  }
};

TEST_F(SyncFlow, EveryTrackIsWrittenOnceOrListedAndNothingTrustsTheLibrarysLength) {
  ASSERT_TRUE(AddMedia("short.wav", ClipSpec{"wav", "", "pcm_s16le", 1.4, 0, 0, 25, 25, 22050, 1}));
  ASSERT_TRUE(AddMedia("tab\tname.mp3", ClipSpec{"mp3", "", "libmp3lame", 1.0}));
  ASSERT_TRUE(AddMedia("line\nbreak.wav", ClipSpec{"wav", "", "pcm_s16le", 1.0}));
  ASSERT_TRUE(AddMedia("back\\slash.mp3", ClipSpec{"mp3", "", "libmp3lame", 1.0}));
  std::mt19937 random(40);
  std::string noise(65536, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  Put("empty.mp3", "");
  Put("noise.mp3", noise);
  Put("noise.m4a", noise);
  // A tag header that claims 256 MB in front of a real MP3.
  Put("bigtag.mp3", std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + Bytes(music + "/song.mp3"));
  WritePlaylists({{"Mixed",
                   {"short.wav", "empty.mp3", "clip.mp4", "noise.mp3", "noise.m4a", "bigtag.mp3", "locked.m4p",
                    "tab\tname.mp3", "line\nbreak.wav", "back\\slash.mp3"}},
                  {"Again", {"clip.mp4", "short.wav"}}});

  auto dialog = Open();
  std::vector<std::string> listed = SyncOnce(*dialog);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"back\\slash.mp3", "bigtag.mp3", "empty.mp3", "locked.m4p",
                                              "noise.m4a", "noise.mp3"}));
  // The WAV converted at its own length, every file once; the names the
  // player's file system refuses made plain.
  EXPECT_EQ(Listed("VIDEO/MUSIC"), (std::vector<std::string>{"line_break.mp3", "short.mp3", "tab_name.mp3"}));
  EXPECT_EQ(Listed("VIDEO"), std::vector<std::string>{"clip.wmv"});
  const auto wav = ProbeFile(drive + "/VIDEO/MUSIC/short.mp3");
  ASSERT_TRUE(wav.opened);
  EXPECT_NEAR(wav.duration, 1.4, 0.15);
  EXPECT_EQ(Bytes(drive + "/VIDEO/MUSIC/tab_name.mp3"), Bytes(music + "/tab\tname.mp3"));
  // The batch in the order of the playlists, its known audio first.
  CConversionList& batch = dialog->GetDocument().GetConversionList();
  std::vector<std::string> order;
  for (int i = 0; i < batch.GetFileCount(); ++i)
    order.push_back(batch.GetFile(i)->GetInput().GetFilePath().GetFileNameOnly().c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"short.wav", "tab\tname.mp3", "line\nbreak.wav", "clip.mp4"}));
}

TEST_F(SyncFlow, SameNamedSourcesKeepTheirNamesAndASecondSyncKeepsTheUsersFiles) {
  // Three sources of one name, told apart by their lengths.
  for (const char* folder : {"a", "b", "c"}) fs::create_directories(music + "/" + folder);
  ASSERT_TRUE(AddMedia("a/camera.mp4", ClipSpec{"mp4", "mpeg4", "aac", 1.0, 160, 120}));
  ASSERT_TRUE(AddMedia("b/camera.avi", ClipSpec{"avi", "mpeg4", "libmp3lame", 1.5, 160, 120}));
  ASSERT_TRUE(AddMedia("c/camera.mkv", ClipSpec{"matroska", "mpeg4", "libmp3lame", 2.0, 160, 120}));
  WritePlaylists({{"Cameras", {"c/camera.mkv", "b/camera.avi", "a/camera.mp4"}}});
  auto dialog = Open();
  EXPECT_TRUE(SyncOnce(*dialog).empty());
  const std::vector<std::string> names = {"camera.wmv", "camera_2.wmv", "camera_3.wmv"};
  auto lengths = [&] {
    std::vector<double> seconds;
    for (const std::string& name : names) seconds.push_back(ProbeFile(drive + "/VIDEO/" + name).duration);
    return seconds;
  };
  ASSERT_EQ(Listed("VIDEO"), names);
  const std::vector<double> first = lengths();
  EXPECT_NEAR(first[0], 1.0, 0.3) << "the first source path keeps the plain name";
  EXPECT_NEAR(first[1], 1.5, 0.3);
  EXPECT_NEAR(first[2], 2.0, 0.3);

  // The user's own file beside the music, and what a killed writer left.
  std::ofstream(drive + "/VIDEO/MUSIC/added-by-user.txt") << "mine";
  const std::string stale = "VIDEO/.camera.wmv.2147483647.0123456789abcdef.tmp";
  std::ofstream(drive + "/" + stale) << "half";
  WritePlaylists({{"Cameras", {"a/camera.mp4", "c/camera.mkv", "b/camera.avi"}}});
  dialog->GetDocument().GetSync().SetRandomFill(true);
  EXPECT_TRUE(SyncOnce(*dialog).empty());
  ASSERT_EQ(Listed("VIDEO"), names);
  const std::vector<double> second = lengths();
  for (size_t i = 0; i < names.size(); ++i) EXPECT_NEAR(second[i], first[i], 0.05) << names[i];
  EXPECT_TRUE(Has("VIDEO/MUSIC/added-by-user.txt"));
  EXPECT_FALSE(Has(stale));
}

}  // namespace
