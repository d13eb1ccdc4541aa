/*
 * Checks the MFC-style string class through its public calls, with literal results as the expected
 * values. The tests cover construction, extraction, searching, in-place changes, formatting and
 * joining, direct buffer access, and use as a hash set key. Each test builds its own strings and
 * shares no state with the others. Inside a test the steps often build on one another, so changing
 * one edit shifts the values expected after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

#include "platform/mfc/CString.h"

TEST(CString, ConstructionAndNull) {
  // The cast picks the character pointer constructor, and a null pointer must give an empty
  // string.
  CString a(static_cast<const char*>(nullptr));
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_STREQ(static_cast<LPCTSTR>(a), "");
  CString b("abcdef", 3);
  EXPECT_EQ(b, "abc");
  CString c('x', 4);
  EXPECT_EQ(c, "xxxx");
  EXPECT_EQ(CString('x', 0).GetLength(), 0);
  EXPECT_EQ(CString("ab\0cd", 5).GetLength(), 2);  // stops at a terminator
}

// Counts and positions outside the text are cut to what exists: a count of 100 gives the whole
// string, -1 gives nothing, and Mid(-3, 2) starts at 0 and still takes two characters.
TEST(CString, ExtractionClamps) {
  CString s("Hello World");
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
      {s.Left(5), "Hello"},
      {s.Left(100), "Hello World"},
      {s.Left(-1), ""},
      {s.Right(5), "World"},
      {s.Right(100), "Hello World"},
      {s.Right(0), ""},
      {s.Mid(6), "World"},
      {s.Mid(6, 2), "Wo"},
      {s.Mid(20), ""},
      {s.Mid(-3, 2), "He"},
      {s.Mid(9, 10), "ld"},
      {s.SpanIncluding("leH"), "Hell"},
      {s.SpanExcluding(" "), "Hello"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CString, Searching) {
  CString s("a/b/c.txt");
  EXPECT_EQ(s.Find('/'), 1);
  EXPECT_EQ(s.Find('/', 2), 3);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find("c.t"), 4);
  EXPECT_EQ(s.Find("b", 100), -1);
  EXPECT_EQ(s.ReverseFind('/'), 3);
  EXPECT_EQ(s.ReverseFind('q'), -1);
  // The result is the earliest position of either character: 'c' stands at 4 and '.' at 5, so 4
  // wins although '.' is listed first.
  EXPECT_EQ(s.FindOneOf(".c"), 4);
  EXPECT_EQ(s[0], 'a');
  EXPECT_EQ(s.GetAt(100), '\0');
}

TEST(CString, ChangesAndCase) {
  CString s("  Mixed Case\t\n");
  s.TrimLeft();
  s.TrimRight();
  EXPECT_EQ(s, "Mixed Case");
  s.MakeUpper();
  EXPECT_EQ(s, "MIXED CASE");
  s.MakeLower();
  EXPECT_EQ(s, "mixed case");
  EXPECT_EQ(s.CompareNoCase("MIXED CASE"), 0);
  // Case is ignored, so the first difference is 'c' against 'd' after "mixed ".
  EXPECT_LT(s.CompareNoCase("Mixed D"), 0);
  EXPECT_GT(s.Compare("mixed"), 0);
  EXPECT_EQ(s.Replace("e", "EE"), 2);
  EXPECT_EQ(s, "mixEEd casEE");
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Replace('E', 'e'), 4);
  EXPECT_EQ(s.Remove('e'), 4);
  EXPECT_EQ(s, "mixd cas");
  // Starting from "mixd cas", the first insert gives "mixed cas", position 100 is cut to the end
  // and gives "mixed cas!", and deleting two characters at 0 leaves "xed cas!".
  s.Insert(3, 'e');
  s.Insert(100, "!");
  s.Delete(0, 2);
  EXPECT_EQ(s, "xed cas!");
  CString t("xxabcxx");
  t.TrimLeft('x');
  t.TrimRight("x");
  EXPECT_EQ(t, "abc");
}

TEST(CString, FormatAndConcatenation) {
  CString s;
  // The width of 5 counts the point and the decimal, so 3.1 is padded with two zeros to 003.1.
  s.Format("%d-%s-%05.1f", 42, "x", 3.14159);
  EXPECT_EQ(s, "42-x-003.1");
  // A long argument shows that the result is not cut at a fixed buffer size: 5000 letters and two
  // brackets make 5002.
  std::string big(5000, 'q');
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
  s.AppendFormat("%c", '!');
  EXPECT_EQ(s.Right(2), ">!");
  CString a = CString("a") + "b" + 'c' + CString("d");
  a += "e";
  a += 'f';
  EXPECT_EQ(a, "abcdef");
  EXPECT_EQ("z" + CString("y"), "zy");
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString("b") >= "a");
  EXPECT_NE(CString("a"), "A");
}

TEST(CString, BufferAccess) {
  CString s("abc");
  char* p = s.GetBuffer(10);
  EXPECT_STREQ(p, "abc");  // text kept
  std::strcpy(p, "longer text");
  s.ReleaseBuffer();
  EXPECT_EQ(s, "longer text");
  // Asking for 0 characters still keeps the present text. ReleaseBuffer without a length measures
  // up to the terminator, so the one written at index 3 shortens the string to "lon".
  p = s.GetBuffer(0);
  p[3] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, "lon");
  p = s.GetBufferSetLength(5);
  std::memcpy(p, "12345", 5);
  // An explicit length wins over the five characters just written, so two remain.
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "12");
  s.ReleaseBuffer(50);  // clamped
  EXPECT_EQ(s, "12");
}

TEST(CString, Hashable) {
  std::unordered_set<CString> set{"a", "b", "a"};
  EXPECT_EQ(set.size(), 2u);
}
