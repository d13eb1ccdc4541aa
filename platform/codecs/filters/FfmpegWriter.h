// The file writers on FFmpeg's muxers: one class, one row per format.
//
// A writer has the input pins "Video" and "Audio" (those its row has codecs
// for). A pin takes raw pictures or PCM, which an encoder of its own turns
// into the row's codec (the encoder core, EncoderCore.h), or a compressed
// stream the muxer stores as it is (stream copy). IFileSinkFilter names the
// file; IEncodeRates takes the quality (0-100, as a fixed quantiser; -1:
// by bitrate) and the two bit rates (caps, RateControl.h); IFfCodecSelection
// chooses the codecs by the back-end loader's format codes (FFmpeg's codec
// numbers), among those of the row.
//
// The run: at the pause that leaves the stopped state the encoders are opened
// with the connected types and the settings of now, the muxer's header is
// written into a private temporary file beside the target
// (win32::AtomicFile), and a pin of a type the muxer refuses fails that
// pause with VFW_E_TYPE_NOT_ACCEPTED (a target that cannot be created with
// its system error). Samples are encoded on each pin's streaming thread and
// interleaved under one lock. When every connected pin has ended, the
// encoders are drained, the trailer is written and the file replaces the
// target; then EC_COMPLETE. A write or encoder failure aborts the run
// (EC_ERRORABORT with its cause); a stop before the end, like a failure,
// removes the temporary file and leaves the old target as it was.
//
// Adding a format is adding a row (kFfWriters in FfmpegWriter.cpp, and its
// creation in Filters.cpp): the muxer, the codec choices of each pin (the
// first is the default; none: no such pin), the sample rates the container
// takes, and per TV standard a fixed picture (size, frame rate) with the
// encoder and muxer options (FFmpeg's "key=value:key=value" text). A writer
// needing more (its own interfaces, another output than a file) derives from
// CFfmpegWriter and overrides NonDelegatingQueryInterface and Prepare. A
// muxer that writes files of its own (AVFMT_NOFILE, a picture sequence)
// is given the plan's url instead of the temporary file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "corekit/media/FilterInterfaces.h"
#include "platform/codecs/ffmpeg/EncoderCore.h"
#include "platform/dshow/base/filter.h"
#include "platform/win32/files.h"

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace codecs {

// One codec a pin of a format may be given: the format code and FFmpeg's encoder.
struct FfCodecChoice {
  ULONG code;
  const char* encoder;
};

// A TV standard's fixed picture and rates (0 or null: free).
struct FfStandard {
  int width, height;
  int frameNum, frameDen;
  int64_t videoBitRate;  // the default; a rate given through IEncodeRates wins
  int sampleRate;
  int64_t audioBitRate;
  const char* videoOptions;  // the encoder's options
  const char* muxOptions;    // the muxer's
};

struct FfWriterRow {
  CLSID clsid;
  const char* name;
  const char* muxer;
  const char* audioOnlyMuxer;  // when only sound is written (null: the muxer)
  const FfCodecChoice* video;  // the choices, the default first; null: no "Video" pin
  size_t videoCount;
  const FfCodecChoice* audio;
  size_t audioCount;
  const int* sampleRates;  // the rates the container takes (0-ended); null: any
  const FfStandard* ntsc;  // the standard's picture; null: the input's
  const FfStandard* pal;
  int64_t videoBitRate;  // the defaults without a standard (0: the encoder's)
  int64_t audioBitRate;
  const char* videoOptions;
  const char* muxOptions;
};

// Every writer row (kFfWriterRowCount of them).
inline constexpr size_t kFfWriterRowCount = 9;
const FfWriterRow* FfWriterRows(size_t* count);
const FfWriterRow* FindFfWriter(REFCLSID clsid);

class CFfmpegWriter;

class CFfWriterPin final : public CBaseInputPin {
 public:
  CFfWriterPin(CFfmpegWriter* writer, CCritSec* lock, HRESULT* result, bool video);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;

 private:
  friend class CFfmpegWriter;
  CFfmpegWriter* m_writer;
  const bool m_video;
  CCritSec m_receive;        // the encoder below against the filter's open and close
  CEncoderCore m_core;       // raw input: its encoder
  AVStream* m_stream = nullptr;  // while a run writes (null: not in this file)
  bool m_copy = false;       // a compressed input stored as it is
  int64_t m_last = INT64_MIN;  // the last decoding time written, in the stream's units
  int64_t m_offset = 0;        // the stream's start, in its units
  bool m_ended = false;
};

class CFfmpegWriter : public CBaseFilter,
                      public IFileSinkFilter,
                      public IEncodeRates,
                      public IFfCodecSelection,
                      public IMpegWriterSettings {
 public:
  CFfmpegWriter(IUnknown* outer, HRESULT* result, const FfWriterRow& row);
  ~CFfmpegWriter() override;
  // Fails with REGDB_E_CLASSNOTREG for a class id of no row.
  static CUnknown* Create(IUnknown* outer, HRESULT* result, REFCLSID clsid);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT Stop() override;

  // IFileSinkFilter
  HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

  // IEncodeRates
  HRESULT SetQuality(int quality) override;
  HRESULT GetQuality(BYTE* quality) override;
  HRESULT SetVideoBitRate(int bitsPerSecond) override;
  HRESULT GetVideoBitRate(int* bitsPerSecond) override;
  HRESULT SetAudioBitRate(int bitsPerSecond) override;
  HRESULT GetAudioBitRate(int* bitsPerSecond) override;

  // IFfCodecSelection
  HRESULT SetVideoCodec(ULONG format) override;
  HRESULT GetVideoCodec(ULONG* format) override;
  HRESULT SetAudioCodec(ULONG format) override;
  HRESULT GetAudioCodec(ULONG* format) override;

  // IMpegWriterSettings (the MPEG writer's row only)
  HRESULT SetFormat(int format) override;
  HRESULT SetTvType(int type) override;
  HRESULT SetStreamLayout(int layout) override;
  HRESULT SetPictureSize(int width, int height) override;
  HRESULT SetVideoBitrateMode(int mode) override;
  HRESULT SetSampleRate(int rate) override;
  HRESULT SetStreamCode(int code) override;
  HRESULT GetStreamCode(int* code) override;

 protected:
  // What a run writes: the muxer, its options and each pin's encoder settings.
  struct Plan {
    std::string muxer;
    std::string muxOptions;
    std::string url;  // a muxer writing files of its own: their name (empty: the file's)
    const char* videoEncoder = nullptr;
    const char* audioEncoder = nullptr;
    EncoderSettings video;
    EncoderSettings audio;
    std::string videoOptions;
    bool wantVideo = true, wantAudio = true;
  };
  // The plan for the connected types with the settings of now (under m_settings).
  virtual HRESULT Prepare(const CMediaType* video, const CMediaType* audio, Plan* plan);
  const FfWriterRow& Row() const { return m_row; }
  bool IsMpegWriter() const;

 private:
  friend class CFfWriterPin;
  HRESULT CheckInput(bool video, const CMediaType& type);
  HRESULT Open();
  void Close();
  HRESULT Feed(CFfWriterPin* pin, IMediaSample* sample);
  HRESULT WritePacket(CFfWriterPin* pin, AVPacket& packet, AVRational from);
  HRESULT Copy(CFfWriterPin* pin, IMediaSample* sample);
  void InputEnded(CFfWriterPin* pin);
  HRESULT Fail(HRESULT why);
  HRESULT MpegPlan(const CMediaType* video, Plan* plan);
  static int WriteBytes(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekBytes(void* opaque, int64_t offset, int whence);

  const FfWriterRow m_row;
  CCritSec m_lock;
  std::unique_ptr<CFfWriterPin> m_videoPin, m_audioPin;
  std::u16string m_name;
  std::string m_path;

  CCritSec m_settings;  // the values below, set from any thread
  int m_quality = -1;
  int64_t m_videoRate = 0, m_audioRate = 0;
  ULONG m_videoCode = 0, m_audioCode = 0;
  int m_mpegFormat = 300, m_tvType = 1, m_layout = 0, m_width = 0, m_height = 0;
  int m_rateMode = 2, m_sampleRate = 0, m_streamCode = -1;

  std::mutex m_write;  // the muxer, the file and the fields after them
  win32::AtomicFile m_file;
  AVFormatContext* m_ctx = nullptr;
  AVIOContext* m_io = nullptr;
  AVPacket* m_packet = nullptr;
  bool m_failed = false;
  bool m_finished = false;  // the file is in place
  bool m_completeSent = false;
};

}  // namespace codecs
