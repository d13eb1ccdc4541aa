// A conversion loop over generated files with the platform's demux and
// decoders and the system's own filter module (registered as an installation
// registers it): a WAV tone to MP3 with its tags, an MP3 to WAV, and a file
// that nothing reads. The loop's notifications, the failed item, the output
// files and their tags are checked, the outputs read back by FFmpeg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/Tasks.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DiscInputFilters.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "graphengine/graph/TransformChain.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/system/EngineSettings.h"
#include "graphengine/testing/conversion_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/DiscMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"

namespace {

namespace fs = std::filesystem;
using codecs::testing::ClipSpec;

using conversiontest::ConvertAdministrator;
using conversiontest::Item;

// Runs a fixed list of conversions, one at a time. NextItem moves the index, ProcessItem starts
// the conversion there, and FailItem notes the input of an item that could not be converted. The
// public members are what a test checks once the loop has ended.
class ConvertLoop : public CDxLoop2 {
 public:
  ConvertLoop(HWND window, std::vector<Item> items) : mWindow(window), mItems(std::move(items)) {}
  CDirectShowAdministrator2* CreateAdministratorSelf() override { return new ConvertAdministrator(mWindow); }
  // The index starts at -1, so the first call moves to item 0. With three items the calls give
  // true for 0, 1 and 2, then false at 3. ProcessItem and FailItem index the list unchecked, so
  // they rely on a true answer here.
  bool NextItem() override { return ++mCurrent < int(mItems.size()); }
  bool ProcessItem() override {
    // The downcast holds only because CreateAdministratorSelf makes a ConvertAdministrator; change
    // both together.
    auto* admin = static_cast<ConvertAdministrator*>(mAdministrator);
    admin->SetItem(mItems[size_t(mCurrent)]);
    if (!admin->CreateAndPlay()) return false;
    // The name the output really got.
    written.push_back(admin->GetOutputSet()->GetFinalFilePath().c_str());
    return true;
  }
  void FailItem() override { failed.push_back(mItems[size_t(mCurrent)].input); }
  // The tests pump messages until this count is above zero, so it is their only sign that the loop
  // has ended.
  void FinishLoop() override { ++finished; }

  // A failed item leaves no gap in the written list: when the second of three items fails, the
  // third one's output is written[1].
  std::vector<std::string> written, failed;
  int finished = 0;

 private:
  HWND mWindow;
  std::vector<Item> mItems;
  int mCurrent = -1;
};

// Keeps just the three loop notifications, in order of arrival, so the exact comparison in the
// test does not depend on other messages. Each message still goes on to the base listener, whose
// answer is returned.
struct Recorder : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopItemStarted || message == kLoopItemFinished || message == kLoopEnded) codes.push_back(message);
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<LONG> codes;
};

// Graph events reach the graph of whichever administrator the loop has.
CDxLoop2* gLoop = nullptr;
// A plain window procedure has no object to work on, so it finds the loop through the global,
// which must be set before the loop starts.
LRESULT Proc(HWND, UINT message, WPARAM w, LPARAM l) {
  // Loop, administrator and graph can each be absent, for example when an event arrives after the
  // run has released its graph; such an event is dropped.
  if (message == kGraphNotifyMessage && gLoop && gLoop->GetAdministrator() && gLoop->GetAdministrator()->GetGraph())
    gLoop->GetAdministrator()->GetGraph()->HandleEvent(w, l);
  return 0;
}

class ConversionLoop : public ::testing::Test, protected conversiontest::EngineWorld {
 protected:
  void SetUp() override {
    // The system's filter module, registered as an installation does.
    module = conversiontest::InstallFilters(home.Path("modules"), LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR);
    ASSERT_TRUE(module);
    // Looks the class up in the registration and compares paths, so the tests fail here if another
    // copy of the filter module would be loaded.
    ASSERT_EQ(com::RegisteredModulePath(mediafilters::CLSID_Mp3Mux), module->Path());

    settings.GetLameDll().SetFilePath(LYRA_LAME_LIBRARY);
    // The MP3 item names its encoder by these same two texts in SetAudioCodecName, so the entry
    // and the item must agree.
    CAudioCodecInfo* lame = audioCodecs.Add(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName);
    ASSERT_NE(lame, nullptr);
    lame->SetId(mediafilters::CLSID_LameDllInterface);
    lame->SetVirtual(true);
    lame->SetSupported(kSplitterMp3, true);
    // Code that reaches the codec list through the static pointer must see the list filled above,
    // not another one.
    ASSERT_EQ(CAudioCodecsInfo::sInfo, &audioCodecs);

    folder = home.Path("music");
    fs::create_directories(folder);
    window = CreateMessageWindow("loop", WS_POPUP, RECT{0, 0, 320, 240}, &Proc, nullptr);
  }
  // GoogleTest calls this even after a fatal failure in SetUp, in which case the window is still
  // null.
  void TearDown() override { DestroyWindow(window); }
  // A fatal assertion cannot be used in a function that returns a value, so a failed write is
  // reported and the path is returned all the same.
  std::string Clip(const std::string& name, const ClipSpec& shape) {
    const std::string path = folder + "/" + name;
    std::string error;
    EXPECT_TRUE(codecs::testing::WriteClip(path, shape, &error)) << name << ": " << error;
    return path;
  }

