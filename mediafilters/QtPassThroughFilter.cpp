#include "mediafilters/QtPassThroughFilter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/base/mtype.h"
#include "platform/win32/errors.h"

namespace mediafilters {
namespace {

constexpr size_t kNameLimit = 260;  // bytes of the name, terminator included

EColorFormat ColorOf(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_RGB32) return kColorRgb32;
  if (subtype == MEDIASUBTYPE_ARGB32) return kColorArgb32;
  if (subtype == MEDIASUBTYPE_RGB24) return kColorRgb24;
  if (subtype == MEDIASUBTYPE_RGB565) return kColorRgb565;
  if (subtype == MEDIASUBTYPE_RGB555) return kColorRgb555;
  return kColorNone;
}

}  // namespace

// CQtPassThroughInputPin

CQtPassThroughInputPin::CQtPassThroughInputPin(CQtPassThroughFilter* filter, CCritSec* lock, HRESULT* result,
                                               LPCWSTR name, bool video)
    : CMultiInputPin("QuickTime Export Input", filter, lock, result, name),
      m_filter(filter),
      m_video(video),
      m_passTime(GetOwner()) {}

HRESULT CQtPassThroughInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPassTime) return GetInterface(static_cast<IPassTime*>(&m_passTime), object);
  return CMultiInputPin::NonDelegatingQueryInterface(iid, object);
}

bool CQtPassThroughInputPin::ReadType(const CMediaType* type, int16_t* width, int16_t* height, bool* topDown,
                                      double* rate, EColorFormat* color, double* aspect, int32_t* samplesPerSecond,
                                      int16_t* channels, int16_t* bits) const {
  if (!type || !type->pbFormat) return false;
  if (m_video) {
    const BITMAPINFOHEADER* header = nullptr;
    const RECT* source = nullptr;
    REFERENCE_TIME perFrame = 0;
    *aspect = 0;
    if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
      const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
      header = &info->bmiHeader, source = &info->rcSource, perFrame = info->AvgTimePerFrame;
    } else if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
      const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
      header = &info->bmiHeader, source = &info->rcSource, perFrame = info->AvgTimePerFrame;
      if (info->dwPictAspectRatioY) *aspect = double(info->dwPictAspectRatioX) / info->dwPictAspectRatioY;
    } else {
      return false;
    }
    *color = ColorOf(type->subtype);
    const LONG w = source->right - source->left, h = source->bottom - source->top;
    *width = int16_t(w > 0 ? w : header->biWidth);
    *height = int16_t(h > 0 ? h : std::abs(header->biHeight));
    *topDown = header->biHeight < 0;
    *rate = perFrame > 0 ? std::round(1e9 / double(perFrame)) / 100.0 : 0;
    return *color != kColorNone && *width > 0 && *height > 0;
  }
  if (type->majortype != MEDIATYPE_Audio || type->formattype != FORMAT_WaveFormatEx ||
      type->cbFormat < sizeof(WAVEFORMATEX))
    return false;
  const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
  if (wave->wFormatTag != WAVE_FORMAT_PCM) return false;
  *samplesPerSecond = int32_t(wave->nSamplesPerSec);
  *channels = int16_t(wave->nChannels);
  *bits = int16_t(wave->wBitsPerSample);
  return wave->nChannels > 0 && wave->nSamplesPerSec > 0;
}

HRESULT CQtPassThroughInputPin::CheckMediaType(const CMediaType* type) {
  CQuickTimeExportBase2* exporter = m_filter->GetExporter();
  if (!exporter) return E_FAIL;
  int16_t width = 0, height = 0, channels = 0, bits = 0;
  bool topDown = false;
  double rate = 0, aspect = 0;
  EColorFormat color = kColorNone;
  int32_t samples = 0;
  if (!ReadType(type, &width, &height, &topDown, &rate, &color, &aspect, &samples, &channels, &bits))
    return VFW_E_TYPE_NOT_ACCEPTED;
  const bool ok = m_video ? exporter->CanAcceptVideo(width, height, topDown, rate, color, aspect)
                          : exporter->CanAcceptAudio(samples, channels, bits);
  return ok ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CQtPassThroughInputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CMultiInputPin::SetMediaType(type);
  if (SUCCEEDED(hr)) ApplyFormat(type);
  return hr;
}

