/*
 * Checks the rectangle arithmetic of screen capture on a screen size set by the test, then works
 * on real windows: it captures pixels, injects a hot key and draws drag indicators. Shown puts up
 * a frame with a Canvas of one known colour, and later pixel checks compare against that colour at
 * positions relative to the canvas. Slides are rendered from a temporary bitmap file and need no
 * window. The hot key test opens a second X connection, which plays the part of the keyboard and
 * of a competing program.
 */
#include "winkit/ScreenCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/mfc/Screen.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "winkit/HotKeys.h"

// Last: the X11 headers define names (None, Bool, Status) the others use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using mfc::testing::Settle;

// A capture on a screen of a size the test chooses, with the pointer where
// the test puts it.
class FixedScreen : public CScreenCapture {
 public:
  // Overwrites the screen size held by the base class, so that the limits below follow from these
  // numbers and not from the real display.
  FixedScreen(uint16_t width, uint16_t height) {
    mScreenWidth = width;
    mScreenHeight = height;
  }
  POINT cursor{0, 0};

 protected:
  // Reports success with the stored point, which keeps the real pointer out of the mouse mode
  // cases.
  bool CursorPosition(POINT& point) const override {
    point = cursor;
    return true;
  }
};

TEST(ScreenCapture, RectangleRulesOnAKnownScreen) {
  FixedScreen s(1024, 768);
  EXPECT_EQ(s.GetBlockSize(), 4);
  // 5 is refused and the old value stays, while 16 is accepted. The size goes back to 4 afterwards
  // because the table below counts on multiples of 4.
  s.SetBlockSize(5);
  EXPECT_EQ(s.GetBlockSize(), 4);
  s.SetBlockSize(16);
  EXPECT_EQ(s.GetBlockSize(), 16);
  s.SetBlockSize(4);

  // The whole screen, rounded down, at the origin.
  FixedScreen odd(1023, 767);
  EXPECT_EQ(odd.GetWidth(), 1020);
  EXPECT_EQ(odd.GetHeight(), 764);
  EXPECT_EQ(odd.GetX(), 0);
  EXPECT_EQ(odd.GetY(), 0);

  // Widths round up to a multiple of 4 and the rectangle is pushed back onto the screen: 50
  // becomes 52, and x = 1000 becomes 1024 - 52 = 972. In mouse mode the rectangle is centred on
  // the pointer and then limited: 500 - 50 = 450, 10 - 50 gives 0, and 1000 - 50 = 950 is cut to
  // 1024 - 100 = 924.
  struct Case {
    EScreenCapture mode;
    uint16_t x, y, width, height;
    LONG cursorX;
    uint16_t wantX, wantWidth;
  } cases[] = {
      {kScreenCaptureRect, 1000, 0, 50, 40, 0, 972, 52},
      {kScreenCaptureRect, 100, 0, 30, 40, 0, 100, 32},  // the smallest width
      {kScreenCaptureRect, 100, 0, 50, 0, 0, 0, 52},     // no height: no place
      {kScreenCaptureRect, 0, 0, 2000, 40, 0, 0, 1024},  // wider than the screen
      {kScreenCaptureMouse, 0, 0, 100, 100, 10, 0, 100},
      {kScreenCaptureMouse, 0, 0, 100, 100, 1000, 924, 100},
      {kScreenCaptureMouse, 0, 0, 100, 100, 500, 450, 100},
  };
  for (const Case& c : cases) {
    s.SetCapture(c.mode);
    s.SetX(c.x);
    s.SetY(c.y);
    s.SetWidth(c.width);
    s.SetHeight(c.height);
    s.cursor = POINT{c.cursorX, 300};
    // Asked only after every setter has run, since x depends on the width, the height and the
    // pointer as well as on SetX.
    EXPECT_EQ(s.GetX(), c.wantX) << c.mode << " x " << c.x << " w " << c.width << " cursor " << c.cursorX;
    EXPECT_EQ(s.GetWidth(), c.wantWidth) << c.mode << " x " << c.x << " w " << c.width;
  }
  EXPECT_EQ(s.AdjustWidth(50, true), 52);
  EXPECT_EQ(s.AdjustWidth(50, false), 48);
  // Rounding down would give 8, but the smallest width of 32 wins.
  EXPECT_EQ(s.AdjustWidth(10, false), 32);
}