  std::unique_ptr<conversiontest::RegisteredModule> module;
  std::string folder;
  HWND window = nullptr;
};

TEST_F(ConversionLoop, ConvertsEachItemAndPassesTheUnreadableOneToFailItem) {
  // The fields are container, video codec, audio codec and seconds; the empty video codec makes a
  // clip with sound only.
  const std::string wav = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0});
  const std::string mp3 = Clip("song.mp3", {"mp3", "", "libmp3lame", 1.0});
  const std::string broken = folder + "/broken.mp3";
  // The extension promises MP3 while the content is plain text, so the item has to fail on its
  // content. The temporary stream closes at the end of the statement, so the text is on disk
  // before the loop starts.
  std::ofstream(broken) << "this is no media file at all";
  // An earlier output of the same name stays: the new file gets a new name.
  const std::string earlier = folder + "/song out.wav";
  std::ofstream(earlier) << "earlier";

  auto toMp3 = [](CFileOutputFilters2& set) {
    set.SetWantsVideo(false);
    set.SetAudioCodecName(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName);
    set.SetAudioSampleRate(48000);
    set.SetAudioBitrate(128000);
    CMediaTags tags;
    // TT2 and TP1 are the keys that FFmpeg later shows as title and artist.
    tags.AddValue("TT2", "Rain Song");
    tags.AddValue("TP1", "The Band");
    set.SetTags(tags);
  };
  auto toWav = [](CFileOutputFilters2& set) {
    set.SetWantsVideo(false);
    set.SetAudioSampleRate(44100);
  };
  // The unreadable item stands in the middle, so the third one shows that the loop goes on after a
  // failure. That third item asks for a path that is already taken.
  ConvertLoop loop(window, {{wav, folder + "/tone.mp3", kSplitterMp3, toMp3},
                            {broken, folder + "/broken out.wav", kSplitterWav, toWav},
                            {mp3, earlier, kSplitterWav, toWav}});
  Recorder recorder;
  loop.AddListener(&recorder);
  // Set before the start, because graph events can arrive as soon as messages are pumped.
  gLoop = &loop;
  ASSERT_TRUE(loop.Start());
  // Graph events are window messages, so the loop advances only while this thread pumps them; the
  // limit keeps a stalled conversion from hanging the test.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return loop.finished > 0; }, 60000));
  gLoop = nullptr;
  // The recorder is declared after the loop and so is destroyed first; it has to be taken off the
  // loop before that.
  loop.RemoveListener(&recorder);

  // Three items give only two pairs: the unreadable one sends neither a started nor a finished
  // message.
  EXPECT_EQ(recorder.codes,
            (std::vector<LONG>{kLoopItemStarted, kLoopItemFinished, kLoopItemStarted, kLoopItemFinished, kLoopEnded}));
  EXPECT_EQ(loop.failed, std::vector<std::string>{broken});
  EXPECT_FALSE(fs::exists(folder + "/broken out.wav")) << "nothing written for the unreadable file";
  ASSERT_EQ(loop.written.size(), 2u);
  EXPECT_EQ(loop.written[0], folder + "/tone.mp3");
  EXPECT_EQ(loop.written[1], folder + "/song out_2.wav") << "beside the earlier file";
  // The text "earlier" is seven bytes long.
  EXPECT_EQ(fs::file_size(earlier), 7u) << "the earlier file is kept";

  const auto tone = codecs::testing::ProbeFile(loop.written[0]);
  ASSERT_TRUE(tone.opened);
  EXPECT_EQ(tone.format, "mp3");
  ASSERT_EQ(tone.streams.size(), 1u);
  EXPECT_EQ(tone.streams[0].codec, "mp3");
  EXPECT_EQ(tone.streams[0].sampleRate, 48000);
  // MP3 is coded in whole frames of 1152 samples, 24 ms at 48000 Hz, so the length cannot match
  // exactly; the tolerance is about six frames.
  EXPECT_NEAR(tone.duration, 1.0, 0.15);
  // Looking up a missing key with at would throw, so an absent tag is compared as an empty text
  // and shows as a normal failure.
  EXPECT_EQ(tone.tags.count("title") ? tone.tags.at("title") : "", "Rain Song");
  EXPECT_EQ(tone.tags.count("artist") ? tone.tags.at("artist") : "", "The Band");

  const auto song = codecs::testing::ProbeFile(loop.written[1]);
  ASSERT_TRUE(song.opened);
  EXPECT_EQ(song.format, "wav");
  ASSERT_EQ(song.streams.size(), 1u);
  EXPECT_EQ(song.streams[0].codec, "pcm_s16le");
  EXPECT_EQ(song.streams[0].sampleRate, 44100);
  EXPECT_EQ(song.streams[0].channels, 2);
  EXPECT_NEAR(song.duration, 1.0, 0.15);

  // The administrator was kept for the run and released after the last item.
  ASSERT_NE(loop.GetAdministrator(), nullptr);
  EXPECT_EQ(loop.GetAdministrator()->GetGraph(), nullptr);
  loop.Reset();
  EXPECT_EQ(loop.GetAdministrator(), nullptr);
}

