/*
 * Extends a report-style list view with per-cell colours, in-place editing, check rules and column
 * sorting. InsertItem gives each row an SItemRecord and keeps its pointer in the list's own item
 * data; the caller's data value lives inside that record. Inserting, deleting, moving or sorting
 * rows first closes a pending edit through EndEdit, because the edit is tied to a row and column
 * index. A mouse press goes through MouseClick, which lets the list act and then calls
 * CheckMonitor and perhaps StartEdit. The parent learns of edits, check changes and sorts through
 * sent messages.
 */
#include "uikit/controls/ReportCtrl.h"

#include <algorithm>
#include <cstdarg>

#include "uikit/app/WindowLocator.h"
#include "uikit/controls/ReportRules.h"

// The six button messages all end in MouseClick. Custom draw and column clicks are notifications
// meant for the parent, reflected back so that the control handles them itself.
BEGIN_MESSAGE_MAP(CReportCtrl, CListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONDBLCLK()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

CReportCtrl::CReportCtrl() = default;

// Frees no row records: they hang on the list's items, so OnDestroy releases them while the window
// still has its rows.
CReportCtrl::~CReportCtrl() = default;

// ---- window and styles ----

bool CReportCtrl::Create(CWnd* parent, UINT id, const RECT* rect, DWORD style) {
  // A parent is required, both as the owner of the child window and as the source of the default
  // rectangle: a null rect fills the parent's client area.
  if (parent == nullptr) return false;
  CRect r;
  if (rect != nullptr)
    r = *rect;
  else
    parent->GetClientRect(&r);
  if (!CListCtrl::Create(Forced(style), r, parent, id)) return false;
  // Extended styles can only be set once the window exists, so they follow creation. Passing the
  // current value back through this class's SetExtendedStyle adds the 0x22 bits and keeps the
  // rest.
  SetExtendedStyle(CListCtrl::GetExtendedStyle());
  return true;
}

BOOL CReportCtrl::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = Forced(cs.style);
  return CListCtrl::PreCreateWindow(cs);
}

// Default() must run first so that the list view sets itself up before it receives style changes.
// A result of -1 means creation failed and is passed on, which makes the system give up the
// window.
int CReportCtrl::OnCreate(LPCREATESTRUCT) {
  const LRESULT r = Default();
  if (r == -1) return -1;
  CWnd::ModifyStyle(0x2202u, 0x50300001u);
  SetExtendedStyle(CListCtrl::GetExtendedStyle());
  return static_cast<int>(r);
}

// A window attached by subclassing already exists and sends no WM_CREATE to this class, so the
// styles are applied here as well. Passing 0 leaves 0x22 as the whole extended style.
void CReportCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  CWnd::ModifyStyle(0x2202u, 0x50300001u);
  SetExtendedStyle(0);
}

DWORD CReportCtrl::SetExtendedStyle(DWORD style) { return CListCtrl::SetExtendedStyle(style | 0x22u); }

// Keeps the caller from undoing the control's own styles. The 0x50300000 bits are struck from
// remove, so they can't be taken away, and the 0x2202 bits are struck from add after Forced, so
// they can't come back.
bool CReportCtrl::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  remove = (remove & ~0x50300000u) | 0x2203u;
  return CWnd::ModifyStyle(remove, Forced(add) & ~0x2202u, flags) != FALSE;
}

bool CReportCtrl::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  const DWORD now = CListCtrl::GetExtendedStyle();
  // The 0x22 bits survive whatever is asked: removing 0x23 from 0x23 clears only 0x01 and leaves
  // 0x22. Bits named in both remove and add end up set.
  CListCtrl::SetExtendedStyle(((now & ~(remove & ~0x22u)) | add) | 0x22u);
  return true;
}

void CReportCtrl::SetGridLines(bool on) {
  const DWORD now = CListCtrl::GetExtendedStyle();
  CListCtrl::SetExtendedStyle(on ? now | LVS_EX_GRIDLINES : now & ~static_cast<DWORD>(LVS_EX_GRIDLINES));
}

void CReportCtrl::ResizeToFitParent() {
  CWnd* parent = GetParent();
  if (parent == nullptr || GetSafeHwnd() == nullptr) return;
  CRect client;
  parent->GetClientRect(&client);
  MoveWindow(&client, TRUE);
}

void CReportCtrl::OnDestroy() {
  // Records are freed before the items go, since their pointers can only be read from the items.
  // FreeRecord leaves the row in place, so the count stays steady during the loop. An open edit is
  // dropped without being committed.
  for (int row = 0; row < CListCtrl::GetItemCount(); ++row) FreeRecord(row);
  CListCtrl::DeleteAllItems();
  if (mEdit.GetSafeHwnd() != nullptr) mEdit.DestroyWindow();
  mItemImages.DeleteImageList();
  mHeaderImages.DeleteImageList();
  mEditItem = mEditColumn = -1;
  CListCtrl::OnDestroy();
}

// ---- records ----

CReportCtrl::SItemRecord* CReportCtrl::NewRecord(DWORD_PTR data) const {
  SItemRecord* record = new SItemRecord;
  record->data = data;
  // At least one colour entry is made even when the list has no columns yet. The caller owns the
  // new record until a row takes its pointer.
  const int columns = std::max(GetColumnCount(), 1);
  record->text.assign(columns, ::GetSysColor(COLOR_WINDOWTEXT));
  record->background.assign(columns, ::GetSysColor(COLOR_WINDOW));
  return record;
}

