// The compressors on FFmpeg's encoders: one class, one row per codec (class
// id, the name the compressor categories list it under, FFmpeg's encoder,
// the FOURCC a row writes instead of the media-type table's).
//
// A transform filter ("XForm In", "XForm Out"). A video row takes the raw
// pictures the media-type table reads back (I420, YV12, YUY2, UYVY, RGB24,
// RGB32 ...; bottom-up RGB as bitmaps are) and brings them to the encoder's
// pixel layout (and, for DV, to the standard's picture size); an audio row
// takes PCM (8, 16, 24, 32-bit integer or float) and brings it to the
// encoder's sample layout and, where the encoder takes only some rates, to
// the nearest of them. An input the encoder cannot be opened with is refused
// at connection (an H.263 row takes only the H.263 picture sizes).
//
// The output pin answers IAMVideoCompression (video rows: quality 0..1 as a
// fixed quantiser, key-frame rate as the picture group; negative: the
// encoder's default) and IAMStreamConfig (the output type; SetFormat takes
// the bit rate of a type of the connected kind: VIDEOINFOHEADER dwBitRate,
// WAVEFORMATEX nAvgBytesPerSec). The DV row answers IDVEnc on the filter
// (NTSC 720x480 or PAL 720x576, DVSD, full size only). Settings take effect
// when the stream next starts: the encoder is opened anew at every run.
//
// Encoding runs on the upstream streaming thread inside Receive; the end of
// stream drains the encoder before it passes on. An encoder that fails
// aborts the stream (EC_ERRORABORT).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/codecs/ffmpeg/EncoderCore.h"
#include "platform/dshow/base/transform.h"

struct AVCodec;

namespace codecs {

struct EncoderEntry {
  CLSID clsid;
  const char* name;     // the friendly name of its compressor category record
  const char* encoder;  // FFmpeg's encoder
  bool video;
  DWORD fourcc;  // video: the bitmap header's compression when not the table's (0: the table's)
};

// Every compressor row (kEncoderRowCount of them); EncoderPresent is false
// for a row whose encoder this FFmpeg lacks: it is neither registered nor listed.
inline constexpr size_t kEncoderRowCount = 32;
const EncoderEntry* EncoderEntries(size_t* count);
bool EncoderPresent(const EncoderEntry& row);
const EncoderEntry* FindEncoder(REFCLSID clsid);

// Records the present rows in the video and audio compressor categories (the
// filter mapper's records, which the system device enumerator lists), or
// removes every row's record.
HRESULT RegisterCompressors(bool doRegister);

class CFfmpegEncoder;

class CEncoderOutputPin final : public CTransformOutputPin, public IAMVideoCompression, public IAMStreamConfig {
 public:
  CEncoderOutputPin(const char* objectName, CFfmpegEncoder* filter, HRESULT* result, LPCWSTR pinName);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT put_KeyFrameRate(LONG rate) override;
  HRESULT get_KeyFrameRate(LONG* rate) override;
  HRESULT put_PFramesPerKeyFrame(LONG frames) override;
  HRESULT get_PFramesPerKeyFrame(LONG* frames) override;
  HRESULT put_Quality(double quality) override;
  HRESULT get_Quality(double* quality) override;
  HRESULT put_WindowSize(ULONGLONG size) override;
  HRESULT get_WindowSize(ULONGLONG* size) override;
  HRESULT GetInfo(LPWSTR version, int* versionSize, LPWSTR description, int* descriptionSize, LONG* defaultKeyFrameRate,
                  LONG* defaultPFramesPerKey, double* defaultQuality, LONG* capabilities) override;
  HRESULT OverrideKeyFrame(LONG frame) override;
  HRESULT OverrideFrameSize(LONG frame, LONG size) override;

  HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
  HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
  HRESULT GetNumberOfCapabilities(int* count, int* size) override;
  HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

 private:
  CFfmpegEncoder* m_encoder;
};

class CFfmpegEncoder final : public CTransformFilter, public IDVEnc {
 public:
  CFfmpegEncoder(IUnknown* outer, HRESULT* result, const EncoderEntry& row);
  ~CFfmpegEncoder() override;
  // Fails with REGDB_E_CLASSNOTREG for a class id of no present row.
  static CUnknown* Create(IUnknown* outer, HRESULT* result, REFCLSID clsid);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
  HRESULT BreakConnect(PIN_DIRECTION direction) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  bool CreatePins() override;

  // IDVEnc (the DV row).
  HRESULT get_IFormatResolution(int* videoFormat, int* dvFormat, int* resolution, BYTE withInfo, DVINFO* info) override;
  HRESULT put_IFormatResolution(int videoFormat, int dvFormat, int resolution, BYTE withInfo, DVINFO* info) override;

 private:
  friend class CEncoderOutputPin;
  // The settings of now as the core takes them (DV: the standard's picture).
  EncoderSettings Settings(const CMediaType& in);
  HRESULT Reopen();
  HRESULT Abort(HRESULT why);
  HRESULT Deliver(AVPacket& packet);
  bool IsDv() const;

  const EncoderEntry m_row;
  const AVCodec* m_codec = nullptr;
  CCritSec m_settings;  // the values below, set from any thread
  double m_quality = -1;
  LONG m_keyFrameRate = -1;
  int64_t m_bitRate = 0;
  bool m_pal = false;
  bool m_palChosen = false;

  CMediaType m_in;       // the connected input type
  CMediaType m_outType;  // the type the output offers
  CEncoderCore m_core;
  bool m_aborted = false;
};

}  // namespace codecs
