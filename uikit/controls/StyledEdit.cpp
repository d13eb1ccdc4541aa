/*
 * Wraps a rich-edit control so that callers set one format property at a time and move whole
 * contents through a buffer. The setters fill a format whose mask names just the property to
 * change and pass it to Apply; the getters read the format of the selection. Content travels
 * through stream callbacks that get the buffer as their cookie, and the text functions wrap their
 * string in such a buffer first. The text settings are separate from the control and only read and
 * write stored values.
 */
#include "uikit/controls/StyledEdit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "uikit/controls/EntryFields.h"

namespace {

// 16 * 1024 * 1024, set at creation because a rich-edit control otherwise accepts only about 32K
// characters of typing.
constexpr long kTextLimit = 16777216;

// The stream callbacks: a buffer read from the start, or appended to.
struct ReadCookie {
  const unsigned char* bytes;
  ULONG size;
  // Bytes already delivered; it never passes size, so size - at cannot wrap around.
  ULONG at = 0;
};

// Called repeatedly until it delivers 0 bytes. With 10 bytes and a count of 4 the calls deliver 4,
// 4, 2 and then 0, which ends the stream. A negative count is taken as 0.
DWORD ReadBuffer(DWORD_PTR cookie, BYTE* buffer, LONG count, LONG* done) {
  auto* c = reinterpret_cast<ReadCookie*>(cookie);
  ULONG n = std::min<ULONG>(static_cast<ULONG>(std::max<LONG>(count, 0)), c->size - c->at);
  // Skipped for 0 bytes, so an empty buffer may have a null pointer.
  if (n) std::memcpy(buffer, c->bytes + c->at, n);
  c->at += n;
  *done = static_cast<LONG>(n);
  // The return value is an error code, not a length; anything but 0 would abort the stream.
  return 0;
}

DWORD AppendBuffer(DWORD_PTR cookie, BYTE* buffer, LONG count, LONG* done) {
  auto* data = reinterpret_cast<CHandle*>(cookie);
  data->Append(buffer, static_cast<ULONG>(count));
  *done = count;
  return 0;
}

void StreamInto(CRichEditCtrl& edit, const unsigned char* bytes, ULONG size, int format) {
  // The cookie may live on the stack because StreamIn makes its callbacks before it returns.
  ReadCookie cookie{bytes, size};
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&cookie);
  stream.pfnCallback = &ReadBuffer;
  edit.StreamIn(format, stream);
}

}  // namespace

BEGIN_MESSAGE_MAP(CStyledEdit, CRichEditCtrl)
ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL CStyledEdit::PreCreateWindow(CREATESTRUCT& cs) {
  CEntryField::SinkBorder(cs);
  return CRichEditCtrl::PreCreateWindow(cs);
}

int CStyledEdit::OnCreate(LPCREATESTRUCT cs) {
  int r = CRichEditCtrl::OnCreate(cs);
  // Comes after the base call, when the control's window is there to take the limit.
  LimitText(kTextLimit);
  return r;
}

CHARFORMAT CStyledEdit::Selected() {
  CHARFORMAT format;
  GetSelectionCharFormat(format);
  return format;
}

// The mask in format limits the change, so the selection's other properties stay as they are.
void CStyledEdit::Apply(CHARFORMAT& format, bool asDefault) {
  SetSelectionCharFormat(format);
  if (asDefault) SetDefaultCharFormat(format);
}

void CStyledEdit::SetFont(const char* face, unsigned char charset, bool asDefault) {
  if (!face) return;
  CHARFORMAT format;
  format.dwMask = CFM_FACE | CFM_CHARSET;
  std::strncpy(format.szFaceName, face, LF_FACESIZE - 1);
  format.bCharSet = charset;
  Apply(format, asDefault);
}

void CStyledEdit::SetFont(const LOGFONT* font, bool asDefault) {
  if (!font) return;
  SetFont(font->lfFaceName, font->lfCharSet, asDefault);
}

bool CStyledEdit::GetFont(CString& face, unsigned char& charset) {
  CHARFORMAT format = Selected();
  // The control clears a mask bit when that property varies within the selection, so both bits
  // must be set for one answer to hold.
  if ((format.dwMask & (CFM_FACE | CFM_CHARSET)) != (CFM_FACE | CFM_CHARSET)) return false;
  face = format.szFaceName;
  charset = format.bCharSet;
  return true;
}

void CStyledEdit::SetSize(long points, bool asDefault) {
  CHARFORMAT format;
  format.dwMask = CFM_SIZE;
  // Heights are in twips, a twentieth of a point: 12 points become 240.
  format.yHeight = points * 20;
  Apply(format, asDefault);
}

