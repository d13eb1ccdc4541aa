/*
 * Takes video on one input pin, turns it into finished pictures and hands each to a derived class,
 * which stores it as an FLC animation, as numbered files in a folder or through a callback.
 * CFramesWriter runs the sequence: Pause opens the encoder and calls Begin, Frame passes pictures
 * to Put, Ended drains the encoder and calls Finish, and a failure or an early Stop calls Abandon.
 * Samples that already are pictures can bypass the encoder. m_lock guards state changes and
 * m_receive the streaming data; where both are held, m_lock is taken first.
 */
#include "platform/codecs/filters/FramesWriter.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/filters/FileSource.h"
#include "platform/codecs/filters/FlcFormat.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

namespace codecs {

namespace {

namespace fs = std::filesystem;

// HRESULT_FROM_WIN32 turns 0 into S_OK, so an errno that was never set is replaced by EIO to keep
// a failure from being reported as success.
HRESULT FromErrno(int error) { return HRESULT_FROM_WIN32(win32::Win32ErrorOf(error ? error : EIO)); }

// The picture kind of a finished picture's subtype (a Motion JPEG frame is
// a JPEG picture); null for any other.
const char* PictureExtension(const GUID& subtype) {
  static constexpr GUID kMjpg = com::FourCCGuid(MAKEFOURCC('M', 'J', 'P', 'G'));
  if (subtype == MEDIASUBTYPE_JpegPicture || subtype == kMjpg) return "jpg";
  if (subtype == MEDIASUBTYPE_GifPicture) return "gif";
  if (subtype == MEDIASUBTYPE_BmpPicture) return "bmp";
  return nullptr;
}

template <class T>
CUnknown* Make(IUnknown* outer, HRESULT* result) {
  // The nothrow form turns a failed allocation into a null pointer, reported through *result
  // instead of as an exception.
  auto* filter = new (std::nothrow) T(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

// Raw pictures become JPEG pictures for the picture writers.
EncoderSettings JpegSettings() {
  EncoderSettings s;
  s.quality = 0.85;
  return s;
}

// And 3:3:2 colour indices, one byte a pixel, for the FLC.
EncoderSettings IndexSettings() {
  EncoderSettings s;
  // Pause also reads this format: pictures encoded to RGB8 get an empty extension, as they do not
  // become files of their own.
  s.pixelFormat = AV_PIX_FMT_RGB8;
  return s;
}

}  // namespace

// ---- The pin ---------------------------------------------------------------

CFramesWriterPin::CFramesWriterPin(CFramesWriter* writer, CCritSec* lock, HRESULT* result)
    : CBaseInputPin("Writer video input", writer, lock, result, u"Video"), m_writer(writer) {}

HRESULT CFramesWriterPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (type->majortype != MEDIATYPE_Video) return VFW_E_TYPE_NOT_ACCEPTED;
  return m_writer->CheckInput(*type);
}

HRESULT CFramesWriterPin::GetMediaType(int position, CMediaType*) {
  // The pin proposes no types; the connection has to use one that the upstream pin offers.
  return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HRESULT CFramesWriterPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Compared with S_OK and not tested with FAILED, because S_FALSE, the answer during a flush,
  // must also keep the sample from the writer.
  if (hr != S_OK) return hr;
  return m_writer->Frame(sample);
}

HRESULT CFramesWriterPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_writer->Ended();
  return S_OK;
}

// ---- The run ---------------------------------------------------------------

CFramesWriter::CFramesWriter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result, Encoding raw,
                             bool takesPictures)
    : CBaseFilter(name, outer, &m_lock, clsid, result),
      m_raw(raw),
      m_takesPictures(takesPictures),
      m_pin(this, &m_lock, result) {}

// The derived object is already destroyed here, so its Abandon can no longer be reached from this
// destructor.
CFramesWriter::~CFramesWriter() { m_core.Close(); }

