/*
 * Checks the shared fonts and brushes, the drawing of rectangles, arrows and bitmaps, and the
 * conversion of points. What is drawn lands on a small white bitmap in memory, and single pixels
 * are read back on both sides of an expected border. Pure calculations, such as arrow corners and
 * bitmap origins, are compared directly.
 */
#include "uikit/app/DrawingUtils.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

// A memory context drawing on a white 200 × 150 bitmap.
class Canvas {
 public:
  Canvas() {
    std::vector<BYTE> white(200 * 150 * 4, 255);
    bitmap.Attach(CBitmap::CreateHandle(200, 150, white.data()));
    dc.CreateCompatibleDC(nullptr);
    old = dc.SelectObject(&bitmap);
  }
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a context.
  ~Canvas() {
    dc.SelectObject(old);
    dc.DeleteDC();
  }
  // The mask drops the top byte, so the result compares equal to RGB(), which leaves that byte 0.
  COLORREF At(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }
  CBitmap bitmap;
  CDC dc;
  CBitmap* old = nullptr;
};

TEST(DrawingUtils, SharedObjectsAreMadeOnceWhenTheLibraryLoads) {
  EXPECT_TRUE(UDrawingUtils::sInitialized);
  EXPECT_FALSE(UDrawingUtils::Initialize());
  LOGFONT font{};
  ASSERT_NE(UDrawingUtils::GetFont()->GetLogFont(&font), 0);
  EXPECT_STREQ(font.lfFaceName, "Arial");
  // A negative height asks for the character height, without the internal leading of the cell.
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWeight, 400);
  UDrawingUtils::GetSmallFont()->GetLogFont(&font);
  EXPECT_EQ(font.lfHeight, -10);
  UDrawingUtils::GetCourier18Bold()->GetLogFont(&font);
  EXPECT_STREQ(font.lfFaceName, "Courier New");
  EXPECT_EQ(font.lfHeight, -18);
  EXPECT_EQ(font.lfWeight, 700);
  // A COLORREF is 0x00BBGGRR: 0xFFAEAE has blue 255 and green and red 174, and 0x0000FF is pure
  // red.
  EXPECT_EQ(CBrush::ColourOf(UDrawingUtils::GetLightBlueBrush()), 0xFFAEAEu);
  EXPECT_EQ(CBrush::ColourOf(UDrawingUtils::GetRedBrush()), 0x0000FFu);
  EXPECT_EQ(CBrush::ColourOf(UDrawingUtils::GetWhiteBrush()), 0xFFFFFFu);
  EXPECT_EQ(CBrush::ColourOf(UDrawingUtils::sLightYellowBrush), 0x80FFFFu);
}

TEST(DrawingUtils, RectanglesAndLines) {
  Canvas c;
  UDrawingUtils::FillRect(&c.dc, CRect(10, 10, 10, 40), RGB(255, 0, 0));  // no width
  EXPECT_EQ(c.At(10, 20), RGB(255, 255, 255));
  UDrawingUtils::FillRect(&c.dc, CRect(10, 10, 20, 40), RGB(255, 0, 0));
  EXPECT_EQ(c.At(10, 20), RGB(255, 0, 0));
  EXPECT_EQ(c.At(20, 20), RGB(255, 255, 255)) << "right and bottom are outside";
  UDrawingUtils::FrameRect(&c.dc, CRect(50, 50, 60, 60));
  EXPECT_EQ(c.At(50, 55), RGB(0, 0, 0));
  EXPECT_EQ(c.At(55, 55), RGB(255, 255, 255));
  UDrawingUtils::FrameRect(&c.dc, CRect(70, 70, 70, 90), &UDrawingUtils::GetRedBrush());
  EXPECT_EQ(c.At(70, 75), RGB(255, 255, 255));

  POINT corners[3];
  // The tip is the line's end. The base lies 10 back, at x = 90, and reaches 5 to either side.
  UDrawingUtils::ArrowHead(POINT{0, 0}, POINT{100, 0}, 10, corners);
  EXPECT_EQ(CPoint(corners[0]), CPoint(100, 0));
  EXPECT_EQ(CPoint(corners[1]), CPoint(90, 5));
  EXPECT_EQ(CPoint(corners[2]), CPoint(90, -5));
  UDrawingUtils::ArrowHead(POINT{0, 0}, POINT{0, 100}, 10, corners);  // pointing down
  EXPECT_EQ(CPoint(corners[1]), CPoint(-5, 90));
  // cos of a quarter turn is not exactly 0: 5 − 6e-16 truncates to 4.
  EXPECT_EQ(CPoint(corners[2]), CPoint(4, 90));
  CBrush black(RGB(0, 0, 0));
  CBrush* oldBrush = c.dc.SelectObject(&black);
  UDrawingUtils::LineWithArrow(&c.dc, POINT{10, 120}, POINT{110, 120}, 10);
  c.dc.SelectObject(oldBrush);
  EXPECT_EQ(c.At(60, 120), RGB(0, 0, 0));
  // The head runs from x = 100 to 110. At 103 its half width is (110 - 103) / 2 = 3.5, so a pixel
  // one below the line is covered.
  EXPECT_EQ(c.At(103, 121), RGB(0, 0, 0)) << "inside the arrowhead";
}

TEST(DrawingUtils, BitmapsArePlacedByTheirCentre) {
  // Half the size is taken in whole numbers: 31 / 2 = 15 and 21 / 2 = 10, so the origin is (85,
  // 90), the same as for 30 × 20.
  EXPECT_EQ(UDrawingUtils::GetBitmapOrigin(31, 21, 100, 100), CPoint(85, 90));
  EXPECT_EQ(UDrawingUtils::GetBitmapOrigin(30, 20, 100, 100), CPoint(85, 90));
  std::vector<BYTE> red(31 * 21 * 4, 0);
  // Four bytes per pixel in the order blue, green, red, alpha.
  for (size_t i = 0; i < red.size(); i += 4) red[i + 2] = 255, red[i + 3] = 255;
  CBitmap picture;
  picture.Attach(CBitmap::CreateHandle(31, 21, red.data()));
  Canvas c;
  UDrawingUtils::DrawBitmap(&c.dc, &picture, 100, 100);
  EXPECT_EQ(c.At(85, 90), RGB(255, 0, 0));
  EXPECT_EQ(c.At(84, 90), RGB(255, 255, 255));
  // 31 columns from 85 end at 115, and 21 rows from 90 end at 110.
  EXPECT_EQ(c.At(115, 110), RGB(255, 0, 0));
  EXPECT_EQ(c.At(116, 110), RGB(255, 255, 255));
}

TEST(DrawingUtils, Points) {
  // Converted by truncation towards zero: -2.7 becomes -2, not -3.
  const POINT p = UDrawingUtils::TranslatePoint(RealPoint{-2.7, 3.9});
  EXPECT_EQ(CPoint(p), CPoint(-2, 3));
  const RealPoint r = UDrawingUtils::TranslatePoint(POINT{4, -5});
  EXPECT_EQ(r.x, 4.0);
  EXPECT_EQ(r.y, -5.0);
  EXPECT_TRUE(UDrawingUtils::Equal(RealPoint{1.0, 2.0}, RealPoint{1.0, 2.0}));
  // The comparison has no tolerance; a difference of 1e-7 is enough.
  EXPECT_FALSE(UDrawingUtils::Equal(RealPoint{1.0, 2.0}, RealPoint{1.0, 2.0000001}));
}

}  // namespace