// A CD image's tracks opened as track files ("<disc>/TrackNN.cda"), as the
// file list hands them on: the catalogue's reader of the extension reads the
// track, and each becomes a WAVE file of the track's length.
TEST_F(ConversionLoop, TracksOfACdImageAreRippedToWaveFiles) {
  const std::string cue = codecs::testing::WriteCdImage(folder + "/album", {1.0, 1.5});
  ASSERT_FALSE(cue.empty());
  auto toWav = [](CFileOutputFilters2& set) {
    set.SetWantsVideo(false);
    set.SetAudioSampleRate(44100);
  };
  // Track 2 comes before track 1, so the number in the name has to choose the track, not the place
  // in the list.
  ConvertLoop loop(window, {{cue + "/Track02.cda", folder + "/second.wav", kSplitterWav, toWav},
                            {cue + "/Track01.cda", folder + "/first.wav", kSplitterWav, toWav},
                            {cue + "/Track03.cda", folder + "/third.wav", kSplitterWav, toWav}});
  gLoop = &loop;
  ASSERT_TRUE(loop.Start());
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return loop.finished > 0; }, 60000));
  gLoop = nullptr;
  EXPECT_EQ(loop.failed, std::vector<std::string>{cue + "/Track03.cda"}) << "the image has two tracks";
  EXPECT_FALSE(fs::exists(folder + "/third.wav"));
  ASSERT_EQ(loop.written.size(), 2u);
  // In the order of the items, not of the disc: written[0] is track 2 with 1.5 seconds.
  const double seconds[] = {1.5, 1.0};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(loop.written[i]);
    const auto track = codecs::testing::ProbeFile(loop.written[i]);
    ASSERT_TRUE(track.opened);
    EXPECT_EQ(track.format, "wav");
    ASSERT_EQ(track.streams.size(), 1u);
    EXPECT_EQ(track.streams[0].codec, "pcm_s16le");
    EXPECT_EQ(track.streams[0].sampleRate, 44100);
    EXPECT_EQ(track.streams[0].channels, 2);
    // A CD sector holds 588 stereo samples, and 75 sectors make a second of 44100. PCM at the
    // disc's own rate loses nothing, so the count must match exactly. As 1.5 seconds would be
    // 112.5 sectors, the whole number is taken from CdSectors.
    EXPECT_EQ(track.streams[0].decodedSamples, codecs::testing::CdSectors(seconds[i]) * 588);
  }
  loop.Reset();
}

// The sound of a DVD-Video folder authored here, through the DVD input set,
// the navigator's AC-3 pin and the engine's decoder into a WAVE file.
TEST_F(ConversionLoop, TheSoundOfADvdFolderIsRippedToAWaveFile) {
  codecs::testing::DvdContent disc;
  // Only the chapters are set and the rest of the disc keeps its defaults; the 3.0 seconds
  // expected at the end depend on this content.
  disc.chapters = {0, 1.5};
  std::string error;
  ASSERT_TRUE(codecs::testing::WriteDvdFolder(folder + "/disc", disc, &error)) << error;
  const Item item{folder + "/disc/VIDEO_TS/VIDEO_TS.IFO", folder + "/dvd.wav", kSplitterWav,
                  [](CFileOutputFilters2& set) {
                    set.SetWantsVideo(false);
                    set.SetAudioSampleRate(48000);
                  }};
  // This test converts a single item without the loop, because Convert accepts a function that
  // makes the input set. The lambda states its return type so that the DVD set is returned as the
  // base pointer.
  const auto result = conversiontest::Convert(
      item, 60000, [](CDirectShowGraph* graph) -> CFileInputFilters2* { return new CDvdInputFilters2(graph); });
  ASSERT_TRUE(result.Completed()) << result.error.c_str();
  const auto sound = codecs::testing::ProbeFile(folder + "/dvd.wav");
  ASSERT_TRUE(sound.opened);
  EXPECT_EQ(sound.format, "wav");
  ASSERT_EQ(sound.streams.size(), 1u);
  EXPECT_EQ(sound.streams[0].codec, "pcm_s16le");
  EXPECT_EQ(sound.streams[0].sampleRate, 48000);
  EXPECT_NEAR(sound.duration, 3.0, 0.1);
}

}  // namespace
