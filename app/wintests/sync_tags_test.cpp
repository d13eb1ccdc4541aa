// Tags over the whole sync: sources whose container a splitter or the FFmpeg
// source reads (RIFF INFO of WAV and AVI, AIFF, Vorbis comments of Ogg,
// Matroska and FLV metadata), tagged by ffmpeg with texts outside ASCII,
// synced to the phone of the shipped catalogue (MP3 for its music, 3GP for
// its movies); every output is read back with ffprobe for the tags its
// source carries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>

#include "app/wintests/sync_fixture.h"

namespace {

using namespace lyrafold_test;

// The tags every source is made with, under ffmpeg's keys.
const std::map<std::string, std::string> kTags = {
    {"title", "\xC3\x89t\xC3\xA9 \xC3\xA0 No\xC3\xABl \xE2\x99\xAB"},
    {"artist", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"},
    {"album", "Stra\xC3\x9F" "e nach \xC5\x81\xC3\xB3" "d\xC5\xBA"},
    {"album_artist", "Ensemble \xC3\x86r\xC3\xB8"},
    {"genre", "Rock"},
    {"date", "2024"},
    {"track", "3"},
    {"disc", "2"},
};

struct Source {
  const char* name;
  const char* make;  // ffmpeg's arguments between the inputs and the tags
  bool video;
  const char* lost = "";  // a key the source's road has no room for
};

#define CLIP "-f lavfi -i testsrc2=size=320x240:rate=25 "
#define TONE "-f lavfi -i sine=d=2:sample_rate=44100 -t 2 "
const Source kSources[] = {
    {"riff.wav", TONE "-c:a pcm_s16le", false},
    // Read as a movie, whose user data has no part-of-set entry.
    {"chunks.aiff", TONE "-c:a pcm_s16be -write_id3v2 1", false, "disc"},
    {"comments.ogg", TONE "-c:a libvorbis", false},
    {"movie.mkv", CLIP TONE "-c:v libx264 -c:a libvorbis", true},
    {"movie.flv", CLIP TONE "-c:v flv1 -c:a libmp3lame", true},
    {"xvid.avi", CLIP TONE "-c:v mpeg4 -vtag XVID -c:a libmp3lame", true},
};
#undef CLIP
#undef TONE

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool Make(const std::string& path, const Source& source) {
  std::string command = std::string("ffmpeg -nostdin -loglevel error -y ") + source.make;
  for (const auto& [key, value] : kTags) command += " -metadata " + Quoted(key + "=" + value);
  return std::system((command + " " + Quoted(path)).c_str()) == 0;
}

// The tags ffprobe reads of a file, the container's and its streams' (where
// Ogg keeps them), keys in lower case, the first of each key.
std::map<std::string, std::string> ProbeTags(const std::string& path) {
  std::map<std::string, std::string> tags;
  FILE* pipe = ::popen(("ffprobe -v error -of flat -show_entries format_tags:stream_tags " + Quoted(path)).c_str(), "r");
  if (!pipe) return tags;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text = line;
    const size_t tag = text.find(".tags."), equals = text.find('=');
    if (tag == std::string::npos || equals == std::string::npos || equals < tag) continue;
    std::string key = text.substr(tag + 6, equals - tag - 6);
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string value = text.substr(equals + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '"')) value.pop_back();
    if (!value.empty() && value.front() == '"') value.erase(0, 1);
    tags.emplace(key, value);
  }
  ::pclose(pipe);
  return tags;
}

// The value of a key, under the names ffprobe gives it in some containers.
std::string Find(const std::map<std::string, std::string>& tags, const std::string& key) {
  for (const std::string& name : {key, key == "album"  ? std::string("product")
                                       : key == "disc" ? std::string("tpa")
                                                       : std::string()}) {
    auto found = tags.find(name);
    if (found != tags.end()) return found->second;
  }
  return "";
}

// The sync world with the phone of the shipped catalogue and its folders.
class SyncTags : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    CTargetDecisions::sDecisions->Add3GPTarget();
    for (const char* folder : {"Movies", "Music", "Pictures", "Ringtones"}) fs::create_directories(drive + "/" + folder);
  }
  // The file a sync made of the source: the same stem in the player's folders.
  std::string Output(const Source& source) const {
    const std::string stem = fs::path(source.name).stem().string();
    for (const char* folder : {"Music", "Movies"})
      for (const char* extension : {".mp3", ".3gp", ".mp4"})
        if (Has(std::string(folder) + "/" + stem + extension)) return drive + "/" + folder + "/" + stem + extension;
    return "";
  }
};

TEST_F(SyncTags, WhatTheSourcesContainerCarriesReachesTheConvertedFile) {
  std::vector<std::string> names;
  for (const Source& source : kSources) {
    ASSERT_TRUE(Make(music + "/" + source.name, source)) << source.name;
    names.push_back(source.name);
  }
  WriteLibrary(names);
  ASSERT_TRUE(WriteDocument("Cell Phone", "3GP for GSM Phones", "MP3 for Cell Phones"));
  auto dialog = Open();
  FailedFilesCloser closer;
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  EXPECT_TRUE(closer.listed.empty());
  EXPECT_EQ(boxes.size(), 1u) << "only the question before the emptying: " << Texts().back();

  for (const Source& source : kSources) {
    SCOPED_TRACE(source.name);
    const auto in = ProbeTags(music + "/" + source.name);
    ASSERT_EQ(Find(in, "title"), kTags.at("title")) << "the source is tagged";
    const std::string path = Output(source);
    ASSERT_FALSE(path.empty()) << "no output";
    EXPECT_EQ(fs::path(path).extension(), source.video ? ".3gp" : ".mp3");
    const auto out = ProbeTags(path);
    for (const auto& [key, value] : kTags) {
      // Only what the source's container has room for (RIFF INFO holds no
      // album artist or disc); numbers may be written as "n/total".
      if (Find(in, key).empty() || key == source.lost) continue;
      EXPECT_EQ(Find(out, key).substr(0, value.size()), value) << key;
    }
  }
}

}  // namespace
