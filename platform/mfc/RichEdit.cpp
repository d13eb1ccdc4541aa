/*
 * Puts a rich edit control's interface on top of the toolkit's rich text editor. Calls on the
 * control find the editor behind the window and do nothing, or answer zero or false, when there is
 * none. Formats cross over through a pair of converters between CHARFORMAT and toolkit attributes,
 * and RTF runs use the same pair, so streaming and direct formatting agree. Positions are
 * half-open ranges in which an empty one means the caret.
 */
#include "platform/mfc/RichEdit.h"

#include <wx/clipbrd.h>
#include <wx/richtext/richtextctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/mfc/Rtf.h"
#include "platform/mfc/WndInternal.h"

namespace {

using mfc_internal::Std;
using mfc_internal::Wx;

// The toolkit's editor with what the control keeps beside its text.
class RichView : public wxRichTextCtrl {
 public:
  RichView(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
      : wxRichTextCtrl(parent, id, wxEmptyString, pos, size, style) {}
  // Starts at zero, so the parent hears of no changes until SetEventMask asks for them.
  DWORD eventMask = 0;
  long limit = 32767;
  // The character set of each face, as the formats that chose it said.
  std::map<std::string, int> charsets;
};

// The cast gives null for a window of another kind as well as for one not yet created; callers
// need only the one check.
RichView* View(const CWnd* window) { return window ? dynamic_cast<RichView*>(window->GetWx()) : nullptr; }

// The selection, or the caret as an empty range.
void Selection(RichView* v, long& start, long& end) {
  v->GetSelection(&start, &end);
  // Callers test `start == end` for a caret, so a missing selection is turned into the insertion
  // point twice.
  if (start < 0 || end < 0 || start == end) start = end = v->GetInsertionPoint();
}

// The range whose format the selection reports: the selection, or the
// character before the caret (the one typing continues).
wxRichTextRange FormatRange(RichView* v) {
  long start, end;
  Selection(v, start, end);
  // Ranges of the control end after their last character.
  if (start == end) return start > 0 ? wxRichTextRange(start - 1, start) : wxRichTextRange(0, 1);
  // A caret at 7 has been answered above with (6, 7); at 0 there is no character before it, so the
  // first one is used.
  return wxRichTextRange(start, end);
}

// The mask names what the attributes actually specify. For a range with mixed formatting the
// toolkit leaves out what differs, so a missing bit means "mixed" or "unknown", not "off".
void ToFormat(const wxRichTextAttr& a, RichView* v, CHARFORMAT& f) {
  f.dwMask = 0;
  f.dwEffects = 0;
  if (a.HasFontFaceName()) {
    std::string face = Std(a.GetFontFaceName());
    std::strncpy(f.szFaceName, face.c_str(), LF_FACESIZE - 1);
    f.szFaceName[LF_FACESIZE - 1] = '\0';
    // Looked up by the full face name, before the cut to LF_FACESIZE matters. A face whose
    // character set was never given reports 0.
    auto it = v->charsets.find(face);
    f.bCharSet = static_cast<BYTE>(it != v->charsets.end() ? it->second : 0);
    f.dwMask |= CFM_FACE | CFM_CHARSET;
  }
  if (a.HasFontPointSize()) {
    // Heights are in twentieths of a point: 12 points become 240.
    f.yHeight = static_cast<LONG>(a.GetFontSize() * 20);
    f.dwMask |= CFM_SIZE;
  }
  if (a.HasFontWeight()) {
    f.dwMask |= CFM_BOLD;
    if (a.GetFontWeight() >= wxFONTWEIGHT_BOLD) f.dwEffects |= CFE_BOLD;
  }
  if (a.HasFontItalic()) {
    f.dwMask |= CFM_ITALIC;
    if (a.GetFontStyle() == wxFONTSTYLE_ITALIC) f.dwEffects |= CFE_ITALIC;
  }
  if (a.HasFontUnderlined()) {
    f.dwMask |= CFM_UNDERLINE;
    if (a.GetFontUnderlined()) f.dwEffects |= CFE_UNDERLINE;
  }
  // The colour bit is set in every case; CFE_AUTOCOLOR tells whether crTextColor was filled in.
  f.dwMask |= CFM_COLOR;
  // The control's own text colour is the automatic one.
  const wxColour automatic =
      v->GetBasicStyle().HasTextColour() ? v->GetBasicStyle().GetTextColour() : v->GetForegroundColour();
  if (a.HasTextColour() && a.GetTextColour().IsOk() && a.GetTextColour() != automatic) {
    const wxColour& c = a.GetTextColour();
    f.crTextColor = RGB(c.Red(), c.Green(), c.Blue());
  } else {
    f.dwEffects |= CFE_AUTOCOLOR;
  }
}

// Sets only the attributes named in the mask, so applying the result leaves the others alone. It
// also records the character set in the view, because the toolkit attributes have no place for it
// and ToFormat needs it later.
wxRichTextAttr FromFormat(const CHARFORMAT& f, RichView* v) {
  wxRichTextAttr a;
  if (f.dwMask & CFM_FACE) {
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    std::string face(f.szFaceName, strnlen(f.szFaceName, LF_FACESIZE));
    a.SetFontFaceName(Wx(face));
    if (f.dwMask & CFM_CHARSET) v->charsets[face] = f.bCharSet;
  }
  // Whole points only: a height of 170 (8.5 points) becomes 8, and anything from 1 to 19 becomes
  // 1. Zero or less leaves the size unset.
  if ((f.dwMask & CFM_SIZE) && f.yHeight > 0) a.SetFontPointSize(std::max<int>(1, f.yHeight / 20));
  if (f.dwMask & CFM_BOLD) a.SetFontWeight((f.dwEffects & CFE_BOLD) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  if (f.dwMask & CFM_ITALIC) a.SetFontStyle((f.dwEffects & CFE_ITALIC) ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  if (f.dwMask & CFM_UNDERLINE) a.SetFontUnderlined((f.dwEffects & CFE_UNDERLINE) != 0);
  if ((f.dwMask & CFM_COLOR) && !(f.dwEffects & CFE_AUTOCOLOR))
    a.SetTextColour(wxColour(GetRValue(f.crTextColor), GetGValue(f.crTextColor), GetBValue(f.crTextColor)));
  return a;
}

wxTextAttrAlignment ToAlignment(int a) {
  // Any other value counts as left.
  return a == PFA_CENTER ? wxTEXT_ALIGNMENT_CENTRE : a == PFA_RIGHT ? wxTEXT_ALIGNMENT_RIGHT : wxTEXT_ALIGNMENT_LEFT;
}

int FromAlignment(wxTextAttrAlignment a) {
  return a == wxTEXT_ALIGNMENT_CENTRE ? PFA_CENTER : a == wxTEXT_ALIGNMENT_RIGHT ? PFA_RIGHT : PFA_LEFT;
}

// Goes through CHARFORMAT so that the rules for automatic colour and character set exist only
// once.
mfc::RtfRun RunOf(const wxRichTextAttr& a, RichView* v) {
  CHARFORMAT f;
  ToFormat(a, v, f);
  mfc::RtfRun r;
  if (f.dwMask & CFM_FACE) {
    r.face = f.szFaceName;
    r.charset = f.bCharSet;
  }
  // Twentieths to half points: 240 becomes 24, which is 12 points.
  if (f.dwMask & CFM_SIZE) r.halfPoints = static_cast<int>(f.yHeight / 10);
  r.bold = (f.dwEffects & CFE_BOLD) != 0;
  r.italic = (f.dwEffects & CFE_ITALIC) != 0;
  r.underline = (f.dwEffects & CFE_UNDERLINE) != 0;
  r.autoColour = (f.dwEffects & CFE_AUTOCOLOR) != 0;
  r.colour = f.crTextColor;
  return r;
}

wxRichTextAttr AttrOf(const mfc::RtfRun& r, RichView* v) {
  CHARFORMAT f;
  // The full mask makes "not bold" an explicit normal weight, so a run does not inherit bold,
  // italic or underline from the style around it.
  f.dwMask = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
  std::strncpy(f.szFaceName, r.face.c_str(), LF_FACESIZE - 1);
  f.bCharSet = static_cast<BYTE>(r.charset);
  f.yHeight = r.halfPoints * 10;
  f.dwEffects = (r.bold ? CFE_BOLD : 0) | (r.italic ? CFE_ITALIC : 0) | (r.underline ? CFE_UNDERLINE : 0) |
                (r.autoColour ? CFE_AUTOCOLOR : 0);
  f.crTextColor = r.colour;
  return FromFormat(f, v);
}

// The document (or the selected part) as RTF paragraphs.
std::vector<mfc::RtfParagraph> Paragraphs(RichView* v, long from, long to) {
  // Positions run from `from` up to but not including `to`. A paragraph without text still gives
  // an entry, which keeps blank lines.
  std::vector<mfc::RtfParagraph> out;
  wxRichTextParagraphLayoutBox& box = v->GetBuffer();
  for (wxRichTextObjectList::compatibility_iterator node = box.GetChildren().GetFirst(); node; node = node->GetNext()) {
    auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
    if (!para) continue;
    const wxRichTextRange& pr = para->GetRange();
    // The toolkit's own object ranges include their last position, unlike the ranges passed to the
    // control; hence `<` here and the + 1 for text below.
    if (pr.GetEnd() < from || pr.GetStart() >= to) continue;
    mfc::RtfParagraph p;
    wxRichTextAttr pattr = para->GetCombinedAttributes();
    p.alignment = FromAlignment(pattr.GetAlignment());
    for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
         child = child->GetNext()) {
      auto* text = wxDynamicCast(child->GetData(), wxRichTextPlainText);
      // Pictures and other objects that are not text are left out of the result.
      if (!text) continue;
      const wxRichTextRange& tr = text->GetRange();
      // Cuts the piece to the wanted range. Text at positions 10 to 19 with `from` 12 and `to` 15
      // gives start 12 and end 15, so Mid(2, 3).
      long start = std::max(tr.GetStart(), from), end = std::min(tr.GetEnd() + 1, to);
      if (end <= start) continue;
      wxString piece =
          text->GetText().Mid(static_cast<size_t>(start - tr.GetStart()), static_cast<size_t>(end - start));
      // Merged with the paragraph's attributes, since a piece of text stores only what differs
      // from them.
      wxRichTextAttr combined = para->GetCombinedAttributes(text->GetAttributes());
      mfc::RtfRun run = RunOf(combined, v);
      run.text = Std(piece);
      // Line breaks inside a paragraph are the toolkit's own character.
      std::replace(run.text.begin(), run.text.end(), '\x1d', '\n');
      p.runs.push_back(std::move(run));
    }
    out.push_back(std::move(p));
  }
  return out;
}

// Collects the whole stream before anything is parsed. An error code or a count of zero ends it;
// bytes from earlier calls are kept, and the last code stays in `dwError` for the caller.
std::string ReadStream(EDITSTREAM& stream) {
  std::string bytes;
  if (!stream.pfnCallback) return bytes;
  std::vector<BYTE> chunk(4096);
  for (;;) {
    LONG got = 0;
    stream.dwError = stream.pfnCallback(stream.dwCookie, chunk.data(), static_cast<LONG>(chunk.size()), &got);
    if (stream.dwError != 0 || got <= 0) break;
    bytes.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(got));
  }
  return bytes;
}

void WriteStream(EDITSTREAM& stream, const std::string& bytes) {
  if (!stream.pfnCallback) return;
  size_t at = 0;
  while (at < bytes.size()) {
    LONG count = static_cast<LONG>(std::min<size_t>(4096, bytes.size() - at)), done = 0;
    stream.dwError = stream.pfnCallback(stream.dwCookie, reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data() + at)),
                                        count, &done);
    if (stream.dwError != 0 || done <= 0) break;
    // The callback may take less than it was offered, so the next call starts after what it took.
    // 9000 bytes taken in full go out as 4096, 4096 and 808. Empty output makes no call at all.
    at += static_cast<size_t>(done);
  }
}

}  // namespace

