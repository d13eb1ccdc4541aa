/*
 * Implements a filter that feeds a QuickTime movie writer from a video and an audio pin and lets
 * clients adjust that writer through COM settings interfaces. A settings query on the filter
 * creates the pins if needed and passes to the matching pin, whose settings object works on the
 * writer. The filter owns that one writer and creates it on first request, so settings made
 * through either pin meet in the same object. When a pin's Receive ends in E_FAIL, the filter
 * tells the graph to abort, once until it is next paused from the stopped state.
 */
#include "exportfilters/QtEncoderFilter.h"

#include <new>

#include "corekit/media/FilterIds.h"

namespace exportfilters {
namespace {

// Class ids of the property pages that the pins name through ISpecifyPropertyPages, one for each
// pin.
const GUID kAudioPage = com::MakeGuid("742F9F46-C322-4213-BC21-B85D0A803769");
const GUID kVideoPage = com::MakeGuid("022FBDE6-2ABF-45B0-A29C-3275670E3F14");

bool IsVideoSettings(REFIID iid) {
  return iid == IID_IQtVideoInputSettings || iid == IID_IQtVideoInputSettingsEx || iid == IID_IQtVideoEncoderSettings3;
}

}  // namespace

// --- pins ---

CQtEncoderVideoPin::CQtEncoderVideoPin(CQtEncoderFilter* filter, CCritSec* lock, HRESULT* result)
    : CQtPassThroughVideoPin(filter, lock, result),
      m_encoder(filter),
      m_settings(GetOwner(), filter),
      m_pages(GetOwner(), &kVideoPage, 1) {}

HRESULT CQtEncoderVideoPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  // Three interface ids get the same IQtVideoEncoderSettings pointer. This holds only while the
  // methods of each of them lie in the same order at the start of that interface.
  if (IsVideoSettings(iid)) return GetInterface(static_cast<IQtVideoEncoderSettings*>(&m_settings), object);
  if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(&m_pages), object);
  return CQtPassThroughVideoPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CQtEncoderVideoPin::Receive(IMediaSample* sample) {
  const HRESULT hr = CQtPassThroughVideoPin::Receive(sample);
  // Only E_FAIL counts as a broken export. Other results go back to the upstream filter without an
  // event, and the result itself is passed on unchanged in each case.
  if (hr == E_FAIL) m_encoder->SampleFailed();
  return hr;
}

CQtEncoderAudioPin::CQtEncoderAudioPin(CQtEncoderFilter* filter, CCritSec* lock, HRESULT* result)
    : CQtPassThroughAudioPin(filter, lock, result),
      m_encoder(filter),
      m_settings(GetOwner(), filter),
      m_pages(GetOwner(), &kAudioPage, 1) {}

HRESULT CQtEncoderAudioPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IQtAudioEncoderSettings)
    return GetInterface(static_cast<IQtAudioEncoderSettings*>(&m_settings), object);
  if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(&m_pages), object);
  return CQtPassThroughAudioPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CQtEncoderAudioPin::Receive(IMediaSample* sample) {
  const HRESULT hr = CQtPassThroughAudioPin::Receive(sample);
  if (hr == E_FAIL) m_encoder->SampleFailed();
  return hr;
}

// The settings: each asks for the writer first (E_FAIL without one).
#define LYRA_WRITER                                    \
  CQtMovieWriter* writer = m_filter->GetMovieWriter(); \
  if (!writer) return E_FAIL

