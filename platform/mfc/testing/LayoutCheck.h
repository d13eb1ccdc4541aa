// A layout checker for window tests: walks the shown controls of a window
// and reports each one that a user would see broken: a control that lies
// outside its parent's client area, that overlaps another shown control of
// the same parent, or whose text does not fit it at its font.
//
// Group boxes, tab controls and frame statics enclose the controls drawn on
// them; a child window (a panel, a child dialog) is checked inside. The
// insides of the toolkit's own composite controls (lists, combos) are not
// walked. ExpectGoodLayout also leaves a screenshot of the window.
#pragma once

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndInternal.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace mfc::testing {

namespace layout_detail {

// Static types: rectangles and frames (4 to 9), etched lines and frames
// (0x10 to 0x12), the single-line label (0xB, 0xC).
constexpr DWORD kFirstFrame = 0x0004u, kLastFrame = 0x0009u;
constexpr DWORD kSimple = 0x000Bu, kNoWordWrap = 0x000Cu;
constexpr DWORD kEllipsis = 0x4000u | 0x8000u | 0xC000u;

inline std::string TextOf(wxWindow* w) {
  std::string text;
  WindowSlot* slot = WindowSlot::Of(w);
  if (slot == nullptr) return mfc_internal::Std(w->GetLabel());
  // Windows that draw their text themselves keep it in their record.
  return mfc_internal::GetControlText(slot, text) ? text : slot->text;
}

// "check box 7175 "Sync Video"".
inline std::string Describe(wxWindow* w) {
  std::ostringstream out;
  WindowSlot* slot = WindowSlot::Of(w);
  out << (slot != nullptr && !slot->className.empty() ? slot->className
                                                      : mfc_internal::Std(w->GetClassInfo()->GetClassName()));
  out << " " << (slot != nullptr ? static_cast<int>(slot->id) : w->GetId());
  std::string text = TextOf(w);
  if (!text.empty()) out << " \"" << text << "\"";
  return out.str();
}

inline std::string Rect(const wxRect& r) {
  std::ostringstream out;
  out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
  return out.str();
}

// Statics that draw a frame or rectangle: they stand behind what they enclose.
inline bool IsFrameStatic(wxWindow* w) {
  WindowSlot* slot = WindowSlot::Of(w);
  if (slot == nullptr || slot->className != "static") return false;
  DWORD type = slot->style & SS_TYPEMASK;
  return (type >= kFirstFrame && type <= kLastFrame) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME);
}

// A window that may enclose shown siblings: a group box, a tab control, a
// frame static.
inline bool Encloses(wxWindow* w) {
  if (dynamic_cast<wxStaticBox*>(w) != nullptr || dynamic_cast<wxBookCtrlBase*>(w) != nullptr) return true;
  if (WindowSlot* slot = WindowSlot::Of(w); slot != nullptr && slot->className == "systabcontrol32") return true;
  return IsFrameStatic(w);
}

// Whether the checker looks at a window's children: windows and dialogs of
// the program, not the parts of a toolkit control.
inline bool HoldsControls(wxWindow* w) {
  if (w->IsTopLevel()) return true;
  if (dynamic_cast<wxControl*>(w) != nullptr) return false;
  WindowSlot* slot = WindowSlot::Of(w);
  return slot == nullptr || slot->className.empty() || slot->className == "#32770" || slot->className == "afxwnd";
}

// A label without the mnemonic marks, as the toolkit shows it.
inline std::string Shown(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

inline wxFont FontOf(wxWindow* w) {
  WindowSlot* slot = WindowSlot::Of(w);
  if (slot != nullptr && slot->font != nullptr)
    return CFont::ToolkitFont(static_cast<HFONT>(slot->font->GetSafeHandle()));
  return w->GetFont();
}

// Check boxes, radio buttons and labels show nothing but their text (and
// box): what matters is that the text fits the part of them that shows.
inline bool ShowsOnlyText(wxWindow* w) {
  if (dynamic_cast<wxCheckBox*>(w) != nullptr || dynamic_cast<wxRadioButton*>(w) != nullptr ||
      dynamic_cast<wxStaticText*>(w) != nullptr)
    return true;
  WindowSlot* slot = WindowSlot::Of(w);
  if (slot == nullptr || slot->className != "static" || slot->image != nullptr) return false;
  DWORD type = slot->style & SS_TYPEMASK;
  return type <= SS_RIGHT || type == kSimple || type == kNoWordWrap;
}

// The width the toolkit wants for a button, check box or radio button with
// this text at this font (a twin made at its natural size: the control's
// own measure is bound to the size it was given).
inline int NaturalWidth(wxWindow* w, const wxFont& font) {
  wxWindow* twin = nullptr;
  const wxString label = w->GetLabel();
  if (dynamic_cast<wxCheckBox*>(w) != nullptr)
    twin = new wxCheckBox(w->GetParent(), wxID_ANY, label, wxPoint(-2000, -2000));
  else if (dynamic_cast<wxRadioButton*>(w) != nullptr)
    twin = new wxRadioButton(w->GetParent(), wxID_ANY, label, wxPoint(-2000, -2000));
  else
    twin = new wxButton(w->GetParent(), wxID_ANY, label, wxPoint(-2000, -2000), wxDefaultSize,
                        w->GetWindowStyleFlag() & wxBU_EXACTFIT);
  twin->SetFont(font);
  twin->InvalidateBestSize();
  int width = twin->GetBestSize().x;
  twin->Destroy();
  return width;
}

// The fault of a text that does not fit the shown size of its control, or
// empty.
inline std::string TextFault(wxWindow* w, wxSize size) {
  std::string text = Shown(TextOf(w));
  if (text.empty()) return {};
  WindowSlot* slot = WindowSlot::Of(w);
  const wxFont font = FontOf(w);
  wxCoord width = 0, height = 0;
  w->GetTextExtent(mfc_internal::Wx(text), &width, &height, nullptr, nullptr, &font);
  std::ostringstream out;
  if (dynamic_cast<wxCheckBox*>(w) != nullptr || dynamic_cast<wxRadioButton*>(w) != nullptr ||
      (dynamic_cast<wxButton*>(w) != nullptr && slot != nullptr && slot->image == nullptr)) {
    // The toolkit's own measure: the box or frame with the text beside it.
    int needed = NaturalWidth(w, font);
    if (needed > size.x) out << "needs " << needed << " pixels of width, has " << size.x;
    return out.str();
  }
  if (dynamic_cast<wxStaticText*>(w) != nullptr) {
    // The toolkit's own label (already wrapped where it was made).
    wxSize needed = w->GetBestSize();
    if (needed.x > size.x || needed.y > size.y)
      out << "text needs " << needed.x << "x" << needed.y << " pixels, has " << size.x << "x" << size.y;
    return out.str();
  }
  const DWORD type = slot != nullptr ? slot->style & SS_TYPEMASK : 0;
  bool label = (slot != nullptr && slot->className == "static" && slot->image == nullptr &&
                (type <= SS_RIGHT || type == kSimple || type == kNoWordWrap));
  if (!label) return {};
  const int lineHeight = std::max(height, 1);
  const bool ellipsis = slot != nullptr && (slot->style & kEllipsis) != 0;
  bool wraps = slot == nullptr || (type <= SS_RIGHT && (slot->style & SS_CENTERIMAGE) == 0 && !ellipsis);
  if (!wraps || size.y < 2 * lineHeight) {
    if (width > size.x && !ellipsis)
      out << "text needs " << width << " pixels of width, has " << size.x;
    else if (height > size.y)
      out << "text needs " << height << " pixels of height, has " << size.y;
    return out.str();
  }
  // Word-wrapped: each word fits a line and the lines fit the height.
  int lines = 0;
  std::istringstream paragraphs(text);
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    ++lines;
    wxCoord line = 0;
    std::istringstream words(paragraph);
    for (std::string word; words >> word;) {
      wxCoord w1 = 0, h1 = 0, space = 0;
      w->GetTextExtent(mfc_internal::Wx(word), &w1, &h1, nullptr, nullptr, &font);
      w->GetTextExtent(" ", &space, &h1, nullptr, nullptr, &font);
      if (w1 > size.x) {
        out << "word \"" << word << "\" needs " << w1 << " pixels of width, has " << size.x;
        return out.str();
      }
      if (line > 0 && line + space + w1 > size.x) {
        ++lines;
        line = w1;
      } else {
        line += (line > 0 ? space : 0) + w1;
      }
    }
  }
  if (lines * lineHeight > size.y)
    out << "text needs " << lines << " lines (" << lines * lineHeight << " pixels), has " << size.y << " pixels";
  return out.str();
}

// Where a label's text is drawn in its parent: its first line's width (at
// most the label's), placed by the label's alignment, its lines' height.
inline wxRect InkOf(wxWindow* w) {
  const wxRect r = w->GetRect();
  const std::string text = Shown(TextOf(w));
  if (text.empty()) return wxRect();
  wxCoord width = 0, height = 0;
  const wxFont font = FontOf(w);
  w->GetTextExtent(mfc_internal::Wx(text), &width, &height, nullptr, nullptr, &font);
  int lines = width > r.width && r.width > 0 ? (width + r.width - 1) / r.width : 1;
  width = std::min(width, r.width);
  DWORD type = SS_LEFT;
  if (WindowSlot* slot = WindowSlot::Of(w)) type = slot->style & SS_TYPEMASK;
  int x = type == SS_RIGHT ? r.GetRight() + 1 - width : type == SS_CENTER ? r.x + (r.width - width) / 2 : r.x;
  return wxRect(x, r.y, width, std::min(r.height, lines * height));
}

// Two labels side by side clash only where their texts do.
inline bool LabelsClash(wxWindow* a, wxWindow* b) {
  if (dynamic_cast<wxCheckBox*>(a) != nullptr || dynamic_cast<wxRadioButton*>(a) != nullptr ||
      dynamic_cast<wxCheckBox*>(b) != nullptr || dynamic_cast<wxRadioButton*>(b) != nullptr)
    return true;
  const wxRect inkA = InkOf(a), inkB = InkOf(b);
  return !inkA.IsEmpty() && !inkB.IsEmpty() && inkA.Intersects(inkB);
}

inline void Walk(wxWindow* parent, const std::string& path, std::vector<std::string>& faults) {
  std::vector<wxWindow*> shown;
  for (wxWindow* child : parent->GetChildren())
    if (!child->IsTopLevel() && child->IsShown()) shown.push_back(child);
  const wxSize client = parent->GetClientSize();
  const wxRect area(wxPoint(0, 0), client);
  for (size_t i = 0; i < shown.size(); ++i) {
    wxWindow* a = shown[i];
    const wxRect ra = a->GetRect();
    const std::string name = path + Describe(a);
    wxSize shownSize = ra.GetSize();
    if (ra.width > 0 && ra.height > 0 && !area.Contains(ra)) {
      if (ShowsOnlyText(a))
        shownSize = ra.Intersect(area).GetSize();
      else
        faults.push_back(name + " " + Rect(ra) + " lies outside its parent's client area " + Rect(area));
    }
    for (size_t j = i + 1; j < shown.size(); ++j) {
      wxWindow* b = shown[j];
      const wxRect rb = b->GetRect();
      if (!ra.Intersects(rb)) continue;
      if ((Encloses(a) && ra.Contains(rb)) || (Encloses(b) && rb.Contains(ra))) continue;
      if (ShowsOnlyText(a) && ShowsOnlyText(b) && !LabelsClash(a, b)) continue;
      faults.push_back(name + " " + Rect(ra) + " overlaps " + Describe(b) + " " + Rect(rb));
    }
    if (std::string fault = TextFault(a, shownSize); !fault.empty()) faults.push_back(name + ": " + fault);
    if (HoldsControls(a)) Walk(a, name + " / ", faults);
  }
}

}  // namespace layout_detail

// Every layout fault of a window's shown controls, one line each.
inline std::vector<std::string> LayoutFaults(wxWindow* window) {
  std::vector<std::string> faults;
  if (window != nullptr) layout_detail::Walk(window, "", faults);
  return faults;
}

inline std::vector<std::string> LayoutFaults(CWnd* window) {
  return LayoutFaults(window != nullptr ? window->GetWx() : nullptr);
}

// Leaves a screenshot <name>.png in the test's output folder and fails the
// test with each layout fault of the window.
template <typename Window>
void ExpectGoodLayout(Window* window, const char* name) {
  Settle();
  wxWindow* wx = nullptr;
  if constexpr (std::is_base_of_v<CWnd, Window>)
    wx = window != nullptr ? window->GetWx() : nullptr;
  else
    wx = window;
  ASSERT_NE(wx, nullptr) << name;
  std::string shot = SaveScreenshot(wx, name);
  EXPECT_FALSE(shot.empty()) << "no screenshot of " << name;
  std::vector<std::string> faults = LayoutFaults(wx);
  std::string all;
  for (const std::string& fault : faults) all += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << name << " (" << shot << "):" << all;
}

}  // namespace mfc::testing
