// The hidden frame windows of the threads and timers: never shown, owned by
// the thread that creates them, freed with their window.
#pragma once

#include "platform/win32/message_queue.h"
#include "platform/win32/types.h"

// WS_POPUP | WS_BORDER | WS_SYSMENU
constexpr DWORD kHiddenFrameStyle = 0x80880000u;
// Sent to a hidden frame to make it destroy itself.
constexpr UINT kDestroyHiddenFrameMessage = WM_USER + 201;

class CHiddenFrameWnd {
 public:
  CHiddenFrameWnd();
  CHiddenFrameWnd(const CHiddenFrameWnd&) = delete;
  CHiddenFrameWnd& operator=(const CHiddenFrameWnd&) = delete;
  virtual ~CHiddenFrameWnd();

  // Creates the window on the calling thread at (0, 0), 20 x 20. False when it
  // could not be created; the object is then not freed and the caller deletes it.
  bool Create(const char* title, DWORD style = kHiddenFrameStyle);
  HWND GetSafeHwnd() const { return mHwnd; }
  // Destroys the window; the object is freed with it (PostNcDestroy).
  bool DestroyWindow();
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Routes the messages below; everything else answers 0.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual int OnCreate();  // -1 refuses the window
  virtual void OnDestroy();
  virtual void OnClose();  // destroys the window
  virtual void OnTimer(UINT_PTR id);
  virtual void OnDeviceChange(WPARAM event, LPARAM data);
  // After the last message: frees the object.
  virtual void PostNcDestroy();

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND mHwnd;
  bool mCreating;
};
