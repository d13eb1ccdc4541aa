#include "studioui/runtime/ZandoroFormatDecision.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "loop_test_support.h"
#include "platform/win32/testing/LogSetting.h"
#include "platform/win32/testing/TempHome.h"
#include "studio_test_support.h"
#include "studioui/runtime/ConversionLoop.h"

using namespace studio_test;

namespace {

namespace fs = std::filesystem;

// Counts the items it decides.
class CountingDecision : public CZandoroFormatDecision {
 public:
  void SetFormat(CMediaFile2* input, CMediaOutput2* output, bool fromTracks, bool& copyFile) override {
    ++mDecided;
    mLastFromTracks = fromTracks;
    CZandoroFormatDecision::SetFormat(input, output, fromTracks, copyFile);
  }
  int mDecided = 0;
  bool mLastFromTracks = false;
};

class DeviceDecisionTest : public StudioFixture {
 protected:
  DeviceDecisionTest() {
    mWmaRule = AddRule("Player WMA", kMediaTypeAudio, kSplitterWmv);
    mWmaRule->CMediaOutput2::GetAudioOutput(0).SetDisplayName("Windows Media Audio 9");
    SetAudio(mWmaRule->CMediaOutput2::GetAudioOutput(0), 44100, 2, 16, 128000);
    SetAudio(mWmaRule->GetMinAudioOutput(), 8000, 1, 16, 32000);
    mData.SetDevice("Player");
    mProfile = mData.EnsureDevice("Player");
    mProfile->SetCopyCompatibleAudio(true);
    mProfile->SetCopyCompatibleVideo(true);
  }

  // Adds an item for the file to the document's list, its streams
  // compressed as a file of that extension usually is.
  static constexpr ULONG kUsual = 0xFFFFFFFF;
  CMediaConversionData* Add(const char* path, USHORT width = 0, ULONG audioCode = kUsual, ULONG sampleRate = 44100,
                            double seconds = 0) {
    auto* item = new CMediaConversionData;
    CMediaFile2& input = item->GetInput();
    MakeFile(input, path, width, width ? width * 3 / 4 : 0, 25, 4.0 / 3.0, sampleRate);
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (audioCode == kUsual) audioCode = extension == ".mp3" ? 0x55 : extension == ".wma" ? 0x161 : 0xFF;
    if (CAudioTrack* audio = input.GetSelectedAudio()) audio->SetFourcc(audioCode);
    if (CVideoTrack* video = input.GetSelectedVideo()) video->SetFourcc(MAKEFOURCC('m', 'p', '4', 'v'));
    input.SetDuration(seconds);
    mData.GetConversionList().AddFile(item);
    return item;
  }

  CZandoroData mData;
  CPortableMediaConversion* mProfile;
  CTargetConversion* mWmaRule;
};

}  // namespace

TEST_F(DeviceDecisionTest, FilesThatFitTheDeviceAreCopied) {
  struct {
    const char* path;
    const char* audioRule;
    USHORT width;
    bool copy;
    ESplitterType type;
    const char* outputPath;
  } cases[] = {
      // MP3 to a rule writing MP4 audio: copied as MP3.
      {"/music/Live/song.mp3", "Player Audio", 0, true, kSplitterMp3, "MUSIC/song.mp3"},
      {"/music/Live/SONG.MP3", "Player Audio", 0, true, kSplitterMp3, "MUSIC/SONG.mp3"},
      {"/music/tune.m4a", "Player Audio", 0, true, kSplitterMpeg4, "MUSIC/tune.m4a"},
      // M4A to a Windows Media rule: converted.
      {"/music/tune.m4a", "Player WMA", 0, false, kSplitterWmv, "MUSIC/tune.wma"},
      {"/music/tune.wma", "Player WMA", 0, true, kSplitterWmv, "MUSIC/tune.wma"},
      // A WMV without a video track: no video to copy; audio of it converted.
      {"/video/talk.wmv", "Player Audio", 0, false, kSplitterMpeg4, "MUSIC/talk.m4a"},
      {"/video/clip.mp4", "Player Audio", 320, true, kSplitterMpeg4, "VIDEO/clip.mp4"},
      {"/video/clip.avi", "Player Audio", 320, false, kSplitterMpeg4, "VIDEO/clip.mp4"},
  };
  for (const auto& c : cases) {
    mProfile->SetAudioTarget(c.audioRule);
    CountingDecision decision;
    decision.SetData(&mData);
    CMediaConversionData* item = Add(c.path, c.width);
    EXPECT_EQ(item->GetCopyFile(), c.copy) << c.path << " " << c.audioRule;
    EXPECT_EQ(item->GetMediaOutput().GetSplitterType(), c.type) << c.path << " " << c.audioRule;
    EXPECT_EQ(item->GetInput().GetOutputFile().GetFilePath(), c.outputPath) << c.path << " " << c.audioRule;
    decision.SetData(nullptr);
    mData.GetConversionList().RemoveFile(item);
    delete item;
  }
}

