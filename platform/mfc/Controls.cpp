/*
 * Implements the standard MFC controls, and the dialog data exchange for some of them, on top of
 * wxWidgets windows. CreateToolkitWindow picks a widget from the Win32 class name and style,
 * BindControlEvents turns its events into notifications to the parent, and ControlDefault answers
 * control messages. The C++ wrappers either send such messages to their own window or reach the
 * widget directly through a cast. WindowSlot holds the state these parts share, such as handle,
 * style, text, image and the quiet flag. Owner-drawn controls turn painting into WM_DRAWITEM for
 * the parent, which comes back to the control through OnChildNotify.
 */
#include "platform/mfc/Controls.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/odcombo.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/mfc/WndInternal.h"

using mfc_internal::NotifyParent;

namespace {

using mfc_internal::Std;
using mfc_internal::Wx;

// A child window of ours that paints through WM_PAINT (plain CWnd windows).
class PaintWindow : public wxWindow {
 public:
  // wxWANTS_CHARS lets the window receive keys such as Tab and Enter, which dialog navigation
  // would otherwise consume.
  PaintWindow(wxWindow* parent, int id, const wxRect& r, long style)
      : wxWindow(parent, id, r.GetPosition(), r.GetSize(), style | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {}
  bool AcceptsFocus() const override { return true; }
};

// Serves controls that consist of one item, hence item 0 and a rectangle over the whole client
// area. The hDC belongs to the caller's CDC, so the result is good only while that CDC stays
// attached to its paint DC.
DRAWITEMSTRUCT DrawItemFor(WindowSlot* slot, UINT type, CDC& dc, UINT state) {
  DRAWITEMSTRUCT item{};
  item.CtlType = type;
  item.CtlID = slot->id;
  item.itemID = 0;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hwndItem = slot->hwnd;
  item.hDC = dc.GetSafeHdc();
  wxSize s = slot->wx->GetClientSize();
  item.rcItem = RECT{0, 0, s.x, s.y};
  return item;
}

// Finds the parent through the toolkit's window tree but reaches it by handle. Returns 0 when the
// control has no window or its parent has no slot, so callers must read 0 as "no answer", as
// StaticWindow does with a null brush.
LRESULT SendToParent(WindowSlot* slot, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowSlot* parent = WindowSlot::Of(slot->wx != nullptr ? slot->wx->GetParent() : nullptr);
  return parent != nullptr ? ::SendMessage(parent->hwnd, message, wParam, lParam) : 0;
}

// Clips drawing to the window's shape (child windows have no native shapes).
void ClipToShape(WindowSlot* slot, wxDC& dc) {
  // A null region means an unshaped window, and the drawing stays unclipped.
  if (slot->region != nullptr) dc.SetDeviceClippingRegion(CRgn::ToolkitRegion(slot->region));
}

// A push button whose style asks for an image in place of its text.
bool ShowsImageOnly(const WindowSlot* slot) {
  // The button type is a number in the low style bits, not a set of flags, so it is masked out
  // before the comparison, which lets through plain (0) and default (1) push buttons.
  // GetControlText and SetControlText use the answer to decide whether the text lives in the slot
  // or in the widget's label.
  return slot->className == "button" && (slot->style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON &&
         (slot->style & (BS_ICON | BS_BITMAP)) != 0;
}

// An owner-drawn push button: its parent draws it (WM_DRAWITEM); a click
// is a press and release over it, or the space key.
class OwnerDrawButton : public wxWindow {
 public:
  OwnerDrawButton(wxWindow* parent, int id, const wxRect& r)
      : wxWindow(parent, id, r.GetPosition(), r.GetSize(), wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
    // The toolkit then does not erase the background before a paint, which avoids flicker. In
    // return, whatever the parent leaves undrawn in WM_DRAWITEM is not filled here.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &OwnerDrawButton::OnPaint, this);
  }
  bool AcceptsFocus() const override { return IsEnabled(); }

  // Keeps the drawn state and the slot in step: OnPaint reads pressed_, while BM_GETSTATE reports
  // slot->pushed. Changing pressed_ without this method would leave BM_GETSTATE out of date.
  void Press(bool down) {
    pressed_ = down;
    if (WindowSlot* s = WindowSlot::Of(this)) s->pushed = down;
    Refresh(false);
  }
  void Click() {
    WindowSlot* s = WindowSlot::Of(this);
    if (s != nullptr) NotifyParent(s->hwnd, BN_CLICKED);
  }

 private:
  void OnPaint(wxPaintEvent&) {
    // The paint DC is made before the slot is checked, because a paint event has to be answered
    // with one. Without it the area would stay invalid and the paint request would come again.
    wxPaintDC paint(this);
    WindowSlot* slot = WindowSlot::Of(this);
    if (slot == nullptr) return;
    ClipToShape(slot, paint);
    CDC dc;
    dc.AttachToolkitDc(&paint);
    UINT state = 0;
    // Both flags are needed: while the mouse button is held but the pointer has left the control,
    // pressed_ stays true and the button is drawn released.
    if (pressed_ && hover_) state |= ODS_SELECTED;
    if (HasFocus()) state |= ODS_FOCUS;
    if (!IsEnabled()) state |= ODS_DISABLED;
    if ((slot->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) state |= ODS_DEFAULT;
    DRAWITEMSTRUCT item = DrawItemFor(slot, ODT_BUTTON, dc, state);
    // The item lives on this stack frame and its hDC is borrowed from the paint DC, so the parent
    // has to finish drawing within this call. The CDC is detached before the paint DC goes away.
    SendToParent(slot, WM_DRAWITEM, slot->id, reinterpret_cast<LPARAM>(&item));
    dc.DetachToolkitDc();
  }
  // The capture brings moves and the release here even when the pointer is outside the button;
  // OnLeftUp relies on that. The check before it keeps captures and releases in balance when a
  // press arrives while the mouse is already captured.
  void OnLeftDown(wxMouseEvent&) {
    SetFocus();
    if (!HasCapture()) CaptureMouse();
    hover_ = true;
    Press(true);
  }
  // The order matters. The pressed state is saved before Press clears it, and the capture is given
  // up before the parent hears of the click, since its handler may open a dialog or destroy this
  // button. Click comes last for the same reason: no member is touched after it.
  void OnLeftUp(wxMouseEvent& e) {
    bool was = pressed_;
    if (HasCapture()) ReleaseMouse();
    Press(false);
    wxSize s = GetClientSize();
    // The bounds are half open: in a button 80 wide, x from 0 to 79 is inside and 80 is outside.
    bool inside = e.GetX() >= 0 && e.GetY() >= 0 && e.GetX() < s.x && e.GetY() < s.y;
    if (was && inside) Click();
  }
  void OnMotion(wxMouseEvent& e) {
    if (!pressed_) return;
    wxSize s = GetClientSize();
    bool inside = e.GetX() >= 0 && e.GetY() >= 0 && e.GetX() < s.x && e.GetY() < s.y;
    // Redraws only when the pointer crosses the edge, not on each move.
    if (inside != hover_) {
      hover_ = inside;
      Refresh(false);
    }
  }
  // The space key clicks at once, with no pressed picture in between. Other keys are skipped so
  // that the toolkit can still process them.
  void OnKey(wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_SPACE) {
      Click();
      return;
    }
    e.Skip();
  }
  // The redraw is needed because OnPaint passes ODS_FOCUS to the parent. Skipping the event lets
  // the toolkit's own focus handling run.
  void OnFocus(wxFocusEvent& e) {
    Refresh(false);
    e.Skip();
  }
  // The toolkit expects a window that captures the mouse to handle this event. The press ends
  // without a click: pressed_ is false afterwards, so a later release does not reach Click.
  void OnCaptureLost(wxMouseCaptureLostEvent&) { Press(false); }

  bool pressed_ = false;
  bool hover_ = false;
  wxDECLARE_EVENT_TABLE();
};

// A double click is routed to OnLeftDown because the toolkit sends it in place of the second
// button-down. Without that entry, every second click of a fast series would be lost.
wxBEGIN_EVENT_TABLE(OwnerDrawButton, wxWindow) EVT_LEFT_DOWN(OwnerDrawButton::OnLeftDown)
    EVT_LEFT_DCLICK(OwnerDrawButton::OnLeftDown) EVT_LEFT_UP(OwnerDrawButton::OnLeftUp)
        EVT_MOTION(OwnerDrawButton::OnMotion) EVT_CHAR(OwnerDrawButton::OnKey) EVT_SET_FOCUS(OwnerDrawButton::OnFocus)
            EVT_KILL_FOCUS(OwnerDrawButton::OnFocus) EVT_MOUSE_CAPTURE_LOST(OwnerDrawButton::OnCaptureLost)
                wxEND_EVENT_TABLE()

    // A static control: text, image, frame or rectangle, coloured by its parent's
    // WM_CTLCOLORSTATIC; owner-drawn ones by WM_DRAWITEM.
    class StaticWindow : public wxWindow {
 public:
  StaticWindow(wxWindow* parent, int id, const wxRect& r)
      : wxWindow(parent, id, r.GetPosition(), r.GetSize(), wxFULL_REPAINT_ON_RESIZE | wxTRANSPARENT_WINDOW) {
    // No background erase by the toolkit: OnPaint fills the area itself with the brush the parent
    // supplies.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &StaticWindow::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &StaticWindow::OnClick, this);
    Bind(wxEVT_LEFT_DCLICK, &StaticWindow::OnClick, this);
  }
  bool AcceptsFocus() const override { return false; }

 private:
  // The event is skipped first, so the toolkit sees the click whether or not it is reported. Only
  // a static with SS_NOTIFY tells its parent.
  void OnClick(wxMouseEvent& e) {
    e.Skip();
    WindowSlot* slot = WindowSlot::Of(this);
    if (slot != nullptr && (slot->style & SS_NOTIFY) != 0)
      NotifyParent(slot->hwnd, e.GetEventType() == wxEVT_LEFT_DCLICK ? STN_DBLCLK : STN_CLICKED);
  }
  void OnPaint(wxPaintEvent&) {
    wxPaintDC paint(this);
    WindowSlot* slot = WindowSlot::Of(this);
    if (slot == nullptr) return;
    ClipToShape(slot, paint);
    CDC dc;
    dc.AttachToolkitDc(&paint);
    // The font goes in before WM_CTLCOLORSTATIC is sent, so the parent finds it in the DC and can
    // select another one there.
    if (slot->font != nullptr) dc.SelectObject(slot->font);
    wxSize size = GetClientSize();
    CRect rect(0, 0, size.x, size.y);
    DWORD type = slot->style & SS_TYPEMASK;
    // An owner-drawn static gets neither colours nor background from here; the parent paints all
    // of it. This branch leaves early, so it detaches the DC itself.
    if (type == SS_OWNERDRAW) {
      DRAWITEMSTRUCT item = DrawItemFor(slot, ODT_STATIC, dc, IsEnabled() ? 0 : ODS_DISABLED);
      SendToParent(slot, WM_DRAWITEM, slot->id, reinterpret_cast<LPARAM>(&item));
      dc.DetachToolkitDc();
      return;
    }
    // The default colours are set before the parent is asked, so that its WM_CTLCOLORSTATIC
    // handler can override them; setting them afterwards would undo its choice. The brush it
    // returns fills the background, and a null brush falls back to the button face.
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    auto brush = reinterpret_cast<HBRUSH>(SendToParent(
        slot, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(slot->hwnd)));
    if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
    // Filled before the type is looked at, so that the inside of a frame, the clear parts of an
    // image and the space around text show the parent's colour.
    dc.FillRect(&rect, CBrush::FromHandle(brush));
    switch (type) {
      case SS_BLACKRECT:
        dc.FillSolidRect(&rect, 0);
        break;
      case SS_GRAYRECT:
        dc.FillSolidRect(&rect, RGB(128, 128, 128));
        break;
      case SS_WHITERECT:
        dc.FillSolidRect(&rect, RGB(255, 255, 255));
        break;
      case SS_BLACKFRAME:
        dc.FrameRect(&rect, CBrush::FromHandle(GetStockObject(BLACK_BRUSH)));
        break;
      case SS_ETCHEDHORZ:
        // Only the top two pixels are used, whatever the height of the control: a shadow line with
        // a white one below it gives the etched look.
        dc.Draw3dRect(0, 0, size.x, 2, GetSysColor(COLOR_BTNSHADOW), RGB(255, 255, 255));
        break;
      case SS_ETCHEDFRAME:
        dc.Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), RGB(255, 255, 255));
        break;
      case SS_ICON:
      case SS_BITMAP:
        if (slot->image != nullptr) {
          wxBitmap b = CBitmap::ToolkitBitmap(slot->image);
          if (b.IsOk()) {
            // Centring halves the spare space: an image 32 wide in a control 100 wide starts at
            // (100 - 32) / 2 = 34. An image larger than the control gets a negative offset and
            // loses about the same amount on both sides.
            int x = (slot->style & SS_CENTERIMAGE) != 0 ? (size.x - b.GetWidth()) / 2 : 0;
            int y = (slot->style & SS_CENTERIMAGE) != 0 ? (size.y - b.GetHeight()) / 2 : 0;
            paint.DrawBitmap(b, x, y, true);
          }
        }
        break;
      default: {
        // This comes after the parent has been asked, so disabled text is grey even when the
        // parent chose a colour.
        if (!IsEnabled()) dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        dc.SetBkMode(TRANSPARENT);
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        if (type == SS_CENTER) format |= DT_CENTER;
        if (type == SS_RIGHT) format |= DT_RIGHT;
        // For text, SS_CENTERIMAGE means centred in height. DrawText honours DT_VCENTER only
        // together with DT_SINGLELINE, so word wrapping has to be taken out.
        if ((slot->style & SS_CENTERIMAGE) != 0) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        dc.DrawText(slot->text.c_str(), -1, &rect, format);
        break;
      }
    }
    dc.DetachToolkitDc();
  }
};

// An owner-drawn combo box: its parent draws each item (WM_DRAWITEM, with
// ODS_COMBOBOXEDIT for the selection field) and gives item heights
// (WM_MEASUREITEM); both reach the combo's own DrawItem / MeasureItem.
class OwnerDrawCombo : public wxOwnerDrawnComboBox {
 public:
  // The height in the rectangle is not used, since for a combo box it includes the dropped list;
  // -1 lets the toolkit choose the height of the closed field.
  OwnerDrawCombo(wxWindow* parent, int id, const wxRect& r, long style)
      : wxOwnerDrawnComboBox(parent, id, wxEmptyString, r.GetPosition(), wxSize(r.width, -1), 0, nullptr, style) {}

