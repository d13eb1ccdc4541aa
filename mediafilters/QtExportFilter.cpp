// QuickTime export filter with configurable input pins ("Video In" and
// "Audio In", each with a codec type; -1: the pin takes samples and gets no
// track) on the buffered export engine; QT AIF Export is its one row. The
// tracks and the export start with the first sample after the filter left
// the stopped state; Stop waits for the export to write the file.
//
// Threads: Receive runs on the pins' streaming threads; the track
// preparation, Run and Stop share the receive lock.
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/MultiInputFilter.h"
#include "mediafilters/QtBufferedExporter.h"
#include "platform/dshow/base/mtype.h"
#include "platform/dshow/base/pospass.h"

namespace mediafilters {
namespace {

// OSType(-1) is the unsigned value with all bits set. GetsTrack and Receive compare m_codec with
// it, so a caller of SetCodecType can switch a pin's track off by passing the same value.
constexpr OSType kNoTrack = OSType(-1);

// Exact match on the subtype. ARGB32 and RGB32 stay apart although both have 32 bits per pixel.
// Any other subtype gives kColorNone, which makes the video pin's Read refuse the type.
EColorFormat ColorOf(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_RGB555) return kColorRgb555;
  if (subtype == MEDIASUBTYPE_RGB565) return kColorRgb565;
  if (subtype == MEDIASUBTYPE_RGB24) return kColorRgb24;
  if (subtype == MEDIASUBTYPE_ARGB32) return kColorArgb32;
  if (subtype == MEDIASUBTYPE_RGB32) return kColorRgb32;
  return kColorNone;
}

class CQuickTimeExportFilter;

// Base of both input pins. It turns the first sample into a track and passes samples on to it; the
// derived pin checks the media type and knows which track to make. The filter, the receive lock
// and the engine belong to the filter and must outlive the pin.
class CQuickTimeExportInputPin : public CMultiInputPin {
 public:
  CQuickTimeExportInputPin(CQuickTimeExportFilter* filter, CCritSec* lock, std::recursive_mutex* receiveLock,
                           HRESULT* result, LPCWSTR name, OSType codec);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveCanBlock() override { return S_OK; }
  HRESULT EndOfStream() override;

  // The track of this pin: made, opened and listed when connected with a
  // codec type, dropped otherwise. False when it cannot be made or opened.
  bool PrepareTrack();
  bool GetsTrack() const { return IsConnected() && m_codec != kNoTrack; }
  // Set by the filter's Stop around the engine's stop. It is atomic because Receive also reads it
  // before it takes the receive lock.
  void SetStopping(bool stopping) { m_stopping = stopping; }
  // Counts when the next track is made: changing from one codec type to another leaves a track
  // that already exists as it was built.
  void SetCodec(OSType codec) { m_codec = codec; }
  // Clears the pointer without deleting the track. Stop calls it after the engine has stopped, so
  // that the next start makes a new track instead of using the old one.
  void ForgetTrack() { m_track = nullptr; }

