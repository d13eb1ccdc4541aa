/*
 * Reads a container through libavformat and pushes its packets, or what a decoder makes of them,
 * to output pins from one worker thread. The bytes come from an upstream IAsyncReader or a
 * CAsyncStream; the open calls set that source and meet in OpenFormat, which builds the format
 * context and the pins, and Close takes both down. The thread uses the format context without a
 * lock, so Stop and Seek join it under m_seekLock, and the destructor joins it before closing.
 * Seek leaves the segment start and a new-segment flag for the next run of Stream, which sends
 * times relative to that start.
 */
#include "platform/codecs/filters/FfmpegDemux.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/ReadCoverage.h"
#include "platform/win32/errors.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace codecs {

namespace {

// Converts to units of 100 ns, rounding to nearest: 45000 ticks of 1/90000 s become 5000000.
LONGLONG ToUnits(int64_t value, AVRational base) { return av_rescale_q(value, base, AVRational{1, 10000000}); }

// Nested opens (playlists, segment lists, image sequences) would read other
// files or URLs: the demux reads only its input pin's stream.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

// ---- Input pin -----------------------------------------------------------

CDemuxInputPin::CDemuxInputPin(CFfmpegDemux* filter, CCritSec* lock, HRESULT* result)
    : CBasePin("Demux input", filter, lock, result, u"Input", PINDIR_INPUT), m_demux(filter) {}

HRESULT CDemuxInputPin::CheckMediaType(const CMediaType* type) {
  return type && type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// The reader interface is only probed here and released at once; CompleteConnect asks for it again
// when the connection is made.
HRESULT CDemuxInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  IAsyncReader* reader = nullptr;
  if (FAILED(pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader))) || !reader)
    return VFW_E_NO_TRANSPORT;
  reader->Release();
  return S_OK;
}

HRESULT CDemuxInputPin::CompleteConnect(IPin* connector) {
  IAsyncReader* reader = nullptr;
  if (FAILED(connector->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader))) || !reader)
    return VFW_E_NO_TRANSPORT;
  // Open takes a reference of its own, so the one from the query is released whether it succeeds
  // or not.
  const HRESULT hr = m_demux->Open(reader);
  reader->Release();
  return hr;
}

HRESULT CDemuxInputPin::BreakConnect() {
  m_demux->Close();
  return CBasePin::BreakConnect();
}

// ---- Output pins ---------------------------------------------------------

CDemuxOutputPin::CDemuxOutputPin(CFfmpegDemux* filter, CCritSec* lock, HRESULT* result, LPCWSTR name, int stream,
                                 const CMediaType& type, LONG bufferSize, std::unique_ptr<CDecoderCore> decoder)
    : CBaseOutputPin("Demux output", filter, lock, result, name),
      CDemuxSeeking(filter),
      m_stream(stream),
      m_type(type),
      m_bufferSize(bufferSize),
      m_decoder(std::move(decoder)) {}

HRESULT CDemuxOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
  return CBaseOutputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CDemuxOutputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  // With a decoder the core judges the type, since it can offer several; without one only the
  // exact type of the stream's packets fits.
  if (m_decoder) return m_decoder->CheckOutput(*type);
  return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDemuxOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (m_decoder) {
    const auto& offered = m_decoder->OutputTypes();
    if (position >= static_cast<int>(offered.size())) return VFW_S_NO_MORE_ITEMS;
    return type->Set(offered[static_cast<size_t>(position)]);
  }
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_type);
}

HRESULT CDemuxOutputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBaseOutputPin::SetMediaType(type);
  // The core has to learn the agreed type before streaming, as it writes its output in that form.
  if (SUCCEEDED(hr) && m_decoder) hr = m_decoder->Select(*type);
  return hr;
}

HRESULT CDemuxOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES want = *request;
  // Decoded pictures are large and go one by one; packets queue deeper.
  want.cBuffers = std::max<LONG>(want.cBuffers, m_decoder ? 4 : 16);
  // A decoder's output size comes from the core; for plain packets it is the size OpenFormat
  // estimated for the stream.
  want.cbBuffer = std::max<LONG>(want.cbBuffer, m_decoder ? m_decoder->BufferSize() : m_bufferSize);
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

LONGLONG CDemuxSeeking::SeekDuration() { return m_demux->Duration(); }
LONGLONG CDemuxSeeking::SeekCurrent() { return m_demux->Position(); }
LONGLONG CDemuxSeeking::SeekStop() { return m_demux->StopTime(); }