void CQtPassThroughInputPin::ApplyFormat(const CMediaType* type) {
  CQuickTimeExportBase2* exporter = m_filter->GetExporter();
  int16_t width = 0, height = 0, channels = 0, bits = 0;
  bool topDown = false;
  double rate = 0, aspect = 0;
  EColorFormat color = kColorNone;
  int32_t samples = 0;
  if (!exporter || !ReadType(type, &width, &height, &topDown, &rate, &color, &aspect, &samples, &channels, &bits))
    return;
  if (m_video)
    exporter->SetVideoFormat(width, height, topDown, rate, color, aspect);
  else
    exporter->SetAudioFormat(samples, channels, bits);
}

bool CQtPassThroughInputPin::Deliver(const BYTE* data, long length, double start, double stop) {
  CQuickTimeExportBase2* exporter = m_filter->GetExporter();
  if (!exporter) return false;
  return m_video ? exporter->WriteVideo(data, length, start, stop) : exporter->WriteAudio(data, length, start, stop);
}

HRESULT CQtPassThroughInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CMultiInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return E_POINTER;
  REFERENCE_TIME start = 0, stop = 0;
  if (FAILED(sample->GetTime(&start, &stop))) start = stop = 0;
  if (stop < start) stop = start;
  m_passTime.Set(TimeToSeconds(stop));
  // A sample the exporter refused (its track ended, stalled or failed) is
  // reported, so the stream upstream stops instead of running into nothing.
  return Deliver(data, sample->GetActualDataLength(), TimeToSeconds(start), TimeToSeconds(stop)) ? S_OK : E_FAIL;
}

HRESULT CQtPassThroughInputPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  if (CQuickTimeExportBase2* exporter = m_filter->GetExporter()) m_video ? exporter->EndVideo() : exporter->EndAudio();
  return S_OK;
}

// CQtPassThroughFilter

CQtPassThroughFilter::CQtPassThroughFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
    : CMultiInputFilter(name, outer, &m_filterLock, clsid, result), m_tags(GetOwner()), m_sink(this), m_rates(this) {
  if (!CTagMaps::sMaps) CTagMaps::sMaps = &m_tagMaps;
}

CQtPassThroughFilter::~CQtPassThroughFilter() {
  DeleteExporter();
  if (m_seeking) m_seeking->NonDelegatingRelease();
  if (CTagMaps::sMaps == &m_tagMaps) CTagMaps::sMaps = nullptr;
}

void CQtPassThroughFilter::DeleteExporter() {
  if (m_exporter) m_exporter->Stop();
  m_exporter.reset();
}

void CQtPassThroughFilter::EnsurePins() {
  if (!m_videoPin) CreatePins();
}

void CQtPassThroughFilter::CreatePins() {
  HRESULT hr = S_OK;
  m_videoPin = std::make_unique<CQtPassThroughInputPin>(this, &m_filterLock, &hr, u"Video In", true);
  m_audioPin = std::make_unique<CQtPassThroughInputPin>(this, &m_filterLock, &hr, u"Audio In", false);
}

CBasePin* CQtPassThroughFilter::GetPin(int index) {
  EnsurePins();
  if (index == 0) return m_videoPin.get();
  if (index == 1) return m_audioPin.get();
  return nullptr;
}

CQtPassThroughInputPin* CQtPassThroughFilter::LeadPin() {
  EnsurePins();
  return m_videoPin->IsConnected() ? m_videoPin.get() : m_audioPin.get();
}

std::string CQtPassThroughFilter::FileName() {
  CAutoLock lock(&m_filterLock);
  return m_fileName;
}

