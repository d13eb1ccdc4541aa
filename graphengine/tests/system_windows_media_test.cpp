// The Windows Media profile records and system object over the platform's
// runtime library: descriptions read from runtime profiles (the bitrate of
// all streams), changed copies that report what they hold, the profile
// catalogue by version with custom profiles from the user's folder (size
// limit, malformed files refused), the codec entries, the two stream builders
// and Dump's file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "system_test_support.h"
#include "graphengine/catalog/WmProfiles.h"
#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "platform/com/com.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/wmf/wmsdk.h"
#include "uikit/storage/CrashGuard.h"
#include "winkit/DirectoryUtils.h"

namespace {

namespace fs = std::filesystem;
using com::Ptr;

// The result of the query is not passed on, so a caller that uses the pointer directly relies on
// the object having the interface.
template <class I>
Ptr<I> As(IUnknown* object, REFIID iid) {
  Ptr<I> p;
  p.QueryFrom(object, iid);
  return p;
}

// The runtime's objects, from the platform's runtime library.
class Runtime {
 public:
  Runtime() {
    // The path goes into the static before the library object is made, because that constructor
    // takes no path of its own.
    CWindowsMediaSystem2::sRuntimePath = LYRA_WMVCORE;
    library_ = std::make_unique<CWmRuntimeLibrary>();
    manager_.Attach(library_->CreateProfileManager());
  }
  // The manager is let go explicitly while the library that created it is still held. Tests
  // declare their Runtime before the records for the same reason: locals are destroyed in reverse
  // order, so the records go first.
  ~Runtime() { manager_ = Ptr<IWMProfileManager>(); }
  IWMProfileManager* Manager() const { return manager_.get(); }

  // A stream of the codec information: the first format of the first codec of the kind.
  Ptr<IWMStreamConfig> Format(const GUID& major, DWORD format = 0) {
    Ptr<IWMStreamConfig> config;
    As<IWMCodecInfo3>(manager_.get(), IID_IWMCodecInfo3)->GetCodecFormat(major, 0, format, config.Receive());
    return config;
  }

  // A profile of streams added in the order given, each with its bitrate.
  Ptr<IWMProfile> Make(const char16_t* name, std::vector<std::pair<GUID, DWORD>> streams) {
    Ptr<IWMProfile> profile;
    // The profile is made for version 8.0, which later decides where the catalogue files it.
    manager_->CreateEmptyProfile(WMT_VER_8_0, profile.Receive());
    profile->SetName(name);
    // Stream numbers in Windows Media profiles start at 1, not 0.
    WORD number = 1;
    for (const auto& [major, bitrate] : streams) {
      Ptr<IWMStreamConfig> config = Format(major);
      config->SetStreamNumber(number++);
      config->SetBitrate(bitrate);
      // A non-fatal check is used because ASSERT macros cannot return from a function that yields
      // a value.
      EXPECT_EQ(profile->AddStream(config.get()), S_OK);
    }
    return profile;
  }

  // The caller owns the returned record and either wraps it in a smart pointer or hands it to a
  // version list or catalogue. Detach passes the profile's reference on to the record, so it is
  // not released when the local pointer goes.
  CWmProfile2* Record(const char16_t* name, std::vector<std::pair<GUID, DWORD>> streams) {
    Ptr<IWMProfile> profile = Make(name, std::move(streams));
    return new CWmProfile2(manager_.get(), profile.Detach());
  }

 private:
  std::unique_ptr<CWmRuntimeLibrary> library_;
  Ptr<IWMProfileManager> manager_;
};

// The format block of the first stream of the kind.
std::vector<BYTE> FormatOf(IWMProfile* profile, const GUID& major) {
  DWORD count = 0;
  profile->GetStreamCount(&count);
  for (DWORD i = 0; i < count; ++i) {
    Ptr<IWMStreamConfig> config;
    profile->GetStream(i, config.Receive());
    GUID type;
    config->GetStreamType(&type);
    if (type != major) continue;
    auto props = As<IWMMediaProps>(config.get(), IID_IWMMediaProps);
    // The first call passes no buffer and only asks for the size, and the second fills a buffer of
    // that size.
    DWORD size = 0;
    props->GetMediaType(nullptr, &size);
    std::vector<BYTE> buffer(size);
    auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    props->GetMediaType(mt, &size);
    // The format pointer refers to memory inside the local buffer, so the bytes are copied out
    // before the buffer is destroyed.
    return std::vector<BYTE>(mt->pbFormat, mt->pbFormat + mt->cbFormat);
  }
  // A profile without a stream of this kind gives an empty block.
  return {};
}

class WindowsMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    StCrashGuard::StartRun();
    // These switches are static and thus shared by the whole process, so TearDown has to turn them
    // on again for the tests that follow.
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
  }
  void TearDown() override {
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    // SetUp does not touch this flag. Resetting it here keeps a value set during one test from
    // reaching the next.
    CDirectShowFilter::sPromptError = false;
    CWindowsMediaSystem2::sRuntimePath.clear();
  }

  // As a fixture member the home exists before SetUp runs and is removed only after TearDown.
  win32::testing::TempHome home_;
};

