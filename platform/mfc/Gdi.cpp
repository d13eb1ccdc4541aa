/*
 * Draws pens, brushes, fonts, bitmaps, icons and regions through wxWidgets behind the platform's
 * handle interface. A handle is a pointer to one heap record, and the object classes own or view
 * such a record. A device context remembers the selected wrapper objects and turns pen and brush
 * into toolkit ones just before each shape, while font and text colours are also pushed when they
 * change. A bitmap and the memory context holding it know each other, and pixel access takes the
 * bitmap out of the context for a moment. Bitmaps and contexts need the toolkit running; pens,
 * solid brushes and font descriptions do not.
 */
#include "platform/mfc/Gdi.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/font.h>
#include <wx/fontenum.h>
#include <wx/image.h>
#include <wx/region.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/mfc/Resources.h"
#include "platform/mfc/WndInternal.h"

namespace {

// Handles of different types all point to the same kind of record, so this tag is what tells which
// of the record's fields mean something. GetObject, SelectStockObject, GetIconInfo and
// ToolkitBitmap choose their path by it.
enum class Kind { kPen, kBrush, kFont, kBitmap, kRegion, kIcon };

// What a drawing object handle points to.
struct GdiData {
  // Set once by NewData and not changed afterwards.
  Kind kind;
  // Marks records shared by all users (stock objects and system colour brushes). Both delete
  // functions leave such a record in memory.
  bool stock = false;
  COLORREF colour = 0;
  // For a pen, the PS_ style. For a brush, 1 means hollow, which ApplyBrush and FillRect test;
  // other brushes keep 0.
  int style = 0;
  // CreatePen raises it to at least 1, so a pen asked for with width 0 draws one pixel wide.
  int width = 1;
  int hatch = -1;
  wxBitmap bitmap;  // bitmaps, icons (colour), pattern brushes
  wxBitmap mask;    // icons: white where transparent
  // May be empty when the font was made before the toolkit ran; ToolkitFont then builds it from
  // logFont on first use.
  wxFont font;
  // The font as it was asked for. It is the source for building the toolkit font late and for the
  // answers of GetLogFont and GetObject.
  LOGFONT logFont{};
  wxRegion region;
  // The memory context that now holds this bitmap, or null. CDC::SelectObject for bitmaps sets it;
  // pens, brushes and fonts are selected without it. It must agree with the context's m_bitmap,
  // since deleting and pixel access rely on it to reach the context.
  CDC* selectedInto = nullptr;
};

// A plain cast without a check: null stays null, and anything else must be a handle made from a
// GdiData. An HDC is not one, because it points to a CDC.
GdiData* Data(HGDIOBJ h) { return reinterpret_cast<GdiData*>(h); }
HGDIOBJ Handle(GdiData* d) { return reinterpret_cast<HGDIOBJ>(d); }

wxColour Colour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF Ref(const wxColour& c) { return RGB(c.Red(), c.Green(), c.Blue()); }

// Views of handles owned elsewhere, one per handle and kind.
template <typename T>
T* View(HGDIOBJ h) {
  // The map is static inside the template, so each wrapper type has its own, and one handle can
  // have both a CGdiObject view and a CPen view. The map is allocated and not destroyed, which
  // matters because a wrapper's destructor would delete the object that the view only looks at.
  if (h == nullptr) return nullptr;
  static auto* views = new std::unordered_map<HGDIOBJ, std::unique_ptr<T>>;
  auto& slot = (*views)[h];
  if (!slot) slot = std::make_unique<T>();
  // Written on each call, not just on creation: a view may have lost its handle through Detach or
  // DeleteObject, and a new record can get the address of a freed one and so meet the old view
  // again.
  slot->m_hObject = h;
  return slot.get();
}

void ForgetViews(HGDIOBJ);

// The caller gets the record and must either hand it out as a handle or keep it as shared. The
// other fields start from the defaults in GdiData.
GdiData* NewData(Kind kind) {
  auto* d = new GdiData;
  d->kind = kind;
  return d;
}

// Makes each stock object on first request and gives the same record from then on. An index out of
// range or not listed gives null.
HGDIOBJ StockObject(int index) {
  static GdiData* objects[32] = {};
  if (index < 0 || index >= 32) return nullptr;
  if (objects[index] != nullptr) return Handle(objects[index]);
  GdiData* d = nullptr;
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
      // Indexed by the stock number itself, so it relies on the five brush constants running from
      // 0 to 4 in this order: GRAY_BRUSH is 2 and picks RGB(128, 128, 128).
      static const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                         RGB(0, 0, 0)};
      d = NewData(Kind::kBrush);
      d->colour = colours[index];
      break;
    }
    case NULL_BRUSH:
      d = NewData(Kind::kBrush);
      d->style = 1;  // hollow
      break;
    case WHITE_PEN:
    case BLACK_PEN:
      d = NewData(Kind::kPen);
      d->colour = index == WHITE_PEN ? RGB(255, 255, 255) : 0;
      break;
    case NULL_PEN:
      d = NewData(Kind::kPen);
      d->style = PS_NULL;
      break;
    case DEFAULT_GUI_FONT: {
      d = NewData(Kind::kFont);
      LOGFONT lf{};
      // Negative means the height of the characters without the leading, here 11 pixels. The
      // toolkit font below is made with the same 11 pixels, so that measured text and the reported
      // LOGFONT agree.
      lf.lfHeight = -11;
      lf.lfWeight = FW_NORMAL;
      std::strcpy(lf.lfFaceName, "MS Shell Dlg");
      d->logFont = lf;
      d->font = wxFont(wxFontInfo(wxSize(0, 11)).Family(wxFONTFAMILY_SWISS));
      break;
    }
    default:
      return nullptr;
  }
  // Set before the record is handed out, so that no caller can free what the table goes on
  // pointing to.
  d->stock = true;
  objects[index] = d;
  return Handle(d);
}

}  // namespace

// Gives number * numerator / denominator rounded to the nearest, halves away from zero. MulDiv(80,
// 96, 720) is (7680 + 360) / 720 = 11, and MulDiv(-5, 1, 2) is -((5 + 1) / 2) = -3. A zero
// denominator gives -1.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product is formed in 64 bits, as two large ints would overflow 32 bits before the division
  // brings the value down.
  long long p = static_cast<long long>(number) * numerator;
  long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  // Works on absolute values and puts the sign back afterwards, because adding half before a
  // truncating division rounds properly only for positive numbers.
  long long q = (p >= 0) == (denominator > 0)
                    ? (std::llabs(p) + half) / std::llabs(static_cast<long long>(denominator))
                    : -((std::llabs(p) + half) / std::llabs(static_cast<long long>(denominator)));
  return static_cast<int>(q);
}

// A fixed palette that does not follow the user's desktop theme. Indexes not listed get the light
// grey of the default case.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
      return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
      return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
      return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
      return RGB(109, 109, 109);
    case COLOR_BTNHIGHLIGHT:
      return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
      return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
      return RGB(227, 227, 227);
    default:
      return RGB(192, 192, 192);
  }
}

// Keeps one brush per index and marks it as stock, so the caller does not own it and DeleteObject
// refuses it. An index seen for the first time gets a null entry from the map, which is then
// filled in through the reference.
HBRUSH GetSysColorBrush(int index) {
  static std::unordered_map<int, GdiData*>* brushes = new std::unordered_map<int, GdiData*>;
  GdiData*& d = (*brushes)[index];
  if (d == nullptr) {
    d = NewData(Kind::kBrush);
    d->colour = GetSysColor(index);
    d->stock = true;
  }
  return Handle(d);
}

// Only the screen size is asked from the toolkit, and only while it runs; before that 1024 by 768
// stands for it. The other values are constants, and an unknown index gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return mfc_internal::ToolkitRunning() ? wxSystemSettings::GetMetric(wxSYS_SCREEN_X) : 1024;
    case SM_CYSCREEN:
      return mfc_internal::ToolkitRunning() ? wxSystemSettings::GetMetric(wxSYS_SCREEN_Y) : 768;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CYSMCAPTION:
      return 18;
    default:
      return 0;
  }
}

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

// Frees a raw handle. Unlike CGdiObject::DeleteObject it does not take a selected bitmap out of
// its context but refuses, so the caller has to deselect first and can try again.
BOOL DeleteObject(HGDIOBJ object) {
  GdiData* d = Data(object);
  if (d == nullptr || d->stock) return FALSE;
  if (d->selectedInto != nullptr) return FALSE;  // still selected: the platform refuses too
  ForgetViews(object);
  delete d;
  return TRUE;
}

