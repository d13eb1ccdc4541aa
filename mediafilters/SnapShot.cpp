// Snap Shot: passes every frame on unchanged and takes still pictures of the
// stream, 32-bit RGB, top row first: on demand (a caller asks for the next
// frame) or once by time (the first frame at or past the time is saved as a
// picture file with the module's image encoder).
//
// Frames arrive on the streaming thread; GetSnapShot runs on its caller's
// thread. The grabbed frame and the picture converter are guarded by the
// frame lock, the request flag by the state lock, the settings by their own.
//
// Picture files are claimed with an exclusive create: a file that exists is
// replaced only when this process wrote it, and a file that cannot be written
// whole is removed again.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "corekit/video/VideoConverter.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ImageEncoder.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"
#include "mediafilters/VideoFrame.h"

namespace mediafilters {
namespace {

// The picture files this process created (it may replace those, no others).
std::mutex g_createdMutex;
// Paths are kept as spelled by the caller, so "a.jpg" and "./a.jpg" count as two names and the
// second is refused once the first exists.
std::set<std::string> g_created;

// A write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// broken off by a signal is repeated. A return of 0 counts as failure, since the loop could
// otherwise turn forever without progress.
bool WriteAll(int fd, const BYTE* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the bytes as the named file: a new file, or one this process made.
bool WritePictureFile(const std::string& path, const BYTE* bytes, size_t length) {
  if (path.empty()) return false;
  // Held from the first open to the close, so two saves to one name cannot mix their bytes and the
  // set agrees with what was done on disk.
  std::lock_guard<std::mutex> lock(g_createdMutex);
  // O_EXCL tests and creates in one step: a name that exists, even as a symbolic link, fails with
  // EEXIST.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // Without O_CREAT, a file deleted in the meantime is not made anew here, and O_NOFOLLOW refuses
  // a symbolic link that has taken its place.
  if (fd < 0 && errno == EEXIST && g_created.count(path))
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  g_created.insert(path);
  bool written = WriteAll(fd, bytes, length);
  // Closing can report a write error that the writes themselves did not, so its result counts too.
  if (::close(fd) != 0) written = false;
  if (!written) {
    ::unlink(path.c_str());
    // Forgotten together with the file: if another program later creates this name, it may not be
    // replaced.
    g_created.erase(path);
  }
  return written;
}

// The filter's three locks are taken one after another, never nested, so they need no fixed order.
// The two interface parts live inside the object and point back to it without a reference.
class CSnapShot final : public CPassThroughTransform {
 public:
  CSnapShot(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Snap Shot", outer, CLSID_SnapShot, result), m_snapShot(this), m_settings(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ISnapShot || iid == IID_ISnapShot2)
      return GetInterface(static_cast<ISnapShot*>(&m_snapShot), object);
    if (iid == IID_ISnapShotSettings) return GetInterface(static_cast<ISnapShotSettings*>(&m_settings), object);
    return CPassThroughTransform::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT CheckInputType(const CMediaType* in) override { return IsKnownVideoType(in) ? S_OK : E_FAIL; }
  // Frames leave as they came, so a type set for either direction is given to both pins. The
  // qualified CBasePin calls run exactly that version, not an override in a derived pin class.
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    HRESULT hr = CPassThroughTransform::SetMediaType(direction, type);
    if (FAILED(hr)) return hr;
    if (m_pInput) m_pInput->CBasePin::SetMediaType(type);
    if (m_pOutput) m_pOutput->CBasePin::SetMediaType(type);
    std::lock_guard<std::mutex> lock(m_frameMutex);
    setUp(type);
    return hr;
  }

  HRESULT Transform(IMediaSample* sample) override {
    CMediaType carried;
    AdoptCarriedType(sample, &carried);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // A negative length would become a huge unsigned number, so it is raised to 0 and later fails
    // the length test in makePicture.
    const size_t length = static_cast<size_t>(std::max<LONG>(0, sample->GetActualDataLength()));
    {
      std::lock_guard<std::mutex> lock(m_frameMutex);
      // Repeated for each frame because the type can change while streaming, and because
      // makePicture leaves its own picture size in the converter.
      setUpFromOutput();
    }
    // One copy serves the whole frame, so a setter called meanwhile cannot mix old and new values.
    Settings s = settings();
    if (s.mode == kFrameCaptureOnDemand && requested()) {
      {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        // Copied because the sample's buffer may be reused once this call returns. The bytes stay
        // in the input format; getSnapShot converts them on its caller's thread.
        m_frame.assign(data, data + length);
      }
      std::lock_guard<std::mutex> lock(m_stateMutex);
      // Cleared only after the frame is stored. The flag is no count: several requests made before
      // one frame are all met by that frame.
      m_requested = false;
    } else if (s.mode == kFrameCaptureByTime && !m_saved) {
      REFERENCE_TIME start = 0, stop = 0;
      // Samples without a time are passed over. Times are in units of 100 ns: with the default 2.0
      // seconds, a start of 19,666,667 is too early and 20,000,000 is taken.
      if (sample->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET && TimeToSeconds(start) >= s.time) {
        std::vector<BYTE> picture;
        // Zero asks for the input's size; makePicture writes the real size back into both
        // variables, and saveImage needs them.
        uint16_t width = s.useSize ? s.width : 0, height = s.useSize ? s.height : 0;
        bool made = false;
        {
          // Only the conversion holds the lock. Encoding and writing the file come after it, so a
          // slow disk does not hold up GetSnapShot.
          std::lock_guard<std::mutex> lock(m_frameMutex);
          made = makePicture(data, length, width, height, picture);
        }
        if (made)
          saveImage(picture.data(), static_cast<int>(picture.size()), width, height, kColorRgb32, s.type, s.fileName);
        // Set after the first attempt even when no file came of it, so a bad path is not tried
        // again on every later frame.
        m_saved = true;
      }
    }
    return S_OK;
  }

 private:
  struct Settings {
    EFrameCapture mode = kFrameCaptureOnDemand;
    EImageType type = kImageJPG;
    // In seconds of stream time.
    double time = 2.0;
    bool useSize = false;
    // Used by the timed picture only, and only with useSize on.
    uint16_t width = 160, height = 120;
    std::string fileName;
  };

  Settings settings() {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_values;
  }
  bool requested() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_requested;
  }

  // Under the frame lock.
  void setUp(const AM_MEDIA_TYPE* type) {
    SVideoFrame frame;
    // A type that cannot be described leaves the previous set-up in force.
    if (!DescribeFrame(type, &frame)) return;
    const BITMAPINFOHEADER* bitmap = media_blocks::BitmapOf(type);
    const uint16_t w = static_cast<uint16_t>(bitmap->biWidth), h = frame.imageHeight;
    m_converter.SetInputFormat(frame.color, w, h);
    m_converter.SetOutputFormat(kColorRgb32, w, h);
    m_converter.SetOutputTopDown(frame.topDown);
    // The least number of bytes makePicture accepts as one whole input frame.
    m_inputBytes = CVideoConverter::GetBufferSize(frame.color, w, h);
    m_described = true;
  }
  void setUpFromOutput() {
    // The caller holds the frame lock, which cannot be taken twice by one thread. With the output
    // unconnected, the last described type stays in use.
    if (m_pOutput && m_pOutput->IsConnected()) setUp(&m_pOutput->CurrentMediaType());
  }

  // Under the frame lock. A zero width or height takes the input's size for
  // both; false for a frame shorter than the input's frames.
  bool makePicture(const BYTE* frame, size_t length, uint16_t& width, uint16_t& height, std::vector<BYTE>& picture) {
    // Keeps the conversion from reading past the end of a short frame, or from running before any
    // type is known.
    if (!m_described || length < m_inputBytes) return false;
    // One zero is enough to replace both: 640 x 0 gives the input's own width and height, not a
    // scaled 640.
    if (width == 0 || height == 0) {
      width = m_converter.GetOriginalWidth();
      height = m_converter.GetOriginalHeight();
    }
    m_converter.SetOutputFormat(kColorRgb32, width, height);
    // Four bytes a pixel: 160 x 120 needs 76,800. The cast comes first so that the product is not
    // computed as int, which a 65535 x 65535 picture would overflow.
    picture.assign(static_cast<size_t>(width) * height * 4, 0);
    return m_converter.Convert(const_cast<BYTE*>(frame), picture.data(), 0.0);
  }

  // Raises the request flag, gives the streaming thread time to store a frame, then converts
  // whatever frame is stored. The outputs are written only on success.
  HRESULT getSnapShot(BYTE** picture, uint16_t width, uint16_t height, USHORT* widthOut, USHORT* heightOut, int* size) {
    if (!picture || !size) return E_FAIL;
    {
      std::lock_guard<std::mutex> lock(m_frameMutex);
      setUpFromOutput();
    }
    {
      std::lock_guard<std::mutex> lock(m_stateMutex);
      m_requested = true;
    }
    // No lock is held during the wait, or Transform could not store the frame. At 25 frames a
    // second a frame comes every 40 ms, so the wait spans at least two.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(m_frameMutex);
    // Fails only when no frame was ever stored. A stored frame is kept, so with the stream paused
    // the last one is converted again.
    if (m_frame.empty()) return E_FAIL;
    std::vector<BYTE> made;
    if (!makePicture(m_frame.data(), m_frame.size(), width, height, made)) return E_FAIL;
    // The caller owns this array and gives it back through FreeSnapShot, whose delete[] matches
    // this new[].
    auto* block = new (std::nothrow) BYTE[made.size()];
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, made.data(), made.size());
    *picture = block;
    *size = static_cast<int>(made.size());
    // By now these hold the real size, also when zeros were passed in.
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    return S_OK;
  }

