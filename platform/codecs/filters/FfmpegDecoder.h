// The decoder on FFmpeg's decoders, registered under the class id of every
// filter row of the default video and audio decoder lists and answering to
// the one it was created under.
//
// A transform filter ("XForm In", "XForm Out"; seeking passes upstream). Its
// input takes any compressed audio or video type the media-type table reads
// back and FFmpeg can decode (raw video and PCM are refused: they need no
// decoder). The output gives video as I420 (planar 4:2:0, the picture's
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

#include <vector>

#include "platform/dshow/base/transform.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace codecs {

class CFfmpegDecoder final : public CTransformFilter {
 public:
  CFfmpegDecoder(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  ~CFfmpegDecoder() override;
  static CUnknown* Create(IUnknown* outer, HRESULT* result, REFCLSID clsid);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
  HRESULT BreakConnect(PIN_DIRECTION direction) override;
  // A packet gives any number of pictures or sound blocks: decoding delivers
  // them itself (under the base's receive lock).
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;

 private:
  HRESULT OpenDecoder(const CMediaType& type);
  void CloseDecoder();
  HRESULT Decode(const AVPacket* packet);  // null: drain
  HRESULT DeliverVideo(const AVFrame* frame);
  HRESULT DeliverAudio(const AVFrame* frame);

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