 protected:
  // Runs both for rows of the list and for the selection field, which wxODCB_PAINTING_CONTROL
  // marks. With nothing selected the item can be -1; it then reaches the parent as itemID
  // 0xFFFFFFFF with itemData 0, so a WM_DRAWITEM handler has to check itemID before using it as an
  // index.
  void OnDrawItem(wxDC& paint, const wxRect& rect, int item, int flags) const override {
    WindowSlot* slot = WindowSlot::Of(this);
    if (slot == nullptr) return;
    CDC dc;
    dc.AttachToolkitDc(&paint);
    if (slot->font != nullptr) dc.SelectObject(slot->font);
    DRAWITEMSTRUCT info{};
    info.CtlType = ODT_COMBOBOX;
    info.CtlID = slot->id;
    info.itemID = static_cast<UINT>(item);
    info.itemAction = ODA_DRAWENTIRE;
    info.itemState = (flags & wxODCB_PAINTING_SELECTED) != 0 ? ODS_SELECTED : 0;
    if ((flags & wxODCB_PAINTING_CONTROL) != 0) info.itemState |= ODS_COMBOBOXEDIT;
    if (!IsEnabled()) info.itemState |= ODS_DISABLED;
    info.hwndItem = slot->hwnd;
    info.hDC = dc.GetSafeHdc();
    // A RECT holds edges, not sizes: x 10 with width 50 becomes left 10 and right 60.
    info.rcItem = RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    if (item >= 0 && item < static_cast<int>(GetCount()))
      info.itemData = reinterpret_cast<ULONG_PTR>(GetClientData(static_cast<unsigned>(item)));
    SendToParent(slot, WM_DRAWITEM, slot->id, reinterpret_cast<LPARAM>(&info));
    dc.DetachToolkitDc();
  }
  wxCoord OnMeasureItem(size_t item) const override {
    WindowSlot* slot = WindowSlot::Of(this);
    // The height is filled in beforehand, so a parent that ignores WM_MEASUREITEM leaves the
    // default of the character height plus 4. An answer of 0 is raised to 1 at the end.
    MEASUREITEMSTRUCT info{ODT_COMBOBOX,
                           slot != nullptr ? slot->id : 0,
                           static_cast<UINT>(item),
                           0,
                           static_cast<UINT>(GetCharHeight() + 4),
                           0};
    if (slot != nullptr) SendToParent(slot, WM_MEASUREITEM, slot->id, reinterpret_cast<LPARAM>(&info));
    return static_cast<wxCoord>(std::max<UINT>(info.itemHeight, 1));
  }
};

// The fields of a dotted address text: each a number 0..255 or blank.
int ParseFields(const std::string& text, int fields[4]) {
  // Splits at the dots, marks unusable fields -1 and returns how many hold a number. For "10.
  // .300" the fields become 10, -1, 255, -1 and the result is 2: the second is empty once its
  // space is stripped, 300 is cut to 255, and the loop stops because no dot is left.
  int filled = 0;
  size_t at = 0;
  std::fill(fields, fields + 4, -1);
  for (int i = 0; i < 4; ++i) {
    size_t dot = text.find('.', at);
    std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    part.erase(0, part.find_first_not_of(' '));
    // The limit of three digits keeps std::stoi in range. A longer field, or one with any other
    // character in it, including a space after the digits, counts as blank.
    if (!part.empty() && part.find_first_not_of("0123456789") == std::string::npos && part.size() <= 3) {
      fields[i] = std::min(std::stoi(part), 255);
      ++filled;
    }
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  return filled;
}

// Gives a plain text field the messages of the Windows IP-address control, with the text itself as
// the only storage. Returning false lets ControlDefault go on to the ordinary edit messages.
bool IpMessage(wxTextCtrl* text, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case IPM_SETADDRESS: {
      auto a = static_cast<DWORD>(lParam);
      // The highest byte is the first field: 0x01020304 shows the fields 1, 2, 3 and 4.
      // ChangeValue, unlike SetValue, sends no text event.
      text->ChangeValue(wxString::Format("%u.%u.%u.%u", (a >> 24) & 255, (a >> 16) & 255, (a >> 8) & 255, a & 255));
      *result = TRUE;
      return true;
    }
    case IPM_GETADDRESS: {
      int fields[4];
      int filled = ParseFields(Std(text->GetValue()), fields);
      DWORD a = 0;
      // Each round moves the earlier fields up one byte, the reverse of IPM_SETADDRESS. A blank
      // field enters the address as 0, so only the returned count tells it from a typed 0.
      for (int f : fields) a = (a << 8) | static_cast<DWORD>(f < 0 ? 0 : f);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = a;
      *result = filled;
      return true;
    }
    case IPM_CLEARADDRESS:
      text->ChangeValue(wxEmptyString);
      return true;
    case IPM_ISBLANK: {
      int fields[4];
      *result = ParseFields(Std(text->GetValue()), fields) == 0 ? TRUE : FALSE;
      return true;
    }
    default:
      return false;
  }
}

// Scroll codes of the toolkit's scroll events.
int ScrollCode(wxEventType t) {
  // The horizontal names serve both directions, because SB_LINELEFT equals SB_LINEUP and the other
  // pairs match in the same way. The caller picks WM_HSCROLL or WM_VSCROLL.
  if (t == wxEVT_SCROLL_LINEUP) return SB_LINELEFT;
  if (t == wxEVT_SCROLL_LINEDOWN) return SB_LINERIGHT;
  if (t == wxEVT_SCROLL_PAGEUP) return SB_PAGELEFT;
  if (t == wxEVT_SCROLL_PAGEDOWN) return SB_PAGERIGHT;
  if (t == wxEVT_SCROLL_THUMBTRACK) return SB_THUMBTRACK;
  if (t == wxEVT_SCROLL_THUMBRELEASE) return SB_THUMBPOSITION;
  if (t == wxEVT_SCROLL_TOP) return SB_LEFT;
  if (t == wxEVT_SCROLL_BOTTOM) return SB_RIGHT;
  return SB_ENDSCROLL;
}

// CreateToolkitWindow makes a wxCheckBox for these four types, which the cast in BindControlEvents
// depends on. A type added here has to suit both places.
bool IsCheck(DWORD style) {
  DWORD t = style & BS_TYPEMASK;
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadio(DWORD style) {
  DWORD t = style & BS_TYPEMASK;
  return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

}  // namespace

namespace mfc_internal {

// Creates the widget and, for a child of a class handled here, the matching C++ object. The caller
// owns the object passed out through the pointer; with a null pointer it is deleted at once. A
// top-level frame and a failed call leave the pointer's target unwritten. Class names not matched
// here go on to CreateMoreControls.
wxWindow* CreateToolkitWindow(const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object) {
  std::string cls;
  // Win32 class names ignore case, so the name is lowered once and compared with lower-case
  // literals. The unsigned char cast keeps std::tolower defined for characters above 127. A null
  // name becomes empty and leads to a plain window.
  for (const char* p = cs.lpszClass != nullptr ? cs.lpszClass : ""; *p != '\0'; ++p)
    cls += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  DWORD style = static_cast<DWORD>(cs.style);
  wxRect r(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
  // Cutting the id to 16 bits turns an id of -1 into 0xFFFF, which is tested next.
  int wid = static_cast<int>(static_cast<WORD>(id));
  // Ids the toolkit cannot take (the frame's own, above 32766) stay with the
  // window's record only.
  if (wid == 0xFFFF || wid >= 32767) wid = wxID_ANY;
  if ((style & WS_CHILD) == 0) {
    // A top-level window: a frame, owned by the parent's frame.
    long fs = wxDEFAULT_FRAME_STYLE;
    if ((style & WS_THICKFRAME) == 0) fs &= ~wxRESIZE_BORDER;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole value is compared. A
    // test for non-zero would give a title bar to a window that only has a border.
    if ((style & WS_CAPTION) != WS_CAPTION) fs &= ~wxCAPTION;
    if ((cs.dwExStyle & WS_EX_TOOLWINDOW) != 0) fs |= wxFRAME_TOOL_WINDOW;
    if ((cs.dwExStyle & WS_EX_TOPMOST) != 0) fs |= wxSTAY_ON_TOP;
    wxWindow* owner = parent != nullptr ? wxGetTopLevelParent(parent) : nullptr;
    // An all-zero place and width mean that the caller gave none, and the toolkit chooses. A
    // position other than 0, 0 is kept even when the width is 0.
    wxPoint at = r.width > 0 || r.x != 0 || r.y != 0 ? r.GetPosition() : wxDefaultPosition;
    auto* frame = new wxFrame(owner, wxID_ANY, Wx(cs.lpszName), at, r.width > 0 ? r.GetSize() : wxDefaultSize, fs);
    mfc_internal::TakeOwnInput(frame);
    return frame;
  }
  if (parent == nullptr) return nullptr;
  auto made = [&](CWnd* o) {
    if (object != nullptr)
      *object = o;
    else
      delete o;
  };
  // A value of 0 leaves the toolkit's default border in place. No border has to be asked for
  // explicitly, or edit fields and list boxes would show one that the style does not contain.
  long border = (style & WS_BORDER) != 0 || (cs.dwExStyle & WS_EX_CLIENTEDGE) != 0 ? 0 : wxBORDER_NONE;
  if (cls.empty() || cls == "afxwnd" || cls == "#32770") {
    made(new CWnd);
    return new PaintWindow(parent, wid, r, border);
  }
  if (cls == "button") {
    DWORD type = style & BS_TYPEMASK;
    made(new CButton);
    // This window raises no wxEVT_BUTTON, so the handler bound for the "button" class stays idle
    // and OwnerDrawButton::Click tells the parent instead.
    if (type == BS_OWNERDRAW) return new OwnerDrawButton(parent, wid, r);
    if (IsCheck(style)) {
      // The toolkit lets the user reach the third state for both three-state types. For BS_3STATE,
      // which is not automatic, the event handler in BindControlEvents then puts the old state
      // back.
      long s =
          (type == BS_3STATE || type == BS_AUTO3STATE) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE;
      if ((style & BS_LEFTTEXT) != 0) s |= wxALIGN_RIGHT;
      return new wxCheckBox(parent, wid, Wx(cs.lpszName), r.GetPosition(), r.GetSize(), s);
    }
    // WS_GROUP starts a new group, and radio buttons created after it without the style join that
    // group. The order of creation therefore decides which buttons exclude each other.
    if (IsRadio(style)) {
      return new wxRadioButton(parent, wid, Wx(cs.lpszName), r.GetPosition(), r.GetSize(),
                               (style & WS_GROUP) != 0 ? wxRB_GROUP : 0);
    }
    if (type == BS_GROUPBOX) return new wxStaticBox(parent, wid, Wx(cs.lpszName), r.GetPosition(), r.GetSize());
    auto* b = new wxButton(parent, wid, Wx(cs.lpszName), r.GetPosition(), r.GetSize(), wxBU_EXACTFIT);
    if (type == BS_DEFPUSHBUTTON) b->SetDefault();
    return b;
  }
  if (cls == "static") {
    made(new CStatic);
    // The caption is not handed over, because StaticWindow draws slot->text at paint time.
    return new StaticWindow(parent, wid, r);
  }
  if (cls == "edit") {
    long s = border;
    if ((style & ES_MULTILINE) != 0) s |= wxTE_MULTILINE;
    if ((style & ES_PASSWORD) != 0) s |= wxTE_PASSWORD;
    if ((style & ES_READONLY) != 0) s |= wxTE_READONLY;
    if ((style & ES_CENTER) != 0) s |= wxTE_CENTRE;
    if ((style & ES_RIGHT) != 0) s |= wxTE_RIGHT;
    if ((style & ES_MULTILINE) != 0 && (style & ES_WANTRETURN) != 0) s |= wxTE_PROCESS_ENTER;
    made(new CEdit);
    return new wxTextCtrl(parent, wid, Wx(cs.lpszName), r.GetPosition(), r.GetSize(), s);
  }
  if (cls == "combobox") {
    long s = (style & CBS_SORT) != 0 ? wxCB_SORT : 0;
    made(new CComboBox);
    // The template's height includes the dropped list: the control keeps its own.
    wxSize size(r.width, -1);
    // The low two style bits are a number: 1 simple, 2 drop-down, 3 drop-down list. They are
    // compared as a whole, since 3 contains the bits of the other two.
    if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0)
      return new OwnerDrawCombo(parent, wid, r, s | ((style & 3) == CBS_DROPDOWNLIST ? wxCB_READONLY : 0));
    if ((style & 3) == CBS_DROPDOWNLIST) return new wxChoice(parent, wid, r.GetPosition(), size, 0, nullptr, s);
    if ((style & 3) == CBS_SIMPLE) s |= wxCB_SIMPLE;
    return new wxComboBox(parent, wid, wxEmptyString, r.GetPosition(), size, 0, nullptr, s | wxCB_DROPDOWN);
  }
  if (cls == "listbox") {
    long s = border;
    if ((style & LBS_SORT) != 0) s |= wxLB_SORT;
    // The toolkit takes one of three selection modes, so LBS_MULTIPLESEL wins when both bits are
    // set.
    if ((style & LBS_MULTIPLESEL) != 0)
      s |= wxLB_MULTIPLE;
    else if ((style & LBS_EXTENDEDSEL) != 0)
      s |= wxLB_EXTENDED;
    else
      s |= wxLB_SINGLE;
    made(new CListBox);
    return new wxListBox(parent, wid, r.GetPosition(), r.GetSize(), 0, nullptr, s);
  }
  if (cls == "msctls_trackbar32") {
    long s = (style & TBS_VERT) != 0 ? wxSL_VERTICAL : wxSL_HORIZONTAL;
    if ((style & TBS_AUTOTICKS) != 0) s |= wxSL_AUTOTICKS;
    made(new CSliderCtrl);
    // The range 0 to 100 holds until SetRange is called, and it limits SetPos until then.
    return new wxSlider(parent, wid, 0, 0, 100, r.GetPosition(), r.GetSize(), s);
  }
  if (cls == "msctls_progress32") {
    made(new CProgressCtrl);
    return new wxGauge(parent, wid, 100, r.GetPosition(), r.GetSize(),
                       (style & PBS_VERTICAL) != 0 ? wxGA_VERTICAL : wxGA_HORIZONTAL);
  }
  if (cls == "sysipaddress32") {
    made(new CIPAddressCtrl);
    return new wxTextCtrl(parent, wid, wxEmptyString, r.GetPosition(), r.GetSize(), border);
  }
  if (cls == "scrollbar") {
    made(new CScrollBar);
    return new wxScrollBar(parent, wid, r.GetPosition(), r.GetSize(),
                           (style & 1) != 0 ? wxSB_VERTICAL : wxSB_HORIZONTAL);
  }
  return CreateMoreControls(cls, cs, id, parent, object);
}

// Expects the slot to have its window, handle and class name already. The handlers capture the
// handle, not the slot; those that need the slot look it up when the event arrives and do nothing
// if it is gone by then.
void BindControlEvents(WindowSlot* slot) {
  wxWindow* wx = slot->wx;
  HWND h = slot->hwnd;
  const std::string& cls = slot->className;
  if (cls == "button") {
    wx->Bind(wxEVT_BUTTON, [h](wxCommandEvent&) { NotifyParent(h, BN_CLICKED); });
    wx->Bind(wxEVT_CHECKBOX, [h](wxCommandEvent&) {
      WindowSlot* s = WindowSlot::Of(h);
      if (s == nullptr) return;
      auto* box = static_cast<wxCheckBox*>(s->wx);
      DWORD type = s->style & BS_TYPEMASK;
      // Buttons that are not automatic keep their state: the owner sets it.
      if (type == BS_CHECKBOX || type == BS_3STATE) box->Set3StateValue(static_cast<wxCheckBoxState>(s->check));
      // The state is recorded before the parent is told, so slot->check is current while the click
      // handler runs. The toolkit's numbers agree with Win32: 0 unchecked, 1 checked, 2
      // undetermined.
      s->check = static_cast<int>(box->Get3StateValue());
      NotifyParent(h, BN_CLICKED);
    });
    wx->Bind(wxEVT_RADIOBUTTON, [h](wxCommandEvent&) {
      WindowSlot* s = WindowSlot::Of(h);
      if (s == nullptr) return;
      // By now the toolkit has already switched the button on. A radio button that is not
      // automatic goes back to the state last given by BM_SETCHECK.
      if ((s->style & BS_TYPEMASK) == BS_RADIOBUTTON) static_cast<wxRadioButton*>(s->wx)->SetValue(s->check != 0);
      NotifyParent(h, BN_CLICKED);
    });
  } else if (cls == "edit") {
    // The event also follows text set from code through SetValue, so SetControlText on an edit
    // field leads to EN_CHANGE as well, as on Windows.
    wx->Bind(wxEVT_TEXT, [h](wxCommandEvent&) {
      WindowSlot* s = WindowSlot::Of(h);
      if (s != nullptr) NotifyParent(h, EN_CHANGE);
    });
  } else if (cls == "combobox") {
    auto selected = [h](wxCommandEvent&) { NotifyParent(h, CBN_SELCHANGE); };
    wx->Bind(wxEVT_COMBOBOX, selected);
    wx->Bind(wxEVT_CHOICE, selected);
    wx->Bind(wxEVT_TEXT, [h](wxCommandEvent& e) {
      WindowSlot* s = WindowSlot::Of(h);
      // The quiet flag is set while code changes the text or selection, in SetControlText,
      // SetCurSel and ResetContent. Without the check those changes would reach the parent as user
      // edits.
      if (s == nullptr || s->quiet) return;
      auto* combo = dynamic_cast<wxComboBox*>(s->wx);
      // Choosing an item also changes the text: that is no edit.
      if (combo != nullptr && combo->GetSelection() != wxNOT_FOUND &&
          combo->GetString(combo->GetSelection()) == e.GetString())
        return;
      NotifyParent(h, CBN_EDITCHANGE);
    });
    wx->Bind(wxEVT_COMBOBOX_DROPDOWN, [h](wxCommandEvent&) { NotifyParent(h, CBN_DROPDOWN); });
    wx->Bind(wxEVT_COMBOBOX_CLOSEUP, [h](wxCommandEvent&) { NotifyParent(h, CBN_CLOSEUP); });
  } else if (cls == "listbox") {
    wx->Bind(wxEVT_LISTBOX, [h](wxCommandEvent&) { NotifyParent(h, LBN_SELCHANGE); });
    wx->Bind(wxEVT_LISTBOX_DCLICK, [h](wxCommandEvent&) { NotifyParent(h, LBN_DBLCLK); });
  } else if (cls == "msctls_trackbar32" || cls == "scrollbar") {
    // Comes once a scroll movement has settled, and is reported as SB_ENDSCROLL. MAKEWPARAM keeps
    // only 16 bits of the position here and below, so for larger values the parent has to ask the
    // control.
    wx->Bind(wxEVT_SCROLL_CHANGED, [h](wxScrollEvent& e) {
      WindowSlot* s = WindowSlot::Of(h);
      if (s == nullptr) return;
      bool vertical = e.GetOrientation() == wxVERTICAL;
      SendToParent(s, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, e.GetPosition()),
                   reinterpret_cast<LPARAM>(h));
    });
    for (wxEventType t :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE}) {
      // The event types come from a list as plain values; the tag ties each to wxScrollEvent so
      // that one typed handler can serve all eight.
      wx->Bind(wxEventTypeTag<wxScrollEvent>(t), [h](wxScrollEvent& e) {
        WindowSlot* s = WindowSlot::Of(h);
        if (s == nullptr) return;
        bool vertical = e.GetOrientation() == wxVERTICAL;
        SendToParent(s, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(ScrollCode(e.GetEventType()), e.GetPosition()),
                     reinterpret_cast<LPARAM>(h));
      });
    }
  }
  BindMoreControlEvents(slot);
}

bool GetControlText(WindowSlot* slot, std::string& text) {
  wxWindow* wx = slot->wx;
  // BM_SETIMAGE empties the label of such a button and moves its text to the slot, so the widget
  // would report an empty text here.
  if (ShowsImageOnly(slot) && slot->image != nullptr) {
    text = slot->text;
    return true;
  }
  if (GetRichText(wx, text)) return true;
  if (auto* t = dynamic_cast<wxTextCtrl*>(wx)) {
    text = Std(t->GetValue());
    return true;
  }
  // Tested before wxChoice because in some ports a combo box is also a wxChoice. The other order
  // would return the selected item and miss text the user typed.
  if (auto* c = dynamic_cast<wxComboBox*>(wx)) {
    text = Std(c->GetValue());
    return true;
  }
  if (auto* c = dynamic_cast<wxChoice*>(wx)) {
    text = c->GetSelection() == wxNOT_FOUND ? std::string() : Std(c->GetStringSelection());
    return true;
  }
  if (auto* c = dynamic_cast<wxOwnerDrawnComboBox*>(wx)) {
    text = Std(c->GetValue());
    return true;
  }
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(wx)) {
    text = Std(top->GetTitle());
    return true;
  }
  if (dynamic_cast<wxButton*>(wx) != nullptr || dynamic_cast<wxCheckBox*>(wx) != nullptr ||
      dynamic_cast<wxRadioButton*>(wx) != nullptr || dynamic_cast<wxStaticBox*>(wx) != nullptr) {
    text = Std(wx->GetLabel());
    return true;
  }
  return false;
}

