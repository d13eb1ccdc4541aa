// The decoder on FFmpeg's decoders, registered under the class id of every
// filter row of the default video and audio decoder lists and answering to
// the one it was created under.
//
// A transform filter ("XForm In", "XForm Out"; seeking passes upstream). Its
// input takes any compressed audio or video type the media-type table reads
// back and FFmpeg can decode (raw video and PCM are refused: they need no
// decoder); a subclass may narrow that (Accepts). What it puts out and how a
// stream that cannot be decoded ends are the decoder core's
// (ffmpeg/DecoderCore.h); such an end goes to the graph as EC_ERRORABORT.
//
// Decoding runs on the upstream streaming thread inside Receive; the end of
// stream first drains the decoder. A flush drops what the decoder holds.
#pragma once

#include "platform/codecs/ffmpeg/DecoderCore.h"
#include "platform/dshow/base/transform.h"

namespace codecs {

class CFfmpegDecoder : public CTransformFilter {
 public:
  CFfmpegDecoder(IUnknown* outer, HRESULT* result, REFCLSID clsid, const char* name = "FFmpeg decoder");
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

 protected:
  // Whether the filter takes an input of this type, read back as `par`
  // (FFmpeg has a decoder for it and it needs one).
  virtual bool Accepts(const CMediaType& type, const AVCodecParameters& par) const;

 private:
  HRESULT Finish(HRESULT hr);  // reports the end of a stream the core could not decode

  CDecoderCore m_core;
};

}  // namespace codecs