HRESULT CDemuxSeeking::ApplySeek(const dshow::base::SeekRequest& request) {
  const LONGLONG stop = request.stop.Resolve(m_demux->StopTime());
  // -1 tells Seek that the position does not move, so it stores the stop and leaves the running
  // thread alone.
  const LONGLONG to = request.current.Moves() ? request.current.Resolve(m_demux->Position()) : -1;
  return m_demux->Seek(to, request.current.keyFrame, &stop);
}

// ---- The filter ----------------------------------------------------------

CFfmpegDemux::CFfmpegDemux(IUnknown* outer, HRESULT* result, REFCLSID clsid, DemuxRole role, const char* name)
    : CBaseFilter(name, outer, &m_lock, clsid, result), m_role(role), m_input(this, &m_lock, result) {}

CFfmpegDemux::~CFfmpegDemux() {
  // The thread must be joined before Close frees the format context and the source it reads.
  StopStreaming(false);
  Close();
}

CUnknown* CFfmpegDemux::Create(IUnknown* outer, HRESULT* result, REFCLSID clsid) {
  auto* filter = new (std::nothrow) CFfmpegDemux(outer, result, clsid);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

HRESULT CFfmpegDemux::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFilterTagSource) return GetInterface(static_cast<IFilterTagSource*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

// ---- IFilterTagSource ------------------------------------------------------

HRESULT CFfmpegDemux::GetCount(int* count) {
  if (!count) return E_FAIL;
  CAutoLock hold(&m_lock);
  *count = static_cast<int>(m_tags.size());
  return S_OK;
}

// Both lengths count the terminating zero, so a 5-byte name reports 6. GetItem writes exactly that
// many bytes and cannot check its buffers, so callers size them from here.
HRESULT CFfmpegDemux::GetItemLengths(int* nameLength, int* valueLength, int index) {
  CAutoLock hold(&m_lock);
  if (!nameLength || !valueLength || index < 0 || index >= static_cast<int>(m_tags.size())) return E_FAIL;
  *nameLength = static_cast<int>(m_tags[static_cast<size_t>(index)].first.size() + 1);
  *valueLength = static_cast<int>(m_tags[static_cast<size_t>(index)].second.size() + 1);
  return S_OK;
}

HRESULT CFfmpegDemux::GetItem(char* name, char* value, int index) {
  CAutoLock hold(&m_lock);
  if (!name || !value || index < 0 || index >= static_cast<int>(m_tags.size())) return E_FAIL;
  const auto& tag = m_tags[static_cast<size_t>(index)];
  std::memcpy(name, tag.first.c_str(), tag.first.size() + 1);
  std::memcpy(value, tag.second.c_str(), tag.second.size() + 1);
  return S_OK;
}

int CFfmpegDemux::GetPinCount() { return (m_role == DemuxRole::Splitter ? 1 : 0) + static_cast<int>(m_outputs.size()); }

CBasePin* CFfmpegDemux::GetPin(int n) {
  // The decrement shifts the outputs down by one behind the input pin: with the Splitter role, 0
  // is the input and 1 becomes output 0. In another role the test stops early and n stays as it
  // is.
  if (m_role == DemuxRole::Splitter && n-- == 0) return &m_input;
  if (n >= 0 && n < static_cast<int>(m_outputs.size())) return m_outputs[static_cast<size_t>(n)].get();
  return nullptr;
}

int CFfmpegDemux::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<CFfmpegDemux*>(opaque);
  const LONGLONG left = self->m_readerSize - self->m_readerPos;
  if (left <= 0) return AVERROR_EOF;
  // Bounded by size, which is an int, so the cast cannot overflow even for a very large file.
  LONG n = static_cast<LONG>(std::min<LONGLONG>(left, size));
  // Fewer bytes than the length promised is no end of the file: the file
  // shrank under the reader (and the buffer holds stale bytes).
  if (self->m_reader) {
    if (self->m_reader->SyncRead(self->m_readerPos, n, buffer) != S_OK) {
      // Kept apart from the error code because libavformat may report a failed read as a plain
      // end; Stream checks this flag to tell the two cases apart.
      self->m_readFault = true;
      return AVERROR(EIO);
    }
  } else {
    DWORD got = 0;
    CAsyncStream* stream = self->m_stream;
    // Setting the pointer and reading form one step under the stream's lock, so another user of
    // the stream cannot move the pointer between them.
    stream->Lock();
    HRESULT hr = stream->SetPointer(self->m_readerPos);
    if (SUCCEEDED(hr)) hr = stream->Read(buffer, static_cast<DWORD>(n), FALSE, &got);
    stream->Unlock();
    if (FAILED(hr) || got < static_cast<DWORD>(n)) {
      self->m_readFault = true;
      return AVERROR(EIO);
    }
  }
  self->m_readerPos += n;
  return n;
}

