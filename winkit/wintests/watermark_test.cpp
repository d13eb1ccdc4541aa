/*
 * Runs a small blue picture with a red square through the watermark, the bitmap loader, the
 * monochrome helper and the resizer, and reads single pixels back. MakePicture supplies the
 * pattern, and the fixture stores it in a temporary file for the classes that load by path. The
 * watermark and the resizer build their images on demand: settings come first, and the first
 * Overlay, GetBitmap or GetDc does the work. Several checks therefore ask whether an image exists
 * before and after such a call.
 */
#include "winkit/WaterMark.h"
#include "winkit/BitmapUtils.h"
#include "winkit/DcBitmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mfc/Resources.h"
#include "platform/win32/faults.h"

namespace {

// A picture of width × height: pure blue (the key colour) with a red square
// from (1, 1) to (3, 3).
Picture MakePicture(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  // The cast comes first so that the product is computed in size_t and not in int.
  p.bgra.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* px = p.Pixel(x, y);
      // Smaller pictures cut the square off: at 4 × 2 only (1, 1) to (3, 1) are red.
      const bool red = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      px[0] = red ? 0 : 255, px[1] = 0, px[2] = red ? 255 : 0, px[3] = 255;
    }
  return p;
}

class WaterMarkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkstemp replaces the X characters in place. It also creates the
    // file, so the descriptor is closed and the path copied once the final name is known.
    char name[] = "/tmp/lyra-watermark-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    mPath = name;
  }
  void TearDown() override { ::unlink(mPath.c_str()); }
  void Write(const Picture& picture) {
    const std::vector<BYTE> bmp = WriteBmp(picture);
    // Opening truncates the file, so a second Write replaces the first picture. The temporary
    // stream closes at the end of the statement, which leaves the file complete for the load that
    // follows.
    std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  }
  std::string mPath;
};

