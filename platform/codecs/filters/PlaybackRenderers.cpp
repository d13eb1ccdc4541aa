/*
 * Renders video into a window surface and sound through the waveOut device, each sample at its
 * time on the graph's clock. The shared base holds the streaming thread in Receive until a sample
 * is due, and state changes and flushes wake it early. The video side then copies the picture
 * under mPictureLock, so that window calls and image grabs from other threads see a whole one. The
 * sound side queues a copy of each sample on the device and frees it only after the device has
 * reported it done, with mBlocksLock guarding the queue against the device's callback.
 */
#include "platform/codecs/filters/PlaybackRenderers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/codecs/ffmpeg/Pictures.h"
#include "platform/codecs/filters/NullRenderer.h"
#include "platform/com/automation.h"
#include "platform/mfc/VideoSurface.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace codecs {

namespace {

// A waiting sample looks at the clock and the state at least this often.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

// Extra arguments follow the outer object and the result. When memory runs out the caller gets
// null and E_OUTOFMEMORY, not an exception.
template <class Filter, class... Args>
CUnknown* Make(IUnknown* outer, HRESULT* result, Args... args) {
  auto* filter = new (std::nothrow) Filter(outer, result, args...);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

}  // namespace

// --- the clocked base ---

CClockedRenderer::CClockedRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* result)
    : CBaseRenderer(clsid, name, outer, result) {}

// Holds the streaming thread until the sample is due. Every wake-up goes back to the top of the
// loop, so a flush, stop, pause or new start time that came during the wait is honoured before
// anything is rendered. While paused the thread stays here with its sample, which also holds back
// the samples behind it.
HRESULT CClockedRenderer::Receive(IMediaSample* sample) {
  bool shown = false;
  std::unique_lock<std::mutex> lock(mWaitLock);
  for (;;) {
    if (mFlushing) return S_OK;  // dropped: a seek or stop is under way
    const FILTER_STATE state = State();
    if (state == State_Stopped || mStopping) return VFW_E_WRONG_STATE;
    if (state == State_Paused) {
      if (!shown) {
        shown = true;
        // The lock is let go while the picture is drawn, so that Wake and the state change calling
        // it need not wait for the drawing. The state may have changed meanwhile, hence the return
        // to the top of the loop.
        lock.unlock();
        ShowPaused(sample);
        lock.lock();
        continue;
      }
      mWake.wait_for(lock, kWaitSlice);
      continue;
    }
    REFERENCE_TIME start = 0, stop = 0, now = 0;
    // Without a clock, a time stamp or a clock reading there is nothing to wait for, and the
    // sample is rendered at once.
    if (!m_pClock || FAILED(sample->GetTime(&start, &stop)) || FAILED(m_pClock->GetTime(&now))) break;
    // Times are in units of 100 ns. With a run started at 50,000,000, a sample start of 10,000,000
    // and no lead, the sample is due at 60,000,000; at 59,900,000 the 100,000 units left make
    // 10,000 microseconds, so the wait is 10 ms and not the full slice of 20 ms.
    const REFERENCE_TIME due = m_tStart + start - Lead();
    if (now >= due) break;
    const auto left = std::chrono::microseconds((due - now) / 10);
    mWake.wait_for(lock, std::min<std::chrono::microseconds>(left, kWaitSlice));
  }
  lock.unlock();
  return CBaseRenderer::Receive(sample);
}

// Taking the lock closes the gap between the checks in Receive and its wait: a caller that changed
// the state first is either seen by those checks or finds the thread already waiting.
void CClockedRenderer::Wake() {
  std::lock_guard<std::mutex> lock(mWaitLock);
  mWake.notify_all();
}

// The flag goes up before the base class stops, so a waiting Receive leaves with VFW_E_WRONG_STATE
// although the state does not read stopped yet. Afterwards the stopped state itself turns samples
// away and the flag can drop.
HRESULT CClockedRenderer::Stop() {
  mStopping = true;
  Wake();
  HRESULT hr = CBaseRenderer::Stop();
  mStopping = false;
  return hr;
}

