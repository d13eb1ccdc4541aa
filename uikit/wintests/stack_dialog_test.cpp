// Stacked dialogs: pages of panels chosen from the page list or with
// Previous and Next.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/testing/ToolkitTest.h"
#include "uikit/panels/PanelStack.h"

namespace {

constexpr UINT kPageTemplate = 30101;

class CPage : public CPanel {
 public:
  CPage() : CPanel(kPageTemplate, nullptr) {}
};

// Gives the test access to the base class's buttons and list, and lets two flags answer the OnNext
// and OnFinish hooks. The page infos and panels are members because SetupPanels passes their
// addresses to the stack.
class CThreePages : public CStackExportDialog {
 public:
  void SetupPanels() override {
    mStack.AddPanel(&one, &p1, "One");
    mStack.AddPanel(&two, &p2, "Two");
    mStack.AddPanel(&three, &p3, "Three");
  }
  bool OnNext() override { return allowNext; }
  bool OnFinish() override { return allowFinish; }
  CButton& Next() { return mNext; }
  CButton& Previous() { return mPrevious; }
  CComboBox& Combo() { return mCombo; }
  CStackPanelInfo one, two, three;
  CPage p1, p2, p3;
  bool allowNext = true;
  bool allowFinish = false;
};

// Joins the list's entries with commas in list order, so one comparison checks both which pages
// are present and where they stand; an empty list gives an empty string.
std::string Pages(CComboBox& combo) {
  std::string out;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    out += (i ? "," : "") + std::string(text);
  }
  return out;
}

// Acts as a click on the button with that id. SendMessage returns after the command is handled, so
// the checks that follow see its result.
void Command(CWnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST(StackDialog, PagesButtonsAndTheList) {
  DialogTemplate page;
  page.id = kPageTemplate;
  page.style = WS_CHILD;
  page.cx = 100, page.cy = 40;
  page.items = {dlg::LText("Page", -1, 4, 4, 80, 10)};
  // The template must be known before the dialog is created, because the pages hold only its id.
  RegisterDialogTemplate(page);

  CThreePages dialog;
  dialog.SetFreeFlow(false);
  ASSERT_TRUE(dialog.Create(kStackExportTemplate, nullptr));
  EXPECT_EQ(Pages(dialog.Combo()), "One,Two,Three");
  EXPECT_FALSE(dialog.Combo().IsWindowEnabled()) << "without free flow only the buttons move";
  EXPECT_EQ(dialog.Combo().GetCurSel(), 0);
  EXPECT_FALSE(dialog.Previous().IsWindowEnabled());
  EXPECT_TRUE(dialog.Next().IsWindowEnabled());

  Command(dialog, kStackNextId);
  EXPECT_EQ(dialog.Combo().GetCurSel(), 1);
  dialog.allowNext = false;
  Command(dialog, kStackNextId);
  EXPECT_EQ(dialog.Combo().GetCurSel(), 1) << "the dialog kept its page";
  dialog.allowNext = true;
  Command(dialog, kStackNextId);
  EXPECT_EQ(dialog.Combo().GetCurSel(), 2);
  EXPECT_FALSE(dialog.Next().IsWindowEnabled()) << "last page";

  // A page without an enabled panel leaves the list and comes back in its place.
  dialog.p2.SetEnable(false);
  EXPECT_EQ(Pages(dialog.Combo()), "One,Three");
  dialog.p2.SetEnable(true);
  EXPECT_EQ(Pages(dialog.Combo()), "One,Two,Three");

  // allowFinish is still false, so OnFinish refuses and the window must survive the command.
  Command(dialog, IDOK);
  EXPECT_NE(dialog.GetSafeHwnd(), nullptr) << "OnFinish said no";
  dialog.DestroyWindow();
}

}  // namespace
