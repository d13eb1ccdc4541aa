/*
 * Checks the sorting and text rules of report lists without a list control. CompareTexts picks a
 * common type for two cells, the Read functions decide whether a text belongs to a type, and
 * SortRows uses the comparison to return an order of row numbers. The Sorted helper turns those
 * numbers back into cell texts so that expectations can be written as plain lists. The last tests
 * cover column header parsing and number formatting.
 */
#include "uikit/controls/ReportRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// SortRows returns row indices, not texts, so each index is looked up in the original cells. A
// null separator means that the whole list is one block.
std::vector<std::string> Sorted(const std::vector<std::string>& cells, const char* separator = nullptr,
                                bool ascending = true) {
  std::vector<CString> texts(cells.begin(), cells.end());
  std::vector<std::string> out;
  for (int row : UReportSort::SortRows(texts, separator, ascending)) out.push_back(cells[row]);
  return out;
}

using Cells = std::vector<std::string>;

// The type is chosen for each pair, not for a column: "12AB" is the number 0x12AB beside "3" but a
// text beside "abc".
TEST(ReportSort, ComparisonPicksTheTypeBothCellsShare) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"9", "10", -1},                       // both base-16: 9 < 16
      {"0A", "10", -1},                      // 10 < 16
      {"0A", "9", 1},                        // 10 > 9
      {"0x1F", "30", -1},                    // 31 < 0x30 = 48
      {"1.5", "3", -1},                      // decimal, 1.5 is no base-16 number
      {"12%", "3", 1},                       // decimal with a percent sign
      {"2.5%", "2.50", 0},                   // equal numbers
      {"12%%", "3", -1},                     // not a number: text order "1" < "3"
      {"abc", "3", 1},                       // a word of hex letters is text: "a" > "3"
      {"abc", "12AB", 1},                    // text again
      {"face", "bead", 1},                   // two words: text, not 0xFACE against 0xBEAD
      {"ff", "abc", 1},                      // text: "f" > "a" (as numbers 255 < 2748)
      {"1/2/2026", "12/25/2025", 1},         // dates
      {"2026-01-02", "1/2/2026 10:00", -1},  // a day's start before ten o'clock
      {"9:30 PM", "21:31", -1},              // times
      {"Apple", "apple", -1},                // case counts
      {"", "0", -1},                         // an empty cell is text
      {"", "", 0},
  };
  for (const auto& c : cases) {
    const int r = UReportSort::CompareTexts(c.a, c.b);
    // Only the sign of the result counts, so both sides are reduced to -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.expected == 0 ? 0 : (c.expected > 0 ? 1 : -1)) << c.a << " vs " << c.b;
  }
}