// The base class goes first here and in Run, so that the woken thread reads the new state and
// start time and does not go back to sleep on the old ones.
HRESULT CClockedRenderer::Pause() {
  HRESULT hr = CBaseRenderer::Pause();
  Wake();
  return hr;
}

HRESULT CClockedRenderer::Run(REFERENCE_TIME start) {
  HRESULT hr = CBaseRenderer::Run(start);
  Wake();
  return hr;
}

// The flag is set before the wake-up, or the waiting thread would find nothing changed and keep
// its sample through the flush.
HRESULT CClockedRenderer::BeginFlush() {
  mFlushing = true;
  Wake();
  return CBaseRenderer::BeginFlush();
}

HRESULT CClockedRenderer::EndFlush() {
  mFlushing = false;
  return CBaseRenderer::EndFlush();
}

// --- the video renderer ---

CWindowRenderer::CWindowRenderer(IUnknown* outer, HRESULT* result, REFCLSID clsid)
    : CClockedRenderer(clsid, "Video renderer", outer, result) {}

// Defined here, where VideoSurface.h is included, because deleting the surface needs its complete
// type.
CWindowRenderer::~CWindowRenderer() = default;

CUnknown* CWindowRenderer::CreateVideo(IUnknown* outer, HRESULT* result) {
  return Make<CWindowRenderer>(outer, result, CLSID_VideoRenderer);
}
CUnknown* CWindowRenderer::CreateMixing7(IUnknown* outer, HRESULT* result) {
  return Make<CWindowRenderer>(outer, result, CLSID_VideoMixingRenderer);
}
CUnknown* CWindowRenderer::CreateMixing9(IUnknown* outer, HRESULT* result) {
  return Make<CWindowRenderer>(outer, result, CLSID_VideoMixingRenderer9);
}

HRESULT CWindowRenderer::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), object);
  if (iid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo*>(this), object);
  return CBaseRenderer::NonDelegatingQueryInterface(iid, object);
}

namespace {
bool PlanarSubtype(const GUID& subtype) {
  return subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_IYUV || subtype == MEDIASUBTYPE_YV12;
}
}  // namespace

// The size of the format block is checked before it is read as a VIDEOINFOHEADER. SetMediaType and
// the drawing code rely on the limits set here and do not test them again.
HRESULT CWindowRenderer::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  const bool planar = PlanarSubtype(type->subtype);
  if (type->majortype != MEDIATYPE_Video || type->formattype != FORMAT_VideoInfo ||
      (type->subtype != MEDIASUBTYPE_RGB32 && type->subtype != MEDIASUBTYPE_RGB24 && !planar) || !type->pbFormat ||
      type->cbFormat < sizeof(VIDEOINFOHEADER))
    return VFW_E_TYPE_NOT_ACCEPTED;
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
  const LONG width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
  // The limits keep the size arithmetic within a LONG: 16384 x 16384 pixels of 4 bytes make
  // 1,073,741,824 bytes. A negative height marks a top-down RGB picture.
  if (width <= 0 || height == 0 || width > 16384 || height > 16384 || height < -16384) return VFW_E_TYPE_NOT_ACCEPTED;
  if (planar && height < 0) return VFW_E_TYPE_NOT_ACCEPTED;  // YUV pictures are top-down by their height
  return S_OK;
}

