/*
 * Turns pictures into top-first RGB rows and draws the latest one into a child window. Present
 * converts and stores a picture under the lock, then queues a refresh on the toolkit's thread,
 * where OnPaint copies the picture out and scales it. The surface and its window share one State,
 * so either can be destroyed first without leaving the other a dangling picture or lock.
 */
#include "platform/mfc/VideoSurface.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/window.h>

#include <mutex>

#include "platform/mfc/Wnd.h"

namespace mfc {

struct CVideoSurface::State {
  mutable std::mutex lock;
  std::vector<BYTE> rgb;  // top row first
  int width = 0, height = 0;
  // Set when a refresh is queued and cleared by the paint, so several pictures arriving in between
  // cost one repaint.
  bool repaintQueued = false;
  wxWindow* window = nullptr;  // owner's thread only
};

namespace {

class SurfaceWindow : public wxWindow {
 public:
  SurfaceWindow(wxWindow* parent, std::shared_ptr<CVideoSurface::State> state)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), wxFULL_REPAINT_ON_RESIZE),
        mState(std::move(state)) {
    // wxAutoBufferedPaintDC requires this style, which also stops the background being erased
    // separately.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &SurfaceWindow::OnPaint, this);
    // Going with its parent: the surface no longer reaches it.
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      // Destroy events also travel up from child windows, so only this window's own event may
      // clear the pointer.
      if (event.GetEventObject() == this) {
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->window == this) mState->window = nullptr;
      }
      event.Skip();
    });
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    wxImage image;
    {
      // Held for the copy only: scaling and drawing run unlocked, so a streaming thread in Present
      // does not wait for them.
      std::lock_guard<std::mutex> guard(mState->lock);
      mState->repaintQueued = false;
      if (mState->width <= 0 || mState->height <= 0) return;
      // The memory is left uninitialized because the copy fills it: rgb has exactly width * height
      // * 3 bytes.
      image.Create(mState->width, mState->height, false);
      std::copy(mState->rgb.begin(), mState->rgb.end(), image.GetData());
    }
    if (size.x <= 0 || size.y <= 0) return;
    if (image.GetWidth() != size.x || image.GetHeight() != size.y)
      image.Rescale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
  }

  std::shared_ptr<CVideoSurface::State> mState;
};

}  // namespace

CVideoSurface* CVideoSurface::Create(HWND owner) {
  if (!wxTheApp || !owner) return nullptr;
  CWnd* window = CWnd::FromHandlePermanent(owner);
  wxWindow* parent = window ? window->GetWx() : nullptr;
  if (!parent) return nullptr;
  auto* surface = new CVideoSurface();
  surface->mState = std::make_shared<State>();
  // The parent owns the child window; State keeps only a plain pointer, which the destroy handler
  // clears.
  surface->mState->window = new SurfaceWindow(parent, surface->mState);
  return surface;
}

CVideoSurface::~CVideoSurface() {
  wxWindow* window = nullptr;
  {
    // The pointer is taken out under the lock but destroyed after it, since the window's destroy
    // handler locks the same non-recursive mutex and would deadlock.
    std::lock_guard<std::mutex> guard(mState->lock);
    window = mState->window;
    mState->window = nullptr;
  }
  if (window) window->Destroy();
}

void CVideoSurface::SetPosition(int left, int top, int width, int height) {
  if (mState->window) mState->window->SetSize(left, top, width, height);
}

void CVideoSurface::Show(bool show) {
  if (mState->window) mState->window->Show(show);
}

void CVideoSurface::Present(const BYTE* pixels, int width, int height, int bitsPerPixel, int stride, bool topDown) {
  // Unusable input is dropped, and the previous picture stays.
  if (!pixels || width <= 0 || height <= 0 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return;
  const int step = bitsPerPixel / 8;
  {
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->rgb.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      // Bottom-up rows are flipped here: with height 3, output row 0 reads input row 2. Using
      // stride skips any padding at a row's end.
      const BYTE* from = pixels + size_t(topDown ? y : height - 1 - y) * stride;
      BYTE* to = mState->rgb.data() + size_t(y) * width * 3;
      for (int x = 0; x < width; ++x, from += step, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    mState->width = width;
    mState->height = height;
    // The picture is already stored at this point, so a repaint still waiting will draw it, and
    // GetPicture works even without a window.
    if (mState->repaintQueued || !mState->window || !wxTheApp) return;
    mState->repaintQueued = true;
  }
  // The repaint runs on the toolkit's thread; a surface gone by then is left alone.
  std::weak_ptr<State> weak = mState;
  wxTheApp->CallAfter([weak] {
    if (auto state = weak.lock()) {
      std::lock_guard<std::mutex> guard(state->lock);
      if (state->window) state->window->Refresh(false);
    }
  });
}

bool CVideoSurface::GetPicture(std::vector<BYTE>* rgb, int* width, int* height) const {
  std::lock_guard<std::mutex> guard(mState->lock);
  // The width is 0 until Present accepts a picture; the outputs are then left untouched.
  if (mState->width <= 0) return false;
  if (rgb) *rgb = mState->rgb;
  if (width) *width = mState->width;
  if (height) *height = mState->height;
  return true;
}

}  // namespace mfc
