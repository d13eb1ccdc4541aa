// Command targets, message maps and windows.
//
// Every CWnd with a window has two halves: a window of the message queue of
// platform/win32 (its HWND, which SendMessage, PostMessage and SetTimer reach
// from any thread) and, while the window toolkit runs, a toolkit window that
// shows it. Both deliver into WindowProc on the owning thread: the queue's
// messages directly, the toolkit's events translated into the same messages
// (paint, size, mouse, keys, focus, and the notifications a control sends its
// parent as WM_COMMAND / WM_NOTIFY). Without the toolkit (tests and programs
// that show nothing) a window is a hidden window of the queue only.
//
// Message maps are per-class tables: BEGIN_MESSAGE_MAP(Class, Base) ...
// END_MESSAGE_MAP(), each entry a small function that calls the class's
// handler. Lookup walks from the object's class to its bases; the first entry
// that matches the message (and, for commands and notifications, the code and
// control id) handles it. What no entry handles gets DefWindowProc, which for
// toolkit events means the toolkit's own handling; a handler that wants the
// default handling as well calls Default().
//
// Notifications from a control are first offered to the control itself
// (reflection: ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT, ON_WM_CTLCOLOR_REFLECT,
// and the owner-draw calls DrawItem / MeasureItem / CompareItem / DeleteItem of
// the control classes), then to the parent's map. Commands are routed through
// OnCmdMsg, which a class may override.
//
// All of it runs on the thread that created the window (the user-interface
// thread); only SendMessage / PostMessage may come from other threads.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinDefs.h"

class wxWindow;
class wxEvent;
class CCmdTarget;
class CWnd;
class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
class CDataExchange;
struct AFX_CMDHANDLERINFO;
struct CCreateContext;
struct TOOLINFO;

// One message as a map entry's handler sees it.
struct MessageCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// True when the entry handled the message; *result is its answer.
typedef bool (*MessageThunk)(CCmdTarget* target, const MessageCall& call, LRESULT* result);

struct MessageMapEntry {
  UINT message;  // window message, WM_COMMAND, WM_NOTIFY, or WM_REFLECT_BASE + one of them
  UINT code;     // notification code (commands and notifications)
  UINT firstId;  // control id range (commands and notifications)
  UINT lastId;
  MessageThunk thunk;  // null ends the table
};

struct MessageMap {
  const MessageMap* (*base)();
  const MessageMapEntry* entries;
};

// The parent's notification as OnCmdMsg passes it on (code = MAKELONG(code, WM_NOTIFY)).
struct NotifyCall {
  NMHDR* header;
  LRESULT* result;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const MessageMap* GetThisMessageMap(); \
  const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const MessageMap* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                 \
  { 0, 0, 0, 0, nullptr }                                                 \
  }                                                                       \
  ;                                                                       \
  static const MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                            \
  }

// The body of an entry: `self` is the object as its class, `m` the message,
// `r` the result.
#define MFC_ENTRY_THUNK(...)                                             \
  [](CCmdTarget* target_, const MessageCall& m, LRESULT* r) -> bool {    \
    [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(target_); \
    (void)m;                                                             \
    (void)r;                                                             \
    __VA_ARGS__                                                          \
  }
#define MFC_ID(id) static_cast<UINT>(static_cast<WORD>(id))
#define MFC_CODE(code) static_cast<UINT>(static_cast<WORD>(code))

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, fn)                                                             \
  { WM_COMMAND, 0, MFC_ID(id), MFC_ID(id), MFC_ENTRY_THUNK(self->fn(); return true;) } \
  ,
#define ON_COMMAND_RANGE(id, idLast, fn)                                                                 \
  {                                                                                                      \
    WM_COMMAND, 0, MFC_ID(id), MFC_ID(idLast),                                                           \
        MFC_ENTRY_THUNK(self->fn(static_cast<UINT>(LOWORD(static_cast<DWORD>(m.wParam)))); return true;) \
  }                                                                                                      \
  ,
#define ON_CONTROL(code, id, fn)                                                                    \
  { WM_COMMAND, MFC_CODE(code), MFC_ID(id), MFC_ID(id), MFC_ENTRY_THUNK(self->fn(); return true;) } \
  ,