TEST(WaterMark, PlacementFollowsTheFractionsOfTheFreeSpace) {
  // The offset is (outer - inner) × position + 0.5, cut to a whole number: 220 × 0.2 + 0.5 = 44.5
  // gives 44, and 1 × 0.49 + 0.5 = 0.99 gives 0. An inner size as large as the outer one or larger
  // gives 0.
  struct Case {
    uint16_t outer, inner;
    double position;
    uint16_t at;
  } cases[] = {
      {320, 100, 0.2, 44}, {240, 40, 0.8, 160}, {320, 100, 0.0, 0}, {320, 100, 1.0, 220},
      {320, 320, 0.5, 0},  {320, 400, 0.5, 0},  {101, 100, 0.5, 1}, {100, 99, 0.49, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CWaterMark::Place(c.outer, c.inner, c.position), c.at);

  CWaterMark mark;
  EXPECT_EQ(mark.GetXPosition(), 0.2);
  EXPECT_EQ(mark.GetYPosition(), 0.8);
  mark.SetXPosition(1.5);
  EXPECT_EQ(mark.GetXPosition(), 1.0);
  mark.SetXPosition(-0.1);
  EXPECT_EQ(mark.GetXPosition(), 0.0);
  // NaN compares false with everything, so a range check made of plain comparisons could let it
  // through; the expected result is 0.
  mark.SetYPosition(std::nan(""));
  EXPECT_EQ(mark.GetYPosition(), 0.0);
}

TEST_F(WaterMarkFile, DrawnThroughItsMaskAtItsPlace) {
  Write(MakePicture(10, 8));
  CWaterMark mark;
  ASSERT_TRUE(mark.LoadWaterMark(mPath.c_str()));
  mark.SetOutputColor(kColorRgb32);
  mark.SetOutputWidth(64);
  mark.SetOutputHeight(40);
  std::vector<unsigned char> frame(64 * 40 * 4, 0x11);
  // No CreateWaterMark call is needed before this: Overlay makes the image itself, as HasImage
  // shows next.
  mark.Overlay(frame.data(), static_cast<int32_t>(frame.size()));
  ASSERT_TRUE(mark.HasImage());
  const int x0 = mark.CalculateX(), y0 = mark.CalculateY();
  // 54 × 0.2 + 0.5 = 11.3 and 32 × 0.8 + 0.5 = 26.1, both cut to whole numbers.
  EXPECT_EQ(x0, 11);  // (64 - 10) * 0.2 + 0.5
  EXPECT_EQ(y0, 26);  // (40 - 8) * 0.8 + 0.5
  auto pixel = [&](int x, int y) { return &frame[(static_cast<size_t>(y) * 64 + x) * 4]; };
  // The red square is drawn, the blue key is not.
  EXPECT_EQ(pixel(x0 + 2, y0 + 2)[2], 255);
  EXPECT_EQ(pixel(x0 + 2, y0 + 2)[0], 0);
  EXPECT_EQ(pixel(x0, y0)[0], 0x11);
  // The corner of the picture opposite to (x0, y0); it is blue too, so the frame shows through.
  EXPECT_EQ(pixel(x0 + 9, y0 + 7)[0], 0x11);
  EXPECT_EQ(pixel(0, 0)[0], 0x11);
}

TEST_F(WaterMarkFile, NothingIsDrawnWhereItCannotBe) {
  Write(MakePicture(10, 8));
  CWaterMark mark;
  ASSERT_TRUE(mark.LoadWaterMark(mPath.c_str()));
  mark.SetOutputColor(kColorRgb32);
  std::vector<unsigned char> frame(64 * 40 * 4, 0x11);
  const std::vector<unsigned char> untouched = frame;
  // The picture is just 10 wide and would fit, so this limit is about the output size itself.
  mark.SetOutputWidth(39);  // too narrow
  mark.SetOutputHeight(40);
  mark.Overlay(frame.data(), static_cast<int32_t>(frame.size()));
  EXPECT_EQ(frame, untouched);
  mark.SetOutputWidth(64);
  // One byte short of 64 × 40 × 4 = 10240 is enough to refuse the whole frame, with no partial
  // drawing.
  mark.Overlay(frame.data(), 64 * 40 * 4 - 1);  // too short a buffer
  EXPECT_EQ(frame, untouched);
  EXPECT_FALSE(mark.HasImage());

  CWaterMark wide;
  Write(MakePicture(64, 8));  // as wide as the frame
  // Loading succeeds, because the picture is compared with the output size only when the watermark
  // is made.
  ASSERT_TRUE(wide.LoadWaterMark(mPath.c_str()));
  wide.SetOutputColor(kColorRgb32);
  wide.SetOutputWidth(64);
  wide.SetOutputHeight(40);
  EXPECT_FALSE(wide.CreateWaterMark());
  wide.Overlay(frame.data(), static_cast<int32_t>(frame.size()));
  EXPECT_EQ(frame, untouched);

  CWaterMark missing;
  EXPECT_FALSE(missing.LoadWaterMark("/nonexistent/mark.bmp"));
  // The file still exists but has no content, which is a different failure from the missing path
  // above.
  std::ofstream(mPath, std::ios::trunc).close();  // an empty file
  EXPECT_FALSE(missing.LoadWaterMark(mPath.c_str()));
  EXPECT_FALSE(missing.CreateWaterMark());
}

TEST_F(WaterMarkFile, UnreadablePixelsMakeNoWaterMark) {
  Write(MakePicture(10, 8));
  CWaterMark mark;
  ASSERT_TRUE(mark.LoadWaterMark(mPath.c_str()));
  mark.SetOutputColor(kColorRgb24);
  mark.SetOutputWidth(64);
  mark.SetOutputHeight(40);
  // Makes one pixel read fail. The fault is used up by CreateWaterMark, so the Overlay further
  // down can succeed with the same object and settings.
  win32::InjectFault(win32::EFault::kReadPixels, 1);
  EXPECT_FALSE(mark.CreateWaterMark());
  EXPECT_FALSE(mark.HasImage());
  std::vector<unsigned char> frame(UColorSpace::GetImageSize(kColorRgb24, 64, 40), 0x22);
  const std::vector<unsigned char> untouched = frame;
  // Once the pixels can be read again the watermark is made.
  mark.Overlay(frame.data(), static_cast<int32_t>(frame.size()));
  EXPECT_TRUE(mark.HasImage());
  EXPECT_NE(frame, untouched);
}

TEST(BitmapLoader, PicturesAndResources) {
  RegisterBitmapResource(31001, MakePicture(7, 5));
  CBitmapLoader loader;
  EXPECT_EQ(loader.GetWidth(), 0);
  EXPECT_EQ(loader.GetHeight(), 0);
  EXPECT_EQ(loader.GetData(), nullptr);
  ASSERT_TRUE(loader.Load("uikit", 31001));
  EXPECT_EQ(loader.GetWidth(), 7);
  // The negative height marks rows stored top line first, which is why data[0] below is the upper
  // left pixel.
  EXPECT_EQ(loader.GetHeight(), -5);
  EXPECT_EQ(loader.GetColor(), kColorRgb32);
  const auto data = loader.GetData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[0], 255);                // blue key at (0, 0)
  // Row 1, column 1, in rows of 7 pixels of 4 bytes; the last 2 selects red.
  EXPECT_EQ(data[(7 + 1) * 4 + 2], 255);  // red at (1, 1)
  EXPECT_FALSE(loader.Load("uikit", 31002));
  // A failed load also drops the picture that was loaded before.
  EXPECT_EQ(loader.GetBitmap(), nullptr);
}

}  // namespace

