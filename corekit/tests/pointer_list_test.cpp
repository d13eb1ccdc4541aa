/*
 * Exercises three lists: one of pointers, one of numbers and one of texts. Without a compare
 * function a list keeps insertion order, and with one it places new entries by comparison. The
 * lists differ on duplicates: the sorted pointer list refuses an equal item, while the number list
 * keeps it. The pointer list stores the addresses it is given, so the pointed-to values must stay
 * in place and must be set before a sorted add; the text list makes its own copies.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "corekit/persist/PointerList.h"
#include "corekit/persist/TextList.h"
#include "corekit/persist/ValueList.h"

namespace {

// Comparing instead of subtracting avoids overflow for distant values. A result of 0 matters most,
// since it makes the sorted list refuse an item.
int CompareInts(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The sign describes the stored item relative to the key, as in CompareInts. The argument is added
// to the item, and being the same for all items it leaves their order intact.
int SearchInt(const void* item, const void* key, int argument) {
  int x = *static_cast<const int*>(item) + argument, k = *static_cast<const int*>(key);
  return x < k ? -1 : x > k ? 1 : 0;
}

class SortedList : public ::testing::Test {
 protected:
  void SetUp() override {
    list.SetCompareFunction(CompareInts);
    // All values go in before any address is taken, because push_back may move the vector's
    // storage and leave earlier pointers dangling.
    for (int i : {3, 1, 4, 9, 5}) {
      values.push_back(i);
    }
    for (int& v : values) list.Add(&v);
  }
  std::vector<int> values;
  // Declared after values, so it is destroyed before the integers it points to.
  CPointerList list;
};

TEST_F(SortedList, KeepsOrderAndRefusesEqualItems) {
  ASSERT_EQ(list.GetItemCount(), 5);
  std::vector<int> seen;
  for (int i = 0; i < list.GetItemCount(); ++i) seen.push_back(*static_cast<int*>(list.GetAt(i)));
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 4, 5, 9}));
  int four = 4;
  // Another variable holding 4 compares equal to a stored item, so there is no place to insert it.
  EXPECT_EQ(list.GetInsertIndex(&four), -1);
  EXPECT_EQ(list.Add(&four), -1);
  EXPECT_EQ(list.GetItemCount(), 5);
  // The equal value is not the very pointer.
  EXPECT_EQ(list.GetIndex(&four), -1);
  EXPECT_EQ(list.GetIndex(&values[2]), 2);
  int seven = 7;
  // Seven belongs between 5 and 9, and the returned index is the place it took.
  EXPECT_EQ(list.Add(&seven), 4);
}

TEST_F(SortedList, FindBisectsWithSearchFunction) {
  list.SetSearchFunction(SearchInt);
  int key = 10;
  EXPECT_EQ(list.Find(&key, 1), &values[3]);  // 9 + 1
  key = 6;
  // Six falls between 5 and 9, so the bisection runs out of range without a match.
  EXPECT_EQ(list.Find(&key, 0), nullptr);
  for (int& v : values) {
    int k = v;
    EXPECT_EQ(list.Find(&k, 0), &v);
  }
}

// Bisection depends on the order, so shuffling must have no effect once a compare function is set.
TEST_F(SortedList, RandomizeLeavesASortedListAlone) {
  list.Randomize();
  for (int i = 1; i < list.GetItemCount(); ++i)
    EXPECT_LT(*static_cast<int*>(list.GetAt(i - 1)), *static_cast<int*>(list.GetAt(i)));
}

TEST(PointerList, IndexesAndNeighbours) {
  // The integers stay unset because this list has no compare function and only their addresses
  // count.
  int a, b, c;
  CPointerList list;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&b), 1);
  EXPECT_EQ(list.Add(&c), 2);
  EXPECT_EQ(list.Add(&a, 99), 3);   // beyond the end: appended
  EXPECT_EQ(list.GetIndex(&a), 3);  // duplicates: the highest index wins
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.GetAt(4), nullptr);
  EXPECT_EQ(list.GetNext(&b), &c);
  EXPECT_EQ(list.GetPrevious(&b), &a);
  // Looked up at its highest index, 3, a has no successor, although b follows its first entry.
  EXPECT_EQ(list.GetNext(&a), nullptr);  // the last entry
  list.Remove(&a);                       // removes the last duplicate
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetAt(0), &a);
  EXPECT_EQ(list.GetPrevious(&a), nullptr);
  // This takes the remaining a at index 0 and leaves b and c, so the next call finds nothing to
  // remove.
  list.Remove(&a);
  list.Remove(&a);  // absent: harmless
  list.RemoveAt(-1);
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.Add(&a, 0), 0);
  EXPECT_EQ(list.GetPrevious(&b), &a);
}

TEST(PointerList, CopiesAndCopyFrom) {
  int a, b;
  CPointerList list;
  list.SetCompareFunction(CompareInts);
  // The values must be set before Add, which compares them to find the place.
  a = 1;
  b = 2;
  list.Add(&a);
  list.Add(&b);
  CPointerList copy(list);
  EXPECT_EQ(copy.GetCompareFunction(), &CompareInts);
  EXPECT_EQ(copy.GetAt(1), &b);
  // Emptying the copy must not touch the original, so each list needs its own array of pointers.
  copy.RemoveAll();
  EXPECT_EQ(list.GetItemCount(), 2);
  CPointerList plain;
  plain.CopyFrom(list);
  // CopyFrom brings over the entries but not the compare function, unlike the copy constructor.
  EXPECT_EQ(plain.GetCompareFunction(), nullptr);
  EXPECT_EQ(plain.GetItemCount(), 2);
}

TEST(PointerList, RandomizeShufflesLongListsRepeatably) {
  // Far above the length at which count x rand() overflows 32 bits.
  constexpr int kCount = 200000;
  std::vector<int> values(kCount);
  auto fill = [&](CPointerList& list) {
    for (int& v : values) list.Add(&v);
  };
  CPointerList first, second;
  fill(first);
  fill(second);
  // Both shuffles start from the same seed, so entry by entry they must agree.
  std::srand(42);
  first.Randomize();
  std::srand(42);
  second.Randomize();
  ASSERT_EQ(first.GetItemCount(), kCount);
  std::set<void*> seen;
  int moved = 0;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(first.GetAt(i), second.GetAt(i));
    seen.insert(first.GetAt(i));
    if (first.GetAt(i) != &values[i]) ++moved;
  }
  // As many distinct pointers as entries means that none was lost or doubled by the shuffle.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kCount));
  EXPECT_GT(moved, kCount / 2);
  // The last entries of the shuffled list come from all over the original.
  EXPECT_NE(first.GetAt(kCount - 1), &values[kCount - 1]);

  // With one entry or none there is nothing to exchange, and the index calculation must cope with
  // both.
  CPointerList one;
  one.Add(&values[0]);
  one.Randomize();
  EXPECT_EQ(one.GetAt(0), &values[0]);
  CPointerList none;
  none.Randomize();
  EXPECT_EQ(none.GetItemCount(), 0);
}

TEST(PointerList, RandomizeDrawsInTheOrderOfRemovalAndAppend) {
  // The shuffle takes entry (count x rand() / RAND_MAX) of those left, one
  // rand() per entry, and appends it: the same seed gives the same order as
  // doing exactly that.
  for (int count : {1, 2, 7, 300}) {
    std::vector<int> values(static_cast<size_t>(count));
    CPointerList list;
    for (int& v : values) list.Add(&v);
    std::srand(7);
    list.Randomize();
    // The next number after the shuffle is kept to check below that exactly one was drawn per
    // entry, even for a list of one.
    int afterShuffle = std::rand();

    std::srand(7);
    std::vector<void*> left;
    for (int& v : values) left.push_back(&v);
    std::vector<void*> expected;
    while (!left.empty()) {
      // The 64-bit product cannot overflow here. With 7 left and rand() at half of RAND_MAX the
      // index is 3; at RAND_MAX itself it would be 7, one too far, which the next line brings back
      // to 6.
      int64_t index = static_cast<int64_t>(left.size()) * std::rand() / RAND_MAX;
      if (index > static_cast<int64_t>(left.size()) - 1) index = static_cast<int64_t>(left.size()) - 1;
      expected.push_back(left[static_cast<size_t>(index)]);
      left.erase(left.begin() + index);
    }
    EXPECT_EQ(std::rand(), afterShuffle) << count;
    ASSERT_EQ(list.GetItemCount(), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(list.GetAt(i), expected[static_cast<size_t>(i)]) << count << " " << i;
  }
}

int CompareValues(LONG a, LONG b) { return a < b ? -1 : a > b ? 1 : 0; }

TEST(ValueList, UnsortedAndSorted) {
  CValueList list;
  for (LONG v : {5, 7, 9, 7}) list.Add(v);
  // Duplicates resolve to the lowest index here, the opposite of the pointer list.
  EXPECT_EQ(list.GetIndex(7), 1);  // the lowest index
  // Outside the list the answer is 0, which a caller cannot tell from a stored 0.
  EXPECT_EQ(list.GetAt(4), 0);
  EXPECT_EQ(list.GetAt(-1), 0);
  EXPECT_EQ(list.GetNext(9), 7);
  // The first 7, at index 1, is the one looked up, so its successor is 9.
  EXPECT_EQ(list.GetNext(7), 9);
  EXPECT_EQ(list.GetPrevious(5), 0);
  EXPECT_EQ(list.Add(1, 99), 4);
  // Only the first 7 goes, leaving 5, 9, 7, 1.
  list.Remove(7);
  EXPECT_EQ(list.GetAt(1), 9);
  EXPECT_EQ(list.GetItemCount(), 4);

  CValueList sorted;
  sorted.SetCompareFunction(CompareValues);
  // The second 3 is accepted, so sorting does not make the values unique.
  for (LONG v : {3, 1, 2, 3, 0}) sorted.Add(v);
  std::vector<LONG> seen;
  for (int i = 0; i < sorted.GetItemCount(); ++i) seen.push_back(sorted.GetAt(i));
  EXPECT_EQ(seen, (std::vector<LONG>{0, 1, 2, 3, 3}));
  CValueList copy(sorted);
  EXPECT_EQ(copy.GetCompareFunction(), &CompareValues);
  EXPECT_EQ(copy.GetItemCount(), 5);
}

// Copies the entries into strings, so that comparisons go by content and not by address.
std::vector<std::string> Texts(const CTextList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.emplace_back(list.GetText(i));
  return out;
}

TEST(TextList, ParseCases) {
  struct Case {
    const char* text;
    const char* separator;
    bool skipEmpty;
    std::vector<std::string> chunks;
    bool endsWithSeparator;
  };
  // The result of Parse tells whether the text ended with a separator, whatever skipEmpty says.
  // "a,b," gives a last empty chunk when empty ones are kept and none when they are skipped, but
  // true in both cases. An empty text gives no chunk at all.
  const Case cases[] = {
      {"a,,b", ",", false, {"a", "", "b"}, false},
      {"a,,b", ",", true, {"a", "b"}, false},
      {"a,b,", ",", false, {"a", "b", ""}, true},
      {"a,b,", ",", true, {"a", "b"}, true},
      {"", ",", false, {}, false},
      {"one", ",", false, {"one"}, false},
      {"x::y::", "::", false, {"x", "y", ""}, true},
      {"::x", "::", false, {"", "x"}, false},
  };
  for (const Case& c : cases) {
    CTextList list;
    EXPECT_EQ(list.Parse(c.text, c.separator, c.skipEmpty), c.endsWithSeparator) << c.text;
    EXPECT_EQ(Texts(list), c.chunks) << c.text;
  }
  CTextList list;
  EXPECT_TRUE(list.Parse("p;q;", ';', false));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"p", "q", ""}));
  CTextList nulls;
  // A null text adds nothing, as the single chunk found after the next call confirms.
  EXPECT_FALSE(nulls.Parse(nullptr, ",", false));
  EXPECT_FALSE(nulls.Parse("a,b", '\0', false));  // no separator: one chunk
  EXPECT_EQ(Texts(nulls), (std::vector<std::string>{"a,b"}));
}

TEST(TextList, AddTextCopiesAndOwns) {
  CTextList list;
  std::string source = "hello";
  list.AddText(source.c_str(), 3, false);
  list.AddText(source.c_str(), 50, false);  // stops at the terminator
  list.AddText("", true);
  list.AddText("", 0, true);
  list.AddText(nullptr, false);
  list.AddText("", false);
  // Changing the source afterwards shows that the list holds copies.
  source[0] = 'J';
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"hel", "hello", ""}));
  CTextList copy(list);
  // Different addresses show that the copy has texts of its own, so it survives the RemoveAll
  // below.
  EXPECT_NE(copy.GetText(0), list.GetText(0));
  list.RemoveAll();
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"hel", "hello", ""}));
  CTextList assigned;
  // Assignment has to drop this entry rather than append to it.
  assigned.AddText("old", false);
  assigned = copy;
  EXPECT_EQ(Texts(assigned), Texts(copy));
}

}  // namespace
