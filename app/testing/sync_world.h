// A world for the main dialog, without a test framework (the window tests
// and the sync benchmark share it): a temporary home with the engine's
// system object, the platform's filters, the system's filter modules and the
// MP3 encoder library in the maker's common program folder (the module
// registered as an installation registers it), a target catalogue with one
// player ("Player": video folder "VIDEO", its audio folder "VIDEO/MUSIC"
// inside it, pictures in "PICTURES"; video as WMV, audio as MP3), a folder
// standing as the player's volume with what an earlier sync left and what the
// user keeps there, generated media, a music library with a ticked playlist
// and the product document naming the player.
//
// Needs LYRA_MEDIAFILTERS_MODULE, LYRA_EXPORTFILTERS_MODULE, LYRA_LAME_LIBRARY
// and LYRA_REGSVR.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/LyrafoldDialog.h"
#include "app/MediaRuntime.h"
#include "corekit/persist/TagMaps.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/com/registration.h"
#include "platform/itunes/itunes.h"
#include "platform/itunes/testing/LibraryXml.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/drives.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/runtime/DeviceConversionTask.h"
#include "uikit/storage/CrashGuard.h"
#include "winkit/DirectoryUtils.h"

namespace lyrafold_test {

namespace fs = std::filesystem;

constexpr DWORD kGuardMs = 600000;  // failure guard only

class SyncWorld {
 public:
  // The engine, the registered module, the catalogue and the volume.
  // Message boxes answered as a user who goes on does (Yes to a question,
  // OK to the rest), each shown to `note` first.
  static void AnswerBoxesGoingOn(std::function<void(const char* text)> note) {
    SetMessageBoxHook([note = std::move(note)](const char* text, const char*, UINT type) {
      note(text);
      return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
  }

  bool Start() {
    // The program's own start of its runtime, filters and library reader.
    if (!LyrafoldRuntime::Start()) return false;
    StCrashGuard::StartRun();
    const fs::path modules = UDirectoryUtils::GetProgramFilesCommonDirectory();
    std::error_code error;
    fs::create_directories(modules, error);
    for (const char* module : {LYRA_MEDIAFILTERS_MODULE, LYRA_EXPORTFILTERS_MODULE}) {
      mModules.push_back((modules / fs::path(module).filename()).string());
      if (!fs::copy_file(module, mModules.back(), error)) return false;
      ::chmod(mModules.back().c_str(), 0755);
    }
    if (!fs::copy_file(LYRA_LAME_LIBRARY, modules / "lame_enc.so", error)) return false;
    ::chmod((modules / "lame_enc.so").c_str(), 0755);
    int exit = -1;
    for (const std::string& module : mModules)
      if (com::RunRegistrationTool(LYRA_REGSVR, module, false, 20000, &exit) != S_OK) return false;
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    mSystem = std::make_unique<CWindowsMediaSystem2>();
    BuildCatalogue();
    BuildVolume();
    music = home.Path("home/Music/files");
    fs::create_directories(music, error);
    return true;
  }

  void Stop() {
    itunes::SetLibraryPath("");
    win32::SetUserMountFolders({});
    mTargets.reset();
    mSystem.reset();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    int exit = -1;
    for (const std::string& module : mModules) com::RunRegistrationTool(LYRA_REGSVR, module, true, 20000, &exit);
  }

  // A generated file in the music folder.
  bool AddMedia(const std::string& name, const codecs::testing::ClipSpec& clip) {
    return codecs::testing::WriteClip(music + "/" + name, clip);
  }

  // The library: the files of the music folder, each a file track of 2 s,
  // all of them in the ticked playlist "Road", the first one also in
  // "Unticked".
  void WriteLibrary(const std::vector<std::string>& names) {
    itunes::testing::LibraryXml xml;
    std::vector<int> ids;
    for (const std::string& name : names)
      ids.push_back(xml.AddFileTrack(fs::path(name).stem().string(), music + "/" + name, 2000));
    xml.AddPlaylist("Library", ids, "\t\t\t<key>Master</key><true/>\n");
    xml.AddPlaylist("Road", ids);
    xml.AddPlaylist("Unticked", {ids.front()});
    library = home.Path("home/Music/library.xml");
    xml.Write(library);
    itunes::SetLibraryPath(library);
  }

  // "Data.xml" naming the player (or another of the catalogue) and its
  // rules, "Road" ticked.
  bool WriteDocument(const char* player = "Player", const char* videoRule = "Player Video",
                     const char* audioRule = "Player Audio") {
    CLyrafoldData data;
    data.SetDevice(player);
    CPortableMediaConversion* device = data.EnsureDevice(player);
    if (!device) return false;
    device->SetVideoTarget(videoRule);
    device->SetAudioTarget(audioRule);
    data.GetSync().SetRandomFill(false);
    for (const char* name : {"Road", "Unticked"}) {
      auto* list = new CPlayListData;
      list->SetName(name);
      list->SetChecked(std::string(name) == "Road");
      data.AddPlayList(list);
    }
    return data.SaveDocument();
  }

  // Runs until the dialog's sync has ended (the probe, then the task).
  bool RunSync(CLyrafoldDialog& dialog) {
    return mfc::RunToolkitLoopUntil(
        [&] { return !dialog.IsSyncPending() && (!dialog.GetTask() || !dialog.GetTask()->IsRunning()); }, kGuardMs);
  }

  bool Has(const std::string& relative) const { return fs::exists(fs::symlink_status(drive + "/" + relative)); }

  win32::testing::TempHome home;
  std::string drive, music, library;

 private:
  CTargetConversion* AddRule(const char* name, EMediaType media, ESplitterType type) {
    CTargetConversion* rule = mTargets->CreateTarget(name, "Player", media);
    rule->SetSplitterType(type);
    rule->SetWantsAudio(true);
    rule->SetWantsVideo(media == kMediaTypeVideo);
    return rule;
  }
  static void SetAudio(CAudioOutput2& audio, const char* codec, ULONG rate, USHORT channels, ULONG bitrate) {
    if (codec) audio.SetDisplayName(codec);
    audio.GetAudioInfo().SetSampleRate(rate);
    audio.GetAudioInfo().SetChannel(channels);
    audio.SetBitrate(bitrate);
  }
  static void SetVideo(CVideoOutput2& video, USHORT width, USHORT height, double rate, ULONG bitrate) {
    video.GetVideoInfo().SetWidth(width);
    video.GetVideoInfo().SetHeight(height);
    video.GetVideoInfo().SetFrameRate(rate);
    video.SetBitrate(bitrate);
  }

  void BuildCatalogue() {
    mTargets = std::make_unique<CTargetDecisions>();
    CTargetPlatform* platform = mTargets->CreatePlatform("Player");
    platform->SetActive(true);
    platform->SetLyrafoldActive(true);
    platform->SetVideoDir("VIDEO");
    platform->SetAudioDir("VIDEO/MUSIC");
    platform->SetPictureDir("PICTURES");
    CTargetConversion* video = AddRule("Player Video", kMediaTypeVideo, kSplitterWmv);
    video->SetMaxVideoPixels(76800);
    video->SetMinVideoPixels(4800);
    SetVideo(video->GetVideoOutput(0), 320, 240, 25, 800000);
    SetVideo(video->GetMinVideoOutput(), 80, 60, 10, 128000);
    SetAudio(video->GetAudioOutput(0), nullptr, 44100, 2, 128000);
    SetAudio(video->GetMinAudioOutput(), nullptr, 11025, 1, 32000);
    video->SetMaxBitrate(800000);
    CTargetConversion* audio = AddRule("Player Audio", kMediaTypeAudio, kSplitterMp3);
    SetAudio(audio->GetAudioOutput(0), CDirectShowSystem2::sLameDllText, 44100, 2, 192000);
    SetAudio(audio->GetMinAudioOutput(), nullptr, 8000, 1, 64000);
    audio->SetMaxBitrate(320000);
  }

  void BuildVolume() {
    drive = home.Path("media/PLAYER");
    std::error_code error;
    for (const char* folder : {"VIDEO/MUSIC/Old Album", "VIDEO/Clips", "PICTURES", "Notes"})
      fs::create_directories(drive + "/" + folder, error);
    for (const char* file : {"VIDEO/old.wmv", "VIDEO/Clips/older.wmv", "VIDEO/MUSIC/old.mp3",
                             "VIDEO/MUSIC/Old Album/older.mp3", "PICTURES/kept.jpg", "Notes/kept.txt"})
      std::ofstream(drive + "/" + file) << "earlier";
    std::ofstream(home.Path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " << drive << " vfat rw 0 0\n";
    win32::SetUserMountFolders({home.Path("media")});
  }

  CTagMaps mTagMaps;  // the program's application holds them
  std::unique_ptr<CDirectShowSystem2> mSystem;
  std::unique_ptr<CTargetDecisions> mTargets;
  std::vector<std::string> mModules;
};

}  // namespace lyrafold_test
