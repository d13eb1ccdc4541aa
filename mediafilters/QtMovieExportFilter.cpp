/*
 * Connects a pass-through filter to a QuickTime export engine that Engine() makes when something
 * first needs it. The Settings and Rates objects hold no values but fetch the engine for each call
 * and forward to it, so a setting made before the export starts already lands in the engine. In
 * the other direction the engine broadcasts the end of its export; the listener picks that up and
 * ExportEnded turns it into a graph event or into finished reports from the pins. The destructor
 * has to cut this link before it stops the engine.
 */
#include "mediafilters/QtMovieExportFilter.h"

#include <cstring>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"

namespace mediafilters {

CQtMovieExportFilter::CQtMovieExportFilter(const char* name, IUnknown* outer, REFCLSID clsid, OSType subtype,
                                           HRESULT* result)
    : CQtExportPassFilter(name, outer, clsid, result),
      m_subtype(subtype),
      m_listener(this),
      m_settings(this),
      m_rates(this) {}

// Tests m_exporter instead of calling Engine(), which would make an engine just to destroy it.
CQtMovieExportFilter::~CQtMovieExportFilter() {
  if (!m_exporter) return;
  auto* engine = static_cast<CQuickTimeSettingsExporter2*>(m_exporter.get());
  // Removed before Stop, so that an export ending during the stop no longer calls into a filter
  // that is being destroyed.
  engine->Broadcaster().RemoveListener(&m_listener);
  engine->Stop();
  m_exporter.reset();
}

// Returns null when memory runs out, so callers test the result. The pointer stays owned by
// m_exporter. The listener and the subtype are set before the engine is stored, so no caller gets
// one without them.
CQuickTimeSettingsExporter2* CQtMovieExportFilter::Engine() {
  if (!m_exporter) {
    auto* engine = new (std::nothrow) CQuickTimeSettingsExporter2;
    if (!engine) return nullptr;
    engine->Broadcaster().AddListener(&m_listener);
    engine->SetExporterSubtype(m_subtype);
    m_exporter.reset(engine);
  }
  return static_cast<CQuickTimeSettingsExporter2*>(m_exporter.get());
}

HRESULT CQtMovieExportFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IQtExportSettings) return GetInterface(static_cast<IQtExportSettings*>(&m_settings), object);
  // One object serves all three interfaces: they form a single inheritance chain, so the pointer
  // to the last also works as a pointer to the earlier ones.
  if (iid == IID_IQtExportConfig || iid == IID_IQtExportDialog || iid == IID_IQtExportRates)
    return GetInterface(static_cast<IQtExportRates*>(&m_rates), object);
  return CQtExportPassFilter::NonDelegatingQueryInterface(iid, object);
}

// On the export thread; the filter lock is not taken (Stop holds it while it
// waits for this thread).
bool CQtMovieExportFilter::Listener::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message != kQtExportFinishedMessage) return CListener::ListenToMessage(message, p, q);
  m_filter->ExportEnded();
  return true;
}

void CQtMovieExportFilter::ExportEnded() {
  CQuickTimeSettingsExporter2* engine = Engine();
  if (engine && engine->Result() != noErr) {
    // The return skips the pins: after a failed export none of them reports itself finished.
    NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    return;
  }
  // The casts bring both pins to one type for the list. A missing or unconnected pin is skipped;
  // with only audio connected, one pin reports.
  for (CQtPassThroughInputPin* pin :
       {static_cast<CQtPassThroughInputPin*>(VideoPin()), static_cast<CQtPassThroughInputPin*>(AudioPin())})
    if (pin && pin->IsConnected()) pin->ReportFinished();
}

HRESULT CQtMovieExportFilter::Settings::GetExporterSubtype(OSType* subtype) {
  CQuickTimeSettingsExporter2* engine = m_filter->Engine();
  if (!engine || !subtype) return E_FAIL;
  *subtype = engine->GetExporterSubtype();
  return S_OK;
}

HRESULT CQtMovieExportFilter::Settings::SetSettings(const BYTE* data, LONG length) {
  CQuickTimeSettingsExporter2* engine = m_filter->Engine();
  // Null data with length 0 is accepted and passes an empty block. A negative length is refused
  // because the cast to size_t would make it huge.
  if (!engine || length < 0 || (!data && length > 0)) return E_FAIL;
  engine->SetSettings(data, size_t(length));
  return S_OK;
}