HRESULT CFramesWriter::CheckInput(const CMediaType& type) const {
  // Pause makes the same choice for the connected type, so the two must agree on which types
  // bypass the encoder. The FLC writer passes false for m_takesPictures, and a JPEG picture then
  // has to pass the encoder's check.
  if (m_takesPictures && PictureExtension(type.subtype)) return S_OK;
  return CEncoderCore::Check(avcodec_find_encoder_by_name(m_raw.encoder), type, m_raw.settings);
}

HRESULT CFramesWriter::Pause() {
  CAutoLock hold(&m_lock);
  // Only the step out of the stopped state begins a new output; pausing a running graph continues
  // the one in progress.
  if (IsStopped()) {
    if (!m_pin.IsConnected()) return VFW_E_NOT_CONNECTED;
    CAutoLock receive(&m_receive);
    // Still set if an earlier pause got past Begin but CBaseFilter::Pause then failed and no Stop
    // followed.
    if (m_open) Abandon();
    m_open = m_failed = m_finished = m_completeSent = false;
    const CMediaType& type = m_pin.CurrentMediaType();
    const char* picture = m_takesPictures ? PictureExtension(type.subtype) : nullptr;
    m_encode = !picture;
    // For the picture writers, Motion JPEG input gives "jpg" without encoding and raw video gives
    // "jpg" with it. The FLC writer gets "", which its Put ignores.
    m_extension = picture ? picture : m_raw.settings.pixelFormat == AV_PIX_FMT_RGB8 ? "" : "jpg";
    m_core.Close();
    int width = 0, height = 0;
    AVCodecParameters* par = avcodec_parameters_alloc();
    if (!par) return E_OUTOFMEMORY;
    // If the type cannot be translated, both sizes stay 0. The FLC writer refuses that in Begin,
    // while the picture writer ignores the sizes.
    if (ParametersFromMediaType(type, par)) width = par->width, height = par->height;
    avcodec_parameters_free(&par);
    if (m_encode) {
      // Opened before Begin, so an encoder that fails to open leaves no temporary output behind.
      const HRESULT hr = m_core.Open(avcodec_find_encoder_by_name(m_raw.encoder), type, m_raw.settings);
      if (FAILED(hr)) return hr;
    }
    const HRESULT hr = Begin(width, height, FrameTimeOf(type));
    if (FAILED(hr)) {
      m_core.Close();
      return hr;
    }
    m_open = true;
  }
  // Called last, so samples that arrive once the pins are active find m_open set.
  return CBaseFilter::Pause();
}

HRESULT CFramesWriter::Run(REFERENCE_TIME start) {
  CAutoLock hold(&m_lock);
  // Must come before the test of m_finished. An end of stream handled before the state changes is
  // found below; one handled later sees State_Running in Ended and sends the event itself.
  // m_completeSent, set under m_receive, keeps it to one event per run.
  const HRESULT hr = CBaseFilter::Run(start);
  bool notify = false;
  {
    CAutoLock receive(&m_receive);
    if (m_finished && !m_completeSent) notify = m_completeSent = true;
  }
  if (notify) NotifyEvent(EC_COMPLETE, S_OK, 0);
  return hr;
}

HRESULT CFramesWriter::Stop() {
  CAutoLock hold(&m_lock);
  const HRESULT hr = CBaseFilter::Stop();
  // Taken after CBaseFilter::Stop; it waits for a picture still being written before the output is
  // closed.
  CAutoLock receive(&m_receive);
  if (m_open && !m_finished) Abandon();  // a run that did not end leaves the target as it was
  m_open = false;
  m_core.Close();
  return hr;
}

// Called with m_receive held. Only the first failure abandons the output and tells the graph the
// cause; the caller just gets E_FAIL. Stop calls Abandon again after a failed run, so each Abandon
// must bear being called twice.
HRESULT CFramesWriter::Fail(HRESULT why) {
  if (!m_failed) {
    m_failed = true;
    Abandon();
    NotifyEvent(EC_ERRORABORT, why, 0);
  }
  return E_FAIL;
}

