#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/mfc/Resources.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/app/BitmapCapture.h"
#include "uikit/controls/Skins.h"

namespace {

constexpr UINT kStripBitmap = 32500;
constexpr UINT kPlainBitmap = 32501;

// A 120 x 30 strip of four 30-pixel frames: magenta background with a hole
// pattern in the first frame's corners, each frame's body a colour of its own.
Picture Strip() {
  Picture p;
  p.width = 120, p.height = 30;
  p.bgra.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  const BYTE colours[4][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {90, 90, 90}};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      BYTE* px = p.Pixel(x, y);
      int frame = x / 30, fx = x % 30;
      bool corner = (fx < 3 || fx >= 27) && (y < 3 || y >= 27);
      if (corner) {
        px[0] = 255, px[1] = 0, px[2] = 255;  // magenta (B, G, R)
      } else {
        px[0] = colours[frame][0], px[1] = colours[frame][1], px[2] = colours[frame][2];
      }
      px[3] = 255;
    }
  }
  return p;
}

struct Resources {
  Resources() {
    RegisterBitmapResource(kStripBitmap, Strip());
    Picture plain;
    plain.width = 8, plain.height = 8;
    plain.bgra.assign(8 * 8 * 4, 128);
    RegisterBitmapResource(kPlainBitmap, plain);
  }
} gResources;

TEST(Skins, AMagentaKeyedStripGivesThirtyPixelFramesAndARegionWithHoles) {
  CSkinObject skin;
  skin.SetBitmapId(kStripBitmap);
  ASSERT_TRUE(skin.Load());
  EXPECT_EQ(skin.GetWidth(), 120u);  // one frame: the whole strip
  CSkinButton button;
  button.SetBitmapId(kStripBitmap);
  ASSERT_TRUE(button.Load());
  EXPECT_EQ(button.GetWidth(), 30u);
  EXPECT_EQ(button.GetHeight(), 30u);
  CRgn& region = button.GetRegion();
  EXPECT_FALSE(region.PtInRegion(0, 0));
  EXPECT_FALSE(region.PtInRegion(29, 29));
  EXPECT_FALSE(region.PtInRegion(2, 28));
  EXPECT_TRUE(region.PtInRegion(3, 3));
  EXPECT_TRUE(region.PtInRegion(15, 15));
  EXPECT_TRUE(region.PtInRegion(40, 1));  // only the first frame is examined
}

TEST(Skins, APressedButtonShowsTheSecondFrame) {
  CSkinButton button;
  EXPECT_EQ(button.GetDrawIndex(true, false, false), 1);
  EXPECT_EQ(button.GetDrawIndex(false, true, false), 0);
  EXPECT_EQ(button.GetDrawIndex(false, false, true), 3);
  button.SetBitmapId(kStripBitmap);
  ASSERT_TRUE(button.Load());

  // Draw the pressed state into a 30 x 30 bitmap and read the body colour.
  CBitmap target;
  std::vector<BYTE> white(30 * 30 * 4, 255);
  ASSERT_TRUE(target.CreateBitmap(30, 30, 1, 32, white.data()));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&target);
  DRAWITEMSTRUCT item{};
  item.hDC = dc.GetSafeHdc();
  item.itemState = ODS_SELECTED;
  button.DrawItem(&item);
  dc.SelectObject(old);
  std::vector<BYTE> bits(30 * 30 * 4);
  target.GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  const BYTE* centre = &bits[(15 * 30 + 15) * 4];
  EXPECT_EQ(centre[1], 200);  // frame 1 is green
  EXPECT_EQ(centre[0], 0);
  const BYTE* hole = &bits[0];
  EXPECT_EQ(hole[0], 255);  // outside the region: the target is untouched
  EXPECT_EQ(hole[1], 255);
}

TEST(Skins, LocationsLoadAndSaveThroughTheSkinFolder) {
  win32::testing::TempHome home;
  CSkinLocation early("Early");  // made before any folder: hears nothing
  EXPECT_FALSE(early.Load());

  std::string folder = home.Path("skin");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/skin.ini") << "[Panel]\nLeft=12\nTop=34\nWidth=56\nHeight=78\n";
  {
    CSkinFolder skins(folder.c_str());
    ASSERT_EQ(CSkinFolder::sSkinFolder, &skins);
    CSkinFolder second("/elsewhere");
    EXPECT_EQ(CSkinFolder::sSkinFolder, &skins);

    CSkinLocation panel("Panel");
    panel.SetLeft(1);
    CSkinFolder::LoadAll();
    EXPECT_EQ(panel.GetLeft(), 12u);
    EXPECT_EQ(panel.GetHeight(), 78u);
    panel.SetWidth(99);
    CSkinFolder::SaveAll();
    CSkinLocation reread("Panel");
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetWidth(), 99u);

    CSkinLocation missing("Nothing");
    missing.SetTop(5);
    ASSERT_TRUE(missing.Load());
    EXPECT_EQ(missing.GetTop(), 5u);  // absent keys keep the values held

    // The same folder again broadcasts nothing; another reloads everything.
    panel.SetLeft(0);
    skins.SetFolder(folder.c_str());
    EXPECT_EQ(panel.GetLeft(), 0u);
    std::string other = home.Path("other");
    std::filesystem::create_directories(other);
    std::ofstream(other + "/skin.ini") << "[Panel]\nLeft=7\n";
    skins.SetFolder(other.c_str());
    EXPECT_EQ(panel.GetLeft(), 7u);
  }
  EXPECT_EQ(CSkinFolder::sSkinFolder, nullptr);
}

TEST(BitmapCapture, AnRgb24FrameBecomesA32BitBitmapOfItsColours) {
  // 320 x 240 RGB24, lines bottom first: the bottom quarter red, the rest blue.
  const int w = 320, h = 240, stride = w * 3;
  std::vector<unsigned char> frame(static_cast<size_t>(stride) * h);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      unsigned char* px = &frame[static_cast<size_t>(row) * stride + x * 3];
      bool red = row < h / 4;  // stored first: the picture's bottom
      px[0] = red ? 0 : 220, px[1] = 0, px[2] = red ? 220 : 0;
    }
  CBitmapCapture capture;
  std::unique_ptr<CBitmap> bitmap(capture.MakeBitmap(frame.data(), kColorRgb24, w, h));
  ASSERT_TRUE(bitmap && bitmap->GetSafeHandle());
  BITMAP info{};
  bitmap->GetBitmap(&info);
  EXPECT_EQ(info.bmWidth, w);
  EXPECT_EQ(info.bmHeight, h);
  EXPECT_EQ(info.bmBitsPixel, 32);
  std::vector<BYTE> bits(static_cast<size_t>(info.bmWidthBytes) * h);
  bitmap->GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  const BYTE* top = &bits[(10 * w + 100) * 4];
  const BYTE* bottom = &bits[((h - 10) * w + 100) * 4];
  EXPECT_EQ(top[0], 220);     // blue at the top
  EXPECT_EQ(bottom[2], 220);  // red at the bottom

  // Another size rebuilds the pipeline.
  std::vector<unsigned char> small(static_cast<size_t>(64 * 3) * 48, 0x40);
  std::unique_ptr<CBitmap> second(capture.MakeBitmap(small.data(), kColorRgb24, 64, 48));
  second->GetBitmap(&info);
  EXPECT_EQ(info.bmWidth, 64);
  EXPECT_EQ(info.bmHeight, 48);
}

}  // namespace
