/*
 * Records PCM from an ALSA device as timed samples, and shows the card's capture controls as input
 * pins. Load has to come first: it probes the device for the format list that type negotiation and
 * SetFormat draw on, closes it again, and opens the mixer whose elements become the line pins. The
 * streaming worker then opens the device anew with the connected type in OnThreadCreate, reads it
 * in FillBuffer and closes it in OnThreadDestroy. SetFormat, type enumeration and the line
 * controls share the filter's state lock.
 */
#include "platform/codecs/filters/AudioCapture.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/codecs/filters/VideoCapture.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/mediatype.h"
#include "platform/win32/errors.h"
#include "platform/win32/waveout.h"

namespace codecs {

namespace {

// The order here becomes the order of the offered types, since Load walks the rates outermost and
// Offered keeps the list's order.
const DWORD kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

// Swallows the error text ALSA would print to stderr; failures still arrive as return codes.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// WAVEFORMATEX PCM is unsigned at 8 bits and signed little-endian at 16. Any depth other than 8
// maps to 16 bits, so the depth has to be checked before this is called.
snd_pcm_format_t AlsaLayout(WORD bits) { return bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE; }

bool Same(const PcmFormat& a, const PcmFormat& b) {
  return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits;
}

// Reduces a media type to the three values that identify a format here, and leaves *format
// untouched on refusal. The tag must be plain PCM, so an extensible header is refused even when it
// carries PCM.
bool FormatOf(const AM_MEDIA_TYPE& type, PcmFormat* format) {
  if (type.majortype != MEDIATYPE_Audio || type.subtype != MEDIASUBTYPE_PCM || type.formattype != FORMAT_WaveFormatEx ||
      !type.pbFormat || type.cbFormat < sizeof(WAVEFORMATEX) - sizeof(WORD))  // the record without cbSize will do
    return false;
  const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
  if (wave->wFormatTag != WAVE_FORMAT_PCM || !wave->nChannels || !wave->wBitsPerSample) return false;
  // Later code works out the frame size from channels and bits alone, so the header has to agree:
  // stereo at 16 bits is 2 * 16 / 8 = 4 bytes.
  if (wave->nBlockAlign != wave->nChannels * wave->wBitsPerSample / 8) return false;
  *format = {wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample};
  return true;
}

// Opens the device for capture with the format's parameters; null on failure.
snd_pcm_t* OpenPcm(const std::string& device, const PcmFormat& format, snd_pcm_uframes_t period, int* error) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking mode makes a read return -EAGAIN when no sound is waiting, which FillBuffer needs
  // to keep its waits short.
  int e = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (e < 0) {
    *error = e;
    return nullptr;
  }
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_alloca(&params);
  unsigned int rate = format.rate;
  // Four periods give the reader slack: with periods of 4800 frames at 48000 Hz, the request is
  // for 19200 frames, or 0.4 seconds of sound.
  snd_pcm_uframes_t buffer = period * 4;
  // The first refusal ends the chain, and each setting narrows what the next can choose from. The
  // rate must match exactly, while the period and buffer may settle on the nearest sizes the
  // device has.
  if ((e = snd_pcm_hw_params_any(pcm, params)) < 0 ||
      (e = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (e = snd_pcm_hw_params_set_format(pcm, params, AlsaLayout(format.bits))) < 0 ||
      (e = snd_pcm_hw_params_set_channels(pcm, params, format.channels)) < 0 ||
      (e = snd_pcm_hw_params_set_rate(pcm, params, rate, 0)) < 0 ||
      (e = snd_pcm_hw_params_set_period_size_near(pcm, params, &period, nullptr)) < 0 ||
      (e = snd_pcm_hw_params_set_buffer_size_near(pcm, params, &buffer)) < 0 ||
      (e = snd_pcm_hw_params(pcm, params)) < 0 || (e = snd_pcm_prepare(pcm)) < 0) {
    snd_pcm_close(pcm);
    *error = e;
    return nullptr;
  }
  return pcm;
}

}  // namespace

HRESULT PcmMediaType(const PcmFormat& format, CMediaType* type) {
  if (!type) return E_POINTER;
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Audio);
  type->SetSubtype(&MEDIASUBTYPE_PCM);
  type->SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX wave = win32::PcmFormat(format.channels, format.bits, format.rate);
  if (!type->SetFormat(reinterpret_cast<const BYTE*>(&wave), sizeof wave)) return E_OUTOFMEMORY;
  // For PCM the sample size is one frame, 4 bytes for 16-bit stereo.
  type->SetSampleSize(wave.nBlockAlign);
  return S_OK;
}

