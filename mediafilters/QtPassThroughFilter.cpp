/*
 * Feeds the samples of a video and an audio pin to the movie exporter that the subclass supplies.
 * A pin reduces a media type to plain numbers, asks the exporter whether it accepts them, and
 * later sends the same numbers as the format ahead of each sample. Pause out of the stopped state
 * sets the path and the tracks and starts the export; Stop hands over the tags and ends it. Pins
 * and exporter are made on demand, so the code that uses them checks for failure each time.
 */
#include "mediafilters/QtPassThroughFilter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/MediaTypeBlocks.h"
#include "corekit/video/ColorSpace.h"

namespace mediafilters {
namespace {

// What the exporter is told of a video type: VIDEOINFO and VIDEOINFOHEADER2 only.
struct VideoFormat {
  int width = 0, height = 0;
  bool topDown = true;
  double frameRate = 0, aspect = 0;
  EColorFormat color = kColorNone;
};

// Returns false and leaves the defaults in place when the type has no bitmap header.
bool ReadVideo(const CMediaType& type, VideoFormat* f) {
  const BITMAPINFOHEADER* bitmap = media_blocks::BitmapOf(&type);
  if (!bitmap) return false;
  f->width = bitmap->biWidth;
  f->height = std::abs(bitmap->biHeight);
  f->color = UDirectShowUtils::GetColorFormat(&type);
  // The sign of the height gives the row order for RGB only: 480 is bottom-up, -480 is top-down.
  // Other color formats count as top-down whatever the sign.
  f->topDown = !UColorSpace::IsRgb(f->color) || bitmap->biHeight < 0;
  f->frameRate = UDirectShowUtils::GetFrameRate(media_blocks::TimePerFrameOf(&type));
  if (type.formattype == FORMAT_VideoInfo2) {
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
    // The cast comes before the division, since 16 / 9 in integers would be 1 instead of 1.78.
    f->aspect = info->dwPictAspectRatioY ? static_cast<double>(info->dwPictAspectRatioX) / info->dwPictAspectRatioY : 0;
  } else {
    // Without a stated picture aspect the pixels are taken as square: 720 x 576 gives 1.25.
    f->aspect = f->height ? static_cast<double>(f->width) / f->height : 0;
  }
  return true;
}

// PCM audio only.
const WAVEFORMATEX* ReadAudio(const CMediaType& type) {
  if (type.majortype != MEDIATYPE_Audio) return nullptr;
  const WAVEFORMATEX* wave = media_blocks::WaveOf(&type);
  // The tag must be plain PCM; PCM wrapped in WAVE_FORMAT_EXTENSIBLE has another tag and is
  // refused.
  return wave && wave->wFormatTag == WAVE_FORMAT_PCM ? wave : nullptr;
}

}  // namespace

// --- pins ---

CQtPassThroughInputPin::CQtPassThroughInputPin(const char* objectName, CQtExportPassFilter* filter, CCritSec* lock,
                                               HRESULT* result, LPCWSTR pinName)
    : CMultiInputPin(objectName, filter, lock, result, pinName), m_owner(filter), m_passTime(GetOwner()) {}

HRESULT CQtPassThroughInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPassTime) return GetInterface(static_cast<IPassTime*>(&m_passTime), object);
  return CMultiInputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CQtPassThroughInputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CMultiInputPin::SetMediaType(type);
  // The exporter hears of a format only after the base class has taken it.
  if (SUCCEEDED(hr)) ApplyFormat(*type);
  return hr;
}

HRESULT CQtPassThroughInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CMultiInputPin::Receive(sample);
  // S_FALSE, as during a flush, also ends here, so such a sample never reaches the exporter.
  if (hr != S_OK) return hr;
  CMediaType carried;
  // A sample may bring a new type in mid-stream. It becomes the pin's type and so holds for the
  // samples after it too.
  if (CarriedType(sample, &carried)) m_mt = carried;
  // Called for each sample, changed format or not, so the exporter's format setters must put up
  // with repeated equal calls.
  ApplyFormat(m_mt);
  REFERENCE_TIME start = 0, stop = 0;
  // A sample with a start but no stop time returns a different code and still counts as timed. An
  // untimed one leaves the pass time alone and is delivered with 0 for both times.
  if (sample->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET) m_passTime.Set(TimeToSeconds(std::max(start, stop)));
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  return Deliver(sample, data, sample->GetActualDataLength(), TimeToSeconds(start), TimeToSeconds(stop)) ? S_OK
                                                                                                       : E_FAIL;
}

