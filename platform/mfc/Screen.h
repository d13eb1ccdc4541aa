// The whole display: reading its pixels and the pointer's picture, drawing
// straight onto it (rubber bands over other programs' windows), and
// system-wide hot keys.
//
// All of this needs an X11 display (the toolkit's, under Xvfb or an X11
// desktop). Where the toolkit runs on another kind of display, or none, every
// call fails: reads give false, hot keys are refused.
//
// Hot keys: RegisterHotKey grabs the key with its modifiers on the root window
// (with and without Caps Lock and Num Lock, so those do not matter); a press
// anywhere posts WM_HOTKEY (wParam: the id) to the window through its message
// queue. A combination that another program holds is refused (false), never
// kept as if registered. Calls come from the toolkit's thread.
#pragma once

#include <string>

#include "platform/mfc/Resources.h"
#include "platform/mfc/WinDefs.h"

#define WM_HOTKEY 0x0312
#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND window, int id);

// Global atoms as hot keys use them: an integer atom is its own value (1 to
// 0xBFFF); texts are not kept, so they give 0.
typedef WORD ATOM;
ATOM GlobalAddAtom(LPCTSTR name);
ATOM GlobalDeleteAtom(ATOM atom);

namespace mfc {

// Whether the display is one these calls can work with.
bool HasScreenAccess();
// The rectangle's pixels (clipped to the screen) as 32-bit pixels; false when
// the screen cannot be read or the rectangle lies outside it.
bool ReadScreen(int x, int y, int width, int height, Picture& out);
// The pointer's position on the screen, its picture and hot spot; false when
// none can be read.
bool ReadPointer(POINT& position, Picture& picture, POINT& hotSpot);

// Drawing on the display above every window. Each gives false when the
// display cannot be drawn on.
// A dotted rectangle drawn so that drawing it again erases it.
bool InvertFrame(const RECT& rect);
bool FillScreenRect(const RECT& rect, COLORREF colour);
// Puts the picture back at (x, y), as a snapshot restores the screen.
bool PutScreenPicture(const Picture& picture, int x, int y);

// Other programs' windows, known by their X11 ids. A handle made by
// ForeignWindowHandle names such a window; it never equals a handle of this
// program's own windows, and nothing but these calls accepts it.
HWND ForeignWindowHandle(unsigned long xid);
// The X11 id of a foreign window's handle; 0 for any other handle.
unsigned long ForeignWindowId(HWND window);
// The top-level window under the screen point, topmost first: the window the
// window manager manages (the one with WM_STATE), else the top-level window
// itself; 0 when there is none or no X11 display.
unsigned long ForeignWindowAt(POINT point);
// The window's outer rectangle on the screen; false when it cannot be read.
bool ReadForeignWindowRect(unsigned long xid, RECT& rect);
// Whether the window exists and is mapped with all its ancestors.
bool IsForeignWindowViewable(unsigned long xid);
// The window's title (_NET_WM_NAME in UTF-8, else WM_NAME); false when the
// window has none or cannot be read.
bool ReadForeignWindowTitle(unsigned long xid, std::string& title);

}  // namespace mfc
