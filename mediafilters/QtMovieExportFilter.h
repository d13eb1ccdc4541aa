// The movie export filters: the QuickTime pass-through filter with the movie
// export engine behind it, for one exporter subtype each. QT AVI Export
// ('VfW ') and QT DV Export ('dvc!') are rows of this module; the device
// export module builds its six filters on the same class.
//
// The private interfaces (IQtExportSettings; the chain IQtExportConfig ->
// IQtExportDialog -> IQtExportRates) reach the engine, which is made on
// first use. When the engine's export ends (on its export thread), the
// connected pins are reported finished and the graph gets EC_COMPLETE; an
// export that failed (no file was written) sends EC_ERRORABORT instead.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "mediafilters/QtMovieExporter.h"
#include "mediafilters/QtPassThroughFilter.h"

namespace mediafilters {

class CQtMovieExportFilter : public CQtExportPassFilter {
 public:
  CQtMovieExportFilter(const char* name, IUnknown* outer, REFCLSID clsid, OSType subtype, HRESULT* result);
  ~CQtMovieExportFilter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  CQuickTimeSettingsExporter2* GetMovieWriter() override { return Engine(); }
  CQuickTimeSettingsExporter2* Engine();

 private:
  class Listener final : public CListener {
   public:
    explicit Listener(CQtMovieExportFilter* filter) : m_filter(filter) {}
    bool ListenToMessage(LONG message, const void* p, const void* q) override;

   private:
    CQtMovieExportFilter* m_filter;
  };
  class Settings final : public CForwardingInterface<IQtExportSettings> {
   public:
    explicit Settings(CQtMovieExportFilter* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT GetExporterSubtype(OSType* subtype) override;
    HRESULT SetSettings(const BYTE* data, LONG length) override;
    HRESULT GetSettings(BYTE* data, LONG* length) override;

   private:
    CQtMovieExportFilter* m_filter;
  };
  class Rates final : public CForwardingInterface<IQtExportRates> {
   public:
    explicit Rates(CQtMovieExportFilter* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT SetConfigData(const BYTE*, LONG) override { return S_OK; }
    HRESULT SetConfigOption(LONG) override { return S_OK; }
    HRESULT SetConfigOption2(LONG) override { return S_OK; }
    HRESULT ShowSettingsDialog() override;
    HRESULT SetWaitForData(bool wait) override;
    HRESULT SetVideoBitRate(LONG bitsPerSecond) override;
    HRESULT GetVideoBitRate(LONG* bitsPerSecond) override;
    HRESULT SetVideoQuality(BYTE percent) override;
    HRESULT GetVideoQuality(BYTE* percent) override;
    HRESULT SetAudioBitRate(LONG bitsPerSecond) override;
    HRESULT GetAudioBitRate(LONG* bitsPerSecond) override;

   private:
    CQtMovieExportFilter* m_filter;
  };

  void ExportEnded();

  StQuickTime m_quickTime;
  // The tag tables the tag writers read: the registered ones (the module's own when none is).
  CTagMaps& m_tagMaps = CTagMaps::Registered();
  OSType m_subtype;
  Listener m_listener;
  Settings m_settings;
  Rates m_rates;
};

}  // namespace mediafilters