#define ON_CONTROL_RANGE(code, id, idLast, fn)                                                           \
  {                                                                                                      \
    WM_COMMAND, MFC_CODE(code), MFC_ID(id), MFC_ID(idLast),                                              \
        MFC_ENTRY_THUNK(self->fn(static_cast<UINT>(LOWORD(static_cast<DWORD>(m.wParam)))); return true;) \
  }                                                                                                      \
  ,
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

// Notifications (WM_NOTIFY): void fn(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                                        \
  {                                                                                    \
    WM_NOTIFY, MFC_CODE(code), MFC_ID(id), MFC_ID(id),                                 \
        MFC_ENTRY_THUNK(self->fn(reinterpret_cast<NMHDR*>(m.lParam), r); return true;) \
  }                                                                                    \
  ,
#define ON_NOTIFY_RANGE(code, id, idLast, fn)                                                                        \
  {                                                                                                                  \
    WM_NOTIFY, MFC_CODE(code), MFC_ID(id), MFC_ID(idLast),                                                           \
        MFC_ENTRY_THUNK(NMHDR* h = reinterpret_cast<NMHDR*>(m.lParam); self->fn(static_cast<UINT>(h->idFrom), h, r); \
                        return true;)                                                                                \
  }                                                                                                                  \
  ,

// Notifications whose handler answers whether it took them: BOOL fn(UINT id,
// NMHDR*, LRESULT*). The ids are not cut to 16 bits, so that a range can
// take the tool ids of a window's tool tips ((row + 1) << 16 | ...).
#define ON_NOTIFY_EX_RANGE(code, id, idLast, fn)                                       \
  {                                                                                    \
    WM_NOTIFY, MFC_CODE(code), static_cast<UINT>(id), static_cast<UINT>(idLast),       \
        MFC_ENTRY_THUNK(NMHDR* h = reinterpret_cast<NMHDR*>(m.lParam);                 \
                        return self->fn(static_cast<UINT>(h->idFrom), h, r) != FALSE;) \
  }                                                                                    \
  ,

// Reflected notifications, handled by the control that sent them.
#define ON_CONTROL_REFLECT(code, fn)                                                                     \
  { WM_REFLECT_BASE + WM_COMMAND, MFC_CODE(code), 0, 0xFFFF, MFC_ENTRY_THUNK(self->fn(); return true;) } \
  ,
// The handler answers whether the parent is spared the notification.
#define ON_CONTROL_REFLECT_EX(code, fn)                                                                     \
  { WM_REFLECT_BASE + WM_COMMAND, MFC_CODE(code), 0, 0xFFFF, MFC_ENTRY_THUNK(return self->fn() != FALSE;) } \
  ,
#define ON_NOTIFY_REFLECT(code, fn)                                                    \
  {                                                                                    \
    WM_REFLECT_BASE + WM_NOTIFY, MFC_CODE(code), 0, 0xFFFF,                            \
        MFC_ENTRY_THUNK(self->fn(reinterpret_cast<NMHDR*>(m.lParam), r); return true;) \
  }                                                                                    \
  ,
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                    \
  {                                                                                       \
    WM_REFLECT_BASE + WM_NOTIFY, MFC_CODE(code), 0, 0xFFFF,                               \
        MFC_ENTRY_THUNK(return self->fn(reinterpret_cast<NMHDR*>(m.lParam), r) != FALSE;) \
  }                                                                                       \
  ,
// HBRUSH CtlColor(CDC*, UINT): a null brush leaves the parent to colour it.
#define ON_WM_CTLCOLOR_REFLECT()                                                                         \
  {                                                                                                      \
    WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                                              \
        MFC_ENTRY_THUNK(HBRUSH b = self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam)),      \
                                                  CWnd::CtlColorKind(m.message));                        \
                        if (b == nullptr) return false; *r = reinterpret_cast<LRESULT>(b); return true;) \
  }                                                                                                      \
  ,

// User messages: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, fn)                                                                             \
  { static_cast<UINT>(message), 0, 0, 0, MFC_ENTRY_THUNK(*r = self->fn(m.wParam, m.lParam); return true;) } \
  ,

// Window messages.
#define MFC_POINT(l) CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))
#define ON_WM_CREATE()                                                                                                 \
  {                                                                                                                    \
    WM_CREATE, 0, 0, 0, MFC_ENTRY_THUNK(*r = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(m.lParam)); return true;) \
  }                                                                                                                    \
  ,
#define ON_WM_DESTROY()                                                     \
  { WM_DESTROY, 0, 0, 0, MFC_ENTRY_THUNK(self->OnDestroy(); return true;) } \
  ,
