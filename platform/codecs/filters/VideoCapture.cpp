/*
 * Reads pictures from a V4L2 video device and hands them on as timed DirectShow samples. Load
 * opens the device through an opener function, and the device lists its formats once, at that
 * time; the pin's type negotiation and capability calls all work from that list. When the pin's
 * thread starts, the agreed media type is matched back to a list entry and the device starts
 * streaming with it. FillBuffer then takes one picture at a time, which the device object
 * rearranges from the driver's line layout into the media type's, and stamps it with the stream
 * time.
 */
#include "platform/codecs/filters/VideoCapture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <numeric>

#include "platform/dshow/guids.h"
#include "platform/win32/errors.h"
#include "platform/dshow/mediatype.h"

namespace codecs {

namespace {

constexpr GUID kMjpg = com::FourCCGuid(MAKEFOURCC('M', 'J', 'P', 'G'));

// A layout the pin offers: the device's code, the subtype, bits per pixel,
// the bitmap header's compression, whether the picture is planar 4:2:0.
struct Layout {
  uint32_t v4l2;
  const GUID* subtype;
  WORD bits;
  DWORD compression;
  // Set for the RGB layouts, whose output lines are padded to four bytes and stored bottom up.
  // Planar layouts are told apart by Planar instead.
  bool rgb;
};

// Searches take the first match, so the order of rows counts. RGB32 and MJPG each have two device
// codes; rows that share a subtype must agree in bits, compression and the last flag, because
// LayoutOf returns just the first of them.
const Layout kLayouts[] = {
    {V4L2_PIX_FMT_YUYV, &MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2'), false},
    {V4L2_PIX_FMT_UYVY, &MEDIASUBTYPE_UYVY, 16, MAKEFOURCC('U', 'Y', 'V', 'Y'), false},
    {V4L2_PIX_FMT_YVYU, &MEDIASUBTYPE_YVYU, 16, MAKEFOURCC('Y', 'V', 'Y', 'U'), false},
    {V4L2_PIX_FMT_YUV420, &MEDIASUBTYPE_I420, 12, MAKEFOURCC('I', '4', '2', '0'), false},
    {V4L2_PIX_FMT_YVU420, &MEDIASUBTYPE_YV12, 12, MAKEFOURCC('Y', 'V', '1', '2'), false},
    {V4L2_PIX_FMT_NV12, &MEDIASUBTYPE_NV12, 12, MAKEFOURCC('N', 'V', '1', '2'), false},
    {V4L2_PIX_FMT_BGR24, &MEDIASUBTYPE_RGB24, 24, BI_RGB, true},
    {V4L2_PIX_FMT_BGR32, &MEDIASUBTYPE_RGB32, 32, BI_RGB, true},
    {V4L2_PIX_FMT_XBGR32, &MEDIASUBTYPE_RGB32, 32, BI_RGB, true},
    {V4L2_PIX_FMT_MJPEG, &kMjpg, 24, MAKEFOURCC('M', 'J', 'P', 'G'), false},
    {V4L2_PIX_FMT_JPEG, &kMjpg, 24, MAKEFOURCC('M', 'J', 'P', 'G'), false},
};

// Good for the properties of a media type, not for choosing a device code: for RGB32 this gives
// the BGR32 row even when the device only knows XBGR32. Start searches the table itself for that
// reason.
const Layout* LayoutOf(const GUID& subtype) {
  for (const Layout& l : kLayouts)
    if (*l.subtype == subtype) return &l;
  return nullptr;
}

const Layout* LayoutOfDevice(uint32_t code) {
  for (const Layout& l : kLayouts)
    if (l.v4l2 == code) return &l;
  return nullptr;
}

bool Planar(const GUID& subtype) {
  return subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_YV12 || subtype == MEDIASUBTYPE_NV12;
}

// Bytes of one line of a packed picture in the media type's layout (RGB lines
// padded to 4 bytes, as bitmaps are).
LONG PackedStride(const Layout& layout, LONG width) {
  // A 24-bit line of 161 pixels has 483 bytes and is padded to 484; a 16-bit YUV line of 161
  // pixels stays at 322.
  LONG bytes = width * layout.bits / 8;
  return layout.rgb ? (bytes + 3) & ~3 : bytes;
}

// Turns a fraction of a second into units of 100 nanoseconds, rounded to the nearest: 1/30 gives
// 333333 and 1001/30000 gives 333667. Zero means that the device gave no usable interval.
REFERENCE_TIME FrameTimeOf(const v4l2_fract& interval) {
  if (!interval.denominator || !interval.numerator) return 0;
  return static_cast<REFERENCE_TIME>(10000000.0 * interval.numerator / interval.denominator + 0.5);
}

// A signal can interrupt the call before it has done its work, so EINTR is tried again and callers
// see only real outcomes, with errno still set.
int Ioctl(int fd, unsigned long request, void* argument) {
  int r;
  do r = ::ioctl(fd, request, argument);
  while (r < 0 && errno == EINTR);
  return r;
}

// The sizes offered for a device that gives a range instead of a list.
const SIZE kRangeSizes[] = {{160, 120}, {176, 144}, {320, 240}, {352, 288},  {640, 480},
                            {720, 480}, {720, 576}, {800, 600}, {1280, 720}, {1920, 1080}};

// The descriptor lives from Open to destruction, while the buffers and their mappings live from
// Start to Stop, so one opened device can be started and stopped repeatedly.
class CV4l2Device final : public CaptureDevice {
 public:
  // Stop needs the descriptor to give the buffers back, so closing comes last.
  ~CV4l2Device() override {
    Stop();
    if (m_fd >= 0) ::close(m_fd);
  }

  HRESULT Open(const std::string& path) {
    // Looking at the path first separates a missing file from one that is there but is no
    // character device; the two get different error codes.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (!S_ISCHR(st.st_mode)) return VFW_E_NO_CAPTURE_HARDWARE;
    // Non-blocking mode makes taking a buffer return EAGAIN when none is filled, which leaves all
    // waiting to the poll in Read with its time limit.
    m_fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return errno == EACCES || errno == EPERM ? E_ACCESSDENIED : VFW_E_NO_CAPTURE_HARDWARE;
    v4l2_capability caps{};
    if (Ioctl(m_fd, VIDIOC_QUERYCAP, &caps) != 0) return VFW_E_NO_CAPTURE_HARDWARE;
    // The general capabilities cover the whole hardware, which may have several device nodes.
    // Where the driver reports them for this node alone, those decide, so that a node without
    // capture is turned away.
    uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(c & V4L2_CAP_VIDEO_CAPTURE) || !(c & V4L2_CAP_STREAMING)) return VFW_E_NO_CAPTURE_HARDWARE;
    ReadFormats();
    return m_formats.empty() ? VFW_E_NO_ACCEPTABLE_TYPES : S_OK;
  }

  const std::vector<CaptureFormat>& Formats() const override { return m_formats; }

  HRESULT Start(const CaptureFormat& format, REFERENCE_TIME frameTime) override {
    // Drivers refuse a format change while buffers are allocated, so those of an earlier start
    // must go first.
    Stop();
    const Layout* layout = nullptr;
    // A subtype may stand for several device codes; the first row whose code this device listed is
    // taken.
    for (const Layout& l : kLayouts)
      if (*l.subtype == format.subtype && std::find(m_codes.begin(), m_codes.end(), l.v4l2) != m_codes.end()) {
        layout = &l;
        break;
      }
    if (!layout) return VFW_E_TYPE_NOT_ACCEPTED;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = static_cast<uint32_t>(format.width);
    f.fmt.pix.height = static_cast<uint32_t>(format.height);
    f.fmt.pix.pixelformat = layout->v4l2;
    f.fmt.pix.field = V4L2_FIELD_NONE;
    // A driver may answer with the nearest format it has and still report success. The values it
    // wrote back are compared, since Copy and the buffer sizes count on exactly the requested
    // picture.
    if (Ioctl(m_fd, VIDIOC_S_FMT, &f) != 0 || f.fmt.pix.pixelformat != layout->v4l2 ||
        f.fmt.pix.width != static_cast<uint32_t>(format.width) ||
        f.fmt.pix.height != static_cast<uint32_t>(format.height))
      return VFW_E_TYPE_NOT_ACCEPTED;
    m_layout = layout;
    m_format = format;
    // The driver may pad its lines beyond the picture width; Copy steps through the input by this
    // length.
    m_lineBytes = static_cast<LONG>(f.fmt.pix.bytesperline);
    if (frameTime > 0) {
      v4l2_streamparm parm{};
      parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      uint64_t num = static_cast<uint64_t>(frameTime), den = 10000000;
      // Reducing the fraction gives drivers the plain form: 400000 over 10000000 becomes 1/25.
      uint64_t g = std::gcd(num, den);
      parm.parm.capture.timeperframe = {static_cast<uint32_t>(num / g), static_cast<uint32_t>(den / g)};
      Ioctl(m_fd, VIDIOC_S_PARM, &parm);  // a device that keeps its own rate is still used
    }
    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant fewer buffers than asked. Two are the least, so that one can fill while
    // the other is copied. Nothing is mapped at this point, and the next Stop gives back a single
    // granted buffer.
    if (Ioctl(m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count < 2) return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < request.count; ++i) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = i;
      if (Ioctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0) return Fail(E_FAIL);
      void* at = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
      if (at == MAP_FAILED) return Fail(E_OUTOFMEMORY);
      // Recorded before queueing, so that Fail unmaps this buffer too. The position in m_maps
      // equals the driver's buffer index, which Read relies on.
      m_maps.push_back({at, buffer.length});
      if (Ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0) return Fail(E_FAIL);
    }
    int kind = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(m_fd, VIDIOC_STREAMON, &kind) != 0) return Fail(E_FAIL);
    // Set only once the stream runs; until then Read refuses to work and Stop skips the stream-off
    // call.
    m_streaming = true;
    return S_OK;
  }