const GUID kVideo = WMMEDIATYPE_Video;
const GUID kAudio = WMMEDIATYPE_Audio;

TEST_F(WindowsMedia, RecordsDescribeWhatTheyHold) {
  Runtime runtime;
  ASSERT_NE(runtime.Manager(), nullptr);
  std::unique_ptr<CWmProfile2> both(runtime.Record(u"Both", {{kAudio, 32000}, {kVideo, 250000}}));
  EXPECT_EQ(both->GetName(), "Both");
  EXPECT_TRUE(both->GetHasVideo());
  EXPECT_TRUE(both->GetHasAudio());
  EXPECT_EQ(both->GetBitrate(), 282000u);  // the whole profile's rate, not the last stream's

  // Changed copies report their streams; the record they came from keeps its own.
  std::unique_ptr<CWmProfile2> video(both->CloneVideoOnly());
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->GetHasVideo());
  EXPECT_FALSE(video->GetHasAudio());
  EXPECT_EQ(video->GetBitrate(), 250000u);
  // The two leading flags choose the kinds to keep, here audio without video. The zero bitrate
  // leaves the stream's rate alone, so the copy reports 32000.
  std::unique_ptr<CWmProfile2> audio(both->CloneWith(false, true, 0, 0, 0, 0, "", 44100, 2, 16, 0));
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->GetHasVideo());
  EXPECT_TRUE(audio->GetHasAudio());
  EXPECT_EQ(audio->GetBitrate(), 32000u);
  // In this shorter form the last argument decides about audio, and false drops it.
  std::unique_ptr<CWmProfile2> resized(both->CloneWith(640, 480, 25, false));
  EXPECT_FALSE(resized->GetHasAudio());
  // Two false flags do not mean a profile without streams: the copy keeps both, and its saved text
  // equals the original's.
  std::unique_ptr<CWmProfile2> same(both->CloneWith(false, false, 0, 0, 0, 0, "", 0, 0, 0, 0));
  EXPECT_EQ(CWmProfile2::SaveText(runtime.Manager(), same->GetProfile()),
            CWmProfile2::SaveText(runtime.Manager(), both->GetProfile()));
  DWORD streams = 0;
  // The stream count is read after all the copies were made, to show that dropping streams from
  // them left the original profile whole.
  both->GetProfile()->GetStreamCount(&streams);
  EXPECT_EQ(streams, 2u);

  // Copies and clones of the persistent pattern are plain descriptions.
  std::unique_ptr<CPersistObject> plain(both->Clone());
  EXPECT_EQ(plain->GetObjectType(), CMediaProfile::kType);
  // The cast relies on the type check just above, as Clone returns the general base type.
  EXPECT_EQ(static_cast<CMediaProfile*>(plain.get())->GetBitrate(), 282000u);
  CWmProfile2 copy(*both);
  // The copy constructor shares the same runtime profile object instead of duplicating it.
  EXPECT_EQ(copy.GetProfile(), both->GetProfile());
  CMediaProfile loaded;
  // A plain description is enough to load into, because the stored form holds only the name, the
  // two flags and the bitrate beside the object version. The runtime profile itself is not stored.
  ASSERT_TRUE(catalog_test::XmlRoundTrip(home_, *both, loaded));
  EXPECT_EQ(loaded.GetName(), "Both");
  EXPECT_TRUE(loaded.GetHasAudio());
  EXPECT_EQ(catalog_test::OwnKeys(loaded),
            (std::vector<std::string>{"obj ver", "name", "has video", "has audio", "bitrate"}));
}

