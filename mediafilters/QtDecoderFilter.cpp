// QuickTime Decoder: a source filter that plays a file through the movie
// reader, one output pin per track reader ("Video Pin": top-down RGB frames;
// "Audio Pin": PCM), with time stamps relative to the last seek. The file's
// tags are answered through IFilterTagSource; IQtDecoderOption keeps the
// QuickTime block flag; the video pin's colour can be forced through
// IOutputColorFormat.
//
// Threads: one streaming thread per pin reads its track (the reader locks
// and paces); Load and seeking come from the graph's thread.
#include <cstring>
#include <filesystem>
#include <memory>

#include "corekit/media/FilterIds.h"
#include "corekit/video/ColorFormatSelector.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "mediafilters/AudioFormats.h"
#include "mediafilters/Filters.h"
#include "mediafilters/QtMovieReader.h"
#include "mediafilters/SeekableSource.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/base/mtype.h"
#include "platform/win32/errors.h"

namespace mediafilters {
namespace {

// Counts the terminating zero, so the longest name accepted has 259 bytes in its narrow form.
constexpr size_t kNameLimit = 260;

bool UFileExists(const std::string& path) { return std::filesystem::exists(path); }

class CQtDecoderFilter;

// The streaming half shared by both pins: it reads the track, stamps the samples and sizes the
// buffer, while the derived pins supply the media type, the sample size and the rounding. The
// track reader is borrowed from the filter's movie reader, so a pin has to be gone before that
// reader is closed or reloaded.
class CQtDecoderOutputPin : public CSourceStream {
 public:
  CQtDecoderOutputPin(const char* objectName, HRESULT* result, CQtDecoderFilter* filter, CQtTrackReader* reader,
                      LPCWSTR name);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  // Streaming restarts at the reader's new place; times count from `seconds`.
  void SetTimeOffset(double seconds);
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadDestroy() override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT Notify(IBaseFilter*, Quality quality) override;

 protected:
  virtual bool RoundTimes() const = 0;
  // Bytes one buffer must hold; 0 means no usable format is connected and makes DecideBufferSize
  // fail.
  virtual ULONG SampleSize() = 0;
  CQtDecoderFilter* m_decoder;
  CQtTrackReader* m_reader;
  // Seconds subtracted from the reader's times. The seeking thread writes it and the streaming
  // thread reads it, both under m_cSharedState.
  double m_offset = 0;
};

// Offers a single PCM type taken from the track, with no choice of rate, channels or bits.
class CQtDecoderAudioPin final : public CQtDecoderOutputPin {
 public:
  CQtDecoderAudioPin(HRESULT* result, CQtDecoderFilter* filter, CQtSoundTrackReader* reader)
      : CQtDecoderOutputPin("QuickTime Decoder Audio", result, filter, reader, u"Audio Pin"), m_sound(reader) {}
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    HRESULT hr = MakePcmMediaType(type, uint32_t(m_sound->GetSampleRate()), uint16_t(m_sound->GetChannels()),
                                  uint16_t(m_sound->GetBits()));
    // The sample size is that of one whole read, the same amount SampleSize asks the allocator
    // for.
    if (SUCCEEDED(hr)) type->SetSampleSize(ULONG(m_sound->GetReadSize()));
    return hr;
  }
  HRESULT CheckMediaType(const CMediaType* type) override {
    CMediaType mine;
    // Builds the pin's own type afresh and requires equality, so a peer proposing another sound
    // format is turned down, not converted for.
    if (FAILED(GetMediaType(0, &mine)) || !type || !(*type == mine)) return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
  }

