// Pictures from raw frames, their colour reduction and their encodings, read
// back with FFmpeg and giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/codecs/testing/MediaProbe.h"
#include "platform/cximage/octree.h"
#include "platform/cximage/ximage.h"

namespace {

using codecs::testing::ProbeBytes;

// Eight vertical bars, left to right: white, yellow, cyan, green, magenta,
// red, blue, black (red, green, blue).
const BYTE kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                          {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

// A bottom-up (or top-down) 24-bit frame, rows padded to four bytes, with
// bars on the upper half and a grey ramp on the lower half.
std::vector<BYTE> BarFrame(int w, int h, bool topDown, int bytesPerPixel = 3) {
  // Rounds the row up to a multiple of four: 30 pixels of 3 bytes are 90 bytes and take 92.
  const int stride = (w * bytesPerPixel + 3) & ~3;
  std::vector<BYTE> f(static_cast<size_t>(stride * h));
  for (int y = 0; y < h; ++y) {
    // y counts from the top of the picture; in a bottom-up frame row 0 is therefore the last one
    // stored.
    BYTE* row = f.data() + static_cast<size_t>((topDown ? y : h - 1 - y) * stride);
    for (int x = 0; x < w; ++x) {
      BYTE* p = row + x * bytesPerPixel;
      if (y < h / 2) {
        // Maps the column to one of eight bars: at width 320 each is 40 pixels wide, so x = 45
        // gives bar 1. The table is red first and the frame blue first, hence the swapped indexes
        // below.
        const BYTE* c = kBars[x * 8 / w];
        p[0] = c[2];
        p[1] = c[1];
        p[2] = c[0];
      } else {
        // Runs from 0 at the left edge to exactly 255 at the right. The width must be above 1, or
        // the divisor is zero. At width 320 the step is below one, so all 256 levels occur.
        p[0] = p[1] = p[2] = static_cast<BYTE>(x * 255 / (w - 1));
      }
    }
  }
  return f;
}

// Copies the encoded bytes into a vector and gives the buffer back through FreeMemory, which
// matches the way Encode allocates it. A failed encoding gives an empty vector.
std::vector<BYTE> Encoded(const CxImage& image, DWORD type) {
  BYTE* buffer = nullptr;
  int32_t size = 0;
  if (!image.Encode(buffer, size, type)) return {};
  std::vector<BYTE> out(buffer, buffer + size);
  CxImage::FreeMemory(buffer);
  return out;
}

TEST(Picture, FromArraysOfEveryDepthTheKitTakes) {
  // 4096 bytes cover the largest accepted case, 16 rows of 256 bytes.
  const std::vector<BYTE> pixels(64 * 16 * 4, 0x5A);
  struct Case {
    DWORD bpp, stride;
    // The accepted strides are the exact row sizes, such as 64 pixels / 8 = 8 bytes at one bit.
    // The refusals have two causes: 16 and 2 are depths not taken, while 24 bits with stride 100
    // is too short for a row of 192 bytes.
    bool ok;
  } cases[] = {{1, 8, true},    {4, 32, true},    {8, 64, true},    {24, 192, true},
               {32, 256, true}, {16, 128, false}, {24, 100, false}, {2, 16, false}};
  for (const Case& c : cases) {
    CxImage image;
    EXPECT_EQ(image.CreateFromArray(pixels.data(), 64, 16, c.bpp, c.stride, false), c.ok) << c.bpp;
    EXPECT_EQ(image.IsValid(), c.ok);
    if (c.ok) {
      // Only two depths are kept inside: 32 bits lose their fourth byte, and 1 and 4 bits are
      // spread to one byte per pixel.
      EXPECT_EQ(image.GetBpp(), c.bpp >= 24 ? 24 : 8);
    }
  }
  CxImage image;
  EXPECT_FALSE(image.CreateFromArray(nullptr, 64, 16, 24, 192, false));
  EXPECT_FALSE(image.CreateFromArray(pixels.data(), 0, 16, 24, 192, false));
  // Both outputs start with junk so that the checks below prove Encode clears them even when it
  // fails. The pointer is never followed.
  BYTE* buffer = reinterpret_cast<BYTE*>(1);
  int32_t size = 5;
  EXPECT_FALSE(image.Encode(buffer, size, CXIMAGE_FORMAT_GIF));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0);
}

TEST(Picture, BottomUpAndTopDownFramesGiveTheSamePicture) {
  for (int bytes : {3, 4}) {
    const std::vector<BYTE> up = BarFrame(64, 32, false, bytes), down = BarFrame(64, 32, true, bytes);
    const DWORD stride = static_cast<DWORD>((64 * bytes + 3) & ~3);
    CxImage a, b;
    ASSERT_TRUE(a.CreateFromArray(up.data(), 64, 32, 8u * bytes, stride, false));
    ASSERT_TRUE(b.CreateFromArray(down.data(), 64, 32, 8u * bytes, stride, true));
    for (int bar = 0; bar < 8; ++bar) {
      // Each bar is 8 pixels wide at width 64, so column 3 of a bar lies well inside it. Row 0 is
      // the top row whichever way the source was stored.
      const RGBQUAD top = a.GetPixelColor(bar * 8 + 3, 0);
      EXPECT_EQ(top.rgbRed, kBars[bar][0]);
      EXPECT_EQ(top.rgbGreen, kBars[bar][1]);
      EXPECT_EQ(top.rgbBlue, kBars[bar][2]);
      const RGBQUAD other = b.GetPixelColor(bar * 8 + 3, 0);
      EXPECT_EQ(std::memcmp(&top, &other, 4), 0) << bar;
    }
    EXPECT_EQ(a.GetPixelColor(63, 31).rgbRed, 255);  // the ramp's bright end, bottom right
  }
}

TEST(Octree, PaletteSizesFollowTheColourCount) {
  const std::vector<BYTE> bars = BarFrame(320, 240, false);
  CxImage image;
  ASSERT_TRUE(image.CreateFromArray(bars.data(), 320, 240, 24, 960, false));
  // Quality steps of the GIF encoder: c = trunc(q * 2.54 + 0.5) + 2.
  struct Case {
    DWORD colors;
    size_t most;
  } cases[] = {{2, 2}, {10, 10}, {16, 16}, {193, 193}, {256, 256}};
  // The picture holds 262 distinct colours: 256 greys, which include white and black, and six
  // other bars. The 2 and 10 colour cases go through the grouping in GetPalette, because the tree
  // itself keeps up to 16 leaves.
  for (const Case& c : cases) {
    COctreeQuantizer q(c.colors);
    ASSERT_TRUE(q.ProcessImage(image));
    const std::vector<RGBQUAD> palette = q.GetPalette();
    EXPECT_EQ(palette.size(), c.most) << c.colors;  // bars and a 256-level ramp have enough colours
  }
  // The upper half alone has exactly its eight bar colours.
  COctreeQuantizer q(193);
  // Eight leaves stay far below the limit of 193, so nothing is merged and each average is exact:
  // 100 times 255 divided by 100 is 255.
  for (int bar = 0; bar < 8; ++bar)
    for (int i = 0; i < 100; ++i) q.AddColor(kBars[bar][0], kBars[bar][1], kBars[bar][2]);
  const std::vector<RGBQUAD> palette = q.GetPalette();
  ASSERT_EQ(palette.size(), 8u);
  for (int bar = 0; bar < 8; ++bar) {
    bool found = false;
    // The palette comes in tree order, not in the order the colours were added, so each bar is
    // searched for.
    for (const RGBQUAD& p : palette)
      found |= p.rgbRed == kBars[bar][0] && p.rgbGreen == kBars[bar][1] && p.rgbBlue == kBars[bar][2];
    EXPECT_TRUE(found) << bar;
  }
}

TEST(Octree, ErrorDiffusionKeepsTheMeanBrightness) {
  // A ramp reduced to black and white: without diffusion it is a threshold,
  // with diffusion the share of white pixels follows the ramp.
  const int w = 256, h = 64;
  std::vector<BYTE> ramp(static_cast<size_t>(w * 3 * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memset(&ramp[static_cast<size_t>((y * w + x) * 3)], x, 3);
  const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  for (bool diffuse : {false, true}) {
    // A new picture is needed for each pass, because DecreaseBpp turns it into 8 bits and then
    // refuses it.
    CxImage image;
    ASSERT_TRUE(image.CreateFromArray(ramp.data(), w, h, 24, w * 3, true));
    ASSERT_TRUE(image.DecreaseBpp(8, diffuse, bw, 2));
    ASSERT_EQ(image.GetBpp(), 8);
    int whiteLeft = 0, whiteRight = 0, total = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Index 1 is white in the palette bw.
        const bool white = image.GetRow(static_cast<DWORD>(y))[x] == 1;
        total += white;
        if (x < 64) whiteLeft += white;
        if (x >= 192) whiteRight += white;
      }
    if (diffuse) {
      // The ramp's mean is 127.5, half of 255. The quarters follow in the same way: columns 0 to
      // 63 average 31.5 and columns 192 to 255 average 223.5.
      EXPECT_NEAR(total / double(w * h), 0.5, 0.02);
      EXPECT_NEAR(whiteLeft / double(64 * h), 31.5 / 255, 0.03);
      EXPECT_NEAR(whiteRight / double(64 * h), 223.5 / 255, 0.03);
    } else {
      // Without diffusion, level 127 is nearer to black and 128 nearer to white, so the left
      // quarter is all black and the right one all white.
      EXPECT_EQ(whiteLeft, 0);
      EXPECT_EQ(whiteRight, 64 * h);
    }
  }
}

struct GifRead {
  const std::vector<BYTE>* bytes;
  size_t pos = 0;
};

// The read callback of giflib: UserData is the pointer passed to DGifOpen. It hands out no more
// than is left, so a read at the end returns 0 and giflib sees a short read.
int ReadGif(GifFileType* gif, GifByteType* to, int n) {
  auto* r = static_cast<GifRead*>(gif->UserData);
  const size_t k = std::min<size_t>(static_cast<size_t>(n), r->bytes->size() - r->pos);
  std::memcpy(to, r->bytes->data() + r->pos, k);
  r->pos += k;
  return static_cast<int>(k);
}

TEST(Encode, GifAndJpegOfAColourBarFrameDecodeBackToItsSize) {
  const std::vector<BYTE> bars = BarFrame(320, 240, false);
  CxImage image;
  ASSERT_TRUE(image.CreateFromArray(bars.data(), 320, 240, 24, 960, false));

  // GIF the way the encoder filter makes it: quality 75 gives 193 colours.
  CxImage gifImage = image;
  COctreeQuantizer q(193);
  ASSERT_TRUE(q.ProcessImage(gifImage));
  const std::vector<RGBQUAD> palette = q.GetPalette();
  // Reduction works in place, which is why the GIF is made from a copy: the JPEG and BMP below
  // still need the 24-bit picture.
  ASSERT_TRUE(gifImage.DecreaseBpp(8, true, palette.data(), static_cast<DWORD>(palette.size())));
  ASSERT_TRUE(gifImage.SetCodecOption(3, CXIMAGE_FORMAT_GIF));
  const std::vector<BYTE> gif = Encoded(gifImage, CXIMAGE_FORMAT_GIF);
  ASSERT_GT(gif.size(), 6u);
  EXPECT_EQ(std::memcmp(gif.data(), "GIF", 3), 0);

  image.SetJpegQuality(75);
  const std::vector<BYTE> jpeg = Encoded(image, CXIMAGE_FORMAT_JPG);
  const std::vector<BYTE> bmp = Encoded(image, CXIMAGE_FORMAT_BMP);
  struct Case {
    const std::vector<BYTE>* bytes;
    const char* codec;
  } cases[] = {{&gif, "gif"}, {&jpeg, "mjpeg"}, {&bmp, "bmp"}};
  for (const Case& c : cases) {
    const auto probe = ProbeBytes(*c.bytes);
    ASSERT_TRUE(probe.opened) << c.codec;
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].codec, c.codec);
    EXPECT_EQ(probe.streams[0].width, 320);
    EXPECT_EQ(probe.streams[0].height, 240);
    // One decoded frame shows that the pixel data can be read, not just the header.
    EXPECT_EQ(probe.streams[0].decodedFrames, 1) << c.codec;
  }