#define ON_WM_NCDESTROY()                                                       \
  { WM_NCDESTROY, 0, 0, 0, MFC_ENTRY_THUNK(self->OnNcDestroy(); return true;) } \
  ,
#define ON_WM_CLOSE()                                                   \
  { WM_CLOSE, 0, 0, 0, MFC_ENTRY_THUNK(self->OnClose(); return true;) } \
  ,
#define ON_WM_PAINT()                                                   \
  { WM_PAINT, 0, 0, 0, MFC_ENTRY_THUNK(self->OnPaint(); return true;) } \
  ,
#define ON_WM_ERASEBKGND()                                                                                       \
  {                                                                                                              \
    WM_ERASEBKGND, 0, 0, 0,                                                                                      \
        MFC_ENTRY_THUNK(*r = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam))); return true;) \
  }                                                                                                              \
  ,
#define ON_WM_SIZE()                                                                                               \
  {                                                                                                                \
    WM_SIZE, 0, 0, 0,                                                                                              \
        MFC_ENTRY_THUNK(self->OnSize(static_cast<UINT>(m.wParam), GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)); \
                        return true;)                                                                              \
  }                                                                                                                \
  ,
#define ON_WM_MOVE()                                                                                                \
  { WM_MOVE, 0, 0, 0, MFC_ENTRY_THUNK(self->OnMove(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)); return true;) } \
  ,
#define ON_WM_TIMER()                                                                                  \
  { WM_TIMER, 0, 0, 0, MFC_ENTRY_THUNK(self->OnTimer(static_cast<UINT_PTR>(m.wParam)); return true;) } \
  ,
#define MFC_MOUSE_ENTRY(msg, fn)                                                                              \
  { msg, 0, 0, 0, MFC_ENTRY_THUNK(self->fn(static_cast<UINT>(m.wParam), MFC_POINT(m.lParam)); return true;) } \
  ,
#define ON_WM_MOUSEMOVE() MFC_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() MFC_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() MFC_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() MFC_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() MFC_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() MFC_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() MFC_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() MFC_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() MFC_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() MFC_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define MFC_KEY_ENTRY(msg, fn)                                                                                         \
  {                                                                                                                    \
    msg, 0, 0, 0,                                                                                                      \
        MFC_ENTRY_THUNK(self->fn(static_cast<UINT>(m.wParam), static_cast<UINT>(LOWORD(static_cast<DWORD>(m.lParam))), \
                                 static_cast<UINT>(HIWORD(static_cast<DWORD>(m.lParam))));                             \
                        return true;)                                                                                  \
  }                                                                                                                    \
  ,
#define ON_WM_KEYDOWN() MFC_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() MFC_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() MFC_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SETFOCUS()                                                                                    \
  {                                                                                                         \
    WM_SETFOCUS, 0, 0, 0,                                                                                   \
        MFC_ENTRY_THUNK(self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam))); return true;) \
  }                                                                                                         \
  ,
#define ON_WM_KILLFOCUS()                                                                                    \
  {                                                                                                          \
    WM_KILLFOCUS, 0, 0, 0,                                                                                   \
        MFC_ENTRY_THUNK(self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam))); return true;) \
  }                                                                                                          \
  ,
#define ON_WM_SHOWWINDOW()                                                                                          \
  {                                                                                                                 \
    WM_SHOWWINDOW, 0, 0, 0,                                                                                         \
        MFC_ENTRY_THUNK(self->OnShowWindow(static_cast<BOOL>(m.wParam), static_cast<UINT>(m.lParam)); return true;) \
  }                                                                                                                 \
  ,
#define ON_WM_ENABLE()                                                                               \
  { WM_ENABLE, 0, 0, 0, MFC_ENTRY_THUNK(self->OnEnable(static_cast<BOOL>(m.wParam)); return true;) } \
  ,
#define ON_WM_CTLCOLOR()                                                                                \
  {                                                                                                     \
    WM_CTLCOLOR, 0, 0, 0,                                                                               \
        MFC_ENTRY_THUNK(HBRUSH b = self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam)),   \
                                                    CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)), \
                                                    CWnd::CtlColorKind(m.message));                     \
                        *r = reinterpret_cast<LRESULT>(b); return true;)                                \
  }                                                                                                     \
  ,