  // S_OK means a picture was written, S_FALSE that there is none this time and the caller may ask
  // again, and a failure that the device can no longer be read.
  HRESULT Read(BYTE* out, LONG size, LONG* length, int milliseconds) override {
    *length = 0;
    if (!m_streaming) return E_UNEXPECTED;
    pollfd p{m_fd, POLLIN, 0};
    int ready = ::poll(&p, 1, milliseconds);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return S_FALSE;
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0)
      return errno == EAGAIN ? S_FALSE : HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    HRESULT hr = S_FALSE;
    // Pictures the driver marks as damaged are dropped with S_FALSE. The byte count it reports is
    // held to the mapped length, so that Copy cannot read past the mapping.
    if (buffer.index < m_maps.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR))
      hr = Copy(static_cast<const BYTE*>(m_maps[buffer.index].first),
                std::min<size_t>(buffer.bytesused, m_maps[buffer.index].second), out, size, length);
    // The buffer goes back whether or not the picture was used, otherwise the driver would soon
    // have none left to fill. It must follow the copy, because the driver may overwrite a queued
    // buffer at once.
    Ioctl(m_fd, VIDIOC_QBUF, &buffer);
    return hr;
  }

  // Works in the reverse order of Start: streaming ends, the mappings go, and a request for zero
  // buffers frees the driver's memory. It can run at any stage, even before Open or after a
  // half-finished Start, since each step checks what there is to undo.
  void Stop() override {
    if (m_streaming) {
      int kind = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      Ioctl(m_fd, VIDIOC_STREAMOFF, &kind);
      m_streaming = false;
    }
    for (auto& map : m_maps) ::munmap(map.first, map.second);
    m_maps.clear();
    if (m_fd >= 0) {
      v4l2_requestbuffers none{};
      none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      none.memory = V4L2_MEMORY_MMAP;
      Ioctl(m_fd, VIDIOC_REQBUFS, &none);
    }
  }

 private:
  HRESULT Fail(HRESULT hr) {
    Stop();
    return hr;
  }

  // Finds the shortest and longest frame time for one layout and size. Listed rates of 30 and 15
  // pictures a second give 333333 and 666667.
  void AddFormat(const Layout& layout, LONG width, LONG height) {
    REFERENCE_TIME fastest = 0, slowest = 0;
    v4l2_frmivalenum interval{};
    interval.pixel_format = layout.v4l2;
    interval.width = static_cast<uint32_t>(width);
    interval.height = static_cast<uint32_t>(height);
    for (interval.index = 0; Ioctl(m_fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
      if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
        REFERENCE_TIME t = FrameTimeOf(interval.discrete);
        if (t && (!fastest || t < fastest)) fastest = t;
        if (t > slowest) slowest = t;
      } else {
        // A stepwise or continuous answer describes the whole range in its first entry, so the
        // loop ends here.
        fastest = FrameTimeOf(interval.stepwise.min);
        slowest = FrameTimeOf(interval.stepwise.max);
        break;
      }
    }
    // Without a list of intervals the rate currently set on the device stands in.
    if (!fastest) {
      v4l2_streamparm parm{};
      parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      fastest = Ioctl(m_fd, VIDIOC_G_PARM, &parm) == 0 ? FrameTimeOf(parm.parm.capture.timeperframe) : 0;
      if (!fastest) fastest = 333333;  // 30 pictures a second when the device does not say
    }
    // Two device codes can lead to the same subtype, as BGR32 and XBGR32 do, and would otherwise
    // offer the same size twice. The entry found first stays.
    for (const CaptureFormat& f : m_formats)
      if (f.subtype == *layout.subtype && f.width == width && f.height == height) return;
    // The longest time is still 0 when the fallback above was used. Raising it to the shortest
    // keeps the range in order, which the clamp in FindFormat requires, and both ends above zero
    // for the divisions in GetStreamCaps.
    m_formats.push_back({*layout.subtype, width, height, fastest, std::max(fastest, slowest)});
  }

  void ReadFormats() {
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; Ioctl(m_fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
      const Layout* layout = LayoutOfDevice(description.pixelformat);
      if (!layout) continue;
      // Start later accepts only codes noted here.
      m_codes.push_back(layout->v4l2);
      v4l2_frmsizeenum size{};
      size.pixel_format = layout->v4l2;
      bool listed = false;
      for (size.index = 0; Ioctl(m_fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        listed = true;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
          AddFormat(*layout, static_cast<LONG>(size.discrete.width), static_cast<LONG>(size.discrete.height));
          continue;
        }
        const auto& range = size.stepwise;
        for (const SIZE& s : kRangeSizes) {
          auto w = static_cast<uint32_t>(s.cx), h = static_cast<uint32_t>(s.cy);
          if (w < range.min_width || w > range.max_width || h < range.min_height || h > range.max_height) continue;
          // A size must lie on the device's grid, counted from its minimum. With a minimum width
          // of 32 and a step of 32, 160 fits because 128 divides evenly, while 176 leaves 16 and
          // is skipped.
          if (range.step_width > 1 && (w - range.min_width) % range.step_width) continue;
          if (range.step_height > 1 && (h - range.min_height) % range.step_height) continue;
          AddFormat(*layout, s.cx, s.cy);
        }
        // A range comes as a single entry, so there is nothing more to enumerate.
        break;
      }
      if (!listed) {  // no list: the size the device has now
        v4l2_format current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(m_fd, VIDIOC_G_FMT, &current) == 0)
          AddFormat(*layout, static_cast<LONG>(current.fmt.pix.width), static_cast<LONG>(current.fmt.pix.height));
      }
    }
  }

  // One picture from the device's layout (lines of m_lineBytes, top down)
  // into the media type's.
  HRESULT Copy(const BYTE* in, size_t inSize, BYTE* out, LONG size, LONG* length) const {
    const LONG w = m_format.width, h = m_format.height;
    if (m_format.subtype == kMjpg) {
      if (inSize > static_cast<size_t>(size)) return S_FALSE;  // a picture the buffer cannot hold is missed
      // Compressed pictures pass through unchanged, and their length varies from one to the next.
      std::memcpy(out, in, inSize);
      *length = static_cast<LONG>(inSize);
      return S_OK;
    }
    const LONG need = CapturePictureSize(m_format);
    if (need > size) return S_FALSE;
    if (Planar(m_format.subtype)) {
      // Planes at the device's line length; chroma lines of half its length (NV12: the whole length).
      const bool nv12 = m_format.subtype == MEDIASUBTYPE_NV12;
      // A reported line length below the width, such as 0, is taken as lines without padding.
      const LONG luma = std::max<LONG>(m_lineBytes, w);
      const LONG chromaIn = nv12 ? luma : luma / 2, chromaOut = nv12 ? w : w / 2;
      const int planes = nv12 ? 1 : 2;
      // For I420 at 640x480 with lines of 704 bytes, luma takes 337920 bytes and the two chroma
      // planes 84480 each, 506880 in all; the output without padding is 460800. A shorter input is
      // a cut-off picture and is dropped whole.
      size_t needIn = static_cast<size_t>(luma) * h + static_cast<size_t>(chromaIn) * (h / 2) * planes;
      if (inSize < needIn) return S_FALSE;
      for (LONG y = 0; y < h; ++y) std::memcpy(out + y * w, in + static_cast<size_t>(y) * luma, w);
      const BYTE* inPlane = in + static_cast<size_t>(luma) * h;
      BYTE* outPlane = out + static_cast<size_t>(w) * h;
      // The planes keep the device's order. I420 and YV12 differ in just that order, and each has
      // its own device code, so no swap is needed.
      for (int p = 0; p < planes; ++p) {
        for (LONG y = 0; y < h / 2; ++y)
          std::memcpy(outPlane + y * chromaOut, inPlane + static_cast<size_t>(y) * chromaIn, chromaOut);
        inPlane += static_cast<size_t>(chromaIn) * (h / 2);
        outPlane += static_cast<size_t>(chromaOut) * (h / 2);
      }
    } else {
      // The output step includes the bitmap padding but only the picture's own bytes are copied,
      // so padding bytes in the output are left as they were.
      const LONG lineOut = PackedStride(*m_layout, w), bytes = w * m_layout->bits / 8;
      const LONG lineIn = std::max(m_lineBytes, bytes);
      if (inSize < static_cast<size_t>(lineIn) * h) return S_FALSE;
      for (LONG y = 0; y < h; ++y) {
        // With 480 lines, the device's first line lands in row 479 of a bitmap and its last in row
        // 0.
        const LONG row = m_layout->rgb ? h - 1 - y : y;  // bitmaps run bottom up
        std::memcpy(out + static_cast<size_t>(row) * lineOut, in + static_cast<size_t>(y) * lineIn, bytes);
      }
    }
    *length = need;
    return S_OK;
  }

  int m_fd = -1;
  std::vector<CaptureFormat> m_formats;
  std::vector<uint32_t> m_codes;  // the device codes of the layouts it offers
  // Points into the static table, so it is never freed. Start sets it together with m_format and
  // m_lineBytes, and Copy needs all three from the same start.
  const Layout* m_layout = nullptr;
  CaptureFormat m_format{};
  LONG m_lineBytes = 0;
  std::vector<std::pair<void*, size_t>> m_maps;
  bool m_streaming = false;
};