// Reads the pointer from the list's own item data; the class's GetItemData calls this method and
// returns the caller's value instead. The result is null for an invalid row and for a row whose
// slot was cleared.
CReportCtrl::SItemRecord* CReportCtrl::GetRecord(int row) const {
  if (!IsValidRow(row)) return nullptr;
  return reinterpret_cast<SItemRecord*>(CListCtrl::GetItemData(row));
}

void CReportCtrl::FreeRecord(int row) {
  SItemRecord* record = GetRecord(row);
  if (record == nullptr) return;
  // The slot is cleared before the delete so that nothing called in between or later can fetch a
  // dangling pointer. The row itself stays, and removing it is up to the caller.
  CListCtrl::SetItemData(row, 0);
  delete record;
}

// ---- columns and header ----

bool CReportCtrl::SetColumnHeader(const char* text) {
  // Rows go before columns, so DeleteColumn has no records left to adjust. The old contents are
  // gone even if the new header yields no column and the result is false.
  DeleteAllItems(RC_ITEM_ALL);
  DeleteAllColumns();
  int added = 0;
  for (const SReportColumn& column : UReportTexts::ParseColumnHeader(text)) {
    const int format = column.alignment == 1 ? LVCFMT_CENTER : column.alignment == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    // The count of added columns doubles as the next insert position, so a column that fails
    // leaves no gap: if the second of three fails, the third is inserted at index 1.
    if (InsertColumn(added, column.title, format, column.width) >= 0) ++added;
  }
  return added > 0;
}

int CReportCtrl::InsertColumn(int index, const LVCOLUMN* column) {
  // A pending edit is committed first, because its stored column index would name another cell
  // once the columns shift.
  EndEdit(true);
  const int at = CListCtrl::InsertColumn(index, column);
  if (at < 0) return at;
  for (int row = 0; row < CListCtrl::GetItemCount(); ++row) {
    SItemRecord* record = GetRecord(row);
    if (record == nullptr) continue;
    // Colours are stored by column index, so each record gets a default entry where the new column
    // landed. The position is capped for records with fewer entries: column 3 in a record of two
    // is appended at 2.
    const size_t pos = std::min<size_t>(static_cast<size_t>(at), record->text.size());
    record->text.insert(record->text.begin() + pos, ::GetSysColor(COLOR_WINDOWTEXT));
    record->background.insert(record->background.begin() + pos, ::GetSysColor(COLOR_WINDOW));
  }
  return at;
}

int CReportCtrl::InsertColumn(int index, const char* title, int format, int width, int subItem) {
  LVCOLUMN column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
  column.fmt = format;
  // A negative width stands for 100. The const_cast on the text below only satisfies the
  // structure's type, as inserting a column doesn't write to it.
  column.cx = width < 0 ? 100 : width;
  column.pszText = const_cast<char*>(title != nullptr ? title : "");
  if (subItem >= 0) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = subItem;
  }
  return InsertColumn(index, &column);
}

bool CReportCtrl::DeleteColumn(int index) {
  EndEdit(true);
  if (!CListCtrl::DeleteColumn(index)) return false;
  for (int row = 0; row < CListCtrl::GetItemCount(); ++row) {
    SItemRecord* record = GetRecord(row);
    // A record can have fewer entries than the list has columns; it then has nothing to erase.
    // Otherwise both vectors lose the same index, which keeps the later colours under their
    // columns.
    if (record == nullptr || index < 0 || static_cast<size_t>(index) >= record->text.size()) continue;
    record->text.erase(record->text.begin() + index);
    record->background.erase(record->background.begin() + index);
  }
  return true;
}

bool CReportCtrl::DeleteAllColumns() {
  // Column 0 is taken each time because the others move down. The break keeps a refused deletion
  // from looping forever.
  while (GetColumnCount() > 0)
    if (!DeleteColumn(0)) break;
  return true;
}

int CReportCtrl::GetColumnCount() const {
  // Columns are counted from the header control's items, and a list without a header control
  // counts as having none. The const_cast is needed because GetHeaderCtrl isn't const.
  CHeaderCtrl* header = const_cast<CReportCtrl*>(this)->GetHeaderCtrl();
  return header != nullptr ? header->GetItemCount() : 0;
}

bool CReportCtrl::HasColumnHeader() const { return (GetStyle() & LVS_NOCOLUMNHEADER) == 0; }

// The header's HDS_BUTTONS style is itself the sortable flag: IsSortable reads it back, and
// SortItems refuses to run without it. No separate member has to be kept in step.
bool CReportCtrl::SetSortable(bool sortable) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header == nullptr) return false;
  if (sortable) {
    header->ModifyStyle(0, HDS_BUTTONS);
  } else {
    header->ModifyStyle(HDS_BUTTONS, 0);
    ForgetSort();
  }
  header->Invalidate();
  return true;
}

bool CReportCtrl::IsSortable() const {
  CHeaderCtrl* header = const_cast<CReportCtrl*>(this)->GetHeaderCtrl();
  return header != nullptr && (header->GetStyle() & HDS_BUTTONS) != 0;
}

bool CReportCtrl::SetHeaderText(int column, const char* text) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header == nullptr || text == nullptr) return false;
  HDITEM item{};
  item.mask = HDI_TEXT;
  item.pszText = const_cast<char*>(text);
  return header->SetItem(column, &item) != FALSE;
}

CString CReportCtrl::GetHeaderText(int column) const {
  CHeaderCtrl* header = const_cast<CReportCtrl*>(this)->GetHeaderCtrl();
  if (header == nullptr) return CString();
  char text[256] = "";
  HDITEM item{};
  item.mask = HDI_TEXT;
  item.pszText = text;
  // One less than the buffer, so the last byte keeps its initial zero; a longer title is cut.
  item.cchTextMax = 255;
  if (!header->GetItem(column, &item)) return CString();
  return CString(text);
}

