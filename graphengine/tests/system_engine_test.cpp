// The engine system object over a temporary home: the first start with this
// machine's compressors, the fixed entries and the LAME library; the second
// start from the caches; the LAME path rules and their broadcast; and files
// that were not read staying as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "system_test_support.h"
#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/control/LameDll.h"
#include "platform/realprofiles/RealProfiles.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/com/com.h"
#include "platform/win32/faults.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"
#include "corekit/persist/ApplicationId.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/Registry.h"

namespace {

namespace fs = std::filesystem;

using system_test::CompressorName;
using system_test::kAudioCategory;
using system_test::kVideoCategory;
using system_test::RemoveRecord;
using system_test::WriteRecord;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MessageLog : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == CDirectShowSystem2::kLamePathChangedMessage) ++lameChanges;
    return CListener::ListenToMessage(message, p, q);
  }
  int lameChanges = 0;
};

class EngineSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    StCrashGuard::StartRun();
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    fs::path modules = UDirectoryUtils::GetProgramFilesCommonDirectory();
    fs::create_directories(modules);
    fs::copy_file(LYRA_LAME_LIBRARY, modules / "lame_enc.so", fs::copy_options::overwrite_existing);
    fs::permissions(modules / "lame_enc.so", fs::perms(0755));
    WriteRecord(kVideoCategory, "mpeg4", "MPEG-4 Encoder");
    WriteRecord(kVideoCategory, "h264", "H.264 Encoder");
    WriteRecord(kAudioCategory, "aac", "AAC Encoder");
    WriteRecord(kAudioCategory, "coreflac", "CoreFLAC Audio Encoder");
    WriteRecord(kAudioCategory, "coreflac2", "CoreFLAC audio encoder");
  }
  void TearDown() override {
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    CDirectShowFilter::sPromptError = false;
  }
  std::string Common(const char* name) { return std::string(UPersistStorage::GetSystemPath(name).c_str()); }
  std::string PerUser(const char* name) { return std::string(UPersistStorage::GetDefaultPath(name).c_str()); }

  win32::testing::TempHome mHome;
};