bool SetControlText(WindowSlot* slot, const char* text) {
  wxWindow* wx = slot->wx;
  // Only the slot is changed; setting the label would make the text appear next to the image.
  if (ShowsImageOnly(slot) && slot->image != nullptr) {
    slot->text = text != nullptr ? text : "";
    return true;
  }
  if (SetRichText(wx, text)) return true;
  if (auto* t = dynamic_cast<wxTextCtrl*>(wx)) {
    t->SetValue(Wx(text));
    return true;
  }
  if (auto* c = dynamic_cast<wxComboBox*>(wx)) {
    // SetValue raises a text event, and quiet keeps it from reaching the parent as CBN_EDITCHANGE.
    // The flag has to be cleared right afterwards, or the user's own edits would go unreported.
    slot->quiet = true;
    c->SetValue(Wx(text));
    slot->quiet = false;
    return true;
  }
  if (auto* c = dynamic_cast<wxChoice*>(wx)) {
    // A choice has no free text: this selects the item that carries the text, and a text that is
    // not in the list cannot be shown.
    c->SetStringSelection(Wx(text));
    return true;
  }
  if (auto* c = dynamic_cast<wxOwnerDrawnComboBox*>(wx)) {
    slot->quiet = true;
    c->SetValue(Wx(text));
    slot->quiet = false;
    return true;
  }
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(wx)) {
    top->SetTitle(Wx(text));
    return true;
  }
  if (dynamic_cast<wxButton*>(wx) != nullptr || dynamic_cast<wxCheckBox*>(wx) != nullptr ||
      dynamic_cast<wxRadioButton*>(wx) != nullptr || dynamic_cast<wxStaticBox*>(wx) != nullptr) {
    wx->SetLabel(Wx(text));
    return true;
  }
  // Reached by windows without text of their own, such as StaticWindow. Nothing is stored here,
  // and false tells the caller so. Refresh only marks the window for a later paint, which then
  // reads slot->text.
  wx->Refresh(false);
  return false;
}

