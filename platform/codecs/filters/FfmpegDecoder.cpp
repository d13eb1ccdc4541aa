/*
 * Maps the calls of a transform filter onto one CDecoderCore. Setting the input type opens the
 * core, after which the core's output types, chosen type and buffer size answer the output side of
 * the connection; disconnecting the input closes it. Samples and the final drain pass through
 * Finish, which turns a core fault into a graph event, and that fault then makes Receive refuse
 * further samples.
 */
#include "platform/codecs/filters/FfmpegDecoder.h"

#include <algorithm>
#include <new>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecs {

// ---- Types and buffers ---------------------------------------------------

bool CFfmpegDecoder::Accepts(const CMediaType&, const AVCodecParameters& par) const {
  return CDecoderCore::Decodable(par);
}

HRESULT CFfmpegDecoder::CheckInputType(const CMediaType* type) {
  if (!type) return E_POINTER;
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par) return E_OUTOFMEMORY;
  HRESULT hr = VFW_E_TYPE_NOT_ACCEPTED;
  if (ParametersFromMediaType(*type, par) && Accepts(*type, *par)) hr = S_OK;
  avcodec_parameters_free(&par);
  return hr;
}

HRESULT CFfmpegDecoder::CheckTransform(const CMediaType*, const CMediaType* out) {
  if (!out) return E_POINTER;
  return m_core.CheckOutput(*out);
}

HRESULT CFfmpegDecoder::SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
  if (direction == PINDIR_OUTPUT) return m_core.Select(*type);
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par) return E_OUTOFMEMORY;
  HRESULT hr = VFW_E_TYPE_NOT_ACCEPTED;
  // The same test as CheckInputType, run again because the parameters are needed to open the core.
  // Audio has no frame time and passes 0.
  if (ParametersFromMediaType(*type, par) && Accepts(*type, *par))
    hr = m_core.Open(*par, par->codec_type == AVMEDIA_TYPE_VIDEO ? FrameTimeOf(*type) : 0);
  avcodec_parameters_free(&par);
  return hr;
}

HRESULT CFfmpegDecoder::BreakConnect(PIN_DIRECTION direction) {
  if (direction == PINDIR_INPUT) m_core.Close();
  return S_OK;
}

HRESULT CFfmpegDecoder::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  const auto& offered = m_core.OutputTypes();
  if (offered.empty()) return E_UNEXPECTED;
  if (position >= static_cast<int>(offered.size())) return VFW_S_NO_MORE_ITEMS;
  return type->Set(offered[static_cast<size_t>(position)]);
}

HRESULT CFfmpegDecoder::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = *request;
  // The request is only raised, never lowered: asking for 1 buffer gives 4, asking for 8 keeps 8.
  want.cBuffers = std::max<LONG>(want.cBuffers, 4);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, m_core.BufferSize());
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

// ---- Streaming -------------------------------------------------------------

HRESULT CFfmpegDecoder::Finish(HRESULT hr) {
  // Other failures, and an E_FAIL without a core fault, go back to the caller with no event.
  if (hr == E_FAIL && FAILED(m_core.Fault())) NotifyEvent(EC_ERRORABORT, m_core.Fault(), 0);
  return hr;
}

HRESULT CFfmpegDecoder::Receive(IMediaSample* sample) {
  if (FAILED(m_core.Fault())) return S_FALSE;
  if (!OutputPin()->IsConnected()) return S_OK;
  return Finish(m_core.DecodeSample(sample, OutputPin()));
}

HRESULT CFfmpegDecoder::EndOfStream() {
  // The null packet drains the pictures or sound still held; this must come before the base passes
  // the end of stream on, or they would arrive after it.
  if (SUCCEEDED(m_core.Fault()) && OutputPin()->IsConnected()) Finish(m_core.Decode(nullptr, OutputPin()));
  return CTransformFilter::EndOfStream();
}

HRESULT CFfmpegDecoder::EndFlush() {
  {
    // Keeps the flush from emptying the decoder while a Receive is still decoding.
    CAutoLock hold(&m_csReceive);
    m_core.Flush();
  }
  return CTransformFilter::EndFlush();
}

// ---- The filter ----------------------------------------------------------

CFfmpegDecoder::CFfmpegDecoder(IUnknown* outer, HRESULT* result, REFCLSID clsid, const char* name)
    : CTransformFilter(name, outer, clsid, result) {}

CFfmpegDecoder::~CFfmpegDecoder() = default;

CUnknown* CFfmpegDecoder::Create(IUnknown* outer, HRESULT* result, REFCLSID clsid) {
  auto* filter = new (std::nothrow) CFfmpegDecoder(outer, result, clsid);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

}  // namespace codecs
