// Every output format the main program offers, and every built-in device
// rule, converted as the program converts: the program's application object
// and start-up, the system's filter modules registered as an installation
// registers them, the engine's system object, and the conversion loop with
// the output sets of the engine. A generated clip (1 s of grained, moving
// bars with a tone) or sound (1 s of tone) goes in; FFmpeg's demuxer reads
// what comes out, which must have the container, codecs, frame size, sample
// rate and (where a rule chose it) video bitrate the format and its
// settings ask. Rows whose format post-processes its file end only after
// the run-time's export step. Each case is a test of its own, so that they
// run side by side.
//
// Every case must convert, and the format's installed check must agree with
// what the conversion did.
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/BuiltInTargets.h"
#include "app/LyrafoldApp.h"
#include "app/testing/sync_world.h"
#include "graphengine/control/CodecTesters.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/FilterUtils2.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/TargetDecisions.h"
#include "mediamodel/VideoTrack.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/win32/message_queue.h"
#include "studioui/runtime/ConversionVariants.h"
#include "studioui/runtime/FormatDecision.h"
#include "studioui/testing/road_loop.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace {

namespace fs = std::filesystem;
using codecs::testing::ClipSpec;
using codecs::testing::ProbeResult;
using codecs::testing::ProbedStream;

constexpr double kSeconds = 1.0;
constexpr int kWidth = 160, kHeight = 120;
// With grain, so that an encoder needs the bitrate it is given.
const ClipSpec kClip = [] {
  ClipSpec clip{"avi", "mpeg4", "pcm_s16le", kSeconds, kWidth, kHeight};
  clip.grain = true;
  return clip;
}();
const ClipSpec kTone = {"wav", "", "pcm_s16le", kSeconds};

// FFmpeg's one demuxer of the MPEG-4 family; its files differ by brand.
constexpr const char* kIsoFamily = "mov,mp4,m4a,3gp,3g2,mj2";

// What a case must write. An empty codec is no stream of that kind; an
// empty brand is not checked. A frame size, sample rate or channel count
// of 0 is the one the settings ask, -1 is not checked; others are what the
// format allows.
struct Expected {
  const char* container;
  const char* brand;
  const char* video;
  const char* audio;
  int width = 0, height = 0;
  int sampleRate = 0, channels = 0;
};

// One format of the table with the engine's defaults, for a clip (video) or
// a sound (audio).
struct FormatCase {
  ESplitterType type;
  bool audio;
  Expected expected;
};

// One built-in device rule with the source of its kind.
struct RuleCase {
  const char* platform;
  EMediaType media;
  Expected expected;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.type << (c.audio ? " for a sound" : " for a clip"); }
void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.platform << (c.media == kMediaTypeAudio ? " for a sound" : " for a clip");
}

