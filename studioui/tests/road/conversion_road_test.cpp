// The road of one sync item through the real engine on generated media: the
// file is fitted to the device's rule by the format decision, and
// converted by the conversion loop through a graph of the platform's filters
// and the system's registered filter module into a temporary folder that
// stands for the device. The output is read back by FFmpeg's demuxer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/TagMaps.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/system/EngineSettings.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/VideoTrack.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/runtime/ConversionLoop.h"
#include "studioui/runtime/ConversionVariants.h"
#include "studioui/runtime/FormatDecision.h"
#include "studioui/runtime/MediaConversionAdministrator.h"
#include "studioui/testing/road_loop.h"

namespace {

namespace fs = std::filesystem;

using road::Ended;
using road::TWindowedLoop;
using road::WindowedLoop;

class ConversionRoad : public ::testing::Test {
 protected:
  ConversionRoad() : mApplication(34921) {}
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    // The system's filter module, registered as an installation does.
    const std::string modules = mHome.Path("modules");
    fs::create_directories(modules);
    mModule = modules + "/mediafilters.so";
    fs::copy_file(LYRA_MEDIAFILTERS_MODULE, mModule);
    ::chmod(mModule.c_str(), 0755);
    int exit = -1;
    ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, mModule, false, 20000, &exit), S_OK);

    // The device: platform "Player" keeps music in "MUSIC" as 22.05 kHz mono WAVE.
    auto* platform = new CTargetPlatform;
    platform->SetName("Player");
    platform->SetVideoDir("VIDEO");
    platform->SetAudioDir("MUSIC");
    mTargets.AddPlatform(platform);
    auto* rule = new CTargetConversion;
    rule->SetName("Player Audio");
    rule->SetPlatform("Player");
    rule->SetMediaType(kMediaTypeAudio);
    rule->SetSplitterType(kSplitterWav);
    CAudioOutput2& audio = rule->CMediaOutput2::GetAudioOutput(0);
    audio.GetAudioInfo().SetSampleRate(22050);
    audio.GetAudioInfo().SetChannel(1);
    audio.GetAudioInfo().SetBitsPerSample(16);
    rule->GetMinAudioOutput().GetAudioInfo().SetSampleRate(8000);
    rule->GetMinAudioOutput().GetAudioInfo().SetChannel(1);
    rule->GetMinAudioOutput().GetAudioInfo().SetBitsPerSample(16);
    mTargets.AddTarget(rule);

    mMusic = mHome.Path("music");
    mDevice = mHome.Path("device");
    fs::create_directories(mMusic);
    fs::create_directories(mDevice);
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      mBoxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    int exit = -1;
    com::RunRegistrationTool(LYRA_REGSVR, mModule, true, 20000, &exit);
  }
  // The device export module registered beside the system's filter module,
  // as an installation has it; its path, or "" when the tool refused it.
  std::string RegisterExportModule() {
    const std::string exports = mHome.Path("modules") + "/exportfilters.so";
    fs::copy_file(LYRA_EXPORTFILTERS_MODULE, exports);
    ::chmod(exports.c_str(), 0755);
    int exit = -1;
    return com::RunRegistrationTool(LYRA_REGSVR, exports, false, 20000, &exit) == S_OK ? exports : std::string();
  }
  std::string Clip(const std::string& name, const codecs::testing::ClipSpec& shape) {
    const std::string path = mMusic + "/" + name;
    std::string error;
    EXPECT_TRUE(codecs::testing::WriteClip(path, shape, &error)) << name << ": " << error;
    return path;
  }
  static bool Run(CConversionLoop& loop, CConversionBatch& batch, Ended& ended) {
    return road::Run(loop, batch, ended);
  }
  // Starts the loop over the batch with that many conversions at once, its
  // end noted by `ended`; the caller runs the messages.
  static bool StartLoop(WindowedLoop& loop, CConversionBatch& batch, int width, Ended& ended) {
    loop.SetWidth(width);
    loop.AddListener(&ended);
    loop.SetBatch(&batch);
    road::gLoop = &loop;
    return loop.Start();
  }
  // A generated movie of 160 x 120 at 25 frames a second with sound, as the
  // probe describes it, to be converted into the type at the frame size.
  static inline const codecs::testing::ClipSpec kMovieShape = {"avi", "mpeg4", "pcm_s16le", 1.0};
  static CMediaConversionData* MovieItem(const std::string& clip, const char* output, ESplitterType type, USHORT width,
                                         USHORT height, double seconds = kMovieShape.seconds) {
    auto* item = new CMediaConversionData;
    CMediaFile2& input = item->GetInput();
    Describe(input, clip, seconds, 44100, 2);
    auto* video = new CVideoTrack;
    video->GetVideoInfo().SetWidth(160);
    video->GetVideoInfo().SetHeight(120);
    video->GetVideoInfo().SetFrameRate(25);
    video->GetAspectRatio().SetInput(4.0 / 3);
    input.AddVideoTrack(video);
    input.GetOutputFile().SetFilePath(output);
    CMediaOutput2& media = item->GetMediaOutput();
    media.SetSplitterType(type);
    media.SetWantsVideo(true);
    media.SetWantsAudio(true);
    CVideoOutput2& picture = media.GetVideoOutput(0);
    picture.GetVideoInfo().SetWidth(width);
    picture.GetVideoInfo().SetHeight(height);
    picture.GetVideoInfo().SetFrameRate(25);
    CAudioInfo2& sound = media.GetAudioOutput(0).GetAudioInfo();
    sound.SetSampleRate(44100);
    sound.SetChannel(2);
    sound.SetBitsPerSample(16);
    return item;
  }
  // A 1.5 s stereo tone to be written as 22.05 kHz mono WAVE.
  static CMediaConversionData* ToneItem(const std::string& tone, const char* output) {
    auto* item = new CMediaConversionData;
    Describe(item->GetInput(), tone, 1.5, 44100, 2);
    item->GetInput().GetOutputFile().SetFilePath(output);
    CMediaOutput2& media = item->GetMediaOutput();
    media.SetSplitterType(kSplitterWav);
    media.SetWantsAudio(true);
    CAudioInfo2& sound = media.GetAudioOutput(0).GetAudioInfo();
    sound.SetSampleRate(22050);
    sound.SetChannel(1);
    sound.SetBitsPerSample(16);
    return item;
  }
  // The file as the probe describes it: its path, its length and its track.
  static void Describe(CMediaFile2& file, const std::string& path, double seconds, ULONG rate, USHORT channels) {
    file.GetFilePath().SetFilePath(path.c_str());
    file.SetDuration(seconds);
    auto* track = new CAudioTrack;
    track->GetAudioInfo().SetSampleRate(rate);
    track->GetAudioInfo().SetChannel(channels);
    track->GetAudioInfo().SetBitsPerSample(16);
    file.AddAudioTrack(track);
  }

  win32::testing::TempHome mHome;
  StApplicationId mApplication;
  CTagMaps mMaps;
  CFormatTypes mFormats;
  CSplitterInfo mSplitters;
  CVideoDecoderInfo mVideoDecoders;
  CAudioDecoderInfo mAudioDecoders;
  CVideoCodecsInfo mVideoCodecs;
  CAudioCodecsInfo mAudioCodecs;
  CGlobalSetting mSettings;
  CTargetDecisions mTargets;
  std::string mModule, mMusic, mDevice;
  std::vector<std::string> mBoxes;
  road::EventWindow mWindow;
};