// Meant for two calls: null data returns the size, the second call fetches the bytes. For a block
// of 120 bytes, a length of 100 fails and stays 100, while 200 copies 120 and sets the length to
// 120.
HRESULT CQtMovieExportFilter::Settings::GetSettings(BYTE* data, LONG* length) {
  CQuickTimeSettingsExporter2* engine = m_filter->Engine();
  if (!engine || !length) return E_FAIL;
  const std::vector<uint8_t>& blob = engine->Settings();
  // With a buffer: the caller's length is its size; a smaller one gets nothing.
  if (data) {
    if (*length < LONG(blob.size())) return E_FAIL;
    if (!blob.empty()) std::memcpy(data, blob.data(), blob.size());
  }
  *length = LONG(blob.size());
  return S_OK;
}

// Forms the whole rest of a method, including its return. The body may hold several statements
// parted by semicolons, but a comma outside parentheses would split it into two macro arguments.
#define LYRA_WITH_ENGINE(body)                              \
  CQuickTimeSettingsExporter2* engine = m_filter->Engine(); \
  if (!engine) return E_FAIL;                               \
  body;                                                     \
  return S_OK

HRESULT CQtMovieExportFilter::Rates::ShowSettingsDialog() {
  LYRA_WITH_ENGINE(engine->SetPath(m_filter->FileName().c_str()); engine->ShowSettingsDialog());
}
HRESULT CQtMovieExportFilter::Rates::SetWaitForData(bool wait) { LYRA_WITH_ENGINE(engine->SetWaitForData(wait)); }
HRESULT CQtMovieExportFilter::Rates::SetVideoBitRate(LONG bps) { LYRA_WITH_ENGINE(engine->SetVideoBitRate(bps)); }
HRESULT CQtMovieExportFilter::Rates::GetVideoBitRate(LONG* bps) {
  // Tested before the macro, so a null pointer fails without making the engine.
  if (!bps) return E_FAIL;
  LYRA_WITH_ENGINE(*bps = engine->GetVideoBitRate());
}
HRESULT CQtMovieExportFilter::Rates::SetVideoQuality(BYTE percent) { LYRA_WITH_ENGINE(engine->SetQuality(percent)); }
HRESULT CQtMovieExportFilter::Rates::GetVideoQuality(BYTE* percent) {
  if (!percent) return E_FAIL;
  LYRA_WITH_ENGINE(*percent = engine->GetQuality());
}
HRESULT CQtMovieExportFilter::Rates::SetAudioBitRate(LONG bps) { LYRA_WITH_ENGINE(engine->SetAudioBitRate(bps)); }
HRESULT CQtMovieExportFilter::Rates::GetAudioBitRate(LONG* bps) {
  if (!bps) return E_FAIL;
  LYRA_WITH_ENGINE(*bps = engine->GetAudioBitRate());
}

#undef LYRA_WITH_ENGINE

namespace {

class CQtAviExportFilter final : public CQtMovieExportFilter {
 public:
  CQtAviExportFilter(IUnknown* outer, HRESULT* result)
      : CQtMovieExportFilter("Ombrelle QT AVI Export", outer, CLSID_QtAviExport, QtFourCC("VfW "), result) {}
};

// The DV export enters QuickTime once more for its own lifetime.
class CQtDvExportFilter final : public CQtMovieExportFilter {
 public:
  CQtDvExportFilter(IUnknown* outer, HRESULT* result)
      : CQtMovieExportFilter("Ombrelle QT DV Export", outer, CLSID_QtDvExport, QtFourCC("dvc!"), result) {}

 private:
  // Constructed after the base class and destroyed before the base destructor stops the engine;
  // for that last part the base's own m_quickTime is still there.
  StQuickTime m_ownQuickTime;
};

}  // namespace

CUnknown* CreateQtAviExport(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CQtAviExportFilter>(outer, result);
}
CUnknown* CreateQtDvExport(IUnknown* outer, HRESULT* result) { return CreateFilter<CQtDvExportFilter>(outer, result); }

}  // namespace mediafilters