std::string Name(ESplitterType type, bool audio) { return std::to_string(type) + (audio ? "_audio" : "_video"); }
std::string Name(const char* platform, EMediaType media) {
  std::string name = std::string(platform) + (media == kMediaTypeAudio ? "_audio" : "_video");
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

const FormatCase kFormatCases[] = {
    {kSplitter3gp, false, {kIsoFamily, "3gp", "mpeg4", "aac"}},
    {kSplitter3g2, false, {kIsoFamily, "3g2", "mpeg4", "aac"}},
    {kSplitterAiff, true, {"aiff", "", "", "pcm_s16be"}},
    {kSplitterAnimatedGif, false, {"gif", "", "gif", ""}},
    {kSplitterAvi, false, {"avi", "", "msvideo1", "pcm_s16le"}},
    {kSplitterAvi, true, {"avi", "", "", "pcm_s16le"}},
    // Its default video, BMP, is stored as plain bitmaps.
    {kSplitterQuickTimeAvi, false, {"avi", "", "rawvideo", "pcm_s16le"}},
    // The sound goes inside the DV frames, where FFmpeg's reader of AVI leaves it.
    {kSplitterAviDv, false, {"avi", "", "dvvideo", "", 720, 480}},
    {kSplitterFlac, true, {"flac", "", "", "flac"}},
    {kSplitterDivx, false, {"avi", "", "mpeg4", "pcm_s16le"}},
    {kSplitterDv, false, {"dv", "", "dvvideo", "pcm_s16le", 720, 480}},
    {kSplitterQuickTimeDv, false, {"dv", "", "dvvideo", "pcm_s16le", 720, 480}},
    {kSplitterQuickTimeDvPro, false, {"dv", "", "dvvideo", "pcm_s16le", 720, 480}},
    {kSplitterFlc, false, {"flic", "", "flic", ""}},
    {kSplitterImageFiles, false, {"jpeg_pipe", "", "mjpeg", ""}},
    {kSplitterMatroska, false, {"matroska,webm", "", "msvideo1", "pcm_s16le"}},
    {kSplitterMatroska, true, {"matroska,webm", "", "", "pcm_s16le"}},
    {kSplitterffMpeg1, false, {"mpeg", "", "mpeg1video", "mp2"}},
    {kSplitterffMpeg1, true, {"mp3", "", "", "mp2"}},
    {kSplitterffMpeg1Vcd, false, {"mpeg", "", "mpeg1video", "mp2", 352, 240, 44100}},
    {kSplitterMp3, true, {"mp3", "", "", "mp3"}},
    {kSplitterffMpeg2, false, {"mpeg", "", "mpeg2video", "mp2"}},
    {kSplitterffMpeg2Svcd, false, {"mpeg", "", "mpeg2video", "mp2", 480, 480, 44100}},
    {kSplitterffMpeg2Dvd, false, {"mpeg", "", "mpeg2video", "mp2", 720, 480}},
    {kSplitterMpeg4, false, {kIsoFamily, "", "mpeg4", "aac"}},
    {kSplitterMpeg4, true, {kIsoFamily, "", "", "aac"}},
    {kSplitteriPhone, false, {kIsoFamily, "M4V", "h264", "aac"}},
    {kSplitteriPod, false, {kIsoFamily, "M4V", "h264", "aac"}},
    {kSplitterAppleTv, false, {kIsoFamily, "M4V", "h264", "aac"}},
    {kSplitterffMpeg4Psp, false, {kIsoFamily, "MSNV", "mpeg4", "aac"}},
    {kSplitterOgg, false, {"ogg", "", "theora", "vorbis"}},
    {kSplitterOgg, true, {"ogg", "", "", "vorbis"}},
    {kSplitterMov, false, {kIsoFamily, "qt", "mpeg4", "adpcm_ima_qt"}},
    {kSplitterMov, true, {kIsoFamily, "qt", "", "adpcm_ima_qt"}},
    {kSplitterMovExport, false, {kIsoFamily, "qt", "mpeg4", "pcm_s16be"}},
    {kSplitterMovExport, true, {kIsoFamily, "qt", "", "pcm_s16be"}},
    {kSplitterRealMedia, false, {"rm", "", "rv20", "ra_144", 0, 0, 8000, 1}},
    {kSplitterRealMedia, true, {"rm", "", "", "ra_144", 0, 0, 8000, 1}},
    {kSplitterWav, true, {"wav", "", "", "pcm_s16le"}},
    {kSplitterWmv, false, {"asf", "", "wmv1", "wmav2"}},
    {kSplitterWmv, true, {"asf", "", "", "wmav2"}},
    // The profile names the frame size and the sound.
    {kSplitterWmvProfile, false, {"asf", "", "wmv2", "wmav2", -1, -1, -1, -1}},
    {kSplitterWmvProfile, true, {"asf", "", "", "wmav2", 0, 0, -1, -1}},
    {kSplitterWmvProfileCustom, false, {"asf", "", "wmv1", "wmav2"}},
    {kSplitterWmvProfileCustom, true, {"asf", "", "", "wmav2"}},
    {kSplitterXvid, false, {"avi", "", "mpeg4", "pcm_s16le"}},
};

const RuleCase kRuleCases[] = {
    {"iPod", kMediaTypeVideo, {kIsoFamily, "", "mpeg4", "aac"}},
    {"iPod", kMediaTypeAudio, {kIsoFamily, "", "", "aac"}},
    {"PSP", kMediaTypeVideo, {kIsoFamily, "MSNV", "mpeg4", "aac"}},
    {"PSP", kMediaTypeAudio, {"mp3", "", "", "mp3"}},
    {"PMC", kMediaTypeVideo, {"asf", "", "wmv2", "wmav2"}},
    {"PMC", kMediaTypeAudio, {"asf", "", "", "wmav2"}},
    {"Zen Vision", kMediaTypeVideo, {"asf", "", "wmv2", "wmav2"}},
    {"Zen Vision", kMediaTypeAudio, {"asf", "", "", "wmav2"}},
    {"Zune", kMediaTypeVideo, {"asf", "", "wmv2", "wmav2"}},
    {"Zune", kMediaTypeAudio, {"asf", "", "", "wmav2"}},
    {"Archos", kMediaTypeVideo, {kIsoFamily, "", "mpeg4", "aac"}},
    {"Archos", kMediaTypeAudio, {"asf", "", "", "wmav2"}},
    {"Cell Phone", kMediaTypeVideo, {kIsoFamily, "3gp", "mpeg4", "aac"}},
    {"Cell Phone", kMediaTypeAudio, {"mp3", "", "", "mp3"}},
};

std::string Join(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& part : parts) all += (all.empty() ? "" : "; ") + part;
  return all;
}

