// Lame DLL Interface: the module's MP3 encoder, a transform from 16-bit PCM of
// one or two channels to MPEG layer III frames through the LAME encoder
// library (CLameDll), loaded when streaming starts from the path that
// ILameDllPath gives (default: CLameDll::DefaultPath, the library in the
// maker's common program folder).
//
// Every sample is encoded; its stop is cut back to what its bytes last (and
// the output marked a discontinuity) when it claims more. The encoder keeps
// incomplete chunks for the next sample, so an output sample may be empty; the
// rest leaves at the end of the stream.
#include <algorithm>
#include <cstring>

#include "graphengine/control/LameDll.h"
#include "mediafilters/AudioFormats.h"
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/transform.h"
#include "platform/lame/lame_formats.h"

namespace mediafilters {
namespace {

// The output buffer holds at least this much: the encoder's flush at the end
// of the stream can exceed a small input buffer.
constexpr LONG kMinimumOutputBuffer = 65536;

// The bit rate held in m_lame doubles as the negotiation state. Zero means that no output type has
// been chosen since the input type was last set, and any other value means that the encoder is
// configured and CheckTransform holds the output to it.
class CLameEncoderFilter final : public CTransformFilter {
 public:
  CLameEncoderFilter(IUnknown* outer, HRESULT* result)
      : CTransformFilter("Lame DLL Interface", outer, CLSID_LameDllInterface, result), m_path(this) {
    // Each bit rate of a row becomes one entry, multiplied to bit/s (128 is stored as 128000). The
    // order of adding is the order in which GetMediaType offers the formats.
    for (const lame_formats::RateRow& row : lame_formats::kRows) {
      for (int kbps : row.mono) m_formats.AddFormat(row.rate, 1, 0, kbps * 1000);
      for (int kbps : row.stereo) m_formats.AddFormat(row.rate, 2, 0, kbps * 1000);
    }
    // The result is not examined here; a library that cannot be used makes Open fail in
    // StartStreaming.
    m_lame.Load(CLameDll::DefaultPath().c_str());
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ILameDllPath) return GetInterface(static_cast<ILameDllPath*>(&m_path), object);
    return CTransformFilter::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT CheckInputType(const CMediaType* type) override {
    const WAVEFORMATEX* f = WaveFormat(*type);
    if (type->majortype != MEDIATYPE_Audio || !f) return E_FAIL;
    if (f->wFormatTag != WAVE_FORMAT_PCM && f->wFormatTag != WAVE_FORMAT_EXTENSIBLE) return E_FAIL;
    if (f->wBitsPerSample != 16 || f->nChannels < 1 || f->nChannels > 2) return E_FAIL;
    return S_OK;
  }

