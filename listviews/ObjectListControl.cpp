/*
 * Shows the children of a persistent object as list rows and turns checks, selection, label edits
 * and tooltip requests on those rows back into calls on the objects. UObjectRows holds the row
 * mechanics and works through callbacks that find a row's display, fetch its text or set its
 * check. In CObjectListControl a row's item data points at its display and links the two both
 * ways; CFastObjectListControl uses the child index as the row instead. mUpdating is raised around
 * the control's own row changes so that OnItemchanged ignores them. Row displays hand handle
 * requests up to their parent.
 */
#include "listviews/ObjectListControl.h"

#include <cstring>

#include "corekit/persist/PersistList.h"
#include "uikit/controls/EntryFields.h"

namespace {

// Both bits are compared together, so a row with no state image (0) counts as unchecked, just like
// 0x1000.
constexpr UINT kCheckBits = 0x3000;  // bits 12 and 13 of the state image
constexpr UINT kChecked = 0x2000;
constexpr UINT kUnchecked = 0x1000;

// Bytes of the UTF-8 character that starts with `lead`.
int CharLength(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xE2 & 0xF0 is 0xE0, so three bytes. A stray
  // continuation byte falls through to 1, which keeps the callers' loops moving forward.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

// Copies as many whole characters as fit in `bytes`, which leaves out the terminator, so `out`
// needs bytes + 1. Null text gives an empty string; a null buffer or negative size leaves
// everything untouched.
void CopyToolTipText(const char* text, char* out, int bytes) {
  if (out == nullptr || bytes < 0) return;
  int n = 0;
  if (text != nullptr) {
    while (text[n] != '\0') {
      int len = CharLength(static_cast<unsigned char>(text[n]));
      // Counts the bytes really present, so that text ending inside a character is not read past
      // its terminator.
      int have = 0;
      while (have < len && text[n + have] != '\0') ++have;
      // A character that does not fit whole is dropped with all that follows. With bytes = 4, two
      // letters and a three-byte character stop at n = 2, since 2 + 3 exceeds 4.
      if (n + have > bytes) break;
      n += have;
    }
    std::memcpy(out, text, static_cast<size_t>(n));
  }
  out[n] = '\0';
}

// Decodes UTF-8 and writes UTF-16. `units` counts 16-bit units without the terminator, so `out`
// needs units + 1.
void CopyToolTipText(const char* text, char16_t* out, int units) {
  if (out == nullptr || units < 0) return;
  int n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  while (*p != 0) {
    int len = CharLength(*p);
    // Strips the length marker from the lead byte: for three bytes the mask is 0x7F >> 3 = 0x0F,
    // so 0xE2 leaves 2. The loop below then adds six bits per continuation byte.
    char32_t c = len == 1 ? *p : (*p & (0x7F >> len));
    int i = 1;
    for (; i < len && (p[i] & 0xC0) == 0x80; ++i) c = (c << 6) | (p[i] & 0x3F);
    // The loop stopped at a byte that is no continuation, possibly the terminator. Since p
    // advances by i, that byte is looked at afresh as the start of the next character.
    if (i < len) c = 0xFFFD;  // a cut character
    int need = c >= 0x10000 ? 2 : 1;
    // Tested before writing, so a surrogate pair is not split at the end of the buffer.
    if (n + need > units) break;
    if (need == 2) {
      // Code points from 0x10000 take two units. For 0x1F600 the remainder is 0xF600, giving
      // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      c -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(c);
    }
    p += i;
  }
  out[n] = u'\0';
}

// ---------------------------------------------------------------------------
// Row mechanics

bool UObjectRows::IsCheckedState(UINT state) { return (state & kCheckBits) == kChecked; }

// True just when the row crosses between checked and not checked. A new row going from 0 to 0x1000
// is no check change, nor is a change of selection with the same state image.
bool UObjectRows::IsCheckChange(const NMLISTVIEW* info) {
  return info->uOldState != info->uNewState && IsCheckedState(info->uOldState) != IsCheckedState(info->uNewState);
}

bool UObjectRows::IsItemChecked(CListCtrl& list, int index) {
  return IsCheckedState(list.GetItemState(index, LVIS_STATEIMAGEMASK));
}

// Replaces the two check bits and keeps the other state image bits. The mask limits the write to
// the state image, so selection and focus stay as they are.
void UObjectRows::WriteCheck(CListCtrl& list, int index, bool checked) {
  UINT state = list.GetItemState(index, LVIS_STATEIMAGEMASK);
  state = (state & ~kCheckBits) | (checked ? kChecked : kUnchecked);
  list.SetItemState(index, state, LVIS_STATEIMAGEMASK);
}

// A list without a header control counts as having no columns.
int UObjectRows::GetColumnCount(CListCtrl& list) {
  CHeaderCtrl* header = list.GetHeaderCtrl();
  return header != nullptr ? header->GetItemCount() : 0;
}

void UObjectRows::RemoveColumns(CListCtrl& list) {
  // Column 0 is deleted repeatedly because the rest move down after each deletion. A failed
  // deletion ends the loop, which would otherwise spin forever.
  while (GetColumnCount(list) > 0)
    if (!list.DeleteColumn(0)) break;
}

// Finds the row and column under a point and the rectangle to use for it. On false, `row` is
// negative or the list gave no label to probe, and `rect` is not to be used.
bool UObjectRows::GetCellRect(CListCtrl& list, CPoint& point, CRect& rect, int& row, int& column) {
  column = 0;
  CHeaderCtrl* header = list.GetHeaderCtrl();
  int columns = GetColumnCount(list);
  CRect first;
  // The test for zero columns comes first because the header pointer may be null in that case.
  bool inFirst = columns == 0 || (header->GetItemRect(0, &first) && point.x >= first.left && point.x < first.right);
  // A point in the first column is that row; one further right is found at
  // the first column's label on the same line.
  row = inFirst ? list.HitTest(point) : -1;
  if (row >= 0) {
    // A direct hit reports column 0 with the bounds of the whole row, not just those of the first
    // cell.
    list.GetItemRect(row, &rect, LVIR_BOUNDS);
    return true;
  }
  CRect label;
  if (list.GetItemCount() == 0 || !list.GetItemRect(0, &label, LVIR_LABEL)) return false;
  // Probes one pixel inside the first label's left edge at the point's height, where a hit test
  // can find the row even if the point itself lies beyond any label.
  row = list.HitTest(CPoint(label.left + 1, point.y));
  if (row < 0) return false;
  list.GetItemRect(row, &rect, LVIR_BOUNDS);
  for (int i = 0; i < columns; ++i) {
    CRect item;
    // Both edges count as inside, so a point on a shared border goes to the column with the lower
    // index. If no column matches, column stays 0 and rect keeps the whole row.
    if (header->GetItemRect(i, &item) && point.x >= item.left && point.x <= item.right) {
      column = i;
      rect.left = item.left;
      rect.right = item.right;
      break;
    }
  }
  return true;
}

INT_PTR UObjectRows::ToolHitTest(CListCtrl& list, CPoint point, TOOLINFO* info) {
  CRect cell;
  int row = -1;
  int column = 0;
  if (!GetCellRect(list, point, cell, row, column)) return -1;
  // Row and column are packed into one tool id, each raised by one so that a cell's id differs
  // from 0. Row 2, column 1 becomes (3 << 16) | 2 = 0x30002, and GetToolCell reverses it. Changing
  // one side means changing the other.
  auto id = static_cast<INT_PTR>((static_cast<UINT>(row + 1) << 16) | static_cast<UINT>(column + 1));
  if (info != nullptr) {
    info->hwnd = list.m_hWnd;
    info->uId = static_cast<UINT_PTR>(id);
    info->rect = cell;
    // Makes the tooltip ask for its text when it is needed; that request arrives at
    // OnToolTipNotify with the id packed above.
    info->lpszText = LPSTR_TEXTCALLBACK;
  }
  return id;
}

bool UObjectRows::GetToolCell(const NMHDR* header, int& row, int& column) {
  if (header == nullptr) return false;
  auto id = static_cast<UINT>(header->idFrom);
  // Id 0 stands for no cell, which the added ones in ToolHitTest make possible.
  if (id == 0) return false;
  row = static_cast<int>(id >> 16) - 1;
  column = static_cast<int>(id & 0xFFFF) - 1;
  return true;
}

// Writes the text into `buffer` in the encoding the notification asks for. The tooltip is given
// the buffer's address, so the buffer must outlive this call; the control passes a member array.
void UObjectRows::FillToolTip(NMHDR* header, const CString& text, char* buffer) {
  auto* tip = reinterpret_cast<NMTTDISPINFO*>(header);
  if (header->code == TTN_NEEDTEXTW) {
    // The size is in bytes, so the wide form gets half as many units, less one for the terminator.
    CopyToolTipText(text.c_str(), reinterpret_cast<char16_t*>(buffer),
                    kToolTipBufferSize / static_cast<int>(sizeof(char16_t)) - 1);
  } else {
    CopyToolTipText(text.c_str(), buffer, kToolTipBufferSize - 1);
  }
  tip->lpszText = buffer;
  // A null module tells the tooltip that lpszText is a string address and not a resource id.
  tip->hinst = nullptr;
}

// Drops any earlier list first, so it can be called again. Returns false for id 0 or when the list
// cannot be created; a bitmap that fails to load still returns true, with an empty list.
bool UObjectRows::BuildImageList(CImageList& list, UINT id, int width, int height) {
  list.DeleteImageList();
  if (id == 0 || !list.Create(width, height, ILC_COLORDDB, 0, 1)) return false;
  CBitmap bitmap;
  if (bitmap.LoadBitmap(id)) list.Add(&bitmap, RGB(0, 0, 0));
  bitmap.DeleteObject();
  return true;
}

// Answers LVN_ITEMCHANGING: 1 forbids the change, 0 lets it happen. An accepted click reaches
// `check` again through ApplyCheck once the row has changed, so `check` must stand being called
// twice with the same value.
LRESULT UObjectRows::OfferCheck(const NMLISTVIEW* info, CObjectDisplay* display, const Check& check) {
  if (!IsCheckChange(info) || display == nullptr || display->GetObject() == nullptr) return 0;
  display->StopListening();
  bool taken = check(display->GetObject(), IsCheckedState(info->uNewState));
  // Listening has to resume whether the check was taken or refused, so this comes before the
  // result is returned.
  display->StartListening();
  return taken ? 0 : 1;
}

// False means that `check` refused, which also implies that the display and its object exist. The
// caller relies on this when it puts the old state back.
bool UObjectRows::ApplyCheck(const NMLISTVIEW* info, CObjectDisplay* display, const Check& check) {
  if (!IsCheckChange(info) || display == nullptr || display->GetObject() == nullptr) return true;
  return check(display->GetObject(), IsCheckedState(info->uNewState));
}

void UObjectRows::EndLabelEdit(NMHDR* header, const RowDisplay& rowDisplay) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  if (info->item.iItem == -1) return;
  if (CObjectDisplay* display = rowDisplay(info->item.iItem)) display->SetObjectText(info->item.pszText, 0);
}

// Returns FALSE when the id names no cell or the row has no object, leaving the notification
// unanswered.
BOOL UObjectRows::AnswerToolTip(NMHDR* header, LRESULT* result, char* buffer, const RowDisplay& rowDisplay,
                                const CellText& text) {
  int row = -1;
  int column = -1;
  if (!GetToolCell(header, row, column)) return FALSE;
  CObjectDisplay* display = rowDisplay(row);
  if (display == nullptr || display->GetObject() == nullptr) return FALSE;
  FillToolTip(header, text(display->GetObject(), column), buffer);
  if (result != nullptr) *result = 0;
  return TRUE;
}

void UObjectRows::AdjustStyles(CREATESTRUCT& cs) { CEntryField::SinkBorder(cs); }

// ---------------------------------------------------------------------------
// CObjectListControl

BEGIN_MESSAGE_MAP(CObjectListControl, CListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_NOTIFY_REFLECT(LVN_ITEMCHANGING, OnItemchanging)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemchanged)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblclk)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndlabeledit)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFFu, OnToolTipNotify)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFFu, OnToolTipNotify)
END_MESSAGE_MAP()