TEST_F(EngineSystem, FirstAndSecondStart) {
  {
    CDirectShowSystem2 system;
    EXPECT_EQ(CDirectShowSystem2::sSystem, &system);
    EXPECT_TRUE(CDirectShowFilter::sPromptError);
    CVideoCodecsInfo& video = system.GetVideoCodecs();
    CAudioCodecsInfo& audio = system.GetAudioCodecs();
    for (const char* instance : {"mpeg4", "h264"}) {
      CVideoCodecInfo* codec = video.Find(instance == std::string("mpeg4") ? "MPEG-4 Encoder" : "H.264 Encoder",
                                          CompressorName(kVideoCategory, instance).c_str());
      ASSERT_NE(codec, nullptr) << instance;
      EXPECT_TRUE(codec->IsActivated());
      EXPECT_EQ(codec->GetEncoderControl(), 1);
    }
    CVideoCodecInfo* jpg = video.Find("JPG", "Ombrelle JPG");
    ASSERT_NE(jpg, nullptr);
    EXPECT_TRUE(jpg->IsActivated());
    EXPECT_TRUE(jpg->GetVirtual());
    EXPECT_TRUE(jpg->IsSupported(static_cast<ESplitterType>(1800)));
    CVideoCodecInfo* rgb = video.Find("RGB24", "Ombrelle RGB24");
    ASSERT_NE(rgb, nullptr);
    EXPECT_FALSE(rgb->IsActivated());  // only some applications offer it
    EXPECT_TRUE(rgb->GetLoad());
    // The RealMedia entries are active with FFmpeg's RealMedia encoders; the
    // sound has RealAudio 1.0's one form.
    ASSERT_NE(video.Find("RealVideo", "RealMedia RealVideo"), nullptr);
    EXPECT_TRUE(video.Find("RealVideo", "RealMedia RealVideo")->IsActivated());
    CAudioCodecInfo* real = audio.Find("RealAudio", "RealMedia RealAudio");
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE(real->IsActivated());
    ASSERT_EQ(real->GetSampleRateCount(), 1);
    EXPECT_EQ(real->GetSampleRate(0)->GetSampleRate(), 8000u);
    ASSERT_NE(system.GetRealSystem(), nullptr);
    EXPECT_GT(system.GetRealSystem()->GetProfileCount(), 0);
    // One entry for a codec of several ffmpeg formats.
    CVideoCodecInfo* mpeg2 = video.Find("MPEG-2 Video", "ffMpeg MPEG-2 Video");
    ASSERT_NE(mpeg2, nullptr);
    for (int type : {2010, 2011, 2012}) EXPECT_TRUE(mpeg2->IsSupported(static_cast<ESplitterType>(type))) << type;
    // The QuickTime lists' 32 distinct video entries (the runtime is 7.1, so
    // with "H.264"), which one entry of 3GP, 3G2 and MP4 serve together.
    CVideoCodecInfo* h264 = video.Find("H.264", "Apple H.264");
    ASSERT_NE(h264, nullptr);
    for (int type : {600, 601, 630, 631, 640, 660, 661, 662})
      EXPECT_TRUE(h264->IsSupported(static_cast<ESplitterType>(type))) << type;
    EXPECT_EQ(h264->GetFormat(), 0x61766331u);
    EXPECT_NE(video.Find("H.263", "Apple H.263 for 3GPP2"), nullptr);
    EXPECT_EQ(video.GetCodecInfoCount(), 2 + 5 + 1 + 5 + 32);
    EXPECT_NE(audio.Find("ALaw 2:1", "Apple ALaw 2: 1"), audio.Find("ALaw 2:1", "Apple ALaw 2:1"));

    EXPECT_NE(audio.Find("AAC Encoder", CompressorName(kAudioCategory, "aac").c_str()), nullptr);
    EXPECT_EQ(audio.Find("CoreFLAC Audio Encoder", ""), nullptr);
    EXPECT_NE(audio.Find("CoreFLAC audio encoder", ""), nullptr);
    CAudioCodecInfo* lame = audio.Find(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName);
    ASSERT_NE(lame, nullptr);
    EXPECT_TRUE(lame->IsActivated());
    EXPECT_TRUE(lame->GetLoad());
    EXPECT_TRUE(lame->IsSupported(static_cast<ESplitterType>(500)));
    CAudioCodecInfo* dv = audio.Find("DV Audio", "Dummy DV Audio");
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(dv->GetSampleRateCount(), 3);
    CAudioCodecInfo* flac = audio.Find("Flac", "Dummy Flac Audio");
    ASSERT_NE(flac, nullptr);
    EXPECT_EQ(flac->GetSampleRateCount(), 9);
    EXPECT_NE(audio.Find("RealAudio", "RealMedia RealAudio"), nullptr);
    EXPECT_NE(audio.Find("MPEG Layer-3", "ffMpeg MPEG Layer-3"), nullptr);

    // Running the enumeration again adds no second entry.
    system.PopulateVideoCodecs();
    EXPECT_EQ(video.GetCodecInfoCount(), 45);
  }
  EXPECT_EQ(CDirectShowSystem2::sSystem, nullptr);
  // What the program writes as it runs goes to the user's copies only.
  for (const char* name :
       {"App Preference.xml", "Video Codecs.xml", "Audio Codecs.xml", "Shared Preference.xml", "File Types.xml"})
    EXPECT_TRUE(fs::exists(PerUser(name))) << name;
  for (const char* name : {"Video Codecs.xml", "Audio Codecs.xml", "Shared Preference.xml", "File Types.xml"})
    EXPECT_FALSE(fs::exists(Common(name))) << name;
  EXPECT_FALSE(fs::exists(Common("Video Devices.xml")));
  EXPECT_FALSE(fs::exists(Common("Audio Devices.xml")));

  // The second start: the cache's entries come back inactive, and those
  // still installed are activated by the enumeration.
  RemoveRecord(kVideoCategory, "h264");
  {
    CDirectShowSystem2 system;
    CVideoCodecInfo* gone =
        system.GetVideoCodecs().Find("H.264 Encoder", CompressorName(kVideoCategory, "h264").c_str());
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->IsActivated());
    CVideoCodecInfo* still =
        system.GetVideoCodecs().Find("MPEG-4 Encoder", CompressorName(kVideoCategory, "mpeg4").c_str());
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->IsActivated());
  }
  // Written back at exit although it is no longer installed.
  EXPECT_NE(ReadText(PerUser("Video Codecs.xml")).find("H.264 Encoder"), std::string::npos);
}