#define ON_WM_DRAWITEM()                                                                                            \
  {                                                                                                                 \
    WM_DRAWITEM, 0, 0, 0,                                                                                           \
        MFC_ENTRY_THUNK(self->OnDrawItem(static_cast<int>(m.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam)); \
                        return true;)                                                                               \
  }                                                                                                                 \
  ,
#define ON_WM_MEASUREITEM()                                                                                   \
  {                                                                                                           \
    WM_MEASUREITEM, 0, 0, 0,                                                                                  \
        MFC_ENTRY_THUNK(                                                                                      \
            self->OnMeasureItem(static_cast<int>(m.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam)); \
            return true;)                                                                                     \
  }                                                                                                           \
  ,
#define MFC_SCROLL_ENTRY(msg, fn)                                                                                    \
  {                                                                                                                  \
    msg, 0, 0, 0,                                                                                                    \
        MFC_ENTRY_THUNK(self->fn(static_cast<UINT>(LOWORD(static_cast<DWORD>(m.wParam))),                            \
                                 static_cast<UINT>(HIWORD(static_cast<DWORD>(m.wParam))),                            \
                                 reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)))); \
                        return true;)                                                                                \
  }                                                                                                                  \
  ,
#define ON_WM_HSCROLL() MFC_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() MFC_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
#define ON_WM_SYSCOMMAND()                                                                                             \
  { WM_SYSCOMMAND, 0, 0, 0, MFC_ENTRY_THUNK(self->OnSysCommand(static_cast<UINT>(m.wParam), m.lParam); return true;) } \
  ,
#define ON_WM_CONTEXTMENU()                                                                                           \
  {                                                                                                                   \
    WM_CONTEXTMENU, 0, 0, 0,                                                                                          \
        MFC_ENTRY_THUNK(self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam)), MFC_POINT(m.lParam)); \
                        return true;)                                                                                 \
  }                                                                                                                   \
  ,
#define ON_WM_SETCURSOR()                                                                                \
  {                                                                                                      \
    WM_SETCURSOR, 0, 0, 0,                                                                               \
        MFC_ENTRY_THUNK(*r = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam)),       \
                                               static_cast<UINT>(LOWORD(static_cast<DWORD>(m.lParam))),  \
                                               static_cast<UINT>(HIWORD(static_cast<DWORD>(m.lParam)))); \
                        return true;)                                                                    \
  }                                                                                                      \
  ,
#define ON_WM_ACTIVATE()                                                                           \
  {                                                                                                \
    WM_ACTIVATE, 0, 0, 0,                                                                          \
        MFC_ENTRY_THUNK(self->OnActivate(static_cast<UINT>(LOWORD(static_cast<DWORD>(m.wParam))),  \
                                         CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)),       \
                                         static_cast<BOOL>(HIWORD(static_cast<DWORD>(m.wParam)))); \
                        return true;)                                                              \
  }                                                                                                \
  ,
#define ON_WM_GETDLGCODE()                                                             \
  { WM_GETDLGCODE, 0, 0, 0, MFC_ENTRY_THUNK(*r = self->OnGetDlgCode(); return true;) } \
  ,
#define ON_WM_DEVICECHANGE()                                                                                      \
  {                                                                                                               \
    WM_DEVICECHANGE, 0, 0, 0,                                                                                     \
        MFC_ENTRY_THUNK(*r = self->OnDeviceChange(static_cast<UINT>(m.wParam), static_cast<DWORD_PTR>(m.lParam)); \
                        return true;)                                                                             \
  }                                                                                                               \
  ,

// The non-client area, as windows with a frame of their own draw it (the
// control bars), and the changes of position and of the mouse capture.
#define ON_WM_NCPAINT()                                                   \
  { WM_NCPAINT, 0, 0, 0, MFC_ENTRY_THUNK(self->OnNcPaint(); return true;) } \
  ,
#define ON_WM_NCHITTEST()                                                                                  \
  { WM_NCHITTEST, 0, 0, 0, MFC_ENTRY_THUNK(*r = static_cast<LRESULT>(self->OnNcHitTest(MFC_POINT(m.lParam))); \
                                           return true;) }                                                 \
  ,
#define ON_WM_NCCALCSIZE()                                                                                     \
  {                                                                                                            \
    WM_NCCALCSIZE, 0, 0, 0,                                                                                    \
        MFC_ENTRY_THUNK(self->OnNcCalcSize(static_cast<BOOL>(m.wParam),                                        \
                                           reinterpret_cast<NCCALCSIZE_PARAMS*>(m.lParam));                    \
                        return true;)                                                                          \
  }                                                                                                            \
  ,
