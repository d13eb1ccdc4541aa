/*
 * Works on the whole X11 display over the toolkit's own connection: it grabs system-wide keys,
 * copies pixels from and onto the root window, and looks up other programs' windows. XDisplay
 * supplies the connection, and its null is how a missing or different display turns into a failed
 * call. Requests that name a foreign window, draw on the root or grab a key run inside Trapped, so
 * a refusal by the server becomes a false result. For hot keys, RegisterHotKey fills gHotKeys
 * after a successful grab, HotKeyFilter matches presses against that list and posts WM_HOTKEY, and
 * UnregisterHotKey releases the grab and drops the entry.
 */
#include "platform/mfc/Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/message_queue.h"

namespace {

// The toolkit's X11 connection; null without a toolkit or on another kind
// of display.
Display* XDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(display);
}

// Runs `call` with X errors caught; false when the server refused it.
template <class Call>
bool Trapped(Call call) {
  // The trap functions need an X11 display, so callers must have got a non-null connection from
  // XDisplay before they come here.
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  call();
  // X errors arrive later than the call that caused them. The pop waits until the outcome is
  // known, so 0 means that no request made by the call failed.
  return gdk_x11_display_error_trap_pop(display) == 0;
}

// The position of a colour mask's lowest bit and its width.
void MaskShift(unsigned long mask, int& shift, int& bits) {
  // Mask 0xF800 gives shift 11 and bits 5; mask 0xFF00 gives 8 and 8.
  shift = 0;
  bits = 0;
  // Without this return, the loop that looks for the lowest set bit would never end on a zero
  // mask.
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

// Scales one channel of a pixel to 0..255. With mask 0xF800 the field has 5 bits, so 31 becomes
// 255 and 16 becomes 16 * 255 / 31 = 131. Fields of 8 bits or more keep their top 8 bits, and an
// empty mask gives 0.
BYTE Channel(unsigned long pixel, unsigned long mask) {
  int shift = 0, bits = 0;
  MaskShift(mask, shift, bits);
  if (bits == 0) return 0;
  unsigned long v = (pixel & mask) >> shift;
  return static_cast<BYTE>(bits >= 8 ? v >> (bits - 8) : (v * 255) / ((1ul << bits) - 1));
}

// The way back from Channel: each 8-bit value is cut or widened to its mask's width and moved into
// place. With mask 0xF800, 200 becomes 200 >> 3 = 25 and lands as 0xC800; the low three bits are
// lost.
unsigned long PixelOf(Visual* visual, BYTE r, BYTE g, BYTE b) {
  auto put = [](BYTE v, unsigned long mask) {
    int shift = 0, bits = 0;
    MaskShift(mask, shift, bits);
    unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(v) << (bits - 8) : v >> (8 - bits);
    return (scaled << shift) & mask;
  };
  return put(r, visual->red_mask) | put(g, visual->green_mask) | put(b, visual->blue_mask);
}

// A graphics context that draws over every window of the screen.
class ScreenGc {
 public:
  explicit ScreenGc(Display* display) : mDisplay(display) {
    XGCValues values{};
    // By default, drawing on the root window is clipped by the windows above it; this mode draws
    // through them.
    values.subwindow_mode = IncludeInferiors;
    mGc = XCreateGC(display, DefaultRootWindow(display), GCSubwindowMode, &values);
  }
  ~ScreenGc() {
    if (mGc) XFreeGC(mDisplay, mGc);
  }
  // A copy would free the same graphics context a second time.
  ScreenGc(const ScreenGc&) = delete;
  ScreenGc& operator=(const ScreenGc&) = delete;
  GC Get() const { return mGc; }

 private:
  Display* mDisplay;
  GC mGc = nullptr;
};

// ---------------------------------------------------------------------------
// Hot keys

struct HotKey {
  HWND window;
  int id;
  UINT modifiers;
  UINT virtualKey;
  // Looked up once when registering, so that Ungrab releases the very code that was grabbed.
  KeyCode code;
  unsigned int state;  // the X11 modifier mask
};

// Holds granted combinations only. No two entries share a window and id, nor a key code and state,
// so a press matches at most one of them.
std::vector<HotKey> gHotKeys;
// The filter is added with the first hot key and stays for the life of the program, even when the
// list becomes empty again.
bool gFilterInstalled = false;

// The lock modifiers a grab must not depend on: Caps Lock and Num Lock.
const unsigned int kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Letters, digits and function keys run in the same order in both numberings, so an offset is
// enough: 'C' is 'A' + 2 and gives XK_a + 2, which is XK_c. A key without a counterpart gives
// NoSymbol, which makes RegisterHotKey refuse it.
KeySym KeySymOf(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);  // F1 to F24
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  switch (vk) {
    case 0x08:
      return XK_BackSpace;
    case 0x09:
      return XK_Tab;
    case 0x0D:
      return XK_Return;
    case 0x13:
      return XK_Pause;
    case 0x1B:
      return XK_Escape;
    case 0x20:
      return XK_space;
    case 0x21:
      return XK_Prior;
    case 0x22:
      return XK_Next;
    case 0x23:
      return XK_End;
    case 0x24:
      return XK_Home;
    case 0x25:
      return XK_Left;
    case 0x26:
      return XK_Up;
    case 0x27:
      return XK_Right;
    case 0x28:
      return XK_Down;
    case 0x2C:
      return XK_Print;
    case 0x2D:
      return XK_Insert;
    case 0x2E:
      return XK_Delete;
    case 0x6A:
      return XK_KP_Multiply;
    case 0x6B:
      return XK_KP_Add;
    case 0x6D:
      return XK_KP_Subtract;
    case 0x6F:
      return XK_KP_Divide;
    case 0x91:
      return XK_Scroll_Lock;
    default:
      return NoSymbol;
  }
}