HRESULT CFramesWriter::Frame(IMediaSample* sample) {
  CAutoLock receive(&m_receive);
  // S_FALSE tells the upstream filter to send no more, both after a failure and after the end of
  // the stream.
  if (!m_open || m_failed || m_finished) return S_FALSE;
  if (!m_encode) {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const LONG length = sample->GetActualDataLength();
    if (!data || length <= 0) return S_OK;  // a picture the encoder could not make
    const HRESULT hr = Put(data, static_cast<size_t>(length), m_extension);
    return FAILED(hr) ? Fail(hr) : S_OK;
  }
  const HRESULT hr = m_core.Feed(sample, [this](AVPacket& packet) {
    const HRESULT put = Put(packet.data, static_cast<size_t>(packet.size), m_extension);
    return FAILED(put) ? put : S_OK;
  });
  // The core's own fault, when it has one, is reported as the cause in place of the code Feed
  // returned.
  if (FAILED(hr)) return Fail(FAILED(m_core.Fault()) ? m_core.Fault() : hr);
  return hr == S_FALSE ? S_FALSE : S_OK;
}

void CFramesWriter::Ended() {
  {
    CAutoLock receive(&m_receive);
    if (!m_open || m_failed || m_finished) return;
    if (m_encode) {
      // The encoder may still hold pictures, and they have to reach Put before Finish closes the
      // output.
      const HRESULT hr = m_core.Drain([this](AVPacket& packet) {
        const HRESULT put = Put(packet.data, static_cast<size_t>(packet.size), m_extension);
        return FAILED(put) ? put : S_OK;
      });
      if (FAILED(hr)) {
        Fail(FAILED(m_core.Fault()) ? m_core.Fault() : hr);
        return;
      }
    }
    const HRESULT hr = Finish();
    if (FAILED(hr)) {
      Fail(hr);
      return;
    }
    // Set only once Finish has succeeded; from here on Stop keeps the output. If the graph is
    // still paused, the event is left for Run.
    m_finished = true;
    if (State() != State_Running || m_completeSent) return;
    m_completeSent = true;
  }
  NotifyEvent(EC_COMPLETE, S_OK, 0);
}

// ---- Named output ----------------------------------------------------------

HRESULT CFramesFileWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), object);
  return CFramesWriter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CFramesFileWriter::SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  // The picture writer reads m_path in Begin, Put and Finish, so a name changed in mid-run would
  // split its output between two folders.
  if (!IsStopped()) return VFW_E_WRONG_STATE;
  return dshow::base::TakeFileName(file, &m_name, &m_path);
}

HRESULT CFramesFileWriter::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  CAutoLock hold(&m_lock);
  return CurrentFileName(!m_path.empty(), m_name, file, type);
}

// ---- FLC -------------------------------------------------------------------

CUnknown* CFlcWriter::CreateInstance(IUnknown* outer, HRESULT* result) { return Make<CFlcWriter>(outer, result); }

CFlcWriter::CFlcWriter(IUnknown* outer, HRESULT* result)
    : CFramesFileWriter("FLC Writer", outer, CLSID_FlcWriter, result, {"rawvideo", IndexSettings()}, false) {}

HRESULT CFlcWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IQtVideoInputSettings || iid == IID_IQtVideoInputSettingsEx)
    return GetInterface(static_cast<IQtVideoInputSettings*>(this), object);
  if (iid == IID_IQtAudioInputSettings) return GetInterface(static_cast<IQtAudioInputSettings*>(this), object);
  return CFramesFileWriter::NonDelegatingQueryInterface(iid, object);
}

// Writes a setter and getter pair that only stores the value and gives it back. Begin, Put and
// Finish read none of these fields, so the settings do not alter the animation.
#define LYRA_KEEP(Set, Get, Type, field) \
  HRESULT CFlcWriter::Set(Type v) {      \
    field = v;                           \
    return S_OK;                         \
  }                                      \
  HRESULT CFlcWriter::Get(Type* v) {     \
    if (!v) return E_FAIL;               \
    *v = field;                          \
    return S_OK;                         \
  }
