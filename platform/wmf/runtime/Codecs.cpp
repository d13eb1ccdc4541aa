// The codecs the runtime lists are FFmpeg's WMV and WMA encoders; the audio
// formats are those the encoder opens with (its block alignment and codec data
// go into the wave format), the system profiles are a few of each version
// built from them.
#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "platform/com/automation.h"
#include "platform/wmf/runtime/Profiles.h"

namespace wmf {

namespace {

// First character in the lowest byte, so Four("WMV2") is 0x32564D57. The array type admits only
// four-character literals.
constexpr DWORD Four(const char (&c)[5]) {
  return static_cast<DWORD>(static_cast<BYTE>(c[0])) | static_cast<DWORD>(static_cast<BYTE>(c[1])) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(c[2])) << 16 | static_cast<DWORD>(static_cast<BYTE>(c[3])) << 24;
}

struct FormatRow {
  DWORD rate;
  WORD channels;
  DWORD bitrate;
  bool withVideo;  // described for files with video ("A/V")
};

// Constant bit rate, most demanding first.
const FormatRow kWmaFormats[] = {
    {48000, 2, 192000, false}, {48000, 2, 160000, false}, {44100, 2, 192000, false}, {44100, 2, 160000, false},
    {44100, 2, 128000, false}, {44100, 2, 128000, true},  {44100, 2, 96000, false},  {44100, 2, 64000, false},
    {44100, 2, 64000, true},   {44100, 2, 48000, false},  {32000, 2, 48000, false},  {32000, 2, 48000, true},
    {32000, 2, 40000, false},  {32000, 1, 32000, false},  {22050, 2, 32000, false},  {22050, 2, 32000, true},
    {22050, 1, 24000, false},  {16000, 1, 24000, false},
};

// Whole thousands, cut rather than rounded: 22050 Hz and 32000 bit/s in stereo read "32 kbps, 22
// kHz, stereo 1-pass CBR". Rows that differ only in withVideo are told apart by the "(A/V)" mark.
std::u16string Describe(const FormatRow& row) {
  char text[96];
  const char* channels = row.channels == 1 ? "mono" : "stereo";
  std::snprintf(text, sizeof text, "%u kbps, %u kHz, %s%s 1-pass CBR", static_cast<unsigned>(row.bitrate / 1000),
                static_cast<unsigned>(row.rate / 1000), channels, row.withVideo ? " (A/V)" : "");
  return com::Widen(text);
}

}  // namespace

// Built on the first call, from the encoders this FFmpeg build has, and unchanged afterwards. The
// pointers FindVideoCodec gives into it therefore stay valid.
const std::vector<VideoCodec>& VideoCodecs() {
  static const std::vector<VideoCodec> codecs = [] {
    std::vector<VideoCodec> list;
    const VideoCodec all[] = {{"Windows Media Video 8", "wmv2", Four("WMV2")},
                              {"Windows Media Video 7", "wmv1", Four("WMV1")},
                              {"MPEG-4 Video V3", "msmpeg4", Four("MP43")}};
    for (const VideoCodec& c : all)
      if (avcodec_find_encoder_by_name(c.encoder)) list.push_back(c);
    return list;
  }();
  return codecs;
}

// May be empty, when FFmpeg lacks the encoder. A codec's position here is the index AudioFormats
// takes.
const std::vector<AudioCodec>& AudioCodecs() {
  static const std::vector<AudioCodec> codecs = [] {
    std::vector<AudioCodec> list;
    if (avcodec_find_encoder_by_name("wmav2")) list.push_back({"Windows Media Audio 8", "wmav2", 0x0161});
    return list;
  }();
  return codecs;
}

const VideoCodec* FindVideoCodec(DWORD fourcc) {
  for (const VideoCodec& c : VideoCodecs())
    if (c.fourcc == fourcc) return &c;
  return nullptr;
}