 private:
  bool RoundTimes() const override { return true; }
  ULONG SampleSize() override { return ULONG(m_sound->GetReadSize()); }
  // The same object as m_reader, kept with its concrete type for the sound properties.
  CQtSoundTrackReader* m_sound;
};

class CQtDecoderVideoPin final : public CQtDecoderOutputPin {
 public:
  CQtDecoderVideoPin(HRESULT* result, CQtDecoderFilter* filter, CQtVideoTrackReader* reader)
      : CQtDecoderOutputPin("QuickTime Decoder Video", result, filter, reader, u"Video Pin"),
        m_video(reader),
        m_color(this) {
    // These settings keep the offered types in line with CheckMediaType, which refuses a height
    // that is not negative.
    m_selector.SetRgbOnly(true);
    m_selector.SetTopDownOnly(true);
    m_selector.SetFlagAllowed(false);
  }
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IOutputColorFormat) return GetInterface(static_cast<IOutputColorFormat*>(&m_color), object);
    return CQtDecoderOutputPin::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    // Runs on each call, so a colour set through SetOutputColor in the meantime is taken into
    // account.
    m_selector.SelectCandidates();
    EColorFormat format;
    bool topDown = true, flag = false;
    if (!m_selector.GetCandidate(position, format, topDown, flag)) return VFW_S_NO_MORE_ITEMS;
    type->SetType(&MEDIATYPE_Video);
    const bool built = flag ? UDirectShowUtils::MakeVideoInfo2(type, format, topDown, WORD(m_video->GetWidth()),
                                                               WORD(m_video->GetHeight()))
                            : UDirectShowUtils::MakeVideoInfo(type, format, topDown, WORD(m_video->GetWidth()),
                                                              WORD(m_video->GetHeight()));
    if (!built) return VFW_S_NO_MORE_ITEMS;
    const double rate = m_video->GetFrameRate();
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
    if (rate > 0) {
      info->dwBitRate = DWORD(info->bmiHeader.biSizeImage * rate);
      // In units of 100 ns: 25 frames per second give 400000. With an unknown rate the time is
      // left as the builder set it.
      info->AvgTimePerFrame = REFERENCE_TIME(10000000.0 / rate);
    }
    return S_OK;
  }
  HRESULT CheckMediaType(const CMediaType* type) override {
    if (!type || !type->pbFormat) return E_FAIL;
    const BITMAPINFOHEADER* header = nullptr;
    // The type may come from the other pin, so the block's length is checked before it is read as
    // either header.
    if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER))
      header = &reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
    else if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2))
      header = &reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->bmiHeader;
    // A negative height marks a top-down picture; bottom-up types are refused because the frames
    // are delivered top-down.
    if (!header || header->biHeight >= 0) return E_FAIL;
    const LONG height = -header->biHeight;
    // SampleSize later takes the buffer size from this field, so it must agree with the
    // dimensions; a smaller value would give a buffer too short for the picture.
    if (header->biSizeImage !=
        UColorSpace::GetImageSize(header->biBitCount, uint16_t(header->biWidth), uint16_t(height)))
      return E_FAIL;
    if (height != m_video->GetHeight()) return E_FAIL;
    const EColorFormat color = UDirectShowUtils::GetColorFormat(type);
    // Once a colour is forced, other formats are refused even if the peer proposes them itself.
    if (m_forced != kColorNone && color != m_forced) return E_FAIL;
    return S_OK;
  }
  HRESULT SetMediaType(const CMediaType* type) override {
    HRESULT hr = CQtDecoderOutputPin::SetMediaType(type);
    // The reader is told the agreed colour only after the base class has taken the type, so that
    // what it writes matches what the peer expects.
    if (SUCCEEDED(hr)) m_video->SetColorFormat(UDirectShowUtils::GetColorFormat(type));
    return hr;
  }

 private:
  bool RoundTimes() const override { return false; }
  // Reads the connected type in m_mt, so it gives a size only after a video format has been set.
  ULONG SampleSize() override {
    if (m_mt.formattype == FORMAT_VideoInfo && m_mt.cbFormat >= sizeof(VIDEOINFOHEADER))
      return reinterpret_cast<const VIDEOINFOHEADER*>(m_mt.pbFormat)->bmiHeader.biSizeImage;
    if (m_mt.formattype == FORMAT_VideoInfo2 && m_mt.cbFormat >= sizeof(VIDEOINFOHEADER2))
      return reinterpret_cast<const VIDEOINFOHEADER2*>(m_mt.pbFormat)->bmiHeader.biSizeImage;
    return 0;
  }
  class Color final : public CForwardingInterface<IOutputColorFormat> {
   public:
    explicit Color(CQtDecoderVideoPin* pin) : CForwardingInterface(pin->GetOwner()), m_pin(pin) {}
    // Only records the choice: a connection already made keeps its type, and the colour counts
    // from the next negotiation.
    HRESULT SetOutputColor(int color) override {
      m_pin->m_forced = EColorFormat(color);
      m_pin->m_selector.SetFirstFormat(EColorFormat(color));
      return S_OK;
    }
    HRESULT GetOutputColor(int* color) override {
      if (!color) return E_POINTER;
      *color = m_pin->m_forced;
      return S_OK;
    }

   private:
    CQtDecoderVideoPin* m_pin;
  };
  CQtVideoTrackReader* m_video;
  CColorFormatSelector m_selector;
  // kColorNone means no colour is forced and CheckMediaType skips that test.
  EColorFormat m_forced = kColorNone;
  Color m_color;
};

