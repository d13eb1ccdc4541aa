// PCM conversions through the audio compression manager, driven the way the
// audio resampler drives them: size prediction, a prepared header, a
// block-aligned conversion, and the unused source carried into the next call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/acm/msacm.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/dshow/guids.h"

namespace {

// Derives the block size and byte rate from the other three values: 44100 Hz, 2 channels, 16 bits
// gives 4 bytes a frame and 176400 bytes a second.
WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nBlockAlign * rate;
  return f;
}

// One second of a 440 Hz sine (880 Hz on the second channel) at any depth.
std::vector<BYTE> Tone(const WAVEFORMATEX& f) {
  const std::vector<int16_t> s16 =
      codecs::testing::SineS16(static_cast<int>(f.nSamplesPerSec), f.nChannels, static_cast<int>(f.nSamplesPerSec));
  std::vector<BYTE> out;
  for (int16_t v : s16) {
    // 8-bit PCM is unsigned around 128, so the high byte is shifted up: 12000 becomes 46 + 128 =
    // 174.
    if (f.wBitsPerSample == 8) {
      out.push_back(static_cast<BYTE>((v >> 8) + 128));
    } else {
      // Deeper samples are signed little-endian with the 16-bit value in the top bits: 12000
      // (0x2EE0) at 24 bits is written as 00 E0 2E.
      const int32_t wide = static_cast<int32_t>(v) << (f.wBitsPerSample - 16);
      for (int b = 0; b < f.wBitsPerSample / 8; ++b) out.push_back(static_cast<BYTE>(wide >> (8 * b)));
    }
  }
  return out;
}

// Sample i as a value scaled to 16 bits.
double Sample(const std::vector<BYTE>& pcm, const WAVEFORMATEX& f, size_t i) {
  const int bytes = f.wBitsPerSample / 8;
  const BYTE* p = pcm.data() + i * static_cast<size_t>(bytes);
  if (bytes == 1) return (p[0] - 128) * 256.0;
  int32_t v = 0;
  // Places the sample's top byte in bits 24 to 31, so the sign comes out right at any depth. The
  // 24-bit bytes 00 E0 2E give 0x2EE00000, and dividing by 65536 returns 12000.
  for (int b = 0; b < bytes; ++b) v |= static_cast<int32_t>(p[b]) << (8 * b + 32 - 8 * bytes);
  return v / 65536.0;
}

// Converts the PCM in pieces of `piece` bytes, as the resampler does.
struct Converted {
  std::vector<BYTE> out;
  bool ok = true;
  int carried = 0;  // conversions that left source bytes over
};

