#include "platform/codecs/filters/FfmpegMux.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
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
const GUID kDvsd = com::FourCCGuid(MAKEFOURCC('d', 'v', 's', 'd'));
// The bytes of one DV frame (25 Mbit/s): 525-line and 625-line systems.
constexpr LONG kDvNtscFrame = 120000, kDvPalFrame = 144000;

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

// The DV Mux's frames may also go on as samples.
bool IsDvMux(CBaseFilter* filter) {
  CLSID clsid{};
  return filter && SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_DVMux;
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
  // The DV Mux also hands its frames on as samples (to a writer that
  // appends them, or the AVI Mux).
  if (IsDvMux(m_pFilter)) return S_OK;
  // The file is written through the receiver's byte stream.
  IStream* stream = nullptr;
  if (FAILED(pin->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) || !stream) return E_NOINTERFACE;
  stream->Release();
  return S_OK;
}

HRESULT CMuxOutputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (IsDvMux(m_pFilter) && type->majortype == MEDIATYPE_Video)
    return type->subtype == kDvsd ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  return type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMuxOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  // The DV Mux offers its frames as DV pictures first: 720 x 480 (NTSC) or
  // 576 (PAL) by its picture input's height.
  if (IsDvMux(m_pFilter) && position == 0)
    return static_cast<CFfmpegMux*>(m_pFilter)->DvFrameType(type);
  if (position > (IsDvMux(m_pFilter) ? 1 : 0)) return VFW_S_NO_MORE_ITEMS;
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Stream);
  type->SetSubtype(&MEDIASUBTYPE_Avi);
  return S_OK;
}

HRESULT CMuxOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 1);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, IsDvMux(m_pFilter) ? kDvPalFrame : 4096);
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
  if (!mux->m_stream) return mux->DeliverFrames(buffer, size) == S_OK ? size : AVERROR(EIO);
  ULONG written = 0;
  if (FAILED(mux->m_stream->Write(buffer, static_cast<ULONG>(size), &written)) || written != ULONG(size))
    return AVERROR(EIO);
  return size;
}

int64_t CFfmpegMux::SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* mux = static_cast<CFfmpegMux*>(opaque);
  if (!mux->m_stream) return AVERROR(ESPIPE);  // frames handed on are not revisited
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
  if (!peer) return E_NOINTERFACE;
  // Without a byte stream downstream the DV Mux hands its frames on as samples.
  if (FAILED(peer->QueryInterface(IID_IStream, reinterpret_cast<void**>(&m_stream))) || !m_stream) {
    m_stream = nullptr;
    if (m_clsid != CLSID_DVMux) return E_NOINTERFACE;
  }
  m_pending.clear();
  m_frames = 0;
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
    const CMediaType& type = in->CurrentMediaType();
    AVStream* st = avformat_new_stream(m_ctx, nullptr);
    if (!st || !ParametersFromMediaType(type, st->codecpar)) return VFW_E_TYPE_NOT_ACCEPTED;
    // The DV muxer finds its profile by the picture layout, which a DV type does not carry.
    if (st->codecpar->codec_id == AV_CODEC_ID_DVVIDEO && st->codecpar->format < 0)
      st->codecpar->format = st->codecpar->height > 480 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      AVRational step{1, 25};
      const REFERENCE_TIME frame = FrameTimeOf(type);
      if (std::abs(frame - 333667) < 100)
        step = {1001, 30000};  // NTSC
      else
        av_reduce(&step.num, &step.den, frame, 10000000, INT_MAX);
      st->time_base = step;
      st->avg_frame_rate = av_inv_q(step);
    } else {
      st->time_base = {1, std::max(st->codecpar->sample_rate, 1)};
    }
    // A tag the muxer does not know for the codec is left for it to choose.
    const AVOutputFormat* muxer = m_ctx->oformat;
    if (st->codecpar->codec_tag && muxer->codec_tag &&
        av_codec_get_id(muxer->codec_tag, st->codecpar->codec_tag) != st->codecpar->codec_id)
      st->codecpar->codec_tag = 0;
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
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const LONG size = sample->GetActualDataLength();
    if (size <= 0) return S_OK;
    if (av_new_packet(m_packet, size) < 0) return E_OUTOFMEMORY;
    std::memcpy(m_packet->data, data, static_cast<size_t>(size));
    REFERENCE_TIME start = 0, stop = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    if (timed) {
      if (m_base < 0) m_base = start;
      const int64_t pts = av_rescale_q(std::max<REFERENCE_TIME>(start - m_base, 0), kUnits, st->time_base);
      m_packet->pts = m_packet->dts = pts;
      if (stop > start) m_packet->duration = av_rescale_q(stop - start, kUnits, st->time_base);
    }
    if (sample->IsSyncPoint() == S_OK) m_packet->flags |= AV_PKT_FLAG_KEY;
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

