// The device and sync settings panels with their windows, and the sync
// options dialog with its pages.
#include <gtest/gtest.h>
#include <wx/event.h>

#include <string>
#include <vector>

#include "mediamodel/LyrafoldData.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/panel_host.h"
#include "studioui/panels/SyncSettingsDialog.h"
#include "studioui/tests/settings_support.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// The fixture supplies a settings catalogue with known devices and profiles and a host window for
// the panels. The panel tests show a panel, bind a document or a device record to it, and check
// that choices reach the data and that changes to the data reach the controls. Panels are locals
// of the test body, so they are gone before TearDown destroys the host. The last test opens the
// whole options dialog on a copy of a document and cancels it.
class SettingsPanels : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Open()); }
  void TearDown() override { host.DestroyWindow(); }
  void Show(CPanel& panel) { host.Show(panel); }

  // Declared before the host, so it is built first and destroyed last.
  SettingsCatalogue catalogue;
  PanelHost host{32410, 460, 80};
};

TEST_F(SettingsPanels, DeviceListFilterAndProfiles) {
  CLyrafoldData document;
  CZandoroDeviceTypePanel devicePanel;
  CDeviceProfilePanel profilePanel;
  Show(devicePanel);
  Show(profilePanel);
  // Only the profile page is linked; the other places are left null. The link is made before the
  // document is bound, so that the profile page can follow the device page from the start.
  devicePanel.SetPanels(&profilePanel, nullptr, nullptr, nullptr, nullptr, nullptr);
  devicePanel.SetObject(&document);
  // Only the active devices of the sync program; no device, no selection.
  EXPECT_EQ(Items(devicePanel.GetDeviceList()), std::vector<std::string>{"Player"});
  EXPECT_EQ(Selected(devicePanel.GetDeviceList()), "");

  // Choosing the device writes its name to the document and fills the linked profile page. "Big
  // Video" comes first in that list but "Player Video" is selected, so the selection comes from
  // the device and not from the order.
  mfc::testing::Choose(&devicePanel.GetDeviceList(), 0);
  EXPECT_EQ(document.GetDevice(), "Player");
  EXPECT_EQ(Items(profilePanel.GetVideoList()), (std::vector<std::string>{"Big Video", "Player Video"}));
  EXPECT_EQ(Selected(profilePanel.GetVideoList()), "Player Video");
  EXPECT_EQ(Selected(profilePanel.GetAudioList()), "Player Audio");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&profilePanel.GetVideoNotes()), "Small screen.");

  mfc::testing::Choose(&profilePanel.GetVideoList(), IndexOf(profilePanel.GetVideoList(), "Big Video"));
  // The choice is kept in the document's record for this device, and the notes change with it.
  EXPECT_EQ(document.FindDevice("Player")->GetVideoTarget(), "Big Video");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&profilePanel.GetVideoNotes()), "No limit.");

  // Each new filter is followed by a Refresh before the list is read. The second filter brings the
  // device back, so it replaces the first instead of narrowing it further.
  devicePanel.SetFilter("Alpha");
  devicePanel.GetController()->Refresh();
  EXPECT_TRUE(Items(devicePanel.GetDeviceList()).empty()) << "Alpha is not for the sync program";
  devicePanel.SetFilter("Player");
  devicePanel.GetController()->Refresh();
  EXPECT_EQ(Items(devicePanel.GetDeviceList()), std::vector<std::string>{"Player"});
  devicePanel.SetObject(nullptr);
  // Detaching the device page has to detach the linked profile page too, which would otherwise
  // still point into the document.
  EXPECT_EQ(profilePanel.GetObjectA(), nullptr);
  mfc::testing::SaveScreenshot(&host, "device_settings_panels");
}

TEST_F(SettingsPanels, QualityChoicesFollowTheProfileAndTypedBitratesAreKept) {
  CPortableMediaConversion record;
  // The record is given its device and profiles before it is bound, because the bitrates on offer
  // depend on them.
  record.SetName("Player");
  record.SetVideoTarget("Player Video");
  record.SetAudioTarget("Player Audio");
  CDeviceQualityPanel panel;
  Show(panel);
  panel.SetObject(&record);
  std::vector<std::string> video = {"160.0 kb/sec", "196.0 kb/sec", "240.0 kb/sec", "320.0 kb/sec", "384.0 kb/sec",
                                    "512.0 kb/sec", "640.0 kb/sec", "720.0 kb/sec", "768.0 kb/sec", "800.0 kb/sec"};
  EXPECT_EQ(Items(panel.GetVideoList()), video);
  EXPECT_EQ(Items(panel.GetAudioList()),
            (std::vector<std::string>{"32.0 kb/sec", "64.0 kb/sec", "96.0 kb/sec", "128.0 kb/sec", "160.0 kb/sec"}));

  // 300 is not among the offered values but is accepted. It is typed in kb/sec and stored in bits,
  // 300 x 1000 = 300000, and the field adds the decimal and the unit. For audio, position 1 is
  // "64.0 kb/sec" and stores 64000.
  Commit(&panel.GetVideoList(), "300");
  EXPECT_EQ(record.GetDevice().GetVideoMaxBitrate(), 300000u);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetVideoList()), "300.0 kb/sec");
  mfc::testing::Choose(&panel.GetAudioList(), 1);
  EXPECT_EQ(record.GetDevice().GetAudioMaxBitrate(), 64000u);

  // One value feeds two controls, the number and the slider, and both have to follow it.
  record.GetDevice().SetQuality(60);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetQualityNumber()), "60");
  EXPECT_EQ(panel.GetQuality().GetPos(), 60);

  // A profile without a bitrate limit offers nothing.
  record.SetVideoTarget("Big Video");
  // The list empties as soon as the record's profile changes, without binding again.
  EXPECT_TRUE(Items(panel.GetVideoList()).empty());
  panel.SetObject(nullptr);
}

