/*
 * Runs a message-driven window class on top of wxWidgets. A WindowSlot ties together a queue
 * handle, a toolkit window and a CWnd, and is reachable from both handle and toolkit window.
 * Toolkit events enter through Deliver and sent messages through SlotProcedure; both put the
 * message on a per-thread stack and call WindowProc, which tries the message maps and then
 * DefWindowProc. Default reads that stack to repeat the message, and DefWindowProc marks it to let
 * the toolkit act too. Destruction goes through WM_DESTROY and WM_NCDESTROY, where the slot and
 * possibly the object are deleted, so code looks slots up afresh.
 */
#include "platform/mfc/Wnd.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/mfc/Accessibility.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WndInternal.h"
#include "platform/win32/devices.h"

using mfc_internal::Current;
using mfc_internal::CurrentMessage;

// CFrameWnd::Create compares with this by value and not by address, so any rectangle of four zeros
// asks for the default size.
const CRect rectDefault(0, 0, 0, 0);

// ---------------------------------------------------------------------------
// Message maps

const MessageMap* CCmdTarget::GetThisMessageMap() {
  // The root of the chain of maps. An entry with a null thunk ends a table, and the null base
  // function below ends the walk from derived to base class.
  static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
  static const MessageMap map{nullptr, entries};
  return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

// These four messages are told apart by notification code and control id as well; other messages
// match by number alone. A reflected command, for example, has the number 0xBC00 + 0x0111 =
// 0xBD11.
bool IsRouted(UINT message) {
  return message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_COMMAND ||
         message == WM_REFLECT_BASE + WM_NOTIFY;
}

}  // namespace

// Walks from the object's own map to its base maps and gives the first match, so an entry in a
// derived class hides one in its base. Null means that no map has an entry.
const MessageMapEntry* CCmdTarget::FindMessageMapEntry(UINT message, UINT code, UINT id) const {
  bool routed = IsRouted(message);
  // Codes travel in 16-bit halves of a parameter, so only the low word is compared: NM_CLICK,
  // 0xFFFFFFFE, is looked up as 0xFFFE.
  code = static_cast<WORD>(code);
  for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* e = map->entries; e->thunk != nullptr; ++e) {
      if (e->message != message) continue;
      // Both ends of the id range belong to it, so an entry for a single control has the same id
      // twice.
      if (routed && (e->code != code || id < e->firstId || id > e->lastId)) continue;
      return e;
    }
  }
  return nullptr;
}

bool CCmdTarget::DispatchMessageMap(UINT message, UINT code, UINT id, const MessageCall& call, LRESULT* result) {
  // An entry that declines (a reflected _EX handler) lets the search end as
  // unhandled, as the class library does.
  const MessageMapEntry* e = FindMessageMapEntry(message, code, id);
  return e != nullptr && e->thunk(this, call, result);
}

// The code carries two things: its low word is the notification code, and a high word of WM_NOTIFY
// marks a notification, with extra pointing to a NotifyCall. Otherwise it is a command. FALSE
// means that nothing here handled it.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  UINT c = static_cast<UINT>(code);
  LRESULT result = 0;
  // With an info record the call is only a question: it reports whether a handler exists and runs
  // none. UpdateMenuStates uses this to decide whether a menu item is greyed.
  if (info != nullptr) {
    const bool notify = HIWORD(c) == WM_NOTIFY;
    if (FindMessageMapEntry(notify ? WM_NOTIFY : WM_COMMAND, LOWORD(c), id) == nullptr) return FALSE;
    info->pTarget = this;
    return TRUE;
  }
  if (HIWORD(c) == WM_NOTIFY) {
    auto* call = static_cast<NotifyCall*>(extra);
    if (call == nullptr) return FALSE;
    MessageCall m{WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(call->header)};
    // A sender that wants no answer may leave the result pointer null; the handler then writes
    // into the local variable.
    LRESULT* out = call->result != nullptr ? call->result : &result;
    return DispatchMessageMap(WM_NOTIFY, LOWORD(c), id, m, out) ? TRUE : FALSE;
  }
  // An update query carries its command state (CCmdUI*) to the handler.
  LPARAM state = LOWORD(c) == LOWORD(CN_UPDATE_COMMAND_UI) ? reinterpret_cast<LPARAM>(extra) : 0;
  MessageCall m{WM_COMMAND, MAKEWPARAM(id, code), state};
  return DispatchMessageMap(WM_COMMAND, LOWORD(c), id, m, &result) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Window records

namespace {

std::unordered_map<const wxWindow*, WindowSlot*>& ToolkitWindows() {
  // The map is made on first use and never freed, so toolkit windows that go down while the
  // program exits can still be looked up.
  static auto* map = new std::unordered_map<const wxWindow*, WindowSlot*>;
  return *map;
}

// The innermost message this thread is handling, or null outside of any. It belongs to the thread,
// so Default on one thread cannot pick up a message of another.
thread_local CurrentMessage* gCurrent = nullptr;

// Puts a message on top of the stack for the length of a block and takes it off again, also when a
// handler throws. The stack holds the address of the member, so a scope must stay where it was
// made and must not be copied.
struct MessageScope {
  CurrentMessage message;
  MessageScope(UINT m, WPARAM w, LPARAM l, wxEvent* e) : message{m, w, l, e, false, gCurrent} { gCurrent = &message; }
  ~MessageScope() { gCurrent = message.outer; }
};

// A null name gives an empty string. Class names are lowered once at registration, so later
// comparisons must use lower-case literals.
std::string Lower(const char* s) {
  std::string out = s != nullptr ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The queue's procedure of every CWnd window.
LRESULT SlotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* slot = static_cast<WindowSlot*>(GetWindowUserData(window));
  if (slot == nullptr) return 0;
  // The queue's own WM_CREATE comes before the window is registered; the
  // window layer sends its own once the object is attached.
  if (message == WM_CREATE && slot->hwnd == nullptr) return 0;
  if (message == WM_DESTROY) {
    // Set before any handler runs: from here on Deliver drops the toolkit's events for this
    // window, so the object gets no mouse or size message while it is being taken down.
    slot->destroying = true;
    if (slot->wnd != nullptr) {
      MessageScope scope(message, wParam, lParam, nullptr);
      slot->wnd->WindowProc(WM_DESTROY, 0, 0);
    }
    // Children go after their parent's WM_DESTROY, as on the platform.
    if (slot->wx != nullptr) {
      // The handles are collected first because destroying a child takes it out of the list being
      // walked. Toolkit children without a slot are passed over.
      std::vector<HWND> children;
      for (wxWindow* child : slot->wx->GetChildren()) {
        if (WindowSlot* s = WindowSlot::Of(child)) children.push_back(s->hwnd);
      }
      for (HWND child : children) ::DestroyWindow(child);
    }
    return 0;
  }
  // The last message of a window. The object hears it while the slot still exists; then the
  // toolkit window, the region and the slot go, and finally the object.
  if (message == WM_NCDESTROY) {
    win32::RemoveTopLevelWindow(window);
    CWnd* wnd = slot->wnd;
    if (wnd != nullptr) {
      MessageScope scope(message, wParam, lParam, nullptr);
      wnd->WindowProc(WM_NCDESTROY, 0, 0);
    }
    if (slot->wx != nullptr) {
      wxWindow* wx = slot->wx;
      // The map entry and slot->wx are cleared before the toolkit window is destroyed. Its destroy
      // event then finds no matching slot and does not call DestroyWindow a second time.
      ToolkitWindows().erase(wx);
      slot->wx = nullptr;
      // If the toolkit began the destruction itself, its window is already on the way out and must
      // not be destroyed again.
      if (!wx->IsBeingDeleted()) wx->Destroy();
    }
    if (slot->region != nullptr) {
      CRgn::DeleteHandle(slot->region);
      slot->region = nullptr;
    }
    // Copied because the slot is deleted on the next line, but the choice below still needs it.
    bool owns = slot->ownsWnd;
    delete slot;
    if (wnd != nullptr) {
      // Cleared first so that the destructor of CWnd finds no window to destroy. After the delete
      // or PostNcDestroy the object may be gone, since CFrameWnd deletes itself there, so nothing
      // may touch it any more.
      wnd->m_hWnd = nullptr;
      if (owns) {
        delete wnd;
      } else {
        wnd->PostNcDestroy();
      }
    }
    return 0;
  }
  // A window whose object was detached still gets messages and answers them with 0.
  if (slot->wnd == nullptr) return 0;
  MessageScope scope(message, wParam, lParam, nullptr);
  return slot->wnd->WindowProc(message, wParam, lParam);
}

}  // namespace

// A handle of a window that no longer exists gives null and not an old pointer. This is why event
// handlers keep the handle and ask again at each event.
WindowSlot* WindowSlot::Of(HWND window) {
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return static_cast<WindowSlot*>(GetWindowUserData(window));
}

// The toolkit puts helper windows of its own among the children; they were never registered and
// give null, so callers have to skip them.
WindowSlot* WindowSlot::Of(const wxWindow* window) {
  if (window == nullptr) return nullptr;
  auto& map = ToolkitWindows();
  auto it = map.find(window);
  return it == map.end() ? nullptr : it->second;
}

