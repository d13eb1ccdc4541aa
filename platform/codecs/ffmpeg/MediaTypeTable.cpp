/*
 * Translates stream descriptions both ways between FFmpeg's codec parameters and DirectShow media
 * types. Two constant tables drive it: one ties a codec to its code, subtype and format block, the
 * other ties a raw pixel layout to its subtype, compression and depth. Going out, the target is
 * cleared, the codec's row is looked up, and a video or audio builder allocates the format block
 * and appends the codec's own data. Coming in, the block's length is checked before its fields are
 * read, raw picture subtypes are tried before compressed codes, and FFmpeg's RIFF tables serve
 * codes that have no row. There is no mutable shared state.
 */
#include "platform/codecs/ffmpeg/MediaTypeTable.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/com/com.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/interfaces.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
}

namespace codecs {

namespace {

// The reference to a five-character array admits only four-character literals with their
// terminator. The first character lands in the lowest byte, so "H264" becomes 0x34363248.
constexpr DWORD F(const char (&s)[5]) { return MAKEFOURCC(s[0], s[1], s[2], s[3]); }

// Rows hold addresses of GUIDs, not copies, so the tables do not depend on GUID objects elsewhere
// being initialised first.
const GUID* const kVih = &FORMAT_VideoInfo;
const GUID* const kWave = &FORMAT_WaveFormatEx;

// clang-format off
const CodecRow kRows[] = {
    // Video
    {AV_CODEC_ID_H264,        true, F("H264"), nullptr, kVih},
    {AV_CODEC_ID_HEVC,        true, F("HEVC"), nullptr, kVih},
    {AV_CODEC_ID_MPEG4,       true, F("MP4V"), nullptr, kVih},
    {AV_CODEC_ID_MSMPEG4V1,   true, F("MPG4"), nullptr, kVih},
    {AV_CODEC_ID_MSMPEG4V2,   true, F("MP42"), nullptr, kVih},
    {AV_CODEC_ID_MSMPEG4V3,   true, F("DIV3"), nullptr, kVih},
    {AV_CODEC_ID_H263,        true, F("H263"), nullptr, kVih},
    {AV_CODEC_ID_FLV1,        true, F("FLV1"), nullptr, kVih},
    {AV_CODEC_ID_VP6F,        true, F("VP6F"), nullptr, kVih},
    {AV_CODEC_ID_VP6,         true, F("VP60"), nullptr, kVih},
    {AV_CODEC_ID_VP8,         true, F("VP80"), nullptr, kVih},
    {AV_CODEC_ID_VP9,         true, F("VP90"), nullptr, kVih},
    {AV_CODEC_ID_AV1,         true, F("AV01"), nullptr, kVih},
    {AV_CODEC_ID_THEORA,      true, F("THEO"), nullptr, kVih},
    {AV_CODEC_ID_WMV1,        true, F("WMV1"), nullptr, kVih},
    {AV_CODEC_ID_WMV2,        true, F("WMV2"), nullptr, kVih},
    {AV_CODEC_ID_WMV3,        true, F("WMV3"), nullptr, kVih},
    {AV_CODEC_ID_VC1,         true, F("WVC1"), nullptr, kVih},
    {AV_CODEC_ID_MJPEG,       true, F("MJPG"), nullptr, kVih},
    {AV_CODEC_ID_DVVIDEO,     true, F("dvsd"), nullptr, kVih},
    {AV_CODEC_ID_RV10,        true, F("RV10"), nullptr, kVih},
    {AV_CODEC_ID_RV20,        true, F("RV20"), nullptr, kVih},
    {AV_CODEC_ID_RV30,        true, F("RV30"), nullptr, kVih},
    {AV_CODEC_ID_RV40,        true, F("RV40"), nullptr, kVih},
    {AV_CODEC_ID_CINEPAK,     true, F("cvid"), nullptr, kVih},
    {AV_CODEC_ID_MSVIDEO1,    true, F("CRAM"), nullptr, kVih},
    {AV_CODEC_ID_HUFFYUV,     true, F("HFYU"), nullptr, kVih},
    {AV_CODEC_ID_FFV1,        true, F("FFV1"), nullptr, kVih},
    {AV_CODEC_ID_MPEG1VIDEO,  true, F("MPG1"), &MEDIASUBTYPE_MPEG1Payload, &FORMAT_MPEGVideo},
    {AV_CODEC_ID_MPEG2VIDEO,  true, F("MPG2"), &MEDIASUBTYPE_MPEG2_VIDEO, &FORMAT_MPEG2Video},
    {AV_CODEC_ID_RAWVIDEO,    true, BI_RGB,    nullptr, kVih},  // subtype by pixel format
    // Audio
    {AV_CODEC_ID_PCM_U8,      false, WAVE_FORMAT_PCM, nullptr, kWave},
    {AV_CODEC_ID_PCM_S16LE,   false, WAVE_FORMAT_PCM, nullptr, kWave},
    {AV_CODEC_ID_PCM_S24LE,   false, WAVE_FORMAT_PCM, nullptr, kWave},
    {AV_CODEC_ID_PCM_S32LE,   false, WAVE_FORMAT_PCM, nullptr, kWave},
    {AV_CODEC_ID_PCM_F32LE,   false, WAVE_FORMAT_IEEE_FLOAT, nullptr, kWave},
    {AV_CODEC_ID_PCM_F64LE,   false, WAVE_FORMAT_IEEE_FLOAT, nullptr, kWave},
    {AV_CODEC_ID_PCM_ALAW,    false, WAVE_FORMAT_ALAW, nullptr, kWave},
    {AV_CODEC_ID_PCM_MULAW,   false, WAVE_FORMAT_MULAW, nullptr, kWave},
    {AV_CODEC_ID_ADPCM_MS,    false, WAVE_FORMAT_ADPCM, nullptr, kWave},
    {AV_CODEC_ID_ADPCM_IMA_WAV, false, 0x0011, nullptr, kWave},
    {AV_CODEC_ID_GSM_MS,      false, 0x0031, nullptr, kWave},
    {AV_CODEC_ID_MP1,         false, WAVE_FORMAT_MPEG, nullptr, kWave},
    {AV_CODEC_ID_MP2,         false, WAVE_FORMAT_MPEG, nullptr, kWave},
    {AV_CODEC_ID_MP3,         false, WAVE_FORMAT_MPEGLAYER3, nullptr, kWave},
    {AV_CODEC_ID_AAC,         false, WAVE_FORMAT_AAC, nullptr, kWave},
    {AV_CODEC_ID_AC3,         false, WAVE_FORMAT_DOLBY_AC3, nullptr, kWave},
    {AV_CODEC_ID_DTS,         false, WAVE_FORMAT_DTS, nullptr, kWave},
    {AV_CODEC_ID_FLAC,        false, WAVE_FORMAT_FLAC, nullptr, kWave},
    {AV_CODEC_ID_VORBIS,      false, WAVE_FORMAT_VORBIS, nullptr, kWave},
    {AV_CODEC_ID_OPUS,        false, 0x704F, nullptr, kWave},
    {AV_CODEC_ID_WMAV1,       false, 0x0160, nullptr, kWave},
    {AV_CODEC_ID_WMAV2,       false, WAVE_FORMAT_WMAUDIO2, nullptr, kWave},
    {AV_CODEC_ID_WMAPRO,      false, WAVE_FORMAT_WMAUDIO3, nullptr, kWave},
    {AV_CODEC_ID_WMALOSSLESS, false, 0x0163, nullptr, kWave},
    {AV_CODEC_ID_WMAVOICE,    false, 0x000A, nullptr, kWave},
    {AV_CODEC_ID_AMR_NB,      false, 0x0057, nullptr, kWave},
    {AV_CODEC_ID_AMR_WB,      false, 0x0058, nullptr, kWave},
};

// Uncompressed video: pixel format, subtype, the bitmap header's compression and depth.
struct RawRow {
  // FFmpeg names the bytes in memory order while DirectShow names the colours the other way round,
  // which is why BGR24 pairs with RGB24.
  AVPixelFormat pixels;
  const GUID* subtype;
  DWORD compression;
  // Average bits per pixel over all planes: I420 has 8 of luma and 4 of shared chroma, hence 12.
  // FillBitmap derives the image size from it.
  WORD bits;
};
// Each pixel layout and each subtype may appear only once: VideoType keeps the last match and
// ParametersFromMediaType the first, so a duplicate would break the round trip.
const RawRow kRaw[] = {
    {AV_PIX_FMT_PAL8,     &MEDIASUBTYPE_RGB8,   BI_RGB,      8},
    {AV_PIX_FMT_RGB555LE, &MEDIASUBTYPE_RGB555, BI_RGB,      16},
    {AV_PIX_FMT_RGB565LE, &MEDIASUBTYPE_RGB565, BI_BITFIELDS, 16},
    {AV_PIX_FMT_BGR24,    &MEDIASUBTYPE_RGB24,  BI_RGB,      24},
    {AV_PIX_FMT_BGR0,     &MEDIASUBTYPE_RGB32,  BI_RGB,      32},
    {AV_PIX_FMT_BGRA,     &MEDIASUBTYPE_ARGB32, BI_RGB,      32},
    {AV_PIX_FMT_YUYV422,  &MEDIASUBTYPE_YUY2,   F("YUY2"),   16},
    {AV_PIX_FMT_UYVY422,  &MEDIASUBTYPE_UYVY,   F("UYVY"),   16},
    {AV_PIX_FMT_YVYU422,  &MEDIASUBTYPE_YVYU,   F("YVYU"),   16},
    {AV_PIX_FMT_YUV420P,  &MEDIASUBTYPE_I420,   F("I420"),   12},
    {AV_PIX_FMT_NV12,     &MEDIASUBTYPE_NV12,   F("NV12"),   12},
    {AV_PIX_FMT_YUV410P,  &MEDIASUBTYPE_YVU9,   F("YVU9"),   9},
    {AV_PIX_FMT_UYYVYY411, &MEDIASUBTYPE_Y411,  F("Y411"),   12},
};
// clang-format on

bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// A row without its own subtype gets one built from its code, be it a FOURCC or a wave tag. For
// raw video the result is only provisional; VideoType replaces it from kRaw.
GUID SubtypeOf(const CodecRow& row) { return row.subtype ? *row.subtype : com::FourCCGuid(row.code); }

// Works byte by byte, so "cvid" compares equal to "CVID" and digits stay as they are. The mask
// keeps each value within 0..255, the range std::toupper accepts.
DWORD UpperFourCC(DWORD code) {
  DWORD out = 0;
  for (int i = 0; i < 4; ++i)
    out |= static_cast<DWORD>(std::toupper(static_cast<int>((code >> (8 * i)) & 0xFF))) << (8 * i);
  return out;
}

// The codec a FOURCC or wave tag stands for in RIFF files, through FFmpeg's own tables.
AVCodecID RiffCodec(bool video, DWORD code) {
  // The list must end with a null pointer, because av_codec_get_id walks it until it meets one.
  const AVCodecTag* const tables[] = {video ? avformat_get_riff_video_tags() : avformat_get_riff_audio_tags(), nullptr};
  return av_codec_get_id(tables, code);
}

// Video codes match without regard to case, wave tags exactly. The raw video row is skipped
// because its code is BI_RGB, zero, and no FOURCC. The first match wins, so tags shared by several
// rows (PCM, float, MPEG) cannot be resolved here; ParametersFromMediaType settles those by depth
// or layer before it asks.
const CodecRow* FindByCode(bool video, DWORD code) {
  for (const CodecRow& row : kRows)
    if (row.video == video && row.codec != AV_CODEC_ID_RAWVIDEO &&
        (video ? UpperFourCC(row.code) == UpperFourCC(code) : row.code == code))
      return &row;
  return nullptr;
}

// Meant for the PCM rows only: the default covers both 32-bit integer and 32-bit float, and would
// answer 32 for an unrelated codec too.
int BitsOfPcm(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_PCM_U8:
      return 8;
    case AV_CODEC_ID_PCM_S16LE:
      return 16;
    case AV_CODEC_ID_PCM_S24LE:
      return 24;
    case AV_CODEC_ID_PCM_F64LE:
      return 64;
    default:
      return 32;
  }
}

// The block comes from the COM task allocator, as the owner of a media type expects when freeing
// it. It is zeroed, so header fields the builders leave alone read as 0. On failure cbFormat is
// not touched.
bool Allocate(AM_MEDIA_TYPE* type, size_t bytes) {
  type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
  if (!type->pbFormat) return false;
  std::memset(type->pbFormat, 0, bytes);
  type->cbFormat = static_cast<ULONG>(bytes);
  return true;
}

// Length of one picture in 100 ns units, rounded to the nearest: 25/1 gives 400000 and 30000/1001
// gives 333667. An unknown rate gives 0.
REFERENCE_TIME FrameDuration(AVRational rate) {
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return static_cast<REFERENCE_TIME>(10000000.0 * rate.den / rate.num + 0.5);
}

// Pass as extra the codec bytes that directly follow this header, since biSize counts them. The
// MPEG blocks pass 0, because they state that length in cbSequenceHeader instead.
void FillBitmap(BITMAPINFOHEADER& bmi, const AVCodecParameters& par, DWORD compression, WORD bits, size_t extra) {
  bmi.biSize = static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + extra);
  bmi.biWidth = par.width;
  bmi.biHeight = par.height;
  bmi.biPlanes = 1;
  bmi.biBitCount = bits;
  bmi.biCompression = compression;
  // Rows are rounded up to four bytes: 5 pixels of 24 bits are 120 bits, which become 4 words or
  // 16 bytes. The arithmetic is 64-bit and capped, so a huge picture cannot wrap the 32-bit field.
  bmi.biSizeImage = static_cast<DWORD>(
      std::min<int64_t>(0xFFFFFFFF, (static_cast<int64_t>(par.width) * bits + 31) / 32 * 4 * par.height));
}