HRESULT CQtPassThroughInputPin::EndTrack(bool ended) {
  // A track the exporter could not end counts as finished here; one that ends
  // while the filter is paused is reported at the next run.
  if (!ended) CMultiInputPin::EndOfStream();
  // The sender gets S_OK in both cases; a failed track end is not passed upstream.
  return S_OK;
}

CQtPassThroughVideoPin::CQtPassThroughVideoPin(CQtExportPassFilter* filter, CCritSec* lock, HRESULT* result)
    : CQtPassThroughInputPin("QuickTime video input", filter, lock, result, u"Video In") {}

// Only asks and sets nothing, so types can be tried in any number during connection. Without an
// exporter every type is refused.
HRESULT CQtPassThroughVideoPin::CheckMediaType(const CMediaType* type) {
  VideoFormat f;
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  if (!exporter || !ReadVideo(*type, &f)) return E_FAIL;
  return exporter->CanAcceptVideo(f.width, f.height, f.topDown, f.frameRate, f.color, f.aspect) ? S_OK : E_FAIL;
}

void CQtPassThroughVideoPin::ApplyFormat(const CMediaType& type) {
  VideoFormat f;
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  if (exporter && ReadVideo(type, &f))
    exporter->SetVideoFormat(f.width, f.height, f.topDown, f.frameRate, f.color, f.aspect);
}

bool CQtPassThroughVideoPin::Deliver(IMediaSample* sample, const BYTE* data, LONG length, double start, double stop) {
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  if (!exporter) return false;
  // The samples of the allocator the sender uses (ours, or the one it chose).
  ALLOCATOR_PROPERTIES agreed{};
  // With no known allocator the count is 0, which lets the exporter hold none of the sender's
  // samples.
  if (!m_pAllocator || FAILED(m_pAllocator->GetProperties(&agreed))) agreed.cBuffers = 0;
  // With 14 buffers the exporter may hold 12; with one, 1 - 2 is raised to 0.
  return exporter->WriteVideoSample(sample, int(std::max<LONG>(0, agreed.cBuffers - kSpareFrames)), data, length,
                                    start, stop);
}

namespace {
// A memory allocator that grants at least a given number of buffers.
class CFramesAllocator final : public CMemAllocator {
 public:
  CFramesAllocator(LONG least, HRESULT* result)
      : CMemAllocator("QuickTime export frames", nullptr, result), m_least(least) {}
  HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
    if (!request) return E_POINTER;
    // Works on a copy, so the caller's request stays as it was; the granted count comes back in
    // actual. A request for 1 buffer becomes 14 with the video pin's minimum, one for 20 stays 20.
    ALLOCATOR_PROPERTIES more = *request;
    more.cBuffers = std::max(more.cBuffers, m_least);
    return CMemAllocator::SetProperties(&more, actual);
  }

 private:
  const LONG m_least;
};
}  // namespace

// Makes the larger allocator once and hands out the same one afterwards. The sender is free to use
// another, which is why Deliver asks for the agreed properties again.
HRESULT CQtPassThroughVideoPin::GetAllocator(IMemAllocator** allocator) {
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  if (!exporter || !exporter->KeepsSamples()) return CQtPassThroughInputPin::GetAllocator(allocator);
  if (!allocator) return E_POINTER;
  *allocator = nullptr;
  CAutoLock lock(m_pLock);
  if (!m_pAllocator) {
    HRESULT hr = S_OK;
    auto* frames = new (std::nothrow) CFramesAllocator(kFrames, &hr);
    if (!frames) return E_OUTOFMEMORY;
    if (FAILED(hr)) {
      // No reference has been taken yet, so a plain delete is right here.
      delete frames;
      return hr;
    }
    m_pAllocator = frames;
    // A new allocator starts with a count of zero. This reference is the pin's own; the one taken
    // below belongs to the caller.
    m_pAllocator->AddRef();
  }
  *allocator = m_pAllocator;
  m_pAllocator->AddRef();
  return S_OK;
}

