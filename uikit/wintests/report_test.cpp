/*
 * Tests the report list control inside a dialog that records the messages it sends to its parent.
 * The fixture creates the dialog, whose data exchange attaches the control, then sets three
 * columns and makes the report sortable before each test. The tests fill rows, call the control
 * directly or send it keys and mouse clicks, and compare the cell texts, row states and recorded
 * messages.
 */
#include "uikit/controls/ReportCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "uikit/app/WindowsUtils.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kReportTemplate = 32500;
constexpr int kReport = 1501;

void RegisterReportHost() {
  DialogTemplate t;
  t.id = kReportTemplate;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 260;
  t.cy = 160;
  t.caption = "Report";
  // Created as a plain system list in report view, since columns and their cells show only there;
  // ReportHost attaches its own control class to it.
  t.items = {dlg::Control("", kReport, "SysListView32", LVS_REPORT | WS_BORDER | WS_VISIBLE, 5, 5, 250, 150)};
  RegisterDialogTemplate(t);
}

// The parent: records the report's messages.
class ReportHost : public CDialog {
 public:
  ReportHost() : CDialog(kReportTemplate) {}
  CReportCtrl report;
  // Each entry holds the message and its two parameters in the order of arrival. It is never
  // cleared, so the counts the tests expect run on through the whole test.
  std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> heard;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kReport, report);
  }
  LRESULT Record(UINT message, WPARAM w, LPARAM l) {
    heard.push_back({message, {w, l}});
    return 0;
  }
  // An ON_MESSAGE handler is not told which message it was called for, so each message has its own
  // small handler that adds the number.
  afx_msg LRESULT OnChecked(WPARAM w, LPARAM l) { return Record(kReportCheckChangedMessage, w, l); }
  afx_msg LRESULT OnSorted(WPARAM w, LPARAM l) { return Record(kReportSortedMessage, w, l); }
  afx_msg LRESULT OnEdited(WPARAM w, LPARAM l) { return Record(kReportEditedMessage, w, l); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReportHost, CDialog)
ON_MESSAGE(kReportCheckChangedMessage, OnChecked)
ON_MESSAGE(kReportSortedMessage, OnSorted)
ON_MESSAGE(kReportEditedMessage, OnEdited)
END_MESSAGE_MAP()

class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterReportHost();
    ASSERT_TRUE(host.Create(kReportTemplate));
    host.ShowWindow(SW_SHOW);
    // Must follow Create, because the report has no window before the dialog exists.
    ASSERT_TRUE(report().SetColumnHeader("Name,150;Size,60,2;;Type"));
    report().SetSortable(true);
  }
  void TearDown() override { host.DestroyWindow(); }
  CReportCtrl& report() { return host.report; }
  // Reads one column from top to bottom, so a test can compare the whole row order at once.
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (int row = 0; row < report().GetItemCount(); ++row) out.push_back(report().GetItemText(row, column).str());
    return out;
  }
  void Fill(std::vector<const char*> names) {
    // Inserting at the current count appends, so the rows keep the order of the list.
    for (const char* name : names) report().InsertItem(report().GetItemCount(), name);
  }
  // The message has no window handle, as the tests pass it straight to PreTranslateMessage and not
  // through the queue.
  static MSG Key(UINT key) {
    MSG m{};
    m.message = WM_KEYDOWN;
    m.wParam = key;
    return m;
  }
  ReportHost host;
};

using Texts = std::vector<std::string>;

// Columns are separated by semicolons, and their title, width and alignment by commas. The empty
// entry between Size and Type is skipped, and Type, without a width, gets 100. The alignment is
// the control's own code: 2 means right here, although LVCFMT_RIGHT is 1.
TEST_F(Report, ColumnsFromOneText) {
  ASSERT_EQ(report().GetColumnCount(), 3);
  struct Want {
    const char* title;
    int width, fmt;
  } want[] = {{"Name", 150, LVCFMT_LEFT}, {"Size", 60, LVCFMT_RIGHT}, {"Type", 100, LVCFMT_LEFT}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(report().GetHeaderText(i), want[i].title);
    EXPECT_EQ(report().GetColumnWidth(i), want[i].width);
    LVCOLUMN column{};
    column.mask = LVCF_FMT;
    ASSERT_TRUE(report().GetColumn(i, &column));
    // The mask leaves only the alignment, as the format can carry other flags such as those for
    // images.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, want[i].fmt) << i;
  }
  // A text with nothing but empty entries fails, yet the old columns are gone afterwards.
  EXPECT_FALSE(report().SetColumnHeader(";;"));
  EXPECT_EQ(report().GetColumnCount(), 0);
}