TEST_F(EngineSystem, LamePathRules) {
  const fs::path library = CLameDll::DefaultPath();
  EXPECT_EQ(CLameDll::ResolvePath(""), fs::canonical(library).string());
  EXPECT_EQ(CLameDll::ResolvePath("lame_enc.so"), "");  // never a search-path look-up
  EXPECT_EQ(CLameDll::ResolvePath(mHome.Path("missing.so").c_str()), "");
  const fs::path open = mHome.Path("open/lame_enc.so");
  fs::create_directories(open.parent_path());
  fs::copy_file(library, open);
  fs::permissions(open, fs::perms(0757));
  EXPECT_EQ(CLameDll::ResolvePath(open.c_str()), "");  // others may replace it
  fs::permissions(open, fs::perms(0755));
  fs::permissions(open.parent_path(), fs::perms(0777));
  EXPECT_EQ(CLameDll::ResolvePath(open.c_str()), "");  // others may swap the folder's files
  fs::permissions(open.parent_path(), fs::perms(0755));
  EXPECT_EQ(CLameDll::ResolvePath(open.c_str()), fs::canonical(open).string());
  CLameDll lame;
  EXPECT_TRUE(lame.LoadLibrary(open.c_str()));
}

TEST_F(EngineSystem, ChangedLamePathRebindsTheEntryAndSaysSo) {
  CDirectShowSystem2 system;
  MessageLog log;
  system.AddListener(&log);
  CAudioCodecInfo* lame =
      system.GetAudioCodecs().Find(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName);
  ASSERT_NE(lame, nullptr);
  ASSERT_TRUE(lame->IsActivated());
  lame->SetSkipped(true);

  // A file that is no LAME library: the entry stays, inactive, not skipped.
  const std::string other = mHome.Path("not-lame.so");
  std::ofstream(other) << "not a library";
  ::chmod(other.c_str(), 0644);
  ASSERT_TRUE(CGlobalSetting::sSettings->GetLameDll().SetFilePath(other.c_str()));
  EXPECT_EQ(log.lameChanges, 1);
  EXPECT_EQ(system.GetAudioCodecs().Find(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName), lame);
  EXPECT_FALSE(lame->IsActivated());
  EXPECT_FALSE(lame->GetSkipped());

  // The options dialog edits a copy: the reload takes the path just set there.
  CGlobalSetting dialog(*CGlobalSetting::sSettings);
  dialog.GetLameDll().AddListener(&system);
  ASSERT_TRUE(dialog.GetLameDll().SetFilePath(""));
  EXPECT_EQ(log.lameChanges, 2);
  EXPECT_TRUE(lame->IsActivated());
  // The engine's setting announcing the path the entry is bound from already
  // changes nothing.
  CGlobalSetting::sSettings->GetLameDll().SetFilePath("");
  EXPECT_EQ(log.lameChanges, 2);
  dialog.GetLameDll().RemoveListener(&system);
  system.RemoveListener(&log);
}

