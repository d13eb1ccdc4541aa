/*
 * Three mouse trackers share one cycle: StartTracking sets mTracking and captures the mouse, a
 * CObviousDragIndicator follows the pointer in screen coordinates, and the button's release erases
 * it and gives the mouse back. CDesktopDialog also reads the rectangle from its indicator and ends
 * itself, while CWindowPicker moves its indicator round the window under the pointer and
 * broadcasts the choice. UDesktopWindows offers the picker, the region dialog and window queries
 * to code that doesn't include these classes. The dialog template, icon and cursor they use are
 * registered by a static object at load.
 */
#include "uikit/app/DesktopPicking.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/Screen.h"
#include "platform/mfc/WinApp.h"

namespace {

// Stock cursor names are numbers in pointer form, so the cast changes only the type and no text is
// read.
HCURSOR Stock(LPCTSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }

// gTemplates runs this constructor during static initialisation, so the resources are there before
// the program's own start-up code asks for them by id.
struct Templates {
  Templates() {
    DialogTemplate desktop;
    desktop.id = kDesktopDialogTemplate;
    desktop.style = WS_POPUP;
    desktop.cx = 186, desktop.cy = 94;
    RegisterDialogTemplate(desktop);

    // The picker's icon and cursor: a target of rings with a cross.
    Picture target;
    target.width = target.height = 32;
    // Zero in all four bytes makes a pixel transparent; only ring and cross pixels change below.
    target.bgra.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Distances from the centre (15, 15) stay squared to avoid roots. Pixel (28, 15) has d2 =
        // 169, between 144 and 196, so it is on the outer ring; (18, 19) has d2 = 25 and lies off
        // both axes, so it stays transparent.
        const int dx = x - 15, dy = y - 15, d2 = dx * dx + dy * dy;
        const bool ring = (d2 >= 12 * 12 && d2 <= 14 * 14) || (d2 >= 6 * 6 && d2 <= 8 * 8);
        const bool cross = (x == 15 || y == 15) && d2 <= 15 * 15;
        if (ring || cross) {
          BYTE* px = target.Pixel(x, y);
          px[3] = 255;  // black, opaque
        }
      }
    RegisterIconResource(kPickerIcon, target);
    RegisterIconResource(kPickerCursor, target);
  }
} gTemplates;

// The point of a window's client coordinates on the screen.
POINT ToScreen(const CWnd* window, CPoint point) {
  POINT p{point.x, point.y};
  window->ClientToScreen(&p);
  return p;
}

// Clamps before narrowing: 40000 becomes 32767, where a bare cast would wrap it to -25536 and
// throw the rectangle to the other side of the screen.
int16_t Short(LONG v) { return static_cast<int16_t>(std::clamp<LONG>(v, -32768, 32767)); }

}  // namespace

// ---------------------------------------------------------------------------
// Cursors

StSelectCursor::StSelectCursor() : mPrevious(SetCursor(Stock(IDC_SIZEALL))) {}
// Restores the cursor that was current when the guard was made, so nested guards must end in
// reverse order.
StSelectCursor::~StSelectCursor() { SetCursor(mPrevious); }

StWaitCursor::StWaitCursor() : mPrevious(SetCursor(Stock(IDC_WAIT))) {}
StWaitCursor::~StWaitCursor() { SetCursor(mPrevious); }

// ---------------------------------------------------------------------------
// CDesktopDialog

BEGIN_MESSAGE_MAP(CDesktopDialog, CDialog)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDesktopDialog::CDesktopDialog(CWnd* parent) : CDialog(kDesktopDialogTemplate, parent) {}

// A dialog destroyed in the middle of a drag must still take its rectangle off the screen.
CDesktopDialog::~CDesktopDialog() { Reset(); }

// The order matters: the screen is captured while the dialog is hidden, so the dialog isn't in its
// own picture, and the mouse is taken only once the window is shown.
BOOL CDesktopDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mCapture.SetCapture(kScreenCaptureFull);
  mCapture.SetWantCursor(false);
  mCapture.Capture();
  // Until a pick ends, mWidth and mHeight hold the size of the screen; OnLButtonUp replaces them
  // with the size of the rectangle.
  mWidth = mCapture.GetScreenWidth();
  mHeight = mCapture.GetScreenHeight();
  MoveWindow(0, 0, mWidth, mHeight, FALSE);
  // On the screen before it takes the mouse.
  ShowWindow(SW_SHOW);
  StartTracking();
  mCursor = std::make_unique<StSelectCursor>();
  return TRUE;
}

void CDesktopDialog::StartTracking() {
  if (mTracking) return;
  mTracking = true;
  SetCapture();
}

// Undraws before destroying the indicator. With no indicator it does nothing, so the release
// handler and the destructor can both call it.
void CDesktopDialog::Reset() {
  if (!mIndicator) return;
  mIndicator->Undraw();
  mIndicator.reset();
}