// Owns the movie reader and builds one pin for each of its tracks when a file is loaded. Position
// requests go to the reader, and a seek then restarts each pin with a new time offset. The file,
// option and tag interfaces are answered by member objects, not by the class itself.
class CQtDecoderFilter final : public CSeekableSource {
 public:
  CQtDecoderFilter(IUnknown* outer, HRESULT* result)
      : CSeekableSource("Ombrelle QuickTime Decoder", outer, CLSID_QuickTimeDecoder, result),
        m_tags(GetOwner()),
        m_source(this),
        m_option(this) {}
  ~CQtDecoderFilter() override {
    // The pins hold pointers to the reader's tracks, so they go first, while the reader is still
    // open.
    DeletePins();
    m_reader.Close();
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(&m_source), object);
    if (iid == IID_IQtDecoderOption) return GetInterface(static_cast<IQtDecoderOption*>(&m_option), object);
    if (iid == IID_IFilterTagSource) return GetInterface(m_tags.Source(), object);
    return CSeekableSource::NonDelegatingQueryInterface(iid, object);
  }

  double GetDuration() override { return m_reader.GetDuration(); }
  double GetCurrentPosition() override { return m_reader.GetCurrentPosition(); }
  double GetStopPosition() override { return m_reader.GetStopPosition(); }
  bool SetCurrentPosition(double seconds) override {
    // The reader moves before the pins restart, as their threads begin reading again at once and
    // would otherwise deliver data from the old place under the new offset.
    m_reader.SetCurrentPosition(seconds);
    // The cast holds because Load creates the streams of this filter, and both kinds derive from
    // CQtDecoderOutputPin.
    for (CSourceStream* pin : m_paStreams) static_cast<CQtDecoderOutputPin*>(pin)->SetTimeOffset(seconds);
    return true;
  }
  bool SetStopPosition(double seconds) override {
    m_reader.SetStopPosition(seconds);
    return true;
  }
  bool QuickTimeBlock() const { return m_block; }

 private:
  // A file that cannot be opened as a movie fails the load (the filter then
  // has no pins).
  HRESULT Load(LPCWSTR file) {
    if (!file) return E_POINTER;
    std::string name = com::Narrow(file);
    if (name.size() >= kNameLimit) return HRESULT_FROM_WIN32(206L);  // ERROR_FILENAME_EXCED_RANGE
    // Holding the state lock keeps the graph from starting the filter while its pins are being
    // replaced.
    CAutoLock lock(pStateLock());
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    // The old pins point into the reader that is closed just below, so they must go before it.
    DeletePins();
    // Set before the file is opened, so GetCurFile reports the name even when this load fails.
    m_name = com::Widen(name);
    m_reader.Close();
    m_reader.SetPath(name.c_str());
    // An existing file that will not open is reported as a bad format, a missing one as not found.
    if (!m_reader.Open())
      return UFileExists(name) ? VFW_E_INVALID_FILE_FORMAT : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    for (int i = 0; i < m_reader.GetTrackCount(); ++i) {
      HRESULT hr = S_OK;
      CQtTrackReader* track = m_reader.GetTrack(i);
      // The pointer is not kept: a stream adds itself to the filter's list on construction, and
      // DeletePins frees it from there.
      CSourceStream* pin = nullptr;
      // Tracks other than video are taken as sound, so the cast below relies on the reader listing
      // only these two kinds.
      if (track->GetMediaType() == QtFourCC("vide"))
        pin = new (std::nothrow) CQtDecoderVideoPin(&hr, this, static_cast<CQtVideoTrackReader*>(track));
      else
        pin = new (std::nothrow) CQtDecoderAudioPin(&hr, this, static_cast<CQtSoundTrackReader*>(track));
      if (!pin) return E_OUTOFMEMORY;
    }
    CLookupList tags;
    m_reader.ReadTags(tags);
    for (int i = 0; i < tags.GetLookupCount(); ++i)
      if (CTextPair* pair = tags.GetLookup(i)) m_tags.Add(pair->GetName(), pair->GetValue());
    return S_OK;
  }
  void DeletePins() {
    while (!m_paStreams.empty()) delete m_paStreams.back();  // a stream leaves the list itself
  }

  class Source final : public CForwardingInterface<IFileSourceFilter> {
   public:
    explicit Source(CQtDecoderFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE*) override { return m_filter->Load(file); }
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override {
      if (!file) return E_POINTER;
      // The name passes to the caller, who frees it with CoTaskMemFree, as COM requires for
      // returned strings.
      auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(kNameLimit * sizeof(WCHAR)));
      if (!out) return E_OUTOFMEMORY;
      // Cutting at 259 characters leaves room for the terminating zero that the copy includes.
      std::u16string name = m_filter->m_name.substr(0, kNameLimit - 1);
      std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
      *file = out;
      // The type is optional; a caller may pass null when it wants only the name.
      if (type) {
        type->majortype = MEDIATYPE_Stream;
        type->subtype = GUID_NULL;
      }
      return S_OK;
    }

   private:
    CQtDecoderFilter* m_filter;
  };
  class Option final : public CForwardingInterface<IQtDecoderOption> {
   public:
    explicit Option(CQtDecoderFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetQuickTimeBlock(bool block) override {
      m_filter->m_block = block;
      return S_OK;
    }

   private:
    CQtDecoderFilter* m_filter;
  };

  // The tag tables the tag reader reads: the registered ones (the module's own when none is).
  CTagMaps& m_tagMaps = CTagMaps::Registered();
  CQtMovieReader m_reader;
  std::u16string m_name;
  CFilterTagList m_tags;
  bool m_block = true;
  Source m_source;
  Option m_option;
};