// ---- The capture pin --------------------------------------------------------

CAudioCapturePin::CAudioCapturePin(HRESULT* result, CAudioCaptureSource* filter)
    : CCaptureStream("Audio capture pin", result, filter), m_source(filter) {}

HRESULT CAudioCapturePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig*>(this), object);
  return CCaptureStream::NonDelegatingQueryInterface(iid, object);
}

// The chosen format moves to the front and is left out of the rest, so it appears once and the
// count stays that of the probed list.
std::vector<PcmFormat> CAudioCapturePin::Offered() const {
  const auto& formats = m_source->Formats();
  std::vector<PcmFormat> offered;
  if (formats.empty()) return offered;
  if (m_hasChosen) offered.push_back(m_chosen);
  for (const PcmFormat& f : formats)
    if (!m_hasChosen || !Same(f, m_chosen)) offered.push_back(f);
  return offered;
}

// The list is rebuilt on each call, so a SetFormat between two calls can change which format a
// position yields.
HRESULT CAudioCapturePin::GetMediaType(int position, CMediaType* type) {
  CheckPointer(Log(), type, E_POINTER);
  if (position < 0) return E_INVALIDARG;
  CAutoLock hold(m_source->pStateLock());
  std::vector<PcmFormat> offered = Offered();
  if (position >= static_cast<int>(offered.size())) return VFW_S_NO_MORE_ITEMS;
  return PcmMediaType(offered[static_cast<size_t>(position)], type);
}

// Compares with what the load found; the device itself is not opened here.
HRESULT CAudioCapturePin::CheckMediaType(const CMediaType* type) {
  CheckPointer(Log(), type, E_POINTER);
  PcmFormat format{};
  return FormatOf(*type, &format) && m_source->Takes(format) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioCapturePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  CheckPointer(Log(), allocator, E_POINTER);
  PcmFormat format{};
  if (!FormatOf(m_mt, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
  const LONG block = format.channels * format.bits / 8;
  // A tenth of a second in whole frames: 44100 Hz stereo at 16 bits gives 4410 * 4 = 17640 bytes.
  // Dividing the rate first keeps the size a multiple of the frame, so 11025 Hz gives 1102 frames.
  return Request(allocator, request, static_cast<LONG>(format.rate / 10) * block, block);
}

HRESULT CAudioCapturePin::OnThreadCreate() {
  if (!FormatOf(m_mt, &m_format)) return VFW_E_NOT_CONNECTED;
  const LONG block = m_format.channels * m_format.bits / 8;
  // One period is sized to one granted buffer, for instance 17640 / 4 = 4410 frames, but never
  // below 64 frames.
  const auto period = static_cast<snd_pcm_uframes_t>(std::max<LONG>(GrantedSize() / block, 64));
  int error = 0;
  m_pcm = OpenPcm(m_source->DevicePath(), m_format, period, &error);
  if (!m_pcm) {
    Log().Log("cannot capture from %s: %s", m_source->DevicePath().c_str(), snd_strerror(error));
    // A device in use elsewhere is told apart from one that is missing or refuses the format.
    return error == -EBUSY ? HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) : VFW_E_NO_CAPTURE_HARDWARE;
  }
  // Sample times begin at zero again each time the worker opens the device.
  m_frames = 0;
  snd_pcm_start(m_pcm);
  return S_OK;
}

// The null test covers a device that never opened, and clearing the pointer makes a later
// FillBuffer fail instead of using a closed handle.
HRESULT CAudioCapturePin::OnThreadDestroy() {
  if (m_pcm) snd_pcm_close(m_pcm);
  m_pcm = nullptr;
  return S_OK;
}

// Gathers frames until the sample is full or the device has been silent for one wait, then stamps
// it from the running frame count. A sample can therefore be short, and its actual data length
// says how much it holds.
HRESULT CAudioCapturePin::FillBuffer(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (!m_pcm || FAILED(sample->GetPointer(&data)) || !data) return E_UNEXPECTED;
  const LONG block = m_format.channels * m_format.bits / 8;
  const auto frames = static_cast<snd_pcm_uframes_t>(sample->GetSize() / block);
  snd_pcm_uframes_t got = 0;
  // Short waits, so that a stop is answered between them.
  while (got < frames) {
    // ALSA counts in frames, so the byte offset into the sample is got * block.
    snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, data + got * block, frames - got);
    if (n == -EAGAIN) {
      // A wait that times out ends the gathering with what has been read so far.
      if (snd_pcm_wait(m_pcm, 50) == 0) break;
      continue;
    }
    if (n == -EPIPE || n == -ESTRPIPE) {  // an overrun loses sound, not the stream
      // Recovery leaves an overrun stream prepared but not running, hence the start after it.
      // Frames already in the sample are kept.
      if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0) return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
      snd_pcm_start(m_pcm);
      continue;
    }
    if (n < 0) {
      Log().Log("capture from %s failed: %s", m_source->DevicePath().c_str(), snd_strerror(static_cast<int>(n)));
      return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    }
    got += static_cast<snd_pcm_uframes_t>(n);
  }
  // Sound read outside the running state is dropped without advancing m_frames, so a pause adds
  // nothing to the sample times.
  if (got == 0 || m_source->State() != State_Running) return S_FALSE;
  // Both ends come from the total count, so rounding does not build up and each stop equals the
  // next start. At 44100 Hz the first 4410 frames run from 0 to 1000000, in units of 100 ns.
  REFERENCE_TIME start = m_frames * 10000000LL / m_format.rate;
  m_frames += static_cast<LONGLONG>(got);
  REFERENCE_TIME stop = m_frames * 10000000LL / m_format.rate;
  sample->SetActualDataLength(static_cast<LONG>(got) * block);
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  // The count has already moved on, so a sample held back here leaves a gap in the times instead
  // of shifting the later ones.
  return Passes(sample) ? S_OK : S_FALSE;
}

