// The main dialog driven as a user drives it, over a folder standing as the
// player's volume: a whole sync (the player's folders emptied but the audio
// folder inside the video folder, an MP3 copied, a WAV and a video converted,
// the protected files rejected), the document written on close and read back;
// and the syncs that stop before anything is deleted (No, no player, no
// music library, a cancelled probe, nothing to write), each saying why.
#include <gtest/gtest.h>

#include "app/wintests/sync_fixture.h"
#include "platform/mfc/testing/LayoutCheck.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "studioui/panels/SyncSettingsDialog.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/app/WindowsUtils.h"

namespace {

using namespace lyrafold_test;
using codecs::testing::FirstStream;
using codecs::testing::ProbeFile;

// These tests drive a real dialog: `Open()` builds it, a click starts the sync and `RunSync` waits
// for its end. The outcome is then read from the texts gathered in `boxes`, from whether
// `GetTask()` is null, and from the files on the drive folder.
class Sync : public SyncFixture {
 protected:
  // What an earlier sync left and the user's own files are all there.
  void ExpectUntouched() {
    // The list mixes files a full sync deletes (under VIDEO) with files it leaves alone (PICTURES,
    // Notes), so a stop that came too late shows up by name.
    for (const char* file : {"VIDEO/old.wmv", "VIDEO/Clips/older.wmv", "VIDEO/MUSIC/old.mp3",
                             "VIDEO/MUSIC/Old Album/older.mp3", "PICTURES/kept.jpg", "Notes/kept.txt"})
      EXPECT_TRUE(Has(file)) << file;
    // The old files alone would not reveal a sync that wrote without deleting; the plain MP3 copy
    // would.
    EXPECT_FALSE(Has("VIDEO/MUSIC/song.mp3"));
  }
  // Fills every "%s" of a message with the device name. The search restarts at the beginning after
  // each replacement, which ends only because "Player" holds no "%s" itself.
  static std::string Format(const char* text) {
    std::string out = text;
    for (size_t at; (at = out.find("%s")) != std::string::npos;) out.replace(at, 2, "Player");
    return out;
  }
};

TEST_F(Sync, YesEmptiesThePlayerCopiesAndConvertsAndTheTicksAreSavedOnClose) {
  auto dialog = Open();
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog->GetStatusLine()),
               ("Player found as drive " + drive + ".").c_str());
  // A reference into the dialog, so it must not be used after `dialog.reset()` further down.
  CPlayListListControl& lists = dialog->GetPlayListList();
  ASSERT_EQ(lists.GetItemCount(), 2);
  EXPECT_TRUE(lists.IsItemChecked(0));
  EXPECT_FALSE(lists.IsItemChecked(1));
  EXPECT_FALSE(dialog->GetConversionList().IsWindowVisible());
  EXPECT_FALSE(dialog->GetVideoWindow().IsWindowVisible());
  mfc::testing::ExpectGoodLayout(dialog.get(), "lyrafold_main_dialog");

  // Stands before the click so that it is in place when the sync lists its rejected files;
  // `listed` is read once the sync has ended.
  FailedFilesCloser closer;
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  // A task exists only when the sync got as far as converting; the tests of stopped syncs expect
  // null here.
  ASSERT_NE(dialog->GetTask(), nullptr);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, Format(CLyrafoldDialog::kConfirmText));
  // A destructive question: the warning icon, and No answers Return.
  EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
  // The closing summary of failures would be a second box, so one box also means that no item
  // failed.
  EXPECT_EQ(boxes.size(), 1u) << "no other message: " << boxes.back().text;

  // Both protected files are listed, the last rejected first.
  EXPECT_EQ(closer.listed, (std::vector<std::string>{"locked.m4p", "Locked.M4P"}));

  for (const char* gone : {"VIDEO/old.wmv", "VIDEO/Clips", "VIDEO/MUSIC/old.mp3", "VIDEO/MUSIC/Old Album"})
    EXPECT_FALSE(Has(gone)) << gone;
  EXPECT_TRUE(Has("PICTURES/kept.jpg"));
  EXPECT_TRUE(Has("Notes/kept.txt"));

  // The MP3 fits: copied under its own name, byte for byte.
  EXPECT_EQ(Bytes(drive + "/VIDEO/MUSIC/song.mp3"), Bytes(music + "/song.mp3"));
  // The WAV becomes the audio rule's MP3.
  const auto tone = ProbeFile(drive + "/VIDEO/MUSIC/tone.mp3");
  ASSERT_TRUE(tone.opened);
  // The flag of `FirstStream` picks the audio stream when true and the video stream when false. It
  // gives null when there is none, hence the check before the fields are read.
  ASSERT_NE(FirstStream(tone, true), nullptr);
  EXPECT_EQ(FirstStream(tone, true)->codec, "mp3");
  EXPECT_EQ(FirstStream(tone, true)->sampleRate, 44100);
  // The source tone lasts 2 seconds; 1.7 to 2.3 is accepted because MP3 encoding pads the sound to
  // whole frames.
  EXPECT_NEAR(tone.duration, 2.0, 0.3);
  // The video becomes the video rule's Windows Media file.
  const auto clip = ProbeFile(drive + "/VIDEO/clip.wmv");
  ASSERT_TRUE(clip.opened);
  ASSERT_NE(FirstStream(clip, false), nullptr);
  // `rfind` with position 0 is a prefix test: "wmv1" and "wmv2" both give 0, any other codec name
  // gives npos.
  EXPECT_EQ(FirstStream(clip, false)->codec.rfind("wmv", 0), 0u) << FirstStream(clip, false)->codec;
  EXPECT_LE(FirstStream(clip, false)->width, 320);
  EXPECT_NEAR(clip.duration, 2.0, 0.4);
  // The two protected sources differ in case, so each would leave an output under its own
  // spelling.
  EXPECT_FALSE(Has("VIDEO/MUSIC/locked.mp3"));
  EXPECT_FALSE(Has("VIDEO/MUSIC/Locked.mp3"));

  // The user ticks the other playlist and closes the window: the document
  // is saved and the next start reads the ticks back.
  lists.CheckItem(1, true);
  mfc::testing::Settle();
  // The tick is already in the document before the window closes, so the reload below tests the
  // saving and not the click.
  EXPECT_TRUE(dialog->GetDocument().GetPlayList("Unticked")->GetChecked());
  dialog->SendMessage(WM_CLOSE, 0, 0);
  mfc::testing::Settle();
  dialog.reset();
  // A fresh object loaded after the dialog is gone can only know what was written to disk.
  CLyrafoldData again;
  ASSERT_TRUE(again.LoadDocument());
  ASSERT_EQ(again.GetPlayListCount(), 2);
  EXPECT_TRUE(again.GetPlayList("Road")->GetChecked());
  EXPECT_TRUE(again.GetPlayList("Unticked")->GetChecked());
  EXPECT_EQ(again.GetDevice(), "Player");
  EXPECT_EQ(again.GetDrive(), CString(drive.c_str()));
}

