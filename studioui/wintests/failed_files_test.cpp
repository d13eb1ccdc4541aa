// The failed-files dialog: its header, the rejected files in its list and
// each one's diagnosis as it is selected; and the verifier's report of its
// rejected files in that dialog.
#include <gtest/gtest.h>

#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/runtime/FailedFilesDialog.h"
#include "uikit/app/WindowsUtils.h"

namespace {

// Builds media files with a chosen number of empty video tracks, lists them in CFailedFilesDialog
// and reads back what its windows show. The list is set before Create, and its entries then serve
// as keys for the row texts and images. Each selection change updates the description at once, so
// it is read without letting the message loop run in between. The header depends on constructor
// flags alone and is also tested without a window.
CMediaFile2* File(const char* path, int video) {
  auto* file = new CMediaFile2;
  file->GetFilePath().SetFilePath(path);
  for (int i = 0; i < video; ++i) file->AddVideoTrack(new CVideoTrack);
  // A file without tracks gets no splitter either, so for Locked.M4P the path is the one thing the
  // diagnosis has to go on.
  if (video) file->SetSplitterId(MediaFilterIds::kAviSplitter, 0);
  return file;
}

TEST(FailedFilesDialog, ListsTheFilesAndDescribesTheSelectedOne) {
  CPersistList failed;
  failed.Add(File("/music/Locked.M4P", 0));
  failed.Add(File("/video/clip.avi", 1));
  CFailedFilesDialog dialog(true, true, false);
  dialog.SetFailList(&failed);
  ASSERT_TRUE(dialog.Create(kFailedFilesDialogTemplate, nullptr));
  dialog.ShowWindow(SW_SHOW);
  mfc::testing::Settle();

  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog), "Unable to add files");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog.GetHeader()),
               "The following files do not contain recognizable video or audio. Please select individual files to "
               "see more information.");
  CFailedFilesListControl& list = dialog.GetList();
  ASSERT_EQ(list.GetItemCount(), 2);
  // Column 0 cuts the path to the file name, column 1 keeps it whole and column 2 holds the
  // status.
  EXPECT_EQ(list.GetObjectText(failed.GetAt(0), 0, false), "Locked.M4P");
  EXPECT_EQ(list.GetObjectText(failed.GetAt(1), 1, false), "/video/clip.avi");
  EXPECT_EQ(list.GetObjectText(failed.GetAt(1), 2, false), "Error");
  // The image differs with the content: 2 for the file without tracks, 1 for the one with a video
  // track.
  EXPECT_EQ(list.GetObjectImage(failed.GetAt(0)), 2);
  EXPECT_EQ(list.GetObjectImage(failed.GetAt(1)), 1);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog.GetDescription()), CFailedFilesDialog::kSelectText);

  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog.GetDescription()),
               "Locked.M4P appears to be a encrypted iTune MPEG-4 audio file. However, we failed to decode it.");
  // Adds row 1 without clearing row 0. With two rows selected there is no single file to describe,
  // so the prompt returns.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog.GetDescription()), CFailedFilesDialog::kSelectText)
      << "two rows selected";
  // A state of 0 under the LVIS_SELECTED mask deselects row 0, which leaves clip.avi as the sole
  // selection.
  list.SetItemState(0, 0, LVIS_SELECTED);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&dialog.GetDescription()),
               "clip.avi appears to be a corrupted AVI file. However, we failed to decode it.");
  mfc::testing::SaveScreenshot(&dialog, "failed_files_dialog");

  // Sends what a click on OK would send; SendMessage returns after the handler has run.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  mfc::testing::Settle();
  // OK may already have closed the window, in which case the handle is null and there is nothing
  // left to destroy.
  if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
}

TEST(FailedFilesDialog, HeaderFollowsWhatWasWanted) {
  // The first flag asks for audio and the second for video; with both set, as in the test above,
  // the header names both.
  EXPECT_EQ(CFailedFilesDialog(true, false, false).GetHeaderText(),
            "The following files do not contain recognizable audio. Please select individual files to see more "
            "information.");
  EXPECT_EQ(CFailedFilesDialog(false, true, true).GetHeaderText(),
            "The following files do not contain recognizable video. Please select individual files to see more "
            "information.");
  // With neither kind wanted there is nothing the files could lack, so the header falls back to an
  // error text.
  EXPECT_EQ(CFailedFilesDialog(false, false, false).GetHeaderText(), "Unexpected error.");
}

}  // namespace
