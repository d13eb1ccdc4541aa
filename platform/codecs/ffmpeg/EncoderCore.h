// The encoding half that the compressors and the writers share: one FFmpeg
// encoder for one stream of raw pictures or PCM.
//
//   CEncoderCore core;
//   EncoderSettings s;                 // defaults: the encoder's own choices
//   s.bitRate = 1500000;               // a cap (RateControl.h)
//   HRESULT hr = core.Open(avcodec_find_encoder_by_name("mpeg4"), inputType, s);
//   core.Feed(sample, sink);           // per media sample (streaming thread)
//   core.Drain(sink);                  // at the end of the stream
//
// Open takes the connected input type (any raw picture layout the media-type
// table reads: I420, YV12, YUY2, UYVY, RGB24, RGB32 ..., bottom-up RGB as
// bitmaps are; PCM of 8, 16, 24, 32-bit integer or float) and brings it to
// the encoder's layout with libswscale (pictures, also to another size) or
// libswresample (sound, also to another rate or channel count). The
// settings choose what the encoder writes; a zero or negative value leaves
// the choice to the input or the encoder (a sample rate or frame rate the
// encoder does not take becomes the nearest it does). VFW_E_TYPE_NOT_ACCEPTED when the input
// is not raw or the encoder cannot be opened with it (an H.263 encoder takes
// only the H.263 picture sizes).
//
// Feed hands every packet the encoder makes to the sink, with its times in
// the encoder's time base counted from the stream's first sample (Base(),
// 100 ns); Times() gives a packet's 100 ns start and stop. Packets of side
// data only (a FLAC encoder's last stream information) are not handed on.
// The sink's answer other than S_OK stops the feeding and is returned. An
// encoder fault gives E_FAIL and sets Fault(); later feeding is refused
// (S_FALSE) until the core is opened again. One streaming thread at a time;
// the owner serialises Open and Close against it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dshow/base/filter.h"

struct AVAudioFifo;
struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct AVRational;
struct SwrContext;
struct SwsContext;

namespace codecs {

struct EncoderSettings {
  double quality = -1;      // video: 0..1 as a fixed quantiser; negative: by bitrate or default
  long keyFrameRate = -1;   // video: the picture group; negative: the encoder's default
  int64_t bitRate = 0;      // bits per second as a cap; 0: the encoder's default
  int width = 0;            // video: the picture written; 0: the input's
  int height = 0;
  int pixelFormat = -1;     // video: FFmpeg's layout; negative: the encoder's first
  int frameRateNum = 0;     // video: pictures per second as a fraction; 0: the input's
  int frameRateDen = 1;
  int sampleRate = 0;       // audio: 0: the input's (or the encoder's nearest)
  int channels = 0;         // audio: 0: the input's
  bool globalHeader = false;  // codec headers out of band, as some containers want
  bool squarePixels = true;   // video: a 1:1 picture aspect on the encoder
  std::string options;        // FFmpeg's encoder options, "key=value:key=value" (they win)
};

class CEncoderCore {
 public:
  // The sink of packets: pts/dts/duration in the encoder's time base.
  using Sink = std::function<HRESULT(AVPacket& packet)>;

  CEncoderCore() = default;
  CEncoderCore(const CEncoderCore&) = delete;
  CEncoderCore& operator=(const CEncoderCore&) = delete;
  ~CEncoderCore();

  // The input parameters of a raw picture or PCM type; false for anything else.
  static bool RawParameters(const AM_MEDIA_TYPE& type, bool video, AVCodecParameters* par);
  // Whether the encoder could be opened for the input with these settings.
  static HRESULT Check(const AVCodec* codec, const AM_MEDIA_TYPE& in, const EncoderSettings& settings);

  HRESULT Open(const AVCodec* codec, const AM_MEDIA_TYPE& in, const EncoderSettings& settings);
  void Close();
  bool IsOpen() const { return m_ctx != nullptr; }
  bool Video() const { return m_video; }
  AVCodecContext* Context() const { return m_ctx; }

  // The compressed type of what the encoder writes (the media-type table's).
  HRESULT OutputType(CMediaType* type) const;
  // The bytes of the largest packet to expect.
  long BufferSize() const { return m_outBuffer; }

  // One sample of raw data with its times (a picture without a time follows the last).
  HRESULT Feed(IMediaSample* sample, const Sink& sink);
  HRESULT FeedPicture(const BYTE* data, long length, bool timed, REFERENCE_TIME start, const Sink& sink);
  HRESULT FeedSound(const BYTE* data, long length, const Sink& sink);
  // Sends what is gathered and drains the encoder.
  HRESULT Drain(const Sink& sink);

  REFERENCE_TIME Base() const { return m_base; }
  // A packet's start and stop (100 ns, graph time); false when it has no time.
  bool Times(const AVPacket& packet, REFERENCE_TIME* start, REFERENCE_TIME* stop) const;
  HRESULT Fault() const { return m_fault; }

 private:
  static AVCodecContext* Configure(const AVCodec* codec, const AVCodecParameters& par, AVRational rate,
                                   const EncoderSettings& s);
  HRESULT Encode(AVFrame* frame, const Sink& sink);  // null: drain
  HRESULT SendAudio(bool last, const Sink& sink);
  HRESULT Abort(HRESULT why);
  void Start(REFERENCE_TIME time);

  const AVCodec* m_codec = nullptr;
  AVCodecContext* m_ctx = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  SwsContext* m_sws = nullptr;
  SwrContext* m_swr = nullptr;
  AVAudioFifo* m_fifo = nullptr;
  bool m_video = false;
  int m_srcFormat = -1;  // the input's pixel or sample layout
  int m_srcWidth = 0, m_srcHeight = 0, m_srcStride = 0;
  bool m_srcFlipped = false;
  int m_srcRate = 0, m_srcChannels = 0;
  int64_t m_pts = 0;
  REFERENCE_TIME m_base = 0;  // the time of the stream's first sample
  bool m_started = false;
  bool m_drained = false;
  HRESULT m_fault = S_OK;
  long m_outBuffer = 0;
};

}  // namespace codecs