TEST_F(Sync, NoAtTheQuestionChangesNothing) {
  // Set before the click, and it answers No to whatever box appears.
  answer = [](const char*, UINT) { return IDNO; };
  auto dialog = Open();
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  // Comparing the whole list proves that the question was asked once and that nothing followed it.
  EXPECT_EQ(Texts(), std::vector<std::string>{Format(CLyrafoldDialog::kConfirmText)});
  EXPECT_EQ(dialog->GetTask(), nullptr);
  // The refusal comes before any file is queued for conversion.
  EXPECT_EQ(dialog->GetDocument().GetConversionList().GetFileCount(), 0);
  ExpectUntouched();
}

TEST_F(Sync, WithoutThePlayerTheBoxSaysSoAndNothingChanges) {
  // Opening the stream truncates the mount table, leaving only the root volume. The drive folder
  // itself stays on disk, which lets `ExpectUntouched` still look into it.
  std::ofstream(home.Path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n";
  auto dialog = Open();
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog->GetStatusLine()),
               "No Player found. Click the settings button to look for a different device.");
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  // With no player the sync stops before the confirming question, so this is the sole box.
  EXPECT_EQ(Texts(), std::vector<std::string>{Format(CLyrafoldData::kDeviceNotFoundText)});
  EXPECT_EQ(dialog->GetTask(), nullptr);
  ExpectUntouched();
}