HRESULT CQtPassThroughVideoPin::EndOfStream() {
  // While the pin is not streaming, for example during a flush, the track is not ended.
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  // A missing exporter counts as a track that has ended, so EndTrack does not call the base class.
  return EndTrack(!exporter || exporter->EndVideo());
}

CQtPassThroughAudioPin::CQtPassThroughAudioPin(CQtExportPassFilter* filter, CCritSec* lock, HRESULT* result)
    : CQtPassThroughInputPin("QuickTime audio input", filter, lock, result, u"Audio In") {}

HRESULT CQtPassThroughAudioPin::CheckMediaType(const CMediaType* type) {
  const WAVEFORMATEX* wave = ReadAudio(*type);
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  if (!exporter || !wave) return E_FAIL;
  return exporter->CanAcceptAudio(wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample) ? S_OK : E_FAIL;
}

void CQtPassThroughAudioPin::ApplyFormat(const CMediaType& type) {
  const WAVEFORMATEX* wave = ReadAudio(type);
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  if (exporter && wave) exporter->SetAudioFormat(wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample);
}

bool CQtPassThroughAudioPin::Deliver(IMediaSample*, const BYTE* data, LONG length, double start, double stop) {
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  // No exporter means false, which Receive turns into E_FAIL for the sender.
  return exporter && exporter->WriteAudio(data, length, start, stop);
}

HRESULT CQtPassThroughAudioPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  CQuickTimeExportBase2* exporter = m_owner->GetMovieWriter();
  // Each track ends on its own; this leaves the video track open.
  return EndTrack(!exporter || exporter->EndAudio());
}

// --- filter ---

CQtExportPassFilter::CQtExportPassFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
    : CMultiInputFilter(name, outer, &m_lock, clsid, result), m_tags(GetOwner()), m_fileSink(this), m_rates(this) {}

CQtExportPassFilter::~CQtExportPassFilter() {
  // Matches the non-delegating reference taken at creation. A plain Release would go to the
  // filter's owner instead of this object.
  if (m_seeking) m_seeking->NonDelegatingRelease();
}

// Testing the video pin is enough, since CreatePins stores both pins or neither.
bool CQtExportPassFilter::EnsurePins() { return m_video || CreatePins(); }

// Both pins are built in local pointers first. If the second fails, the first is freed, the
// members stay empty and the next call tries again.
bool CQtExportPassFilter::CreatePins() {
  HRESULT hr = S_OK;
  std::unique_ptr<CQtPassThroughVideoPin> video(new (std::nothrow) CQtPassThroughVideoPin(this, &m_lock, &hr));
  if (!video || FAILED(hr)) return false;
  std::unique_ptr<CQtPassThroughAudioPin> audio(new (std::nothrow) CQtPassThroughAudioPin(this, &m_lock, &hr));
  if (!audio || FAILED(hr)) return false;
  m_video = std::move(video);
  m_audio = std::move(audio);
  return true;
}

CBasePin* CQtExportPassFilter::GetPin(int n) {
  if (!EnsurePins()) return nullptr;
  if (n == 0) return m_video.get();
  if (n == 1) return m_audio.get();
  return nullptr;
}

HRESULT CQtExportPassFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
    CAutoLock lock(&m_lock);
    if (!m_seeking) {
      if (!EnsurePins()) return E_OUTOFMEMORY;
      // The pin is chosen at the first request, video if connected and audio otherwise, and the
      // pass-through keeps it from then on.
      IPin* pin = m_video->IsConnected() ? static_cast<IPin*>(m_video.get()) : m_audio.get();
      HRESULT hr = S_OK;
      auto* passThru = new (std::nothrow) CPosPassThru("QuickTime Export Pass Through", GetOwner(), &hr, pin);
      if (!passThru) return E_OUTOFMEMORY;
      if (FAILED(hr)) {
        delete passThru;
        return hr;
      }
      // The object starts with a count of zero, so the filter takes its own reference before
      // storing it.
      passThru->NonDelegatingAddRef();
      m_seeking = passThru;
    }
    // The pass-through has the filter as its owner, so a delegating query would come straight back
    // here and never end.
    return m_seeking->NonDelegatingQueryInterface(iid, object);
  }
  if (iid == IID_IPassTime) {
    if (!EnsurePins()) return E_OUTOFMEMORY;
    // Unlike seeking, the pin is chosen anew at each request.
    CQtPassThroughInputPin* pin =
        m_video->IsConnected() ? static_cast<CQtPassThroughInputPin*>(m_video.get()) : m_audio.get();
    return pin->NonDelegatingQueryInterface(iid, object);
  }
  if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(&m_fileSink), object);
  if (iid == IID_IEncodeRates) return GetInterface(static_cast<IEncodeRates*>(&m_rates), object);
  if (iid == IID_IFilterTagSink) return GetInterface(m_tags.Sink(), object);
  return CMultiInputFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CQtExportPassFilter::Pause() {
  CAutoLock lock(&m_lock);
  // Must be read before the base call changes the state. A pause out of running finds false here
  // and does not start the export again.
  const bool wasStopped = IsStopped();
  HRESULT hr = CMultiInputFilter::Pause();
  if (SUCCEEDED(hr) && wasStopped && !StartExport()) return E_FAIL;
  return hr;
}