void FillVideoHeader(VIDEOINFOHEADER& vih, const AVCodecParameters& par, AVRational rate) {
  vih.rcSource = RECT{0, 0, par.width, par.height};
  vih.rcTarget = vih.rcSource;
  // The bit rate is 64-bit in FFmpeg and 32-bit here; a negative one becomes 0 and a larger one
  // the field's maximum.
  vih.dwBitRate = static_cast<DWORD>(std::clamp<int64_t>(par.bit_rate, 0, 0xFFFFFFFF));
  vih.AvgTimePerFrame = FrameDuration(rate);
}

// An unknown shape (0/1) counts as square, so such streams keep the plain VIDEOINFOHEADER.
bool HasNonSquarePixels(const AVCodecParameters& par) {
  const AVRational sar = par.sample_aspect_ratio;
  return sar.num > 0 && sar.den > 0 && sar.num != sar.den;
}

// The picture's display aspect: its size times the shape of its pixels.
void FillPictureAspect(VIDEOINFOHEADER2& h, const AVCodecParameters& par) {
  // For example 720x576 with 16/15 pixels gives 11520/8640, reduced to 4:3. Without a known pixel
  // shape the picture size alone decides, so 1920x1080 gives 16:9.
  AVRational aspect{par.width, par.height};
  if (par.sample_aspect_ratio.num > 0 && par.sample_aspect_ratio.den > 0)
    aspect = av_mul_q(aspect, par.sample_aspect_ratio);
  av_reduce(&aspect.num, &aspect.den, aspect.num, aspect.den, 1 << 16);
  h.dwPictAspectRatioX = static_cast<DWORD>(aspect.num);
  h.dwPictAspectRatioY = static_cast<DWORD>(aspect.den);
}

