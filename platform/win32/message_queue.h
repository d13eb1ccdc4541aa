// Hidden windows and the message queues of the threads that own them.
//
// Every thread has one queue. A window belongs to the thread that created it,
// and its procedure runs only on that thread: SendMessage from the same thread
// calls it directly, SendMessage from another thread queues the message and
// blocks until the owner has handled it (serving messages sent to the waiting
// thread meanwhile), PostMessage queues and returns. The owner serves, in this
// order, sent messages, posted messages, then timers that fell due; ticks of one
// timer that fell due meanwhile merge into one.
//
// A driver tells the owner's event loop that there is something to serve: the
// headless loop below for tests and programs without windows, or the window
// toolkit's event loop. Both serve the same queue through PumpMessages.
#pragma once

#include <functional>

#include "platform/win32/types.h"

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_NCDESTROY 0x0082
#define WM_TIMER 0x0113
#define WM_DEVICECHANGE 0x0219

#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define WS_BORDER 0x00800000u
#define WS_SYSMENU 0x00080000u

// Shortest timer period, as the platform clamps it.
#define USER_TIMER_MINIMUM 10u

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD tickCount);

struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  LONG y;
  LONG x;
  LONG cy;
  LONG cx;
  DWORD style;
  LPCSTR lpszName;
};

// Creates a window of the calling thread with no parent, never shown. WM_CREATE
// reaches the procedure (lParam: the CREATESTRUCTA) before the call returns;
// when it answers -1 the window is destroyed again and the result is null.
HWND CreateMessageWindow(LPCSTR title, DWORD style, const RECT& rect, WNDPROC procedure, LPVOID userData);
// Only the owning thread destroys a window: WM_DESTROY, its timers killed, then
// WM_NCDESTROY as the last message. Messages still queued for it are dropped
// (a waiting sender gets 0).
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LPVOID GetWindowUserData(HWND window);
int GetWindowTextA(HWND window, LPSTR text, int size);
DWORD GetWindowStyle(HWND window);
BOOL GetWindowRect(HWND window, LPRECT rect);
// The id of the owning thread, 0 for no window.
DWORD GetWindowThreadId(HWND window);

// 0 for no window (or when the window is destroyed before it handled it).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A periodic timer on a window (not below USER_TIMER_MINIMUM ms). With a
// procedure the ticks call it; without one the window receives WM_TIMER with
// the id. Setting an id that runs again restarts it. Gives the id, 0 on failure
// (no window, id 0).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace win32 {

// The event loop that serves one thread's queue. Both calls come with the
// queue locked: they only schedule, and never call back into the queue.
class IMessageDriver {
 public:
  virtual ~IMessageDriver() = default;
  // Any thread: a message was queued; the loop should call PumpMessages soon.
  virtual void WakeUp() = 0;
  // The owning thread: the earliest timer falls due in `milliseconds`
  // (INFINITE: no timer runs). The loop calls PumpMessages then.
  virtual void TimerDueIn(DWORD milliseconds) = 0;
};

// Binds a driver to the calling thread's queue (null: headless, no driver).
void SetMessageDriver(IMessageDriver* driver);

// Serves what the calling thread's queue holds now: every sent and posted
// message, then each timer that is due once. Gives how many it served.
int PumpMessages();
// Milliseconds until the calling thread's earliest timer is due; INFINITE when none.
DWORD GetNextTimerDelay();

// The headless loop: serves the calling thread's queue until `done` answers
// true (checked after each round) or `timeout` ms of real time have passed.
// Sleeps while nothing is due. True when `done` answered true.
bool RunMessageLoopUntil(const std::function<bool()>& done, DWORD timeout);

// Waits until `done` answers true or `timeout` ms passed, serving only messages
// sent to the calling thread meanwhile (not posted ones, not timers), so that a
// thread can wait for a worker that sends it messages. Nests safely.
bool WaitServingSentMessages(const std::function<bool()>& done, DWORD timeout);
// The same for a handle; WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitServingSentMessages(HANDLE handle, DWORD timeout);

}  // namespace win32