// Derives the row length and the byte count that a whole picture must have. It copies the format
// block unchecked, so the type must have passed CheckMediaType.
HRESULT CWindowRenderer::SetMediaType(const CMediaType* type) {
  std::lock_guard<std::mutex> lock(mPictureLock);
  std::memcpy(&mFormat, type->pbFormat, sizeof mFormat);
  const LONG width = mFormat.bmiHeader.biWidth, height = std::abs(mFormat.bmiHeader.biHeight);
  mPlanar = PlanarSubtype(type->subtype);
  mYv12 = type->subtype == MEDIASUBTYPE_YV12;
  if (mPlanar) {
    // Shown and handed out as 32-bit bitmaps, converted from the YUV picture as they are.
    mFormat.bmiHeader.biBitCount = 32;
    mFormat.bmiHeader.biCompression = 0;
    mStride = width * 4;
    // One full-size plane and two of half the width and height, rounded up: 5 x 3 pixels give 15 +
    // 2 x 3 x 2 = 27 bytes.
    mPictureBytes = width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
  } else {
    mFormat.bmiHeader.biBitCount = type->subtype == MEDIASUBTYPE_RGB32 ? 32 : 24;
    // Bitmap rows are padded to a multiple of 4 bytes: 101 pixels of 24 bits take 303 bytes and
    // occupy 304.
    mStride = (width * (mFormat.bmiHeader.biBitCount / 8) + 3) & ~3;
    mPictureBytes = mStride * height;
  }
  // The picture held so far has the old layout and must not be read with the new sizes.
  mPicture.clear();
  mSource = RECT{0, 0, width, height};
  mTarget = RECT{0, 0, width, height};
  return S_OK;
}

// Converts a planar picture to 32-bit rows of mStride bytes. The height needs no abs, since
// CheckMediaType refuses planar types with a negative one. The caller holds mPictureLock, which
// protects the format fields read here; false means that no frame could be allocated.
bool CWindowRenderer::ToBitmap(const BYTE* picture, std::vector<BYTE>* bitmap) const {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return false;
  const int width = mFormat.bmiHeader.biWidth, height = mFormat.bmiHeader.biHeight;
  WrapPlanarPicture(const_cast<BYTE*>(picture), width, height, mYv12, frame);
  bitmap->resize(size_t(mStride) * height);
  ConvertPicture(frame, *av_pix_fmt_desc_get(AV_PIX_FMT_YUV420P), AV_PIX_FMT_BGR0, width, height, bitmap->data());
  av_frame_free(&frame);
  return true;
}

void CWindowRenderer::Present(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return;
  std::lock_guard<std::mutex> lock(mPictureLock);
  const LONG height = std::abs(mFormat.bmiHeader.biHeight);
  if (mPictureBytes <= 0 || sample->GetActualDataLength() < mPictureBytes) return;  // a short picture is dropped
  // The copy is made even without a surface, so that GetCurrentImage has a picture to give. Planar
  // pictures are kept in their own layout and converted when needed.
  mPicture.assign(data, data + mPictureBytes);
  if (!mSurface) return;
  if (!mPlanar) {
    mSurface->Present(data, mFormat.bmiHeader.biWidth, height, mFormat.bmiHeader.biBitCount, mStride,
                      mFormat.bmiHeader.biHeight < 0);
  } else if (ToBitmap(data, &mShown)) {
    mSurface->Present(mShown.data(), mFormat.bmiHeader.biWidth, height, 32, mStride, false);
  }
}

HRESULT CWindowRenderer::DoRenderSample(IMediaSample* sample) {
  Present(sample);
  return S_OK;
}

// A sample that arrives during a pause is drawn now and once more when it falls due after the run
// resumes.
void CWindowRenderer::ShowPaused(IMediaSample* sample) { Present(sample); }

