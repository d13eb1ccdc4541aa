/*
 * Checks that BMP, JPEG, GIF and PNG data decode into BGRA pixels, that damaged data is refused
 * with a reason, and that registered bitmaps and strings can be found again. No sample files are
 * needed: a small computed picture is encoded in memory by the helpers, or by WriteBmp, and then
 * goes through ReadPicture. The helpers call the image libraries directly, so the JPEG, GIF and
 * PNG readers are tested against independent writers.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/mfc/Resources.h"

namespace {

// Blue depends on the column, green on the row and red on both, so swapped axes or colour channels
// show up. Pixel (6, 4) of the 7 x 5 picture holds 120, 120, 10 and is opaque.
Picture Gradient(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.bgra.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* px = p.Pixel(x, y);
      px[0] = static_cast<BYTE>(x * 20);
      px[1] = static_cast<BYTE>(y * 30);
      px[2] = static_cast<BYTE>(x + y);
      px[3] = 255;
    }
  return p;
}

std::vector<BYTE> Jpeg(const Picture& p) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // The error manager must be in place before jpeg_create_compress, which already reports through
  // it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // With a null pointer and size 0 the library allocates the output itself and enlarges it as
  // needed. The caller frees it, here after copying the bytes.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(p.width);
  info.image_height = static_cast<JDIMENSION>(p.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<BYTE> row(static_cast<size_t>(p.width) * 3);
  // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own.
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < p.width; ++x) {
      const BYTE* px = p.Pixel(x, static_cast<int>(info.next_scanline));
      // The picture stores blue first while JCS_RGB wants red first, so the outer channels change
      // places and alpha is dropped.
      row[x * 3] = px[2];
      row[x * 3 + 1] = px[1];
      row[x * 3 + 2] = px[0];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Copied after jpeg_finish_compress, which flushes the last data and sets the final pointer and
  // size.
  std::vector<BYTE> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// Output callback for giflib: appends to the vector handed to EGifOpen. It returns the full count,
// as a smaller number would count as a write error.
int GifWrite(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<BYTE>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

// A 4 x 2 GIF of two colours, the second one transparent.
std::vector<BYTE> Gif() {
  std::vector<BYTE> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, GifWrite, &error);
  GifColorType colours[2] = {{200, 10, 20}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  // Transparency needs the GIF89a version, and this has to come before the screen description,
  // which writes the file header.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 4, 2, 1, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 1;
  GifByteType ext[4];
  size_t n = EGifGCBToExtension(&gcb, ext);
  // The control block applies to the image that follows it, so it is written before the image
  // description.
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
  GifPixelType line[4] = {0, 1, 0, 1};
  EGifPutLine(gif, line, 4);
  EGifPutLine(gif, line, 4);
  // Closing writes the end mark through GifWrite, so the vector is complete only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

// The picture as a PNG with its alpha channel.
std::vector<BYTE> Png(const Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // This call only works out the size needed; the next one encodes into the buffer and sets size
  // to the bytes really used, hence the second resize.
  png_image_write_get_memory_size(image, size, 0, p.bgra.data(), 0, nullptr);
  std::vector<BYTE> bytes(size);
  png_image_write_to_memory(&image, bytes.data(), &size, 0, p.bgra.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

TEST(Pictures, BmpJpegGifAndPngReadIntoPixels) {
  Picture source = Gradient(7, 5);
  std::vector<BYTE> bmp = WriteBmp(source);
  Picture read;
  ASSERT_TRUE(ReadPicture(bmp.data(), bmp.size(), read));
  ASSERT_EQ(read.width, 7);
  ASSERT_EQ(read.height, 5);
  // BMP loses nothing, so all four bytes of each pixel must match exactly.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(std::memcmp(read.Pixel(x, y), source.Pixel(x, y), 4), 0) << x << "," << y;

  std::vector<BYTE> jpeg = Jpeg(source);
  ASSERT_TRUE(ReadPicture(jpeg.data(), jpeg.size(), read));
  EXPECT_EQ(read.width, 7);
  // JPEG changes values slightly even at quality 100, so green may be off by 24 from its 120.
  EXPECT_NEAR(read.Pixel(6, 4)[1], source.Pixel(6, 4)[1], 24);

  std::vector<BYTE> gif = Gif();
  ASSERT_TRUE(ReadPicture(gif.data(), gif.size(), read));
  EXPECT_EQ(read.width, 4);
  EXPECT_EQ(read.Pixel(0, 0)[2], 200);
  EXPECT_EQ(read.Pixel(0, 0)[3], 255);
  // Colour index 1 stands in the odd columns of both rows, so pixel (1, 1) must be fully
  // transparent.
  EXPECT_EQ(read.Pixel(1, 1)[3], 0) << "the transparent colour";

  Picture translucent = source;
  translucent.Pixel(2, 3)[3] = 0;
  std::vector<BYTE> png = Png(translucent);
  ASSERT_TRUE(ReadPicture(png.data(), png.size(), read));
  ASSERT_EQ(read.width, 7);
  ASSERT_EQ(read.height, 5);
  EXPECT_EQ(std::memcmp(read.Pixel(6, 4), translucent.Pixel(6, 4), 4), 0);
  EXPECT_EQ(read.Pixel(2, 3)[3], 0) << "the alpha channel";
}

TEST(Pictures, DamagedDataIsRefusedWithAReason) {
  Picture source = Gradient(7, 5);
  std::vector<BYTE> bmp = WriteBmp(source);
  std::vector<BYTE> jpeg = Jpeg(source);
  std::vector<BYTE> gif = Gif();
  std::vector<BYTE> png = Png(source);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  std::vector<Case> cases = {
      {"BMP cut short", std::vector<BYTE>(bmp.begin(), bmp.begin() + 70)},
      {"BMP header only", std::vector<BYTE>(bmp.begin(), bmp.begin() + 20)},
      {"JPEG cut short", std::vector<BYTE>(jpeg.begin(), jpeg.begin() + 40)},
      {"GIF cut short", std::vector<BYTE>(gif.begin(), gif.begin() + 14)},
      {"PNG cut short", std::vector<BYTE>(png.begin(), png.begin() + 40)},
      {"unknown", std::vector<BYTE>{'R', 'I', 'F', 'F', 0, 0}},
      {"empty", {}},
  };
  // A BMP claiming a huge size with a tiny file.
  std::vector<BYTE> huge = bmp;
  // Bytes 18 to 21 of a BMP hold the width, lowest byte first, so this claims 0x7FFFFFFF, or
  // 2147483647, pixels per row.
  huge[18] = huge[19] = huge[20] = 0xFF;
  huge[21] = 0x7F;
  cases.push_back({"BMP too large", huge});
  for (const Case& c : cases) {
    // A new picture and message for each case, so that nothing left from the one before can
    // satisfy the checks.
    Picture out;
    std::string error;
    EXPECT_FALSE(ReadPicture(c.bytes.data(), c.bytes.size(), out, &error)) << c.name;
    EXPECT_TRUE(out.Empty()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  Picture missing;
  EXPECT_FALSE(ReadPictureFile("/nonexistent/picture.bmp", missing));
}

TEST(Resources, RegisteredByIdAndName) {
  RegisterBitmapResource(41001u, Gradient(3, 2));
  RegisterBitmapResource("SKIN", Gradient(4, 4));
  RegisterStringResource(41002u, "Hello");
  ASSERT_NE(FindBitmapResource(41001u), nullptr);
  // A number wrapped by MAKEINTRESOURCE must find the same entry as the plain id.
  EXPECT_EQ(FindBitmapResource(MAKEINTRESOURCE(41001))->width, 3);
  EXPECT_EQ(FindBitmapResource("SKIN")->height, 4);
  EXPECT_EQ(FindBitmapResource(41009u), nullptr);
  CString text;
  EXPECT_TRUE(LoadStringResource(41002u, text));
  EXPECT_EQ(text, "Hello");
  // A failed lookup also empties the text, which still held "Hello" from the call before.
  EXPECT_FALSE(LoadStringResource(41003u, text));
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
