// Audio over the whole sync: every kind of audio source a music library holds
// converted by the player's MP3 rule (as a phone's and a handheld's rules
// write it: up to 48 kHz stereo, down to 8 kHz mono, no bitrate of their
// own) and by an AAC rule in MPEG-4 files, checked with ffprobe for codec,
// sample rate, channels, duration and tags; and the copy decision, which
// copies only what already fits the rule.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "app/LyrafoldIds.h"
#include "app/testing/sync_world.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/testing/ToolkitTest.h"

extern char** environ;

namespace {

using namespace lyrafold_test;

// Runs a program found on the path; its standard output, or nothing when it
// fails.
bool RunTool(const std::vector<std::string>& argv, std::string* out = nullptr) {
  int pipes[2];
  if (::pipe2(pipes, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipes[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; spawned == 0 && (n = ::read(pipes[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(pipes[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  if (out) *out = text;
  return true;
}

// What ffprobe reads of a file: the first audio stream, whether a picture is
// attached, the duration and the container's tags (lower-case keys).
struct Probed {
  bool opened = false;
  std::string codec;
  int sampleRate = 0, channels = 0;
  bool cover = false;
  double duration = 0;
  std::map<std::string, std::string> tags;
};

std::string Unquote(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) out += value[i] == '\\' && i + 1 < value.size() ? value[++i] : value[i];
  return out;
}

Probed Probe(const std::string& path) {
  Probed p;
  std::string text;
  if (!RunTool({"ffprobe", "-v", "error", "-show_entries",
            "stream=codec_type,codec_name,sample_rate,channels:stream_disposition=attached_pic:format=duration:"
            "format_tags",
            "-of", "flat", path},
           &text))
    return p;
  p.opened = true;
  std::map<std::string, std::string> fields;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = Unquote(line.substr(eq + 1));
  }
  for (int i = 0; fields.count("streams.stream." + std::to_string(i) + ".codec_type"); ++i) {
    const std::string s = "streams.stream." + std::to_string(i) + ".";
    if (fields[s + "codec_type"] == "audio" && p.codec.empty()) {
      p.codec = fields[s + "codec_name"];
      p.sampleRate = std::atoi(fields[s + "sample_rate"].c_str());
      p.channels = std::atoi(fields[s + "channels"].c_str());
    }
    if (fields[s + "disposition.attached_pic"] == "1") p.cover = true;
  }
  p.duration = std::atof(fields["format.duration"].c_str());
  for (const auto& [key, value] : fields) {
    if (key.rfind("format.tags.", 0) != 0) continue;
    std::string name = key.substr(12);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    p.tags[name] = value;
  }
  return p;
}

// A source of two seconds made by ffmpeg: a tone with the given options
// (further inputs first).
bool MakeTone(const std::string& path, int rate, int channels, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "sine=frequency=440:duration=2:sample_rate=" + std::to_string(rate)};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"-ac", std::to_string(channels), path});
  return RunTool(argv);
}

// The player's rule for audio, as the catalogue's MP3 rules are written.
void SetRule(ESplitterType type, const char* codec, ULONG maxBitrate) {
  CTargetConversion* rule = CTargetDecisions::sDecisions->FindTarget("Player Audio", "Player", kMediaTypeAudio);
  ASSERT_NE(rule, nullptr);
  rule->SetSplitterType(type);
  CAudioOutput2& max = rule->GetAudioOutput(0);
  max.SetDisplayName(codec);
  max.GetAudioInfo().SetSampleRate(48000);
  max.GetAudioInfo().SetChannel(2);
  max.SetBitrate(0);
  CAudioOutput2& min = rule->GetMinAudioOutput();
  min.GetAudioInfo().SetSampleRate(8000);
  min.GetAudioInfo().SetChannel(1);
  min.SetBitrate(0);
  rule->SetMaxBitrate(maxBitrate);
}

class SyncAudio : public ::testing::Test, public SyncWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    AnswerBoxesGoingOn([this](const char* text) { boxes.push_back(text); });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    Stop();
  }
  // One whole sync of the files of the music folder, as a user runs it.
  void Sync(const std::vector<std::string>& names) {
    WriteLibrary(names);
    ASSERT_TRUE(WriteDocument());
    auto dialog = std::make_unique<CLyrafoldDialog>();
    ASSERT_TRUE(dialog->Create(kLyrafoldDialogTemplate, nullptr));
    dialog->ShowWindow(SW_SHOW);
    mfc::testing::Settle();
    mfc::testing::Click(&dialog->GetSyncButton());
    ASSERT_TRUE(RunSync(*dialog));
    dialog->SendMessage(WM_CLOSE, 0, 0);
    mfc::testing::Settle();
  }
  std::string Output(const std::string& name) const { return drive + "/VIDEO/MUSIC/" + name; }
  std::vector<std::string> boxes;
};

struct Source {
  const char* name;
  int rate, channels;
  std::vector<std::string> options;
};

// Every kind of audio file a library holds.
const std::vector<Source> kSources = {
    {"u8-mono.wav", 8000, 1, {"-c:a", "pcm_u8"}},
    {"s16-mono.wav", 22050, 1, {"-c:a", "pcm_s16le"}},
    {"s16-stereo.wav", 44100, 2, {"-c:a", "pcm_s16le"}},
    {"s24-stereo.wav", 48000, 2, {"-c:a", "pcm_s24le"}},
    {"s24-mono.wav", 96000, 1, {"-c:a", "pcm_s24le"}},
    {"tone.aiff", 44100, 2, {"-c:a", "pcm_s16be"}},
    {"hires.flac", 96000, 2, {"-c:a", "flac", "-sample_fmt", "s32"}},
    {"tone.ogg", 44100, 2, {"-c:a", "libvorbis"}},
    {"aac.m4a", 44100, 2, {"-c:a", "aac", "-b:a", "128k"}},
    {"alac.m4a", 44100, 2, {"-c:a", "alac"}},
    {"tone.wma", 44100, 2, {"-c:a", "wmav2"}},
    {"low.mp3", 8000, 1, {"-c:a", "libmp3lame"}},
};

// The rate an MP3 of the rule is written at: the source's, within the rule's
// 8 to 48 kHz.
int Within(int rate) { return std::clamp(rate, 8000, 48000); }

std::string Stem(const std::string& name) { return fs::path(name).stem().string(); }

class SyncAudioRules : public SyncAudio, public ::testing::WithParamInterface<ULONG> {};

TEST_P(SyncAudioRules, EveryAudioSourceBecomesTheRulesMp3OfItsLengthAndShape) {
  SetRule(kSplitterMp3, CDirectShowSystem2::sLameDllText, GetParam());
  std::vector<std::string> names;
  for (const Source& s : kSources) {
    ASSERT_TRUE(MakeTone(music + "/" + s.name, s.rate, s.channels, s.options)) << s.name;
    names.push_back(s.name);
  }
  Sync(names);
  EXPECT_EQ(boxes.size(), 1u) << "only the question: " << boxes.back();
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.name);
    const Probed in = Probe(music + "/" + s.name), out = Probe(Output(Stem(s.name) + ".mp3"));
    ASSERT_TRUE(out.opened);
    EXPECT_EQ(out.codec, "mp3");
    EXPECT_EQ(out.sampleRate, Within(s.rate));
    EXPECT_EQ(out.channels, s.channels);
    // Below 16 kHz an MP3 frame and the encoder's delay alone take 0.2 s
    // (an MP3 the reference encoder writes at 8 kHz is as long).
    EXPECT_NEAR(out.duration, in.duration, out.sampleRate < 16000 ? 0.25 : 0.1);
  }
}