  // Uses no member of the filter and so needs none of its locks; the timed picture and the
  // SaveImage call share it.
  static HRESULT saveImage(const BYTE* picture, int size, USHORT width, USHORT height, EColorFormat format,
                           EImageType type, const std::string& fileName) {
    // A negative size would turn into a very large ULONG below.
    if (!picture || size < 0) return E_FAIL;
    CImageEncoder encoder;
    encoder.SetType(type);
    encoder.SetColorFormat(format);
    encoder.SetWidth(width);
    encoder.SetHeight(height);
    encoder.SetBufferWidth(width);
    encoder.SetBufferHeight(height);
    encoder.SetTopDown(true);
    encoder.SetQuality(50);
    // The encoder works out the size from its settings, so this comes after all the setters.
    std::vector<BYTE> encoded(encoder.GetBufferSize());
    ULONG written = 0;
    if (encoder.Encode(picture, static_cast<ULONG>(size), encoded.data(), static_cast<ULONG>(encoded.size()),
                       &written) != CImageEncoder::EResult::kEncoded)
      return E_FAIL;
    // Only the bytes the encoder reports go to the file, not the whole buffer.
    return WritePictureFile(fileName, encoded.data(), written) ? S_OK : E_FAIL;
  }

  class SnapShotPart final : public CForwardingInterface<ISnapShot> {
   public:
    explicit SnapShotPart(CSnapShot* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT GetSnapShot(BYTE** picture, USHORT* width, USHORT* height, int* size) override {
      // Without both pointers the caller could not learn the size of a picture it did not choose.
      if (!width || !height) return E_FAIL;
      return m_filter->getSnapShot(picture, 0, 0, width, height, size);
    }
    // No size is reported back: if either value is 0 the picture has the input's size, and only
    // the byte count shows it.
    HRESULT GetSnapShotSized(BYTE** picture, USHORT width, USHORT height, int* size) override {
      return m_filter->getSnapShot(picture, width, height, nullptr, nullptr, size);
    }
    HRESULT FreeSnapShot(BYTE* picture) override {
      if (!picture) return E_FAIL;
      delete[] picture;
      return S_OK;
    }

   private:
    CSnapShot* m_filter;
  };

