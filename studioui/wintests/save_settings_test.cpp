// The output file and folder pages: the file-replace list in its own order,
// the path and its buttons, the save prompt's file type, the same-folder
// choice, and the file opened by the desktop's opener as one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "datakit/PersistPath.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/MediaOutput2.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/SavePanels.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/host_support.h"
#include "studioui/wintests/opener_support.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// The page tests bind an output file or folder object to its page inside a small host dialog, then
// act on the page or the object and check that the other follows. SetUp creates and shows the
// host, and a test calls Show before SetObject so that the controls exist when the data arrives.
// File prompts are answered by a hook and opened files are caught by a recording opener, so no
// real prompt or player is needed. The mapping test stands outside the fixture because it calls
// static functions and needs no window.
class SavePages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateHost(host, 32412, 300, 100));
    // A child window counts as visible only while its parent is, so without this the visibility
    // checks on the folder page would fail.
    host.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The browsing test installs hooks that capture its local variables by reference. Removing the
    // hook here also covers a test that a failed assertion ended early.
    SetFileDialogHook(nullptr);
    host.DestroyWindow();
  }
  void Show(CPanel& panel) {
    ASSERT_TRUE(panel.CreateInWindow(&host, false));
    panel.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
  }
  void Commit(CEntryField& field, const char* text) {
    // Emptied first so that the typed text replaces the old one instead of joining it; the Return
    // key then makes the field hand its text to the page.
    field.SetWindowText("");
    mfc::testing::Type(&field, text);
    mfc::testing::PressKey(&field, WXK_RETURN);
  }

  CDialog host;
};

// A position in the list and a stored value are separate numberings, so each row is checked in
// both directions: position 1 has to give Rename, and Rename has to give 1.
TEST(SaveFileReplace, TheListOrderMapsToTheStoredChoice) {
  const struct {
    int index;
    EFileReplace stored;
  } rows[] = {{0, kFileReplaceOverwrite}, {1, kFileReplaceRename}, {2, kFileReplaceAsk}};
  for (const auto& row : rows) {
    EXPECT_EQ(CSaveFile2Controller::GetFileReplace(row.index), row.stored) << row.index;
    EXPECT_EQ(CSaveFile2Controller::GetFileReplaceIndex(row.stored), row.index) << row.stored;
  }
  // The positions just outside 0 to 2, and a stored value that has no row, give -1, the number a
  // combo box uses for no selection.
  EXPECT_EQ(CSaveFile2Controller::GetFileReplace(-1), -1);
  EXPECT_EQ(CSaveFile2Controller::GetFileReplace(3), -1);
  EXPECT_EQ(CSaveFile2Controller::GetFileReplaceIndex(static_cast<EFileReplace>(7)), -1);
}

TEST_F(SavePages, TheFilePageFollowsThePathAndTheReplaceChoice) {
  CSaveFile2 file;
  CSaveFile2Panel panel(false, 1);
  Show(panel);
  panel.SetObject(&file);
  EXPECT_EQ(Items(panel.GetFileReplace()),
            (std::vector<std::string>{"Overwrite existing file", "Rename the output file automatically",
                                      "Prompt whether to replace"}));
  EXPECT_FALSE(panel.GetExplore().IsWindowEnabled()) << "no path yet";
  EXPECT_FALSE(panel.GetPlay().IsWindowEnabled());
  EXPECT_TRUE(panel.GetBrowse().IsWindowEnabled());
  EXPECT_FALSE(panel.GetSaveController().IsValid());

  // The test does not create this file, so Explore and Play have to become available because a
  // path is set, not because a file is there. The controller's short text is the name without its
  // folder.
  Commit(panel.GetPath(), "/out/clip.mp4");
  EXPECT_EQ(file.GetFilePath(), "/out/clip.mp4");
  EXPECT_TRUE(panel.GetExplore().IsWindowEnabled());
  EXPECT_TRUE(panel.GetPlay().IsWindowEnabled());
  EXPECT_STREQ(panel.GetSaveController().GetText(), "clip.mp4");

  // The first two choices go from the list to the file: position 2 stores Ask and 0 stores
  // Overwrite. The setter after them goes the other way, and Rename has to move the list to
  // position 1.
  mfc::testing::Choose(&panel.GetFileReplace(), 2);
  EXPECT_EQ(file.GetFileReplace(), kFileReplaceAsk);
  mfc::testing::Choose(&panel.GetFileReplace(), 0);
  EXPECT_EQ(file.GetFileReplace(), kFileReplaceOverwrite);
  file.SetFileReplace(kFileReplaceRename);
  EXPECT_EQ(panel.GetFileReplace().GetCurSel(), 1);
  const bool autoNaming = file.GetAutoNaming();
  EXPECT_EQ(panel.GetDlgItem(kSaveAutoNameId), nullptr) << "the plain file page has no auto-name box";
  EXPECT_EQ(file.GetAutoNaming(), autoNaming);
  mfc::testing::SaveScreenshot(&host, "save_file_page");
  panel.SetObject(nullptr);
}