namespace mfc_internal {

void TakeOwnInput(wxWindow* topLevel) {
  auto* widget = topLevel != nullptr ? static_cast<GtkWidget*>(topLevel->GetHandle()) : nullptr;
  if (widget == nullptr || !GTK_IS_WINDOW(widget)) return;
  // GTK keeps input grabs per window group. In a group of its own, this window still gets input
  // while a window of another group holds a grab.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(widget));
  g_object_unref(group);  // the window holds it
}

CurrentMessage* Current() { return gCurrent; }

bool ToolkitRunning() { return wxTheApp != nullptr; }

// A frame that is never shown, made at first use. SetParent moves child windows here when they are
// given no parent, because a toolkit child cannot exist without one.
wxWindow* ParkingWindow() {
  static wxFrame* parking = nullptr;
  if (parking == nullptr || parking->IsBeingDeleted()) {
    parking = new wxFrame(nullptr, wxID_ANY, "parking", wxDefaultPosition, wxSize(10, 10));
  }
  return parking;
}

// The way in for toolkit events. The message goes straight to the object's WindowProc; an event
// that has no object to go to, or whose window is being destroyed, is skipped so that the toolkit
// handles it alone.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, wxEvent& event) {
  WindowSlot* slot = WindowSlot::Of(window);
  if (slot == nullptr || slot->wnd == nullptr || slot->destroying) {
    event.Skip();
    return 0;
  }
  MessageScope scope(message, wParam, lParam, &event);
  LRESULT result = slot->wnd->WindowProc(message, wParam, lParam);
  // DefWindowProc sets the mark when nothing in the program took the message, and skipping then
  // lets the toolkit do its usual work. The mark is read from the local scope and not from the
  // slot, since the handler may have destroyed the window.
  if (scope.message.native) event.Skip();
  return result;
}

// Sends a control's notification to its toolkit parent as WM_COMMAND. For id 1001 and EN_CHANGE
// the wParam is 0x030003E9. Without a registered parent the notification is dropped.
void NotifyParent(HWND control, int code) {
  WindowSlot* slot = WindowSlot::Of(control);
  if (slot == nullptr || slot->wx == nullptr) return;
  WindowSlot* parent = WindowSlot::Of(slot->wx->GetParent());
  if (parent == nullptr) return;
  ::SendMessage(parent->hwnd, WM_COMMAND, MAKEWPARAM(slot->id, code), reinterpret_cast<LPARAM>(control));
}

// The caller sets only the code and any data after the header; window and id are filled in here.
// The parent's answer is returned, and 0 if there is no parent to ask.
LRESULT NotifyParent(HWND control, NMHDR* header) {
  WindowSlot* slot = WindowSlot::Of(control);
  if (slot == nullptr || slot->wx == nullptr) return 0;
  WindowSlot* parent = WindowSlot::Of(slot->wx->GetParent());
  if (parent == nullptr) return 0;
  header->hwndFrom = control;
  header->idFrom = slot->id;
  return ::SendMessage(parent->hwnd, WM_NOTIFY, slot->id, reinterpret_cast<LPARAM>(header));
}

namespace {

UINT KeyFlags(const wxMouseState& s) {
  UINT flags = 0;
  if (s.LeftIsDown()) flags |= MK_LBUTTON;
  if (s.RightIsDown()) flags |= MK_RBUTTON;
  if (s.MiddleIsDown()) flags |= MK_MBUTTON;
  if (s.ShiftDown()) flags |= MK_SHIFT;
  if (s.ControlDown()) flags |= MK_CONTROL;
  return flags;
}

// Turns a toolkit key code into the platform's virtual key. A key with no counterpart gives 0, and
// its message is still sent with that value.
UINT VirtualKey(int code) {
  switch (code) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return VK_RETURN;
    case WXK_TAB:
      return VK_TAB;
    case WXK_ESCAPE:
      return VK_ESCAPE;
    case WXK_SPACE:
      return VK_SPACE;
    case WXK_BACK:
      return VK_BACK;
    case WXK_DELETE:
      return VK_DELETE;
    case WXK_INSERT:
      return VK_INSERT;
    case WXK_UP:
      return VK_UP;
    case WXK_DOWN:
      return VK_DOWN;
    case WXK_LEFT:
      return VK_LEFT;
    case WXK_RIGHT:
      return VK_RIGHT;
    case WXK_HOME:
      return VK_HOME;
    case WXK_END:
      return VK_END;
    case WXK_PAGEUP:
      return VK_PRIOR;
    case WXK_PAGEDOWN:
      return VK_NEXT;
    case WXK_SHIFT:
      return VK_SHIFT;
    case WXK_CONTROL:
      return VK_CONTROL;
    case WXK_ALT:
      return VK_MENU;
    default:
      break;
  }
  // Both sets number the function keys in a row, so the distance from F1 carries over: F10 is 0x70
  // + 9 = 0x79.
  if (code >= WXK_F1 && code <= WXK_F24) return static_cast<UINT>(VK_F1 + (code - WXK_F1));
  // Virtual keys of letters are their capitals, whether or not Shift is down.
  if (code >= 'a' && code <= 'z') return static_cast<UINT>(code - 'a' + 'A');
  return code > 0 && code < 256 ? static_cast<UINT>(code) : 0;
}

// Packs x into the low and y into the high word, 16 bits each. A negative coordinate such as -5
// becomes 0xFFFB, which GET_X_LPARAM turns back into -5.
LPARAM PointParam(const wxPoint& p) { return MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)); }

// The handler keeps the window handle and not the slot, so an event arriving after the window has
// gone finds nothing and is skipped instead of reaching freed memory.
void BindMouse(wxWindow* wx, HWND h, wxEventType type, UINT message) {
  wx->Bind(wxEventTypeTag<wxMouseEvent>(type),
           [h, message](wxMouseEvent& e) { Deliver(h, message, KeyFlags(e), PointParam(e.GetPosition()), e); });
}

// Answers the queue's questions about keys from the toolkit. The value -32768 is 0x8000, the bit
// that means the key is down; keys not named here and outside A to Z answer 0.
SHORT ToolkitKeyState(int key) {
  wxKeyCode code = WXK_NONE;
  switch (key) {
    case VK_SHIFT:
      code = WXK_SHIFT;
      break;
    case VK_CONTROL:
      code = WXK_CONTROL;
      break;
    case VK_MENU:
      code = WXK_ALT;
      break;
    case VK_LBUTTON:
      return wxGetMouseState().LeftIsDown() ? static_cast<SHORT>(-32768) : 0;
    case VK_RBUTTON:
      return wxGetMouseState().RightIsDown() ? static_cast<SHORT>(-32768) : 0;
    default:
      if (key >= 'A' && key <= 'Z') code = static_cast<wxKeyCode>(key);
      break;
  }
  if (code == WXK_NONE) return 0;
  return wxGetKeyState(code) ? static_cast<SHORT>(-32768) : 0;
}

void BindWindowEvents(WindowSlot* slot) {
  wxWindow* wx = slot->wx;
  HWND h = slot->hwnd;
  // The hook serves the whole program, so the first window registered sets it and later ones leave
  // it alone.
  static bool keyHook = false;
  if (!keyHook) {
    SetKeyStateHook(&ToolkitKeyState);
    keyHook = true;
  }
  wx->Bind(wxEVT_SIZE, [h](wxSizeEvent& e) {
    WindowSlot* s = WindowSlot::Of(h);
    // WM_SIZE reports the client area, while the toolkit's event carries the outer size; that one
    // serves only if the window is no longer known.
    wxSize c = s != nullptr && s->wx != nullptr ? s->wx->GetClientSize() : e.GetSize();
    UINT kind = SIZE_RESTORED;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(s != nullptr ? s->wx : nullptr)) {
      if (top->IsIconized()) kind = SIZE_MINIMIZED;
      if (top->IsMaximized()) kind = SIZE_MAXIMIZED;
    }
    Deliver(h, WM_SIZE, kind, MAKELPARAM(c.x, c.y), e);
    // Skipped whatever the handler did, because the toolkit needs the event for its own layout.
    // The move, focus, show and activate events below are treated the same way.
    e.Skip();
  });
  wx->Bind(wxEVT_MOVE, [h](wxMoveEvent& e) {
    Deliver(h, WM_MOVE, 0, PointParam(e.GetPosition()), e);
    e.Skip();
  });
  BindMouse(wx, h, wxEVT_MOTION, WM_MOUSEMOVE);
  BindMouse(wx, h, wxEVT_LEFT_DOWN, WM_LBUTTONDOWN);
  BindMouse(wx, h, wxEVT_LEFT_UP, WM_LBUTTONUP);
  BindMouse(wx, h, wxEVT_LEFT_DCLICK, WM_LBUTTONDBLCLK);
  BindMouse(wx, h, wxEVT_RIGHT_DOWN, WM_RBUTTONDOWN);
  BindMouse(wx, h, wxEVT_RIGHT_UP, WM_RBUTTONUP);
  BindMouse(wx, h, wxEVT_RIGHT_DCLICK, WM_RBUTTONDBLCLK);
  BindMouse(wx, h, wxEVT_MIDDLE_DOWN, WM_MBUTTONDOWN);
  BindMouse(wx, h, wxEVT_MIDDLE_UP, WM_MBUTTONUP);
  BindMouse(wx, h, wxEVT_MIDDLE_DCLICK, WM_MBUTTONDBLCLK);
  // The toolkit took the mouse away (another window, a grab of its own).
  wx->Bind(wxEVT_MOUSE_CAPTURE_LOST, [h](wxMouseCaptureLostEvent& e) { Deliver(h, WM_CAPTURECHANGED, 0, 0, e); });
  wx->Bind(wxEVT_LEAVE_WINDOW, [h](wxMouseEvent& e) {
    Deliver(h, WM_MOUSELEAVE, 0, 0, e);
    e.Skip();
  });
  wx->Bind(wxEVT_KEY_DOWN,
           [h](wxKeyEvent& e) { Deliver(h, WM_KEYDOWN, VirtualKey(e.GetKeyCode()), MAKELPARAM(1, 0), e); });
  // The low word is the repeat count. The high word 0xC000 sets bits 30 and 31, which on the
  // platform say that the key was down before and is now being released.
  wx->Bind(wxEVT_KEY_UP,
           [h](wxKeyEvent& e) { Deliver(h, WM_KEYUP, VirtualKey(e.GetKeyCode()), MAKELPARAM(1, 0xC000), e); });
  wx->Bind(wxEVT_CHAR, [h](wxKeyEvent& e) {
    // A key with a character sends that character; one without falls back to its key code.
    int ch = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : e.GetKeyCode();
    Deliver(h, WM_CHAR, static_cast<WPARAM>(ch), MAKELPARAM(1, 0), e);
  });
  wx->Bind(wxEVT_SET_FOCUS, [h](wxFocusEvent& e) {
    // The other window is null if it belongs to another program or has no slot.
    WindowSlot* other = WindowSlot::Of(e.GetWindow());
    Deliver(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(other != nullptr ? other->hwnd : nullptr), 0, e);
    e.Skip();
  });
  wx->Bind(wxEVT_KILL_FOCUS, [h](wxFocusEvent& e) {
    WindowSlot* other = WindowSlot::Of(e.GetWindow());
    Deliver(h, WM_KILLFOCUS, reinterpret_cast<WPARAM>(other != nullptr ? other->hwnd : nullptr), 0, e);
    e.Skip();
  });
  wx->Bind(wxEVT_SHOW, [h](wxShowEvent& e) {
    Deliver(h, WM_SHOWWINDOW, e.IsShown() ? TRUE : FALSE, 0, e);
    e.Skip();
  });
  wx->Bind(wxEVT_CONTEXT_MENU, [h](wxContextMenuEvent& e) {
    // The position is a screen point. A menu asked for by the keyboard comes with (-1, -1), which
    // ShowWindowMenu takes as the corner of the client area.
    WindowSlot* s = WindowSlot::Of(h);
    Deliver(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(s != nullptr ? s->hwnd : nullptr), PointParam(e.GetPosition()),
            e);
  });
  if (wx->IsTopLevel()) {
    wx->Bind(wxEVT_CLOSE_WINDOW, [h](wxCloseEvent& e) {
      WindowSlot* s = WindowSlot::Of(h);
      if (s == nullptr || s->wnd == nullptr) {
        e.Skip();
        return;
      }
      // The window's own WM_CLOSE decides; the toolkit never closes it alone.
      if (e.CanVeto()) e.Veto();
      s->wnd->SendMessage(WM_CLOSE);
    });
    wx->Bind(wxEVT_ACTIVATE, [h](wxActivateEvent& e) {
      Deliver(h, WM_ACTIVATE, e.GetActive() ? WA_ACTIVE : WA_INACTIVE, 0, e);
      e.Skip();
    });
  }
  // Only windows that draw themselves get the paint messages; native controls are left to the
  // toolkit.
  if (slot->custom) {
    // Stops the toolkit from clearing the background itself, since WM_ERASEBKGND does that below.
    wx->SetBackgroundStyle(wxBG_STYLE_PAINT);
    wx->Bind(wxEVT_PAINT, [h](wxPaintEvent& e) {
      WindowSlot* s = WindowSlot::Of(h);
      if (s == nullptr || s->wx == nullptr) {
        e.Skip();
        return;
      }
      wxPaintDC dc(s->wx);
      // The slot points at a local object, so the pointer is good only during these two messages
      // and has to be cleared before this handler ends.
      s->paintDc = &dc;
      {
        // The inner block ends the borrowed CDC, already detached from the toolkit's context,
        // before WM_PAINT starts drawing on the same context.
        CDC erase;
        erase.AttachToolkitDc(&dc);
        Deliver(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erase.GetSafeHdc()), 0, e);
        erase.DetachToolkitDc();
      }
      // The erase handler may have destroyed the window. The slot is looked up again and compared,
      // so that neither the paint message nor the clearing below touches a deleted one.
      if (WindowSlot::Of(h) == s) Deliver(h, WM_PAINT, 0, 0, e);
      if (WindowSlot::Of(h) == s) s->paintDc = nullptr;
    });
  }
  // The toolkit takes a window down on its own (its parent went): the
  // object learns it as from DestroyWindow.
  wx->Bind(wxEVT_DESTROY, [h, wx](wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events travel up from child windows to their parents; without this test the end of a
    // child would destroy this window too.
    if (e.GetWindow() != wx) return;
    WindowSlot* s = WindowSlot::Of(h);
    // If WM_NCDESTROY already ran, the slot is gone or has let go of the toolkit window, and there
    // is nothing left to do.
    if (s == nullptr || s->wx != wx) return;
    ::DestroyWindow(h);
  });
}

}  // namespace