Converted Convert(const WAVEFORMATEX& srcFormat, const WAVEFORMATEX& dstFormat, const std::vector<BYTE>& input,
                  size_t piece, DWORD outputBuffer) {
  Converted run;
  DWORD maxFormat = 0;
  EXPECT_EQ(acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &maxFormat), MMSYSERR_NOERROR);
  EXPECT_GE(maxFormat, sizeof(WAVEFORMATEX));
  // The formats are copied into zeroed blocks of the largest size the manager reports, so the
  // stream is opened from buffers bigger than the plain structure.
  std::vector<BYTE> srcBlock(maxFormat, 0), dstBlock(maxFormat, 0);
  std::memcpy(srcBlock.data(), &srcFormat, sizeof srcFormat);
  std::memcpy(dstBlock.data(), &dstFormat, sizeof dstFormat);
  HACMSTREAM stream = nullptr;
  if (acmStreamOpen(&stream, nullptr, reinterpret_cast<WAVEFORMATEX*>(srcBlock.data()),
                    reinterpret_cast<WAVEFORMATEX*>(dstBlock.data()), nullptr, 0, 0, 0) != MMSYSERR_NOERROR) {
    run.ok = false;
    return run;
  }
  std::vector<BYTE> leftover, out(outputBuffer);
  // The bound is inclusive so that exactly one pass is the last, even when the input is a multiple
  // of the piece: 20 bytes in pieces of 10 give passes at 0, 10 and 20, the final one adding no
  // new bytes.
  for (size_t at = 0; at <= input.size(); at += piece) {
    const bool last = at + piece > input.size();
    std::vector<BYTE> source = leftover;
    source.insert(source.end(), input.begin() + static_cast<long>(at),
                  input.begin() + static_cast<long>(std::min(input.size(), at + piece)));
    DWORD sourceLength = static_cast<DWORD>(source.size()), predicted = 0;
    if (sourceLength) {
      run.ok &= acmStreamSize(stream, sourceLength, &predicted, ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR;
      // When the output could overflow the buffer, the question is turned round: how much source
      // fills it. Source bytes beyond that length are not offered now and end up in `leftover`.
      if (predicted > outputBuffer)
        run.ok &= acmStreamSize(stream, outputBuffer, &sourceLength, ACM_STREAMSIZEF_DESTINATION) == MMSYSERR_NOERROR;
    }
    // The length was taken before this byte, so it is never offered for conversion, and it is
    // dropped again when `leftover` is cut. It must be added before `pbSrc` is set, since growing
    // the vector can move its data.
    source.push_back(0);  // a header needs a buffer even when nothing is left
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = source.data();
    h.cbSrcLength = sourceLength;
    h.pbDst = out.data();
    h.cbDstLength = outputBuffer;
    run.ok &= acmStreamPrepareHeader(stream, &h, 0) == MMSYSERR_NOERROR;
    // Block alignment makes the converter take whole frames only; the end flag goes with the last
    // piece alone.
    run.ok &= acmStreamConvert(stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN | (last ? ACM_STREAMCONVERTF_END : 0)) ==
              MMSYSERR_NOERROR;
    run.ok &= acmStreamUnprepareHeader(stream, &h, 0) == MMSYSERR_NOERROR;
    EXPECT_LE(h.cbSrcLengthUsed, sourceLength);
    EXPECT_LE(h.cbDstLengthUsed, outputBuffer);
    // With 4-byte frames, at most 10004 of a first piece of 10007 bytes can be used, so at least 3
    // are carried into the next.
    EXPECT_EQ(h.cbSrcLengthUsed % srcFormat.nBlockAlign, 0u);
    EXPECT_EQ(h.cbDstLengthUsed % dstFormat.nBlockAlign, 0u);
    run.out.insert(run.out.end(), out.begin(), out.begin() + h.cbDstLengthUsed);
    leftover.assign(source.begin() + h.cbSrcLengthUsed, source.end() - 1);
    run.carried += !leftover.empty();
  }
  EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
  return run;
}

TEST(Acm, RateChannelAndBitChanges) {
  struct Case {
    WAVEFORMATEX src, dst;
  } cases[] = {
      {Pcm(44100, 2, 16), Pcm(22050, 1, 8)},  {Pcm(44100, 2, 16), Pcm(48000, 2, 16)},
      {Pcm(22050, 1, 8), Pcm(44100, 2, 16)},  {Pcm(48000, 2, 24), Pcm(44100, 2, 16)},
      {Pcm(44100, 2, 16), Pcm(44100, 1, 16)}, {Pcm(44100, 1, 16), Pcm(44100, 2, 24)},
      {Pcm(8000, 1, 16), Pcm(96000, 2, 32)},  {Pcm(44100, 2, 16), Pcm(44100, 2, 8)},
  };
  for (const Case& c : cases) {
    // Packed fields are copied before they are printed.
    auto text = [](const WAVEFORMATEX& f) {
      return std::to_string(DWORD{f.nSamplesPerSec}) + "/" + std::to_string(WORD{f.nChannels}) + "/" +
             std::to_string(WORD{f.wBitsPerSample});
    };
    SCOPED_TRACE(text(c.src) + " -> " + text(c.dst));
    const std::vector<BYTE> tone = Tone(c.src);
    // Pieces that split frames, an output buffer of four seconds.
    const Converted run = Convert(c.src, c.dst, tone, 10007, c.dst.nAvgBytesPerSec * 4);
    ASSERT_TRUE(run.ok);
    const double frames = static_cast<double>(run.out.size()) / c.dst.nBlockAlign;
    // One second in must give one second out, within 0.2 percent: about 44 frames at 22050 Hz.
    EXPECT_NEAR(frames, c.dst.nSamplesPerSec, c.dst.nSamplesPerSec * 0.002);
    // A mono 8-bit source has one-byte frames, which no piece can split, so nothing need be
    // carried there.
    if (c.src.nBlockAlign > 1) {
      EXPECT_GT(run.carried, 0);  // split frames were carried over
    }
    // The first channel keeps the sine's level: RMS of 12000 / sqrt(2) on
    // 16-bit scale, less when two channels were mixed into one.
    double sum = 0;
    const size_t n = static_cast<size_t>(frames);
    // The first tenth is left out, so the converter's start does not affect the measured level.
    for (size_t i = n / 10; i < n; ++i) {
      const double v = Sample(run.out, c.dst, i * c.dst.nChannels);
      sum += v * v;
    }
    const double rms = std::sqrt(sum / static_cast<double>(n - n / 10));
    // 12000 / sqrt(2) is about 8485. If two channels are averaged into one, the 440 and 880 Hz
    // sines each keep a peak of 6000 and together give an RMS near 6000, hence only the lower
    // bound.
    if (c.src.nChannels <= c.dst.nChannels)
      EXPECT_NEAR(rms, 12000 / std::sqrt(2.0), 300);
    else
      EXPECT_GT(rms, 3000);
  }
}