int64_t CFfmpegDemux::SeekStream(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<CFfmpegDemux*>(opaque);
  // A query for the size, which moves nothing.
  if (whence & AVSEEK_SIZE) return self->m_readerSize;
  int64_t to = offset;
  // The mask drops extra flag bits that FFmpeg may add to whence. With 1000 bytes, an offset of
  // -100 from the end gives 900; 1000 itself is allowed, and the next read then reports the end.
  if ((whence & 3) == SEEK_CUR) to += self->m_readerPos;
  if ((whence & 3) == SEEK_END) to += self->m_readerSize;
  if (to < 0 || to > self->m_readerSize) return AVERROR(EINVAL);
  self->m_readerPos = to;
  return to;
}

HRESULT CFfmpegDemux::Open(IAsyncReader* reader) {
  Close();
  LONGLONG total = 0, available = 0;
  if (FAILED(reader->Length(&total, &available)) || total <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
  m_reader = reader;
  m_reader->AddRef();
  m_readerSize = total;
  return OpenFormat();
}

HRESULT CFfmpegDemux::OpenFile(const std::string& path) {
  Close();
  HRESULT hr = m_file.Open(path);
  if (FAILED(hr)) return hr;
  return OpenStream(&m_file);
}

HRESULT CFfmpegDemux::OpenStream(CAsyncStream* stream) {
  // OpenFile has already closed the old source and opened m_file; closing again here would shut
  // the file just opened.
  if (stream != &m_file) Close();
  m_stream = stream;
  m_readerSize = stream ? stream->Size(nullptr) : 0;
  // Also catches a null stream, whose size is taken as 0.
  if (m_readerSize <= 0) {
    Close();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  return OpenFormat();
}

HRESULT CFfmpegDemux::OpenFormat() {
  // This level is global to libavutil, so it silences FFmpeg's log for the whole process.
  av_log_set_level(AV_LOG_QUIET);
  m_readerPos = 0;
  m_readFault = false;

  const int ioSize = 65536;
  auto* ioBuffer = static_cast<uint8_t*>(av_malloc(ioSize));
  m_io = ioBuffer ? avio_alloc_context(ioBuffer, ioSize, 0, this, ReadPacket, nullptr, SeekStream) : nullptr;
  m_format = avformat_alloc_context();
  if (!m_io || !m_format) {
    // Without a context nobody else owns the buffer. Once the context exists, Close frees the
    // buffer through it.
    if (!m_io) av_free(ioBuffer);
    Close();
    return E_OUTOFMEMORY;
  }
  m_format->pb = m_io;
  // Marks the I/O context as ours: libavformat does not close it with the format, and Close frees
  // it afterwards.
  m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
  m_format->io_open = RefuseNestedOpen;
  if (avformat_open_input(&m_format, nullptr, nullptr, nullptr) < 0) {
    m_format = nullptr;  // freed by the failed open
    Close();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  if (avformat_find_stream_info(m_format, nullptr) < 0) {
    Close();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  m_duration = m_format->duration > 0 ? ToUnits(m_format->duration, AVRational{1, AV_TIME_BASE}) : 0;
  m_stop = m_duration;

  int videos = 0, audios = 0;
  for (unsigned i = 0; i < m_format->nb_streams; ++i) {
    AVStream* s = m_format->streams[i];
    const bool video = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    if (!video && s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (video && (s->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;  // cover pictures are no stream
    // The shape of a pixel: the container's word first (a movie's pixel
    // aspect box, a Matroska display size), else the stream's own.
    if (video) s->codecpar->sample_aspect_ratio = av_guess_sample_aspect_ratio(m_format, s, nullptr);
    CMediaType type;
    std::unique_ptr<CDecoderCore> decoder;
    if (m_role == DemuxRole::DecodingSource && s->codecpar->codec_id != AV_CODEC_ID_RAWVIDEO) {
      // Every stream through a decoder (linear PCM too, to 16 bits); pictures already raw go as they are.
      decoder = std::make_unique<CDecoderCore>();
      // The time of one frame in 100 ns units: 25/1 gives 400000, 30000/1001 gives 333667. An
      // unknown rate gives 0.
      const AVRational r = s->avg_frame_rate;
      const REFERENCE_TIME frameTime = r.num > 0 && r.den > 0 ? av_rescale(10000000, r.den, r.num) : 0;
      if (FAILED(decoder->Open(*s->codecpar, frameTime))) continue;
    } else {
      AM_MEDIA_TYPE mt;
      // A stream without a usable media type gets no pin, and the remaining streams are still
      // tried.
      if (FAILED(MediaTypeFromParameters(*s->codecpar, s->avg_frame_rate, &mt))) continue;
      type = mt;
      FreeMediaType(mt);
    }
    // Counted after the checks above, so a stream they skip leaves no gap in the names. The first
    // of a kind has no number, the second audio stream is "Audio 2".
    const int number = video ? ++videos : ++audios;
    std::u16string name = video ? u"Video" : u"Audio";
    if (number > 1) {
      name += u' ';
      for (char c : std::to_string(number)) name += static_cast<char16_t>(c);
    }
    LONG buffer = 1 << 18;
    // Three bytes a pixel, held between 1 MiB and 64 MiB: 1920 x 1080 gives 6220800 bytes, while
    // 320 x 240 would give 230400 and is raised to 1048576. The estimate matters because Stream
    // ends with an error on a packet larger than its sample.
    if (video)
      buffer = static_cast<LONG>(
          std::clamp<int64_t>(int64_t(s->codecpar->width) * s->codecpar->height * 3, 1 << 20, 64 << 20));
    HRESULT hr = S_OK;
    m_outputs.push_back(std::make_unique<CDemuxOutputPin>(this, &m_lock, &hr, name.c_str(), static_cast<int>(i), type,
                                                          buffer, std::move(decoder)));
    if (FAILED(hr)) m_outputs.pop_back();
  }
  // Makes existing pin enumerators notice that the set of pins has changed.
  IncrementPinVersion();
  if (m_outputs.empty()) {
    Close();
    return VFW_E_UNSUPPORTED_STREAM;  // nothing we could hand on
  }
  m_position = 0;
  m_segmentStart = 0;
  m_newSegment = true;
  m_tags = FrameTags(*m_format);
  return S_OK;
}

// Also used to clean up after a partly finished open, so each resource is tested before it is
// released. The streaming thread must not be running.
void CFfmpegDemux::Close() {
  for (auto& pin : m_outputs) {
    if (IPin* peer = pin->GetConnected()) {
      peer->Disconnect();
      pin->Disconnect();
    }
  }
  if (!m_outputs.empty()) {
    // The pins are moved aside instead of destroyed, so a pointer to one that is still held
    // elsewhere does not dangle.
    for (auto& pin : m_outputs) m_retired.push_back(std::move(pin));
    m_outputs.clear();
    IncrementPinVersion();
  }
  // The format goes first, since its demuxer may still refer to the I/O context while closing, and
  // the source goes last.
  if (m_format) avformat_close_input(&m_format);
  if (m_io) {
    // Freed through the context and not through the pointer first allocated, because libavformat
    // may have replaced the buffer. Freeing the context does not free it.
    av_freep(&m_io->buffer);
    avio_context_free(&m_io);
  }
  if (m_reader) {
    m_reader->Release();
    m_reader = nullptr;
  }
  m_file.Close();
  m_stream = nullptr;
  m_readerSize = m_readerPos = 0;
  m_duration = 0;
  m_tags.clear();
}

HRESULT CFfmpegDemux::Pause() {
  // Read before the base changes the state: only the step from stopped starts the thread, not a
  // pause while running.
  const bool starting = IsStopped();
  HRESULT hr = CBaseFilter::Pause();
  if (SUCCEEDED(hr) && starting && m_format) {
    std::lock_guard<std::mutex> hold(m_seekLock);
    StartStreaming();
  }
  return hr;
}

HRESULT CFfmpegDemux::Stop() {
  {
    // The lock is held only to raise the flag, then again for the join. Joining before the base's
    // Stop could wait forever on a thread that is itself waiting for a buffer.
    std::lock_guard<std::mutex> hold(m_seekLock);
    m_stopStreaming = true;
  }
  // Decommitting the allocators (in the base's Stop) wakes a thread waiting for a buffer.
  HRESULT hr = CBaseFilter::Stop();
  std::lock_guard<std::mutex> hold(m_seekLock);
  StopStreaming(false);
  return hr;
}

void CFfmpegDemux::StartStreaming() {
  // A thread that has run to its end but was not joined still counts as present here. Callers hold
  // m_seekLock.
  if (m_thread.joinable()) return;
  m_stopStreaming = false;
  for (auto& pin : m_outputs) pin->m_done = false;
  m_thread = std::thread([this] { Stream(); });
}

// With flush, the begin comes before the join, to free a thread blocked downstream, and the end
// comes after it, so that no old sample can follow the flush.
void CFfmpegDemux::StopStreaming(bool flush) {
  m_stopStreaming = true;
  if (flush)
    for (auto& pin : m_outputs)
      if (pin->IsConnected()) pin->DeliverBeginFlush();
  if (m_thread.joinable()) m_thread.join();
  if (flush)
    for (auto& pin : m_outputs)
      if (pin->IsConnected()) pin->DeliverEndFlush();
}

HRESULT CFfmpegDemux::Seek(LONGLONG position, bool keyFrame, const LONGLONG* stop) {
  std::lock_guard<std::mutex> hold(m_seekLock);
  if (!m_format) return VFW_E_NOT_CONNECTED;
  // The running thread reads the stop for each packet it sends on, so a change of the stop alone
  // takes effect without a restart.
  if (stop) m_stop = dshow::base::ClampStop(*stop);
  if (position < 0) return S_OK;  // the stop alone
  // Also true when the thread has already reached the end of the stream, so a seek after the end
  // flushes and plays again.
  const bool streaming = m_thread.joinable();
  StopStreaming(streaming);
  // From 100 ns units to FFmpeg's microseconds: 50000000 becomes 5000000.
  const int64_t target = av_rescale(position, AV_TIME_BASE, 10000000);
  // Backward: the key frame at or before the time.
  if (avformat_seek_file(m_format, -1, INT64_MIN, target, target, 0) < 0 &&
      av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD) < 0) {
    // The old thread is already joined; without a new one the pins would get nothing more.
    if (streaming) StartStreaming();
    return E_FAIL;
  }
  (void)keyFrame;  // FFmpeg seeks to key frames only
  m_segmentStart = position;
  m_position = position;
  m_newSegment = true;
  // If the filter has been stopped meanwhile, the new position waits for the next Pause to start
  // the thread.
  if (streaming && IsActive()) StartStreaming();
  return S_OK;
}

void CFfmpegDemux::EndPin(CDemuxOutputPin* pin) {
  // Marks the pin so that the closing loop of Stream does not end it a second time.
  pin->m_done = true;
  CDecoderCore* core = pin->Decoder();
  if (core && SUCCEEDED(core->Fault()) && core->Decode(nullptr, pin) == E_FAIL && FAILED(core->Fault()))
    NotifyEvent(EC_ERRORABORT, core->Fault(), 0);
  pin->DeliverEndOfStream();
}

void CFfmpegDemux::Stream() {
  AVPacket* packet = av_packet_alloc();
  if (!packet) {
    NotifyEvent(EC_ERRORABORT, E_OUTOFMEMORY, 0);
    return;
  }
  bool failed = false;
  HRESULT reason = VFW_E_UNSUPPORTED_STREAM;
  size_t open = 0;
  for (auto& pin : m_outputs)
    if (pin->IsConnected()) ++open;
  // Fixed for the whole run, since Seek changes the segment start only after joining the thread.
  const LONGLONG base = m_segmentStart.load();
  if (m_newSegment) {
    for (auto& pin : m_outputs)
      if (pin->IsConnected()) pin->DeliverNewSegment(base, m_stop.load(), 1.0);
  }
  // What a decoder holds belongs to the time before the seek.
  for (auto& pin : m_outputs)
    if (pin->Decoder()) pin->Decoder()->Flush();
  bool discontinuity = m_newSegment;
  m_newSegment = false;
  CReadCoverage coverage(m_format);

  while (!m_stopStreaming.load() && open > 0) {
    const int read = av_read_frame(m_format, packet);
    if (read < 0) {
      // A read fault always counts as a failure. Another error counts only while input is left; at
      // the end of the input it is taken as a normal end.
      failed = m_readFault.load() || (read != AVERROR_EOF && !avio_feof(m_format->pb));
      // A file cut after its index was written ends (or fails) before the
      // samples the index lists: its read ended early.
      for (auto& pin : m_outputs)
        if (pin->IsConnected() && !pin->m_done && coverage.StopsShort(m_format, pin->Stream())) m_readFault = true;
      if (m_readFault.load()) {
        failed = true;
        reason = HRESULT_FROM_WIN32(ERROR_READ_FAULT);
      }
      break;
    }
    coverage.Note(*packet);
    CDemuxOutputPin* pin = nullptr;
    for (auto& p : m_outputs)
      if (p->Stream() == packet->stream_index) pin = p.get();
    if (!pin || !pin->IsConnected() || pin->m_done) {
      av_packet_unref(packet);
      continue;
    }
    const AVStream* s = m_format->streams[packet->stream_index];
    // Falls back to the decoding time where a packet has no presentation time.
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    // Times count from the stream's own start: with a start of 90000 and a base of 1/90000 s,
    // 180000 becomes 10000000, one second. A packet with no time at all takes the furthest
    // position reached.
    LONGLONG start = ts != AV_NOPTS_VALUE
                         ? ToUnits(ts - (s->start_time != AV_NOPTS_VALUE ? s->start_time : 0), s->time_base)
                         : m_position.load();
    // An unknown duration becomes one unit, so the stop still lies after the start.
    LONGLONG stop = start + (packet->duration > 0 ? ToUnits(packet->duration, s->time_base) : 1);
    // The other pins go on until each passes the stop too; the loop ends when none is left open.
    if (start > m_stop.load()) {  // past the stop position: this pin ends here
      EndPin(pin);
      --open;
      av_packet_unref(packet);
      continue;
    }
    // Negative for packets between the key frame and the requested time: after a seek to 50000000
    // that lands on 48000000, the first packet starts at -2000000.
    REFERENCE_TIME t0 = start - base, t1 = stop - base;
    // Moves forward only, because the packets of several streams interleave and those before a
    // seek target must not pull the reported position back.
    if (start > m_position.load()) m_position = start;
    HRESULT hr = S_OK;
    if (CDecoderCore* core = pin->Decoder()) {
      // The decoder takes the packet as it is, in our time units.
      packet->pts = t0;
      // Cleared because it is still in the stream's time base and would not match the rebased
      // presentation time.
      packet->dts = AV_NOPTS_VALUE;
      packet->duration = packet->duration > 0 ? t1 - t0 : 0;
      hr = core->Decode(packet, pin);
      av_packet_unref(packet);
      // The core's own fault replaces the general reason, so the graph is told why decoding ended.
      if (hr == E_FAIL && FAILED(core->Fault())) reason = core->Fault();
    } else {
      IMediaSample* sample = nullptr;
      if (FAILED(pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0))) {
        av_packet_unref(packet);
        break;  // stopping: the allocator was decommitted
      }
      BYTE* data = nullptr;
      sample->GetPointer(&data);
      // Checked before the copy, which would otherwise write past the sample's buffer; it ends the
      // whole run as failed.
      if (packet->size > sample->GetSize()) {
        sample->Release();
        av_packet_unref(packet);
        failed = true;
        break;
      }
      std::memcpy(data, packet->data, static_cast<size_t>(packet->size));
      sample->SetActualDataLength(packet->size);
      sample->SetTime(&t0, &t1);
      sample->SetSyncPoint((packet->flags & AV_PKT_FLAG_KEY) ? TRUE : FALSE);
      sample->SetDiscontinuity(discontinuity ? TRUE : FALSE);
      discontinuity = false;
      hr = pin->Deliver(sample);
      sample->Release();
      av_packet_unref(packet);
    }
    // S_FALSE closes just this pin and the others play on. A failure code ends the run for all
    // pins, unless a stop or seek is under way, when failures are expected.
    if (hr != S_OK) {  // downstream wants no more on this pin
      pin->m_done = true;
      --open;
      if (FAILED(hr) && !m_stopStreaming.load()) {
        failed = true;
        break;
      }
    }
  }
  av_packet_free(&packet);
  if (m_stopStreaming.load()) return;  // a stop or a seek: no end of stream
  // The error is raised before the ends of stream below. After a failure the decoders are not
  // drained, but connected pins still open get their end, so downstream does not wait for more.
  if (failed) NotifyEvent(EC_ERRORABORT, reason, 0);
  for (auto& pin : m_outputs)
    if (pin->IsConnected() && !pin->m_done) {
      if (failed)
        pin->DeliverEndOfStream();
      else
        EndPin(pin.get());
    }
}

}  // namespace codecs
