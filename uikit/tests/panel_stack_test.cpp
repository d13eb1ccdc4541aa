/*
 * Tests the rule that decides which pages a stack lists, and the stack's handling of pages that
 * die before it. The merge is reached through a set of callbacks, so it runs here on a plain
 * vector of names without a window. A table of lists before and after covers pages that appear,
 * leave and return. The second test works on real page and panel objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "uikit/panels/PanelStack.h"

namespace {

// The merge over a plain list of texts.
std::vector<std::string> Merge(std::vector<std::string> list, const std::vector<UPanelStackMerge::SPage>& pages) {
  // The callbacks work on the by-value parameter list, so the caller's vector stays as it was and
  // the changed copy is returned.
  SPageEntries entries;
  entries.count = [&] { return static_cast<int>(list.size()); };
  // An index outside the list gives an empty text instead of reading past the end.
  entries.text = [&](int i) { return i >= 0 && i < static_cast<int>(list.size()) ? list[i] : std::string(); };
  entries.append = [&](const std::string& name) { list.push_back(name); };
  entries.insert = [&](int i, const std::string& name) { list.insert(list.begin() + i, name); };
  entries.remove = [&](int i) { list.erase(list.begin() + i); };
  UPanelStackMerge::Merge(entries, pages);
  return list;
}

std::string Join(const std::vector<std::string>& v) {
  std::ostringstream out;
  // The comma goes before each name but the first, so an empty list gives "", as the case "all
  // leave" expects.
  for (size_t i = 0; i < v.size(); ++i) out << (i ? "," : "") << v[i];
  return out.str();
}

TEST(PanelStackMerge, ListsThePagesWithAnEnabledPanelInPageOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<UPanelStackMerge::SPage> pages;
    const char* after;
  } cases[] = {
      {"first arrangement", {}, {{"One", true}, {"Two", true}, {"Three", true}}, "One,Two,Three"},
      {"a page with nothing enabled leaves",
       {"One", "Two", "Three"},
       {{"One", true}, {"Two", false}, {"Three", true}},
       "One,Three"},
      {"and comes back in its place",
       {"One", "Three"},
       {{"One", true}, {"Two", true}, {"Three", true}},
       "One,Two,Three"},
      {"an empty name is never listed", {}, {{"One", true}, {"", true}, {"Three", true}}, "One,Three"},
      {"a page added later appears in its place",
       {"One", "Three"},
       {{"One", true}, {"Three", true}, {"Four", true}},
       "One,Three,Four"},
      {"the first page leaves", {"One", "Two"}, {{"One", false}, {"Two", true}}, "Two"},
      {"all leave", {"One", "Two"}, {{"One", false}, {"Two", false}}, ""},
      {"unchanged", {"One", "Two"}, {{"One", true}, {"Two", true}}, "One,Two"},
  };
  // In "and comes back in its place", One,Three must get Two at index 1; appending it would give
  // One,Three,Two and fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Join(Merge(c.before, c.pages)), c.after);
  }
}

// Pages are members of the derived dialogs and go first: the stack forgets
// them and never touches them again.
TEST(PanelStack, PagesDestroyedBeforeTheStackAreForgotten) {
  CPanelStack stack;
  // Both panels have the same number, so it is the name that tells the pages apart in Find.
  CPanel panel1(11030, nullptr), panel2(11030, nullptr);
  auto page1 = std::make_unique<CStackPanelInfo>();
  auto page2 = std::make_unique<CStackPanelInfo>();
  // The stack gets a plain pointer; the test keeps the ownership and ends the page with reset.
  stack.AddPanel(page1.get(), &panel1, "One");
  stack.AddPanel(page2.get(), &panel2, "Two");
  ASSERT_EQ(stack.GetPageCount(), 2);
  EXPECT_EQ(stack.Find("Two"), page2.get());
  EXPECT_EQ(stack.Find(nullptr), nullptr);
  page1.reset();
  EXPECT_EQ(stack.GetPageCount(), 1);
  EXPECT_EQ(stack.Find("One"), nullptr);
  stack.Arrange();  // without a combo: shows the first living page
  page2.reset();
  EXPECT_EQ(stack.GetPageCount(), 0);
  // Reset and the two queries must also work with no page left.
  stack.Reset();
  EXPECT_FALSE(stack.CanPrevious());
  EXPECT_FALSE(stack.CanNext());
}

}  // namespace
