// The window helpers' arithmetic, which needs no display.
#include <gtest/gtest.h>

#include "uikit/app/IpUtils.h"
#include "uikit/app/WindowLocator.h"

namespace {

TEST(IpUtils, AddressesBetweenNumbersAndText) {
  struct Case {
    const char* text;
    ULONG address;
  } cases[] = {
      {"192.168.1.20", 0xC0A80114u}, {"10.300", 0x0A2C0000u},    {"", 0u},
      {"1.2.3.4.5", 0x01020304u},    {" 7.x.-1.2", 0x0700FF02u}, {"255.255.255.255", 0xFFFFFFFFu},
      {"12abc.3", 0x0C030000u},
  };
  for (const auto& c : cases) EXPECT_EQ(UIpUtils::ParseIpAddress(c.text), c.address) << c.text;
  EXPECT_EQ(UIpUtils::ParseIpAddress(nullptr), 0u);
  EXPECT_STREQ(UIpUtils::FormatIpAddress(0xC0A80114u), "192.168.1.20");
  EXPECT_STREQ(UIpUtils::FormatIpAddress(0xFFFFFFFFu), "255.255.255.255");
  EXPECT_EQ(UIpUtils::ParseIpAddress(UIpUtils::FormatIpAddress(0x7F000001u)), 0x7F000001u);
}

// A child at (10, 20)-(110, 70) of a 300 × 200 parent, which then becomes
// 400 × 260 (or shrinks to 200 × 150).
TEST(WindowLocator, EdgesFollowTheirShareOfTheGrowth) {
  struct Case {
    unsigned short left, top, right, bottom;
    int width, height;
    CRect expected;
  } cases[] = {
      {0, 0, 256, 256, 400, 260, CRect(10, 20, 210, 130)},      // stretched with the parent
      {256, 0, 256, 0, 400, 260, CRect(110, 20, 210, 70)},      // pinned right, same size
      {0, 256, 0, 256, 400, 260, CRect(10, 80, 110, 130)},      // pinned to the bottom
      {0, 0, 100, 100, 400, 260, CRect(10, 20, 149, 93)},       // the construction defaults: 100/256
      {128, 128, 128, 128, 400, 260, CRect(60, 50, 160, 100)},  // centred
      {0, 0, 256, 256, 200, 150, CRect(10, 20, 10, 20)},        // shrunk: moved back by the same rule
      {0, 0, 100, 100, 299, 199, CRect(10, 20, 109, 69)},       // 299*100>>8 = 116, 300*100>>8 = 117
      {0, 0, 256, 256, 300, 200, CRect(10, 20, 110, 70)},       // unchanged parent
  };
  for (const auto& c : cases) {
    CWindowLocation locator;
    if (c.left != 0 || c.top != 0 || c.right != 100 || c.bottom != 100)
      locator.SetLocation(c.left, c.top, c.right, c.bottom);
    locator.Record(CRect(0, 0, 300, 200), CRect(10, 20, 110, 70));
    EXPECT_EQ(locator.Locate(c.width, c.height), c.expected)
        << c.left << "," << c.top << "," << c.right << "," << c.bottom << " to " << c.width << "x" << c.height;
  }
}

TEST(WindowLocator, NegativeProductsRoundTowardsMinusInfinity) {
  CWindowLocation locator;
  locator.SetLocation(0, 0, 100, 0);
  locator.Record(CRect(0, 0, 0, 0), CRect(0, 0, 50, 10));
  // -3 × 100 = -300, >> 8 = -2 (not -1).
  EXPECT_EQ(locator.Locate(-3, 0).right, 48);
  CWindowLocation copy(locator);
  EXPECT_EQ(copy.Locate(-3, 0), locator.Locate(-3, 0));
  copy.SetRight(0);
  EXPECT_EQ(copy.Locate(-3, 0).right, 50);
}

TEST(WindowUpdate, NestedHoldersShareOneLock) {
  StWindowUpdate::Depth depth;
  EXPECT_TRUE(depth.Enter());   // the outer guard locks
  EXPECT_FALSE(depth.Enter());  // an inner guard does not lock again
  EXPECT_FALSE(depth.Leave());  // and does not unlock when it ends
  EXPECT_EQ(depth.Count(), 1);
  EXPECT_TRUE(depth.Leave());   // the outer guard unlocks
  EXPECT_FALSE(depth.Leave());  // an extra end changes nothing
  EXPECT_EQ(depth.Count(), 0);
  EXPECT_TRUE(depth.Enter());
}

}  // namespace