// Only a file whose streams are what the rule writes is copied: the codec
// (AAC, not Apple Lossless), the sample rate and channels within the rule's,
// the file's bitrate within the rule's total; a stream the probe did not
// read is never taken as fitting.
TEST_F(DeviceDecisionTest, AFileOfTheRulesContainerIsCopiedOnlyWhenItsStreamsFitTheRule) {
  win32::testing::TempHome home;
  mAudioRule->SetMaxBitrate(320000);
  struct {
    const char* name;
    ULONG code, sampleRate;
    size_t bytes;  // over 2 s
    bool copy;
    ESplitterType type;
  } cases[] = {
      {"aac.m4a", 0xFF, 44100, 40000, true, kSplitterMpeg4},      // 160 kb/s
      {"alac.m4a", 0x6C61, 44100, 40000, false, kSplitterMpeg4},  // Apple Lossless
      {"unread.m4a", 0, 44100, 40000, false, kSplitterMpeg4},     // the probe gave no codec
      {"fast.m4a", 0xFF, 44100, 250000, false, kSplitterMpeg4},   // 1 Mb/s
      {"hires.m4a", 0xFF, 96000, 40000, false, kSplitterMpeg4},   // above the rule's 48 kHz
      {"song.mp3", 0x55, 44100, 80000, true, kSplitterMp3},       // 320 kb/s
      {"layer2.mp3", 0x50, 44100, 40000, false, kSplitterMpeg4},  // MPEG audio, but not layer III
      {"loud.mp3", 0x55, 44100, 100000, false, kSplitterMpeg4},   // 400 kb/s
  };
  for (const auto& c : cases) {
    const std::string path = home.Path(c.name);
    std::ofstream(path, std::ios::binary) << std::string(c.bytes, 'x');
    CountingDecision decision;
    decision.SetData(&mData);
    CMediaConversionData* item = Add(path.c_str(), 0, c.code, c.sampleRate, 2.0);
    EXPECT_EQ(item->GetCopyFile(), c.copy) << c.name;
    EXPECT_EQ(item->GetMediaOutput().GetSplitterType(), c.type) << c.name;
    decision.SetData(nullptr);
    mData.GetConversionList().RemoveFile(item);
    delete item;
  }
}

TEST_F(DeviceDecisionTest, AddedItemsAreDecidedFromTheirTracksAndChangesDecideAllAgain) {
  CountingDecision decision;
  decision.SetData(&mData);
  EXPECT_EQ(decision.GetProfile(), mProfile);
  EXPECT_EQ(decision.GetQualityRecord(), &mProfile->GetDevice());
  EXPECT_EQ(decision.GetPlatform(), "Player");

  CMediaConversionData* clip = Add("/video/clip.avi", 320);
  EXPECT_EQ(decision.mDecided, 1);
  EXPECT_TRUE(decision.mLastFromTracks);
  EXPECT_TRUE(clip->GetMediaOutput().GetWantsVideo());
  Add("/music/song.wav");
  EXPECT_EQ(decision.mDecided, 2);

  // The quality, the caps and the rules each decide every item again.
  decision.mDecided = 0;
  mProfile->GetDevice().SetQuality(50);
  EXPECT_EQ(decision.mDecided, 2);
  EXPECT_FALSE(decision.mLastFromTracks);
  EXPECT_EQ(decision.GetQuality(), mProfile->GetDevice().GetQuality());
  ULONG before = clip->GetMediaOutput().GetVideoOutput(0).GetBitrate();
  mProfile->GetDevice().SetVideoMaxBitrate(400000);
  EXPECT_EQ(decision.mDecided, 4);
  EXPECT_LT(clip->GetMediaOutput().GetVideoOutput(0).GetBitrate(), before);
  mProfile->SetAudioTarget("Player WMA");
  EXPECT_EQ(decision.mDecided, 6);

  // Binding the same document again does nothing.
  decision.SetData(&mData);
  EXPECT_EQ(decision.mDecided, 6);
}

TEST_F(DeviceDecisionTest, AlbumFoldersFollowTheProfile) {
  mProfile->SetCreateAlbumFolder(true);
  CountingDecision decision;
  decision.SetData(&mData);
  CMediaConversionData* live = Add("/music/song.wav");
  live->GetInput().GetTags().SetAlbum("Live");
  decision.UpdateFormat();
  EXPECT_EQ(live->GetInput().GetOutputFile().GetFilePath(), "MUSIC/Live/song.m4a");
  // A tag that leaves no name adds no folder; one with separators stays one folder.
  live->GetInput().GetTags().SetAlbum(" .. ");
  decision.UpdateFormat();
  EXPECT_EQ(live->GetInput().GetOutputFile().GetFilePath(), "MUSIC/song.m4a");
  live->GetInput().GetTags().SetAlbum("../AC\\DC: Live?");
  decision.UpdateFormat();
  EXPECT_EQ(live->GetInput().GetOutputFile().GetFilePath(), "MUSIC/_AC_DC_ Live_/song.m4a");
}