// Presetting the type asks the bag for a string. Once the read has succeeded, each way out clears
// the variant, which frees the string. An empty text counts as invalid, so success means there is
// something to use.
HRESULT ReadText(IPropertyBag* bag, const char16_t* name, std::string* text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  HRESULT hr = bag->Read(reinterpret_cast<LPCOLESTR>(name), &value, nullptr);
  if (FAILED(hr)) return hr;
  if (value.vt != VT_BSTR || !value.bstrVal) {
    VariantClear(&value);
    return E_INVALIDARG;
  }
  *text = com::Narrow(value.bstrVal);
  VariantClear(&value);
  return text->empty() ? E_INVALIDARG : S_OK;
}

}  // namespace

HRESULT ReadDevicePath(IPropertyBag* bag, std::string* path) {
  if (!bag || !path) return E_POINTER;
  return ReadText(bag, u"DevicePath", path);
}

// A device that fails to open is destroyed here, which also closes a descriptor it had already
// opened. The result is written on success as well.
std::unique_ptr<CaptureDevice> OpenV4l2Device(const std::string& path, HRESULT* result) {
  auto device = std::make_unique<CV4l2Device>();
  HRESULT hr = device->Open(path);
  if (result) *result = hr;
  if (FAILED(hr)) return nullptr;
  return device;
}

