/*
 * Runs a CWinApp program on the wxWidgets event loop and supplies the profile, cursor and hover
 * calls around it. AfxWinMain installs a ToolkitApp, whose OnInit binds the message driver and
 * calls InitInstance, and whose OnExit calls ExitInstance and then releases the driver. The driver
 * brings queued messages and due timers into the toolkit's loop through one function, Pump. Exit
 * codes travel through file-level variables rather than return values. StartToolkit,
 * RunToolkitLoopUntil and StopToolkit use the same application object without a program.
 */
#include "platform/mfc/WinApp.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/Resources.h"
#include "platform/mfc/WndInternal.h"
#include "platform/win32/handles.h"
#include "platform/win32/registry.h"

namespace {

// Set by the CWinApp constructor; the object constructed last wins.
CWinApp* gApp = nullptr;
// Written by PostQuitMessage and returned by the default ExitInstance.
int gExitCode = 0;
// Whether the toolkit came as far as the application's start, and the exit
// code its ExitInstance gave.
bool gReachedStart = false;
int gInstanceExitCode = 0;

}  // namespace

CWinApp::CWinApp(LPCTSTR appName) {
  if (appName != nullptr) {
    // The name is copied and the public pointer aims into that copy, so the caller's string need
    // not outlive the constructor. A null name leaves the pointer null.
    m_appName = appName;
    m_pszAppName = m_appName.c_str();
  }
  gApp = this;
}

CWinApp::~CWinApp() {
  if (gApp == this) gApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return gExitCode; }
BOOL CWinApp::OnIdle(LONG) { return FALSE; }
BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

int CWinApp::Run() {
  if (wxTheApp == nullptr) return ExitInstance();
  wxTheApp->OnRun();
  return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCTSTR key) {
  m_registryKey = key != nullptr ? key : "";
  m_pszRegistryKey = m_registryKey.c_str();
  // The profile name is taken from the application name as it stands at this call; a later change
  // of m_pszAppName does not reach it.
  m_profileName = m_pszAppName != nullptr ? m_pszAppName : "";
  m_pszProfileName = m_profileName.c_str();
}

namespace {

// Builds the path the four profile calls share: registry key "Vendor", profile name "Player" and
// section "View" give Software\Vendor\Player\View. A null section gives the Player key itself.
std::string ProfileKey(const CWinApp& app, LPCTSTR section) {
  std::string key = "Software\\";
  key += app.m_pszRegistryKey != nullptr ? app.m_pszRegistryKey : "";
  key += "\\";
  key += app.m_pszProfileName != nullptr ? app.m_pszProfileName : (app.m_pszAppName != nullptr ? app.m_pszAppName : "");
  if (section != nullptr) {
    key += "\\";
    key += section;
  }
  return key;
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return static_cast<UINT>(defaultValue);
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  LONG status = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  // An entry of another type counts as missing, so a string stored under this name yields the
  // default.
  return status == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  // Stored as 32 bits, so -1 reads back through GetProfileInt as 0xFFFFFFFF, which the caller must
  // convert to int again.
  auto v = static_cast<DWORD>(value);
  LONG status = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
  CString fallback(defaultValue != nullptr ? defaultValue : "");
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return fallback;
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and only learns the type and byte count; the second one reads
  // the text.
  if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
    RegCloseKey(key);
    return fallback;
  }
  std::string value(size, '\0');
  RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size);
  RegCloseKey(key);
  // The stored size normally includes the terminator: "abc" takes 4 bytes, and this cuts the
  // string back to 3 characters.
  value.resize(std::strlen(value.c_str()));
  return CString(value);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  LONG status;
  // A null value deletes the entry, while an empty string is stored as a text of one byte, its
  // terminator.
  if (value == nullptr) {
    status = RegDeleteValueA(key, entry);
  } else {
    status = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(std::strlen(value) + 1));
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

HICON CWinApp::LoadIcon(UINT id) const { return LoadIconResource(id); }
HICON CWinApp::LoadStandardIcon(LPCTSTR) const { return nullptr; }
HCURSOR CWinApp::LoadCursor(UINT) const { return nullptr; }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR) const { return nullptr; }