// Yields only the three bits that HotKeyFilter keeps from a press, so both sides can be compared
// with ==.
unsigned int StateOf(UINT modifiers) {
  unsigned int state = 0;
  if (modifiers & MOD_CONTROL) state |= ControlMask;
  if (modifiers & MOD_ALT) state |= Mod1Mask;
  if (modifiers & MOD_SHIFT) state |= ShiftMask;
  return state;
}

GdkFilterReturn HotKeyFilter(GdkXEvent* native, GdkEvent*, gpointer) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
  // Drops the lock keys and mouse buttons from the state: Ctrl with Caps Lock on arrives as
  // ControlMask | LockMask and is compared as ControlMask.
  const unsigned int state = event->xkey.state & (ControlMask | Mod1Mask | ShiftMask);
  for (const HotKey& key : gHotKeys) {
    if (key.code == event->xkey.keycode && key.state == state) {
      // The low word carries the MOD_ flags and the high word the virtual key: Ctrl+A gives
      // 0x00410002.
      PostMessage(key.window, WM_HOTKEY, static_cast<WPARAM>(key.id),
                  static_cast<LPARAM>(key.modifiers | (key.virtualKey << 16)));
      // Removing the event keeps the toolkit from handling the same press as ordinary input.
      return GDK_FILTER_REMOVE;
    }
  }
  return GDK_FILTER_CONTINUE;
}