// What a run left: why it failed, the message boxes, the item's state and
// the written file as FFmpeg reads it.
struct Outcome {
  std::vector<std::string> errors;
  std::vector<std::string> boxes;
  bool done = false;
  std::string path;
  int pictures = 0;  // the files beside it
  ProbeResult probe;

  std::string Describe() const {
    std::ostringstream text;
    if (!errors.empty()) text << "failed: " << Join(errors) << ". ";
    if (!boxes.empty()) text << "boxes: " << Join(boxes) << ". ";
    if (path.empty()) return text.str() + "no file";
    text << path << ": ";
    if (!probe.opened) return text.str() + "unreadable";
    text << probe.format;
    if (probe.tags.count("major_brand")) text << " (" << probe.tags.at("major_brand") << ")";
    for (const ProbedStream& s : probe.streams) {
      text << ", " << s.codec;
      if (s.audio)
        text << " " << s.sampleRate << " Hz " << s.channels << " ch";
      else
        text << " " << s.width << "x" << s.height;
      if (probe.duration > 0) text << " " << std::lround(s.packetBytes * 8 / probe.duration / 1000) << " kb/s";
    }
    text << ", " << probe.duration << " s";
    return text.str();
  }
};

// The settings a conversion was given, for a failure's message.
std::string Asked(CMediaOutput2& output) {
  std::ostringstream text;
  if (output.GetWantsVideo()) {
    CVideoOutput2& video = output.GetVideoOutput(0);
    text << "video \"" << video.GetDisplayName().c_str() << "\" ";
    if (video.GetKeepSize())
      text << "at the input's size";
    else
      text << video.GetVideoInfo().GetWidth() << "x" << video.GetVideoInfo().GetHeight();
    text << " " << video.GetBitrate() / 1000 << " kb/s, ";
  }
  CAudioOutput2& audio = output.GetAudioOutput(0);
  text << "sound \"" << audio.GetDisplayName().c_str() << "\" " << audio.GetAudioInfo().GetSampleRate() << " Hz "
       << audio.GetAudioInfo().GetChannel() << " ch " << audio.GetBitrate() / 1000 << " kb/s";
  return text.str();
}

// The codec testers' question about codecs that are not the system's own,
// answered as a user who goes on: every listed codec loaded.
template <class Administrator>
class Loading : public Administrator {
 public:
  Loading() : Administrator(true) {}
  INT_PTR RunCodecsPrompter(CTestCandidateList&) override { return IDOK; }
};

// The program's application object, whose codec pass runs as at the
// program's first start, only without its progress window (no display
// here) and without the testers' wait for the interface to settle.
class PassApp : public CLyrafoldApp {
 public:
  // The pass: the re-check, then the audio and the video tester, each
  // run's results stored as the program stores them; false when the
  // testers did not end.
  bool RunCodecPass() {
    LoopCodecs(true);
    return win32::RunMessageLoopUntil([this] { return !GetAudioTester() && !GetVideoTester(); },
                                      lyrafold_test::kGuardMs);
  }

 protected:
  void ShowTesterProgress(CWindowsProgressAction*, const char*) override {}
  void EndTesterProgress() override {}
  CAudioCodecTester* CreateAudioTester() override {
    return new CAudioCodecTester(new Loading<CAudioCompressorTestAdministrator2>);
  }
  CVideoCodecTester* CreateVideoTester() override {
    return new CVideoCodecTester(new Loading<CVideoCompressorTestAdministrator2>);
  }
  DWORD GetTesterStartDelay() const override { return 0; }
};

