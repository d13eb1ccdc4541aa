/*
 * Draws into memory bitmaps through device contexts and reads single pixels back with At, so the
 * checks need no visible window. A bitmap is selected into a context, drawn on, and replaced by
 * the earlier one before its pixels are read or the objects are destroyed. Regions, text measuring
 * and font data are checked through the values their calls return.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

// Copies all the bits on each call and picks one pixel. It relies on 32 bits per pixel stored as
// blue, green, red, and on x and y lying inside the bitmap. In a bitmap with rows of 160 bytes,
// (15, 15) starts at 15 * 160 + 15 * 4 = 2460.
COLORREF At(CBitmap& bitmap, int x, int y) {
  BITMAP info{};
  bitmap.GetBitmap(&info);
  std::vector<BYTE> bits(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
  bitmap.GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  const BYTE* p = &bits[static_cast<size_t>(y) * info.bmWidthBytes + x * 4];
  return RGB(p[2], p[1], p[0]);
}

TEST(Drawing, MemoryContextDrawsIntoItsBitmap) {
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 40, 30));
  BITMAP info{};
  ASSERT_EQ(bitmap.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmBitsPixel, 32);
  CBitmap* old = memory.SelectObject(&bitmap);
  CRect all(0, 0, 40, 30);
  memory.FillSolidRect(&all, RGB(255, 255, 255));
  CBrush red(RGB(255, 0, 0));
  // Covers pixels 10 to 19 each way, so 9 and 20 are the nearest ones left white.
  CRect box(10, 10, 20, 20);
  memory.FillRect(&box, &red);
  // Left equals right, so the width is zero despite a height of 20.
  CRect empty(5, 5, 5, 25);
  CBrush blue(RGB(0, 0, 255));
  memory.FillRect(&empty, &blue);
  memory.SelectObject(old);
  EXPECT_EQ(At(bitmap, 15, 15), RGB(255, 0, 0));
  EXPECT_EQ(At(bitmap, 9, 15), RGB(255, 255, 255));
  EXPECT_EQ(At(bitmap, 20, 20), RGB(255, 255, 255)) << "right and bottom are outside";
  EXPECT_EQ(At(bitmap, 5, 10), RGB(255, 255, 255)) << "an empty rectangle draws nothing";

  // Bits written are bits read; a copy of a part lands where it is put.
  std::vector<BYTE> bits(40 * 30 * 4, 0);
  // Byte 1 of a pixel is its green part.
  for (size_t i = 0; i < bits.size(); i += 4) bits[i + 1] = 200;
  bitmap.SetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  EXPECT_EQ(At(bitmap, 39, 29), RGB(0, 200, 0));
  CDC source;
  source.CreateCompatibleDC(nullptr);
  CBitmap* kept = source.SelectObject(&bitmap);
  CDC target;
  target.CreateCompatibleDC(nullptr);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&target, 20, 20);
  CBitmap* before = target.SelectObject(&canvas);
  CRect whole(0, 0, 20, 20);
  target.FillSolidRect(&whole, RGB(0, 0, 0));
  target.BitBlt(5, 5, 4, 4, &source, 0, 0, SRCCOPY);
  // Enlarges 2 by 2 pixels to 8 by 8, covering 10 to 17, so (17, 17) is the last one filled.
  target.StretchBlt(10, 10, 8, 8, &source, 0, 0, 2, 2, SRCCOPY);
  target.SelectObject(before);
  source.SelectObject(kept);
  EXPECT_EQ(At(canvas, 6, 6), RGB(0, 200, 0));
  EXPECT_EQ(At(canvas, 4, 4), RGB(0, 0, 0));
  EXPECT_EQ(At(canvas, 17, 17), RGB(0, 200, 0));
}

TEST(Drawing, RegionsCombineAndTextIsPlaced) {
  CRgn a;
  a.CreateRectRgn(0, 0, 10, 10);
  CRgn b;
  b.CreateRectRgn(0, 0, 1, 1);
  CRgn result;
  // CombineRgn needs a destination that already exists, even an empty one.
  result.CreateRectRgn(0, 0, 0, 0);
  // b lies wholly inside a, so XOR removes it; the remaining shape is no rectangle, though its
  // bounding box is unchanged.
  EXPECT_EQ(result.CombineRgn(&a, &b, RGN_XOR), COMPLEXREGION);
  EXPECT_FALSE(result.PtInRegion(0, 0)) << "the corner pixel is cut out";
  EXPECT_TRUE(result.PtInRegion(1, 0));
  EXPECT_TRUE(result.PtInRegion(9, 9));
  CRect box;
  result.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 10, 10));

  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&memory, 200, 40);
  CBitmap* old = memory.SelectObject(&bitmap);
  CFont font;
  // A negative height asks for the size of the letters rather than of the whole line cell.
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  CFont* previous = memory.SelectObject(&font);
  CSize size = memory.GetTextExtent("Lyrafold");
  EXPECT_GT(size.cx, 20);
  EXPECT_GT(size.cy, 8);
  CRect r(0, 0, 200, 40);
  CRect measure = r;
  // DT_CALCRECT draws nothing and shrinks the rectangle to the text, hence the copy.
  memory.DrawText("Lyrafold", -1, &measure, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(measure.Width(), size.cx);
  TEXTMETRIC tm{};
  ASSERT_TRUE(memory.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, memory.GetTextExtent("X").cy);
  LOGFONT lf{};
  font.GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  memory.SelectObject(previous);
  memory.SelectObject(old);
}

}  // namespace