 protected:
  // Builds a track from the format and settings the pin holds at that moment. PrepareTrack sets
  // the engine, activates and opens it, and deletes it again if the opening fails.
  virtual CQuickTimeTrackExport* MakeTrack() = 0;
  CQuickTimeExportFilter* m_filter;
  std::recursive_mutex* m_receiveLock;
  CQuickTimeTrackExport* m_track = nullptr;  // listed in the engine
  OSType m_codec;
  std::atomic<bool> m_stopping{false};
  CPassTimeHolder m_passTime;
};

class CQuickTimeExportVideoPin final : public CQuickTimeExportInputPin {
 public:
  CQuickTimeExportVideoPin(CQuickTimeExportFilter* filter, CCritSec* lock, std::recursive_mutex* receiveLock,
                           HRESULT* result)
      : CQuickTimeExportInputPin(filter, lock, receiveLock, result, u"Video In", QtFourCC("rpza")), m_settings(this) {}
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IQtVideoInputSettings || iid == IID_IQtVideoInputSettingsEx)
      return GetInterface(static_cast<IQtVideoInputSettings*>(&m_settings), object);
    return CQuickTimeExportInputPin::NonDelegatingQueryInterface(iid, object);
  }
  // Checks without storing, so a type that is only proposed leaves the fields of the agreed one
  // alone.
  HRESULT CheckMediaType(const CMediaType* type) override { return Read(type, false) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT SetMediaType(const CMediaType* type) override {
    // The base class goes first: when it refuses the type, the fields keep describing the previous
    // one.
    HRESULT hr = CQuickTimeExportInputPin::SetMediaType(type);
    if (SUCCEEDED(hr)) Read(type, true);
    return hr;
  }

 private:
  // One parser for checking and for taking a type, so both apply the same rules. With take false
  // nothing in the pin changes.
  bool Read(const CMediaType* type, bool take) {
    if (!type || !type->pbFormat) return false;
    const BITMAPINFOHEADER* header = nullptr;
    const RECT* source = nullptr;
    REFERENCE_TIME perFrame = 0;
    // The block size is tested before the cast, because the structure is read straight from the
    // caller's memory. The two format blocks keep the bitmap header at different offsets, hence
    // the separate branches.
    if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
      auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
      header = &info->bmiHeader, source = &info->rcSource, perFrame = info->AvgTimePerFrame;
    } else if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
      auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
      header = &info->bmiHeader, source = &info->rcSource, perFrame = info->AvgTimePerFrame;
    } else {
      return false;
    }
    const EColorFormat color = ColorOf(type->subtype);
    if (color == kColorNone) return false;
    if (!take) return true;
    // An empty source rectangle means the whole picture: with rcSource all zero, w and h are 0 and
    // the header's size is used. A header height of -480 then gives 480, since the sign only tells
    // the row order.
    const LONG w = source->right - source->left, h = source->bottom - source->top;
    m_color = color;
    m_width = int16_t(w > 0 ? w : header->biWidth);
    m_height = int16_t(h > 0 ? h : std::abs(header->biHeight));
    // A positive biHeight marks a bottom-up bitmap. Only that together with a color value from 100
    // to 107 clears the flag; every other combination counts as top-down.
    m_topDown = !(color >= 100 && color <= 107 && header->biHeight > 0);
    // Rounded to hundredths; a type without a frame time gives 25.
    m_frameRate = perFrame > 0 ? std::round(1e9 / double(perFrame)) / 100.0 : 25.0;
    return true;
  }
  // The quality is converted only here, so GetQuality returns the percentage exactly as it was
  // set.
  CQuickTimeTrackExport* MakeTrack() override {
    return new CQuickTimeVideoExport(m_color, m_width, m_height, m_topDown, m_frameRate,
                                     UQuickTimeUtils::OmbrelleToQuickTimeQuality(m_quality), m_bitRate, m_codec);
  }
  // The settings interface of the pin. It keeps no values itself: the setters write the pin's
  // fields, which the next MakeTrack reads. Each comma expression does the assignment and then
  // yields S_OK.
  class Settings final : public CForwardingInterface<IQtVideoInputSettings> {
   public:
    explicit Settings(CQuickTimeExportVideoPin* pin) : CForwardingInterface(pin->GetOwner()), m_pin(pin) {}
    HRESULT SetCodecType(OSType codec) override { return m_pin->m_codec = codec, S_OK; }
    HRESULT SetQuality(BYTE percent) override { return m_pin->m_quality = percent, S_OK; }
    HRESULT GetCodecType(OSType* codec) override { return codec ? (*codec = m_pin->m_codec, S_OK) : E_POINTER; }
    HRESULT GetQuality(BYTE* percent) override { return percent ? (*percent = m_pin->m_quality, S_OK) : E_POINTER; }
    HRESULT SetBitRate(LONG bps) override { return m_pin->m_bitRate = bps, S_OK; }
    HRESULT GetBitRate(LONG* bps) override { return bps ? (*bps = m_pin->m_bitRate, S_OK) : E_POINTER; }

   private:
    CQuickTimeExportVideoPin* m_pin;
  };
  EColorFormat m_color = kColorArgb32;
  int16_t m_width = 0, m_height = 0;
  bool m_topDown = true;
  double m_frameRate = 0;
  BYTE m_quality = 95;
  int32_t m_bitRate = 320000;
  // Holds a pointer back to this pin and is part of it, so the two have the same lifetime.
  Settings m_settings;
};