CObjectListControl::CObjectListControl() = default;

CObjectListControl::~CObjectListControl() {
  // The rows go with the window; the tree is emptied while this class still
  // answers for its handles.
  SetUpdating(true);
  SelectAll(false);
  SetObject(nullptr);
}

// Defaults for subclasses to override. Left alone, the list has no columns, no images and empty
// texts.
void CObjectListControl::CreateListHeaders() {}
// Resource id 0 makes BuildImageList fail, so SetupImageList attaches nothing.
UINT CObjectListControl::GetImageListResource(int&, int&) { return 0; }
CString CObjectListControl::GetObjectText(CPersistObject*, int, bool) { return CString(); }
int CObjectListControl::GetObjectImage(CPersistObject*) { return 0; }
bool CObjectListControl::GetObjectChecked(CPersistObject*) { return false; }
// Refusing here makes OnItemchanging veto a change of check.
bool CObjectListControl::CheckObject(CPersistObject*, bool) { return false; }

// The handlers look up a row's display through this virtual, so a subclass can map rows in another
// way.
CObjectDisplay* CObjectListControl::GetRowDisplay(int row) { return GetListDisplay(row); }

// Inserts the row for a child and returns its index, or -1 without a child, object or window. The
// child's pointer goes in as item data, which GetListIndex later searches for.
DisplayHandle CObjectListControl::CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) {
  if (child == nullptr || object == nullptr || m_hWnd == nullptr) return -1;
  mUpdating = true;
  CString text = GetObjectText(object, 0, false);
  int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, index, text.c_str(), 0, 0, GetObjectImage(object),
                       reinterpret_cast<LPARAM>(child));
  if (row >= 0) {
    // Column 0 was filled by the insertion; the remaining texts follow the number of columns in
    // the header at this moment.
    int columns = UObjectRows::GetColumnCount(*this);
    for (int column = 1; column < columns; ++column)
      SetItemText(row, column, GetObjectText(object, column, false).c_str());
    CheckItem(row, GetObjectChecked(object));
  }
  mUpdating = false;
  return row;
}

