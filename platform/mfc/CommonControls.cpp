#include "platform/mfc/CommonControls.h"

#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/mfc/Accessibility.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WndInternal.h"

namespace {

using mfc_internal::Std;
using mfc_internal::Wx;

}  // namespace

// ---------------------------------------------------------------------------
// Image lists

struct HIMAGELIST__ {
  std::unique_ptr<wxImageList> list;
  int cx = 16;
  int cy = 16;
  bool masked = false;
};

CImageList::CImageList() = default;
CImageList::~CImageList() { DeleteImageList(); }

CImageList* CImageList::FromHandle(HIMAGELIST list) {
  if (list == nullptr) return nullptr;
  static auto* views = new std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>>;
  auto& view = (*views)[list];
  if (!view) view = std::make_unique<CImageList>();
  view->m_hImageList = list;
  return view.get();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int) {
  if (!mfc_internal::ToolkitRunning() || cx <= 0 || cy <= 0) return FALSE;
  DeleteImageList();
  m_hImageList = new HIMAGELIST__;
  m_hImageList->cx = cx;
  m_hImageList->cy = cy;
  m_hImageList->masked = (flags & ILC_MASK) != 0;
  m_hImageList->list = std::make_unique<wxImageList>(cx, cy, true, std::max(initial, 1));
  return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  const Picture* picture = FindBitmapResource(bitmapId);
  if (picture == nullptr || cx <= 0) return FALSE;
  if (!Create(cx, picture->height, mask == CLR_NONE ? 0 : ILC_MASK, picture->width / cx, grow)) return FALSE;
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(bitmapId)) return FALSE;
  Add(&bitmap, mask);
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  if (m_hImageList == nullptr) return FALSE;
  delete m_hImageList;
  m_hImageList = nullptr;
  return TRUE;
}

int CImageList::GetImageCount() const { return m_hImageList != nullptr ? m_hImageList->list->GetImageCount() : 0; }

namespace {

// Splits a strip of images into images of the list's width; the mask colour
// (when not CLR_NONE) becomes transparent.
int AddStrip(HIMAGELIST h, const wxBitmap& strip, COLORREF mask) {
  if (h == nullptr || !strip.IsOk()) return -1;
  int first = h->list->GetImageCount();
  wxImage image = strip.ConvertToImage();
  if (mask != CLR_NONE) {
    image.InitAlpha();
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == mask) image.SetAlpha(x, y, 0);
  }
  int count = std::max(1, image.GetWidth() / h->cx);
  for (int i = 0; i < count; ++i) {
    wxImage part =
        image.GetSubImage(wxRect(i * h->cx, 0, std::min(h->cx, image.GetWidth()), std::min(h->cy, image.GetHeight())));
    h->list->Add(wxBitmap(part, 32));
  }
  return first;
}

}  // namespace

int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
  if (bitmap == nullptr) return -1;
  return AddStrip(m_hImageList, CBitmap::ToolkitBitmap(bitmap->m_hObject), mask);
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
  if (bitmap == nullptr || m_hImageList == nullptr) return -1;
  wxBitmap colour = CBitmap::ToolkitBitmap(bitmap->m_hObject);
  if (mask == nullptr || mask->m_hObject == nullptr) return AddStrip(m_hImageList, colour, CLR_NONE);
  wxImage image = colour.ConvertToImage();
  wxImage m = CBitmap::ToolkitBitmap(mask->m_hObject).ConvertToImage();
  image.InitAlpha();
  for (int y = 0; y < image.GetHeight() && y < m.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth() && x < m.GetWidth(); ++x)
      if (m.GetRed(x, y) > 127) image.SetAlpha(x, y, 0);
  return AddStrip(m_hImageList, wxBitmap(image, 32), CLR_NONE);
}

int CImageList::Add(HICON icon) {
  if (m_hImageList == nullptr || icon == nullptr) return -1;
  wxBitmap b = CBitmap::ToolkitBitmap(icon);
  if (!b.IsOk()) return -1;
  wxImage image = b.ConvertToImage();
  if (image.GetWidth() != m_hImageList->cx || image.GetHeight() != m_hImageList->cy)
    image.Rescale(m_hImageList->cx, m_hImageList->cy, wxIMAGE_QUALITY_NEAREST);
  return m_hImageList->list->Add(wxBitmap(image, 32));
}

BOOL CImageList::Remove(int index) {
  if (m_hImageList == nullptr) return FALSE;
  if (index == -1) return m_hImageList->list->RemoveAll() ? TRUE : FALSE;
  return m_hImageList->list->Remove(index) ? TRUE : FALSE;
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap*) {
  if (m_hImageList == nullptr || bitmap == nullptr) return FALSE;
  return m_hImageList->list->Replace(index, CBitmap::ToolkitBitmap(bitmap->m_hObject)) ? TRUE : FALSE;
}

int CImageList::Replace(int index, HICON icon) {
  if (m_hImageList == nullptr) return -1;
  if (index == -1) return Add(icon);
  return m_hImageList->list->Replace(index, CBitmap::ToolkitBitmap(icon)) ? index : -1;
}

HICON CImageList::ExtractIcon(int index) {
  if (m_hImageList == nullptr || index < 0 || index >= GetImageCount()) return nullptr;
  wxImage image = m_hImageList->list->GetBitmap(index).ConvertToImage();
  int w = image.GetWidth();
  int h = image.GetHeight();
  std::vector<BYTE> colour(static_cast<size_t>(w) * h * 4);
  std::vector<BYTE> mask(colour.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = (static_cast<size_t>(y) * w + x) * 4;
      colour[i] = image.GetBlue(x, y);
      colour[i + 1] = image.GetGreen(x, y);
      colour[i + 2] = image.GetRed(x, y);
      bool clear = image.HasAlpha() && image.GetAlpha(x, y) < 128;
      mask[i] = mask[i + 1] = mask[i + 2] = clear ? 255 : 0;
    }
  HBITMAP c = CBitmap::CreateHandle(w, h, colour.data());
  HBITMAP m = CBitmap::CreateHandle(w, h, mask.data());
  ICONINFO info{TRUE, 0, 0, m, c};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(c);
  DeleteObject(m);
  return icon;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT) {
  if (m_hImageList == nullptr || dc == nullptr || dc->GetToolkitDc() == nullptr) return FALSE;
  return m_hImageList->list->Draw(index, *dc->GetToolkitDc(), point.x, point.y, wxIMAGELIST_DRAW_TRANSPARENT) ? TRUE
                                                                                                              : FALSE;
}

COLORREF CImageList::SetBkColor(COLORREF) { return CLR_NONE; }

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
  if (m_hImageList == nullptr) return FALSE;
  if (cx != nullptr) *cx = m_hImageList->cx;
  if (cy != nullptr) *cy = m_hImageList->cy;
  return TRUE;
}

wxImageList* CImageList::GetToolkitList() const { return m_hImageList != nullptr ? m_hImageList->list.get() : nullptr; }

// ---------------------------------------------------------------------------
// The list's rows and its toolkit view

struct ListRow {
  std::vector<std::string> texts;  // one per column
  std::vector<int> images;         // one per column
  UINT state = 0;
  LPARAM param = 0;
  int indent = 0;
};

struct ListColumn {
  std::string title;
  int width = 100;
  int fmt = LVCFMT_LEFT;
  int image = -1;
  int order = 0;
};

struct ListModel {
  std::vector<ListRow> rows;
  std::vector<ListColumn> columns;
  DWORD exStyle = 0;
  CImageList* normal = nullptr;
  CImageList* small = nullptr;
  CImageList* stateList = nullptr;
  int selectionMark = -1;
  COLORREF bk = 0xFFFFFF;
  COLORREF text = 0;
  COLORREF textBk = 0xFFFFFF;
  bool quiet = false;
};

namespace {

// The text of an owner-data cell, as the parent answers it.
std::string OwnerDataText(WindowSlot* s, int item, int column, LPARAM param) {
  char buffer[260] = {};
  NMLVDISPINFO info{};
  info.hdr.code = LVN_GETDISPINFO;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = column;
  info.item.pszText = buffer;
  info.item.cchTextMax = sizeof buffer;
  info.item.lParam = param;
  mfc_internal::NotifyParent(s->hwnd, &info.hdr);
  return info.item.pszText != nullptr ? info.item.pszText : "";
}

wxWindow* RowsWindow(wxListCtrl* view);

// A virtual list of the toolkit that shows a ListModel; its rows are what a
// screen reader reads of it.
class ReportView : public wxListCtrl, public mfc_internal::AccessibleParts {
 public:
  ReportView(wxWindow* parent, int id, const wxRect& r, long style)
      : wxListCtrl(parent, id, r.GetPosition(), r.GetSize(), style | wxLC_REPORT | wxLC_VIRTUAL) {
    mfc_internal::SetAccessibleParts(this, RowsWindow(this), this);
  }
  ~ReportView() override { mfc_internal::SetAccessibleParts(this, RowsWindow(this), nullptr); }
  ListModel model;