// The codecs the tests try without asking: the built-in entries, the LAME
// entry only while it is bound to the library installed with the system.
TEST_F(EngineSystem, TheSystemsOwnCodecsAreThoseItServesWithItsOwnFilters) {
  CDirectShowSystem2 system;
  CAudioCodecsInfo& audio = system.GetAudioCodecs();
  CAudioCodecInfo* lame = audio.Find(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName);
  ASSERT_NE(lame, nullptr);
  const fs::path chosen = mHome.Path("chosen/lame_enc.so");
  fs::create_directories(chosen.parent_path());
  fs::copy_file(CLameDll::DefaultPath(), chosen);
  fs::permissions(chosen, fs::perms(0755));
  struct Case {
    std::string lamePath;
    bool own;
  } cases[] = {{"", true}, {CLameDll::DefaultPath(), true}, {chosen.string(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lamePath);
    ASSERT_TRUE(CGlobalSetting::sSettings->GetLameDll().SetFilePath(c.lamePath.c_str()) || c.lamePath.empty());
    EXPECT_TRUE(lame->IsActivated());
    EXPECT_EQ(CDirectShowSystem2::IsSystemCodec(lame), c.own);
  }
  EXPECT_TRUE(CDirectShowSystem2::IsSystemCodec(audio.Find("DV Audio", "Dummy DV Audio")));
  EXPECT_FALSE(
      CDirectShowSystem2::IsSystemCodec(audio.Find("AAC Encoder", CompressorName(kAudioCategory, "aac").c_str())))
      << "an installed compressor";
  EXPECT_FALSE(CDirectShowSystem2::IsSystemCodec(nullptr));
}

// After a run that died while reading a file, or with a file cut short, the
// engine starts from defaults and leaves those files as they were.
TEST_F(EngineSystem, FilesThatWereNotReadAreNotSavedOver) {
  {
    CDirectShowSystem2 system;
    system.GetGlobalSetting().GetRealAlternative().SetRealPlayerPath("/opt/real");
    system.GetLocalSetting().GetffDecoder().SetEnable(true);
  }
  const std::string shared = ReadText(Common("Shared Preference.xml"));
  const std::string app = ReadText(PerUser("App Preference.xml"));
  const std::string codecs = ReadText(PerUser("Video Codecs.xml"));
  const std::string cut = codecs.substr(0, codecs.size() / 2);
  std::ofstream(PerUser("Video Codecs.xml"), std::ios::binary | std::ios::trunc) << cut;

  CRegistry(StCrashGuard::kSection, StCrashGuard::kRunningValue).SetValue(1);
  CRegistry(StCrashGuard::kSection, StCrashGuard::kFileValue).SetTextValue(Common("Shared Preference.xml").c_str());
  StCrashGuard::StartRun();
  {
    CDirectShowSystem2 system;
    EXPECT_EQ(system.GetGlobalSetting().GetRealAlternative().GetRealPlayerPath(),
              CSettingRealAlternative::kDefaultRealPlayerPath);
    EXPECT_TRUE(system.GetLocalSetting().GetffDecoder().GetEnable());
    system.GetLocalSetting().GetffDecoder().SetEnable(false);
  }
  EXPECT_EQ(ReadText(Common("Shared Preference.xml")), shared);
  EXPECT_EQ(ReadText(PerUser("Video Codecs.xml")), cut);
  EXPECT_NE(ReadText(PerUser("App Preference.xml")), app);  // read, so written anew
  {
    CDirectShowSystem2 system;  // the next run reads the skipped file again
    EXPECT_STREQ(system.GetGlobalSetting().GetRealAlternative().GetRealPlayerPath().c_str(), "/opt/real/");
  }
}

TEST_F(EngineSystem, QuickTimeSettingsFiles) {
  StApplicationId application(34921);
  // The shipped export settings: the main program's MP4 entry comes from the
  // iPod file of QuickTime 7.1; the plain MP4 file is not read.
  auto shipped = [&](const char* file, const char* video, const char* bytes) {
    CQuickTimeExportTypePersist entry;
    entry.SetSplitterType(static_cast<ESplitterType>(9999));  // whatever the file says
    auto* settings = new CQtExportSettings;
    settings->SetVideoCodecName(video);
    settings->SetSettings(reinterpret_cast<const BYTE*>(bytes), ULONG(std::strlen(bytes)));
    entry.AddExportSetting(settings);
    ASSERT_TRUE(UPersistStorage::SaveFile(entry, "QuickTime Export", Common(file).c_str()));
  };
  shipped("QT71 IPOD.xml", "H.264", "ipod");
  shipped("QT71 MP4.xml", "H.264", "mp4");
  shipped("QT71 3GP.xml", "MPEG-4 Video", "3gp");
  {
    CDirectShowSystem2 system;
    EXPECT_EQ(CQuickTimeExportPersist::sData, &system.GetQuickTimeExportSettings());
    EXPECT_EQ(CQuickTimePersist::sData, &system.GetQuickTimeData());
    CQuickTimeExportPersist& store = system.GetQuickTimeExportSettings();
    EXPECT_EQ(store.GetTypeCount(), 7);
    CQtExportSettings* mp4 = store.Find(static_cast<ESplitterType>(640), kTvNone, "H.264", "", 0, 0, 0, 0);
    ASSERT_NE(mp4, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mp4->GetSettings().GetBuffer()), mp4->GetSettings().GetSize()),
              "ipod");
    EXPECT_NE(store.Find(static_cast<ESplitterType>(630), kTvNone, "", "", 0, 0, 0, 0), nullptr);
    EXPECT_EQ(store.Find(static_cast<ESplitterType>(9999)), nullptr);
    EXPECT_EQ(store.Find(static_cast<ESplitterType>(601))->GetExportSettingCount(), 0);  // no file
    system.GetQuickTimeData().GetVideoData().AddTag(FourCC("avc1"), "h264", 4);
  }
  EXPECT_EQ(CQuickTimeExportPersist::sData, nullptr);
  // "QuickTime.xml" is written at the end, the export files never.
  ASSERT_TRUE(fs::exists(PerUser("QuickTime.xml")));
  EXPECT_NE(ReadText(PerUser("QuickTime.xml")).find("<QuickTime_Data>"), std::string::npos);
  EXPECT_FALSE(fs::exists(Common("QT71 Export.xml")));
  const std::string written = ReadText(PerUser("QuickTime.xml"));
  {
    CDirectShowSystem2 system;
    CTaggedHandle* stored = system.GetQuickTimeData().GetVideoData().FindTag(FourCC("avc1"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetData().GetSize(), 4u);
    system.GetQuickTimeData().GetVideoData().AddTag(FourCC("mp4v"), "mpeg-4 settings", 15);
    // The disk is full when the end writes the file: the old one stays whole.
    win32::InjectFault(win32::EFault::kFileWrite, 1000);
  }
  win32::InjectFault(win32::EFault::kFileWrite, 0);
  EXPECT_EQ(ReadText(PerUser("QuickTime.xml")), written);
  {
    CDirectShowSystem2 system;
    EXPECT_NE(system.GetQuickTimeData().GetVideoData().FindTag(FourCC("avc1")), nullptr);
    EXPECT_EQ(system.GetQuickTimeData().GetVideoData().FindTag(FourCC("mp4v")), nullptr);
  }
  // A file cut short is not read, and not written over at the end.
  const std::string cut = written.substr(0, written.size() / 2);
  std::ofstream(PerUser("QuickTime.xml"), std::ios::binary | std::ios::trunc) << cut;
  {
    CDirectShowSystem2 system;
    EXPECT_EQ(system.GetQuickTimeData().GetVideoData().GetItemCount(), 0);
  }
  EXPECT_EQ(ReadText(PerUser("QuickTime.xml")), cut);
}

