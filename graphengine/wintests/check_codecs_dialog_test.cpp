// The untested-codecs dialog: one row per candidate with its check box,
// a cleared box marking the codec skipped at once, and the two answers.
#include <gtest/gtest.h>

#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/control/CheckCodecsDialog.h"
#include "graphengine/control/TestAdministrators.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

struct Row {
  std::string name;
  bool checked;
  bool operator==(const Row&) const = default;
};

// Reads the list as shown, clears the named row's box, then answers.
class Probe : public CCheckCodecsDialog {
 public:
  // The base call runs first because it fills the list. The rows are copied before any box is
  // cleared, so they hold the state the dialog opened with.
  BOOL OnInitDialog() override {
    BOOL result = CCheckCodecsDialog::OnInitDialog();
    CListCtrl& list = GetList();
    for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back({list.GetItemText(i, 0).str(), !!list.GetCheck(i)});
    GetWindowText(caption);
    columnWidth = list.GetColumnWidth(0);
    checkBoxes = (list.GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0;
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemText(i, 0).str() == clear) list.SetCheck(i, FALSE);
    mfc::testing::SaveScreenshot(this, "check_codecs_dialog");
    // Posted, not sent, so the answer is handled after initialisation has returned and the
    // dialog's own message loop runs. DoModal then ends without a user.
    PostMessage(WM_COMMAND, answer, 0);
    return result;
  }
  std::vector<Row> rows;
  CString caption;
  int columnWidth = 0;
  bool checkBoxes = false;
  std::string clear;
  UINT answer = IDOK;
};

TEST(CheckCodecsDialog, ListsTheCodecsWithTheirCheckBoxes) {
  CVideoCodecsInfo catalogue(false);
  CTestCandidateList candidates;
  for (const char* name : {"Zeta Codec", "Alpha Codec", "Beta Codec"}) candidates.AddCandidate(catalogue.Add(name, ""));
  // The names went in as Zeta, Alpha, Beta, yet index 1 is Beta: the candidate list keeps them by
  // name, so Alpha is 0, Beta 1 and Zeta 2.
  static_cast<CCodecInfo*>(candidates.GetAt(1))->SetSkipped(true);  // Beta

  Probe dialog;
  dialog.SetTitle("Load new video codecs");
  dialog.SetText("The following video codecs are not tested. ");
  dialog.SetCodecs(&candidates);
  dialog.clear = "Zeta Codec";
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // Zeta still reads as checked here because its row was recorded before the probe cleared the
  // box.
  EXPECT_EQ(dialog.rows, (std::vector<Row>{{"Alpha Codec", true}, {"Beta Codec", false}, {"Zeta Codec", true}}));
  EXPECT_EQ(dialog.caption.str(), "Load new video codecs");
  EXPECT_TRUE(dialog.checkBoxes);
  EXPECT_EQ(dialog.columnWidth, 400);
  EXPECT_TRUE(static_cast<CCodecInfo*>(candidates.GetAt(2))->GetSkipped()) << "the cleared box marks Zeta skipped";
  EXPECT_FALSE(static_cast<CCodecInfo*>(candidates.GetAt(0))->GetSkipped());

  Probe skipAll;
  skipAll.SetCodecs(&candidates);
  skipAll.answer = IDCANCEL;
  EXPECT_EQ(skipAll.DoModal(), IDCANCEL);
  EXPECT_EQ(skipAll.rows.size(), 3u);
  // Alpha was left unskipped by the first dialog, so its changed text in column 1 comes from the
  // second one, which was answered with IDCANCEL.
  EXPECT_EQ(skipAll.GetList().GetObjectText(candidates.GetAt(0), 1, false).str(), "Error");
}

}  // namespace