// Returns true when the message is dealt with, with any answer in *result, and false when the
// caller should carry on with it. Messages no branch here claims go to MoreControlDefault.
bool ControlDefault(WindowSlot* slot, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const std::string& cls = slot->className;
  wxWindow* wx = slot->wx;
  if (wx == nullptr) return false;
  // Focus changes are only reported to the parent. Returning false leaves the message itself to
  // the caller, so further focus handling is not cut off.
  if (message == WM_KILLFOCUS || message == WM_SETFOCUS) {
    bool lost = message == WM_KILLFOCUS;
    if (cls == "edit") NotifyParent(slot->hwnd, lost ? EN_KILLFOCUS : EN_SETFOCUS);
    if (cls == "combobox") NotifyParent(slot->hwnd, lost ? CBN_KILLFOCUS : CBN_SETFOCUS);
    return false;
  }
  if (cls == "button") {
    switch (message) {
      // For check boxes and radio buttons the widget is asked, because the user can change it;
      // slot->check answers for buttons that have no check state in the toolkit.
      case BM_GETCHECK:
        if (auto* c = dynamic_cast<wxCheckBox*>(wx))
          *result = static_cast<int>(c->Get3StateValue());
        else if (auto* rb = dynamic_cast<wxRadioButton*>(wx))
          *result = rb->GetValue() ? BST_CHECKED : BST_UNCHECKED;
        else
          *result = slot->check;
        return true;
      case BM_SETCHECK:
        slot->check = static_cast<int>(wParam);
        if (auto* c = dynamic_cast<wxCheckBox*>(wx)) {
          // Values above 2 are cut to 2, the undetermined state, which is the highest the toolkit
          // enumeration has.
          c->Set3StateValue(static_cast<wxCheckBoxState>(std::min<WPARAM>(wParam, 2)));
        } else if (auto* rb = dynamic_cast<wxRadioButton*>(wx)) {
          rb->SetValue(wParam != 0);
        } else {
          wx->Refresh(false);
        }
        *result = 0;
        return true;
      case BM_GETSTATE: {
        LRESULT state = 0;
        ::SendMessage(slot->hwnd, BM_GETCHECK, 0, 0) != 0 ? state |= BST_CHECKED : 0;
        if (slot->pushed) state |= BST_PUSHED;
        if (wx->HasFocus()) state |= BST_FOCUS;
        *result = state;
        return true;
      }
      case BM_SETSTATE:
        slot->pushed = wParam != 0;
        wx->Refresh(false);
        return true;
      case BM_SETSTYLE:
        // Button styles live in the low word. The high word holds window styles such as WS_CHILD
        // and WS_VISIBLE and has to survive the change.
        slot->style = (slot->style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
        if (lParam != 0) wx->Refresh(false);
        return true;
      case BM_CLICK:
        if (auto* c = dynamic_cast<wxCheckBox*>(wx)) {
          DWORD type = slot->style & BS_TYPEMASK;
          // Automatic types change their own state, while the others leave that to the owner.
          // Setting a state from code raises no toolkit event, so the parent hears of the click
          // once, from the call below.
          if (type == BS_AUTOCHECKBOX) c->SetValue(!c->GetValue());
          // Goes round the three states: 0, 1, 2, and then (2 + 1) % 3 = 0.
          if (type == BS_AUTO3STATE) c->Set3StateValue(static_cast<wxCheckBoxState>((c->Get3StateValue() + 1) % 3));
        } else if (auto* rb = dynamic_cast<wxRadioButton*>(wx)) {
          if ((slot->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) rb->SetValue(true);
        }
        NotifyParent(slot->hwnd, BN_CLICKED);
        return true;
      case BM_SETIMAGE: {
        // The slot only refers to the image. The previous one is handed back and not deleted, so
        // freeing it is up to the caller.
        HGDIOBJ old = slot->image;
        slot->image = reinterpret_cast<HGDIOBJ>(lParam);
        slot->imageType = static_cast<int>(wParam);
        if (auto* b = dynamic_cast<wxButton*>(wx)) {
          wxBitmap bitmap = CBitmap::ToolkitBitmap(slot->image);
          if (bitmap.IsOk()) {
            // A button made to show an image (BS_ICON, BS_BITMAP) shows it in
            // place of its text, which it keeps as its window text.
            b->SetBitmap(bitmap);
            // The label is moved only if there is one. On a second BM_SETIMAGE it is already
            // empty, and copying it would wipe out the text kept in the slot.
            if (ShowsImageOnly(slot) && !b->GetLabel().empty()) {
              slot->text = Std(b->GetLabel());
              b->SetLabel(wxEmptyString);
            }
          }
        }
        wx->Refresh(false);
        *result = reinterpret_cast<LRESULT>(old);
        return true;
      }
      // The type has to match the one last set: asking for an icon while the button holds a bitmap
      // gives null.
      case BM_GETIMAGE:
        *result = static_cast<int>(wParam) == slot->imageType ? reinterpret_cast<LRESULT>(slot->image) : 0;
        return true;
      default:
        return false;
    }
  }
  if (cls == "static") {
    switch (message) {
      case STM_SETICON:
      case STM_SETIMAGE: {
        HGDIOBJ old = slot->image;
        // The two messages carry the handle in different places: STM_SETICON in wParam,
        // STM_SETIMAGE in lParam with the image type in wParam.
        slot->image = reinterpret_cast<HGDIOBJ>(message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
        slot->imageType = message == STM_SETICON ? IMAGE_ICON : static_cast<int>(wParam);
        wx->Refresh(false);
        *result = reinterpret_cast<LRESULT>(old);
        return true;
      }
      case STM_GETICON:
      case STM_GETIMAGE:
        *result = reinterpret_cast<LRESULT>(slot->image);
        return true;
      default:
        return false;
    }
  }
  if (cls == "sysipaddress32") {
    auto* text = dynamic_cast<wxTextCtrl*>(wx);
    // Other messages, such as EM_SETSEL or WM_COPY, fall through to the text part below, since the
    // field is a wxTextCtrl.
    if (text != nullptr && IpMessage(text, message, wParam, lParam, result)) return true;
  }
  // A drop-down list has no edit part: there is no edit selection to give.
  // (A combo box with an edit part is a choice too, in some ports.)
  if (message == CB_GETEDITSEL && cls == "combobox" && dynamic_cast<wxComboBox*>(wx) == nullptr) {
    auto* drawn = dynamic_cast<wxOwnerDrawnComboBox*>(wx);
    if (dynamic_cast<wxChoice*>(wx) != nullptr || (drawn != nullptr && drawn->HasFlag(wxCB_READONLY))) {
      *result = CB_ERR;
      return true;
    }
  }
  wxTextEntry* entry = dynamic_cast<wxTextCtrl*>(wx);
  // Both widgets share the wxTextEntry interface, so one switch serves edit fields and combo boxes
  // with an edit part.
  if (entry == nullptr) entry = dynamic_cast<wxComboBox*>(wx);
  if (entry != nullptr) {
    switch (message) {
      case EM_GETSEL:
      case CB_GETEDITSEL: {
        long from = 0;
        long to = 0;
        entry->GetSelection(&from, &to);
        // Both pointers are optional. The packed result has 16 bits for each end, so positions
        // above 65535 come back whole only through the pointers.
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to)));
        return true;
      }
      case EM_SETSEL: {
        // The casts to int restore negative arguments that arrive as large unsigned values. A
        // negative start removes the selection, and any negative end is passed on as -1.
        long from = static_cast<long>(static_cast<int>(wParam));
        long to = static_cast<long>(static_cast<int>(lParam));
        if (from < 0) {
          entry->SelectNone();
        } else {
          entry->SetSelection(from, to < 0 ? -1 : to);
        }
        return true;
      }
      case EM_REPLACESEL:
        entry->WriteText(Wx(reinterpret_cast<const char*>(lParam)));
        return true;
      case EM_LIMITTEXT:
        entry->SetMaxLength(static_cast<unsigned long>(wParam));
        return true;
      case EM_SETREADONLY:
        entry->SetEditable(wParam == 0);
        *result = TRUE;
        return true;
      case WM_CUT:
        entry->Cut();
        return true;
      case WM_COPY:
        entry->Copy();
        return true;
      case WM_PASTE:
        entry->Paste();
        return true;
      case WM_CLEAR:
        entry->RemoveSelection();
        return true;
      // The answer is taken before Undo runs, because undoing changes what CanUndo reports.
      case WM_UNDO:
        *result = entry->CanUndo() ? TRUE : FALSE;
        entry->Undo();
        return true;
      default:
        return false;
    }
  }
  return MoreControlDefault(slot, message, wParam, lParam, result);
}

}  // namespace mfc_internal