TEST_F(ConversionRoad, AToneFittedToTheDeviceRuleIsWrittenAsTheRuleSays) {
  const std::string tone = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0});
  auto* item = new CMediaConversionData;
  Describe(item->GetInput(), tone, 1.0, 44100, 2);
  CFormatDecision decision;
  decision.SetPlatform("Player");
  bool copy = false;
  decision.SetFormat(&item->GetInput(), &item->GetMediaOutput(), true, copy);
  ASSERT_FALSE(copy);
  CMediaOutput2& output = item->GetMediaOutput();
  ASSERT_EQ(output.GetSplitterType(), kSplitterWav);
  EXPECT_EQ(output.GetAudioOutput(0).GetAudioInfo().GetSampleRate(), 22050u);
  EXPECT_EQ(output.GetAudioOutput(0).GetAudioInfo().GetChannel(), 1);
  const std::string name = item->GetInput().GetOutputFile().GetFilePath().c_str();

  CConversionBatch batch;
  batch.GetFilePath().SetFilePath(mDevice.c_str());
  batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
  batch.GetConversionList().AddFile(item);
  WindowedLoop loop;
  Ended ended;
  ASSERT_TRUE(Run(loop, batch, ended));

  EXPECT_TRUE(mBoxes.empty()) << mBoxes.front();
  EXPECT_EQ(item->GetInput().GetStatus(), kProcessDone);
  const std::string written = mDevice + "/" + name;
  EXPECT_EQ(name.rfind("MUSIC/", 0), 0u) << name;
  const auto result = codecs::testing::ProbeFile(written);
  ASSERT_TRUE(result.opened) << written;
  EXPECT_EQ(result.format, "wav");
  ASSERT_EQ(result.streams.size(), 1u);
  EXPECT_EQ(result.streams[0].codec, "pcm_s16le");
  EXPECT_EQ(result.streams[0].sampleRate, 22050);
  EXPECT_EQ(result.streams[0].channels, 1);
  EXPECT_NEAR(result.duration, 1.0, 0.1);
  EXPECT_TRUE(fs::exists(tone)) << "the input stays";
}