  // The GIF's top row shows the bars left to right.
  GifRead read{&gif};
  int error = 0;
  GifFileType* file = DGifOpen(&read, ReadGif, &error);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(DGifSlurp(file), GIF_OK);
  ASSERT_EQ(file->ImageCount, 1);
  // The encoder writes one colour map for the whole file and none for the image, so the colours
  // are looked up in the screen's map.
  const ColorMapObject* map = file->SColorMap;
  ASSERT_NE(map, nullptr);
  for (int bar = 0; bar < 8; ++bar) {
    // Reads the middle of each 40-pixel bar in row 0. The match is exact only if the bar colours
    // reach the palette unmerged; the top row then has no error to spread.
    const GifColorType c = map->Colors[file->SavedImages[0].RasterBits[bar * 40 + 20]];
    EXPECT_EQ(c.Red, kBars[bar][0]);
    EXPECT_EQ(c.Green, kBars[bar][1]);
    EXPECT_EQ(c.Blue, kBars[bar][2]);
  }
  DGifCloseFile(file, &error);
}

TEST(Encode, BmpHeaderAndRowsOfOurOwn) {
  const std::vector<BYTE> bars = BarFrame(30, 20, true);
  CxImage image;
  ASSERT_TRUE(image.CreateFromArray(bars.data(), 30, 20, 24, 92, true));
  const std::vector<BYTE> bmp = Encoded(image, CXIMAGE_FORMAT_BMP);
  const uint32_t stride = 92;  // 90 bytes padded to four
  ASSERT_EQ(bmp.size(), 54 + stride * 20);
  // Puts four bytes together with the lowest first, the byte order of BMP fields.
  auto u32 = [&](size_t at) {
    return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 3]) << 24;
  };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(2), bmp.size());
  // The pixels start after a 14-byte file header and a 40-byte info header; 24-bit pictures have
  // no palette in between.
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(18), 30u);
  // A positive height marks the rows as stored bottom-up.
  EXPECT_EQ(u32(22), 20u);
  EXPECT_EQ(bmp[28], 24);
  // The last stored row is the top one: the white bar first.
  EXPECT_EQ(bmp[54 + 19 * stride], 255);
  EXPECT_EQ(bmp[54], 0);  // the bottom row starts with the ramp's black
}

}  // namespace
