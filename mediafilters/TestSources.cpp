// The audio and video test sources that feed the engine's codec tests: one
// output stream each, silence in every PCM format of the list, and a flat
// grey RGB32 frame in the standard sizes or in the square test sizes of a
// size step. Each run delivers a fixed, short stream (7 audio buffers, one
// frame) and the counters start again, so every run of a test graph is the
// same. The settings of the video pin are set from the graph's thread and
// read by the streaming thread under the pin's shared-state lock.
#include "mediafilters/TestSources.h"

#include <cstring>

#include "corekit/media/FilterIds.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "mediafilters/Filters.h"

namespace mediafilters {

namespace {

// R(x): 0.5 added, then truncated toward zero.
REFERENCE_TIME Round(double x) { return static_cast<REFERENCE_TIME>(x + 0.5); }

// The one buffer of a pin: `size` bytes, E_FAIL when less is granted.
HRESULT OneBuffer(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request, long size) {
  if (!allocator || !request) return E_POINTER;
  ALLOCATOR_PROPERTIES wanted = *request;
  wanted.cBuffers = 1;
  wanted.cbBuffer = size > 0 ? size : 1;
  if (wanted.cbAlign <= 0) wanted.cbAlign = 1;
  ALLOCATOR_PROPERTIES granted{};
  HRESULT hr = allocator->SetProperties(&wanted, &granted);
  if (FAILED(hr)) return hr;
  return granted.cBuffers < 1 || granted.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
}

// One run of `limit` - 1 samples: S_FALSE (and the counter back to 0) at the
// end; else the sample's data filled with `value` and its length set.
HRESULT FillRun(IMediaSample* sample, uint16_t& counter, uint16_t limit, int value, long* length) {
  if (++counter >= limit) {
    counter = 0;
    return S_FALSE;
  }
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) return E_FAIL;
  *length = sample->GetActualDataLength();
  if (*length <= 0) *length = sample->GetSize();
  std::memset(data, value, static_cast<size_t>(*length));
  sample->SetActualDataLength(*length);
  return S_OK;
}

}  // namespace

const uint16_t kTestSizeSteps[kTestSizeStepCount] = {1, 2, 4, 8, 16, 32, 64};

const STestFrameSize kStandardTestSizes[kStandardTestSizeCount] = {
    {128, 96},  {160, 120}, {176, 144}, {320, 240}, {320, 288}, {352, 240}, {352, 288}, {352, 480},
    {352, 576}, {480, 480}, {480, 576}, {704, 480}, {704, 576}, {720, 480}, {720, 576}, {1408, 1152}};

// ---- Audio ---------------------------------------------------------------

CAudioTestPin::CAudioTestPin(HRESULT* result, CSource* filter)
    : CSourceStream("Audio Pin", result, filter, u"Audio Pin") {
  static const uint32_t kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000, 192000};
  for (uint32_t rate : kRates) m_formats.AddFormats(rate, 1, 2, 8, 32);
}

HRESULT CAudioTestPin::GetMediaType(int position, CMediaType* type) {
  if (!type) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  uint32_t rate = 0;
  uint16_t channels = 0, bits = 0;
  if (!m_formats.GetFormat(position, &rate, &channels, &bits, nullptr)) return VFW_S_NO_MORE_ITEMS;
  return MakePcmMediaType(type, rate, channels, bits);
}

HRESULT CAudioTestPin::CheckMediaType(const CMediaType* type) { return type ? S_OK : E_POINTER; }

HRESULT CAudioTestPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CSourceStream::SetMediaType(type);
  if (FAILED(hr)) return hr;
  CAutoLock hold(&m_cSharedState);
  if (const WAVEFORMATEX* format = WaveFormat(*type)) {
    m_rate = format->nSamplesPerSec;
    m_channels = format->nChannels;
    m_bits = format->wBitsPerSample;
    m_blockAlign = format->nBlockAlign;
  }
  return S_OK;
}

HRESULT CAudioTestPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  CMediaType first;
  HRESULT hr = GetMediaType(0, &first);
  if (FAILED(hr)) return hr;
  long size = static_cast<long>(first.lSampleSize);
  // A buffer never splits one sample frame of the connected format.
  CAutoLock hold(&m_cSharedState);
  if (size < m_blockAlign) size = m_blockAlign;
  return OneBuffer(allocator, request, size);
}

HRESULT CAudioTestPin::FillBuffer(IMediaSample* sample) {
  CAutoLock hold(&m_cSharedState);
  long length = 0;
  HRESULT hr = FillRun(sample, m_counter, 8, 0, &length);
  if (hr != S_OK) return hr;
  if (m_rate && m_channels && m_bits) {
    double duration = static_cast<double>(length) / (static_cast<double>(m_rate) * m_channels * m_bits / 8.0);
    REFERENCE_TIME start = Round((m_counter - 1) * duration * 10000000.0);
    REFERENCE_TIME stop = Round(m_counter * duration * 10000000.0);
    sample->SetTime(&start, &stop);
    sample->SetMediaTime(&start, &stop);
  } else {
    sample->SetTime(nullptr, nullptr);
  }
  return S_OK;
}

CAudioTestSource::CAudioTestSource(IUnknown* outer, HRESULT* result)
    : CSource("Ombrelle Audio Test Filter", outer, CLSID_AudioTestFilter, result) {
  new CAudioTestPin(result, this);  // the filter owns its streams
}

