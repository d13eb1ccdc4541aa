#include "platform/codecs/filters/FfmpegMux.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/MuxStream.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace codecs {

namespace {

constexpr AVRational kUnits{1, 10000000};
constexpr int kIoBuffer = 1 << 16;

// Whether the muxer stores the codec of this type.
bool Stores(const char* format, const AM_MEDIA_TYPE& type) {
  AVCodecParameters* par = avcodec_parameters_alloc();
  bool ok = false;
  if (par && ParametersFromMediaType(type, par)) {
    const AVOutputFormat* muxer = av_guess_format(format, nullptr, nullptr);
    if (std::strcmp(format, "dv") == 0)
      ok = par->codec_id == AV_CODEC_ID_DVVIDEO || par->codec_id == AV_CODEC_ID_PCM_S16LE;
    else
      ok = muxer && avformat_query_codec(muxer, par->codec_id, 0) == 1;
  }
  avcodec_parameters_free(&par);
  return ok;
}

}  // namespace

// ---- Pins ----------------------------------------------------------------

CMuxInputPin::CMuxInputPin(CFfmpegMux* mux, CCritSec* lock, HRESULT* result, LPCWSTR name)
    : CBaseInputPin("Mux input", mux, lock, result, name), m_mux(mux) {}

HRESULT CMuxInputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  return Stores(m_mux->m_format, *type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMuxInputPin::CompleteConnect(IPin* receiver) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receiver);
  if (SUCCEEDED(hr)) m_mux->AddInput();
  return hr;
}

HRESULT CMuxInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_mux->Write(this, sample);
}

HRESULT CMuxInputPin::EndOfStream() {
  m_ended = true;
  m_mux->InputEnded();
  return S_OK;
}

CMuxOutputPin::CMuxOutputPin(CFfmpegMux* mux, CCritSec* lock, HRESULT* result)
    : CBaseOutputPin("Mux output", mux, lock, result, u"AVI Out") {}

HRESULT CMuxOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBaseOutputPin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // The file is written through the receiver's byte stream.
  IStream* stream = nullptr;
  if (FAILED(pin->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) || !stream) return E_NOINTERFACE;
  stream->Release();
  return S_OK;
}

HRESULT CMuxOutputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  return type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMuxOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Stream);
  type->SetSubtype(&MEDIASUBTYPE_Avi);
  return S_OK;
}

HRESULT CMuxOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 1);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, 4096);
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

// ---- The filter ----------------------------------------------------------

CFfmpegMux::CFfmpegMux(IUnknown* outer, HRESULT* result, REFCLSID clsid)
    : CBaseFilter(clsid == CLSID_DVMux ? "DV Mux" : "AVI Mux", outer, &m_lock, clsid, result),
      m_output(this, &m_lock, result),
      m_format(clsid == CLSID_DVMux ? "dv" : "avi") {
  AddInput();
}

CFfmpegMux::~CFfmpegMux() { Close(); }