// The program closed in the middle of a sync: the task goes with its window
// and resets its loop while an item is being written. What the item had
// written is taken back as a cancel takes it back; the player never keeps a
// cut-short file under the item's name.
TEST_F(ConversionRoad, ALoopResetWhileAnItemIsWrittenLeavesNoCutShortFile) {
  codecs::testing::ClipSpec shape = kMovieShape;
  shape.seconds = 60.0;
  const std::string clip = Clip("long.avi", shape);
  CMediaConversionData* item = MovieItem(clip, "LONG.MP4", kSplitterMpeg4, 160, 120, shape.seconds);
  const std::string written = mDevice + "/LONG.MP4";
  const std::string exports = RegisterExportModule();
  ASSERT_FALSE(exports.empty());
  StQuickTime quickTime;

  CConversionBatch batch;
  batch.GetFilePath().SetFilePath(mDevice.c_str());
  batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
  batch.GetConversionList().AddFile(item);
  WindowedLoop loop;
  loop.SetBatch(&batch);
  road::gLoop = &loop;
  ASSERT_TRUE(loop.Start()) << (mBoxes.empty() ? std::string() : mBoxes.front());
  // The writer has put part of the movie down.
  auto started = [&] {
    std::error_code error;
    return fs::file_size(written, error) > 4096 && !error;
  };
  win32::RunMessageLoopUntil([&] { return started() || item->GetInput().GetStatus() != kProcessConverting; },
                             60000);
  const bool cutShort = started() && item->GetInput().GetStatus() == kProcessConverting;
  loop.Reset();
  win32::PumpMessages();
  road::gLoop = nullptr;
  int exit = -1;
  com::RunRegistrationTool(LYRA_REGSVR, exports, true, 20000, &exit);

  ASSERT_TRUE(cutShort) << "the item ended before it could be cut short";
  EXPECT_EQ(loop.GetAdministrator(), nullptr);
  EXPECT_FALSE(fs::exists(written)) << written << " was left with " << fs::file_size(written) << " bytes";
  EXPECT_TRUE(fs::exists(clip)) << "the input stays";
}

// A post-processed device format: the graph writes a temporary movie
// through the device export module's iPod filter, QuickTime exports it into
// the final file with the item's tags, and only then the item is done.
TEST_F(ConversionRoad, AnIpodMovieIsWrittenThenExportedWithItsTags) {
  const std::string exports = RegisterExportModule();
  ASSERT_FALSE(exports.empty());
  // QuickTime entered for the process, as the engine does at start.
  StQuickTime quickTime;
  ASSERT_GT(StQuickTime::sInitialized, 0);

  const std::string clip = Clip("clip.avi", kMovieShape);
  CMediaConversionData* item = MovieItem(clip, "VIDEO/clip.m4v", kSplitteriPod, 160, 120);
  item->GetInput().GetTags().AddValue("TT2", "Rain Song");

  CConversionBatch batch;
  batch.GetFilePath().SetFilePath(mDevice.c_str());
  batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
  batch.GetConversionList().AddFile(item);
  fs::create_directories(mDevice + "/VIDEO");
  WindowedLoop loop;
  Ended ended;
  ASSERT_TRUE(Run(loop, batch, ended));
  int exit = -1;
  com::RunRegistrationTool(LYRA_REGSVR, exports, true, 20000, &exit);

  EXPECT_TRUE(loop.errors.empty()) << loop.errors.front();
  EXPECT_EQ(item->GetInput().GetStatus(), kProcessDone);
  EXPECT_EQ(ended.progress, std::vector<double>{1.0});
  EXPECT_EQ(ended.exporting, std::vector<bool>{false}) << "the item ends only after its export";
  const std::string final = mDevice + "/VIDEO/clip.m4v";
  EXPECT_FALSE(fs::exists(mDevice + "/VIDEO/clip temp.m4v")) << "the temporary movie is removed";
  const auto result = codecs::testing::ProbeFile(final);
  ASSERT_TRUE(result.opened) << final;
  EXPECT_EQ(codecs::testing::Codecs(result), (std::vector<std::string>{"h264", "aac"}));
  const codecs::testing::ProbedStream* picture = codecs::testing::FirstStream(result, false);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 160);
  EXPECT_EQ(picture->height, 120);
  EXPECT_EQ(picture->decodeErrors, 0);
  EXPECT_NEAR(result.duration, 1.0, 0.2);
  EXPECT_EQ(result.tags.count("title") ? result.tags.at("title") : "", "Rain Song");
}

