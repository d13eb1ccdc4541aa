/*
 * Tests that a tree of displays stays in step with the persisted list it shows. SetObject binds a
 * display to an object and builds a child display for each list item; after that the list's add
 * and remove notices reach it through Respond and change its children. A recording root gives out
 * the handles, and its logs of creations, disposals, changes and syncs are what many tests read.
 * Selection is announced by broadcasts that listeners on the parent hear. Displays and objects are
 * linked both ways, so some tests destroy one side before the other.
 */
#include "corekit/persist/ObjectDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"

namespace {

// The root of a view: hands out handles for its direct children and records
// what the display tree asks of it.
class ViewDisplay : public CTopObjectDisplay {
 public:
  // Counts up from 1000, so the first handle is 1001 and none is 0, the answer the lookup below
  // gives for an unknown child. The index is logged in call order and shows where each new child
  // was placed.
  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject*, int index) override {
    handles[child] = ++lastHandle;
    createdAt.push_back(index);
    return lastHandle;
  }
  // Uses find because the subscript would insert an entry for a child that never got a handle.
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override {
    auto it = handles.find(child);
    return it == handles.end() ? 0 : it->second;
  }
  // The handle is logged before the entry is erased, so a test can still compare it once the child
  // is gone.
  void DisposeChildDisplayHandle(CObjectDisplay* child) override {
    disposed.push_back(handles[child]);
    handles.erase(child);
  }
  // Stores the updating flag as it stands during the call, since it can be cleared by the time a
  // test looks.
  void DisplayChanged(CObjectDisplay* display) override { changed.emplace_back(display, display->IsUpdating()); }
  void SyncDisplays() override { ++syncs; }

  std::map<CObjectDisplay*, DisplayHandle> handles;
  DisplayHandle lastHandle = 1000;
  std::vector<int> createdAt;
  std::vector<DisplayHandle> disposed;
  std::vector<std::pair<CObjectDisplay*, bool>> changed;
  int syncs = 0;
};

// Hears the selection broadcasts of one display.
class SelectionListener : public CListener {
 public:
  // For this message p is the display and q points to its new selection state. The bool is copied
  // at once, so heard keeps no pointer to the sender's value.
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kDisplaySelectionMessage)
      heard.push_back({static_cast<const CObjectDisplay*>(p), *static_cast<const bool*>(q)});
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<std::pair<const CObjectDisplay*, bool>> heard;
};

// The list takes ownership, so the returned pointer is borrowed.
CPersistHandle* Item(CPersistList& list) {
  auto* item = new CPersistHandle;
  list.Add(item);
  return item;
}

std::vector<CPersistObject*> Shown(CObjectDisplay& display) {
  std::vector<CPersistObject*> out;
  for (int i = 0; i < display.GetChildDisplayCount(); ++i) out.push_back(display.GetChildDisplay(i)->GetObjectA());
  return out;
}

class ObjectDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) items.push_back(Item(list));
  }
  CPersistList list;  // owning; outlives the display
  std::vector<CPersistObject*> items;
  // Declared after the list, so it is destroyed first, while the list and its items still exist.
  ViewDisplay view;
};

