// What the main dialog's tests stand on: a temporary home with the engine's
// system object, the platform's filters, the system's filter module
// registered as an installation registers it, a target catalogue with one
// player ("Player": video folder "VIDEO", its audio folder "VIDEO/MUSIC"
// inside it, pictures in "PICTURES"; video as WMV, audio as MP3), a folder
// standing as the player's volume, generated media, a music library with a
// ticked playlist and the product document naming the player. Message boxes
// are answered by a script and recorded.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/LyrafoldDialog.h"
#include "app/LyrafoldIds.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/itunes/itunes.h"
#include "platform/itunes/testing/LibraryXml.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/drives.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/wmf/writer/Register.h"
#include "studioui/runtime/DeviceConversionTask.h"
#include "uikit/storage/CrashGuard.h"
#include "winkit/DirectoryUtils.h"

namespace lyrafold_test {

namespace fs = std::filesystem;

constexpr DWORD kGuardMs = 180000;  // failure guard only

struct Box {
  std::string text;
  UINT type;
};

// Answers a modal dialog of the given caption when it shows, after noting
// the rows of its list: presses its button of the given label. A modal
// dialog runs its own loop, so this runs from a timer of the toolkit.
class ModalAnswer {
 public:
  ModalAnswer(const char* caption, const char* button) : mCaption(caption), mButton(button) {
    mTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    mTimer.Start(20);
  }
  ~ModalAnswer() { mTimer.Stop(); }
  std::vector<std::string> listed;
  int shown = 0;

 private:
  static void Collect(wxWindow* window, std::vector<wxWindow*>& all) {
    for (wxWindow* child : window->GetChildren()) {
      all.push_back(child);
      Collect(child, all);
    }
  }
  void Look() {
    for (wxWindow* top : wxTopLevelWindows) {
      if (!top->IsShown() || top->GetLabel() != mCaption) continue;
      ++shown;
      std::vector<wxWindow*> all;
      Collect(top, all);
      wxButton* press = nullptr;
      for (wxWindow* child : all) {
        if (auto* list = dynamic_cast<wxListCtrl*>(child))
          for (long i = 0; i < list->GetItemCount(); ++i) listed.push_back(list->GetItemText(i).ToStdString());
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == mButton) press = button;
      }
      if (press) {
        wxCommandEvent e(wxEVT_BUTTON, press->GetId());
        e.SetEventObject(press);
        press->ProcessWindowEvent(e);
      }
      return;
    }
  }
  wxString mCaption, mButton;
  wxTimer mTimer;
};

// The failed-files dialog, closed once it has shown its rows.
struct FailedFilesCloser : ModalAnswer {
  FailedFilesCloser() : ModalAnswer("Unable to add files", "Close") {}
};

class SyncFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    wmf::RegisterAsfWriter();
    StCrashGuard::StartRun();
    // The system's filter module and the MP3 encoder library in the maker's
    // common program folder, the module registered as an installation
    // registers it.
    const fs::path modules = UDirectoryUtils::GetProgramFilesCommonDirectory();
    fs::create_directories(modules);
    mModule = (modules / "mediafilters.so").string();
    fs::copy_file(LYRA_MEDIAFILTERS_MODULE, mModule);
    ::chmod(mModule.c_str(), 0755);
    fs::copy_file(LYRA_LAME_LIBRARY, modules / "lame_enc.so");
    fs::permissions(modules / "lame_enc.so", fs::perms(0755));
    int exit = -1;
    ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, mModule, false, 20000, &exit), S_OK);
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    mSystem = std::make_unique<CWindowsMediaSystem2>();

    BuildCatalogue();
    BuildVolume();
    BuildMedia();
    WriteLibrary();
    WriteDocument();

    SetMessageBoxHook([this](const char* text, const char*, UINT type) {
      boxes.push_back({text, type});
      return answer(text, type);
    });
  }

  void TearDown() override {
    SetMessageBoxHook(nullptr);
    itunes::SetLibraryPath("");
    win32::SetUserMountFolders({});
    mTargets.reset();
    mSystem.reset();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    int exit = -1;
    com::RunRegistrationTool(LYRA_REGSVR, mModule, true, 20000, &exit);
  }

  CTargetConversion* AddRule(const char* name, EMediaType media, ESplitterType type) {
    CTargetConversion* rule = mTargets->CreateTarget(name, "Player", media);
    rule->SetSplitterType(type);
    rule->SetWantsAudio(true);
    rule->SetWantsVideo(media == kMediaTypeVideo);
    return rule;
  }
  static void SetAudio(CAudioOutput2& audio, const char* codec, ULONG rate, USHORT channels) {
    if (codec) audio.SetDisplayName(codec);
    audio.GetAudioInfo().SetSampleRate(rate);
    audio.GetAudioInfo().SetChannel(channels);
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
    SetAudio(video->GetAudioOutput(0), nullptr, 44100, 2);
    SetAudio(video->GetMinAudioOutput(), nullptr, 11025, 1);
    video->SetMaxBitrate(800000);
    CTargetConversion* audio = AddRule("Player Audio", kMediaTypeAudio, kSplitterMp3);
    SetAudio(audio->GetAudioOutput(0), CDirectShowSystem2::sLameDllText, 44100, 2);
    SetAudio(audio->GetMinAudioOutput(), nullptr, 8000, 1);
    audio->GetAudioOutput(0).SetBitrate(192000);
    audio->GetMinAudioOutput().SetBitrate(64000);
    audio->SetMaxBitrate(320000);
  }

  // The volume with the platform's folders, what an earlier sync left and
  // what the user keeps on the player.
  void BuildVolume() {
    drive = home.Path("media/PLAYER");
    for (const char* folder : {"VIDEO/MUSIC/Old Album", "VIDEO/Clips", "PICTURES", "Notes"})
      fs::create_directories(drive + "/" + folder);
    for (const char* file : {"VIDEO/old.wmv", "VIDEO/Clips/older.wmv", "VIDEO/MUSIC/old.mp3",
                             "VIDEO/MUSIC/Old Album/older.mp3", "PICTURES/kept.jpg", "Notes/kept.txt"})
      std::ofstream(drive + "/" + file) << "earlier";
    std::ofstream(home.Path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " << drive << " vfat rw 0 0\n";
    win32::SetUserMountFolders({home.Path("media")});
  }

  void BuildMedia() {
    music = home.Path("home/Music/files");
    fs::create_directories(music);
    using codecs::testing::ClipSpec;
    ASSERT_TRUE(codecs::testing::WriteClip(music + "/song.mp3", ClipSpec{"mp3", "", "libmp3lame", 2.0}));
    ASSERT_TRUE(codecs::testing::WriteClip(music + "/tone.wav", ClipSpec{"wav", "", "pcm_s16le", 2.0}));
    ASSERT_TRUE(codecs::testing::WriteClip(music + "/clip.mp4", ClipSpec{"mp4", "mpeg4", "aac", 2.0, 320, 240}));
    std::ofstream(music + "/Locked.M4P") << "protected music";
    std::ofstream(music + "/locked.m4p") << "protected music";
  }

  void WriteLibrary() {
    itunes::testing::LibraryXml xml;
    const int song = xml.AddFileTrack("Song", music + "/song.mp3", 2000, "First Album");
    const int tone = xml.AddFileTrack("Tone", music + "/tone.wav", 2000);
    const int clip = xml.AddFileTrack("Clip", music + "/clip.mp4", 2000);
    const int locked = xml.AddFileTrack("Locked", music + "/Locked.M4P", 2000);
    const int hidden = xml.AddFileTrack("Hidden", music + "/locked.m4p", 2000);
    xml.AddPlaylist("Library", {song, tone, clip, locked, hidden}, "\t\t\t<key>Master</key><true/>\n");
    xml.AddPlaylist("Road", {song, tone, clip, locked, hidden});
    xml.AddPlaylist("Unticked", {song});
    library = home.Path("home/Music/library.xml");
    xml.Write(library);
    itunes::SetLibraryPath(library);
  }

  void WriteDocument() {
    CLyrafoldData data;
    data.SetDevice("Player");
    CPortableMediaConversion* device = data.EnsureDevice("Player");
    ASSERT_NE(device, nullptr);
    device->SetVideoTarget("Player Video");
    device->SetAudioTarget("Player Audio");
    for (const char* name : {"Road", "Unticked"}) {
      auto* list = new CPlayListData;
      list->SetName(name);
      list->SetChecked(std::string(name) == "Road");
      data.AddPlayList(list);
    }
    ASSERT_TRUE(data.SaveDocument());
  }

  // The dialog opened as the program opens it, shown.
  std::unique_ptr<CLyrafoldDialog> Open() {
    auto dialog = std::make_unique<CLyrafoldDialog>();
    EXPECT_TRUE(dialog->Create(kLyrafoldDialogTemplate, nullptr));
    dialog->ShowWindow(SW_SHOW);
    mfc::testing::Settle();
    return dialog;
  }

  // Runs until the sync's task has ended.
  bool RunSync(CLyrafoldDialog& dialog) {
    return mfc::RunToolkitLoopUntil(
        [&] { return !dialog.IsSyncPending() && (!dialog.GetTask() || !dialog.GetTask()->IsRunning()); }, kGuardMs);
  }

  bool Has(const std::string& relative) const { return fs::exists(fs::symlink_status(drive + "/" + relative)); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    return texts;
  }

  win32::testing::TempHome home;
  std::unique_ptr<CDirectShowSystem2> mSystem;
  std::unique_ptr<CTargetDecisions> mTargets;
  std::string mModule, drive, music, library;
  std::vector<Box> boxes;
  // The scripted answer: Yes to every question unless the test says otherwise.
  std::function<int(const char*, UINT)> answer = [](const char*, UINT type) {
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  };
};

}  // namespace lyrafold_test
