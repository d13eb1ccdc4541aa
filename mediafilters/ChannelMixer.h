// The down sampler's mixer: one (left, right) weight pair per input channel,
// on a scale where 128 is 1, chosen from the channel mask or the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dshow/mediatype.h"

namespace mediafilters {

class CChannelMixer {
 public:
  struct Weight {
    BYTE left, right;
  };
  void Configure(const WAVEFORMATEX& format);
  static std::vector<Weight> Weights(WORD channels, DWORD mask);
  // Mixes whole frames of `in` into stereo at `out`; the bytes written.
  size_t Mix(const BYTE* in, size_t length, BYTE* out) const;

  const std::vector<Weight>& CurrentWeights() const { return m_weights; }
  size_t Channels() const { return m_weights.size(); }
  BYTE BytesPerSample() const { return m_bytes; }
  DWORD Rate() const { return m_rate; }

 private:
  DWORD m_rate = 0;
  BYTE m_bits = 16;
  BYTE m_bytes = 2;
  std::vector<Weight> m_weights;
};

}  // namespace mediafilters