// A window that fills itself with one colour and hands hot keys on.
class Canvas : public CWnd {
 public:
  // Not owned; while it is null, hot key messages are swallowed.
  CHotKeyListener* keys = nullptr;
  void OnPaint() {
    // CPaintDC also validates the window; without it WM_PAINT would keep coming back.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The pixel checks further down rely on this colour: green 200 and red 10.
    dc.FillSolidRect(&client, RGB(10, 200, 30));
  }
  LRESULT OnHotKey(WPARAM id, LPARAM) {
    // For WM_HOTKEY, wParam carries the identifier the key was registered with.
    if (keys) keys->Process(static_cast<int>(id));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Canvas, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_HOTKEY, OnHotKey)
END_MESSAGE_MAP()

struct Shown {
  Shown() {
    // Lives on the heap without a delete, because an MFC frame window deletes itself when its
    // window is destroyed.
    frame = new CFrameWnd;
    frame->Create(nullptr, "Capture", WS_OVERLAPPEDWINDOW, CRect(60, 60, 400, 360));
    canvas.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), frame, 42);
    frame->ShowWindow(SW_SHOW);
    Settle(300);
    // Screen coordinates, read after the window has settled; the tests add their offsets to them.
    canvas.GetWindowRect(&on);
  }
  // The body runs before the members are destroyed, so the child window is gone before the canvas
  // object is.
  ~Shown() { frame->DestroyWindow(); }
  CFrameWnd* frame;
  Canvas canvas;
  CRect on;
};

TEST(ScreenCapture, ARectangleOfTheScreenWithAWhiteStripBeyondIt) {
  Shown shown;
  CScreenCapture capture;
  capture.SetColor(kColorRgb32);
  capture.SetNegativeHeight(true);
  capture.SetCapture(kScreenCaptureRect);
  capture.SetX(static_cast<uint16_t>(shown.on.left + 10));
  capture.SetY(static_cast<uint16_t>(shown.on.top + 10));
  capture.SetWidth(100);
  capture.SetHeight(80);
  // 40 pixels wider than the capture, so columns 100 to 139 of a bitmap row have no screen
  // content.
  capture.SetBitmapWidth(140);
  ASSERT_EQ(capture.GetWidth(), 100);
  ASSERT_TRUE(capture.Capture());
  const unsigned char* buffer = capture.GetBuffer();
  ASSERT_NE(buffer, nullptr);
  // Row 40, column 50, with rows of 140 pixels of 4 bytes in blue, green, red order. The row
  // length is the bitmap width, not the capture width.
  const unsigned char* inside = buffer + (40 * 140 + 50) * 4;
  EXPECT_EQ(inside[1], 200);
  EXPECT_EQ(inside[2], 10);
  const unsigned char* strip = buffer + (40 * 140 + 120) * 4;  // right of the capture
  EXPECT_EQ(strip[0], 255);
  EXPECT_EQ(strip[1], 255);

  // A window to capture that is minimised or gone gives nothing.
  CScreenCapture window;
  window.SetCapture(kScreenCaptureWindow);
  window.SetWindow(shown.frame->m_hWnd);
  EXPECT_GT(window.GetWidth(), 0);
  window.SetWindow(nullptr);
  EXPECT_EQ(window.GetWidth(), 0);
  EXPECT_FALSE(window.Capture());
}

TEST(ScreenCapture, SlidesStartAfterTheOnesBeforeAndFillTheirAspect) {
  win32::testing::TempHome home;
  Picture red;
  red.width = 400, red.height = 300;
  red.bgra.assign(400 * 300 * 4, 0);
  for (int i = 0; i < 400 * 300; ++i) red.bgra[i * 4 + 2] = 230, red.bgra[i * 4 + 3] = 255;
  std::string path = home.Path("slide.bmp");
  std::vector<BYTE> bmp = WriteBmp(red);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  CSlideShowFeeder show;
  // The arguments are seconds and aspect, where 0 keeps the picture's own. With 2, 3 and 5 seconds
  // the slides start at 0, 2 and 5, and the fourth at 10.
  show.AddFile(path.c_str(), 2, 0);
  show.AddFile(path.c_str(), 3, 0);
  show.AddFile(path.c_str(), 5, 16.0 / 9.0);
  show.AddFile(home.Path("missing.bmp").c_str(), 1, 0);
  EXPECT_EQ(show.GetStartTime(0), 0);
  EXPECT_EQ(show.GetStartTime(1), 2);
  EXPECT_EQ(show.GetStartTime(2), 5);
  double start = -1, end = -1;
  EXPECT_FALSE(show.Render(0, start, end));  // no bitmap size yet
  show.SetBitmapWidth(320);
  show.SetBitmapHeight(240);
  show.SetColor(kColorRgb32);
  show.SetNegativeHeight(true);
  // At 16:9 a width of 320 needs 180 lines, which leaves bars of 30 lines above and below; row 2
  // lies in the upper one.
  ASSERT_TRUE(show.Render(2, start, end));
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 10);
  // A 16:9 slide in a 4:3 output: bars above and below.
  EXPECT_EQ(show.GetBuffer()[(2 * 320 + 160) * 4 + 2], 0);
  ASSERT_TRUE(show.Render(0, start, end));
  // Its own 4:3 fills the output: red to the edges.
  const unsigned char* buffer = show.GetBuffer();
  EXPECT_GT(buffer[(2 * 320 + 160) * 4 + 2], 200);
  EXPECT_GT(buffer[(120 * 320 + 2) * 4 + 2], 200);
  // AddFile took the missing file without complaint, so the failure shows up at rendering.
  EXPECT_FALSE(show.Render(3, start, end));  // unreadable picture
  EXPECT_EQ(start, 10);                      // times are set before the picture is read
  EXPECT_FALSE(show.Render(4, start, end));  // no such slide
}