  void Changed() {
    model.quiet = true;
    SetItemCount(static_cast<long>(model.rows.size()));
    for (long i = 0; i < static_cast<long>(model.rows.size()); ++i) {
      bool selected = (model.rows[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0;
      if ((GetItemState(i, wxLIST_STATE_SELECTED) != 0) != selected)
        SetItemState(i, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
    model.quiet = false;
    Refresh(false);
    mfc_internal::AccessiblePartsChanged(RowsWindow(this));
  }

  bool Checks() const { return (model.exStyle & LVS_EX_CHECKBOXES) != 0; }

  // The rows as a screen reader reads them: the first column's text as the
  // name, the other columns (with their headings) as the description.
  Kind PartKind() const override { return Kind::kListItem; }
  int PartCount() const override { return static_cast<int>(model.rows.size()); }
  std::string PartName(int row) const override { return Std(OnGetItemText(row, 0)); }
  std::string PartDescription(int row) const override {
    std::string out;
    for (size_t c = 1; c < model.columns.size(); ++c) {
      std::string text = Std(OnGetItemText(row, static_cast<long>(c)));
      if (text.empty()) continue;
      if (!out.empty()) out += ", ";
      out += model.columns[c].title.empty() ? text : model.columns[c].title + ": " + text;
    }
    return out;
  }
  State PartState(int row) const override {
    UINT state = model.rows[static_cast<size_t>(row)].state;
    return {Checks(), OnGetItemIsChecked(row), (state & LVIS_SELECTED) != 0, (state & LVIS_FOCUSED) != 0};
  }
  wxRect PartScreenRect(int row) const override {
    wxRect r;
    if (!const_cast<ReportView*>(this)->GetItemRect(row, r, wxLIST_RECT_BOUNDS)) return {};
    r.SetPosition(ClientToScreen(r.GetPosition()));
    return r;
  }
  const char* PartAction(int) const override { return Checks() ? "toggle" : "click"; }
  // A click on the row's check box, or on its text, as the user gives it.
  void DoPartAction(int row) override {
    WindowSlot* s = WindowSlot::Of(this);
    wxRect r;
    if (s == nullptr || !GetItemRect(row, r, wxLIST_RECT_BOUNDS)) return;
    LPARAM at = MAKELPARAM(r.x + (Checks() ? 4 : std::min(r.width / 2, 40)), r.y + r.height / 2);
    ::SendMessage(s->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessage(s->hwnd, WM_LBUTTONUP, 0, at);
  }

  CListCtrl* Owner() const {
    WindowSlot* s = WindowSlot::Of(this);
    return s != nullptr ? dynamic_cast<CListCtrl*>(s->wnd) : nullptr;
  }

 protected:
  wxString OnGetItemText(long item, long column) const override {
    if (item < 0 || static_cast<size_t>(item) >= model.rows.size()) return wxEmptyString;
    const ListRow& row = model.rows[static_cast<size_t>(item)];
    WindowSlot* s = WindowSlot::Of(this);
    if (s != nullptr && (s->style & LVS_OWNERDATA) != 0)
      return Wx(OwnerDataText(s, static_cast<int>(item), static_cast<int>(column), row.param).c_str());
    return static_cast<size_t>(column) < row.texts.size() ? Wx(row.texts[static_cast<size_t>(column)].c_str())
                                                          : wxString();
  }
  int OnGetItemColumnImage(long item, long column) const override {
    if (item < 0 || static_cast<size_t>(item) >= model.rows.size()) return -1;
    if (column > 0 && (model.exStyle & LVS_EX_SUBITEMIMAGES) == 0) return -1;
    const ListRow& row = model.rows[static_cast<size_t>(item)];
    WindowSlot* s = WindowSlot::Of(this);
    if (s != nullptr && (s->style & LVS_OWNERDATA) != 0) {
      NMLVDISPINFO info{};
      info.hdr.code = LVN_GETDISPINFO;
      info.item.mask = LVIF_IMAGE;
      info.item.iItem = static_cast<int>(item);
      info.item.iSubItem = static_cast<int>(column);
      info.item.iImage = -1;
      info.item.lParam = row.param;
      mfc_internal::NotifyParent(s->hwnd, &info.hdr);
      return ShownImage(info.item.iImage);
    }
    return static_cast<size_t>(column) < row.images.size() ? ShownImage(row.images[static_cast<size_t>(column)]) : -1;
  }
  int OnGetItemImage(long item) const override { return OnGetItemColumnImage(item, 0); }
  // An image the list does not have draws nothing, as on the original
  // platform (the toolkit would draw an invalid bitmap).
  int ShownImage(int image) const {
    wxImageList* images = GetImageList(wxIMAGE_LIST_SMALL);
    return images != nullptr && image >= 0 && image < images->GetImageCount() ? image : -1;
  }
  wxItemAttr* OnGetItemColumnAttr(long item, long column) const override {
    // The custom-draw stages of one cell: the answer colours it.
    WindowSlot* s = WindowSlot::Of(this);
    if (s == nullptr || item < 0 || static_cast<size_t>(item) >= model.rows.size()) return nullptr;
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    LRESULT answer = mfc_internal::NotifyParent(s->hwnd, &draw.nmcd.hdr);
    if ((answer & CDRF_NOTIFYITEMDRAW) == 0) return nullptr;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    draw.nmcd.lItemlParam = model.rows[static_cast<size_t>(item)].param;
    draw.clrText = model.text;
    draw.clrTextBk = model.textBk;
    answer = mfc_internal::NotifyParent(s->hwnd, &draw.nmcd.hdr);
    if ((answer & CDRF_NOTIFYSUBITEMDRAW) != 0) {
      draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
      draw.iSubItem = static_cast<int>(column);
      mfc_internal::NotifyParent(s->hwnd, &draw.nmcd.hdr);
    }
    attr_.SetTextColour(wxColour(GetRValue(draw.clrText), GetGValue(draw.clrText), GetBValue(draw.clrText)));
    attr_.SetBackgroundColour(
        wxColour(GetRValue(draw.clrTextBk), GetGValue(draw.clrTextBk), GetBValue(draw.clrTextBk)));
    return &attr_;
  }
  wxItemAttr* OnGetItemAttr(long item) const override { return OnGetItemColumnAttr(item, 0); }
  bool OnGetItemIsChecked(long item) const override {
    if (item < 0 || static_cast<size_t>(item) >= model.rows.size()) return false;
    return (model.rows[static_cast<size_t>(item)].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  }

 private:
  mutable wxItemAttr attr_;
};

ReportView* ViewOf(const CWnd* w) { return dynamic_cast<ReportView*>(w->GetWx()); }

// The window of the rows (below the header) inside the toolkit's list.
wxWindow* RowsWindow(wxListCtrl* view) {
  // The rows window is the child that is not the header (and the header is
  // above it).
  wxWindow* rows = nullptr;
  for (wxWindow* child : view->GetChildren()) {
    if (rows == nullptr || child->GetPosition().y > rows->GetPosition().y) rows = child;
  }
  return rows;
}

int HeaderHeight(ReportView* view) {
  wxWindow* main = RowsWindow(view);
  return main != nullptr ? main->GetPosition().y : 0;
}

void ResetColumns(ReportView* view) {
  ListModel& m = view->model;
  view->ClearAll();
  for (size_t i = 0; i < m.columns.size(); ++i) {
    const ListColumn& c = m.columns[i];
    wxListColumnFormat f = (c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? wxLIST_FORMAT_RIGHT
                           : (c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? wxLIST_FORMAT_CENTRE
                                                                           : wxLIST_FORMAT_LEFT;
    view->AppendColumn(Wx(c.title.c_str()), f, c.width);
    if ((c.fmt & LVCFMT_IMAGE) != 0 && c.image >= 0) {
      wxListItem item;
      item.SetMask(wxLIST_MASK_IMAGE);
      item.SetImage(c.image);
      view->SetColumn(static_cast<int>(i), item);
    }
  }
  view->Changed();
}

// What a click does to the rows, as the platform's list does it before the
// handler that asked for the default handling goes on.
void ClickRows(CListCtrl* list, ReportView* view, UINT message, LPARAM lParam) {
  ListModel& m = view->model;
  CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  LVHITTESTINFO hit{};
  hit.pt = p;
  list->SubItemHitTest(&hit);
  int item = hit.iItem;
  bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  if (item >= 0 && left && (m.exStyle & LVS_EX_CHECKBOXES) != 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
    bool checked = list->GetCheck(item) != FALSE;
    list->ChangeState(item, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
  } else if (item >= 0) {
    bool ctrl = wxGetKeyState(WXK_CONTROL);
    WindowSlot* s = list->Slot();
    bool single = s != nullptr && (s->style & LVS_SINGLESEL) != 0;
    if (!ctrl || single) {
      for (int i = 0; i < static_cast<int>(m.rows.size()); ++i) {
        if (i != item && (m.rows[static_cast<size_t>(i)].state & (LVIS_SELECTED | LVIS_FOCUSED)) != 0)
          list->ChangeState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
      }
    }
    UINT want =
        ctrl && !single ? (m.rows[static_cast<size_t>(item)].state & LVIS_SELECTED) ^ LVIS_SELECTED : LVIS_SELECTED;
    list->ChangeState(item, want | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m.selectionMark = item;
  } else if (message != WM_RBUTTONDOWN) {
    for (int i = 0; i < static_cast<int>(m.rows.size()); ++i)
      if ((m.rows[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0) list->ChangeState(i, 0, LVIS_SELECTED);
  }
  view->Changed();
  UINT code = message == WM_LBUTTONDOWN     ? NM_CLICK
              : message == WM_LBUTTONDBLCLK ? NM_DBLCLK
              : message == WM_RBUTTONDOWN   ? NM_RCLICK
                                            : 0;
  if (code != 0) list->Notify(code, item, hit.iSubItem, 0, 0, 0, p);
}

// A strip of tabs drawn by us: the platform's tab control has no pages. A
// screen reader reads its tabs.
class TabStrip : public wxWindow, public mfc_internal::AccessibleParts {
 public:
  TabStrip(wxWindow* parent, int id, const wxRect& r)
      : wxWindow(parent, id, r.GetPosition(), r.GetSize(), wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &TabStrip::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &TabStrip::OnDown, this);
    mfc_internal::SetAccessibleParts(this, this, this);
  }
  ~TabStrip() override { mfc_internal::SetAccessibleParts(this, this, nullptr); }
  struct Tab {
    std::string text;
    int image = -1;
    LPARAM param = 0;
  };
  std::vector<Tab> tabs;
  int selected = -1;
  CImageList* images = nullptr;

  int RowHeight() const { return GetCharHeight() + 8; }
  wxRect TabRect(int index) const {
    wxClientDC dc(const_cast<TabStrip*>(this));
    dc.SetFont(GetFont());
    int x = 2;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
      int w = dc.GetTextExtent(Wx(tabs[static_cast<size_t>(i)].text.c_str())).x + 16;
      if (i == index) return wxRect(x, 2, w, RowHeight() - 2);
      x += w;
    }
    return wxRect();
  }
  bool Select(int index, bool notify) {
    if (index == selected || index < -1 || index >= static_cast<int>(tabs.size())) return false;
    WindowSlot* s = WindowSlot::Of(this);
    if (notify && s != nullptr) {
      NMHDR h{nullptr, 0, TCN_SELCHANGING};
      if (mfc_internal::NotifyParent(s->hwnd, &h) != 0) return false;
    }
    selected = index;
    Changed();
    if (notify && s != nullptr) {
      NMHDR h{nullptr, 0, TCN_SELCHANGE};
      mfc_internal::NotifyParent(s->hwnd, &h);
    }
    return true;
  }
  void Changed() {
    Refresh(false);
    mfc_internal::AccessiblePartsChanged(this);
  }

  Kind PartKind() const override { return Kind::kPageTab; }
  int PartCount() const override { return static_cast<int>(tabs.size()); }
  std::string PartName(int tab) const override {
    return mfc_internal::WithoutMnemonics(tabs[static_cast<size_t>(tab)].text);
  }
  State PartState(int tab) const override { return {false, false, tab == selected, tab == selected}; }
  wxRect PartScreenRect(int tab) const override {
    wxRect r = TabRect(tab);
    r.SetPosition(ClientToScreen(r.GetPosition()));
    return r;
  }
  const char* PartAction(int) const override { return "click"; }
  void DoPartAction(int tab) override { Select(tab, true); }

 private:
  void OnDown(wxMouseEvent& e) {
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
      if (TabRect(i).Contains(e.GetPosition())) {
        Select(i, true);
        return;
      }
    }
    e.Skip();
  }
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
    dc.Clear();
    dc.SetFont(GetFont());
    int row = RowHeight();
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, row, size.x, size.y - row);
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
      wxRect r = TabRect(i);
      dc.SetBrush(wxBrush(i == selected ? wxColour(255, 255, 255) : wxColour(225, 225, 225)));
      dc.DrawRectangle(r.x, r.y, r.width, r.height + (i == selected ? 1 : 0));
      dc.DrawText(Wx(tabs[static_cast<size_t>(i)].text.c_str()), r.x + 8, r.y + 3);
    }
  }
};

TabStrip* TabsOf(const CWnd* w) { return dynamic_cast<TabStrip*>(w->GetWx()); }

}  // namespace

namespace mfc_internal {

wxWindow* CreateMoreControls(const std::string& cls, const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object) {
  DWORD style = static_cast<DWORD>(cs.style);
  wxRect r(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
  int wid = static_cast<int>(static_cast<WORD>(id));
  auto made = [&](CWnd* o) {
    if (object != nullptr) {
      *object = o;
    } else {
      delete o;
    }
  };
  long border = (style & WS_BORDER) != 0 || (cs.dwExStyle & WS_EX_CLIENTEDGE) != 0 ? wxBORDER_SUNKEN : wxBORDER_NONE;
  if (cls == "syslistview32") {
    long s = border;
    if ((style & LVS_SINGLESEL) != 0) s |= wxLC_SINGLE_SEL;
    if ((style & LVS_NOCOLUMNHEADER) != 0) s |= wxLC_NO_HEADER;
    made(new CListCtrl);
    return new ReportView(parent, wid, r, s);
  }
  if (cls == "sysdatetimepick32") return CreateDateTimeControl(cs, id, parent, object);
  if (cls == "systabcontrol32") {
    made(new CTabCtrl);
    return new TabStrip(parent, wid, r);
  }
  if (cls == "systreeview32") {
    long s = border | wxTR_HIDE_ROOT | wxTR_SINGLE;
    s |= (style & TVS_HASBUTTONS) != 0 ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
    if ((style & TVS_HASLINES) != 0)
      s |= wxTR_LINES_AT_ROOT;
    else
      s |= wxTR_NO_LINES;
    if ((style & TVS_EDITLABELS) != 0) s |= wxTR_EDIT_LABELS;
    made(new CTreeCtrl);
    auto* tree = new wxTreeCtrl(parent, wid, r.GetPosition(), r.GetSize(), s);
    tree->AddRoot("");
    return tree;
  }
  return CreateRichEdit(cls, cs, id, parent, object);
}

namespace {

void ListEvents(WindowSlot* slot) {
  auto* view = static_cast<ReportView*>(slot->wx);
  HWND h = slot->hwnd;
  auto list = [h]() -> CListCtrl* { return dynamic_cast<CListCtrl*>(CWnd::FromHandle(h)); };
  // The rows the toolkit selected on its own (keys): the model follows.
  auto follow = [view, list](wxListEvent&) {
    CListCtrl* l = list();
    if (l == nullptr || view->model.quiet) return;
    for (int i = 0; i < static_cast<int>(view->model.rows.size()); ++i) {
      bool selected = view->GetItemState(i, wxLIST_STATE_SELECTED) != 0;
      bool had = (view->model.rows[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0;
      if (selected != had && !l->ChangeState(i, selected ? LVIS_SELECTED : 0, LVIS_SELECTED)) view->Changed();
    }
  };
  view->Bind(wxEVT_LIST_ITEM_SELECTED, follow);
  view->Bind(wxEVT_LIST_ITEM_DESELECTED, follow);
  auto checked = [view, list](wxListEvent& e) {
    CListCtrl* l = list();
    if (l == nullptr || view->model.quiet) return;
    bool on = e.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
    l->ChangeState(static_cast<int>(e.GetIndex()), INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
    view->Changed();
  };
  view->Bind(wxEVT_LIST_ITEM_CHECKED, checked);
  view->Bind(wxEVT_LIST_ITEM_UNCHECKED, checked);
  view->Bind(wxEVT_LIST_COL_CLICK, [list](wxListEvent& e) {
    if (CListCtrl* l = list()) l->Notify(LVN_COLUMNCLICK, -1, e.GetColumn());
  });
  view->Bind(wxEVT_LIST_COL_END_DRAG, [view](wxListEvent& e) {
    e.Skip();
    int c = e.GetColumn();
    if (c >= 0 && static_cast<size_t>(c) < view->model.columns.size())
      view->model.columns[static_cast<size_t>(c)].width = view->GetColumnWidth(c);
  });
  // Mouse and keys on the rows reach the list as its own messages, in its
  // client coordinates (below the header).
  if (wxWindow* main = RowsWindow(view)) {
    auto mouse = [h, view](UINT message) {
      return [h, view, message](wxMouseEvent& e) {
        wxPoint p = e.GetPosition() + wxPoint(0, HeaderHeight(view));
        UINT flags = (e.LeftIsDown() ? MK_LBUTTON : 0) | (e.RightIsDown() ? MK_RBUTTON : 0) |
                     (e.ShiftDown() ? MK_SHIFT : 0) | (e.ControlDown() ? MK_CONTROL : 0);
        Deliver(h, message, flags, MAKELPARAM(p.x, p.y), e);
      };
    };
    main->Bind(wxEVT_LEFT_DOWN, mouse(WM_LBUTTONDOWN));
    main->Bind(wxEVT_LEFT_UP, mouse(WM_LBUTTONUP));
    main->Bind(wxEVT_LEFT_DCLICK, mouse(WM_LBUTTONDBLCLK));
    main->Bind(wxEVT_RIGHT_DOWN, mouse(WM_RBUTTONDOWN));
    main->Bind(wxEVT_RIGHT_DCLICK, mouse(WM_RBUTTONDBLCLK));
    main->Bind(wxEVT_MIDDLE_DOWN, mouse(WM_MBUTTONDOWN));
    main->Bind(wxEVT_MIDDLE_DCLICK, mouse(WM_MBUTTONDBLCLK));
    main->Bind(wxEVT_MOTION, [h, view, main](wxMouseEvent& e) {
      e.Skip();
      CWnd* w = CWnd::FromHandle(h);
      WindowSlot* s = w != nullptr ? w->Slot() : nullptr;
      if (s == nullptr || !s->toolTips) return;
      wxPoint p = e.GetPosition() + wxPoint(0, HeaderHeight(view));
      CString tip = w->TrackToolTip(CPoint(p.x, p.y));
      if (tip.IsEmpty()) {
        main->UnsetToolTip();
      } else if (main->GetToolTipText() != Wx(tip.c_str())) {
        main->SetToolTip(Wx(tip.c_str()));
      }
    });
    main->Bind(wxEVT_KEY_DOWN, [h](wxKeyEvent& e) {
      int code = e.GetKeyCode();
      UINT vk = code == WXK_SPACE    ? VK_SPACE
                : code == WXK_UP     ? VK_UP
                : code == WXK_DOWN   ? VK_DOWN
                : code == WXK_TAB    ? VK_TAB
                : code == WXK_RETURN ? VK_RETURN
                : code == WXK_ESCAPE ? VK_ESCAPE
                : code == WXK_DELETE ? VK_DELETE
                                     : (code > 0 && code < 128 ? static_cast<UINT>(std::toupper(code)) : 0);
      MSG msg{h, WM_KEYDOWN, vk, 0, 0, {0, 0}};
      if (CWnd* w = CWnd::FromHandle(h)) {
        if (w->PreTranslateMessage(&msg)) return;
      }
      Deliver(h, WM_KEYDOWN, vk, 0, e);
    });
  }
}

void TreeEvents(WindowSlot* slot) {
  auto* tree = static_cast<wxTreeCtrl*>(slot->wx);
  HWND h = slot->hwnd;
  auto send = [h](UINT code, const wxTreeEvent& e) {
    NMTREEVIEW info{};
    info.hdr.code = code;
    info.itemNew.hItem = reinterpret_cast<HTREEITEM>(e.GetItem().GetID());
    info.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    info.itemOld.hItem = reinterpret_cast<HTREEITEM>(e.GetOldItem().GetID());
    return NotifyParent(h, &info.hdr);
  };
  tree->Bind(wxEVT_TREE_SEL_CHANGED, [send](wxTreeEvent& e) { send(TVN_SELCHANGED, e); });
  tree->Bind(wxEVT_TREE_ITEM_EXPANDED, [send](wxTreeEvent& e) { send(TVN_ITEMEXPANDED, e); });
  tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, [send](wxTreeEvent& e) { send(TVN_ITEMEXPANDED, e); });
  tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [h](wxTreeEvent&) {
    NMHDR hdr{nullptr, 0, NM_DBLCLK};
    NotifyParent(h, &hdr);
  });
  tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [h](wxTreeEvent&) {
    NMHDR hdr{nullptr, 0, NM_RCLICK};
    NotifyParent(h, &hdr);
  });
  tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [h](wxTreeEvent& e) {
    NMTVDISPINFO info{};
    info.hdr.code = TVN_ENDLABELEDIT;
    info.item.hItem = reinterpret_cast<HTREEITEM>(e.GetItem().GetID());
    info.item.mask = TVIF_TEXT;
    std::string text = Std(e.GetLabel());
    info.item.pszText = e.IsEditCancelled() ? nullptr : text.data();
    if (NotifyParent(h, &info.hdr) == 0) e.Veto();
  });
}

}  // namespace

void BindMoreControlEvents(WindowSlot* slot) {
  if (slot->className == "syslistview32") ListEvents(slot);
  if (slot->className == "systreeview32") TreeEvents(slot);
  if (slot->className == "sysdatetimepick32") BindDateTimeEvents(slot);
  BindRichEditEvents(slot);
}

bool MoreControlDefault(WindowSlot* slot, UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
  if (slot->className != "syslistview32") return false;
  auto* view = dynamic_cast<ReportView*>(slot->wx);
  auto* list = dynamic_cast<CListCtrl*>(slot->wnd);
  if (view == nullptr || list == nullptr) return false;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      ClickRows(list, view, message, lParam);
      view->SetFocus();
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
      return true;
    case WM_KEYDOWN: {
      list->Notify(LVN_KEYDOWN, -1, 0, 0, 0, static_cast<UINT>(wParam));
      int focus = list->GetNextItem(-1, LVNI_FOCUSED);
      int n = list->GetItemCount();
      if (wParam == VK_SPACE && focus >= 0 && (view->model.exStyle & LVS_EX_CHECKBOXES) != 0) {
        list->ChangeState(focus, INDEXTOSTATEIMAGEMASK(list->GetCheck(focus) ? 1 : 2), LVIS_STATEIMAGEMASK);
        view->Changed();
        return true;
      }
      if ((wParam == VK_UP || wParam == VK_DOWN) && n > 0) {
        int next = focus < 0 ? 0 : std::clamp(focus + (wParam == VK_UP ? -1 : 1), 0, n - 1);
        for (int i = 0; i < n; ++i)
          if (i != next) list->ChangeState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        list->ChangeState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        view->Changed();
        view->EnsureVisible(next);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace mfc_internal

// ---------------------------------------------------------------------------
// CListCtrl

CListCtrl::CListCtrl() { m_header.m_list = this; }
CListCtrl::~CListCtrl() = default;

ListModel* CListCtrl::Model() const {
  ReportView* view = ViewOf(this);
  return view != nullptr ? &view->model : nullptr;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysListView32", "", style, rect, parent, id);
}

LRESULT CListCtrl::Notify(UINT code, int item, int subItem, UINT newState, UINT oldState, UINT changed, POINT point) {
  if (m_hWnd == nullptr) return 0;
  ListModel* m = Model();
  if (code == NM_CLICK || code == NM_DBLCLK || code == NM_RCLICK) {
    NMITEMACTIVATE info{};
    info.hdr.code = code;
    info.iItem = item;
    info.iSubItem = subItem;
    info.ptAction = point;
    return mfc_internal::NotifyParent(m_hWnd, &info.hdr);
  }
  if (code == LVN_KEYDOWN) {
    NMLVKEYDOWN info{};
    info.hdr.code = code;
    info.wVKey = static_cast<WORD>(changed);
    return mfc_internal::NotifyParent(m_hWnd, &info.hdr);
  }
  NMLISTVIEW info{};
  info.hdr.code = code;
  info.iItem = item;
  info.iSubItem = subItem;
  info.uNewState = newState;
  info.uOldState = oldState;
  info.uChanged = changed;
  info.ptAction = point;
  if (m != nullptr && item >= 0 && static_cast<size_t>(item) < m->rows.size())
    info.lParam = m->rows[static_cast<size_t>(item)].param;
  return mfc_internal::NotifyParent(m_hWnd, &info.hdr);
}

bool CListCtrl::ChangeState(int index, UINT state, UINT mask) {
  ListModel* m = Model();
  if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->rows.size()) return false;
  UINT old = m->rows[static_cast<size_t>(index)].state;
  UINT next = (old & ~mask) | (state & mask);
  if (next == old) return true;
  if (Notify(LVN_ITEMCHANGING, index, 0, next, old, LVIF_STATE) != 0) return false;
  if (static_cast<size_t>(index) >= m->rows.size()) return false;
  m->rows[static_cast<size_t>(index)].state = next;
  // Only one row has the focus.
  if ((next & LVIS_FOCUSED) != 0 && (old & LVIS_FOCUSED) == 0) {
    for (size_t i = 0; i < m->rows.size(); ++i) {
      if (static_cast<int>(i) != index && (m->rows[i].state & LVIS_FOCUSED) != 0)
        ChangeState(static_cast<int>(i), 0, LVIS_FOCUSED);
    }
  }
  Notify(LVN_ITEMCHANGED, index, 0, next, old, LVIF_STATE);
  return true;
}

int CListCtrl::InsertColumn(int index, const LVCOLUMN* column) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || column == nullptr || index < 0) return -1;
  ListModel& m = view->model;
  index = std::min(index, static_cast<int>(m.columns.size()));
  ListColumn c;
  if ((column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr) c.title = column->pszText;
  if ((column->mask & LVCF_WIDTH) != 0) c.width = column->cx;
  if ((column->mask & LVCF_FMT) != 0) c.fmt = column->fmt;
  if ((column->mask & LVCF_IMAGE) != 0) c.image = column->iImage;
  m.columns.insert(m.columns.begin() + index, c);
  for (ListRow& row : m.rows) {
    if (row.texts.size() > static_cast<size_t>(index)) row.texts.insert(row.texts.begin() + index, std::string());
    if (row.images.size() > static_cast<size_t>(index)) row.images.insert(row.images.begin() + index, -1);
  }
  ResetColumns(view);
  return index;
}

int CListCtrl::InsertColumn(int index, LPCTSTR heading, int format, int width, int subItem) {
  LVCOLUMN c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = const_cast<LPSTR>(heading);
  c.fmt = format;
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(index, &c);
}

BOOL CListCtrl::DeleteColumn(int index) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || index < 0 || static_cast<size_t>(index) >= view->model.columns.size()) return FALSE;
  ListModel& m = view->model;
  m.columns.erase(m.columns.begin() + index);
  for (ListRow& row : m.rows) {
    if (row.texts.size() > static_cast<size_t>(index)) row.texts.erase(row.texts.begin() + index);
    if (row.images.size() > static_cast<size_t>(index)) row.images.erase(row.images.begin() + index);
  }
  ResetColumns(view);
  return TRUE;
}

BOOL CListCtrl::GetColumn(int index, LVCOLUMN* column) const {
  ListModel* m = Model();
  if (m == nullptr || column == nullptr || index < 0 || static_cast<size_t>(index) >= m->columns.size()) return FALSE;
  const ListColumn& c = m->columns[static_cast<size_t>(index)];
  if ((column->mask & LVCF_FMT) != 0) column->fmt = c.fmt;
  if ((column->mask & LVCF_WIDTH) != 0) column->cx = GetColumnWidth(index);
  if ((column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr && column->cchTextMax > 0) {
    size_t n = std::min(c.title.size(), static_cast<size_t>(column->cchTextMax - 1));
    std::memcpy(column->pszText, c.title.data(), n);
    column->pszText[n] = '\0';
  }
  if ((column->mask & LVCF_SUBITEM) != 0) column->iSubItem = index;
  if ((column->mask & LVCF_IMAGE) != 0) column->iImage = c.image;
  if ((column->mask & LVCF_ORDER) != 0) column->iOrder = index;
  return TRUE;
}

BOOL CListCtrl::SetColumn(int index, const LVCOLUMN* column) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || column == nullptr || index < 0 || static_cast<size_t>(index) >= view->model.columns.size())
    return FALSE;
  ListColumn& c = view->model.columns[static_cast<size_t>(index)];
  if ((column->mask & LVCF_FMT) != 0) c.fmt = column->fmt;
  if ((column->mask & LVCF_WIDTH) != 0) c.width = column->cx;
  if ((column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr) c.title = column->pszText;
  if ((column->mask & LVCF_IMAGE) != 0) c.image = column->iImage;
  ResetColumns(view);
  return TRUE;
}

int CListCtrl::GetColumnWidth(int index) const {
  ReportView* view = ViewOf(this);
  if (view == nullptr || index < 0 || static_cast<size_t>(index) >= view->model.columns.size()) return 0;
  return view->model.columns[static_cast<size_t>(index)].width;
}

BOOL CListCtrl::SetColumnWidth(int index, int width) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || index < 0 || static_cast<size_t>(index) >= view->model.columns.size()) return FALSE;
  view->SetColumnWidth(index, width == LVSCW_AUTOSIZE             ? wxLIST_AUTOSIZE
                              : width == LVSCW_AUTOSIZE_USEHEADER ? wxLIST_AUTOSIZE_USEHEADER
                                                                  : width);
  view->model.columns[static_cast<size_t>(index)].width = view->GetColumnWidth(index);
  return TRUE;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  WindowSlot* slot = Slot();
  if (slot == nullptr) return nullptr;
  if (m_header.m_hWnd == nullptr) {
    // The header is a window of its own to the program (styles, redraw).
    CREATESTRUCT cs{};
    cs.lpszClass = "SysHeader32";
    cs.lpszName = "";
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | ((slot->style & LVS_NOSORTHEADER) != 0 ? 0 : HDS_BUTTONS));
    if (mfc_internal::RegisterWindow(&m_header, false, nullptr, cs, 0) == nullptr) return nullptr;
  }
  return &m_header;
}

int CListCtrl::GetItemCount() const {
  ListModel* m = Model();
  return m != nullptr ? static_cast<int>(m->rows.size()) : 0;
}

BOOL CListCtrl::SetItemCount(int count) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || count < 0) return FALSE;
  WindowSlot* slot = Slot();
  if ((slot->style & LVS_OWNERDATA) != 0) {
    view->model.rows.resize(static_cast<size_t>(count));
    view->Changed();
  }
  return TRUE;
}

int CListCtrl::InsertItem(const LVITEM* item) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || item == nullptr || item->iSubItem != 0) return -1;
  ListModel& m = view->model;
  int index = std::clamp(item->iItem, 0, static_cast<int>(m.rows.size()));
  ListRow row;
  row.texts.resize(std::max<size_t>(1, m.columns.size()));
  row.images.assign(row.texts.size(), -1);
  if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->pszText != LPSTR_TEXTCALLBACK)
    row.texts[0] = item->pszText;
  if ((item->mask & LVIF_IMAGE) != 0) row.images[0] = item->iImage;
  if ((item->mask & LVIF_PARAM) != 0) row.param = item->lParam;
  if ((item->mask & LVIF_INDENT) != 0) row.indent = item->iIndent;
  if ((m.exStyle & LVS_EX_CHECKBOXES) != 0) row.state = INDEXTOSTATEIMAGEMASK(1);
  if ((item->mask & LVIF_STATE) != 0) row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
  m.rows.insert(m.rows.begin() + index, row);
  if (m.selectionMark >= index) ++m.selectionMark;
  view->Changed();
  Notify(LVN_INSERTITEM, index, 0);
  return index;
}

