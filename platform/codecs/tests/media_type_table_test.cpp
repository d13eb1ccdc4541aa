// The table between FFmpeg's codec ids and the media types of the demux pins:
// every row gives its own codes and carries the codec's data to the end of
// the format block, and every type reads back to the parameters it came from.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/interfaces.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace {

using codecs::CodecRow;

// The same seven bytes serve as codec data for video and audio rows alike, so they only have to be
// recognisable at the tail of a format block, not valid for the codec.
const BYTE kExtra[] = {1, 0x64, 0x00, 0x1F, 0xFF, 0xE1, 0x42};  // starts as an AVC configuration record

// Owns one FFmpeg parameter block. The destructor also frees the extradata and channel layout
// hanging from it, so hand out p.p and don't copy the struct: two copies would free the same
// block.
struct Params {
  AVCodecParameters* p = avcodec_parameters_alloc();
  ~Params() { avcodec_parameters_free(&p); }
};

// Expects freshly allocated parameters, because it overwrites the extradata pointer without
// freeing an older buffer. The codec tag and the pixel aspect stay at their defaults; tests that
// need them set them afterwards.
void Fill(AVCodecParameters* p, const CodecRow& row, bool extradata) {
  p->codec_type = row.video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
  p->codec_id = row.codec;
  if (row.video) {
    p->width = 640;
    p->height = 480;
    // Raw video is told apart by its pixel format, so it needs a real one; -1 is FFmpeg's "no
    // format" for the compressed codecs.
    p->format = row.codec == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_YUV420P : -1;
  } else {
    p->sample_rate = 44100;
    av_channel_layout_default(&p->ch_layout, 2);
    // The MP3 test below derives its numbers from this rate: 128000 / 8 = 16000 bytes per second.
    p->bit_rate = 128000;
  }
  if (extradata) {
    // Must come from FFmpeg's allocator, since avcodec_parameters_free releases it. FFmpeg also
    // requires zeroed padding past the data, which extradata_size leaves out.
    p->extradata = static_cast<uint8_t*>(av_mallocz(sizeof kExtra + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(p->extradata, kExtra, sizeof kExtra);
    p->extradata_size = sizeof kExtra;
  }
}

bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Format blocks whose tail holds format fields instead of the codec's data.
bool HoldsCodecData(const CodecRow& row) {
  // Raw video is excluded by codec id and the sound formats by wave tag. Rows that give false here
  // skip both the tail comparison and the extradata comparison of the round trip.
  return row.codec != AV_CODEC_ID_RAWVIDEO && row.code != WAVE_FORMAT_MPEGLAYER3 && row.code != WAVE_FORMAT_MPEG &&
         row.code != WAVE_FORMAT_PCM && row.code != WAVE_FORMAT_IEEE_FLOAT;
}

// Takes each row from parameters to a media type and back, so a row with a wrong code, format or
// reader fails under its own codec name.
TEST(MediaTypeTable, EveryRowGivesItsCodesAndCarriesTheCodecData) {
  size_t count = 0;
  const CodecRow* rows = codecs::CodecRows(&count);
  // Without a lower bound an empty or cut table would pass, as the loop below would have little or
  // nothing to check.
  ASSERT_GT(count, 40u);
  for (size_t i = 0; i < count; ++i) {
    const CodecRow& row = rows[i];
    SCOPED_TRACE(avcodec_get_name(row.codec));
    // Compares addresses, not contents: if two rows shared a codec id, the lookup could return
    // only one of them and the other would fail here.
    EXPECT_EQ(codecs::FindCodecRow(row.codec), &row) << "one row per codec id";
    Params in;
    Fill(in.p, row, true);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(codecs::MediaTypeFromParameters(*in.p, AVRational{25, 1}, &mt), S_OK);
    EXPECT_TRUE(Same(mt.majortype, row.video ? MEDIATYPE_Video : MEDIATYPE_Audio));
    EXPECT_TRUE(Same(mt.formattype, *row.format));
    if (row.subtype) {
      EXPECT_TRUE(Same(mt.subtype, *row.subtype));
    }
    if (row.video) {
      const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
      // An MPEG-2 block starts with VIDEOINFOHEADER2, which puts interlace and aspect fields
      // before the bitmap header. The two headers agree only up to AvgTimePerFrame, so that field
      // can be read through vih in either case, but bmiHeader cannot.
      const BITMAPINFOHEADER& bmi = Same(mt.formattype, FORMAT_MPEG2Video)
                                        ? reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader
                                        : vih->bmiHeader;
      EXPECT_EQ(bmi.biWidth, 640);
      EXPECT_EQ(bmi.biHeight, 480);
      // Time per picture in units of 100 ns: 10000000 / 25 = 400000.
      EXPECT_EQ(vih->AvgTimePerFrame, 400000);
      // A row without a subtype of its own gets one built from its code, which has to match the
      // code in the bitmap header.
      if (!row.subtype) {
        EXPECT_EQ(mt.subtype.Data1, bmi.biCompression);
      }
    } else {
      const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
      EXPECT_EQ(wfx->nSamplesPerSec, 44100u);
      EXPECT_EQ(wfx->nChannels, 2);
      EXPECT_EQ(mt.subtype.Data1, row.code);
      // PCM and float may be described by an extensible block, whose tag is WAVE_FORMAT_EXTENSIBLE
      // instead of the row's code; the subtype above still carries the code.
      if (row.code != WAVE_FORMAT_PCM && row.code != WAVE_FORMAT_IEEE_FLOAT) {
        EXPECT_EQ(wfx->wFormatTag, row.code);
      }
      // cbSize counts only the bytes after the WAVEFORMATEX, so the two together must give the
      // exact block size.
      EXPECT_EQ(mt.cbFormat, sizeof(WAVEFORMATEX) + wfx->cbSize);
    }
    if (HoldsCodecData(row)) {
      // Stops the test before the subtraction below could point in front of the block.
      ASSERT_GE(mt.cbFormat, sizeof kExtra);
      // Measured from the end, so the check holds whatever fields a format puts between its header
      // and the codec's data.
      EXPECT_EQ(std::memcmp(mt.pbFormat + mt.cbFormat - sizeof kExtra, kExtra, sizeof kExtra), 0);
    }

    Params out;
    ASSERT_TRUE(codecs::ParametersFromMediaType(mt, out.p));
    EXPECT_EQ(out.p->codec_id, row.codec);
    EXPECT_EQ(out.p->codec_type, in.p->codec_type);
    if (row.video) {
      EXPECT_EQ(out.p->width, 640);
      EXPECT_EQ(out.p->height, 480);
    } else {
      EXPECT_EQ(out.p->sample_rate, 44100);
      EXPECT_EQ(out.p->ch_layout.nb_channels, 2);
    }
    if (HoldsCodecData(row)) {
      // An assertion, because the comparison after it reads that many bytes from the buffer.
      ASSERT_EQ(out.p->extradata_size, static_cast<int>(sizeof kExtra));
      EXPECT_EQ(std::memcmp(out.p->extradata, kExtra, sizeof kExtra), 0);
    }
    FreeMediaType(mt);
  }
}

// Pins the literal codes, where the test above only compares the table with itself. A changed row
// would pass there and fail here.
TEST(MediaTypeTable, CodesTheRestOfTheSystemReads) {
  struct Case {
    AVCodecID codec;
    // Decides between two codes for H.264: AVC1 when there is codec data, H264 when there is none.
    bool extradata;
    // The code the container gave, 0 for none. For MPEG-4, DX50 and XVID replace the default MP4V.
    unsigned codecTag;
    DWORD code;  // subtype's first field: FOURCC or wave tag
  } cases[] = {
      {AV_CODEC_ID_MP3, false, 0, 0x0055},
      {AV_CODEC_ID_AAC, true, 0, 0x00FF},
      {AV_CODEC_ID_FLAC, true, 0, 0xF1AC},
      {AV_CODEC_ID_AC3, false, 0, 0x2000},
      {AV_CODEC_ID_WMAV2, true, 0, 0x0161},
      {AV_CODEC_ID_PCM_S16LE, false, 0, 0x0001},
      {AV_CODEC_ID_H264, true, 0, MAKEFOURCC('A', 'V', 'C', '1')},
      {AV_CODEC_ID_H264, false, 0, MAKEFOURCC('H', '2', '6', '4')},
      {AV_CODEC_ID_MPEG4, false, 0, MAKEFOURCC('M', 'P', '4', 'V')},
      {AV_CODEC_ID_MPEG4, false, MAKEFOURCC('D', 'X', '5', '0'), MAKEFOURCC('D', 'X', '5', '0')},
      {AV_CODEC_ID_MPEG4, false, MAKEFOURCC('X', 'V', 'I', 'D'), MAKEFOURCC('X', 'V', 'I', 'D')},
      // A container code that stands for another codec is not kept.
      {AV_CODEC_ID_MPEG4, false, MAKEFOURCC('M', 'J', 'P', 'G'), MAKEFOURCC('M', 'P', '4', 'V')},
      {AV_CODEC_ID_DVVIDEO, false, 0, MAKEFOURCC('d', 'v', 's', 'd')},
      {AV_CODEC_ID_MJPEG, false, 0, MAKEFOURCC('M', 'J', 'P', 'G')},
      {AV_CODEC_ID_WMV3, true, 0, MAKEFOURCC('W', 'M', 'V', '3')},
  };
  for (const Case& c : cases) {
    const CodecRow* row = codecs::FindCodecRow(c.codec);
    ASSERT_NE(row, nullptr);
    Params p;
    Fill(p.p, *row, c.extradata);
    p.p->codec_tag = c.codecTag;
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(codecs::MediaTypeFromParameters(*p.p, AVRational{30000, 1001}, &mt), S_OK);
    EXPECT_EQ(mt.subtype.Data1, c.code) << avcodec_get_name(c.codec);
    // Data1 was checked above; this also covers the remaining twelve bytes of the subtype.
    EXPECT_TRUE(Same(mt.subtype, com::FourCCGuid(c.code)));
    FreeMediaType(mt);
  }
}

TEST(MediaTypeTable, FormatBlocksOfTheirOwnKind) {
  // MP3: MPEGLAYER3WAVEFORMAT, block size = bit rate x 144 / rate, codec delay 1393.
  Params mp3;
  Fill(mp3.p, *codecs::FindCodecRow(AV_CODEC_ID_MP3), false);
  AM_MEDIA_TYPE mt;
  ASSERT_EQ(codecs::MediaTypeFromParameters(*mp3.p, AVRational{0, 1}, &mt), S_OK);
  ASSERT_EQ(mt.cbFormat, sizeof(MPEGLAYER3WAVEFORMAT));
  const auto* m = reinterpret_cast<const MPEGLAYER3WAVEFORMAT*>(mt.pbFormat);
  // MPEGLAYER3WAVEFORMAT adds 12 bytes to the 18 of WAVEFORMATEX.
  EXPECT_EQ(m->wfx.cbSize, 12);
  // 18432000 / 44100 is 417.96, cut to 417 by the integer division.
  EXPECT_EQ(m->nBlockSize, 128000 * 144 / 44100);
  EXPECT_EQ(m->nCodecDelay, 1393);
  EXPECT_EQ(m->wfx.nAvgBytesPerSec, 16000u);
  FreeMediaType(mt);

  // Six channels of 16-bit PCM: extensible with the 5.1 mask.
  Params pcm;
  Fill(pcm.p, *codecs::FindCodecRow(AV_CODEC_ID_PCM_S16LE), false);
  // Fill has already set a stereo layout, which is released before another takes its place.
  av_channel_layout_uninit(&pcm.p->ch_layout);
  av_channel_layout_from_mask(&pcm.p->ch_layout, AV_CH_LAYOUT_5POINT1_BACK);
  ASSERT_EQ(codecs::MediaTypeFromParameters(*pcm.p, AVRational{0, 1}, &mt), S_OK);
  ASSERT_EQ(mt.cbFormat, sizeof(WAVEFORMATEXTENSIBLE));
  const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mt.pbFormat);
  EXPECT_EQ(x->Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
  // One bit per speaker: 0x3F has six bits set, for six channels. With 2 bytes a sample that makes
  // blocks of 12 bytes.
  EXPECT_EQ(x->dwChannelMask, 0x3Fu);
  EXPECT_EQ(x->Format.nBlockAlign, 12);
  EXPECT_TRUE(Same(x->SubFormat, MEDIASUBTYPE_PCM));
  EXPECT_EQ(mt.lSampleSize, 12u);
  Params back;
  ASSERT_TRUE(codecs::ParametersFromMediaType(mt, back.p));
  EXPECT_EQ(back.p->codec_id, AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(back.p->ch_layout.u.mask, static_cast<uint64_t>(AV_CH_LAYOUT_5POINT1_BACK));
  FreeMediaType(mt);

  // Raw video by pixel format.
  struct Raw {
    // FFmpeg names the bytes in memory order and DirectShow's RGB types store blue first, so BGR24
    // pairs with RGB24 and BGR0 with RGB32.
    AVPixelFormat pixels;
    const GUID& subtype;
  } raws[] = {{AV_PIX_FMT_BGR24, MEDIASUBTYPE_RGB24},
              {AV_PIX_FMT_YUYV422, MEDIASUBTYPE_YUY2},
              {AV_PIX_FMT_YUV420P, MEDIASUBTYPE_I420},
              {AV_PIX_FMT_BGR0, MEDIASUBTYPE_RGB32}};
  for (const Raw& r : raws) {
    Params v;
    Fill(v.p, *codecs::FindCodecRow(AV_CODEC_ID_RAWVIDEO), false);
    v.p->format = r.pixels;
    ASSERT_EQ(codecs::MediaTypeFromParameters(*v.p, AVRational{25, 1}, &mt), S_OK);
    EXPECT_TRUE(Same(mt.subtype, r.subtype));
    EXPECT_FALSE(mt.bTemporalCompression);
    Params b;
    ASSERT_TRUE(codecs::ParametersFromMediaType(mt, b.p));
    EXPECT_EQ(b.p->format, r.pixels);
    FreeMediaType(mt);
  }
}

// Pixels that are not square: the block that tells the display aspect, read
// back as the same pixel shape; square pixels keep the plain block.
TEST(MediaTypeTable, PixelShapesTravelAsThePictureAspect) {
  struct Case {
    AVCodecID codec;
    // Picture aspect = width / height x sar: 480/360 x 4/3 = 16/9, 720/576 x 16/15 = 4/3, 720/576
    // x 64/45 = 16/9.
    AVRational sar;
    const GUID& format;
    // Zero marks the plain block, which has no aspect fields to compare.
    DWORD x, y;
  } cases[] = {{AV_CODEC_ID_H264, {4, 3}, FORMAT_VideoInfo2, 16, 9},
               {AV_CODEC_ID_DVVIDEO, {16, 15}, FORMAT_VideoInfo2, 4, 3},
               {AV_CODEC_ID_MPEG2VIDEO, {64, 45}, FORMAT_MPEG2Video, 16, 9},
               {AV_CODEC_ID_H264, {1, 1}, FORMAT_VideoInfo, 0, 0}};
  for (const Case& c : cases) {
    Params v;
    Fill(v.p, *codecs::FindCodecRow(c.codec), true);
    v.p->width = c.codec == AV_CODEC_ID_H264 ? 480 : 720;
    v.p->height = c.codec == AV_CODEC_ID_H264 ? 360 : 576;
    v.p->sample_aspect_ratio = c.sar;
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(codecs::MediaTypeFromParameters(*v.p, AVRational{25, 1}, &mt), S_OK);
    EXPECT_TRUE(Same(mt.formattype, c.format)) << c.sar.num << ":" << c.sar.den;
    Params b;
    ASSERT_TRUE(codecs::ParametersFromMediaType(mt, b.p));
    // The codec's data has to survive in the larger header as well as in the plain one.
    EXPECT_EQ(b.p->extradata_size, v.p->extradata_size);
    if (c.x) {
      const auto* h = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
      EXPECT_EQ(h->dwPictAspectRatioX, c.x);
      EXPECT_EQ(h->dwPictAspectRatioY, c.y);
      // Compares the ratios by value, so the reader may return unreduced terms.
      EXPECT_EQ(av_cmp_q(b.p->sample_aspect_ratio, c.sar), 0) << b.p->sample_aspect_ratio.num;
    }
    FreeMediaType(mt);
  }
}

TEST(MediaTypeTable, CodecsOutsideTheTableAndBrokenBlocksAreRefused) {
  Params p;
  // Set by hand, since Fill needs a table row and this codec has none.
  p.p->codec_type = AVMEDIA_TYPE_VIDEO;
  p.p->codec_id = AV_CODEC_ID_PRORES;
  p.p->width = 64;
  p.p->height = 64;
  AM_MEDIA_TYPE mt;
  EXPECT_EQ(codecs::MediaTypeFromParameters(*p.p, AVRational{25, 1}, &mt), VFW_E_TYPE_NOT_ACCEPTED);
  // mt was never initialised here, so the refused call itself must have cleared the pointer.
  EXPECT_EQ(mt.pbFormat, nullptr);
  p.p->codec_id = AV_CODEC_ID_H264;
  p.p->width = 0;  // no picture size yet
  EXPECT_EQ(codecs::MediaTypeFromParameters(*p.p, AVRational{25, 1}, &mt), VFW_E_TYPE_NOT_ACCEPTED);

  // Truncated format blocks and sequence header lengths past their end.
  Params h;
  Fill(h.p, *codecs::FindCodecRow(AV_CODEC_ID_MPEG2VIDEO), true);
  ASSERT_EQ(codecs::MediaTypeFromParameters(*h.p, AVRational{25, 1}, &mt), S_OK);
  Params out;
  const ULONG full = mt.cbFormat;
  // 100 bytes would hold a VIDEOINFOHEADER (88) but not the VIDEOINFOHEADER2 (112) that an MPEG-2
  // block starts with.
  mt.cbFormat = 100;
  EXPECT_FALSE(codecs::ParametersFromMediaType(mt, out.p));
  // The true size comes back first, so that the next refusal can only be due to the sequence
  // header length.
  mt.cbFormat = full;
  reinterpret_cast<MPEG2VIDEOINFO*>(mt.pbFormat)->cbSequenceHeader = 1000;
  EXPECT_FALSE(codecs::ParametersFromMediaType(mt, out.p));
  FreeMediaType(mt);

  Params a;
  Fill(a.p, *codecs::FindCodecRow(AV_CODEC_ID_AAC), true);
  ASSERT_EQ(codecs::MediaTypeFromParameters(*a.p, AVRational{0, 1}, &mt), S_OK);
  // Shorter than the 18 bytes of a WAVEFORMATEX, so there is no complete header to read.
  mt.cbFormat = 10;
  EXPECT_FALSE(codecs::ParametersFromMediaType(mt, out.p));
  mt.cbFormat = sizeof(WAVEFORMATEX) + 2;  // cbSize claims more than the block holds
  ASSERT_TRUE(codecs::ParametersFromMediaType(mt, out.p));
  // The data is cut to what the block really holds: 20 bytes less the 18 of the header. Sound
  // blocks are clipped where the MPEG-2 block above is refused.
  EXPECT_EQ(out.p->extradata_size, 2);
  FreeMediaType(mt);
}

}  // namespace
