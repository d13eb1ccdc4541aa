/*
 * Runs the tree, combo box and report views over one list of named values inside a real frame
 * window. Each test attaches the list with SetObject and then acts as the user or as the program
 * would, comparing items, displays and the selection broadcasts that reach a listener. The drag
 * test replaces the system's drag loop with a hook that looks up the dragged object and calls the
 * drop target itself. A listener is added after SetObject and removed before the view goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "corekit/persist/PersistList.h"
#include "datakit/PropertyList.h"
#include "listviews/ObjectViews.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

CPropertyValue* Value(const char* name, const char* value = "off") {
  auto* v = new CPropertyValue;
  v->SetName(name);
  v->SetValue(value);
  return v;
}

// The cast is unchecked, so an object shown through this function must be a CPropertyValue; a view
// with other kinds of object has to sort them out first.
const char* NameOf(CPersistObject* object) { return static_cast<CPropertyValue*>(object)->GetName().c_str(); }

// Records the object's name with the new state rather than the display, so a whole sequence of
// broadcasts can be compared at once.
class SelectionLog : public CListener {
 public:
  std::vector<std::pair<std::string, bool>> seen;
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message != kDisplaySelectionMessage) return CListener::ListenToMessage(message, p, q);
    auto* display = static_cast<CObjectDisplay*>(const_cast<void*>(p));
    seen.emplace_back(NameOf(display->GetObject()), *static_cast<const bool*>(q));
    return true;
  }
};

class NamesTree : public CObjectTreeControl {
 public:
  CString GetObjectText(CPersistObject* object, int, bool) override { return NameOf(object); }
};

class NamesCombo : public CObjectComboBox {
 public:
  CString GetObjectText(CPersistObject* object, bool) override { return NameOf(object); }
};

// Shows a name and a value column, with "on" as the checked state. The counter tells whether a
// refused check asks the object once or again on the way back.
class NamesReport : public CObjectReportControl {
 public:
  bool accept = true;
  int checks = 0;
  void CreateListHeaders() override {
    InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    InsertColumn(1, "Value", LVCFMT_LEFT, 120);
  }
  CString GetObjectText(CPersistObject* object, int column, bool) override {
    auto* v = static_cast<CPropertyValue*>(object);
    return column == 0 ? v->GetName() : v->GetValue();
  }
  bool GetObjectChecked(CPersistObject* object) override {
    return static_cast<CPropertyValue*>(object)->GetValue() == "on";
  }
  bool CheckObject(CPersistObject* object, bool checked) override {
    ++checks;
    if (accept) static_cast<CPropertyValue*>(object)->SetValue(checked ? "on" : "off");
    return accept;
  }
};

class ObjectViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = new CFrameWnd;
    ASSERT_TRUE(host->Create(nullptr, "Views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    for (const char* n : {"alpha", "beta", "gamma"}) items.Add(Value(n));
  }
  void TearDown() override {
    // The drag test's hook refers to local variables of its body, which are gone by now. Clearing
    // it here also covers a test that stopped early at a failed assertion.
    SetDragDropHook(nullptr);
    host->DestroyWindow();
  }
  CFrameWnd* host = nullptr;
  CPersistList items;
};

TEST_F(ObjectViewsTest, TreeSelectionIsAnnouncedOnceForTheNewItem) {
  NamesTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), host, 901));
  tree.SetObject(&items);
  Settle();
  HTREEITEM first = tree.GetRootItem();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tree.GetItemText(first), "alpha");
  HTREEITEM second = tree.GetNextSiblingItem(first);
  EXPECT_EQ(tree.GetTreeDisplay(second), tree.GetChildDisplay(1));

  SelectionLog log;
  tree.AddListener(&log);
  // Moving from alpha to beta changes two items, yet the log must hold two entries for the two
  // selections and none for alpha losing its own.
  tree.SelectItem(first);
  tree.SelectItem(second);
  EXPECT_EQ(log.seen, (std::vector<std::pair<std::string, bool>>{{"alpha", true}, {"beta", true}}))
      << "nothing for the item deselected";
  EXPECT_EQ(tree.GetSelectionCount(), 1);
  EXPECT_EQ(tree.GetSelection(), tree.GetChildDisplay(1));

  // Items follow the list.
  items.Add(Value("delta"));
  EXPECT_EQ(tree.GetCount(), 4u);
  CPersistObject* gone = items.GetAt(0);
  // Taken out of the list before it is deleted, so the tree drops the item while the object still
  // exists. Beta then becomes the first root item.
  items.Remove(gone);
  delete gone;
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "beta");
  tree.RemoveListener(&log);
}

TEST_F(ObjectViewsTest, TreeShowsTheItemsOfAListUnderItsItem) {
  // A list that is itself an item of the outer list. Its label comes from the value it holds as a
  // member.
  class Folder : public CPersistList {
   public:
    CPropertyValue name;
  };
  class FolderTree : public NamesTree {
   public:
    CString GetObjectText(CPersistObject* object, int column, bool tip) override {
      // Folders must be caught before the base class is asked, because NameOf would treat them as
      // a CPropertyValue, which they are not.
      if (auto* folder = dynamic_cast<Folder*>(object)) return folder->name.GetName();
      return NamesTree::GetObjectText(object, column, tip);
    }
  } folders;
  ASSERT_TRUE(folders.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), host, 906));
  auto* folder = new Folder;
  folder->name.SetName("folder");
  folder->Add(Value("inner one"));
  folder->Add(Value("inner two"));
  items.Add(folder);
  folders.SetObject(&items);
  HTREEITEM top = folders.GetRootItem();
  // Three steps from alpha pass beta and gamma and end at the folder, which is why its display is
  // child 3 below.
  for (int i = 0; i < 3; ++i) top = folders.GetNextSiblingItem(top);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(folders.GetItemText(top), "folder");
  HTREEITEM inner = folders.GetChildItem(top);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(folders.GetItemText(inner), "inner one");
  EXPECT_EQ(folders.GetItemText(folders.GetNextSiblingItem(inner)), "inner two");
  CObjectDisplay* innerDisplay = folders.GetTreeDisplay(inner);
  ASSERT_NE(innerDisplay, nullptr);
  EXPECT_EQ(innerDisplay->GetParentDisplay(), folders.GetChildDisplay(3));
  folders.SelectItem(inner);
  EXPECT_EQ(folders.GetSelection(), innerDisplay) << "found inside its folder";
  EXPECT_EQ(folders.GetSelectionCount(), 1);
  folder->Add(Value("inner three"));
  // Four items at the top (alpha, beta, gamma, folder) and three inside the folder make 7, so
  // adding to an inner list reaches the tree as well.
  EXPECT_EQ(folders.GetCount(), 7u);
  folders.SetObject(nullptr);
  EXPECT_EQ(folders.GetCount(), 0u);
}

TEST_F(ObjectViewsTest, TreeDragsAnEntryAndItsDropTargetRefusesWithNoCursor) {
  NamesTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), host, 902));
  tree.SetObject(&items);
  Settle();
  HTREEITEM second = tree.GetNextSiblingItem(tree.GetRootItem());
  CRect r;
  ASSERT_TRUE(tree.GetItemRect(second, &r, TRUE));
  // A point on the label itself: TRUE asks for the rectangle of the text only, and the point is 2
  // pixels in from its left edge and halfway down.
  CPoint onSecond(r.left + 2, r.top + r.Height() / 2);

  CPersistObject* dragged = nullptr;
  // This and the other start values differ from the expected results, so the test fails if the
  // hook never runs.
  DROPEFFECT over = 99;
  CPersistObject* underCursor = nullptr;
  BOOL dropped = TRUE;
  // Stands in for the drag loop and runs inside the button message sent below, so its results are
  // ready when SendMessage returns.
  SetDragDropHook([&](const COleDataObject& data, DROPEFFECT allowed) {
    EXPECT_EQ(allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    const std::vector<BYTE>* bytes = data.GetBytes(CPersistObjectDropTarget::sPersistObjectFormat);
    EXPECT_TRUE(bytes != nullptr && bytes->size() == sizeof(SPersistObjectDragData));
    // Looked up here because the entry exists only while the drag runs; after the hook returns it
    // is taken out.
    dragged = UPersistObjectDrag::Find(&data);
    // OnDragOver and OnDrop take a pointer to non-const data, while the hook is given a const
    // reference.
    COleDataObject copy = data;
    over = tree.GetDropTarget().OnDragOver(&tree, &copy, MK_LBUTTON, onSecond);
    // Asks the window directly as well: the effect is "none" over any object, so it cannot show
    // whether the hit test found the right one.
    SPersistObjectHit hit{nullptr, onSecond.x, onSecond.y};
    tree.SendMessage(kPersistObjectHitTestMessage, 0, reinterpret_cast<LPARAM>(&hit));
    underCursor = hit.object;
    dropped = tree.GetDropTarget().OnDrop(&tree, &copy, DROPEFFECT_MOVE, onSecond);
    return DROPEFFECT_NONE;
  });
  int entries = UPersistObjectDrag::GetEntryCount();
  tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onSecond.x, onSecond.y));
  EXPECT_EQ(dragged, items.GetAt(1));
  EXPECT_EQ(underCursor, items.GetAt(1));
  EXPECT_EQ(over, DROPEFFECT_NONE) << "no move cursor over a drop that is refused";
  EXPECT_FALSE(dropped);
  EXPECT_EQ(UPersistObjectDrag::GetEntryCount(), entries) << "the entry goes with the drag";
  // The refused drop must leave the list as it was, with beta still second.
  EXPECT_EQ(items.GetItemCount(), 3);
  EXPECT_STREQ(NameOf(items.GetAt(1)), "beta");
}

TEST_F(ObjectViewsTest, ComboSelectionClearsThePreviousOne) {
  NamesCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 200, 120), host, 903));
  combo.SetObject(&items);
  ASSERT_EQ(combo.GetCount(), 3);
  CString text;
  combo.GetLBText(2, text);
  EXPECT_EQ(text, "gamma");
  SelectionLog log;
  combo.AddListener(&log);
  mfc::testing::Choose(&combo, 1);
  mfc::testing::Choose(&combo, 2);
  // The order counts: beta is announced as deselected before gamma is announced as selected. The
  // first choice has nothing to clear and gives a single entry.
  EXPECT_EQ(log.seen, (std::vector<std::pair<std::string, bool>>{{"beta", true}, {"beta", false}, {"gamma", true}}));
  log.seen.clear();
  combo.SetCurSel(-1);
  // Setting the selection from code sends no CBN_SELCHANGE, so the notification is passed to the
  // combo box by hand. With no item chosen there is only the old one to clear.
  CWnd::ReflectChildNotify(&combo, WM_COMMAND, MAKEWPARAM(903, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd),
                           nullptr);
  ASSERT_FALSE(log.seen.empty());
  EXPECT_EQ(log.seen.front(), (std::pair<std::string, bool>{"gamma", false})) << "only the clearing";
  EXPECT_EQ(log.seen.size(), 1u);
  // The other direction: selecting a display moves the selection of the control itself.
  combo.SelectChild(combo.GetChildDisplay(0), true);
  EXPECT_EQ(combo.GetCurSel(), 0);
  combo.RemoveListener(&log);
}

TEST_F(ObjectViewsTest, ReportRowsChecksAndSelection) {
  NamesReport report;
  ASSERT_TRUE(report.Create(host, 904, CRect(0, 0, 380, 250)));
  // Set before SetObject, so the check boxes are there when the rows are made.
  report.SetCheckboxeStyle(RC_CHKBOX_NORMAL);
  report.SetObject(&items);
  ASSERT_EQ(report.GetItemCount(RC_ITEM_ALL), 3);
  // The qualified calls reach the CListCtrl versions by row and column, whatever the report
  // classes declare under the same names.
  EXPECT_EQ(report.CListCtrl::GetItemText(1, 0), "beta");
  EXPECT_EQ(report.GetListDisplay(2), report.GetChildDisplay(2));
  SelectionLog log;
  report.AddListener(&log);
  report.SelectChild(report.GetChildDisplay(0), true);
  EXPECT_EQ(log.seen, (std::vector<std::pair<std::string, bool>>{{"alpha", true}}));
  // Selecting a child gives its row the focus as well as the selection.
  EXPECT_EQ(report.CListCtrl::GetItemState(0, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  log.seen.clear();
  report.SelectChild(report.GetChildDisplay(0), false);
  EXPECT_EQ(log.seen, (std::vector<std::pair<std::string, bool>>{{"alpha", false}}));

  report.accept = false;
  report.checks = 0;
  report.CListCtrl::SetCheck(1, TRUE);
  EXPECT_FALSE(report.IsItemChecked(1)) << "refused";
  // Setting the box back after the refusal must not count as a second check.
  EXPECT_EQ(report.checks, 1);
  report.accept = true;
  report.CListCtrl::SetCheck(1, TRUE);
  EXPECT_TRUE(report.IsItemChecked(1));
  EXPECT_EQ(static_cast<CPropertyValue*>(items.GetAt(1))->GetValue(), "on");

  static_cast<CPropertyValue*>(items.GetAt(2))->SetValue("renamed");
  // The value is changed first and then announced with Notify, and the row must show the new text
  // without SetObject being called again.
  items.GetAt(2)->Notify(1, 0, 0);
  EXPECT_EQ(report.CListCtrl::GetItemText(2, 1), "renamed");
  Settle();
  CRect row;
  ASSERT_TRUE(report.CListCtrl::GetItemRect(0, &row, LVIR_BOUNDS));
  // The point is 40 pixels into the first column, which is 120 wide, so the code is the one for
  // row 0 and column 0.
  EXPECT_EQ(report.OnToolHitTest(CPoint(row.left + 40, row.top + 2), nullptr), 0x00010001);
  report.RemoveListener(&log);
}

}  // namespace