// A PSP conversion: the movie goes into the player's video folder below the
// save folder, in the player's own MPEG-4 form, with a 120 x 90 JPEG
// thumbnail beside it, replacing what was there.
TEST_F(ConversionRoad, APspMovieAndItsThumbnailGoIntoThePlayersVideoFolder) {
  codecs::testing::ClipSpec shape = kMovieShape;
  shape.seconds = 2.0;
  const std::string clip = Clip("clip.avi", shape);
  CMediaConversionData* item = MovieItem(clip, "N.MP4", kSplitterffMpeg4Psp, 320, 240, shape.seconds);
  item->GetMediaOutput().GetVideoOutput(0).SetKeepSize(false);  // the rule's size, as the PSP rule has it
  const std::string folder = mDevice + "/MP_ROOT/100MNV01";
  fs::create_directories(folder);
  std::ofstream(folder + "/N.MP4") << "an older movie";
  std::ofstream(folder + "/N.THM") << "an older thumbnail";

  CConversionBatch batch;
  batch.GetFilePath().SetFilePath(mDevice.c_str());
  batch.GetFilePath().SetFileReplace(kFileReplaceAsk);
  batch.GetConversionList().AddFile(item);
  TWindowedLoop<CPspConversionLoop, CPspConversionAdministrator> loop;
  Ended ended;
  ASSERT_TRUE(Run(loop, batch, ended));
  EXPECT_TRUE(loop.errors.empty()) << loop.errors.front();
  EXPECT_TRUE(mBoxes.empty()) << mBoxes.front();
  EXPECT_EQ(item->GetInput().GetStatus(), kProcessDone);
  const auto movie = codecs::testing::ProbeFile(folder + "/N.MP4");
  ASSERT_TRUE(movie.opened);
  EXPECT_EQ(movie.tags.count("major_brand") ? movie.tags.at("major_brand") : "", "MSNV");
  EXPECT_EQ(codecs::testing::Codecs(movie), (std::vector<std::string>{"mpeg4", "aac"}));
  const codecs::testing::ProbedStream* picture = codecs::testing::FirstStream(movie, false);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 320);
  EXPECT_EQ(picture->height, 240);
  EXPECT_NE(codecs::testing::FirstStream(movie, true), nullptr);
  EXPECT_NEAR(movie.duration, 2.0, 0.3);
  const auto thumbnail = codecs::testing::ProbeFile(folder + "/N.THM");
  ASSERT_TRUE(thumbnail.opened) << "the thumbnail was not written";
  ASSERT_EQ(thumbnail.streams.size(), 1u);
  EXPECT_EQ(thumbnail.streams[0].codec, "mjpeg");
  EXPECT_EQ(thumbnail.streams[0].width, 120);
  EXPECT_EQ(thumbnail.streams[0].height, 90);
}

// Items converted side by side: each keeps the statuses and the loop's
// announcements of a one-at-a-time run, and what lands on the device is the
// same, byte for byte; what was converted ahead is gone at the end.
struct Announcements : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopCurrentItemChanged) {
      const auto* loop = static_cast<const CConversionLoop*>(p);
      const auto* item = static_cast<const CMediaConversionData*>(q);
      seen.push_back("current " + std::to_string(item ? loop->GetMediaList()->GetFileIndex(
                                                             const_cast<CMediaConversionData*>(item))
                                                       : -1));
    }
    if (message == kLoopItemStarted) seen.push_back("started");
    if (message == kLoopItemFinished) seen.push_back("finished");
    if (message == kLoopEnded) seen.push_back("ended");
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<std::string> seen;
};