// At 640x480, I420 takes 460800 bytes and YUY2 614400. MJPG is counted as 24 bits per pixel,
// 921600 bytes, which serves as the room for a compressed picture and not as its true length. An
// unknown subtype gives 0.
LONG CapturePictureSize(const CaptureFormat& format) {
  const Layout* layout = LayoutOf(format.subtype);
  if (!layout) return 0;
  if (Planar(format.subtype)) return format.width * format.height * 3 / 2;
  return PackedStride(*layout, format.width) * format.height;
}

HRESULT CaptureMediaType(const CaptureFormat& format, REFERENCE_TIME frameTime, CMediaType* type) {
  const Layout* layout = LayoutOf(format.subtype);
  if (!layout || !type) return E_INVALIDARG;
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Video);
  type->SetSubtype(layout->subtype);
  type->SetFormatType(&FORMAT_VideoInfo);
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  if (!info) return E_OUTOFMEMORY;
  const LONG size = CapturePictureSize(format);
  info->AvgTimePerFrame = frameTime;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = format.width;
  // A positive height means bottom up for RGB, which matches the row order Copy writes.
  info->bmiHeader.biHeight = format.height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = layout->bits;
  info->bmiHeader.biCompression = layout->compression;
  info->bmiHeader.biSizeImage = static_cast<DWORD>(size);
  // Guards the division. The rate is computed in floating point and capped at the largest 32-bit
  // value, since a product of size and 10000000 would overflow integers of that width.
  if (frameTime > 0)
    info->dwBitRate = static_cast<DWORD>(std::min<double>(8.0 * size * 10000000.0 / frameTime, 4294967295.0));
  // MJPG pictures vary in size but each stands alone, so the type is marked as variable in size
  // and without temporal compression.
  if (format.subtype == kMjpg) {
    type->SetVariableSize();
    type->SetTemporalCompression(FALSE);
  } else {
    type->SetSampleSize(static_cast<ULONG>(size));
  }
  return S_OK;
}

