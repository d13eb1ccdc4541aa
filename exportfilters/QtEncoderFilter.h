// The QuickTime Encoder: the QuickTime pass-through filter with a movie
// writer of its own (CQtMovieWriter) instead of a movie exporter. Its two
// pins, "Video In" and "Audio In", answer the writer's settings: the audio
// pin IQtAudioEncoderSettings (the sound track's format, which the sound
// converter compresses to, and the sound output flag), the video pin
// IQtVideoEncoderSettings under its three ids (codec, quality, bit rate,
// key-frame rate and the compression settings block); each pin names its
// property page. The filter answers the same ids with its pins' interfaces.
//
// A sample that the writer cannot write fails with E_FAIL and the graph gets
// EC_ERRORABORT once; the movie is then not written (see QtMovieWriter.h).
// Settings come from the graph's thread before the graph runs.
#pragma once

#include "exportfilters/QtMovieWriter.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/QtPassThroughFilter.h"

namespace exportfilters {

class CQtEncoderFilter;

class CQtEncoderVideoPin final : public mediafilters::CQtPassThroughVideoPin {
 public:
  CQtEncoderVideoPin(CQtEncoderFilter* filter, CCritSec* lock, HRESULT* result);
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT Receive(IMediaSample* sample) override;

 private:
  class Settings final : public mediafilters::CForwardingInterface<IQtVideoEncoderSettings> {
   public:
    Settings(IUnknown* owner, CQtEncoderFilter* filter) : CForwardingInterface(owner), m_filter(filter) {}
    HRESULT SetCodecType(OSType codec) override;
    HRESULT SetQuality(BYTE percent) override;
    HRESULT GetCodecType(OSType* codec) override;
    HRESULT GetQuality(BYTE* percent) override;
    HRESULT SetBitRate(LONG bitsPerSecond) override;
    HRESULT GetBitRate(LONG* bitsPerSecond) override;
    HRESULT SetKeyFrameRate(LONG frames) override;
    HRESULT GetKeyFrameRate(LONG* frames) override;
    HRESULT SetSettings(const BYTE* data, LONG length) override;
    HRESULT GetSettings(BYTE* data, LONG* length) override;

   private:
    CQtEncoderFilter* m_filter;
  };
  CQtEncoderFilter* m_encoder;
  Settings m_settings;
  mediafilters::CPropertyPageList m_pages;
};

class CQtEncoderAudioPin final : public mediafilters::CQtPassThroughAudioPin {
 public:
  CQtEncoderAudioPin(CQtEncoderFilter* filter, CCritSec* lock, HRESULT* result);
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT Receive(IMediaSample* sample) override;

 private:
  class Settings final : public mediafilters::CForwardingInterface<IQtAudioEncoderSettings> {
   public:
    Settings(IUnknown* owner, CQtEncoderFilter* filter) : CForwardingInterface(owner), m_filter(filter) {}
    HRESULT SetCodecType(OSType format) override;
    HRESULT SetFlag(BYTE flag) override;
    HRESULT GetCodecType(OSType* format) override;
    HRESULT GetFlag(BYTE* flag) override;

   private:
    CQtEncoderFilter* m_filter;
  };
  CQtEncoderFilter* m_encoder;
  Settings m_settings;
  mediafilters::CPropertyPageList m_pages;
};

class CQtEncoderFilter final : public mediafilters::CQtExportPassFilter {
 public:
  CQtEncoderFilter(IUnknown* outer, HRESULT* result);
  ~CQtEncoderFilter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  bool CreatePins() override;
  // The writer, made on the first call and kept for the filter's life.
  CQtMovieWriter* GetMovieWriter() override;
  // A pin's sample failed: the graph is told once per run.
  void SampleFailed();
  HRESULT Pause() override;

 private:
  StQuickTime m_quickTime;
  // The tag tables the tag writer reads: the registered ones (the module's own when none is).
  CTagMaps& m_tagMaps = CTagMaps::Registered();
  std::atomic<bool> m_failureSent{false};
};

CUnknown* CreateQtEncoder(IUnknown* outer, HRESULT* result);

}  // namespace exportfilters