// The row is looked up afresh, since earlier insertions and deletions may have moved it.
void CObjectListControl::DisposeChildDisplayHandle(CObjectDisplay* child) {
  int row = GetListIndex(child);
  if (row >= 0) DeleteItem(row);
}

DisplayHandle CObjectListControl::GetChildDisplayHandle(CObjectDisplay* child) {
  return child != nullptr ? GetListIndex(child) : -1;
}

// A change of the control itself refreshes its direct children; any other display refreshes its
// own row. Nothing is redrawn while updating is on.
void CObjectListControl::DisplayChanged(CObjectDisplay* display) {
  if (IsUpdating()) return;
  if (display == this) {
    for (int i = 0; i < GetChildDisplayCount(); ++i) RefreshOneDisplay(GetChildDisplay(i));
  } else {
    RefreshOneDisplay(display);
  }
}

void CObjectListControl::RefreshOneDisplay(CObjectDisplay* display) {
  if (display == nullptr) return;
  int row = static_cast<int>(GetChildDisplayHandle(display));
  if (row < 0 || display->GetObject() == nullptr) return;
  int columns = UObjectRows::GetColumnCount(*this);
  for (int column = 0; column < columns; ++column)
    SetItemText(row, column, GetObjectText(display->GetObject(), column, false).c_str());
  if (CObjectDisplay* shown = GetRowDisplay(row); shown != nullptr && shown->GetObject() != nullptr)
    CheckItem(row, GetObjectChecked(shown->GetObject()));
}

