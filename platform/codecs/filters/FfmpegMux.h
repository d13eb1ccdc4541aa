// AVI Mux and DV Mux on FFmpeg's muxers ("avi", "dv"): dynamic inputs
// ("Input 01", ...; whenever every input is connected a new one is added),
// one output ("AVI Out") of the byte-stream type, connected to a file writer
// whose input answers IStream: the mux writes the file through it with Seek
// and Write, and its index and header when every input has ended, before it
// passes the end of stream on (so the writer commits a finished file). The
// DV Mux connects to any other input too (a writer that appends what it
// gets, the AVI Mux): it then hands on each DV frame the muxer makes as one
// sample of a DV picture type (720 x 480 or 576, 'dvsd'), stamped by its
// number, the sound inside its DIF blocks.
//
// Inputs take any type the media-type table reads back as a codec the muxer
// can store. The header is written when the graph leaves the stopped state,
// with the streams of the inputs connected then. Samples are handed to
// FFmpeg's interleaver under one lock, from every input's streaming thread,
// at their start times (relative to the first sample of the run).
//
// IConfigInterleaving keeps the mode and the interleaving period; the period
// bounds how far the interleaver lets one stream run ahead of the others.
// Streams the muxer refuses fail the pause that starts the run; a write that
// fails aborts the run (EC_ERRORABORT). The file writer then keeps the old target.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow/base/filter.h"

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace codecs {

class CFfmpegMux;

class CMuxInputPin final : public CBaseInputPin {
 public:
  CMuxInputPin(CFfmpegMux* mux, CCritSec* lock, HRESULT* result, LPCWSTR name);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;

 private:
  friend class CFfmpegMux;
  CFfmpegMux* m_mux;
  AVStream* m_stream = nullptr;  // while a run writes
  int64_t m_last = INT64_MIN;    // the last time written, in the stream's units
  std::atomic<bool> m_ended{false};
};

class CMuxOutputPin final : public CBaseOutputPin {
 public:
  CMuxOutputPin(CFfmpegMux* mux, CCritSec* lock, HRESULT* result);
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
};

class CFfmpegMux final : public CBaseFilter, public IConfigInterleaving {
 public:
  CFfmpegMux(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  ~CFfmpegMux() override;
  static CUnknown* CreateAvi(IUnknown* outer, HRESULT* result);
  static CUnknown* CreateDv(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  // IConfigInterleaving
  HRESULT put_Mode(InterleavingMode mode) override;
  HRESULT get_Mode(InterleavingMode* mode) override;
  HRESULT put_Interleaving(const REFERENCE_TIME* leaving, const REFERENCE_TIME* preroll) override;
  HRESULT get_Interleaving(REFERENCE_TIME* leaving, REFERENCE_TIME* preroll) override;

 private:
  friend class CMuxInputPin;
  friend class CMuxOutputPin;
  void AddInput();
  HRESULT Open();  // the header, at the first pause of a run
  void Close();
  HRESULT Write(CMuxInputPin* pin, IMediaSample* sample);
  void InputEnded();
  void Fail(HRESULT why);
  static int WriteBytes(void* opaque, uint8_t* buffer, int size);  // FFmpeg 5 passes it non-const
  // The DV Mux without a byte stream downstream: its frames as DV pictures.
  HRESULT DvFrameType(CMediaType* type);
  HRESULT DeliverFrames(const uint8_t* bytes, int size);
  static int64_t SeekBytes(void* opaque, int64_t offset, int whence);

  CCritSec m_lock;
  std::vector<std::unique_ptr<CMuxInputPin>> m_inputs;
  CMuxOutputPin m_output;
  const char* m_format;

  std::mutex m_write;  // the muxer, the stream below and the fields after it
  IStream* m_stream = nullptr;  // null: the DV Mux hands its frames on as samples
  std::vector<BYTE> m_pending;  // the bytes of the frame not yet whole
  REFERENCE_TIME m_frames = 0;  // frames handed on in this run
  AVFormatContext* m_ctx = nullptr;
  AVIOContext* m_io = nullptr;
  AVPacket* m_packet = nullptr;
  bool m_failed = false;
  bool m_finished = false;
  REFERENCE_TIME m_base = -1;
  InterleavingMode m_mode = INTERLEAVE_NONE;
  REFERENCE_TIME m_leaving = 10000000, m_preroll = 0;
};

}  // namespace codecs
