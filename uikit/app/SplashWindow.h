// The picture shown for a few seconds at start: a top-most window without
// frame, centred on the screen, that closes itself after its time or at the
// first click, and deletes itself when destroyed.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

class CSplashWindow : public CFrameWnd {
 public:
  CSplashWindow() = default;
  // Shows the bitmap for the seconds; nothing when no such bitmap exists.
  // Gives the window, which lives until it closes itself (null without one).
  static CSplashWindow* SplashWindow(unsigned int bitmapId, long seconds);
  static CSplashWindow* DefaultSplash();
  // Whether the window was created.
  virtual int Splash(unsigned int bitmapId, long seconds);

  static constexpr UINT_PTR kTimerId = 200;
  static constexpr unsigned int kDefaultBitmap = 10059;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void Finish();

  CBitmap mBitmap;
  UINT_PTR mTimer = 0;
};