// Columns are rebuilt before the base refresh, so that rows inserted by it are filled for the new
// columns. While mRefreshing is set, GetListIndex tries the last row first.
void CObjectListControl::Refresh() {
  mRefreshing = true;
  RemoveListHeaders();
  CreateListHeaders();
  CTopObjectDisplay::Refresh();
  mRefreshing = false;
}

void CObjectListControl::RemoveChildren() {
  // The former value is restored, so a call made during a longer update does not end that update
  // early.
  bool was = mUpdating;
  mUpdating = true;
  CTopObjectDisplay::RemoveChildren();
  mUpdating = was;
}

CObjectDisplay* CObjectListControl::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CObjectListDisplay(this) : nullptr;
}

void CObjectListControl::SelectChild(CObjectDisplay* child, bool selected) {
  if (child == nullptr || child->IsSelected() == selected) return;
  // The flag follows first, so that the list's own notice of the row's new
  // state finds nothing more to announce: one broadcast per change.
  child->SetSelected(selected);
  CTopObjectDisplay::SelectChild(child, selected);
  if (IsUpdating()) return;
  int row = GetListIndex(child);
  // The mask names both bits, so deselecting a row also takes the focus from it.
  if (row >= 0) SetItemState(row, selected ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void CObjectListControl::SetupImageList() {
  int width = 48;
  int height = 48;
  if (!UObjectRows::BuildImageList(mImageList, GetImageListResource(width, height), width, height)) return;
  // One image list serves the large icon view as well as the small icon and report views.
  SetImageList(&mImageList, LVSIL_NORMAL);
  SetImageList(&mImageList, LVSIL_SMALL);
}

void CObjectListControl::RemoveListHeaders() { UObjectRows::RemoveColumns(*this); }

// Searches the item data for the display's pointer, row by row, and returns -1 if it is absent.
int CObjectListControl::GetListIndex(CObjectDisplay* display) {
  if (display == nullptr) return -1;
  int count = GetItemCount();
  auto data = reinterpret_cast<DWORD_PTR>(display);
  // A row appended during a refresh is usually the one asked for next. With 1000 rows this finds
  // the last in one read where the search would need 1000.
  if (mRefreshing && count > 0 && GetItemData(count - 1) == data) return count - 1;
  for (int i = 0; i < count; ++i)
    if (GetItemData(i) == data) return i;
  return -1;
}

CObjectDisplay* CObjectListControl::GetListDisplay(int index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return reinterpret_cast<CObjectDisplay*>(GetItemData(index));
}

// Leaves the row alone if it already shows the wanted state. The saved flag keeps updating on when
// CreateChildDisplayHandle calls this in the middle of its own work.
void CObjectListControl::CheckItem(int index, bool checked) {
  if (IsItemChecked(index) == checked) return;
  bool was = mUpdating;
  mUpdating = true;
  UObjectRows::WriteCheck(*this, index, checked);
  mUpdating = was;
}

bool CObjectListControl::IsItemChecked(int index) { return UObjectRows::IsItemChecked(*this, index); }

bool CObjectListControl::GetCellRect(CPoint& point, CRect& rect, int& row, int& column) {
  return UObjectRows::GetCellRect(*this, point, rect, row, column);
}

INT_PTR CObjectListControl::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  return UObjectRows::ToolHitTest(*const_cast<CObjectListControl*>(this), point, info);
}

BOOL CObjectListControl::OnToolTipNotify(UINT, NMHDR* header, LRESULT* result) {
  // Asks GetObjectText with true for tooltips, where the cells themselves pass false, so a
  // subclass can return a different text for each.
  return UObjectRows::AnswerToolTip(
      header, result, mToolTipText, [this](int row) { return GetRowDisplay(row); },
      [this](CPersistObject* object, int column) { return GetObjectText(object, column, true); });
}

BOOL CObjectListControl::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= static_cast<LONG>(LVS_SHOWSELALWAYS);
  UObjectRows::AdjustStyles(cs);
  return CListCtrl::PreCreateWindow(cs);
}