namespace {
// Views stay valid objects; a freed handle's view is simply not asked again.
void ForgetViews(HGDIOBJ) {}
}  // namespace

// ---------------------------------------------------------------------------
// Objects

CGdiObject::~CGdiObject() { DeleteObject(); }

// The wrapper owns the handle from here on and its destructor deletes it. A wrapper that already
// has an object refuses, since the old handle would otherwise be lost without being freed.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (m_hObject != nullptr || object == nullptr) return FALSE;
  m_hObject = object;
  return TRUE;
}

// Gives up ownership: the caller must delete the handle or attach it elsewhere.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

// Drops the handle before looking at the record, so the wrapper is empty afterwards in each case.
// A stock object only loses this reference and counts as success; FALSE means that there was
// nothing to delete.
BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  HGDIOBJ h = Detach();
  GdiData* d = Data(h);
  if (d->stock) return TRUE;
  if (d->selectedInto != nullptr) {
    // Deleting what a context still holds: the context lets go of it first.
    if (d->kind == Kind::kBitmap) d->selectedInto->SelectObject(static_cast<CBitmap*>(nullptr));
    // The context clears this mark through the selected wrapper's handle. When that wrapper is
    // this object, Detach has already emptied it, so the mark has to be cleared here.
    d->selectedInto = nullptr;
  }
  delete d;
  return TRUE;
}

// The old object is freed even when the index turns out to be unknown; the wrapper is then empty.
BOOL CGdiObject::CreateStockObject(int index) {
  DeleteObject();
  m_hObject = StockObject(index);
  return m_hObject != nullptr;
}

// Gives the number of bytes written. A size smaller than the structure, or a kind other than
// bitmap and font, gives 0 and leaves the buffer alone.
int CGdiObject::GetObject(int size, LPVOID out) const {
  GdiData* d = Data(m_hObject);
  if (d == nullptr) return 0;
  if (d->kind == Kind::kBitmap && size >= static_cast<int>(sizeof(BITMAP))) {
    // Goes through a CBitmap view, because this wrapper may be a plain CGdiObject that has no
    // GetBitmap of its own.
    return CBitmap::FromHandle(m_hObject)->GetBitmap(static_cast<BITMAP*>(out));
  }
  if (d->kind == Kind::kFont && size >= static_cast<int>(sizeof(LOGFONT))) {
    std::memcpy(out, &d->logFont, sizeof(LOGFONT));
    return sizeof(LOGFONT);
  }
  return 0;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return View<CGdiObject>(object); }

CPen::CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

// Only records the attributes; CDC::ApplyPen makes the toolkit pen from them at drawing time. That
// is why pens can be made before the toolkit runs.
BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
  DeleteObject();
  GdiData* d = NewData(Kind::kPen);
  d->style = style;
  d->width = std::max(width, 1);
  d->colour = colour;
  m_hObject = Handle(d);
  return TRUE;
}

CPen* CPen::FromHandle(HPEN pen) { return View<CPen>(pen); }

CBrush::CBrush(COLORREF colour) { CreateSolidBrush(colour); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
  DeleteObject();
  GdiData* d = NewData(Kind::kBrush);
  d->colour = colour;
  m_hObject = Handle(d);
  return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF colour) {
  if (!CreateSolidBrush(colour)) return FALSE;
  Data(m_hObject)->hatch = hatch;
  return TRUE;
}

// The arguments are checked before the old brush is deleted, so a failed call leaves the brush as
// it was. The record keeps its own reference to the toolkit bitmap, which is reference counted, so
// the CBitmap may be deleted while the brush lives on.
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->m_hObject == nullptr) return FALSE;
  DeleteObject();
  GdiData* d = NewData(Kind::kBrush);
  d->bitmap = CBitmap::ToolkitBitmap(bitmap->m_hObject);
  m_hObject = Handle(d);
  return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }

CBrush* CBrush::FromHandle(HBRUSH brush) { return View<CBrush>(brush); }

// Gives 0 for a null handle, which is also the value of black. A pattern brush keeps the default
// colour and gives 0 as well.
COLORREF CBrush::ColourOf(HBRUSH brush) {
  GdiData* d = Data(brush);
  return d != nullptr ? d->colour : 0;
}

namespace {

// Builds the toolkit font from a platform description. The face name is tried first, and the
// family serves as the hint when no such face is installed.
wxFont MakeFont(const LOGFONT& lf) {
  // A negative height is the character height in pixels. A positive one is the height of the whole
  // cell, of which four fifths are taken for the characters, and zero picks 12. So -11 gives 11,
  // 20 gives 16, and 1 is held at 1 instead of falling to 0.
  int pixels = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? std::max(1, lf.lfHeight * 4 / 5) : 12;
  wxFontInfo info(wxSize(0, pixels));
  info.FaceName(wxString::FromUTF8(lf.lfFaceName));
  if (lf.lfWeight >= FW_BOLD) info.Bold();
  // Weight 0 means that the caller does not care, so it is left out here and the font stays
  // normal.
  if (lf.lfWeight > 0 && lf.lfWeight <= FW_LIGHT) info.Light();
  if (lf.lfItalic) info.Italic();
  if (lf.lfUnderline) info.Underlined();
  if (lf.lfStrikeOut) info.Strikethrough();
  // The high four bits hold the family and the low ones the pitch, so the pitch has to be masked
  // off before comparing.
  switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN:
      info.Family(wxFONTFAMILY_ROMAN);
      break;
    case FF_MODERN:
      info.Family(wxFONTFAMILY_MODERN);
      break;
    default:
      info.Family(wxFONTFAMILY_SWISS);
      break;
  }
  return wxFont(info);
}

}  // namespace

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCTSTR face) {
  // The values are placed by position, so this list depends on the field order of LOGFONT. The
  // closing braces fill the face name with zeros.
  LOGFONT lf{height,    width,   escapement,   orientation,   weight,  italic,         underline,
             strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily, {}};
  // Copies one byte less than the array holds; the zero already in the last place ends a name that
  // was cut off.
  if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// All the other ways to create a font end here. A null description fails before the old font is
// given up.
BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
  if (font == nullptr) return FALSE;
  DeleteObject();
  GdiData* d = NewData(Kind::kFont);
  d->logFont = *font;
  // The structure comes from the caller and its name may fill the array without an end; MakeFont
  // reads it as a terminated string.
  d->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  // Without the toolkit only the description is kept, and ToolkitFont makes up for it later.
  if (mfc_internal::ToolkitRunning()) d->font = MakeFont(d->logFont);
  m_hObject = Handle(d);
  return TRUE;
}

// The size is in tenths of a point and travels in lfHeight until CreatePointFontIndirect converts
// it, so 80 means 8 points.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc) {
  LOGFONT lf{};
  lf.lfHeight = pointSize;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, dc);
}

// Works on a copy, so the caller's structure keeps its size in points. Tenths of 80 become
// -MulDiv(80, 96, 720) = -11, a character height of 11 pixels. The context is not asked, in line
// with GetDeviceCaps, which reports 96 pixels per inch.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC*) {
  if (font == nullptr) return FALSE;
  LOGFONT lf = *font;
  // Tenths of a point to a character height at 96 pixels per inch.
  lf.lfHeight = -MulDiv(font->lfHeight, 96, 720);
  return CreateFontIndirect(&lf);
}

// Answers from the stored description, so it works before the toolkit runs and gives back the face
// asked for, not the one the toolkit settled on.
int CFont::GetLogFont(LOGFONT* font) const {
  GdiData* d = Data(m_hObject);
  if (d == nullptr || font == nullptr) return 0;
  *font = d->logFont;
  return sizeof(LOGFONT);
}

CFont* CFont::FromHandle(HFONT font) { return View<CFont>(font); }

// Gives the toolkit's normal font for a null handle or when no font could be made. The reference
// usually points into the record and is good only while the font is not deleted.
const wxFont& CFont::ToolkitFont(HFONT font) {
  GdiData* d = Data(font);
  if (d == nullptr) return *wxNORMAL_FONT;
  if (!d->font.IsOk() && mfc_internal::ToolkitRunning()) d->font = MakeFont(d->logFont);
  return d->font.IsOk() ? d->font : *wxNORMAL_FONT;
}

// ---------------------------------------------------------------------------
// Bitmaps

