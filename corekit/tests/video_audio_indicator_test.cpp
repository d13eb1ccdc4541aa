/*
 * Checks the loudness measurement of CAudioIndicator and the level pictures that
 * CAudioIndicatorImage draws from it. Blocks of PCM bytes built here go through Process, which
 * averages the magnitudes of a few sampled frames. AddLevel reduces a block's loudness to a level
 * and queues it with its times, and each GetLevelPicture call takes the oldest entry and draws it
 * as a bar of 256 lines. Format, channel count and picture size must be set before a block is
 * added or a buffer is sized, because both depend on them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "corekit/video/AudioIndicator.h"

namespace {

// Little-endian 16-bit samples as bytes.
std::vector<unsigned char> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<unsigned char> out;
  for (int16_t s : samples) {
    // Low byte first: 1000 is 0x03E8 and becomes E8 03.
    out.push_back(static_cast<unsigned char>(s & 0xFF));
    out.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
  }
  return out;
}

// Keeps the low three bytes of each value, so samples must fit in 24 signed bits. -3000 * 256
// becomes 00 48 F4.
std::vector<unsigned char> Pcm24(const std::vector<int32_t>& samples) {
  std::vector<unsigned char> out;
  for (int32_t s : samples) {
    out.push_back(static_cast<unsigned char>(s & 0xFF));
    out.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>((s >> 16) & 0xFF));
  }
  return out;
}

// Lets the tables give color formats as plain numbers, including ones with no pixel encoding.
EColorFormat Fmt(int code) { return static_cast<EColorFormat>(code); }

}  // namespace

TEST(AudioIndicator, Defaults) {
  CAudioIndicator a;
  EXPECT_EQ(a.GetSampleRate(), 22050u);
  EXPECT_EQ(a.GetChannelCount(), 2);
  EXPECT_EQ(a.GetBitsPerSample(), 16);
  EXPECT_EQ(a.GetBytesPerSample(), 2);
}

// Bits are rounded up to whole bytes: 12 needs 2 and 33 needs 5, while 0 stays 0.
TEST(AudioIndicator, BytesPerSampleFollowBits) {
  const struct {
    uint8_t bits, bytes;
  } cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {12, 2}, {16, 2}, {17, 3}, {24, 3}, {32, 4}, {33, 5}};
  for (const auto& c : cases) {
    CAudioIndicator a;
    a.SetBitsPerSample(c.bits);
    EXPECT_EQ(a.GetBytesPerSample(), c.bytes) << int(c.bits);
  }
}

// The value is a magnitude on the 16-bit scale whatever the sample size. It is unsigned so that
// the most negative sample can give 32768, which a signed 16-bit result could not hold.
TEST(AudioIndicator, SampleValues) {
  const struct {
    uint8_t bits;
    std::vector<unsigned char> bytes;
    uint16_t value;
  } cases[] = {
      {16, {0xE8, 0x03}, 1000},           // 1000
      {16, {0x48, 0xF4}, 3000},           // -3000
      {16, {0x00, 0x80}, 32768},          // -32768
      {12, {0x64, 0x00}, 1600},           // 100 × 16
      {8, {0xC8}, 18432},                 // unsigned around 128: 72 × 256
      {8, {0x80}, 0},                     // silence
      {8, {0x00}, 32768},                 // most negative
      {24, {0x56, 0x34, 0x12}, 0x1234},   // 0x123456 / 256
      {24, {0x00, 0xFF, 0xFF}, 1},        // -256 / 256
      {24, {0x00, 0x00, 0x80}, 32768},    // most negative
      {20, {0x40, 0x06, 0x00}, 100},      // 1600 / 16
      {32, {0x00, 0x00, 0x00, 0x40}, 0},  // other sizes are not measured
  };
  for (const auto& c : cases) {
    CAudioIndicator a;
    a.SetBitsPerSample(c.bits);
    EXPECT_EQ(a.GetSampleValue(c.bytes.data()), c.value) << int(c.bits);
  }
}

// Both channels count: each frame read adds 1000 and 3000, so the mean is 2000. Averaging the
// signed samples would give -1000.
TEST(AudioIndicator, StereoBlockMeasuresMeanMagnitude) {
  CAudioIndicator a;
  std::vector<int16_t> s;
  for (int i = 0; i < 400; ++i) {
    s.push_back(1000);
    s.push_back(-3000);
  }
  const auto block = Pcm16(s);
  EXPECT_EQ(a.Process(block.data(), static_cast<DWORD>(block.size())), 2000);
}

TEST(AudioIndicator, TwentyFourBitBlockIsMeasured) {
  CAudioIndicator a;
  a.SetBitsPerSample(24);
  std::vector<int32_t> s;
  for (int i = 0; i < 300; ++i) {
    // The factor 256 puts the 16-bit values into the upper two bytes, so the result must match
    // that of the 16-bit block.
    s.push_back(1000 * 256);
    s.push_back(-3000 * 256);
  }
  const auto block = Pcm24(s);
  EXPECT_EQ(a.Process(block.data(), static_cast<DWORD>(block.size())), 2000);
}

TEST(AudioIndicator, SamplesEvery128thFrameAndSkipsAFrameEndingAtTheEnd) {
  CAudioIndicator a;
  // With one channel a frame is a single 2-byte sample, so vector indexes are frame numbers.
  a.SetChannelCount(1);
  // Only frames 0, 128 and 256 are read.
  std::vector<int16_t> s(300, 5000);
  // The other samples hold 5000, so reading any other frame would pull the mean away from (100 +
  // 200 + 300) / 3 = 200.
  s[0] = 100;
  s[128] = 200;
  s[256] = 300;
  auto block = Pcm16(s);
  EXPECT_EQ(a.Process(block.data(), static_cast<DWORD>(block.size())), 200);

  // 129 frames: frame 128 ends exactly at the end and is not taken.
  EXPECT_EQ(a.Process(block.data(), 129 * 2), 100);
  // One more frame puts frame 128 clear of the end, and the mean becomes (100 + 200) / 2 = 150.
  EXPECT_EQ(a.Process(block.data(), 130 * 2), 150);
}

TEST(AudioIndicator, ShortBlocksMeasureZero) {
  CAudioIndicator a;  // stereo 16-bit: 4 bytes a frame
  const auto block = Pcm16({1000, 1000, 1000, 1000});
  EXPECT_EQ(a.Process(block.data(), 0), 0);
  EXPECT_EQ(a.Process(block.data(), 3), 0);
  // A single whole frame ends exactly at the end of the block and is not taken, so nothing is
  // measured; one extra byte is enough to include it.
  EXPECT_EQ(a.Process(block.data(), 4), 0);
  EXPECT_EQ(a.Process(block.data(), 5), 1000);
  EXPECT_EQ(a.Process(nullptr, 100), 0);
}

// With no channels or no bits a frame is zero bytes long, and a loop stepping by frames would
// never advance. Such formats must give 0 instead.
TEST(AudioIndicator, EmptyFramesDoNotHang) {
  CAudioIndicator a;
  const auto block = Pcm16({1000, 1000});
  a.SetChannelCount(0);
  EXPECT_EQ(a.Process(block.data(), 4), 0);
  a.SetChannelCount(2);
  a.SetBitsPerSample(0);
  EXPECT_EQ(a.Process(block.data(), 4), 0);
}

TEST(AudioIndicatorImage, DefaultPicture) {
  CAudioIndicatorImage img;
  EXPECT_EQ(static_cast<int>(img.GetPictureColor()), 107);
  EXPECT_EQ(img.GetPictureWidth(), 4);
  EXPECT_EQ(img.GetPictureHeight(), 256);
  EXPECT_EQ(img.GetPictureSize(), 4096);
  EXPECT_TRUE(img.GetRising());
  EXPECT_FALSE(img.GetSpare());
  img.SetSpare(true);
  EXPECT_TRUE(img.GetSpare());
}

// Size is width times bytes per pixel times the 256 lines, with no padding: 3 pixels of 3 bytes
// give 9 * 256 = 2304. A zero width gives 0.
TEST(AudioIndicatorImage, PictureSizeFollowsColorAndWidth) {
  const struct {
    int color;
    uint16_t width;
    int32_t size;
  } cases[] = {
      {107, 4, 4096}, {106, 1, 1024}, {103, 3, 2304}, {101, 5, 2560},
      {102, 1, 512},  {100, 3, 768},  {204, 2, 2048}, {107, 0, 0},
  };
  for (const auto& c : cases) {
    CAudioIndicatorImage img;
    img.SetPictureColor(Fmt(c.color));
    img.SetPictureWidth(c.width);
    EXPECT_EQ(img.GetPictureSize(), c.size) << c.color;
  }
}

class LevelPicture : public ::testing::Test {
 protected:
  // Queues one mono 16-bit block whose level byte is `level`.
  void AddMonoLevel(CAudioIndicatorImage& img, int16_t sample, double start = 0, double end = 1) {
    // In 200 mono samples frames 0 and 128 are read, and both hold the same value, so the measured
    // loudness is exactly the sample's magnitude.
    img.SetChannelCount(1);
    const auto block = Pcm16(std::vector<int16_t>(200, sample));
    img.AddLevel(block.data(), static_cast<DWORD>(block.size()), start, end);
  }
  std::vector<unsigned char> Render(CAudioIndicatorImage& img) {
    // The buffer is sized from the current color and width. The filler makes bytes the drawing
    // leaves out stand out in the comparisons.
    std::vector<unsigned char> buf(static_cast<size_t>(img.GetPictureSize()), 0xAA);
    double s = -1, e = -1;
    // Takes one entry off the queue, so each Render needs an earlier AddMonoLevel, and pictures
    // come out in the order they were added.
    EXPECT_TRUE(img.GetLevelPicture(buf.data(), s, e));
    return buf;
  }
  static std::vector<unsigned char> Pixel(const std::vector<unsigned char>& buf, size_t line, size_t lineSize, size_t x,
                                          size_t pixelSize) {
    // Lines follow each other without gaps, so lineSize must be exactly width times pixelSize.
    const size_t at = line * lineSize + x * pixelSize;
    return std::vector<unsigned char>(buf.begin() + at, buf.begin() + at + pixelSize);
  }
  using Bytes = std::vector<unsigned char>;
};

TEST_F(LevelPicture, RisingBarInRgb32) {
  CAudioIndicatorImage img;
  AddMonoLevel(img, 100 * 128);  // level 100
  const auto buf = Render(img);
  // Lines 0 .. 154 black, 155 .. 255 the gradient (blue 0, green n, red 255 - n).
  const struct {
    size_t line;
    Bytes px;
  } rows[] = {
      {0, {0, 0, 0, 0}}, {154, {0, 0, 0, 0}}, {155, {0, 155, 100, 0}}, {200, {0, 200, 55, 0}}, {255, {0, 255, 0, 0}},
  };
  for (const auto& r : rows)
    for (size_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(buf, r.line, 16, x, 4), r.px) << r.line << "," << x;
}

TEST_F(LevelPicture, FullAndEmptyLevels) {
  CAudioIndicatorImage img;
  AddMonoLevel(img, 32700);   // 32700 >> 7 = 255
  AddMonoLevel(img, 100);     // 100 >> 7 = 0
  AddMonoLevel(img, -32768);  // 32768 >> 7 = 256: full scale stays the top level
  auto full = Render(img);
  EXPECT_EQ(Pixel(full, 0, 16, 0, 4), (Bytes{0, 0, 255, 0}));
  EXPECT_EQ(Pixel(full, 255, 16, 3, 4), (Bytes{0, 255, 0, 0}));
  auto empty = Render(img);
  // Level 0 still draws one line, the last, because the line at the level itself belongs to the
  // bar.
  EXPECT_EQ(Pixel(empty, 254, 16, 0, 4), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(empty, 255, 16, 0, 4), (Bytes{0, 255, 0, 0}));
  // 256 does not fit in a byte and would wrap to an empty bar if simply cut off.
  auto loudest = Render(img);
  EXPECT_EQ(loudest, full);
}

TEST_F(LevelPicture, FallingBarKeepsLinesUpToTheLevel) {
  CAudioIndicatorImage img;
  img.SetRising(false);
  img.SetPictureWidth(1);
  AddMonoLevel(img, 10 * 128);  // level 10
  // As with the rising bar, level 0 leaves one colored line, here the first.
  AddMonoLevel(img, 0);         // level 0
  const auto ten = Render(img);
  // Not rising: red n, green 255 - n; lines 11 .. 255 black.
  EXPECT_EQ(Pixel(ten, 0, 4, 0, 4), (Bytes{0, 255, 0, 0}));
  EXPECT_EQ(Pixel(ten, 10, 4, 0, 4), (Bytes{0, 245, 10, 0}));
  EXPECT_EQ(Pixel(ten, 11, 4, 0, 4), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(ten, 255, 4, 0, 4), (Bytes{0, 0, 0, 0}));
  const auto zero = Render(img);
  EXPECT_EQ(Pixel(zero, 0, 4, 0, 4), (Bytes{0, 255, 0, 0}));
  EXPECT_EQ(Pixel(zero, 1, 4, 0, 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(LevelPicture, PixelEncodings) {
  // Gradient pixels at lines 0, 100 and 255 of a full bar (rising).
  const struct {
    int color;
    size_t pixelSize;
    Bytes line0, line100, line255;
  } cases[] = {
      {101, 2, {0x00, 0x7C}, {0x80, 0x4D}, {0xE0, 0x03}},  // MakeRgb555
      {102, 2, {0x00, 0xF8}, {0x20, 0x9B}, {0xE0, 0x07}},  // MakeRgb565
      {103, 3, {0, 0, 255}, {0, 100, 155}, {0, 255, 0}},  {106, 4, {0, 0, 255, 0}, {0, 100, 155, 0}, {0, 255, 0, 0}},
      {104, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},  // no encoding: zero bytes
      {105, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {100, 1, {0}, {0}, {0}},
      {204, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    CAudioIndicatorImage img;
    img.SetPictureColor(Fmt(c.color));
    img.SetPictureWidth(3);
    AddMonoLevel(img, 32700);
    const auto buf = Render(img);
    // An assertion, because the pixel offsets below would run past a smaller buffer.
    ASSERT_EQ(buf.size(), c.pixelSize * 3 * 256) << c.color;
    const size_t lineSize = c.pixelSize * 3;
    for (size_t x = 0; x < 3; ++x) {
      EXPECT_EQ(Pixel(buf, 0, lineSize, x, c.pixelSize), c.line0) << c.color;
      EXPECT_EQ(Pixel(buf, 100, lineSize, x, c.pixelSize), c.line100) << c.color;
      EXPECT_EQ(Pixel(buf, 255, lineSize, x, c.pixelSize), c.line255) << c.color;
    }
  }
}

// The start of the first block becomes time zero for all later ones, even after it has left the
// queue: the second block runs from 10.5 - 10 = 0.5 to 11.25 - 10 = 1.25.
TEST_F(LevelPicture, QueueIsFirstInFirstOutWithTimesFromTheFirstBlock) {
  CAudioIndicatorImage img;
  AddMonoLevel(img, 0, 10.0, 10.5);
  AddMonoLevel(img, 0, 10.5, 11.25);
  EXPECT_EQ(img.GetLevelCount(), 2u);
  std::vector<unsigned char> buf(static_cast<size_t>(img.GetPictureSize()));
  double s = 0, e = 0;
  ASSERT_TRUE(img.GetLevelPicture(buf.data(), s, e));
  EXPECT_DOUBLE_EQ(s, 0.0);
  EXPECT_DOUBLE_EQ(e, 0.5);
  ASSERT_TRUE(img.GetLevelPicture(buf.data(), s, e));
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(e, 1.25);
  EXPECT_EQ(img.GetLevelCount(), 0u);
}

TEST_F(LevelPicture, EmptyQueueLeavesBufferUntouched) {
  CAudioIndicatorImage img;
  std::vector<unsigned char> buf(static_cast<size_t>(img.GetPictureSize()), 0x5A);
  // With nothing queued, both times must keep these values, just as the buffer keeps its filler.
  double s = 7, e = 8;
  EXPECT_FALSE(img.GetLevelPicture(buf.data(), s, e));
  EXPECT_EQ(buf, std::vector<unsigned char>(buf.size(), 0x5A));
  EXPECT_EQ(s, 7);
  EXPECT_EQ(e, 8);
}

TEST_F(LevelPicture, CopyOwnsItsQueueAndBackground) {
  CAudioIndicatorImage img;
  img.SetPictureWidth(2);
  AddMonoLevel(img, 50 * 128);
  // The copy is taken while one level is queued. Drawing from the original afterwards must not use
  // up the copy's entry, and both must give the same picture.
  CAudioIndicatorImage copy(img);
  const auto a = Render(img);
  EXPECT_EQ(copy.GetLevelCount(), 1u);
  const auto b = Render(copy);
  EXPECT_EQ(a, b);
}