// ---- The pin ----------------------------------------------------------------

CVideoCapturePin::CVideoCapturePin(HRESULT* result, CVideoCaptureSource* filter)
    : CCaptureStream("Video capture pin", result, filter), m_source(filter) {}

HRESULT CVideoCapturePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig*>(this), object);
  return CCaptureStream::NonDelegatingQueryInterface(iid, object);
}

// The one test of whether a media type can be captured; negotiation, buffer sizes, SetFormat and
// the start of the thread all go through it, so they agree. The outputs are written only on a
// match.
bool CVideoCapturePin::FindFormat(const AM_MEDIA_TYPE& type, CaptureFormat* format, REFERENCE_TIME* frameTime) const {
  // The format block must be proved present and large enough before it is read as a
  // VIDEOINFOHEADER.
  if (type.majortype != MEDIATYPE_Video || type.formattype != FORMAT_VideoInfo || !type.pbFormat ||
      type.cbFormat < sizeof(VIDEOINFOHEADER))
    return false;
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
  for (const CaptureFormat& f : m_source->Formats()) {
    if (f.subtype != type.subtype || f.width != info->bmiHeader.biWidth ||
        f.height != std::abs(info->bmiHeader.biHeight))
      continue;
    // Top-down RGB is not what the device gives.
    if (LayoutOf(f.subtype)->rgb && info->bmiHeader.biHeight < 0) continue;
    // No frame time asks for the fastest. With a range of 333333 to 666667, 331000 passes the one
    // percent margin (329999) and is raised to 333333, while 700000 lies above 673333 and fails.
    REFERENCE_TIME t = info->AvgTimePerFrame ? info->AvgTimePerFrame : f.frameTime;
    // A frame time a little outside the range (rounding of rates) is held at its end.
    if (t < f.frameTime * 99 / 100 || t > f.maxFrameTime * 101 / 100) continue;
    *format = f;
    *frameTime = std::clamp(t, f.frameTime, f.maxFrameTime);
    return true;
  }
  return false;
}