// A handheld's rule (320 kb/s at most) and a phone's (800 kb/s).
INSTANTIATE_TEST_SUITE_P(Rules, SyncAudioRules, ::testing::Values(320000u, 800000u));

// What the source's tags say reaches every converted file, in the form of its
// container (ID3v2 in an MP3, the item list of an MPEG-4 file), texts
// outside ASCII intact.
TEST_F(SyncAudio, TheSourcesTagsAreWrittenIntoEveryConvertedFile) {
  const std::map<std::string, std::string> tags = {
      {"title", "\xC3\x89t\xC3\xA9 \xC3\xA0 No\xC3\xABl \xE2\x99\xAB"},
      {"artist", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"},
      {"album", "Stra\xC3\x9F" "e nach \xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"album_artist", "Ensemble"},
      {"genre", "Rock"},
      {"date", "2024"},
      {"track", "3"},
      {"disc", "2"},
  };
  std::vector<std::string> metadata;
  for (const auto& [key, value] : tags) metadata.insert(metadata.end(), {"-metadata", key + "=" + value});
  // The covered ones carry a picture, the MP3 at a bitrate above the rule's.
  const std::string cover = home.Path("cover.jpg");
  ASSERT_TRUE(RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=32x32",
                   "-frames:v", "1", cover}));
  const std::vector<std::string> picture = {"-i", cover, "-map", "0:a", "-map", "1:v", "-c:v", "mjpeg",
                                            "-disposition:v", "attached_pic"};
  const std::vector<std::pair<Source, bool>> sources = {
      {{"tagged.flac", 44100, 2, {"-c:a", "flac"}}, false},
      {{"tagged.ogg", 44100, 2, {"-c:a", "libvorbis"}}, false},
      {{"tagged-alac.m4a", 44100, 2, {"-c:a", "alac"}}, true},
      {{"tagged.wma", 44100, 2, {"-c:a", "wmav2"}}, false},
      {{"tagged-320.mp3", 44100, 2, {"-c:a", "libmp3lame", "-b:a", "320k", "-id3v2_version", "3"}}, true},
  };
  std::vector<std::string> names;
  for (const auto& [s, covered] : sources) {
    std::vector<std::string> options = covered ? picture : std::vector<std::string>{};
    options.insert(options.end(), s.options.begin(), s.options.end());
    options.insert(options.end(), metadata.begin(), metadata.end());
    ASSERT_TRUE(MakeTone(music + "/" + s.name, s.rate, s.channels, options)) << s.name;
    names.push_back(s.name);
  }
  for (const auto& [type, codec, extension] :
       {std::tuple{kSplitterMp3, CDirectShowSystem2::sLameDllText, ".mp3"}, {kSplitterMpeg4, "AAC-LC", ".m4a"}}) {
    SetRule(type, codec, 256000);
    boxes.clear();
    Sync(names);
    EXPECT_EQ(boxes.size(), 1u) << "only the question: " << boxes.back();
    for (const auto& [s, covered] : sources) {
      SCOPED_TRACE(std::string(s.name) + " as " + extension);
      const Probed out = Probe(Output(Stem(s.name) + extension));
      ASSERT_TRUE(out.opened);
      EXPECT_EQ(out.codec, type == kSplitterMp3 ? "mp3" : "aac");
      EXPECT_EQ(out.cover, covered);
      for (const auto& [key, value] : tags) {
        // ffprobe leaves the part-of-set frame of ID3v2.2 under its own id.
        const auto found = out.tags.find(key == "disc" && type == kSplitterMp3 ? "tpa" : key);
        if (found == out.tags.end()) {
          ADD_FAILURE() << "no " << key;
          continue;
        }
        // Numbers may be written as "n/total".
        EXPECT_EQ(found->second.substr(0, value.size()), value) << key;
      }
    }
  }
}

}  // namespace