namespace mfc_internal {

// Null means that the class is not a rich edit. The comparison is exact, so `cls` must arrive in
// lower case, although CRichEditCtrl::Create spells the class with capitals.
wxWindow* CreateRichEdit(const std::string& cls, const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object) {
  if (cls != "richedit20a" && cls != "richedit20w" && cls != "richedit") return nullptr;
  const DWORD style = static_cast<DWORD>(cs.style);
  long s = wxRE_MULTILINE | ((style & WS_VSCROLL) ? wxVSCROLL : 0);
  s |= (style & WS_BORDER) != 0 || (cs.dwExStyle & WS_EX_CLIENTEDGE) != 0 ? wxBORDER_SUNKEN : wxBORDER_NONE;
  if (style & ES_READONLY) s |= wxRE_READONLY;
  // A control object is made only when the caller supplies a place for it.
  if (object != nullptr) *object = new CRichEditCtrl;
  auto* view = new RichView(parent, static_cast<int>(static_cast<WORD>(id)), wxPoint(cs.x, cs.y),
                            wxSize(std::max(cs.cx, 0), std::max(cs.cy, 0)), s);
  return view;
}

// The handlers capture the handle and the view, not the slot, so they do not depend on the slot's
// address. They read the mask at the time of the event, so a change by SetEventMask takes effect
// at once.
void BindRichEditEvents(WindowSlot* slot) {
  auto* view = dynamic_cast<RichView*>(slot->wx);
  if (!view) return;
  HWND h = slot->hwnd;
  view->Bind(wxEVT_TEXT, [h, view](wxCommandEvent&) {
    if (view->eventMask & ENM_CHANGE) NotifyParent(h, EN_CHANGE);
  });
  view->Bind(wxEVT_RICHTEXT_SELECTION_CHANGED, [h, view](wxRichTextEvent&) {
    if (!(view->eventMask & ENM_SELCHANGE)) return;
    SELCHANGE change{};
    change.nmhdr.code = EN_SELCHANGE;
    long start, end;
    Selection(view, start, end);
    change.cpMin = start;
    change.cpMax = end;
    // `change` lives on the stack: the parent may use the pointer only during the notification.
    NotifyParent(h, &change.nmhdr);
  });
}

// False means that the window is not a rich edit, with `text` left untouched, so the caller can
// tell it from an empty document.
bool GetRichText(wxWindow* window, std::string& text) {
  auto* view = dynamic_cast<RichView*>(window);
  if (!view) return false;
  text = Std(view->GetValue());
  return true;
}

bool SetRichText(wxWindow* window, const char* text) {
  auto* view = dynamic_cast<RichView*>(window);
  if (!view) return false;
  view->SetValue(wxString::FromUTF8(text ? text : ""));
  return true;
}

}  // namespace mfc_internal