TEST_F(WindowsMedia, ModifyVideoAndAudio) {
  Runtime runtime;
  std::unique_ptr<CWmProfile2> record(runtime.Record(u"Both", {{kAudio, 128000}, {kVideo, 250000}}));
  const std::vector<BYTE> before = FormatOf(record->GetProfile(), kVideo);
  record->ModifyVideo(0, 0, 0, 500000);  // no size and no rate: nothing at all
  EXPECT_EQ(FormatOf(record->GetProfile(), kVideo), before);
  // The rate is still 128000 + 250000, so the 500000 passed with the empty size was not applied.
  EXPECT_EQ(record->GetBitrate(), 378000u);

  record->ModifyVideo(400, 300, 29.97, 300000);
  std::vector<BYTE> block = FormatOf(record->GetProfile(), kVideo);
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(block.data());
  // Frame time is counted in units of 100 nanoseconds: 10,000,000 / 29.97 rounds to 333667.
  EXPECT_EQ(info->AvgTimePerFrame, 333667);
  EXPECT_EQ(info->bmiHeader.biWidth, 400);
  EXPECT_EQ(info->bmiHeader.biHeight, 300);
  EXPECT_EQ(info->rcTarget.right - info->rcTarget.left, 400);
  EXPECT_EQ(info->dwBitRate, 300000u);
  // The record's total follows the changed stream: 128000 for audio plus the new 300000 for video.
  EXPECT_EQ(record->GetBitrate(), 428000u);

  const std::vector<BYTE> sound = FormatOf(record->GetProfile(), kAudio);
  record->ModifyAudio("Windows Media Audio 8", 0, 2, 16, 64000);  // no rate: nothing
  EXPECT_EQ(FormatOf(record->GetProfile(), kAudio), sound);
  record->ModifyAudio("Windows Media Audio 8", 44100, 2, 16, 64000);
  block = FormatOf(record->GetProfile(), kAudio);
  // The format block counts bytes, so 64000 bit/s becomes 64000 / 8 = 8000.
  EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(block.data())->nAvgBytesPerSec, 8000u);
}

TEST_F(WindowsMedia, VersionListsAndCatalogue) {
  Runtime runtime;
  CWmProfileVersion version;
  version.SetVersion(8);
  // The list orders its records by name, not by arrival. "WMV Low" is added first and ends up
  // last, behind the two records named "Audio High".
  version.AddProfile(runtime.Record(u"WMV Low", {{kAudio, 32000}, {kVideo, 100000}}));
  version.AddProfile(runtime.Record(u"Audio High", {{kAudio, 128000}}));
  version.AddProfile(runtime.Record(u"Audio High", {{kAudio, 64000}}));
  ASSERT_EQ(version.GetProfileCount(), 3);
  EXPECT_EQ(version.GetProfile(0)->GetName(), "Audio High");
  EXPECT_EQ(version.GetProfile(0)->GetBitrate(), 128000u);  // an equal name goes after
  EXPECT_EQ(version.GetProfile(2)->GetName(), "WMV Low");
  // True asks for the first record without video and false for the first one with it, so the
  // answers here are the first and the last record.
  EXPECT_EQ(version.FindFirst(true), version.GetProfile(0));
  EXPECT_EQ(version.FindFirst(false), version.GetProfile(2));
  // Names are matched with their letter case.
  EXPECT_EQ(version.Find("audio high"), nullptr);
  // An index one past the end gives null.
  EXPECT_EQ(version.GetProfile(3), nullptr);

  CWmProfilesInfo catalogue;
  EXPECT_EQ(CWmProfilesInfo::sInfo, &catalogue);
  // The first record of a version creates its list and later ones join it, so these three calls
  // leave two versions, 9 holding two records and 4 holding one.
  catalogue.AddSetting(9, runtime.Record(u"Video", {{kVideo, 100000}}));
  catalogue.AddSetting(4, runtime.Record(u"Sound", {{kAudio, 64000}}));
  catalogue.AddSetting(9, runtime.Record(u"More", {{kVideo, 200000}}));
  ASSERT_EQ(catalogue.GetVersionCount(), 2);
  EXPECT_EQ(catalogue.GetVersion(0)->GetVersion(), 9);  // in the order first added
  EXPECT_EQ(catalogue.Find(9)->GetProfileCount(), 2);
  EXPECT_EQ(catalogue.Find(9)->FindFirst(true), nullptr);
  EXPECT_EQ(catalogue.Find(7), nullptr);
}

