// A generated MP4 converted by the file output set into the MP4 device
// format through the device export module's MP4 export filter, with the
// engine's system object of the main program: the export settings it reads
// from the shipped iPod settings file reach the exporter. The exporter's
// block asks for a much lower sound bitrate than the output description;
// the file written with it is read back by FFmpeg's demuxer with both
// streams and is smaller by that much than the one written without a stored
// entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/tests/conversion_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/quicktime/QuickTime.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace {

namespace fs = std::filesystem;

// The MP4 exporter's settings block for a sound bitrate, as the exporter's
// own dialog would leave it.
CHandle ExporterBlock(int32_t audioBitRate) {
  CHandle block;
  ComponentDescription looking{QtFourCC("spit"), QtFourCC("mpg4"), 0, 0, 0};
  MovieExportComponent exporter = OpenComponent(FindNextComponent(nullptr, &looking));
  if (!exporter) return block;
  QtExportSettingsValues values;
  values.audioBitRate = audioBitRate;
  QtExporterSetSettingsValues(exporter, values);
  QTAtomContainer settings = nullptr;
  if (MovieExportGetSettingsAsAtomContainer(exporter, &settings) == noErr && settings) {
    block.Append(*settings, ULONG(GetHandleSize(settings)));
    QTDisposeAtomContainer(settings);
  }
  CloseComponent(exporter);
  return block;
}

void Describe(CFileOutputFilters2& set) {
  set.SetVideoCodecName("MPEG-4 Video", "");
  set.SetAudioCodecName("AAC", "");
  set.SetVideoWidth(320);
  set.SetVideoHeight(240);
  set.SetVideoFrameRate(25);
  set.SetVideoBitrate(3000000);
  set.SetAudioSampleRate(44100);
  set.SetAudioChannelCount(2);
  set.SetAudioBitsPerSample(16);
  set.SetAudioBitrate(128000);
}

class QtExportConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    StCrashGuard::StartRun();
    const std::string modules = mHome.Path("modules");
    fs::create_directories(modules);
    for (const char* module : {LYRA_MEDIAFILTERS_MODULE, LYRA_EXPORTFILTERS_MODULE}) {
      const std::string copy = modules + "/" + fs::path(module).filename().string();
      fs::copy_file(module, copy);
      ::chmod(copy.c_str(), 0755);
      int exit = -1;
      ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, copy, false, 20000, &exit), S_OK);
      mModules.push_back(copy);
    }
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
  }
  void TearDown() override {
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    CDirectShowFilter::sPromptError = false;
    for (const std::string& module : mModules) {
      int exit = -1;
      com::RunRegistrationTool(LYRA_REGSVR, module, true, 20000, &exit);
    }
  }

  // One conversion to the MP4 device format; false when it did not complete.
  static bool Convert(const std::string& input, const std::string& output) {
    const conversiontest::Result result = conversiontest::Convert({input, output, kSplitterMpeg4, &Describe});
    EXPECT_TRUE(result.played) << result.error.c_str();
    return result.Completed();
  }

  win32::testing::TempHome mHome;
  std::vector<std::string> mModules;
};

TEST_F(QtExportConversion, TheStoredExportSettingsReachTheExporter) {
  StApplicationId application(34921);
  const std::string clip = mHome.Path("clip.avi");
  codecs::testing::ClipSpec shape{"avi", "mjpeg", "pcm_s16le", 3.0};
  shape.width = 320;
  shape.height = 240;
  ASSERT_TRUE(codecs::testing::WriteClip(clip, shape));

  auto system = std::make_unique<CDirectShowSystem2>();
  ASSERT_GT(StQuickTime::sInitialized, 0);
  // Without a stored entry: the output's own rates.
  const std::string plain = mHome.Path("plain.mp4");
  ASSERT_TRUE(Convert(clip, plain));
  system.reset();

  // The shipped settings file of the main program's MP4 output.
  {
    CQuickTimeExportTypePersist shipped;
    shipped.SetSplitterType(kSplitterMpeg4);
    auto* entry = new CQtExportSettings;
    entry->SetVideoCodecName("MPEG-4 Video");
    entry->SetAudioCodecName("AAC");
    entry->SetAudioSampleRate(44100);
    entry->SetAudioBitrate(128000);
    CHandle block = ExporterBlock(48000);
    ASSERT_GT(block.GetSize(), 0u);
    entry->SetSettings(block);
    shipped.AddExportSetting(entry);
    ASSERT_TRUE(UPersistStorage::SaveFile(shipped, "QuickTime Export",
                                          UPersistStorage::GetSystemPath("QT71 IPOD.xml").c_str()));
  }
  system = std::make_unique<CDirectShowSystem2>();
  const std::string stored = mHome.Path("stored.mp4");
  ASSERT_TRUE(Convert(clip, stored));
  system.reset();

  for (const std::string& path : {plain, stored}) {
    const codecs::testing::ProbeResult probe = codecs::testing::ProbeFile(path);
    ASSERT_TRUE(probe.opened) << path;
    EXPECT_EQ(codecs::testing::Codecs(probe), (std::vector<std::string>{"mpeg4", "aac"})) << path;
    EXPECT_NEAR(probe.duration, 3.0, 0.3) << path;
    const codecs::testing::ProbedStream* video = codecs::testing::FirstStream(probe, false);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->decodeErrors, 0);
  }
  // 80 kbit/s less sound over three seconds: some 30 kB.
  EXPECT_LT(fs::file_size(stored) + 20000, fs::file_size(plain));
}

}  // namespace
