/*
 * Offers a planar 4:2:0 picture in the formats of kPictureFormats and converts it sample by
 * sample. Setting the input type fixes the size, the plane order and the list of output types,
 * which GetMediaType then hands out; CheckTransform derives the same list afresh from the input
 * type it is given. Transform works from the stored values, so both types must be set before
 * samples flow.
 */
#include "platform/codecs/filters/ColourConverter.h"

#include <algorithm>
#include <new>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/Pictures.h"
#include "platform/dshow/base/allocator.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace codecs {

CUnknown* CColourConverter::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CColourConverter(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CColourConverter::CColourConverter(IUnknown* outer, HRESULT* result)
    : CTransformFilter("Color Space Converter", outer, CLSID_Colour, result) {}

HRESULT CColourConverter::CheckInputType(const CMediaType* type) {
  // The format block is checked before it is read as a VIDEOINFOHEADER, here and in OutputTypes,
  // which does no checking of its own.
  if (!type || type->majortype != MEDIATYPE_Video || type->formattype != FORMAT_VideoInfo ||
      type->cbFormat < sizeof(VIDEOINFOHEADER) || !type->pbFormat)
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (type->subtype != MEDIASUBTYPE_I420 && type->subtype != MEDIASUBTYPE_IYUV && type->subtype != MEDIASUBTYPE_YV12)
    return VFW_E_TYPE_NOT_ACCEPTED;
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
  const LONG w = vih->bmiHeader.biWidth, h = vih->bmiHeader.biHeight;
  // A negative height, which marks a top-down picture, is refused along with empty and oversized
  // ones.
  return w > 0 && h > 0 && w <= 16384 && h <= 16384 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

std::vector<CMediaType> CColourConverter::OutputTypes(const CMediaType& in) {
  std::vector<CMediaType> types;
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(in.pbFormat);
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par) return types;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = AV_CODEC_ID_RAWVIDEO;
  par->width = vih->bmiHeader.biWidth;
  par->height = vih->bmiHeader.biHeight;
  // Frames a second, from a duration in 100 ns units: 400000 gives 10000000/400000, or 25. The cap
  // keeps the 64-bit duration within an int; a duration of 0 or less becomes 0/1, no known rate.
  const AVRational rate =
      vih->AvgTimePerFrame > 0
          ? AVRational{10000000, static_cast<int>(std::min<REFERENCE_TIME>(vih->AvgTimePerFrame, 1 << 30))}
          : AVRational{0, 1};
  for (AVPixelFormat f : kPictureFormats) {
    par->format = f;
    AM_MEDIA_TYPE mt;
    if (FAILED(MediaTypeFromParameters(*par, rate, &mt))) continue;
    types.emplace_back(mt);
    FreeMediaType(mt);
  }
  avcodec_parameters_free(&par);
  return types;
}

HRESULT CColourConverter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  if (FAILED(CheckInputType(in)) || !out) return VFW_E_TYPE_NOT_ACCEPTED;
  for (const CMediaType& t : OutputTypes(*in))
    if (*out == t) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CColourConverter::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  // The list depends on the input type, so nothing can be offered before the input is connected.
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  if (position >= static_cast<int>(m_outTypes.size())) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_outTypes[static_cast<size_t>(position)]);
}

HRESULT CColourConverter::SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
  if (direction == PINDIR_INPUT) {
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
    m_width = vih->bmiHeader.biWidth;
    m_height = vih->bmiHeader.biHeight;
    m_yv12 = type->subtype == MEDIASUBTYPE_YV12;
    m_outTypes = OutputTypes(*type);
    // An input for which no output type could be made is refused here.
    return m_outTypes.empty() ? E_FAIL : S_OK;
  }
  for (size_t i = 0; i < m_outTypes.size(); ++i)
    if (*type == m_outTypes[i]) m_outFormat = static_cast<int>(i);
  return S_OK;
}

HRESULT CColourConverter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 2);
  // Four bytes a pixel, as RGB32 takes, is the most of the formats offered: 720x576 needs 2880 *
  // 576 = 1658880 bytes. At the 16384x16384 limit the product is 2^30, which still fits a LONG.
  want.cbBuffer = std::max<LONG>(want.cbBuffer, ((m_width * 4 + 3) & ~3) * m_height);
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

HRESULT CColourConverter::Transform(IMediaSample* sample, IMediaSample* output) {
  BYTE* in = nullptr;
  BYTE* to = nullptr;
  sample->GetPointer(&in);
  output->GetPointer(&to);
  AVFrame* frame = av_frame_alloc();
  if (!frame) return E_OUTOFMEMORY;
  HRESULT hr = S_FALSE;  // a short picture is dropped
  // The value WrapPlanarPicture returns is taken as the bytes a whole picture needs; a sample with
  // fewer is not converted.
  if (sample->GetActualDataLength() >= WrapPlanarPicture(in, m_width, m_height, m_yv12, frame)) {
    output->SetActualDataLength(ConvertPicture(frame, *av_pix_fmt_desc_get(AV_PIX_FMT_YUV420P),
                                               kPictureFormats[m_outFormat], m_width, m_height, to));
    // Each output picture is complete in itself, so a renderer can start at any of them.
    output->SetSyncPoint(TRUE);
    hr = S_OK;
  }
  av_frame_free(&frame);
  return hr;
}

}  // namespace codecs
