/*
 * Checks version numbers, one-time library loading, the current tracer and calendar dates. The
 * version record built into this test program is read back from the program's own file, so the
 * expected texts there depend on it. The tracer test relies on static state, a current tracer that
 * is null before and after it. Dates are counted in ticks from 1601, and invalid ones leave the
 * value unchanged.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/win32/version.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DateTime.h"
#include "winkit/Library.h"
#include "winkit/Tracer.h"
#include "winkit/Version.h"

LYRA_VERSION_RECORD(2, 1, 3, 9);

namespace {

// Starts from an empty version, so parts that the text lacks stay 0.
CVersion parsed(const char* text) {
  CVersion v;
  v.Parse(text);
  return v;
}

TEST(Version, TextsAndParsing) {
  EXPECT_STREQ(CVersion().GetVersionText(), "");
  EXPECT_STREQ(CVersion().GetSimpleVersionText(), "0.0");
  EXPECT_STREQ(parsed("2.1").GetVersionText(), "2.1.0.0");
  EXPECT_STREQ(parsed("2.1.0.7").GetSimpleVersionText(), "2.1");
  EXPECT_STREQ(parsed("2.1.3.7").GetSimpleVersionText(), "2.1.3");
  CVersion v = parsed("1.2.3.4");
  // Only the parts present in the text are replaced; the 2.3.4 remains.
  v.Parse("3");
  EXPECT_STREQ(v.GetVersionText(), "3.2.3.4");
  // 70000 - 65536 leaves 4464 as the major version.
  v.Parse("70000.x");  // kept to 16 bits, non-digits give 0
  EXPECT_EQ(v.GetMajorVersion(), static_cast<WORD>(70000));
  EXPECT_EQ(v.GetMinorVersion(), 0);
}

TEST(Version, NewerThanIgnoresTheBuild) {
  EXPECT_FALSE(parsed("2.1.3.9").NewerThan(parsed("2.1.3.1")));
  EXPECT_TRUE(parsed("2.2.0.0").NewerThan(parsed("2.1.9.9")));
  EXPECT_FALSE(parsed("2.1.3").NewerThan(parsed("2.1.3")));
  EXPECT_TRUE(parsed("3.0").NewerThan(parsed("2.9.9")));
  EXPECT_FALSE(parsed("2.1.2").NewerThan(parsed("2.1.3")));
}

TEST(Version, ReadFromProgramFiles) {
  CVersion own("/proc/self/exe");
  EXPECT_STREQ(own.GetVersionText(), "2.1.3.9");
  EXPECT_STREQ(CVersion("/bin/sh").GetVersionText(), "");
  EXPECT_STREQ(CVersion(static_cast<const char*>(nullptr)).GetVersionText(), "");
  EXPECT_STREQ(UApplicationUtils::GetVersion(), " 2.1.3");
  StApplicationId id(34921);
  EXPECT_STREQ(UApplicationUtils::GetApplicationNameWithVersion(), "Ombrelle Lyrafold 2.1.3");
}

class CountingLibrary : public CLibrary {
 public:
  using CLibrary::CLibrary;
  bool LoadLibraryA() override {
    // Counts just the calls in which the base class will really try, going by its own two marks; a
    // failed try sets mTried, so the next call is not counted.
    if (!IsLoaded() && !mTried) ++attempts;
    return CLibrary::LoadLibraryA();
  }
  int attempts = 0;
};

TEST(Library, LoadsOncePerPathAndOnlyAbsolute) {
  Dl_info info{};
  // Finds the C library's path through a function inside it, so the test needs no fixed location.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&::strlen), &info), 0);
  std::string libc = info.dli_fname;
  std::string bare = libc.substr(libc.rfind('/') + 1);

  CountingLibrary lib(bare.c_str());
  EXPECT_FALSE(lib.LoadLibraryA());  // a bare name is not searched for
  EXPECT_FALSE(lib.LoadLibraryA());
  EXPECT_EQ(lib.attempts, 1);
  EXPECT_STREQ(lib.GetFilePath(), bare.c_str());
  // A new path allows a new attempt, even after the earlier failure.
  lib.Load(libc.c_str());
  EXPECT_TRUE(lib.LoadLibraryA());
  EXPECT_EQ(lib.attempts, 2);
  EXPECT_TRUE(lib.LoadLibraryA());
  EXPECT_EQ(lib.attempts, 2);
  EXPECT_NE(lib.GetModule(), nullptr);
}

TEST(Tracer, FirstOneIsCurrent) {
  EXPECT_EQ(CTracer::sTracer, nullptr);
  CTracer::Trace("no tracer");  // accepted
  {
    auto* first = new CTracer;
    EXPECT_EQ(CTracer::sTracer, first);
    CTracer second;
    EXPECT_EQ(CTracer::sTracer, first);
    EXPECT_FALSE(second.LoadLibraryA());
    CTracer::Trace("CQuickTimeDirectExporter::Start start");
    CTracer::Prompt("prompt");
    // Deleting the current tracer leaves none; second is not promoted.
    delete first;
    EXPECT_EQ(CTracer::sTracer, nullptr);
  }
  EXPECT_EQ(CTracer::sTracer, nullptr);
}

TEST(DateTime, CalendarDates) {
  CDateTime t(0);
  WORD y, m, d;
  t.GetDate(y, m, d);
  EXPECT_EQ(y, 1601);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
  t.SetDate(1970, 1, 1);
  EXPECT_EQ(t.GetTime(), CDateTime::kUnixEpoch);
  t.SetDate(2008, 2, 29);
  EXPECT_EQ(t.GetYear(), 2008);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  LONGLONG before = t.GetTime();
  // Each of these has to be refused: 2007 is no leap year, and 1600 lies before the first
  // countable year.
  for (auto bad : {std::array<WORD, 3>{2008, 2, 30},
                   {2007, 2, 29},
                   {2008, 13, 1},
                   {2008, 4, 31},
                   {1600, 1, 1},
                   {2008, 0, 1},
                   {2008, 1, 0}})
    t.SetDate(bad[0], bad[1], bad[2]);
  EXPECT_EQ(t.GetTime(), before);
  CDateTime late = t + CDateTime(CDateTime::kTicksPerDay);
  EXPECT_EQ(late.GetMonth(), 3);
  EXPECT_TRUE(late > t);
  // The difference is exactly one day, so it is below a day plus one tick.
  EXPECT_TRUE((late - t) < CDateTime(CDateTime::kTicksPerDay + 1));

  CDateTime now;
  EXPECT_GE(now.GetYear(), 2024);
}

TEST(DateTime, FileNameText) {
  std::string text = UDateText::GetDateText();
  const std::string shape = "dddd_dd_dd dd_dd_dd";
  // The length is checked first because the loop indexes text by the length of shape.
  ASSERT_EQ(text.size(), shape.size()) << text;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd')
      EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
    else
      EXPECT_EQ(text[i], shape[i]) << text;
  }
}

}  // namespace