// Whole points only: 210 twips, or 10.5 points, come back as 10.
long CStyledEdit::GetSize() { return Selected().yHeight / 20; }

void CStyledEdit::SetBold(bool on, bool asDefault) {
  CHARFORMAT format;
  format.dwMask = CFM_BOLD;
  // With the mask bit set and the effect bit 0, bold is switched off rather than left alone;
  // italic and underline work the same way.
  format.dwEffects = on ? CFE_BOLD : 0;
  Apply(format, asDefault);
}

void CStyledEdit::SetItalic(bool on, bool asDefault) {
  CHARFORMAT format;
  format.dwMask = CFM_ITALIC;
  format.dwEffects = on ? CFE_ITALIC : 0;
  Apply(format, asDefault);
}

void CStyledEdit::SetUnderline(bool on, bool asDefault) {
  CHARFORMAT format;
  format.dwMask = CFM_UNDERLINE;
  format.dwEffects = on ? CFE_UNDERLINE : 0;
  Apply(format, asDefault);
}

bool CStyledEdit::GetBold() { return (Selected().dwEffects & CFE_BOLD) != 0; }
bool CStyledEdit::GetItalic() { return (Selected().dwEffects & CFE_ITALIC) != 0; }
bool CStyledEdit::GetUnderline() { return (Selected().dwEffects & CFE_UNDERLINE) != 0; }

void CStyledEdit::SetAlignment(unsigned short alignment) {
  PARAFORMAT format;
  format.dwMask = PFM_ALIGNMENT;
  format.wAlignment = alignment;
  SetParaFormat(format);
}

unsigned short CStyledEdit::GetAlignment() {
  PARAFORMAT format;
  GetParaFormat(format);
  return format.wAlignment;
}

void CStyledEdit::SetColor(unsigned char r, unsigned char g, unsigned char b, bool asDefault) {
  CHARFORMAT format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = RGB(r, g, b);
  Apply(format, asDefault);
}

void CStyledEdit::SetData(CHandle& data) {
  const ULONG size = data.GetSize();
  const unsigned char* bytes = data.GetBuffer();
  // The size and null checks come first, so memcmp never reads beyond the buffer. Without
  // SFF_SELECTION the stream replaces the whole content.
  const bool rtf = size >= 6 && bytes && std::memcmp(bytes, "{\\rtf", 5) == 0;
  StreamInto(*this, bytes, size, rtf ? SF_RTF : SF_TEXT);
}

void CStyledEdit::AppendData(CHandle& data, bool rtf) {
  const long end = GetTextLength();
  // An empty selection at the end makes SFF_SELECTION insert there instead of replacing what the
  // user had selected. The caller's selection is lost.
  SetSel(end, end);
  StreamInto(*this, data.GetBuffer(), data.GetSize(), (rtf ? SF_RTF : SF_TEXT) | SFF_SELECTION);
}

void CStyledEdit::GetData(CHandle& data, bool rtf) {
  // Needed because AppendBuffer only adds to the end; old bytes would otherwise precede the new
  // content.
  data.SetSize(0);  // emptied; the block stays
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&data);
  stream.pfnCallback = &AppendBuffer;
  StreamOut(rtf ? SF_RTF : SF_TEXT, stream);
}

void CStyledEdit::GetText(CString& text) { GetWindowText(text); }

// Goes through SetData, so text that starts with "{\rtf" is read as RTF. The ending zero is part
// of the buffer: "ab" makes 3 bytes, and null counts as an empty string.
void CStyledEdit::SetText(const char* text) {
  std::string t = text ? text : "";
  CHandle data;
  data.Append(t.c_str(), static_cast<ULONG>(t.size() + 1));
  SetData(data);
}

void CStyledEdit::AppendText(const char* text) {
  std::string t = text ? text : "";
  CHandle data;
  data.Append(t.c_str(), static_cast<ULONG>(t.size() + 1));
  // The format is fixed to plain text here, so RTF codes in the string are not interpreted, unlike
  // in SetText.
  AppendData(data, false);
}

// ---------------------------------------------------------------------------
// CTextSetting

CTextSetting::CTextSetting()
    : mFont("Text", "Font"),
      mCharSet("Text", "Character Set"),
      mSize("Text", "Size"),
      mBold("Text", "Bold"),
      mItalic("Text", "Italic"),
      mUnderline("Text", "Underline"),
      mAlignment("Text", "Alignment") {}

CString CTextSetting::GetFontName() {
  const char* name = mFont.GetTextValue("Arial");
  // A null answer also falls back to the default name.
  return CString(name ? name : "Arial");
}