bool CReportCtrl::SetHeaderImage(int column, int image, bool left) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header == nullptr) return false;
  // A header with no image list borrows the one used by the rows, so the index given then refers
  // to the row images.
  if (header->GetImageList() == nullptr) header->SetImageList(GetImageList());
  HDITEM item{};
  // The current format is read first and only its image bits are changed, so writing it back keeps
  // the column's alignment and its other flags.
  item.mask = HDI_FORMAT;
  if (!header->GetItem(column, &item)) return false;
  item.mask = HDI_FORMAT | HDI_IMAGE;
  item.fmt |= HDF_IMAGE;
  if (left)
    item.fmt &= ~HDF_BITMAP_ON_RIGHT;
  else
    item.fmt |= HDF_BITMAP_ON_RIGHT;
  item.iImage = image;
  return header->SetItem(column, &item) != FALSE;
}

int CReportCtrl::GetHeaderImage(int column) const {
  CHeaderCtrl* header = const_cast<CReportCtrl*>(this)->GetHeaderCtrl();
  if (header == nullptr) return -1;
  HDITEM item{};
  item.mask = HDI_IMAGE;
  return header->GetItem(column, &item) ? item.iImage : -1;
}

CImageList* CReportCtrl::SetHeaderImageList(CImageList* list) {
  CHeaderCtrl* header = GetHeaderCtrl();
  return header != nullptr ? header->SetImageList(list) : nullptr;
}

// Builds a list of images 16 pixels wide, growing by 4, in a member of the control. The old list
// must be deleted before Create can fill the same object again.
CImageList* CReportCtrl::SetHeaderImageList(UINT bitmapId, COLORREF mask) {
  mHeaderImages.DeleteImageList();
  mHeaderImages.Create(bitmapId, 16, 4, mask);
  return SetHeaderImageList(&mHeaderImages);
}

// LVSIL_SMALL is the list that report view draws its row icons from.
CImageList* CReportCtrl::SetImageList(CImageList* list) { return CListCtrl::SetImageList(list, LVSIL_SMALL); }

// The result is the previous list only if it came from the caller. The control's own list is
// reported as null, because that object is refilled here and no longer holds the old images.
CImageList* CReportCtrl::SetImageList(UINT bitmapId, COLORREF mask) {
  CImageList* previous = GetImageList();
  if (previous == &mItemImages) previous = nullptr;  // about to be remade
  mItemImages.DeleteImageList();
  mItemImages.Create(bitmapId, 16, 4, mask);
  CListCtrl::SetImageList(&mItemImages, LVSIL_SMALL);
  return previous;
}

CImageList* CReportCtrl::GetImageList() const { return CListCtrl::GetImageList(LVSIL_SMALL); }

bool CReportCtrl::SetItemImage(int row, int column, int image) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iSubItem = column;
  item.iImage = image;
  return IsValidRow(row) && CListCtrl::SetItem(&item) != FALSE;
}

int CReportCtrl::GetItemImage(int row, int column) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iSubItem = column;
  return IsValidRow(row) && CListCtrl::GetItem(&item) ? item.iImage : -1;
}

// ---- rows ----

int CReportCtrl::InsertItem(const LVITEM* item) {
  if (item == nullptr) return -1;
  EndEdit(true);
  ForgetSort();
  // Works on a copy so that the caller's structure stays untouched while its lParam moves into the
  // record and the record pointer takes its place. LVIF_PARAM is forced on, so a row inserted
  // without a data value still gets a record, with data 0.
  LVITEM copy = *item;
  SItemRecord* record = NewRecord((copy.mask & LVIF_PARAM) ? static_cast<DWORD_PTR>(copy.lParam) : 0);
  copy.mask |= LVIF_PARAM;
  copy.lParam = reinterpret_cast<LPARAM>(record);
  const int at = CListCtrl::InsertItem(&copy);
  // The list took nothing, so the record is still owned here.
  if (at < 0) delete record;
  return at;
}

int CReportCtrl::InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image,
                            LPARAM param) {
  LVITEM item{};
  item.mask = mask;
  item.iItem = index;
  item.pszText = const_cast<char*>(text != nullptr ? text : "");
  item.state = state;
  item.stateMask = stateMask;
  item.iImage = image;
  item.lParam = param;
  return InsertItem(&item);
}

int CReportCtrl::InsertItem(int index, const char* text) {
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<char*>(text != nullptr ? text : "");
  return InsertItem(&item);
}

int CReportCtrl::InsertItem(int index, const char* text, int image) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = const_cast<char*>(text != nullptr ? text : "");
  item.iImage = image;
  return InsertItem(&item);
}

// The extra arguments fill columns 1 onwards and must all be const char pointers. Pass one for
// each remaining column or end early with a null pointer: with four columns, either three strings
// or fewer followed by null.
int CReportCtrl::InsertItemEx(int index, const char* text, ...) {
  const int row = InsertItem(index, text);
  if (row < 0) return row;
  va_list args;
  va_start(args, text);
  for (int column = 1; column < GetColumnCount(); ++column) {
    const char* next = va_arg(args, const char*);
    if (next == nullptr) break;
    // PlainSetText is enough here, since InsertItem has already closed the edit and called
    // ForgetSort.
    PlainSetText(row, column, next);
  }
  va_end(args);
  return row;
}

