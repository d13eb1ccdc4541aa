// The device catalogue an installation writes: the built-in players with a
// video and an audio rule each, every rule's format in the program's format
// table, the folders each player keeps its media in and whether the sync
// program offers it; a player volume is found from them. A catalogue already
// there keeps what the user changed, and an earlier installation's players
// are completed.
#include "app/BuiltInTargets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LyrafoldApp.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/BuiltInDevices.h"
#include "mediamodel/TargetConversion.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/win32/drives.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/runtime/DeviceFinder.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Player {
  const char* name;
  const char* video;
  const char* audio;
  const char* picture;
  const char* ringtone;
  bool offered;  // Lyrafold active
};

// The players in catalogue order.
const Player kPlayers[] = {
    {"iPod", "", "", "", "", false},
    {"PSP", "MP_ROOT\\100MNV01", "MUSIC", "PICTURE", "", true},
    {"PMC", "", "", "", "", false},
    {"Zen Vision", "", "", "", "", false},
    {"Zune", "", "", "", "", false},
    {"Archos", "Video", "Music", "Pictures", "", true},
    {"Cell Phone", "Movies", "Music", "Pictures", "Ringtones", true},
};

class BuiltInTargetsTest : public ::testing::Test {
 protected:
  // Installs, then reads the file back as the program does.
  bool InstallAndLoad(BuiltInTargets::EResult expected) {
    EXPECT_EQ(BuiltInTargets::Install(&path), expected);
    catalogue = std::make_unique<CTargetDecisions>();
    return UPersistStorage::LoadFile(*catalogue, CTargetDecisions::kStoreName, path.c_str());
  }

  win32::testing::TempHome home;
  CLyrafoldApp app;  // the program's application id decides the format table's rows
  std::string path;
  std::unique_ptr<CTargetDecisions> catalogue;
};

TEST_F(BuiltInTargetsTest, AnInstallationWritesEveryPlayerWithItsFoldersRulesAndOffer) {
  ASSERT_TRUE(InstallAndLoad(BuiltInTargets::EResult::kWritten));
  EXPECT_EQ(fs::path(path).filename(), "Targets.xml");
  ASSERT_EQ(catalogue->GetPlatformCount(), static_cast<int>(std::size(kPlayers)));
  CFormatTypes table;
  for (int i = 0; i < catalogue->GetPlatformCount(); ++i) {
    const Player& want = kPlayers[i];
    const CTargetPlatform* platform = catalogue->GetPlatform(i);
    SCOPED_TRACE(want.name);
    EXPECT_EQ(platform->GetName(), want.name);
    EXPECT_TRUE(platform->GetActive());
    EXPECT_EQ(platform->GetLyrafoldActive(), want.offered);
    EXPECT_EQ(platform->GetRootDir(), "");
    EXPECT_EQ(platform->GetVideoDir(), want.video);
    EXPECT_EQ(platform->GetAudioDir(), want.audio);
    EXPECT_EQ(platform->GetPictureDir(), want.picture);
    EXPECT_EQ(platform->GetRingtoneDir(), want.ringtone);
    // A player the sync program offers can be told from a volume.
    if (want.offered) {
      EXPECT_FALSE(platform->GetVideoDir().IsEmpty() || platform->GetAudioDir().IsEmpty());
    }
    for (EMediaType media : {kMediaTypeVideo, kMediaTypeAudio}) {
      CTargetConversion* rule = catalogue->FindTarget(want.name, media);
      ASSERT_NE(rule, nullptr) << "an active rule for each kind of media";
      EXPECT_NE(table.FindFileType(rule->GetSplitterType()), nullptr) << rule->GetName().c_str();
    }
  }
}

TEST_F(BuiltInTargetsTest, AVolumeCarryingAnOfferedPlayersFoldersIsFoundAsThatPlayer) {
  ASSERT_TRUE(InstallAndLoad(BuiltInTargets::EResult::kWritten));
  const std::string media = home.Path("media");
  win32::SetUserMountFolders({media});
  // A player in disk mode whose media folder its own database keeps, and a
  // plain stick: neither is taken for a player.
  fs::create_directories(media + "/IPOD/iPod_Control/Music/F00");
  fs::create_directories(media + "/STICK/Music");
  std::ofstream table(home.Path("mounts"));
  table << "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " << media << "/IPOD vfat rw 0 0\n/dev/sdc1 " << media
        << "/STICK vfat rw 0 0\n";
  for (const Player& player : kPlayers) {
    if (!player.offered) continue;
    const std::string drive = media + "/" + player.name;
    for (std::string folder : {player.video, player.audio, player.picture, player.ringtone}) {
      std::replace(folder.begin(), folder.end(), '\\', '/');
      if (!folder.empty()) fs::create_directories(drive + "/" + folder);
    }
    std::string escaped = drive;
    for (size_t at; (at = escaped.find(' ')) != std::string::npos;) escaped.replace(at, 1, "\\040");
    table << "/dev/sdd1 " << escaped << " vfat rw 0 0\n";
  }
  table.close();
  for (const Player& player : kPlayers) {
    SCOPED_TRACE(player.name);
    const CString drive = UDeviceFinder::Find(player.name, "");
    EXPECT_EQ(drive, player.offered ? CString((media + "/" + player.name).c_str()) : CString());
  }
  CString drive;
  CTargetPlatform* found = UDeviceFinder::FindOffered(drive);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "PSP") << "the first offered player in catalogue order";
  EXPECT_EQ(drive, CString((media + "/PSP").c_str()));
  win32::SetUserMountFolders({});
}

