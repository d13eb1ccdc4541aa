// The window helpers' arithmetic, which needs no display.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/win32/testing/TempHome.h"
#include "uikit/app/IpUtils.h"
#include "uikit/app/WindowLocator.h"
#include "uikit/app/WindowsUtils.h"
#include "winkit/DirectoryUtils.h"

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

TEST(WindowPlacement, StoredPartsAreReadBack) {
  win32::testing::TempHome home;
  EXPECT_FALSE(UWindowsUtils::ReadLocation().hasPosition);
  // A window at the screen's corner has a position like any other.
  ASSERT_TRUE(UWindowsUtils::WriteLocation(CRect(0, 0, 640, 480)));
  auto location = UWindowsUtils::ReadLocation();
  EXPECT_TRUE(location.hasPosition);
  EXPECT_EQ(location.position, CPoint(0, 0));
  EXPECT_TRUE(location.hasSize);
  EXPECT_EQ(location.size, CSize(640, 480));

  ASSERT_TRUE(UWindowsUtils::WriteLocation(CRect(-20, 35, 80, 85)));
  location = UWindowsUtils::ReadLocation();
  EXPECT_EQ(location.position, CPoint(-20, 35));
  EXPECT_EQ(location.size, CSize(100, 50));

  // A file with a position and no sizes.
  const std::string file = std::string(UDirectoryUtils::GetUserAppDataDirectory()) + "window.ini";
  std::ofstream(file) << "[Window]\nLeft=5\nTop=6\n";
  location = UWindowsUtils::ReadLocation();
  EXPECT_TRUE(location.hasPosition);
  EXPECT_EQ(location.position, CPoint(5, 6));
  EXPECT_FALSE(location.hasSize);
  std::ofstream(file) << "[Window]\nLeft=5\nWidth=0\nHeight=0\n";
  location = UWindowsUtils::ReadLocation();
  EXPECT_FALSE(location.hasPosition);
  EXPECT_FALSE(location.hasSize);
}

TEST(WindowPlacement, RestoredWindowsLandOnAScreen) {
  const std::vector<CRect> screens = {CRect(0, 0, 1920, 1080), CRect(1920, 0, 3200, 1024)};
  struct Case {
    CRect window, expected;
  } cases[] = {
      {CRect(100, 100, 500, 400), CRect(100, 100, 500, 400)},         // wholly on the first screen
      {CRect(2000, 50, 2400, 450), CRect(2000, 50, 2400, 450)},       // wholly on the second
      {CRect(5000, 5000, 5400, 5300), CRect(1520, 780, 1920, 1080)},  // on none: the first screen
      {CRect(-300, -50, 100, 250), CRect(0, 0, 400, 300)},            // partly off to the top left
      {CRect(3000, 900, 3400, 1200), CRect(2800, 724, 3200, 1024)},   // mostly on the second
      {CRect(0, 0, 2500, 1200), CRect(0, 0, 1920, 1080)},             // larger than its screen
  };
  for (const auto& c : cases)
    EXPECT_EQ(UWindowsUtils::FitOnScreens(c.window, screens), c.expected)
        << c.window.left << "," << c.window.top << "," << c.window.right << "," << c.window.bottom;
  EXPECT_EQ(UWindowsUtils::FitOnScreens(CRect(5, 5, 9, 9), {}), CRect(5, 5, 9, 9));
}

}  // namespace