#define MFC_NC_MOUSE_ENTRY(msg, fn)                                                                           \
  { msg, 0, 0, 0, MFC_ENTRY_THUNK(self->fn(static_cast<UINT>(m.wParam), MFC_POINT(m.lParam)); return true;) } \
  ,
#define ON_WM_NCLBUTTONDOWN() MFC_NC_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONDBLCLK() MFC_NC_MOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_WINDOWPOSCHANGED()                                                                              \
  {                                                                                                           \
    WM_WINDOWPOSCHANGED, 0, 0, 0,                                                                             \
        MFC_ENTRY_THUNK(self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(m.lParam)); return true;)      \
  }                                                                                                           \
  ,
#define ON_WM_CAPTURECHANGED()                                                                                \
  {                                                                                                           \
    WM_CAPTURECHANGED, 0, 0, 0,                                                                               \
        MFC_ENTRY_THUNK(self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam))); return true;) \
  }                                                                                                           \
  ,

// The control-colour family as one reflected message; the kind is CTLCOLOR_*.
#define WM_CTLCOLOR 0x0019
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

#define afx_msg

// The notification code of a command from a menu, an accelerator or a button bar.
#define CN_COMMAND 0

// Given to OnCmdMsg, asks only whether a handler is there: the target that
// has it is filled in and nothing is called.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget = nullptr;
};

class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // Routes a command (code: the notification code; MAKELONG(code, WM_NOTIFY)
  // with extra = NotifyCall* for a notification) to this object's map. With
  // handlerInfo, only looks whether the map has a handler.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

  // Finds the handler of a message in this object's maps and calls it.
  bool DispatchMessageMap(UINT message, UINT code, UINT id, const MessageCall& call, LRESULT* result);
  // The entry that would handle a message; null for none.
  const MessageMapEntry* FindMessageMapEntry(UINT message, UINT code, UINT id) const;

 protected:
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const;
};