// ---------------------------------------------------------------------------
// CStatic

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("Static", text, style, rect, parent, id);
}
// The image wrappers go through messages, with the work done in ControlDefault, so a plain
// SendMessage from other code has the same effect.
HICON CStatic::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(const_cast<CStatic*>(this)->SendMessage(STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(const_cast<CStatic*>(this)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
}
// Draws nothing; a derived class overrides it to paint an owner-drawn static.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

// WM_DRAWITEM goes to the parent first and is passed back here, so that the control can draw
// itself in the virtual DrawItem. TRUE marks the message as handled.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// CButton

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("Button", text, style, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetState() const { return static_cast<UINT>(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight ? 1 : 0); }
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
HICON CButton::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HICON CButton::GetIcon() const {
  return reinterpret_cast<HICON>(const_cast<CButton*>(this)->SendMessage(BM_GETIMAGE, IMAGE_ICON));
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CButton::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(const_cast<CButton*>(this)->SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// The old pictures go first, so that a state missing from the new set falls back to the normal
// picture in DrawItem instead of showing a stale one. The normal picture is required, and an id of
// 0 leaves out an optional one. When an optional picture fails the result is FALSE, but those that
// loaded stay in use.
BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focused, UINT disabled) {
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(normal)) return FALSE;
  BOOL all = TRUE;
  if (selected != 0 && !m_bitmapSel.LoadBitmap(selected)) all = FALSE;
  if (focused != 0 && !m_bitmapFocus.LoadBitmap(focused)) all = FALSE;
  if (disabled != 0 && !m_bitmapDisabled.LoadBitmap(disabled)) all = FALSE;
  return all;
}

// Follows the same rules by resource name, with a null pointer leaving an optional picture out.
BOOL CBitmapButton::LoadBitmaps(LPCTSTR normal, LPCTSTR selected, LPCTSTR focused, LPCTSTR disabled) {
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (normal == nullptr || !m_bitmap.LoadBitmap(normal)) return FALSE;
  BOOL all = TRUE;
  if (selected != nullptr && !m_bitmapSel.LoadBitmap(selected)) all = FALSE;
  if (focused != nullptr && !m_bitmapFocus.LoadBitmap(focused)) all = FALSE;
  if (disabled != nullptr && !m_bitmapDisabled.LoadBitmap(disabled)) all = FALSE;
  return all;
}

// Load the bitmaps before calling this: SizeToContent takes its size from the normal bitmap and
// does nothing while there is none.
BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP info{};
  if (m_bitmap.GetBitmap(&info) == 0) return;
  // The flags make the zero position and the null window count for nothing, so only the size
  // changes.
  SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
}

// Tries selected, focused, disabled in that order. The first state that is set and has a bitmap
// wins, and the normal picture is the fallback. A pressed button with the focus shows the selected
// picture, or the focused one if no selected picture was loaded.
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  CBitmap* bitmap = &m_bitmap;
  UINT state = item->itemState;
  if ((state & ODS_SELECTED) != 0 && m_bitmapSel.m_hObject != nullptr) {
    bitmap = &m_bitmapSel;
  } else if ((state & ODS_FOCUS) != 0 && m_bitmapFocus.m_hObject != nullptr) {
    bitmap = &m_bitmapFocus;
  } else if ((state & ODS_DISABLED) != 0 && m_bitmapDisabled.m_hObject != nullptr) {
    bitmap = &m_bitmapDisabled;
  }
  if (bitmap->m_hObject == nullptr) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(bitmap);
  CRect r(item->rcItem);
  dc->BitBlt(r.left, r.top, r.Width(), r.Height(), &memory, 0, 0, SRCCOPY);
  // A bitmap can be selected into only one DC at a time and should not be deleted while selected,
  // so it is taken out again before the memory DC goes away.
  memory.SelectObject(old);
}

// ---------------------------------------------------------------------------
// CEdit

namespace {
// Gives null when the window behind the object is not a text field; the methods that use it then
// return 0 or FALSE, or do nothing.
wxTextCtrl* TextOf(const CWnd* w) { return dynamic_cast<wxTextCtrl*>(w->GetWx()); }
}  // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("Edit", "", style, rect, parent, id);
}
void CEdit::SetSel(int start, int end, BOOL) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
// The start is in the low word and the end in the high word. Reading them as SHORT keeps the sign:
// 0xFFFF0000 gives start 0 and end -1, not 65535.
void CEdit::SetSel(DWORD selection, BOOL) {
  SendMessage(EM_SETSEL, static_cast<SHORT>(LOWORD(selection)), static_cast<SHORT>(HIWORD(selection)));
}
DWORD CEdit::GetSel() const { return static_cast<DWORD>(const_cast<CEdit*>(this)->SendMessage(EM_GETSEL)); }
// Uses the pointer form of EM_GETSEL, so positions above 65535 are not cut as they are in the
// packed form.
void CEdit::GetSel(int& start, int& end) const {
  DWORD a = 0;
  DWORD b = 0;
  const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  start = static_cast<int>(a);
  end = static_cast<int>(b);
}
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}
void CEdit::LimitText(int count) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(count)); }
UINT CEdit::GetLimitText() const { return 30000; }
BOOL CEdit::SetReadOnly(BOOL readOnly) {
  // The style in the slot is changed along with the widget, so code that reads the style finds
  // ES_READONLY in step with it.
  if (WindowSlot* slot = Slot()) slot->style = readOnly ? slot->style | ES_READONLY : slot->style & ~ES_READONLY;
  return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly));
}
int CEdit::GetLineCount() const {
  wxTextCtrl* t = TextOf(this);
  // An empty field still counts as one line; 0 means that there is no text field.
  return t != nullptr ? std::max(1, t->GetNumberOfLines()) : 0;
}
int CEdit::LineLength(int line) const {
  wxTextCtrl* t = TextOf(this);
  if (t == nullptr) return 0;
  return t->GetLineLength(line < 0 ? 0 : line);
}
// Copies at most size characters and writes no terminator, so the caller has to end the text by
// the returned count. A line of 12 characters with a size of 10 copies 10 and returns 10.
int CEdit::GetLine(int index, LPTSTR buffer, int size) const {
  wxTextCtrl* t = TextOf(this);
  if (t == nullptr || buffer == nullptr || size <= 0) return 0;
  std::string line = Std(t->GetLineText(index));
  int n = std::min(static_cast<int>(line.size()), size);
  std::memcpy(buffer, line.data(), static_cast<size_t>(n));
  return n;
}
BOOL CEdit::GetModify() const {
  wxTextCtrl* t = TextOf(this);
  return t != nullptr && t->IsModified() ? TRUE : FALSE;
}
void CEdit::SetModify(BOOL modified) {
  if (wxTextCtrl* t = TextOf(this)) t->SetModified(modified != FALSE);
}
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(WM_UNDO)); }
BOOL CEdit::CanUndo() const {
  wxTextCtrl* t = TextOf(this);
  return t != nullptr && t->CanUndo() ? TRUE : FALSE;
}
void CEdit::EmptyUndoBuffer() {}
void CEdit::SetPasswordChar(char) {}