// The expected order is that of hexadecimal values: 9, 0A = 10, 10 = 16. As plain text 0A would
// come first and 9 last.
TEST_F(Report, HeaderClicksSortUpThenDown) {
  Fill({"10", "0A", "9"});
  report().OnHeaderClick(0);
  EXPECT_EQ(Column(0), (Texts{"9", "0A", "10"}));
  report().OnHeaderClick(0);
  EXPECT_EQ(Column(0), (Texts{"10", "0A", "9"}));
  ASSERT_EQ(host.heard.size(), 2u);
  EXPECT_EQ(host.heard[0].first, kReportSortedMessage);
  // The first parameter is the column; the second is 1 for ascending and 0 for descending.
  EXPECT_EQ(host.heard[0].second, std::make_pair(WPARAM(0), LPARAM(1)));
  EXPECT_EQ(host.heard[1].second, std::make_pair(WPARAM(0), LPARAM(0)));
  // A changed cell forgets the order: the next click sorts ascending again.
  report().SetItemText(0, 0, "abc");
  EXPECT_EQ(report().GetSortedColumn(), -1);
  report().OnHeaderClick(0);
  EXPECT_EQ(Column(0), (Texts{"9", "0A", "abc"}));
  report().SetSortable(false);
  report().OnHeaderClick(0);
  // Three clicks sorted and sent a message each; the fourth, on the unsortable report, adds none.
  EXPECT_EQ(host.heard.size(), 3u) << "an unsortable report does not sort";
}

// The separator row keeps its place and the rows on either side are sorted among themselves.
// Passing null removes the separator, and the row is then sorted like any other.
TEST_F(Report, SeparatorsDivideTheSort) {
  Fill({"b", "a", "-", "d", "c"});
  report().SetSortSeparator("-");
  report().SortItems(0, true);
  EXPECT_EQ(Column(0), (Texts{"a", "b", "-", "c", "d"}));
  report().SetSortSeparator(nullptr);
  report().SortItems(0, true);
  EXPECT_EQ(Column(0), (Texts{"-", "a", "b", "c", "d"}));
}