// Points the temporary folder (where items converted ahead are written) at a
// folder of the test while it lives.
class StTempFolder {
 public:
  explicit StTempFolder(const std::string& folder) : mFolder(folder) {
    fs::create_directories(folder);
    const char* old = std::getenv("TMPDIR");
    mHad = old != nullptr;
    if (old) mOld = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~StTempFolder() {
    if (mHad)
      ::setenv("TMPDIR", mOld.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  StTempFolder(const StTempFolder&) = delete;
  StTempFolder& operator=(const StTempFolder&) = delete;
  bool Empty() const { return fs::is_empty(mFolder); }

 private:
  std::string mFolder, mOld;
  bool mHad = false;
};

std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

// What a run of a batch left: the loop's announcements, each item's status,
// the files on the device and the message boxes.
struct Outcome {
  std::vector<std::string> seen;
  std::vector<int> statuses;
  std::map<std::string, std::string> files;
  std::map<std::string, fs::perms> modes;
  std::vector<std::string> boxes;
};

// Runs the batch `fill` makes for the device folder with that many
// conversions at once through a loop of that type.
template <class Loop>
Outcome RunOutcome(int width, const std::string& device,
                   const std::function<void(CConversionBatch&, const std::string&)>& fill,
                   std::vector<std::string>& boxes) {
  Outcome result;
  CConversionBatch batch;
  fill(batch, device);
  Loop loop;
  loop.SetWidth(width);
  Announcements announcements;
  loop.AddListener(&announcements);
  Ended ended;
  boxes.clear();
  EXPECT_TRUE(road::Run(loop, batch, ended)) << "width " << width;
  loop.RemoveListener(&announcements);
  result.seen = announcements.seen;
  for (int i = 0; i < batch.GetConversionList().GetFileCount(); ++i)
    result.statuses.push_back(batch.GetConversionList().GetFile(i)->GetInput().GetStatus());
  result.files = FilesBelow(device);
  for (const auto& [name, bytes] : result.files) result.modes[name] = fs::status(device + "/" + name).permissions();
  result.boxes = boxes;
  return result;
}

TEST_F(ConversionRoad, ItemsConvertedSideBySideWriteWhatOneAtATimeWrites) {
  // Movies and tones of different lengths, so that items ahead end before
  // and after the one the loop is on; one item is a copy, one cannot be read.
  std::vector<std::string> clips;
  for (double seconds : {3.0, 1.0, 2.0}) {
    codecs::testing::ClipSpec shape = kMovieShape;
    shape.seconds = seconds;
    clips.push_back(Clip("movie" + std::to_string(clips.size()) + ".avi", shape));
  }
  const std::string tone = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.5});
  const std::string broken = mMusic + "/broken.wav";
  std::ofstream(broken) << "no sound in here";
  auto batchOf = [&](CConversionBatch& batch, const std::string& device) {
    CConversionList& list = batch.GetConversionList();
    for (size_t i = 0; i < clips.size(); ++i)
      list.AddFile(MovieItem(clips[i], ("VIDEO/movie" + std::to_string(i) + ".mpg").c_str(), kSplitterffMpeg1, 160,
                             120, i == 0 ? 3.0 : i == 1 ? 1.0 : 2.0));
    for (const std::string& source : {tone, broken, tone}) {
      list.AddFile(ToneItem(source, ("MUSIC/" + std::to_string(list.GetFileCount()) + ".wav").c_str()));
    }
    list.GetFile(3)->SetCopyFile(true);
    fs::create_directories(device + "/VIDEO");
    fs::create_directories(device + "/MUSIC");
    batch.GetFilePath().SetFilePath((device + "/").c_str());
    batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
  };
  StTempFolder temp(mHome.Path("temp"));

  auto run = [&](int width) { return RunOutcome<WindowedLoop>(width, mDevice + "/" + std::to_string(width), batchOf, mBoxes); };
  const Outcome serial = run(1);
  const Outcome sideBySide = run(4);

  EXPECT_EQ(serial.statuses, (std::vector<int>{kProcessDone, kProcessDone, kProcessDone, kProcessDone, kProcessFailed,
                                              kProcessDone}));
  EXPECT_EQ(sideBySide.statuses, serial.statuses);
  EXPECT_EQ(sideBySide.seen, serial.seen);
  EXPECT_EQ(sideBySide.boxes, serial.boxes);
  ASSERT_EQ(serial.files.size(), 5u);
  for (const auto& [name, bytes] : serial.files) {
    ASSERT_TRUE(sideBySide.files.count(name)) << name;
    EXPECT_TRUE(sideBySide.files.at(name) == bytes) << name << " differs";
    EXPECT_EQ(sideBySide.modes.at(name), serial.modes.at(name)) << name;
  }
  EXPECT_EQ(sideBySide.files.size(), serial.files.size());
  // What was converted ahead is moved into place; the sources, the copied
  // one included, stay.
  for (const std::string& source : clips) EXPECT_TRUE(fs::exists(source)) << source;
  EXPECT_TRUE(fs::exists(tone));
  const auto movie = codecs::testing::ProbeFile(mDevice + "/4/VIDEO/movie0.mpg");
  ASSERT_TRUE(movie.opened);
  EXPECT_NEAR(movie.duration, 3.0, 0.3);
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return temp.Empty(); }, 5000)) << "what was converted ahead is left";
}