// Joins object, toolkit window and queue handle in a new slot. With ownsObject the slot deletes
// the object at WM_NCDESTROY. On failure it gives null and leaves both object and toolkit window
// to the caller.
WindowSlot* RegisterWindow(CWnd* object, bool ownsObject, wxWindow* window, const CREATESTRUCT& cs, UINT id) {
  auto* slot = new WindowSlot;
  slot->wnd = object;
  slot->ownsWnd = ownsObject;
  slot->wx = window;
  slot->className = Lower(cs.lpszClass);
  slot->style = static_cast<DWORD>(cs.style);
  slot->exStyle = cs.dwExStyle;
  slot->id = id;
  slot->text = cs.lpszName != nullptr ? cs.lpszName : "";
  // Windows with no class name, the plain window class or the dialog class paint themselves. The
  // names are compared in lower case, as Lower left them.
  slot->custom = window != nullptr &&
                 (slot->className.empty() || slot->className == "afxwnd" || slot->className == "#32770");
  RECT rect{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  HWND hwnd = CreateMessageWindow(cs.lpszName, static_cast<DWORD>(cs.style), rect, &SlotProcedure, slot);
  if (hwnd == nullptr) {
    delete slot;
    return nullptr;
  }
  // Set only after the queue window exists. While it is null, SlotProcedure swallows the WM_CREATE
  // that the queue sends during creation, when the object has no handle yet.
  slot->hwnd = hwnd;
  if (object != nullptr) object->m_hWnd = hwnd;
  if (window != nullptr) {
    // The map entry comes before the event handlers, so that the first event can already find its
    // slot.
    ToolkitWindows()[window] = slot;
    BindWindowEvents(slot);
    BindControlEvents(slot);
    // The toolkit's top-level windows (frames and dialogs) hear of volumes
    // coming and going; they all live on the thread that runs the toolkit.
    if (window->IsTopLevel()) win32::AddTopLevelWindow(hwnd);
    mfc_internal::PublishAccessible(slot);
  }
  return slot;
}

}  // namespace mfc_internal

// ---------------------------------------------------------------------------
// CWnd

using mfc_internal::RegisterWindow;

CWnd::CWnd() = default;

// The slot lets go of the object before the window is destroyed, so a derived class sees neither
// WM_DESTROY nor WM_NCDESTROY here. A class that needs them must call DestroyWindow before it is
// deleted.
CWnd::~CWnd() {
  if (m_hWnd != nullptr) {
    // Deleted while its window lives: the window goes, without PostNcDestroy
    // reaching this half-destroyed object.
    WindowSlot* slot = Slot();
    if (slot != nullptr) {
      slot->wnd = nullptr;
      slot->ownsWnd = false;
    }
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    ::DestroyWindow(h);
  }
}

// Looked up through the handle at each call and never cached. It gives null before creation and
// after destruction, which the methods below use as their test for a window.
WindowSlot* CWnd::Slot() const { return WindowSlot::Of(m_hWnd); }

wxWindow* CWnd::GetWx() const {
  WindowSlot* slot = Slot();
  return slot != nullptr ? slot->wx : nullptr;
}

// An empty link in the chain: CWnd handles nothing by map itself, but derived classes name this
// function as their base, and from here the search goes on to CCmdTarget.
const MessageMap* CWnd::GetThisMessageMap() {
  static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
  static const MessageMap map{&CCmdTarget::GetThisMessageMap, entries};
  return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// No temporary objects are made for unknown handles, so the answer can be null and callers have to
// check it.
CWnd* CWnd::FromHandle(HWND window) { return FromHandlePermanent(window); }

CWnd* CWnd::FromHandlePermanent(HWND window) {
  WindowSlot* slot = WindowSlot::Of(window);
  return slot != nullptr ? slot->wnd : nullptr;
}

// Makes a child window whatever style is given, and so fails without a parent that has a toolkit
// window.
BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext*) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // The last chance for a derived class to change class, style, size or parent. The record is used
  // as it comes back, and FALSE gives up before anything has been created.
  if (!PreCreateWindow(cs)) return FALSE;
  return CreateWindowOf(cs, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, LPVOID param) {
  // For a child window the menu argument carries the control id, as on the platform, so the
  // pointer is turned back into a number.
  return CreateEx(exStyle, className, windowName, style, CRect(x, y, x + cx, y + cy), FromHandle(parent),
                  static_cast<UINT>(reinterpret_cast<uintptr_t>(idOrMenu)), param);
}

BOOL CWnd::CreateWindowOf(const CREATESTRUCT& cs, UINT id) {
  // One object serves one window at a time; creating a second would lose the handle of the first.
  if (m_hWnd != nullptr) return FALSE;
  wxWindow* window = nullptr;
  CWnd* parent = FromHandle(cs.hwndParent);
  DWORD style = static_cast<DWORD>(cs.style);
  // Without a running toolkit a top-level window is still made, but only as a queue window that
  // can receive messages. Most methods below test for that missing toolkit window.
  if (mfc_internal::ToolkitRunning()) {
    wxWindow* parentWx = parent != nullptr ? parent->GetWx() : nullptr;
    if ((style & WS_CHILD) != 0 && parentWx == nullptr) return FALSE;
    window = mfc_internal::CreateToolkitWindow(cs, id, parentWx, nullptr);
    if (window == nullptr) return FALSE;
  } else if ((style & WS_CHILD) != 0) {
    return FALSE;  // child windows need the toolkit
  }
  WindowSlot* slot = RegisterWindow(this, false, window, cs, id);
  if (slot == nullptr) {
    if (window != nullptr) window->Destroy();
    return FALSE;
  }
  // The handler gets a pointer it may write through, so it is given a copy and the caller's record
  // stays unchanged.
  CREATESTRUCT copy = cs;
  // A handler refuses the window by answering -1. Destroying it runs PostNcDestroy, which deletes
  // a CFrameWnd, so no member may be used after this and a caller must not rely on the frame still
  // existing.
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  // The window is disabled and shown only after WM_CREATE, so children made by the handler are
  // there when it first appears.
  if (window != nullptr) {
    if ((style & WS_DISABLED) != 0) window->Enable(false);
    if ((style & WS_VISIBLE) != 0) window->Show(true);
  }
  return TRUE;
}