// ---------------------------------------------------------------------------
// CComboBox

namespace {

// Choice, combo box and owner-drawn combo box share this interface, so one set of list helpers
// serves them.
wxItemContainer* ItemsOf(const CWnd* w) { return dynamic_cast<wxItemContainer*>(w->GetWx()); }

// Searches round the list, beginning after start and trying start itself last: with 4 items and
// start 2 the order is 3, 0, 1, 2. A negative start begins at the top. Case is ignored, and
// without exact a matching beginning is enough. An empty list skips the loop, so the remainder is
// never taken with 0.
int FindIn(wxItemContainer* items, int start, const char* text, bool exact) {
  if (items == nullptr || text == nullptr) return CB_ERR;
  int n = static_cast<int>(items->GetCount());
  wxString wanted = Wx(text).Lower();
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (start < 0) i = k - 1;
    wxString s = items->GetString(static_cast<unsigned>(i)).Lower();
    if (exact ? s == wanted : s.StartsWith(wanted)) return i;
  }
  return CB_ERR;
}

// The list operations combo boxes and list boxes share (CB_ERR and LB_ERR are both -1).
constexpr int kNoItem = -1;

bool ValidIndex(const wxItemContainer* c, int index) {
  return c != nullptr && index >= 0 && index < static_cast<int>(c->GetCount());
}
int ItemCount(const wxItemContainer* c) { return c != nullptr ? static_cast<int>(c->GetCount()) : kNoItem; }
int Selection(const wxItemContainer* c) {
  if (c == nullptr) return kNoItem;
  int s = c->GetSelection();
  return s == wxNOT_FOUND ? kNoItem : s;
}
int Append(wxItemContainer* c, LPCTSTR text) { return c != nullptr ? c->Append(Wx(text)) : kNoItem; }
int Insert(wxItemContainer* c, int index, LPCTSTR text) {
  if (c == nullptr) return kNoItem;
  // A negative index appends, and so does one past the end. An index equal to the count is a valid
  // insert position behind the last item.
  if (index < 0 || index > static_cast<int>(c->GetCount())) return c->Append(Wx(text));
  return c->Insert(Wx(text), static_cast<unsigned>(index));
}
CString ItemText(const wxItemContainer* c, int index) {
  return ValidIndex(c, index) ? CString(Std(c->GetString(static_cast<unsigned>(index)))) : CString();
}
DWORD_PTR ItemData(const wxItemContainer* c, int index) {
  // The failure value has all bits set and looks the same as a stored -1, so code that stores -1
  // has to check the index itself.
  if (!ValidIndex(c, index)) return static_cast<DWORD_PTR>(kNoItem);
  return reinterpret_cast<DWORD_PTR>(c->GetClientData(static_cast<unsigned>(index)));
}
int SetData(wxItemContainer* c, int index, DWORD_PTR data) {
  if (!ValidIndex(c, index)) return kNoItem;
  // The container keeps the bare pointer and does not free it; whoever set the data stays
  // responsible for it.
  c->SetClientData(static_cast<unsigned>(index), reinterpret_cast<void*>(data));
  return 0;
}

}  // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("ComboBox", "", style, rect, parent, id);
}
int CComboBox::GetCount() const { return ItemCount(ItemsOf(this)); }
int CComboBox::GetCurSel() const { return Selection(ItemsOf(this)); }
// An index out of range, -1 included, clears the selection and returns CB_ERR. quiet covers the
// whole change and has to be cleared on both ways out, or later edits by the user would go
// unreported.
int CComboBox::SetCurSel(int index) {
  wxItemContainer* c = ItemsOf(this);
  if (c == nullptr) return CB_ERR;
  WindowSlot* slot = Slot();
  slot->quiet = true;
  if (index < 0 || index >= static_cast<int>(c->GetCount())) {
    c->SetSelection(wxNOT_FOUND);
    // Clearing the selection can leave text standing in an editable combo, so the text is emptied
    // as well.
    if (auto* combo = dynamic_cast<wxComboBox*>(c)) combo->SetValue(wxEmptyString);
    slot->quiet = false;
    return CB_ERR;
  }
  c->SetSelection(index);
  slot->quiet = false;
  return index;
}
int CComboBox::AddString(LPCTSTR text) { return Append(ItemsOf(this), text); }
int CComboBox::InsertString(int index, LPCTSTR text) { return Insert(ItemsOf(this), index, text); }
int CComboBox::DeleteString(UINT index) {
  wxItemContainer* c = ItemsOf(this);
  if (c == nullptr || index >= c->GetCount()) return CB_ERR;
  // WM_DELETEITEM is sent while the item still exists, so the receiver can free what its data
  // points to. After Delete the pointer would be lost.
  DELETEITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID()), index, m_hWnd,
                        reinterpret_cast<ULONG_PTR>(c->GetClientData(index))};
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_DELETEITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&item));
  c->Delete(index);
  return static_cast<int>(c->GetCount());
}
void CComboBox::ResetContent() {
  wxItemContainer* c = ItemsOf(this);
  // The items go one at a time through DeleteString, because clearing them in one call would skip
  // WM_DELETEITEM. Working from the end keeps the indexes of the remaining items unchanged.
  if (c == nullptr) return;
  while (c->GetCount() > 0) DeleteString(c->GetCount() - 1);
  if (auto* combo = dynamic_cast<wxComboBox*>(c)) {
    Slot()->quiet = true;
    combo->SetValue(wxEmptyString);
    Slot()->quiet = false;
  }
}
// The buffer must have room for GetLBTextLen plus 1 characters. A bad index copies an empty text
// but returns CB_ERR, which sets it apart from an item of length 0.
int CComboBox::GetLBText(int index, LPTSTR text) const {
  CString s;
  GetLBText(index, s);
  if (text != nullptr) std::strcpy(text, s.c_str());
  return index < 0 || index >= GetCount() ? CB_ERR : s.GetLength();
}
void CComboBox::GetLBText(int index, CString& text) const { text = ItemText(ItemsOf(this), index); }
int CComboBox::GetLBTextLen(int index) const {
  CString s;
  GetLBText(index, s);
  return index < 0 || index >= GetCount() ? CB_ERR : s.GetLength();
}
DWORD_PTR CComboBox::GetItemData(int index) const { return ItemData(ItemsOf(this), index); }
int CComboBox::SetItemData(int index, DWORD_PTR data) { return SetData(ItemsOf(this), index, data); }
void* CComboBox::GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
int CComboBox::SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
int CComboBox::FindString(int start, LPCTSTR text) const { return FindIn(ItemsOf(this), start, text, false); }
int CComboBox::FindStringExact(int start, LPCTSTR text) const { return FindIn(ItemsOf(this), start, text, true); }
// Matches by beginning, like FindString, and leaves the selection as it is when nothing fits.
int CComboBox::SelectString(int start, LPCTSTR text) {
  int i = FindString(start, text);
  if (i != CB_ERR) SetCurSel(i);
  return i;
}
DWORD CComboBox::GetEditSel() const {
  return static_cast<DWORD>(const_cast<CComboBox*>(this)->SendMessage(CB_GETEDITSEL));
}
BOOL CComboBox::SetEditSel(int start, int end) {
  if (auto* combo = dynamic_cast<wxComboBox*>(GetWx())) {
    combo->SetSelection(start, end);
    return TRUE;
  }
  return FALSE;
}
BOOL CComboBox::LimitText(int count) {
  if (auto* combo = dynamic_cast<wxComboBox*>(GetWx())) {
    combo->SetMaxLength(static_cast<unsigned long>(count));
    return TRUE;
  }
  return FALSE;
}
void CComboBox::ShowDropDown(BOOL show) {
  if (auto* combo = dynamic_cast<wxComboBox*>(GetWx())) {
    if (show)
      combo->Popup();
    else
      combo->Dismiss();
  }
}
BOOL CComboBox::GetDroppedState() const { return FALSE; }
int CComboBox::SetItemHeight(int, UINT) { return 0; }
int CComboBox::GetItemHeight(int) const {
  wxWindow* wx = GetWx();
  return wx != nullptr ? wx->GetCharHeight() + 2 : 0;
}
int CComboBox::SetDroppedWidth(UINT width) { return static_cast<int>(width); }
void CComboBox::Clear() { SendMessage(WM_CLEAR); }
void CComboBox::Copy() { SendMessage(WM_COPY); }
void CComboBox::Cut() { SendMessage(WM_CUT); }
void CComboBox::Paste() { SendMessage(WM_PASTE); }
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) { Default(); }

