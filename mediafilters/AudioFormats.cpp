/*
 * Keeps lists of audio formats and turns a rate, channel count and sample size into a DirectShow
 * media type. A list holds its entries in the order they were added, and both lookups depend on
 * that order. The two builders share one setup step, fill a zeroed format block and let SetFormat
 * copy it into the type, so a failed copy is what they report as E_OUTOFMEMORY.
 */
#include "mediafilters/AudioFormats.h"

#include <cstring>

namespace mediafilters {

// Sample sizes vary fastest: channels 1 to 2 with 8 to 16 bits adds 1/8, 1/16, 2/8, 2/16, all with
// value 0.
void CPcmFormatList::AddFormats(uint32_t rate, uint16_t firstChannels, uint16_t lastChannels, uint16_t minBits,
                                uint16_t maxBits) {
  // The counter is wider than the bound, so it ends even for a last count of 65535.
  for (uint32_t channels = firstChannels; channels <= lastChannels; ++channels) {
    if (channels == 5 || channels == 7) continue;
    for (uint16_t bits : {8, 16, 24, 32})
      if (bits >= minBits && bits <= maxBits) AddFormat(rate, static_cast<uint16_t>(channels), bits, 0);
  }
}

void CPcmFormatList::AddFormat(uint32_t rate, uint16_t channels, uint16_t bits, int32_t value) {
  m_entries.push_back({rate, channels, bits, value});
}

// Null outputs are skipped, and an index out of range leaves all outputs untouched, so a caller
// can count up from 0 until it gets false.
bool CPcmFormatList::GetFormat(int index, uint32_t* rate, uint16_t* channels, uint16_t* bits, int32_t* value) const {
  if (index < 0 || index >= Count()) return false;
  const Entry& e = m_entries[static_cast<size_t>(index)];
  if (rate) *rate = e.rate;
  if (channels) *channels = e.channels;
  if (bits) *bits = e.bits;
  if (value) *value = e.value;
  return true;
}

bool CPcmFormatList::FindValue(int n, uint32_t rate, uint16_t channels, uint16_t bits, int32_t* value) const {
  for (const Entry& e : m_entries) {
    if (e.rate != rate || e.channels != channels || e.bits != bits) continue;
    // Only matching entries count down n: with two matches, n = 1 passes the first and returns the
    // second.
    if (n-- == 0) {
      if (value) *value = e.value;
      return true;
    }
  }
  return false;
}

// The result points into the type's own block, so it is valid only while that type keeps its
// format. The size is checked before the cast, so the header fields can be read.
const WAVEFORMATEX* WaveFormat(const CMediaType& type) {
  if (type.formattype != FORMAT_WaveFormatEx || type.cbFormat < sizeof(WAVEFORMATEX) || !type.pbFormat) return nullptr;
  return reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
}

namespace {

// Each mask has as many bits set as there are channels, for example 0x3F for 6.
DWORD ChannelMask(uint16_t channels) {
  switch (channels) {
    case 1:
      return 0x4;
    case 2:
      return 0x3;
    case 3:
      return 0x7;
    case 4:
      return 0xF;
    case 6:
      return 0x3F;
    case 8:
      return 0xFF;
    default:
      return 0;  // no speaker layout for 5 or 7 channels
  }
}

void AudioType(CMediaType* type, const GUID& subtype) {
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Audio);
  type->SetSubtype(&subtype);
  type->SetFormatType(&FORMAT_WaveFormatEx);
}

}  // namespace

HRESULT MakePcmMediaType(CMediaType* type, uint32_t rate, uint16_t channels, uint16_t bits) {
  AudioType(type, MEDIASUBTYPE_PCM);
  WAVEFORMATEXTENSIBLE f;
  std::memset(&f, 0, sizeof(f));
  f.Format.wFormatTag = WAVE_FORMAT_PCM;
  f.Format.nChannels = channels;
  f.Format.nSamplesPerSec = rate;
  // Multiplied in 64 bits before the division: 2 x 16 x 48000 / 8 = 192000.
  f.Format.nAvgBytesPerSec = static_cast<DWORD>((static_cast<uint64_t>(channels) * bits * rate) / 8);
  f.Format.nBlockAlign = static_cast<WORD>((channels * bits) / 8);
  f.Format.wBitsPerSample = bits;
  ULONG size = sizeof(WAVEFORMATEX);
  if (channels > 2 || bits > 16) {
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    // The bytes that follow the 18-byte header: 18 + 22 = 40.
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = bits;
    f.dwChannelMask = ChannelMask(channels);
    f.SubFormat = MEDIASUBTYPE_PCM;  // KSDATAFORMAT_SUBTYPE_PCM
    size = sizeof(WAVEFORMATEXTENSIBLE);
  }
  return type->SetFormat(reinterpret_cast<BYTE*>(&f), size) ? S_OK : E_OUTOFMEMORY;
}

HRESULT MakeMp3MediaType(CMediaType* type, uint32_t rate, uint16_t channels, uint16_t bits, uint32_t bitRate) {
  AudioType(type, MEDIASUBTYPE_MP3);
  MPEGLAYER3WAVEFORMAT f;
  std::memset(&f, 0, sizeof(f));
  f.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  f.wfx.nChannels = channels;
  f.wfx.nSamplesPerSec = rate;
  f.wfx.nAvgBytesPerSec = bitRate / 8;
  f.wfx.nBlockAlign = 1;
  f.wfx.wBitsPerSample = bits;
  f.wfx.cbSize = 12;
  f.wID = MPEGLAYER3_ID_MPEG;
  f.fdwFlags = 0;
  // At 128000 bits per second and 44100 Hz this is 417.96, cut to 417; a rate of 0 gives 0 instead
  // of a division by zero.
  f.nBlockSize = static_cast<WORD>(rate ? static_cast<uint64_t>(bitRate) * 144 / rate : 0);
  f.nFramesPerBlock = 1;
  f.nCodecDelay = 1393;
  return type->SetFormat(reinterpret_cast<BYTE*>(&f), sizeof(f)) ? S_OK : E_OUTOFMEMORY;
}

}  // namespace mediafilters