  // With the input connected, `position` counts only formats of the input's rate and channel
  // count, so the MP3 type never asks for resampling or mixing. For position 2 the first two
  // matches use up `n` and the third is returned. Unconnected, the whole list is offered with 0
  // bits per sample.
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    const WAVEFORMATEX* in = InputPin()->IsConnected() ? WaveFormat(InputPin()->CurrentMediaType()) : nullptr;
    int n = position;
    for (int i = 0; i < m_formats.Count(); ++i) {
      uint32_t rate = 0;
      uint16_t channels = 0;
      int32_t bitRate = 0;
      m_formats.GetFormat(i, &rate, &channels, nullptr, &bitRate);
      if (in && (rate != in->nSamplesPerSec || channels != in->nChannels)) continue;
      if (n-- > 0) continue;
      return MakeMp3MediaType(type, rate, channels, in ? in->wBitsPerSample : 0, static_cast<uint32_t>(bitRate));
    }
    return VFW_S_NO_MORE_ITEMS;
  }

  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (!InputPin()->IsConnected()) return E_FAIL;
    const WAVEFORMATEX* o = WaveFormat(*out);
    if (!o || out->subtype != MEDIASUBTYPE_MP3) return E_FAIL;
    // A configured encoder is compared in whole kbit/s, with the same truncating division as in
    // Configure: 16000 bytes/s gives 16000 * 8 / 1000 = 128. Before that, only rate and channel
    // count must agree with the input, and the bit rate is free.
    if (m_lame.GetBitrate() != 0) {
      bool same = o->nSamplesPerSec == m_lame.GetSampleRate() && o->nChannels == m_lame.GetChannelCount() &&
                  m_lame.GetBitrate() == o->nAvgBytesPerSec * 8 / 1000;
      return same ? S_OK : E_FAIL;
    }
    if (CheckInputType(in) != S_OK) return E_FAIL;
    const WAVEFORMATEX* i = WaveFormat(*in);
    return o->nSamplesPerSec == i->nSamplesPerSec && o->nChannels == i->nChannels ? S_OK : E_FAIL;
  }

  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    // An output type configures the encoder; a new input type clears the bit rate, so that
    // CheckTransform measures output types against the input again.
    if (direction == PINDIR_OUTPUT)
      Configure(*type);
    else
      m_lame.SetBitrate(0);
    return CTransformFilter::SetMediaType(direction, type);
  }

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*) override {
    if (!InputPin()->IsConnected()) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES in{};
    // Without an allocator on the input pin `in` stays zero and the minimum applies. An input
    // buffer of 4096 bytes also gives 65536, while one of 176400 is taken as it is.
    if (IMemAllocator* a = InputPin()->PeekAllocator()) a->GetProperties(&in);
    ALLOCATOR_PROPERTIES want{};
    want.cBuffers = 1;
    want.cbAlign = 1;
    want.cbBuffer = std::max(in.cbBuffer, kMinimumOutputBuffer);
    return dshow::base::RequestBuffers(allocator, want);
  }

  // The encoder is opened anew for each run, because both EndOfStream and StopStreaming close it.
  // The rate, channels and bit rate must have been set by then through the output type.
  HRESULT StartStreaming() override {
    HRESULT hr = CTransformFilter::StartStreaming();
    if (FAILED(hr)) return hr;
    if (!m_lame.Open()) {
      Log().Log("the encoder library \"%s\" cannot be loaded or opened", m_lame.GetFilePath());
      return E_FAIL;
    }
    // Minus one second in 100-ns units: the stamp that EndOfStream puts on the rest if no sample
    // with a time arrived.
    m_lastStart = m_lastStop = -10000000;
    return S_OK;
  }

  HRESULT StopStreaming() override {
    std::vector<BYTE> rest;
    m_lame.Close(rest);  // what it still held is discarded
    return CTransformFilter::StopStreaming();
  }

  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    CMediaType type;
    // A type attached to a sample applies from that sample on, so it is set before any of the data
    // is handled.
    if (CarriedType(in, &type)) InputPin()->SetMediaType(&type);
    if (CarriedType(out, &type)) OutputPin()->SetMediaType(&type);
    BYTE* src = nullptr;
    BYTE* dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    LONG length = in->GetActualDataLength();
    REFERENCE_TIME start = 0, stop = 0;
    // A sample with a start but no stop (VFW_S_NO_STOP_TIME) takes this path too; only one without
    // any time skips it and leaves the last times as they were.
    if (in->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET) {
      // Two bytes per 16-bit sample: 44100 Hz stereo makes 176400 bytes/s, so 17640 bytes last
      // 1000000 units (0.1 s). With start 0 and stop 1500000 the stop is cut to 1000000; a stop
      // earlier than the computed end is kept.
      double bytesPerSecond = static_cast<double>(m_lame.GetSampleRate()) * m_lame.GetChannelCount() * 2;
      REFERENCE_TIME end = start + Rounded(static_cast<double>(length) / bytesPerSecond * 10000000.0);
      bool cut = stop > end;
      if (cut) stop = end;
      out->SetDiscontinuity(cut ? TRUE : FALSE);
      m_lastStart = start;
      m_lastStop = stop;
      out->SetTime(&start, &stop);
      REFERENCE_TIME mediaStart = 0, mediaStop = 0;
      // An input without media times gets the stream times, after any cut, in their place.
      if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
        out->SetMediaTime(&mediaStart, &mediaStop);
      else
        out->SetMediaTime(&start, &stop);
    }
    DWORD written = 0;
    if (!m_lame.Encode(src, static_cast<DWORD>(length), dst, static_cast<DWORD>(out->GetSize()), &written)) {
      Log().Log("the encoder failed on a sample of %ld bytes", static_cast<long>(length));
      return E_FAIL;
    }
    out->SetActualDataLength(static_cast<LONG>(written));
    return S_OK;
  }

  // The encoder's remainder must go downstream before the base class passes on the end of the
  // stream, so the base call comes last.
  HRESULT EndOfStream() override {
    std::vector<BYTE> rest;
    {
      // Closing under the receive lock keeps a sample from being encoded while the encoder is
      // flushed and shut. The lock is released before the base call.
      CAutoLock lock(&m_csReceive);
      // Close fills `rest` with the final bytes. If the encoder is no longer open, `rest` stays
      // empty and no sample is sent.
      if (m_lame.IsOpen()) m_lame.Close(rest);
      if (!rest.empty() && OutputPin()->IsConnected()) {
        IMediaSample* sample = nullptr;
        if (SUCCEEDED(OutputPin()->GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) && sample) {
          BYTE* data = nullptr;
          sample->GetPointer(&data);
          // The rest is delivered whole or, if the buffer is too small, dropped with a log entry;
          // it is never split over two samples.
          if (static_cast<size_t>(sample->GetSize()) >= rest.size()) {
            std::memcpy(data, rest.data(), rest.size());
            sample->SetActualDataLength(static_cast<LONG>(rest.size()));
            // The rest has no input sample of its own, so it repeats the times of the last timed
            // one.
            sample->SetTime(&m_lastStart, &m_lastStop);
            OutputPin()->Deliver(sample);
          } else {
            Log().Log("the encoder's last %zu bytes do not fit the output buffer", rest.size());
          }
          // This gives back the reference from GetDeliveryBuffer, whether or not the sample was
          // delivered.
          sample->Release();
        }
      }
    }
    return CTransformFilter::EndOfStream();
  }

 private:
  // A type without a wave format leaves the encoder's settings unchanged.
  void Configure(const CMediaType& type) {
    if (const WAVEFORMATEX* f = WaveFormat(type)) {
      m_lame.SetSampleRate(f->nSamplesPerSec);
      m_lame.SetChannel(f->nChannels);
      m_lame.SetBitrate(f->nAvgBytesPerSec * 8 / 1000);
    }
  }

  class Path final : public CForwardingInterface<ILameDllPath> {
   public:
    explicit Path(CLameEncoderFilter* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    // S_OK says only that a path was given; whether the library there is usable shows when
    // streaming starts. The filter lock covers the change of path.
    HRESULT SetDllPath(const char* path) override {
      if (!path) return E_FAIL;
      CAutoLock lock(&m_filter->m_csFilter);
      m_filter->m_lame.Load(path);
      return S_OK;
    }

   private:
    CLameEncoderFilter* m_filter;
  };

  CLameDll m_lame;
  CPcmFormatList m_formats;  // the 85 output formats (bit rates in bit/s)
  // Start and (possibly cut) stop of the last timed sample, written by Transform and used by
  // EndOfStream.
  REFERENCE_TIME m_lastStart = -10000000;
  REFERENCE_TIME m_lastStop = -10000000;
  Path m_path;
};

}  // namespace

CUnknown* CreateLameEncoder(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CLameEncoderFilter>(outer, result);
}

}  // namespace mediafilters