TEST(ReportSort, ReadersAcceptOnlyWhatTheyName) {
  EXPECT_EQ(UReportSort::ReadHex("  0x1f"), 0x1Fu);
  EXPECT_EQ(UReportSort::ReadHex("12AB"), 0x12ABu);
  // A minus sign wraps around in 32 bits, so -1 and a number that is too large both end at
  // 0xFFFFFFFF.
  EXPECT_EQ(UReportSort::ReadHex("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(UReportSort::ReadHex("123456789"), 0xFFFFFFFFu);  // saturates
  EXPECT_FALSE(UReportSort::ReadHex("abc"));
  EXPECT_FALSE(UReportSort::ReadHex("0x"));
  EXPECT_FALSE(UReportSort::ReadHex("1 2"));
  // The exponent applies but the percent sign does not divide: -2.5e1 is -25, not -0.25.
  EXPECT_EQ(UReportSort::ReadDecimal("-2.5e1%"), -25.0);
  EXPECT_EQ(UReportSort::ReadDecimal(" .5"), 0.5);
  EXPECT_FALSE(UReportSort::ReadDecimal("inf"));
  EXPECT_FALSE(UReportSort::ReadDecimal("nan"));
  EXPECT_FALSE(UReportSort::ReadDecimal("5 %"));
  EXPECT_FALSE(UReportSort::ReadDateTime("2/30/2026"));
  EXPECT_FALSE(UReportSort::ReadDateTime("13:00 PM"));
  // January 2 is one full day after the epoch, 86400 seconds, and 0:01:05 adds 65.
  EXPECT_EQ(*UReportSort::ReadDateTime("1/2/1970 0:01:05"), 86400 + 65);
}

TEST(ReportSort, RowsSortByTheComparison) {
  EXPECT_EQ(Sorted({"10", "0A", "9"}), (Cells{"9", "0A", "10"}));
  EXPECT_EQ(Sorted({"12%", "3", "1.5"}), (Cells{"1.5", "3", "12%"}));
  // 3 < 0x12AB as base-16 numbers, while "abc" is compared with either as text and follows both
  // because letters come after digits.
  EXPECT_EQ(Sorted({"abc", "12AB", "3"}), (Cells{"3", "12AB", "abc"}));
  EXPECT_EQ(Sorted({"10", "0A", "9"}, nullptr, false), (Cells{"10", "0A", "9"}));
  EXPECT_EQ(Sorted({}), Cells{});
  EXPECT_EQ(Sorted({"b", "b", "a", "b"}), (Cells{"a", "b", "b", "b"}));
}

TEST(ReportSort, SeparatorsKeepTheirPlacesAndSplitTheBlocks) {
  // The dash stays at index 2; the two cells before it and the two after it are sorted separately.
  EXPECT_EQ(Sorted({"b", "a", "-", "d", "c"}, "-"), (Cells{"a", "b", "-", "c", "d"}));
  // Descending order does not move separators either, and leading or adjacent ones just enclose
  // empty blocks.
  EXPECT_EQ(Sorted({"-", "b", "a", "-", "-", "z", "y"}, "-", false), (Cells{"-", "b", "a", "-", "-", "z", "y"}));
  // A separator must match the whole cell. "-" is not "--", so it is sorted as text and comes
  // first.
  EXPECT_EQ(Sorted({"b", "a", "-", "d", "c"}, "--"), (Cells{"-", "a", "b", "c", "d"}));
  // Without a separator the dash is one more cell.
  EXPECT_EQ(Sorted({"b", "-", "a"}), (Cells{"-", "a", "b"}));
}

TEST(ReportSort, ManyRowsComeOutOrdered) {
  std::vector<std::string> cells;
  // A fixed seed gives the same rows on every run. Unsigned arithmetic wraps by definition, and
  // the remainder by 97 forces many duplicates among the 500 rows.
  unsigned seed = 7;
  for (int i = 0; i < 500; ++i) {
    seed = seed * 1103515245u + 12345u;
    cells.push_back(std::to_string((seed >> 8) % 97));
  }
  const auto out = Sorted(cells);
  ASSERT_EQ(out.size(), cells.size());
  // Neighbours are checked with the comparison itself, since "10" counts as 16 here and a decimal
  // check would use another rule.
  for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(UReportSort::CompareTexts(out[i - 1].c_str(), out[i].c_str()), 0);
}

TEST(ReportTexts, ColumnHeaderText) {
  // The empty piece between the semicolons yields no column, and a column without a width gets
  // 100.
  const auto columns = UReportTexts::ParseColumnHeader("Name,150;Size,60,2;;Type");
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_STREQ(columns[0].title, "Name");
  EXPECT_EQ(columns[0].width, 150);
  EXPECT_EQ(columns[0].alignment, 0);
  EXPECT_STREQ(columns[1].title, "Size");
  EXPECT_EQ(columns[1].width, 60);
  EXPECT_EQ(columns[1].alignment, 2);
  EXPECT_STREQ(columns[2].title, "Type");
  EXPECT_EQ(columns[2].width, 100);
  // An alignment of 7 is not accepted and falls back to 0.
  EXPECT_EQ(UReportTexts::ParseColumnHeader("A,10,1;B,20,7")[1].alignment, 0);
  EXPECT_EQ(UReportTexts::ParseColumnHeader("A,10,1")[0].alignment, 1);
  EXPECT_TRUE(UReportTexts::ParseColumnHeader(";;").empty());
  EXPECT_TRUE(UReportTexts::ParseColumnHeader(nullptr).empty());
}

TEST(ReportTexts, NumbersInCells) {
  // With -1 decimals, trailing zeros after the point are dropped, and the point too when nothing
  // follows it; the zeros of 100 stay.
  EXPECT_STREQ(UReportTexts::FormatDouble(2.50, -1), "2.5");
  EXPECT_STREQ(UReportTexts::FormatDouble(3.0, -1), "3");
  EXPECT_STREQ(UReportTexts::FormatDouble(3.14159, 2), "3.14");
  EXPECT_STREQ(UReportTexts::FormatDouble(100.0, -1), "100");
  EXPECT_STREQ(UReportTexts::FormatDouble(0.0, -1), "0");
}

}  // namespace
