// The renderers of playback graphs, under the class ids of the platform's
// sound and video renderers: each holds every sample until the graph's clock
// reaches its start time (at once in a graph without a clock), holds the
// stream while the graph is paused, and lets go of a waiting sample at once
// on stop and flush (waits are bounded). The video renderer shows its
// pictures in a child window of the window given as its owner, through the
// window toolkit; the sound renderer plays on the default wave device (the
// null device when there is no sound card).
//
// Threads: samples arrive on the upstream streaming thread; the window calls
// (IVideoWindow) come from the owner's thread, which is the one that shows
// the window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/codecs/filters/NullRenderer.h"
#include "platform/dshow/base/renderer.h"
#include "platform/win32/waveout.h"

namespace mfc {
class CVideoSurface;
}

namespace codecs {

class CClockedRenderer : public CBaseRenderer {
 public:
  CClockedRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* result);

  HRESULT Receive(IMediaSample* sample) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

 protected:
  // How long before its time a sample is handed on (what a device buffers).
  virtual REFERENCE_TIME Lead() const { return 0; }
  // The sample that waits in a paused graph, once (the picture shows).
  virtual void ShowPaused(IMediaSample*) {}

 private:
  void Wake();
  std::mutex mWaitLock;
  std::condition_variable mWake;
  std::atomic<bool> mFlushing{false};
  std::atomic<bool> mStopping{false};
};

class CWindowRenderer final : public CClockedRenderer, public IVideoWindow, public IBasicVideo {
 public:
  CWindowRenderer(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  ~CWindowRenderer() override;
  static CUnknown* CreateVideo(IUnknown* outer, HRESULT* result);
  static CUnknown* CreateMixing7(IUnknown* outer, HRESULT* result);
  static CUnknown* CreateMixing9(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // RGB32 or RGB24 pictures, or planar 4:2:0 YUV (I420, IYUV, YV12; top-down),
  // with a VIDEOINFOHEADER. YUV pictures are kept as they come and turned into
  // 32-bit bitmaps only to be shown or handed out (GetCurrentImage).
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;

  // IVideoWindow
  HRESULT put_Caption(BSTR caption) override;
  HRESULT get_Caption(BSTR* caption) override;
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT get_WindowStyle(LONG* style) override;
  HRESULT put_Visible(LONG visible) override;
  HRESULT get_Visible(LONG* visible) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT get_Owner(OAHWND* owner) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT get_MessageDrain(OAHWND* drain) override;
  // Only the windowed mode is offered.
  HRESULT put_FullScreenMode(LONG fullScreen) override;
  HRESULT get_FullScreenMode(LONG* fullScreen) override;
  HRESULT put_AutoShow(LONG autoShow) override;
  HRESULT get_AutoShow(LONG* autoShow) override;

  // IBasicVideo
  HRESULT get_AvgTimePerFrame(REFTIME* time) override;
  HRESULT get_BitRate(LONG* rate) override;
  HRESULT get_VideoWidth(LONG* width) override;
  HRESULT get_VideoHeight(LONG* height) override;
  HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
  HRESULT SetDefaultSourcePosition() override;
  HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
  HRESULT SetDefaultDestinationPosition() override;
  HRESULT GetVideoSize(LONG* width, LONG* height) override;
  HRESULT GetCurrentImage(LONG* size, LONG* image) override;

  // The surface the pictures go to (null without an owner in the toolkit).
  mfc::CVideoSurface* Surface() const { return mSurface.get(); }

 protected:
  void ShowPaused(IMediaSample* sample) override;

 private:
  void Present(IMediaSample* sample);
  // A YUV picture of the connected type as a bottom-up 32-bit bitmap.
  bool ToBitmap(const BYTE* picture, std::vector<BYTE>* bitmap) const;

  std::mutex mPictureLock;  // the latest picture and the surface
  std::vector<BYTE> mPicture;  // as it came
  std::vector<BYTE> mShown;    // a YUV picture's bitmap for the surface
  bool mPlanar = false, mYv12 = false;
  LONG mPictureBytes = 0;
  std::unique_ptr<mfc::CVideoSurface> mSurface;
  VIDEOINFOHEADER mFormat{};
  int mStride = 0;  // of the bitmap shown
  OAHWND mOwner = 0, mDrain = 0;
  LONG mStyle = 0, mVisible = OATRUE, mAutoShow = OATRUE;
  RECT mWindow{0, 0, 0, 0}, mSource{0, 0, 0, 0}, mTarget{0, 0, 0, 0};
};

class CWaveRenderer final : public CClockedRenderer, public IBasicAudio {
 public:
  CWaveRenderer(IUnknown* outer, HRESULT* result);
  ~CWaveRenderer() override;
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // PCM of 8 or 16 bits, 1 to 8 channels.
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  HRESULT OnStartStreaming() override;
  HRESULT OnStopStreaming() override;

  // Hundredths of a decibel, 0 (full) to -10000 (silent); applied to the samples.
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

 protected:
  REFERENCE_TIME Lead() const override { return 2000000; }

 private:
  struct Block {
    WAVEHDR header{};
    std::vector<char> data;
    bool done = false;
  };
  static void Done(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
  // Unprepares and drops the finished blocks; gives the bytes still queued.
  size_t Reclaim();
  void Close();

  WAVEFORMATEX mWave{};
  HWAVEOUT mDevice = nullptr;
  std::mutex mBlocksLock;
  std::condition_variable mBlockDone;
  std::list<Block> mBlocks;
  CAudioLevels mLevels;
};

}  // namespace codecs
