// The media-type rules of the graph layer as tables: colour formats and their
// subtypes both ways, bitmap headers, the video and audio format blocks the
// engine builds, frame rates, interlacing and the volume mapping.
#include <gtest/gtest.h>

#include <cstring>

#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "platform/dshow/base/mtype.h"

namespace {

using U = UDirectShowUtils;

// Wraps a bare subtype in a video media type, since GetColorFormat takes a whole media type and
// answers kColorNone when the major type is audio.
EColorFormat FormatOf(const GUID& subtype) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  return UDirectShowUtils::GetColorFormat(&mt);
}

// The list is written out by hand, so a format added to the engine joins the round trip only once
// it is entered here.
TEST(ColorFormats, EveryFormatWithASubtypeReadsBackAsItself) {
  const EColorFormat formats[] = {kColorRgb8, kColorRgb555, kColorRgb565, kColorRgb24, kColorArgb32, kColorRgb32,
                                  kColorAyuv, kColorUyvy,   kColorY411,   kColorY211,  kColorYuy2,   kColorYvyu,
                                  kColorIf09, kColorIyuv,   kColorYv12,   kColorYvu9,  kColorI420};
  for (EColorFormat format : formats) {
    GUID subtype = U::GetColorType(format);
    // A null subtype ends the test here, because the lookup below would then say nothing about the
    // format.
    ASSERT_NE(subtype, GUID_NULL) << format;
    EXPECT_EQ(FormatOf(subtype), format) << "a forced " << format << " must find its own types";
  }
  EXPECT_EQ(U::GetColorType(kColorIyuv), MEDIASUBTYPE_IYUV);
  // IYUV and I420 name the same plane layout under two codes, so the lookup must keep them apart
  // instead of folding one into the other.
  EXPECT_EQ(FormatOf(MEDIASUBTYPE_IYUV), kColorIyuv) << "IYUV is 207, not 210";
  EXPECT_EQ(FormatOf(MEDIASUBTYPE_I420), kColorI420);
  // Reading is many-to-one: this render-target subtype also counts as RGB32, so the exact subtype
  // cannot be recovered from the format.
  EXPECT_EQ(FormatOf(MEDIASUBTYPE_RGB32_D3D_DX7_RT), kColorRgb32);
  // Each direction has its own value for no match: GUID_NULL for a format without a subtype,
  // kColorNone for a subtype that maps to no format.
  EXPECT_EQ(U::GetColorType(kColorRgba), GUID_NULL);
  EXPECT_EQ(FormatOf(MEDIASUBTYPE_NV12), kColorNone);
  CMediaType audio(&MEDIATYPE_Audio);
  audio.SetSubtype(&MEDIASUBTYPE_RGB24);
  EXPECT_EQ(U::GetColorFormat(&audio), kColorNone) << "only video types have a colour format";
}