CWinApp* AfxGetApp() { return gApp; }
CWinApp* AfxGetThread() { return gApp; }
CWnd* AfxGetMainWnd() { return gApp != nullptr ? gApp->m_pMainWnd : nullptr; }
const char* AfxGetAppName() { return gApp != nullptr ? gApp->m_pszAppName : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return gApp != nullptr ? gApp->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
BOOL AfxEnableControlContainer() { return TRUE; }
void InitCommonControls() {}

void PostQuitMessage(int exitCode) {
  // Recorded before the loop is told to end, and kept even when there is no toolkit to stop.
  gExitCode = exitCode;
  if (wxTheApp != nullptr) wxTheApp->ExitMainLoop();
}

HICON LoadIcon(HINSTANCE, LPCTSTR name) {
  // Only numeric resource ids are supported; a textual name gives null.
  if (name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
  return LoadIconResource(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
}

HCURSOR LoadCursor(HINSTANCE, LPCTSTR name) {
  // Cursors are the toolkit's own; the handle carries the standard id.
  return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

// Remembers the handle and returns the previous one even without the toolkit, so callers can save
// and restore a cursor in either case.
HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR old = current;
  current = cursor;
  if (mfc_internal::ToolkitRunning()) {
    // Any handle not listed below, null included, shows the arrow. The comparisons work because
    // LoadCursor returns the id itself, cast to a handle.
    wxStockCursor stock = wxCURSOR_ARROW;
    if (cursor == reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_WAIT))) stock = wxCURSOR_WAIT;
    if (cursor == reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_SIZEALL))) stock = wxCURSOR_SIZING;
    if (cursor == reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_CROSS))) stock = wxCURSOR_CROSS;
    if (cursor == reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_HAND))) stock = wxCURSOR_HAND;
    if (cursor == reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_SIZEWE))) stock = wxCURSOR_SIZEWE;
    if (cursor == reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_SIZENS))) stock = wxCURSOR_SIZENS;
    wxSetCursor(wxCursor(stock));
  }
  return old;
}

// ---------------------------------------------------------------------------
// Mouse tracking

namespace {

constexpr UINT_PTR kHoverTimer = 0x7FFF0001u;

// Fires once per request, as the timer is killed first. If the pointer still lies inside the
// window, the hover message is posted with its client position and the left and right button
// states.
void HoverTick(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  WindowSlot* slot = WindowSlot::Of(window);
  // A hoverTime of 0 means no request is open, so a tick that arrives after a cancel does nothing.
  if (slot == nullptr || slot->wx == nullptr || slot->hoverTime == 0) return;
  slot->hoverTime = 0;
  wxPoint p = slot->wx->ScreenToClient(wxGetMousePosition());
  wxSize size = slot->wx->GetClientSize();
  // The far edges are outside: a client width of 100 accepts x from 0 to 99. The request is
  // already used up here, so a new one is needed for another hover.
  if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return;
  wxMouseState s = wxGetMouseState();
  UINT flags = (s.LeftIsDown() ? MK_LBUTTON : 0) | (s.RightIsDown() ? MK_RBUTTON : 0);
  ::PostMessage(window, WM_MOUSEHOVER, flags, MAKELPARAM(p.x, p.y));
}

}  // namespace

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (request == nullptr) return FALSE;
  WindowSlot* slot = WindowSlot::Of(request->hwndTrack);
  if (slot == nullptr) return FALSE;
  // Checked first, so a request carrying both cancel and hover only cancels.
  if ((request->dwFlags & TME_CANCEL) != 0) {
    slot->hoverTime = 0;
    ::KillTimer(request->hwndTrack, kHoverTimer);
    return TRUE;
  }
  if ((request->dwFlags & TME_HOVER) != 0) {
    DWORD time = request->dwHoverTime == HOVER_DEFAULT ? 400 : request->dwHoverTime;
    // At least 1, because 0 is kept for "no request": an asked time of 0 becomes 1 ms, and
    // HOVER_DEFAULT becomes 400.
    slot->hoverTime = std::max<DWORD>(time, 1);
    ::SetTimer(request->hwndTrack, kHoverTimer, slot->hoverTime, &HoverTick);
  }
  return TRUE;
}

BOOL _TrackMouseEvent(TRACKMOUSEEVENT* request) { return TrackMouseEvent(request); }