LYRA_KEEP(SetCodecType, GetCodecType, OSType, m_codec)
LYRA_KEEP(SetQuality, GetQuality, BYTE, m_quality)
LYRA_KEEP(SetBitRate, GetBitRate, LONG, m_bitRate)
LYRA_KEEP(SetFlag, GetFlag, BYTE, m_flag)
#undef LYRA_KEEP

HRESULT CFlcWriter::Begin(int width, int height, REFERENCE_TIME frameTime) {
  if (m_path.empty()) return E_FAIL;
  // The header stores each side in 16 bits, hence the limit of 65535.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!m_file.Open(m_path)) return FromErrno(m_file.Error());
  m_width = width;
  m_height = height;
  // From 100 ns units to milliseconds, rounded to nearest: 333333 gives 338333 / 10000 = 33. An
  // unknown frame time becomes 40 ms, 25 pictures a second. Times below 5000 round to 0 and are
  // raised to 1.
  m_speed = frameTime > 0 ? static_cast<uint32_t>((frameTime + 5000) / 10000) : 40;
  if (m_speed == 0) m_speed = 1;
  m_frames = m_firstFrame = m_secondFrame = 0;
  // Holds the place of the 128 header bytes, so the first frame starts at offset 128. Finish
  // overwrites it with a header of the same length once the size and counts are known.
  const std::vector<uint8_t> header = flc::Header(0, 0, width, height, m_speed, 0, 0);
  return m_file.Write(header.data(), header.size()) ? S_OK : FromErrno(m_file.Error());
}

HRESULT CFlcWriter::Put(const uint8_t* data, size_t length, const char*) {
  // Frame reads one byte a pixel from rows without padding, so a 320 x 240 picture needs at least
  // 76800 bytes.
  if (length < static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) return VFW_E_BUFFER_UNDERFLOW;
  if (m_frames == 0xFFFF) return S_OK;  // the header counts no more
  // Read before the write, as the header needs the offset where the chunk begins. Only the first
  // chunk carries the palette.
  const long long at = m_file.Position();
  const std::vector<uint8_t> frame = flc::Frame(data, m_width, m_height, m_width, m_frames == 0);
  if (!m_file.Write(frame.data(), frame.size())) return FromErrno(m_file.Error());
  if (m_frames == 0) m_firstFrame = static_cast<uint32_t>(at);
  if (m_frames == 1) m_secondFrame = static_cast<uint32_t>(at);
  ++m_frames;
  return S_OK;
}

HRESULT CFlcWriter::Finish() {
  if (m_frames == 0) return VFW_E_NO_ACCEPTABLE_TYPES;  // no picture: no animation
  // Read before Seek(0), while the position is still the end of the file. Commit runs only if the
  // header was rewritten.
  const uint32_t size = static_cast<uint32_t>(m_file.Position());
  const std::vector<uint8_t> header = flc::Header(size, static_cast<uint16_t>(m_frames), m_width, m_height, m_speed,
                                                  m_firstFrame, m_secondFrame);
  if (!m_file.Seek(0) || !m_file.Write(header.data(), header.size()) || !m_file.Commit())
    return FromErrno(m_file.Error());
  return S_OK;
}

void CFlcWriter::Abandon() { m_file.Abandon(); }

// ---- Picture sequences -----------------------------------------------------

CUnknown* CPictureWriter::CreateInstance(IUnknown* outer, HRESULT* result) {
  return Make<CPictureWriter>(outer, result);
}

CPictureWriter::CPictureWriter(IUnknown* outer, HRESULT* result)
    : CFramesFileWriter("Picture Writer", outer, CLSID_PictureWriter, result, {"mjpeg", JpegSettings()}, true) {}