TEST_F(Sync, AMissingLibraryStopsTheSyncAndKeepsThePlaylists) {
  auto dialog = Open();
  // Changed after `Open()`, so the dialog has its playlists and first meets the missing library
  // during the sync.
  itunes::SetLibraryPath(home.Path("home/Music/gone.xml"));
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  EXPECT_EQ(Texts(), (std::vector<std::string>{Format(CLyrafoldDialog::kConfirmText),
                                               Format(CLyrafoldDialog::kLibraryUnreadableText)}));
  EXPECT_EQ(dialog->GetTask(), nullptr);
  ExpectUntouched();

  // Emptied so that the comparison below sees only what the refresh says.
  boxes.clear();
  mfc::testing::Click(&dialog->GetRefreshButton());
  EXPECT_EQ(Texts(), std::vector<std::string>{CLyrafoldDialog::kPlayListsKeptText});
  ASSERT_EQ(dialog->GetDocument().GetPlayListCount(), 2);
  EXPECT_TRUE(dialog->GetDocument().GetPlayList("Road")->GetChecked());
  EXPECT_EQ(dialog->GetPlayListList().GetItemCount(), 2);
}

TEST_F(Sync, ACancelledProbeChangesNothing) {
  auto dialog = Open();
  // Cancel as the progress dialog's button does, before the probe can end.
  mfc::testing::Click(&dialog->GetSyncButton());
  // Sent between the click and `RunSync`, straight to the verifier that does the probing. Waiting
  // for the sync first would leave nothing to cancel.
  dialog->GetConversionList().GetVerifier().ListenToMessage(kProgressCancelMessage, nullptr, nullptr);
  ASSERT_TRUE(RunSync(*dialog));
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{Format(CLyrafoldDialog::kConfirmText), Format(CLyrafoldDialog::kCanceledText)}));
  EXPECT_EQ(dialog->GetTask(), nullptr);
  ExpectUntouched();
}

TEST_F(Sync, APlaylistOfRejectedFilesWritesNothingAndSaysSo) {
  CLyrafoldData data;
  ASSERT_TRUE(data.LoadDocument());
  // "Road" is ticked in the fixture's document; unticking it leaves "Locked" as the only list to
  // sync. The document is saved before `Open()`, which reads it.
  data.GetPlayList("Road")->SetChecked(false);
  auto* locked = new CPlayListData;
  locked->SetName("Locked");
  locked->SetChecked(true);
  data.AddPlayList(locked);
  ASSERT_TRUE(data.SaveDocument());
  // The library is rewritten to match: one protected track, shared by all the lists. "Road" and
  // "Unticked" stay in it, so the lists of the document still have their counterparts.
  itunes::testing::LibraryXml xml;
  const int a = xml.AddFileTrack("Locked", music + "/Locked.M4P", 2000);
  xml.AddPlaylist("Library", {a}, "\t\t\t<key>Master</key><true/>\n");
  xml.AddPlaylist("Locked", {a});
  xml.AddPlaylist("Road", {a});
  xml.AddPlaylist("Unticked", {a});
  xml.Write(library);

  auto dialog = Open();
  FailedFilesCloser closer;
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  EXPECT_EQ(closer.listed, std::vector<std::string>{"Locked.M4P"});
  // The question comes before the probe, but the emptying comes after it: a sync that finds
  // nothing to write has deleted nothing yet.
  EXPECT_EQ(Texts(), (std::vector<std::string>{Format(CLyrafoldDialog::kConfirmText),
                                               Format(CLyrafoldDialog::kNothingToSyncText)}));
  EXPECT_EQ(dialog->GetTask(), nullptr);
  ExpectUntouched();
}

TEST_F(Sync, AFirstStartTakesAPlayerItFindsAndReadsThePlaylists) {
  // Without a saved document the dialog starts as on its first run.
  fs::remove(UPersistStorage::GetDefaultPath(CLyrafoldData::kFileName).c_str());
  ModalAnswer options(CiTunesSyncSettingsDialog::kCaption, "OK");
  auto dialog = Open();
  EXPECT_EQ(options.shown, 0) << "no question while a player is there";
  EXPECT_EQ(dialog->GetDocument().GetDevice(), "Player") << "the catalogue's one player";
  EXPECT_EQ(dialog->GetDocument().GetDrive(), CString(drive.c_str()));
  CPortableMediaConversion* profile = dialog->GetDocument().FindDevice("Player");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->GetVideoTarget(), "Player Video");
  EXPECT_EQ(profile->GetAudioTarget(), "Player Audio");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog->GetStatusLine()),
               ("Player found as drive " + drive + ".").c_str());
  // The user playlists of the library, unticked, in the library's order.
  ASSERT_EQ(dialog->GetDocument().GetPlayListCount(), 2);
  EXPECT_EQ(dialog->GetDocument().GetPlayList(0)->GetName(), "Road");
  EXPECT_EQ(dialog->GetDocument().GetPlayList(1)->GetName(), "Unticked");
  // "Road" was ticked in the removed document, so an unticked row shows that the list came from
  // the library.
  EXPECT_FALSE(dialog->GetPlayListList().IsItemChecked(0));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Sync, AFirstStartWithoutAPlayerAsksForOneFirst) {
  fs::remove(UPersistStorage::GetDefaultPath(CLyrafoldData::kFileName).c_str());
  // The player must be off the mount table before `Open()`, since the search for it happens while
  // the dialog starts.
  std::ofstream(home.Path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n";
  ModalAnswer options(CiTunesSyncSettingsDialog::kCaption, "OK");
  auto dialog = Open();
  EXPECT_GT(options.shown, 0) << "the options dialog came first";
  EXPECT_EQ(dialog->GetDocument().GetDevice(), "Player") << "the catalogue's one player, as the options offer it";
  // The device is known from the catalogue, but a drive is set only once a mounted player is
  // found.
  EXPECT_TRUE(dialog->GetDocument().GetDrive().IsEmpty());
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog->GetStatusLine()),
               (Format(CLyrafoldDialog::kNotFoundText) + CLyrafoldDialog::kLookElsewhereText).c_str());
}