  class SettingsPart final : public CForwardingInterface<ISnapShotSettings> {
   public:
    explicit SettingsPart(CSnapShot* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    // Like the other setters, this takes effect with the next frame, when Transform copies the
    // settings.
    HRESULT SetMode(EFrameCapture mode) override {
      return set([&](Settings& s) { s.mode = mode; });
    }
    HRESULT GetMode(int* mode) override {
      return get(mode, [](const Settings& s) { return s.mode; });
    }
    HRESULT SetImageType(EImageType type) override {
      return set([&](Settings& s) { s.type = type; });
    }
    HRESULT GetImageType(int* type) override {
      return get(type, [](const Settings& s) { return s.type; });
    }
    HRESULT SetTime(double seconds) override {
      return set([&](Settings& s) { s.time = seconds; });
    }
    HRESULT GetTime(double* seconds) override {
      return get(seconds, [](const Settings& s) { return s.time; });
    }
    HRESULT SetUseSize(bool useSize) override {
      return set([&](Settings& s) { s.useSize = useSize; });
    }
    HRESULT GetUseSize(bool* useSize) override {
      return get(useSize, [](const Settings& s) { return s.useSize; });
    }
    HRESULT SetWidth(USHORT width) override {
      return set([&](Settings& s) { s.width = width; });
    }
    HRESULT GetWidth(USHORT* width) override {
      return get(width, [](const Settings& s) { return s.width; });
    }
    HRESULT SetHeight(USHORT height) override {
      return set([&](Settings& s) { s.height = height; });
    }
    HRESULT GetHeight(USHORT* height) override {
      return get(height, [](const Settings& s) { return s.height; });
    }
    // A name of 260 bytes or more does not fit the field: refused, the old one kept.
    HRESULT SetFileName(const char* fileName) override {
      // Up to 259 bytes pass, which leaves room for the closing zero in a field of 260.
      if (!fileName || std::strlen(fileName) >= kNameField) return E_FAIL;
      return set([&](Settings& s) { s.fileName = fileName; });
    }
    // The name and its closing zero are copied with no length given, so the caller's buffer must
    // have room; 260 bytes hold any name SetFileName accepts.
    HRESULT GetFileName(char* fileName) override {
      if (!fileName) return E_FAIL;
      std::lock_guard<std::mutex> lock(m_filter->m_settingsMutex);
      std::memcpy(fileName, m_filter->m_values.fileName.c_str(), m_filter->m_values.fileName.size() + 1);
      return S_OK;
    }
    HRESULT SaveImage(const BYTE* picture, int size, USHORT width, USHORT height, EColorFormat format, EImageType type,
                      const char* fileName) override {
      // A null name becomes an empty one, which WritePictureFile refuses.
      return saveImage(picture, size, width, height, format, type, fileName ? fileName : "");
    }

   private:
    static constexpr size_t kNameField = 260;
    template <class F>
    HRESULT set(F f) {
      std::lock_guard<std::mutex> lock(m_filter->m_settingsMutex);
      f(m_filter->m_values);
      return S_OK;
    }
    // Reads one value under the settings lock; the cast lets the enum settings go out through int
    // pointers.
    template <class T, class F>
    HRESULT get(T* out, F f) {
      if (!out) return E_FAIL;
      std::lock_guard<std::mutex> lock(m_filter->m_settingsMutex);
      *out = static_cast<T>(f(m_filter->m_values));
      return S_OK;
    }
    CSnapShot* m_filter;
  };

  std::mutex m_settingsMutex;
  Settings m_values;
  std::mutex m_stateMutex;
  bool m_requested = false;
  bool m_saved = false;  // streaming thread; never cleared
  std::mutex m_frameMutex;
  // The last frame stored on request, in the input's format; empty until the first one.
  std::vector<BYTE> m_frame;
  CVideoConverter m_converter;
  uint32_t m_inputBytes = 0;
  bool m_described = false;
  SnapShotPart m_snapShot;
  SettingsPart m_settings;
};

}  // namespace

CUnknown* CreateSnapShot(IUnknown* outer, HRESULT* result) { return CreateFilter<CSnapShot>(outer, result); }

}  // namespace mediafilters
