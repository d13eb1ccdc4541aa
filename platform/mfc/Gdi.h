// Drawing: device contexts, pens, brushes, fonts, bitmaps, regions and icons
// over the toolkit's drawing.
//
// A CDC draws on a toolkit device context (a window's paint context, a client
// context, or a memory context with a bitmap selected). The handle of a CDC is
// its own address, so an HDC in a DRAWITEMSTRUCT turns back into its CDC with
// FromHandle. Drawing objects are shared data behind handles: a CGdiObject owns
// its handle and deletes it, FromHandle gives a temporary view of a handle it
// does not own. Bitmaps are 32 bits per pixel (bytes B, G, R, unused), as a
// screen-compatible bitmap is; GetBitmapBits gives rows top line first.
#pragma once

#include <memory>

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinDefs.h"

class wxDC;
class wxFont;
class wxBitmap;
class wxRegion;
class CWnd;

struct LOGFONT {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT LOGFONTA;
typedef LOGFONT* LPLOGFONT;
static_assert(sizeof(LOGFONT) == 60);

struct ENUMLOGFONTEXA {
  LOGFONT elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
  BYTE elfScript[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTEXA) == 188);

struct TEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
int GetSystemMetrics(int index);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);

// Icons: a colour bitmap and a mask (white where transparent).
HICON CreateIconIndirect(PICONINFO info);
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);

typedef int* LPINT;

class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject();

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }  // NOLINT
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  int GetObject(int size, LPVOID out) const;
  // A view of a handle owned elsewhere; lives as long as the handle.
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF colour);
  BOOL CreatePen(int style, int width, COLORREF colour);
  static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF colour);
  BOOL CreateSolidBrush(COLORREF colour);
  BOOL CreateHatchBrush(int hatch, COLORREF colour);
  BOOL CreatePatternBrush(class CBitmap* bitmap);
  BOOL CreateSysColorBrush(int index);
  static CBrush* FromHandle(HBRUSH brush);
  operator HBRUSH() const { return m_hObject; }  // NOLINT
  // The brush's colour (solid brushes).
  static COLORREF ColourOf(HBRUSH brush);
};

class CFont : public CGdiObject {
 public:
  // A negative height is the character height in pixels, a positive one the
  // cell height.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCTSTR face);
  BOOL CreateFontIndirect(const LOGFONT* font);
  // Tenths of a point at the screen's 96 pixels per inch.
  BOOL CreatePointFont(int pointSize, LPCTSTR face, class CDC* dc = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* font, class CDC* dc = nullptr);
  int GetLogFont(LOGFONT* font) const;
  static CFont* FromHandle(HFONT font);
  operator HFONT() const { return m_hObject; }  // NOLINT
  static const wxFont& ToolkitFont(HFONT font);
};

class CBitmap : public CGdiObject {
 public:
  // From the resources registered by id or name.
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCTSTR name);
  BOOL LoadOEMBitmap(UINT id);
  // bits: rows top line first in the given depth (1, 24 or 32 bits).
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int GetBitmap(BITMAP* info) const;
  DWORD GetBitmapBits(DWORD count, LPVOID bits) const;
  DWORD SetBitmapBits(DWORD count, const void* bits);
  CSize GetBitmapDimension() const;
  static CBitmap* FromHandle(HBITMAP bitmap);
  operator HBITMAP() const { return m_hObject; }  // NOLINT
  static wxBitmap ToolkitBitmap(HBITMAP bitmap);
  // Makes a bitmap handle of 32-bit pixels (B, G, R, A), rows top line first.
  static HBITMAP CreateHandle(int width, int height, const BYTE* bgra);
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(LPCRECT rect);
  BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
  BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
  BOOL CreatePolygonRgn(const POINT* points, int count, int mode);
  int CombineRgn(CRgn* a, CRgn* b, int mode);
  int CopyRgn(CRgn* source);
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  int GetRgnBox(LPRECT rect) const;
  void SetRectRgn(int left, int top, int right, int bottom);
  int OffsetRgn(int dx, int dy);
  static CRgn* FromHandle(HRGN region);
  operator HRGN() const { return m_hObject; }  // NOLINT
  static const wxRegion& ToolkitRegion(HRGN region);
  static void DeleteHandle(HRGN region);
  static void CopyHandle(HRGN target, HRGN source);
};