// The codec pass's results kept for the other cases of this build, which
// then start as the program starts for the second time: with the codec
// catalogues its first start wrote into the user's folder. They are kept by
// the test program and the libraries and modules it loads from the build
// (a rebuilt one runs the whole pass again), in a folder that appears whole.
class CodecPassCache {
 public:
  // This home's user folder gets the kept catalogues; false without them.
  static bool Restore() {
    std::error_code error;
    const fs::path kept = Folder();
    for (const char* file : kFiles)
      if (!fs::exists(kept / file, error)) return false;
    for (const char* file : kFiles) {
      const fs::path to = UPersistStorage::GetDefaultPath(file).c_str();
      fs::create_directories(to.parent_path(), error);
      if (!fs::copy_file(kept / file, to, fs::copy_options::overwrite_existing, error)) return false;
    }
    return true;
  }
  // Keeps this home's catalogues unless they are kept already.
  static void Keep() {
    std::error_code error;
    const fs::path kept = Folder();
    if (fs::exists(kept, error)) return;
    const fs::path building = kept.string() + ".new" + std::to_string(::getpid());
    fs::create_directories(building, error);
    bool copied = !error;
    for (const char* file : kFiles)
      copied = copied && fs::copy_file(UPersistStorage::GetDefaultPath(file).c_str(), building / file, error);
    // Another case may have kept its own meanwhile: the first one stays.
    if (!copied || (fs::rename(building, kept, error), error)) fs::remove_all(building, error);
  }

 private:
  static constexpr const char* kFiles[] = {CDirectShowSystem2::kVideoCodecsFileName,
                                           CDirectShowSystem2::kAudioCodecsFileName};

  // The folder named by what made the results: size and time of the test
  // program, of the modules and of every library it loaded from the build
  // before its start (the same in every case).
  static const fs::path& Folder() {
    static const fs::path folder = Name();
    return folder;
  }
  static fs::path Name() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    struct Loaded {
      std::string build;
      std::vector<std::string> files;
    } loaded{program.parent_path().parent_path().string() + "/",
             {program.string(), LYRA_MEDIAFILTERS_MODULE, LYRA_EXPORTFILTERS_MODULE}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          auto* loaded = static_cast<Loaded*>(data);
          if (info->dlpi_name && std::string(info->dlpi_name).rfind(loaded->build, 0) == 0)
            loaded->files.push_back(info->dlpi_name);
          return 0;
        },
        &loaded);
    std::string key;
    for (const std::string& file : loaded.files) {
      struct stat status {};
      if (::stat(file.c_str(), &status) == 0)
        key += file + " " + std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
               std::to_string(status.st_mtim.tv_nsec) + "\n";
    }
    return fs::current_path(error) / "format_table_codec_pass" / std::to_string(std::hash<std::string>()(key));
  }
};

class FormatWorld : public lyrafold_test::SyncWorld {
 public:
  // The program's world after its first start (or its second, with the
  // catalogues of an earlier case): the codec pass has tried the
  // compressors, so that each serves the formats it was found to write.
  bool StartWorld() {
    CodecPassCache::Restore();
    if (!Start() || !mApp.RunCodecPass()) return false;
    CodecPassCache::Keep();
    AnswerBoxesGoingOn([this](const char* text) { mBoxes.push_back(text); });
    mOut = home.Path("out");
    std::error_code error;
    fs::create_directories(mOut, error);
    return AddMedia("clip.avi", kClip) && AddMedia("tone.wav", kTone);
  }
  void StopWorld() {
    SetMessageBoxHook(nullptr);
    Stop();
  }

  // An item of the source, as the probe describes it.
  CMediaConversionData* Item(bool audio) {
    auto* item = new CMediaConversionData;
    CMediaFile2& input = item->GetInput();
    input.GetFilePath().SetFilePath((music + (audio ? "/tone.wav" : "/clip.avi")).c_str());
    input.SetDuration(kSeconds);
    auto* sound = new CAudioTrack;
    sound->GetAudioInfo().SetSampleRate(44100);
    sound->GetAudioInfo().SetChannel(2);
    sound->GetAudioInfo().SetBitsPerSample(16);
    input.AddAudioTrack(sound);
    if (!audio) {
      auto* picture = new CVideoTrack;
      picture->GetVideoInfo().SetWidth(kWidth);
      picture->GetVideoInfo().SetHeight(kHeight);
      picture->GetVideoInfo().SetFrameRate(25);
      picture->GetAspectRatio().SetInput(4.0 / 3);
      input.AddVideoTrack(picture);
    }
    return item;
  }