namespace {

// Takes tightly packed rows of four bytes per pixel and swaps blue and red for the toolkit.
// Without source pixels the bitmap is black, and opaque if it has alpha. Without alpha the fourth
// byte is ignored.
wxBitmap BitmapFromBgra(int width, int height, const BYTE* bgra, bool alpha) {
  // The image is not cleared on creation, since the loop below writes each pixel.
  wxImage image(width, height, false);
  if (alpha) image.InitAlpha();
  unsigned char* rgb = image.GetData();
  unsigned char* a = alpha ? image.GetAlpha() : nullptr;
  for (int i = 0; i < width * height; ++i) {
    rgb[3 * i] = bgra != nullptr ? bgra[4 * i + 2] : 0;
    rgb[3 * i + 1] = bgra != nullptr ? bgra[4 * i + 1] : 0;
    rgb[3 * i + 2] = bgra != nullptr ? bgra[4 * i] : 0;
    if (a != nullptr) a[i] = bgra != nullptr ? bgra[4 * i + 3] : 255;
  }
  return wxBitmap(image, alpha ? 32 : 24);
}

// The bitmap's pixels as B, G, R, 0 rows; the bitmap is let go of by its
// memory context meanwhile so that what was drawn is in it.
std::vector<BYTE> BitsOf(GdiData* d) {
  std::vector<BYTE> out;
  if (d == nullptr || !d->bitmap.IsOk()) return out;
  CDC* dc = d->selectedInto;
  // Null when the bitmap is not selected anywhere; the pixels can then be read without the detour.
  auto* memory = dc != nullptr ? dynamic_cast<wxMemoryDC*>(dc->GetToolkitDc()) : nullptr;
  if (memory != nullptr) memory->SelectObject(wxNullBitmap);
  wxImage image = d->bitmap.ConvertToImage();
  // Put back before anything else happens, so that the context goes on drawing into the same
  // bitmap.
  if (memory != nullptr) memory->SelectObject(d->bitmap);
  int w = image.GetWidth();
  int h = image.GetHeight();
  // Four bytes per pixel need no padding at the row ends: a bitmap of 10 by 2 gives 80 bytes.
  out.resize(static_cast<size_t>(w) * h * 4);
  const unsigned char* rgb = image.GetData();
  for (int i = 0; i < w * h; ++i) {
    out[4 * i] = rgb[3 * i + 2];
    out[4 * i + 1] = rgb[3 * i + 1];
    out[4 * i + 2] = rgb[3 * i];
    out[4 * i + 3] = 0;
  }
  return out;
}

// Swaps the pixels of a record while its handle and its selection stay the same. The context has
// to let go of the old bitmap and take the new one, or it would go on drawing into a bitmap that
// the record no longer has.
void Replace(GdiData* d, wxBitmap bitmap) {
  CDC* dc = d->selectedInto;
  auto* memory = dc != nullptr ? dynamic_cast<wxMemoryDC*>(dc->GetToolkitDc()) : nullptr;
  if (memory != nullptr) memory->SelectObject(wxNullBitmap);
  d->bitmap = bitmap;
  if (memory != nullptr) memory->SelectObject(d->bitmap);
}

}  // namespace

// The caller owns the handle. Null comes back for an empty size or while the toolkit is not
// running, so callers test the result. Null pixels give a black bitmap.
HBITMAP CBitmap::CreateHandle(int width, int height, const BYTE* bgra) {
  if (width <= 0 || height <= 0 || !mfc_internal::ToolkitRunning()) return nullptr;
  GdiData* d = NewData(Kind::kBitmap);
  d->bitmap = BitmapFromBgra(width, height, bgra, false);
  return Handle(d);
}

// The resource is looked up first, so an unknown id leaves the present bitmap in place. The
// picture must hold width * height * 4 bytes.
BOOL CBitmap::LoadBitmap(UINT id) {
  const Picture* picture = FindBitmapResource(id);
  if (picture == nullptr) return FALSE;
  DeleteObject();
  m_hObject = CreateHandle(picture->width, picture->height, picture->bgra.data());
  return m_hObject != nullptr;
}

BOOL CBitmap::LoadBitmap(LPCTSTR name) {
  const Picture* picture = FindBitmapResource(name);
  if (picture == nullptr) return FALSE;
  DeleteObject();
  m_hObject = CreateHandle(picture->width, picture->height, picture->bgra.data());
  return m_hObject != nullptr;
}

BOOL CBitmap::LoadOEMBitmap(UINT) { return FALSE; }

// Brings the bits to four bytes per pixel and then makes a bitmap from them. Depths of 32, 24 and
// 1 are read; with no bits, or another depth, the pixels stay black.
BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0) return FALSE;
  std::vector<BYTE> bgra(static_cast<size_t>(width) * height * 4, 0);
  const auto* src = static_cast<const BYTE*>(bits);
  if (src != nullptr) {
    if (bitsPerPixel == 32) {
      std::memcpy(bgra.data(), src, bgra.size());
    } else if (bitsPerPixel == 24) {
      // Adding 1 and clearing the lowest bit rounds up to an even count: a width of 5 takes 15
      // bytes and has a stride of 16, a width of 4 stays at 12.
      int stride = (width * 3 + 1) & ~1;  // rows of bitmap bits are word aligned
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          std::memcpy(&bgra[(static_cast<size_t>(y) * width + x) * 4], src + y * stride + x * 3, 3);
    } else if (bitsPerPixel == 1) {
      // One bit per pixel, rounded up to whole 16-bit words: 8 pixels take 2 bytes and 17 take 4.
      int stride = ((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // The leftmost pixel is the highest bit of its byte. Pixel 10 is in byte 1 and is
          // shifted down by 7 - 2 = 5.
          bool on = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
          // A set bit becomes white and a clear one black; only the three colour bytes are
          // written.
          std::memset(&bgra[(static_cast<size_t>(y) * width + x) * 4], on ? 255 : 0, 3);
        }
    }
  }
  DeleteObject();
  m_hObject = CreateHandle(width, height, bgra.data());
  return m_hObject != nullptr;
}

// The bitmap is black and has the one depth that this code works with, whatever context is given.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  return CreateBitmap(width, height, 1, 32, nullptr);
}

// Reports 32 bits per pixel whatever depth the toolkit bitmap has, because GetBitmapBits and
// SetBitmapBits use that layout. A buffer of bmWidthBytes * bmHeight bytes therefore holds the
// whole bitmap. The pixels have no fixed address, so bmBits is null.
int CBitmap::GetBitmap(BITMAP* info) const {
  GdiData* d = Data(m_hObject);
  if (d == nullptr || info == nullptr || !d->bitmap.IsOk()) return 0;
  info->bmType = 0;
  info->bmWidth = d->bitmap.GetWidth();
  info->bmHeight = d->bitmap.GetHeight();
  info->bmWidthBytes = info->bmWidth * 4;
  info->bmPlanes = 1;
  info->bmBitsPixel = 32;
  info->bmBits = nullptr;
  return sizeof(BITMAP);
}

// Copies at most count bytes from the top row on and gives how many. For a bitmap of 10 by 10 with
// count 100 that is 100 of 400. With a null buffer nothing is copied but the number is still
// given.
DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const {
  std::vector<BYTE> all = BitsOf(Data(m_hObject));
  DWORD n = std::min<DWORD>(count, static_cast<DWORD>(all.size()));
  if (bits != nullptr && n > 0) std::memcpy(bits, all.data(), n);
  return n;
}

// Lays the given bytes over the present pixels and builds a new bitmap from the result, so a count
// smaller than the bitmap changes only its first part. The handle stays the same, and a selected
// bitmap stays selected.
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
  GdiData* d = Data(m_hObject);
  if (d == nullptr || bits == nullptr || !d->bitmap.IsOk()) return 0;
  std::vector<BYTE> all = BitsOf(d);
  DWORD n = std::min<DWORD>(count, static_cast<DWORD>(all.size()));
  std::memcpy(all.data(), bits, n);
  for (size_t i = 3; i < all.size(); i += 4) all[i] = 255;
  Replace(d, BitmapFromBgra(d->bitmap.GetWidth(), d->bitmap.GetHeight(), all.data(), false));
  return n;
}

CSize CBitmap::GetBitmapDimension() const {
  GdiData* d = Data(m_hObject);
  return d != nullptr && d->bitmap.IsOk() ? CSize(d->bitmap.GetWidth(), d->bitmap.GetHeight()) : CSize();
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return View<CBitmap>(bitmap); }