TEST_F(SettingsPanels, SyncOptionsShowThePlayListOnlyWhenItIsUsed) {
  CPortableMediaConversion record;
  record.SetName("Player");
  CSyncOptionPanel panel;
  Show(panel);
  panel.SetObject(&record);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetAddToSync()), "Sync to device.");

  // The play list's name needs both flags. With sync on and the play list off, the box shows but
  // the name does not; with both on, the name shows as well. Turning sync off hides both, and
  // turning it on again brings the name straight back, because the play list flag was left set.
  record.SetAddToSync(true);
  record.SetAddToPlayList(false);
  EXPECT_TRUE(panel.GetAddToPlayList().IsWindowVisible());
  EXPECT_FALSE(panel.GetPlayList().IsWindowVisible());
  record.SetAddToPlayList(true);
  EXPECT_TRUE(panel.GetPlayList().IsWindowVisible());
  mfc::testing::Click(&panel.GetAddToSync());
  EXPECT_FALSE(record.GetAddToSync());
  EXPECT_FALSE(panel.GetAddToPlayList().IsWindowVisible());
  EXPECT_FALSE(panel.GetPlayList().IsWindowVisible());
  mfc::testing::Click(&panel.GetAddToSync());
  EXPECT_TRUE(panel.GetPlayList().IsWindowVisible());

  record.SetPlayList("Road");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetPlayList()), "Road");
  // The text is emptied in the control and confirmed with Return, as a user would do it. Both the
  // record and the field have to return to "Road".
  panel.GetPlayList().SetWindowText("");
  mfc::testing::PressKey(&panel.GetPlayList(), WXK_RETURN);
  EXPECT_EQ(record.GetPlayList(), "Road");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetPlayList()), "Road") << "an empty name is refused";
  panel.SetObject(nullptr);
}

TEST_F(SettingsPanels, SyncOptionsDialogShowsItsPagesAndCancelKeepsTheDocument) {
  CLyrafoldData document;
  CiTunesSyncSettingsDialog dialog;
  dialog.SetData(document);
  ASSERT_TRUE(dialog.Create(kStackExportTemplate, nullptr));
  dialog.ShowWindow(SW_SHOW);
  mfc::testing::Settle();
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog), "Lyrafold Options");
  CComboBox* pages = static_cast<CComboBox*>(dialog.GetDlgItem(kStackComboId));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(Items(*pages), (std::vector<std::string>{"Device", "Model", "Album", "Sync"}));
  // The document names no device, and the device page on its own left the list unselected, but the
  // dialog picks "Player" when it opens. This goes into the dialog's copy, as the check after the
  // cancel shows.
  EXPECT_EQ(Selected(dialog.GetDevicePanel().GetDeviceList()), "Player");
  EXPECT_EQ(Selected(dialog.GetProfilePanel().GetVideoList()), "Player Video");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog.GetProfilePanel().GetVideoNotes()), "Small screen.");

  // The sync page: video, audio and random fill shown, the other three kept
  // hidden and still following their flags.
  CiTunesSyncPanel& sync = dialog.GetSyncPanel();
  EXPECT_EQ(sync.GetBox(1).GetCheck(), BST_CHECKED);
  for (int hidden : {0, 3, 4}) EXPECT_FALSE(sync.GetBox(hidden).IsWindowVisible()) << hidden;
  // The flag is changed in the data while its box is hidden; the box has to follow all the same.
  dialog.GetData().GetSync().SetSyncPodcasts(false);
  EXPECT_EQ(sync.GetBox(3).GetCheck(), BST_UNCHECKED);
  // This click leaves the dialog's copy with a value that differs from the document's, which is
  // what gives the check after the cancel its meaning.
  mfc::testing::Click(&sync.GetBox(5));
  EXPECT_FALSE(dialog.GetData().GetSync().GetRandomFill());

  mfc::testing::Click(&dialog.GetAlbumPanel().GetAlbumFolder());
  // Compared with a new record's default and not with a fixed value, so the click is seen to
  // change the setting whichever way it starts.
  EXPECT_NE(dialog.GetData().FindDevice("Player")->GetCreateAlbumFolder(),
            CPortableMediaConversion().GetCreateAlbumFolder());
  mfc::testing::SaveScreenshot(&dialog, "sync_options_dialog");

  // The same message that a click on the Cancel button sends. Afterwards the document still has no
  // device and random fill is still on, though both had changed in the dialog.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  mfc::testing::Settle();
  EXPECT_EQ(document.GetDevice(), "");
  EXPECT_TRUE(document.GetSync().GetRandomFill());
  // Cancelling may already have destroyed the window, so it is destroyed here only if it still has
  // a handle.
  if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
}

}  // namespace
