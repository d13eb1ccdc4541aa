/*
 * Checks screen access on a real X display: pixels read from, drawn on and inverted on the screen,
 * system-wide hot keys, and windows that belong to another client. The other client is a second X
 * connection opened in the same process, which injects keys, holds a key grab and creates a
 * window. Requests on two connections have no fixed order between them, so the tests call XSync on
 * the second one before they look at the result through the first. The last test needs no window
 * and checks how integer atoms are numbered.
 */
#include "platform/mfc/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

// Last: the X11 headers define names (None, Bool, Status) the others use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using mfc::testing::Settle;

// A frame that counts the hot keys it gets.
class Receiver : public CFrameWnd {
 public:
  std::vector<WPARAM> hotKeys;
  // wParam carries the id given to RegisterHotKey, which is what the test compares.
  LRESULT OnHotKey(WPARAM id, LPARAM) {
    hotKeys.push_back(id);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Receiver, CFrameWnd)
ON_MESSAGE(WM_HOTKEY, OnHotKey)
END_MESSAGE_MAP()

// A window that fills itself with one colour.
class Canvas : public CWnd {
 public:
  void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The three channels differ, so a mixed-up byte order shows when the pixels are read back.
    dc.FillSolidRect(&client, RGB(10, 200, 30));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Canvas, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// A second connection to the display, as another program holds one.
class OtherProgram {
 public:
  // XOpenDisplay gives null when there is no connection. Press uses the display unchecked, so a
  // test must check Get() first.
  OtherProgram() : mDisplay(XOpenDisplay(std::getenv("DISPLAY"))) {}
  ~OtherProgram() {
    if (mDisplay) XCloseDisplay(mDisplay);
  }
  Display* Get() const { return mDisplay; }
  // The modifiers go down before the key and come up after it in reverse order, so none stays held
  // for a later press. XSync returns once the server has processed the events.
  void Press(KeySym sym, bool control, bool alt) {
    KeyCode code = XKeysymToKeycode(mDisplay, sym);
    KeyCode ctrl = XKeysymToKeycode(mDisplay, XK_Control_L), altKey = XKeysymToKeycode(mDisplay, XK_Alt_L);
    if (control) XTestFakeKeyEvent(mDisplay, ctrl, True, 0);
    if (alt) XTestFakeKeyEvent(mDisplay, altKey, True, 0);
    XTestFakeKeyEvent(mDisplay, code, True, 0);
    XTestFakeKeyEvent(mDisplay, code, False, 0);
    if (alt) XTestFakeKeyEvent(mDisplay, altKey, False, 0);
    if (control) XTestFakeKeyEvent(mDisplay, ctrl, False, 0);
    XSync(mDisplay, False);
  }

 private:
  Display* mDisplay;
};

TEST(Screen, AWindowsPixelsAreReadBackFromTheScreen) {
  ASSERT_TRUE(mfc::HasScreenAccess());
  auto* frame = new Receiver;
  ASSERT_TRUE(frame->Create(nullptr, "Colour", WS_OVERLAPPEDWINDOW, CRect(40, 50, 280, 250)));
  Canvas canvas;
  ASSERT_TRUE(canvas.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), frame, 42));
  frame->ShowWindow(SW_SHOW);
  Settle(300);
  CRect on;
  canvas.GetWindowRect(&on);
  Picture picture;
  // Starts 20 pixels inside the 200 by 150 canvas, so the whole 50 by 40 block has the canvas
  // colour.
  ASSERT_TRUE(mfc::ReadScreen(on.left + 20, on.top + 20, 50, 40, picture));
  EXPECT_EQ(picture.width, 50);
  EXPECT_EQ(picture.height, 40);
  const BYTE* px = picture.Pixel(25, 20);
  // The bytes lie blue first: index 2 is red, 1 green, 0 blue.
  EXPECT_EQ(px[2], 10);  // R
  EXPECT_EQ(px[1], 200);
  EXPECT_EQ(px[0], 30);

  // Inverting a frame twice leaves the screen as it was.
  RECT band{on.left + 10, on.top + 10, on.left + 90, on.top + 60};
  ASSERT_TRUE(mfc::InvertFrame(band));
  Picture inverted;
  ASSERT_TRUE(mfc::ReadScreen(band.left, band.top, 8, 1, inverted));
  int changed = 0;
  // Counts the pixels whose green is no longer 200. A dotted line leaves some as they were, so
  // three of eight are enough.
  for (int i = 0; i < 8; ++i) changed += inverted.Pixel(i, 0)[1] != 200;
  EXPECT_GE(changed, 3);  // a dotted line
  // The same rectangle again: inverting an inverted pixel gives the old colour back.
  ASSERT_TRUE(mfc::InvertFrame(band));
  Picture restored;
  ASSERT_TRUE(mfc::ReadScreen(band.left, band.top, 1, 1, restored));
  EXPECT_EQ(restored.Pixel(0, 0)[1], 200);

  // A picture put back on the screen reads back.
  ASSERT_TRUE(mfc::FillScreenRect(RECT{on.left, on.top, on.left + 5, on.top + 5}, RGB(0, 196, 0)));
  Picture green;
  ASSERT_TRUE(mfc::ReadScreen(on.left + 2, on.top + 2, 1, 1, green));
  EXPECT_EQ(green.Pixel(0, 0)[1], 196);
  ASSERT_TRUE(mfc::PutScreenPicture(picture, on.left + 20, on.top + 20));

  EXPECT_FALSE(mfc::ReadScreen(-500, -500, 10, 10, picture));  // outside the screen
  frame->DestroyWindow();
}