// Settles code, subtype and depth first, then lays out one of four format blocks. The order
// matters, as each block copies the final code into its bitmap header. On failure the type is left
// partly filled and MediaTypeFromParameters clears it.
HRESULT VideoType(const CodecRow& row, const AVCodecParameters& par, AVRational rate, AM_MEDIA_TYPE* type) {
  if (par.width <= 0 || par.height <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
  const size_t extra = par.extradata && par.extradata_size > 0 ? static_cast<size_t>(par.extradata_size) : 0;
  type->majortype = MEDIATYPE_Video;
  type->bTemporalCompression = TRUE;
  DWORD code = row.code;
  // A nominal depth for compressed pictures; raw layouts replace it with their real one.
  WORD bits = 24;
  GUID subtype = SubtypeOf(row);

  if (row.codec == AV_CODEC_ID_RAWVIDEO) {
    const RawRow* raw = nullptr;
    for (const RawRow& r : kRaw)
      if (r.pixels == par.format) raw = &r;
    // A pixel layout without a row has no subtype to announce, so the type is refused.
    if (!raw) return VFW_E_TYPE_NOT_ACCEPTED;
    subtype = *raw->subtype;
    code = raw->compression;
    bits = raw->bits;
    type->bTemporalCompression = FALSE;
    type->bFixedSizeSamples = TRUE;
  } else if (row.codec == AV_CODEC_ID_H264) {
    // Extradata beginning with 1 is an AVC configuration record, whose streams carry
    // length-prefixed units; anything else is announced as H264, the start-code form.
    code = extra && par.extradata[0] == 1 ? F("AVC1") : F("H264");
    subtype = com::FourCCGuid(code);
  } else if (row.codec == AV_CODEC_ID_MJPEG || row.codec == AV_CODEC_ID_DVVIDEO) {
    // Every Motion JPEG or DV picture decodes on its own, so no sample depends on another.
    type->bTemporalCompression = FALSE;
  }
  // A container FOURCC of the same codec stays (an AVI file's own code).
  if (!row.subtype && row.codec != AV_CODEC_ID_RAWVIDEO && par.codec_tag && par.codec_tag != code &&
      RiffCodec(true, par.codec_tag) == row.codec && std::isprint(static_cast<int>(par.codec_tag & 0xFF))) {
    // An MPEG-4 stream tagged XVID thus stays XVID instead of becoming MP4V. The tag must map to
    // the same codec and begin with a printable character, which keeps out numeric tags; rows with
    // a fixed subtype are never changed.
    code = par.codec_tag;
    subtype = com::FourCCGuid(code);
  }
  type->subtype = subtype;
  type->formattype = *row.format;

  if (row.codec == AV_CODEC_ID_MPEG1VIDEO) {
    // The sequence header starts at the trailing array's offset, not at sizeof, which would also
    // count the array's placeholder element and padding.
    const size_t head = offsetof(MPEG1VIDEOINFO, bSequenceHeader);
    if (!Allocate(type, head + extra)) return E_OUTOFMEMORY;
    auto* info = reinterpret_cast<MPEG1VIDEOINFO*>(type->pbFormat);
    FillVideoHeader(info->hdr, par, rate);
    FillBitmap(info->hdr.bmiHeader, par, code, bits, 0);
    info->cbSequenceHeader = static_cast<DWORD>(extra);
    if (extra) std::memcpy(type->pbFormat + head, par.extradata, extra);
  } else if (row.codec == AV_CODEC_ID_MPEG2VIDEO) {
    const size_t head = offsetof(MPEG2VIDEOINFO, dwSequenceHeader);
    // At least four bytes are reserved behind the head so that the whole MPEG2VIDEOINFO, with its
    // one-element array, lies inside the allocation.
    if (!Allocate(type, head + std::max<size_t>(extra, 4))) return E_OUTOFMEMORY;
    // Allocate stored the padded size; the true one is put back, so with no sequence header
    // cbFormat is exactly the head.
    type->cbFormat = static_cast<ULONG>(head + extra);
    auto* info = reinterpret_cast<MPEG2VIDEOINFO*>(type->pbFormat);
    VIDEOINFOHEADER2& h = info->hdr;
    h.rcSource = RECT{0, 0, par.width, par.height};
    h.rcTarget = h.rcSource;
    h.dwBitRate = static_cast<DWORD>(std::clamp<int64_t>(par.bit_rate, 0, 0xFFFFFFFF));
    h.AvgTimePerFrame = FrameDuration(rate);
    FillPictureAspect(h, par);
    FillBitmap(h.bmiHeader, par, code, bits, 0);
    info->cbSequenceHeader = static_cast<DWORD>(extra);
    if (extra) std::memcpy(type->pbFormat + head, par.extradata, extra);
  } else if (HasNonSquarePixels(par)) {
    // A picture shown wider or narrower than its pixels: the block that
    // tells the display aspect, the codec's own data after it.
    if (!Allocate(type, sizeof(VIDEOINFOHEADER2) + extra)) return E_OUTOFMEMORY;
    // Overrides the row's format, which names the older header without aspect fields.
    type->formattype = FORMAT_VideoInfo2;
    auto* h = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    h->rcSource = RECT{0, 0, par.width, par.height};
    h->rcTarget = h->rcSource;
    h->dwBitRate = static_cast<DWORD>(std::clamp<int64_t>(par.bit_rate, 0, 0xFFFFFFFF));
    h->AvgTimePerFrame = FrameDuration(rate);
    FillPictureAspect(*h, par);
    FillBitmap(h->bmiHeader, par, code, bits, extra);
    if (extra) std::memcpy(type->pbFormat + sizeof(VIDEOINFOHEADER2), par.extradata, extra);
  } else {
    if (!Allocate(type, sizeof(VIDEOINFOHEADER) + extra)) return E_OUTOFMEMORY;
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
    FillVideoHeader(*vih, par, rate);
    FillBitmap(vih->bmiHeader, par, code, bits, extra);
    if (extra) std::memcpy(type->pbFormat + sizeof(VIDEOINFOHEADER), par.extradata, extra);
  }
  if (type->bFixedSizeSamples)
    type->lSampleSize = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader.biSizeImage;
  return S_OK;
}

// Takes a native layout's own speaker bits, cut to the low 18 that wave formats define. Any other
// order falls back to FFmpeg's default for that channel count, so two unordered channels give 0x3;
// a count without a standard layout gives 0, meaning no assignment.
DWORD ChannelMask(const AVChannelLayout& layout) {
  if (layout.order == AV_CHANNEL_ORDER_NATIVE) return static_cast<DWORD>(layout.u.mask & 0x3FFFF);
  AVChannelLayout standard;
  av_channel_layout_default(&standard, layout.nb_channels);
  const DWORD mask = standard.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<DWORD>(standard.u.mask & 0x3FFFF) : 0;
  av_channel_layout_uninit(&standard);
  return mask;
}

// Fills a common WAVEFORMATEX first, then picks the block: extensible for wide or multichannel
// PCM, the two MPEG structures for their tags, and otherwise the plain header with the codec's
// data behind it.
HRESULT AudioType(const CodecRow& row, const AVCodecParameters& par, AM_MEDIA_TYPE* type) {
  const int channels = par.ch_layout.nb_channels;
  if (channels <= 0 || channels > 64 || par.sample_rate <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
  const size_t extra = par.extradata && par.extradata_size > 0 ? static_cast<size_t>(par.extradata_size) : 0;
  type->majortype = MEDIATYPE_Audio;
  type->subtype = SubtypeOf(row);
  type->formattype = FORMAT_WaveFormatEx;
  const bool pcm = row.code == WAVE_FORMAT_PCM || row.code == WAVE_FORMAT_IEEE_FLOAT;
  const DWORD byteRate = static_cast<DWORD>(std::clamp<int64_t>(par.bit_rate / 8, 0, 0xFFFFFFFF));

  WAVEFORMATEX wfx{};
  wfx.wFormatTag = static_cast<WORD>(row.code);
  wfx.nChannels = static_cast<WORD>(channels);
  wfx.nSamplesPerSec = static_cast<DWORD>(par.sample_rate);
  wfx.wBitsPerSample = static_cast<WORD>(par.bits_per_coded_sample);
  wfx.nBlockAlign = static_cast<WORD>(std::clamp(par.block_align, 0, 0xFFFF));
  wfx.nAvgBytesPerSec = byteRate;

  if (pcm) {
    // For PCM the depth follows from the codec, and the block and byte rates are computed from it
    // instead of taken from the parameters. Stereo 16-bit at 48000 Hz gives blocks of 4 bytes and
    // 192000 bytes per second.
    const int bits = BitsOfPcm(par.codec_id);
    wfx.wBitsPerSample = static_cast<WORD>(bits);
    wfx.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    wfx.nAvgBytesPerSec = wfx.nBlockAlign * wfx.nSamplesPerSec;
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = wfx.nBlockAlign;
    // A plain header cannot carry a speaker mask, so more than two channels or more than 16 bits
    // go out as extensible. Mono and stereo of 8 or 16 bits fall through to the plain block at the
    // end.
    if (channels > 2 || bits > 16) {
      if (!Allocate(type, sizeof(WAVEFORMATEXTENSIBLE))) return E_OUTOFMEMORY;
      auto* x = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(type->pbFormat);
      x->Format = wfx;
      x->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
      x->Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
      x->Samples.wValidBitsPerSample = static_cast<WORD>(bits);
      x->dwChannelMask = ChannelMask(par.ch_layout);
      // The real tag moves into the subformat GUID, where ParametersFromMediaType finds it again
      // in Data1.
      x->SubFormat = com::FourCCGuid(row.code);
      return S_OK;
    }
  } else if (row.code == WAVE_FORMAT_MPEGLAYER3) {
    if (!Allocate(type, sizeof(MPEGLAYER3WAVEFORMAT))) return E_OUTOFMEMORY;
    auto* m = reinterpret_cast<MPEGLAYER3WAVEFORMAT*>(type->pbFormat);
    m->wfx = wfx;
    m->wfx.wBitsPerSample = 0;
    m->wfx.nBlockAlign = 1;
    m->wfx.cbSize = sizeof(MPEGLAYER3WAVEFORMAT) - sizeof(WAVEFORMATEX);
    m->wID = MPEGLAYER3_ID_MPEG;
    m->fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
    // An MP3 frame holds 1152 samples at 32000 Hz and above, and half as many at the lower rates.
    const int64_t frameSamples = par.sample_rate >= 32000 ? 1152 : 576;
    // Bytes in one unpadded frame: 128000 bit/s at 44100 Hz gives 417. The lower bound of 1 covers
    // an unknown bit rate, which would otherwise give 0.
    m->nBlockSize =
        static_cast<WORD>(std::clamp<int64_t>(par.bit_rate * frameSamples / 8 / par.sample_rate, 1, 0xFFFF));
    m->nFramesPerBlock = 1;
    m->nCodecDelay = 1393;
    return S_OK;
  } else if (row.code == WAVE_FORMAT_MPEG) {
    if (!Allocate(type, sizeof(MPEG1WAVEFORMAT))) return E_OUTOFMEMORY;
    auto* m = reinterpret_cast<MPEG1WAVEFORMAT*>(type->pbFormat);
    m->wfx = wfx;
    m->wfx.wBitsPerSample = 0;
    m->wfx.cbSize = sizeof(MPEG1WAVEFORMAT) - sizeof(WAVEFORMATEX);
    m->fwHeadLayer = static_cast<WORD>(par.codec_id == AV_CODEC_ID_MP1 ? 1 : 2);
    m->dwHeadBitrate = static_cast<DWORD>(std::clamp<int64_t>(par.bit_rate, 0, 0xFFFFFFFF));
    m->fwHeadMode = static_cast<WORD>(channels == 1 ? 8 : 1);  // single channel or stereo
    return S_OK;
  }
  // cbSize has only 16 bits. The limit keeps header and codec data together within 65535 bytes,
  // which leaves 65517 for the data.
  if (extra > 0xFFFF - sizeof(WAVEFORMATEX)) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!Allocate(type, sizeof(WAVEFORMATEX) + extra)) return E_OUTOFMEMORY;
  wfx.cbSize = static_cast<WORD>(extra);
  std::memcpy(type->pbFormat, &wfx, sizeof wfx);
  if (extra) std::memcpy(type->pbFormat + sizeof(WAVEFORMATEX), par.extradata, extra);
  return S_OK;
}

// Replaces the parameters' codec data with a copy, so the media type may be freed afterwards. The
// old buffer goes first and the size is zeroed with it, so a failure leaves no data rather than
// stale data. Size 0 simply clears.
bool SetExtradata(AVCodecParameters* par, const BYTE* data, size_t size) {
  av_freep(&par->extradata);
  par->extradata_size = 0;
  if (!size) return true;
  // Bounds the allocation and keeps the size well within the int that FFmpeg stores.
  if (size > (1u << 28)) return false;
  // FFmpeg's bit readers may read past the end of the data, so it requires this zeroed padding;
  // extradata_size does not count it.
  par->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!par->extradata) return false;
  std::memcpy(par->extradata, data, size);
  par->extradata_size = static_cast<int>(size);
  return true;
}

}  // namespace