bool CReportCtrl::DeleteItem(int row, bool selectNext) {
  if (!IsValidRow(row)) return false;
  // An edit in another row is committed, while one in the row about to go is discarded.
  EndEdit(row != mEditItem);
  // Selected before the deletion, while the next row still has index row + 1; it then moves up to
  // row. For the last row this call does nothing, as row + 1 is invalid.
  if (selectNext) SetItemStates(row + 1, RC_ITEM_SELECTED);
  FreeRecord(row);
  return CListCtrl::DeleteItem(row) != FALSE;
}

int CReportCtrl::DeleteAllItems(DWORD states) {
  // Pending input is thrown away even when only some rows match and the edited one might stay.
  EndEdit(false);
  SetRedraw(FALSE);
  int deleted = 0;
  if (states == RC_ITEM_ALL) {
    deleted = CListCtrl::GetItemCount();
    for (int row = 0; row < deleted; ++row) FreeRecord(row);
    CListCtrl::DeleteAllItems();
  } else {
    // Runs from the end so that a deletion shifts only rows already visited. Going upwards,
    // deleting row 2 would move row 3 into its place and skip it.
    for (int row = CListCtrl::GetItemCount() - 1; row >= 0; --row) {
      if (!ExamItemStates(row, states)) continue;
      FreeRecord(row);
      CListCtrl::DeleteItem(row);
      ++deleted;
    }
  }
  SetRedraw(TRUE);
  return deleted;
}

// Writes the text without touching the edit or the sort state. EndEdit depends on this:
// SetItemText calls EndEdit first, and from inside EndEdit, where the edit still counts as open,
// that would recurse.
bool CReportCtrl::PlainSetText(int row, int column, const char* text) {
  return CListCtrl::SetItemText(row, column, text != nullptr ? text : "") != FALSE;
}

bool CReportCtrl::SetItemText(int row, int column, const char* text) {
  EndEdit(true);
  ForgetSort();
  return PlainSetText(row, column, text);
}

bool CReportCtrl::SetItemText(int row, int column, char ch) {
  const char text[2] = {ch, '\0'};
  return SetItemText(row, column, text);
}

bool CReportCtrl::SetItemText(int row, int column, int value) {
  CString text;
  text.Format("%d", value);
  return SetItemText(row, column, text);
}

bool CReportCtrl::SetItemText(int row, int column, unsigned int value) {
  CString text;
  text.Format("%u", value);
  return SetItemText(row, column, text);
}

bool CReportCtrl::SetItemText(int row, int column, double value, int precision) {
  return SetItemText(row, column, UReportTexts::FormatDouble(value, precision));
}

// Changes the value inside the record only. The list's own slot holds the record pointer and must
// never receive caller data.
bool CReportCtrl::SetItemData(int row, DWORD_PTR data) {
  SItemRecord* record = GetRecord(row);
  if (record == nullptr) return false;
  record->data = data;
  return true;
}

DWORD_PTR CReportCtrl::GetItemData(int row) const {
  const SItemRecord* record = GetRecord(row);
  return record != nullptr ? record->data : 0;
}

bool CReportCtrl::GetItem(LVITEM* item) const {
  if (item == nullptr || !CListCtrl::GetItem(item)) return false;
  // The list has filled lParam with the record pointer, so it is replaced by the value the caller
  // stored.
  if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(GetItemData(item->iItem));
  return true;
}

bool CReportCtrl::SetItem(const LVITEM* item) {
  if (item == nullptr) return false;
  LVITEM copy = *item;
  // The data value is diverted into the record and its mask bit cleared; passed on, it would
  // overwrite the record pointer. If nothing else was asked for, the empty mask counts as success.
  if (copy.mask & LVIF_PARAM) {
    if (!SetItemData(copy.iItem, static_cast<DWORD_PTR>(copy.lParam))) return false;
    copy.mask &= ~static_cast<UINT>(LVIF_PARAM);
  }
  return copy.mask == 0 || CListCtrl::SetItem(&copy) != FALSE;
}

bool CReportCtrl::SetItem(int row, int column, UINT mask, const char* text, int image, UINT state, UINT stateMask,
                          LPARAM param) {
  LVITEM item{};
  item.mask = mask;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text != nullptr ? text : "");
  item.iImage = image;
  item.state = state;
  item.stateMask = stateMask;
  item.lParam = param;
  return SetItem(&item);
}

// Takes a snapshot of a row, but the record is shared and not copied. Until PutRow places it, row
// and snapshot name the same record, so a caller must see that it ends up in exactly one row.
CReportCtrl::SRowContents CReportCtrl::TakeRow(int row) const {
  SRowContents c;
  c.states = GetItemStates(row);
  c.record = GetRecord(row);
  for (int column = 0; column < std::max(GetColumnCount(), 1); ++column) {
    c.texts.push_back(CListCtrl::GetItemText(row, column));
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    c.images.push_back(CListCtrl::GetItem(&item) ? item.iImage : -1);
  }
  return c;
}

// Overwrites the row's record pointer without freeing the old record, so the caller must hold that
// one in another snapshot and place it as well. Both SwapItems and SortItems read everything
// before they write for this reason.
void CReportCtrl::PutRow(int row, const SRowContents& c) {
  for (size_t column = 0; column < c.texts.size(); ++column) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = static_cast<int>(column);
    item.pszText = const_cast<char*>(c.texts[column].c_str());
    item.iImage = c.images[column];
    CListCtrl::SetItem(&item);
  }
  CListCtrl::SetItemData(row, reinterpret_cast<DWORD_PTR>(c.record));
  CListCtrl::SetItemState(
      row, ((c.states & RC_ITEM_SELECTED) ? LVIS_SELECTED : 0) | ((c.states & RC_ITEM_FOCUSED) ? LVIS_FOCUSED : 0),
      LVIS_SELECTED | LVIS_FOCUSED);
  CListCtrl::SetCheck(row, (c.states & RC_ITEM_CHECKED) != 0);
}