TEST_F(DeviceDecisionTest, ADocumentWithoutDeviceDecidesNothingAndCopiesNothing) {
  CZandoroData empty;
  CountingDecision decision;
  decision.SetData(&empty);
  EXPECT_EQ(decision.GetProfile(), nullptr);
  auto* item = new CMediaConversionData;
  MakeFile(item->GetInput(), "/music/song.mp3");
  empty.GetConversionList().AddFile(item);
  EXPECT_EQ(decision.mDecided, 1);
  EXPECT_FALSE(item->GetCopyFile());
  EXPECT_EQ(decision.FindTarget(&item->GetInput(), &item->GetMediaOutput()), nullptr);
  // The device chosen later brings the profile and decides again.
  empty.SetDevice("Player");
  EXPECT_NE(decision.GetProfile(), nullptr);
  EXPECT_GE(decision.mDecided, 2);
}

// The sync's write side over a catalogue read back from "Targets.xml" whose
// audio folder leads off the player's volume: the item bound there is refused
// before anything is written, the other one lands on the player, and the
// sync's log names each item at each step.
TEST_F(DeviceDecisionTest, ACatalogueFolderOffTheVolumeIsRefusedOnTheWriteSideAndTheLogNamesEachItem) {
  win32::testing::TempHome home;
  mPlatform->SetAudioDir("../outside");
  ASSERT_TRUE(mTargets.SaveTargets());
  CTargetDecisions loaded;  // the catalogue the decision finds from now on
  ASSERT_TRUE(loaded.LoadTargets());
  ASSERT_NE(loaded.FindPlatform("Player"), nullptr);
  ASSERT_EQ(loaded.FindPlatform("Player")->GetAudioDir(), "../outside");

  const std::string drive = home.Path("media/PLAYER"), music = home.Path("music");
  fs::create_directories(drive + "/VIDEO");
  fs::create_directories(music);
  for (const char* name : {"song.mp3", "clip.mp4"}) std::ofstream(music + "/" + name) << name;
  mData.GetFilePath().SetFilePath((drive + "/").c_str());
  mData.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const char* text, const char*, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  win32::testing::LogSetting voices("sync,decision,output");
  ::testing::internal::CaptureStderr();

  CZandoroFormatDecision decision;
  decision.SetData(&mData);
  CMediaConversionData* song = Add((music + "/song.mp3").c_str());
  CMediaConversionData* clip = Add((music + "/clip.mp4").c_str(), 320);
  CConversionLoop loop;
  loop_test::NoPrompter prompter;
  loop_test::LoopEvents events;
  loop.SetFilePrompter(&prompter);
  loop.AddListener(&events);
  loop.SetBatch(&mData);
  loop.Start();
  const bool ended = win32::RunMessageLoopUntil([&] { return events.ended > 0; }, loop_test::kGuardMs);
  loop.RemoveListener(&events);
  decision.SetData(nullptr);
  const std::string log = ::testing::internal::GetCapturedStderr();
  SetMessageBoxHook(nullptr);
  ASSERT_TRUE(ended);

  EXPECT_EQ(song->GetInput().GetStatus(), kProcessFailed);
  EXPECT_EQ(clip->GetInput().GetStatus(), kProcessDone);
  EXPECT_TRUE(fs::exists(drive + "/VIDEO/clip.mp4"));
  EXPECT_FALSE(fs::exists(home.Path("media/outside")));
  EXPECT_FALSE(fs::exists(drive + "/outside"));
  EXPECT_EQ(boxes.size(), 1u);

  for (const std::string& line : {
           std::string("[decision Player] song.mp3: copy to ../outside/song.mp3 (mp3 on an audio rule)\n"),
           std::string(
               "[decision Player] clip.mp4: copy to VIDEO/clip.mp4 (mp4 fits the video rule \"Player Video\")\n"),
           "[sync Player] 2 items to " + drive + "/\n",
           "[output Player] song.mp3: refused, \"../outside/song.mp3\" does not stay below " + drive + "/\n",
           std::string("[sync Player] song.mp3: failed (the player's folder cannot be written)\n"),
           "[output Player] clip.mp4: copies to " + drive + "/VIDEO/clip.mp4\n",
           std::string("[sync Player] clip.mp4: done\n"),
           std::string("[sync Player] ended: 1 not converted\n"),
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
}