// A player whose volume holds `sVolumeBytes`: its free space is what the
// files below its folder leave of them.
class CSmallVolumeAdministrator : public CMediaConversionAdministrator2 {
 public:
  static inline std::string sFolder;
  static inline LONGLONG sVolumeBytes = 0;

 protected:
  LONGLONG GetFreeSpace(const char* folder) override {
    if (sFolder.empty() || std::string(folder).rfind(sFolder, 0) != 0)
      return CMediaConversionAdministrator2::GetFreeSpace(folder);
    LONGLONG used = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sFolder))
      if (entry.is_regular_file()) used += static_cast<LONGLONG>(entry.file_size());
    return sVolumeBytes - used;
  }
};
using SmallVolumeLoop = TWindowedLoop<CConversionLoop, CSmallVolumeAdministrator>;

// On a nearly full player an item converted ahead ends as it would one at a
// time: an estimate that does not fit refuses the item before it converts,
// even though the file converted ahead would fit; the items around it land.
TEST_F(ConversionRoad, OnANearlyFullPlayerItemsConvertedAheadEndAsOneAtATime) {
  StTempFolder temp(mHome.Path("temp"));
  const std::string tone = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.5});
  // Estimates in kilobytes; the converted tones take about 65 KB each.
  const std::vector<ULONG> estimates = {100, 2000, 100, 0};
  auto batchOf = [&](CConversionBatch& batch, const std::string& device) {
    CConversionList& list = batch.GetConversionList();
    for (ULONG estimate : estimates) {
      CMediaConversionData* item = ToneItem(tone, ("MUSIC/" + std::to_string(list.GetFileCount()) + ".wav").c_str());
      item->GetInput().SetEstimatedSize(estimate);
      list.AddFile(item);
    }
    fs::create_directories(device + "/MUSIC");
    batch.GetFilePath().SetFilePath((device + "/").c_str());
    batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
    CSmallVolumeAdministrator::sFolder = device;
  };
  // Room for the small estimates and the tones, not for the large estimate;
  // the last item has none and is taken to be as large as its source.
  CSmallVolumeAdministrator::sVolumeBytes = 1024 * 1024;
  auto run = [&](int width) {
    return RunOutcome<SmallVolumeLoop>(width, mDevice + "/full" + std::to_string(width), batchOf, mBoxes);
  };
  const Outcome serial = run(1);
  const Outcome sideBySide = run(4);
  CSmallVolumeAdministrator::sFolder.clear();

  EXPECT_EQ(serial.statuses, (std::vector<int>{kProcessDone, kProcessFailed, kProcessDone, kProcessDone}));
  EXPECT_EQ(serial.boxes, std::vector<std::string>{std::string(CConversionLoop::kSummaryHead) + tone +
                                                   ": not enough space on the player\n\n"});
  EXPECT_EQ(sideBySide.statuses, serial.statuses);
  EXPECT_EQ(sideBySide.seen, serial.seen);
  EXPECT_EQ(sideBySide.boxes, serial.boxes);
  EXPECT_EQ(serial.files.size(), 3u);
  EXPECT_FALSE(serial.files.count("MUSIC/1.wav"));
  EXPECT_EQ(sideBySide.files, serial.files);
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return temp.Empty(); }, 5000)) << "what was converted ahead is left";
}