HRESULT CWindowRenderer::put_Caption(BSTR) { return S_OK; }
HRESULT CWindowRenderer::get_Caption(BSTR* caption) {
  if (!caption) return E_POINTER;
  *caption = SysAllocString(u"");
  return S_OK;
}
HRESULT CWindowRenderer::put_WindowStyle(LONG style) {
  mStyle = style;
  return S_OK;
}
HRESULT CWindowRenderer::get_WindowStyle(LONG* style) {
  if (!style) return E_POINTER;
  *style = mStyle;
  return S_OK;
}
HRESULT CWindowRenderer::put_Visible(LONG visible) {
  // OATRUE is -1, so any nonzero value is normalised for the comparison below. Without a surface
  // the value waits for put_Owner to apply it.
  mVisible = visible ? OATRUE : OAFALSE;
  std::lock_guard<std::mutex> lock(mPictureLock);
  if (mSurface) mSurface->Show(mVisible == OATRUE);
  return S_OK;
}
HRESULT CWindowRenderer::get_Visible(LONG* visible) {
  if (!visible) return E_POINTER;
  *visible = mVisible;
  return S_OK;
}
// Kept as corners: left 10 and width 320 are stored as right 330. Unlike the source and
// destination rectangles this one may be empty, and it is remembered until there is a surface to
// place.
HRESULT CWindowRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  mWindow = RECT{left, top, left + width, top + height};
  std::lock_guard<std::mutex> lock(mPictureLock);
  if (mSurface) mSurface->SetPosition(left, top, width, height);
  return S_OK;
}
HRESULT CWindowRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = mWindow.left;
  *top = mWindow.top;
  *width = mWindow.right - mWindow.left;
  *height = mWindow.bottom - mWindow.top;
  return S_OK;
}
HRESULT CWindowRenderer::put_Owner(OAHWND owner) {
  std::unique_ptr<mfc::CVideoSurface> old;
  std::lock_guard<std::mutex> lock(mPictureLock);
  // Naming the present owner again keeps its surface.
  if (owner == mOwner) return S_OK;
  mOwner = owner;
  old = std::move(mSurface);
  // The old surface is destroyed before a new one is made, so two never exist side by side. A null
  // owner ends here with no surface at all.
  old.reset();
  if (!owner) return S_OK;
  mSurface.reset(mfc::CVideoSurface::Create(reinterpret_cast<HWND>(owner)));
  if (mSurface) {
    // The new surface takes over the position and visibility that were set before it existed.
    mSurface->SetPosition(mWindow.left, mWindow.top, mWindow.right - mWindow.left, mWindow.bottom - mWindow.top);
    mSurface->Show(mVisible == OATRUE);
    if (!mPicture.empty())
      mSurface->Present(mPicture.data(), mFormat.bmiHeader.biWidth, std::abs(mFormat.bmiHeader.biHeight),
                        mFormat.bmiHeader.biBitCount, mStride, mFormat.bmiHeader.biHeight < 0);
  }
  return S_OK;
}
HRESULT CWindowRenderer::get_Owner(OAHWND* owner) {
  if (!owner) return E_POINTER;
  *owner = mOwner;
  return S_OK;
}
HRESULT CWindowRenderer::put_MessageDrain(OAHWND drain) {
  mDrain = drain;
  return S_OK;
}
HRESULT CWindowRenderer::get_MessageDrain(OAHWND* drain) {
  if (!drain) return E_POINTER;
  *drain = mDrain;
  return S_OK;
}
// Leaving full screen succeeds because the renderer is never in it; entering it is refused.
HRESULT CWindowRenderer::put_FullScreenMode(LONG fullScreen) { return fullScreen ? E_NOTIMPL : S_OK; }
HRESULT CWindowRenderer::get_FullScreenMode(LONG* fullScreen) {
  if (!fullScreen) return E_POINTER;
  *fullScreen = OAFALSE;
  return S_OK;
}
HRESULT CWindowRenderer::put_AutoShow(LONG autoShow) {
  mAutoShow = autoShow ? OATRUE : OAFALSE;
  return S_OK;
}
HRESULT CWindowRenderer::get_AutoShow(LONG* autoShow) {
  if (!autoShow) return E_POINTER;
  *autoShow = mAutoShow;
  return S_OK;
}

