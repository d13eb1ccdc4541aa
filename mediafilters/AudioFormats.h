// The PCM and MP3 format lists that audio filters offer on their pins, and the
// two media-type builders.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dshow/base/streams.h"

namespace mediafilters {

class CPcmFormatList {
 public:
  struct Entry {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;  // 0 where it does not apply (MP3)
    int32_t value;  // the owner's meaning (a bit rate for MP3 entries)
  };
  // Channel counts first..last (5 and 7 skipped) × 8/16/24/32 bits within the bounds.
  void AddFormats(uint32_t rate, uint16_t firstChannels, uint16_t lastChannels, uint16_t minBits, uint16_t maxBits);
  void AddFormat(uint32_t rate, uint16_t channels, uint16_t bits, int32_t value);
  bool GetFormat(int index, uint32_t* rate, uint16_t* channels, uint16_t* bits, int32_t* value) const;
  // The value of the n-th entry (from 0) with that rate, channels and bits.
  bool FindValue(int n, uint32_t rate, uint16_t channels, uint16_t bits, int32_t* value) const;
  int Count() const { return static_cast<int>(m_entries.size()); }

 private:
  std::vector<Entry> m_entries;
};

// The WAVEFORMATEX block of a type, or null when it has none.
const WAVEFORMATEX* WaveFormat(const CMediaType& type);

// PCM audio: the 18-byte WAVEFORMATEX, or the 40-byte extensible form for more
// than 2 channels or more than 16 bits.
HRESULT MakePcmMediaType(CMediaType* type, uint32_t rate, uint16_t channels, uint16_t bits);
// MP3 audio: the 30-byte MPEGLAYER3WAVEFORMAT; `bitRate` in bits per second.
HRESULT MakeMp3MediaType(CMediaType* type, uint32_t rate, uint16_t channels, uint16_t bits, uint32_t bitRate);

}  // namespace mediafilters