int CObjectListControl::OnCreate(LPCREATESTRUCT cs) {
  if (CListCtrl::OnCreate(cs) == -1) return -1;
  SetupImageList();
  return 0;
}

// Lets go of the object while the window still exists. Updating stays on if SetObject returns true
// and is switched off if it returns false. Closing and then destroying the window runs this twice.
void CObjectListControl::ReleaseObject() {
  SetUpdating(true);
  SelectAll(false);
  if (!SetObject(nullptr)) SetUpdating(false);
}

void CObjectListControl::OnDestroy() {
  // Must precede the base handler, since disposing of rows needs the window.
  ReleaseObject();
  CListCtrl::OnDestroy();
}

void CObjectListControl::OnClose() {
  ReleaseObject();
  CListCtrl::OnClose();
}

void CObjectListControl::OnItemchanging(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLISTVIEW*>(header);
  *result = UObjectRows::OfferCheck(info, GetRowDisplay(info->iItem), [this](CPersistObject* object, bool checked) {
    return CheckObject(object, checked);
  });
}

void CObjectListControl::OnItemchanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (mUpdating) return;
  auto* info = reinterpret_cast<NMLISTVIEW*>(header);
  if ((info->uChanged & LVIF_STATE) != 0) {
    // Compares all the rows, not just the reported one, because one click can select a row and
    // deselect others. The display's flag is the last announced state, so rows already in step
    // stay silent.
    for (int row = 0; row < GetChildDisplayCount(); ++row) {
      CObjectDisplay* display = GetRowDisplay(row);
      if (display == nullptr) continue;
      bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
      if (display->IsSelected() != selected) {
        display->SetSelected(selected);
        // Listeners get the address of a local variable and must read it during the broadcast.
        Broadcast(kDisplaySelectionMessage, display, &selected);
      }
    }
  }
  CObjectDisplay* display = GetRowDisplay(info->iItem);
  // If the object refuses the check, the row is set back to what the object itself reports.
  if (!UObjectRows::ApplyCheck(info, display,
                               [this](CPersistObject* object, bool checked) { return CheckObject(object, checked); }))
    CheckItem(info->iItem, GetObjectChecked(display->GetObject()));
}

