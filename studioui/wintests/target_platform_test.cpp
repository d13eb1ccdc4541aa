// The platform editor's pages: the name and flags, the device folders (only
// plain relative ones), the notes; the information line; and the editor
// working on a copy.
#include <gtest/gtest.h>

#include <string>

#include "mediamodel/TargetDecisions.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/TargetPanels.h"
#include "studioui/wintests/host_support.h"
#include "studioui/wintests/panel_host.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// Replaces the field's text through key presses and commits it with Return, as a user would. With
// an empty text only the clearing and the Return remain, which is how a folder is emptied below.
void Commit(CEntryField& field, const char* text) {
  field.SetWindowText("");
  mfc::testing::Type(&field, text);
  mfc::testing::PressKey(&field, WXK_RETURN);
}

class PlatformEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.SetName("Player");
    platform.SetVideoDir("VIDEO");
    platform.SetAudioDir("Music/Albums");
    platform.SetNotes("Plug it in first.");
    // The data is handed over before Create, so the platform is already there when the controls
    // are made.
    dialog.SetData(platform);
    ASSERT_TRUE(dialog.Create(kStackExportTemplate, nullptr));
    dialog.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
  }
  void TearDown() override {
    // If Create failed in SetUp there is no window handle, and nothing to destroy.
    if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
  }

  CTargetPlatform platform;
  CTargetPlatformDialog dialog;
};

TEST_F(PlatformEditor, ShowsItsThreePagesOnACopy) {
  EXPECT_EQ(WindowText(dialog), "Platform");
  auto* pages = static_cast<CComboBox*>(dialog.GetDlgItem(kStackComboId));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->GetCount(), 3);
  CString page;
  pages->GetLBText(1, page);
  EXPECT_EQ(page, "Directories");
  // The fields of all three pages are read without choosing a page in the combo box, so they must
  // be filled while their page is not the current one.
  EXPECT_EQ(WindowText(dialog.GetSyncPanel().GetName()), "Player");
  EXPECT_EQ(WindowText(dialog.GetDirectoryPanel().GetFolder(1)), "VIDEO");
  EXPECT_EQ(WindowText(dialog.GetNotesPanel().GetNotes()), "Plug it in first.");

  Commit(dialog.GetSyncPanel().GetName(), "Pocket");
  mfc::testing::Click(&dialog.GetSyncPanel().GetCanSync());
  // Despite its name, GetTargetConversion returns the platform being edited, which is the dialog's
  // own copy.
  EXPECT_EQ(dialog.GetTargetConversion().GetName(), "Pocket");
  EXPECT_TRUE(dialog.GetTargetConversion().GetCanSync());
  EXPECT_EQ(platform.GetName(), "Player") << "the caller's platform waits for OK";
  EXPECT_FALSE(platform.GetCanSync());
  mfc::testing::SaveScreenshot(&dialog, "target_platform_dialog");
}

TEST_F(PlatformEditor, FoldersAreTakenOnlyInPlainRelativeForm) {
  CEntryField& video = dialog.GetDirectoryPanel().GetFolder(1);
  // In order: a leading parent step, an absolute path, a parent step further in, a drive prefix,
  // an empty part between slashes, and the current folder.
  const char* refused[] = {"../VIDEO", "/media/VIDEO", "A/../../B", "C:VIDEO", "VIDEO//X", "."};
  for (const char* folder : refused) {
    Commit(video, folder);
    // Each refusal must leave both the stored folder and the field at "VIDEO", so every pass of
    // the loop starts from the same state.
    EXPECT_EQ(dialog.GetTargetConversion().GetVideoDir(), "VIDEO") << folder;
    EXPECT_EQ(WindowText(video), "VIDEO") << folder << " is shown back as the stored folder";
  }
  Commit(video, "Movies/Clips");
  EXPECT_EQ(dialog.GetTargetConversion().GetVideoDir(), "Movies/Clips");
  Commit(video, "");
  EXPECT_EQ(dialog.GetTargetConversion().GetVideoDir(), "") << "no folder at all is allowed";
  // Folder 0 is the root folder, which SetUp leaves unset, so a refused entry leaves it empty.
  Commit(dialog.GetDirectoryPanel().GetFolder(0), "../..");
  EXPECT_EQ(dialog.GetTargetConversion().GetRootDir(), "");
}

TEST(PlatformInfo, ShowsTheNotesAndInvitesToExpand) {
  CTargetPlatform platform;
  platform.SetNotes("Hold the button.");
  CDialog host;
  ASSERT_TRUE(CreateHost(host, 32413, 460, 40));
  CTargetPlatformInfoPanel panel;
  ASSERT_TRUE(panel.CreateInWindow(&host, false));
  panel.SetObject(&platform);
  EXPECT_EQ(WindowText(panel.GetLabel()), "Hold the button.");
  // SetObject is not called again: the panel has to pick up the change from the platform itself.
  platform.SetNotes("Charge it.");
  EXPECT_EQ(WindowText(panel.GetLabel()), "Charge it.");
  EXPECT_STREQ(panel.GetController()->GetText(), "Expand for additional information.");
  // Without a platform the controller still shows the same invitation.
  panel.SetObject(nullptr);
  EXPECT_STREQ(panel.GetController()->GetText(), "Expand for additional information.");
  host.DestroyWindow();
}

}  // namespace
