// The tag panel, the one-tag dialog through the tag list, and the tag editor
// with OK and Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/TagPanels.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/host_support.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// Gives the row with exactly this text, or -1 if there is none. The search covers the whole list.
int IndexOf(CComboBox& list, const char* text) { return list.FindStringExact(-1, text); }

// The tag list with the one-tag dialog opened modeless: the test plays the
// user, then the dialog's answer is taken as OK or Cancel.
class ScriptedTagList : public CTagListControl {
 public:
  // Plays the user and returns true for OK or false for Cancel. It must be set before Edit or Add
  // is called, since these run it.
  std::function<bool(CTagEditDialog&)> user;

 protected:
  // Replaces the modal run, so the script can work on the dialog without a message loop of its
  // own. The window is gone when this returns, so the list has to take the result from the
  // dialog's data and not from its controls.
  bool RunDialog(CTagEditDialog& dialog) override {
    EXPECT_TRUE(dialog.Create(kObjectEditTemplate, nullptr));
    dialog.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
    const bool ok = user(dialog);
    dialog.DestroyWindow();
    return ok;
  }
};

class TagEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is a virtual one (LVS_OWNERDATA): it stores no texts and asks for them row by row.
    // The control is made with the host and then taken over by the list object under its id, 100.
    ASSERT_TRUE(
        CreateHost(host, 32411, 340, 200,
                   {dlg::Control("", 100, "SysListView32", LVS_REPORT | LVS_OWNERDATA | WS_BORDER, 0, 0, 320, 180)}));
    ASSERT_TRUE(list.SubclassDlgItem(100, &host));
    host.ShowWindow(SW_SHOW);
    tags.AddValue("TP1", "Ann");
    tags.AddValue("TCO", "Polka");
    list.SetObject(&tags);
    mfc::testing::Settle();
  }
  void TearDown() override {
    list.SetObject(nullptr);
    host.DestroyWindow();
  }
  // Index -1 addresses every row, so the old selection is cleared before one row is marked.
  // Otherwise a second call could leave two rows selected.
  void SelectRow(int row) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }

  // Declared first, so the maps exist before the tags and the list are built and are destroyed
  // after them.
  CTagMaps maps;
  CMediaTags tags;
  CDialog host;
  ScriptedTagList list;
};

TEST_F(TagEditing, TheListShowsFriendlyNamesAndTheSummaryNamesTheTag) {
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetObjectText(tags.GetValue(0), 0, false), "Artist");
  EXPECT_EQ(list.GetObjectText(tags.GetValue(0), 1, false), "Ann");
  // Column 0 is the name and column 1 the value. There is no column 2, and it answers with a fixed
  // text.
  EXPECT_EQ(list.GetObjectText(tags.GetValue(0), 2, false), "Error");
  EXPECT_EQ(list.GetObjectText(nullptr, 0, false), "-");
  CTagController controller;
  controller.SetObject(tags.FindValue("TCO"), true);
  EXPECT_STREQ(controller.GetText(), "Genre: Polka");
  CNamedValue unknown;
  unknown.SetName("ZZZ");
  unknown.SetValue("x");
  controller.SetObject(&unknown, true);
  EXPECT_STREQ(controller.GetText(), "ZZZ: x") << "a tag the table does not name shows its id";
  // The unknown tag was declared after the controller and is destroyed first, so the controller
  // lets go of it here.
  controller.SetObject(nullptr, false);
}

TEST_F(TagEditing, ThePanelSwapsTheEntryForTheGenreList) {
  // The script runs later, inside Edit, on the dialog's copy of the first row. Each step checks
  // the controls and that copy together.
  list.user = [&](CTagEditDialog& dialog) {
    CTagPanel& panel = dialog.GetPanel();
    EXPECT_EQ(Selected(panel.GetTagList()), "Artist");
    EXPECT_TRUE(panel.GetValueEntry().IsWindowVisible());
    EXPECT_FALSE(panel.GetValueList().IsWindowVisible());
    EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetValueEntry()), "Ann");

    mfc::testing::Choose(&panel.GetTagList(), IndexOf(panel.GetTagList(), "Genre"));
    // Picking another tag changes only the name in the copy. The value stays, even though the
    // genre list cannot show it.
    EXPECT_EQ(dialog.GetData().GetName(), "TCO");
    EXPECT_FALSE(panel.GetValueEntry().IsWindowVisible());
    EXPECT_TRUE(panel.GetValueList().IsWindowVisible());
    EXPECT_EQ(Selected(panel.GetValueList()), "") << "Ann is no genre";
    EXPECT_EQ(dialog.GetData().GetValue(), "Ann") << "kept until a genre is picked";
    mfc::testing::Choose(&panel.GetValueList(), IndexOf(panel.GetValueList(), "Tango"));
    EXPECT_EQ(dialog.GetData().GetValue(), "Tango") << "a genre is stored as its text";
    mfc::testing::SaveScreenshot(&dialog, "tag_edit_dialog");
    return true;
  };
  SelectRow(0);
  list.Edit();
  // Only the value comes back to the edited tag.
  EXPECT_EQ(tags.FindValue("TP1")->GetValue(), "Tango");
  // The dialog ended with the name TCO, but the edit belongs to the row it was opened for. So TP1
  // takes the value, and the real genre tag keeps its own.
  EXPECT_EQ(tags.FindValue("TCO")->GetValue(), "Polka");
}

