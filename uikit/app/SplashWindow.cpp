/*
 * Shows a bitmap in a window of its own size until a timer fires or the mouse button is released
 * over it. Both ways end in Finish, which destroys the window, and PostNcDestroy then frees the
 * object. Callers must therefore not keep the pointer beyond the window's life.
 */
#include "uikit/app/SplashWindow.h"

#include "platform/mfc/Resources.h"

BEGIN_MESSAGE_MAP(CSplashWindow, CFrameWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplashWindow* CSplashWindow::SplashWindow(unsigned int bitmapId, long seconds) {
  auto* window = new CSplashWindow;
  if (!window->Splash(bitmapId, seconds)) {
    delete window;
    return nullptr;
  }
  return window;
}

CSplashWindow* CSplashWindow::DefaultSplash() { return SplashWindow(kDefaultBitmap, 3); }

int CSplashWindow::Splash(unsigned int bitmapId, long seconds) {
  if (FindBitmapResource(bitmapId) == nullptr || !mBitmap.LoadBitmap(bitmapId)) return FALSE;
  BITMAP info{};
  mBitmap.GetBitmap(&info);
  // Centred on the screen, also when larger than it.
  int x = (GetSystemMetrics(SM_CXSCREEN) - info.bmWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - info.bmHeight) / 2;
  if (!CreateEx(WS_EX_TOPMOST, nullptr, "Splash", WS_POPUP | WS_VISIBLE, x, y, info.bmWidth, info.bmHeight, nullptr,
                nullptr)) {
    return FALSE;
  }
  // Paints at once, without waiting for the message loop to deliver WM_PAINT.
  UpdateWindow();
  // Three seconds give 3000 ms; zero or less gives 1 ms, which closes the window almost
  // immediately.
  mTimer = SetTimer(kTimerId, static_cast<UINT>(seconds > 0 ? seconds * 1000 : 1), nullptr);
  return TRUE;
}

void CSplashWindow::OnPaint() {
  CPaintDC dc(this);
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  BITMAP info{};
  mBitmap.GetBitmap(&info);
  CBitmap* old = memory.SelectObject(&mBitmap);
  dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory context before that context is destroyed, since the next
  // paint selects it again.
  memory.SelectObject(old);
}

void CSplashWindow::Finish() {
  if (mTimer != 0) {
    KillTimer(mTimer);
    mTimer = 0;
  }
  DestroyWindow();
}

void CSplashWindow::OnTimer(UINT_PTR id) {
  if (id == kTimerId) Finish();
}

void CSplashWindow::OnLButtonUp(UINT, CPoint) { Finish(); }

void CSplashWindow::PostNcDestroy() { delete this; }