  // Converts the item into the empty output folder, with the run-time's PSP
  // conversion when psp is set (it puts the file into the player's video
  // folder), else with the plain conversion loop, as the sync task does; the
  // written file is the first the folder then holds (by name, below it too),
  // a thumbnail aside.
  Outcome Convert(CMediaConversionData* item, bool psp) {
    Outcome outcome;
    CConversionBatch batch;
    batch.GetFilePath().SetFilePath(mOut.c_str());
    batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
    batch.GetConversionList().AddFile(item);
    mBoxes.clear();
    road::EventWindow window;
    road::Ended ended;
    road::WindowedLoop loop;
    road::TWindowedLoop<CPspConversionLoop, CPspConversionAdministrator> pspLoop;
    if (!road::Run(psp ? static_cast<CConversionLoop&>(pspLoop) : loop, batch, ended))
      outcome.errors.push_back("the loop did not end");
    const std::vector<std::string>& errors = psp ? pspLoop.errors : loop.errors;
    outcome.errors.insert(outcome.errors.end(), errors.begin(), errors.end());
    outcome.boxes = mBoxes;
    outcome.done = item->GetInput().GetStatus() == kProcessDone;
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(mOut, error))
      if (entry.is_regular_file() && entry.path().extension() != ".THM") files.insert(entry.path());
    if (!files.empty()) {
      for (const fs::path& file : files) outcome.pictures += file.parent_path() == files.begin()->parent_path();
      outcome.path = fs::relative(*files.begin(), mOut).string();
      outcome.probe = codecs::testing::ProbeFile(files.begin()->string());
    }
    return outcome;
  }

  // How the written file differs from what was asked; empty when it does not.
  // The video bitrate is checked where a rule chose it.
  std::vector<std::string> Mismatches(const Expected& expected, CMediaOutput2& asked, const Outcome& outcome,
                                      bool bitrate) const {
    std::vector<std::string> wrong;
    if (!outcome.done) wrong.push_back("the item did not end done");
    // A PSP movie goes into the player's video folder with its thumbnail.
    if (asked.GetSplitterType() == kSplitterffMpeg4Psp && !outcome.path.empty()) {
      fs::path thumbnail = fs::path(mOut) / outcome.path;
      thumbnail.replace_extension(".THM");
      if (fs::path(outcome.path).parent_path() != "MP_ROOT/100MNV01") wrong.push_back("written as " + outcome.path);
      if (!codecs::testing::ProbeFile(thumbnail.string()).opened) wrong.push_back("no thumbnail");
    }
    if (!outcome.probe.opened) {
      wrong.push_back("nothing readable was written");
      return wrong;
    }
    const ProbeResult& probe = outcome.probe;
    if (probe.format != expected.container) wrong.push_back("container " + probe.format);
    const std::string brand = probe.tags.count("major_brand") ? probe.tags.at("major_brand") : "";
    if (*expected.brand && brand.rfind(expected.brand, 0) != 0) wrong.push_back("brand " + brand);
    // The pictures: the first stream with a frame (an MPEG program's
    // navigation packets have none).
    const ProbedStream* picture = nullptr;
    for (const ProbedStream& stream : probe.streams)
      if (!picture && !stream.audio && stream.width > 0) picture = &stream;
    const ProbedStream* sound = codecs::testing::FirstStream(probe, true);
    const auto codec = [](const ProbedStream* stream) { return stream ? stream->codec : std::string(); };
    if (codec(picture) != expected.video) wrong.push_back("video " + codec(picture));
    if (codec(sound) != expected.audio) wrong.push_back("audio " + codec(sound));
    // Without a length in the container, the decoded pictures or sound
    // tell it (a sequence of pictures: the files in the folder).
    double seconds = probe.duration;
    if (seconds <= 0 && picture)
      seconds = static_cast<double>(outcome.pictures > 1 ? outcome.pictures : picture->decodedFrames) / 25;
    if (seconds <= 0 && sound && sound->sampleRate) seconds = static_cast<double>(sound->decodedSamples) / sound->sampleRate;
    if (seconds < kSeconds * 0.7 || seconds > kSeconds * 1.5) wrong.push_back("lasts " + std::to_string(seconds) + " s");
    const auto rate = [&](const ProbedStream& stream) { return stream.packetBytes * 8 / seconds; };
    if (picture && *expected.video) {
      CVideoOutput2& video = asked.GetVideoOutput(0);
      int width = expected.width ? expected.width : video.GetKeepSize() ? kWidth : video.GetVideoInfo().GetWidth();
      int height =
          expected.height ? expected.height : video.GetKeepSize() ? kHeight : video.GetVideoInfo().GetHeight();
      if (expected.width >= 0 && (picture->width != width || picture->height != height))
        wrong.push_back("frame " + std::to_string(picture->width) + "x" + std::to_string(picture->height) +
                        " where " + std::to_string(width) + "x" + std::to_string(height) + " was asked");
      if (picture->decodedFrames == 0 || picture->decodeErrors > 0) wrong.push_back("pictures do not decode");
      // Met within a half.
      const double bits = video.GetBitrate();
      if (bitrate && bits > 0 && (rate(*picture) < bits * 0.5 || rate(*picture) > bits * 1.5))
        wrong.push_back("video at " + std::to_string(std::lround(rate(*picture) / 1000)) + " kb/s where " +
                        std::to_string(std::lround(bits / 1000)) + " kb/s was asked");
    }
    if (sound && *expected.audio) {
      const CAudioInfo2& info = asked.GetAudioOutput(0).GetAudioInfo();
      const int sampleRate = expected.sampleRate           ? expected.sampleRate
                             : info.GetSampleRate() ? static_cast<int>(info.GetSampleRate())
                                                    : 44100;
      const int channels = expected.channels ? expected.channels : info.GetChannel();
      if (expected.sampleRate >= 0 && sound->sampleRate != sampleRate)
        wrong.push_back("sound at " + std::to_string(sound->sampleRate) + " Hz where " + std::to_string(sampleRate) +
                        " Hz was asked");
      if (channels > 0 && sound->channels != channels)
        wrong.push_back(std::to_string(sound->channels) + " channels where " + std::to_string(channels) +
                        " were asked");
      if (sound->decodedSamples < sampleRate * kSeconds * 0.7) wrong.push_back("the sound is short or does not decode");
    }
    return wrong;
  }

  // The case converts, and the format's installed check agrees with
  // whether a file of its kind was written.
  static void Judge(CMediaOutput2& asked, const std::vector<std::string>& wrong,
                    const Outcome& outcome) {
    const ESplitterType type = asked.GetSplitterType();
    EXPECT_TRUE(wrong.empty()) << Join(wrong) << "\n  asked: " << Asked(asked) << "\n  written: " << outcome.Describe();
    // A file written but not as asked says nothing of the check.
    const bool installed = UFilterUtils2::FormatInstalled(type);
    if (wrong.empty()) {
      EXPECT_TRUE(installed) << "format " << type << " converts but is not installed";
    } else if (!outcome.done && outcome.path.empty()) {
      EXPECT_FALSE(installed) << "format " << type << " is installed but writes nothing: " << outcome.Describe();
    }
  }

 protected:
  PassApp mApp;  // the program's application id decides the table's rows
  std::string mOut;
  std::vector<std::string> mBoxes;
};

