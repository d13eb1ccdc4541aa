// The hidden frame windows of the threads and timers: never shown, owned by
// the thread that creates them, freed with their window. Frames of the class
// library: hidden windows of the message queue, and hidden toolkit frames
// while the window toolkit runs.
#pragma once

#include "platform/mfc/Wnd.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/types.h"

// WS_POPUP | WS_BORDER | WS_SYSMENU
constexpr DWORD kHiddenFrameStyle = 0x80880000u;
// Sent to a hidden frame to make it destroy itself.
constexpr UINT kDestroyHiddenFrameMessage = WM_USER + 201;

class CHiddenFrameWnd : public CFrameWnd {
 public:
  CHiddenFrameWnd();
  ~CHiddenFrameWnd() override;

  // Creates the window on the calling thread at (0, 0), 20 x 20. False when it
  // could not be created; the object is then not freed and the caller deletes it.
  bool Create(const char* title, DWORD style = kHiddenFrameStyle);

 protected:
  // Routes the messages below; everything else answers 0.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual int OnCreate();  // -1 refuses the window
  virtual void OnDestroy();
  virtual void OnClose();  // destroys the window
  virtual void OnTimer(UINT_PTR id);
  virtual void OnDeviceChange(WPARAM event, LPARAM data);
  // After the last message: frees the object.
  void PostNcDestroy() override;

 private:
  bool mCreating;
};
