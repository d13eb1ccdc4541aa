// "Color Space Converter": the last-resort converter between a decoder and a
// renderer, a transform filter ("XForm In", "XForm Out"). Input: planar 4:2:0
// pictures (I420 or YV12, with a VIDEOINFOHEADER); output: the same picture
// size as I420, YUY2, RGB32 or RGB24 (see ffmpeg/Pictures.h). Each sample is
// converted into a buffer of its own on the upstream streaming thread,
// keeping its times; seeking passes upstream.
#pragma once

#include <vector>

#include "platform/dshow/base/transform.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CColourConverter final : public CTransformFilter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CColourConverter(IUnknown* outer, HRESULT* result);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

 private:
  // The output types that go with an input type, in the order offered.
  static std::vector<CMediaType> OutputTypes(const CMediaType& in);
  std::vector<CMediaType> m_outTypes;
  int m_outFormat = 0;
  int m_width = 0, m_height = 0;
  bool m_yv12 = false;
};

}  // namespace codecs