// Gives what can be drawn: for a bitmap the toolkit bitmap itself, which shares its data, and for
// an icon with a mask a new bitmap with the mask turned into alpha.
wxBitmap CBitmap::ToolkitBitmap(HBITMAP bitmap) {
  GdiData* d = Data(bitmap);
  if (d == nullptr || !d->bitmap.IsOk()) return wxNullBitmap;
  if (d->kind == Kind::kIcon && d->mask.IsOk()) {
    wxBitmap copy = d->bitmap;
    wxImage image = copy.ConvertToImage();
    wxImage mask = d->mask.ConvertToImage();
    image.InitAlpha();
    // Goes only as far as both pictures reach. A mask brighter than 127 makes the pixel
    // transparent; pixels beyond a smaller mask stay opaque as InitAlpha left them.
    for (int y = 0; y < image.GetHeight() && y < mask.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth() && x < mask.GetWidth(); ++x)
        image.SetAlpha(x, y, mask.GetRed(x, y) > 127 ? 0 : 255);
    return wxBitmap(image, 32);
  }
  return d->bitmap;
}

// ---------------------------------------------------------------------------
// Icons

HICON CreateIconIndirect(PICONINFO info) {
  // The colour bitmap is required and the mask is optional. The icon takes its own copies, so the
  // bitmaps in info remain the caller's to delete.
  if (info == nullptr || info->hbmColor == nullptr) return nullptr;
  GdiData* colour = Data(info->hbmColor);
  GdiData* d = NewData(Kind::kIcon);
  // Taking a part as large as the whole makes a real copy. A plain assignment would share the
  // pixels with the source bitmap.
  d->bitmap = colour->bitmap.GetSubBitmap(wxRect(0, 0, colour->bitmap.GetWidth(), colour->bitmap.GetHeight()));
  if (info->hbmMask != nullptr) {
    GdiData* mask = Data(info->hbmMask);
    d->mask = mask->bitmap.GetSubBitmap(wxRect(0, 0, mask->bitmap.GetWidth(), mask->bitmap.GetHeight()));
  }
  return Handle(d);
}

// Hands out two new bitmaps that the caller must delete. The hotspot is the middle of the picture,
// 16 and 16 for an icon of 32 by 32, as the record keeps none.
BOOL GetIconInfo(HICON icon, PICONINFO info) {
  GdiData* d = Data(icon);
  if (d == nullptr || info == nullptr || d->kind != Kind::kIcon) return FALSE;
  info->fIcon = TRUE;
  info->xHotspot = static_cast<DWORD>(d->bitmap.GetWidth() / 2);
  info->yHotspot = static_cast<DWORD>(d->bitmap.GetHeight() / 2);
  GdiData* colour = NewData(Kind::kBitmap);
  colour->bitmap = d->bitmap.GetSubBitmap(wxRect(0, 0, d->bitmap.GetWidth(), d->bitmap.GetHeight()));
  info->hbmColor = Handle(colour);
  if (d->mask.IsOk()) {
    GdiData* mask = NewData(Kind::kBitmap);
    mask->bitmap = d->mask.GetSubBitmap(wxRect(0, 0, d->mask.GetWidth(), d->mask.GetHeight()));
    info->hbmMask = Handle(mask);
  } else {
    // Black means opaque in a mask, so an icon without one gets a mask that shows the whole
    // picture.
    std::vector<BYTE> black(static_cast<size_t>(d->bitmap.GetWidth()) * d->bitmap.GetHeight() * 4, 0);
    info->hbmMask = CBitmap::CreateHandle(d->bitmap.GetWidth(), d->bitmap.GetHeight(), black.data());
  }
  return TRUE;
}

BOOL DestroyIcon(HICON icon) { return DeleteObject(icon); }

// Takes the icon apart and puts a new one together. CreateIconIndirect copies the bitmaps, so the
// two made on the way are deleted here on success and on failure of the second step.
HICON CopyIcon(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return nullptr;
  HICON copy = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return copy;
}

// ---------------------------------------------------------------------------
// Regions

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  DeleteObject();
  GdiData* d = NewData(Kind::kRegion);
  // An empty or reversed rectangle still gives a usable object with an empty region. Right and
  // bottom lie just outside the region.
  if (right > left && bottom > top) d->region = wxRegion(left, top, right - left, bottom - top);
  m_hObject = Handle(d);
  return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
  return rect != nullptr && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// An ellipse is a rounded rectangle whose corners take up its whole width and height.
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
  return CreateRoundRectRgn(left, top, right, bottom, right - left, bottom - top);
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  // Row by row: each row spans what the rounded corners leave of it.
  DeleteObject();
  GdiData* d = NewData(Kind::kRegion);
  // Width and height are the full size of the corner ellipse, so its radii are half of them.
  double rx = width / 2.0;
  double ry = height / 2.0;
  for (int y = top; y < bottom; ++y) {
    // The distance from the middle of the row to the line through the centres of the upper or
    // lower corners. It stays 0 in the straight part between them.
    double dy = 0;
    if (y < top + ry) dy = top + ry - (y + 0.5);
    if (y >= bottom - ry) dy = (y + 0.5) - (bottom - ry);
    int inset = 0;
    // Skips rows without a curve and avoids dividing by a zero radius. For a circle of 10 by 10
    // the first row has dy 4.5 and inset 5 - 5 * sqrt(1 - 20.25 / 25) = 2.8, rounded to 3, which
    // leaves 4 pixels from column 3 on.
    if (dy > 0 && ry > 0)
      inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1 - dy * dy / (ry * ry)))));
    if (right - left - 2 * inset > 0) d->region.Union(left + inset, y, right - left - 2 * inset, 1);
  }
  m_hObject = Handle(d);
  return TRUE;
}

// Fewer than three points fail before the old region is deleted. Modes other than WINDING fill by
// the even-odd rule.
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int mode) {
  if (points == nullptr || count < 3) return FALSE;
  std::vector<wxPoint> p;
  for (int i = 0; i < count; ++i) p.emplace_back(points[i].x, points[i].y);
  DeleteObject();
  GdiData* d = NewData(Kind::kRegion);
  d->region = wxRegion(static_cast<size_t>(count), p.data(), mode == WINDING ? wxWINDING_RULE : wxODDEVEN_RULE);
  m_hObject = Handle(d);
  return TRUE;
}

namespace {
// Tells the kind by counting the rectangles the region is made of: none is empty, one is simple,
// more are complex. A rounded region is usually complex.
int Complexity(const wxRegion& r) {
  if (r.IsEmpty()) return NULLREGION;
  wxRegionIterator it(r);
  int n = 0;
  for (; it; ++it) ++n;
  return n == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

// The target must already have a region object, as its record is filled and not created. Only
// RGN_COPY can do without b. On ERROR the target is unchanged.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  GdiData* d = Data(m_hObject);
  GdiData* da = a != nullptr ? Data(a->m_hObject) : nullptr;
  GdiData* db = b != nullptr ? Data(b->m_hObject) : nullptr;
  if (d == nullptr || da == nullptr || (mode != RGN_COPY && db == nullptr)) return ERROR;
  // The work is done on a copy and stored at the end, so the target may be the same region as a or
  // b.
  wxRegion result = da->region;
  switch (mode) {
    case RGN_AND:
      result.Intersect(db->region);
      break;
    case RGN_OR:
      result.Union(db->region);
      break;
    case RGN_XOR:
      result.Xor(db->region);
      break;
    case RGN_DIFF:
      result.Subtract(db->region);
      break;
    case RGN_COPY:
      break;
    default:
      return ERROR;
  }
  d->region = result;
  return Complexity(d->region);
}

int CRgn::CopyRgn(CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }

BOOL CRgn::PtInRegion(int x, int y) const {
  GdiData* d = Data(m_hObject);
  return d != nullptr && d->region.Contains(x, y) == wxInRegion ? TRUE : FALSE;
}

BOOL CRgn::PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }

int CRgn::GetRgnBox(LPRECT rect) const {
  GdiData* d = Data(m_hObject);
  if (d == nullptr || rect == nullptr) return ERROR;
  wxRect box = d->region.GetBox();
  *rect = RECT{box.x, box.y, box.x + box.width, box.y + box.height};
  return Complexity(d->region);
}

// Changes the region inside the existing record, so the handle stays good for others who hold it.
// An empty or reversed rectangle empties the region.
void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
  GdiData* d = Data(m_hObject);
  if (d == nullptr) return;
  d->region = right > left && bottom > top ? wxRegion(left, top, right - left, bottom - top) : wxRegion();
}

int CRgn::OffsetRgn(int dx, int dy) {
  GdiData* d = Data(m_hObject);
  if (d == nullptr) return ERROR;
  d->region.Offset(dx, dy);
  return Complexity(d->region);
}

CRgn* CRgn::FromHandle(HRGN region) { return View<CRgn>(region); }

// Gives a reference into the record, good while the region is not deleted or changed. A null
// handle gives a shared empty region, so callers need no test of their own.
const wxRegion& CRgn::ToolkitRegion(HRGN region) {
  static const wxRegion empty;
  GdiData* d = Data(region);
  return d != nullptr ? d->region : empty;
}