HRESULT CVideoCapturePin::GetMediaType(int position, CMediaType* type) {
  CheckPointer(Log(), type, E_POINTER);
  if (position < 0) return E_INVALIDARG;
  CAutoLock hold(m_source->pStateLock());
  const auto& formats = m_source->Formats();
  // A format chosen through SetFormat is offered first, and the device's list follows one place
  // later: position 1 is then list entry 0. The chosen format can therefore show up twice.
  if (m_chosen.IsValid()) {
    if (position == 0) return type->Set(m_chosen);
    --position;
  }
  if (position >= static_cast<int>(formats.size())) return VFW_S_NO_MORE_ITEMS;
  const CaptureFormat& f = formats[static_cast<size_t>(position)];
  return CaptureMediaType(f, f.frameTime, type);
}

HRESULT CVideoCapturePin::CheckMediaType(const CMediaType* type) {
  CheckPointer(Log(), type, E_POINTER);
  CAutoLock hold(m_source->pStateLock());
  CaptureFormat format{};
  REFERENCE_TIME frameTime = 0;
  return FindFormat(*type, &format, &frameTime) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CVideoCapturePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  CheckPointer(Log(), allocator, E_POINTER);
  CaptureFormat format{};
  REFERENCE_TIME frameTime = 0;
  if (!FindFormat(m_mt, &format, &frameTime)) return VFW_E_TYPE_NOT_ACCEPTED;
  // The size comes from the matched format and not from the size field of the media type, which
  // the other side may have filled in differently.
  return Request(allocator, request, CapturePictureSize(format), 1);
}