class FormatTableTest : public ::testing::Test, public FormatWorld {
 protected:
  void SetUp() override { ASSERT_TRUE(StartWorld()); }
  void TearDown() override { StopWorld(); }
};

// The table's cases are every format the program offers, each once for a
// clip where it has a video name and once for a sound where it has an audio
// name; the rule cases are every built-in rule.
TEST_F(FormatTableTest, TheCasesAreEveryOfferedFormatAndEveryBuiltInRule) {
  std::set<std::string> offered, listed;
  for (int i = 0; i < CFormatTypes::sFormatTypes->GetFileTypeCount(); ++i) {
    const CFormatType* row = CFormatTypes::sFormatTypes->GetFileType(i);
    if (!CFormatTypes::SupportedByApp(row->GetSplitterType())) continue;
    if (!row->GetVideoTypeName().IsEmpty()) offered.insert(Name(row->GetSplitterType(), false));
    if (!row->GetAudioTypeName().IsEmpty()) offered.insert(Name(row->GetSplitterType(), true));
  }
  for (const FormatCase& c : kFormatCases) listed.insert(Name(c.type, c.audio));
  EXPECT_EQ(listed, offered);

  CTargetDecisions catalogue;
  BuiltInTargets::AddDeviceRules(catalogue);
  std::set<std::string> rules, cases;
  for (int i = 0; i < catalogue.GetTargetCount(); ++i)
    rules.insert(Name(catalogue.GetTarget(i)->GetPlatform().c_str(), catalogue.GetTarget(i)->GetMediaType()));
  for (const RuleCase& c : kRuleCases) cases.insert(Name(c.platform, c.media));
  EXPECT_EQ(cases, rules);
}