// Item data and cell colours belong to the row and must follow it through moving, swapping and
// sorting. The values 100 to 104 tell which row is which.
TEST_F(Report, RecordsTravelWithTheirRows) {
  Fill({"one", "two", "three", "four", "five"});
  for (int row = 0; row < 5; ++row) report().SetItemData(row, 100 + row);
  report().SetItemTextColor(0, 1, RGB(255, 0, 0));
  report().SetItemBkColor(0, -1, RGB(0, 0, 255));  // the whole row
  report().SetItemText(0, 1, 2.50);
  report().SetItemText(1, 1, 3.0);
  report().SetItemText(2, 1, 3.14159, 2);
  // Without a precision, trailing zeros are dropped, together with the point if nothing follows
  // it; a precision of 2 rounds 3.14159 to 3.14.
  EXPECT_EQ(Column(1)[0], "2.5");
  EXPECT_EQ(Column(1)[1], "3");
  EXPECT_EQ(Column(1)[2], "3.14");
  // The result is the row's new index. The other rows move up by one, so row 0 now carries 101.
  EXPECT_EQ(report().MoveToBottom(0), 4);
  EXPECT_EQ(Column(0), (Texts{"two", "three", "four", "five", "one"}));
  EXPECT_EQ(report().GetItemData(4), 100u);
  EXPECT_EQ(report().GetItemTextColor(4, 1), RGB(255, 0, 0));
  EXPECT_EQ(report().GetItemBkColor(4, 2), RGB(0, 0, 255));
  // Only column 1 was given a text colour, so column 0 falls back to the system's.
  EXPECT_EQ(report().GetItemTextColor(4, 0), ::GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(report().GetItemData(0), 101u);
  EXPECT_TRUE(report().SwapItems(0, 4));
  EXPECT_EQ(report().GetItemData(0), 100u);
  EXPECT_EQ(Column(0)[0], "one");
  EXPECT_EQ(report().GetItemBkColor(0, 0), RGB(0, 0, 255));
  // Moving a row to its own place succeeds and returns it, while a row that does not exist gives
  // -1. Asking for such a row's colour gives all bits set, which no RGB value has.
  EXPECT_EQ(report().MoveTo(2, 2), 2);
  EXPECT_EQ(report().MoveTo(9, 0), -1);
  EXPECT_EQ(report().GetItemTextColor(9, 0), 0xFFFFFFFFu);
  report().SortItems(0, true);
  EXPECT_EQ(Column(0), (Texts{"five", "four", "one", "three", "two"}));
  EXPECT_EQ(report().GetItemData(2), 100u);
}

// Covers finding, counting and deleting rows by state, then the rule that single check keeps at
// most one row checked.
TEST_F(Report, StatesSelectRows) {
  Fill({"a", "b", "c", "d"});
  report().SetCheckboxeStyle(RC_CHKBOX_NORMAL);
  EXPECT_TRUE(report().SetItemStates(3, RC_ITEM_SELECTED));
  EXPECT_EQ(report().GetLastItem(RC_ITEM_SELECTED, -1), 3);
  EXPECT_EQ(report().GetFirstItem(RC_ITEM_UNSELECTED), 0);
  EXPECT_EQ(report().GetItemCount(RC_ITEM_UNSELECTED), 3);
  // A state that is not set is reported by a flag of its own, so an unchecked row without the
  // focus carries two such flags besides the selection.
  EXPECT_EQ(report().GetItemStates(3), DWORD(RC_ITEM_SELECTED | RC_ITEM_UNCHECKED | RC_ITEM_UNFOCUSED));
  // Zero names no state, so it is refused.
  EXPECT_FALSE(report().SetItemStates(3, 0));
  report().SetCheck(1);
  report().SetCheck(2);
  // The checked rows lie next to each other, so deleting the first shifts the second into its
  // place; both must still go.
  EXPECT_EQ(report().DeleteAllItems(RC_ITEM_CHECKED), 2);
  EXPECT_EQ(Column(0), (Texts{"a", "d"}));
  // Single check: checking one row unchecks the one checked before, also
  // when that one lies above it.
  report().SetCheckboxeStyle(RC_CHKBOX_SINGLE);
  report().SetCheck(0);
  report().SetCheck(1);
  EXPECT_EQ(report().GetItemCount(RC_ITEM_CHECKED), 1);
  EXPECT_EQ(report().GetFirstItem(RC_ITEM_CHECKED), 1);
  report().SetCheck(0);
  EXPECT_EQ(report().GetFirstItem(RC_ITEM_CHECKED), 0);
  EXPECT_EQ(report().GetItemCount(RC_ITEM_CHECKED), 1);
  report().InvertItems(1);
  // With two rows and one of them checked, exactly one must still be checked afterwards.
  EXPECT_EQ(report().GetItemCount(RC_ITEM_CHECKED), 1);
  EXPECT_EQ(report().DeleteAllItems(), 2);
}

// Walks one edit control through Tab, Escape, Down and Return. The pointer to it is fetched once
// and used again for the later edits.
TEST_F(Report, EditingMovesWithTheKeys) {
  Fill({"one", "two"});
  report().SetItemText(0, 2, "x");
  EXPECT_FALSE(report().StartEdit(0, 0)) << "not editable";
  report().SetEditable(true);
  ASSERT_TRUE(report().StartEdit(0, 2));
  EXPECT_EQ(report().GetItemStates(0) & RC_ITEM_SELECTED, DWORD(RC_ITEM_SELECTED));
  CEdit* editor = report().GetEditControl();
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(editor), "x");
  MSG tab = Key(VK_TAB);
  EXPECT_TRUE(report().PreTranslateMessage(&tab));
  EXPECT_EQ(report().GetEditColumn(), 0) << "after the last column, column 0";
  editor->SetWindowText("uno");
  // Escape throws the typed text away: the cell keeps its old text and the parent hears nothing.
  // The Tab before it was silent too, as that cell had not changed.
  MSG escape = Key(VK_ESCAPE);
  EXPECT_TRUE(report().PreTranslateMessage(&escape));
  EXPECT_FALSE(report().IsEditing());
  EXPECT_EQ(Column(0)[0], "one");
  EXPECT_TRUE(host.heard.empty());

  ASSERT_TRUE(report().StartEdit(0, 0));
  editor->SetWindowText("uno");
  // Down stores the text, reports the change and opens the editor in the row below.
  MSG down = Key(VK_DOWN);
  EXPECT_TRUE(report().PreTranslateMessage(&down));
  EXPECT_EQ(report().GetEditItem(), 1);
  EXPECT_EQ(Column(0)[0], "uno");
  ASSERT_EQ(host.heard.size(), 1u);
  EXPECT_EQ(host.heard[0].first, kReportEditedMessage);
  EXPECT_EQ(host.heard[0].second, std::make_pair(WPARAM(0), LPARAM(0)));
  // Here there is no row below, so the key is not consumed and the editor stays open for the
  // Return that follows.
  EXPECT_FALSE(report().PreTranslateMessage(&down)) << "the last row keeps the normal handling";
  MSG enter = Key(VK_RETURN);
  EXPECT_TRUE(report().PreTranslateMessage(&enter));
  EXPECT_FALSE(report().IsEditing());
  EXPECT_EQ(host.heard.size(), 1u) << "an unchanged cell sends nothing";
  MSG space = Key(VK_SPACE);
  EXPECT_TRUE(report().PreTranslateMessage(&space)) << "space is swallowed";
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&host, "report-control").empty());
}