// The format holds units of 100 ns and the result is in seconds: 400,000 becomes 0.04. The format
// describes a live stream only while the pin is connected, hence the check.
HRESULT CWindowRenderer::get_AvgTimePerFrame(REFTIME* time) {
  if (!time) return E_POINTER;
  if (!InputPin() || !InputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  *time = mFormat.AvgTimePerFrame / 10000000.0;
  return S_OK;
}
HRESULT CWindowRenderer::get_BitRate(LONG* rate) {
  if (!rate) return E_POINTER;
  *rate = static_cast<LONG>(mFormat.dwBitRate);
  return S_OK;
}
HRESULT CWindowRenderer::get_VideoWidth(LONG* width) {
  if (!width) return E_POINTER;
  if (!InputPin() || !InputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  *width = mFormat.bmiHeader.biWidth;
  return S_OK;
}
HRESULT CWindowRenderer::get_VideoHeight(LONG* height) {
  if (!height) return E_POINTER;
  if (!InputPin() || !InputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  *height = std::abs(mFormat.bmiHeader.biHeight);
  return S_OK;
}
HRESULT CWindowRenderer::GetVideoSize(LONG* width, LONG* height) {
  // Both pointers are tested before either is written, so a bad call leaves no half answer.
  if (!width || !height) return E_POINTER;
  HRESULT hr = get_VideoWidth(width);
  return FAILED(hr) ? hr : get_VideoHeight(height);
}
namespace {
HRESULT GetRect(const RECT& rect, LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = rect.left;
  *top = rect.top;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return S_OK;
}
}  // namespace
// An empty rectangle is refused and the former one stays. SetMediaType puts the whole picture back
// for each new format.
HRESULT CWindowRenderer::SetSourcePosition(LONG left, LONG top, LONG width, LONG height) {
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  mSource = RECT{left, top, left + width, top + height};
  return S_OK;
}
HRESULT CWindowRenderer::GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  return GetRect(mSource, left, top, width, height);
}
HRESULT CWindowRenderer::SetDefaultSourcePosition() {
  mSource = RECT{0, 0, mFormat.bmiHeader.biWidth, std::abs(mFormat.bmiHeader.biHeight)};
  return S_OK;
}
HRESULT CWindowRenderer::SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) {
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  mTarget = RECT{left, top, left + width, top + height};
  return S_OK;
}
HRESULT CWindowRenderer::GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  return GetRect(mTarget, left, top, width, height);
}
HRESULT CWindowRenderer::SetDefaultDestinationPosition() {
  mTarget = RECT{0, 0, mFormat.bmiHeader.biWidth, std::abs(mFormat.bmiHeader.biHeight)};
  return S_OK;
}

// Meant to be called twice: a null image asks for the size, and the second call passes a buffer
// with its size in *size. A 320 x 240 picture of 24 bits needs 40 + 960 x 240 = 230,440 bytes; a
// planar one of that size is handed out with 32 bits and needs 307,240.
HRESULT CWindowRenderer::GetCurrentImage(LONG* size, LONG* image) {
  if (!size) return E_POINTER;
  std::lock_guard<std::mutex> lock(mPictureLock);
  if (mPicture.empty()) return E_UNEXPECTED;
  std::vector<BYTE> converted;
  if (mPlanar && !ToBitmap(mPicture.data(), &converted)) return E_OUTOFMEMORY;
  const std::vector<BYTE>& bitmap = mPlanar ? converted : mPicture;
  const LONG needed = static_cast<LONG>(sizeof(BITMAPINFOHEADER) + bitmap.size());
  if (!image) {
    *size = needed;
    return S_OK;
  }
  if (*size < needed) return E_OUTOFMEMORY;
  // The header comes from the connection, so the size fields are set anew to fit the bitmap that
  // follows it. For planar input SetMediaType has already made the bit count 32.
  BITMAPINFOHEADER header = mFormat.bmiHeader;
  header.biSize = sizeof header;
  header.biCompression = 0;  // BI_RGB
  header.biSizeImage = static_cast<DWORD>(bitmap.size());
  auto* bytes = reinterpret_cast<BYTE*>(image);
  std::memcpy(bytes, &header, sizeof header);
  std::memcpy(bytes + sizeof header, bitmap.data(), bitmap.size());
  *size = needed;
  return S_OK;
}

// --- the sound renderer ---

namespace {
// Queued on the device at most; a sample beyond waits for blocks to finish.
constexpr size_t kMaxQueuedMilliseconds = 1000;
}  // namespace

CWaveRenderer::CWaveRenderer(IUnknown* outer, HRESULT* result)
    : CClockedRenderer(CLSID_DSoundRender, "Sound renderer", outer, result) {}

// The device calls back with a pointer to this object, so it has to be closed before the object
// goes.
CWaveRenderer::~CWaveRenderer() { Close(); }