// Hands out the static table itself, valid for the life of the program and not to be freed. The
// count is optional.
const CodecRow* CodecRows(size_t* count) {
  if (count) *count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

// Each codec has one row, so the search order does not matter here. Null means the codec has no
// media type.
const CodecRow* FindCodecRow(AVCodecID codec) {
  for (const CodecRow& row : kRows)
    if (row.codec == codec) return &row;
  return nullptr;
}

HRESULT MediaTypeFromParameters(const AVCodecParameters& par, AVRational frameRate, AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  // The old contents are overwritten, not released: a caller reusing a type must free its format
  // block beforehand.
  std::memset(type, 0, sizeof *type);
  const CodecRow* row = FindCodecRow(par.codec_id);
  // The parameters must agree with the row on being video or sound; otherwise the wrong builder
  // would read fields that were never set.
  if (!row || row->video != (par.codec_type == AVMEDIA_TYPE_VIDEO)) return VFW_E_TYPE_NOT_ACCEPTED;
  const HRESULT hr = row->video ? VideoType(*row, par, frameRate, type) : AudioType(*row, par, type);
  // The builders set the major type and more before they can fail, so the caller is given an empty
  // type and never a half-filled one.
  if (FAILED(hr)) {
    FreeMediaType(*type);
    std::memset(type, 0, sizeof *type);
  }
  return hr;
}

// The pixel shape a block with a picture aspect tells; 0/1 (unknown) for
// the others.
static AVRational SampleAspectOf(const AM_MEDIA_TYPE& type, int width, int height) {
  const VIDEOINFOHEADER2* h = nullptr;
  // MPEG2VIDEOINFO begins with a VIDEOINFOHEADER2, so one pointer serves both formats once the
  // length is checked.
  if ((Same(type.formattype, FORMAT_VideoInfo2) && type.cbFormat >= sizeof(VIDEOINFOHEADER2)) ||
      (Same(type.formattype, FORMAT_MPEG2Video) && type.cbFormat >= offsetof(MPEG2VIDEOINFO, dwSequenceHeader)))
    h = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
  if (!h || !h->dwPictAspectRatioX || !h->dwPictAspectRatioY || width <= 0 || height <= 0) return AVRational{0, 1};
  AVRational sar{0, 1};
  // The inverse of FillPictureAspect: 4:3 on 720x576 gives 2304/2160, which is 16/15. The products
  // are formed in 64 bits because a 32-bit one could overflow.
  av_reduce(&sar.num, &sar.den, int64_t(h->dwPictAspectRatioX) * height, int64_t(h->dwPictAspectRatioY) * width,
            1 << 16);
  return sar;
}

// Expects parameters already initialised by FFmpeg, since old extradata and channel layout are
// freed before being replaced. The type is only read and everything needed is copied. False can
// come after some fields were written, so the parameters should not be used then.
bool ParametersFromMediaType(const AM_MEDIA_TYPE& type, AVCodecParameters* par) {
  if (!par || !type.pbFormat) return false;
  const BYTE* block = type.pbFormat;
  const size_t size = type.cbFormat;

  if (Same(type.majortype, MEDIATYPE_Video)) {
    const BITMAPINFOHEADER* bmi = nullptr;
    const BYTE* extra = nullptr;
    size_t extraSize = 0;
    AVCodecID codec = AV_CODEC_ID_NONE;
    if (Same(type.formattype, FORMAT_MPEGVideo)) {
      const size_t head = offsetof(MPEG1VIDEOINFO, bSequenceHeader);
      if (size < head) return false;
      DWORD n;
      std::memcpy(&n, block + offsetof(MPEG1VIDEOINFO, cbSequenceHeader), 4);
      // The stated length is compared with what remains after the head, not added to it, so a huge
      // value cannot wrap round and pass. The size check above keeps the subtraction from going
      // below zero.
      if (n > size - head) return false;
      bmi = &reinterpret_cast<const MPEG1VIDEOINFO*>(block)->hdr.bmiHeader;
      extra = block + head;
      extraSize = n;
      codec = AV_CODEC_ID_MPEG1VIDEO;
    } else if (Same(type.formattype, FORMAT_MPEG2Video)) {
      const size_t head = offsetof(MPEG2VIDEOINFO, dwSequenceHeader);
      if (size < head) return false;
      DWORD n;
      std::memcpy(&n, block + offsetof(MPEG2VIDEOINFO, cbSequenceHeader), 4);
      if (n > size - head) return false;
      bmi = &reinterpret_cast<const MPEG2VIDEOINFO*>(block)->hdr.bmiHeader;
      extra = block + head;
      extraSize = n;
      codec = AV_CODEC_ID_MPEG2VIDEO;
    } else if (Same(type.formattype, FORMAT_VideoInfo) || Same(type.formattype, FORMAT_VideoInfo2)) {
      const size_t head = Same(type.formattype, FORMAT_VideoInfo) ? sizeof(VIDEOINFOHEADER) : sizeof(VIDEOINFOHEADER2);
      if (size < head) return false;
      // In both headers the bitmap header is the last member, so stepping back from the end finds
      // it for either kind.
      bmi = reinterpret_cast<const BITMAPINFOHEADER*>(block + head - sizeof(BITMAPINFOHEADER));
      extra = block + head;
      // Whatever follows the header counts as codec data; biSize is not consulted.
      extraSize = size - head;
    } else {
      return false;
    }
    for (const RawRow& r : kRaw)
      if (Same(type.subtype, *r.subtype)) {
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->format = r.pixels;
        par->width = bmi->biWidth;
        // A negative height marks rows stored top-down. Only the magnitude is passed on, so a
        // caller that cares about row order must look at the bitmap header itself.
        par->height = bmi->biHeight < 0 ? -bmi->biHeight : bmi->biHeight;
        // Bytes after a raw picture's header, such as a palette or colour masks, are not codec
        // data; this drops any earlier extradata as well.
        return SetExtradata(par, nullptr, 0);
      }
    if (codec == AV_CODEC_ID_NONE) {
      // The header's compression takes precedence. When it is zero, the subtype's first field is
      // used, where a FOURCC subtype keeps its code.
      const DWORD code = bmi->biCompression ? bmi->biCompression : type.subtype.Data1;
      const CodecRow* row = FindByCode(true, code);
      codec = row ? row->codec : RiffCodec(true, code);
      // VideoType writes this code for H.264 with a configuration record, yet it has no row in the
      // table, so it is recognised here.
      if (UpperFourCC(code) == F("AVC1")) codec = AV_CODEC_ID_H264;
      // The original code is kept so that VideoType can announce the same FOURCC again.
      par->codec_tag = code;
    }
    if (codec == AV_CODEC_ID_NONE) return false;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = codec;
    par->width = bmi->biWidth;
    par->height = bmi->biHeight < 0 ? -bmi->biHeight : bmi->biHeight;
    par->sample_aspect_ratio = SampleAspectOf(type, par->width, par->height);
    return SetExtradata(par, extra, extraSize);
  }

  if (Same(type.majortype, MEDIATYPE_Audio) && Same(type.formattype, FORMAT_WaveFormatEx)) {
    if (size < sizeof(WAVEFORMATEX)) return false;
    WAVEFORMATEX wfx;
    std::memcpy(&wfx, block, sizeof wfx);
    if (wfx.nChannels == 0 || wfx.nSamplesPerSec == 0) return false;
    DWORD tag = wfx.wFormatTag;
    if (tag == WAVE_FORMAT_EXTENSIBLE) {
      if (size < sizeof(WAVEFORMATEXTENSIBLE)) return false;
      GUID sub;
      std::memcpy(&sub, block + offsetof(WAVEFORMATEXTENSIBLE, SubFormat), sizeof sub);
      // From here on the real tag is used, so extensible and plain blocks share the same codec
      // choice.
      tag = sub.Data1;
    }
    AVCodecID codec = AV_CODEC_ID_NONE;
    const BYTE* extra = block + sizeof(WAVEFORMATEX);
    // Takes the smaller of the announced size and the bytes present, so a truncated block is never
    // read past its end.
    size_t extraSize = std::min<size_t>(wfx.cbSize, size - sizeof(WAVEFORMATEX));
    if (tag == WAVE_FORMAT_PCM) {
      const int bits = wfx.wBitsPerSample;
      // The depth picks the codec; one without an entry, such as 20 bits, leaves none and the type
      // is refused below.
      codec = bits == 8    ? AV_CODEC_ID_PCM_U8
              : bits == 16 ? AV_CODEC_ID_PCM_S16LE
              : bits == 24 ? AV_CODEC_ID_PCM_S24LE
              : bits == 32 ? AV_CODEC_ID_PCM_S32LE
                           : AV_CODEC_ID_NONE;
    } else if (tag == WAVE_FORMAT_IEEE_FLOAT) {
      codec = wfx.wBitsPerSample == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
    } else if (tag == WAVE_FORMAT_MPEG) {
      // Layer II is assumed when the block is too short to carry the layer field.
      WORD layer = 2;
      if (size >= sizeof(MPEG1WAVEFORMAT)) std::memcpy(&layer, block + offsetof(MPEG1WAVEFORMAT, fwHeadLayer), 2);
      codec = layer == 1 ? AV_CODEC_ID_MP1 : AV_CODEC_ID_MP2;
    } else {
      const CodecRow* row = FindByCode(false, tag);
      codec = row ? row->codec : RiffCodec(false, tag);
    }
    // These blocks hold format fields, not codec data, after the header.
    if (tag == WAVE_FORMAT_MPEGLAYER3 || tag == WAVE_FORMAT_MPEG || wfx.wFormatTag == WAVE_FORMAT_EXTENSIBLE ||
        tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT)
      extraSize = 0;
    if (codec == AV_CODEC_ID_NONE) return false;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = codec;
    par->codec_tag = tag;
    par->sample_rate = static_cast<int>(wfx.nSamplesPerSec);
    // A previous layout may own an allocated channel map, so it is released before being replaced.
    av_channel_layout_uninit(&par->ch_layout);
    DWORD mask = 0;
    if (wfx.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
      std::memcpy(&mask, block + offsetof(WAVEFORMATEXTENSIBLE, dwChannelMask), 4);
    // The mask counts only when it names exactly as many speakers as there are channels: 0x3F fits
    // six, but with two channels it is ignored for default stereo.
    if (mask && static_cast<int>(__builtin_popcount(mask)) == wfx.nChannels)
      av_channel_layout_from_mask(&par->ch_layout, mask);
    else
      av_channel_layout_default(&par->ch_layout, wfx.nChannels);
    par->block_align = wfx.nBlockAlign;
    par->bits_per_coded_sample = wfx.wBitsPerSample;
    // Widened before the multiplication, as eight times a 32-bit byte rate can exceed 32 bits.
    par->bit_rate = static_cast<int64_t>(wfx.nAvgBytesPerSec) * 8;
    return SetExtradata(par, extra, extraSize);
  }
  return false;
}

REFERENCE_TIME FrameTimeOf(const AM_MEDIA_TYPE& type) {
  REFERENCE_TIME t = 0;
  // The MPEG blocks start with the header of their kind.
  const bool info = type.formattype == FORMAT_VideoInfo || type.formattype == FORMAT_MPEGVideo;
  const bool info2 = type.formattype == FORMAT_VideoInfo2 || type.formattype == FORMAT_MPEG2Video;
  if (info && type.cbFormat >= sizeof(VIDEOINFOHEADER) && type.pbFormat)
    t = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->AvgTimePerFrame;
  else if (info2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2) && type.pbFormat)
    t = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->AvgTimePerFrame;
  // A missing, negative or implausible duration (ten seconds or more) becomes 400000, that is 25
  // pictures per second, so callers can divide by the result.
  return t > 0 && t < 100000000 ? t : 400000;
}

// Gives the interleaved sample layout of a PCM codec. FFmpeg has no packed 24-bit sample format,
// so 24-bit PCM yields NONE like any unknown codec, and the caller has to widen such samples
// itself.
AVSampleFormat PcmLayout(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_PCM_U8:
      return AV_SAMPLE_FMT_U8;
    case AV_CODEC_ID_PCM_S16LE:
      return AV_SAMPLE_FMT_S16;
    case AV_CODEC_ID_PCM_S32LE:
      return AV_SAMPLE_FMT_S32;
    case AV_CODEC_ID_PCM_F32LE:
      return AV_SAMPLE_FMT_FLT;
    case AV_CODEC_ID_PCM_F64LE:
      return AV_SAMPLE_FMT_DBL;
    default:
      return AV_SAMPLE_FMT_NONE;
  }
}

}  // namespace codecs
