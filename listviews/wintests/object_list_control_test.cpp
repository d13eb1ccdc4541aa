/*
 * Runs the object list controls in a real frame window over a list of three named values.
 * SetObject makes a row for each item; after that the tests change the list, its objects, the
 * check boxes or the selection and compare the rows, the objects and the recorded broadcasts.
 * Notifications that a parent window would pass back are built by hand and sent through
 * ReflectChildNotify. The last test needs no window and checks how tool tip text is cut to a
 * buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/persist/PersistList.h"
#include "datakit/PropertyList.h"
#include "listviews/ObjectListControl.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;
constexpr int kListId = 900;

// The value is created with new and handed to a list; a test that takes it out again with Remove
// deletes it itself.
CPropertyValue* Value(const char* name, const char* value) {
  auto* v = new CPropertyValue;
  v->SetName(name);
  v->SetValue(value);
  return v;
}

// Rows of (name, value) with check boxes: a value of "on" is checked.
template <class Base>
class NamesList : public Base {
 public:
  // The answer CheckObject gives, so a test can play an object that refuses the change.
  bool accept = true;
  std::vector<std::string> checks;
  void CreateListHeaders() override {
    this->InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    this->InsertColumn(1, "Value", LVCFMT_LEFT, 120);
  }
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override {
    auto* v = static_cast<CPropertyValue*>(object);
    // The prefix shows in a test whether a text was asked for as a tool tip or as a cell.
    if (forToolTip) return CString("tip ") + v->GetName();
    return column == 0 ? v->GetName() : v->GetValue();
  }
  bool GetObjectChecked(CPersistObject* object) override {
    return static_cast<CPropertyValue*>(object)->GetValue() == "on";
  }
  bool CheckObject(CPersistObject* object, bool checked) override {
    auto* v = static_cast<CPropertyValue*>(object);
    checks.push_back(std::string(v->GetName().c_str()) + (checked ? " on" : " off"));
    // On a refusal the value stays as it was, so GetObjectChecked goes on giving the old state for
    // the row.
    if (accept) v->SetValue(checked ? "on" : "off");
    return accept;
  }
};

// Counts the selection broadcasts of a top display.
class SelectionLog : public CListener {
 public:
  std::vector<std::pair<CObjectDisplay*, bool>> seen;
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kDisplaySelectionMessage) {
      // The message passes the display as p and a pointer to the selected flag as q. The flag is
      // copied at once, as the pointer need not stay valid after the call.
      seen.emplace_back(static_cast<CObjectDisplay*>(const_cast<void*>(p)), *static_cast<const bool*>(q));
      return true;
    }
    return CListener::ListenToMessage(message, p, q);
  }
};

class ObjectListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = new CFrameWnd;
    ASSERT_TRUE(host->Create(nullptr, "Lists", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    for (const char* n : {"alpha", "beta", "gamma"}) items.Add(Value(n, "off"));
  }
  // The controls are locals of the test body and are gone by now, so the parent window goes last.
  // The frame is not deleted here because a CFrameWnd deletes itself when its window is destroyed.
  void TearDown() override { host->DestroyWindow(); }
  template <class List>
  void Make(List& list, DWORD style = 0) {
    // A failed ASSERT_TRUE returns from this helper only, not from the test that called it.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, CRect(0, 0, 380, 250), host, kListId));
    // Comes before SetObject in the tests, so the check boxes are there when the rows are made.
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  }
  CFrameWnd* host = nullptr;
  CPersistList items;
};

TEST_F(ObjectListTest, RowsFollowTheListAndItsObjects) {
  NamesList<CObjectListControl> list;
  Make(list);
  list.SetObject(&items);
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(1, 0), "beta");
  EXPECT_EQ(list.GetListDisplay(1), list.GetChildDisplay(1));
  EXPECT_EQ(list.GetListIndex(list.GetChildDisplay(2)), 2);
  EXPECT_EQ(list.GetListIndex(nullptr), -1);

  CPropertyValue* delta = Value("delta", "on");
  // The order is now alpha, beta, delta, gamma: the new row takes index 2 and gamma moves to 3.
  items.AddAt(delta, 2);
  ASSERT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(list.GetItemText(2, 0), "delta");
  EXPECT_EQ(list.GetItemText(2, 1), "on");
  EXPECT_TRUE(list.IsItemChecked(2)) << "a new row takes its object's check state";
  EXPECT_EQ(list.GetListDisplay(2)->GetObject(), delta);

  // An object loaded anew refreshes its row.
  CPropertyValue* beta = static_cast<CPropertyValue*>(items.GetAt(1));
  beta->SetValue("on");
  beta->Notify(1, 0, 0);
  EXPECT_EQ(list.GetItemText(1, 1), "on");
  EXPECT_TRUE(list.IsItemChecked(1));

  // Remove comes before delete so that the list lets go of the object while it still exists. Gamma
  // then moves back from row 3 to row 2.
  items.Remove(delta);
  delete delta;
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(2, 0), "gamma");

  list.SetObject(nullptr);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.GetChildDisplayCount(), 0);
}

TEST_F(ObjectListTest, OwnerDataRowCountFollowsTheList) {
  NamesList<CFastObjectListControl> list;
  Make(list, LVS_OWNERDATA);
  list.SetObject(&items);
  EXPECT_EQ(list.GetItemCount(), items.GetItemCount());
  // With LVS_OWNERDATA the control keeps a row count but no texts, so the count must be brought up
  // to date on every change of the list. The order is now alpha, delta, beta, gamma.
  items.AddAt(Value("delta", "x"), 1);
  EXPECT_EQ(list.GetItemCount(), items.GetItemCount());
  EXPECT_EQ(list.FindDisplayFromHandle(1)->GetObject(), items.GetAt(1));
  EXPECT_EQ(list.GetChildDisplayHandle(list.GetChildDisplay(3)), 3);
  Settle();
  // The list asks for the cells it shows.
  EXPECT_EQ(list.GetWx() != nullptr, true);
  // The request an owner-data list sends to its parent when it needs a cell: row 1, column 0, with
  // a buffer for the text. "delta" and its end mark take 6 of the 8 bytes.
  NMLVDISPINFO info{};
  char text[8] = {};
  info.hdr.code = LVN_GETDISPINFO;
  info.item.mask = LVIF_TEXT | LVIF_IMAGE;
  info.item.iItem = 1;
  info.item.iSubItem = 0;
  info.item.pszText = text;
  info.item.cchTextMax = sizeof text;
  // Starts at a value the handler does not answer, so the 0 below must come from the handler.
  LRESULT result = -1;
  ASSERT_TRUE(CWnd::ReflectChildNotify(&list, WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&info), &result));
  EXPECT_STREQ(text, "delta");
  EXPECT_EQ(result, 0);
  CPersistObject* gone = items.GetAt(0);
  items.Remove(gone);
  delete gone;
  EXPECT_EQ(list.GetItemCount(), 3);
  items.Clear();
  EXPECT_EQ(list.GetItemCount(), 0);
  // A display that belongs to no row; the refresh must cope with finding no index for it.
  CObjectDisplay stray;
  list.RefreshOneDisplay(&stray);  // not shown: ignored
}

TEST_F(ObjectListTest, RefusedCheckRevertsWithoutASecondCall) {
  NamesList<CObjectListControl> list;
  Make(list);
  list.SetObject(&items);
  CRect row;
  ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
  list.accept = false;
  list.checks.clear();
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 4, row.top + 2));
  // One call exactly: setting the box back after the refusal changes the item's state again, and
  // that must not reach CheckObject as "alpha off".
  EXPECT_EQ(list.checks, std::vector<std::string>{"alpha on"});
  EXPECT_FALSE(list.IsItemChecked(0));
  EXPECT_EQ(static_cast<CPropertyValue*>(items.GetAt(0))->GetValue(), "off");

  list.accept = true;
  list.checks.clear();
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 4, row.top + 2));
  EXPECT_TRUE(list.IsItemChecked(0));
  EXPECT_EQ(static_cast<CPropertyValue*>(items.GetAt(0))->GetValue(), "on");
  // Only the first call is compared, so the number of calls for an accepted check is left open.
  ASSERT_FALSE(list.checks.empty());
  EXPECT_EQ(list.checks.front(), "alpha on");
}

TEST_F(ObjectListTest, SelectionIsBroadcastOncePerChange) {
  NamesList<CObjectListControl> list;
  Make(list);
  list.SetObject(&items);
  SelectionLog log;
  list.AddListener(&log);
  CObjectDisplay* second = list.GetChildDisplay(1);
  // Selects through the control rather than through a display, to show that the item's state
  // change alone brings the broadcast and marks the display.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_EQ(log.seen.size(), 1u);
  EXPECT_EQ(log.seen[0].first, second);
  EXPECT_TRUE(log.seen[0].second);
  EXPECT_TRUE(second->IsSelected());

  log.seen.clear();
  list.SelectChild(second, true);  // already selected: nothing
  EXPECT_TRUE(log.seen.empty());
  list.SelectChild(second, false);
  ASSERT_EQ(log.seen.size(), 1u);
  EXPECT_FALSE(log.seen[0].second);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), 0u) << "deselecting clears selection and focus";
  log.seen.clear();
  list.SelectChild(list.GetChildDisplay(2), true);
  EXPECT_EQ(log.seen.size(), 1u);
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  // The log is declared after the list and so is destroyed first; it is taken off while both still
  // exist.
  list.RemoveListener(&log);
}

TEST_F(ObjectListTest, CellToolTipsAndLabelEdits) {
  NamesList<CObjectListControl> list;
  Make(list);
  list.SetObject(&items);
  Settle();
  CRect row;
  ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
  TOOLINFO info{};
  // The hit code holds column + 1 in its low word, and row 0 gives 1 in the high word. The columns
  // are 120 wide, so x + 30 lies in column 0 and x + 130 in column 1.
  EXPECT_EQ(list.OnToolHitTest(CPoint(row.left + 30, row.top + 2), &info), 0x00010001);
  EXPECT_EQ(info.uId, 0x00010001u);
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(list.OnToolHitTest(CPoint(row.left + 130, row.top + 2), nullptr), 0x00010002) << "row 0, column 1";
  CRect third;
  ASSERT_TRUE(list.GetItemRect(2, &third, LVIR_BOUNDS));
  EXPECT_EQ(list.OnToolHitTest(CPoint(row.left + 30, third.bottom + 40), nullptr), -1) << "beside every row";

  list.EnableToolTips(TRUE);
  EXPECT_EQ(list.TrackToolTip(CPoint(row.left + 30, third.top + 2)), "tip gamma");

  // A cancelled edit hands a null text to the row's display.
  class EditDisplay : public CObjectListDisplay {
   public:
    using CObjectListDisplay::CObjectListDisplay;
    std::vector<std::string> texts;
    // The null text is recorded as a word of its own, since a std::string cannot be built from a
    // null pointer.
    void SetObjectText(char* text, LONG) override { texts.push_back(text != nullptr ? text : "(null)"); }
  };
  class EditList : public NamesList<CObjectListControl> {
   public:
    // Gives each row an EditDisplay, which is what makes the cast at the end of the test valid.
    CObjectDisplay* CreateChildDisplay(CPersistObject* object) override {
      return object != nullptr ? new EditDisplay(this) : nullptr;
    }
  } edits;
  Make(edits);
  edits.SetObject(&items);
  NMLVDISPINFO edit{};
  edit.hdr.code = LVN_ENDLABELEDIT;
  edit.item.iItem = 1;
  edit.item.pszText = nullptr;
  LRESULT result = -1;
  CWnd::ReflectChildNotify(&edits, WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&edit), &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(static_cast<EditDisplay*>(edits.GetChildDisplay(1))->texts, std::vector<std::string>{"(null)"});
}

TEST(ToolTipText, CutsWithoutSplittingCharacters) {
  char narrow[8];
  // "abc" takes 3 bytes and each accented letter 2. With a limit of 6 the first letter fits at 5
  // bytes; the second would need 7, so it is left out whole.
  CopyToolTipText("abc\xC3\xA9\xC3\xA9", narrow, 6);
  EXPECT_STREQ(narrow, "abc\xC3\xA9");
  char16_t wide[4];
  // Here the limit counts 16-bit units: the accented letter takes one, so three characters fit and
  // the fourth place is for the end mark.
  CopyToolTipText("a\xC3\xA9z!", wide, 3);
  EXPECT_EQ(std::u16string(wide), u"a\u00e9z");
  std::string longText(600, 'x');
  char buffer[kToolTipBufferSize];
  CopyToolTipText(longText.c_str(), buffer, kToolTipBufferSize - 1);
  // The limit is one less than the buffer, so the 600 characters are cut to 519 and the end mark
  // still fits.
  EXPECT_EQ(std::string(buffer).size(), 519u);
}

}  // namespace
