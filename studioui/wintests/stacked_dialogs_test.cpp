// The stacked editors: the conversion rule editor switching its pages with
// the media type and leaving the rule alone on Cancel, and the export dialog
// whose page list follows the chosen format.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/panels/StackExportDialogs.h"
#include "studioui/panels/TargetConversionDialog.h"
#include "studioui/tests/studio_test_support.h"
#include "studioui/wintests/combo_support.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// Records a format as tested with the given result, so the tests do not depend on what this
// machine has. The assertion needs a function returning void and leaves only this helper when the
// row is missing.
void SetInstalled(CFormatTypes& formats, ESplitterType type, bool installed) {
  CFormatType* row = formats.FindFileType(type);
  ASSERT_NE(row, nullptr);
  row->SetTested(true);
  row->SetLoaded(installed);
}

CComboBox& PageList(CDialog& dialog) { return *static_cast<CComboBox*>(dialog.GetDlgItem(kStackComboId)); }

// Reads the list anew at each call, because pages enter and leave it while a dialog is open.
bool Lists(CDialog& dialog, const char* page) {
  std::vector<std::string> pages = Items(PageList(dialog));
  return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// Picks a page by its exact title, since its index shifts with the pages listed. A missing title
// gives -1 and stops this helper, but not the test that called it.
void ShowPage(CDialog& dialog, const char* page) {
  CComboBox& list = PageList(dialog);
  const int index = list.FindStringExact(-1, page);
  ASSERT_GE(index, 0) << page;
  mfc::testing::Choose(&list, index);
}

// The rule editor run modally; the test plays the user, then leaves.
class ScriptedRuleEditor : public CTargetConversionDialog {
 public:
  // Has to be set before the dialog is run, because OnInitDialog calls it without checking and an
  // empty function throws.
  std::function<void(ScriptedRuleEditor&)> user;
  UINT leaveWith = IDCANCEL;
  // The base class goes first, since the script needs the pages it sets up. The whole script then
  // runs inside this call, before the modal loop handles its first message.
  BOOL OnInitDialog() override {
    BOOL result = CTargetConversionDialog::OnInitDialog();
    ShowWindow(SW_SHOW);
    mfc::testing::Settle();
    user(*this);
    // Posted, not sent: the command waits in the queue until this function has returned, and the
    // modal loop then closes the dialog as if the button had been clicked.
    PostMessage(WM_COMMAND, MAKEWPARAM(leaveWith, BN_CLICKED), 0);
    return result;
  }
};

class StackedDialogs : public StudioFixture {
 protected:
  void SetUp() override {
    for (ESplitterType type : {kSplitterAvi, kSplitterWmv, kSplitterWmvProfile, kSplitterMpeg4})
      SetInstalled(mFormats, type, true);
  }
};

TEST_F(StackedDialogs, TheRuleEditorSwitchesPagesWithTheMediaAndCancelKeepsTheRule) {
  CTargetConversion& rule = *mVideoRule;
  // The values are copied out before the run, so they stay fixed whatever happens to the rule
  // itself.
  const CString name = rule.GetName();
  const ULONG bitrate = rule.GetMaxBitrate();
  ScriptedRuleEditor editor;
  editor.user = [&](ScriptedRuleEditor& e) {
    EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&e), "Target");
    for (const char* page : {"Name", "Video", "Video Type", "Minimum Video Settings", "Minimum Audio Settings"})
      EXPECT_TRUE(Lists(e, page)) << page;
    EXPECT_FALSE(Lists(e, "Audio Type"));
    // The pages are bound to the editor's own conversion and not to the rule passed in. This is
    // what lets Cancel leave the rule alone.
    EXPECT_EQ(e.GetMaxVideoPanel().GetObjectA(), &e.GetTargetConversion());
    EXPECT_EQ(Selected(e.GetNamePanel().GetMedia()), "Video");

    // The next page is the rule's limits; the minimum pages edit the second
    // output.
    mfc::testing::Click(e.GetDlgItem(kStackNextId));
    EXPECT_TRUE(e.GetVideoPanel().IsWindowVisible());
    EXPECT_FALSE(e.GetNamePanel().IsWindowVisible());
    CEntryField& maxBitrate = e.GetVideoPanel().GetMaxBitrate();
    // The field is emptied first because typed keys add to the text already there. Return then
    // commits the entry.
    maxBitrate.SetWindowText("");
    mfc::testing::Type(&maxBitrate, "fast");
    mfc::testing::PressKey(&maxBitrate, WXK_RETURN);
    EXPECT_EQ(e.GetTargetConversion().GetMaxBitrate(), bitrate) << "a text that is no number is refused";
    // After a refusal the field must show the stored number again, printed in the same format, and
    // not the word typed.
    EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&maxBitrate), UControllerControls::Print("%u", bitrate).c_str());
    maxBitrate.SetWindowText("");
    mfc::testing::Type(&maxBitrate, "640000");
    mfc::testing::PressKey(&maxBitrate, WXK_RETURN);
    EXPECT_EQ(e.GetTargetConversion().GetMaxBitrate(), 640000u);

    ShowPage(e, "Minimum Video Settings");
    EXPECT_TRUE(e.GetMinVideoPanel().IsWindowVisible());
    EXPECT_FALSE(e.GetVideoPanel().IsWindowVisible());
    mfc::testing::SaveScreenshot(&e, "target_conversion_dialog");

    // Audio: the video pages are unbound and leave the list.
    ShowPage(e, "Name");
    // Index 1 of the media list is audio. The change has to reach the page list and the bindings
    // of all the pages, not just the rule's media type.
    mfc::testing::Choose(&e.GetNamePanel().GetMedia(), 1);
    EXPECT_EQ(e.GetTargetConversion().GetMediaType(), kMediaTypeAudio);
    EXPECT_TRUE(Lists(e, "Audio Type"));
    for (const char* page : {"Video Type", "Minimum Video Settings", "Maximum Video Settings"})
      EXPECT_FALSE(Lists(e, page)) << page;
    // A page that leaves the list must also let go of its object, or a hidden page could still
    // edit the rule.
    EXPECT_EQ(e.GetMaxVideoPanel().GetObjectA(), nullptr);
    EXPECT_EQ(e.GetMinVideoPanel().GetObjectA(), nullptr);
    EXPECT_EQ(e.GetAudioTypePanel().GetObjectA(), &e.GetTargetConversion());
    EXPECT_EQ(e.GetMaxAudioPanel().GetObjectA(), &e.GetTargetConversion());
    EXPECT_EQ(e.GetMinAudioPanel().GetObjectA(), &e.GetTargetConversion());

    CEntryField& ruleName = e.GetNamePanel().GetName();
    ruleName.SetWindowText("");
    mfc::testing::Type(&ruleName, "Changed");
    mfc::testing::PressKey(&ruleName, WXK_RETURN);
    EXPECT_EQ(e.GetTargetConversion().GetName(), "Changed");
  };
  // By now the editor's copy has another name, the audio type and a bitrate of 640000. A false
  // result goes with none of these reaching the rule.
  EXPECT_FALSE(editor.Run(rule));
  EXPECT_EQ(rule.GetName(), name);
  EXPECT_EQ(rule.GetMediaType(), kMediaTypeVideo);
  EXPECT_EQ(rule.GetMaxBitrate(), bitrate);

  ScriptedRuleEditor second;
  second.leaveWith = IDOK;
  // This script changes the conversion directly instead of through the controls. OK then has to
  // copy back a plain field as well as one inside the second output.
  second.user = [](ScriptedRuleEditor& e) {
    e.GetTargetConversion().SetNotes("Edited.");
    e.GetTargetConversion().GetMinVideoOutput().SetBitrate(64000);
  };
  EXPECT_TRUE(second.Run(rule));
  EXPECT_EQ(rule.GetNotes(), "Edited.");
  EXPECT_EQ(rule.GetMinVideoOutput().GetBitrate(), 64000u);
}