// Each row asks for a 40 by 30 picture. The image size is width times bits over eight times
// height: YVU9 gives 40 * 9 / 8 = 45 bytes a line and 45 * 30 = 1,350 in all. It stays positive
// even where the height is negative.
TEST(ColorFormats, BitmapHeadersFollowTheLayoutTable) {
  struct Row {
    EColorFormat format;
    bool topDown;
    // False for formats that have a subtype but no bitmap layout; the remaining values of such a
    // row are fillers the loop does not compare.
    bool filled;
    WORD bits;
    DWORD compression;
    // A negative height marks a top-down picture. The 16, 24 and 32 bit RGB rows follow the
    // request, RGB8 is top-down even when not asked, and the filled YUV rows stay positive even
    // when asked.
    LONG height;
    DWORD image;
  } rows[] = {
      {kColorRgb8, false, true, 8, BI_BITFIELDS, -30, 40 * 30},
      {kColorRgb555, true, true, 16, BI_BITFIELDS, -30, 80 * 30},
      {kColorRgb565, false, true, 16, BI_BITFIELDS, 30, 80 * 30},
      {kColorRgb24, true, true, 24, BI_RGB, -30, 120 * 30},
      {kColorRgb24, false, true, 24, BI_RGB, 30, 120 * 30},
      {kColorArgb32, true, true, 32, BI_RGB, -30, 160 * 30},
      {kColorRgb32, false, true, 32, BI_RGB, 30, 160 * 30},
      {kColorAyuv, true, true, 32, MAKEFOURCC('A', 'Y', 'U', 'V'), 30, 160 * 30},
      {kColorUyvy, true, true, 16, MAKEFOURCC('U', 'Y', 'V', 'Y'), 30, 80 * 30},
      {kColorYuy2, false, true, 16, MAKEFOURCC('Y', 'U', 'Y', '2'), 30, 80 * 30},
      {kColorYvyu, true, true, 16, MAKEFOURCC('Y', 'V', 'Y', 'U'), 30, 80 * 30},
      {kColorIyuv, true, true, 12, MAKEFOURCC('I', 'Y', 'U', 'V'), 30, 60 * 30},
      {kColorYv12, true, true, 12, MAKEFOURCC('Y', 'V', '1', '2'), 30, 60 * 30},
      {kColorYvu9, true, true, 9, MAKEFOURCC('Y', 'V', 'U', '9'), 30, 45 * 30},
      {kColorI420, false, true, 12, MAKEFOURCC('I', '4', '2', '0'), 30, 60 * 30},
      {kColorY411, false, false, 0, 0, 30, 0},
      {kColorY211, false, false, 0, 0, 30, 0},
      {kColorIf09, false, false, 0, 0, 30, 0},
  };
  for (const Row& row : rows) {
    // Leaves room for three colour masks directly behind the header. The function gets only a
    // header pointer but writes past it for the 16-bit RGB formats, so a lone BITMAPINFOHEADER
    // would be overrun.
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } bitmap{};
    EXPECT_EQ(U::FillBitmapInfoHeader(row.format, 40, 30, row.topDown, &bitmap.header), row.filled) << row.format;
    // Size, planes and width are set even when the format is refused, so they are checked before
    // the loop skips the rest.
    EXPECT_EQ(bitmap.header.biSize, 40u);
    EXPECT_EQ(bitmap.header.biPlanes, 1);
    EXPECT_EQ(bitmap.header.biWidth, 40);
    if (!row.filled) continue;
    EXPECT_EQ(bitmap.header.biBitCount, row.bits) << row.format;
    EXPECT_EQ(bitmap.header.biCompression, row.compression) << row.format;
    EXPECT_EQ(bitmap.header.biHeight, row.height) << row.format << " top-down " << row.topDown;
    EXPECT_EQ(bitmap.header.biSizeImage, row.image) << row.format;
    EXPECT_EQ(bitmap.header.biClrUsed, row.format == kColorRgb8 ? 256u : 0u);
  }
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } b555{}, b565{};
  U::FillBitmapInfoHeader(kColorRgb555, 8, 8, false, &b555.header);
  U::FillBitmapInfoHeader(kColorRgb565, 8, 8, false, &b565.header);
  // The masks come in the order red, green, blue. 555 gives five bits to each and leaves the top
  // bit unused; 565 gives green a sixth bit, 0x07E0, which moves red up to 0xF800.
  EXPECT_EQ(b555.masks[0], 0x7C00u);
  EXPECT_EQ(b555.masks[1], 0x03E0u);
  EXPECT_EQ(b555.masks[2], 0x001Fu);
  EXPECT_EQ(b565.masks[0], 0xF800u);
  EXPECT_EQ(b565.masks[1], 0x07E0u);
  EXPECT_EQ(b565.masks[2], 0x001Fu);
}

