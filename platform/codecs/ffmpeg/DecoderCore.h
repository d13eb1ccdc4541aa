// The decoding half that the decoder filters and the decoding source share:
// one FFmpeg decoder for one stream, the uncompressed types it can put out,
// and the delivery of what it decodes through an output pin.
//
// Pictures go out as I420 (the picture's width as stride), YUY2, RGB32 or
// RGB24 (bottom-up, BT.601 studio range), in that order of offer, from the
// planar 8-bit 4:2:0 or 4:2:2 pictures the decoder gives (other layouts, such
// as a GIF's palette, 4:4:4 or 10-bit pictures, are first brought to planar
// 4:2:0 with libswscale); sound as 16-bit PCM at the
// stream's rate and channels (extensible above two channels), cut into
// pieces of at most one buffer. Packet times are in 100 ns units and come
// back on the decoded samples (a picture without a time follows the last).
//
// A packet that fails to decode is skipped (a broken packet); five hundred in
// a row, a picture of another size, or sound the converter cannot
// take end the stream: Decode then gives E_FAIL, Fault() the reason for the
// owner to report (EC_ERRORABORT), and later packets are refused (S_FALSE)
// until Flush. Called by one streaming thread at a time; the owner
// serialises Open, Close and Flush against it.
#pragma once

#include <vector>

#include "platform/dshow/base/filter.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace codecs {

class CDecoderCore {
 public:
  CDecoderCore() = default;
  CDecoderCore(const CDecoderCore&) = delete;
  CDecoderCore& operator=(const CDecoderCore&) = delete;
  ~CDecoderCore();

  // Whether FFmpeg has a decoder for the stream and the stream needs one
  // (uncompressed pictures and linear PCM do not).
  static bool Decodable(const AVCodecParameters& par);

  // Opens a decoder for the stream; `frameTime` is the time per picture to
  // assume where a packet gives none (100 ns). VFW_E_TYPE_NOT_ACCEPTED when
  // FFmpeg cannot decode it.
  HRESULT Open(const AVCodecParameters& par, REFERENCE_TIME frameTime);
  void Close();
  bool IsOpen() const { return m_ctx != nullptr; }
  bool Video() const { return m_video; }

  // The types offered, in order, and the one chosen (the first until Select).
  const std::vector<CMediaType>& OutputTypes() const { return m_outTypes; }
  HRESULT CheckOutput(const CMediaType& type) const;
  HRESULT Select(const CMediaType& type);
  // The bytes of one output buffer: a picture at 32 bits, or one second of sound.
  LONG BufferSize() const { return m_outBuffer; }

  // Decodes a packet (null: drains the decoder, then makes it ready for the
  // next run) and delivers what comes out through `pin`: S_OK, what
  // downstream answered when it was not S_OK, or E_FAIL (see Fault()).
  HRESULT Decode(const AVPacket* packet, CBaseOutputPin* pin);
  // A packet from a media sample: its bytes, times and key-frame mark.
  HRESULT DecodeSample(IMediaSample* sample, CBaseOutputPin* pin);
  // Drops what the decoder holds and clears a fault (a flush, a seek).
  void Flush();
  HRESULT Fault() const { return m_fault; }

 private:
  HRESULT DeliverVideo(const AVFrame* frame, CBaseOutputPin* pin);
  HRESULT DeliverAudio(const AVFrame* frame, CBaseOutputPin* pin);
  HRESULT Abort(HRESULT reason);

  AVCodecContext* m_ctx = nullptr;
  AVFrame* m_frame = nullptr;
  SwrContext* m_swr = nullptr;
  SwsContext* m_sws = nullptr;  // pictures of other layouts to planar 4:2:0
  AVFrame* m_planar = nullptr;
  bool m_video = false;
  std::vector<CMediaType> m_outTypes;
  int m_outFormat = 0;
  LONG m_outBuffer = 0;
  int m_width = 0, m_height = 0, m_rate = 0, m_channels = 0;
  REFERENCE_TIME m_frameTime = 0;
  REFERENCE_TIME m_next = 0;  // where the next output starts when a frame has no time
  int m_failures = 0;
  HRESULT m_fault = S_OK;
};

}  // namespace codecs
