// The base of the filters that write a movie through a QuickTime movie
// exporter: a renderer-like filter with the inputs "Video In" and "Audio In"
// and no output. It checks every proposed type with the exporter, hands every
// sample to the exporter's video or audio track, starts the export when the
// graph leaves the stopped state and finishes it when the graph stops. It is
// the graph's file sink (IFileSinkFilter), passes seeking upstream over the
// connected pin (video first), answers IPassTime over the same pin, offers
// the exporter's rates (IEncodeRates) and takes the tags (IFilterTagSink).
// The exporter is made by the subclass (GetExporter) and owned here.
//
// Threads: the pins' Receive and EndOfStream run on the upstream streaming
// threads and only hand over to the exporter; everything else on the graph's
// thread under the filter lock.
#pragma once

#include <memory>
#include <string>

#include "corekit/persist/TagMaps.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/MultiInputFilter.h"
#include "mediafilters/QtMovieExporter.h"
#include "platform/dshow/base/pospass.h"

namespace mediafilters {

class CQtPassThroughFilter;

class CQtPassThroughInputPin : public CMultiInputPin {
 public:
  CQtPassThroughInputPin(CQtPassThroughFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR name, bool video);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  // Hands the end to the exporter; the pin counts as finished when the
  // export has ended (the filter reports it).
  HRESULT EndOfStream() override;
  HRESULT ReceiveCanBlock() override { return S_OK; }

  virtual void ApplyFormat(const CMediaType* type);
  virtual bool Deliver(const BYTE* data, long length, double start, double stop);
  CPassTimeHolder* PassTime() { return &m_passTime; }
  bool IsVideo() const { return m_video; }

 private:
  // What a type says, or false when the pin cannot take it.
  bool ReadType(const CMediaType* type, int16_t* width, int16_t* height, bool* topDown, double* rate,
                EColorFormat* color, double* aspect, int32_t* samplesPerSecond, int16_t* channels, int16_t* bits) const;
  CQtPassThroughFilter* m_filter;
  bool m_video;
  CPassTimeHolder m_passTime;
};

class CQtPassThroughFilter : public CMultiInputFilter {
 public:
  CQtPassThroughFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result);
  ~CQtPassThroughFilter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int index) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  virtual void EnsurePins();
  virtual void CreatePins();
  // The exporter, made on the first call; null when it cannot be made.
  virtual CQuickTimeExportBase2* GetExporter() = 0;
  virtual bool StartExport();
  virtual void FinishExport();

  CQtPassThroughInputPin* VideoPin() { return m_videoPin.get(); }
  CQtPassThroughInputPin* AudioPin() { return m_audioPin.get(); }
  std::string FileName();
  CCritSec* FilterLock() { return &m_filterLock; }

 protected:
  // The pin that seeking and the pass time go through: video when connected.
  CQtPassThroughInputPin* LeadPin();
  // Stops and deletes the exporter (the subclass's destructor calls it while
  // its own members still live).
  void DeleteExporter();

  CCritSec m_filterLock;
  CFilterTagList m_tags;
  CTagMaps m_tagMaps;
  std::unique_ptr<CQuickTimeExportBase2> m_exporter;

 private:
  class Sink final : public CForwardingInterface<IFileSinkFilter> {
   public:
    explicit Sink(CQtPassThroughFilter* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

   private:
    CQtPassThroughFilter* m_filter;
  };
  class Rates final : public CForwardingInterface<IEncodeRates> {
   public:
    explicit Rates(CQtPassThroughFilter* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT SetQuality(int quality) override;
    HRESULT GetQuality(BYTE* quality) override;
    HRESULT SetVideoBitRate(int bitsPerSecond) override;
    HRESULT GetVideoBitRate(int* bitsPerSecond) override;
    HRESULT SetAudioBitRate(int bitsPerSecond) override;
    HRESULT GetAudioBitRate(int* bitsPerSecond) override;

   private:
    CQtPassThroughFilter* m_filter;
  };

  std::string m_fileName;
  CPosPassThru* m_seeking = nullptr;
  std::unique_ptr<CQtPassThroughInputPin> m_videoPin;
  std::unique_ptr<CQtPassThroughInputPin> m_audioPin;
  Sink m_sink;
  Rates m_rates;
};

}  // namespace mediafilters