// Succeeds without doing anything, as the editor comes with the toolkit and no separate library
// has to be loaded.
BOOL AfxInitRichEdit2() { return TRUE; }

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("RichEdit20a", "", style, rect, parent, id);
}

void CRichEditCtrl::LimitText(long characters) {
  // Zero or a negative number selects 64000 rather than "no text".
  if (RichView* v = View(this)) v->limit = characters > 0 ? characters : 64000;
}

long CRichEditCtrl::GetLimitText() const {
  RichView* v = View(this);
  return v ? v->limit : 0;
}

long CRichEditCtrl::GetTextLength() const {
  RichView* v = View(this);
  return v ? v->GetLastPosition() : 0;
}

void CRichEditCtrl::GetSel(long& start, long& end) const {
  start = end = 0;
  if (RichView* v = View(this)) Selection(v, start, end);
}

// Positions past the end are pulled back to it. In a text of 10 characters, (4, -1) selects 4 to
// 10, (0, -1) selects everything, and (20, 25) becomes the caret at 10.
void CRichEditCtrl::SetSel(long start, long end) {
  RichView* v = View(this);
  if (!v) return;
  const long last = v->GetLastPosition();
  // A negative start only drops the selection; the caret is not set.
  if (start < 0) {
    v->SelectNone();
    return;
  }
  if (end < 0 || end > last) end = last;
  start = std::min(start, last);
  if (start == end) {
    v->SelectNone();
    v->SetInsertionPoint(start);
  } else {
    v->SetSelection(start, end);
  }
}