// An item whose output would be its own source is refused with the message
// box, also when it was converted ahead: the source stays as it was.
TEST_F(ConversionRoad, AnItemConvertedAheadIsNeverCopiedOverItsOwnSource) {
  StTempFolder temp(mHome.Path("temp"));
  codecs::testing::ClipSpec shape = kMovieShape;
  shape.seconds = 2.0;
  auto batchOf = [&](CConversionBatch& batch, const std::string& folder) {
    fs::create_directories(folder);
    const std::string clip = folder + "/movie.avi";
    std::string error;
    EXPECT_TRUE(codecs::testing::WriteClip(clip, shape, &error)) << error;
    const std::string tone = folder + "/tone.wav";
    EXPECT_TRUE(codecs::testing::WriteClip(tone, {"wav", "", "pcm_s16le", 1.5}, &error)) << error;
    CConversionList& list = batch.GetConversionList();
    list.AddFile(MovieItem(clip, "movie.mpg", kSplitterffMpeg1, 160, 120, shape.seconds));
    list.AddFile(ToneItem(tone, "tone.wav"));
    batch.GetFilePath().SetFilePath((folder + "/").c_str());
    batch.GetFilePath().SetSameDirectory(true);
    batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
  };
  auto run = [&](int width) {
    return RunOutcome<WindowedLoop>(width, mDevice + "/same" + std::to_string(width), batchOf, mBoxes);
  };
  const Outcome serial = run(1);
  const Outcome sideBySide = run(4);
  EXPECT_EQ(serial.statuses, (std::vector<int>{kProcessDone, kProcessFailed}));
  ASSERT_FALSE(serial.boxes.empty());
  EXPECT_EQ(serial.boxes[0].rfind("You are trying to convert ", 0), 0u) << serial.boxes[0];
  EXPECT_EQ(sideBySide.statuses, serial.statuses);
  EXPECT_EQ(sideBySide.seen, serial.seen);
  ASSERT_EQ(sideBySide.boxes.size(), serial.boxes.size());
  EXPECT_EQ(sideBySide.files.size(), serial.files.size());
  for (const auto& [name, bytes] : serial.files) {
    ASSERT_TRUE(sideBySide.files.count(name)) << name;
    EXPECT_TRUE(sideBySide.files.at(name) == bytes) << name << " differs";
  }
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return temp.Empty(); }, 5000)) << "what was converted ahead is left";
}

// A folder for the files converted ahead on another volume than the
// player's, where one can be had: they are then copied into place, which
// takes long enough to be seen running, instead of renamed there.
std::string TempFolderApartFrom(const std::string& device, const std::string& otherwise) {
  struct stat player {}, shared {};
  if (::stat(device.c_str(), &player) == 0 && ::stat("/dev/shm", &shared) == 0 && shared.st_dev != player.st_dev &&
      ::access("/dev/shm", W_OK) == 0) {
    std::string folder = "/dev/shm/lyra-road-XXXXXX";
    if (::mkdtemp(folder.data())) return folder;
  }
  return otherwise;
}