TEST(Screen, AHotKeyIsReceivedFromAnInjectedKeyAndAHeldOneIsRefused) {
  auto* frame = new Receiver;
  ASSERT_TRUE(frame->Create(nullptr, "Keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)));
  OtherProgram other;
  ASSERT_NE(other.Get(), nullptr);

  ASSERT_TRUE(RegisterHotKey(frame->m_hWnd, 7, MOD_CONTROL | MOD_ALT, 'K'));
  // A different key, so the refusal can come only from id 7 being in use for this window.
  EXPECT_FALSE(RegisterHotKey(frame->m_hWnd, 7, MOD_CONTROL, 'J'));  // the id is taken
  other.Press(XK_k, true, true);
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return !frame->hotKeys.empty(); }, 5000));
  ASSERT_EQ(frame->hotKeys.size(), 1u);
  EXPECT_EQ(frame->hotKeys[0], 7u);
  other.Press(XK_k, true, false);  // without Alt: not the hot key
  // There is no event to wait for when nothing should come, so a stray hot key gets some time to
  // arrive before the count is checked.
  Settle(100);
  EXPECT_EQ(frame->hotKeys.size(), 1u);

  ASSERT_TRUE(UnregisterHotKey(frame->m_hWnd, 7));
  EXPECT_FALSE(UnregisterHotKey(frame->m_hWnd, 7));
  other.Press(XK_k, true, true);
  Settle(100);
  EXPECT_EQ(frame->hotKeys.size(), 1u);

  // Another program holds Control+Alt+L: the registration is refused.
  KeyCode l = XKeysymToKeycode(other.Get(), XK_l);
  // X lets one client hold a given key and modifier combination on a window; a second grab fails.
  // Mod1Mask is the modifier for Alt here. The XSync after it makes sure the grab is in place
  // before the toolkit's connection asks for the same one.
  XGrabKey(other.Get(), l, ControlMask | Mod1Mask, DefaultRootWindow(other.Get()), False, GrabModeAsync, GrabModeAsync);
  XSync(other.Get(), False);
  EXPECT_FALSE(RegisterHotKey(frame->m_hWnd, 8, MOD_CONTROL | MOD_ALT, 'L'));
  XUngrabKey(other.Get(), l, ControlMask | Mod1Mask, DefaultRootWindow(other.Get()));
  XSync(other.Get(), False);
  // The same call as the refused one now succeeds, so the grab was the cause, and the failed
  // attempt did not use up id 8.
  EXPECT_TRUE(RegisterHotKey(frame->m_hWnd, 8, MOD_CONTROL | MOD_ALT, 'L'));
  EXPECT_TRUE(UnregisterHotKey(frame->m_hWnd, 8));
  frame->DestroyWindow();
}

TEST(Screen, AnotherProgramsWindowIsFoundUnderThePointWithItsTitle) {
  OtherProgram other;
  ASSERT_NE(other.Get(), nullptr);
  Display* display = other.Get();
  // At 600,500 with size 120 by 80 and no border, so the point 650,540 lies inside and the bottom
  // edge is 500 + 80 = 580.
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 500, 120, 80, 0, 0, 0);
  XStoreName(display, window, "Plain title");
  const unsigned char utf8[] = "Caf\xc3\xa9 window";
  // The length leaves out the closing null, which is not part of an X text property.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, utf8, sizeof utf8 - 1);
  XMapRaised(display, window);
  XSync(display, False);
  // Mapping may take effect later than the request, for example when a window manager handles it
  // first, so the test waits until the window can be seen.
  ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return mfc::IsForeignWindowViewable(window); }, 5000));

  EXPECT_EQ(mfc::ForeignWindowAt(POINT{650, 540}), window);
  std::string title;
  ASSERT_TRUE(mfc::ReadForeignWindowTitle(window, title));
  EXPECT_EQ(title, "Caf\xc3\xa9 window") << "the UTF-8 title comes first";
  RECT rect{};
  ASSERT_TRUE(mfc::ReadForeignWindowRect(window, rect));
  EXPECT_EQ(rect.left, 600);
  EXPECT_EQ(rect.bottom, 580);
  HWND handle = mfc::ForeignWindowHandle(window);
  EXPECT_EQ(mfc::ForeignWindowId(handle), window);
  EXPECT_EQ(mfc::ForeignWindowId(nullptr), 0u);

  // With the UTF-8 property gone, the title has to come from the older name that XStoreName set.
  XDeleteProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False));
  XSync(display, False);
  ASSERT_TRUE(mfc::ReadForeignWindowTitle(window, title));
  EXPECT_EQ(title, "Plain title");
  XDestroyWindow(display, window);
  XSync(display, False);
  EXPECT_FALSE(mfc::IsForeignWindowViewable(window)) << "a window that went is no error";
  EXPECT_FALSE(mfc::ReadForeignWindowTitle(window, title));
}

TEST(Screen, AtomsOfIntegersAreTheirValue) {
  // Integer atoms run from 1 to 0xBFFF and come back unchanged. 0 is no atom, and from 0xC000 on
  // the numbers belong to atoms made from strings, so both give 0.
  EXPECT_EQ(GlobalAddAtom(MAKEINTRESOURCE(1)), 1);
  EXPECT_EQ(GlobalAddAtom(MAKEINTRESOURCE(0xBFFF)), 0xBFFF);
  EXPECT_EQ(GlobalAddAtom(MAKEINTRESOURCE(0xC000)), 0);
  EXPECT_EQ(GlobalAddAtom(MAKEINTRESOURCE(0)), 0);
}

}  // namespace