HRESULT CAudioCapturePin::SetFormat(AM_MEDIA_TYPE* type) {
  CheckPointer(Log(), type, E_POINTER);
  CAutoLock hold(m_source->pStateLock());
  if (!m_source->IsStopped()) return VFW_E_NOT_STOPPED;
  PcmFormat format{};
  if (!FormatOf(*type, &format) || !m_source->Takes(format)) return VFW_E_INVALIDMEDIATYPE;
  // Recorded before any reconnection, so that the types offered during it begin with this one. The
  // choice stays even if the reconnection fails.
  m_chosen = format;
  m_hasChosen = true;
  CMediaType chosen;
  HRESULT hr = PcmMediaType(format, &chosen);
  if (FAILED(hr)) return hr;
  if (IsConnected() && CurrentMediaType() != chosen) return m_source->ReconnectPin(this, &chosen);
  return S_OK;
}

HRESULT CAudioCapturePin::GetFormat(AM_MEDIA_TYPE** type) { return FormatNow(type); }

HRESULT CAudioCapturePin::GetNumberOfCapabilities(int* count, int* size) {
  if (!count || !size) return E_POINTER;
  *count = static_cast<int>(m_source->Formats().size());
  *size = sizeof(AUDIO_STREAM_CONFIG_CAPS);
  return S_OK;
}

// The index runs over the probed list, where the chosen format keeps its place, so it can differ
// from the positions of GetMediaType. Past the end the answer is S_FALSE with a null type; on
// success the caller owns the type and frees it.
HRESULT CAudioCapturePin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) {
  if (!type || !caps) return E_POINTER;
  *type = nullptr;
  const auto& formats = m_source->Formats();
  if (index < 0 || index >= static_cast<int>(formats.size())) return S_FALSE;
  const PcmFormat& f = formats[static_cast<size_t>(index)];
  CMediaType made;
  HRESULT hr = PcmMediaType(f, &made);
  if (FAILED(hr)) return hr;
  AUDIO_STREAM_CONFIG_CAPS record{};
  record.guid = MEDIATYPE_Audio;
  // Each record describes one exact format, so minimum and maximum coincide.
  record.MinimumChannels = record.MaximumChannels = f.channels;
  record.ChannelsGranularity = 1;
  record.MinimumBitsPerSample = record.MaximumBitsPerSample = f.bits;
  record.BitsPerSampleGranularity = 8;
  record.MinimumSampleFrequency = record.MaximumSampleFrequency = f.rate;
  record.SampleFrequencyGranularity = 1;
  std::memcpy(caps, &record, sizeof record);
  *type = CreateMediaType(&made);
  return *type ? S_OK : E_OUTOFMEMORY;
}

// ---- The input lines --------------------------------------------------------

CAudioLinePin::CAudioLinePin(CAudioCaptureSource* filter, HRESULT* result, const std::u16string& name,
                             snd_mixer_elem_t* element)
    : CBasePin("Audio line pin", filter, filter->pStateLock(), result, reinterpret_cast<LPCWSTR>(name.c_str()),
               PINDIR_INPUT),
      m_source(filter),
      m_element(element) {}