// The CPaintDC is made even when there is no picture, because it validates the window; without it
// paint messages would keep coming.
void CDesktopDialog::OnPaint() {
  CPaintDC dc(this);
  CDC* source = mCapture.GetDc();
  if (source) dc.BitBlt(0, 0, mCapture.GetScreenWidth(), mCapture.GetScreenHeight(), source, 0, 0, SRCCOPY);
}

// Claims the background as erased, since OnPaint covers it with the picture; erasing first would
// flicker.
BOOL CDesktopDialog::OnEraseBkgnd(CDC*) { return TRUE; }

// Only the first press while tracking makes an indicator; a further press during the drag keeps
// the running one.
void CDesktopDialog::OnLButtonDown(UINT flags, CPoint point) {
  if (mTracking && !mIndicator) {
    mIndicator = std::make_unique<CObviousDragIndicator>(this);
    POINT p = ToScreen(this, point);
    mIndicator->Drag(Short(p.x), Short(p.y));
  }
  CDialog::OnLButtonDown(flags, point);
}

void CDesktopDialog::OnMouseMove(UINT flags, CPoint point) {
  if (mIndicator) {
    POINT p = ToScreen(this, point);
    mIndicator->Drag(Short(p.x), Short(p.y));
  }
  CDialog::OnMouseMove(flags, point);
}