TEST_F(StackedDialogs, TheExportDialogListsTheWindowsMediaPageOnlyForAFormatWithIt) {
  CMediaWriter2 writer;
  writer.GetMediaOutput().SetSplitterType(kSplitterWmvProfile);
  writer.GetFilePath().SetFilePath("/out/clip.wmv");
  CVideoStackExportDialog dialog;
  // The data is set before the window is created, so the pages start with it. The dialog works on
  // a copy, as the check of the writer at the end shows.
  dialog.SetData(writer);
  ASSERT_TRUE(dialog.Create(kStackExportTemplate, nullptr));
  dialog.ShowWindow(SW_SHOW);
  mfc::testing::Settle();
  EXPECT_EQ(Items(PageList(dialog)).front(), "Format");
  EXPECT_EQ(Items(PageList(dialog)).back(), "File Path");
  EXPECT_TRUE(Lists(dialog, "Windows Media Settings"));
  EXPECT_NE(dialog.GetModePanel().GetId(), static_cast<UINT>(kVideoModePanelTemplate))
      << "the mode pages load the running application's layout";
  EXPECT_EQ(dialog.GetTvPanel().GetId(), static_cast<UINT>(kTvStandardPanelTemplate));

  CComboBox& formats = dialog.GetFormatPanel().GetFormatList();
  // The format is looked up by its text, because its index depends on which formats are offered.
  mfc::testing::Choose(&formats, formats.FindStringExact(-1, CFormatTypes::kVideoAviText));
  EXPECT_EQ(dialog.GetData().GetMediaOutput().GetSplitterType(), kSplitterAvi);
  EXPECT_FALSE(Lists(dialog, "Windows Media Settings"));
  EXPECT_EQ(dialog.GetData().GetFilePath().GetFilePath(), "/out/clip.avi") << "the extension follows the format";
  // The profile format must still be offered after another one was picked. Without this check a
  // missing row would pass -1 on to the choice below.
  ASSERT_GE(formats.FindStringExact(-1, CFormatTypes::kVideoWmvProfileText), 0);
  mfc::testing::Choose(&formats, formats.FindStringExact(-1, CFormatTypes::kVideoWmvProfileText));
  EXPECT_TRUE(Lists(dialog, "Windows Media Settings"));
  std::vector<std::string> pages = Items(PageList(dialog));
  // Takes the position of the page, less one, to read the title before it. The page has to return
  // right after "Format" and not at the end of the list.
  EXPECT_EQ(pages[std::find(pages.begin(), pages.end(), "Windows Media Settings") - pages.begin() - 1], "Format")
      << "back in its place";

  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  mfc::testing::Settle();
  EXPECT_EQ(writer.GetMediaOutput().GetSplitterType(), kSplitterWmvProfile) << "the caller's writer is untouched";
  // Cancel may already have destroyed the window, so it is destroyed here only if a handle
  // remains.
  if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
}