int CListCtrl::InsertItem(int index, LPCTSTR text) {
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, LPCTSTR text, int image) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  return InsertItem(&item);
}

int CListCtrl::InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM param) {
  LVITEM item{};
  item.mask = mask;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  item.state = state;
  item.stateMask = stateMask;
  item.iImage = image;
  item.lParam = param;
  return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int index) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || index < 0 || static_cast<size_t>(index) >= view->model.rows.size()) return FALSE;
  Notify(LVN_DELETEITEM, index, 0);
  ListModel& m = view->model;
  if (static_cast<size_t>(index) >= m.rows.size()) return FALSE;
  m.rows.erase(m.rows.begin() + index);
  if (m.selectionMark == index)
    m.selectionMark = -1;
  else if (m.selectionMark > index)
    --m.selectionMark;
  view->Changed();
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  ReportView* view = ViewOf(this);
  if (view == nullptr) return FALSE;
  // The parent may spare itself the notice per row by answering TRUE.
  bool each = Notify(LVN_DELETEALLITEMS, -1, 0) == 0;
  if (each) {
    for (int i = 0; i < static_cast<int>(view->model.rows.size()); ++i) Notify(LVN_DELETEITEM, i, 0);
  }
  view->model.rows.clear();
  view->model.selectionMark = -1;
  view->Changed();
  return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* item) const {
  ListModel* m = Model();
  if (m == nullptr || item == nullptr || item->iItem < 0 || static_cast<size_t>(item->iItem) >= m->rows.size())
    return FALSE;
  const ListRow& row = m->rows[static_cast<size_t>(item->iItem)];
  size_t sub = static_cast<size_t>(std::max(item->iSubItem, 0));
  if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
    std::string text = GetItemText(item->iItem, item->iSubItem).str();
    size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, text.data(), n);
    item->pszText[n] = '\0';
  }
  if ((item->mask & LVIF_IMAGE) != 0) item->iImage = sub < row.images.size() ? row.images[sub] : -1;
  if ((item->mask & LVIF_PARAM) != 0) item->lParam = row.param;
  if ((item->mask & LVIF_STATE) != 0) item->state = row.state & item->stateMask;
  if ((item->mask & LVIF_INDENT) != 0) item->iIndent = row.indent;
  return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || item == nullptr || item->iItem < 0 ||
      static_cast<size_t>(item->iItem) >= view->model.rows.size())
    return FALSE;
  ListModel& m = view->model;
  if (item->iSubItem < 0 || (item->iSubItem > 0 && static_cast<size_t>(item->iSubItem) >= m.columns.size()))
    return FALSE;
  ListRow& row = m.rows[static_cast<size_t>(item->iItem)];
  size_t sub = static_cast<size_t>(item->iSubItem);
  if (row.texts.size() <= sub) row.texts.resize(sub + 1);
  if (row.images.size() <= sub) row.images.resize(sub + 1, -1);
  if ((item->mask & LVIF_TEXT) != 0)
    row.texts[sub] = item->pszText != nullptr && item->pszText != LPSTR_TEXTCALLBACK ? item->pszText : "";
  if ((item->mask & LVIF_IMAGE) != 0) row.images[sub] = item->iImage;
  if ((item->mask & LVIF_PARAM) != 0 && sub == 0) row.param = item->lParam;
  if ((item->mask & LVIF_INDENT) != 0) row.indent = item->iIndent;
  if ((item->mask & LVIF_STATE) != 0 && sub == 0) {
    if (!ChangeState(item->iItem, item->state, item->stateMask)) return FALSE;
  }
  view->Changed();
  return TRUE;
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
                        LPARAM param) {
  LVITEM item{mask, index, subItem, state, stateMask, const_cast<LPSTR>(text), 0, image, param, 0};
  return SetItem(&item);
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  ListModel* m = Model();
  if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->rows.size() || subItem < 0) return CString();
  const ListRow& row = m->rows[static_cast<size_t>(index)];
  // Owner data: the parent keeps the texts.
  if (WindowSlot* s = Slot(); s != nullptr && (s->style & LVS_OWNERDATA) != 0)
    return CString(OwnerDataText(s, index, subItem, row.param));
  return static_cast<size_t>(subItem) < row.texts.size() ? CString(row.texts[static_cast<size_t>(subItem)]) : CString();
}