const AudioCodec* FindAudioCodec(WORD tag) {
  for (const AudioCodec& c : AudioCodecs())
    if (c.tag == tag) return &c;
  return nullptr;
}

// A default stream of 320 x 240 at 320000 bit/s. The stream number is left to the caller, and
// SystemProfiles overwrites size and bit rate for its own rows.
StreamData VideoFormat(const VideoCodec& codec) {
  StreamData s;
  s.major = WMMEDIATYPE_Video;
  s.bitrate = 320000;
  s.bufferWindow = 5000;
  s.subtype = com::FourCCGuid(codec.fourcc);
  s.temporalCompression = TRUE;
  s.formatType = WMFORMAT_VideoInfo;
  VIDEOINFOHEADER info{};
  info.rcSource = RECT{0, 0, 320, 240};
  info.rcTarget = info.rcSource;
  info.dwBitRate = 320000;
  // In units of 100 ns: 10000000 / 333667 is about 29.97 frames a second.
  info.AvgTimePerFrame = 333667;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 320;
  info.bmiHeader.biHeight = 240;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = codec.fourcc;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&info);
  // The format block is the raw bytes of the VIDEOINFOHEADER, which SystemProfiles casts back to
  // edit in place.
  s.format.assign(bytes, bytes + sizeof info);
  return s;
}

// Opens the encoder just to learn its block alignment and codec data for this rate, channel count
// and bit rate, then frees it; nothing is encoded. A combination the encoder refuses gives false
// and leaves *stream as it was.
bool MakeAudioStream(const AudioCodec& codec, DWORD rate, WORD channels, DWORD bitrate, StreamData* stream) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
  if (!encoder || channels < 1 || channels > 2) return false;
  AVCodecContext* ctx = avcodec_alloc_context3(encoder);
  if (!ctx) return false;
  ctx->sample_rate = static_cast<int>(rate);
  av_channel_layout_default(&ctx->ch_layout, channels);
  ctx->bit_rate = bitrate;
  ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
  ctx->time_base = AVRational{1, static_cast<int>(rate)};
  const int opened = avcodec_open2(ctx, encoder, nullptr);
  if (opened >= 0 && ctx->block_align > 0) {
    StreamData s;
    s.major = WMMEDIATYPE_Audio;
    s.bitrate = bitrate;
    s.bufferWindow = 3000;
    s.subtype = com::FourCCGuid(codec.tag);
    s.fixedSizeSamples = TRUE;
    s.sampleSize = static_cast<ULONG>(ctx->block_align);
    s.formatType = WMFORMAT_WaveFormatEx;
    WAVEFORMATEX wave{};
    wave.wFormatTag = codec.tag;
    wave.nChannels = channels;
    wave.nSamplesPerSec = rate;
    // Follows from the coded bit rate, not from the sample size: 128000 bit/s are 16000 bytes a
    // second.
    wave.nAvgBytesPerSec = bitrate / 8;
    wave.nBlockAlign = static_cast<WORD>(ctx->block_align);
    wave.wBitsPerSample = 16;
    // Codec data of 256 bytes or more counts as none. cbSize then says 0 and the insert below adds
    // nothing, so it always matches the bytes that follow the wave format.
    const int extra = ctx->extradata && ctx->extradata_size > 0 && ctx->extradata_size < 256 ? ctx->extradata_size : 0;
    wave.cbSize = static_cast<WORD>(extra);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&wave);
    s.format.assign(bytes, bytes + sizeof wave);
    s.format.insert(s.format.end(), ctx->extradata, ctx->extradata + extra);
    *stream = std::move(s);
  }
  // Must be worked out before the context is freed, as block_align lives in it.
  const bool ok = opened >= 0 && ctx->block_align > 0;
  avcodec_free_context(&ctx);
  return ok;
}

