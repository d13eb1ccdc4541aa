#include "platform/codecs/filters/ColourConverter.h"

#include <algorithm>
#include <new>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/Pictures.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace codecs {

// ---- Input ---------------------------------------------------------------

CColourInputPin::CColourInputPin(CColourConverter* filter, CCritSec* lock, HRESULT* result)
    : CBaseInputPin("Colour converter input", filter, lock, result, u"Input"), m_converter(filter) {}

HRESULT CColourInputPin::CheckMediaType(const CMediaType* type) {
  if (!type || type->majortype != MEDIATYPE_Video || type->formattype != FORMAT_VideoInfo ||
      type->cbFormat < sizeof(VIDEOINFOHEADER) || !type->pbFormat)
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (type->subtype != MEDIASUBTYPE_I420 && type->subtype != MEDIASUBTYPE_IYUV && type->subtype != MEDIASUBTYPE_YV12)
    return VFW_E_TYPE_NOT_ACCEPTED;
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
  const LONG w = vih->bmiHeader.biWidth, h = vih->bmiHeader.biHeight;
  return w > 0 && h > 0 && w <= 16384 && h <= 16384 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CColourInputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBaseInputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
  CColourConverter& c = *m_converter;
  c.m_width = vih->bmiHeader.biWidth;
  c.m_height = vih->bmiHeader.biHeight;
  c.m_yv12 = type->subtype == MEDIASUBTYPE_YV12;
  c.m_outTypes.clear();
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par) return E_OUTOFMEMORY;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = AV_CODEC_ID_RAWVIDEO;
  par->width = c.m_width;
  par->height = c.m_height;
  const AVRational rate =
      vih->AvgTimePerFrame > 0
          ? AVRational{10000000, static_cast<int>(std::min<REFERENCE_TIME>(vih->AvgTimePerFrame, 1 << 30))}
          : AVRational{0, 1};
  for (AVPixelFormat f : kPictureFormats) {
    par->format = f;
    AM_MEDIA_TYPE mt;
    if (FAILED(MediaTypeFromParameters(*par, rate, &mt))) continue;
    c.m_outTypes.emplace_back(mt);
    FreeMediaType(mt);
  }
  avcodec_parameters_free(&par);
  return c.m_outTypes.empty() ? E_FAIL : S_OK;
}

HRESULT CColourInputPin::BreakConnect() {
  m_converter->m_outTypes.clear();
  return CBaseInputPin::BreakConnect();
}

HRESULT CColourInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  CColourConverter& c = *m_converter;
  if (!c.m_output.IsConnected()) return S_OK;
  const int w = c.m_width, h = c.m_height, cw = (w + 1) / 2, ch = (h + 1) / 2;
  BYTE* in = nullptr;
  sample->GetPointer(&in);
  if (sample->GetActualDataLength() < w * h + 2 * cw * ch) return E_INVALIDARG;  // a short picture
  AVFrame* frame = av_frame_alloc();
  if (!frame) return E_OUTOFMEMORY;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = w;
  frame->height = h;
  frame->data[0] = in;
  frame->data[c.m_yv12 ? 2 : 1] = in + size_t(w) * h;
  frame->data[c.m_yv12 ? 1 : 2] = in + size_t(w) * h + size_t(cw) * ch;
  frame->linesize[0] = w;
  frame->linesize[1] = frame->linesize[2] = cw;
  IMediaSample* out = nullptr;
  hr = c.m_output.GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (SUCCEEDED(hr)) {
    BYTE* to = nullptr;
    out->GetPointer(&to);
    out->SetActualDataLength(
        ConvertPicture(frame, *av_pix_fmt_desc_get(AV_PIX_FMT_YUV420P), kPictureFormats[c.m_outFormat], w, h, to));
    REFERENCE_TIME start = 0, stop = 0;
    if (SUCCEEDED(sample->GetTime(&start, &stop))) out->SetTime(&start, &stop);
    out->SetSyncPoint(TRUE);
    out->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
    hr = c.m_output.Deliver(out);
    out->Release();
  }
  av_frame_free(&frame);
  return hr;
}

HRESULT CColourInputPin::EndOfStream() { return m_converter->m_output.DeliverEndOfStream(); }
HRESULT CColourInputPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  return m_converter->m_output.DeliverBeginFlush();
}
HRESULT CColourInputPin::EndFlush() {
  m_converter->m_output.DeliverEndFlush();
  return CBaseInputPin::EndFlush();
}
HRESULT CColourInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return m_converter->m_output.DeliverNewSegment(start, stop, rate);
}

// ---- Output --------------------------------------------------------------

CColourOutputPin::CColourOutputPin(CColourConverter* filter, CCritSec* lock, HRESULT* result)
    : CBaseOutputPin("Colour converter output", filter, lock, result, u"XForm Out"), m_converter(filter) {}

HRESULT CColourOutputPin::CheckConnect(IPin* pin) {
  if (!m_converter->m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CColourOutputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  for (const CMediaType& t : m_converter->m_outTypes)
    if (*type == t) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CColourOutputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBaseOutputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < m_converter->m_outTypes.size(); ++i)
    if (*type == m_converter->m_outTypes[i]) m_converter->m_outFormat = static_cast<int>(i);
  return S_OK;
}

HRESULT CColourOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (m_converter->m_outTypes.empty()) return E_UNEXPECTED;
  if (position >= static_cast<int>(m_converter->m_outTypes.size())) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_converter->m_outTypes[static_cast<size_t>(position)]);
}

HRESULT CColourOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 2);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, ((m_converter->m_width * 4 + 3) & ~3) * m_converter->m_height);
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

// ---- The filter ----------------------------------------------------------

CUnknown* CColourConverter::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CColourConverter(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CColourConverter::CColourConverter(IUnknown* outer, HRESULT* result)
    : CBaseFilter("Color Space Converter", outer, &m_lock, CLSID_Colour, result),
      m_input(this, &m_lock, result),
      m_output(this, &m_lock, result) {}

CBasePin* CColourConverter::GetPin(int n) {
  if (n == 0) return &m_input;
  if (n == 1) return &m_output;
  return nullptr;
}

}  // namespace codecs