// Has to walk the same lock masks as the grab in RegisterHotKey, or some variants of the
// combination would stay taken. Both callers wrap it in Trapped.
void Ungrab(Display* display, const HotKey& key) {
  Window root = DefaultRootWindow(display);
  for (unsigned int lock : kLockMasks) XUngrabKey(display, key.code, key.state | lock, root);
  XFlush(display);
}

}  // namespace

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey) {
  Display* display = XDisplay();
  if (!display || !window) return FALSE;
  for (const HotKey& key : gHotKeys)
    if (key.window == window && key.id == id) return FALSE;  // the id is taken for this window
  KeySym sym = KeySymOf(virtualKey);
  // 0 is no valid key code; XKeysymToKeycode returns it when the current keyboard has no such key.
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (code == 0) return FALSE;
  HotKey key{window, id, modifiers, virtualKey, code, StateOf(modifiers)};
  // The server refuses a grab only when another client holds it. A second grab by this program
  // would succeed, so the clash has to be found here.
  for (const HotKey& other : gHotKeys)
    if (other.code == key.code && other.state == key.state) return FALSE;  // held by this program already
  Window root = DefaultRootWindow(display);
  // One result covers all four grabs: if any single one is refused, the whole registration counts
  // as refused.
  bool granted = Trapped([&] {
    // X11 matches a grab's modifiers exactly, so each state of Caps Lock and Num Lock needs a grab
    // of its own.
    for (unsigned int lock : kLockMasks)
      XGrabKey(display, code, key.state | lock, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
  });
  if (!granted) {
    // Another program holds the combination: take back what was granted.
    Trapped([&] {
      Ungrab(display, key);
      XSync(display, False);
    });
    return FALSE;
  }
  if (!gFilterInstalled) {
    // A null window makes the filter see all events. It is needed because grabbed presses are
    // reported on the root window, not on a window of this program.
    gdk_window_add_filter(nullptr, &HotKeyFilter, nullptr);
    gFilterInstalled = true;
  }
  gHotKeys.push_back(key);
  return TRUE;
}

BOOL UnregisterHotKey(HWND window, int id) {
  auto it = std::find_if(gHotKeys.begin(), gHotKeys.end(),
                         [&](const HotKey& key) { return key.window == window && key.id == id; });
  if (it == gHotKeys.end()) return FALSE;
  // Without a display there is nothing to release, but the entry is still dropped and the call
  // succeeds.
  if (Display* display = XDisplay())
    Trapped([&] {
      Ungrab(display, *it);
      XSync(display, False);
    });
  // Must come after the ungrab, which still reads the entry through the iterator.
  gHotKeys.erase(it);
  return TRUE;
}

ATOM GlobalAddAtom(LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return 0;
  // The check above has ruled out real text pointers, so the cast loses nothing. 0x1234 comes back
  // as 0x1234, while 0xC000 is out of range and gives 0.
  auto value = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return value >= 1 && value <= 0xBFFF ? value : 0;
}

// Integer atoms take no storage, so there is nothing to release; 0 is the Windows value for
// success.
ATOM GlobalDeleteAtom(ATOM) { return 0; }

namespace mfc {

bool HasScreenAccess() { return XDisplay() != nullptr; }

bool ReadScreen(int x, int y, int width, int height, Picture& out) {
  out = Picture{};
  Display* display = XDisplay();
  if (!display || width <= 0 || height <= 0) return false;
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  // XGetImage fails for a rectangle that reaches past the screen, so it is clipped first. The
  // result can therefore be smaller than asked and start elsewhere: x = -10 with width 100 gives
  // columns 0 to 89, a picture 90 wide.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, screenWidth), bottom = std::min(y + height, screenHeight);
  if (right <= left || bottom <= top) return false;
  // Stays null when the server refuses the request, which is what the test after the trap relies
  // on.
  XImage* image = nullptr;
  Trapped([&] {
    image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(right - left),
                      static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    XSync(display, False);
  });
  if (!image) return false;
  out.width = image->width;
  out.height = image->height;
  out.bgra.resize(static_cast<size_t>(out.width) * out.height * 4);
  // With these masks and the low byte first, memory already holds blue, green, red and a spare
  // byte, so whole rows can be copied. Other layouts go pixel by pixel.
  const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                      image->blue_mask == 0xFF && image->byte_order == LSBFirst;
  for (int row = 0; row < out.height; ++row) {
    BYTE* line = out.Pixel(0, row);
    if (direct) {
      // Source rows are stepped by bytes_per_line, which may include padding, while only width * 4
      // bytes are copied.
      std::memcpy(line, image->data + static_cast<size_t>(row) * image->bytes_per_line,
                  static_cast<size_t>(out.width) * 4);
      // The spare byte has no defined value in a screen image, so each pixel is made opaque.
      for (int col = 0; col < out.width; ++col) line[col * 4 + 3] = 255;
      continue;
    }
    for (int col = 0; col < out.width; ++col) {
      unsigned long pixel = XGetPixel(image, col, row);
      line[col * 4 + 0] = Channel(pixel, image->blue_mask);
      line[col * 4 + 1] = Channel(pixel, image->green_mask);
      line[col * 4 + 2] = Channel(pixel, image->red_mask);
      line[col * 4 + 3] = 255;
    }
  }
  XDestroyImage(image);
  return true;
}

bool ReadPointer(POINT& position, Picture& picture, POINT& hotSpot) {
  Display* display = XDisplay();
  int eventBase = 0, errorBase = 0;
  if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase)) return false;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) return false;
  // The position is where the hot spot lies, not the picture's corner: position 500 with hot spot
  // 4 puts the left edge at 496.
  position = POINT{cursor->x, cursor->y};
  hotSpot = POINT{cursor->xhot, cursor->yhot};
  picture = Picture{};
  picture.width = cursor->width;
  picture.height = cursor->height;
  picture.bgra.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height; ++i) {
    // ARGB, one long per pixel, whatever the width of long.
    auto argb = static_cast<uint32_t>(cursor->pixels[i]);
    // 0xFF102030 is stored as 30 20 10 FF, the blue, green, red, alpha order that Picture uses.
    picture.bgra[i * 4 + 0] = static_cast<BYTE>(argb);
    picture.bgra[i * 4 + 1] = static_cast<BYTE>(argb >> 8);
    picture.bgra[i * 4 + 2] = static_cast<BYTE>(argb >> 16);
    picture.bgra[i * 4 + 3] = static_cast<BYTE>(argb >> 24);
  }
  XFree(cursor);
  return !picture.Empty();
}

