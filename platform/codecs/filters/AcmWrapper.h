// "ACM Wrapper": PCM rate, channel and sample-size changes through the audio
// compression manager (acm/msacm.h, on libswresample), as a transform filter
// ("XForm In", "XForm Out"; seeking passes upstream). The input takes PCM
// (plain or extensible, 1 to 8 channels, 8 to 32 bits); the output offers the
// input's own format first, then 8000 to 96000 Hz, stereo then mono, 16 then
// 8 bits. Source bytes a conversion leaves over go into the next one; the
// output's times run on from the first input sample after a start or flush
// by the count of samples put out.
#pragma once

#include <vector>

#include "platform/codecs/acm/msacm.h"
#include "platform/dshow/base/transform.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CAcmWrapper final : public CTransformFilter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CAcmWrapper(IUnknown* outer, HRESULT* result);
  ~CAcmWrapper() override;

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
  HRESULT BreakConnect(PIN_DIRECTION direction) override;
  HRESULT StopStreaming() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;

 private:
  // Converts what is left over plus `bytes`, delivering every full output buffer; `end` also drains.
  HRESULT Convert(const BYTE* bytes, size_t length, bool end);
  void CloseStream();

  std::vector<CMediaType> m_outTypes;
  WAVEFORMATEX m_in{}, m_out{};
  HACMSTREAM m_stream = nullptr;
  std::vector<BYTE> m_leftover;
  bool m_timeKnown = false;
  REFERENCE_TIME m_start = 0;  // the output's time origin
  LONGLONG m_produced = 0;     // output frames since then
};

}  // namespace codecs
