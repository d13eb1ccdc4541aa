// The shared fonts and solid brushes of all the system's windows, and a few
// drawing helpers. The fonts and brushes are made once, when the library is
// loaded, and are read-only afterwards.
#pragma once

#include "platform/mfc/Gdi.h"

class CWnd;

struct RealPoint {
  double x = 0;
  double y = 0;
};

class UDrawingUtils {
 public:
  // Makes the fonts and brushes; false when they were made already.
  static bool Initialize();
  // The character set of the desktop's text font.
  static BYTE GetDefaultCharSet();

  // "Arial" 12 px, "Arial" 10 px, "Courier New" 18 px bold.
  static CFont* GetFont();
  static CFont* GetSmallFont();
  static CFont* GetCourier18Bold();
  static CBrush& GetLightBlueBrush();
  static CBrush& GetRedBrush();
  static CBrush& GetWhiteBrush();

  // Nothing for an empty rectangle.
  static void FillRect(CDC* dc, const CRect& rect, COLORREF colour);
  static void FillRect(CDC* dc, const CRect& rect, CBrush* brush);
  static void FrameRect(CDC* dc, const CRect& rect);
  static void FrameRect(CDC* dc, const CRect& rect, CBrush* brush);
  static void Line(CDC* dc, const POINT& from, const POINT& to);
  // The line, then a filled triangle at its end: the end point and the end
  // point plus (−size, ±size/2) turned by the line's angle.
  static void LineWithArrow(CDC* dc, const POINT& from, const POINT& to, int size);
  static void ArrowHead(const POINT& from, const POINT& to, int size, POINT corners[3]);
  // Invalidates the whole client area without erasing.
  static void Refresh(CWnd* window);
  static POINT TranslatePoint(const RealPoint& point);
  static RealPoint TranslatePoint(const POINT& point);
  static bool Equal(const RealPoint& a, const RealPoint& b) { return a.x == b.x && a.y == b.y; }
  // The whole bitmap with its centre at (x, y).
  static void DrawBitmap(CDC* dc, CBitmap* bitmap, short x, short y);
  static CPoint GetBitmapOrigin(int width, int height, short x, short y);

  static CFont sFont;
  static CFont sSmallFont;
  static CFont sCourier18Bold;
  static CBrush sBlackBrush;
  static CBrush sLightYellowBrush;
  static CBrush sLightBlueBrush;
  static CBrush sRedBrush;
  static CBrush sWhiteBrush;
  static bool sInitialized;
};