// Hands the owner-draw messages that come back from the parent to virtual methods, which a derived
// combo overrides. Only a comparison has an answer to give, so only that case writes the result.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_COMPAREITEM:
      if (result != nullptr) *result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      return TRUE;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
}

// ---------------------------------------------------------------------------
// CListBox

namespace {
wxListBox* ListOf(const CWnd* w) { return dynamic_cast<wxListBox*>(w->GetWx()); }
}  // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("ListBox", "", style, rect, parent, id);
}
int CListBox::GetCount() const { return ItemCount(ListOf(this)); }
int CListBox::GetCurSel() const { return Selection(ListOf(this)); }
// Any index out of range, -1 included, removes the selection and returns LB_ERR, so LB_ERR is also
// the normal answer to a deliberate -1.
int CListBox::SetCurSel(int index) {
  wxListBox* l = ListOf(this);
  if (l == nullptr) return LB_ERR;
  if (index < 0 || index >= static_cast<int>(l->GetCount())) {
    l->SetSelection(wxNOT_FOUND);
    return index == -1 ? LB_ERR : LB_ERR;
  }
  l->SetSelection(index);
  return index;
}
int CListBox::GetSel(int index) const {
  wxListBox* l = ListOf(this);
  if (l == nullptr || index < 0 || index >= static_cast<int>(l->GetCount())) return LB_ERR;
  return l->IsSelected(index) ? 1 : 0;
}
int CListBox::SetSel(int index, BOOL select) {
  wxListBox* l = ListOf(this);
  if (l == nullptr) return LB_ERR;
  // Index -1 stands for the whole list: each item is selected or deselected in turn.
  if (index == -1) {
    for (unsigned i = 0; i < l->GetCount(); ++i) {
      if (select)
        l->SetSelection(static_cast<int>(i));
      else
        l->Deselect(static_cast<int>(i));
    }
    return 0;
  }
  if (index < 0 || index >= static_cast<int>(l->GetCount())) return LB_ERR;
  if (select)
    l->SetSelection(index);
  else
    l->Deselect(index);
  return 0;
}
int CListBox::GetSelCount() const {
  wxListBox* l = ListOf(this);
  if (l == nullptr) return LB_ERR;
  wxArrayInt s;
  return l->GetSelections(s);
}
// Writes at most max indexes and returns how many it wrote: 5 selected items with a max of 3 give
// 3. GetSelCount tells how much room the full set needs.
int CListBox::GetSelItems(int max, LPINT items) const {
  wxListBox* l = ListOf(this);
  if (l == nullptr || items == nullptr) return LB_ERR;
  wxArrayInt s;
  l->GetSelections(s);
  int n = std::min(max, static_cast<int>(s.size()));
  for (int i = 0; i < n; ++i) items[i] = s[static_cast<size_t>(i)];
  return n;
}
int CListBox::AddString(LPCTSTR text) { return Append(ListOf(this), text); }
int CListBox::InsertString(int index, LPCTSTR text) { return Insert(ListOf(this), index, text); }
int CListBox::DeleteString(UINT index) {
  wxListBox* l = ListOf(this);
  if (l == nullptr || index >= l->GetCount()) return LB_ERR;
  l->Delete(index);
  return static_cast<int>(l->GetCount());
}
void CListBox::ResetContent() {
  if (wxListBox* l = ListOf(this)) l->Clear();
}
// The buffer must have room for GetTextLen plus 1 characters.
int CListBox::GetText(int index, LPTSTR text) const {
  CString s;
  GetText(index, s);
  if (text != nullptr) std::strcpy(text, s.c_str());
  return s.GetLength();
}
void CListBox::GetText(int index, CString& text) const { text = ItemText(ListOf(this), index); }
int CListBox::GetTextLen(int index) const {
  CString s;
  GetText(index, s);
  return s.GetLength();
}
DWORD_PTR CListBox::GetItemData(int index) const { return ItemData(ListOf(this), index); }
int CListBox::SetItemData(int index, DWORD_PTR data) { return SetData(ListOf(this), index, data); }
int CListBox::FindString(int start, LPCTSTR text) const { return FindIn(ListOf(this), start, text, false); }
int CListBox::FindStringExact(int start, LPCTSTR text) const { return FindIn(ListOf(this), start, text, true); }
int CListBox::GetTopIndex() const {
  wxListBox* l = ListOf(this);
  return l != nullptr ? l->GetTopItem() : 0;
}
int CListBox::SetTopIndex(int index) {
  if (wxListBox* l = ListOf(this)) l->SetFirstItem(index);
  return 0;
}
int CListBox::SetItemHeight(int, UINT) { return 0; }
// A miss and a hit on the first item both return 0, so the caller has to look at outside.
int CListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
  wxListBox* l = ListOf(this);
  int i = l != nullptr ? l->HitTest(wxPoint(point.x, point.y)) : wxNOT_FOUND;
  outside = i == wxNOT_FOUND ? TRUE : FALSE;
  return i == wxNOT_FOUND ? 0 : i;
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// Slider, progress bar, scroll bar