int CReportCtrl::MoveTo(int row, int target) {
  if (!IsValidRow(row)) return -1;
  EndEdit(true);
  // The range is never empty here, because a valid row means at least one item. The target is the
  // index after the move: with five rows, moving 1 to 3 closes the gap first and inserts at 3, and
  // a target of 9 becomes 4.
  target = std::clamp(target, 0, CListCtrl::GetItemCount() - 1);
  if (row == target) return target;
  ForgetSort();
  const SRowContents c = TakeRow(row);
  CListCtrl::SetItemData(row, 0);  // the record goes with the contents
  CListCtrl::DeleteItem(row);
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = target;
  item.pszText = const_cast<char*>(c.texts.empty() ? "" : c.texts[0].c_str());
  item.lParam = reinterpret_cast<LPARAM>(c.record);
  const int at = CListCtrl::InsertItem(&item);
  // The row is already gone and no item holds the record now, so it has to be freed here.
  if (at < 0) {
    delete c.record;
    return -1;
  }
  PutRow(at, c);
  return at;
}

bool CReportCtrl::SwapItems(int a, int b) {
  EndEdit(true);
  if (!IsValidRow(a) || !IsValidRow(b)) return false;
  if (a == b) return true;
  ForgetSort();
  // Both snapshots are taken before the first write, which would otherwise destroy the contents of
  // row a before row b could receive them.
  const SRowContents ca = TakeRow(a), cb = TakeRow(b);
  PutRow(a, cb);
  PutRow(b, ca);
  return true;
}

// ---- row states ----

DWORD CReportCtrl::GetItemStates(int row) const {
  if (!IsValidRow(row)) return 0;
  const UINT state = CListCtrl::GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
  // Each of the three properties adds either its positive or its negative flag, so callers can
  // also search for unselected or unchecked rows. An invalid row has no flags.
  DWORD flags = (state & LVIS_SELECTED) ? RC_ITEM_SELECTED : RC_ITEM_UNSELECTED;
  flags |= CListCtrl::GetCheck(row) ? RC_ITEM_CHECKED : RC_ITEM_UNCHECKED;
  flags |= (state & LVIS_FOCUSED) ? RC_ITEM_FOCUSED : RC_ITEM_UNFOCUSED;
  return flags;
}

bool CReportCtrl::ExamItemStates(int row, DWORD flags) const {
  if (flags == 0 || !IsValidRow(row)) return false;
  if (flags & RC_ITEM_ALL) return true;
  // All requested flags must hold together; RC_ITEM_ALL matches whatever else is set, and 0
  // matches nothing.
  return (GetItemStates(row) & flags) == flags;
}

int CReportCtrl::GetItemCount(DWORD flags) const {
  if (flags == RC_ITEM_ALL) return CListCtrl::GetItemCount();
  int count = 0;
  for (int row = 0; row < CListCtrl::GetItemCount(); ++row) count += ExamItemStates(row, flags) ? 1 : 0;
  return count;
}

int CReportCtrl::GetFirstItem(DWORD flags, int after) const {
  // The search starts behind the given row, so passing the last result continues it: after = 2
  // begins at row 3, and -1 begins at row 0.
  for (int row = std::max(after + 1, 0); row < CListCtrl::GetItemCount(); ++row)
    if (ExamItemStates(row, flags)) return row;
  return -1;
}

int CReportCtrl::GetLastItem(DWORD flags, int before) const {
  const int count = CListCtrl::GetItemCount();
  // The bound is exclusive, and one outside the list means the end. With five rows, -1 starts at
  // row 4, while 0 leaves nothing to search and gives -1.
  if (before < 0 || before > count) before = count;
  for (int row = before - 1; row >= 0; --row)
    if (ExamItemStates(row, flags)) return row;
  return -1;
}

bool CReportCtrl::SetItemStates(int row, DWORD flags) {
  if (flags == 0 || !IsValidRow(row)) return false;
  bool ok = true;
  // The call stands before "&& ok", so later changes are still tried after an earlier one has
  // failed, and the result is true only if all worked. If both flags of a pair are given, the
  // negative one is applied last and wins.
  auto state = [&](UINT value, UINT mask) { ok = CListCtrl::SetItemState(row, value, mask) && ok; };
  if (flags & RC_ITEM_SELECTED) state(LVIS_SELECTED, LVIS_SELECTED);
  if (flags & RC_ITEM_UNSELECTED) state(0, LVIS_SELECTED);
  if (flags & RC_ITEM_CHECKED) ok = CListCtrl::SetCheck(row, TRUE) && ok;
  if (flags & RC_ITEM_UNCHECKED) ok = CListCtrl::SetCheck(row, FALSE) && ok;
  if (flags & RC_ITEM_FOCUSED) state(LVIS_FOCUSED, LVIS_FOCUSED);
  if (flags & RC_ITEM_UNFOCUSED) state(0, LVIS_FOCUSED);
  if (flags & RC_ITEM_CHECKED) EnsureSingleCheck(row);
  return ok;
}

int CReportCtrl::SetAllItemStates(DWORD criterion, DWORD flags) {
  if (criterion == 0 || flags == 0) return 0;
  int count = 0;
  for (int row = 0; row < CListCtrl::GetItemCount(); ++row) {
    if (criterion != RC_ITEM_ALL && !ExamItemStates(row, criterion)) continue;
    // Checks are made single once, afterwards.
    SetItemStates(row, flags & ~static_cast<DWORD>(RC_ITEM_CHECKED));
    if (flags & RC_ITEM_CHECKED) CListCtrl::SetCheck(row, TRUE);
    ++count;
  }
  // With -1 the first checked row is kept under the single style.
  if (flags & RC_ITEM_CHECKED) EnsureSingleCheck(-1);
  return count;
}