TEST(Acm, SameRateBitChangesAreExact) {
  const WAVEFORMATEX s16 = Pcm(44100, 2, 16), u8 = Pcm(44100, 2, 8), s24 = Pcm(44100, 2, 24);
  const std::vector<BYTE> tone = Tone(s16);
  const Converted to8 = Convert(s16, u8, tone, 4096, 65536), to24 = Convert(s16, s24, tone, 4096, 65536);
  ASSERT_TRUE(to8.ok && to24.ok);
  // One second of 16-bit stereo is 176400 bytes, so 88200 are due at 8 bits and 264600 at 24.
  ASSERT_EQ(to8.out.size(), tone.size() / 2);
  ASSERT_EQ(to24.out.size(), tone.size() / 2 * 3);
  // The odd step makes the checked samples alternate between the left and right channels.
  for (size_t i = 0; i < tone.size() / 2; i += 97) {
    const int16_t v = static_cast<int16_t>(tone[2 * i] | tone[2 * i + 1] << 8);
    // The tolerance of 1 admits rounding as well as cutting off the low byte. Widening to 24 bits
    // loses nothing, so there the value must match exactly.
    EXPECT_NEAR(to8.out[i], (v >> 8) + 128, 1) << i;
    EXPECT_EQ(Sample(to24.out, s24, i), v) << i;
  }
}

