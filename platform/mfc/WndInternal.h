// Inside the window layer: the record each window keeps beside its queue
// window, the translation of toolkit events into messages, and the factory of
// toolkit windows by class name. Not for the system's code.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>

#include "platform/mfc/Menu.h"

#include "platform/mfc/Wnd.h"

class wxDC;
class wxEvent;

struct WindowSlot {
  HWND hwnd = nullptr;
  wxWindow* wx = nullptr;  // null for hidden windows
  CWnd* wnd = nullptr;     // the object messages go to
  bool ownsWnd = false;    // an object made for a template item, freed with the window
  bool custom = false;     // a toolkit window of ours that paints through WM_PAINT
  bool destroying = false;
  std::string className;  // lower case; empty for plain windows
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  std::string text;  // the text of a hidden window
  CFont* font = nullptr;
  HRGN region = nullptr;    // owned copy of the window's shape
  wxDC* paintDc = nullptr;  // during a paint
  CMenu* menu = nullptr;
  bool menuKey = false;  // F10 opens the menu of this top-level window
  std::unique_ptr<CMenu> systemMenu;
  CWnd* owner = nullptr;
  int lockCount = 0;
  DWORD hoverTime = 0;  // a requested hover notification
  // Buttons and statics: the image shown (not owned), the check and push state.
  HGDIOBJ image = nullptr;
  int imageType = 0;
  int check = 0;
  bool pushed = false;
  bool quiet = false;     // a change the program makes: no notification
  bool toolTips = false;  // EnableToolTips
  INT_PTR toolId = -1;    // the tool the mouse is over
  std::string tip;        // the text of its tool tip, shown or not

  static WindowSlot* Of(HWND window);
  static WindowSlot* Of(const wxWindow* window);
};

namespace mfc_internal {

// Texts between the class library (UTF-8) and the toolkit.
inline wxString Wx(const char* s) { return wxString::FromUTF8(s != nullptr ? s : ""); }
inline wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
inline std::string Std(const wxString& s) { return s.ToStdString(wxConvUTF8); }

// The message being handled on this thread, for Default().
struct CurrentMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  wxEvent* event;       // the toolkit event it came from, or null
  bool native = false;  // the toolkit's own handling was asked for
  CurrentMessage* outer = nullptr;
};
CurrentMessage* Current();

// Delivers a message that came from a toolkit event to the window's object;
// the event is skipped (handed to the toolkit) when the default handling was
// asked for or nobody handled it.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, wxEvent& event);
// Sends WM_COMMAND (code, this control) to the control's parent.
void NotifyParent(HWND control, int code);
// Sends WM_NOTIFY to the control's parent with a header of its own.
LRESULT NotifyParent(HWND control, NMHDR* header);

// Makes the toolkit window of a control class (lower-case class name) under
// a parent; `object` receives the object of that class for windows made
// without one. Null for unknown classes.
wxWindow* CreateToolkitWindow(const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object);
// Binds the notifications of a control class to its window.
void BindControlEvents(WindowSlot* slot);
// The same for the common controls (list, tree, tab, tooltip).
wxWindow* CreateMoreControls(const std::string& cls, const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object);
void BindMoreControlEvents(WindowSlot* slot);
// The same for the rich-edit control.
wxWindow* CreateRichEdit(const std::string& cls, const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object);
void BindRichEditEvents(WindowSlot* slot);
bool GetRichText(wxWindow* window, std::string& text);
bool SetRichText(wxWindow* window, const char* text);
// The date and time picker ("SysDateTimePick32").
wxWindow* CreateDateTimeControl(const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object);
void BindDateTimeEvents(WindowSlot* slot);
bool MoreControlDefault(WindowSlot* slot, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Text of a control as the class library reads it, and setting it.
bool GetControlText(WindowSlot* slot, std::string& text);
bool SetControlText(WindowSlot* slot, const char* text);
// Default handling of a control class; true when it answered.
bool ControlDefault(WindowSlot* slot, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// A hidden top-level window that holds child dialogs made without a parent.
wxWindow* ParkingWindow();
// The top-level window a modal box or dialog belongs to (it stays above it):
// the owner's, else the program's main window, else the active one; null when
// none of them is shown. `self` (the box being made) is never its own owner.
wxWindow* ModalOwner(CWnd* owner, const wxWindow* self = nullptr);
// Ends any capture of the mouse, as a modal window's start does.
void EndMouseCapture();
// Whether the toolkit runs (an application object is up).
bool ToolkitRunning();
// Puts a new top-level window into an input group of its own. The toolkit
// blocks input to every window of a group while one of them is modal; here,
// as the system these windows come from does, a modal dialog makes only the
// windows that were there before it unusable (it disables them), and a
// window shown while it runs (a progress window started from it) takes
// clicks.
void TakeOwnInput(wxWindow* topLevel);

// Registers a new window: its queue window, its record and its events.
WindowSlot* RegisterWindow(CWnd* object, bool ownsObject, wxWindow* window, const CREATESTRUCT& cs, UINT id);

}  // namespace mfc_internal