// A release with no press before it is ignored. The last Drag comes before GetDrawRect so that the
// release point counts, and the rectangle is read before Reset destroys the indicator.
void CDesktopDialog::OnLButtonUp(UINT flags, CPoint point) {
  CDialog::OnLButtonUp(flags, point);
  if (!mIndicator) return;
  POINT p = ToScreen(this, point);
  mIndicator->Drag(Short(p.x), Short(p.y));
  RECT rect{};
  mIndicator->GetDrawRect(rect);
  // Stored as corner and size: left 100 and right 300 give mX 100 and mWidth 200.
  mX = static_cast<uint16_t>(rect.left);
  mY = static_cast<uint16_t>(rect.top);
  mWidth = static_cast<uint16_t>(rect.right - rect.left);
  mHeight = static_cast<uint16_t>(rect.bottom - rect.top);
  Reset();
  ReleaseCapture();
  mTracking = false;
  mCursor.reset();
  // PickRegion asks for this flag besides IDOK, so an IDOK that came without a drag doesn't count
  // as a pick.
  mEndedOk = true;
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// CDesktopDrag

BEGIN_MESSAGE_MAP(CDesktopDrag, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDesktopDrag::~CDesktopDrag() { Reset(); }

// Before the window exists only the flag is set, and the mouse isn't captured.
void CDesktopDrag::StartTracking() {
  if (mTracking) return;
  mTracking = true;
  if (GetSafeHwnd()) SetCapture();
}

void CDesktopDrag::Reset() {
  if (!mIndicator) return;
  mIndicator->Undraw();
  mIndicator.reset();
}

void CDesktopDrag::OnLButtonDown(UINT, CPoint point) {
  if (!mTracking || mIndicator) return;
  // Made on the desktop window, not on this one, because the band may leave this window's area.
  mIndicator = std::make_unique<CObviousDragIndicator>(CWnd::GetDesktopWindow());
  POINT p = ToScreen(this, point);
  mIndicator->Drag(Short(p.x), Short(p.y));
}

void CDesktopDrag::OnMouseMove(UINT, CPoint point) {
  if (!mIndicator) return;
  POINT p = ToScreen(this, point);
  mIndicator->Drag(Short(p.x), Short(p.y));
}

// Follows the pointer once more and then erases the band; no rectangle is kept.
void CDesktopDrag::OnLButtonUp(UINT, CPoint point) {
  if (!mIndicator) return;
  POINT p = ToScreen(this, point);
  mIndicator->Drag(Short(p.x), Short(p.y));
  Reset();
  ReleaseCapture();
  mTracking = false;
}

// ---------------------------------------------------------------------------
// CWindowPicker

BEGIN_MESSAGE_MAP(CWindowPicker, CTooltipWindow)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
END_MESSAGE_MAP()

CWindowPicker::CWindowPicker() {
  // The icon and cursor are the library's resources; without them the picker
  // draws only its frame and keeps the current cursor.
  mIcon = LoadIconResource(kPickerIcon);
  mCursor = LoadIconResource(kPickerCursor);
}

CWindowPicker::~CWindowPicker() { Reset(); }

// Also makes the indicator and handles the current pointer position, so a window can be outlined
// before the first mouse move. mPrevious is set only when the picker has a cursor, the same test
// that guards its restoring in OnLButtonUp.
void CWindowPicker::StartTracking() {
  if (mTracking) return;
  if (mCursor) mPrevious = SetCursor(mCursor);
  mTracking = true;
  if (GetSafeHwnd()) SetCapture();
  if (!mIndicator) {
    mIndicator = std::make_unique<CObviousDragIndicator>(CWnd::GetDesktopWindow());
    POINT p{};
    if (GetCursorPos(&p)) ProcessDrag(p);
  }
}

// Looks for one of this program's windows first and asks the display only when there is none.
// mPicked changes even when the outline can't follow (a maximised window or an unreadable
// rectangle); the outline then stays where it was.
void CWindowPicker::ProcessDrag(POINT point) {
  CWnd* window = CWnd::WindowFromPoint(point);
  // The top-level window the point lies in.
  while (window && window->GetParent()) window = window->GetParent();
  if (!window) {
    // Another program's window, from the display.
    const unsigned long foreign = mfc::ForeignWindowAt(point);
    mPicked = mfc::ForeignWindowHandle(foreign);
    RECT outer{};
    if (foreign && mIndicator && mfc::ReadForeignWindowRect(foreign, outer))
      mIndicator->Move(Short(outer.left), Short(outer.top), Short(outer.right), Short(outer.bottom));
    return;
  }
  mPicked = window->GetSafeHwnd();
  if (!mIndicator || window->IsZoomed()) return;
  CRect outer;
  window->GetWindowRect(&outer);
  mIndicator->Move(Short(outer.left), Short(outer.top), Short(outer.right), Short(outer.bottom));
}

// A non-zero foreign id settles the question through the display; otherwise the handle must belong
// to a live window object of this program.
bool UDesktopWindows::IsVisible(HWND window) {
  if (const unsigned long foreign = mfc::ForeignWindowId(window)) return mfc::IsForeignWindowViewable(foreign);
  CWnd* own = CWnd::FromHandle(window);
  return own && own->GetSafeHwnd() && own->IsWindowVisible();
}

HWND UDesktopWindows::GetPicked(CWindowPicker* picker) { return picker ? picker->GetWindow() : nullptr; }

// The conversion to the base class needs the full class definition, which callers with only the
// forward declaration lack. Null stays null.
CBroadcaster* UDesktopWindows::GetBroadcaster(CWindowPicker* picker) { return picker; }

CWnd* UDesktopWindows::GetWnd(CWindowPicker* picker) { return picker; }

void UDesktopWindows::StartPicking(CWindowPicker* picker) {
  if (picker) picker->StartTracking();
}

// The four outputs are written only on success; after false they keep the caller's values.
bool UDesktopWindows::PickRegion(CWnd* parent, uint16_t& x, uint16_t& y, uint16_t& width, uint16_t& height) {
  CDesktopDialog desktop(parent);
  if (desktop.DoModal() != IDOK || !desktop.EndedWithOk()) return false;
  x = desktop.GetX();
  y = desktop.GetY();
  width = desktop.GetWidth();
  height = desktop.GetHeight();
  return true;
}

// The buffer is emptied first, so that the early return also leaves a terminated string. A result
// of size or more tells the caller that the title was cut.
int UDesktopWindows::ReadTitle(HWND window, char* text, int size) {
  if (text && size > 0) *text = '\0';
  std::string title;
  if (const unsigned long foreign = mfc::ForeignWindowId(window)) {
    if (!mfc::ReadForeignWindowTitle(foreign, title)) return 0;
  } else if (CWnd* own = CWnd::FromHandle(window)) {
    CString read;
    own->GetWindowText(read);
    title = read.c_str();
  }
  // With size 4 and the bytes 61 62 C3 A9, length starts at 3; byte 3 (A9) continues a character,
  // so length drops to 2. "ab" is copied and 4 returned.
  if (text && size > 0) {
    // Cut on a character boundary of the UTF-8 text.
    size_t length = std::min(title.size(), static_cast<size_t>(size - 1));
    while (length > 0 && length < title.size() && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80) --length;
    std::memcpy(text, title.data(), length);
    text[length] = '\0';
  }
  return static_cast<int>(title.size());
}

void CWindowPicker::Reset() {
  if (!mIndicator) return;
  mIndicator->Undraw();
  mIndicator.reset();
}

void CWindowPicker::OnLButtonDown(UINT flags, CPoint point) {
  StartTracking();
  CTooltipWindow::OnLButtonDown(flags, point);
}

void CWindowPicker::OnMouseMove(UINT flags, CPoint point) {
  if (mIndicator) ProcessDrag(ToScreen(this, point));
  CTooltipWindow::OnMouseMove(flags, point);
}

// The drag's state is cleared before the broadcast, so a listener finds the picker idle with
// mPicked still set. The base handler runs afterwards on this object, so a listener must not
// delete the picker.
void CWindowPicker::OnLButtonUp(UINT flags, CPoint point) {
  if (mIndicator) {
    ProcessDrag(ToScreen(this, point));
    Reset();
    ReleaseCapture();
    mTracking = false;
    if (mCursor) SetCursor(mPrevious);
    Broadcast(kWindowPickedMessage, this, nullptr);
  }
  CTooltipWindow::OnLButtonUp(flags, point);
}

void CWindowPicker::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.Draw3dRect(&client, RGB(255, 255, 255), RGB(0x20, 0x20, 0x20));
  // 32 is the side of the registered icon: a client area 40 wide puts it at x = 4.
  if (mIcon) dc.DrawIcon((client.Width() - 32) / 2, (client.Height() - 32) / 2, mIcon);
}