HRESULT CQtPassThroughFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CAutoLock lock(&m_filterLock);
  if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
    if (!m_seeking) {
      HRESULT hr = S_OK;
      auto* seeking = new (std::nothrow) CPosPassThru("QuickTime Export Pass Through", GetOwner(), &hr, LeadPin());
      if (!seeking) return E_OUTOFMEMORY;
      if (FAILED(hr)) {
        delete seeking;
        return hr;
      }
      seeking->NonDelegatingAddRef();
      m_seeking = seeking;
    }
    return m_seeking->NonDelegatingQueryInterface(iid, object);
  }
  if (iid == IID_IPassTime) return GetInterface(static_cast<IPassTime*>(LeadPin()->PassTime()), object);
  if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(&m_sink), object);
  if (iid == IID_IEncodeRates) return GetInterface(static_cast<IEncodeRates*>(&m_rates), object);
  if (m_tags.Answer(iid, object)) return S_OK;
  return CMultiInputFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CQtPassThroughFilter::Pause() {
  CAutoLock lock(&m_filterLock);
  const bool wasStopped = State() == State_Stopped;
  HRESULT hr = CMultiInputFilter::Pause();
  if (SUCCEEDED(hr) && wasStopped && !StartExport()) return E_FAIL;
  return hr;
}

HRESULT CQtPassThroughFilter::Stop() {
  {
    CAutoLock lock(&m_filterLock);
    FinishExport();
  }
  return CMultiInputFilter::Stop();
}

bool CQtPassThroughFilter::StartExport() {
  CQuickTimeExportBase2* exporter = GetExporter();
  if (!exporter) return false;
  // A name the exporter cannot take fails the start; it is never cut short.
  if (!exporter->SetPath(FileName().c_str()) || FileName().empty()) return false;
  EnsurePins();
  exporter->SetHasVideo(m_videoPin->IsConnected());
  exporter->SetHasAudio(m_audioPin->IsConnected());
  return exporter->Start();
}

void CQtPassThroughFilter::FinishExport() {
  CQuickTimeExportBase2* exporter = GetExporter();
  if (!exporter) return;
  CLookupList tags;
  for (const auto& [name, value] : m_tags.Tags()) tags.AddLookup(name.c_str(), value.c_str());
  exporter->SetTags(tags);
  exporter->Stop();
}

HRESULT CQtPassThroughFilter::Sink::SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  std::string name = com::Narrow(file);
  if (name.size() >= kNameLimit) return HRESULT_FROM_WIN32(206L);  // ERROR_FILENAME_EXCED_RANGE
  CAutoLock lock(&m_filter->m_filterLock);
  m_filter->m_fileName = name;
  return S_OK;
}

HRESULT CQtPassThroughFilter::Sink::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  if (!file) return E_POINTER;
  std::u16string wide = com::Widen(m_filter->FileName());
  if (wide.size() >= kNameLimit) wide.resize(kNameLimit - 1);
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(kNameLimit * sizeof(WCHAR)));
  if (!out) return E_OUTOFMEMORY;
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  *file = out;
  if (type) std::memset(type, 0, sizeof(AM_MEDIA_TYPE));
  return S_OK;
}

#define LYRA_WITH_EXPORTER(body)                             \
  CQuickTimeExportBase2* exporter = m_filter->GetExporter(); \
  if (!exporter) return E_FAIL;                              \
  body;                                                      \
  return S_OK

HRESULT CQtPassThroughFilter::Rates::SetQuality(int quality) {
  LYRA_WITH_EXPORTER(exporter->SetQuality(BYTE(quality)));
}
HRESULT CQtPassThroughFilter::Rates::GetQuality(BYTE* quality) {
  if (!quality) return E_POINTER;
  LYRA_WITH_EXPORTER(*quality = exporter->GetQuality());
}
HRESULT CQtPassThroughFilter::Rates::SetVideoBitRate(int bps) { LYRA_WITH_EXPORTER(exporter->SetVideoBitRate(bps)); }
HRESULT CQtPassThroughFilter::Rates::GetVideoBitRate(int* bps) {
  if (!bps) return E_POINTER;
  LYRA_WITH_EXPORTER(*bps = exporter->GetVideoBitRate());
}
HRESULT CQtPassThroughFilter::Rates::SetAudioBitRate(int bps) { LYRA_WITH_EXPORTER(exporter->SetAudioBitRate(bps)); }
HRESULT CQtPassThroughFilter::Rates::GetAudioBitRate(int* bps) {
  if (!bps) return E_POINTER;
  LYRA_WITH_EXPORTER(*bps = exporter->GetAudioBitRate());
}

#undef LYRA_WITH_EXPORTER

}  // namespace mediafilters
