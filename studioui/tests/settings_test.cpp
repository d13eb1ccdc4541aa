// The device and sync settings without windows: what the device type
// controller hands its pages, the profile defaults, the bitrate texts, the
// option flags and the settings dialog's working copy.
#include <gtest/gtest.h>

#include "mediamodel/LyrafoldData.h"
#include "studioui/panels/SyncSettingsDialog.h"
#include "studioui/tests/settings_support.h"

using namespace studio_test;

namespace {

// One document and one set of pages go through bind, device change, page swap and unbind, so each
// step starts from the state the previous one left.
TEST(DeviceTypeController, HandsTheDeviceRecordToItsPages) {
  SettingsCatalogue catalogue;
  CLyrafoldData document;
  document.SetDevice("Player");
  CZandoroDeviceTypePanel devicePanel;
  CDeviceProfilePanel profilePanel;
  CDeviceQualityPanel qualityPanel;
  CMusicOptionPanel albumPanel;
  CSyncOptionPanel syncPanel;
  // The pages are registered first, so that SetObject has somewhere to hand the record. Null slots
  // are accepted for pages that are left out.
  devicePanel.SetPanels(&profilePanel, &qualityPanel, nullptr, &albumPanel, &syncPanel, nullptr);
  devicePanel.SetObject(&document);

  CZandoroDeviceTypeController& controller = devicePanel.GetDeviceController();
  CPortableMediaConversion* record = document.FindDevice("Player");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(controller.GetTarget(), record);
  // A braced list in a range-for needs one element type, hence the casts to the common base.
  for (CObjectPanel* panel : {static_cast<CObjectPanel*>(&profilePanel), static_cast<CObjectPanel*>(&qualityPanel),
                              static_cast<CObjectPanel*>(&albumPanel), static_cast<CObjectPanel*>(&syncPanel)})
    EXPECT_EQ(panel->GetObjectA(), record);
  // The empty profile names got the platform's first active profiles.
  EXPECT_EQ(record->GetVideoTarget(), "Player Video");
  // The video default passed over Old Video, which is listed first but inactive, and stopped
  // before Big Video, which is active but later. Player Audio is the platform's only audio rule.
  EXPECT_EQ(record->GetAudioTarget(), "Player Audio");
  EXPECT_STREQ(controller.GetText(), "Player");
  EXPECT_STREQ(profilePanel.GetController()->GetText(), "Video:Player Video, Audio:Player Audio");
  EXPECT_EQ(controller.GetPlatformforInfo(), catalogue.mPlayer);

  // A device change on the document: a new record, which cannot sync and has
  // no audio profile on its platform.
  ASSERT_TRUE(document.SetDevice("Alpha"));
  // SetDevice was called on the document, not on the panel, yet the pages below already hold the
  // new record without another SetObject.
  CPortableMediaConversion* alpha = document.FindDevice("Alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(profilePanel.GetObjectA(), alpha);
  EXPECT_EQ(albumPanel.GetObjectA(), alpha);
  EXPECT_EQ(syncPanel.GetObjectA(), nullptr);
  EXPECT_EQ(alpha->GetVideoTarget(), "Alpha Video");
  // Alpha has only a video rule in the catalogue. The name stays empty instead of borrowing Player
  // Audio from another platform.
  EXPECT_EQ(alpha->GetAudioTarget(), "");
  EXPECT_EQ(controller.GetPlatformforInfo(), nullptr);

  // A new set of pages: the old ones are let go.
  devicePanel.SetPanels(nullptr, nullptr, nullptr, &albumPanel, nullptr, nullptr);
  EXPECT_EQ(profilePanel.GetObjectA(), nullptr);
  // The album page is in both sets and is still released: SetPanels alone binds nothing, so
  // SetObject has to follow, even with the same document.
  EXPECT_EQ(albumPanel.GetObjectA(), nullptr);
  devicePanel.SetObject(&document);
  EXPECT_EQ(albumPanel.GetObjectA(), alpha);
  devicePanel.SetObject(nullptr);
  EXPECT_EQ(albumPanel.GetObjectA(), nullptr);
  EXPECT_EQ(controller.GetTarget(), nullptr);
}

TEST(DeviceTypeController, ListsForTheSyncProgramOnlyItsDevices) {
  CZandoroDeviceTypeController controller;
  CTargetPlatform off;
  off.SetLyrafoldActive(false);
  CTargetPlatform on;
  on.SetLyrafoldActive(true);
  {
    // The inner scope ends this catalogue before the next one is built, so the two application ids
    // never overlap.
    SettingsCatalogue catalogue(34921);
    EXPECT_FALSE(controller.ShouldAdd(&off));
    EXPECT_TRUE(controller.ShouldAdd(&on));
    EXPECT_FALSE(controller.ShouldAdd(nullptr));
  }
  SettingsCatalogue catalogue(12345);
  // The same platform was refused under 34921, so its flag counts only for some application ids.
  EXPECT_TRUE(controller.ShouldAdd(&off));
}

TEST(DeviceQualityController, BitrateTextsAndTheCaps) {
  EXPECT_EQ(CDeviceQualityController::GetBitrateText(160000), "160.0 kb/sec");
  EXPECT_EQ(CDeviceQualityController::GetBitrateText(0), "-");
  EXPECT_EQ(CDeviceQualityController::GetBitrate("160.0 kb/sec"), 160000u);
  // A bare number is read as thousands: "300" gives 300 * 1000 = 300000. Text without a leading
  // number gives 0.
  EXPECT_EQ(CDeviceQualityController::GetBitrate("300"), 300000u);
  EXPECT_EQ(CDeviceQualityController::GetBitrate("kb"), 0u);

  SettingsCatalogue catalogue;
  CPortableMediaConversion record;
  record.SetName("Player");
  CDeviceQualityController controller;
  EXPECT_TRUE(controller.SetObject(&record, true));
  EXPECT_EQ(controller.GetDevice(), &record.GetDevice());
  // The controller points into the record, so this change shows in its text without a new
  // SetObject.
  record.GetDevice().SetQuality(50);
  EXPECT_STREQ(controller.GetText(), "50");
  CTargetConversion wrongType;
  EXPECT_FALSE(controller.SetObject(&wrongType, true));
  // A refused object leaves the earlier binding in place, whereas null, below, clears it.
  EXPECT_EQ(controller.GetDevice(), &record.GetDevice());
  controller.SetObject(nullptr, true);
  EXPECT_EQ(controller.GetDevice(), nullptr);
  EXPECT_STREQ(controller.GetText(), "");
}

TEST(SyncSettingsDialog, PicksTheFirstDeviceOfTheSyncProgram) {
  SettingsCatalogue catalogue;
  CLyrafoldData document;
  {
    CiTunesSyncSettingsDialog dialog;
    dialog.SetData(document);
    // The device is settled here, so SetData, and SetFilter where used, come first.
    dialog.BindPages();
    EXPECT_EQ(dialog.GetData().GetDevice(), "Player") << "Alpha is active but not for the sync program";
    EXPECT_EQ(dialog.GetProfilePanel().GetObjectA(), dialog.GetData().FindDevice("Player"));
    EXPECT_EQ(dialog.GetSyncPanel().GetObjectA(), &dialog.GetData().GetSync());
    // The copy is set to false so that the check after the scope can tell it from the document's
    // own value, true.
    dialog.GetData().GetSync().SetRandomFill(false);
  }
  // Cancel: nothing was copied back.
  EXPECT_EQ(document.GetDevice(), "");
  // The Player record was created in the dialog's copy only.
  EXPECT_EQ(document.FindDevice("Player"), nullptr);
  EXPECT_TRUE(document.GetSync().GetRandomFill());

  document.SetDevice("Alpha");
  {
    CiTunesSyncSettingsDialog dialog;
    dialog.SetData(document);
    dialog.BindPages();
    // Alpha is not for the sync program, but the search for a first device applies only when the
    // name is empty.
    EXPECT_EQ(dialog.GetData().GetDevice(), "Alpha") << "a named device is kept";
  }
  {
    CiTunesSyncSettingsDialog dialog;
    dialog.SetData(document);
    dialog.SetFilter("Somebody Else");
    dialog.BindPages();
    // The name matches no platform in the catalogue and is taken all the same.
    EXPECT_EQ(dialog.GetData().GetDevice(), "Somebody Else") << "the filter replaces the device";
  }
  EXPECT_EQ(document.GetDevice(), "Alpha");
}

TEST(SyncOptionControllers, BindTheirRecordTypes) {
  SettingsCatalogue catalogue;
  CPortableMediaConversion record;
  record.SetName("Player");
  CLyrafoldData document;
  CMusicOptionController album;
  CSyncOptionController sync;
  CiTunesSyncController itunes;
  EXPECT_TRUE(album.SetObject(&record, true));
  EXPECT_TRUE(sync.SetObject(&record, true));
  // This controller binds to the document's sync settings, not to a device record, so it refuses
  // what the other two accept.
  EXPECT_FALSE(itunes.SetObject(&record, true));
  EXPECT_TRUE(itunes.SetObject(&document.GetSync(), true));
  // Without controls the Enter operations change nothing.
  const bool before = document.GetSync().GetSyncVideo();
  itunes.EnterSyncVideo();
  EXPECT_EQ(document.GetSync().GetSyncVideo(), before);
}

}  // namespace