CUnknown* CFfmpegMux::CreateAvi(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFfmpegMux(outer, result, CLSID_AviDest);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CUnknown* CFfmpegMux::CreateDv(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFfmpegMux(outer, result, CLSID_DVMux);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

HRESULT CFfmpegMux::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IConfigInterleaving) return GetInterface(static_cast<IConfigInterleaving*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

int CFfmpegMux::GetPinCount() { return 1 + static_cast<int>(m_inputs.size()); }

CBasePin* CFfmpegMux::GetPin(int n) {
  if (n == 0) return &m_output;
  if (n > 0 && n <= static_cast<int>(m_inputs.size())) return m_inputs[static_cast<size_t>(n - 1)].get();
  return nullptr;
}

void CFfmpegMux::AddInput() {
  for (auto& in : m_inputs)
    if (!in->IsConnected()) return;  // a free one is there
  char number[8];
  std::snprintf(number, sizeof number, "%02zu", m_inputs.size() + 1);
  std::u16string name = u"Input ";
  for (const char* c = number; *c; ++c) name += static_cast<char16_t>(*c);
  HRESULT hr = S_OK;
  m_inputs.push_back(std::make_unique<CMuxInputPin>(this, &m_lock, &hr, name.c_str()));
  if (FAILED(hr)) m_inputs.pop_back();
  IncrementPinVersion();
}

HRESULT CFfmpegMux::put_Mode(InterleavingMode mode) {
  if (mode < INTERLEAVE_NONE || mode > INTERLEAVE_NONE_BUFFERED) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(m_write);
  m_mode = mode;
  return S_OK;
}
HRESULT CFfmpegMux::get_Mode(InterleavingMode* mode) {
  if (!mode) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_write);
  *mode = m_mode;
  return S_OK;
}
HRESULT CFfmpegMux::put_Interleaving(const REFERENCE_TIME* leaving, const REFERENCE_TIME* preroll) {
  if ((leaving && *leaving < 0) || (preroll && *preroll < 0)) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(m_write);
  if (leaving) m_leaving = *leaving;
  if (preroll) m_preroll = *preroll;
  return S_OK;
}
HRESULT CFfmpegMux::get_Interleaving(REFERENCE_TIME* leaving, REFERENCE_TIME* preroll) {
  if (!leaving || !preroll) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_write);
  *leaving = m_leaving;
  *preroll = m_preroll;
  return S_OK;
}

// ---- Writing -------------------------------------------------------------

int CFfmpegMux::WriteBytes(void* opaque, uint8_t* buffer, int size) {
  auto* mux = static_cast<CFfmpegMux*>(opaque);
  ULONG written = 0;
  if (FAILED(mux->m_stream->Write(buffer, static_cast<ULONG>(size), &written)) || written != ULONG(size))
    return AVERROR(EIO);
  return size;
}

int64_t CFfmpegMux::SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* mux = static_cast<CFfmpegMux*>(opaque);
  if (whence & AVSEEK_SIZE) return -1;  // the size is not asked of a stream being written
  whence &= ~AVSEEK_FORCE;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
  LARGE_INTEGER move;
  move.QuadPart = offset;
  ULARGE_INTEGER at{};
  if (FAILED(mux->m_stream->Seek(move, static_cast<DWORD>(whence), &at))) return AVERROR(EIO);
  return static_cast<int64_t>(at.QuadPart);
}

HRESULT CFfmpegMux::Pause() {
  CAutoLock hold(&m_lock);
  const bool starting = IsStopped();
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr) || !starting || !m_output.IsConnected()) return hr;
  for (auto& in : m_inputs) in->m_ended = false;
  // Streams the muxer refuses fail the pause: the run does not start.
  const HRESULT opened = Open();
  if (FAILED(opened)) {
    Close();
    return opened;
  }
  return hr;
}

HRESULT CFfmpegMux::Stop() {
  HRESULT hr = CBaseFilter::Stop();
  Close();  // a run that did not end leaves its file unfinished: the writer keeps the old one
  return hr;
}

