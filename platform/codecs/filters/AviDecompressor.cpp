/*
 * Narrows the shared FFmpeg decoder to AVI video: the class supplies an id, a name and a stricter
 * acceptance test, and leaves the decoding to its base.
 */
#include "platform/codecs/filters/AviDecompressor.h"

#include <new>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace codecs {

CUnknown* CAviDecompressor::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CAviDecompressor(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CAviDecompressor::CAviDecompressor(IUnknown* outer, HRESULT* result)
    : CFfmpegDecoder(outer, result, CLSID_AVIDec, "AVI Decompressor") {}

bool CAviDecompressor::Accepts(const CMediaType& type, const AVCodecParameters& par) const {
  // The FOURCC family: {code-0000-0010-8000-00AA00389B71}.
  const GUID family = com::FourCCGuid(type.subtype.Data1);
  // Comparing the whole GUID rejects subtypes whose tail is not the family's, whatever their first
  // 32 bits.
  return type.majortype == MEDIATYPE_Video && type.formattype == FORMAT_VideoInfo && type.subtype == family &&
         par.codec_type == AVMEDIA_TYPE_VIDEO && CFfmpegDecoder::Accepts(type, par);
}

}  // namespace codecs
