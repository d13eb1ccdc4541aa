// The layout of the dialogs of this library as the sync program shows them:
// each one shown at the default font leaves a screenshot and has no control
// outside its window, none over another and no text cut.
#include <gtest/gtest.h>

#include <memory>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "mediamodel/LyrafoldData.h"
#include "mediamodel/MediaFile2.h"
#include "platform/mfc/testing/LayoutCheck.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/panels/DecoderDialogs.h"
#include "studioui/panels/FileParserDialogs.h"
#include "studioui/panels/ProgramOptions.h"
#include "studioui/panels/SyncSettingsDialog.h"
#include "studioui/runtime/FailedFilesDialog.h"
#include "studioui/tests/settings_support.h"

namespace {

using mfc::testing::ExpectGoodLayout;

// Shows five kinds of dialog one at a time and passes each to ExpectGoodLayout under a shot name
// of its own. The dialogs are created modelessly from their templates, so a test drives them
// directly between Create and DestroyWindow. A dialog that shows data is handed it before Create,
// or finds it through shared state, and that data is declared first so that it outlives the
// dialog. The fixture provides a temporary home directory and an application id, built afresh for
// each test.
class DialogLayout : public ::testing::Test {
 protected:
  win32::testing::TempHome home;
  // Declared after home, so it is constructed once the temporary home exists and destroyed before
  // that home goes away.
  StApplicationId application{34921};
};

TEST_F(DialogLayout, SyncOptionsOnEachPage) {
  studio_test::SettingsCatalogue catalogue;
  CLyrafoldData document;
  CiTunesSyncSettingsDialog dialog;
  dialog.SetData(document);
  ASSERT_TRUE(dialog.Create(kStackExportTemplate, nullptr));
  dialog.ShowWindow(SW_SHOW);
  auto* pages = static_cast<CComboBox*>(dialog.GetDlgItem(kStackComboId));
  ASSERT_NE(pages, nullptr);
  const char* shots[] = {"layout-sync-options-device", "layout-sync-options-model", "layout-sync-options-album",
                         "layout-sync-options-sync"};
  // The count must match shots, which is indexed by page: a fifth page would have no screenshot
  // name.
  ASSERT_EQ(pages->GetCount(), 4);
  for (int page = 0; page < 4; ++page) {
    // The dialog opens on page 0, so Next is clicked three times, for pages 1 to 3. Reading the
    // combo box afterwards checks that Next moves its selection as well.
    if (page > 0) mfc::testing::Click(dialog.GetDlgItem(kStackNextId));
    mfc::testing::Settle();
    EXPECT_EQ(pages->GetCurSel(), page);
    ExpectGoodLayout(&dialog, shots[page]);
  }
  dialog.DestroyWindow();
}

// The program options of the sync program: the MPEG audio decoder page.
TEST_F(DialogLayout, ProgramOptions) {
  CProgramOptionsDialog dialog;
  ASSERT_TRUE(dialog.Create(kStackExportTemplate, nullptr));
  dialog.ShowWindow(SW_SHOW);
  ExpectGoodLayout(&dialog, "layout-program-options");
  dialog.DestroyWindow();
}

TEST_F(DialogLayout, DecoderPreferences) {
  // The flag picks both the dialog's kind and the shot name. Each round has its own decoder list
  // and dialog, so nothing carries over from the video round to the audio one.
  for (bool audio : {false, true}) {
    CDecoderInfo decoders;
    decoders.SetIniFile(home.Path("decoders.ini").c_str());
    CDecoderInfoDialog dialog;
    dialog.SetDecoders(&decoders, audio);
    ASSERT_TRUE(dialog.Create(kDecoderInfoDialogTemplate, nullptr));
    dialog.ShowWindow(SW_SHOW);
    ExpectGoodLayout(&dialog, audio ? "layout-audio-decoders" : "layout-video-decoders");
    dialog.DestroyWindow();
  }
}

TEST_F(DialogLayout, FileParsers) {
  // Not passed to the dialog: constructing it sets CSplitterInfo::sSplitterInfo, so it must exist
  // before the dialog is created and last until it is destroyed.
  CSplitterInfo info;
  CFileParserDialog dialog;
  ASSERT_TRUE(dialog.Create(kFileParserDialogTemplate, nullptr));
  dialog.ShowWindow(SW_SHOW);
  ExpectGoodLayout(&dialog, "layout-file-parsers");
  dialog.DestroyWindow();
}

TEST_F(DialogLayout, FailedFiles) {
  CPersistList failed;
  auto* file = new CMediaFile2;
  file->GetFilePath().SetFilePath("/music/Locked.M4P");
  failed.Add(file);
  CFailedFilesDialog dialog(true, true, false);
  dialog.SetFailList(&failed);
  ASSERT_TRUE(dialog.Create(kFailedFilesDialogTemplate, nullptr));
  dialog.ShowWindow(SW_SHOW);
  // No row is selected here, so the description is laid out with its prompt and not with a
  // diagnosis.
  ExpectGoodLayout(&dialog, "layout-failed-files");
  dialog.DestroyWindow();
}

}  // namespace
