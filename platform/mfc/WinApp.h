// The application object and the toolkit's driver of the message queue.
//
// A program has one CWinApp (a static object of a class derived from it).
// AfxWinMain starts the toolkit, binds the toolkit's event loop to the main
// thread's message queue (ToolkitMessageDriver), runs InitInstance, then the
// event loop until PostQuitMessage or the main window is destroyed, then
// ExitInstance. Hidden windows, timers and worker-thread messages are served
// inside the toolkit's loop, including the nested loops of modal dialogs, in
// the same order as the headless loop serves them.
//
// Tests start the toolkit without running a program: StartToolkit, then
// RunToolkitLoopUntil to let events and messages flow, StopToolkit at the end.
#pragma once

#include <functional>
#include <memory>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/message_queue.h"

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The event loop; gives ExitInstance's result.
  virtual int Run();
  virtual BOOL OnIdle(LONG count);
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The registry key under HKEY_CURRENT_USER\Software of the profile calls.
  void SetRegistryKey(LPCTSTR key);
  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);

  HICON LoadIcon(UINT id) const;
  HICON LoadStandardIcon(LPCTSTR name) const;
  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(LPCTSTR name) const;
  CWnd* GetMainWnd() const { return m_pMainWnd; }

  const char* m_pszAppName = nullptr;
  const char* m_pszRegistryKey = nullptr;
  const char* m_pszProfileName = nullptr;
  const char* m_pszExeName = nullptr;
  CWnd* m_pMainWnd = nullptr;
  HINSTANCE m_hInstance = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  char* m_lpCmdLine = nullptr;

 private:
  std::string m_appName;
  std::string m_registryKey;
  std::string m_profileName;
};

CWinApp* AfxGetApp();
CWinApp* AfxGetThread();
CWnd* AfxGetMainWnd();
const char* AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
BOOL AfxEnableControlContainer();
void InitCommonControls();
// Ends the toolkit's event loop with the exit code.
void PostQuitMessage(int exitCode);
// Runs the application object: toolkit, InitInstance, loop, ExitInstance.
int AfxWinMain(int argc, char** argv);

// Icons and cursors.
HICON LoadIcon(HINSTANCE instance, LPCTSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCTSTR name);
HCURSOR SetCursor(HCURSOR cursor);
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_HAND MAKEINTRESOURCE(32649)

// Mouse tracking (hover and leave notifications).
#define TME_HOVER 0x00000001u
#define TME_LEAVE 0x00000002u
#define TME_CANCEL 0x80000000u
#define HOVER_DEFAULT 0xFFFFFFFFu
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);
BOOL _TrackMouseEvent(TRACKMOUSEEVENT* request);

namespace mfc {

// The toolkit's event loop as the driver of the calling thread's message
// queue: a message queued from any thread wakes the loop, which serves the
// queue; the queue's earliest timer arms a toolkit timer. Binds itself on
// construction and unbinds on destruction (same thread).
class ToolkitMessageDriver : public win32::IMessageDriver {
 public:
  ToolkitMessageDriver();
  ~ToolkitMessageDriver() override;
  ToolkitMessageDriver(const ToolkitMessageDriver&) = delete;
  ToolkitMessageDriver& operator=(const ToolkitMessageDriver&) = delete;
  void WakeUp() override;
  void TimerDueIn(DWORD milliseconds) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Starts the toolkit on the calling thread without running a program, with
// the driver bound; false when there is no display. Safe to call again.
bool StartToolkit();
void StopToolkit();
bool ToolkitStarted();
// Runs the toolkit's event loop until `done` answers true (checked every few
// milliseconds) or `timeout` ms passed; true when `done` answered true.
bool RunToolkitLoopUntil(const std::function<bool()>& done, DWORD timeout);
// Lets the toolkit handle what is pending now (events, paints, messages).
void FlushToolkit();

}  // namespace mfc