void CObjectListControl::OnDblclk(NMHDR*, LRESULT* result) { *result = 0; }

void CObjectListControl::OnEndlabeledit(NMHDR* header, LRESULT* result) {
  *result = 0;
  UObjectRows::EndLabelEdit(header, [this](int row) { return GetRowDisplay(row); });
}

// ---------------------------------------------------------------------------
// CFastObjectListControl

BEGIN_MESSAGE_MAP(CFastObjectListControl, CObjectListControl)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetdispinfo)
END_MESSAGE_MAP()

CFastObjectListControl::CFastObjectListControl() = default;

// The tree has to be emptied here, because in the base destructor virtual calls no longer reach
// this class's index-based handles.
CFastObjectListControl::~CFastObjectListControl() {
  SetUpdating(true);
  SelectAll(false);
  SetObject(nullptr);
}

// The row number is the child's index, so the order of the children is the order on screen.
CObjectDisplay* CFastObjectListControl::GetRowDisplay(int row) {
  return row >= 0 && row < GetChildDisplayCount() ? GetChildDisplay(row) : nullptr;
}

// No row is inserted; the list learns its length from SyncDisplays.
DisplayHandle CFastObjectListControl::CreateChildDisplayHandle(CObjectDisplay*, CPersistObject*, int index) {
  return index;
}

void CFastObjectListControl::DisposeChildDisplayHandle(CObjectDisplay*) {}

// Tells the list how many rows exist and repaints it. Texts and images are then fetched through
// OnGetdispinfo, as the list stores none.
void CFastObjectListControl::SyncDisplays() {
  if (m_hWnd == nullptr) return;
  SetItemCount(GetChildDisplayCount());
  Invalidate(TRUE);
}

CObjectDisplay* CFastObjectListControl::FindDisplayFromHandle(DisplayHandle handle) {
  return GetRowDisplay(static_cast<int>(handle));
}

DisplayHandle CFastObjectListControl::GetChildDisplayHandle(CObjectDisplay* child) {
  if (child == nullptr) return -1;
  for (int i = 0; i < GetChildDisplayCount(); ++i)
    if (GetChildDisplay(i) == child) return i;
  return -1;
}

void CFastObjectListControl::RefreshOneDisplay(CObjectDisplay* display) {
  if (display == nullptr || display->GetObject() == nullptr) return;
  int row = static_cast<int>(GetChildDisplayHandle(display));
  if (row < 0) return;
  CheckItem(row, GetObjectChecked(display->GetObject()));
  // Repainting makes the list ask for the visible texts again.
  Invalidate(TRUE);
}