// A skip while the file an item converted ahead is being copied into place,
// or once the copy has ended but before its end was taken, leaves nothing of
// that item; the item after it is converted as always.
TEST_F(ConversionRoad, ASkipWhileAFileConvertedAheadIsCopiedIntoPlaceLeavesNothingOfIt) {
  fs::create_directories(mDevice);
  const std::string tempFolder = TempFolderApartFrom(mDevice, mHome.Path("temp"));
  struct StRemove {
    std::string folder;
    ~StRemove() {
      std::error_code error;
      if (folder.rfind("/dev/shm/", 0) == 0) fs::remove_all(folder, error);
    }
  } removeTemp{tempFolder};
  StTempFolder temp(tempFolder);
  std::vector<std::string> clips;
  for (double seconds : {3.0, 1.0, 1.0}) {
    codecs::testing::ClipSpec shape = kMovieShape;
    shape.seconds = seconds;
    clips.push_back(Clip("movie" + std::to_string(clips.size()) + ".avi", shape));
  }
  struct Row {
    const char* name;
    bool copying;  // else: the copy has ended
  };
  for (const Row& row : {Row{"while the copy runs", true}, Row{"once the copy has ended", false}}) {
    SCOPED_TRACE(row.name);
    const std::string device = mDevice + "/" + (row.copying ? "copying" : "copied");
    fs::create_directories(device);
    CConversionBatch batch;
    batch.GetFilePath().SetFilePath((device + "/").c_str());
    batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
    for (size_t i = 0; i < clips.size(); ++i)
      batch.GetConversionList().AddFile(MovieItem(clips[i], ("m" + std::to_string(i) + ".mpg").c_str(),
                                                  kSplitterffMpeg1, 160, 120, i == 0 ? 3.0 : 1.0));
    CMediaConversionData* skipped = batch.GetConversionList().GetFile(1);
    WindowedLoop loop;
    Ended ended;
    ASSERT_TRUE(StartLoop(loop, batch, 3, ended));
    bool acted = false;
    auto copyOf = [&]() -> CFileCopyThread* {
      auto* administrator = dynamic_cast<CMediaConversionAdministrator2*>(loop.GetAdministrator());
      if (!administrator || loop.GetCurrentFile() != skipped || loop.IsBusy()) return nullptr;
      CFileCopyThread& copy = administrator->GetCopyThread();
      if (copy.GetJobCount() == 0 || copy.GetJob(0)->GetToFilePath() != CString((device + "/m1.mpg").c_str()))
        return nullptr;
      return &copy;
    };
    win32::RunMessageLoopUntil(
        [&] {
          CFileCopyThread* copy = copyOf();
          if (!acted && copy && copy->IsRunning() == row.copying &&
              skipped->GetInput().GetStatus() == kProcessConverting) {
            acted = true;
            loop.Skip();
          }
          return ended.count > 0;
        },
        120000);
    road::gLoop = nullptr;
    loop.RemoveListener(&ended);
    ASSERT_TRUE(acted) << "the skip never came at its moment";
    ASSERT_EQ(ended.count, 1);

    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(batch.GetConversionList().GetFile(i)->GetInput().GetStatus());
    EXPECT_EQ(statuses, (std::vector<int>{kProcessDone, kProcessSkipped, kProcessDone}));
    const auto files = FilesBelow(device);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_FALSE(files.count("m1.mpg"));
    const auto after = codecs::testing::ProbeFile(device + "/m2.mpg");
    ASSERT_TRUE(after.opened);
    EXPECT_NEAR(after.duration, 1.0, 0.3);
    EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return temp.Empty(); }, 5000)) << "what was converted ahead is left";
  }
}

// A cancel while items are converted ahead stops every conversion and leaves
// nothing of the current item and those after it, nor of what was converted
// ahead.
TEST_F(ConversionRoad, ACancelReachesTheItemsConvertedAhead) {
  StTempFolder temp(mHome.Path("temp"));
  codecs::testing::ClipSpec shape = kMovieShape;
  shape.seconds = 40.0;
  const std::string clip = Clip("long.avi", shape);
  const std::string device = mDevice + "/cancel";
  fs::create_directories(device);
  CConversionBatch batch;
  batch.GetFilePath().SetFilePath((device + "/").c_str());
  batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
  for (int i = 0; i < 4; ++i)
    batch.GetConversionList().AddFile(
        MovieItem(clip, ("m" + std::to_string(i) + ".mpg").c_str(), kSplitterffMpeg1, 160, 120, shape.seconds));
  WindowedLoop loop;
  Ended ended;
  mBoxes.clear();
  ASSERT_TRUE(StartLoop(loop, batch, 3, ended));
  auto writing = [&] {
    std::error_code error;
    return fs::file_size(device + "/m0.mpg", error) > 4096 && !error;
  };
  win32::RunMessageLoopUntil([&] { return writing() || ended.count > 0; }, 60000);
  ASSERT_TRUE(writing() && ended.count == 0) << "the first item ended before it could be stopped";
  loop.Cancel();
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return ended.count > 0; }, 120000));
  road::gLoop = nullptr;
  loop.RemoveListener(&ended);

  std::vector<int> statuses;
  for (int i = 0; i < 4; ++i) statuses.push_back(batch.GetConversionList().GetFile(i)->GetInput().GetStatus());
  EXPECT_EQ(statuses, std::vector<int>(4, kProcessSkipped));
  EXPECT_TRUE(FilesBelow(device).empty());
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return temp.Empty(); }, 5000)) << "what was converted ahead is left";
}

}  // namespace
