// The splitter on FFmpeg's demuxers, registered under the class id of every
// splitter the file types name (AVI, WAV, MPEG-1, MPEG-2, OGG, Matroska, FLV,
// AC-3, RealMedia, DV, MP4 ...) and answering to the one it was created under.
//
// Its input pin ("Input") takes a byte stream and reads it through the
// upstream pin's IAsyncReader with an I/O context of its own: FFmpeg opens no
// file, URL or second resource (nested opens are refused). The output pins
// are made when the input connects, one per audio or video stream whose codec
// the media-type table knows ("Video", "Audio", "Audio 2" ...), and go when it
// disconnects. A file FFmpeg cannot read makes the connection fail. The
// file's tags (its container's, and its first stream's where the container
// keeps them there) are answered through IFilterTagSource from the open on.
//
// One streaming thread of the filter's own reads packets from pause to stop
// and delivers each to its pin (start and stop times relative to the last
// seek, key frames as sync points); every pin gets the end of stream when the
// file ends or a read fails (the failure also goes to the graph as
// EC_ERRORABORT). Output pins answer IMediaSeeking: duration, position, and
// absolute seeks (to the key frame at or before the time) that flush, stop
// the thread, seek and restart it, from any thread.
//
// The same filter serves the sources that read a file themselves (no input
// pin; OpenFile), and the one that decodes too: each of its pins then has a
// decoder core (ffmpeg/DecoderCore.h), is fed the packets of its stream and
// puts out pictures and PCM (uncompressed pictures go out as they are); the
// end of stream drains the core first, a seek flushes it, and a stream the
// core cannot decode ends with EC_ERRORABORT.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/codecs/ffmpeg/DecoderCore.h"
#include "platform/codecs/ffmpeg/Metadata.h"
#include "platform/dshow/base/asyncio.h"
#include "platform/dshow/base/filter.h"
#include "platform/dshow/base/seeking.h"
#include "platform/dshow/tag_interfaces.h"

struct AVFormatContext;
struct AVIOContext;

namespace codecs {

class CFfmpegDemux;

class CDemuxInputPin final : public CBasePin {
 public:
  CDemuxInputPin(CFfmpegDemux* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* connector) override;
  HRESULT BreakConnect() override;
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }

 private:
  CFfmpegDemux* m_demux;
};

// IMediaSeeking over the whole demux, for its output pins and for the
// sources that answer it on the filter as well. Relative places are taken
// from where the demux is; a stop alone moves only the stop.
class CDemuxSeeking : public CMediaTimeSeeking {
 public:
  explicit CDemuxSeeking(CFfmpegDemux* demux) : m_demux(demux) {}
  virtual ~CDemuxSeeking() = default;

 protected:
  LONGLONG SeekDuration() override;
  LONGLONG SeekCurrent() override;
  LONGLONG SeekStop() override;
  HRESULT ApplySeek(const dshow::base::SeekRequest& request) override;

 private:
  CFfmpegDemux* m_demux;
};

// An output pin: the stream's packets as they are (the type of the media-type
// table), or, with a decoder core, what the core makes of them (its types).
class CDemuxOutputPin final : public CBaseOutputPin, public CDemuxSeeking {
 public:
  CDemuxOutputPin(CFfmpegDemux* filter, CCritSec* lock, HRESULT* result, LPCWSTR name, int stream,
                  const CMediaType& type, LONG bufferSize, std::unique_ptr<CDecoderCore> decoder);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  int Stream() const { return m_stream; }
  CDecoderCore* Decoder() const { return m_decoder.get(); }

 private:
  friend class CFfmpegDemux;
  int m_stream;
  CMediaType m_type;
  LONG m_bufferSize;
  std::unique_ptr<CDecoderCore> m_decoder;
  bool m_done = false;  // downstream wants no more (streaming thread only)
};

// What the demux is: a splitter behind a file source, a source that reads
// its file itself, or a source that also decodes every stream.
enum class DemuxRole { Splitter, Source, DecodingSource };

class CFfmpegDemux : public CBaseFilter, public IFilterTagSource {
 public:
  CFfmpegDemux(IUnknown* outer, HRESULT* result, REFCLSID clsid, DemuxRole role = DemuxRole::Splitter,
               const char* name = "FFmpeg demux");
  ~CFfmpegDemux() override;
  // One factory per class id it is registered under (see RegisterFilters).
  static CUnknown* Create(IUnknown* outer, HRESULT* result, REFCLSID clsid);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IFilterTagSource: the open file's tags under the frame ids (FrameTags),
  // none while no file is open.
  HRESULT GetCount(int* count) override;
  HRESULT GetItemLengths(int* nameLength, int* valueLength, int index) override;
  HRESULT GetItem(char* name, char* value, int index) override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;
  HRESULT Pause() override;

  // From the input pin: the bytes through the upstream reader.
  HRESULT Open(IAsyncReader* reader);
  // For the sources: the bytes of a file (a UTF-8 path) read directly.
  HRESULT OpenFile(const std::string& path);
  // For the sources that make their bytes themselves (a disc's title, a CD
  // track): the stream stays the caller's and must outlive the open (Close).
  HRESULT OpenStream(CAsyncStream* stream);
  void Close();

  // From the output pins' IMediaSeeking.
  LONGLONG Duration() const { return m_duration; }
  LONGLONG Position() const { return m_position.load(); }
  LONGLONG StopTime() const { return m_stop.load(); }
  HRESULT Seek(LONGLONG position, bool keyFrame, const LONGLONG* stop);

 protected:
  DemuxRole Role() const { return m_role; }
  // The open file's container (null while none is open).
  const AVFormatContext* Format() const { return m_format; }
  CCritSec m_lock;

 private:
  HRESULT OpenFormat();
  void EndPin(CDemuxOutputPin* pin);
  void StartStreaming();
  void StopStreaming(bool flush);
  void Stream();
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekStream(void* opaque, int64_t offset, int whence);

  DemuxRole m_role;
  std::mutex m_seekLock;  // one seek or state change of the thread at a time
  CDemuxInputPin m_input;
  std::vector<std::unique_ptr<CDemuxOutputPin>> m_outputs;
  // Pins of an earlier input: a caller that enumerated them may still hold
  // them (their references count on the filter), so they live as long as it.
  std::vector<std::unique_ptr<CDemuxOutputPin>> m_retired;

  IAsyncReader* m_reader = nullptr;  // the splitter's bytes
  CFileStream m_file;                // or a source's
  CAsyncStream* m_stream = nullptr;  // the source's bytes: m_file or the caller's
  LONGLONG m_readerPos = 0, m_readerSize = 0;
  // A read ended before the length the input had when it was opened (the
  // file was cut or truncated meanwhile) or failed: the stream ends with
  // ERROR_READ_FAULT, not as a normal end.
  std::atomic<bool> m_readFault{false};
  AVFormatContext* m_format = nullptr;
  AVIOContext* m_io = nullptr;
  TagList m_tags;  // read at open

  std::thread m_thread;
  std::atomic<bool> m_stopStreaming{false};
  LONGLONG m_duration = 0;                  // 100 ns
  std::atomic<LONGLONG> m_position{0};      // start of the segment now delivered, then the latest sample
  std::atomic<LONGLONG> m_segmentStart{0};  // the time the last seek asked for
  std::atomic<LONGLONG> m_stop{0};
  bool m_newSegment = true;
};

}  // namespace codecs
