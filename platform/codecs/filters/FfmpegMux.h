// The muxes on FFmpeg's muxers, one class under the id of each row: AVI Mux
// ("avi"), DV Mux ("dv"), Ogg Mux ("ogg"), Matroska Mux ("matroska"), FLAC
// Mux ("flac") and Animated GIF Mux ("gif"). Dynamic inputs ("Input 01", ...;
// whenever every input is connected a new one is added; the FLAC and Animated
// GIF Muxes have one, as their files hold one stream), one output of the
// byte-stream type, connected to a file writer whose input answers IStream:
// the mux writes the file through it with Seek and Write, and its index and
// header when every input has ended, before it passes the end of stream on
// (so the writer commits a finished file).
// The DV Mux connects to any other input too (a writer that appends what it
// gets, the AVI Mux): it then hands on each DV frame the muxer makes as one
// sample of a DV picture type (720 x 480 or 576, 'dvsd'), stamped by its
// number, the sound inside its DIF blocks.
//
// Inputs take any type the media-type table reads back as a codec the muxer
// can store (Matroska also any codec with a FOURCC or wave format tag, as a
// VfW or ACM track). Raw pictures and PCM are stored as they are by AVI and
// DV (and PCM by Matroska); the other rows encode them with the encoder core
// into the muxer's own codec of that kind (Ogg: Theora and Vorbis; Matroska
// pictures: H.264; FLAC: FLAC; Animated GIF: GIF). The Animated GIF Mux also
// takes the picture encoders' GIF pictures, one per frame, whose images (with
// their own colour tables) become the animation's frames as they are.
//
// The header is written when the graph leaves the stopped state, with the
// streams of the inputs connected then. Samples are handed to FFmpeg's
// interleaver under one lock, from every input's streaming thread, at their
// start times (relative to the first sample of the run). Matroska keeps the
// pictures' presentation times (their decoding times follow from them, for
// pictures up to two ahead of their turn), and an H.264 or HEVC byte stream
// without a configuration in its type gets the one its first pictures carry:
// the header waits for it, holding what comes before. A FLAC file's stream
// information gets the number of samples written. IAnimatedGifMux::SetLoop
// chooses whether the animation repeats (it does unless told otherwise); it
// takes effect at the next run.
//
// IConfigInterleaving keeps the mode and the interleaving period; the period
// bounds how far the interleaver lets one stream run ahead of the others.
// Streams the muxer refuses fail the pause that starts the run; a write that
// fails aborts the run (EC_ERRORABORT). The file writer then keeps the old target.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "platform/codecs/ffmpeg/EncoderCore.h"
#include "platform/dshow/base/filter.h"


struct AVBSFContext;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace codecs {

class CFfmpegMux;
struct MuxRow;


class CMuxInputPin final : public CBaseInputPin {
 public:
  CMuxInputPin(CFfmpegMux* mux, CCritSec* lock, HRESULT* result, LPCWSTR name);
  ~CMuxInputPin() override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;

 private:
  friend class CFfmpegMux;
  CFfmpegMux* m_mux;
  AVStream* m_stream = nullptr;  // while a run writes
  int64_t m_last = INT64_MIN;    // the last time written, in the stream's units
  int64_t m_end = 0;             // the end of the last packet written, in the stream's units
  std::array<int64_t, 3> m_reorder{};       // the last presentation times, for the decoding times
  AVBSFContext* m_headerFilter = nullptr;  // finds the codec header in the first pictures
  std::unique_ptr<CEncoderCore> m_encoder;    // raw input the muxer does not store
  bool m_gifPictures = false;                 // whole GIF pictures, one a frame
  std::vector<uint8_t> m_frame;               // such a picture as a frame of the animation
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

class CFfmpegMux final : public CBaseFilter, public IConfigInterleaving, public IAnimatedGifMux {
 public:
  CFfmpegMux(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  ~CFfmpegMux() override;
  static CUnknown* CreateAvi(IUnknown* outer, HRESULT* result);
  static CUnknown* CreateDv(IUnknown* outer, HRESULT* result);
  // Any row by its class id (E_FAIL for an id no row has).
  static CUnknown* Create(IUnknown* outer, HRESULT* result, REFCLSID clsid);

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

  // IAnimatedGifMux (the Animated GIF Mux only)
  HRESULT SetLoop(bool loop) override;

 private:
  friend class CMuxInputPin;
  friend class CMuxOutputPin;
  void AddInput();
  HRESULT Open();  // the header, at the first pause of a run
  void Close();
  HRESULT Write(CMuxInputPin* pin, IMediaSample* sample);
  HRESULT Store(CMuxInputPin* pin, IMediaSample* sample);   // under m_write
  HRESULT Encode(CMuxInputPin* pin, IMediaSample* sample);  // under m_write
  HRESULT WritePacket(CMuxInputPin* pin, AVPacket& packet);  // an encoder's, under m_write
  HRESULT OpenEncoder(CMuxInputPin* pin, AVStream* st);
  void Drain(CMuxInputPin* pin);
  bool CountSamples(CMuxInputPin* pin);  // under m_write, before the trailer
  // Under m_write: the decoding time of a picture by its presentation time,
  // the codec header from a picture, the header, and a packet to the muxer.
  int64_t DecodingTime(CMuxInputPin* pin, int64_t pts, int64_t duration);
  void TakeHeader(CMuxInputPin* pin);
  bool Pending() const;
  HRESULT WriteHeader();
  HRESULT Send(AVPacket* packet);
  static constexpr size_t kMostWaiting = 512;
  void InputEnded();
  void Fail(HRESULT why);
  static int WriteBytes(void* opaque, uint8_t* buffer, int size);  // FFmpeg 5 passes it non-const
  // The DV Mux without a byte stream downstream: its frames as DV pictures.
  HRESULT DvFrameType(CMediaType* type);
  HRESULT DeliverFrames(const uint8_t* bytes, int size);
  static int64_t SeekBytes(void* opaque, int64_t offset, int whence);

  const MuxRow& m_row;  // before the output pin, which takes its name
  CCritSec m_lock;
  std::vector<std::unique_ptr<CMuxInputPin>> m_inputs;
  CMuxOutputPin m_output;

  std::mutex m_write;  // the muxer, the stream below and the fields after it
  IStream* m_stream = nullptr;  // null: the DV Mux hands its frames on as samples
  std::vector<BYTE> m_pending;  // the bytes of the frame not yet whole
  REFERENCE_TIME m_frames = 0;  // frames handed on in this run
  AVFormatContext* m_ctx = nullptr;
  AVIOContext* m_io = nullptr;
  AVPacket* m_packet = nullptr;
  AVPacket* m_held = nullptr;            // what the header filter gives back
  std::vector<AVPacket*> m_waiting;      // packets before the header
  bool m_headerWritten = false;
  bool m_failed = false;
  bool m_finished = false;
  REFERENCE_TIME m_base = -1;
  InterleavingMode m_mode = INTERLEAVE_NONE;
  REFERENCE_TIME m_leaving = 10000000, m_preroll = 0;
  bool m_loop = true;
};

}  // namespace codecs