TEST(Acm, LengthsUsedWhenTheDestinationIsShort) {
  const WAVEFORMATEX src = Pcm(44100, 2, 16), dst = Pcm(22050, 1, 8);
  HACMSTREAM stream = nullptr;
  ASSERT_EQ(acmStreamOpen(&stream, nullptr, &src, &dst, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
  DWORD predicted = 0;
  ASSERT_EQ(acmStreamSize(stream, 44100 * 4, &predicted, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  // 176400 source bytes are one second, which is 22050 one-byte frames at the destination.
  EXPECT_NEAR(predicted, 22050, 64);
  ASSERT_EQ(acmStreamSize(stream, 1000, &predicted, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
  // 1000 output bytes are 1000 frames at 22050 Hz, made from 2000 source frames of 4 bytes each.
  EXPECT_EQ(predicted, 8000u);

  std::vector<BYTE> source = Tone(src), out(1000);
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof h;
  h.pbSrc = source.data();
  h.cbSrcLength = 40003;  // ten thousand frames and three bytes
  h.pbDst = out.data();
  h.cbDstLength = 1000;
  // The header is filled in but not yet prepared, and converting must be refused for that reason.
  EXPECT_EQ(acmStreamConvert(stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN), ACMERR_UNPREPARED);
  ASSERT_EQ(acmStreamPrepareHeader(stream, &h, 0), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED);
  ASSERT_EQ(acmStreamConvert(stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN), MMSYSERR_NOERROR);
  EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
  EXPECT_LE(h.cbDstLengthUsed, 1000u);
  // The source offers far more than fits, so the short output buffer should come back nearly full.
  EXPECT_GT(h.cbDstLengthUsed, 900u);
  EXPECT_EQ(h.cbSrcLengthUsed % 4, 0u);
  EXPECT_LT(h.cbSrcLengthUsed, 40003u);
  EXPECT_NEAR(h.cbSrcLengthUsed, 8000.0, 200.0);  // about what 1000 output bytes take
  // A header cannot grow past what it was prepared for.
  h.cbSrcLength = 50000;
  // The source buffer really holds 176400 bytes, so the refusal rests on the prepared length and
  // not on the memory behind it. The old length is put back before the header is unprepared.
  EXPECT_EQ(acmStreamConvert(stream, &h, 0), MMSYSERR_INVALPARAM);
  h.cbSrcLength = 40003;
  ASSERT_EQ(acmStreamUnprepareHeader(stream, &h, 0), MMSYSERR_NOERROR);
  // The first call cleared the prepared state, so a second one has nothing to undo.
  EXPECT_EQ(acmStreamUnprepareHeader(stream, &h, 0), ACMERR_UNPREPARED);
  ASSERT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
  // A closed stream is refused, not followed.
  EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(acmStreamSize(stream, 100, &predicted, 0), MMSYSERR_INVALHANDLE);
  // The header is unprepared by now too, so this result also shows that the handle is checked
  // before the header.
  EXPECT_EQ(acmStreamConvert(stream, &h, 0), MMSYSERR_INVALHANDLE);
}

TEST(Acm, OnlyPcmStreamsOpen) {
  const WAVEFORMATEX pcm = Pcm(44100, 2, 16);
  WAVEFORMATEX mp3 = pcm;
  mp3.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  // Each bad format breaks one thing: here a depth of 12 bits, below a block size of 3 where 4 is
  // due, then nine channels.
  WAVEFORMATEX odd = Pcm(44100, 2, 12);
  WAVEFORMATEX badAlign = pcm;
  badAlign.nBlockAlign = 3;
  WAVEFORMATEX tooMany = Pcm(44100, 9, 16);
  WAVEFORMATEXTENSIBLE wide{};
  wide.Format = Pcm(48000, 6, 16);
  wide.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  // The extensible part adds 22 bytes after the plain structure: 2 for the samples field, 4 for
  // the channel mask, 16 for the subformat. The mask 0x3F has six bits set, one per channel.
  wide.Format.cbSize = 22;
  wide.Samples.wValidBitsPerSample = 16;
  wide.dwChannelMask = 0x3F;
  wide.SubFormat = MEDIASUBTYPE_PCM;
  HACMSTREAM stream = nullptr;
  // Each bad format is tried as source and as destination, and a failed open must leave the handle
  // null.
  for (const WAVEFORMATEX* f : {&mp3, &odd, &badAlign, &tooMany}) {
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, f, &pcm, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &pcm, f, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(stream, nullptr);
  }
  // A query only asks whether the conversion is possible, so it needs no place to return a stream.
  EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &wide.Format, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY),
            MMSYSERR_NOERROR);
  // The last checks use valid formats, so the errors come from the driver handle, the flag or the
  // metric alone.
  EXPECT_EQ(acmStreamOpen(&stream, reinterpret_cast<HACMDRIVER>(1), &pcm, &pcm, nullptr, 0, 0, 0),
            MMSYSERR_INVALHANDLE);
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &pcm, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_ASYNC), MMSYSERR_INVALFLAG);
  DWORD size = 0;
  EXPECT_EQ(acmMetrics(reinterpret_cast<HACMOBJ>(1), ACM_METRIC_MAX_SIZE_FORMAT, &size), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(acmMetrics(nullptr, 1, &size), MMSYSERR_NOTSUPPORTED);
}

}  // namespace