namespace {

TEST(BitmapUtils, MonochromeOfABitmap) {
  Picture p = MakePicture(4, 2);
  HBITMAP bitmap = CBitmap::CreateHandle(p.width, p.height, p.bgra.data());
  ASSERT_NE(bitmap, nullptr);
  UBitmapUtils::MakeMonochrome(bitmap);
  std::vector<unsigned char> bits(4 * 2 * 4);
  ASSERT_EQ(CBitmap::FromHandle(bitmap)->GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data()), bits.size());
  // Pure blue (luma 41) becomes the light grey of luma 128; red likewise.
  const unsigned char grey = UColorSpace::YCbCrtoR(128, 128, 128);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(bits[i * 4 + 0], grey) << i;
    EXPECT_EQ(bits[i * 4 + 1], grey) << i;
    EXPECT_EQ(bits[i * 4 + 2], grey) << i;
  }
  HBITMAP none = nullptr;
  // A null handle has to be tolerated; returning normally is the whole check.
  UBitmapUtils::MakeMonochrome(none);
  ::DeleteObject(bitmap);
}

TEST_F(WaterMarkFile, ResizerScalesThePictureToTheFeeder) {
  Write(MakePicture(10, 8));
  CBitmapResizer resizer;
  EXPECT_EQ(resizer.GetColorList().GetItemCount(), 4);
  resizer.SetFilePath(mPath.c_str());
  resizer.SetColor(kColorRgb24);
  resizer.SetBitmapWidth(20);
  resizer.SetBitmapHeight(16);
  resizer.SetNegativeHeight(true);
  // This call loads the file and scales it; the setters above merely recorded what is wanted.
  HBITMAP bitmap = resizer.GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(resizer.IsScaled());
  BITMAP info{};
  CBitmap::FromHandle(bitmap)->GetBitmap(&info);
  EXPECT_EQ(info.bmWidth, 20);
  EXPECT_EQ(info.bmHeight, 16);
  // The buffer holds the picture at twice its size, top line first, in RGB24.
  const unsigned char* buffer = resizer.GetBuffer();
  // 60 bytes, already a multiple of 4, so the rows need no padding in a DWORD-aligned bitmap.
  const int line = 20 * 3;
  auto at = [&](int x, int y) { return buffer + y * line + x * 3; };
  EXPECT_EQ(at(0, 0)[0], 255);  // blue corner
  EXPECT_EQ(at(0, 0)[2], 0);
  // At twice the size (4, 4) comes from (2, 2), the centre of the red square.
  EXPECT_EQ(at(4, 4)[2], 255);  // inside the red square
  EXPECT_EQ(at(4, 4)[0], 0);
  // The bitmap shows the same.
  std::vector<unsigned char> bits(20 * 16 * 4);
  CBitmap::FromHandle(bitmap)->GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  // The same pixel as at(4, 4), but these bits have 4 bytes per pixel where the buffer has 3.
  EXPECT_EQ(bits[(4 * 20 + 4) * 4 + 2], 255);

  // A new width frees the section; the same width keeps it.
  resizer.SetBitmapWidth(20);
  EXPECT_TRUE(resizer.IsScaled());
  resizer.SetBitmapWidth(30);
  EXPECT_FALSE(resizer.IsScaled());
  // Asking for the device context builds the section again at the new width.
  EXPECT_NE(resizer.GetDc(), nullptr);
  EXPECT_TRUE(resizer.IsScaled());
  resizer.SetFilePath("/nonexistent.bmp");
  // A new path resets the loaded state, so the next GetBitmap tries the new file.
  EXPECT_FALSE(resizer.IsLoaded());
  resizer.GetBitmap();
  EXPECT_TRUE(resizer.IsLoaded()) << "a failed load counts as tried";
}

}  // namespace