BOOL CFastObjectListControl::PreCreateWindow(CREATESTRUCT& cs) {
  // A list view takes this style at creation and cannot be switched to it later.
  cs.style |= static_cast<LONG>(LVS_OWNERDATA);
  return CObjectListControl::PreCreateWindow(cs);
}

// Supplies what the mask asks for and leaves the item as it came when the row has no object.
void CFastObjectListControl::OnGetdispinfo(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  CObjectDisplay* display = GetRowDisplay(info->item.iItem);
  if (display == nullptr || display->GetObject() == nullptr) return;
  if ((info->item.mask & LVIF_TEXT) != 0 && info->item.pszText != nullptr && info->item.cchTextMax > 0) {
    CString text = GetObjectText(display->GetObject(), info->item.iSubItem, false);
    // cchTextMax includes the terminator, which the copy adds on top of its limit: with 260, at
    // most 259 bytes of text are written.
    CopyToolTipText(text.c_str(), info->item.pszText, info->item.cchTextMax - 1);
  }
  if ((info->item.mask & LVIF_IMAGE) != 0) info->item.iImage = GetObjectImage(display->GetObject());
}

// ---------------------------------------------------------------------------
// CDrawObjectListControl

BEGIN_MESSAGE_MAP(CDrawObjectListControl, CObjectListControl)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDrawObjectListControl::CDrawObjectListControl() = default;
CDrawObjectListControl::~CDrawObjectListControl() = default;

void CDrawObjectListControl::DrawObject(CDC&, CRect&, CObjectDisplay*) {}

void CDrawObjectListControl::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  // DrawObject gets a copy of the rectangle and may change it freely.
  CRect rect(item->rcItem);
  if (dc != nullptr) DrawObject(*dc, rect, reinterpret_cast<CObjectDisplay*>(item->itemData));
}

void CDrawObjectListControl::AutoResize() {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // Column 0 follows the client width less four pixels: a client 300 wide gives a column of 296.
  SetColumnWidth(0, client.Width() - 4);
}

void CDrawObjectListControl::OnSize(UINT type, int cx, int cy) {
  CObjectListControl::OnSize(type, cx, cy);
  AutoResize();
}

// ---------------------------------------------------------------------------
// Row displays

CObjectControlDisplay::CObjectControlDisplay(CObjectDisplay* parent) : CObjectDisplay(parent) {}
CObjectControlDisplay::~CObjectControlDisplay() = default;

// A nested display has no rows of its own, so the request climbs from parent to parent until the
// control answers. Without a parent the result is -1.
DisplayHandle CObjectControlDisplay::CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object,
                                                              int index) {
  CObjectDisplay* parent = GetParentDisplay();
  return parent != nullptr ? parent->CreateChildDisplayHandle(child, object, index) : -1;
}

void CObjectControlDisplay::DisposeChildDisplayHandle(CObjectDisplay* child) {
  if (CObjectDisplay* parent = GetParentDisplay()) parent->DisposeChildDisplayHandle(child);
}

// Deeper levels are plain CObjectControlDisplay objects, which lack the response to code 1 that
// CObjectListDisplay adds.
CObjectDisplay* CObjectControlDisplay::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CObjectControlDisplay(this) : nullptr;
}

DisplayHandle CObjectControlDisplay::GetChildDisplayHandle(CObjectDisplay* child) {
  CObjectDisplay* parent = GetParentDisplay();
  return parent != nullptr ? parent->GetChildDisplayHandle(child) : -1;
}

CObjectListDisplay::CObjectListDisplay(CObjectDisplay* parent) : CObjectControlDisplay(parent) {}
CObjectListDisplay::~CObjectListDisplay() = default;

// Code 1 is handled here by reporting this display as changed; other codes go to the base class.
bool CObjectListDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == 1) {
    DisplayChanged(this);
    return true;
  }
  return CObjectDisplay::Respond(code, sender, value1, value2);
}