int CListCtrl::GetItemText(int index, int subItem, LPTSTR text, int size) const {
  if (text == nullptr || size <= 0) return 0;
  std::string s = GetItemText(index, subItem).str();
  int n = std::min(static_cast<int>(s.size()), size - 1);
  std::memcpy(text, s.data(), static_cast<size_t>(n));
  text[n] = '\0';
  return n;
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text) {
  return SetItem(index, subItem, LVIF_TEXT, text, 0, 0, 0, 0);
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  ListModel* m = Model();
  if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->rows.size()) return 0;
  return static_cast<DWORD_PTR>(m->rows[static_cast<size_t>(index)].param);
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  ListModel* m = Model();
  if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->rows.size()) return FALSE;
  m->rows[static_cast<size_t>(index)].param = static_cast<LPARAM>(data);
  return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  ListModel* m = Model();
  if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->rows.size()) return 0;
  return m->rows[static_cast<size_t>(index)].state & mask;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  ReportView* view = ViewOf(this);
  if (view == nullptr) return FALSE;
  if (index == -1) {
    BOOL all = TRUE;
    for (int i = 0; i < GetItemCount(); ++i)
      if (!ChangeState(i, state, mask)) all = FALSE;
    view->Changed();
    return all;
  }
  bool ok = ChangeState(index, state, mask);
  view->Changed();
  return ok ? TRUE : FALSE;
}