// The 1,128 bytes are the 88 of the header part plus a union of 1,036 (three masks and 256 palette
// entries), rounded up to a multiple of eight.
TEST(FormatBlocks, VideoInfoIs1128BytesWithTheGreyPaletteForRgb8) {
  CMediaType mt(&MEDIATYPE_Video);
  ASSERT_TRUE(U::MakeVideoInfo(&mt, kColorRgb8, false, 64, 48));
  EXPECT_EQ(*mt.FormatType(), FORMAT_VideoInfo);
  // Asserted before the cast, because the palette entries read below would lie outside a shorter
  // block.
  ASSERT_EQ(mt.FormatLength(), 1128u);
  EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_RGB8);
  auto* info = reinterpret_cast<VIDEOINFO*>(mt.Format());
  EXPECT_EQ(info->rcTarget.right, 64);
  EXPECT_EQ(info->rcTarget.bottom, 48);
  EXPECT_EQ(info->bmiHeader.biHeight, -48) << "RGB8 is always top-down";
  for (int i : {0, 1, 127, 255}) {
    EXPECT_EQ(info->bmiColors[i].rgbRed, i);
    EXPECT_EQ(info->bmiColors[i].rgbGreen, i);
    EXPECT_EQ(info->bmiColors[i].rgbBlue, i);
    EXPECT_EQ(info->bmiColors[i].rgbReserved, 0);
  }
  // One byte per pixel and no padding, as 64 is already a multiple of four: 3,072 bytes.
  EXPECT_EQ(mt.GetSampleSize(), 64u * 48u);

  // A short VIDEOINFO grows to 1,128 zero-filled bytes; a VIDEOINFOHEADER2 is converted.
  CMediaType shorter(&MEDIATYPE_Video);
  shorter.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER small{};
  // 400,000 units of 100 ns are 40 ms a frame. The value is a marker: finding it afterwards shows
  // that growing the block kept the old contents.
  small.AvgTimePerFrame = 400000;
  shorter.SetFormat(reinterpret_cast<BYTE*>(&small), sizeof small);
  ASSERT_TRUE(U::MakeVideoInfo(&shorter, kColorRgb24, true, 16, 16));
  ASSERT_EQ(shorter.FormatLength(), 1128u);
  EXPECT_EQ(reinterpret_cast<VIDEOINFO*>(shorter.Format())->AvgTimePerFrame, 400000);
  EXPECT_EQ(reinterpret_cast<VIDEOINFO*>(shorter.Format())->bmiHeader.biHeight, -16);

  CMediaType second(&MEDIATYPE_Video);
  ASSERT_TRUE(U::MakeVideoInfo2(&second, kColorYuy2, false, 32, 24));
  // The 112 bytes of VIDEOINFOHEADER2 are followed by three mask DWORDs, present even for YUY2,
  // which has no use for them.
  ASSERT_EQ(second.FormatLength(), 112u + 12u) << "the 124-byte form";
  EXPECT_EQ(*second.FormatType(), FORMAT_VideoInfo2);
  // Two values to follow through both conversions. VIDEOINFO has a field for the frame time but
  // none for the interlace flags, so there and back keeps 333667 and turns 5 into 0.
  reinterpret_cast<VIDEOINFOHEADER2*>(second.Format())->AvgTimePerFrame = 333667;
  reinterpret_cast<VIDEOINFOHEADER2*>(second.Format())->dwInterlaceFlags = 5;
  ASSERT_TRUE(U::MakeVideoInfo(&second, kColorYuy2, false, 32, 24));
  EXPECT_EQ(*second.FormatType(), FORMAT_VideoInfo);
  EXPECT_EQ(second.FormatLength(), 1128u);
  EXPECT_EQ(reinterpret_cast<VIDEOINFO*>(second.Format())->AvgTimePerFrame, 333667) << "kept through the conversion";
  ASSERT_TRUE(U::MakeVideoInfo2(&second, kColorYuy2, false, 32, 24));
  EXPECT_EQ(second.FormatLength(), 124u);
  EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER2*>(second.Format())->dwInterlaceFlags, 0u);
  EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER2*>(second.Format())->AvgTimePerFrame, 333667);

  CMediaType masked(&MEDIATYPE_Video);
  ASSERT_TRUE(U::MakeVideoInfo2(&masked, kColorRgb565, true, 8, 8));
  ASSERT_EQ(masked.FormatLength(), 124u);
  const DWORD* masks = reinterpret_cast<const DWORD*>(masked.Format() + sizeof(VIDEOINFOHEADER2));
  EXPECT_EQ(masks[0], 0xF800u) << "the masks right after the header";
  EXPECT_EQ(masks[2], 0x001Fu);

  CMediaType none(&MEDIATYPE_Video);
  // Y411 has a subtype but no bitmap layout, and that refusal must reach the caller of the block
  // builder too.
  EXPECT_FALSE(U::MakeVideoInfo(&none, kColorY411, false, 16, 16));
}