// Matches the agreed type once more, because the device needs a list entry and a frame time within
// its range. The picture count restarts, so the first picture of each run is marked as a
// discontinuity.
HRESULT CVideoCapturePin::OnThreadCreate() {
  CaptureFormat format{};
  REFERENCE_TIME frameTime = 0;
  if (!m_source->Device() || !FindFormat(m_mt, &format, &frameTime)) return VFW_E_NOT_CONNECTED;
  m_frameTime = frameTime;
  m_frames = 0;
  return m_source->Device()->Start(format, frameTime);
}

// Frees the buffers but leaves the device open for the next run.
HRESULT CVideoCapturePin::OnThreadDestroy() {
  if (m_source->Device()) m_source->Device()->Stop();
  return S_OK;
}

HRESULT CVideoCapturePin::FillBuffer(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return E_POINTER;
  LONG length = 0;
  // Short waits, so that a stop is answered between them.
  HRESULT hr = m_source->Device()->Read(data, sample->GetSize(), &length, 50);
  if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
  // Tested after the read on purpose: pictures arriving while the filter is not running are taken
  // and dropped, so that no stale ones wait in the driver when it starts to run.
  if (m_source->State() != State_Running) return S_FALSE;
  REFERENCE_TIME start = m_frames * m_frameTime, now = 0;
  // A picture is taken to have been gathered during the frame time before now. With a stream time
  // of 500000 and a frame time of 333333 it runs from 166667 to 500000; near the beginning it is
  // held at 0. Without a stream time the picture count serves as the clock.
  if (SUCCEEDED(m_source->StreamTime(&now))) start = std::max<REFERENCE_TIME>(now - m_frameTime, 0);
  REFERENCE_TIME stop = start + m_frameTime;
  // Counted before the discontinuity test below, so the first picture has the number 1.
  ++m_frames;
  sample->SetActualDataLength(length);
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  sample->SetDiscontinuity(m_frames == 1);
  return Passes(sample) ? S_OK : S_FALSE;
}

HRESULT CVideoCapturePin::SetFormat(AM_MEDIA_TYPE* type) {
  CheckPointer(Log(), type, E_POINTER);
  CAutoLock hold(m_source->pStateLock());
  if (!m_source->IsStopped()) return VFW_E_NOT_STOPPED;
  CaptureFormat format{};
  REFERENCE_TIME frameTime = 0;
  if (!FindFormat(*type, &format, &frameTime)) return VFW_E_INVALIDMEDIATYPE;
  CMediaType chosen;
  // Builds a fresh type from the matched format instead of keeping the caller's, so that the
  // stored one has the device's exact sizes and a frame time within range.
  HRESULT hr = CaptureMediaType(format, frameTime, &chosen);
  if (FAILED(hr)) return hr;
  // Must be stored before the reconnection, because GetMediaType offers it first from then on.
  m_chosen = chosen;
  // A connected pin takes the new format through a reconnection.
  if (IsConnected() && CurrentMediaType() != m_chosen) return m_source->ReconnectPin(this, &m_chosen);
  return S_OK;
}

HRESULT CVideoCapturePin::GetFormat(AM_MEDIA_TYPE** type) { return FormatNow(type); }

// Counts the device's list alone; a chosen format adds nothing here, and the indexes of
// GetStreamCaps run over the same list.
HRESULT CVideoCapturePin::GetNumberOfCapabilities(int* count, int* size) {
  if (!count || !size) return E_POINTER;
  *count = static_cast<int>(m_source->Formats().size());
  *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
  return S_OK;
}

