/*
 * Drives CColorFormatSelector through its setters and its two selection calls, then compares the
 * resulting candidate list, in order, with one built by hand. Each candidate is turned into a
 * short text, so a whole list can be compared at once and a mismatch is readable. The helpers
 * build the expected lists from format codes, and the two family constants give the order the
 * selector uses when nothing is preferred. Settings come first, then a selection call, and only
 * then is the list read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/video/ColorFormatSelector.h"

namespace {

// A candidate written as "format:T|B (top-down / bottom-up)" + "f" when flagged.
std::string Name(int format, bool topDown, bool flag) {
  return std::to_string(format) + (topDown ? "T" : "B") + (flag ? "f" : "");
}

// Reads the list by index through the public getters. The check inside is EXPECT because ASSERT
// cannot be used in a function that returns a value; a failed read still adds the text "0B", so
// the list comparison fails as well.
std::vector<std::string> Candidates(const CColorFormatSelector& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.GetCandidateCount(); ++i) {
    EColorFormat f{};
    bool t = false, g = false;
    EXPECT_TRUE(s.GetCandidate(i, f, t, g));
    out.push_back(Name(static_cast<int>(f), t, g));
  }
  return out;
}

// An RGB format yields four candidates: bottom-up before top-down, and within each the flagged one
// first. Rgb(106) is "106Bf", "106B", "106Tf", "106T".
std::vector<std::string> Rgb(int format) {
  return {Name(format, false, true), Name(format, false, false), Name(format, true, true), Name(format, true, false)};
}

// A YUV format has no bottom-up form, so it yields two candidates.
std::vector<std::string> Yuv(int format) { return {Name(format, true, true), Name(format, true, false)}; }

// Keeps order and duplicates, which the tests on repeated formats rely on.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The order is the selector's own, not numeric. Five RGB formats of four candidates and eleven YUV
// formats of two make 20 + 22 = 42, the catalogue count expected below.
const std::vector<std::string> kAllRgb = Join({Rgb(106), Rgb(107), Rgb(103), Rgb(101), Rgb(102)});
const std::vector<std::string> kAllYuv = Join(
    {Yuv(201), Yuv(204), Yuv(205), Yuv(207), Yuv(208), Yuv(210), Yuv(209), Yuv(202), Yuv(203), Yuv(206), Yuv(200)});

EColorFormat Fmt(int code) { return static_cast<EColorFormat>(code); }

CValueList Values(std::initializer_list<int> codes) {
  CValueList l;
  for (int c : codes) l.Add(c);
  return l;
}

}  // namespace

// The catalogue is filled on construction, but the candidate list stays empty until a selection
// call.
TEST(ColorFormatSelector, Defaults) {
  CColorFormatSelector s;
  EXPECT_EQ(s.GetCatalogueCount(), 42);
  EXPECT_EQ(s.GetCandidateCount(), 0);
  EXPECT_FALSE(s.GetRgbOnly());
  EXPECT_FALSE(s.GetTopDownOnly());
  EXPECT_TRUE(s.GetFlagAllowed());
  EXPECT_EQ(static_cast<int>(s.GetFirstFormat()), 0);
  EXPECT_EQ(static_cast<int>(s.GetSecondFormat()), 0);
}

TEST(ColorFormatSelector, NoPreferenceListsRgbThenYuv) {
  CColorFormatSelector s;
  s.SelectCandidates();
  EXPECT_EQ(Candidates(s), Join({kAllRgb, kAllYuv}));
}

// A preferred format moves its whole family to the front, not just itself. With 204 the other YUV
// formats follow in their usual order and all RGB comes last.
TEST(ColorFormatSelector, FirstFormatLeadsItsFamily) {
  CColorFormatSelector s;
  s.SetFirstFormat(Fmt(204));
  s.SelectCandidates();
  const auto yuvRest =
      Join({Yuv(201), Yuv(205), Yuv(207), Yuv(208), Yuv(210), Yuv(209), Yuv(202), Yuv(203), Yuv(206), Yuv(200)});
  EXPECT_EQ(Candidates(s), Join({Yuv(204), yuvRest, kAllRgb}));

  CColorFormatSelector r;
  r.SetFirstFormat(Fmt(103));
  r.SelectCandidates();
  EXPECT_EQ(Candidates(r), Join({Rgb(103), Rgb(106), Rgb(107), Rgb(101), Rgb(102), kAllYuv}));
}

// Setting both formats turns the preference into a restriction: four candidates of 107, then two
// of 204, and nothing else.
TEST(ColorFormatSelector, SecondFormatLimitsTheChoice) {
  CColorFormatSelector s;
  s.SetFirstFormat(Fmt(107));
  s.SetSecondFormat(Fmt(204));
  s.SelectCandidates();
  EXPECT_EQ(Candidates(s), Join({Rgb(107), Yuv(204)}));
}

TEST(ColorFormatSelector, Switches) {
  struct Case {
    bool rgbOnly, topDownOnly, flagAllowed;
    std::vector<std::string> expected;
  };
  const auto topDownRgb = [](int f) { return std::vector<std::string>{Name(f, true, true), Name(f, true, false)}; };
  // One unflagged candidate; with the flag disallowed each format loses half its entries, leaving
  // 10 RGB and 11 YUV.
  const auto plain = [](int f, bool t) { return std::vector<std::string>{Name(f, t, false)}; };
  const Case cases[] = {
      {true, false, true, kAllRgb},
      {false, true, true,
       Join({topDownRgb(106), topDownRgb(107), topDownRgb(103), topDownRgb(101), topDownRgb(102), kAllYuv})},
      {false, false, false,
       Join({plain(106, false), plain(106, true),  plain(107, false), plain(107, true),  plain(103, false),
             plain(103, true),  plain(101, false), plain(101, true),  plain(102, false), plain(102, true),
             plain(201, true),  plain(204, true),  plain(205, true),  plain(207, true),  plain(208, true),
             plain(210, true),  plain(209, true),  plain(202, true),  plain(203, true),  plain(206, true),
             plain(200, true)})},
      {true, true, false,
       Join({plain(106, true), plain(107, true), plain(103, true), plain(101, true), plain(102, true)})},
  };
  for (const auto& c : cases) {
    // A new selector for each case, so no earlier selection or setting carries over.
    CColorFormatSelector s;
    s.SetRgbOnly(c.rgbOnly);
    s.SetTopDownOnly(c.topDownOnly);
    s.SetFlagAllowed(c.flagAllowed);
    s.SelectCandidates();
    EXPECT_EQ(Candidates(s), c.expected) << c.rgbOnly << c.topDownOnly << c.flagAllowed;
  }
}

TEST(ColorFormatSelector, PreferredFormatsAlsoPassTheSwitches) {
  CColorFormatSelector s;
  s.SetRgbOnly(true);
  s.SetFirstFormat(Fmt(204));  // a YUV first format is filtered out
  s.SelectCandidates();
  EXPECT_EQ(Candidates(s), kAllRgb);
}

// A selection call does nothing while no setting has changed since the last one. The list of 103
// alone would shrink the result, so an unchanged list shows the call was skipped.
TEST(ColorFormatSelector, SelectionIsKeptUntilASettingChanges) {
  CColorFormatSelector s;
  s.SelectCandidates();
  const auto first = Candidates(s);
  s.SelectCandidatesFrom(Values({103}));
  EXPECT_EQ(Candidates(s), first);
  s.SetRgbOnly(false);  // unchanged value: still not dirty
  s.SelectCandidatesFrom(Values({103}));
  EXPECT_EQ(Candidates(s), first);
  // A really changed value makes the next call select again: 103 from the list, top-down only.
  s.SetTopDownOnly(true);
  s.SelectCandidatesFrom(Values({103}));
  EXPECT_EQ(Candidates(s), (std::vector<std::string>{Name(103, true, true), Name(103, true, false)}));
}

TEST(ColorFormatSelector, SelectFromListKeepsCatalogueOrder) {
  CColorFormatSelector s;
  s.SetFirstFormat(Fmt(107));
  // 107 leads although it is not in the list, and 103 comes before 204 although it is listed after
  // it.
  s.SelectCandidatesFrom(Values({204, 103}));
  EXPECT_EQ(Candidates(s), Join({Rgb(107), Rgb(103), Yuv(204)}));

  // The preferred format may appear twice.
  CColorFormatSelector d;
  d.SetFirstFormat(Fmt(103));
  d.SelectCandidatesFrom(Values({103}));
  EXPECT_EQ(Candidates(d), Join({Rgb(103), Rgb(103)}));

  // With a second format the listed formats must be one of the two.
  CColorFormatSelector t;
  t.SetFirstFormat(Fmt(107));
  t.SetSecondFormat(Fmt(204));
  // 103 is neither of the two formats and is dropped. 204 appears twice, once as the second format
  // and once from the list.
  t.SelectCandidatesFrom(Values({103, 204}));
  EXPECT_EQ(Candidates(t), Join({Rgb(107), Yuv(204), Yuv(204)}));
}

TEST(ColorFormatSelector, CandidateOutOfRange) {
  CColorFormatSelector s;
  s.SelectCandidates();
  // The starting values are the opposite of what the last candidate holds, so a call that returns
  // true without writing is noticed.
  EColorFormat f = Fmt(1);
  bool t = false, g = true;
  EXPECT_FALSE(s.GetCandidate(-1, f, t, g));
  EXPECT_FALSE(s.GetCandidate(42, f, t, g));
  EXPECT_EQ(static_cast<int>(f), 1);
  EXPECT_TRUE(s.GetCandidate(41, f, t, g));
  EXPECT_EQ(Name(static_cast<int>(f), t, g), Name(200, true, false));
}

TEST(ColorFormatSelector, CopyHasItsOwnCatalogue) {
  auto s = std::make_unique<CColorFormatSelector>();
  s->SetFirstFormat(Fmt(101));
  s->SelectCandidates();
  CColorFormatSelector copy(*s);
  const auto expected = Candidates(*s);
  // The source is destroyed before the copy is read, so a copy that still pointed into the
  // source's catalogue would read freed memory.
  s.reset();
  EXPECT_EQ(Candidates(copy), expected);
}