void CReportCtrl::InvertItems(int type) {
  for (int row = 0; row < CListCtrl::GetItemCount(); ++row) {
    // Type 0 flips the selection and type 1 the checks; other values change nothing.
    if (type == 0)
      CListCtrl::SetItemState(row, (GetItemStates(row) & RC_ITEM_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    else if (type == 1)
      CListCtrl::SetCheck(row, !CListCtrl::GetCheck(row));
  }
}

bool CReportCtrl::SetCheck(int row, bool check) {
  if (!IsValidRow(row) || !CListCtrl::SetCheck(row, check)) return false;
  // Only setting a check can break the single-check rule; clearing one may leave no row checked at
  // all.
  if (check) EnsureSingleCheck(row);
  return true;
}

void CReportCtrl::SetCheckboxeStyle(int style) {
  // Stored first because EnsureSingleCheck reads it. Switching to the single style with rows 1 and
  // 4 checked keeps row 1 and clears row 4.
  mCheckboxStyle = style;
  EndEdit(true);
  const DWORD now = CListCtrl::GetExtendedStyle();
  if (style != RC_CHKBOX_NONE) {
    EnsureSingleCheck(-1);
    CListCtrl::SetExtendedStyle(now | LVS_EX_CHECKBOXES);
  } else {
    CListCtrl::SetExtendedStyle(now & ~static_cast<DWORD>(LVS_EX_CHECKBOXES));
  }
}

void CReportCtrl::EnsureSingleCheck(int row) {
  if (mCheckboxStyle != RC_CHKBOX_SINGLE) return;
  // A negative row means that the first checked row wins; if there is none, nothing changes.
  if (row < 0) row = GetFirstItem(RC_ITEM_CHECKED);
  if (row < 0) return;
  // The given row stays the one checked row: rows above it count too.
  for (int other = 0; other < CListCtrl::GetItemCount(); ++other)
    if (other != row && CListCtrl::GetCheck(other)) CListCtrl::SetCheck(other, FALSE);
}

// ---- colours ----

namespace {

// An index out of range stands for all rows or all columns. With three columns, (2, -1) colours
// three cells of row 2, (-1, 1) colours column 1 throughout, and (-1, -1) the whole list. The pick
// callback chooses the text or background colours of a row and returns null for a row without a
// record.
template <typename Pick>
void Paint(CReportCtrl* self, int rows, int columns, int row, int column, COLORREF colour, Pick pick) {
  const bool rowOk = row >= 0 && row < rows, columnOk = column >= 0 && column < columns;
  for (int r = rowOk ? row : 0; r < (rowOk ? row + 1 : rows); ++r) {
    std::vector<COLORREF>* cells = pick(r);
    if (cells == nullptr) continue;
    for (int c = columnOk ? column : 0; c < (columnOk ? column + 1 : columns); ++c)
      if (static_cast<size_t>(c) < cells->size()) (*cells)[c] = colour;
  }
  (void)self;
}

}  // namespace

void CReportCtrl::SetItemTextColor(int row, int column, COLORREF colour, bool redraw) {
  // 0xFFFFFFFF asks for the system colour. The getters return the same value when a cell has no
  // stored colour.
  if (colour == 0xFFFFFFFFu) colour = ::GetSysColor(COLOR_WINDOWTEXT);
  Paint(this, CListCtrl::GetItemCount(), GetColumnCount(), row, column, colour, [this](int r) {
    SItemRecord* record = GetRecord(r);
    return record != nullptr ? &record->text : nullptr;
  });
  // The new colours are only read while drawing, so without a repaint they show up at the next
  // one.
  if (redraw && GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void CReportCtrl::SetItemBkColor(int row, int column, COLORREF colour, bool redraw) {
  if (colour == 0xFFFFFFFFu) colour = ::GetSysColor(COLOR_WINDOW);
  Paint(this, CListCtrl::GetItemCount(), GetColumnCount(), row, column, colour, [this](int r) {
    SItemRecord* record = GetRecord(r);
    return record != nullptr ? &record->background : nullptr;
  });
  if (redraw && GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

COLORREF CReportCtrl::GetItemTextColor(int row, int column) const {
  const SItemRecord* record = GetRecord(row);
  if (record == nullptr || column < 0 || static_cast<size_t>(column) >= record->text.size()) return 0xFFFFFFFFu;
  return record->text[column];
}

COLORREF CReportCtrl::GetItemBkColor(int row, int column) const {
  const SItemRecord* record = GetRecord(row);
  if (record == nullptr || column < 0 || static_cast<size_t>(column) >= record->background.size()) return 0xFFFFFFFFu;
  return record->background[column];
}

void CReportCtrl::OnCustomDraw(NMHDR* header, LRESULT* result) {
  NMLVCUSTOMDRAW* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  const DWORD stage = draw->nmcd.dwDrawStage;
  // The list asks in stages, and each answer requests the next: first the whole control, then a
  // row, then each cell. Without these replies the branch below, which sets the colours, would
  // never be reached.
  if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) {
    *result = CDRF_NOTIFYSUBITEMDRAW;
  } else if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    const SItemRecord* record = GetRecord(row);
    const size_t column = static_cast<size_t>(draw->iSubItem);
    draw->clrText =
        record != nullptr && column < record->text.size() ? record->text[column] : ::GetSysColor(COLOR_WINDOWTEXT);
    draw->clrTextBk = record != nullptr && column < record->background.size() ? record->background[column]
                                                                              : ::GetSysColor(COLOR_WINDOW);
  }
}

// ---- editing ----

void CReportCtrl::SetEditable(bool editable) {
  // The edit must be closed while mEditable is still true. Once it is false, IsEditing denies any
  // edit and EndEdit returns without hiding the edit window.
  if (!editable) EndEdit(true);
  mEditable = editable;
}

bool CReportCtrl::IsEditing() const { return mEditable && IsValidRow(mEditItem) && IsValidColumn(mEditColumn); }

bool CReportCtrl::StartEdit(int row, int column) {
  if (!mEditable || !IsValidRow(row) || !IsValidColumn(column)) return false;
  // Asking for the cell already being edited keeps the typed text; going on would reload it from
  // the list.
  if (row == mEditItem && column == mEditColumn && IsEditing()) return true;
  EndEdit(true);
  mEditItem = row;
  mEditColumn = column;
  SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
  SetItemStates(row, RC_ITEM_SELECTED | RC_ITEM_FOCUSED);

  int alignment = 0;
  if (HasColumnHeader()) {
    LVCOLUMN info{};
    info.mask = LVCF_FMT;
    if (GetColumn(column, &info)) {
      const int justify = info.fmt & LVCFMT_JUSTIFYMASK;
      alignment = justify == LVCFMT_CENTER ? 1 : justify == LVCFMT_RIGHT ? 2 : 0;
    }
  }
  // The edit window is reused between cells and made anew only when the alignment differs, since
  // that is chosen by a creation style. The alignment, 0 to 2, indexes the table of styles below.
  if (alignment != mEditAlignment || mEdit.GetSafeHwnd() == nullptr) {
    if (mEdit.GetSafeHwnd() != nullptr) mEdit.DestroyWindow();
    const DWORD styles[3] = {ES_LEFT, ES_CENTER, ES_RIGHT};
    if (!mEdit.Create(0x40800180u | styles[alignment], CRect(0, 0, 1, 1), this, 0)) {
      // The cell was marked as edited before the window existed, so the mark is withdrawn;
      // otherwise IsEditing would report an edit with no window.
      mEditItem = mEditColumn = -1;
      return false;
    }
    mEditAlignment = alignment;
  }
  mEdit.SetFont(GetFont());

  CRect cell;
  GetSubItemRect(row, column, LVIR_LABEL, cell);
  // In columns other than the first the rectangle includes the icon, so the edit starts 16 pixels
  // further right and leaves it visible. Column 0 needs no shift, as its label rectangle begins
  // after the icon.
  if (column != 0 && GetImageList() != nullptr) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    if (CListCtrl::GetItem(&item) && item.iImage >= 0) cell.left += 16;
  }
  mEdit.MoveWindow(&cell, TRUE);
  mEdit.SetWindowText(CListCtrl::GetItemText(row, column));
  mEdit.ShowWindow(SW_SHOW);
  mEdit.SetSel(0, -1, FALSE);
  mEdit.SetFocus();
  return true;
}

bool CReportCtrl::EndEdit(bool commit) {
  if (!IsEditing()) return false;
  // The indexes are copied because the parent's handler may call back into the control and end the
  // edit itself, which resets them to -1.
  const int row = mEditItem, column = mEditColumn;
  if (commit && mEdit.GetSafeHwnd() != nullptr) {
    CString text;
    mEdit.GetWindowText(text);
    if (text.str() != CListCtrl::GetItemText(row, column).str()) {
      // The text is stored before the parent is told. If its handler triggers EndEdit again, the
      // edit and the cell agree by then, so no second message is sent.
      PlainSetText(row, column, text);
      ForgetSort();
      if (CWnd* parent = GetParent()) parent->SendMessage(kReportEditedMessage, row, column);
    }
  }
  // The window is only hidden, ready for the next StartEdit. The result is true whenever an edit
  // was open, even if it was discarded or its text hadn't changed.
  if (mEdit.GetSafeHwnd() != nullptr) mEdit.ShowWindow(SW_HIDE);
  mEditItem = mEditColumn = -1;
  return true;
}

// Keys typed into the edit window pass through here on their way up the parent chain, before the
// edit receives them. Returning TRUE swallows a key; a break hands it on to the normal handling.
BOOL CReportCtrl::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return CListCtrl::PreTranslateMessage(msg);
  const UINT key = static_cast<UINT>(msg->wParam);
  if (IsEditing()) {
    // Saved because EndEdit resets both members before StartEdit needs them.
    const int row = mEditItem, column = mEditColumn;
    switch (key) {
      case VK_TAB:
        EndEdit(true);
        // Tab stays in the row and wraps: with three columns, column 2 is followed by column 0.
        StartEdit(row, column + 1 < GetColumnCount() ? column + 1 : 0);
        return TRUE;
      case VK_RETURN:
        EndEdit(true);
        return TRUE;
      case VK_ESCAPE:
        EndEdit(false);
        return TRUE;
      case VK_UP:
        if (row == 0) break;
        EndEdit(true);
        StartEdit(row - 1, column);
        EnsureVisible(row - 1, FALSE);
        return TRUE;
      case VK_DOWN:
        if (row + 1 >= CListCtrl::GetItemCount()) break;
        EndEdit(true);
        StartEdit(row + 1, column);
        EnsureVisible(row + 1, FALSE);
        return TRUE;
      default:
        break;
    }
  } else if (key == VK_SPACE) {
    // Space would make the list toggle the focused row's check box without passing through
    // CheckMonitor, so it is swallowed while no edit is open.
    return TRUE;
  }
  return CListCtrl::PreTranslateMessage(msg);
}

void CReportCtrl::SetSortSeparator(const char* separator) {
  // A separate flag records a null separator, because the string alone couldn't tell it from an
  // empty one; SortItems then passes null to the sort.
  mHasSeparator = separator != nullptr;
  mSeparator = separator != nullptr ? separator : "";
}

// ---- mouse and checks ----

void CReportCtrl::CheckMonitor(int row, bool before, bool after, UINT message) {
  if (!IsValidRow(row) || mCheckboxStyle == RC_CHKBOX_NONE || before == after) return;
  if (mCheckboxStyle == RC_CHKBOX_DISABLED) {
    CListCtrl::SetCheck(row, before);
    return;
  }
  if (mCheckboxStyle == RC_CHKBOX_SINGLE && after) {
    // Clears every check, including the clicked row's, and then sets that one again. Unchecking
    // the single checked row skips this step and leaves none checked.
    for (int other = 0; other < CListCtrl::GetItemCount(); ++other)
      if (CListCtrl::GetCheck(other)) CListCtrl::SetCheck(other, FALSE);
    CListCtrl::SetCheck(row, TRUE);
  }
  SetAllItemStates(RC_ITEM_SELECTED, RC_ITEM_UNSELECTED);
  SetItemStates(row, RC_ITEM_SELECTED | RC_ITEM_FOCUSED);
  if (CWnd* parent = GetParent()) parent->SendMessage(kReportCheckChangedMessage, row, message);
}

void CReportCtrl::MouseClick(UINT message, CPoint point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  SubItemHitTest(&hit);
  const int row = hit.iItem, column = hit.iSubItem;
  // Check, edit and selection state must all be read before Default(), which lets the list process
  // the click and may change them.
  const bool checkedBefore = IsValidRow(row) && CListCtrl::GetCheck(row);
  const bool wasEditing = IsEditing();
  EndEdit(true);
  const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  // Editing needs a click on a row that is already selected and focused. A double click on another
  // row therefore works in two steps: the first press selects it and the second opens the cell.
  const bool wasCurrent =
      left && IsValidRow(row) &&
      (GetItemStates(row) & (RC_ITEM_SELECTED | RC_ITEM_FOCUSED)) == (RC_ITEM_SELECTED | RC_ITEM_FOCUSED);
  Default();
  const bool checkedAfter = IsValidRow(row) && CListCtrl::GetCheck(row);
  const bool checkChanged = mCheckboxStyle != RC_CHKBOX_NONE && checkedBefore != checkedAfter && IsValidRow(row);
  CheckMonitor(row, checkedBefore, checkedAfter, message);
  // A click that toggled a check box or closed an edit has done its work and doesn't open another
  // cell.
  if (!left || !mEditable || checkChanged || wasEditing) return;
  if (wasCurrent) StartEdit(row, column);
}

// The flags can be dropped here and in the handlers below, because Default() in MouseClick reuses
// the parameters of the message being handled.
void CReportCtrl::OnLButtonDown(UINT, CPoint point) { MouseClick(WM_LBUTTONDOWN, point); }
void CReportCtrl::OnLButtonDblClk(UINT, CPoint point) { MouseClick(WM_LBUTTONDBLCLK, point); }
void CReportCtrl::OnMButtonDown(UINT, CPoint point) { MouseClick(WM_MBUTTONDOWN, point); }
void CReportCtrl::OnMButtonDblClk(UINT, CPoint point) { MouseClick(WM_MBUTTONDBLCLK, point); }
void CReportCtrl::OnRButtonDown(UINT, CPoint point) { MouseClick(WM_RBUTTONDOWN, point); }
void CReportCtrl::OnRButtonDblClk(UINT, CPoint point) { MouseClick(WM_RBUTTONDBLCLK, point); }

// ---- sorting ----

void CReportCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  OnHeaderClick(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

// A different column starts ascending, and repeated clicks alternate: ascending on the first
// click, descending on the second, ascending again on the third.
void CReportCtrl::OnHeaderClick(int column) { SortItems(column, column != mSortedColumn || !mSortAscending); }

void CReportCtrl::SortItems(int column, bool ascending) {
  // Committed first so that the typed text takes part in the sort and the edit doesn't stay over a
  // row that moves away.
  EndEdit(true);
  if (!IsValidColumn(column) || !IsSortable()) return;
  mSortedColumn = column;
  mSortAscending = ascending;
  const int count = CListCtrl::GetItemCount();
  std::vector<CString> texts;
  texts.reserve(count);
  for (int row = 0; row < count; ++row) texts.push_back(CListCtrl::GetItemText(row, column));
  // Each entry of the order names the source row for that position: {1, 0, 2} exchanges the first
  // two rows and leaves the third alone.
  const std::vector<int> order = UReportSort::SortRows(texts, mHasSeparator ? mSeparator.c_str() : nullptr, ascending);
  std::vector<SRowContents> rows;
  rows.reserve(count);
  // Every row is saved before any is written, since a write destroys contents that a later
  // position may need. Each record pointer moves along with its row, so nothing is allocated or
  // freed.
  for (int row = 0; row < count; ++row) rows.push_back(TakeRow(row));
  SetRedraw(FALSE);
  for (int position = 0; position < count; ++position)
    if (order[position] != position) PutRow(position, rows[order[position]]);
  SetRedraw(TRUE);
  // Sent once the rows are in place and drawing is on again, so a handler sees the finished order.
  if (CWnd* parent = GetParent()) parent->SendMessage(kReportSortedMessage, column, ascending ? 1 : 0);
}
