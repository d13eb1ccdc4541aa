/*
 * Passes the messages of a hidden window to virtual handlers and ties the object's life to the
 * window: PostNcDestroy deletes it, so it must be created with new.
 */
#include "uikit/threads/HiddenFrame.h"

CHiddenFrameWnd::CHiddenFrameWnd() : mCreating(false) {}

// Deleted while its window lives: the window base takes the window down
// without freeing the object again.
CHiddenFrameWnd::~CHiddenFrameWnd() = default;

bool CHiddenFrameWnd::Create(const char* title, DWORD style) {
  // A refused window is destroyed inside this call. The flag keeps PostNcDestroy from deleting the
  // object then, since the caller still has to.
  mCreating = true;
  BOOL made = CFrameWnd::Create(nullptr, title, style, CRect(0, 0, 20, 20));
  mCreating = false;
  return made != FALSE;
}

LRESULT CHiddenFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return 0;
    case WM_DEVICECHANGE:
      OnDeviceChange(wParam, lParam);
      return 1;
    default:
      return 0;
  }
}

int CHiddenFrameWnd::OnCreate() { return 0; }
void CHiddenFrameWnd::OnDestroy() {}
void CHiddenFrameWnd::OnClose() { DestroyWindow(); }
void CHiddenFrameWnd::OnTimer(UINT_PTR) {}
void CHiddenFrameWnd::OnDeviceChange(WPARAM, LPARAM) {}

void CHiddenFrameWnd::PostNcDestroy() {
  if (!mCreating) delete this;
}
