/*
 * Converts PCM audio between rates, channel counts and sample sizes behind the ACM stream calls,
 * with libswresample doing the work. Opening checks both formats, builds a converter and enters
 * the handle in a global set, which the other stream calls consult before they touch the stream. A
 * header must be prepared before it is converted, and its lengths at that time limit later
 * conversions. Converting takes only the source that fits the destination and reports what it
 * used, so callers pass the rest again. The lock covers the set alone; callers must keep calls on
 * one stream from overlapping, closing included.
 */
#include "platform/codecs/acm/msacm.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "platform/dshow/guids.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

// The object behind a stream handle. It has no destructor of its own for the converter, so whoever
// deletes it must free that first.
struct HACMSTREAM__ {
  struct Pcm {
    DWORD rate = 0;
    int channels = 0;
    int bits = 0;
    DWORD block = 0;  // bytes per frame
  };
  Pcm src, dst;
  SwrContext* swr = nullptr;
  // Kept between calls so that repeated conversions can reuse the memory.
  std::vector<int32_t> wideIn, wideOut;  // 24-bit samples widened for the converter
};

namespace {

std::mutex gLock;
// Handles that are open now. A stale or foreign pointer is recognised by its value, without being
// dereferenced.
std::unordered_set<HACMSTREAM> gStreams;

bool Live(HACMSTREAM s) {
  std::lock_guard<std::mutex> lock(gLock);
  return s && gStreams.count(s) != 0;
}

// Plain or extensible PCM with consistent block alignment.
bool ReadPcm(const WAVEFORMATEX* f, HACMSTREAM__::Pcm& pcm) {
  if (!f) return false;
  if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
    // 22 is the number of bytes the extensible form adds to the basic one; with fewer, the
    // subformat could not be read.
    if (f->cbSize < 22) return false;
    const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f);
    GUID sub;
    // Copied out bytewise, so the caller's structure need not be aligned for a GUID.
    std::memcpy(&sub, &x->SubFormat, sizeof sub);
    if (std::memcmp(&sub, &MEDIASUBTYPE_PCM, sizeof sub) != 0) return false;
  } else if (f->wFormatTag != WAVE_FORMAT_PCM) {
    return false;
  }
  const int bits = f->wBitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (f->nChannels < 1 || f->nChannels > 8) return false;
  if (f->nSamplesPerSec < 1000 || f->nSamplesPerSec > 768000) return false;
  // 24-bit stereo must have blocks of 2 * 24 / 8 = 6 bytes. Together with the range checks this
  // makes block and rate nonzero, which the later divisions rely on.
  if (f->nBlockAlign != f->nChannels * bits / 8) return false;
  pcm.rate = f->nSamplesPerSec;
  pcm.channels = f->nChannels;
  pcm.bits = bits;
  pcm.block = f->nBlockAlign;
  return true;
}

// The converter has no packed 24-bit format, so 24-bit audio goes through it as 32-bit.
AVSampleFormat SampleFormat(int bits) {
  return bits == 8 ? AV_SAMPLE_FMT_U8 : bits == 16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S32;
}