class CQuickTimeExportAudioPin final : public CQuickTimeExportInputPin {
 public:
  CQuickTimeExportAudioPin(CQuickTimeExportFilter* filter, CCritSec* lock, std::recursive_mutex* receiveLock,
                           HRESULT* result)
      : CQuickTimeExportInputPin(filter, lock, receiveLock, result, u"Audio In", QtFourCC("twos")), m_settings(this) {}
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IQtAudioInputSettings) return GetInterface(static_cast<IQtAudioInputSettings*>(&m_settings), object);
    return CQuickTimeExportInputPin::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT CheckMediaType(const CMediaType* type) override { return Wave(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
  // The wave fields are replaced only when the base class accepted the type and it is PCM;
  // otherwise the earlier values remain.
  HRESULT SetMediaType(const CMediaType* type) override {
    HRESULT hr = CQuickTimeExportInputPin::SetMediaType(type);
    if (const WAVEFORMATEX* wave = SUCCEEDED(hr) ? Wave(type) : nullptr) {
      m_sampleRate = int32_t(wave->nSamplesPerSec);
      m_channels = int16_t(wave->nChannels);
      m_bits = int16_t(wave->wBitsPerSample);
    }
    return hr;
  }

 private:
  // Returns a pointer into the type's own format block, valid only as long as that type is, or
  // null for anything but PCM. The format tag must be WAVE_FORMAT_PCM itself, so
  // WAVE_FORMAT_EXTENSIBLE is refused even when it carries PCM samples.
  static const WAVEFORMATEX* Wave(const CMediaType* type) {
    if (!type || type->majortype != MEDIATYPE_Audio || type->formattype != FORMAT_WaveFormatEx || !type->pbFormat ||
        type->cbFormat < sizeof(WAVEFORMATEX))
      return nullptr;
    auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
    return wave->wFormatTag == WAVE_FORMAT_PCM ? wave : nullptr;
  }
  CQuickTimeTrackExport* MakeTrack() override {
    return new CQuickTimeAudioExport(m_channels, m_bits, m_sampleRate, m_flag, m_codec);
  }
  // Works like the video pin's settings: values go to the pin and take effect with the next track
  // that is made.
  class Settings final : public CForwardingInterface<IQtAudioInputSettings> {
   public:
    explicit Settings(CQuickTimeExportAudioPin* pin) : CForwardingInterface(pin->GetOwner()), m_pin(pin) {}
    HRESULT SetCodecType(OSType codec) override { return m_pin->m_codec = codec, S_OK; }
    HRESULT SetFlag(BYTE flag) override { return m_pin->m_flag = flag, S_OK; }
    HRESULT GetCodecType(OSType* codec) override { return codec ? (*codec = m_pin->m_codec, S_OK) : E_POINTER; }
    HRESULT GetFlag(BYTE* flag) override { return flag ? (*flag = m_pin->m_flag, S_OK) : E_POINTER; }

   private:
    CQuickTimeExportAudioPin* m_pin;
  };
  int16_t m_channels = 2;
  int32_t m_sampleRate = 44100;
  int16_t m_bits = 16;
  BYTE m_flag = 0;
  Settings m_settings;
};

class CQuickTimeExportFilter : public CMultiInputFilter {
 public:
  CQuickTimeExportFilter(const char* name, IUnknown* outer, REFCLSID clsid, OSType subtype, HRESULT* result)
      : CMultiInputFilter(name, outer, &m_lock, clsid, result),
        m_video(this, &m_lock, &m_receiveLock, result),
        m_audio(this, &m_lock, &m_receiveLock, result),
        m_sink(this),
        m_subtypeAnswer(this),
        m_dialog(this) {
    m_engine.SetExporterSubtype(subtype);
  }
  ~CQuickTimeExportFilter() override {
    // The engine stops while the pins and their tracks' settings still exist; the members are
    // destroyed only after this body.
    m_engine.Stop();
    if (m_seeking) m_seeking->NonDelegatingRelease();
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    // Keeps two threads that ask for seeking at the same time from each making a pass-through
    // object.
    CAutoLock lock(&m_lock);
    if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
      // Made on the first request and then kept. It is bound to the video pin if that is connected
      // at this moment, else to the audio pin, and later connections do not change the choice.
      if (!m_seeking) {
        HRESULT hr = S_OK;
        auto* seeking =
            new (std::nothrow) CPosPassThru("QuickTime Export Pass Through", GetOwner(), &hr,
                                            m_video.IsConnected() ? static_cast<IPin*>(&m_video) : &m_audio);
        if (!seeking) return E_OUTOFMEMORY;
        if (FAILED(hr)) return delete seeking, hr;
        // The filter's own reference, given back in the destructor. It must be the non-delegating
        // one: the object has the filter's owner as its outer unknown, so a plain AddRef would
        // count on the owner and keep it alive.
        seeking->NonDelegatingAddRef();
        m_seeking = seeking;
      }
      return m_seeking->NonDelegatingQueryInterface(iid, object);
    }
    // Each pin has its own pass time. The filter answers with that of the video pin when it is
    // connected, else with that of the audio pin.
    if (iid == IID_IPassTime)
      return (m_video.IsConnected() ? static_cast<CBasePin&>(m_video) : m_audio)
          .NonDelegatingQueryInterface(iid, object);
    if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(&m_sink), object);
    if (iid == IID_IQtExportSubtype) return GetInterface(static_cast<IQtExportSubtype*>(&m_subtypeAnswer), object);
    if (iid == IID_IQtExportConfig || iid == IID_IQtExportDialog)
      return GetInterface(static_cast<IQtExportDialog*>(&m_dialog), object);
    if (iid == IID_IQtAudioInputSettings) return m_audio.NonDelegatingQueryInterface(iid, object);
    if (iid == IID_IQtVideoInputSettings || iid == IID_IQtVideoInputSettingsEx)
      return m_video.NonDelegatingQueryInterface(iid, object);
    return CMultiInputFilter::NonDelegatingQueryInterface(iid, object);
  }
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override { return n == 0 ? static_cast<CBasePin*>(&m_video) : n == 1 ? &m_audio : nullptr; }

  // Leaving the stopped state: a graph in which no connected pin gets a
  // track would write a file without any stream; it does not start.
  HRESULT Pause() override {
    std::lock_guard receive(m_receiveLock);
    // Checked only when leaving the stopped state, so pausing a running graph is not affected.
    // With both codec types at -1 this fails even if both pins are connected.
    if (State() == State_Stopped && !m_video.GetsTrack() && !m_audio.GetsTrack()) return E_FAIL;
    return CMultiInputFilter::Pause();
  }
  HRESULT Run(REFERENCE_TIME start) override {
    std::lock_guard receive(m_receiveLock);
    return CMultiInputFilter::Run(start);
  }
  HRESULT Stop() override {
    std::lock_guard receive(m_receiveLock);
    // Set before the engine stops, so that a Receive arriving meanwhile fails at once instead of
    // waiting for the lock held here.
    m_video.SetStopping(true);
    m_audio.SetStopping(true);
    // Must come before ForgetTrack: until the engine has stopped, its export may still be using
    // the tracks.
    m_engine.Stop();
    m_video.SetStopping(false);
    m_audio.SetStopping(false);
    m_video.ForgetTrack();
    m_audio.ForgetTrack();
    return CMultiInputFilter::Stop();
  }

  // Both pins' tracks, then the export (once); false when the engine cannot
  // export (no exporter, a track that cannot open).
  bool PrepareAndStart() {
    std::lock_guard receive(m_receiveLock);
    if (!m_video.PrepareTrack() || !m_audio.PrepareTrack()) return false;
    m_engine.Start();
    return true;
  }
  CQuickTimeExporter& Engine() { return m_engine; }
  std::string FileName() const { return m_fileName.Name(); }

 protected:
  CQuickTimeExportAudioPin& AudioPin() { return m_audio; }
  CQuickTimeExportVideoPin& VideoPin() { return m_video; }

 private:
  class Sink final : public CForwardingInterface<IFileSinkFilter> {
   public:
    explicit Sink(CQuickTimeExportFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) override { return m_filter->m_fileName.Set(file); }
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override { return m_filter->m_fileName.Get(file, type); }

   private:
    CQuickTimeExportFilter* m_filter;
  };
  class Subtype final : public CForwardingInterface<IQtExportSubtype> {
   public:
    explicit Subtype(CQuickTimeExportFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT GetExporterSubtype(OSType* subtype) override {
      // A null pointer gives E_FAIL here, not the E_POINTER of the pins' settings.
      if (!subtype) return E_FAIL;
      *subtype = m_filter->m_engine.GetExporterSubtype();
      return S_OK;
    }

   private:
    CQuickTimeExportFilter* m_filter;
  };
  // Hands the dialog and the wait option to the engine. The three SetConfig calls accept any input
  // and ignore it.
  class Dialog final : public CForwardingInterface<IQtExportDialog> {
   public:
    explicit Dialog(CQuickTimeExportFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetConfigData(const BYTE*, LONG) override { return S_OK; }
    HRESULT SetConfigOption(LONG) override { return S_OK; }
    HRESULT SetConfigOption2(LONG) override { return S_OK; }
    HRESULT ShowSettingsDialog() override {
      // The engine gets the current file name first, as it may have changed since the engine last
      // received a path.
      m_filter->m_engine.SetPath(m_filter->FileName().c_str());
      m_filter->m_engine.ShowSettingsDialog();
      return S_OK;
    }
    HRESULT SetWaitForData(bool wait) override {
      m_filter->m_engine.SetWaitForData(wait);
      return S_OK;
    }

   private:
    CQuickTimeExportFilter* m_filter;
  };

  CCritSec m_lock;
  // Recursive because Receive holds it while calling PrepareAndStart, which takes it again on the
  // same thread.
  std::recursive_mutex m_receiveLock;
  // Declared before the pins, so it is constructed before them and destroyed after them.
  CQuickTimeExporter m_engine;
  CSinkFileName m_fileName;
  CPosPassThru* m_seeking = nullptr;
  CQuickTimeExportVideoPin m_video;
  CQuickTimeExportAudioPin m_audio;
  Sink m_sink;
  Subtype m_subtypeAnswer;
  Dialog m_dialog;
};

CQuickTimeExportInputPin::CQuickTimeExportInputPin(CQuickTimeExportFilter* filter, CCritSec* lock,
                                                   std::recursive_mutex* receiveLock, HRESULT* result, LPCWSTR name,
                                                   OSType codec)
    : CMultiInputPin("Nil Rendered Input", filter, lock, result, name),
      m_filter(filter),
      m_receiveLock(receiveLock),
      m_codec(codec),
      m_passTime(GetOwner()) {}

HRESULT CQuickTimeExportInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPassTime) return GetInterface(static_cast<IPassTime*>(&m_passTime), object);
  // The exporter subtype belongs to the filter, so a query on either pin is answered there.
  if (iid == IID_IQtExportSubtype) return m_filter->NonDelegatingQueryInterface(iid, object);
  return CMultiInputPin::NonDelegatingQueryInterface(iid, object);
}