// Each dialog is created without a writer, so its page list must stand on defaults alone. The
// first title tells the variants apart: the 3D and aspect ratio dialogs put their own page in
// front.
TEST_F(StackedDialogs, TheAudioAnd3dDialogsTitleTheirPages) {
  CAudioStackExportDialog audio;
  ASSERT_TRUE(audio.Create(kStackExportTemplate, nullptr));
  mfc::testing::Settle();
  EXPECT_EQ(Items(PageList(audio)).front(), "Format");
  EXPECT_EQ(Items(PageList(audio)).back(), "File Path");
  audio.DestroyWindow();

  C3dVideoStackExportDialog video3d;
  C3dInfo2 info;
  info.SetAnaglyphColor(kAnaglyphGreyScale);
  // Set before creation like the writer's data, so that the filter list is already filled for grey
  // scale, with three entries, when the window is up.
  video3d.Set3dInfo(info);
  ASSERT_TRUE(video3d.Create(kStackExportTemplate, nullptr));
  mfc::testing::Settle();
  EXPECT_EQ(Items(PageList(video3d)).front(), "3D");
  EXPECT_EQ(Items(video3d.GetAnaglyphPanel().GetFilter()).size(), 3u);
  video3d.DestroyWindow();

  CAspectRatioVideoStackExportDialog ratio;
  ASSERT_TRUE(ratio.Create(kStackExportTemplate, nullptr));
  mfc::testing::Settle();
  EXPECT_EQ(Items(PageList(ratio)).front(), "AspectRatio");
  ratio.DestroyWindow();
}

}  // namespace