BOOL CListCtrl::SetItemState(int index, LVITEM* item) {
  return item != nullptr ? SetItemState(index, item->state, item->stateMask) : FALSE;
}

BOOL CListCtrl::GetCheck(int index) const {
  return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2 ? TRUE : FALSE;
}

BOOL CListCtrl::SetCheck(int index, BOOL check) {
  return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::GetNextItem(int start, int flags) const {
  ListModel* m = Model();
  if (m == nullptr) return -1;
  UINT want = (flags & LVNI_SELECTED) != 0 ? LVIS_SELECTED : 0;
  if ((flags & LVNI_FOCUSED) != 0) want |= LVIS_FOCUSED;
  for (int i = start + 1; i < static_cast<int>(m->rows.size()); ++i) {
    if ((m->rows[static_cast<size_t>(i)].state & want) == want) return i;
  }
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  ListModel* m = Model();
  if (m == nullptr) return 0;
  return static_cast<UINT>(
      std::count_if(m->rows.begin(), m->rows.end(), [](const ListRow& r) { return (r.state & LVIS_SELECTED) != 0; }));
}

int CListCtrl::GetSelectionMark() const {
  ListModel* m = Model();
  return m != nullptr ? m->selectionMark : -1;
}

int CListCtrl::SetSelectionMark(int index) {
  ListModel* m = Model();
  if (m == nullptr) return -1;
  int old = m->selectionMark;
  m->selectionMark = index;
  return old;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || compare == nullptr) return FALSE;
  std::stable_sort(view->model.rows.begin(), view->model.rows.end(), [&](const ListRow& a, const ListRow& b) {
    return compare(a.param, b.param, static_cast<LPARAM>(data)) < 0;
  });
  view->Changed();
  return TRUE;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || index < 0 || index >= GetItemCount()) return FALSE;
  view->EnsureVisible(index);
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  ReportView* view = ViewOf(this);
  return view != nullptr ? static_cast<int>(view->GetTopItem()) : 0;
}