TEST_F(WindowsMedia, DumpWritesOneSafeNameInTheUsersFolder) {
  Runtime runtime;
  // The name mixes parent folder steps, a colon, a backslash and a control character. Used as it
  // stands, it would lead out of the profile folder.
  std::unique_ptr<CWmProfile2> record(runtime.Record(u"../../Escape: \\here\x01", {{kAudio, 64000}}));
  EXPECT_EQ(CWmProfile2::SafeFileName(record->GetName()), "Escape here");
  // When nothing usable remains of a name, a fixed one takes its place.
  EXPECT_EQ(CWmProfile2::SafeFileName("..."), "Profile");
  const fs::path folder = fs::path(UDirectoryUtils::GetUserAppDataDirectory()) / "WM Profiles";
  ASSERT_TRUE(record->Dump());
  ASSERT_TRUE(record->Dump());  // the same file again, replaced whole
  EXPECT_EQ(fs::path(record->GetDumpPath().c_str()), folder / "Escape here.prx");
  std::vector<fs::path> files;
  // The search covers the whole temporary home and not just the expected folder, so a file written
  // a few levels up would be counted as well.
  for (const auto& entry : fs::recursive_directory_iterator(home_.Path(""))) {
    if (entry.is_regular_file() && entry.path().extension() == ".prx") files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  // The runtime's text with its terminating zero, which loads again.
  std::unique_ptr<char16_t[]> text = CWindowsMediaSystem2::ReadProfile(files[0].c_str());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text.get()), CWmProfile2::SaveText(runtime.Manager(), record->GetProfile()));
  // The text is UTF-16, so a whole file has an even number of bytes.
  EXPECT_EQ(fs::file_size(files[0]) % 2, 0u);
}

TEST_F(WindowsMedia, ReadProfileBoundsAndPads) {
  // Three bytes are one and a half characters. The result must hold a, b, c, a zero that completes
  // the second character, and then two more zero bytes as the terminator, which makes the six
  // bytes compared below.
  const fs::path odd = home_.Path("odd.prx");
  { std::ofstream(odd, std::ios::binary) << "abc"; }
  std::unique_ptr<char16_t[]> text = CWindowsMediaSystem2::ReadProfile(odd.c_str());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::memcmp(text.get(), "abc\0\0\0", 6), 0);  // whole, then a zero character
  const fs::path big = home_.Path("big.prx");
  { std::ofstream create(big); }
  // Resizing sets the length without writing content, here one byte over the limit. The stream
  // above is already closed by its own scope.
  fs::resize_file(big, CWindowsMediaSystem2::kMaxProfileBytes + 1);
  EXPECT_EQ(CWindowsMediaSystem2::ReadProfile(big.c_str()), nullptr);
  EXPECT_EQ(CWindowsMediaSystem2::ReadProfile(home_.Path("").c_str()), nullptr);  // a folder
  EXPECT_EQ(CWindowsMediaSystem2::ReadProfile(home_.Path("none.prx").c_str()), nullptr);
}

// Only the characters are written, two bytes each and without a terminating zero, so a reader has
// to add the terminator itself.
void WriteUtf16(const fs::path& path, const std::u16string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(text.c_str()), static_cast<std::streamsize>(text.size() * 2));
}

