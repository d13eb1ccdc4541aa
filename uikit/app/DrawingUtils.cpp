/*
 * Holds one shared set of fonts and brushes as static members, next to stateless drawing helpers.
 * Initialize fills the set once, normally through sMadeAtLoad during loading; the getters call it
 * too, and it returns at once when the set exists. The helpers that draw take the caller's device
 * context and do nothing when it is null.
 */
#include "uikit/app/DrawingUtils.h"

#include <cmath>

#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndInternal.h"

// Statics of one file are constructed in the order they are defined, so these must stay above
// sMadeAtLoad; otherwise their constructors would run after Initialize had filled them.
CFont UDrawingUtils::sFont;
CFont UDrawingUtils::sSmallFont;
CFont UDrawingUtils::sCourier18Bold;
CBrush UDrawingUtils::sBlackBrush;
CBrush UDrawingUtils::sLightYellowBrush;
CBrush UDrawingUtils::sLightBlueBrush;
CBrush UDrawingUtils::sRedBrush;
CBrush UDrawingUtils::sWhiteBrush;
bool UDrawingUtils::sInitialized = false;

namespace {

// A negative height asks for the character height without internal leading; a positive one would
// mean the cell height and give smaller letters.
void MakeFont(CFont& font, int height, int weight, const char* face, BYTE charset) {
  font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// Made while the library loads, right after the objects above.
[[maybe_unused]] const bool sMadeAtLoad = UDrawingUtils::Initialize();

}  // namespace

// The character set found on the first call stays with the fonts for good, as later calls return
// before asking again.
bool UDrawingUtils::Initialize() {
  if (sInitialized) return false;
  const BYTE charset = GetDefaultCharSet();
  MakeFont(sFont, -12, FW_NORMAL, "Arial", charset);
  MakeFont(sSmallFont, -10, FW_NORMAL, "Arial", charset);
  MakeFont(sCourier18Bold, -18, FW_BOLD, "Courier New", charset);
  sBlackBrush.CreateSolidBrush(RGB(0, 0, 0));
  sLightYellowBrush.CreateSolidBrush(RGB(255, 255, 128));
  sLightBlueBrush.CreateSolidBrush(RGB(174, 174, 255));
  sRedBrush.CreateSolidBrush(RGB(255, 0, 0));
  sWhiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  sInitialized = true;
  return true;
}

// Each failure on the way falls back to DEFAULT_CHARSET, and the desktop's device context is
// released once it was obtained.
BYTE UDrawingUtils::GetDefaultCharSet() {
  // Without the toolkit (while the library loads, in programs that show no
  // window) there is no desktop to ask.
  if (!mfc_internal::ToolkitRunning()) return DEFAULT_CHARSET;
  CWnd* desktop = CWnd::GetDesktopWindow();
  CDC* dc = desktop != nullptr ? desktop->GetDC() : nullptr;
  if (dc == nullptr) return DEFAULT_CHARSET;
  TEXTMETRIC metrics{};
  const BYTE charset = dc->GetTextMetrics(&metrics) ? metrics.tmCharSet : DEFAULT_CHARSET;
  desktop->ReleaseDC(dc);
  return charset;
}

CFont* UDrawingUtils::GetFont() {
  Initialize();
  return &sFont;
}

CFont* UDrawingUtils::GetSmallFont() {
  Initialize();
  return &sSmallFont;
}

CFont* UDrawingUtils::GetCourier18Bold() {
  Initialize();
  return &sCourier18Bold;
}

CBrush& UDrawingUtils::GetLightBlueBrush() {
  Initialize();
  return sLightBlueBrush;
}

CBrush& UDrawingUtils::GetRedBrush() {
  Initialize();
  return sRedBrush;
}

CBrush& UDrawingUtils::GetWhiteBrush() {
  Initialize();
  return sWhiteBrush;
}

void UDrawingUtils::FillRect(CDC* dc, const CRect& rect, COLORREF colour) {
  if (dc == nullptr || rect.IsRectEmpty()) return;
  dc->FillSolidRect(&rect, colour);
}

void UDrawingUtils::FillRect(CDC* dc, const CRect& rect, CBrush* brush) {
  if (dc == nullptr || rect.IsRectEmpty()) return;
  dc->FillRect(&rect, brush);
}

void UDrawingUtils::FrameRect(CDC* dc, const CRect& rect) { FrameRect(dc, rect, &sBlackBrush); }

void UDrawingUtils::FrameRect(CDC* dc, const CRect& rect, CBrush* brush) {
  if (dc == nullptr || rect.IsRectEmpty()) return;
  dc->FrameRect(&rect, brush);
}

void UDrawingUtils::Line(CDC* dc, const POINT& from, const POINT& to) {
  if (dc == nullptr) return;
  dc->MoveTo(from);
  dc->LineTo(to);
}

// Builds the head as if the line ran to the right, then turns it about the end point. From (0, 0)
// to (10, 0) with size 6 the corners are (10, 0), (4, 3) and (4, -3). When both points are equal
// the angle is 0 and the head points right.
void UDrawingUtils::ArrowHead(const POINT& from, const POINT& to, int size, POINT corners[3]) {
  const double angle = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
  const double c = std::cos(angle), s = std::sin(angle);
  const int half = size / 2;
  auto turned = [&](int x, int y) {
    return POINT{to.x + static_cast<LONG>(std::trunc(x * c - y * s)),
                 to.y + static_cast<LONG>(std::trunc(x * s + y * c))};
  };
  corners[0] = to;
  corners[1] = turned(-size, half);
  corners[2] = turned(-size, -half);
}

// Polygon fills with the brush and outlines with the pen selected in dc, so the caller selects
// both beforehand.
void UDrawingUtils::LineWithArrow(CDC* dc, const POINT& from, const POINT& to, int size) {
  if (dc == nullptr) return;
  Line(dc, from, to);
  POINT corners[3];
  ArrowHead(from, to, size, corners);
  dc->Polygon(corners, 3);
}

void UDrawingUtils::Refresh(CWnd* window) {
  if (window != nullptr && window->GetSafeHwnd() != nullptr) window->Invalidate(FALSE);
}

// Cuts towards zero, so 1.7 gives 1 and -1.7 gives -1.
POINT UDrawingUtils::TranslatePoint(const RealPoint& point) {
  return POINT{static_cast<LONG>(std::trunc(point.x)), static_cast<LONG>(std::trunc(point.y))};
}

RealPoint UDrawingUtils::TranslatePoint(const POINT& point) {
  return RealPoint{static_cast<double>(point.x), static_cast<double>(point.y)};
}

// A bitmap 5 wide centred on x = 10 starts at 8, since half of 5 rounds down to 2.
CPoint UDrawingUtils::GetBitmapOrigin(int width, int height, short x, short y) {
  // The halves rounded down.
  return CPoint(x - static_cast<int>(std::floor(width / 2.0)), y - static_cast<int>(std::floor(height / 2.0)));
}

void UDrawingUtils::DrawBitmap(CDC* dc, CBitmap* bitmap, short x, short y) {
  if (dc == nullptr || bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) return;
  BITMAP info{};
  if (bitmap->GetBitmap(&info) == 0) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  // The previous bitmap is kept to be selected back before the memory context goes; a bitmap still
  // selected there couldn't be selected into another context or deleted.
  CBitmap* old = memory.SelectObject(bitmap);
  const CPoint origin = GetBitmapOrigin(info.bmWidth, info.bmHeight, x, y);
  dc->BitBlt(origin.x, origin.y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  memory.DeleteDC();
}