int CListCtrl::GetCountPerPage() const {
  ReportView* view = ViewOf(this);
  return view != nullptr ? view->GetCountPerPage() : 0;
}

BOOL CListCtrl::RedrawItems(int first, int last) {
  ReportView* view = ViewOf(this);
  if (view == nullptr || GetItemCount() == 0) return FALSE;
  view->RefreshItems(std::max(first, 0), std::min(last, GetItemCount() - 1));
  return TRUE;
}

BOOL CListCtrl::Update(int index) { return RedrawItems(index, index); }

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  ReportView* view = ViewOf(this);
  if (view == nullptr || rect == nullptr || index < 0 || index >= GetItemCount()) return FALSE;
  wxRect r;
  int c = code == LVIR_ICON ? wxLIST_RECT_ICON : code == LVIR_LABEL ? wxLIST_RECT_LABEL : wxLIST_RECT_BOUNDS;
  if (!view->GetItemRect(index, r, c)) return FALSE;
  *rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int area, CRect& rect) const {
  ReportView* view = ViewOf(this);
  if (view == nullptr || index < 0 || index >= GetItemCount()) return FALSE;
  wxRect r;
  int c = area == LVIR_ICON ? wxLIST_RECT_ICON : area == LVIR_LABEL ? wxLIST_RECT_LABEL : wxLIST_RECT_BOUNDS;
  if (!view->GetSubItemRect(index, subItem, r, c)) return FALSE;
  rect = CRect(r.x, r.y, r.x + r.width, r.y + r.height);
  return TRUE;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = point;
  int item = const_cast<CListCtrl*>(this)->SubItemHitTest(&info);
  if (flags != nullptr) *flags = info.flags;
  return item;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const {
  if (info == nullptr) return -1;
  return HitTest(CPoint(info->pt), &info->flags);
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) {
  ReportView* view = ViewOf(this);
  if (info == nullptr) return -1;
  info->iItem = -1;
  info->iSubItem = -1;
  info->flags = LVHT_NOWHERE;
  if (view == nullptr) return -1;
  // Rows from their rectangles, columns from their widths.
  int n = GetItemCount();
  for (int i = 0; i < n; ++i) {
    CRect r;
    if (!GetItemRect(i, &r, LVIR_BOUNDS)) continue;
    if (info->pt.y < r.top || info->pt.y >= r.bottom) continue;
    int x = r.left;
    for (int c = 0; c < static_cast<int>(view->model.columns.size()); ++c) {
      int w = view->GetColumnWidth(c);
      if (info->pt.x >= x && info->pt.x < x + w) {
        info->iItem = i;
        info->iSubItem = c;
        bool check = (view->model.exStyle & LVS_EX_CHECKBOXES) != 0 && c == 0 && info->pt.x < x + 20;
        info->flags = check ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
        return i;
      }
      x += w;
    }
  }
  return -1;
}

DWORD CListCtrl::GetExtendedStyle() const {
  ListModel* m = Model();
  return m != nullptr ? m->exStyle : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  ReportView* view = ViewOf(this);
  if (view == nullptr) return 0;
  DWORD old = view->model.exStyle;
  view->model.exStyle = style;
  bool checks = (style & LVS_EX_CHECKBOXES) != 0;
  if (checks && (old & LVS_EX_CHECKBOXES) == 0) {
    for (ListRow& r : view->model.rows)
      if ((r.state & LVIS_STATEIMAGEMASK) == 0) r.state |= INDEXTOSTATEIMAGEMASK(1);
  }
  view->EnableCheckBoxes(checks);
  view->SetSingleStyle(wxLC_HRULES | wxLC_VRULES, (style & LVS_EX_GRIDLINES) != 0);
  view->Changed();
  return old;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  ReportView* view = ViewOf(this);
  if (view == nullptr) return nullptr;
  CImageList** slot = kind == LVSIL_NORMAL  ? &view->model.normal
                      : kind == LVSIL_SMALL ? &view->model.small
                                            : &view->model.stateList;
  CImageList* old = *slot;
  *slot = list;
  wxImageList* wl = list != nullptr ? list->GetToolkitList() : nullptr;
  if (kind == LVSIL_SMALL) view->SetImageList(wl, wxIMAGE_LIST_SMALL);
  if (kind == LVSIL_NORMAL) view->SetImageList(wl, wxIMAGE_LIST_NORMAL);
  view->Refresh(false);
  return old;
}

CImageList* CListCtrl::GetImageList(int kind) const {
  ListModel* m = Model();
  if (m == nullptr) return nullptr;
  return kind == LVSIL_NORMAL ? m->normal : kind == LVSIL_SMALL ? m->small : m->stateList;
}

COLORREF CListCtrl::GetBkColor() const {
  ListModel* m = Model();
  return m != nullptr ? m->bk : 0xFFFFFF;
}

BOOL CListCtrl::SetBkColor(COLORREF colour) {
  ReportView* view = ViewOf(this);
  if (view == nullptr) return FALSE;
  view->model.bk = colour;
  view->SetBackgroundColour(wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  return TRUE;
}

COLORREF CListCtrl::GetTextColor() const {
  ListModel* m = Model();
  return m != nullptr ? m->text : 0;
}

BOOL CListCtrl::SetTextColor(COLORREF colour) {
  ListModel* m = Model();
  if (m == nullptr) return FALSE;
  m->text = colour;
  return TRUE;
}

BOOL CListCtrl::SetTextBkColor(COLORREF colour) {
  ListModel* m = Model();
  if (m == nullptr) return FALSE;
  m->textBk = colour;
  return TRUE;
}

CEdit* CListCtrl::EditLabel(int) { return nullptr; }
CEdit* CListCtrl::GetEditControl() const { return nullptr; }
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// CHeaderCtrl

int CHeaderCtrl::GetItemCount() const {
  ListModel* m = m_list != nullptr ? m_list->Model() : nullptr;
  return m != nullptr ? static_cast<int>(m->columns.size()) : 0;
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
  if (m_list == nullptr || item == nullptr) return FALSE;
  ListModel* m = m_list->Model();
  if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->columns.size()) return FALSE;
  const ListColumn& c = m->columns[static_cast<size_t>(index)];
  if ((item->mask & HDI_WIDTH) != 0) item->cxy = m_list->GetColumnWidth(index);
  if ((item->mask & HDI_FORMAT) != 0) item->fmt = c.fmt | HDF_STRING;
  if ((item->mask & HDI_IMAGE) != 0) item->iImage = c.image;
  if ((item->mask & HDI_ORDER) != 0) item->iOrder = index;
  if ((item->mask & HDI_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
    size_t n = std::min(c.title.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, c.title.data(), n);
    item->pszText[n] = '\0';
  }
  return TRUE;
}

BOOL CHeaderCtrl::SetItem(int index, HDITEM* item) {
  if (m_list == nullptr || item == nullptr) return FALSE;
  LVCOLUMN c{};
  if ((item->mask & HDI_WIDTH) != 0) {
    c.mask |= LVCF_WIDTH;
    c.cx = item->cxy;
  }
  if ((item->mask & HDI_FORMAT) != 0) {
    c.mask |= LVCF_FMT;
    c.fmt = item->fmt & ~HDF_STRING;
  }
  if ((item->mask & HDI_IMAGE) != 0) {
    c.mask |= LVCF_IMAGE;
    c.iImage = item->iImage;
  }
  if ((item->mask & HDI_TEXT) != 0) {
    c.mask |= LVCF_TEXT;
    c.pszText = item->pszText;
  }
  return m_list->SetColumn(index, &c);
}

CImageList* CHeaderCtrl::SetImageList(CImageList* list) {
  CImageList* old = m_imageList;
  m_imageList = list;
  return old;
}

CImageList* CHeaderCtrl::GetImageList() const { return m_imageList; }

BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const {
  if (m_list == nullptr || rect == nullptr || index < 0 || index >= GetItemCount()) return FALSE;
  int x = 0;
  for (int i = 0; i < index; ++i) x += m_list->GetColumnWidth(i);
  ReportView* view = ViewOf(m_list);
  int h = view != nullptr ? HeaderHeight(view) : 0;
  *rect = RECT{x, 0, x + m_list->GetColumnWidth(index), h};
  return TRUE;
}

// ---------------------------------------------------------------------------
// CTabCtrl

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysTabControl32", "", style, rect, parent, id);
}

int CTabCtrl::GetItemCount() const {
  TabStrip* t = TabsOf(this);
  return t != nullptr ? static_cast<int>(t->tabs.size()) : 0;
}

BOOL CTabCtrl::InsertItem(int index, LPCTSTR text) {
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPSTR>(text);
  return InsertItem(index, &item) >= 0;
}

LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
  TabStrip* t = TabsOf(this);
  if (t == nullptr || item == nullptr || index < 0) return -1;
  index = std::min(index, static_cast<int>(t->tabs.size()));
  TabStrip::Tab tab;
  if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr) tab.text = item->pszText;
  if ((item->mask & TCIF_IMAGE) != 0) tab.image = item->iImage;
  if ((item->mask & TCIF_PARAM) != 0) tab.param = item->lParam;
  t->tabs.insert(t->tabs.begin() + index, tab);
  if (t->selected < 0)
    t->selected = 0;
  else if (t->selected >= index && t->tabs.size() > 1)
    ++t->selected;
  t->Changed();
  return index;
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
  TabStrip* t = TabsOf(this);
  if (t == nullptr || item == nullptr || index < 0 || static_cast<size_t>(index) >= t->tabs.size()) return FALSE;
  const TabStrip::Tab& tab = t->tabs[static_cast<size_t>(index)];
  if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
    size_t n = std::min(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, tab.text.data(), n);
    item->pszText[n] = '\0';
  }
  if ((item->mask & TCIF_IMAGE) != 0) item->iImage = tab.image;
  if ((item->mask & TCIF_PARAM) != 0) item->lParam = tab.param;
  return TRUE;
}