HRESULT CFfmpegMux::Open() {
  Close();
  std::lock_guard<std::mutex> hold(m_write);
  av_log_set_level(AV_LOG_QUIET);
  m_failed = false;
  m_finished = false;
  m_base = -1;
  IPin* peer = m_output.GetConnected();
  if (!peer || FAILED(peer->QueryInterface(IID_IStream, reinterpret_cast<void**>(&m_stream))) || !m_stream)
    return E_NOINTERFACE;
  if (avformat_alloc_output_context2(&m_ctx, nullptr, m_format, nullptr) < 0 || !m_ctx) return E_OUTOFMEMORY;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  m_io = buffer ? avio_alloc_context(buffer, kIoBuffer, 1, this, nullptr, &WriteBytes, &SeekBytes) : nullptr;
  if (!m_io) {
    av_free(buffer);
    return E_OUTOFMEMORY;
  }
  m_ctx->pb = m_io;
  m_ctx->max_interleave_delta = m_leaving / 10;
  bool any = false;
  for (auto& in : m_inputs) {
    in->m_stream = nullptr;
    in->m_last = INT64_MIN;
    if (!in->IsConnected()) continue;
    AVStream* st = avformat_new_stream(m_ctx, nullptr);
    if (!StreamFromMediaType(in->CurrentMediaType(), st, m_ctx->oformat)) return VFW_E_TYPE_NOT_ACCEPTED;
    in->m_stream = st;
    any = true;
  }
  if (!any) return VFW_E_NOT_CONNECTED;
  m_packet = av_packet_alloc();
  if (!m_packet) return E_OUTOFMEMORY;
  if (avformat_write_header(m_ctx, nullptr) < 0) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

void CFfmpegMux::Close() {
  std::lock_guard<std::mutex> hold(m_write);
  for (auto& in : m_inputs) in->m_stream = nullptr;
  if (m_ctx) m_ctx->pb = nullptr;
  avformat_free_context(m_ctx);
  m_ctx = nullptr;
  if (m_io) av_freep(&m_io->buffer);
  avio_context_free(&m_io);
  av_packet_free(&m_packet);
  if (m_stream) m_stream->Release();
  m_stream = nullptr;
}

void CFfmpegMux::Fail(HRESULT why) {
  bool first = false;
  {
    std::lock_guard<std::mutex> hold(m_write);
    first = !m_failed;
    m_failed = true;
  }
  if (first) NotifyEvent(EC_ERRORABORT, why, 0);
}

HRESULT CFfmpegMux::Write(CMuxInputPin* pin, IMediaSample* sample) {
  HRESULT failed = S_OK;
  {
    std::lock_guard<std::mutex> hold(m_write);
    if (m_failed || m_finished) return S_FALSE;
    AVStream* st = pin->m_stream;
    if (!m_ctx || !st) return S_OK;  // connected after the run began: not in this file
    if (sample->GetActualDataLength() <= 0) return S_OK;
    if (!PacketFromSample(sample, m_packet)) return E_OUTOFMEMORY;
    if (m_packet->pts != AV_NOPTS_VALUE) {
      if (m_base < 0) m_base = m_packet->pts;
      m_packet->pts = m_packet->dts =
          av_rescale_q(std::max<int64_t>(m_packet->pts - m_base, 0), kUnits, st->time_base);
      m_packet->duration = av_rescale_q(m_packet->duration, kUnits, st->time_base);
    }
    m_packet->stream_index = st->index;
    // The interleaver wants times that only grow: a late or untimed sample follows the last.
    if (m_packet->dts == AV_NOPTS_VALUE || (pin->m_last != INT64_MIN && m_packet->dts <= pin->m_last))
      m_packet->pts = m_packet->dts = pin->m_last == INT64_MIN ? 0 : pin->m_last + 1;
    pin->m_last = m_packet->dts;
    if (av_interleaved_write_frame(m_ctx, m_packet) < 0) {
      av_packet_unref(m_packet);
      failed = E_FAIL;
    }
  }
  if (FAILED(failed)) {
    Fail(failed);
    return failed;
  }
  return S_OK;
}

void CFfmpegMux::InputEnded() {
  // The inputs change only while stopped; their end flags are atomic.
  for (auto& in : m_inputs)
    if (in->IsConnected() && !in->m_ended) return;
  bool ok = false;
  {
    std::lock_guard<std::mutex> hold(m_write);
    if (!m_ctx || m_finished || m_failed) return;
    m_finished = true;
    ok = av_write_trailer(m_ctx) >= 0;
    avio_flush(m_io);
    ok = ok && !m_io->error;
  }
  if (!ok) {
    Fail(E_FAIL);
    return;
  }
  m_output.DeliverEndOfStream();
}

}  // namespace codecs