// The object can be deleted inside this call, as a CFrameWnd is, so the caller should treat it as
// gone unless it owns it.
BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

// Puts this object in place of the one a window has. The window itself stays as it is, and because
// the slot does not own the new object, the caller remains responsible for deleting it.
BOOL CWnd::SubclassWindow(HWND window) {
  if (m_hWnd != nullptr) return FALSE;
  WindowSlot* slot = WindowSlot::Of(window);
  if (slot == nullptr) return FALSE;
  CWnd* previous = slot->wnd;
  bool owned = slot->ownsWnd;
  slot->wnd = this;
  slot->ownsWnd = false;
  m_hWnd = window;
  if (previous != nullptr && previous != this) {
    // The old object's handle is cleared before the delete; otherwise its destructor would destroy
    // the window that was just taken over.
    previous->m_hWnd = nullptr;
    if (owned) delete previous;
  }
  // Called last, so an override can already use the handle and send messages to the window.
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (parent == nullptr) return FALSE;
  // The found object may be the placeholder the window layer made for the control. SubclassWindow
  // then deletes it, so item must not be used afterwards.
  CWnd* item = parent->GetDlgItem(static_cast<int>(id));
  return item != nullptr && SubclassWindow(item->m_hWnd);
}

// The window lives on without an object and answers messages with 0 until another object is
// attached. The returned handle is the caller's way back to it.
HWND CWnd::UnsubclassWindow() {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return nullptr;
  HWND h = m_hWnd;
  slot->wnd = nullptr;
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::Attach(HWND window) { return SubclassWindow(window); }
HWND CWnd::Detach() { return UnsubclassWindow(); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The maps go first; only if no handler took the message does the default handling supply the
  // answer.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

UINT CWnd::CtlColorKind(UINT message) {
  switch (message) {
    case WM_CTLCOLOREDIT:
      return CTLCOLOR_EDIT;
    case WM_CTLCOLORLISTBOX:
      return CTLCOLOR_LISTBOX;
    case WM_CTLCOLORBTN:
      return CTLCOLOR_BTN;
    case WM_CTLCOLORDLG:
      return CTLCOLOR_DLG;
    default:
      return CTLCOLOR_STATIC;
  }
}

namespace {

// The test is a range from 0x0133 to 0x0138, so a new message numbered inside it would count as a
// colour message too.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC; }

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  MessageCall call{message, wParam, lParam};
  switch (message) {
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(wParam, lParam, result);
    case WM_DRAWITEM: {
      // The control that owns the item is asked to draw first. The window's own map is searched
      // only if the control declines.
      auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      if (item != nullptr && ReflectChildNotify(FromHandle(item->hwndItem), message, wParam, lParam, result)) {
        *result = TRUE;
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM: {
      // The measuring record names no window, so the control is found by the id in wParam for all
      // three messages.
      CWnd* child = GetDlgItem(static_cast<int>(wParam));
      if (ReflectChildNotify(child, message, wParam, lParam, result)) return TRUE;
      break;
    }
    default:
      break;
  }
  if (IsCtlColor(message)) {
    // All the colour messages share the one map entry WM_CTLCOLOR, while the call still carries
    // the specific number. The order is the reverse of commands: the parent answers first and the
    // control only if the parent has no handler.
    if (DispatchMessageMap(WM_CTLCOLOR, 0, 0, call, result)) return TRUE;
    return ReflectChildNotify(FromHandle(reinterpret_cast<HWND>(lParam)), message, wParam, lParam, result);
  }
  return DispatchMessageMap(message, 0, 0, call, result) ? TRUE : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(static_cast<DWORD>(wParam));
  // The code is read as signed, so 0xFFFF is -1 again, as in CBN_ERRSPACE. The high half of the
  // result is then 0 or 0xFFFF and cannot be mistaken for the WM_NOTIFY mark in OnCmdMsg.
  int code = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wParam)));
  auto control = reinterpret_cast<HWND>(lParam);
  // Commands from a control carry its handle and are offered to the control first. Menu commands
  // have none and go straight to the command routing.
  if (control != nullptr) {
    LRESULT result = 0;
    if (ReflectChildNotify(FromHandle(control), WM_COMMAND, wParam, lParam, &result)) return TRUE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header == nullptr) return FALSE;
  if (ReflectChildNotify(FromHandle(header->hwndFrom), WM_NOTIFY, header->idFrom, lParam, result)) return TRUE;
  NotifyCall call{header, result};
  // The code is packed with WM_NOTIFY as its high word, so NM_CLICK becomes 0x004EFFFE, and
  // OnCmdMsg recognises a notification by it. The NotifyCall is local and lives only for this
  // call.
  return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(LOWORD(header->code), WM_NOTIFY)), &call,
                  nullptr);
}

BOOL CWnd::ReflectChildNotify(CWnd* child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (child == nullptr) return FALSE;
  return child->OnChildNotify(message, wParam, lParam, result);
}

// Hands a message back to the control that caused it, under its number plus WM_REFLECT_BASE:
// WM_DRAWITEM, 0x002B, is looked up as 0xBC2B. The id searched for is 0, so a reflected command or
// notification entry needs a range that includes 0.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT local = 0;
  LRESULT* out = result != nullptr ? result : &local;
  MessageCall call{message, wParam, lParam};
  if (message == WM_COMMAND) {
    return DispatchMessageMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(static_cast<DWORD>(wParam)), 0, call, out);
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    return DispatchMessageMap(WM_REFLECT_BASE + WM_NOTIFY, LOWORD(header->code), 0, call, out);
  }
  if (IsCtlColor(message)) return DispatchMessageMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, call, out);
  return DispatchMessageMap(WM_REFLECT_BASE + message, 0, 0, call, out);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