TEST(SubtitleSupport, TestedOncePerProcess) {
  ASSERT_TRUE(dshow::LinkRuntime());
  // Not installed: false, and false for the rest of the run.
  EXPECT_FALSE(CDirectShowSystem2::SupportSubtitle());
  ASSERT_TRUE(com::RegisterClass(ownfilters::kSubtitleMixer, &graphtest::CreateFilter<dshow::testing::NullRenderer>));
  EXPECT_FALSE(CDirectShowSystem2::SupportSubtitle());
  // A new test finds the installed mixer, and keeps that answer too.
  CDirectShowSystem2::sSupportSubtitleTested = false;
  EXPECT_TRUE(CDirectShowSystem2::SupportSubtitle());
  com::UnregisterClass(ownfilters::kSubtitleMixer);
  EXPECT_TRUE(CDirectShowSystem2::SupportSubtitle());
  CDirectShowSystem2::sSupportSubtitleTested = false;
  CDirectShowSystem2::sHasSubtitleFilter = false;
}

TEST(QuickTimeBackEnd, ExportFileNamesByVersion) {
  struct Case {
    int32_t version;
    const char* exportName;
    const char* ipod;
  };
  for (const Case& c :
       {Case{0x07100000, "QT71 Export.xml", "QT71 IPOD.xml"}, Case{0x07048000, "QT7 Export.xml", "QT7 IPOD.xml"},
        Case{0x06500000, "QT Export.xml", "QT IPOD.xml"}, Case{0, "QT Export.xml", "QT IPOD.xml"}}) {
    CString avi, dv, dvpro, exportName, mp4, ipod, threeGp, threeG2;
    GetQtExportFileNames(c.version, avi, dv, dvpro, exportName, mp4, ipod, threeGp, threeG2);
    EXPECT_EQ(avi, "QT AVI.xml");
    EXPECT_EQ(dvpro, "QT DVPRO.xml");
    EXPECT_EQ(exportName, c.exportName) << c.version;
    EXPECT_EQ(ipod, c.ipod) << c.version;
  }
  {
    StQuickTime quickTime;
    EXPECT_EQ(StQuickTime::sVersion, 0x07100000);
    EXPECT_TRUE(StQuickTime::CheckVersion());
    EXPECT_TRUE(StQuickTime::SupportH264());
  }
  EXPECT_EQ(StQuickTime::sInitialized, 0);
}