void CRichEditCtrl::ReplaceSel(LPCTSTR text, BOOL) {
  RichView* v = View(this);
  if (!v) return;
  // Deleting first leaves the caret where the selection was, and WriteText inserts there. Without
  // a selection this is a plain insertion.
  if (v->HasSelection()) v->DeleteSelection();
  v->WriteText(wxString::FromUTF8(text ? text : ""));
}

CString CRichEditCtrl::GetSelText() const {
  RichView* v = View(this);
  return v ? CString(Std(v->GetStringSelection())) : CString();
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const {
  RichView* v = View(this);
  if (!v) return 0;
  wxRichTextAttr attr(v->GetBasicStyle());
  wxRichTextRange range = FormatRange(v);
  // An empty document has no character to take a format from, so the style that typing would get
  // is reported: the default style if one is set, otherwise the basic one.
  if (v->GetLastPosition() == 0) {
    attr = v->GetDefaultStyleEx().IsDefault() ? v->GetBasicStyle() : v->GetDefaultStyleEx();
  } else {
    wxRichTextAttr found;
    v->GetStyleForRange(range, found);
    attr = found;
  }
  ToFormat(attr, v, format);
  return format.dwMask;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format) {
  RichView* v = View(this);
  if (!v) return FALSE;
  wxRichTextAttr attr = FromFormat(format, v);
  long start, end;
  Selection(v, start, end);
  if (start == end) {
    // What is typed at the caret takes the format.
    wxRichTextAttr typing = v->GetDefaultStyleEx();
    // Merged into the current typing style, so setting bold and then italic at the caret gives
    // both.
    typing.Apply(attr);
    v->SetDefaultStyle(typing);
    return TRUE;
  }
  // Characters only, so that the paragraph's own attributes stay as they are; the change can be
  // undone.
  return v->SetStyleEx(wxRichTextRange(start, end), attr,
                       wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY)
             ? TRUE
             : FALSE;
}

// The basic style lies under the whole document, and the default style is what typing gets, so
// both are set. The basic text colour is also what ToFormat reports as automatic, so a colour set
// here reads back as CFE_AUTOCOLOR.
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format) {
  RichView* v = View(this);
  if (!v) return FALSE;
  wxRichTextAttr basic = v->GetBasicStyle();
  basic.Apply(FromFormat(format, v));
  v->SetBasicStyle(basic);
  v->SetDefaultStyle(basic);
  return TRUE;
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& format) const {
  RichView* v = View(this);
  format.dwMask = 0;
  if (!v) return 0;
  long start, end;
  Selection(v, start, end);
  // The paragraph at the start of the selection supplies the alignment. For mixed selections the
  // value stays filled in, but the cleared mask says not to rely on it.
  wxRichTextParagraph* para = v->GetBuffer().GetParagraphAtPosition(start);
  format.wAlignment = static_cast<WORD>(para ? FromAlignment(para->GetCombinedAttributes().GetAlignment()) : PFA_LEFT);
  format.dwMask = PFM_ALIGNMENT;
  // Paragraphs of the selection with another alignment make it mixed.
  for (long p = start; p < end; ++p) {
    wxRichTextParagraph* other = v->GetBuffer().GetParagraphAtPosition(p);
    if (other && FromAlignment(other->GetCombinedAttributes().GetAlignment()) != format.wAlignment) {
      format.dwMask = 0;
      break;
    }
  }
  return format.dwMask;
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& format) {
  RichView* v = View(this);
  if (!v || !(format.dwMask & PFM_ALIGNMENT)) return FALSE;
  long start, end;
  Selection(v, start, end);
  wxRichTextAttr attr;
  attr.SetAlignment(ToAlignment(format.wAlignment));
  // A caret would be an empty range, so it is widened by one position: a caret at 5 uses (5, 6),
  // which lies in its paragraph.
  return v->SetStyleEx(wxRichTextRange(start, std::max(start + 1, end)), attr,
                       wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY)
             ? TRUE
             : FALSE;
}

