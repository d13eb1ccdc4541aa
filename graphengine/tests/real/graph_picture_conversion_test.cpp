// Conversions as the program makes them (the engine's system object, the
// system's filter module registered as an installation does, the file output
// set of the format) to the writers of the platform: the picture upload of a
// recording to an FTP server, a picture sequence of the GIF encoder and a
// RealMedia file of a chosen audience, each read back by FFmpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/testing/conversion_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/testing/InetLoopback.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/CrashGuard.h"

namespace {

namespace fs = std::filesystem;

// The fixture registers the filter module, builds the engine's system object with capture switched
// off and writes one two-second clip. Each test passes that clip to conversiontest::Convert with a
// callback that describes the output, then probes what was written or uploaded. Setup runs module,
// switches, system object; teardown drops the system object, puts the switches back and releases
// the module last. The switches are static and outlive a test, so they have to be restored.
class PictureConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    mModule = conversiontest::InstallFilters(mHome.Path("modules"), LYRA_MEDIAFILTERS_MODULE, LYRA_REGSVR);
    ASSERT_TRUE(mModule);
    StCrashGuard::StartRun();
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    // The system object is built only now, with the module registered and both capture switches
    // already false.
    mSystem = std::make_unique<CDirectShowSystem2>();
    mClip = mHome.Path("clip.avi");
    // At 170x130 the clip has a size no test asks for, so 320x240, 160x120 or 176x144 in a result
    // shows that the picture was scaled.
    ASSERT_TRUE(codecs::testing::WriteClip(mClip, {"avi", "mjpeg", "pcm_s16le", 2.0, 170, 130}));
  }
  void TearDown() override {
    // This also runs when an assertion stopped SetUp halfway; resetting a pointer that is still
    // null does nothing.
    mSystem.reset();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    mModule.reset();
  }

  // Declared first and so destroyed last: the module folder and the clip lie inside it.
  win32::testing::TempHome mHome;
  std::unique_ptr<conversiontest::RegisteredModule> mModule;
  std::string mClip;
  std::unique_ptr<CDirectShowSystem2> mSystem;
};

TEST_F(PictureConversion, ARecordingsPicturesGoUpToTheFtpServer) {
  inet_testing::BypassProxies();
  const fs::path root = mHome.Path("ftp");
  // Only the root is made here, so finding live/cam.jpg below it later shows that the upload
  // created the folder too.
  fs::create_directories(root);
  inet_testing::FtpServer server(root.string(), "cam", "secret");
  ASSERT_TRUE(server.Running());
  CString status;
  const conversiontest::Result result = conversiontest::Convert(
      {mClip, mHome.Path("unused"), kSplitterImageUpload, [&](CFileOutputFilters2& set) {
         set.SetWantsAudio(false);
         set.SetVideoCodecName("JPG", "Ombrelle JPG");
         set.SetVideoWidth(320);
         set.SetVideoHeight(240);
         set.SetFtpInteral(5);
         set.SetFtpServer("127.0.0.1");
         // The port is the one the running server reports, which is why Running() is asserted
         // before the conversion.
         set.SetFtpPort(static_cast<DWORD>(server.Port()));
         set.SetFtpUserName("cam");
         set.SetFtpPassword("secret");
         set.SetFtpPath("live/cam.jpg");
       }});
  ASSERT_TRUE(result.played) << result.error.c_str();
  EXPECT_TRUE(result.Completed());
  std::ifstream in(root / "live/cam.jpg", std::ios::binary);
  const std::string picture((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(picture.empty()) << "the first picture is uploaded, those within the interval dropped";
  const auto probe = codecs::testing::ProbeBytes(std::vector<uint8_t>(picture.begin(), picture.end()));
  ASSERT_TRUE(probe.opened);
  // Asserted, not expected: a list of exactly one codec guarantees that streams[0] exists for the
  // checks below.
  ASSERT_EQ(codecs::testing::Codecs(probe), std::vector<std::string>{"mjpeg"});
  EXPECT_EQ(probe.streams[0].width, 320);
  EXPECT_EQ(probe.streams[0].height, 240);
  EXPECT_EQ(probe.streams[0].decodeErrors, 0);
  EXPECT_FALSE(fs::exists(mHome.Path("unused"))) << "no file is written";
}

TEST_F(PictureConversion, ThePicturesOfTheGifEncoderFillTheFolder) {
  const fs::path folder = mHome.Path("clip.Images");
  const conversiontest::Result result =
      conversiontest::Convert({mClip, folder.string(), kSplitterImageFiles, [](CFileOutputFilters2& set) {
                                 set.SetWantsAudio(false);
                                 set.SetVideoCodecName("GIF", "Ombrelle GIF");
                                 set.SetVideoWidth(160);
                                 set.SetVideoHeight(120);
                                 set.SetVideoFrameRate(10);
                               }});
  ASSERT_TRUE(result.played) << result.error.c_str();
  ASSERT_TRUE(result.Completed());
  ASSERT_TRUE(fs::is_directory(folder));
  // Counts whatever lies in the folder, so a stray extra file fails the test as a missing picture
  // does.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 20) << "2 s at 10 a second";
  // The twentieth of 20 files carries number 20, so the numbering starts at 1 and not at 0.
  const auto probe = codecs::testing::ProbeFile((folder / "clip_00020.gif").string());
  ASSERT_TRUE(probe.opened);
  ASSERT_EQ(codecs::testing::Codecs(probe), std::vector<std::string>{"gif"});
  EXPECT_EQ(probe.streams[0].width, 160);
  EXPECT_EQ(probe.streams[0].decodeErrors, 0);
}

TEST_F(PictureConversion, TheRealMediaAudienceChosenGivesItsCodecAndRate) {
  const std::string output = mHome.Path("clip.rm");
  const conversiontest::Result result =
      conversiontest::Convert({mClip, output, kSplitterRealMedia, [](CFileOutputFilters2& set) {
                                 set.SetVideoCodecName("RealVideo", "RealMedia RealVideo");
                                 set.SetAudioCodecName("RealAudio", "RealMedia RealAudio");
                                 set.SetRealAudience("64k Single ISDN");
                                 // A picture small enough for the audience's rate.
                                 set.SetVideoWidth(176);
                                 set.SetVideoHeight(144);
                               }});
  ASSERT_TRUE(result.played) << result.error.c_str();
  ASSERT_TRUE(result.Completed());
  const auto probe = codecs::testing::ProbeFile(output);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(probe.format, "rm");
  EXPECT_EQ(codecs::testing::Codecs(probe), (std::vector<std::string>{"rv10", "ra_144"}));
  const auto* picture = codecs::testing::FirstStream(probe, false);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 176);
  EXPECT_EQ(picture->height, 144);
  EXPECT_EQ(picture->decodeErrors, 0);
  // The whole file, headers included, is turned into bits per second over the clip's 2 s. The
  // limit is 56000 * 1.3 = 72800 bit/s, so the file has to stay under 18200 bytes.
  EXPECT_LT(fs::file_size(output) * 8.0 / 2.0, (48000 + 8000) * 1.3) << "the audience's rate";
}

}  // namespace