HRESULT CVideoCapturePin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) {
  if (!type || !caps) return E_POINTER;
  *type = nullptr;
  const auto& formats = m_source->Formats();
  // An index outside the list is no error but the end of it: S_FALSE, with the type already set to
  // null.
  if (index < 0 || index >= static_cast<int>(formats.size())) return S_FALSE;
  const CaptureFormat& f = formats[static_cast<size_t>(index)];
  CMediaType made;
  HRESULT hr = CaptureMediaType(f, f.frameTime, &made);
  if (FAILED(hr)) return hr;
  VIDEO_STREAM_CONFIG_CAPS record{};
  record.guid = FORMAT_VideoInfo;
  // Each entry stands for one fixed size, so the smallest and largest values are equal.
  record.InputSize = record.MinCroppingSize = record.MaxCroppingSize = {f.width, f.height};
  record.MinOutputSize = record.MaxOutputSize = {f.width, f.height};
  record.CropGranularityX = record.CropGranularityY = record.OutputGranularityX = record.OutputGranularityY = 1;
  record.CropAlignX = record.CropAlignY = 1;
  record.MinFrameInterval = f.frameTime;
  record.MaxFrameInterval = f.maxFrameTime;
  const double bits = 8.0 * CapturePictureSize(f) * 10000000.0;
  // The longest frame time gives the lowest rate and the shortest the highest. 1920x1080 RGB32 at
  // 60 pictures a second needs about 3981 million bits, which a LONG cannot hold, so it is capped
  // at 2147483647.
  record.MinBitsPerSecond = static_cast<LONG>(std::min(bits / f.maxFrameTime, 2147483647.0));
  record.MaxBitsPerSecond = static_cast<LONG>(std::min(bits / f.frameTime, 2147483647.0));
  // Copied bytewise because the caller passes a plain byte pointer, which promises no alignment
  // for the structure.
  std::memcpy(caps, &record, sizeof record);
  *type = CreateMediaType(&made);
  return *type ? S_OK : E_OUTOFMEMORY;
}

// ---- The filter -------------------------------------------------------------

CVideoCaptureSource::CVideoCaptureSource(IUnknown* outer, HRESULT* result, CaptureDeviceOpener opener)
    : CSource("Video capture source", outer, CLSID_VideoCaptureSource, result),
      m_opener(opener),
      m_pin(new CVideoCapturePin(result, this)) {}

// The stream goes first: its worker uses the device.
CVideoCaptureSource::~CVideoCaptureSource() { delete m_pin; }

CUnknown* CVideoCaptureSource::CreateInstance(IUnknown* outer, HRESULT* result) {
  return CreateOver(outer, result, &OpenV4l2Device);
}

// Takes the opener as a parameter, so the same filter can run over another kind of CaptureDevice;
// CreateInstance passes the V4L2 one.
CUnknown* CVideoCaptureSource::CreateOver(IUnknown* outer, HRESULT* result, CaptureDeviceOpener opener) {
  auto* filter = new (std::nothrow) CVideoCaptureSource(outer, result, opener);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

HRESULT CVideoCaptureSource::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IPersistPropertyBag) return GetInterface(static_cast<IPersistPropertyBag*>(this), object);
  return CSource::NonDelegatingQueryInterface(iid, object);
}

HRESULT CVideoCaptureSource::Load(IPropertyBag* bag, IErrorLog*) {
  std::string path;
  HRESULT hr = ReadDevicePath(bag, &path);
  if (FAILED(hr)) return hr;
  CAutoLock hold(&m_cStateLock);
  // A second device would invalidate the format list that callers hold by reference.
  if (m_device) return E_UNEXPECTED;  // loaded once
  std::unique_ptr<CaptureDevice> device = m_opener(path, &hr);
  if (!device) {
    Log().Log("cannot use the video device %s (0x%08X)", path.c_str(), static_cast<unsigned>(hr));
    // An opener that gives no device but reports success must not make Load succeed, so a general
    // failure code takes its place.
    return FAILED(hr) ? hr : VFW_E_NO_CAPTURE_HARDWARE;
  }
  // Set only after a successful opening, so a failed Load leaves the filter empty and can be
  // repeated.
  m_device = std::move(device);
  return S_OK;
}

const std::vector<CaptureFormat>& CVideoCaptureSource::Formats() const {
  // Before Load there is still a list to refer to, an empty one, so the pin offers no types and
  // rejects every proposal instead of needing a check for a device.
  static const std::vector<CaptureFormat> none;
  return m_device ? m_device->Formats() : none;
}

}  // namespace codecs
