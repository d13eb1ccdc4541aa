/*
 * Encodes PCM to MP3 through a handle-based stream interface on top of LAME. beInitStream turns a
 * configuration record into encoder settings and tells the caller the chunk and output buffer
 * sizes; beEncodeChunk then runs once per chunk, beDeinitStream flushes what the encoder still
 * holds, and beCloseStream frees the stream. Live handles are kept in a set that every later call
 * consults first. The lock guards that set and not the encoders, so calls on one stream must not
 * overlap.
 */
#include "platform/lame/lame_enc.h"

#include <lame/lame.h>

#include <mutex>
#include <new>
#include <unordered_set>

namespace {

// Allocated by beInitStream and owned by the live set until beCloseStream removes and deletes it.
struct Stream {
  lame_global_flags* flags = nullptr;
  int channels = 2;
  DWORD samples = 0;     // per chunk, all channels
  DWORD bufferSize = 0;  // output bytes one chunk (or the flush) can need
};

// Live streams: a handle that is not one of them is refused, not followed.
std::mutex gLock;
std::unordered_set<Stream*> gStreams;

// Compares the handle only as an address, so a stale or made-up value is never dereferenced. The
// lock ends on return: the pointer stays valid only until the stream is closed.
Stream* Find(HBE_STREAM handle) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gStreams.find(reinterpret_cast<Stream*>(handle));
  return it == gStreams.end() ? nullptr : *it;
}

MPEG_mode ModeOf(LONG mode) {
  switch (mode) {
    case BE_MP3_MODE_STEREO:
      return STEREO;
    case BE_MP3_MODE_DUALCHANNEL:
      return DUAL_CHANNEL;
    case BE_MP3_MODE_MONO:
      return MONO;
    default:
      // Joint stereo also serves any mode value not listed above.
      return JOINT_STEREO;
  }
}

// The rates an MP3 frame header can carry (MPEG-1, MPEG-2, MPEG-2.5).
bool IsMp3Rate(DWORD rate) {
  for (DWORD r : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u})
    if (rate == r) return true;
  return false;
}

// Applies the record to fresh encoder flags; false when a field is refused.
bool Configure(lame_global_flags* f, const BE_CONFIG& c, int channels) {
  const auto& r = c.format.LHV1;
  if (r.nPreset != LQP_NOPRESET) return false;  // presets are not served
  // Zero means no resampling, so the input rate must then be an MP3 rate itself: 96000 alone is
  // refused, but 96000 resampled to 44100 is accepted.
  const DWORD outRate = r.dwReSampleRate ? r.dwReSampleRate : r.dwSampleRate;
  if (!IsMp3Rate(outRate) || r.dwSampleRate == 0 || r.dwSampleRate > 192000) return false;
  lame_set_num_channels(f, channels);
  lame_set_in_samplerate(f, static_cast<int>(r.dwSampleRate));
  lame_set_out_samplerate(f, static_cast<int>(outRate));
  lame_set_mode(f, ModeOf(r.nMode));
  lame_set_emphasis(f, static_cast<int>(r.dwEmphasis));
  lame_set_extension(f, r.bPrivate ? 1 : 0);
  lame_set_error_protection(f, r.bCRC ? 1 : 0);
  lame_set_copyright(f, r.bCopyright ? 1 : 0);
  lame_set_original(f, r.bOriginal ? 1 : 0);
  lame_set_bWriteVbrTag(f, 0);  // the stream interface never rewrites a header
  lame_set_disable_reservoir(f, r.bNoRes ? 1 : 0);
  lame_set_strict_ISO(f, r.bStrictIso ? 1 : 0);
  // The low byte counts only when the high byte is its complement. 0xFD02 selects quality 2, as
  // ~0xFD is 0x02; a plain 0x0002 fails the test and leaves LAME's default.
  if ((r.nQuality & 0xFF) == ((~(r.nQuality >> 8)) & 0xFF)) lame_set_quality(f, r.nQuality & 0xFF);
  // An average bitrate takes precedence over bEnableVBR. It is given in bits per second: 128000
  // becomes 128 kbps.
  if (r.dwVbrAbr_bps > 0) {
    lame_set_VBR(f, vbr_abr);
    lame_set_VBR_mean_bitrate_kbps(f, static_cast<int>(r.dwVbrAbr_bps / 1000));
  } else if (r.bEnableVBR) {
    lame_set_VBR(f, vbr_default);
    lame_set_VBR_q(f, r.nVBRQuality);
  } else {
    lame_set_VBR(f, vbr_off);
    lame_set_brate(f, static_cast<int>(r.dwBitrate));
  }
  // In the variable modes dwBitrate is the lower limit instead of the constant rate. Zero leaves a
  // limit at LAME's default.
  if (r.bEnableVBR || r.dwVbrAbr_bps > 0) {
    if (r.dwBitrate) lame_set_VBR_min_bitrate_kbps(f, static_cast<int>(r.dwBitrate));
    if (r.dwMaxBitrate) lame_set_VBR_max_bitrate_kbps(f, static_cast<int>(r.dwMaxBitrate));
  }
  // Must follow all the setters, as it validates them together and fixes the frame size that
  // beInitStream reads next.
  return lame_init_params(f) >= 0;
}

}  // namespace

