/*
 * Tests the splitting of text into tokens that are start and length pairs pointing into the
 * caller's text. Parse fills a list either by the built-in word rules or by a given separator, and
 * the string and segment classes then compare tokens or rebuild the stretch between two of them.
 * Since tokens hold no text of their own, the source text has to outlive the list and its copies.
 */
#include "corekit/persist/ParseTextList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Tokens(CParseTextList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    CParserString* t = list.GetAt(i);
    // The length is needed because a token is not terminated: the source text simply goes on after
    // it.
    out.emplace_back(t->GetTextStart(), t->GetTextLength());
  }
  return out;
}

using V = std::vector<std::string>;

// A run of dashes at the start of a token collapses to one, so "--- b" gives "-" and "b", while
// dashes inside a word stay. An unclosed quote runs to the end of the text.
TEST(ParseTextListTest, TokenizerSplitsWordsSpecialsQuotesAndDashes) {
  const struct {
    const char* text;
    V tokens;
  } cases[] = {
      {"a (b) -\"c d\" x/y", {"a", "(", "b", ")", "-", "\"c d\"", "x", "/", "y"}},
      {"  ", {}},
      {"", {}},
      {"word", {"word"}},
      {"a---b", {"a---b"}},
      {"--- b", {"-", "b"}},
      {"'it is' done", {"'it is'", "done"}},
      {"\"q\"", {"\"", "q", "\""}},
      {"[x]\\y", {"[", "x", "]", "\\", "y"}},
      {"-'open", {"-", "'open"}},
  };
  for (const auto& c : cases) {
    CParseTextList list;
    list.Parse(c.text);
    EXPECT_EQ(Tokens(list), c.tokens) << c.text;
  }
  CParseTextList none;
  none.Parse(static_cast<const char*>(nullptr));
  EXPECT_EQ(none.GetItemCount(), 0);
}

TEST(ParseTextListTest, TokensPointIntoTheText) {
  const char* text = "alpha beta";
  CParseTextList list;
  list.Parse(text);
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetAt(1)->GetTextStart(), text + 6);
  EXPECT_EQ(list.GetAt(2), nullptr);
  EXPECT_EQ(list.Search("beta", 0), 1);
  EXPECT_EQ(list.Search("alpha", 1), -1);
  EXPECT_EQ(list.Search("gamma", 0), -1);
  // The copy has token objects of its own, so emptying the original leaves them alone, but both
  // point into the same text.
  CParseTextList copy(list);
  list.RemoveAll();
  ASSERT_EQ(copy.GetItemCount(), 2);
  EXPECT_EQ(copy.GetAt(0)->GetTextStart(), text);
}

TEST(ParseTextListTest, SeparatorSplitMatchesTextList) {
  const struct {
    const char* text;
    bool skipEmpty;
    V tokens;
    bool endedWithSeparator;
  } cases[] = {
      {"a,,b", false, {"a", "", "b"}, false},
      {"a,,b", true, {"a", "b"}, false},
      {"a,b,", false, {"a", "b", ""}, true},
      {",a", false, {"", "a"}, false},
      {"", false, {}, false},
  };
  for (const auto& c : cases) {
    CParseTextList list;
    // The result is true only when the text ends with a separator: "a,b," also gets a final empty
    // token, whereas an empty text gives no token at all.
    EXPECT_EQ(list.Parse(c.text, ',', c.skipEmpty), c.endedWithSeparator) << c.text;
    EXPECT_EQ(Tokens(list), c.tokens) << c.text;
  }
  CParseTextList multi;
  multi.Parse("a::b", "::", false);
  EXPECT_EQ(Tokens(multi), (V{"a", "b"}));
  CParseTextList empty;
  EXPECT_FALSE(empty.Parse("a,b", "", false));
  EXPECT_EQ(Tokens(empty), (V{"a,b"}));
}

TEST(ParseTextListTest, AddTextStopsAtTerminatorAndSkipsEmpty) {
  const char text[] = "ab\0cd";
  CParseTextList list;
  // Five characters are offered, but the zero after "ab" ends the token at length 2. The three
  // calls after it add nothing, and null is dropped even when empty tokens are to be kept.
  list.AddText(text, 5, false);
  list.AddText(text, 0, true);
  list.AddText("", true);
  list.AddText(nullptr, false);
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetTextLength(), 2);
}

TEST(ParserStringTest, Comparisons) {
  CParserString none;
  EXPECT_EQ(static_cast<const char*>(none), nullptr);
  // An index outside the text answers the digit '0', not a terminator, so the result alone cannot
  // be told from a real zero digit.
  EXPECT_EQ(none[0], '0');
  EXPECT_FALSE(none == "");
  EXPECT_FALSE(none.IsNumeric());

  const char* text = "12a";
  CParserString s(text);
  EXPECT_FALSE(s.IsNumeric());
  EXPECT_TRUE(CParserString("123").IsNumeric());
  EXPECT_FALSE(CParserString("").IsNumeric());
  EXPECT_EQ(s[2], 'a');
  EXPECT_EQ(s[3], '0');
  EXPECT_EQ(s[-1], '0');
  EXPECT_TRUE(CParserString(text, 1) == '1');
  EXPECT_FALSE(s == '1');
  EXPECT_TRUE(CParserString(text, 2) == "12");
  EXPECT_FALSE(s == "12");
  EXPECT_FALSE(s == static_cast<const char*>(nullptr));
  // The conversion ends after the token's two characters, although the source text goes on with
  // 'a'.
  EXPECT_STREQ(static_cast<const char*>(CParserString(text, 2)), "12");

  // The text must be longer than the ending, so a text equal to it does not match.
  EXPECT_FALSE(CParserString(".txt").EndWith(".txt"));
  EXPECT_TRUE(CParserString("a.txt").EndWith(".txt"));
  EXPECT_FALSE(CParserString("a.txt").EndWith(".doc"));
  EXPECT_FALSE(CParserString("a.txt").EndWith(nullptr));
}

TEST(ParseSegmentTest, ReconstructsTheTextBetweenTokens) {
  const char* text = "one two  three four";
  CParseTextList list;
  list.Parse(text);
  CParseSegment segment;
  EXPECT_STREQ(segment.Reconstruct(&list), "");
  segment.SetStart(1);
  EXPECT_STREQ(segment.Reconstruct(nullptr), "");
  EXPECT_STREQ(segment.Reconstruct(&list), "two");  // no end token
  segment.SetEnd(2);
  // The double space survives because the stretch is taken from the source text rather than joined
  // from tokens.
  EXPECT_STREQ(segment.Reconstruct(&list), "two  three");
  segment.SetEnd(0);  // an end before the start gives the start token only
  EXPECT_STREQ(segment.Reconstruct(&list), "two");
}

}  // namespace