void CRgn::DeleteHandle(HRGN region) { ::DeleteObject(region); }

// Copies the content only; both handles remain and are deleted separately.
void CRgn::CopyHandle(HRGN target, HRGN source) {
  GdiData* t = Data(target);
  GdiData* s = Data(source);
  if (t != nullptr && s != nullptr) t->region = s->region;
}

// ---------------------------------------------------------------------------
// Device contexts

CDC::CDC() {
  // A new context starts with the stock pen, brush and font, so the first SelectObject has
  // something to return that the caller can select again later.
  m_pen = CPen::FromHandle(StockObject(BLACK_PEN));
  m_brush = CBrush::FromHandle(StockObject(WHITE_BRUSH));
  m_font = CFont::FromHandle(StockObject(DEFAULT_GUI_FONT));
}

CDC::~CDC() { DeleteDC(); }

// The HDC of a context is the address of its CDC, so no table is needed. It is good only while the
// CDC lives.
CDC* CDC::FromHandle(HDC dc) { return reinterpret_cast<CDC*>(dc); }

// Makes an off-screen context, which needs a bitmap selected into it to draw on. Without the
// toolkit it fails and leaves the object as it was; otherwise an earlier surface is let go of
// first.
BOOL CDC::CreateCompatibleDC(CDC*) {
  if (!mfc_internal::ToolkitRunning()) return FALSE;
  DeleteDC();
  m_owned = std::make_unique<wxMemoryDC>();
  m_dc = m_owned.get();
  m_hDC = reinterpret_cast<HDC>(this);
  return TRUE;
}

// The bitmap must be released first, while the toolkit context still exists; otherwise its record
// would go on pointing to this CDC. A borrowed surface is only forgotten, since m_owned is then
// empty. The result tells whether there was a surface.
BOOL CDC::DeleteDC() {
  if (m_bitmap != nullptr) {
    if (GdiData* d = Data(m_bitmap->m_hObject)) d->selectedInto = nullptr;
    if (auto* memory = dynamic_cast<wxMemoryDC*>(m_dc)) memory->SelectObject(wxNullBitmap);
    m_bitmap = nullptr;
  }
  bool had = m_dc != nullptr;
  m_owned.reset();
  m_dc = nullptr;
  m_hDC = nullptr;
  return had ? TRUE : FALSE;
}

// Does not take ownership: whoever made the surface keeps it, in m_owned or outside. Font and text
// colours chosen earlier are applied to the new surface here; pen and brush follow with each
// shape.
void CDC::AttachToolkitDc(wxDC* dc) {
  m_dc = dc;
  m_hDC = reinterpret_cast<HDC>(this);
  if (m_dc != nullptr) {
    ApplyFont();
    ApplyText();
  }
}

void CDC::DetachToolkitDc() {
  m_dc = nullptr;
  m_hDC = nullptr;
}

// Only remembers the pointer, so the pen object must stay alive while it is selected. Null or an
// empty pen changes nothing but still gives the current one.
CPen* CDC::SelectObject(CPen* pen) {
  CPen* old = m_pen;
  if (pen != nullptr && pen->m_hObject != nullptr) m_pen = pen;
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  CBrush* old = m_brush;
  if (brush != nullptr && brush->m_hObject != nullptr) m_brush = brush;
  return old;
}

// Unlike pen and brush, the font goes to the toolkit at once as well as before text is drawn.
CFont* CDC::SelectObject(CFont* font) {
  CFont* old = m_font;
  if (font != nullptr && font->m_hObject != nullptr) {
    m_font = font;
    ApplyFont();
  }
  return old;
}

// Works on memory contexts only; others give null. A null bitmap deselects the present one, which
// the rest of this code uses to free a bitmap from its context. The result is null when no bitmap
// was selected before.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* old = m_bitmap;
  auto* memory = dynamic_cast<wxMemoryDC*>(m_dc);
  if (memory == nullptr) return nullptr;
  if (m_bitmap != nullptr) {
    // The selected wrapper may already have lost its handle, as happens while
    // CGdiObject::DeleteObject runs, so the record is tested before its mark is cleared.
    if (GdiData* d = Data(m_bitmap->m_hObject)) d->selectedInto = nullptr;
    memory->SelectObject(wxNullBitmap);
    m_bitmap = nullptr;
  }
  if (bitmap != nullptr && bitmap->m_hObject != nullptr) {
    GdiData* d = Data(bitmap->m_hObject);
    // The toolkit allows a bitmap in one memory context at a time, so another context that holds
    // it has to give it up first.
    if (d->selectedInto != nullptr && d->selectedInto != this)
      d->selectedInto->SelectObject(static_cast<CBitmap*>(nullptr));
    memory->SelectObject(d->bitmap);
    d->selectedInto = this;
    m_bitmap = bitmap;
    ApplyFont();
  }
  return old;
}

int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

// Finds the fitting overload by the kind of the record and selects the shared view of the stock
// object. The result is the object selected before, or null for an unknown index.
CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ h = StockObject(index);
  GdiData* d = Data(h);
  if (d == nullptr) return nullptr;
  switch (d->kind) {
    case Kind::kPen:
      return SelectObject(CPen::FromHandle(h));
    case Kind::kBrush:
      return SelectObject(CBrush::FromHandle(h));
    case Kind::kFont:
      return SelectObject(CFont::FromHandle(h));
    default:
      return nullptr;
  }
}

int CDC::SelectClipRgn(CRgn* region) {
  if (m_dc == nullptr) return ERROR;
  // The toolkit intersects a new clip with the present one, so the old clip has to go first for
  // the region to replace it. With a null region this is all that happens, and drawing is
  // unclipped.
  m_dc->DestroyClippingRegion();
  m_clipped = false;
  if (region == nullptr || region->m_hObject == nullptr) return SIMPLEREGION;
  const wxRegion& r = CRgn::ToolkitRegion(region->m_hObject);
  m_dc->SetDeviceClippingRegion(r);
  m_clipped = true;
  return Complexity(r);
}

int CDC::SelectClipRgn(CRgn* region, int) { return SelectClipRgn(region); }

// Relies on the toolkit narrowing the present clip when another rectangle is set, so repeated
// calls can only make the area smaller.
int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  if (m_dc == nullptr) return ERROR;
  m_dc->SetClippingRegion(left, top, right - left, bottom - top);
  m_clipped = true;
  return SIMPLEREGION;
}

int CDC::IntersectClipRect(LPCRECT rect) {
  return rect != nullptr ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::SaveDC() { return 1; }
BOOL CDC::RestoreDC(int) { return TRUE; }

COLORREF CDC::SetTextColor(COLORREF colour) {
  COLORREF old = m_textColour;
  m_textColour = colour;
  ApplyText();
  return old;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
  COLORREF old = m_bkColour;
  m_bkColour = colour;
  ApplyText();
  return old;
}

int CDC::SetBkMode(int mode) {
  int old = m_bkMode;
  m_bkMode = mode;
  ApplyText();
  return old;
}

int CDC::SetROP2(int mode) {
  int old = m_rop2;
  m_rop2 = mode;
  return old;
}

UINT CDC::SetTextAlign(UINT) { return 0; }

// The 96 pixels per inch must match the figure in CreatePointFontIndirect, or fonts sized by a
// caller through this value would differ from those sized there.
int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case HORZRES:
      return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
      return GetSystemMetrics(SM_CYSCREEN);
    case NUMCOLORS:
      return -1;
    default:
      return 0;
  }
}

// Gives the old origin so that the caller can set it back. Without a surface nothing moves and the
// origin reads as 0, 0.
CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old = GetViewportOrg();
  if (m_dc != nullptr) m_dc->SetDeviceOrigin(x, y);
  return old;
}

CPoint CDC::GetViewportOrg() const {
  if (m_dc == nullptr) return CPoint();
  wxPoint p = m_dc->GetDeviceOrigin();
  return CPoint(p.x, p.y);
}

// Called before each outline, because the fill methods set the toolkit's own pen and brush and do
// not put them back. A missing or PS_NULL pen draws no outline.
void CDC::ApplyPen() {
  if (m_dc == nullptr) return;
  GdiData* d = m_pen != nullptr ? Data(m_pen->m_hObject) : nullptr;
  if (d == nullptr || d->style == PS_NULL) {
    m_dc->SetPen(*wxTRANSPARENT_PEN);
    return;
  }
  // Dashes and dots are told apart; the remaining styles draw a solid line.
  wxPenStyle style = d->style == PS_DASH  ? wxPENSTYLE_SHORT_DASH
                     : d->style == PS_DOT ? wxPENSTYLE_DOT
                                          : wxPENSTYLE_SOLID;
  wxPen pen(Colour(d->colour), d->width, style);
  m_dc->SetPen(pen);
}