CUnknown* CWaveRenderer::CreateInstance(IUnknown* outer, HRESULT* result) { return Make<CWaveRenderer>(outer, result); }

HRESULT CWaveRenderer::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), object);
  return CBaseRenderer::NonDelegatingQueryInterface(iid, object);
}

HRESULT CWaveRenderer::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (type->majortype != MEDIATYPE_Audio || type->formattype != FORMAT_WaveFormatEx || !type->pbFormat ||
      type->cbFormat < sizeof(WAVEFORMAT) - sizeof(WORD))
    return VFW_E_TYPE_NOT_ACCEPTED;
  // The format block may be shorter than a WAVEFORMATEX. The fields it lacks stay zero, and a
  // missing bit depth then fails the test below.
  WAVEFORMATEX wave{};
  std::memcpy(&wave, type->pbFormat, std::min<size_t>(type->cbFormat, sizeof wave));
  // The block size must agree with the other fields: 2 channels of 16 bits make 4 bytes.
  if (wave.wFormatTag != WAVE_FORMAT_PCM || (wave.wBitsPerSample != 8 && wave.wBitsPerSample != 16) ||
      wave.nChannels < 1 || wave.nChannels > 8 || wave.nSamplesPerSec < 1000 || wave.nSamplesPerSec > 384000 ||
      wave.nBlockAlign != wave.nChannels * wave.wBitsPerSample / 8)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CWaveRenderer::SetMediaType(const CMediaType* type) {
  WAVEFORMATEX wave{};
  std::memcpy(&wave, type->pbFormat, std::min<size_t>(type->cbFormat, sizeof wave));
  mWave = win32::PcmFormat(wave.nChannels, wave.wBitsPerSample, wave.nSamplesPerSec);
  return S_OK;
}

// Runs on the device's thread. It only marks the block and wakes the waiters, because waveOut
// functions must not be called from this callback; Reclaim does the freeing later on another
// thread.
void CWaveRenderer::Done(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* self = reinterpret_cast<CWaveRenderer*>(instance);
  std::lock_guard<std::mutex> lock(self->mBlocksLock);
  reinterpret_cast<Block*>(reinterpret_cast<WAVEHDR*>(param1)->dwUser)->done = true;
  self->mBlockDone.notify_all();
}

HRESULT CWaveRenderer::OnStartStreaming() {
  Close();
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &mWave, reinterpret_cast<DWORD_PTR>(&CWaveRenderer::Done),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
    return S_OK;  // nothing plays; the stream still runs to its end
  mDevice = device;
  return S_OK;
}

HRESULT CWaveRenderer::OnStopStreaming() {
  Close();
  return S_OK;
}

// Frees the finished blocks and returns the bytes still queued. The caller holds mBlocksLock. A
// header has to be unprepared before its memory goes, so the erase comes second.
size_t CWaveRenderer::Reclaim() {
  size_t queued = 0;
  for (auto it = mBlocks.begin(); it != mBlocks.end();) {
    if (it->done) {
      waveOutUnprepareHeader(mDevice, &it->header, sizeof it->header);
      it = mBlocks.erase(it);
    } else {
      queued += it->data.size();
      ++it;
    }
  }
  return queued;
}

// The order matters: the reset gives the blocks back, the wait lets their callbacks arrive, the
// headers are unprepared, and only then is the device closed. Without a device it does nothing, so
// it can be called repeatedly.
void CWaveRenderer::Close() {
  if (!mDevice) return;
  // Called without mBlocksLock, since Done takes that lock for the blocks returned here.
  waveOutReset(mDevice);  // every queued block is reported done
  {
    std::unique_lock<std::mutex> lock(mBlocksLock);
    mBlockDone.wait_for(lock, std::chrono::seconds(2), [this] {
      return std::all_of(mBlocks.begin(), mBlocks.end(), [](const Block& b) { return b.done; });
    });
    Reclaim();
    mBlocks.clear();
  }
  waveOutClose(mDevice);
  mDevice = nullptr;
}