HRESULT CFfmpegMux::DvFrameType(CMediaType* type) {
  LONG height = 480;
  for (auto& in : m_inputs) {
    if (!in->IsConnected() || in->CurrentMediaType().majortype != MEDIATYPE_Video) continue;
    AVCodecParameters* par = avcodec_parameters_alloc();
    if (par && ParametersFromMediaType(in->CurrentMediaType(), par) && par->height > 480) height = 576;
    avcodec_parameters_free(&par);
  }
  VIDEOINFOHEADER info{};
  info.rcSource = RECT{0, 0, 720, height};
  info.rcTarget = info.rcSource;
  info.AvgTimePerFrame = height > 480 ? 400000 : 333667;
  info.dwBitRate = (height > 480 ? kDvPalFrame : kDvNtscFrame) * 8 * 10000000LL / info.AvgTimePerFrame;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 720;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = kDvsd.Data1;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(height > 480 ? kDvPalFrame : kDvNtscFrame);
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Video);
  type->SetSubtype(&kDvsd);
  type->SetFormatType(&FORMAT_VideoInfo);
  type->SetFormat(reinterpret_cast<BYTE*>(&info), sizeof info);
  type->SetSampleSize(info.bmiHeader.biSizeImage);
  return S_OK;
}

HRESULT CFfmpegMux::DeliverFrames(const uint8_t* bytes, int size) {
  const CMediaType& out = m_output.CurrentMediaType();
  const auto* info = out.formattype == FORMAT_VideoInfo && out.cbFormat >= sizeof(VIDEOINFOHEADER)
                         ? reinterpret_cast<const VIDEOINFOHEADER*>(out.pbFormat)
                         : nullptr;
  const bool pal = m_ctx && m_ctx->nb_streams > 0 && [&] {
    for (unsigned i = 0; i < m_ctx->nb_streams; ++i)
      if (m_ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return m_ctx->streams[i]->codecpar->height > 480;
    return false;
  }();
  const size_t frame = pal ? kDvPalFrame : kDvNtscFrame;
  const REFERENCE_TIME step = info && info->AvgTimePerFrame > 0 ? info->AvgTimePerFrame : (pal ? 400000 : 333667);
  m_pending.insert(m_pending.end(), bytes, bytes + size);
  size_t used = 0;
  HRESULT hr = S_OK;
  while (hr == S_OK && m_pending.size() - used >= frame) {
    IMediaSample* sample = nullptr;
    REFERENCE_TIME start = m_frames * step, stop = start + step;
    hr = m_output.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr) || !sample) break;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    if (sample->GetSize() < static_cast<LONG>(frame)) {
      sample->Release();
      return E_FAIL;
    }
    std::memcpy(data, m_pending.data() + used, frame);
    sample->SetActualDataLength(static_cast<LONG>(frame));
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    hr = m_output.Deliver(sample);
    sample->Release();
    used += frame;
    ++m_frames;
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
  return FAILED(hr) ? hr : S_OK;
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