// ---------------------------------------------------------------------------
// The driver

namespace mfc {

struct ToolkitMessageDriver::Impl {
  wxEvtHandler handler;
  // Declared after the handler because it takes the handler's address; members are destroyed in
  // reverse, so the timer goes first.
  wxTimer timer{&handler};
  // True while a wake-up is queued but not yet served; atomic because WakeUp may run on any
  // thread.
  std::atomic<bool> pending{false};
  // Pumping is not reentered from a handler's nested loop on the same round;
  // the nested loop's own wake-ups serve what arrives meanwhile.
  int depth = 0;

  void Pump() {
    // Cleared before pumping, not after: a message queued during the pump then schedules another
    // round instead of being left waiting.
    pending = false;
    ++depth;
    win32::PumpMessages();
    --depth;
  }
};

ToolkitMessageDriver::ToolkitMessageDriver() : m_impl(std::make_unique<Impl>()) {
  Impl* impl = m_impl.get();
  // Bound before the driver is registered, so the first timer the queue arms already has a
  // handler.
  impl->handler.Bind(wxEVT_TIMER, [impl](wxTimerEvent&) { impl->Pump(); });
  win32::SetMessageDriver(this);
}

ToolkitMessageDriver::~ToolkitMessageDriver() {
  // After this no thread calls WakeUp any more (it runs under the queue's lock).
  win32::SetMessageDriver(nullptr);
  m_impl->timer.Stop();
}

void ToolkitMessageDriver::WakeUp() {
  Impl* impl = m_impl.get();
  // Ten messages queued before the loop gets round to them cause one Pump, which the first caller
  // schedules. CallAfter moves the work to the toolkit's thread.
  if (impl->pending.exchange(true)) return;
  impl->handler.CallAfter([impl] { impl->Pump(); });
}

void ToolkitMessageDriver::TimerDueIn(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    m_impl->timer.Stop();
    return;
  }
  // One shot only, so the queue has to report its next due time again. A time of 0 is raised to 1
  // ms, since a toolkit timer needs a positive interval.
  m_impl->timer.StartOnce(static_cast<int>(std::max<DWORD>(milliseconds, 1)));
}