TEST_F(Sync, ThePlayerMountedOrUnmountedWhileTheProgramRunsShowsInTheStatusLine) {
  auto dialog = Open();
  const std::string found = "Player found as drive " + drive + ".";
  const std::string missing = Format(CLyrafoldDialog::kNotFoundText) + CLyrafoldDialog::kLookElsewhereText;
  auto status = [&] { return std::string(UWindowsUtils::GetWindowTextA(&dialog->GetStatusLine())); };
  // Runs the event loop until the status line shows the text, for at most 20000 ms; a plain wait
  // would keep the dialog from noticing the change.
  auto until = [&](const std::string& text) { return mfc::RunToolkitLoopUntil([&] { return status() == text; }, 20000); };
  ASSERT_EQ(status(), found);
  // The table written anew and renamed over, as a mount changes it at once.
  auto mount = [&](bool player) {
    // The temporary stream closes at the end of this statement, so the new table is complete
    // before the rename puts it in place.
    std::ofstream(home.Path("mounts.new")) << "/dev/sda1 / ext4 rw 0 0\n"
                                           << (player ? "/dev/sdb1 " + drive + " vfat rw 0 0\n" : "");
    fs::rename(home.Path("mounts.new"), home.Path("mounts"));
  };
  mount(false);
  // The missing state has to be seen before the player returns; otherwise the old text would
  // satisfy the second wait at once.
  ASSERT_TRUE(until(missing));
  EXPECT_TRUE(dialog->GetDocument().GetDrive().IsEmpty());
  mount(true);
  ASSERT_TRUE(until(found));
  EXPECT_EQ(dialog->GetDocument().GetDrive(), CString(drive.c_str()));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Sync, ResizingKeepsTheStatusLineAndThePlaylistsAtFullWidthAndThePlaylistsAtFullHeight) {
  auto dialog = Open();
  // Gives a child's rectangle in the dialog's client coordinates, so a move of the window on the
  // screen does not count as a change of layout.
  auto rectOf = [&](CWnd& child) {
    CRect r;
    child.GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
  };
  CRect client;
  dialog->GetClientRect(&client);
  const CRect status = rectOf(dialog->GetStatusLine()), lists = rectOf(dialog->GetPlayListList());
  CRect outer;
  dialog->GetWindowRect(&outer);
  dialog->MoveWindow(outer.left, outer.top, outer.Width() + 120, outer.Height() + 80, TRUE);
  mfc::testing::Settle();
  CRect grown;
  dialog->GetClientRect(&grown);
  // The growth is measured from the client area, as the window may not get exactly the 120 by 80
  // asked for.
  const int dx = grown.Width() - client.Width(), dy = grown.Height() - client.Height();
  // With no growth the comparisons below would pass without testing anything.
  ASSERT_GT(dx, 0);
  ASSERT_GT(dy, 0);
  // Only the right edge may follow: with dx = 120, a status line from 10 to 300 must end at 420,
  // at its old height. The playlists below must also gain dy at the bottom.
  EXPECT_EQ(rectOf(dialog->GetStatusLine()), CRect(status.left, status.top, status.right + dx, status.bottom));
  EXPECT_EQ(rectOf(dialog->GetPlayListList()), CRect(lists.left, lists.top, lists.right + dx, lists.bottom + dy));
}

}  // namespace