TEST(HotKeys, AnInjectedKeyIsBroadcastWithItsFlag) {
  Shown shown;
  CHotKeyListener keys;
  shown.canvas.keys = &keys;
  keys.SetWindow(shown.canvas.m_hWnd);
  struct Heard : CListener {
    std::vector<uintptr_t> flags;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      // The flag travels in the pointer argument itself; p is converted back to a number and must
      // not be dereferenced.
      if (message == kHotKeyMessage) flags.push_back(reinterpret_cast<uintptr_t>(p));
      return CListener::ListenToMessage(message, p, q);
    }
  } heard;
  keys.AddListener(&heard);
  ASSERT_TRUE(keys.Add(0x12345, true, true, false, 'H'));
  EXPECT_FALSE(keys.Add(0, true, true, false, 'G'));  // no identifier: refused, not kept
  EXPECT_EQ(keys.GetCount(), 1);
  // An entry is found by the low 16 bits of its flag: 0x12345 & 0xFFFF = 0x2345.
  EXPECT_EQ(keys.GetFlagById(0x2345), 0x12345u);
  keys.Process(99);  // no entry has it
  EXPECT_TRUE(heard.flags.empty());

  // A separate connection counts as another X client, which the conflicting grab below needs.
  Display* other = XOpenDisplay(std::getenv("DISPLAY"));
  ASSERT_NE(other, nullptr);
  KeyCode ctrl = XKeysymToKeycode(other, XK_Control_L), alt = XKeysymToKeycode(other, XK_Alt_L);
  KeyCode h = XKeysymToKeycode(other, XK_h);
  // The modifiers go down before the letter, so that both are held when h arrives.
  for (KeyCode k : {ctrl, alt, h}) XTestFakeKeyEvent(other, k, True, 0);
  for (KeyCode k : {h, alt, ctrl}) XTestFakeKeyEvent(other, k, False, 0);
  // Sends the buffered events to the server; without it they could sit in this connection while
  // the loop below waits.
  XSync(other, False);
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return !heard.flags.empty(); }, 5000));
  ASSERT_EQ(heard.flags.size(), 1u);
  EXPECT_EQ(heard.flags[0], 0x12345u);

  // A combination another program holds is refused.
  KeyCode j = XKeysymToKeycode(other, XK_j);
  XGrabKey(other, j, ControlMask | ShiftMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  // Makes sure the server has handled the grab before Add competes for the same combination.
  XSync(other, False);
  EXPECT_FALSE(keys.Add(0x20, true, false, true, 'J'));
  EXPECT_EQ(keys.GetCount(), 1);
  XCloseDisplay(other);
  keys.Reset();
  EXPECT_EQ(keys.GetCount(), 0);
}

TEST(DragIndicators, TheRectangleFollowsTheDragAndTheObviousOneIsGreen) {
  Shown shown;
  CDragIndicator plain(nullptr);
  RECT rect;
  EXPECT_FALSE(plain.GetDrawRect(rect));
  plain.Drag(static_cast<int16_t>(shown.on.left + 10), static_cast<int16_t>(shown.on.top + 10));
  EXPECT_FALSE(plain.IsDrawn());  // the first point draws nothing
  plain.Drag(static_cast<int16_t>(shown.on.left + 60), static_cast<int16_t>(shown.on.top + 50));
  EXPECT_TRUE(plain.IsDrawn());
  plain.Undraw();
  EXPECT_FALSE(plain.IsDrawn());
  // The corners are given in reverse order, and GetDrawRect returns them sorted: left 10, top 20,
  // right 50, bottom 80.
  plain.Move(50, 80, 10, 20);
  ASSERT_TRUE(plain.GetDrawRect(rect));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 50);
  EXPECT_EQ(rect.bottom, 80);
  plain.Undraw();

  CObviousDragIndicator obvious(nullptr);
  ASSERT_TRUE(obvious.HasSnapshot());
  const int16_t x = static_cast<int16_t>(shown.on.left + 20), y = static_cast<int16_t>(shown.on.top + 20);
  obvious.Move(x, y, static_cast<int16_t>(x + 100), static_cast<int16_t>(y + 5));  // 5 pixels high: one bar
  Picture bar;
  ASSERT_TRUE(mfc::ReadScreen(x + 50, y + 2, 1, 1, bar));
  // The bar differs from the canvas by just 4 in green (196 against 200), so red, 0 against 10, is
  // checked as well.
  EXPECT_EQ(bar.Pixel(0, 0)[1], 196);
  EXPECT_EQ(bar.Pixel(0, 0)[2], 0);
  obvious.Undraw();
  ASSERT_TRUE(mfc::ReadScreen(x + 50, y + 2, 1, 1, bar));
  EXPECT_EQ(bar.Pixel(0, 0)[1], 200);  // the screen put back from the snapshot
}

}  // namespace