// Returns a converter the caller must free, or null on failure.
SwrContext* MakeConverter(const HACMSTREAM__::Pcm& src, const HACMSTREAM__::Pcm& dst) {
  AVChannelLayout in, out;
  // The layouts come from the channel count alone; a speaker mask in an extensible format has no
  // influence.
  av_channel_layout_default(&in, src.channels);
  av_channel_layout_default(&out, dst.channels);
  SwrContext* swr = nullptr;
  const int made = swr_alloc_set_opts2(&swr, &out, SampleFormat(dst.bits), static_cast<int>(dst.rate), &in,
                                       SampleFormat(src.bits), static_cast<int>(src.rate), 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  if (made < 0 || !swr) return nullptr;
  // Mono and stereo as a PCM converter treats them: mono goes to both sides
  // at full level, stereo becomes the average of its sides.
  if (src.channels == 1 && dst.channels == 2) {
    const double both[2] = {1.0, 1.0};
    // The last argument is the step from one output's row of weights to the next: one input here,
    // two below. The matrix has to be set before the converter is initialised.
    swr_set_matrix(swr, both, 1);
  } else if (src.channels == 2 && dst.channels == 1) {
    const double half[2] = {0.5, 0.5};
    swr_set_matrix(swr, half, 2);
  }
  // Freeing also sets the pointer to null, so a failed initialisation returns null.
  if (swr_init(swr) < 0) swr_free(&swr);
  return swr;
}

DWORD ClampDword(int64_t v) { return v < 0 ? 0 : v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

// Packed 24-bit samples to and from the converter's 32-bit ones.
void Widen(const BYTE* in, size_t samples, int32_t* out) {
  // The sample fills the upper three bytes, which puts its sign in the top bit: bytes 56 34 12
  // (hex) become 0x12345600. Unsigned shifts avoid overflowing a signed value.
  for (size_t i = 0; i < samples; ++i, in += 3)
    out[i] = static_cast<int32_t>(static_cast<uint32_t>(in[0]) << 8 | static_cast<uint32_t>(in[1]) << 16 |
                                  static_cast<uint32_t>(in[2]) << 24);
}
// Drops the lowest byte without rounding, so a widened sample comes back unchanged.
void Narrow(const int32_t* in, size_t samples, BYTE* out) {
  for (size_t i = 0; i < samples; ++i, out += 3) {
    const auto v = static_cast<uint32_t>(in[i]);
    out[0] = static_cast<BYTE>(v >> 8);
    out[1] = static_cast<BYTE>(v >> 16);
    out[2] = static_cast<BYTE>(v >> 24);
  }
}

}  // namespace

MMRESULT acmMetrics(HACMOBJ object, UINT metric, LPVOID value) {
  if (!value) return MMSYSERR_INVALPARAM;
  // The one metric answered here belongs to no driver or stream, so an object handle is refused.
  if (object) return MMSYSERR_INVALHANDLE;
  if (metric != ACM_METRIC_MAX_SIZE_FORMAT) return MMSYSERR_NOTSUPPORTED;
  const DWORD size = sizeof(WAVEFORMATEXTENSIBLE);
  std::memcpy(value, &size, sizeof size);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, const WAVEFORMATEX* source,
                       const WAVEFORMATEX* destination, LPWAVEFILTER filter, DWORD_PTR callback, DWORD_PTR,
                       DWORD flags) {
  const bool query = flags & ACM_STREAMOPENF_QUERY;
  if (!query && !stream) return MMSYSERR_INVALPARAM;
  // Cleared before the other checks, so every later failure leaves the caller with a null handle.
  if (stream) *stream = nullptr;
  if (!source || !destination) return MMSYSERR_INVALPARAM;
  if (flags & ~(ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_NONREALTIME)) return MMSYSERR_INVALFLAG;
  if (driver) return MMSYSERR_INVALHANDLE;  // no drivers are installed
  if (filter || callback) return ACMERR_NOTPOSSIBLE;
  HACMSTREAM__::Pcm src, dst;
  if (!ReadPcm(source, src) || !ReadPcm(destination, dst)) return ACMERR_NOTPOSSIBLE;
  // A query stops after the format checks. A real open can still fail when the converter is built
  // or memory runs out.
  if (query) return MMSYSERR_NOERROR;

  // Lack of memory becomes an error code here instead of an exception.
  auto* s = new (std::nothrow) HACMSTREAM__;
  if (!s) return MMSYSERR_NOMEM;
  s->src = src;
  s->dst = dst;
  s->swr = MakeConverter(src, dst);
  if (!s->swr) {
    delete s;
    return ACMERR_NOTPOSSIBLE;
  }
  {
    std::lock_guard<std::mutex> lock(gLock);
    gStreams.insert(s);
  }
  *stream = s;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags) {
  if (flags) return MMSYSERR_INVALFLAG;
  {
    std::lock_guard<std::mutex> lock(gLock);
    // Looking up and removing are one step under the lock, so of two closes of the same handle
    // only one goes on to free it.
    if (!stream || !gStreams.erase(stream)) return MMSYSERR_INVALHANDLE;
  }
  swr_free(&stream->swr);
  delete stream;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags) {
  if (!Live(stream)) return MMSYSERR_INVALHANDLE;
  if (!output) return MMSYSERR_INVALPARAM;
  *output = 0;
  const auto& src = stream->src;
  const auto& dst = stream->dst;
  if (flags == ACM_STREAMSIZEF_SOURCE) {
    // Incomplete frames do not count: 10 bytes at 4 per frame are 2 frames. The cap below keeps
    // the number within an int.
    const int64_t frames = input / src.block;
    // At most what the converter gives for them, with what it still holds.
    const int64_t out =
        frames ? swr_get_out_samples(stream->swr, static_cast<int>(std::min<int64_t>(frames, 1 << 30))) : 0;
    *output = ClampDword(std::max<int64_t>(out, 0) * dst.block);
  } else if (flags == ACM_STREAMSIZEF_DESTINATION) {
    // For 44100 to 48000 Hz, both 16-bit stereo, 19200 bytes are 4800 frames, needing 4410 source
    // frames or 17640 bytes. Fractions are rounded down.
    const int64_t frames = input / dst.block;
    *output = ClampDword(frames * src.rate / dst.rate * src.block);
  } else {
    return MMSYSERR_INVALFLAG;
  }
  // A nonzero length too small to give a single frame is an error, while a length of 0 gives 0.
  return *output || input == 0 ? MMSYSERR_NOERROR : ACMERR_NOTPOSSIBLE;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
  if (!Live(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER) || !header->pbSrc || !header->pbDst)
    return MMSYSERR_INVALPARAM;
  if (flags) return MMSYSERR_INVALFLAG;
  // The prepared lengths bound every later conversion with this header.
  header->dwReservedDriver[0] = header->cbSrcLength;
  header->dwReservedDriver[1] = header->cbDstLength;
  // Clearing the done flag keeps an earlier result from passing for a new one.
  header->fdwStatus = (header->fdwStatus & ~ACMSTREAMHEADER_STATUSF_DONE) | ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
  if (!Live(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  if (flags) return MMSYSERR_INVALFLAG;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags) {
  if (!Live(stream)) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  if (flags & ~(ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END))
    return MMSYSERR_INVALFLAG;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  // The caller may shorten the lengths after preparing, but not extend them.
  if (header->cbSrcLength > header->dwReservedDriver[0] || header->cbDstLength > header->dwReservedDriver[1])
    return MMSYSERR_INVALPARAM;
  // Reset first, so a call that fails further on reports nothing used.
  header->cbSrcLengthUsed = header->cbDstLengthUsed = 0;
  HACMSTREAM__& s = *stream;
  if (flags & ACM_STREAMCONVERTF_START) {
    // Closing and initialising again discards samples held from earlier calls, so a new sound
    // starts without remains of the last.
    swr_close(s.swr);
    if (swr_init(s.swr) < 0) return MMSYSERR_ERROR;
  }

  const int capacity = static_cast<int>(std::min<DWORD>(header->cbDstLength / s.dst.block, 1u << 28));
  int frames = static_cast<int>(std::min<DWORD>(header->cbSrcLength / s.src.block, 1u << 28));
  // Only as much source as the destination can take now: what is not used
  // stays the caller's, rather than piling up inside the converter.
  frames = static_cast<int>(std::min<int64_t>(frames, static_cast<int64_t>(capacity) * s.src.rate / s.dst.rate));
  // The estimate includes what the converter already holds, which the rate calculation above
  // leaves out. With capacity 4800, 44100 to 48000 Hz and an estimate of 4833, the excess of 33
  // takes off 30 source frames. An excess of 1 would round to 0, so at least one frame goes each
  // time and the loop ends.
  while (frames > 0 && swr_get_out_samples(s.swr, frames) > capacity) {
    const int64_t excess = swr_get_out_samples(s.swr, frames) - capacity;
    frames -= static_cast<int>(std::max<int64_t>(1, excess * s.src.rate / s.dst.rate));
  }
  // The last reduction can be larger than the frames that were left.
  frames = std::max(frames, 0);

  const uint8_t* in = header->pbSrc;
  if (s.src.bits == 24) {
    s.wideIn.resize(static_cast<size_t>(frames) * static_cast<size_t>(s.src.channels));
    Widen(header->pbSrc, s.wideIn.size(), s.wideIn.data());
    in = reinterpret_cast<const uint8_t*>(s.wideIn.data());
  }
  uint8_t* out = header->pbDst;
  if (s.dst.bits == 24) {
    // Sized for the full capacity, because the converter may write that much before the real count
    // is known.
    s.wideOut.resize(static_cast<size_t>(capacity) * static_cast<size_t>(s.dst.channels));
    out = reinterpret_cast<uint8_t*>(s.wideOut.data());
  }
  // A source pointer with no frames takes out what the converter holds
  // without ending the stream; only END flushes it.
  int produced = 0;
  // Without room for a frame, the frame count has also become 0, so no source is reported as used.
  if (capacity > 0) {
    produced = swr_convert(s.swr, &out, capacity, &in, frames);
    if (produced < 0) return ACMERR_NOTPOSSIBLE;
  }
  if ((flags & ACM_STREAMCONVERTF_END) && produced < capacity) {
    // The offset follows the buffer actually written, where 24-bit samples take 4 bytes: 100
    // stereo frames are 800 bytes.
    const size_t sampleBytes = s.dst.bits == 24 ? 4 : static_cast<size_t>(s.dst.bits / 8);
    uint8_t* rest = out + static_cast<size_t>(produced) * static_cast<size_t>(s.dst.channels) * sampleBytes;
    // Null input makes the converter release its tail. A failure here is ignored, since the frames
    // already produced remain valid.
    const int more = swr_convert(s.swr, &rest, capacity - produced, nullptr, 0);
    if (more > 0) produced += more;
  }
  if (s.dst.bits == 24)
    Narrow(s.wideOut.data(), static_cast<size_t>(produced) * static_cast<size_t>(s.dst.channels), header->pbDst);
  // Only whole frames taken in are counted; the caller passes the remaining bytes again. The
  // destination count uses the packed frame size, not the widened one.
  header->cbSrcLengthUsed = static_cast<DWORD>(frames) * s.src.block;
  header->cbDstLengthUsed = static_cast<DWORD>(produced) * s.dst.block;
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}
