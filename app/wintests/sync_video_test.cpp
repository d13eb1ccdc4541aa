// Videos of every kind a library holds, synced to the two players of the
// shipped catalogue whose rules write video (an MPEG-4 player and a phone
// taking 3GP): each output is read back with ffprobe for its container,
// codecs, frame size within the rule, the display shape of its source and
// bitrates within what the decision gave the item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "app/wintests/sync_fixture.h"
#include "mediamodel/ConversionList.h"

namespace {

using namespace lyrafold_test;

// One source: the ffmpeg arguments that make it (its output last; "$TMP" a
// scratch file for the sources made in two steps) and the display aspect
// its pictures are meant to show.
struct Source {
  const char* name;
  const char* make;
  double aspect;
};

#define CLIP "-f lavfi -i testsrc2=size="
#define TONE " -f lavfi -i sine=d=2:sample_rate=48000 -t 2 "
const Source kSources[] = {
    {"h264-4x3.mp4", CLIP "320x240:rate=25" TONE "-c:v libx264 -c:a aac", 4.0 / 3},
    {"h264-16x9.mp4", CLIP "640x360:rate=25" TONE "-c:v libx264 -c:a aac", 16.0 / 9},
    {"h264-720p.mp4", CLIP "1280x720:rate=25" TONE "-c:v libx264 -preset ultrafast -c:a aac", 16.0 / 9},
    {"pal-4x3.mpg", CLIP "720x576:rate=25" TONE "-c:v mpeg2video -aspect 4:3 -c:a mp2", 4.0 / 3},
    {"pal-16x9.mpg", CLIP "720x576:rate=25" TONE "-c:v mpeg2video -aspect 16:9 -c:a mp2", 16.0 / 9},
    {"pal-4x3.dv", CLIP "720x576:rate=25" TONE "-c:v dvvideo -pix_fmt yuv420p -aspect 4:3 -ac 2 -f dv", 4.0 / 3},
    {"pal-16x9.avi", CLIP "720x576:rate=25" TONE "-c:v dvvideo -pix_fmt yuv420p -aspect 16:9 -c:a pcm_s16le", 16.0 / 9},
    {"phone.3gp", CLIP "176x144:rate=15" TONE "-c:v h263 -c:a aac -ar 16000 -ac 1", 176.0 / 144},
    // The pixel shape only in the container: the stream's own says square.
    {"wide.mkv",
     CLIP "480x360:rate=25" TONE "-c:v libx264 -c:a aac $TMP.mkv && ffmpeg -i $TMP.mkv -c copy -aspect 16:9", 16.0 / 9},
    {"clip.flv", CLIP "320x240:rate=25" TONE "-c:v flv1 -c:a libmp3lame -ar 44100", 4.0 / 3},
    {"clip.wmv", CLIP "320x240:rate=25" TONE "-c:v wmv2 -c:a wmav2", 4.0 / 3},
    {"xvid.avi", CLIP "320x240:rate=25" TONE "-c:v mpeg4 -vtag XVID -c:a libmp3lame", 4.0 / 3},
    {"camera.mov", CLIP "320x240:rate=25" TONE "-c:v mjpeg -pix_fmt yuvj420p -c:a pcm_s16le", 4.0 / 3},
    // Narrower than any vector the scaler writes.
    {"tiny.mp4", CLIP "2x2:rate=25" TONE "-c:v libx264 -c:a aac", 1.0},
};
#undef CLIP
#undef TONE

bool Make(const std::string& path, const Source& source) {
  std::string make = source.make;
  for (size_t at; (at = make.find("$TMP")) != std::string::npos;) make.replace(at, 4, path + ".part");
  std::string command = "ffmpeg -nostdin -loglevel error -y " + make + " '" + path + "'";
  for (size_t at = 0; (at = command.find("ffmpeg -i", at)) != std::string::npos; at += 9)
    command.insert(at + 6, " -nostdin -loglevel error -y");
  const bool made = std::system(command.c_str()) == 0;
  std::remove((path + ".part.mkv").c_str());
  return made;
}

// What ffprobe says of a file, as its flat keys ("format.bit_rate",
// "streams.stream.0.codec_name", ...) without quotes.
std::map<std::string, std::string> Probe(const std::string& path) {
  std::map<std::string, std::string> keys;
  const std::string command =
      "ffprobe -v error -of flat -show_entries "
      "format=format_name,bit_rate,duration:stream=codec_type,codec_name,width,height,"
      "sample_aspect_ratio,bit_rate '" +
      path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return keys;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text = line;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    std::string value = text.substr(equals + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '"')) value.pop_back();
    if (!value.empty() && value.front() == '"') value.erase(0, 1);
    keys[text.substr(0, equals)] = value;
  }
  ::pclose(pipe);
  return keys;
}

// The stream of a kind in probed keys: its key prefix, empty when none.
std::string StreamOf(const std::map<std::string, std::string>& keys, const char* type) {
  for (int i = 0; i < 4; ++i) {
    const std::string prefix = "streams.stream." + std::to_string(i) + ".";
    auto found = keys.find(prefix + "codec_type");
    if (found != keys.end() && found->second == type) return prefix;
  }
  return {};
}