BOOL CTabCtrl::SetItem(int index, TCITEM* item) {
  TabStrip* t = TabsOf(this);
  if (t == nullptr || item == nullptr || index < 0 || static_cast<size_t>(index) >= t->tabs.size()) return FALSE;
  TabStrip::Tab& tab = t->tabs[static_cast<size_t>(index)];
  if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr) tab.text = item->pszText;
  if ((item->mask & TCIF_IMAGE) != 0) tab.image = item->iImage;
  if ((item->mask & TCIF_PARAM) != 0) tab.param = item->lParam;
  t->Changed();
  return TRUE;
}

BOOL CTabCtrl::DeleteItem(int index) {
  TabStrip* t = TabsOf(this);
  if (t == nullptr || index < 0 || static_cast<size_t>(index) >= t->tabs.size()) return FALSE;
  t->tabs.erase(t->tabs.begin() + index);
  if (t->selected == index)
    t->selected = t->tabs.empty() ? -1 : std::min(index, static_cast<int>(t->tabs.size()) - 1);
  else if (t->selected > index)
    --t->selected;
  t->Changed();
  return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
  TabStrip* t = TabsOf(this);
  if (t == nullptr) return FALSE;
  t->tabs.clear();
  t->selected = -1;
  t->Changed();
  return TRUE;
}

int CTabCtrl::GetCurSel() const {
  TabStrip* t = TabsOf(this);
  return t != nullptr ? t->selected : -1;
}

int CTabCtrl::SetCurSel(int index) {
  TabStrip* t = TabsOf(this);
  if (t == nullptr || index < 0 || static_cast<size_t>(index) >= t->tabs.size()) return -1;
  int old = t->selected;
  t->Select(index, false);  // a selection by the program sends no notification
  return old;
}

void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) {
  TabStrip* t = TabsOf(this);
  if (t == nullptr || rect == nullptr) return;
  int row = t->RowHeight();
  if (larger) {
    rect->left -= 2;
    rect->right += 2;
    rect->top -= row + 2;
    rect->bottom += 2;
  } else {
    rect->left += 2;
    rect->right -= 2;
    rect->top += row + 2;
    rect->bottom -= 2;
  }
}

BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
  TabStrip* t = TabsOf(this);
  if (t == nullptr || rect == nullptr || index < 0 || static_cast<size_t>(index) >= t->tabs.size()) return FALSE;
  wxRect r = t->TabRect(index);
  *rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  return TRUE;
}

CImageList* CTabCtrl::SetImageList(CImageList* list) {
  TabStrip* t = TabsOf(this);
  if (t == nullptr) return nullptr;
  CImageList* old = t->images;
  t->images = list;
  return old;
}