// The first call builds the lists of all codecs, opening an encoder for each row, so it costs far
// more than later ones. Callers on other threads wait in call_once until the lists are complete.
// An index past the end gives the empty list.
const std::vector<AudioFormat>& AudioFormats(size_t codec) {
  static std::once_flag once;
  static std::vector<std::vector<AudioFormat>> formats;
  std::call_once(once, [] {
    for (const AudioCodec& c : AudioCodecs()) {
      std::vector<AudioFormat> list;
      for (const FormatRow& row : kWmaFormats) {
        AudioFormat f;
        // Refused rows are left out, so a position in the list need not be the row's position in
        // kWmaFormats.
        if (MakeAudioStream(c, row.rate, row.channels, row.bitrate, &f.stream)) {
          // Formats for files with video buffer as long as the video does.
          if (row.withVideo) f.stream.bufferWindow = 5000;
          f.description = Describe(row);
          list.push_back(std::move(f));
        }
      }
      formats.push_back(std::move(list));
    }
  });
  static const std::vector<AudioFormat> none;
  return codec < formats.size() ? formats[codec] : none;
}

// Builds the profiles afresh on each call, opening the audio encoder once per row. Versions 4 and
// 7 get WMV1 video, 8 and 9 get WMV2, and any other version gives an empty list.
std::vector<ProfileData> SystemProfiles(WMT_VERSION version) {
  const bool older = version == WMT_VER_4_0 || version == WMT_VER_7_0;
  if (version != WMT_VER_4_0 && version != WMT_VER_7_0 && version != WMT_VER_8_0 && version != WMT_VER_9_0) return {};
  const DWORD fourcc = older ? Four("WMV1") : Four("WMV2");
  const VideoCodec* video = FindVideoCodec(fourcc);
  const AudioCodec* audio = AudioCodecs().empty() ? nullptr : &AudioCodecs()[0];
  struct Row {
    const char* name;
    LONG width, height;
    DWORD videoBitrate;  // 0: audio only
    DWORD rate, audioBitrate;
  };
  // The rate in a video name is the sum of both streams: 320000 + 64000 is 384 Kbps, 640000 +
  // 128000 is 768 Kbps.
  const Row rows[] = {
      {"Audio for local playback (128 Kbps)", 0, 0, 0, 44100, 128000},
      {"Audio for streaming (64 Kbps)", 0, 0, 0, 44100, 64000},
      {"Video for broadband (384 Kbps)", 320, 240, 320000, 44100, 64000},
      {"Video for local area network (768 Kbps)", 640, 480, 640000, 44100, 128000},
  };
  std::vector<ProfileData> profiles;
  for (const Row& row : rows) {
    ProfileData p;
    p.version = version;
    p.name = com::Widen(row.name);
    // Without an audio stream a video profile goes on with video alone, while an audio profile
    // ends up empty and is dropped below.
    if (audio) {
      StreamData a;
      if (MakeAudioStream(*audio, row.rate, 2, row.audioBitrate, &a)) {
        a.number = 1;
        p.streams.push_back(std::move(a));
      }
    }
    if (row.videoBitrate) {
      // Drops the whole profile, including the audio stream already added, so no video profile
      // appears without its video.
      if (!video) continue;
      StreamData v = VideoFormat(*video);
      // Points into v.format, so the edits land in the stored bytes; it must not be used once v
      // has been moved away.
      auto* info = reinterpret_cast<VIDEOINFOHEADER*>(v.format.data());
      info->rcSource = RECT{0, 0, row.width, row.height};
      info->rcTarget = info->rcSource;
      info->bmiHeader.biWidth = row.width;
      info->bmiHeader.biHeight = row.height;
      info->dwBitRate = row.videoBitrate;
      v.bitrate = row.videoBitrate;
      // Stream numbers start at 1 and leave no gap: video is 2 after an audio stream and 1 without
      // one.
      v.number = static_cast<WORD>(p.streams.size() + 1);
      p.streams.push_back(std::move(v));
    }
    if (!p.streams.empty()) profiles.push_back(std::move(p));
  }
  return profiles;
}

}  // namespace wmf