TEST_F(SavePages, BrowsingOffersTheOutputsFileTypeAndStoresTheChoice) {
  CFormatTypes formats;
  CSaveFile2 file;
  file.SetFilePath("/out/old.avi");
  CMediaOutput2 output;
  CSaveFile2Panel panel(false, 1);
  Show(panel);
  panel.SetObject(&file);
  std::vector<FileDialogRequest> asked;
  // Stands in for the file prompt: it keeps the request for the checks below and answers with a
  // new path, as if the user had picked it.
  SetFileDialogHook([&](const FileDialogRequest& request, DWORD*) {
    asked.push_back(request);
    return std::vector<std::string>{"/out/new.avi"};
  });
  // Without an output the prompter is filled for format type 100.
  mfc::testing::Click(&panel.GetBrowse());
  // A fatal check, because the lines below read the first request and there has to be one.
  ASSERT_EQ(asked.size(), 1u);
  CString extension, description;
  // The expected description is looked up and not written out, so the test stays right if the
  // wording of the file type changes.
  ASSERT_TRUE(CFormatTypes::GetFileSaveFilter(false, static_cast<ESplitterType>(100), false, extension, description));
  EXPECT_NE(asked[0].filter.find(description.c_str()), std::string::npos) << asked[0].filter;
  EXPECT_FALSE(asked[0].open);
  EXPECT_EQ(file.GetFilePath(), "/out/new.avi");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetPath()), "/out/new.avi");

  panel.SetOutput(&output);
  // An empty answer means the prompt was cancelled. The count of 2 shows that the prompt did open,
  // so the unchanged path is due to the cancel and not to a click that did nothing.
  SetFileDialogHook([&](const FileDialogRequest& request, DWORD*) {
    asked.push_back(request);
    return std::vector<std::string>{};
  });
  mfc::testing::Click(&panel.GetBrowse());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(file.GetFilePath(), "/out/new.avi") << "a cancelled prompt changes nothing";
  panel.SetObject(nullptr);
}

TEST_F(SavePages, TheRecordingPageTurnsTheAutoNamingOnAndOff) {
  CSaveFile2 file;
  CSaveFileRecordingPanel panel(false, 1);
  Show(panel);
  panel.SetObject(&file);
  // The starting state is remembered and not assumed: one click has to change it and a second has
  // to bring it back.
  const bool before = file.GetAutoNaming();
  mfc::testing::Click(&panel.GetAutoName());
  EXPECT_NE(file.GetAutoNaming(), before);
  mfc::testing::Click(&panel.GetAutoName());
  EXPECT_EQ(file.GetAutoNaming(), before);
  panel.SetObject(nullptr);
}

TEST_F(SavePages, TheFolderPageHidesThePathForTheInputsFolder) {
  CSaveDir2 dir;
  dir.SetFilePath("/out");
  // Set outright so that the test begins with the path on show, whatever the default is.
  dir.SetSameDirectory(false);
  CSaveDir2Panel panel(false, 1);
  Show(panel);
  panel.SetObject(&dir);
  // The folder was given as "/out" and is shown with a closing slash.
  EXPECT_STREQ(panel.GetSaveController().GetText(), "/out/");
  EXPECT_TRUE(panel.GetPath().IsWindowVisible());
  // Choosing the input's folder hides the path together with both of its buttons, as none of them
  // applies then. Choosing Specify has to bring the path back.
  mfc::testing::Click(&panel.GetSameDir());
  EXPECT_TRUE(dir.GetSameDirectory());
  EXPECT_FALSE(panel.GetPath().IsWindowVisible());
  EXPECT_FALSE(panel.GetExplore().IsWindowVisible());
  EXPECT_FALSE(panel.GetBrowse().IsWindowVisible());
  EXPECT_STREQ(panel.GetSaveController().GetText(), "Same directory as input");
  mfc::testing::Click(&panel.GetSpecify());
  EXPECT_FALSE(dir.GetSameDirectory());
  EXPECT_TRUE(panel.GetPath().IsWindowVisible());
  panel.SetObject(nullptr);
}

TEST_F(SavePages, PlayAndExploreHandTheDesktopThePathAsOneArgument) {
  RecordingOpener opener;
  // The spaces, the semicolon and the $( ) would be split or evaluated by a shell. Getting the
  // name back unchanged as one argument shows that no shell took it apart.
  const std::string path = opener.Folder() + "/my clip; rm -rf x $(id).mp4";
  std::ofstream(path) << "x";
  CSaveFile2 file;
  file.SetFilePath(path.c_str());
  CSaveFile2Panel panel(false, 1);
  Show(panel);
  panel.SetObject(&file);
  mfc::testing::Click(&panel.GetPlay());
  EXPECT_EQ(opener.Arguments(1), std::vector<std::string>{path});
  // The recorded arguments add up over both clicks, so the first of the two is still Play's file
  // and the second is the folder passed by Explore.
  mfc::testing::Click(&panel.GetExplore());
  EXPECT_EQ(opener.Arguments(2), (std::vector<std::string>{path, opener.Folder()}));
  panel.SetObject(nullptr);
}

}  // namespace
