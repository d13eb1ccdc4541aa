// The codec lists of the back-ends outside the installed compressors: the
// ratio rule, the bitrate tables, look-ups by name and format, and the eight
// ffmpeg formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphengine/catalog/ThirdPartyFormat.h"

namespace {

// The tests here flatten a codec's nested lists of sample rates, channel counts, sample sizes and
// bitrates into plain rows, so that a whole table can be checked by its length and by position.
// They first fill a format by hand to pin down the ratio rule and the look-ups, then let a loader
// build its own formats and check samples of their tables. Rows compare field by field, so a wrong
// order fails as surely as a wrong number. The loader tests share a process-wide pointer and need
// no other loader alive when they begin.
struct Setting {
  ULONG rate;
  USHORT channels;
  USHORT bits;
  ULONG bitrate;
  bool operator==(const Setting&) const = default;
};

// Walks depth first, the rate changing slowest and the bitrate fastest, which is what makes fixed
// indexes such as settings[2] meaningful. A codec without rates gives an empty list.
std::vector<Setting> Settings(const CAudioCodecInfo& codec) {
  std::vector<Setting> all;
  for (int r = 0; r < codec.GetSampleRateCount(); ++r) {
    CAudioCodecSampleRate* rate = codec.GetSampleRate(r);
    for (int c = 0; c < rate->GetChannelCount(); ++c) {
      CAudioCodecChannel* channel = rate->GetChannel(c);
      for (int b = 0; b < channel->GetBitsPerSampleCount(); ++b) {
        CAudioCodecBitsPerSample* bits = channel->GetBitsPerSample(b);
        for (int i = 0; i < bits->GetBitrateCount(); ++i)
          all.push_back({rate->GetSampleRate(), channel->GetChannel(), bits->GetBitsPerSample(),
                         bits->GetBitrate(i)->GetBitrate()});
      }
    }
  }
  return all;
}

// The last argument of AddAudioCodec divides the uncompressed bitrate, rate x channels x bits.
// With 0 there is nothing to divide by, and the codec is still added but gets no settings.
TEST(ThirdPartyFormat, RatioRule) {
  CThirdPartyFormat format;
  CAudioCodecInfo* none = format.AddAudioCodec("PCM", "pcm", 1, 16, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetSampleRateCount(), 0);

  CAudioCodecInfo* eight = format.AddAudioCodec("ADPCM 8", "adpcm", 2, 8, 3);
  std::vector<Setting> settings = Settings(*eight);
  // 18 rows are two channel counts for each of nine rates. The check has to stop the test on
  // failure, since the next lines index the vector.
  ASSERT_EQ(settings.size(), 18u);
  // 11025 x 1 x 8 / 3 = 29400, and the stereo row after it is twice that.
  EXPECT_EQ(settings[2], (Setting{11025, 1, 8, 29400}));
  EXPECT_EQ(settings[3], (Setting{11025, 2, 8, 58800}));

  // A sample size of 0 is stored as 0 but counted as 16 in the bitrate, so the last row carries 16
  // x 2 x 48000 / 4 = 384000 beside bits of 0.
  CAudioCodecInfo* sixteen = format.AddAudioCodec("ADPCM 0", "adpcm", 3, 0, 4);
  EXPECT_EQ(Settings(*sixteen)[17], (Setting{48000, 2, 0, 16u * 2 * 48000 / 4}));

  CThirdPartyFormat::AddAudioSetting(nullptr, 8000, 1, 16, 2);  // nothing to add to
}

TEST(ThirdPartyFormat, LookUpsByNameAndFormat) {
  CThirdPartyFormat format;
  // Set only so that the copy at the end has a type to carry over.
  format.SetSplitterType(static_cast<ESplitterType>(2040));
  CVideoCodecInfo* first = format.AddVideoCodec("Flash Video", "ff flv", 21, 1, 4);
  format.AddVideoCodec("Zero", "ff zero", 0, 1, 4);
  // Adding again finds the first entry and overwrites its values.
  EXPECT_EQ(format.AddVideoCodec("Flash Video", "ff flv", 22, 16, 32), first);
  // Two entries from three calls: the repeated name did not append a third.
  EXPECT_EQ(format.GetVideoCodecCount(), 2);
  EXPECT_EQ(first->GetFormat(), 22u);
  EXPECT_EQ(first->GetBlockSize(), 16);
  EXPECT_EQ(first->GetEncoderControl(), 32);

  EXPECT_EQ(format.GetVideoCodecFormatByName("Flash Video"), 22u);
  // Names match by exact case, and 0 is the answer for no match.
  EXPECT_EQ(format.GetVideoCodecFormatByName("flash video"), 0u);
  EXPECT_EQ(format.GetVideoCodecFormatByName(nullptr), 0u);
  // This codec exists, yet its own format is 0, so the result cannot be told from that of an
  // unknown name.
  EXPECT_EQ(format.GetVideoCodecFormatByName("Zero"), 0u);
  EXPECT_EQ(format.FindVideoCodec(22), first);
  EXPECT_EQ(format.FindVideoCodec(99), nullptr);
  EXPECT_STREQ(format.GetVideoCodecNameByFormat(22), "Flash Video");
  EXPECT_EQ(format.GetVideoCodecNameByFormat(99), nullptr);
  // An index past the two entries gives null rather than reading beyond the list.
  EXPECT_EQ(format.GetVideoCodecName(5), nullptr);
  EXPECT_EQ(CThirdPartyFormat().GetAudioCodecFormatByName("x"), 0u);

  // The copy is deep: it answers with the same values but from codec objects of its own, so the
  // pointer found in it differs from first.
  CThirdPartyFormat copy(format);
  EXPECT_EQ(copy.GetSplitterType(), 2040);
  EXPECT_EQ(copy.GetVideoCodecFormatByName("Flash Video"), 22u);
  EXPECT_NE(copy.FindVideoCodec(22), first);
}

TEST(ffMpegLoader, BuildsTheEightFormatsInOrder) {
  StffMpegLoader loader;
  EXPECT_EQ(StffMpegLoader::sLoader, &loader);
  const std::vector<std::pair<int, std::string>> expected = {{2040, "swf"}, {2041, "flv"}, {2000, "mpeg"},
                                                             {2001, "vcd"}, {2010, "vob"}, {2011, "svcd"},
                                                             {2012, "dvd"}, {2022, "psp"}};
  // Must hold before the loop, which indexes both lists up to 7.
  ASSERT_EQ(loader.GetFormatCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(loader.GetFormat(i)->GetSplitterType(), expected[i].first);
    EXPECT_EQ(loader.GetFormat(i)->GetFormatText(), expected[i].second.c_str());
  }
  // 2002 falls in the gap between 2001 and 2010, so no format has it and the look-up gives null.
  EXPECT_EQ(loader.GetSplitterCodecs(static_cast<ESplitterType>(2002)), nullptr);
  EXPECT_EQ(loader.GetFormatTextCodecs("flv"), loader.GetFormat(1));
  EXPECT_EQ(loader.GetFormatTextCodecs(nullptr), nullptr);

  CffMpegFormat* flv = loader.GetSplitterCodecs(static_cast<ESplitterType>(2041));
  EXPECT_EQ(flv->GetVideoCodecFormatByName("Flash Video"), 21u);
  EXPECT_EQ(flv->GetVideoCodecFormatByName("MJPEG"), 8u);
  EXPECT_EQ(flv->GetAudioCodecFormatByName("MPEG Layer-3"), 86017u);
  EXPECT_EQ(flv->GetAudioCodecFormatByName("ADPCM"), 69633u);
  // These bitrates do not follow the ratio rule: a quarter of 8000 x 16 would be 32000, but the
  // table holds 32400, and at the top end 385300 instead of 384000.
  std::vector<Setting> adpcm = Settings(*flv->FindAudioCodec(69633));
  ASSERT_EQ(adpcm.size(), 16u);
  EXPECT_EQ(adpcm.front(), (Setting{8000, 1, 16, 32400}));
  EXPECT_EQ(adpcm.back(), (Setting{48000, 2, 16, 385300}));

  // The AAC table: 9 rates, 2 + 5 + 3 + 6 + ... settings.
  std::vector<Setting> mp3 = Settings(*flv->FindAudioCodec(86017));
  // The sum is 118, with one term for each channel count at each rate. Kept as terms, it shows
  // which group to change when the table changes.
  EXPECT_EQ(mp3.size(), 2u + 5 + 3 + 6 + 3 + 5 + 6 + 8 + 7 + 7 + 7 + 7 + 7 + 6 + 12 + 10 + 10 + 7);
  EXPECT_EQ(mp3.front(), (Setting{8000, 1, 16, 8000}));
  EXPECT_EQ(mp3.back(), (Setting{48000, 2, 16, 320000}));

  std::vector<Setting> mp2 =
      Settings(*loader.GetSplitterCodecs(static_cast<ESplitterType>(2000))->FindAudioCodec(86016));
  EXPECT_EQ(mp2.size(), 42u);
  EXPECT_EQ(mp2.back(), (Setting{48000, 2, 16, 384000}));

  // The same codec number has 42 settings in the format above but five here, all 48000 Hz stereo:
  // the settings belong to the pair of format and codec, not to the codec number alone.
  std::vector<Setting> dvd =
      Settings(*loader.GetSplitterCodecs(static_cast<ESplitterType>(2012))->FindAudioCodec(86016));
  EXPECT_EQ(dvd, (std::vector<Setting>{{48000, 2, 16, 128000},
                                       {48000, 2, 16, 144000},
                                       {48000, 2, 16, 160000},
                                       {48000, 2, 16, 196000},
                                       {48000, 2, 16, 224000}}));

  CffMpegFormat* psp = loader.GetSplitterCodecs(static_cast<ESplitterType>(2022));
  CVideoCodecInfo* mpeg4 = psp->FindVideoCodec(12);
  ASSERT_NE(mpeg4, nullptr);
  EXPECT_EQ(mpeg4->GetDeviceName(), "ffMpeg MPEG-4 Video");
  EXPECT_EQ(mpeg4->GetBlockSize(), 2) << "FFmpeg's MPEG-4 takes any even size";
  EXPECT_EQ(mpeg4->GetEncoderControl(), 32);
  EXPECT_EQ(psp->GetAudioCodecFormatByName("AAC"), 86018u);
}

// The second loader leaves the pointer alone while the first lives. Both end with the inner block,
// second before first, and the pointer must then be null rather than dangling.
TEST(ffMpegLoader, ProcessWidePointerFollowsTheFirstLoader) {
  {
    StffMpegLoader first;
    StffMpegLoader second;
    EXPECT_EQ(StffMpegLoader::sLoader, &first);
  }
  EXPECT_EQ(StffMpegLoader::sLoader, nullptr);
}

}  // namespace