double Number(const std::map<std::string, std::string>& keys, const std::string& key) {
  auto found = keys.find(key);
  return found == keys.end() ? 0 : std::atof(found->second.c_str());
}

// A player of the shipped catalogue and what its video rule asks.
struct Player {
  const char* name;
  const char* videoRule;
  const char* audioRule;
  const char* videoFolder;
  const char* format;  // FFmpeg's demuxer name of the rule's container
  int maxWidth, maxHeight;
  double totalBitrate;
};

const Player kPlayers[] = {
    {"Archos", "MPEG-4 for Archos", "WMA for Archos", "Video", "mov,mp4,m4a,3gp,3g2,mj2", 640, 480, 800000},
    {"Cell Phone", "3GP for GSM Phones", "MP3 for Cell Phones", "Movies", "mov,mp4,m4a,3gp,3g2,mj2", 320, 240, 800000},
};

class SyncVideo : public ::testing::TestWithParam<Player>, public SyncWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    CTargetDecisions::sDecisions->AddArchosTarget();
    CTargetDecisions::sDecisions->Add3GPTarget();
    for (const char* folder : {"Video", "Movies", "Music", "Pictures", "Ringtones"})
      fs::create_directories(drive + "/" + folder);
    std::vector<std::string> names;
    for (const Source& source : kSources) {
      ASSERT_TRUE(Make(music + "/" + source.name, source)) << source.name;
      names.push_back(source.name);
    }
    WriteLibrary(names);
    const Player& player = GetParam();
    CLyrafoldData data;
    data.SetDevice(player.name);
    CPortableMediaConversion* device = data.EnsureDevice(player.name);
    ASSERT_NE(device, nullptr);
    device->SetVideoTarget(player.videoRule);
    device->SetAudioTarget(player.audioRule);
    data.GetSync().SetRandomFill(false);
    auto* list = new CPlayListData;
    list->SetName("Road");
    list->SetChecked(true);
    data.AddPlayList(list);
    ASSERT_TRUE(data.SaveDocument());
    AnswerBoxesGoingOn([this](const char* text) { boxes.push_back(text); });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    Stop();
  }
  std::vector<std::string> boxes;
};

TEST_P(SyncVideo, EverySourceKeepsItsShapeWithinTheRuleAndItsBitrates) {
  const Player& player = GetParam();
  auto dialog = OpenDialog();
  FailedFilesCloser closer;
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  EXPECT_TRUE(closer.listed.empty());
  ASSERT_EQ(boxes.size(), 1u) << "only the question before the emptying: " << boxes.back();

  // What the decision gave each item, by source name.
  std::map<std::string, std::pair<double, double>> caps;
  CConversionList& items = dialog->GetDocument().GetConversionList();
  for (int i = 0; i < items.GetFileCount(); ++i) {
    CMediaConversionData* item = items.GetFile(i);
    CMediaOutput2& output = item->GetMediaOutput();
    caps[fs::path(item->GetInput().GetFilePath().GetFilePath().c_str()).filename().string()] = {
        double(output.GetVideoOutput(0).GetBitrate()), double(output.GetAudioOutput(0).GetBitrate())};
  }

  for (const Source& source : kSources) {
    SCOPED_TRACE(source.name);
    const std::string stem = fs::path(source.name).stem().string();
    std::string path;
    for (const char* extension : {".mp4", ".3gp"})
      if (Has(std::string(player.videoFolder) + "/" + stem + extension))
        path = drive + "/" + player.videoFolder + "/" + stem + extension;
    ASSERT_FALSE(path.empty()) << "no output";
    const auto keys = Probe(path);
    EXPECT_EQ(keys.count("format.format_name") ? keys.at("format.format_name") : "", player.format);
    const std::string video = StreamOf(keys, "video"), audio = StreamOf(keys, "audio");
    ASSERT_FALSE(video.empty());
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(keys.at(video + "codec_name"), "mpeg4");
    EXPECT_EQ(keys.at(audio + "codec_name"), "aac");
    const double width = Number(keys, video + "width"), height = Number(keys, video + "height");
    EXPECT_LE(width, player.maxWidth);
    EXPECT_LE(height, player.maxHeight);
    // Square pixels (or none told), and the picture's shape that of the
    // source within what the frame's alignment takes away.
    const std::string sar = keys.count(video + "sample_aspect_ratio") ? keys.at(video + "sample_aspect_ratio") : "";
    EXPECT_TRUE(sar == "1:1" || sar == "0:1" || sar.empty()) << sar;
    ASSERT_GT(height, 0);
    EXPECT_NEAR(width / height / source.aspect, 1.0, 0.03) << width << "x" << height;
    EXPECT_NEAR(Number(keys, "format.duration"), 2.0, 0.15);

    // The rule's caps for the whole file: each stream within what the item
    // was given, and all of it within the rule's total.
    ASSERT_TRUE(caps.count(source.name));
    const auto [videoCap, audioCap] = caps.at(source.name);
    EXPECT_GT(videoCap, 0);
    EXPECT_LE(Number(keys, video + "bit_rate"), videoCap);
    EXPECT_LE(Number(keys, audio + "bit_rate"), audioCap);
    EXPECT_LE(Number(keys, "format.bit_rate"), player.totalBitrate);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, SyncVideo, ::testing::ValuesIn(kPlayers),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 4); });

}  // namespace
