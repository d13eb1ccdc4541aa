// The picture area of a video renderer: a child window of a toolkit window
// that shows the latest picture handed in, scaled to its own size. The
// renderer makes and moves it on the owner's thread (through its window
// calls) and hands pictures in from its streaming thread; each picture is
// copied, and the window repaints on its own thread. Without the toolkit (or
// when the owner is no window of it) no surface is made and the renderer
// draws nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32/types.h"

namespace mfc {

class CVideoSurface {
 public:
  // On the owner's thread; null when `owner` shows in no toolkit window.
  static CVideoSurface* Create(HWND owner);
  // On the owner's thread: the child window goes with it.
  ~CVideoSurface();
  CVideoSurface(const CVideoSurface&) = delete;
  CVideoSurface& operator=(const CVideoSurface&) = delete;

  // Owner's thread: placement in the owner's client area, visibility.
  void SetPosition(int left, int top, int width, int height);
  void Show(bool show);

  // Any thread: 32-bit (B, G, R, unused) or 24-bit (B, G, R) pixels, rows of
  // `stride` bytes, the bottom row first (as bitmaps are) unless `topDown`.
  void Present(const BYTE* pixels, int width, int height, int bitsPerPixel, int stride, bool topDown);
  // Any thread: the latest picture as 24-bit RGB rows, top first; false before one.
  bool GetPicture(std::vector<BYTE>* rgb, int* width, int* height) const;

  struct State;

 private:
  CVideoSurface() = default;
  std::shared_ptr<State> mState;
};

}  // namespace mfc