class CDC {
 public:
  CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();

  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }  // NOLINT
  static CDC* FromHandle(HDC dc);

  // A memory context; a bitmap selected into it is what it draws on.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  void AttachToolkitDc(wxDC* dc);
  void DetachToolkitDc();
  wxDC* GetToolkitDc() const { return m_dc; }

  // Objects: each gives the one selected before (the stock one at first).
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  int SelectObject(CRgn* region);
  CGdiObject* SelectStockObject(int index);
  CFont* GetCurrentFont() const { return m_font; }
  CBitmap* GetCurrentBitmap() const { return m_bitmap; }
  int SelectClipRgn(CRgn* region);
  int SelectClipRgn(CRgn* region, int mode);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(LPCRECT rect);
  int SaveDC();
  BOOL RestoreDC(int saved);

  // Attributes.
  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_textColour; }
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_bkColour; }
  int SetBkMode(int mode);
  int GetBkMode() const { return m_bkMode; }
  int SetROP2(int mode);
  UINT SetTextAlign(UINT flags);
  int GetDeviceCaps(int index) const;
  CPoint SetViewportOrg(int x, int y);
  CPoint GetViewportOrg() const;

  // Lines and shapes.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  CPoint GetCurrentPosition() const { return m_position; }
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(LPCRECT rect);
  BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(LPCRECT rect);
  BOOL Polygon(const POINT* points, int count);
  BOOL Polyline(const POINT* points, int count);
  void FillRect(LPCRECT rect, CBrush* brush);
  void FillSolidRect(LPCRECT rect, COLORREF colour);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
  void FrameRect(LPCRECT rect, CBrush* brush);
  BOOL FillRgn(CRgn* region, CBrush* brush);
  BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
  void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  void DrawFocusRect(LPCRECT rect);
  void InvertRect(LPCRECT rect);
  COLORREF SetPixel(int x, int y, COLORREF colour);
  COLORREF GetPixel(int x, int y) const;

  // Text.
  BOOL TextOut(int x, int y, LPCTSTR text, int count);
  BOOL TextOut(int x, int y, const CString& text);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, LPINT widths);
  int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
  int DrawText(const CString& text, LPRECT rect, UINT format);
  CSize GetTextExtent(LPCTSTR text, int count) const;
  CSize GetTextExtent(const CString& text) const;
  BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;

  // Pictures.
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop);
  // PATINVERT combines the selected brush with what is there (exclusive or).
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  // A caption button (DFC_CAPTION: DFCS_CAPTIONCLOSE, DFCS_CAPTIONMAX, DFCS_CAPTIONMIN; DFCS_PUSHED).
  BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);
  // The pattern of every other pixel, for tracking rectangles.
  static CBrush* GetHalftoneBrush();
  BOOL DrawIcon(int x, int y, HICON icon);
  BOOL DrawIcon(POINT point, HICON icon) { return DrawIcon(point.x, point.y, icon); }
  BOOL DrawIconEx(int x, int y, HICON icon, int width, int height);

 protected:
  void ApplyPen();
  void ApplyBrush();
  void ApplyFont();
  void ApplyText();
  void Reselect();

  wxDC* m_dc = nullptr;
  std::unique_ptr<wxDC> m_owned;
  CPen* m_pen = nullptr;
  CBrush* m_brush = nullptr;
  CFont* m_font = nullptr;
  CBitmap* m_bitmap = nullptr;
  COLORREF m_textColour = 0;
  COLORREF m_bkColour = 0xFFFFFF;
  int m_bkMode = OPAQUE;
  int m_rop2 = R2_COPYPEN;
  CPoint m_position;
  bool m_clipped = false;
  friend class CBitmap;
};

// The paint context of a window during its WM_PAINT.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  struct {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
  } m_ps;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
};

// The whole window; during the window's paint, the paint's surface.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* window);
  ~CWindowDC() override;

 private:
  bool m_borrowed = false;
};

// Device caps indices.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RASTERCAPS 38
#define NUMCOLORS 24
#define ALTERNATE 1
#define WINDING 2

int MulDiv(int number, int numerator, int denominator);

// Font enumeration: the callback gets each face as an ENUMLOGFONTEXA (its
// logical font first) with the script the face is offered for; it answers
// nonzero to go on. A face name in the filter limits it to that face.
#define RASTER_FONTTYPE 0x0001u
#define DEVICE_FONTTYPE 0x0002u
#define TRUETYPE_FONTTYPE 0x0004u
typedef int (*FONTENUMPROCA)(const LOGFONT* font, const TEXTMETRIC* metrics, DWORD type, LPARAM data);
typedef FONTENUMPROCA FONTENUMPROC;
int EnumFontFamiliesEx(HDC dc, LOGFONT* filter, FONTENUMPROCA callback, LPARAM data, DWORD flags);