HRESULT CAudioLinePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAMAudioInputMixer) return GetInterface(static_cast<IAMAudioInputMixer*>(this), object);
  return CBasePin::NonDelegatingQueryInterface(iid, object);
}

// A line without a capture switch accepts being enabled as a no-op and refuses being disabled.
HRESULT CAudioLinePin::put_Enable(BOOL enable) {
  CAutoLock hold(m_source->pStateLock());
  if (!snd_mixer_selem_has_capture_switch(m_element)) return enable ? S_OK : E_NOTIMPL;  // always on
  return snd_mixer_selem_set_capture_switch_all(m_element, enable ? 1 : 0) < 0 ? E_FAIL : S_OK;
}

HRESULT CAudioLinePin::get_Enable(BOOL* enable) {
  if (!enable) return E_POINTER;
  CAutoLock hold(m_source->pStateLock());
  // Starting at 1 makes a line without a switch report itself enabled, in keeping with put_Enable.
  // Where there is a switch, the front left channel stands for all of them.
  int on = 1;
  if (snd_mixer_selem_has_capture_switch(m_element) &&
      snd_mixer_selem_get_capture_switch(m_element, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
    return E_FAIL;
  *enable = on ? TRUE : FALSE;
  return S_OK;
}

// A negative level turns automatic gain on; 0 to 1 sets the capture volume, linear over the
// element's raw range.
HRESULT CAudioLinePin::put_MixLevel(double level) {
  CAutoLock hold(m_source->pStateLock());
  if (level < 0) {  // automatic gain
    snd_mixer_elem_t* gain = m_source->AutoGain();
    if (!gain) return E_NOTIMPL;
    // The card may present the gain control as a playback or a capture switch, so both are tried
    // and one success is enough.
    return snd_mixer_selem_set_playback_switch_all(gain, 1) < 0 && snd_mixer_selem_set_capture_switch_all(gain, 1) < 0
               ? E_FAIL
               : S_OK;
  }
  if (level > 1.0 || !snd_mixer_selem_has_capture_volume(m_element)) return E_INVALIDARG;
  // Automatic gain would work against a level set by hand, so it goes off first. The results are
  // ignored because the element may have just one of the two switches.
  if (snd_mixer_elem_t* gain = m_source->AutoGain()) {
    snd_mixer_selem_set_playback_switch_all(gain, 0);
    snd_mixer_selem_set_capture_switch_all(gain, 0);
  }
  long low = 0, high = 0;
  if (snd_mixer_selem_get_capture_volume_range(m_element, &low, &high) < 0) return E_FAIL;
  // With a raw range of 0 to 31, a level of 0.5 gives 15.5, which rounds to 16.
  long volume = low + std::lround(level * static_cast<double>(high - low));
  return snd_mixer_selem_set_capture_volume_all(m_element, volume) < 0 ? E_FAIL : S_OK;
}

HRESULT CAudioLinePin::get_MixLevel(double* level) {
  if (!level) return E_POINTER;
  CAutoLock hold(m_source->pStateLock());
  long low = 0, high = 0, volume = 0;
  // An empty range is refused because it would divide by zero below. Raw steps make the answer
  // approximate: 16 in a range of 0 to 31 reads back as about 0.516.
  if (!snd_mixer_selem_has_capture_volume(m_element) ||
      snd_mixer_selem_get_capture_volume_range(m_element, &low, &high) < 0 || high <= low ||
      snd_mixer_selem_get_capture_volume(m_element, SND_MIXER_SCHN_FRONT_LEFT, &volume) < 0)
    return E_FAIL;
  *level = static_cast<double>(volume - low) / static_cast<double>(high - low);
  return S_OK;
}

// ---- The filter -------------------------------------------------------------

CAudioCaptureSource::CAudioCaptureSource(IUnknown* outer, HRESULT* result)
    : CSource("Audio capture source", outer, CLSID_AudioCaptureSource, result),
      m_pin(new CAudioCapturePin(result, this)) {}

CAudioCaptureSource::~CAudioCaptureSource() {
  delete m_pin;
  // The line pins hold elements that belong to the mixer, so they go before it is closed.
  m_lines.clear();
  if (m_mixer) snd_mixer_close(m_mixer);
}

CUnknown* CAudioCaptureSource::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CAudioCaptureSource(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

HRESULT CAudioCaptureSource::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPersistPropertyBag) return GetInterface(static_cast<IPersistPropertyBag*>(this), object);
  return CSource::NonDelegatingQueryInterface(iid, object);
}

int CAudioCaptureSource::GetPinCount() {
  CAutoLock hold(&m_cStateLock);
  return static_cast<int>(m_paStreams.size() + m_lines.size());
}

// Numbers the streams first and the lines after them: with one stream and two lines, 0 is the
// stream and 1 and 2 are the lines.
CBasePin* CAudioCaptureSource::GetPin(int n) {
  CAutoLock hold(&m_cStateLock);
  if (n < 0) return nullptr;
  if (static_cast<size_t>(n) < m_paStreams.size()) return m_paStreams[static_cast<size_t>(n)];
  n -= static_cast<int>(m_paStreams.size());
  return static_cast<size_t>(n) < m_lines.size() ? m_lines[static_cast<size_t>(n)].get() : nullptr;
}

bool CAudioCaptureSource::Takes(const PcmFormat& format) const {
  return std::any_of(m_formats.begin(), m_formats.end(), [&](const PcmFormat& f) { return Same(f, format); });
}

// The probe fills a local list, and the members are set once it has succeeded, so a failed load
// leaves the filter unloaded and can be tried again.
HRESULT CAudioCaptureSource::Load(IPropertyBag* bag, IErrorLog*) {
  std::string path;
  HRESULT hr = ReadDevicePath(bag, &path);
  if (FAILED(hr)) return hr;
  CAutoLock hold(&m_cStateLock);
  if (!m_path.empty()) return E_UNEXPECTED;  // loaded once
  snd_lib_error_set_handler(&QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  int e = snd_pcm_open(&pcm, path.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (e < 0) {
    Log().Log("cannot open the sound input %s: %s", path.c_str(), snd_strerror(e));
    return e == -EBUSY || e == -EACCES ? E_ACCESSDENIED : VFW_E_NO_CAPTURE_HARDWARE;
  }
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_alloca(&params);
  std::vector<PcmFormat> formats;
  if (snd_pcm_hw_params_any(pcm, params) >= 0 &&
      snd_pcm_hw_params_test_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0) {
    for (DWORD rate : kRates)
      for (WORD channels : {WORD(2), WORD(1)})
        for (WORD bits : {WORD(16), WORD(8)}) {
          // Every combination starts from the full parameter space, because the set calls of the
          // one before have narrowed it.
          snd_pcm_hw_params_any(pcm, params);
          if (snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
              snd_pcm_hw_params_set_format(pcm, params, AlsaLayout(bits)) >= 0 &&
              snd_pcm_hw_params_set_channels(pcm, params, channels) >= 0 &&
              snd_pcm_hw_params_test_rate(pcm, params, rate, 0) >= 0)
            formats.push_back({rate, channels, bits});
        }
  }
  // The probe's handle has to go, since many devices admit one opener at a time and the worker
  // opens this one again.
  snd_pcm_close(pcm);
  if (formats.empty()) return VFW_E_NO_ACCEPTABLE_TYPES;
  m_path = path;
  m_formats = std::move(formats);
  // The mixer is optional: if it cannot be opened, the load still succeeds, with no line pins.
  OpenMixer();
  return S_OK;
}

// The capture elements of the card a "hw:C,D" or "plughw:C,D" device names.
void CAudioCaptureSource::OpenMixer() {
  size_t colon = m_path.find(':');
  if (colon == std::string::npos) return;
  std::string prefix = m_path.substr(0, colon);
  if (prefix != "hw" && prefix != "plughw") return;
  // "plughw:1,0" gives "hw:1". Without a comma the length wraps to a huge value and substr takes
  // the rest of the string.
  std::string card = "hw:" + m_path.substr(colon + 1, m_path.find(',', colon) - colon - 1);
  if (snd_mixer_open(&m_mixer, 0) < 0) return;
  if (snd_mixer_attach(m_mixer, card.c_str()) < 0 || snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 ||
      snd_mixer_load(m_mixer) < 0) {
    snd_mixer_close(m_mixer);
    // Null again, so that the destructor does not close it twice.
    m_mixer = nullptr;
    return;
  }
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e)) {
    if (!snd_mixer_selem_is_active(e)) continue;
    std::string name = snd_mixer_selem_get_name(e);
    // The gain switch gets no pin of its own; the lines reach it through AutoGain.
    if (name.find("Auto Gain") != std::string::npos) {
      m_autoGain = e;
      continue;
    }
    if (!snd_mixer_selem_has_capture_volume(e) && !snd_mixer_selem_has_capture_switch(e)) continue;
    HRESULT hr = S_OK;
    m_lines.push_back(std::make_unique<CAudioLinePin>(this, &hr, com::Widen(name), e));
  }
  // Enumerators opened before the lines were added now find themselves out of date.
  IncrementPinVersion();
}

}  // namespace codecs