// Brings the track in line with the pin's present state. The caller holds the receive lock, since
// this changes the engine's track list.
bool CQuickTimeExportInputPin::PrepareTrack() {
  CQuickTimeExporter& engine = m_filter->Engine();
  if (!GetsTrack()) {
    if (m_track) {
      // Taken off the engine's list before the delete, so that the list never holds a freed track.
      engine.RemoveTrack(m_track);
      delete m_track;
      m_track = nullptr;
    }
    return true;
  }
  if (m_track) return true;
  // The path must be set before the engine is opened. The second pin finds the engine open and
  // skips Open.
  engine.SetPath(m_filter->FileName().c_str());
  if (!engine.IsOpen() && !engine.Open()) return false;
  std::unique_ptr<CQuickTimeTrackExport> track(MakeTrack());
  track->SetEngine(&engine);
  track->SetActive(true);
  if (!track->Open()) return false;
  // Ownership leaves the unique_ptr only after Open succeeded; a track that failed is deleted on
  // return and never listed.
  m_track = track.release();
  engine.AddTrack(m_track);
  return true;
}

HRESULT CQuickTimeExportInputPin::Receive(IMediaSample* sample) {
  // Before the base class call, so a pin without a track accepts and drops samples in any state
  // and does not hold up the stream.
  if (m_codec == kNoTrack) return S_OK;
  HRESULT hr = CMultiInputPin::Receive(sample);
  // Also passes on S_FALSE, the base pin's answer while flushing, which is success but means the
  // sample must not be used.
  if (hr != S_OK) return hr;
  if (m_stopping) return E_FAIL;
  {
    // Held for the preparation only. The sample is handed over after the block, so the other pin
    // and Stop can take the lock meanwhile.
    std::lock_guard receive(*m_receiveLock);
    // PrepareAndStart also succeeds when this pin gets no track, so m_track needs its own test.
    if (!m_filter->PrepareAndStart() || !m_track || m_stopping) return E_FAIL;
  }
  REFERENCE_TIME start = 0, stop = 0;
  // Without a time both values stay 0, the pass time is not moved, and the track gets start 0 and
  // duration 0. For 10000000 to 10400000 the pass time comes from the later value and the duration
  // from the difference, 400000.
  const bool timed = sample->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET;
  if (timed) m_passTime.Set(TimeToSeconds(std::max(start, stop)));
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  // A sample the track refused is reported, not taken as written.
  return m_track->Receive(data, sample->GetActualDataLength(), TimeToSeconds(start), TimeToSeconds(stop - start))
             ? S_OK
             : E_FAIL;
}

HRESULT CQuickTimeExportInputPin::EndOfStream() {
  // There is no track when no sample has arrived yet; then only the base class handles the end.
  if (m_track && m_track->IsActive()) m_track->SetEnded();
  return CMultiInputPin::EndOfStream();
}

class CQtAifExportFilter final : public CQuickTimeExportFilter {
 public:
  CQtAifExportFilter(IUnknown* outer, HRESULT* result)
      : CQuickTimeExportFilter("Ombrelle QT AIFF Export", outer, CLSID_QtAifExport, QtFourCC("AIFF"), result) {
    // Replaces the codec types the pins were constructed with. Until a caller sets one through a
    // pin's settings, no pin gets a track and Pause refuses to leave the stopped state.
    AudioPin().SetCodec(kNoTrack);
    VideoPin().SetCodec(kNoTrack);
  }
};

}  // namespace

CUnknown* CreateQtAifExport(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CQtAifExportFilter>(outer, result);
}

}  // namespace mediafilters