TEST_F(WindowsMedia, SystemFillsProfilesAndCodecs) {
  // The texts are declared outside the block because they must outlive the Runtime, which is gone
  // before the system loads the library for itself.
  std::u16string custom, other;
  {
    Runtime runtime;
    Ptr<IWMProfile> profile = runtime.Make(u"My custom", {{kAudio, 64000}});
    custom = CWmProfile2::SaveText(runtime.Manager(), profile.get());
    other = custom;
    // The number holds the major version in its upper 16 bits: 524288 is 8 * 65536 and 327680 is 5
    // * 65536. Version 5 is none of the four listed below, so that profile lands under 0.
    const std::u16string version = u"version=\"524288\"";
    other.replace(other.find(version), version.size(), u"version=\"327680\"");
    other.replace(other.find(u"My custom"), 9, u"Odd older");
  }
  const fs::path folder = CWindowsMediaSystem2::GetUserProfilesFolder().c_str();
  WriteUtf16(folder / "custom.prx", custom);
  WriteUtf16(folder / "other.prx", other);
  // Half of the text is no longer a complete profile, yet it still begins like the good one. It
  // must be skipped without stopping the rest of the folder from loading.
  WriteUtf16(folder / "broken.prx", custom.substr(0, custom.size() / 2));
  WriteUtf16(folder / "custom.txt", custom);  // not a profile file

  CWindowsMediaSystem2::sRuntimePath = LYRA_WMVCORE;
  CWindowsMediaSystem2 system;
  ASSERT_NE(system.GetProfileManager(), nullptr);
  CWmProfilesInfo& profiles = system.GetProfiles();
  EXPECT_EQ(CWmProfilesInfo::sInfo, &profiles);
  // Each of these versions must offer at least one profile without video and one with it.
  for (USHORT v : {4, 7, 8, 9}) {
    ASSERT_NE(profiles.Find(v), nullptr) << v;
    EXPECT_NE(profiles.Find(v)->FindFirst(true), nullptr);
    EXPECT_NE(profiles.Find(v)->FindFirst(false), nullptr);
  }
  ASSERT_NE(profiles.Find(8)->Find("My custom"), nullptr);
  ASSERT_NE(profiles.Find(0), nullptr);  // another version goes under 0
  EXPECT_NE(profiles.Find(0)->Find("Odd older"), nullptr);
  // The count runs over all versions, because a wrongly accepted copy of the same text could have
  // been filed under another one.
  int customs = 0;
  for (int i = 0; i < profiles.GetVersionCount(); ++i) {
    CWmProfileVersion* v = profiles.GetVersion(i);
    for (int k = 0; k < v->GetProfileCount(); ++k) customs += v->GetProfile(k)->GetName() == "My custom";
  }
  EXPECT_EQ(customs, 1);  // the broken file and the text file were skipped

  CVideoCodecInfo* wmv = system.GetVideoCodecs().Find("Windows Media Video 8", "");
  ASSERT_NE(wmv, nullptr);
  EXPECT_TRUE(wmv->GetVirtual());
  EXPECT_FALSE(wmv->GetLoad());
  EXPECT_EQ(wmv->GetBlockSize(), 4);
  EXPECT_EQ(wmv->GetEncoderControl(), 3);  // constant bitrate and quality
  EXPECT_TRUE(wmv->IsSupported(static_cast<ESplitterType>(200)));
  EXPECT_TRUE(wmv->IsSupported(static_cast<ESplitterType>(252)));
  CAudioCodecInfo* wma = system.GetAudioCodecs().Find("Windows Media Audio 8", "");
  ASSERT_NE(wma, nullptr);
  ASSERT_NE(wma->Find(44100), nullptr);
  // The lookup narrows step by step by sample rate, channels, bits per sample and finally bitrate.
  EXPECT_EQ(wma->Find(48000)->Find(2)->Find(16)->Find(192000) != nullptr, true);

  // The video builder: the codec's format for the mode; two passes are not
  // offered, and a name in other letter case finds nothing.
  Ptr<IWMStreamConfig> stream;
  // The builders return a reference that the caller owns, and Attach takes it over without adding
  // another. Mode 2 is one of the bits in the encoder control value 3 checked above, while 8 is
  // not.
  stream.Attach(system.GetVideoStream("Windows Media Video 8", 2));
  EXPECT_TRUE(stream);
  stream.Attach(system.GetVideoStream("Windows Media Video 8", 8));
  EXPECT_FALSE(stream);
  stream.Attach(system.GetVideoStream("windows media video 8", 2));
  EXPECT_FALSE(stream);

  // The audio builder: within 96 bit/s, and the "A/V" format for a file with video.
  auto describe = [&](IWMStreamConfig* config) {
    WAVEFORMATEX wave{};
    const std::vector<BYTE> block = [&] {
      auto props = As<IWMMediaProps>(config, IID_IWMMediaProps);
      DWORD size = 0;
      props->GetMediaType(nullptr, &size);
      std::vector<BYTE> buffer(size);
      auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
      props->GetMediaType(mt, &size);
      return std::vector<BYTE>(mt->pbFormat, mt->pbFormat + mt->cbFormat);
    }();
    // The block can be longer than the basic structure, so only its leading part is copied into a
    // properly aligned local.
    std::memcpy(&wave, block.data(), sizeof wave);
    return wave;
  };
  Ptr<IWMStreamConfig> plain, withVideo;
  // Both requests lie exactly 96 away from 128000, one above and one below, and must still find
  // that format: 128000 / 8 = 16000 bytes per second. The later requests are 97 away and find
  // nothing.
  plain.Attach(system.GetAudioStream("Windows Media Audio 8", 44100, 2, 16, 128096, false));
  withVideo.Attach(system.GetAudioStream("Windows Media Audio 8", 44100, 2, 16, 127904, true));
  ASSERT_TRUE(plain);
  ASSERT_TRUE(withVideo);
  EXPECT_EQ(describe(plain.get()).nAvgBytesPerSec, 16000u);
  EXPECT_EQ(describe(withVideo.get()).nAvgBytesPerSec, 16000u);
  DWORD window = 0;
  // The byte rates are equal, so the buffer window is what shows that two different formats were
  // chosen.
  plain->GetBufferWindow(&window);
  EXPECT_EQ(window, 3000u);
  withVideo->GetBufferWindow(&window);
  EXPECT_EQ(window, 5000u);  // the format described for files with video
  stream.Attach(system.GetAudioStream("Windows Media Audio 8", 44100, 2, 16, 128097, false));
  EXPECT_FALSE(stream);
  stream.Attach(system.GetAudioStream("Windows Media Audio 8", 44100, 2, 16, 127903, false));
  EXPECT_FALSE(stream);
}