HRESULT CQtEncoderVideoPin::Settings::SetCodecType(OSType codec) {
  LYRA_WRITER;
  writer->SetVideoCodecType(codec);
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::SetQuality(BYTE percent) {
  LYRA_WRITER;
  writer->SetQuality(percent);
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::GetCodecType(OSType* codec) {
  LYRA_WRITER;
  // The writer is asked for first, so without one even a null pointer gets E_FAIL and not
  // E_POINTER. The other getters keep this order.
  if (!codec) return E_POINTER;
  *codec = writer->GetVideoCodecType();
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::GetQuality(BYTE* percent) {
  LYRA_WRITER;
  if (!percent) return E_POINTER;
  *percent = writer->GetQuality();
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::SetBitRate(LONG bitsPerSecond) {
  LYRA_WRITER;
  writer->SetVideoBitRate(bitsPerSecond);
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::GetBitRate(LONG* bitsPerSecond) {
  LYRA_WRITER;
  if (!bitsPerSecond) return E_POINTER;
  *bitsPerSecond = writer->GetVideoBitRate();
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::SetKeyFrameRate(LONG frames) {
  LYRA_WRITER;
  writer->SetKeyFrameRate(frames);
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::GetKeyFrameRate(LONG* frames) {
  LYRA_WRITER;
  if (!frames) return E_POINTER;
  *frames = writer->GetKeyFrameRate();
  return S_OK;
}
HRESULT CQtEncoderVideoPin::Settings::SetSettings(const BYTE* data, LONG length) {
  LYRA_WRITER;
  // Null data is fine with length 0, which passes an empty block. A negative length has to be
  // stopped here, as the cast to size_t would turn it into a huge size.
  if (length < 0 || (length > 0 && !data)) return E_POINTER;
  writer->SetCompressionSettings(data, size_t(length));
  return S_OK;
}
// The size is stored before data is checked, so a caller can ask for it with null data: for a
// block of 20 bytes that call returns E_POINTER with 20 in length, and a second call with a buffer
// copies them. An empty block returns S_OK without needing a buffer.
HRESULT CQtEncoderVideoPin::Settings::GetSettings(BYTE* data, LONG* length) {
  LYRA_WRITER;
  if (!length) return E_POINTER;
  const auto& settings = writer->GetCompressionSettings();
  *length = LONG(settings.size());
  if (!settings.empty()) {
    if (!data) return E_POINTER;
    std::memcpy(data, settings.data(), settings.size());
  }
  return S_OK;
}

HRESULT CQtEncoderAudioPin::Settings::SetCodecType(OSType format) {
  LYRA_WRITER;
  writer->SetAudioCodecType(format);
  return S_OK;
}
HRESULT CQtEncoderAudioPin::Settings::SetFlag(BYTE flag) {
  LYRA_WRITER;
  // Any nonzero byte means on; GetFlag answers with 1 or 0 only.
  writer->SetSoundOutputFlag(flag != 0);
  return S_OK;
}
HRESULT CQtEncoderAudioPin::Settings::GetCodecType(OSType* format) {
  LYRA_WRITER;
  if (!format) return E_POINTER;
  *format = writer->GetAudioCodecType();
  return S_OK;
}
HRESULT CQtEncoderAudioPin::Settings::GetFlag(BYTE* flag) {
  LYRA_WRITER;
  if (!flag) return E_POINTER;
  *flag = writer->GetSoundOutputFlag() ? 1 : 0;
  return S_OK;
}
#undef LYRA_WRITER

// --- filter ---

CQtEncoderFilter::CQtEncoderFilter(IUnknown* outer, HRESULT* result)
    : CQtExportPassFilter("Zandoro QuickTime Encoder", outer, mediafilters::CLSID_QtEncoderFilter, result) {}

// The pins go first, then the writer closes what it still has open.
CQtEncoderFilter::~CQtEncoderFilter() {
  // Explicit resets fix the order however the members are declared, and they run while the object
  // is still a complete CQtEncoderFilter that the pins can call.
  m_audio.reset();
  m_video.reset();
  m_exporter.reset();
}

// Both pins are built in locals and moved into the members only when both have succeeded, so a
// failure with the audio pin never leaves the filter with a video pin alone.
bool CQtEncoderFilter::CreatePins() {
  HRESULT hr = S_OK;
  std::unique_ptr<CQtEncoderVideoPin> video(new (std::nothrow) CQtEncoderVideoPin(this, &m_lock, &hr));
  if (!video || FAILED(hr)) return false;
  std::unique_ptr<CQtEncoderAudioPin> audio(new (std::nothrow) CQtEncoderAudioPin(this, &m_lock, &hr));
  if (!audio || FAILED(hr)) return false;
  m_video = std::move(video);
  m_audio = std::move(audio);
  return true;
}

// Returns null when the allocation fails, which the settings report as E_FAIL. The cast relies on
// m_exporter holding nothing but a CQtMovieWriter, so code that puts another exporter there would
// break it.
CQtMovieWriter* CQtEncoderFilter::GetMovieWriter() {
  if (!m_exporter) m_exporter.reset(new (std::nothrow) CQtMovieWriter);
  return static_cast<CQtMovieWriter*>(m_exporter.get());
}

HRESULT CQtEncoderFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IQtAudioEncoderSettings || IsVideoSettings(iid)) {
    // Checked before EnsurePins, so a call that cannot succeed does not create pins.
    if (!object) return E_POINTER;
    if (!EnsurePins()) return E_OUTOFMEMORY;
    if (iid == IID_IQtAudioEncoderSettings) return m_audio->NonDelegatingQueryInterface(iid, object);
    return m_video->NonDelegatingQueryInterface(iid, object);
  }
  return CQtExportPassFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CQtEncoderFilter::Pause() {
  // The state must be read before the base class changes it. Pausing from the running state keeps
  // the flag, so one run reports its failure once even if it is paused in between.
  if (IsStopped()) m_failureSent = false;
  return CQtExportPassFilter::Pause();
}

void CQtEncoderFilter::SampleFailed() {
  // The exchange returns the former value, so only the first caller sees false and sends the
  // event. As it is atomic, both pins may fail at the same moment on different threads and still
  // cause one EC_ERRORABORT.
  if (!m_failureSent.exchange(true)) NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
}

// As with the other create functions, a null return comes with E_OUTOFMEMORY, while an error from
// the constructor comes with a filter that the caller still has to release.
CUnknown* CreateQtEncoder(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CQtEncoderFilter(outer, result);
  if (!filter) *result = E_OUTOFMEMORY;
  return filter;
}

}  // namespace exportfilters
