/*
 * Checks how a persistent object is shown as a tree and as a flat list of names and values. The
 * dialogs get their object before they are created, and the finished controls are read back as
 * text and compared whole, so order and nesting count too. The tree's storage is also driven
 * directly, with one value of each kind.
 */
#include "uikit/dialogs/ObjectInspector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

// A list of two items of its child class, each a handle of one byte.
class TwoItems {
 public:
  // The bytes are chosen for their hex form: 0xAB shows as AB, and 0x01 must keep its leading zero
  // as 01.
  TwoItems() {
    list.SetChildClassId(CPersistHandle::kType);
    for (const char* byte : {"\xAB", "\x01"}) {
      auto* h = new CPersistHandle;
      h->SetData(byte, 1);
      list.Add(h);
    }
  }
  CPersistList list;
};

// The tree's items depth first, each indented by two blanks per level.
void Walk(CTreeCtrl& tree, HTREEITEM item, int depth, std::vector<std::string>& out) {
  // The loop follows the siblings and the recursion the children. An empty tree has a null root
  // item and adds nothing.
  for (; item; item = tree.GetNextSiblingItem(item)) {
    out.push_back(std::string(2 * depth, ' ') + tree.GetItemText(item).str());
    Walk(tree, tree.GetChildItem(item), depth + 1, out);
  }
}

TEST(ObjectInspector, TheTreeShowsTheListAndItsItemsInOrder) {
  TwoItems items;
  CObjectInspectorDialog dialog;
  dialog.SetObject(&items.list);
  ASSERT_TRUE(dialog.Create(kObjectInspectorTemplate));
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_EQ(caption.str(), "Object Inspector");
  std::vector<std::string> shown;
  Walk(dialog.GetTree(), dialog.GetTree().GetRootItem(), 0, shown);
  const std::vector<std::string> expected = {
      "Object",       "  obj ver: 2500", "  count: 2",        "  item 0",     "    obj ver: 2500",
      "    data: AB", "  item 1",        "    obj ver: 2500", "    data: 01",
  };
  EXPECT_EQ(shown, expected);
  mfc::testing::SaveScreenshot(&dialog, "object_inspector_tree");
  dialog.DestroyWindow();
}

TEST(ObjectInspector, TheListShowsRowsWithoutTheObjectVersion) {
  TwoItems items;
  CObjectPropertyDialog dialog;
  dialog.SetObject(&items.list);
  ASSERT_TRUE(dialog.Create(kObjectPropertyTemplate));
  CListCtrl& list = dialog.GetList();
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < list.GetItemCount(); ++i)
    rows.emplace_back(list.GetItemText(i, 0).str(), list.GetItemText(i, 1).str());
  // The rows are flat: an item has a row with an empty value, followed directly by its fields. The
  // version rows seen in the tree are absent.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Object", ""}, {"count", "2"}, {"item 0", ""}, {"data", "AB"}, {"item 1", ""}, {"data", "01"},
  };
  EXPECT_EQ(rows, expected);
  dialog.DestroyWindow();
}

TEST(ObjectInspector, ValuesOfEveryTypeAsShown) {
  CTreeCtrl tree;
  CDialog host;
  ASSERT_TRUE(host.Create(kObjectInspectorTemplate));
  // Takes over the tree control of the dialog, so the storage can write to it without an object.
  ASSERT_TRUE(tree.SubclassDlgItem(kObjectInspectorTreeId, &host));
  CTreeControlPersistStorage storage("Object", tree);
  storage.Save("bool", true);
  // The casts select the overload of Save. A char is shown as a number, -3, not as a character.
  storage.Save("char", static_cast<char>(-3));
  storage.Save("byte", static_cast<unsigned char>(200));
  storage.Save("short", static_cast<SHORT>(-7));
  storage.Save("ushort", static_cast<USHORT>(65535));
  storage.Save("long", static_cast<LONG>(-1));
  // Shown as signed, so all 32 bits set give -1, while the ushort above stays 65535.
  storage.Save("ulong", static_cast<ULONG>(0xFFFFFFFFu));
  storage.Save("double", 0.5);
  storage.Save("text", "");
  // Shown as 16 hex digits, highest byte first; eight different bytes would reveal a wrong order.
  storage.Save("int64", static_cast<__int64>(0x0102030405060708LL));
  std::vector<std::string> shown;
  Walk(tree, tree.GetRootItem(), 0, shown);
  const std::vector<std::string> expected = {
      "bool: 1",  "char: -3",  "byte: 200",        "short: -7", "ushort: 65535",
      "long: -1", "ulong: -1", "double: 0.500000", "text: ",    "int64: 0102030405060708",
  };
  EXPECT_EQ(shown, expected);
  // Detached before the host is destroyed, so the tree object no longer holds on to a control that
  // is going away.
  tree.UnsubclassWindow();
  host.DestroyWindow();
}

TEST(ObjectInspector, NothingOpensForNoObject) {
  // Both calls only have to return; there is no result to compare.
  CObjectInspectorDialog::ShowObject(nullptr);
  CObjectPropertyDialog::ShowObject(nullptr);
}

}  // namespace
