/*
 * Checks UTimecodeUtils in both directions: seconds to friendly, timecode and spelled-out text,
 * and text back to seconds. The tables fix the edges, such as rounding, negative input, long hours
 * and unreadable text, and the last test joins Format and Parse in a round trip.
 */
#include "corekit/persist/TimeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DoubleCase {
  double seconds;
  const char* text;
};

TEST(TimeTextTest, FriendlyFormatRoundsAndShowsAtLeastOneSecond) {
  const DoubleCase cases[] = {
      {0, "0:01"},       {59.4, "0:59"},      {59.5, "1:00"},      {309, "5:09"},
      {3600, "1:00:00"}, {3725.5, "1:02:06"}, {36000, "10:00:00"}, {-3, "0:01"},
  };
  for (const auto& c : cases) EXPECT_STREQ(UTimecodeUtils::FriendlyFormat(c.seconds), c.text) << c.seconds;
}

TEST(TimeTextTest, TimecodeForms) {
  EXPECT_STREQ(UTimecodeUtils::Format(3725.5), "01:02:05.50");
  EXPECT_STREQ(UTimecodeUtils::Format(65.25), "00:01:05.25");
  // The fraction is truncated, not rounded, and not lost to the binary form.
  EXPECT_STREQ(UTimecodeUtils::Format(1.29), "00:00:01.29");
  EXPECT_STREQ(UTimecodeUtils::Format(1.999), "00:00:01.99");
  EXPECT_STREQ(UTimecodeUtils::Format(-2), "00:00:00.00");
  EXPECT_STREQ(UTimecodeUtils::FormatShort(3725.9), "01:02:05");
  // The flag picks the separator before the last field: a comma for false, a dot for true.
  EXPECT_STREQ(UTimecodeUtils::FormatTimecode(1, 2, 3, 4, false), "01:02:03,04");
  EXPECT_STREQ(UTimecodeUtils::FormatTimecode(1, 2, 3, 4, true), "01:02:03.04");
  EXPECT_STREQ(UTimecodeUtils::FormatTime(3725), "01:02:05");
  // Fields of 100 or more are printed in full.
  EXPECT_STREQ(UTimecodeUtils::FormatTime(360000), "100:00:00");
  EXPECT_STREQ(UTimecodeUtils::FormatTime(10, 0, 9), "10:00:09");
}

TEST(TimeTextTest, ParseTimeSplitsWholeSeconds) {
  // Nonzero starting values show that fields that come out as zero are written too.
  WORD h = 9, m = 9, s = 9;
  UTimecodeUtils::ParseTime(3725, h, m, s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s, 5);
  UTimecodeUtils::ParseTime(59, h, m, s);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, 59);
}

TEST(TimeTextTest, FullFormatSpellsOut) {
  struct Case {
    DWORD seconds;
    const char* text;
  };
  // Zero parts are left out, but the space after hours or minutes stays, as in "2 minutes ". With
  // no parts at all the text is "0 second".
  const Case cases[] = {
      {3725, "1 hour 2 minutes 5 seconds"}, {61, "1 minute 1 second"}, {120, "2 minutes "}, {3600, "1 hour "},
      {7201, "2 hours 1 second"},           {1, "1 second"},           {0, "0 second"},
  };
  for (const auto& c : cases) EXPECT_STREQ(UTimecodeUtils::FullFormat(c.seconds), c.text) << c.seconds;
}

// Text without digits, empty text and null give 0, and a number too large for an int stops at
// 2147483647.
TEST(TimeTextTest, ParseReadsClockAndTimecodeTexts) {
  const struct {
    const char* text;
    double seconds;
  } cases[] = {
      {"01:02:03.50", 3723.5},
      {"02:03", 123},
      {"45", 45},
      // The field after the dot counts hundredths, as the timecode form writes it.
      {"1.5", 1.05},
      {"00:00:01.05", 1.05},
      {"1:00:00", 3600},
      {"abc", 0},
      {"", 0},
      {"99999999999999999999", 2147483647.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(UTimecodeUtils::Parse(c.text), c.seconds) << c.text;
  EXPECT_DOUBLE_EQ(UTimecodeUtils::Parse(nullptr), 0);
}

TEST(TimeTextTest, ParseReadsBackWhatFormatWrites) {
  // The values have at most two decimals, since Format drops anything finer than hundredths.
  for (double v : {0.0, 0.5, 59.99, 3723.5, 86399.25}) {
    std::string text = UTimecodeUtils::Format(v);
    EXPECT_NEAR(UTimecodeUtils::Parse(text.c_str()), v, 1e-9) << text;
  }
}

}  // namespace