extern "C" {

// The three outputs are written only on success. The caller then owns the handle and must pass it
// to beCloseStream.
__attribute__((visibility("default"))) BE_ERR beInitStream(BE_CONFIG* config, DWORD* dwSamples, DWORD* dwBufferSize,
                                                           HBE_STREAM* stream) {
  if (!config || !dwSamples || !dwBufferSize || !stream) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  if (config->dwConfig != BE_CONFIG_LAME) return BE_ERR_INVALID_FORMAT;
  const auto& r = config->format.LHV1;
  if (r.dwStructVersion < CURRENT_STRUCT_VERSION || r.dwStructSize < CURRENT_STRUCT_SIZE)
    return BE_ERR_INVALID_FORMAT_PARAMETERS;

  auto* s = new (std::nothrow) Stream;
  if (!s) return BE_ERR_NO_MORE_HANDLES;
  s->flags = lame_init();
  s->channels = r.nMode == BE_MP3_MODE_MONO ? 1 : 2;
  // Configure is skipped when lame_init gave null, and both failures share this cleanup because
  // the stream is not yet in the live set.
  if (!s->flags || !Configure(s->flags, *config, s->channels)) {
    if (s->flags) lame_close(s->flags);
    delete s;
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
  }
  const DWORD frame = static_cast<DWORD>(lame_get_framesize(s->flags));  // 1152 or 576 per channel
  s->samples = frame * static_cast<DWORD>(s->channels);
  // A frame of 1152 gives 1440 + 7200 = 8640 bytes, one of 576 gives 7920.
  s->bufferSize = frame * 5 / 4 + 7200;  // the encoder's own worst case for one frame's input
  {
    // Registered last, so a handle is never found before its encoder is ready.
    std::lock_guard<std::mutex> lock(gLock);
    gStreams.insert(s);
  }
  *dwSamples = s->samples;
  *dwBufferSize = s->bufferSize;
  *stream = reinterpret_cast<HBE_STREAM>(s);
  return BE_ERR_SUCCESSFUL;
}

// The output buffer must hold the size beInitStream reported, since that size, not a caller's
// length, is what LAME is given. Success with zero bytes is normal while the encoder gathers
// input.
__attribute__((visibility("default"))) BE_ERR beEncodeChunk(HBE_STREAM stream, DWORD nSamples, const SHORT* samples,
                                                            BYTE* output, DWORD* outputBytes) {
  Stream* s = Find(stream);
  if (!s) return BE_ERR_INVALID_HANDLE;
  if (!outputBytes || !output || (nSamples && !samples)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  *outputBytes = 0;
  if (nSamples > s->samples) return BE_ERR_BUFFER_TOO_SMALL;
  // nSamples counts all channels, LAME wants samples per channel: 2304 in stereo are 1152.
  const int frames = static_cast<int>(nSamples) / s->channels;
  int written;
  if (s->channels == 1)
    written = lame_encode_buffer(s->flags, samples, samples, frames, output, static_cast<int>(s->bufferSize));
  else
    written = lame_encode_buffer_interleaved(s->flags, const_cast<short*>(samples), frames, output,
                                             static_cast<int>(s->bufferSize));
  if (written < 0) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  *outputBytes = static_cast<DWORD>(written);
  return BE_ERR_SUCCESSFUL;
}

// Flushes without freeing anything: the handle stays live and still needs beCloseStream. The
// output buffer must again have the reported size.
__attribute__((visibility("default"))) BE_ERR beDeinitStream(HBE_STREAM stream, BYTE* output, DWORD* outputBytes) {
  Stream* s = Find(stream);
  if (!s) return BE_ERR_INVALID_HANDLE;
  if (!output || !outputBytes) return BE_ERR_INVALID_FORMAT_PARAMETERS;
  *outputBytes = 0;
  const int written = lame_encode_flush(s->flags, output, static_cast<int>(s->bufferSize));
  if (written < 0) return BE_ERR_BUFFER_TOO_SMALL;
  *outputBytes = static_cast<DWORD>(written);
  return BE_ERR_SUCCESSFUL;
}

__attribute__((visibility("default"))) BE_ERR beCloseStream(HBE_STREAM stream) {
  Stream* s = reinterpret_cast<Stream*>(stream);
  {
    std::lock_guard<std::mutex> lock(gLock);
    // Erasing under the lock lets just one caller close a handle; a second close gets an error
    // instead of freeing twice.
    if (!gStreams.erase(s)) return BE_ERR_INVALID_HANDLE;
  }
  lame_close(s->flags);
  delete s;
  return BE_ERR_SUCCESSFUL;
}

}  // extern "C"