struct WindowSlot;

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT: as the class library converts
  // The object of a window; windows made from a template have one of their
  // control class until a member object takes them over.
  static CWnd* FromHandle(HWND window);
  static CWnd* FromHandlePermanent(HWND window);
  // The toolkit's window; null for hidden windows and without the toolkit.
  wxWindow* GetWx() const;

  // Creation. A null class name makes a plain window that paints itself;
  // "Button", "Static", "Edit", "ComboBox", "ListBox", "SysListView32",
  // "SysTreeView32", "msctls_trackbar32", "msctls_progress32",
  // "SysTabControl32", "tooltips_class32" make controls.
  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      CCreateContext* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int cx, int cy,
                HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow();
  // Files dropped on the window arrive as WM_DROPFILES (Shell.h).
  void DragAcceptFiles(BOOL accept = TRUE);
  virtual void PostNcDestroy();

  // This object takes over an existing window (made from a template).
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  BOOL Attach(HWND window);
  HWND Detach();

  // Messages.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default handling of the message being handled now.
  LRESULT Default();
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Offers a notification to the control that sent it; true when it took it.
  static BOOL ReflectChildNotify(CWnd* child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  static UINT CtlColorKind(UINT ctlColorMessage);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

  // Enables each child control as the target's update handler of its id
  // says (CmdUI.h); a control without a handler is disabled when asked.
  void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

  // Data exchange.
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Family.
  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* window) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner);
  CWnd* SetParent(CWnd* parent);
  CWnd* GetTopLevelParent() const;
  CWnd* GetWindow(UINT relation) const;
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  BOOL IsChild(const CWnd* window) const;
  static CWnd* GetDesktopWindow();
  static CWnd* GetActiveWindow();
  static CWnd* GetForegroundWindow();
  static CWnd* WindowFromPoint(POINT point);

  // State.
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  void SetForegroundWindow();
  void BringWindowToTop();
  void SetActiveWindow();

  // Geometry: child windows in their parent's client coordinates, top-level
  // windows on the screen.
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const;
  void ScreenToClient(LPRECT rect) const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
  void CenterWindow(CWnd* alternateOwner = nullptr);
  // The window's shape: a region the window takes over (null: rectangular).
  int SetWindowRgn(HRGN region, BOOL redraw);
  int GetWindowRgn(HRGN region) const;

  // Text.
  void SetWindowText(LPCTSTR text);
  int GetWindowText(LPTSTR text, int size) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, LPCTSTR text);
  int GetDlgItemText(int id, CString& text) const;
  int GetDlgItemText(int id, LPTSTR text, int size) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int firstId, int lastId, int checkId);
  int GetCheckedRadioButton(int firstId, int lastId);
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  void SetIcon(HICON icon, BOOL big);

  // Drawing.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void ValidateRect(LPCRECT rect);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL LockWindowUpdate();
  void UnlockWindowUpdate();
  void SetRedraw(BOOL redraw = TRUE);
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);

  // Timers of this window (WM_TIMER, or the procedure).
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Menus.
  CMenu* GetSystemMenu(BOOL revert) const;
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);
  void DrawMenuBar();

  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

  // Tool tips of the window's own parts: while enabled, the mouse over the
  // window asks OnToolHitTest for the tool under it (-1: none); on a new
  // tool the window gets TTN_NEEDTEXTA (NMTTDISPINFO, idFrom the tool id)
  // and shows the text it answers as its tip.
  BOOL EnableToolTips(BOOL enable = TRUE);
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;
  // What the mouse at `point` (client coordinates) shows; the tip text, empty
  // for none. The toolkit's mouse moves arrive here.
  CString TrackToolTip(CPoint point);

  // Handlers the maps reach (afx_msg in the class library's style).
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMButtonDown(UINT flags, CPoint point);
  afx_msg void OnMButtonUp(UINT flags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg void OnKillFocus(CWnd* newWindow);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnEnable(BOOL enable);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg UINT OnGetDlgCode();
  afx_msg BOOL OnDeviceChange(UINT event, DWORD_PTR data);
  afx_msg void OnNcPaint();
  afx_msg UINT OnNcHitTest(CPoint point);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  afx_msg void OnWindowPosChanged(WINDOWPOS* position);
  afx_msg void OnCaptureChanged(CWnd* window);

  // Internal: the window's record beside the queue's window.
  WindowSlot* Slot() const;

 protected:
  static const MessageMap* GetThisMessageMap();
  const MessageMap* GetMessageMap() const override;

  // Creates this object's window of the given class (no PreCreateWindow).
  BOOL CreateWindowOf(const CREATESTRUCT& cs, UINT id);

 private:
  friend struct WindowSlot;
  friend class CDialog;
  CWnd* m_owner = nullptr;
};

// A static rectangle that asks the default position and size.
extern const CRect rectDefault;

// Gives a window made by the toolkit layer its CWnd (an object of the
// control class that fits the class name, owned by the window).
CWnd* AttachNewWindow(wxWindow* window, const char* className, DWORD style, DWORD exStyle, UINT id, const char* text,
                      CWnd* object);

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  // With the toolkit running a frame window of the toolkit (shown only with
  // WS_VISIBLE or ShowWindow); without it a hidden window of the queue.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
              CWnd* parent = nullptr, LPCTSTR menuName = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);
  // Frames free themselves with their window.
  void PostNcDestroy() override;
  // Places the dock bars along the edges (top and bottom across the whole
  // width, left and right between them) and the pane child
  // (AFX_IDW_PANE_FIRST) in what is left.
  virtual void RecalcLayout(BOOL notify = TRUE);
  void ActivateFrame(int command = -1);

  // Docking (ControlBars.h): the dock bars of the sides `dockStyle` names
  // (CBRS_ALIGN_*), bars docked to them, floated in mini frames, shown and
  // hidden.
  void EnableDocking(DWORD dockStyle);
  void DockControlBar(class CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
  void FloatControlBar(class CControlBar* bar, CPoint point, DWORD style = 0x2000 /* CBRS_ALIGN_TOP */);
  void ShowControlBar(class CControlBar* bar, BOOL show, BOOL delay);
  // The dock bar of an id (AFX_IDW_DOCKBAR_*), null when docking is not enabled there.
  class CDockBar* GetDockBar(UINT id) const;

 protected:
  DECLARE_MESSAGE_MAP()
  afx_msg void OnSize(UINT type, int cx, int cy);

 private:
  class CDockBar* m_dockBars[4] = {};
  bool m_inRecalcLayout = false;
};

// The data exchange between a dialog's members and its controls.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  // Ends the exchange: UpdateData answers FALSE.
  [[noreturn]] void Fail();
  int m_idLastControl = 0;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