bool InvertFrame(const RECT& rect) {
  Display* display = XDisplay();
  if (!display) return false;
  ScreenGc gc(display);
  XGCValues values{};
  values.function = GXxor;
  // XOR with this value swaps the black and white pixels, and a second XOR restores whatever was
  // there. Erasing works only with the same rectangle and while the pixels beneath are unchanged.
  values.foreground = WhitePixel(display, DefaultScreen(display)) ^ BlackPixel(display, DefaultScreen(display));
  values.line_style = LineOnOffDash;
  XChangeGC(display, gc.Get(), GCFunction | GCForeground | GCLineStyle, &values);
  // XDrawRectangle covers one pixel more than the width it is given. Edges 10 and 20 give width 9
  // and touch pixels 10 to 19, so the right and bottom edges stay exclusive. An empty or reversed
  // rectangle is held at 0.
  const int width = std::max<int>(rect.right - rect.left - 1, 0), height = std::max<int>(rect.bottom - rect.top - 1, 0);
  bool drawn = Trapped([&] {
    XDrawRectangle(display, DefaultRootWindow(display), gc.Get(), rect.left, rect.top, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XSync(display, False);
  });
  return drawn;
}

bool FillScreenRect(const RECT& rect, COLORREF colour) {
  Display* display = XDisplay();
  if (!display || rect.right <= rect.left || rect.bottom <= rect.top) return false;
  ScreenGc gc(display);
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  XSetForeground(display, gc.Get(), PixelOf(visual, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  return Trapped([&] {
    // Unlike the outline in InvertFrame, a fill covers exactly the given width, so nothing is
    // subtracted.
    XFillRectangle(display, DefaultRootWindow(display), gc.Get(), rect.left, rect.top,
                   static_cast<unsigned>(rect.right - rect.left), static_cast<unsigned>(rect.bottom - rect.top));
    XSync(display, False);
  });
}

bool PutScreenPicture(const Picture& picture, int x, int y) {
  Display* display = XDisplay();
  if (!display || picture.Empty()) return false;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  // Created without pixels first, because Xlib works out bytes_per_line here (the last argument 0)
  // and the buffer size depends on it.
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 32, 0);
  if (!image) return false;
  // Must come from malloc, since XDestroyImage releases it with free.
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * picture.height));
  if (!image->data) {
    XDestroyImage(image);
    return false;
  }
  for (int row = 0; row < picture.height; ++row)
    for (int col = 0; col < picture.width; ++col) {
      const BYTE* p = picture.Pixel(col, row);
      // Picture holds blue first, so red is p[2]. Alpha is ignored: each pixel replaces what is on
      // the screen.
      XPutPixel(image, col, row, PixelOf(visual, p[2], p[1], p[0]));
    }
  ScreenGc gc(display);
  bool put = Trapped([&] {
    XPutImage(display, DefaultRootWindow(display), gc.Get(), image, 0, 0, x, y, static_cast<unsigned>(picture.width),
              static_cast<unsigned>(picture.height));
    XSync(display, False);
  });
  XDestroyImage(image);  // frees the data too
  return put;
}

}  // namespace mfc