TEST_F(BuiltInTargetsTest, AnEarlierCatalogueGetsThePlayersItLacksAndKeepsWhatTheUserChanged) {
  {
    // As an earlier installation wrote it: the rules and platforms as new
    // ones are; then the user changed the Archos, added a player of their
    // own and switched a rule off.
    CTargetDecisions earlier;
    earlier.AddiPodTarget();
    earlier.AddArchosTarget();
    earlier.Add3GPTarget();
    for (int i = 0; i < earlier.GetPlatformCount(); ++i) {
      CTargetPlatform asNew;
      asNew.SetName(earlier.GetPlatform(i)->GetName());
      *earlier.GetPlatform(i) = asNew;
    }
    earlier.FindPlatform("Archos")->SetNotes("mine");
    earlier.CreatePlatform("Own")->SetVideoDir("CLIPS");
    earlier.FindTarget("Cell Phone", kMediaTypeAudio)->SetActive(false);
    ASSERT_TRUE(earlier.SaveTargets());
  }
  ASSERT_TRUE(InstallAndLoad(BuiltInTargets::EResult::kCompleted));
  const CTargetPlatform* phone = catalogue->FindPlatform("Cell Phone");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->GetVideoDir(), "Movies");
  EXPECT_TRUE(phone->GetLyrafoldActive());
  const CTargetPlatform* archos = catalogue->FindPlatform("Archos");
  EXPECT_EQ(archos->GetNotes(), "mine");
  EXPECT_EQ(archos->GetVideoDir(), "") << "a platform the user changed stays the user's";
  EXPECT_EQ(catalogue->FindPlatform("Own")->GetVideoDir(), "CLIPS");
  ASSERT_NE(catalogue->FindPlatform("PSP"), nullptr) << "a player the catalogue lacked is added";
  EXPECT_EQ(catalogue->FindPlatform("PSP")->GetVideoDir(), "MP_ROOT\\100MNV01");
  EXPECT_EQ(catalogue->FindTarget("Cell Phone", kMediaTypeAudio), nullptr) << "a rule switched off stays off";
  EXPECT_EQ(catalogue->FindTarget("PSP", kMediaTypeVideo), nullptr) << "rules are not added to a catalogue";
  const std::string completed = ReadAll(path);
  ASSERT_TRUE(InstallAndLoad(BuiltInTargets::EResult::kKept));
  EXPECT_EQ(ReadAll(path), completed) << "nothing left to complete";
}

// An installation from before the PSP's writer was installed left its
// platform not offered, with the stick's root folder for video: it becomes
// the player's own; one the user changed stays.
TEST_F(BuiltInTargetsTest, TheEarlierPspPlatformBecomesTheOfferedOne) {
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed by the user" : "as installed");
    {
      CTargetDecisions earlier;
      CTargetPlatform* psp = earlier.CreatePlatform("PSP");
      psp->SetVideoDir("MP_ROOT");
      psp->SetAudioDir("MUSIC");
      psp->SetPictureDir("PICTURE");
      if (changed) psp->SetNotes("mine");
      ASSERT_TRUE(earlier.SaveTargets());
    }
    ASSERT_TRUE(InstallAndLoad(BuiltInTargets::EResult::kCompleted));
    const CTargetPlatform* psp = catalogue->FindPlatform("PSP");
    ASSERT_NE(psp, nullptr);
    EXPECT_EQ(psp->GetVideoDir(), changed ? "MP_ROOT" : "MP_ROOT\\100MNV01");
    EXPECT_EQ(psp->GetLyrafoldActive(), !changed);
    fs::remove(path);
  }
}

TEST_F(BuiltInTargetsTest, ACatalogueThatCannotBeReadOrIsALinkIsLeftAsItIs) {
  ASSERT_TRUE(InstallAndLoad(BuiltInTargets::EResult::kWritten));
  std::ofstream(path, std::ios::trunc) << "<edited/>";
  EXPECT_EQ(BuiltInTargets::Install(nullptr), BuiltInTargets::EResult::kKept);
  EXPECT_EQ(ReadAll(path), "<edited/>");
  const fs::path elsewhere = fs::path(path).parent_path() / "elsewhere.xml";
  fs::remove(path);
  fs::create_symlink(elsewhere, path);
  EXPECT_EQ(BuiltInTargets::Install(nullptr), BuiltInTargets::EResult::kKept);
  EXPECT_FALSE(fs::exists(elsewhere)) << "nothing is written through a link";
}