// Sends real mouse messages, since the check box style is applied to the user's clicks and not
// only to calls of SetCheck.
TEST_F(Report, ClicksOnCheckBoxesFollowTheStyle) {
  Fill({"a", "b", "c"});
  report().SetCheckboxeStyle(RC_CHKBOX_NORMAL);
  Settle();
  auto clickCheck = [&](int row) {
    CRect r;
    report().GetItemRect(row, &r, LVIR_BOUNDS);
    LVHITTESTINFO hit{};
    // The size and place of the check box are up to the platform, so the point is searched for
    // along the row's middle, in its first 40 pixels, until the hit test reports the state icon.
    for (int x = r.left; x < r.left + 40; ++x) {
      hit.pt = CPoint(x, r.CenterPoint().y);
      report().SubItemHitTest(&hit);
      if (hit.flags & LVHT_ONITEMSTATEICON) break;
    }
    report().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
    report().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
  };
  clickCheck(1);
  // Toggling is the list's own work. Where the platform does not do it, the rest of the test has
  // nothing to check and is skipped, not failed.
  if (!report().GetCheck(1)) GTEST_SKIP() << "the platform's list does not toggle check boxes on a click";
  ASSERT_EQ(host.heard.size(), 1u);
  EXPECT_EQ(host.heard[0].first, kReportCheckChangedMessage);
  // The parameters are the row and the mouse message that caused the change; the click selects the
  // row as well.
  EXPECT_EQ(host.heard[0].second, std::make_pair(WPARAM(1), LPARAM(WM_LBUTTONDOWN)));
  EXPECT_EQ(report().GetFirstItem(RC_ITEM_SELECTED), 1);
  // Single check: the row checked before is unchecked, one message.
  report().SetCheckboxeStyle(RC_CHKBOX_SINGLE);
  clickCheck(2);
  EXPECT_FALSE(report().GetCheck(1));
  EXPECT_TRUE(report().GetCheck(2));
  EXPECT_EQ(host.heard.size(), 2u);
  // Fixed: the click is undone and nothing is sent.
  report().SetCheckboxeStyle(RC_CHKBOX_DISABLED);
  clickCheck(0);
  EXPECT_FALSE(report().GetCheck(0));
  EXPECT_EQ(host.heard.size(), 2u);
}

TEST_F(Report, ImagesOfCellsAndHeaders) {
  Picture strip;
  strip.width = 32;
  strip.height = 16;
  // Four bytes per pixel, so 32 × 16 × 4 = 2048 bytes. The strip is cut into squares of its
  // height, which makes two images.
  strip.bgra.assign(32 * 16 * 4, 200);
  RegisterBitmapResource(32501, strip);
  Fill({"one"});
  // Null is no failure here: there was no earlier list to return, and the new one is in place on
  // the next line.
  EXPECT_EQ(report().SetImageList(32501), nullptr);
  ASSERT_NE(report().GetImageList(), nullptr);
  EXPECT_EQ(report().GetImageList()->GetImageCount(), 2);
  EXPECT_TRUE(report().SetItemImage(0, 0, 1));
  EXPECT_EQ(report().GetItemImage(0, 0), 1);
  EXPECT_FALSE(report().SetItemImage(5, 0, 1));
  // A missing row yields -1, which no valid image index can be.
  EXPECT_EQ(report().GetItemImage(5, 0), -1);
  EXPECT_TRUE(report().SetHeaderImage(1, 0, false));
  EXPECT_EQ(report().GetHeaderImage(1), 0);
  EXPECT_NE(report().GetHeaderCtrl()->GetImageList(), nullptr) << "the header took the small-image list";
  // The mask names just the text and the parameter, so the image argument of -1 is not used.
  const int row = report().InsertItem(LVIF_TEXT | LVIF_PARAM, 1, "two", 0, 0, -1, 77);
  EXPECT_EQ(report().GetItemData(row), 77u);
  // With only LVIF_PARAM in the mask the null text is ignored, and the row keeps its old text.
  EXPECT_TRUE(report().SetItem(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, 78));
  EXPECT_EQ(report().GetItemData(row), 78u);
  EXPECT_STREQ(report().GetItemText(row, 0), "two");
}

}  // namespace