// Reads everything before touching the document, then inserts at the caret. The whole text is
// cleared first unless SFF_SELECTION asks to replace only the selection.
long CRichEditCtrl::StreamIn(int format, EDITSTREAM& stream) {
  RichView* v = View(this);
  if (!v) return 0;
  const std::string bytes = ReadStream(stream);
  const long before = v->GetLastPosition();
  if (format & SFF_SELECTION) {
    if (v->HasSelection()) v->DeleteSelection();
  } else {
    v->Clear();
  }
  // Holds back repainting while many small pieces are written. Each Freeze needs its Thaw, so do
  // not return between the two.
  v->Freeze();
  if (format & SF_RTF) {
    std::vector<mfc::RtfParagraph> paragraphs = mfc::ParseRtf(bytes);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      // Between paragraphs only, so the document does not end in an extra empty one.
      if (i > 0) v->Newline();
      // Begin and End calls push and pop styles in the editor and must stay paired, with the runs'
      // styles nested inside the alignment.
      v->BeginAlignment(ToAlignment(paragraphs[i].alignment));
      for (const mfc::RtfRun& run : paragraphs[i].runs) {
        v->BeginStyle(AttrOf(run, v));
        // A line break inside a paragraph is one of the toolkit's line breaks.
        size_t at = 0;
        while (at <= run.text.size()) {
          size_t nl = run.text.find('\n', at);
          // For "ab\ncd" this writes "ab", a line break and "cd". For "ab\n", `at` ends equal to
          // the size, which substr accepts, and the empty piece is skipped.
          std::string piece = run.text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
          if (!piece.empty()) v->WriteText(Wx(piece));
          if (nl == std::string::npos) break;
          v->LineBreak();
          at = nl + 1;
        }
        v->EndStyle();
      }
      v->EndAlignment();
    }
  } else {
    // Plain text ends at its first NUL (callers hand over a terminated text).
    std::string text = bytes.substr(0, bytes.find('\0'));
    // With the carriage returns gone, CR LF pairs leave a single line feed.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    v->WriteText(Wx(text));
  }
  v->Thaw();
  const long read = v->GetLastPosition() - ((format & SFF_SELECTION) ? before : 0);
  return std::max(read, 0L);
}