CQtDecoderOutputPin::CQtDecoderOutputPin(const char* objectName, HRESULT* result, CQtDecoderFilter* filter,
                                         CQtTrackReader* reader, LPCWSTR name)
    : CSourceStream(objectName, result, filter, name), m_decoder(filter), m_reader(reader) {}

// Seeking asked of a pin is answered by the filter, so a seek through either pin moves all tracks
// together.
HRESULT CQtDecoderOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IMediaSeeking) return m_decoder->NonDelegatingQueryInterface(iid, object);
  return CSourceStream::NonDelegatingQueryInterface(iid, object);
}

void CQtDecoderOutputPin::SetTimeOffset(double seconds) {
  {
    // The lock covers only the assignment. Holding it through Stop below could deadlock, since
    // Stop waits for a streaming thread that may want the same lock in FillBuffer.
    CAutoLock lock(&m_cSharedState);
    m_offset = seconds;
  }
  // Without a streaming thread there is nothing to flush; the stored offset is used when streaming
  // starts.
  if (!ThreadExists()) return;
  // The order matters: beginning the flush frees a thread blocked downstream so that Stop can
  // finish, and ending it only after Stop keeps old samples from slipping in behind the flush.
  DeliverBeginFlush();
  Stop();
  DeliverEndFlush();
  Run();
}