// A format chosen as in the settings panels: their controllers, bound to
// the output while its type is set, give it the type's default settings.
class FormatChooser : public CFormatDecision {
 public:
  void Choose(CMediaOutput2& output, ESplitterType type, bool video, bool audio) {
    Bind(&output);
    output.SetWantsVideo(video);
    output.SetWantsAudio(audio);
    output.SetSplitterType(type);
    Bind(nullptr);
  }
};

class FormatRow : public ::testing::TestWithParam<FormatCase>, public FormatWorld {
 protected:
  void SetUp() override { ASSERT_TRUE(StartWorld()); }
  void TearDown() override { StopWorld(); }
};

// The format with the engine's defaults: the output's type with the
// settings it gives, its file name with the format's extension, and the
// kinds of media the format takes.
TEST_P(FormatRow, ConvertsAsTheFormatAsks) {
  const FormatCase& c = GetParam();
  const CFormatType* row = CFormatTypes::sFormatTypes->FindFileType(c.type);
  ASSERT_NE(row, nullptr);
  CMediaConversionData* item = Item(c.audio);
  CMediaOutput2& output = item->GetMediaOutput();
  FormatChooser().Choose(output, c.type, !c.audio, c.audio || row->MayHaveAudio());
  const std::string file =
      "out." + std::string(CFormatTypes::sFormatTypes->GetFileExtension(c.type, c.audio).c_str());
  item->GetInput().GetOutputFile().SetFilePath(file.c_str());
  CMediaOutput2 asked = output;  // the batch owns the item and ends it with the run
  const Outcome outcome = Convert(item, c.type == kSplitterffMpeg4Psp);
  Judge(asked, Mismatches(c.expected, asked, outcome, false), outcome);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRow, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return Name(info.param.type, info.param.audio); });

class DeviceRule : public ::testing::TestWithParam<RuleCase>, public FormatWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartWorld());
    mCatalogue = std::make_unique<CTargetDecisions>();
    BuiltInTargets::AddDeviceRules(*mCatalogue);
  }
  void TearDown() override {
    mCatalogue.reset();
    StopWorld();
  }
  std::unique_ptr<CTargetDecisions> mCatalogue;
};

// The rule fitted to the source by the format decision and converted with
// the plain loop, as a sync does: the decision's output name already holds
// the platform's folder (for the PSP its video folder).
TEST_P(DeviceRule, ConvertsAsTheRuleAsks) {
  const RuleCase& c = GetParam();
  const bool audio = c.media == kMediaTypeAudio;
  CMediaConversionData* item = Item(audio);
  CFormatDecision decision;
  decision.SetPlatform(c.platform);
  bool copy = false;
  decision.SetFormat(&item->GetInput(), &item->GetMediaOutput(), true, copy);
  CMediaOutput2& output = item->GetMediaOutput();
  const CTargetConversion* rule = mCatalogue->FindTarget(c.platform, c.media);
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(output.GetSplitterType(), rule->GetSplitterType()) << "the decision took the rule";
  CMediaOutput2 asked = output;
  const Outcome outcome = Convert(item, false);
  Judge(asked, Mismatches(c.expected, asked, outcome, true), outcome);
}

INSTANTIATE_TEST_SUITE_P(Rules, DeviceRule, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return Name(info.param.platform, info.param.media); });

}  // namespace
