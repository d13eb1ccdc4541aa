// The MP3 encoder library as an installation lays it out: in the maker's
// common program folder, while the system's filter module is registered from
// a folder of its own. The codec catalogue and the module's MP3 encoder find
// the same library, so a sound converts to MP3.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "graphengine/control/LameDll.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/testing/conversion_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/CrashGuard.h"
#include "winkit/DirectoryUtils.h"

namespace {

namespace fs = std::filesystem;

// The home is declared first and so destroyed last, after the registered module that sits in one
// of its folders.
TEST(Mp3Library, TheCatalogueAndTheModuleFindTheOneInTheCommonProgramFolder) {
  win32::testing::TempHome home;
  ASSERT_TRUE(dshow::LinkRuntime());
  codecs::RegisterFilters();
  StCrashGuard::StartRun();
  const fs::path common = UDirectoryUtils::GetProgramFilesCommonDirectory();
  fs::create_directories(common);
  // The copy's file name matters: DefaultPath below must answer with exactly this path.
  fs::copy_file(LYRA_LAME_LIBRARY, common / "lame_enc.so");
  fs::permissions(common / "lame_enc.so", fs::perms(0755));
  // The module elsewhere, with no library beside it.
  conversiontest::RegisteredModule module(home.Path("elsewhere"), LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR);
  // Stops here if registration failed, so that a later conversion error is not mistaken for a
  // missing library.
  ASSERT_TRUE(module.Registered());
  // The switches are static and outlive the test. They are cleared before the system object is
  // built and set again after the inner block has destroyed it.
  CEngineSwitches::sNeedsVideoCapture = false;
  CEngineSwitches::sNeedsAudioCapture = false;
  {
    // Checks the path by itself first, so a wrong folder shows up apart from a fault in the
    // catalogue.
    EXPECT_EQ(CLameDll::DefaultPath(), (common / "lame_enc.so").string());
    CDirectShowSystem2 system;
    CAudioCodecInfo* lame =
        system.GetAudioCodecs().Find(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName);
    ASSERT_NE(lame, nullptr);
    EXPECT_TRUE(lame->IsActivated()) << "the catalogue found the library";

    const std::string sound = home.Path("song.wav");
    ASSERT_TRUE(codecs::testing::WriteClip(sound, {"wav", "", "pcm_s16le", 1.0}));
    const std::string target = home.Path("song.mp3");
    // The callback sets up the output before the conversion. It names the encoder with the same
    // pair of texts that found the catalogue entry above, so both halves of the test speak of one
    // codec.
    const conversiontest::Result result =
        conversiontest::Convert({sound, target, kSplitterMp3, [](CFileOutputFilters2& set) {
                                   set.SetWantsVideo(false);
                                   set.SetWantsAudio(true);
                                   set.SetAudioCodecName(CDirectShowSystem2::sLameDllText,
                                                         CDirectShowSystem2::kLameDeviceName);
                                   set.SetAudioSampleRate(44100);
                                   set.SetAudioChannelCount(2);
                                   set.SetAudioBitsPerSample(16);
                                   set.SetAudioBitrate(128000);
                                 }});
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_TRUE(result.Completed());
    const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(target);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.format, "mp3");
    // Comparing the whole list also proves that the sound is the only stream, which makes index 0
    // below the right one.
    EXPECT_EQ(codecs::testing::Codecs(probe), std::vector<std::string>{"mp3"});
    EXPECT_EQ(probe.streams[0].sampleRate, 44100);
    // MP3 stores whole frames of 1,152 samples, about 26 ms at 44,100 Hz, so the length cannot
    // match exactly; 0.15 s leaves room for some five frames of padding.
    EXPECT_NEAR(probe.duration, 1.0, 0.15);
  }
  CEngineSwitches::sNeedsVideoCapture = true;
  CEngineSwitches::sNeedsAudioCapture = true;
}

}  // namespace