HRESULT CPictureWriter::Begin(int, int, REFERENCE_TIME) {
  if (m_path.empty()) return E_FAIL;
  std::error_code error;
  fs::path folder(m_path);
  while (!folder.empty() && !folder.has_filename()) folder = folder.parent_path();  // a trailing slash
  // The folder must already exist; it is not created here.
  if (!fs::is_directory(folder, error)) return FromErrno(ENOENT);
  // The stage lies beside the target folder: for /out/set/ it is /out/.set.part- plus six
  // characters, which mkdtemp fills in within the string. Finish can then move the pictures by
  // renaming.
  std::string pattern = (folder.parent_path() / ("." + folder.filename().string() + ".part-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return FromErrno(errno);
  m_stage = pattern;
  m_written.clear();
  return S_OK;
}

HRESULT CPictureWriter::Put(const uint8_t* data, size_t length, const char* extension) {
  fs::path folder(m_path);
  while (!folder.empty() && !folder.has_filename()) folder = folder.parent_path();
  char number[16];
  // Numbers start at 1 and have at least five digits: the third JPEG for the folder /out/set is
  // set_00003.jpg. stem() drops an extension from the folder's name.
  std::snprintf(number, sizeof number, "_%05zu.", m_written.size() + 1);
  const std::string name = folder.filename().stem().string() + number + extension;
  const std::string path = (fs::path(m_stage) / name).string();
  FILE* out = std::fopen(path.c_str(), "wbx");
  if (!out) return FromErrno(errno);
  const bool written = std::fwrite(data, 1, length, out) == length;
  // Saved at once, since fclose can change errno.
  const int error = errno;
  // fclose writes out what is still buffered, so a full disk may show only here. The name is
  // recorded after this, so Finish moves only files that were closed without error.
  if (std::fclose(out) != 0 || !written) {
    std::remove(path.c_str());
    return FromErrno(written ? errno : error);
  }
  m_written.push_back(name);
  return S_OK;
}

HRESULT CPictureWriter::Finish() {
  if (m_written.empty()) {
    Abandon();
    return VFW_E_NO_ACCEPTABLE_TYPES;  // no picture made
  }
  std::error_code error;
  for (const std::string& name : m_written) {
    // A picture of the same name in the target folder is replaced.
    fs::rename(fs::path(m_stage) / name, fs::path(m_path) / name, error);
    if (error) {
      Abandon();
      return FromErrno(error.value());
    }
  }
  fs::remove_all(m_stage, error);
  m_stage.clear();
  return S_OK;
}

void CPictureWriter::Abandon() {
  // An empty m_stage means there is nothing to remove. This lets Finish, Fail and Stop each call
  // Abandon for the same run.
  if (m_stage.empty()) return;
  std::error_code error;
  fs::remove_all(m_stage, error);
  m_stage.clear();
  m_written.clear();
}

// ---- Picture upload --------------------------------------------------------

CUnknown* CPictureUploadWriter::CreateInstance(IUnknown* outer, HRESULT* result) {
  return Make<CPictureUploadWriter>(outer, result);
}

CPictureUploadWriter::CPictureUploadWriter(IUnknown* outer, HRESULT* result)
    : CFramesWriter("Picture Upload Writer", outer, CLSID_PictureUploadWriter, result, {"mjpeg", JpegSettings()},
                    true) {}

HRESULT CPictureUploadWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IWriteCallback) return GetInterface(static_cast<IWriteCallback*>(this), object);
  return CFramesWriter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CPictureUploadWriter::SetContext(void* context) {
  std::lock_guard<std::mutex> hold(m_call);
  m_context = context;
  return S_OK;
}

HRESULT CPictureUploadWriter::SetCallback(WriteCallbackFunction callback) {
  std::lock_guard<std::mutex> hold(m_call);
  // Put holds m_call during the callback, so once this returns the old callback is no longer
  // running. The callback must not call SetCallback or SetContext itself, as the mutex is not
  // recursive.
  m_callback = callback;
  return S_OK;
}

HRESULT CPictureUploadWriter::Put(const uint8_t* data, size_t length, const char*) {
  std::lock_guard<std::mutex> hold(m_call);
  // A picture the callback refuses (too soon, the server away) is dropped:
  // the next one is tried again.
  if (m_callback) m_callback(m_context, data, static_cast<ULONG>(length));
  return S_OK;
}

}  // namespace codecs
