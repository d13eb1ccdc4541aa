// The decoder on FFmpeg's decoders, registered under the class id of every
// filter row of the default video and audio decoder lists and answering to
// the one it was created under.
//
// Input pin "In": any compressed audio or video type the media-type table
// reads back and FFmpeg can decode (raw video and PCM are refused: they need
// no decoder). Output pin "Out": video as I420 (planar 4:2:0, the picture's
// width as stride), audio as 16-bit PCM at the stream's rate and channels
// (extensible above two channels). Pictures are offered as I420 first, then
// YUY2, RGB32 and RGB24 (bottom-up, BT.601 studio range); any planar 8-bit YUV
// layout the decoder gives is brought there by picking chroma samples;
// pictures of other kinds fail the stream (EC_ERRORABORT).
//
// Decoding runs on the upstream streaming thread inside Receive; the end of
// stream first drains the decoder. A flush drops what the decoder holds. A
// sample that fails to decode is skipped (a broken packet), five hundred in a
// row abort the stream.
#pragma once

#include <mutex>
#include <vector>

#include "platform/dshow/base/filter.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace codecs {

class CFfmpegDecoder;

class CDecoderInputPin final : public CBaseInputPin {
 public:
  CDecoderInputPin(CFfmpegDecoder* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CFfmpegDecoder* m_decoder;
};

class CDecoderOutputPin final : public CBaseOutputPin {
 public:
  CDecoderOutputPin(CFfmpegDecoder* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 private:
  CFfmpegDecoder* m_decoder;
};

class CFfmpegDecoder final : public CBaseFilter {
 public:
  CFfmpegDecoder(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  ~CFfmpegDecoder() override;
  static CUnknown* Create(IUnknown* outer, HRESULT* result, REFCLSID clsid);

  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;

 private:
  friend class CDecoderInputPin;
  friend class CDecoderOutputPin;
  HRESULT OpenDecoder(const CMediaType& type);
  void CloseDecoder();
  HRESULT Decode(const AVPacket* packet);  // null: drain
  HRESULT DeliverFrame(const AVFrame* frame);
  HRESULT DeliverVideo(const AVFrame* frame);
  HRESULT DeliverAudio(const AVFrame* frame);

  CCritSec m_lock;
  std::mutex m_receiveLock;
  CDecoderInputPin m_input;
  CDecoderOutputPin m_output;

  AVCodecContext* m_ctx = nullptr;
  AVFrame* m_frame = nullptr;
  SwrContext* m_swr = nullptr;
  bool m_video = false;
  std::vector<CMediaType> m_outTypes;  // what the output pin offers, in order
  int m_outFormat = 0;                 // the offered type the output is connected with
  LONG m_outBuffer = 0;
  int m_width = 0, m_height = 0, m_rate = 0, m_channels = 0;
  REFERENCE_TIME m_frameTime = 0;
  REFERENCE_TIME m_next = 0;  // where the next output starts when a frame has no time
  int m_failures = 0;
  bool m_aborted = false;
};

}  // namespace codecs