// Copies the sample, applies the volume and queues the copy on the device. Trouble with the device
// still yields S_OK, so a missing or failing sound card does not end the stream.
HRESULT CWaveRenderer::DoRenderSample(IMediaSample* sample) {
  if (!mDevice) return S_OK;
  BYTE* data = nullptr;
  const LONG length = sample->GetActualDataLength();
  if (FAILED(sample->GetPointer(&data)) || !data || length <= 0) return S_OK;
  Block block;
  block.data.assign(data, data + length);
  const LONG volume = mLevels.volume.load();
  if (volume < 0) {
    // The volume is in hundredths of a decibel: -600 gives 10 to the power -0.3, about 0.501, so a
    // 16-bit value of 10,000 becomes 5,012. Volumes are never above 0, so the gain only lowers
    // values and none can overflow.
    const double gain = std::pow(10.0, volume / 2000.0);
    if (mWave.wBitsPerSample == 16) {
      // An odd byte at the end is not a whole value and stays as it is.
      for (size_t i = 0; i + 1 < block.data.size(); i += 2) {
        int16_t value;
        std::memcpy(&value, &block.data[i], 2);
        value = static_cast<int16_t>(std::lround(value * gain));
        std::memcpy(&block.data[i], &value, 2);
      }
    } else {
      for (char& c : block.data) {
        // 8-bit sound is unsigned with silence at 128, so it is scaled around that point: at a
        // gain of 0.501, 200 becomes 128 + 36 = 164.
        const int centred = static_cast<unsigned char>(c) - 128;
        c = static_cast<char>(static_cast<unsigned char>(128 + std::lround(centred * gain)));
      }
    }
  }
  // In bytes: 44,100 Hz stereo of 16 bits is 176,400 bytes per second, and one second is allowed.
  // The queue is measured before the new block joins it, so it can exceed this by one block.
  const size_t limit = size_t(mWave.nAvgBytesPerSec) * kMaxQueuedMilliseconds / 1000;
  Block* queued = nullptr;
  {
    std::unique_lock<std::mutex> lock(mBlocksLock);
    // Bounded: a device that stalls lets the stream go on without its sound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Reclaim() > limit && std::chrono::steady_clock::now() < deadline) mBlockDone.wait_for(lock, kWaitSlice);
    // The block is stored first and its addresses are taken afterwards, because the device keeps
    // using the header and the data until it reports them done. The elements of mBlocks must
    // therefore stay where they are while others are added or removed. Done finds the block again
    // through dwUser.
    mBlocks.push_back(std::move(block));
    queued = &mBlocks.back();
    queued->header.lpData = queued->data.data();
    queued->header.dwBufferLength = static_cast<DWORD>(queued->data.size());
    queued->header.dwUser = reinterpret_cast<DWORD_PTR>(queued);
    if (waveOutPrepareHeader(mDevice, &queued->header, sizeof queued->header) != MMSYSERR_NOERROR) {
      // The device never got this block, so it is removed at once and its sound is skipped.
      mBlocks.pop_back();
      return S_OK;
    }
  }
  // Written outside the lock, so that a callback from the device can take it.
  if (waveOutWrite(mDevice, &queued->header, sizeof queued->header) != MMSYSERR_NOERROR) {
    std::lock_guard<std::mutex> lock(mBlocksLock);
    // A refused block gets no callback. Unless it is marked here it would count against the limit
    // for good and make Close wait its full two seconds.
    queued->done = true;
  }
  return S_OK;
}

// The volume is applied as samples are queued, so a change is heard only after the sound already
// on the device has played.
HRESULT CWaveRenderer::put_Volume(LONG volume) { return mLevels.PutVolume(volume); }
HRESULT CWaveRenderer::get_Volume(LONG* volume) { return mLevels.GetVolume(volume); }
HRESULT CWaveRenderer::put_Balance(LONG balance) { return mLevels.PutBalance(balance); }
HRESULT CWaveRenderer::get_Balance(LONG* balance) { return mLevels.GetBalance(balance); }

}  // namespace codecs