void CDC::ApplyBrush() {
  if (m_dc == nullptr) return;
  GdiData* d = m_brush != nullptr ? Data(m_brush->m_hObject) : nullptr;
  // The order matters: a hollow brush is tested first, then a pattern, and only then does the
  // plain colour count.
  if (d == nullptr || d->style == 1) {
    m_dc->SetBrush(*wxTRANSPARENT_BRUSH);
  } else if (d->bitmap.IsOk()) {
    m_dc->SetBrush(wxBrush(d->bitmap));
  } else {
    m_dc->SetBrush(wxBrush(Colour(d->colour)));
  }
}

void CDC::ApplyFont() {
  if (m_dc == nullptr || m_font == nullptr || m_font->m_hObject == nullptr) return;
  m_dc->SetFont(CFont::ToolkitFont(static_cast<HFONT>(m_font->m_hObject)));
}

// With OPAQUE the cells behind the letters are filled with the background colour; in other modes
// what lies beneath shows through.
void CDC::ApplyText() {
  if (m_dc == nullptr) return;
  m_dc->SetTextForeground(Colour(m_textColour));
  m_dc->SetTextBackground(Colour(m_bkColour));
  m_dc->SetBackgroundMode(m_bkMode == OPAQUE ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
}

// The current position is kept here, since the toolkit's lines take both ends. LineTo starts from
// it and moves it to its end.
CPoint CDC::MoveTo(int x, int y) {
  CPoint old = m_position;
  m_position = CPoint(x, y);
  return old;
}

BOOL CDC::LineTo(int x, int y) {
  if (m_dc == nullptr) return FALSE;
  ApplyPen();
  m_dc->DrawLine(m_position.x, m_position.y, x, y);
  m_position = CPoint(x, y);
  return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  if (m_dc == nullptr) return FALSE;
  ApplyPen();
  ApplyBrush();
  // Right and bottom are not part of the shape: 0, 0, 10, 5 covers 10 by 5 pixels, outline
  // included.
  m_dc->DrawRectangle(left, top, right - left, bottom - top);
  return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
  return rect != nullptr && Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int) {
  if (m_dc == nullptr) return FALSE;
  ApplyPen();
  ApplyBrush();
  // The corner width is a full ellipse width and the toolkit wants a radius, hence the half. It
  // knows only one radius, taken from the width.
  m_dc->DrawRoundedRectangle(left, top, right - left, bottom - top, width / 2.0);
  return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
  if (m_dc == nullptr) return FALSE;
  ApplyPen();
  ApplyBrush();
  m_dc->DrawEllipse(left, top, right - left, bottom - top);
  return TRUE;
}

BOOL CDC::Ellipse(LPCRECT rect) { return rect != nullptr && Ellipse(rect->left, rect->top, rect->right, rect->bottom); }

BOOL CDC::Polygon(const POINT* points, int count) {
  if (m_dc == nullptr || points == nullptr || count < 2) return FALSE;
  std::vector<wxPoint> p;
  for (int i = 0; i < count; ++i) p.emplace_back(points[i].x, points[i].y);
  ApplyPen();
  ApplyBrush();
  m_dc->DrawPolygon(count, p.data());
  return TRUE;
}

// Draws an open line, so only the pen is applied and the brush does not matter.
BOOL CDC::Polyline(const POINT* points, int count) {
  if (m_dc == nullptr || points == nullptr || count < 2) return FALSE;
  std::vector<wxPoint> p;
  for (int i = 0; i < count; ++i) p.emplace_back(points[i].x, points[i].y);
  ApplyPen();
  m_dc->DrawLines(count, p.data());
  return TRUE;
}

// Uses the given brush and leaves the selected one as it is. A hollow or missing brush paints
// nothing.
void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  if (m_dc == nullptr || rect == nullptr) return;
  GdiData* d = brush != nullptr ? Data(brush->m_hObject) : nullptr;
  if (d == nullptr || d->style == 1) return;
  // The toolkit outlines a rectangle with the current pen; a transparent one lets the brush fill
  // the area to its edges.
  m_dc->SetPen(*wxTRANSPARENT_PEN);
  m_dc->SetBrush(d->bitmap.IsOk() ? wxBrush(d->bitmap) : wxBrush(Colour(d->colour)));
  m_dc->DrawRectangle(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
  if (rect == nullptr) return;
  FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  if (m_dc == nullptr) return;
  m_dc->SetPen(*wxTRANSPARENT_PEN);
  m_dc->SetBrush(wxBrush(Colour(colour)));
  m_dc->DrawRectangle(x, y, cx, cy);
  m_bkColour = colour;  // the platform's FillSolidRect leaves the background colour set
  ApplyText();
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  if (m_dc == nullptr || rect == nullptr || brush == nullptr) return;
  GdiData* d = Data(brush->m_hObject);
  if (d == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
  wxBrush b(Colour(d->colour));
  m_dc->SetPen(*wxTRANSPARENT_PEN);
  m_dc->SetBrush(b);
  int w = rect->right - rect->left;
  int h = rect->bottom - rect->top;
  // The frame is four filled strips one pixel thick, all inside the rectangle. For 0, 0, 10, 10
  // they lie in rows 0 and 9 and in columns 0 and 9.
  m_dc->DrawRectangle(rect->left, rect->top, w, 1);
  m_dc->DrawRectangle(rect->left, rect->bottom - 1, w, 1);
  m_dc->DrawRectangle(rect->left, rect->top, 1, h);
  m_dc->DrawRectangle(rect->right - 1, rect->top, 1, h);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  if (m_dc == nullptr || region == nullptr || brush == nullptr) return FALSE;
  GdiData* d = Data(brush->m_hObject);
  if (d == nullptr) return FALSE;
  m_dc->SetPen(*wxTRANSPARENT_PEN);
  m_dc->SetBrush(wxBrush(Colour(d->colour)));
  // A region is a set of rectangles that do not overlap, so filling each one paints the whole
  // shape once.
  for (wxRegionIterator it(CRgn::ToolkitRegion(region->m_hObject)); it; ++it) m_dc->DrawRectangle(it.GetRect());
  return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int, int) {
  if (region == nullptr) return FALSE;
  CRect box;
  region->GetRgnBox(&box);
  FrameRect(&box, brush);
  return TRUE;
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  if (rect == nullptr) return;
  Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // FillSolidRect changes the background colour as a side effect, so it is kept here and set back
  // after the four edges.
  COLORREF keep = m_bkColour;
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
  m_bkColour = keep;
  ApplyText();
}

void CDC::DrawFocusRect(LPCRECT rect) {
  if (m_dc == nullptr || rect == nullptr) return;
  m_dc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
  m_dc->SetBrush(*wxTRANSPARENT_BRUSH);
  m_dc->DrawRectangle(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

// Doing this twice on the same area brings back the old picture, which suits drag marks. The copy
// mode has to be restored at the end, since the other drawing methods count on it.
void CDC::InvertRect(LPCRECT rect) {
  if (m_dc == nullptr || rect == nullptr) return;
  m_dc->SetLogicalFunction(wxINVERT);
  m_dc->SetPen(*wxTRANSPARENT_PEN);
  m_dc->SetBrush(*wxBLACK_BRUSH);
  m_dc->DrawRectangle(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  m_dc->SetLogicalFunction(wxCOPY);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  if (m_dc == nullptr) return static_cast<COLORREF>(-1);
  m_dc->SetPen(wxPen(Colour(colour)));
  m_dc->DrawPoint(x, y);
  return colour;
}

// Gives -1, which is no valid colour, when there is no surface or the toolkit cannot read the
// point.
COLORREF CDC::GetPixel(int x, int y) const {
  if (m_dc == nullptr) return static_cast<COLORREF>(-1);
  wxColour c;
  if (!m_dc->GetPixel(x, y, &c)) return static_cast<COLORREF>(-1);
  return Ref(c);
}

// The text is UTF-8 and count is in bytes, not letters; a negative count means up to the
// terminating zero.
BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) {
  if (m_dc == nullptr || text == nullptr) return FALSE;
  ApplyFont();
  ApplyText();
  std::string s(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  m_dc->DrawText(wxString::FromUTF8(s.c_str()), x, y);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.c_str(), text.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, LPINT) {
  if (rect != nullptr && (options & 2) != 0) FillSolidRect(rect, m_bkColour);  // ETO_OPAQUE
  // A count of 0xFFFFFFFF turns into -1 here and so means the whole string.
  return TextOut(x, y, text, static_cast<int>(count));
}

namespace {

// Takes both kinds of line end. "a\r\nb\n" gives "a", "b" and an empty last line, and an empty
// string gives one empty line, so the result has at least one entry.
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

// Works in steps: take out the prefix marks, break the text into lines, measure them, and then
// either report the size or draw. The result is the height of all lines in pixels, or 0 when
// something needed is missing.
int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) {
  if (m_dc == nullptr || text == nullptr || rect == nullptr) return 0;
  ApplyFont();
  ApplyText();
  std::string s(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  if ((format & DT_NOPREFIX) == 0) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      // Skips the mark and keeps the letter after it: "&Open" becomes "Open" and "&&" becomes one
      // "&". A mark at the very end has no letter to go with and stays.
      if (s[i] == '&' && i + 1 < s.size()) ++i;
      out += s[i];
    }
    s = out;
  }
  std::vector<std::string> lines;
  if ((format & DT_SINGLELINE) != 0) {
    // Breaks become spaces, one for each character, so "\r\n" leaves two.
    for (char& c : s)
      if (c == '\n' || c == '\r') c = ' ';
    lines.push_back(s);
  } else {
    for (const std::string& line : SplitLines(s)) {
      if ((format & DT_WORDBREAK) == 0) {
        lines.push_back(line);
        continue;
      }
      // Words go on while they fit the rectangle's width.
      std::string current;
      size_t i = 0;
      // The end position is allowed too, so an empty line makes one pass and is kept as an empty
      // line.
      while (i <= line.size()) {
        size_t sp = line.find(' ', i);
        std::string word = line.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        std::string trial = current.empty() ? word : current + " " + word;
        int w = m_dc->GetTextExtent(wxString::FromUTF8(trial.c_str())).x;
        // Starts a new line only if the present one has something in it, so a word wider than the
        // rectangle stands alone and is not split. With words 20 wide, spaces 5 and a width of 50,
        // two words make 45 and fit; the third would make 70 and moves down.
        if (!current.empty() && w > rect->right - rect->left) {
          lines.push_back(current);
          current = word;
        } else {
          current = trial;
        }
        if (sp == std::string::npos) break;
        i = sp + 1;
      }
      // The last words have not been stored by the loop, which stores a line only when the next
      // word does not fit.
      lines.push_back(current);
    }
  }
  int lineHeight = m_dc->GetCharHeight();
  int total = lineHeight * static_cast<int>(lines.size());
  int widest = 0;
  for (const std::string& line : lines)
    widest = std::max(widest, m_dc->GetTextExtent(wxString::FromUTF8(line.c_str())).x);
  // Measures only: left and top stay, right and bottom are set to fit the text, and nothing is
  // drawn. This comes before the clip is touched.
  if ((format & DT_CALCRECT) != 0) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if ((format & DT_SINGLELINE) != 0) {
    if ((format & DT_VCENTER) != 0) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    if ((format & DT_BOTTOM) != 0) y = rect->bottom - lineHeight;
  }
  bool clip = (format & DT_NOCLIP) == 0;
  if (clip) m_dc->SetClippingRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  for (const std::string& line : lines) {
    wxString t = wxString::FromUTF8(line.c_str());
    int w = m_dc->GetTextExtent(t).x;
    int x = rect->left;
    // A line wider than the rectangle gets a negative offset and sticks out equally on both sides:
    // 50 in a width of 40 starts 5 to the left. Without DT_NOCLIP the clip cuts it off.
    if ((format & DT_CENTER) != 0) x = rect->left + (rect->right - rect->left - w) / 2;
    if ((format & DT_RIGHT) != 0) x = rect->right - w;
    m_dc->DrawText(t, x, y);
    y += lineHeight;
  }
  if (clip) {
    m_dc->DestroyClippingRegion();
    m_clipped = false;
  }
  return total;
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  return DrawText(text.c_str(), text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
  if (m_dc == nullptr || text == nullptr) return CSize();
  // The cast is needed because applying the font changes only the toolkit's surface, while to
  // callers measuring is a reading method.
  const_cast<CDC*>(this)->ApplyFont();
  std::string s(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  wxCoord w = 0;
  wxCoord h = 0;
  m_dc->GetTextExtent(wxString::FromUTF8(s.c_str()), &w, &h);
  // The height is at least that of a character, so an empty string still measures one line high.
  return CSize(w, std::max<int>(h, m_dc->GetCharHeight()));
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.c_str(), text.GetLength()); }

// Sizes come from the toolkit's font as it really is, while weight, italic, underline and
// character set come from the description it was asked for.
BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
  if (m_dc == nullptr || metrics == nullptr) return FALSE;
  const_cast<CDC*>(this)->ApplyFont();
  wxFontMetrics fm = m_dc->GetFontMetrics();
  *metrics = TEXTMETRIC{};
  metrics->tmHeight = fm.height;
  metrics->tmAscent = fm.ascent;
  metrics->tmDescent = fm.descent;
  metrics->tmInternalLeading = fm.internalLeading;
  metrics->tmExternalLeading = fm.externalLeading;
  metrics->tmAveCharWidth = fm.averageWidth;
  // The width of a "W" is taken for the widest character.
  metrics->tmMaxCharWidth = m_dc->GetTextExtent("W").x;
  LOGFONT lf{};
  if (m_font != nullptr) m_font->GetLogFont(&lf);
  metrics->tmWeight = lf.lfWeight != 0 ? lf.lfWeight : FW_NORMAL;
  metrics->tmItalic = lf.lfItalic;
  metrics->tmUnderlined = lf.lfUnderline;
  // The default set is a request and not a real character set, so it is reported as ANSI.
  metrics->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  return TRUE;
}

namespace {

// Maps the three combining operations; each other code is a plain copy.
wxRasterOperationMode Mode(DWORD rop) {
  switch (rop) {
    case SRCPAINT:
      return wxOR;
    case SRCAND:
      return wxAND;
    case SRCINVERT:
      return wxXOR;
    default:
      return wxCOPY;
  }
}

}  // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
  if (m_dc == nullptr) return FALSE;
  // Without a source only the pattern operations make sense, so the call goes on with the selected
  // brush.
  if (source == nullptr || source->m_dc == nullptr) return PatBlt(x, y, width, height, rop);
  return m_dc->Blit(x, y, width, height, source->m_dc, sx, sy, Mode(rop)) ? TRUE : FALSE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop) {
  if (m_dc == nullptr || source == nullptr || source->m_dc == nullptr) return FALSE;
  // Equal sizes need no scaling, and the plain copy also honours the raster operation.
  if (width == sw && height == sh) return BitBlt(x, y, width, height, source, sx, sy, rop);
  if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return FALSE;
  // Nearest-sample scaling of the source part, as the platform's default
  // stretch mode gives.
  auto* memory = dynamic_cast<wxMemoryDC*>(source->m_dc);
  if (memory != nullptr && source->m_bitmap != nullptr) {
    GdiData* d = Data(source->m_bitmap->m_hObject);
    // The source context has to release its bitmap before its pixels can be read, as in BitsOf.
    memory->SelectObject(wxNullBitmap);
    wxRect part(sx, sy, sw, sh);
    // Asking for a part outside the bitmap is an error in the toolkit, so the part is cut to what
    // exists.
    part.Intersect(wxRect(0, 0, d->bitmap.GetWidth(), d->bitmap.GetHeight()));
    wxImage image = part.IsEmpty() ? wxImage() : d->bitmap.GetSubBitmap(part).ConvertToImage();
    // Put back before the test below can leave the method, so the source stays usable when the
    // part was empty.
    memory->SelectObject(d->bitmap);
    if (!image.IsOk()) return FALSE;
    image.Rescale(width, height, wxIMAGE_QUALITY_NEAREST);
    m_dc->DrawBitmap(wxBitmap(image), x, y, false);
    return TRUE;
  }
  return m_dc->StretchBlit(x, y, width, height, source->m_dc, sx, sy, sw, sh, Mode(rop)) ? TRUE : FALSE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  if (m_dc == nullptr) return FALSE;
  if (rop == PATINVERT) {
    CRect r(x, y, x + width, y + height);
    // The mode applies to each later drawing call on this surface, so it is set back to copying
    // right after the fill. Filling the same area again undoes the first fill.
    m_dc->SetLogicalFunction(wxXOR);
    FillRect(&r, m_brush);
    m_dc->SetLogicalFunction(wxCOPY);
  } else if (rop == BLACKNESS) {
    FillSolidRect(x, y, width, height, 0);
  } else if (rop == WHITENESS) {
    FillSolidRect(x, y, width, height, RGB(255, 255, 255));
  } else {
    CRect r(x, y, x + width, y + height);
    FillRect(&r, m_brush);
  }
  return TRUE;
}

// ToolkitBitmap has already put the mask into the alpha channel, so transparent parts of the icon
// leave the background as it is.
BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  if (m_dc == nullptr || icon == nullptr) return FALSE;
  wxBitmap b = CBitmap::ToolkitBitmap(icon);
  if (!b.IsOk()) return FALSE;
  m_dc->DrawBitmap(b, x, y, true);
  return TRUE;
}

BOOL CDC::DrawIconEx(int x, int y, HICON icon, int width, int height) {
  if (m_dc == nullptr || icon == nullptr) return FALSE;
  wxBitmap b = CBitmap::ToolkitBitmap(icon);
  if (!b.IsOk()) return FALSE;
  // A width or height of zero or less means the icon's own size, and an icon that already fits is
  // not scaled.
  if (width > 0 && height > 0 && (width != b.GetWidth() || height != b.GetHeight())) {
    wxImage image = b.ConvertToImage();
    image.Rescale(width, height, wxIMAGE_QUALITY_NEAREST);
    b = wxBitmap(image);
  }
  m_dc->DrawBitmap(b, x, y, true);
  return TRUE;
}

void CDC::Reselect() {}

// Draws caption buttons only; other control types give FALSE and leave the surface untouched. The
// pen for the sign is set after the face, because painting the face replaces the toolkit's pen.
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state) {
  if (m_dc == nullptr || rect == nullptr || type != DFC_CAPTION) return FALSE;
  // A caption button: a raised face with its sign in the middle.
  CRect r(*rect);
  const bool pushed = (state & DFCS_PUSHED) != 0;
  FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
  // Light comes from the top left. A pressed button swaps the two edge colours, and its sign moves
  // by one pixel to the right and down.
  Draw3dRect(&r, GetSysColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
             GetSysColor(pushed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
  CRect sign = r;
  sign.DeflateRect(3, 3);
  if (pushed) sign.OffsetRect(1, 1);
  m_dc->SetPen(wxPen(wxColour(0, 0, 0), 1));
  // The low four bits name the button, and the higher ones hold states such as pushed, which must
  // not take part in the comparison.
  switch (state & 0x000Fu) {
    case DFCS_CAPTIONCLOSE:
      m_dc->DrawLine(sign.left, sign.top, sign.right, sign.bottom);
      // A line leaves out its end point, so this diagonal starts one pixel inside the right edge
      // and ends one pixel beyond the left one to mirror the first.
      m_dc->DrawLine(sign.right - 1, sign.top, sign.left - 1, sign.bottom);
      break;
    case DFCS_CAPTIONMAX:
      m_dc->SetBrush(*wxTRANSPARENT_BRUSH);
      m_dc->DrawRectangle(sign.left, sign.top, sign.Width(), sign.Height());
      // A second line under the top edge makes the window's title bar look thicker.
      m_dc->DrawLine(sign.left, sign.top + 1, sign.right, sign.top + 1);
      break;
    default:
      // Minimise and the buttons not listed get a bar along the bottom of the sign.
      m_dc->DrawLine(sign.left, sign.bottom - 1, sign.right, sign.bottom - 1);
      break;
  }
  return TRUE;
}

CBrush* CDC::GetHalftoneBrush() {
  // Every other pixel, as the platform's tracking rectangles are drawn.
  static CBrush* brush = [] {
    static CBitmap pattern;
    // A row 8 pixels wide takes one 16-bit word in CreateBitmap. Both bytes of each word are
    // equal, so the byte order of the machine makes no difference. 0x55 and 0xAA are shifted by
    // one bit against each other, which gives the checkerboard.
    const WORD bits[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    auto* b = new CBrush;
    // Needs the toolkit running at the first call, as the brush is made once and then kept. It is
    // shared, so callers must not delete it.
    if (pattern.CreateBitmap(8, 8, 1, 1, bits)) b->CreatePatternBrush(&pattern);
    return b;
  }();
  return brush;
}

CPaintDC::CPaintDC(CWnd* window) : m_ps{} {
  WindowSlot* slot = window != nullptr ? window->Slot() : nullptr;
  // During a paint the window lends its surface, which this object only borrows. Outside of one it
  // makes a client surface of its own. Without a window neither exists, and the drawing methods do
  // nothing.
  if (slot != nullptr && slot->paintDc != nullptr) {
    AttachToolkitDc(slot->paintDc);
  } else if (slot != nullptr && slot->wx != nullptr) {
    m_owned = std::make_unique<wxClientDC>(slot->wx);
    AttachToolkitDc(m_owned.get());
  }
  m_ps.hdc = m_hDC;
  m_ps.fErase = FALSE;
  // The whole client area is reported as needing paint, not just the part that changed.
  if (window != nullptr) window->GetClientRect(&m_ps.rcPaint);
}

CPaintDC::~CPaintDC() {
  // An empty m_owned is the sign that the surface was borrowed from the window, which goes on
  // using it.
  if (!m_owned) DetachToolkitDc();
}

// Without a window the context covers the screen. Without the toolkit it stays empty, which the
// drawing methods test for.
CClientDC::CClientDC(CWnd* window) {
  if (!mfc_internal::ToolkitRunning()) return;
  wxWindow* wx = window != nullptr ? window->GetWx() : nullptr;
  if (wx != nullptr) {
    m_owned = std::make_unique<wxClientDC>(wx);
  } else {
    m_owned = std::make_unique<wxScreenDC>();
  }
  AttachToolkitDc(m_owned.get());
}

CWindowDC::CWindowDC(CWnd* window) {
  if (!mfc_internal::ToolkitRunning()) return;
  wxWindow* wx = window != nullptr ? window->GetWx() : nullptr;
  WindowSlot* slot = window != nullptr ? window->Slot() : nullptr;
  if (slot != nullptr && slot->paintDc != nullptr) {
    // While the window paints, it draws through the paint's surface.
    AttachToolkitDc(slot->paintDc);
    // Remembered for the destructor, which lets go of the surface without ending it.
    m_borrowed = true;
    return;
  }
  if (wx != nullptr) {
    m_owned = std::make_unique<wxWindowDC>(wx);
  } else {
    m_owned = std::make_unique<wxScreenDC>();
  }
  AttachToolkitDc(m_owned.get());
}

CWindowDC::~CWindowDC() {
  if (m_borrowed) DetachToolkitDc();
}

// Calls back once for each installed face that passes the filter, in sorted order. The result is
// the last answer of the callback, or 0 when no face was offered.
int EnumFontFamiliesEx(HDC, LOGFONT* filter, FONTENUMPROCA callback, LPARAM data, DWORD) {
  if (callback == nullptr || !mfc_internal::ToolkitRunning()) return 0;
  wxArrayString faces = wxFontEnumerator::GetFacenames();
  faces.Sort();
  int answer = 0;
  for (const wxString& face : faces) {
    std::string name = face.ToStdString(wxConvUTF8);
    // The name with its terminating zero has to fit into lfFaceName. Longer names are left out and
    // not cut, since a cut name would not find the font again.
    if (name.empty() || name.size() >= LF_FACESIZE) continue;
    // An empty filter name lets all faces through; otherwise the name must match exactly,
    // including upper and lower case.
    if (filter != nullptr && filter->lfFaceName[0] != '\0' && name != filter->lfFaceName) continue;
    // The fonts here are scalable outline fonts, offered for the Western script.
    ENUMLOGFONTEXA e{};
    e.elfLogFont.lfHeight = -12;
    e.elfLogFont.lfWeight = FW_NORMAL;
    e.elfLogFont.lfCharSet = ANSI_CHARSET;
    e.elfLogFont.lfOutPrecision = 3;
    e.elfLogFont.lfClipPrecision = 2;
    e.elfLogFont.lfQuality = 1;
    e.elfLogFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::memcpy(e.elfLogFont.lfFaceName, name.c_str(), name.size() + 1);
    std::memcpy(e.elfFullName, name.c_str(), std::min<size_t>(name.size() + 1, LF_FULLFACESIZE - 1));
    // Eight bytes are the seven letters and the terminating zero, here and for the script.
    std::memcpy(e.elfStyle, "Regular", 8);
    std::memcpy(e.elfScript, "Western", 8);
    TEXTMETRIC tm{};
    tm.tmHeight = 12;
    tm.tmCharSet = ANSI_CHARSET;
    answer = callback(&e.elfLogFont, &tm, TRUETYPE_FONTTYPE, data);
    // A zero from the callback ends the search at once and is also what the caller gets back.
    if (answer == 0) break;
  }
  return answer;
}