namespace {

// Each command of a window's menu takes the state its update handler gives,
// asked along the window's command routing; a command that nothing along
// the routing handles is greyed, so that no item of the menu does nothing.
void UpdateMenuStates(CMenu& menu, CWnd* wnd) {
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    // Items are addressed by position throughout, because a submenu has no id of its own.
    const UINT position = static_cast<UINT>(i);
    if (CMenu* popup = menu.GetSubMenu(i)) {
      UpdateMenuStates(*popup, wnd);
      continue;
    }
    const UINT id = menu.GetMenuItemID(i);
    // Separators and entries without a command have one of these ids and keep their state.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    const UINT now = menu.GetMenuState(position, MF_BYPOSITION);
    CCmdUI state(id);
    // The query starts from the state the item has now, so a handler that sets only the check mark
    // leaves the enabling as it was, and the other way round.
    state.Enable((now & (MF_GRAYED | MF_DISABLED)) == 0 ? TRUE : FALSE);
    state.SetCheck((now & MF_CHECKED) != 0 ? 1 : 0);
    bool enabled = false;
    if (state.DoUpdate(wnd)) {
      enabled = state.IsEnabled();
      menu.CheckMenuItem(position, MF_BYPOSITION | (state.GetCheck() != 0 ? MF_CHECKED : MF_UNCHECKED));
    } else {
      AFX_CMDHANDLERINFO handler;
      // The record makes this a question only; without it the command would be carried out just by
      // opening the menu.
      enabled = state.IsEnabled() && wnd->OnCmdMsg(id, CN_COMMAND, nullptr, &handler) != FALSE;
    }
    menu.EnableMenuItem(position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

// The toolkit draws no menu bar on a dialog: the menu of a top-level window
// opens as a popup (its top entries as submenus) at a screen point, or at
// the client area's corner for (-1, -1); the choice comes as WM_COMMAND.
bool ShowWindowMenu(CWnd* wnd, CPoint at) {
  WindowSlot* slot = wnd != nullptr ? WindowSlot::Of(wnd->GetSafeHwnd()) : nullptr;
  // A child window has no menu of its own. False tells the caller that nothing was opened, so that
  // a key press can go on to the toolkit.
  if (slot == nullptr || slot->menu == nullptr || (slot->style & WS_CHILD) != 0) return false;
  UpdateMenuStates(*slot->menu, wnd);
  if (at.x == -1 && at.y == -1) {
    at = CPoint(0, 0);
    wnd->ClientToScreen(&at);
  }
  return slot->menu->TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, wnd) != FALSE;
}

}  // namespace

// Repeats the message being handled with the parameters it arrived with. Values a handler changed
// in its own arguments are not seen here; call DefWindowProc directly to pass others. Outside of
// any message it gives 0.
LRESULT CWnd::Default() {
  CurrentMessage* m = Current();
  if (m == nullptr) return 0;
  return DefWindowProc(m->message, m->wParam, m->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WindowSlot* slot = Slot();
  CurrentMessage* current = Current();
  LRESULT answer = 0;
  // Native controls answer many messages themselves, so they are asked before the general cases.
  if (slot != nullptr && mfc_internal::ControlDefault(slot, message, wParam, lParam, &answer)) return answer;
  switch (message) {
    case WM_SETTEXT:
      if (slot != nullptr) {
        // The text is kept in the slot as well as in the toolkit window, so a window without a
        // toolkit part or with no control text can still give it back.
        const char* text = reinterpret_cast<const char*>(lParam);
        slot->text = text != nullptr ? text : "";
        if (slot->wx != nullptr) {
          mfc_internal::SetControlText(slot, slot->text.c_str());
          mfc_internal::PublishAccessible(slot);
        }
      }
      return TRUE;
    case WM_GETTEXT: {
      CString text;
      GetWindowText(text);
      auto* out = reinterpret_cast<char*>(lParam);
      int size = static_cast<int>(wParam);
      if (out == nullptr || size <= 0) return 0;
      // The size counts the closing zero: a buffer of 5 gets "Hell" from "Hello", and the answer
      // is 4.
      int n = std::min(text.GetLength(), size - 1);
      std::memcpy(out, text.c_str(), static_cast<size_t>(n));
      out[n] = '\0';
      return n;
    }
    case WM_GETTEXTLENGTH:
      return GetWindowTextLength();
    case WM_CLOSE:
      // Closing destroys the window by default. A handler that wants to keep it open simply does
      // not call Default. The object may be gone after this line.
      DestroyWindow();
      return 0;
    case WM_ERASEBKGND: {
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
      if (dc != nullptr && slot != nullptr) {
        CRect rect;
        GetClientRect(&rect);
        // Dialogs and top-level windows get the button face colour, other child windows the window
        // colour. The answer 1 says that the background is done.
        bool dialogLike = slot->className == "#32770" || (slot->style & WS_CHILD) == 0;
        dc->FillSolidRect(&rect, GetSysColor(dialogLike ? COLOR_BTNFACE : COLOR_WINDOW));
      }
      return 1;
    }
    case WM_PAINT:
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
      // Edit fields and lists stand on the window colour, everything else on the dialog's face
      // colour. Text background and returned brush agree, so no patches show behind letters.
      bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
      if (dc != nullptr) {
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc->SetBkColor(GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
      }
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_CONTEXTMENU:
      // A click of the right button on the window itself opens its menu.
      if (slot != nullptr && reinterpret_cast<HWND>(wParam) == slot->hwnd)
        ShowWindowMenu(this, CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))));
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are the system's own and are masked off, so a command such as 0xF062
      // still counts as SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Goes through WM_CLOSE and not straight to DestroyWindow, so a close handler can still
          // refuse.
          SendMessage(WM_CLOSE);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_TIMER:
      return 0;
    case WM_SETCURSOR:
      return FALSE;
    case WM_NCHITTEST:
      return HTCLIENT;  // windows of the toolkit have no frame of ours
    default:
      break;
  }
  // Marks the event for the toolkit only if this is the very message it arrived as. A different
  // message passed here by a handler, or one that was sent and has no event, must not wake the
  // toolkit's own handling.
  if (current != nullptr && current->message == message && current->event != nullptr) current->native = true;
  return 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a window the answer is 0, so callers may send before creation and after destruction.
  return m_hWnd != nullptr ? ::SendMessage(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd != nullptr ? ::PostMessage(m_hWnd, message, wParam, lParam) : FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return;
  // The handles are copied first, since a handler may add or remove children while the list is
  // being walked.
  std::vector<HWND> children;
  for (wxWindow* child : wx->GetChildren()) {
    if (WindowSlot* s = WindowSlot::Of(child)) children.push_back(s->hwnd);
  }
  for (HWND child : children) {
    ::SendMessage(child, message, wParam, lParam);
    if (deep) {
      // The object is looked up after the send: if the child was destroyed by the message, the
      // answer is null and its branch is left out.
      if (CWnd* c = FromHandle(child)) c->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
  }
}

// ---------------------------------------------------------------------------
// Data exchange

void CWnd::DoDataExchange(CDataExchange*) {}

namespace {
// Known only to this file: CDataExchange::Fail throws it and UpdateData catches it. Other
// exceptions pass through UpdateData to the caller.
struct DataExchangeFailure {};
}  // namespace

// With TRUE the controls are read into the members, with FALSE the members are shown in the
// controls. A failure stops at the first bad field, and members read before it keep their new
// values.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

HWND CDataExchange::PrepareCtrl(int id) {
  // Remembered so that Fail can put the focus on the control last worked on. Range checks
  // therefore have to follow the exchange of the same control directly.
  m_idLastControl = id;
  CWnd* item = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  return item != nullptr ? item->m_hWnd : nullptr;
}

// Does not return: it always throws. It may therefore be called only from within UpdateData, which
// catches it. The focus moves only when reading, where the user has something to correct.
void CDataExchange::Fail() {
  if (!m_bSaveAndValidate) throw DataExchangeFailure{};
  if (CWnd* item = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(m_idLastControl) : nullptr) item->SetFocus();
  throw DataExchangeFailure{};
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // DoDataExchange runs many times, but the object is attached only once; later passes stop here.
  if (control.m_hWnd != nullptr) return;
  HWND window = dx->PrepareCtrl(id);
  if (window == nullptr || !control.SubclassWindow(window)) dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND window = dx->PrepareCtrl(id);
  CWnd* item = CWnd::FromHandle(window);
  // A control that is not there is passed over silently and the member keeps its value.
  if (item == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    item->GetWindowText(value);
  } else {
    item->SetWindowText(value);
  }
}

namespace {

// The shared body of the number exchanges. The parse function has the shape of strtol: it gives a
// number and sets end behind the last character it used.
template <typename T, typename Parse>
void ExchangeNumber(CDataExchange* dx, int id, T& value, const char* format, Parse parse) {
  HWND window = dx->PrepareCtrl(id);
  CWnd* item = CWnd::FromHandle(window);
  if (item == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    CString text;
    item->GetWindowText(text);
    // Leading blanks have to be skipped before parsing. With text of two spaces, parse would leave
    // end at the start, the loop for trailing blanks would carry it to the closing zero, and blank
    // text would pass as the number 0.
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    // The parse functions set errno on overflow but do not clear it on success, so an old error
    // would otherwise count as a bad number.
    errno = 0;
    auto parsed = parse(begin, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // Refuses text with no digits, text with something after the number and numbers out of range
    // for the parser: "12 " passes, "12a" and an empty field do not.
    if (end == begin || end == nullptr || *end != '\0' || errno != 0) {
      item->MessageBox("Please enter a number.", nullptr, MB_ICONEXCLAMATION);
      dx->Fail();
    }
    value = static_cast<T>(parsed);
  } else {
    CString text;
    text.Format(format, value);
    item->SetWindowText(text);
  }
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
  ExchangeNumber(dx, id, value, "%d", [](const char* s, char** e) { return std::strtol(s, e, 10); });
}
void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  ExchangeNumber(dx, id, value, "%u", [](const char* s, char** e) { return std::strtoul(s, e, 10); });
}
void DDX_Text(CDataExchange* dx, int id, long& value) {
  ExchangeNumber(dx, id, value, "%ld", [](const char* s, char** e) { return std::strtol(s, e, 10); });
}
void DDX_Text(CDataExchange* dx, int id, double& value) {
  // Fifteen significant digits keep a decimal entry as it was typed: 0.1 is shown as 0.1 and not
  // with the rounding digits behind it.
  ExchangeNumber(dx, id, value, "%.15g", [](const char* s, char** e) { return std::strtod(s, e); });
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND window = dx->PrepareCtrl(id);
  if (window == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    // A three-state box can also give 2, so the value is a BST_ number and not a plain yes or no.
    value = static_cast<int>(::SendMessage(window, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessage(window, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  // The group starts at the given button and runs through the following
  // radio buttons up to the next one with WS_GROUP.
  HWND first = dx->PrepareCtrl(id);
  CWnd* button = CWnd::FromHandle(first);
  if (button == nullptr) return;
  // The value is the index within the group, and -1 says that no button is checked.
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (CWnd* w = button; w != nullptr; w = w->GetWindow(GW_HWNDNEXT), ++index) {
    // The first button normally carries WS_GROUP itself, so only a later one with that style ends
    // the group.
    if (w != button && (w->GetStyle() & WS_GROUP) != 0) break;
    DWORD type = w->GetStyle() & BS_TYPEMASK;
    if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON) break;
    if (dx->m_bSaveAndValidate) {
      if (w->SendMessage(BM_GETCHECK) != 0) value = index;
    } else {
      // Buttons other than the chosen one are cleared, and -1 clears the whole group. With value 1
      // in a group of three, the buttons are set to 0, 1, 0.
      w->SendMessage(BM_SETCHECK, index == value ? 1 : 0);
    }
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  // Limits are checked only when reading from the controls, and both ends are allowed: 1 and 10
  // pass for a range of 1 to 10.
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  CString text;
  text.Format("Enter an integer between %d and %d.", minimum, maximum);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum) {
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  CString text;
  text.Format("Enter an integer between %u and %u.", minimum, maximum);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  if (!dx->m_bSaveAndValidate || value.GetLength() <= count) return;
  CString text;
  text.Format("Enter no more than %d characters.", count);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}

// ---------------------------------------------------------------------------
// Family

CWnd* CWnd::GetDlgItem(int id) const {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return nullptr;
  for (wxWindow* child : wx->GetChildren()) {
    WindowSlot* s = WindowSlot::Of(child);
    // Ids are compared as 16-bit numbers, so -1 finds a control whose id is stored as 65535. Only
    // direct children are searched, and of two with the same id the first one is given.
    if (s != nullptr && static_cast<int>(static_cast<WORD>(s->id)) == static_cast<int>(static_cast<WORD>(id)))
      return s->wnd;
  }
  return nullptr;
}

void CWnd::GetDlgItem(int id, HWND* window) const {
  CWnd* item = GetDlgItem(id);
  if (window != nullptr) *window = item != nullptr ? item->m_hWnd : nullptr;
}

int CWnd::GetDlgCtrlID() const {
  WindowSlot* slot = Slot();
  return slot != nullptr ? static_cast<int>(slot->id) : 0;
}

int CWnd::SetDlgCtrlID(int id) {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return 0;
  int old = static_cast<int>(slot->id);
  // The record and the toolkit window hold the id separately, so both are changed.
  slot->id = static_cast<UINT>(id);
  if (slot->wx != nullptr) slot->wx->SetId(id);
  return old;
}

CWnd* CWnd::GetParent() const {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return nullptr;
  // For a top-level window the answer is the owner set by SetOwner and not the toolkit's parent.
  if (wx->IsTopLevel()) {
    WindowSlot* slot = Slot();
    return slot != nullptr ? slot->owner : nullptr;
  }
  WindowSlot* parent = WindowSlot::Of(wx->GetParent());
  return parent != nullptr ? parent->wnd : nullptr;
}

CWnd* CWnd::GetOwner() const {
  WindowSlot* slot = Slot();
  if (slot != nullptr && slot->owner != nullptr) return slot->owner;
  return GetParent();
}

void CWnd::SetOwner(CWnd* owner) {
  // The slot keeps the bare pointer, so an owner has to outlive its use here or be replaced first.
  if (WindowSlot* slot = Slot()) slot->owner = owner;
}

CWnd* CWnd::SetParent(CWnd* parent) {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return nullptr;
  CWnd* old = GetParent();
  wxWindow* target = parent != nullptr ? parent->GetWx() : nullptr;
  // A top-level window is not moved in the toolkit; it only gets a new owner. A child really
  // changes its parent, and with none given it goes to the hidden parking frame.
  if (wx->IsTopLevel()) {
    if (WindowSlot* slot = Slot()) slot->owner = parent;
    return old;
  }
  if (target == nullptr) target = mfc_internal::ParkingWindow();
  wx->Reparent(target);
  return old;
}

CWnd* CWnd::GetTopLevelParent() const {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return const_cast<CWnd*>(this);
  WindowSlot* slot = WindowSlot::Of(wxGetTopLevelParent(wx));
  return slot != nullptr ? slot->wnd : nullptr;
}

CWnd* CWnd::GetWindow(UINT relation) const {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return nullptr;
  if (relation == GW_CHILD) {
    for (wxWindow* child : wx->GetChildren()) {
      if (WindowSlot* s = WindowSlot::Of(child)) return s->wnd;
    }
    return nullptr;
  }
  if (relation == GW_OWNER) return GetOwner();
  wxWindow* parent = wx->GetParent();
  if (parent == nullptr) return nullptr;
  // Neighbours are counted among registered windows only, in the order of the toolkit's child
  // list, so the toolkit's own helper windows do not appear.
  std::vector<WindowSlot*> siblings;
  for (wxWindow* child : parent->GetChildren()) {
    if (WindowSlot* s = WindowSlot::Of(child)) siblings.push_back(s);
  }
  auto it = std::find_if(siblings.begin(), siblings.end(), [wx](WindowSlot* s) { return s->wx == wx; });
  if (it == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front()->wnd;
    case GW_HWNDLAST:
      return siblings.back()->wnd;
    case GW_HWNDNEXT:
      return it + 1 != siblings.end() ? (*(it + 1))->wnd : nullptr;
    case GW_HWNDPREV:
      return it != siblings.begin() ? (*(it - 1))->wnd : nullptr;
    default:
      return nullptr;
  }
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return nullptr;
  std::vector<WindowSlot*> items;
  for (wxWindow* child : wx->GetChildren()) {
    WindowSlot* s = WindowSlot::Of(child);
    // A stop for the Tab key has to be a direct child with the style set that is both shown and
    // enabled.
    if (s != nullptr && (s->style & WS_TABSTOP) != 0 && child->IsShown() && child->IsEnabled()) items.push_back(s);
  }
  if (items.empty()) return nullptr;
  auto it = std::find_if(items.begin(), items.end(), [control](WindowSlot* s) { return s->wnd == control; });
  // If the given control is not such a stop, or is null, the search starts with the first one in
  // either direction.
  if (it == items.end()) return items.front()->wnd;
  size_t i = static_cast<size_t>(it - items.begin());
  size_t n = items.size();
  // Wraps round at both ends. Adding n keeps the unsigned index from going below zero: with three
  // items, the one before item 0 is (0 + 3 - 1) % 3 = 2.
  return items[previous ? (i + n - 1) % n : (i + 1) % n]->wnd;
}

BOOL CWnd::IsChild(const CWnd* window) const {
  wxWindow* wx = GetWx();
  wxWindow* other = window != nullptr ? window->GetWx() : nullptr;
  // The walk begins at the parent, so a window is not its own child, and it goes through any
  // depth.
  for (wxWindow* w = other != nullptr ? other->GetParent() : nullptr; w != nullptr; w = w->GetParent()) {
    if (w == wx) return TRUE;
  }
  return FALSE;
}

CWnd* CWnd::GetDesktopWindow() {
  // An object without a window: its handle stays null, so it serves as a name for the desktop and
  // not as something to draw on.
  static CWnd desktop;
  return &desktop;
}

CWnd* CWnd::GetActiveWindow() {
  wxWindow* w = wxGetActiveWindow();
  WindowSlot* s = WindowSlot::Of(w);
  return s != nullptr ? s->wnd : nullptr;
}

// Only this program's windows are known, so this gives null while another program is in front.
CWnd* CWnd::GetForegroundWindow() { return GetActiveWindow(); }

CWnd* CWnd::WindowFromPoint(POINT point) {
  wxWindow* w = wxFindWindowAtPoint(wxPoint(point.x, point.y));
  // The point may hit a helper window inside a control, so the search climbs to the nearest window
  // that has a slot.
  for (; w != nullptr; w = w->GetParent()) {
    if (WindowSlot* s = WindowSlot::Of(w)) return s->wnd;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// State

BOOL CWnd::ShowWindow(int command) {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return FALSE;
  // Read before the change, since the answer is whether the window was visible earlier and not
  // whether the call worked.
  BOOL was = wx->IsShown() ? TRUE : FALSE;
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx);
  switch (command) {
    case SW_HIDE:
      wx->Show(false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // Only a top-level window can be minimised or maximised; a child is simply shown by these
      // commands.
      if (top != nullptr) top->Iconize(true);
      wx->Show(true);
      break;
    case SW_SHOWMAXIMIZED:
      if (top != nullptr) top->Maximize(true);
      wx->Show(true);
      break;
    case SW_RESTORE:
      // Takes back both states one after the other, so a window minimised from a maximised state
      // comes back at normal size.
      if (top != nullptr) {
        if (top->IsIconized()) top->Iconize(false);
        if (top->IsMaximized()) top->Maximize(false);
      }
      wx->Show(true);
      break;
    default:
      wx->Show(true);
      break;
  }
  return was;
}

BOOL CWnd::IsWindowVisible() const {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return FALSE;
  // A window is visible only if it and its parents up to the top-level window are shown. The walk
  // stops there, so a hidden owner does not count.
  for (wxWindow* w = wx; w != nullptr; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
    if (!w->IsShown()) return FALSE;
  }
  return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return FALSE;
  // Asks for the window's own switch and leaves out its parents. In a disabled dialog a control
  // can thus still be found enabled by itself.
  BOOL wasDisabled = wx->IsThisEnabled() ? FALSE : TRUE;
  if ((enable != FALSE) != wx->IsThisEnabled()) {
    wx->Enable(enable != FALSE);
    if (WindowSlot* slot = Slot()) {
      if (enable) {
        slot->style &= ~WS_DISABLED;
      } else {
        slot->style |= WS_DISABLED;
      }
    }
    SendMessage(WM_ENABLE, enable ? TRUE : FALSE);
    // The handler of WM_ENABLE may have destroyed the window, so the slot is looked up again
    // before the toolkit window is touched.
    if (Slot() != nullptr && Slot()->custom) wx->Refresh();
  }
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
  wxWindow* wx = GetWx();
  // Unlike EnableWindow this takes the parents into account: a control in a disabled dialog counts
  // as disabled.
  return wx != nullptr && wx->IsEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
  auto* top = dynamic_cast<wxTopLevelWindow*>(GetWx());
  return top != nullptr && top->IsIconized() ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const {
  auto* top = dynamic_cast<wxTopLevelWindow*>(GetWx());
  return top != nullptr && top->IsMaximized() ? TRUE : FALSE;
}

DWORD CWnd::GetStyle() const {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return 0;
  // The bits for visible and disabled are taken from the toolkit at each call, since it can change
  // them without the record being told.
  DWORD style = slot->style & ~(WS_VISIBLE | WS_DISABLED);
  if (slot->wx != nullptr) {
    if (slot->wx->IsShown()) style |= WS_VISIBLE;
    if (!slot->wx->IsThisEnabled()) style |= WS_DISABLED;
  } else {
    style |= slot->style & WS_DISABLED;
  }
  return style;
}

DWORD CWnd::GetExStyle() const {
  WindowSlot* slot = Slot();
  return slot != nullptr ? slot->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return FALSE;
  DWORD old = slot->style;
  // Bits are removed before others are added, so a bit named in both ends up set. Only the record
  // changes; FALSE means that the style was already so.
  slot->style = (old & ~remove) | add;
  if (slot->style == old) return FALSE;
  if (slot->wx != nullptr && slot->custom) slot->wx->Refresh();
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return FALSE;
  DWORD old = slot->exStyle;
  slot->exStyle = (old & ~remove) | add;
  return slot->exStyle != old ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
  CWnd* old = GetFocus();
  if (wxWindow* wx = GetWx()) wx->SetFocus();
  return old;
}

CWnd* CWnd::GetFocus() {
  // The focus may sit in a helper window inside a control, so the search climbs to the nearest
  // known window. It stops at the top-level window, or a dialog's focus would be reported for its
  // owner.
  for (wxWindow* w = wxWindow::FindFocus(); w != nullptr; w = w->GetParent()) {
    if (WindowSlot* s = WindowSlot::Of(w)) return s->wnd;
    if (w->IsTopLevel()) break;
  }
  return nullptr;
}

// Gives the window that had the mouse before. A window that already holds it does not take it
// again, because the toolkit stacks captures and would then need one more release.
CWnd* CWnd::SetCapture() {
  CWnd* old = GetCapture();
  wxWindow* wx = GetWx();
  // The toolkit can only give the mouse to a window on the screen.
  if (wx != nullptr && wx->IsShownOnScreen() && !wx->HasCapture()) wx->CaptureMouse();
  return old;
}

CWnd* CWnd::GetCapture() {
  WindowSlot* s = WindowSlot::Of(wxWindow::GetCapture());
  return s != nullptr ? s->wnd : nullptr;
}

void CWnd::SetForegroundWindow() {
  // A window that a modal dialog stops stays below the dialog, as an owner
  // stays below the window it owns: raising it would hide the question.
  if (wxWindow* wx = GetWx(); wx != nullptr && wx->IsEnabled()) wx->Raise();
}

void CWnd::BringWindowToTop() { SetForegroundWindow(); }
void CWnd::SetActiveWindow() { SetForegroundWindow(); }

// ---------------------------------------------------------------------------
// Geometry

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (rect == nullptr) return;
  MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
  wxWindow* wx = GetWx();
  // Without a toolkit window nothing is moved, but an existing queue window still counts as
  // success.
  if (wx == nullptr) return m_hWnd != nullptr;
  wxRect r = wx->GetRect();
  // Top-level windows are placed in screen coordinates and children in those of their parent, so
  // the starting position is read in the matching kind.
  if (wx->IsTopLevel()) r.SetPosition(wx->GetScreenPosition());
  if ((flags & SWP_NOMOVE) == 0) {
    r.x = x;
    r.y = y;
  }
  if ((flags & SWP_NOSIZE) == 0) {
    r.width = std::max(cx, 0);
    r.height = std::max(cy, 0);
  }
  // Has to be found before SetSize, since afterwards the two sizes would be the same.
  const bool sized = r.GetSize() != wx->GetSize();
  if (sized && wx->IsTopLevel()) {
    // The program may make its window smaller than its template: that size is
    // the least the user can make it too.
    wxSize least = wx->GetMinSize();
    // The toolkit would refuse a size below the minimum. With a minimum of 300 by 200 and a
    // request of 250 by 400, the new minimum is 250 by 200; a side that is large enough keeps its
    // limit.
    if (least.x > r.width || least.y > r.height)
      wx->SetMinSize(wxSize(std::min(least.x, r.width), std::min(least.y, r.height)));
  }
  // Without this flag the toolkit takes a coordinate of -1 as "leave as it is", and a window could
  // not be placed there.
  wx->SetSize(r, wxSIZE_ALLOW_MINUS_ONE);
  if ((flags & SWP_SHOWWINDOW) != 0) wx->Show(true);
  if ((flags & SWP_HIDEWINDOW) != 0) wx->Show(false);
  // A window that draws a frame of its own learns its new rectangle and
  // answers its client area; then every window hears where it went.
  WINDOWPOS position{m_hWnd, nullptr, r.x, r.y, r.width, r.height, flags};
  if (sized || (flags & SWP_FRAMECHANGED) != 0) {
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    params.lppos = &position;
    SendMessage(WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  }
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  if ((flags & SWP_NOREDRAW) == 0) wx->Refresh();
  return TRUE;
}

namespace {

// Where a window's client area starts on the screen, from the positions the
// windows were given (the toolkit converts only for shown windows).
wxPoint ClientOrigin(const wxWindow* w) {
  wxSize outer = w->GetSize();
  wxSize inner = w->GetClientSize();
  // The frame is worked out from sizes alone, taking the two sides and the bottom to be equally
  // wide. Outer 400 by 300 with inner 392 by 270 gives 4 on the left and 300 - 270 - 4 = 26 on
  // top.
  int left = std::max(0, (outer.x - inner.x) / 2);
  int top = std::max(0, outer.y - inner.y - left);
  wxPoint p = w->GetPosition();
  // A child's position counts from its parent's client area, so the origins are added up until a
  // top-level window, whose position is already on the screen.
  if (!w->IsTopLevel() && w->GetParent() != nullptr) p += ClientOrigin(w->GetParent());
  return p + wxPoint(left, top);
}

wxPoint OuterOrigin(const wxWindow* w) {
  wxPoint p = w->GetPosition();
  if (!w->IsTopLevel() && w->GetParent() != nullptr) p += ClientOrigin(w->GetParent());
  return p;
}

}  // namespace

void CWnd::GetWindowRect(LPRECT rect) const {
  if (rect == nullptr) return;
  wxWindow* wx = GetWx();
  if (wx == nullptr) {
    // Without a toolkit window the queue's own rectangle is given, and an empty one at the origin
    // if there is no window at all.
    if (m_hWnd == nullptr || !::GetWindowRect(m_hWnd, rect)) *rect = RECT{0, 0, 0, 0};
    return;
  }
  wxPoint p = OuterOrigin(wx);
  wxSize s = wx->GetSize();
  *rect = RECT{p.x, p.y, p.x + s.x, p.y + s.y};
}

void CWnd::GetClientRect(LPRECT rect) const {
  if (rect == nullptr) return;
  wxWindow* wx = GetWx();
  if (wx == nullptr) {
    RECT r{0, 0, 0, 0};
    if (m_hWnd != nullptr) ::GetWindowRect(m_hWnd, &r);
    *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    return;
  }
  // The client area starts at (0, 0) in its own coordinates, so right and bottom are its width and
  // height.
  wxSize s = wx->GetClientSize();
  *rect = RECT{0, 0, s.x, s.y};
}

void CWnd::ClientToScreen(LPPOINT point) const {
  wxWindow* wx = GetWx();
  // Without a toolkit window the point stays as it was.
  if (wx == nullptr || point == nullptr) return;
  wxPoint p = ClientOrigin(wx) + wxPoint(point->x, point->y);
  *point = POINT{p.x, p.y};
}

void CWnd::ClientToScreen(LPRECT rect) const {
  if (rect == nullptr) return;
  // Both corners are moved by the same distance, so the size stays the same.
  POINT a{rect->left, rect->top};
  POINT b{rect->right, rect->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT point) const {
  wxWindow* wx = GetWx();
  if (wx == nullptr || point == nullptr) return;
  wxPoint p = wxPoint(point->x, point->y) - ClientOrigin(wx);
  *point = POINT{p.x, p.y};
}

void CWnd::ScreenToClient(LPRECT rect) const {
  if (rect == nullptr) return;
  POINT a{rect->left, rect->top};
  POINT b{rect->right, rect->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
  if (placement == nullptr || m_hWnd == nullptr) return FALSE;
  placement->flags = 0;
  placement->showCmd = IsIconic() ? SW_SHOWMINIMIZED : IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  CRect rect;
  GetWindowRect(&rect);
  placement->rcNormalPosition = rect;
  return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) {
  if (placement == nullptr || m_hWnd == nullptr) return FALSE;
  MoveWindow(&placement->rcNormalPosition, TRUE);
  // Comes after the move, so that a command to minimise or maximise acts on the window at its
  // restored place.
  ShowWindow(static_cast<int>(placement->showCmd));
  return TRUE;
}

void CWnd::CenterWindow(CWnd*) {
  if (wxWindow* wx = GetWx()) wx->CentreOnParent();
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw) {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return 0;
  // The earlier region belonged to the window, so it is freed here. If the call gives 0, the new
  // region was not taken and remains the caller's.
  if (slot->region != nullptr) CRgn::DeleteHandle(slot->region);
  slot->region = region;  // the window owns it from now on
  if (slot->wx != nullptr) {
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(slot->wx)) {
      if (region != nullptr) top->SetShape(CRgn::ToolkitRegion(region));
    }
    if (redraw) slot->wx->Refresh();
  }
  return 1;
}

int CWnd::GetWindowRgn(HRGN region) const {
  WindowSlot* slot = Slot();
  if (slot == nullptr || slot->region == nullptr || region == nullptr) return ERROR;
  // The caller gets a copy in a region it made before the call, while the window keeps its own.
  // The answer is COMPLEXREGION whatever the shape.
  CRgn::CopyHandle(region, slot->region);
  return COMPLEXREGION;
}

// ---------------------------------------------------------------------------
// Text

void CWnd::SetWindowText(LPCTSTR text) {
  // Goes through a message so that a control or a handler for WM_SETTEXT takes part. Null is sent
  // as an empty text.
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

void CWnd::GetWindowText(CString& text) const {
  WindowSlot* slot = Slot();
  text.Empty();
  if (slot == nullptr) return;
  std::string s;
  // The control is asked first, since the user may have typed since the text was last set. The
  // record is used when the control has no text to give.
  if (slot->wx != nullptr && mfc_internal::GetControlText(slot, s)) {
    text = s;
  } else {
    text = slot->text;
  }
}

int CWnd::GetWindowText(LPTSTR text, int size) const {
  if (text == nullptr || size <= 0) return 0;
  CString s;
  GetWindowText(s);
  int n = std::min(s.GetLength(), size - 1);
  std::memcpy(text, s.c_str(), static_cast<size_t>(n));
  text[n] = '\0';
  return n;
}

int CWnd::GetWindowTextLength() const {
  CString s;
  GetWindowText(s);
  return s.GetLength();
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  text.Empty();
  if (CWnd* item = GetDlgItem(id)) item->GetWindowText(text);
  return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPTSTR text, int size) const {
  CWnd* item = GetDlgItem(id);
  if (item == nullptr) {
    // A missing control still leaves a proper empty string, so the caller can read the buffer
    // without checking the answer.
    if (text != nullptr && size > 0) text[0] = '\0';
    return 0;
  }
  return item->GetWindowText(text, size);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  CString text;
  // The same bits are printed in two ways: 0xFFFFFFFF is "-1" when signed and "4294967295" when
  // not.
  if (isSigned) {
    text.Format("%d", static_cast<int>(value));
  } else {
    text.Format("%u", value);
  }
  SetDlgItemText(id, text);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString text;
  GetDlgItemText(id, text);
  const char* s = text.c_str();
  while (*s == ' ') ++s;
  char* end = nullptr;
  errno = 0;
  // An unsigned number too large for long long turns negative in the cast and is refused by the
  // range test below. Text after the number is not looked at, so "12 mm" gives 12.
  long long v = isSigned ? std::strtoll(s, &end, 10) : static_cast<long long>(std::strtoull(s, &end, 10));
  bool ok = end != s && errno == 0 && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
  // The unsigned parser accepts a minus sign and wraps round: "-18446744073709551615" comes out as
  // 1 and would pass the range test, so the sign itself is refused.
  if (!isSigned && *s == '-') ok = false;
  if (translated != nullptr) *translated = ok ? TRUE : FALSE;
  return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (CWnd* item = GetDlgItem(id)) item->SendMessage(BM_SETCHECK, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  CWnd* item = GetDlgItem(id);
  return item != nullptr ? static_cast<UINT>(item->SendMessage(BM_GETCHECK)) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  // Both ends of the range are included, and the others are cleared, so at most the one with
  // checkId stays checked. An id outside the range clears them all.
  for (int id = firstId; id <= lastId; ++id) CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

// Gives the first checked button in the range, and 0 if none is checked.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) {
  for (int id = firstId; id <= lastId; ++id) {
    if (IsDlgButtonChecked(id) != 0) return id;
  }
  return 0;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return;
  // Only the pointer is kept, so the font object has to outlive its use by the window. Null clears
  // the record but leaves the toolkit window with the font it has.
  slot->font = font;
  if (slot->wx != nullptr && font != nullptr && font->GetSafeHandle() != nullptr) {
    slot->wx->SetFont(CFont::ToolkitFont(static_cast<HFONT>(font->GetSafeHandle())));
    if (redraw) slot->wx->Refresh();
  }
}

CFont* CWnd::GetFont() const {
  WindowSlot* slot = Slot();
  return slot != nullptr ? slot->font : nullptr;
}

void CWnd::SetIcon(HICON icon, BOOL) {
  auto* top = dynamic_cast<wxTopLevelWindow*>(GetWx());
  if (top == nullptr || icon == nullptr) return;
  wxIcon i;
  i.CopyFromBitmap(CBitmap::ToolkitBitmap(icon));
  top->SetIcon(i);
}

// ---------------------------------------------------------------------------
// Drawing

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

// Marks the area for a later paint. The erase argument has no part in it, because a window that
// paints itself gets WM_ERASEBKGND before each WM_PAINT anyway.
void CWnd::InvalidateRect(LPCRECT rect, BOOL) {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return;
  if (rect == nullptr) {
    wx->Refresh(false);
  } else {
    wx->RefreshRect(wxRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), false);
  }
}

void CWnd::ValidateRect(LPCRECT) {}

void CWnd::UpdateWindow() {
  if (wxWindow* wx = GetWx()) wx->Update();
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn*, UINT flags) {
  // The area is marked before the window is told to paint at once; the other way round, the new
  // area would wait for the next paint.
  if ((flags & RDW_INVALIDATE) != 0) InvalidateRect(rect, (flags & RDW_ERASE) != 0);
  if ((flags & RDW_UPDATENOW) != 0) UpdateWindow();
  return m_hWnd != nullptr;
}

namespace {
// The one window whose drawing is locked (the platform has one lock).
HWND gLockedWindow = nullptr;
}  // namespace

BOOL CWnd::LockWindowUpdate() {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return m_hWnd != nullptr;
  // Another window holding the lock makes the call fail, while the same window may lock again.
  if (gLockedWindow != nullptr && gLockedWindow != m_hWnd) return FALSE;
  WindowSlot* slot = Slot();
  // Locks are counted, and only the first one freezes the window. UnlockWindowUpdate has to be
  // called as many times before it draws again.
  if (slot->lockCount++ == 0) wx->Freeze();
  gLockedWindow = m_hWnd;
  return TRUE;
}

void CWnd::UnlockWindowUpdate() {
  WindowSlot* slot = Slot();
  if (slot == nullptr || slot->lockCount == 0) return;
  if (--slot->lockCount == 0) {
    if (slot->wx != nullptr && slot->wx->IsFrozen()) slot->wx->Thaw();
    if (gLockedWindow == m_hWnd) gLockedWindow = nullptr;
  }
}

void CWnd::SetRedraw(BOOL redraw) {
  wxWindow* wx = GetWx();
  if (wx == nullptr) return;
  if (!redraw) {
    // The toolkit counts freezes, so each call with FALSE needs one with TRUE. An extra TRUE does
    // nothing, since a window that is not frozen is not thawed.
    wx->Freeze();
  } else if (wx->IsFrozen()) {
    wx->Thaw();
  }
}

// The object is new for each call and belongs to the caller, who has to give it to ReleaseDC.
CDC* CWnd::GetDC() { return new CClientDC(this); }
CDC* CWnd::GetWindowDC() { return new CWindowDC(this); }

int CWnd::ReleaseDC(CDC* dc) {
  // Ends what GetDC or GetWindowDC began. It deletes the object, so a CDC made on the stack must
  // not be passed here.
  delete dc;
  return 1;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  return m_hWnd != nullptr ? ::SetTimer(m_hWnd, id, elapse, procedure) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR id) { return m_hWnd != nullptr ? ::KillTimer(m_hWnd, id) : FALSE; }

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  // The window's own system menu: items added to it stay with the window
  // (the desktop shows no such menu; its commands arrive as WM_SYSCOMMAND).
  WindowSlot* slot = Slot();
  if (slot == nullptr) return nullptr;
  // Throws the changed menu away. Pointers given out earlier are dead after this, and the next
  // ordinary call builds the standard menu again.
  if (revert) {
    slot->systemMenu.reset();
    return nullptr;
  }
  // Built on first request and kept in the slot, so additions survive between calls and go away
  // with the window.
  if (!slot->systemMenu) {
    slot->systemMenu = std::make_unique<CMenu>();
    slot->systemMenu->CreatePopupMenu();
    slot->systemMenu->AppendMenu(MF_STRING, SC_RESTORE, "&Restore");
    slot->systemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
    slot->systemMenu->AppendMenu(MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    slot->systemMenu->AppendMenu(MF_SEPARATOR);
    slot->systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close");
  }
  return slot->systemMenu.get();
}

CMenu* CWnd::GetMenu() const {
  WindowSlot* slot = Slot();
  return slot != nullptr ? slot->menu : nullptr;
}

BOOL CWnd::SetMenu(CMenu* menu) {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return FALSE;
  slot->menu = menu;
  // SetMenu may be called many times, but the key handler is bound only once. It looks up the
  // window's menu when the key is pressed, so it follows later changes.
  if (slot->wx != nullptr && slot->wx->IsTopLevel() && !slot->menuKey) {
    slot->menuKey = true;
    HWND h = slot->hwnd;
    // F10 opens the menu wherever the focus is in the window.
    slot->wx->Bind(wxEVT_CHAR_HOOK, [h](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_F10 && e.GetModifiers() == wxMOD_NONE && ShowWindowMenu(CWnd::FromHandle(h), {-1, -1}))
        return;
      e.Skip();
    });
  }
  return TRUE;
}

void CWnd::DrawMenuBar() {}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) { return ShowMessageBox(this, text, caption, type); }

// ---------------------------------------------------------------------------
// Default handlers: each hands the message to the default handling.

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* window, UINT) {
  CurrentMessage* m = Current();
  if (m == nullptr) return nullptr;
  LRESULT result = 0;
  // The control is offered the message under its reflected number before the default colours are
  // used, so a control that colours itself also works when the parent's handler calls this base
  // version.
  if (ReflectChildNotify(window, m->message, m->wParam, m->lParam, &result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item) {
  LRESULT result = 0;
  if (item != nullptr &&
      ReflectChildNotify(FromHandle(item->hwndItem), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(item), &result))
    return;
  Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  LRESULT result = 0;
  // The control is asked first here as well. If it measures the item, the default is left out.
  if (ReflectChildNotify(GetDlgItem(id), WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item),
                         &result))
    return;
  Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcPaint() { Default(); }
UINT CWnd::OnNcHitTest(CPoint) { return static_cast<UINT>(Default()); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }

// ---------------------------------------------------------------------------
// CFrameWnd

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, LPCTSTR,
                       DWORD exStyle, CCreateContext*) {
  CREATESTRUCT cs{};
  cs.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
  // Any rectangle of four zeros counts as the default one and gives a window of 20 by 20 at the
  // origin, which the caller is expected to size later.
  bool byDefault = rect.left == rectDefault.left && rect.top == rectDefault.top && rect.right == rectDefault.right &&
                   rect.bottom == rectDefault.bottom;
  cs.x = byDefault ? 0 : rect.left;
  cs.y = byDefault ? 0 : rect.top;
  cs.cx = byDefault ? 20 : rect.right - rect.left;
  cs.cy = byDefault ? 20 : rect.bottom - rect.top;
  // A frame is a top-level window in any case, so a child style passed by mistake is taken out.
  cs.style = static_cast<LONG>(style & ~WS_CHILD);
  cs.lpszName = windowName;
  cs.lpszClass = className != nullptr ? className : "AfxFrameOrView";
  cs.dwExStyle = exStyle;
  if (!PreCreateWindow(cs)) return FALSE;
  if (!CreateWindowOf(cs, 0)) return FALSE;
  // The owner is stored in the slot, which exists only after creation. While WM_CREATE is handled,
  // GetOwner therefore does not know it yet.
  SetOwner(parent);
  return TRUE;
}

// A frame ends with its window, so it has to be made with new and never as a local variable or
// member. Nothing may use the object after this call.
void CFrameWnd::PostNcDestroy() { delete this; }
void CFrameWnd::ActivateFrame(int command) { ShowWindow(command == -1 ? SW_SHOW : command); }

// Gives an object to a toolkit window that already exists. With no object passed, a plain CWnd is
// made that belongs to the slot and is deleted with the window. Neither PreCreateWindow nor a
// WM_CREATE handler runs.
CWnd* AttachNewWindow(wxWindow* window, const char* className, DWORD style, DWORD exStyle, UINT id, const char* text,
                      CWnd* object) {
  CREATESTRUCT cs{};
  cs.lpszClass = className;
  cs.lpszName = text;
  cs.style = static_cast<LONG>(style);
  cs.dwExStyle = exStyle;
  wxRect r = window->GetRect();
  cs.x = r.x;
  cs.y = r.y;
  cs.cx = r.width;
  cs.cy = r.height;
  CWnd* target = object != nullptr ? object : new CWnd;
  WindowSlot* slot = mfc_internal::RegisterWindow(target, object == nullptr, window, cs, id);
  if (slot == nullptr) {
    // Only an object made here is deleted again; one passed in, and the toolkit window, stay with
    // the caller.
    if (object == nullptr) delete target;
    return nullptr;
  }
  return target;
}
