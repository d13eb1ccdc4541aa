/*
 * Checks the value classes for geometry and time with fixed numbers. Rectangles, points and sizes
 * need no setup. Calendar fields depend on the process's TZ variable, so those tests run in a
 * fixture that sets UTC first and puts the old zone back afterwards. Spans and differences are
 * plain seconds and need no zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mfc/mfc.h"

TEST(Geometry, RectBasics) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.Size(), CSize(100, 50));
  EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));  // right edge is outside
  r.OffsetRect(-10, -20);
  EXPECT_EQ(r, CRect(0, 0, 100, 50));
  r.InflateRect(1, 2);
  EXPECT_EQ(r, CRect(-1, -2, 101, 52));
  r.DeflateRect(1, 2, 1, 2);
  EXPECT_EQ(r, CRect(0, 0, 100, 50));
  CRect n(5, 5, 1, 1);
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(1, 1, 5, 5));
  EXPECT_TRUE(CRect().IsRectNull());
  EXPECT_TRUE(CRect(3, 3, 3, 9).IsRectEmpty());
  // Only the conversion is tested; the temporary ends with this statement, so rp must not be
  // dereferenced.
  const RECT* rp = CRect(1, 2, 3, 4);
  (void)rp;
}

TEST(Geometry, IntersectAndUnion) {
  CRect a(0, 0, 10, 10), b(5, 5, 20, 20), c(30, 30, 40, 40), out;
  EXPECT_TRUE(out.IntersectRect(&a, &b));
  EXPECT_EQ(out, CRect(5, 5, 10, 10));
  EXPECT_FALSE(out.IntersectRect(&a, &c));
  // A failed intersection also clears the result, which held (5,5,10,10) before.
  EXPECT_TRUE(out.IsRectNull());
  EXPECT_TRUE(out.UnionRect(&a, &c));
  EXPECT_EQ(out, CRect(0, 0, 40, 40));
  CRect empty;
  // An empty operand is ignored; counting its origin would give (0,0,20,20).
  EXPECT_TRUE(out.UnionRect(&empty, &b));
  EXPECT_EQ(out, b);
  EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
}

TEST(Geometry, PointAndSize) {
  CPoint p(3, 4);
  p += CSize(1, 1);
  EXPECT_EQ(p, CPoint(4, 5));
  EXPECT_EQ(p - CPoint(1, 2), CSize(3, 3));
  EXPECT_EQ(-p, CPoint(-4, -5));
  // The low word is 0xFFFE and must be sign-extended, or x would be 65534.
  CPoint packed(MAKELONG(static_cast<WORD>(-2), 7));
  EXPECT_EQ(packed, CPoint(-2, 7));
  EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
}

class TimeZoneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    // Copied because the setenv below may invalidate the pointer from getenv.
    if (had_) old_ = old;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool had_ = false;
  std::string old_;
};

TEST_F(TimeZoneFixture, TimeFieldsAndFormat) {
  CTime t(2024, 2, 29, 13, 5, 9);
  EXPECT_EQ(t.GetTime(), 1709211909);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  EXPECT_EQ(t.GetHour(), 13);
  EXPECT_EQ(t.GetMinute(), 5);
  EXPECT_EQ(t.GetSecond(), 9);
  // Days count from Sunday as 1.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // Thursday
  EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-02-29 13:05:09");
  EXPECT_FALSE(t.Format("Start recording at: %c").IsEmpty());
  EXPECT_EQ(t.Format(""), "");
  EXPECT_EQ(t.FormatGmt("%H"), "13");
}

TEST_F(TimeZoneFixture, LocalZoneApplies) {
  // POSIX zone signs are reversed: CET-1 is one hour ahead of UTC, so time 0 reads 01 locally.
  setenv("TZ", "CET-1", 1);
  tzset();
  CTime t(static_cast<time_t>(0));
  EXPECT_EQ(t.GetHour(), 1);
  EXPECT_EQ(t.FormatGmt("%H"), "00");
}

TEST(TimeSpan, PartsArithmeticAndFormat) {
  CTimeSpan s(2, 3, 4, 5);
  EXPECT_EQ(s.GetTotalSeconds(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
  EXPECT_EQ(s.GetDays(), 2);
  EXPECT_EQ(s.GetHours(), 3);
  EXPECT_EQ(s.GetMinutes(), 4);
  EXPECT_EQ(s.GetSeconds(), 5);
  // Total hours include the days, 2 * 24 + 3 = 51, while GetHours gives only the remainder.
  EXPECT_EQ(s.GetTotalHours(), 51);
  EXPECT_EQ(s.Format("%D:%H:%M:%S %%"), "2:03:04:05 %");
  CTime a(static_cast<time_t>(1000));
  CTime b = a + CTimeSpan(0, 0, 1, 0);
  EXPECT_EQ((b - a).GetTotalSeconds(), 60);
  EXPECT_TRUE(a < b);
  b -= CTimeSpan(60);
  EXPECT_EQ(a, b);
}