namespace {
wxSlider* SliderOf(const CWnd* w) { return dynamic_cast<wxSlider*>(w->GetWx()); }
}  // namespace

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("msctls_trackbar32", "", style, rect, parent, id);
}
int CSliderCtrl::GetPos() const {
  wxSlider* s = SliderOf(this);
  return s != nullptr ? s->GetValue() : 0;
}
void CSliderCtrl::SetPos(int position) {
  wxSlider* s = SliderOf(this);
  if (s == nullptr) return;
  // std::clamp needs a lower bound that is not above the upper one; SetRange sees to that by
  // raising a maximum that is too small.
  s->SetValue(std::clamp(position, s->GetMin(), s->GetMax()));
}
void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
  minimum = GetRangeMin();
  maximum = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const {
  wxSlider* s = SliderOf(this);
  return s != nullptr ? s->GetMin() : 0;
}
int CSliderCtrl::GetRangeMax() const {
  wxSlider* s = SliderOf(this);
  return s != nullptr ? s->GetMax() : 0;
}
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL) {
  if (wxSlider* s = SliderOf(this)) s->SetRange(minimum, std::max(minimum, maximum));
}
// Changes one end against the current other end, so the order counts when a range moves down. From
// 20..30 to 0..10, minimum first gives 0..30 and then 0..10; maximum first gives 20..20 and ends
// at 0..20.
void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw) { SetRange(minimum, GetRangeMax(), redraw); }
void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw) { SetRange(GetRangeMin(), maximum, redraw); }
int CSliderCtrl::SetPageSize(int size) {
  wxSlider* s = SliderOf(this);
  if (s == nullptr) return 0;
  int old = s->GetPageSize();
  s->SetPageSize(size);
  return old;
}
int CSliderCtrl::GetPageSize() const {
  wxSlider* s = SliderOf(this);
  return s != nullptr ? s->GetPageSize() : 0;
}
int CSliderCtrl::SetLineSize(int size) {
  wxSlider* s = SliderOf(this);
  if (s == nullptr) return 0;
  int old = s->GetLineSize();
  s->SetLineSize(size);
  return old;
}
int CSliderCtrl::GetLineSize() const {
  wxSlider* s = SliderOf(this);
  return s != nullptr ? s->GetLineSize() : 0;
}
void CSliderCtrl::SetTicFreq(int frequency) {
  if (wxSlider* s = SliderOf(this)) s->SetTickFreq(frequency);
}
BOOL CSliderCtrl::SetTic(int position) {
  wxSlider* s = SliderOf(this);
  if (s == nullptr) return FALSE;
  s->SetTick(position);
  return TRUE;
}
void CSliderCtrl::ClearTics(BOOL) {
  if (wxSlider* s = SliderOf(this)) s->ClearTicks();
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("msctls_progress32", "", style, rect, parent, id);
}
void CProgressCtrl::SetRange(short lower, short upper) { SetRange32(lower, upper); }
void CProgressCtrl::SetRange32(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  // Sets the current position again, to bring it inside the new limits and rescale the gauge.
  SetPos(m_position);
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  lower = m_lower;
  upper = m_upper;
}
int CProgressCtrl::SetPos(int position) {
  int old = m_position;
  // The limits may be stored in either order, while std::clamp needs them sorted.
  m_position = std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
  if (auto* g = dynamic_cast<wxGauge*>(GetWx())) {
    // The gauge counts from 0, so values are shifted by the lower limit: with 50 to 150 and
    // position 75 the span is 100 and the gauge shows 25. The span is at least 1, which covers an
    // empty range. The range is set before the value so that the value fits.
    int span = std::max(1, m_upper - m_lower);
    g->SetRange(span);
    g->SetValue(std::clamp(m_position - m_lower, 0, span));
  }
  return old;
}
int CProgressCtrl::GetPos() const { return m_position; }
int CProgressCtrl::OffsetPos(int offset) { return SetPos(m_position + offset); }
int CProgressCtrl::SetStep(int step) {
  int old = m_step;
  m_step = step;
  return old;
}
// With limits 0 and 100, position 95 and step 10, next is 105 and wraps to 5. Landing exactly on
// the upper limit does not wrap, and a negative step stops at the lower limit through the clamp in
// SetPos. Returns the position before the step.
int CProgressCtrl::StepIt() {
  int old = m_position;
  int next = m_position + m_step;
  if (next > m_upper) next = m_lower + (next - m_upper);  // the bar wraps round at its end
  SetPos(next);
  return old;
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("ScrollBar", "", style, rect, parent, id);
}
int CScrollBar::GetScrollPos() const {
  auto* s = dynamic_cast<wxScrollBar*>(GetWx());
  return s != nullptr ? s->GetThumbPosition() : 0;
}
int CScrollBar::SetScrollPos(int position, BOOL) {
  auto* s = dynamic_cast<wxScrollBar*>(GetWx());
  if (s == nullptr) return 0;
  int old = s->GetThumbPosition();
  s->SetThumbPosition(position);
  return old;
}
void CScrollBar::GetScrollRange(LPINT minimum, LPINT maximum) const {
  auto* s = dynamic_cast<wxScrollBar*>(GetWx());
  if (minimum != nullptr) *minimum = 0;
  if (maximum != nullptr) *maximum = s != nullptr ? s->GetRange() : 0;
}
void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL) {
  auto* s = dynamic_cast<wxScrollBar*>(GetWx());
  // The toolkit takes a number of units, not a last position: 0 to 100 needs 101 units, and with a
  // thumb of size 1 the thumb can stand at 0 to 100. At least one unit is kept when the limits are
  // reversed.
  if (s != nullptr) s->SetScrollbar(s->GetThumbPosition(), 1, std::max(1, maximum - minimum + 1), 1);
}

// ---------------------------------------------------------------------------
// Data exchange with list controls

namespace {

// Gives null when the C++ object behind the control is not of the wanted class; the callers then
// leave both the variable and the control as they are.
template <typename Control>
Control* ControlOf(CDataExchange* dx, int id) {
  return dynamic_cast<Control*>(CWnd::FromHandle(dx->PrepareCtrl(id)));
}

}  // namespace

// m_bSaveAndValidate set means from control to variable, clear means the other way. With nothing
// selected the variable becomes -1, and writing -1 back clears the selection again.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  auto* combo = ControlOf<CComboBox>(dx, id);
  if (combo == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    index = combo->GetCurSel();
  } else {
    combo->SetCurSel(index);
  }
}

// On the way to the control, SelectString goes first. It ignores case and accepts a matching
// beginning, so the value "re" selects the item "Red" if that is the first to fit.
void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  auto* combo = ControlOf<CComboBox>(dx, id);
  if (combo == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    combo->GetWindowText(value);
  } else if (combo->SelectString(-1, value) == CB_ERR) {
    // Not one of the items: an editable combo shows the text itself.
    combo->SetWindowText(value);
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  auto* list = ControlOf<CListBox>(dx, id);
  if (list == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    index = list->GetCurSel();
  } else {
    list->SetCurSel(index);
  }
}

// SetPos limits the value to the slider's range, so the range has to be set before the exchange.
// In the starting range of 0 to 100, a value of 500 would show as 100 and be read back as 100.
void DDX_Slider(CDataExchange* dx, int id, int& value) {
  auto* slider = ControlOf<CSliderCtrl>(dx, id);
  if (slider == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    value = slider->GetPos();
  } else {
    slider->SetPos(value);
  }
}

// ---------------------------------------------------------------------------
// IP-address field, capture and cursor

BOOL CIPAddressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysIPAddress32", "", style, rect, parent, id);
}
void CIPAddressCtrl::SetAddress(DWORD address) { SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(address)); }
void CIPAddressCtrl::SetAddress(BYTE b1, BYTE b2, BYTE b3, BYTE b4) { SetAddress(MAKEIPADDRESS(b1, b2, b3, b4)); }
int CIPAddressCtrl::GetAddress(DWORD& address) {
  return static_cast<int>(SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
}
// The first byte is the highest one, and each cast to BYTE drops the bits above it. Blank fields
// come out as 0, so the returned count is needed to notice them.
int CIPAddressCtrl::GetAddress(BYTE& b1, BYTE& b2, BYTE& b3, BYTE& b4) {
  DWORD a = 0;
  int filled = GetAddress(a);
  b1 = static_cast<BYTE>(a >> 24);
  b2 = static_cast<BYTE>(a >> 16);
  b3 = static_cast<BYTE>(a >> 8);
  b4 = static_cast<BYTE>(a);
  return filled;
}
void CIPAddressCtrl::ClearAddress() { SendMessage(IPM_CLEARADDRESS); }
BOOL CIPAddressCtrl::IsBlank() const {
  return static_cast<BOOL>(const_cast<CIPAddressCtrl*>(this)->SendMessage(IPM_ISBLANK));
}

// Works by message on the handle, unlike the exchanges above, so the control needs no
// CIPAddressCtrl object behind it.
void DDX_IPAddress(CDataExchange* dx, int id, DWORD& value) {
  HWND window = dx->PrepareCtrl(id);
  if (window == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    ::SendMessage(window, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value));
  } else {
    ::SendMessage(window, IPM_SETADDRESS, 0, static_cast<LPARAM>(value));
  }
}

// Acts on whichever window of the program holds the capture. The toolkit allows ReleaseMouse only
// on that window, so it is looked up first, and FALSE means that none holds it.
BOOL ReleaseCapture() {
  wxWindow* w = wxWindow::GetCapture();
  if (w == nullptr) return FALSE;
  w->ReleaseMouse();
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  // Before the toolkit runs there is no pointer position to ask for; the caller's point then stays
  // unchanged.
  if (point == nullptr || !mfc_internal::ToolkitRunning()) return FALSE;
  wxPoint p = wxGetMousePosition();
  *point = POINT{p.x, p.y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  if (top == nullptr) return FALSE;
  // WarpPointer counts from the window, not the screen, so the window's own position is
  // subtracted: with the window at 100, 50 the screen point 130, 80 becomes 30, 30.
  top->WarpPointer(x - top->GetScreenPosition().x, y - top->GetScreenPosition().y);
  return TRUE;
}