// ---- Video ---------------------------------------------------------------

CVideoTestPin::CVideoTestPin(HRESULT* result, CSource* filter)
    : CSourceStream("Video Pin", result, filter, u"Video Pin"), m_control(this) {}

HRESULT CVideoTestPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IVideoTestSource || iid == IID_IVideoTestSource2)
    return GetInterface(static_cast<IVideoTestSource*>(&m_control), object);
  return CSourceStream::NonDelegatingQueryInterface(iid, object);
}

bool CVideoTestPin::SizeAt(int position, STestFrameSize* size, REFERENCE_TIME* frameTime) {
  CAutoLock hold(&m_cSharedState);
  if (m_standard) {
    if (position >= kStandardTestSizeCount) return false;
    *size = kStandardTestSizes[position];
    *frameTime = 666667;
    return true;
  }
  uint16_t step = m_step;
  if (step) {
    if (position > 0) return false;
  } else {
    if (position >= kTestSizeStepCount) return false;
    step = kTestSizeSteps[position];
  }
  *size = {static_cast<uint16_t>(320 + step), static_cast<uint16_t>(320 + step)};
  *frameTime = 666666;
  return true;
}

HRESULT CVideoTestPin::GetMediaType(int position, CMediaType* type) {
  if (!type) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  STestFrameSize size{};
  REFERENCE_TIME frameTime = 0;
  if (!SizeAt(position, &size, &frameTime)) return VFW_S_NO_MORE_ITEMS;
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Video);
  if (!UDirectShowUtils::MakeVideoInfo(type, kColorRgb32, false, size.width, size.height)) return E_OUTOFMEMORY;
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
  info->AvgTimePerFrame = frameTime;
  info->dwBitRate = info->bmiHeader.biSizeImage * 120;
  return S_OK;
}

HRESULT CVideoTestPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (type->formattype != FORMAT_VideoInfo || !type->pbFormat || type->cbFormat < sizeof(VIDEOINFOHEADER))
    return E_FAIL;
  if (UDirectShowUtils::GetColorFormat(type) != kColorRgb32) return E_FAIL;
  CAutoLock hold(&m_cSharedState);
  if (!m_standard && m_step) {
    LONG width = 0, height = 0;
    UDirectShowUtils::GetVideoSize(type, &width, &height);
    if (width != 320 + m_step || height != 320 + m_step) return E_FAIL;
  }
  return S_OK;
}

HRESULT CVideoTestPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  CMediaType first;
  HRESULT hr = GetMediaType(0, &first);
  if (FAILED(hr)) return hr;
  long size = static_cast<long>(first.lSampleSize);
  // The connected frame may be larger than the first offered one.
  if (m_mt.pbFormat && m_mt.lSampleSize > static_cast<ULONG>(size)) size = static_cast<long>(m_mt.lSampleSize);
  return OneBuffer(allocator, request, size);
}

HRESULT CVideoTestPin::FillBuffer(IMediaSample* sample) {
  CAutoLock hold(&m_cSharedState);
  long length = 0;
  HRESULT hr = FillRun(sample, m_counter, 2, 96, &length);
  if (hr != S_OK) return hr;
  REFERENCE_TIME start = Round((m_counter - 1) * (20000000.0 / 30.0));
  REFERENCE_TIME stop = Round(m_counter * (20000000.0 / 30.0));
  sample->SetTime(&start, &stop);
  sample->SetMediaTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  return S_OK;
}

HRESULT CVideoTestPin::Control::SetStandardSizes(bool standard) {
  CAutoLock hold(&m_pin->m_cSharedState);
  m_pin->m_standard = standard;
  m_pin->m_counter = 0;
  return S_OK;
}

HRESULT CVideoTestPin::Control::GetStandardSizes(bool* standard) {
  if (!standard) return E_FAIL;
  CAutoLock hold(&m_pin->m_cSharedState);
  *standard = m_pin->m_standard;
  return S_OK;
}

HRESULT CVideoTestPin::Control::SetSizeStep(BYTE step) {
  CAutoLock hold(&m_pin->m_cSharedState);
  m_pin->m_step = step;
  m_pin->m_counter = 0;
  return S_OK;
}

HRESULT CVideoTestPin::Control::GetSizeStep(BYTE* step) {
  if (!step) return E_FAIL;
  CAutoLock hold(&m_pin->m_cSharedState);
  *step = m_pin->m_step;
  return S_OK;
}

CVideoTestSource::CVideoTestSource(IUnknown* outer, HRESULT* result)
    : CSource("Ombrelle Video Test Filter", outer, CLSID_VideoTestFilter, result) {
  m_pin = new CVideoTestPin(result, this);  // the filter owns its streams
}

HRESULT CVideoTestSource::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IVideoTestSource || iid == IID_IVideoTestSource2)
    return GetInterface(static_cast<IVideoTestSource*>(&m_pin->m_control), object);
  return CSource::NonDelegatingQueryInterface(iid, object);
}

CUnknown* CreateAudioTestSource(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CAudioTestSource>(outer, result);
}
CUnknown* CreateVideoTestSource(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CVideoTestSource>(outer, result);
}

}  // namespace mediafilters