TEST_F(WindowsMedia, CompressorsOfTheCodecsNames) {
  // An audio compressor of a Windows Media codec's name becomes that codec's
  // entry; a video compressor of such a name stays an entry of its own.
  using system_test::CompressorName;
  // The records must be in the registry before the system object is constructed, since the test
  // never asks it to list the compressors again.
  system_test::WriteRecord(system_test::kAudioCategory, "wma", "Windows Media Audio 8");
  system_test::WriteRecord(system_test::kVideoCategory, "wmv", "Windows Media Video 8");
  CWindowsMediaSystem2::sRuntimePath = LYRA_WMVCORE;
  CWindowsMediaSystem2 system;
  CAudioCodecsInfo& audio = system.GetAudioCodecs();
  // Counting by display name shows that the compressor and the codec share one entry instead of
  // standing side by side.
  int named = 0;
  for (int i = 0; i < audio.GetCodecInfoCount(); ++i)
    named += audio.GetCodecInfo(i)->GetDisplayName() == "Windows Media Audio 8";
  EXPECT_EQ(named, 1);
  // The merged entry is found under the compressor's device name, yet it carries the codec's
  // properties: it is virtual, not loaded, and has the codec's formats.
  CAudioCodecInfo* wma =
      audio.Find("Windows Media Audio 8", CompressorName(system_test::kAudioCategory, "wma").c_str());
  ASSERT_NE(wma, nullptr);
  EXPECT_TRUE(wma->GetVirtual());
  EXPECT_FALSE(wma->GetLoad());
  EXPECT_TRUE(wma->IsSupported(static_cast<ESplitterType>(252)));
  EXPECT_NE(wma->Find(44100), nullptr);
  CVideoCodecsInfo& video = system.GetVideoCodecs();
  // For video both lookups succeed, one by the device name and one without it, as the two entries
  // are kept apart.
  EXPECT_NE(video.Find("Windows Media Video 8", CompressorName(system_test::kVideoCategory, "wmv").c_str()), nullptr);
  EXPECT_NE(video.Find("Windows Media Video 8", ""), nullptr);
}

TEST_F(WindowsMedia, WithoutTheRuntimeTheEngineStillStarts) {
  // The path names a file that does not exist, so the library cannot load. Construction must still
  // succeed, with no manager, no profiles and builders that return null.
  CWindowsMediaSystem2::sRuntimePath = home_.Path("missing/wmvcore.so");
  CWindowsMediaSystem2 system;
  EXPECT_EQ(system.GetProfileManager(), nullptr);
  EXPECT_EQ(system.GetProfiles().GetVersionCount(), 0);
  EXPECT_EQ(system.GetVideoStream("Windows Media Video 8", 2), nullptr);
  EXPECT_EQ(system.GetAudioStream("Windows Media Audio 8", 44100, 2, 16, 128000, false), nullptr);
  EXPECT_EQ(system.GetVideoCodecs().Find("Windows Media Video 8", ""), nullptr);
  // An entry that does not come from the Windows Media runtime must remain available.
  EXPECT_NE(system.GetVideoCodecs().Find("JPG", "Ombrelle JPG"), nullptr);
}

}  // namespace
