#include "uikit/threads/HiddenFrame.h"

CHiddenFrameWnd::CHiddenFrameWnd() : mHwnd(nullptr), mCreating(false) {}

CHiddenFrameWnd::~CHiddenFrameWnd() {
  // Deleted while its window lives: take the window down without freeing twice.
  if (mHwnd != nullptr) {
    HWND window = mHwnd;
    mCreating = true;  // PostNcDestroy must not delete again
    ::DestroyWindow(window);
  }
}

bool CHiddenFrameWnd::Create(const char* title, DWORD style) {
  mCreating = true;
  HWND window = CreateMessageWindow(title, style, RECT{0, 0, 20, 20}, &CHiddenFrameWnd::Procedure, this);
  mCreating = false;
  mHwnd = window;
  return window != nullptr;
}

bool CHiddenFrameWnd::DestroyWindow() { return mHwnd != nullptr && ::DestroyWindow(mHwnd) != FALSE; }

LRESULT CHiddenFrameWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return mHwnd != nullptr ? ::SendMessage(mHwnd, message, wParam, lParam) : 0;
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
void CHiddenFrameWnd::PostNcDestroy() { delete this; }

LRESULT CHiddenFrameWnd::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* frame = static_cast<CHiddenFrameWnd*>(GetWindowUserData(window));
  if (frame == nullptr) return 0;
  if (message == WM_CREATE) frame->mHwnd = window;
  if (message == WM_NCDESTROY) {
    frame->mHwnd = nullptr;
    if (!frame->mCreating) frame->PostNcDestroy();
    return 0;
  }
  // The handler may destroy the window and free the frame: nothing of it is
  // touched after it returns.
  return frame->WindowProc(message, wParam, lParam);
}