HRESULT CQtDecoderOutputPin::FillBuffer(IMediaSample* sample) {
  sample->SetMediaType(nullptr);
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) return E_POINTER;
  // Goes in as the buffer's capacity and comes back as the number of bytes read.
  long length = sample->GetSize();
  double start = 0, stop = 0;
  bool continuous = true;
  // S_FALSE tells the base class's loop that the stream has ended, and it then delivers the end of
  // stream.
  if (!m_reader->Read(data, &length, &start, &stop, &continuous)) return S_FALSE;
  double offset;
  {
    CAutoLock lock(&m_cSharedState);
    offset = m_offset;
  }
  const double add = RoundTimes() ? 0.5 : 0;
  // Seconds become units of 100 ns counted from the last seek: after a seek to 10 s, a sample
  // starting at 10.5 s is stamped 5000000. The added half rounds sound times to the nearest unit,
  // while picture times are truncated.
  REFERENCE_TIME from = REFERENCE_TIME((start - offset) * 10000000.0 + add);
  REFERENCE_TIME to = REFERENCE_TIME((stop - offset) * 10000000.0 + add);
  sample->SetActualDataLength(length);
  sample->SetTime(&from, &to);
  sample->SetMediaTime(&from, &to);
  sample->SetDiscontinuity(continuous ? FALSE : TRUE);
  // The samples are already decoded, so playback can begin at each one.
  sample->SetSyncPoint(TRUE);
  return S_OK;
}

HRESULT CQtDecoderOutputPin::OnThreadCreate() {
  // OnThreadDestroy closes the track reader, so a thread started again after a stop has to reopen
  // it.
  if (IsConnected() && !m_reader->IsOpen()) m_reader->Open();
  // Registering the streaming thread with QuickTime is nothing to do here.
  return S_OK;
}

HRESULT CQtDecoderOutputPin::OnThreadDestroy() {
  m_reader->Close();
  return S_OK;
}

HRESULT CQtDecoderOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // One buffer of a sample of the connected type (a picture, or a read of
  // sound).
  (void)request;
  const ULONG size = SampleSize();
  if (size == 0) return E_FAIL;
  // The fields are buffer count, buffer size, alignment and prefix: one unpadded buffer of exactly
  // one sample.
  ALLOCATOR_PROPERTIES want{1, LONG(size), 1, 0}, got{};
  // An allocator may grant less than it was asked for while reporting success, so the granted
  // values are checked as well.
  if (FAILED(allocator->SetProperties(&want, &got)) || got.cBuffers < 1 || got.cbBuffer < want.cbBuffer) return E_FAIL;
  return S_OK;
}

HRESULT CQtDecoderOutputPin::Notify(IBaseFilter*, Quality quality) {
  // Late is in units of 100 ns, so 2000000 moves the reader 0.2 s ahead to catch up. Zero or
  // negative values, meaning on time or early, change nothing.
  if (quality.Late > 0) m_reader->SetPosition(m_reader->GetPosition() + quality.Late * 0.0000001);
  return S_OK;
}

}  // namespace

CUnknown* CreateQtDecoder(IUnknown* outer, HRESULT* result) { return CreateFilter<CQtDecoderFilter>(outer, result); }

}  // namespace mediafilters