namespace mfc {

namespace {

// Foreign handles carry this bit, far above the window table's numbers.
constexpr uintptr_t kForeignWindowBit = uintptr_t{1} << 40;

bool HasProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  Trapped([&] {
    // Asks for zero bytes of the value, because the returned type alone tells whether the property
    // exists: None means it does not.
    found = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            type != None;
  });
  // Xlib can hand back a buffer even when no bytes were asked for.
  if (data) XFree(data);
  return found;
}

// The managed window at or below the window, searched to a bounded depth.
Window ManagedWindow(Display* display, Window window, Atom wmState, int depth) {
  if (HasProperty(display, window, wmState)) return window;
  if (depth <= 0) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Another program's window can vanish between two calls, hence the trap. A window without
  // children leaves the list null and ends the branch too.
  if (!Trapped([&] { XQueryTree(display, window, &root, &parent, &children, &count); }) || !children) return 0;
  Window found = 0;
  // XQueryTree lists children from bottom to top, so going backwards finds the topmost match
  // first.
  for (unsigned int i = count; i > 0 && !found; --i)
    found = ManagedWindow(display, children[i - 1], wmState, depth - 1);
  XFree(children);
  return found;
}

}  // namespace

// An X11 id fits in 32 bits, so it never touches the marker bit: 0x3A00007 becomes 0x10003A00007.
// Id 0 gives a null handle.
HWND ForeignWindowHandle(unsigned long xid) {
  return xid ? reinterpret_cast<HWND>(kForeignWindowBit | static_cast<uintptr_t>(xid & 0xFFFFFFFFul)) : nullptr;
}

unsigned long ForeignWindowId(HWND window) {
  const auto value = reinterpret_cast<uintptr_t>(window);
  return (value & kForeignWindowBit) != 0 ? static_cast<unsigned long>(value & 0xFFFFFFFFul) : 0;
}

unsigned long ForeignWindowAt(POINT point) {
  Display* display = XDisplay();
  if (!display) return 0;
  Window root = DefaultRootWindow(display);
  Window child = 0;
  int x = 0, y = 0;
  // Translating from the root to the root leaves the point as it is; the call is made for the
  // child it reports, the root's direct child under that point.
  if (!Trapped([&] { XTranslateCoordinates(display, root, root, point.x, point.y, &x, &y, &child); }) || !child)
    return 0;
  // A window manager usually wraps a program's window in a frame, so the root's child is often
  // that frame and the managed window lies inside it. The search goes at most four levels below
  // the child.
  Window managed = ManagedWindow(display, child, XInternAtom(display, "WM_STATE", False), 4);
  // Menus, tips and other windows that bypass the window manager carry no WM_STATE and are
  // returned as they are.
  return managed ? managed : child;
}

bool ReadForeignWindowRect(unsigned long xid, RECT& rect) {
  Display* display = XDisplay();
  if (!display || !xid) return false;
  XWindowAttributes attributes{};
  Status status = 0;
  Window child = 0;
  int x = 0, y = 0;
  const bool read = Trapped([&] {
    status = XGetWindowAttributes(display, xid, &attributes);
    // The attributes give a position relative to the parent, which may be a frame; translating the
    // window's origin gives its place on the screen.
    if (status) XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  });
  if (!read || !status) return false;
  // The translated origin lies inside the border, so the border is added on each side. Origin x
  // 102, width 300 and border 2 give left 100 and right 404.
  rect = RECT{x - attributes.border_width, y - attributes.border_width, x + attributes.width + attributes.border_width,
              y + attributes.height + attributes.border_width};
  return true;
}

bool IsForeignWindowViewable(unsigned long xid) {
  Display* display = XDisplay();
  if (!display || !xid) return false;
  XWindowAttributes attributes{};
  Status status = 0;
  if (!Trapped([&] { status = XGetWindowAttributes(display, xid, &attributes); }) || !status) return false;
  // A mapped window below an unmapped ancestor reports IsUnviewable and so gives false.
  return attributes.map_state == IsViewable;
}

bool ReadForeignWindowTitle(unsigned long xid, std::string& title) {
  title.clear();
  Display* display = XDisplay();
  if (!display || !xid) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // The length counts 32-bit units, so at most 4096 bytes of the title are read.
  bool read = Trapped(
      [&] { XGetWindowProperty(display, xid, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data); });
  if (read && data && type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  // A _NET_WM_NAME that exists but is empty counts as the title; WM_NAME is asked only when the
  // first property is missing or of another type.
  if (read && type == utf8) return true;
  char* name = nullptr;
  read = Trapped([&] { XFetchName(display, xid, &name); });
  if (name) {
    title = name;
    XFree(name);
    return read;
  }
  return false;
}

}  // namespace mfc