HRESULT CQtExportPassFilter::Stop() {
  CAutoLock lock(&m_lock);
  // Runs before the base class stops, and also when the filter is already stopped, so the exporter
  // must accept Stop without a Start before it.
  FinishExport();
  return CMultiInputFilter::Stop();
}

bool CQtExportPassFilter::StartExport() {
  CQuickTimeExportBase2* exporter = GetMovieWriter();
  if (!exporter || !EnsurePins()) return false;
  // The local string keeps the characters alive for the SetPath call.
  const std::string path = m_fileName.Name();
  exporter->SetPath(path.c_str());
  exporter->SetHasVideo(m_video->IsConnected());
  exporter->SetHasAudio(m_audio->IsConnected());
  // Start comes last, when the path and the connected tracks are known.
  return exporter->Start();
}

void CQtExportPassFilter::FinishExport() {
  // Looks at the member and does not call GetMovieWriter, so stopping never creates an exporter.
  if (!m_exporter) return;
  CLookupList tags;
  for (const auto& [name, value] : m_tags.Tags()) tags.AddLookup(name.c_str(), value.c_str());
  // Tags are collected only now, so those received during the run are included, and they are
  // passed on before Stop.
  m_exporter->SetTags(tags);
  m_exporter->Stop();
}

// IEncodeRates: each call goes to the exporter, E_FAIL without one.
HRESULT CQtExportPassFilter::Rates::SetQuality(int quality) {
  // GetMovieWriter may create the exporter here, so rates and quality can be set before the export
  // starts.
  CQuickTimeExportBase2* e = m_filter->GetMovieWriter();
  if (!e) return E_FAIL;
  e->SetQuality(static_cast<BYTE>(quality));
  return S_OK;
}
HRESULT CQtExportPassFilter::Rates::GetQuality(BYTE* quality) {
  CQuickTimeExportBase2* e = m_filter->GetMovieWriter();
  // A null result pointer gives E_FAIL as well, not E_POINTER; the other getters do the same.
  if (!e || !quality) return E_FAIL;
  *quality = e->GetQuality();
  return S_OK;
}
HRESULT CQtExportPassFilter::Rates::SetVideoBitRate(int bitsPerSecond) {
  CQuickTimeExportBase2* e = m_filter->GetMovieWriter();
  if (!e) return E_FAIL;
  e->SetVideoBitRate(bitsPerSecond);
  return S_OK;
}
HRESULT CQtExportPassFilter::Rates::GetVideoBitRate(int* bitsPerSecond) {
  CQuickTimeExportBase2* e = m_filter->GetMovieWriter();
  if (!e || !bitsPerSecond) return E_FAIL;
  *bitsPerSecond = e->GetVideoBitRate();
  return S_OK;
}
HRESULT CQtExportPassFilter::Rates::SetAudioBitRate(int bitsPerSecond) {
  CQuickTimeExportBase2* e = m_filter->GetMovieWriter();
  if (!e) return E_FAIL;
  e->SetAudioBitRate(bitsPerSecond);
  return S_OK;
}
HRESULT CQtExportPassFilter::Rates::GetAudioBitRate(int* bitsPerSecond) {
  CQuickTimeExportBase2* e = m_filter->GetMovieWriter();
  if (!e || !bitsPerSecond) return E_FAIL;
  *bitsPerSecond = e->GetAudioBitRate();
  return S_OK;
}

}  // namespace mediafilters