// ---------------------------------------------------------------------------
// CToolTipCtrl

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  if (m_hWnd != nullptr) return FALSE;
  CREATESTRUCT cs{};
  cs.lpszClass = "tooltips_class32";
  cs.lpszName = "";
  cs.style = static_cast<LONG>(WS_POPUP | style);
  if (mfc_internal::RegisterWindow(this, false, nullptr, cs, 0) == nullptr) return FALSE;
  m_owner = parent != nullptr ? parent->m_hWnd : nullptr;
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCTSTR text, LPCRECT rect, UINT_PTR id) {
  if (window == nullptr || m_hWnd == nullptr) return FALSE;
  Tool tool{window->m_hWnd, id, text != nullptr && text != LPSTR_TEXTCALLBACK ? text : "", RECT{0, 0, 0, 0}};
  if (rect != nullptr) tool.rect = *rect;
  m_tools.push_back(tool);
  Apply();
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, UINT textId, LPCRECT rect, UINT_PTR id) {
  CString text;
  LoadStringResource(textId, text);
  return AddTool(window, text.c_str(), rect, id);
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
  HWND h = window != nullptr ? window->m_hWnd : nullptr;
  m_tools.erase(
      std::remove_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.window == h && t.id == id; }),
      m_tools.end());
  if (window != nullptr && window->GetWx() != nullptr) window->GetWx()->UnsetToolTip();
  if (WindowSlot* s = window != nullptr ? window->Slot() : nullptr) {
    s->tip.clear();
    mfc_internal::PublishAccessible(s);
  }
  Apply();
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id) {
  HWND h = window != nullptr ? window->m_hWnd : nullptr;
  for (Tool& t : m_tools) {
    if (t.window == h && t.id == id) t.text = text != nullptr ? text : "";
  }
  Apply();
}

void CToolTipCtrl::GetText(CString& text, CWnd* window, UINT_PTR id) const {
  HWND h = window != nullptr ? window->m_hWnd : nullptr;
  text.Empty();
  for (const Tool& t : m_tools) {
    if (t.window == h && t.id == id) text = t.text;
  }
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(m_tools.size()); }

void CToolTipCtrl::Activate(BOOL activate) {
  m_active = activate != FALSE;
  Apply();
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
  int old = m_maxWidth;
  m_maxWidth = width;
  return old;
}

void CToolTipCtrl::SetDelayTime(UINT) {}
void CToolTipCtrl::RelayEvent(LPMSG) {}

void CToolTipCtrl::Apply() {
  for (const Tool& t : m_tools) {
    CWnd* w = CWnd::FromHandle(t.window);
    wxWindow* wx = w != nullptr ? w->GetWx() : nullptr;
    if (wx == nullptr) continue;
    // The tip tells a screen reader what the window is, shown or not.
    if (WindowSlot* s = w->Slot(); s != nullptr && s->tip != t.text) {
      s->tip = t.text;
      mfc_internal::PublishAccessible(s);
    }
    if (m_active && !t.text.empty()) {
      wx->SetToolTip(Wx(t.text.c_str()));
    } else {
      wx->UnsetToolTip();
    }
  }
}

// ---------------------------------------------------------------------------
// Tool tips of a window's own parts

BOOL CWnd::EnableToolTips(BOOL enable) {
  WindowSlot* s = Slot();
  if (s == nullptr) return FALSE;
  bool was = s->toolTips;
  s->toolTips = enable != FALSE;
  s->toolId = -1;
  if (!s->toolTips && s->wx != nullptr) s->wx->UnsetToolTip();
  return was ? TRUE : FALSE;
}

INT_PTR CWnd::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }

CString CWnd::TrackToolTip(CPoint point) {
  WindowSlot* s = Slot();
  if (s == nullptr || !s->toolTips) return CString();
  TOOLINFO info{};
  info.cbSize = sizeof info;
  INT_PTR id = OnToolHitTest(point, &info);
  if (id == -1) {
    s->toolId = -1;
    return CString();
  }
  std::string text;
  if (info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACK) {
    text = info.lpszText;
  } else {
    NMTTDISPINFO tip{};
    tip.hdr.hwndFrom = m_hWnd;
    tip.hdr.idFrom = static_cast<UINT_PTR>(id);
    tip.hdr.code = TTN_NEEDTEXTA;
    LRESULT result = 0;
    NotifyCall call{&tip.hdr, &result};
    OnCmdMsg(static_cast<UINT>(id), static_cast<int>(MAKELONG(static_cast<WORD>(TTN_NEEDTEXTA), WM_NOTIFY)), &call,
             nullptr);
    if (tip.lpszText != nullptr && tip.lpszText != LPSTR_TEXTCALLBACK) {
      text = tip.lpszText;
    } else {
      text.assign(tip.szText, strnlen(tip.szText, sizeof tip.szText));
    }
  }
  s->toolId = id;
  return CString(text);
}

// ---------------------------------------------------------------------------
// CTreeCtrl

namespace {

wxTreeCtrl* TreeOf(const CWnd* w) { return dynamic_cast<wxTreeCtrl*>(w->GetWx()); }
wxTreeItemId Id(HTREEITEM h) { return wxTreeItemId(reinterpret_cast<void*>(h)); }
HTREEITEM Handle(const wxTreeItemId& id) { return id.IsOk() ? reinterpret_cast<HTREEITEM>(id.GetID()) : nullptr; }

struct TreeData : wxTreeItemData {
  DWORD_PTR value = 0;
};

}  // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysTreeView32", "", style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(text, -1, -1, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr) return nullptr;
  wxTreeItemId p = parent == TVI_ROOT || parent == nullptr ? t->GetRootItem() : Id(parent);
  wxTreeItemId made;
  if (after == TVI_FIRST) {
    made = t->PrependItem(p, Wx(text), image, selectedImage, new TreeData);
  } else if (after == TVI_LAST || after == TVI_SORT || after == nullptr) {
    made = t->AppendItem(p, Wx(text), image, selectedImage, new TreeData);
    if (after == TVI_SORT) t->SortChildren(p);
  } else {
    made = t->InsertItem(p, Id(after), Wx(text), image, selectedImage, new TreeData);
  }
  return Handle(made);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return FALSE;
  if (item == TVI_ROOT) return DeleteAllItems();
  t->Delete(Id(item));
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr) return FALSE;
  t->DeleteChildren(t->GetRootItem());
  return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  wxTreeCtrl* t = TreeOf(this);
  return t != nullptr && item != nullptr ? CString(Std(t->GetItemText(Id(item)))) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return FALSE;
  t->SetItemText(Id(item), Wx(text));
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return 0;
  auto* d = dynamic_cast<TreeData*>(t->GetItemData(Id(item)));
  return d != nullptr ? d->value : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return FALSE;
  auto* d = dynamic_cast<TreeData*>(t->GetItemData(Id(item)));
  if (d == nullptr) {
    d = new TreeData;
    t->SetItemData(Id(item), d);
  }
  d->value = data;
  return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr) return nullptr;
  wxTreeItemIdValue cookie;
  return Handle(t->GetFirstChild(t->GetRootItem(), cookie));
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return nullptr;
  wxTreeItemIdValue cookie;
  return Handle(t->GetFirstChild(Id(item), cookie));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  wxTreeCtrl* t = TreeOf(this);
  return t != nullptr && item != nullptr ? Handle(t->GetNextSibling(Id(item))) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  wxTreeCtrl* t = TreeOf(this);
  return t != nullptr && item != nullptr ? Handle(t->GetPrevSibling(Id(item))) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return nullptr;
  wxTreeItemId p = t->GetItemParent(Id(item));
  return p == t->GetRootItem() ? nullptr : Handle(p);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  switch (code) {
    case TVGN_ROOT:
      return GetRootItem();
    case TVGN_NEXT:
      return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
      return GetPrevSiblingItem(item);
    case TVGN_PARENT:
      return GetParentItem(item);
    case TVGN_CHILD:
      return GetChildItem(item);
    case TVGN_CARET:
      return GetSelectedItem();
    default:
      return nullptr;
  }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  wxTreeCtrl* t = TreeOf(this);
  return t != nullptr && item != nullptr && t->ItemHasChildren(Id(item)) ? TRUE : FALSE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  wxTreeCtrl* t = TreeOf(this);
  return t != nullptr ? Handle(t->GetSelection()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr) return FALSE;
  if (item == nullptr) {
    t->UnselectAll();
  } else {
    t->SelectItem(Id(item));
  }
  return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return FALSE;
  if (code == TVE_EXPAND) t->Expand(Id(item));
  if (code == TVE_COLLAPSE) t->Collapse(Id(item));
  if (code == TVE_TOGGLE) t->Toggle(Id(item));
  return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr) return FALSE;
  t->EnsureVisible(Id(item));
  return TRUE;
}

UINT CTreeCtrl::GetCount() const {
  wxTreeCtrl* t = TreeOf(this);
  return t != nullptr ? static_cast<UINT>(t->GetCount()) : 0;
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr) return nullptr;
  int f = 0;
  wxTreeItemId id = t->HitTest(wxPoint(point.x, point.y), f);
  if (flags != nullptr) *flags = id.IsOk() ? TVHT_ONITEM : TVHT_NOWHERE;
  return Handle(id);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  wxTreeCtrl* t = TreeOf(this);
  if (t == nullptr || item == nullptr || rect == nullptr) return FALSE;
  wxRect r;
  if (!t->GetBoundingRect(Id(item), r, textOnly != FALSE)) return FALSE;
  *rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int) {
  wxTreeCtrl* t = TreeOf(this);
  if (t != nullptr) t->SetImageList(list != nullptr ? list->GetToolkitList() : nullptr);
  return nullptr;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
  wxTreeCtrl* t = TreeOf(this);
  if (t != nullptr && item != nullptr) t->EditLabel(Id(item));
  return nullptr;
}