namespace {

// Controls as small as the dialog templates make them: the desktop theme's
// minimum heights and paddings are larger than dialog units give.
void ApplyCompactStyle() {
  static const char kCss[] =
      "button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
      "entry { min-height: 0; padding: 0 3px; }\n"
      "combobox button, combobox entry, combobox box { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
      "check, radio { min-width: 10px; min-height: 10px; -gtk-icon-transform: scale(0.8); }\n"
      "checkbutton, radiobutton { padding: 0; }\n"
      "spinbutton, spinbutton entry, spinbutton button { min-height: 0; padding-top: 0; padding-bottom: 0; }\n";
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  if (gtk_css_provider_load_from_data(provider, kCss, -1, nullptr)) {
    // Application priority puts these rules above the desktop theme's. The screen takes its own
    // reference to the provider, so ours is dropped below.
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  g_object_unref(provider);
}

// The toolkit's application object: hands start and end to the CWinApp.
class ToolkitApp : public wxApp {
 public:
  bool OnInit() override {
    ApplyCompactStyle();
    // Made before InitInstance, so messages and timers created there already reach the toolkit's
    // loop.
    driver_ = std::make_unique<ToolkitMessageDriver>();
    if (!running_) return true;  // tests: no program
    gReachedStart = true;
    // From here on the toolkit's own messages are the windows' (see AfxWinMain).
    delete wxLog::SetActiveTarget(nullptr);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return false;
    if (!app->InitInstance() || app->m_pMainWnd == nullptr) {
      // The toolkit does not call OnExit when OnInit returns false, so ExitInstance is called
      // here. An InitInstance that succeeds without setting a main window ends the program the
      // same way.
      gInstanceExitCode = app->ExitInstance();
      return false;
    }
    return true;
  }
  int OnExit() override {
    if (running_) {
      if (CWinApp* app = AfxGetApp()) gInstanceExitCode = app->ExitInstance();
    }
    // Released after ExitInstance, which can still use the queue, and before the toolkit shuts
    // down, because the driver holds a toolkit timer.
    driver_.reset();
    return wxApp::OnExit();
  }
  // Ends the process at once when an exception escapes a handler, instead of letting the loop go
  // on.
  void OnUnhandledException() override { std::abort(); }

  // Must be set before the toolkit starts, because OnInit reads it to decide whether there is a
  // program to run.
  bool running_ = false;
  std::unique_ptr<ToolkitMessageDriver> driver_;
};

bool gStarted = false;

}  // namespace

bool StartToolkit() {
  if (gStarted) return true;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
  auto* app = new ToolkitApp;
  wxApp::SetInstance(app);
  // Static because the toolkit keeps using the argument list after this function returns.
  static int argc = 1;
  static char name[] = "lyra";
  static char* argv[] = {name, nullptr};
  if (!wxEntryStart(argc, argv)) return false;
  if (!wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    return false;
  }
  // Otherwise closing the last top-level window would end the loop in the middle of a test.
  wxTheApp->SetExitOnFrameDelete(false);
  gStarted = true;
  return true;
}

void StopToolkit() {
  if (!gStarted) return;
  // Called by hand because wxEntryCleanup does not do it, and the driver has to be unbound before
  // the toolkit is torn down. The cleared flag lets StartToolkit run again.
  wxTheApp->OnExit();
  wxEntryCleanup();
  gStarted = false;
}

bool ToolkitStarted() { return gStarted; }

bool RunToolkitLoopUntil(const std::function<bool()>& done, DWORD timeout) {
  if (wxTheApp == nullptr) return win32::RunMessageLoopUntil(done, timeout);
  // A condition that already holds returns at once, without handling any events.
  if (done()) return true;
  // Not used when the timeout is INFINITE; the timer below tests for that first.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  wxGUIEventLoop loop;
  bool satisfied = false;
  wxTimer check;
  check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // While a nested loop runs (a modal dialog, a shown menu), this one waits for it to end.
    if (!loop.IsRunning()) return;
    if (done()) {
      satisfied = true;
      loop.Exit();
    } else if (timeout != INFINITE && std::chrono::steady_clock::now() >= deadline) {
      loop.Exit();
    }
  });
  // The condition is tested every 2 ms, so `done` should be cheap. It runs on this thread, between
  // events.
  check.Start(2);
  loop.Run();
  check.Stop();
  // Asked once more, in case the condition came true after the last check or the loop was ended
  // from elsewhere.
  return satisfied || done();
}

void FlushToolkit() {
  if (wxTheApp == nullptr) {
    win32::PumpMessages();
    return;
  }
  // Events can queue messages and messages can cause events, so both are served in turn. The fixed
  // count keeps work that renews itself from holding the caller for ever.
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
      while (loop->Pending()) loop->Dispatch();
    } else {
      // With no loop running, a temporary one is made active, so that handlers asking for the
      // active loop find one.
      wxGUIEventLoop temporary;
      wxEventLoopActivator activate(&temporary);
      while (temporary.Pending()) temporary.Dispatch();
      wxTheApp->ProcessPendingEvents();
    }
    win32::PumpMessages();
  }
}

}  // namespace mfc

int AfxWinMain(int argc, char** argv) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "The program";
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as missing, but WAYLAND_DISPLAY only has to exist.
  if ((display == nullptr || *display == '\0') && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::fprintf(stderr, "%s cannot start: there is no display (DISPLAY is not set).\n", program);
    return 1;
  }
  auto* app = new mfc::ToolkitApp;
  app->running_ = true;
  wxApp::SetInstance(app);
  // Until the toolkit has started, its messages (why it could not) go to
  // standard error: a box needs the display that may be missing.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  gReachedStart = false;
  gInstanceExitCode = 0;
  // Runs OnInit, the loop and OnExit. The result is ignored because the exit codes are left in the
  // variables reset above.
  wxEntry(argc, argv);
  if (!gReachedStart) {
    // The toolkit itself did not start (a display it cannot open); it said why.
    std::fprintf(stderr, "%s cannot start: the display %s cannot be opened.\n", program, display ? display : "");
    return 1;
  }
  // ExitInstance's code wins unless it is 0: after PostQuitMessage(3), an override returning 5
  // gives 5, and one returning 0 gives 3.
  return gInstanceExitCode != 0 ? gInstanceExitCode : gExitCode;
}