TEST_F(TagEditing, AddingReplacesRemovesOrAppends) {
  auto add = [&](const char* friendly, const char* value, bool ok) {
    // Captured by value, because the script is kept in the list after this call has returned and
    // its parameters are gone.
    list.user = [=](CTagEditDialog& dialog) {
      CTagPanel& panel = dialog.GetPanel();
      mfc::testing::Choose(&panel.GetTagList(), IndexOf(panel.GetTagList(), friendly));
      // Emptying the entry first makes the typed text the whole value. With an empty text nothing
      // is typed, and Return commits the empty entry.
      panel.GetValueEntry().SetWindowText("");
      mfc::testing::Type(&panel.GetValueEntry(), value);
      mfc::testing::PressKey(&panel.GetValueEntry(), WXK_RETURN);
      return ok;
    };
    list.Add();
  };
  add("Title", "Song", false);
  EXPECT_EQ(tags.FindValue("TT2"), nullptr) << "cancelled";
  add("Title", "Song", true);
  ASSERT_NE(tags.FindValue("TT2"), nullptr);
  EXPECT_EQ(tags.FindValue("TT2")->GetValue(), "Song");
  EXPECT_EQ(list.GetItemCount(), 3);
  // The artist tag is already there, so adding it again replaces "Ann" instead of making a second
  // entry.
  add("Artist", "Bea", true);
  EXPECT_EQ(tags.FindValue("TP1")->GetValue(), "Bea");
  add("Artist", "", true);
  EXPECT_EQ(tags.FindValue("TP1"), nullptr) << "an empty value removes the tag";
  EXPECT_EQ(list.GetItemCount(), 2);
}

// The editor opened modally: the test edits its copy, then leaves.
class ScriptedEditor : public CTagEditorDialog {
 public:
  std::function<void(ScriptedEditor&)> user;
  UINT leaveWith = IDOK;
  // The script runs before the modal loop starts. The closing command is only posted, so it is
  // handled once this function has returned.
  BOOL OnInitDialog() override {
    BOOL result = CTagEditorDialog::OnInitDialog();
    user(*this);
    PostMessage(WM_COMMAND, MAKEWPARAM(leaveWith, BN_CLICKED), 0);
    return result;
  }
};

TEST(TagEditor, OkGivesTheEditedTagsAndCancelKeepsTheFilesTags) {
  CTagMaps maps;
  CMediaTags file;
  file.AddValue("TP1", "Ann");
  // Cancel comes first so that the same tags can serve both rounds: the second starts from one tag
  // only if the first changed nothing.
  for (UINT leave : {IDCANCEL, IDOK}) {
    ScriptedEditor editor;
    editor.SetTags(file);
    editor.leaveWith = leave;
    editor.user = [](ScriptedEditor& e) {
      EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&e), "Tag Editor");
      EXPECT_EQ(e.GetList().GetItemCount(), 1);
      e.GetTags().FindValue("TP1")->SetValue("Bea");
      e.GetTags().AddValue("TT2", "Song");
      // The tag was added to the editor's tags and not through the list, so the list must have
      // followed the change by itself.
      EXPECT_EQ(e.GetList().GetItemCount(), 2);
      // "Remove..." reaches the list's own delete, which keeps the tags.
      e.GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
      e.SendMessage(WM_COMMAND, MAKEWPARAM(kTagEditorRemoveId, BN_CLICKED), 0);
      EXPECT_EQ(e.GetTags().GetValueCount(), 2);
    };
    // The modal call returns the id of the button that closed the dialog, so it shows that the
    // posted command was the one that ended it.
    ASSERT_EQ(editor.DoModal(), static_cast<INT_PTR>(leave));
    // The editor does not write to the tags it was given. The caller takes the edited copy over,
    // and does so only after OK.
    if (leave == IDOK) file = editor.GetTags();
    EXPECT_EQ(file.FindValue("TP1")->GetValue(), leave == IDOK ? "Bea" : "Ann");
    EXPECT_EQ(file.GetValueCount(), leave == IDOK ? 2 : 1);
  }
}

}  // namespace