TEST(QuickTimeBackEnd, CodecLists) {
  const int32_t kept = StQuickTime::sVersion;
  StQuickTime::sVersion = 0x07020000;  // 7.0.2: no H.264 yet
  {
    StQuickTimeLoader loader;
    EXPECT_EQ(StQuickTimeLoader::sLoader, &loader);
    ASSERT_EQ(loader.GetCount(), 13);
    EXPECT_EQ(loader.GetFileTypeCodecs(0x64766321), loader.GetSplitterCodecs(static_cast<ESplitterType>(610)));
    EXPECT_EQ(loader.GetFileTypeCodecs(0x4D6F6F56), loader.GetAt(0));
    EXPECT_EQ(loader.GetAt(0)->GetVideoCodecFormatByName("H.264"), 0u);
    StQtCodecs* mobile = loader.GetSplitterCodecs(static_cast<ESplitterType>(631));
    EXPECT_EQ(mobile->GetVideoCodecCount(), 2);
    EXPECT_EQ(mobile->FindVideoCodec(0x68323633)->GetSizeCount(), 3);
    StQtCodecs* avi = loader.GetSplitterCodecs(static_cast<ESplitterType>(670));
    CVideoCodecInfo* pal = avi->FindVideoCodec(0x64766370);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->GetBlockSize(), 1);
    EXPECT_EQ(pal->GetSizeCount(), 0);
    EXPECT_EQ(loader.GetSplitterCodecs(static_cast<ESplitterType>(662))->GetVideoCodecCount(), 0);
  }
  EXPECT_EQ(StQuickTimeLoader::sLoader, nullptr);
  StQuickTime::sVersion = 0x07030000;
  StQuickTimeLoader withH264;
  EXPECT_EQ(withH264.GetSplitterCodecs(static_cast<ESplitterType>(662))->GetVideoCodecFormatByName("H.264"),
            0x61766331u);
  StQuickTime::sVersion = kept;
}

}  // namespace