TEST(FormatBlocks, AudioInfoIsThe18BytePcmForm) {
  CMediaType mt(&MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  ASSERT_TRUE(U::MakeAudioInfo(&mt, 48000, 2, 16));
  ASSERT_EQ(mt.FormatLength(), 18u);
  auto* wave = reinterpret_cast<WAVEFORMATEX*>(mt.Format());
  EXPECT_EQ(wave->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(wave->nChannels, 2);
  EXPECT_EQ(wave->wBitsPerSample, 16);
  // Two channels of 16 bits make 2 * 16 / 8 = 4 bytes a block, and 48,000 blocks a second make
  // 192,000 bytes. The sample size checked below equals that one second of sound.
  EXPECT_EQ(wave->nBlockAlign, 4);
  EXPECT_EQ(wave->nAvgBytesPerSec, 192000u);
  EXPECT_EQ(wave->cbSize, 0);
  EXPECT_EQ(mt.GetSampleSize(), 192000u);
  EXPECT_EQ(*mt.Subtype(), MEDIASUBTYPE_PCM) << "left as the caller set it";
}

// The rate is 10,000,000 over the frame time. 416667 gives 23.99998, which must come out as 24.0;
// the tolerance of 1e-9 is tight enough to catch a rate that was cut off or not rounded. Zero
// gives 0.0 instead of a division by zero.
TEST(Rates, FrameRatesRoundToTwoDecimals) {
  struct {
    REFERENCE_TIME frame;
    double rate;
  } rows[] = {{400000, 25.0}, {333667, 29.97}, {417188, 23.97}, {416667, 24.0}, {166833, 59.94}, {0, 0.0}};
  for (auto row : rows) EXPECT_NEAR(U::GetFrameRate(row.frame), row.rate, 1e-9) << row.frame;
}

TEST(Rates, InterlacingAndSampleFormats) {
  bool first = false;
  // The same flags name the first field at 25 frames a second but not at 29.97, so the field order
  // depends on the rate as well as on bit 4.
  EXPECT_TRUE(U::IsInterlaced(1 | 4, 25.0, &first));
  EXPECT_TRUE(first);
  EXPECT_TRUE(U::IsInterlaced(1 | 4, 29.97, &first));
  EXPECT_FALSE(first);
  // The casts pick the overload that takes a frame time; 400,000 units are 25 frames a second.
  // Without bit 4 the answer for the first field is false even at that rate.
  EXPECT_TRUE(U::IsInterlaced(DWORD(1), REFERENCE_TIME(400000), &first));
  EXPECT_FALSE(first);
  EXPECT_FALSE(U::IsInterlaced(0, 25.0, &first));
  EXPECT_FALSE(U::IsInterlaced(1 | 2, 25.0, &first)) << "one field per sample";
  EXPECT_EQ(U::GetSampleFormat(0), 2u);
  // Bit 2 raises the result by two and bit 4 lowers it by one: 1 gives 4, 1 | 2 gives 6, and 1 | 2
  // | 4 gives 5. The frame rate plays no part here, unlike in IsInterlaced.
  EXPECT_EQ(U::GetSampleFormat(1 | 2 | 4), 5u);
  EXPECT_EQ(U::GetSampleFormat(1 | 2), 6u);
  EXPECT_EQ(U::GetSampleFormat(1 | 4), 3u);
  EXPECT_EQ(U::GetSampleFormat(1), 4u);
}

TEST(Rates, VideoSizeComesFromTheTargetRectangleFirst) {
  CMediaType mt(&MEDIATYPE_Video);
  U::MakeVideoInfo(&mt, kColorRgb24, true, 64, 48);
  LONG w = 0, h = 0;
  U::GetVideoSize(&mt, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  auto* info = reinterpret_cast<VIDEOINFO*>(mt.Format());
  // An empty target rectangle sends GetVideoSize to the bitmap header. Its height is -48, as the
  // block was made top-down, so the sign has to be dropped.
  info->rcTarget = RECT{0, 0, 0, 0};
  U::GetVideoSize(&mt, &w, &h);
  EXPECT_EQ(h, 48) << "the absolute header height";
}

// The two directions are not exact inverses. Percent 0 gives -5000, half way down the range, while
// 0 percent is expected back from -10000; 90 percent gives -100, which reads back as 87.
TEST(Volume, PercentAndHundredthsOfADecibelMapBothWays) {
  EXPECT_EQ(CDirectShowGraph::VolumeToPercent(-10000), 0);
  EXPECT_EQ(CDirectShowGraph::VolumeToPercent(0), 100);
  EXPECT_EQ(CDirectShowGraph::VolumeToPercent(-2500), 33);
  EXPECT_EQ(CDirectShowGraph::PercentToVolume(100), 0);
  EXPECT_EQ(CDirectShowGraph::PercentToVolume(0), -5000);
  EXPECT_EQ(CDirectShowGraph::PercentToVolume(255), 0) << "clamped to 100";
  EXPECT_EQ(CDirectShowGraph::PercentToVolume(-3), -5000);
  EXPECT_EQ(CDirectShowGraph::PercentToVolume(50), (35 - 50) * 100);
  EXPECT_EQ(CDirectShowGraph::PercentToVolume(90), -100);
  EXPECT_EQ(CDirectShowGraph::VolumeToPercent(-100), 87) << "the mapping keeps whole decibels only";
  // -199 / 100 is -1 in C++, so it lands on the same step as -100; rounding down would give -2 and
  // another step.
  EXPECT_EQ(CDirectShowGraph::VolumeToPercent(-199), 87) << "division toward zero";
}

}  // namespace