// A row without a codec keeps the output's default codec.
void ExpectVideo(CVideoOutput2& output, const SBuiltInVideo& want) {
  EXPECT_EQ(output.GetDisplayName(), want.codec ? CString(want.codec) : CVideoOutput2().GetDisplayName());
  EXPECT_EQ(output.GetVideoInfo().GetWidth(), want.width);
  EXPECT_EQ(output.GetVideoInfo().GetHeight(), want.height);
  EXPECT_EQ(output.GetVideoInfo().GetFrameRate(), want.frameRate);
  EXPECT_EQ(output.GetBitrate(), want.bitrate);
}

void ExpectAudio(CAudioOutput2& output, const SBuiltInAudio& want) {
  EXPECT_EQ(output.GetDisplayName(), want.codec ? CString(want.codec) : CAudioOutput2().GetDisplayName());
  EXPECT_EQ(output.GetAudioInfo().GetSampleRate(), want.sampleRate);
  EXPECT_EQ(output.GetAudioInfo().GetChannel(), want.channels);
}

// A video rule wants video and audio, an audio rule audio only.
void ExpectRule(const CTargetConversion& rule, const char* platform, const char* name, EMediaType type,
                ESplitterType format) {
  EXPECT_EQ(rule.GetName(), name);
  EXPECT_EQ(rule.GetPlatform(), platform);
  EXPECT_EQ(rule.GetMediaType(), type);
  EXPECT_EQ(rule.GetSplitterType(), format);
  EXPECT_EQ(rule.GetWantsVideo(), type == kMediaTypeVideo);
  EXPECT_TRUE(rule.GetWantsAudio());
}

// Every row of the built-in players comes back from the installed
// "Targets.xml" as it stands in the table, and the file read and written
// again is the same file.
TEST_F(BuiltInTargetsTest, EveryBuiltInRuleComesBackFromTheCatalogueFileAsItsRowSays) {
  ASSERT_TRUE(InstallAndLoad(BuiltInTargets::EResult::kWritten));
  ASSERT_EQ(catalogue->GetTargetCount(), static_cast<int>(2 * BuiltInDevices().size()));
  ASSERT_EQ(catalogue->GetPlatformCount(), static_cast<int>(BuiltInDevices().size()));
  for (size_t i = 0; i < BuiltInDevices().size(); ++i) {
    const SBuiltInDevice& row = BuiltInDevices()[i];
    SCOPED_TRACE(row.platform);
    EXPECT_EQ(&BuiltInDevice(row.device), &row);

    CTargetConversion* video = catalogue->GetTarget(static_cast<int>(2 * i));
    ExpectRule(*video, row.platform, row.video.name, kMediaTypeVideo, row.video.format);
    EXPECT_EQ(video->GetMaxVideoPixels(), row.video.maxPixels);
    EXPECT_EQ(video->GetMinVideoPixels(), row.video.minPixels);
    ExpectVideo(video->GetVideoOutput(0), row.video.maxVideo);
    ExpectVideo(video->GetMinVideoOutput(), row.video.minVideo);
    ExpectAudio(video->GetAudioOutput(0), row.video.maxAudio);
    ExpectAudio(video->GetMinAudioOutput(), row.video.minAudio);
    EXPECT_EQ(video->GetMaxBitrate(), row.video.maxBitrate);
    EXPECT_EQ(video->GetDiscreteVideo(), row.video.discreteVideo);
    EXPECT_EQ(video->GetDiscreteFrameRate(), row.video.discreteFrameRate);
    EXPECT_EQ(video->GetDiscreteAudio(), row.video.discreteAudio);
    EXPECT_EQ(video->GetWmOutput().GetProfile(), row.video.wmProfile ? row.video.wmProfile : "");
    if (row.video.wmProfile) {
      EXPECT_EQ(video->GetWmOutput().GetVersion(), 9);
    }

    CTargetConversion* audio = catalogue->GetTarget(static_cast<int>(2 * i + 1));
    ExpectRule(*audio, row.platform, row.audio.name, kMediaTypeAudio, row.audio.format);
    ExpectAudio(audio->GetAudioOutput(0), row.audio.maxAudio);
    ExpectAudio(audio->GetMinAudioOutput(), row.audio.minAudio);
    EXPECT_EQ(audio->GetMaxBitrate(), row.audio.maxBitrate);

    const CTargetPlatform* platform = catalogue->GetPlatform(static_cast<int>(i));
    EXPECT_EQ(platform->GetName(), row.platform);
    EXPECT_EQ(platform->GetVideoDir(), row.folders.video);
    EXPECT_EQ(platform->GetAudioDir(), row.folders.audio);
    EXPECT_EQ(platform->GetPictureDir(), row.folders.picture);
    EXPECT_EQ(platform->GetRingtoneDir(), row.folders.ringtone);
    EXPECT_EQ(platform->GetLyrafoldActive(), row.folders.offered);
  }
  const std::string written = ReadAll(path);
  ASSERT_TRUE(catalogue->SaveTargets());
  EXPECT_EQ(ReadAll(path), written);
}

}  // namespace