// The result counts characters of the document, not bytes written, and does not shrink when the
// callback stops early; that shows in `stream.dwError`.
long CRichEditCtrl::StreamOut(int format, EDITSTREAM& stream) {
  RichView* v = View(this);
  if (!v) return 0;
  long from = 0, to = v->GetLastPosition();
  // Without SFF_SELECTION the range stays the whole document.
  if (format & SFF_SELECTION) Selection(v, from, to);
  std::string bytes;
  if (format & SF_RTF) {
    bytes = mfc::WriteRtf(Paragraphs(v, from, to));
  } else {
    bytes = Std(v->GetRange(from, to));
  }
  WriteStream(stream, bytes);
  return to - from;
}

void CRichEditCtrl::Copy() {
  if (RichView* v = View(this)) v->Copy();
}
void CRichEditCtrl::Cut() {
  if (RichView* v = View(this)) v->Cut();
}
// Deletes the selected text only, unlike the toolkit's Clear, which StreamIn uses to empty the
// document.
void CRichEditCtrl::Clear() {
  if (RichView* v = View(this))
    if (v->HasSelection()) v->DeleteSelection();
}
void CRichEditCtrl::Paste() {
  if (RichView* v = View(this)) v->Paste();
}
BOOL CRichEditCtrl::Undo() {
  RichView* v = View(this);
  // TRUE is answered only when there was something to undo.
  if (!v || !v->CanUndo()) return FALSE;
  v->Undo();
  return TRUE;
}
BOOL CRichEditCtrl::CanUndo() const {
  RichView* v = View(this);
  return v && v->CanUndo() ? TRUE : FALSE;
}
// The requested format is not looked at; the toolkit decides for the clipboard as a whole.
BOOL CRichEditCtrl::CanPaste(UINT) const {
  RichView* v = View(this);
  return v && v->CanPaste() ? TRUE : FALSE;
}
BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) {
  RichView* v = View(this);
  if (!v) return FALSE;
  // The toolkit's flag has the opposite sense: editable rather than read-only.
  v->SetEditable(!readOnly);
  return TRUE;
}
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL systemColour, COLORREF colour) {
  RichView* v = View(this);
  if (!v) return 0;
  // Read before the change, because the previous colour is the result. With `systemColour` set,
  // `colour` is ignored and the toolkit's default returns.
  wxColour old = v->GetBackgroundColour();
  if (systemColour)
    v->SetBackgroundColour(wxNullColour);
  else
    v->SetBackgroundColour(wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  return RGB(old.Red(), old.Green(), old.Blue());
}
DWORD CRichEditCtrl::SetEventMask(DWORD mask) {
  RichView* v = View(this);
  if (!v) return 0;
  // The old mask is returned so that a caller can silence notifications for a while and put it
  // back.
  DWORD old = v->eventMask;
  v->eventMask = mask;
  return old;
}
DWORD CRichEditCtrl::GetEventMask() const {
  RichView* v = View(this);
  return v ? v->eventMask : 0;
}
