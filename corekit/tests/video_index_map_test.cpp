/*
 * Checks the tables that say, for every output position, which source sample to read, stored as
 * sample number times gap so that an entry can be added to a start address. A map is given its
 * lengths, gap and field rule, then Initialize builds the table and Map reads it. The tests cover
 * the rounding, the parity rule for fields, which changes discard a built table, and what copies
 * take over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "corekit/video/IndexMap.h"

namespace {

std::vector<int32_t> Entries(const CResizeMap& m) {
  std::vector<int32_t> v;
  for (uint16_t i = 0; i < m.GetOutputLength(); ++i) v.push_back(m.Map(i));
  return v;
}

// Sets everything before Initialize, since changing a length or the gap afterwards frees the
// table. A copy-constructed map starts unbuilt, so callers that read the result at once rely on
// the return not going through that copy.
CResizeMap Make(uint16_t in, uint16_t out, int16_t gap, bool align = false) {
  CResizeMap m;
  m.SetInputLength(in);
  m.SetOutputLength(out);
  m.SetGap(gap);
  m.SetFieldAlign(align);
  m.Initialize();
  return m;
}

// The sample is i * in / out rounded down, then multiplied by the gap. For 5 to 3 with gap -2,
// output 2 gives 10 / 3 = 3 and the entry -6; a negative gap walks the source backwards.
TEST(VideoIndexMap, NearestSampleWithoutFiltering) {
  struct {
    uint16_t in, out;
    int16_t gap;
    std::vector<int32_t> want;
  } const cases[] = {
      {4, 8, 3, {0, 0, 3, 3, 6, 6, 9, 9}},
      {8, 4, 3, {0, 6, 12, 18}},
      {3, 3, 4, {0, 4, 8}},
      {3, 2, 1, {0, 1}},
      {5, 3, -2, {0, -2, -6}},
      {1, 4, 7, {0, 0, 0, 0}},
      {7, 1, 7, {0}},
  };
  for (const auto& c : cases) {
    CResizeMap m;
    m.SetInputLength(c.in);
    m.SetOutputLength(c.out);
    m.SetGap(c.gap);
    m.Initialize();
    EXPECT_EQ(Entries(m), c.want) << c.in << " -> " << c.out;
  }
}

TEST(VideoIndexMap, FieldAlignKeepsParityWithoutLeavingTheSource) {
  // Line 1 would read line -1 under the plain parity rule; it reads line 1.
  EXPECT_EQ(Entries(Make(4, 8, 3, true)), (std::vector<int32_t>{0, 3, 0, 3, 6, 3, 6, 9}));
  EXPECT_EQ(Entries(Make(8, 4, 10, true)), (std::vector<int32_t>{0, 10, 40, 50}));
  EXPECT_EQ(Entries(Make(1, 3, 5, true)), (std::vector<int32_t>{0, 0, 0}));
  for (uint16_t in = 1; in < 12; ++in) {
    for (uint16_t out = 1; out < 30; ++out) {
      // With gap 1 an entry is the sample number itself, so range and parity can be checked
      // directly.
      CResizeMap m = Make(in, out, 1, true);
      for (uint16_t i = 0; i < out; ++i) {
        const int32_t a = m.Map(i);
        ASSERT_GE(a, 0) << in << " -> " << out << " at " << i;
        ASSERT_LT(a, in) << in << " -> " << out << " at " << i;
        if (in > 1) {
          ASSERT_EQ(a & 1, i & 1) << in << " -> " << out << " at " << i;
        }
      }
    }
  }
}

// Setting a value that is already in place keeps the table; a real change of length or gap frees
// it, and Map needs a new Initialize first.
TEST(VideoIndexMap, ChangesFreeTheTable) {
  CResizeMap m = Make(4, 8, 3);
  ASSERT_TRUE(m.IsBuilt());
  m.SetInputLength(4);
  m.SetOutputLength(8);
  m.SetGap(3);
  EXPECT_TRUE(m.IsBuilt());
  m.SetFieldAlign(true);  // stored only
  EXPECT_TRUE(m.IsBuilt());
  EXPECT_TRUE(m.GetFieldAlign());
  m.SetGap(-3);
  EXPECT_FALSE(m.IsBuilt());
  EXPECT_EQ(m.GetGap(), -3);
  EXPECT_EQ(m.GetAbsoluteGap(), 3);
  m.Initialize();
  EXPECT_EQ(m.Map(1), -3);  // field-aligned now: line 1 reads sample 1
  EXPECT_EQ(m.Map(7), -9);
  m.SetInputLength(5);
  EXPECT_FALSE(m.IsBuilt());
  m.Initialize();
  m.SetOutputLength(2);
  EXPECT_FALSE(m.IsBuilt());
  m.Initialize();
  m.Reset();
  EXPECT_FALSE(m.IsBuilt());
}

// Assignment and copy construction differ. Assignment builds a table at once but leaves the field
// rule behind, so b gets the plain entries; copy construction keeps the rule but waits for
// Initialize.
TEST(VideoIndexMap, AssignmentBuildsATableOfItsOwn) {
  CResizeMap a = Make(4, 8, 3, true);
  CResizeMap b;
  b = a;
  EXPECT_EQ(b.GetInputLength(), 4);
  EXPECT_EQ(b.GetOutputLength(), 8);
  EXPECT_EQ(b.GetGap(), 3);
  EXPECT_FALSE(b.GetFieldAlign());
  ASSERT_TRUE(b.IsBuilt());
  EXPECT_NE(b.GetTable(), a.GetTable());
  EXPECT_EQ(Entries(b), (std::vector<int32_t>{0, 0, 3, 3, 6, 6, 9, 9}));

  CResizeMap c(a);  // a copy builds at its next Initialize, with the same rule
  EXPECT_FALSE(c.IsBuilt());
  c.Initialize();
  EXPECT_EQ(Entries(c), Entries(a));
}

// Output 1 of 2 reads sample 2 of 4, so its offset is 2 * 4 = 8 and, counted from data + 1, it
// lands on the byte 109. The start is set after Initialize and needs no rebuild.
TEST(VideoIndexMap, MemoryMapAddsTheStart) {
  uint8_t data[16];
  for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(100 + i);
  CMemoryMap m;
  m.SetInputLength(4);
  m.SetOutputLength(2);
  m.SetGap(4);
  m.Initialize();
  m.SetStart(data + 1);
  EXPECT_EQ(m.GetStart(), data + 1);
  EXPECT_EQ(m.GetDataPtr(1), data + 9);
  EXPECT_EQ(m.GetData(0), 101);
  EXPECT_EQ(m.GetData(1), 109);
  CMemoryMap n;
  // Assignment takes over the start pointer, so both maps read the caller's array.
  n = m;
  EXPECT_EQ(n.GetStart(), data + 1);
  EXPECT_EQ(n.GetData(1), 109);
}

}  // namespace