TEST_F(ObjectDisplayTest, FollowsTheListsAdditionsAndRemovals) {
  EXPECT_TRUE(view.SetObject(&list));
  EXPECT_EQ(Shown(view), items);
  EXPECT_EQ(view.createdAt, (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view.GetChildDisplay(i)->GetParentDisplay(), &view);

  CPersistObject* fourth = Item(list);
  ASSERT_EQ(view.GetChildDisplayCount(), 4);
  EXPECT_EQ(view.createdAt.back(), 3);
  EXPECT_EQ(view.GetChildDisplay(3)->GetObjectA(), fourth);

  auto* inserted = new CPersistHandle;
  list.AddAt(inserted, 0);
  EXPECT_EQ(view.GetChildDisplay(0)->GetObjectA(), inserted);
  EXPECT_EQ(view.createdAt.back(), 0);

  // The view now shows inserted, items[0], items[1], items[2], fourth, so index 2 is items[1],
  // whose handle was the second given out, 1002. It must be read here, because the removal ends
  // that display.
  DisplayHandle second = view.GetChildDisplay(2)->GetDisplayHandle();
  view.changed.clear();
  // Remove takes the item out without deleting it, so the test has to delete it.
  list.Remove(items[1]);
  delete items[1];
  EXPECT_EQ(Shown(view), (std::vector<CPersistObject*>{inserted, items[0], items[2], fourth}));
  EXPECT_EQ(view.disposed, std::vector<DisplayHandle>{second});
  // One report covers the removal, and it names the parent rather than the lost child. The log was
  // cleared above so that earlier additions do not count.
  EXPECT_EQ(view.changed.size(), 1u);
  EXPECT_EQ(view.changed[0].first, &view);
}

TEST_F(ObjectDisplayTest, RemovalOfAnItemWithoutDisplayChangesNothing) {
  view.SetObject(&list);
  CPersistHandle stranger;
  int syncs = view.syncs;
  auto removed = reinterpret_cast<LPARAM>(static_cast<void*>(&stranger));
  // The result says whether the notice is one the display follows, not whether anything changed,
  // so it is true although no child shows the stranger.
  EXPECT_TRUE(view.Respond(CPersistList::kItemRemovedNotify, &list, removed, 0));
  EXPECT_EQ(view.GetChildDisplayCount(), 3);
  EXPECT_EQ(view.syncs, syncs);
  EXPECT_TRUE(view.disposed.empty());
  // Only the shown list is followed.
  CPersistList other;
  EXPECT_FALSE(view.Respond(CPersistList::kItemAddedNotify, &other, removed, 0));
  EXPECT_FALSE(view.Respond(FourCC("tghe"), &list, 0, 0));
  EXPECT_EQ(view.GetChildDisplayCount(), 3);
}

TEST_F(ObjectDisplayTest, ReplacingAndUnbindingTheObject) {
  EXPECT_TRUE(view.SetObject(&list));
  // Binding the same object again counts as no change: no second set of children is built and the
  // creation count stays 3.
  EXPECT_FALSE(view.SetObject(&list));
  EXPECT_EQ(view.createdAt.size(), 3u);
  // Null unbinds: the children go, their handles are given back, and the display stops listening
  // to the list and its items. The Item call further down checks that a later addition no longer
  // gets through.
  EXPECT_TRUE(view.SetObject(nullptr));
  EXPECT_EQ(view.GetChildDisplayCount(), 0);
  EXPECT_EQ(view.disposed.size(), 3u);
  EXPECT_TRUE(view.handles.empty());
  EXPECT_EQ(list.GetListenerCount(), 0);
  for (CPersistObject* item : items) EXPECT_EQ(item->GetListenerCount(), 0);
  Item(list);
  EXPECT_EQ(view.GetChildDisplayCount(), 0);
}

TEST_F(ObjectDisplayTest, FindDisplayFromHandleNeverAnswersTheRoot) {
  view.SetObject(&list);
  CObjectDisplay* second = view.GetChildDisplay(1);
  EXPECT_EQ(view.FindDisplayFromHandle(second->GetDisplayHandle()), second);
  EXPECT_TRUE(second->IsDisplayHandle(second->GetDisplayHandle()));
  EXPECT_EQ(view.FindDisplayFromHandle(view.GetDisplayHandle()), nullptr);  // the root's handle is 0
  EXPECT_EQ(view.FindDisplayFromHandle(1), nullptr);
  EXPECT_EQ(second->GetTopDisplay(), &view);
}

TEST_F(ObjectDisplayTest, MakeSelectedWithSingleSelection) {
  view.SetObject(&list);
  SelectionListener listener;
  view.AddListener(&listener);
  CObjectDisplay* first = view.GetChildDisplay(0);
  CObjectDisplay* third = view.GetChildDisplay(2);
  view.MakeSelected(first);
  view.MakeSelected(third);
  EXPECT_EQ(view.GetSelectionCount(), 2);  // several may be selected
  view.SetSingleSelection(true);
  // In single mode, selecting one child drops the others. Two broadcasts from before plus one
  // selection and two deselections make the five counted below.
  view.MakeSelected(view.GetChildDisplay(1));
  EXPECT_EQ(view.GetSelectionCount(), 1);
  EXPECT_EQ(view.GetSelection(), view.GetChildDisplay(1));
  CPointerList selection;
  // The list starts with a stray entry to show that GetSelection replaces its contents instead of
  // appending.
  selection.Add(&view);
  view.GetSelection(selection);
  ASSERT_EQ(selection.GetItemCount(), 1);
  EXPECT_EQ(selection.GetAt(0), view.GetChildDisplay(1));
  EXPECT_EQ(listener.heard.size(), 5u);
  EXPECT_EQ(listener.heard.back(), std::make_pair(static_cast<const CObjectDisplay*>(third), false));
  // The listener is a local and dies before the fixture's view, so it is taken off first.
  view.RemoveListener(&listener);
}

TEST(ObjectDisplayTreeTest, SelectAllSetsTheSubtreeAndEachParentAnnounces) {
  // A list of two lists of two items: a root, two children, four grandchildren.
  CPersistList root;
  for (int i = 0; i < 2; ++i) {
    auto* inner = new CPersistList;
    Item(*inner);
    Item(*inner);
    root.Add(inner);
  }
  ViewDisplay view;
  view.SetObject(&root);
  ASSERT_EQ(view.GetChildDisplayCount(), 2);
  SelectionListener atRoot, atFirst, atSecond;
  view.AddListener(&atRoot);
  CObjectDisplay* first = view.GetChildDisplay(0);
  CObjectDisplay* second = view.GetChildDisplay(1);
  ASSERT_EQ(first->GetChildDisplayCount(), 2);
  first->AddListener(&atFirst);
  second->AddListener(&atSecond);

  // Each parent announces its direct children only: two at the root and two at each inner list,
  // six in all. The root's listener does not hear of the grandchildren.
  view.SelectAll(true);
  EXPECT_EQ(atRoot.heard.size(), 2u);
  EXPECT_EQ(atFirst.heard.size(), 2u);
  EXPECT_EQ(atSecond.heard.size(), 2u);
  EXPECT_EQ(atFirst.heard[1].first, first->GetChildDisplay(1));
  EXPECT_TRUE(atFirst.heard[1].second);
  EXPECT_TRUE(second->GetChildDisplay(1)->IsSelected());
  EXPECT_EQ(view.GetSelectionCount(), 2);

  // Replacing the object deselects first.
  CPersistList empty;
  // The two old children announce their deselection, which takes the root's count from two to
  // four.
  view.SetObject(&empty);
  EXPECT_EQ(atRoot.heard.size(), 4u);
  EXPECT_FALSE(atRoot.heard.back().second);
}

TEST(ObjectDisplayTreeTest, DisplayChangedSeesTheUpdatingFlag) {
  CPersistList list;
  Item(list);
  ViewDisplay view;
  view.SetObject(&list);
  ASSERT_EQ(view.changed.size(), 1u);
  EXPECT_EQ(view.changed[0].first, view.GetChildDisplay(0));
  EXPECT_TRUE(view.changed[0].second);
  EXPECT_FALSE(view.GetChildDisplay(0)->IsUpdating());
}

// A display whose object keeps its children in a list of its own.
class OwnerDisplay : public CObjectDisplay {
 public:
  // Borrowed, and set before SetObject so that the list is there when the display binds.
  CPersistList* childList = nullptr;
  CPersistList* GetList(CPersistObject*) override { return childList; }
};

TEST(ObjectDisplayListTest, ChildrenComeFromTheObjectsList) {
  CPersistHandle owner;
  CPersistList children;
  Item(children);
  OwnerDisplay display;
  display.childList = &children;
  display.SetObject(&owner);
  EXPECT_EQ(display.GetChildList(), &children);
  EXPECT_EQ(display.GetChildDisplayCount(), 1);
  Item(children);
  EXPECT_EQ(display.GetChildDisplayCount(), 2);
  // The object's own list notices are not the child list's.
  EXPECT_FALSE(display.Respond(CPersistList::kItemAddedNotify, &owner, 0, 0));
  // Drops the child displays and the link to the child list only. The display stays bound to its
  // object, so owner keeps its one listener.
  display.SetChildList(nullptr);
  EXPECT_EQ(display.GetChildDisplayCount(), 0);
  EXPECT_EQ(children.GetListenerCount(), 0);
  EXPECT_EQ(owner.GetListenerCount(), 1);
}

TEST(ObjectDisplayListTest, AListThatIsItsOwnChildListIsFollowedOnce) {
  CPersistList list;
  OwnerDisplay display;
  display.childList = &list;
  display.SetObject(&list);
  // Object and child list are the same broadcaster here. One registration must serve both, or an
  // addition could arrive twice and give one item two displays.
  EXPECT_EQ(list.GetListenerCount(), 1);
  Item(list);
  EXPECT_EQ(display.GetChildDisplayCount(), 1);
  display.SetObject(nullptr);
  EXPECT_EQ(list.GetListenerCount(), 0);
}

TEST(ObjectDisplayLifeTest, ListDestroyedBeforeTheDisplay) {
  ViewDisplay view;
  auto list = std::make_unique<CPersistList>();
  Item(*list);
  Item(*list);
  view.SetObject(list.get());
  list.reset();  // its clearing removes the children; its death is forgotten
  EXPECT_EQ(view.GetChildDisplayCount(), 0);
  EXPECT_EQ(view.GetObjectA(), nullptr);
  EXPECT_EQ(view.GetBroadcasterCount(), 0);
  // Declared after the view and so destroyed before it, which repeats the same order of death with
  // a list that is still shown.
  CPersistList next;
  Item(next);
  EXPECT_TRUE(view.SetObject(&next));
  EXPECT_EQ(view.GetChildDisplayCount(), 1);
}

TEST(ObjectDisplayLifeTest, ChildDeletedDirectlyLeavesItsParent) {
  CPersistList list;
  Item(list);
  Item(list);
  ViewDisplay view;
  view.SetObject(&list);
  CObjectDisplay* doomed = view.GetChildDisplay(0);
  DisplayHandle handle = doomed->GetDisplayHandle();
  // A dying child takes itself out of its parent, gives back its handle and stops listening to its
  // item, which stays in the list. The handle is read beforehand because doomed is unusable from
  // here on.
  delete doomed;
  EXPECT_EQ(view.GetChildDisplayCount(), 1);
  EXPECT_EQ(view.disposed, std::vector<DisplayHandle>{handle});
  EXPECT_EQ(list.GetAt(0)->GetListenerCount(), 0);
}

TEST(ObjectDisplayLifeTest, CopyKeepsParentAndFlagsOnly) {
  CPersistList list;
  Item(list);
  ViewDisplay view;
  view.SetObject(&list);
  CObjectDisplay* child = view.GetChildDisplay(0);
  child->SetSelected(true);
  CObjectDisplay copy(*child);
  EXPECT_EQ(copy.GetParentDisplay(), &view);
  EXPECT_TRUE(copy.IsSelected());
  EXPECT_EQ(copy.GetObjectA(), nullptr);
  EXPECT_EQ(copy.GetChildDisplayCount(), 0);
  // The copy took over the parent link, and a dying display takes itself out of its parent.
  // Clearing the link keeps the copy's destruction from involving the view.
  copy.SetParent(nullptr);
}

}  // namespace
