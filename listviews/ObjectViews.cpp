/*
 * Links child displays to report rows, tree items and combo box items, and carries selection,
 * check and label changes from the window back to the displays. When an object is shown,
 * CreateChildDisplay makes a display and CreateChildDisplayHandle its item. Rows and combo items
 * keep a raw display pointer as item data, while a tree display keeps its HTREEITEM. Notifications
 * use that link to find the display, update its flag and broadcast. Since the pointers are raw,
 * each control lets go of its object in OnDestroy, while its items can still be deleted, and again
 * in its destructor.
 */
#include "listviews/ObjectViews.h"

#include "corekit/persist/PersistList.h"
#include "corekit/persist/PointerList.h"

// ---------------------------------------------------------------------------
// CObjectReportControl

BEGIN_MESSAGE_MAP(CObjectReportControl, CReportCtrl)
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

CObjectReportControl::CObjectReportControl() = default;

// Virtual calls made from here reach this class's versions, because a subclass's part is already
// gone by now.
CObjectReportControl::~CObjectReportControl() {
  SetUpdating(true);
  SelectAll(false);
  SetObject(nullptr);
}

void CObjectReportControl::CreateListHeaders() {}
// With id 0, SetupImageList attaches no image list.
UINT CObjectReportControl::GetImageListResource(int&, int&) { return 0; }
CString CObjectReportControl::GetObjectText(CPersistObject*, int, bool) { return CString("Error"); }
int CObjectReportControl::GetObjectImage(CPersistObject*) { return 0; }
bool CObjectReportControl::GetObjectChecked(CPersistObject*) { return false; }
// Refuses every check change the user makes, so a subclass with check boxes has to override this
// as well as GetObjectChecked.
bool CObjectReportControl::CheckObject(CPersistObject*, bool) { return false; }

// Later calls use the row that InsertItem reports, not the index asked for, since the list may
// place the row elsewhere. The result is -1 when there is no window or the insertion fails.
DisplayHandle CObjectReportControl::CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) {
  if (child == nullptr || object == nullptr || m_hWnd == nullptr) return -1;
  // The display goes in together with the row, so GetListIndex and GetListDisplay can match the
  // two as soon as the row exists.
  int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, index, GetObjectText(object, 0, false).c_str(), 0, 0,
                       GetObjectImage(object), reinterpret_cast<LPARAM>(child));
  if (row < 0) return -1;
  int columns = UObjectRows::GetColumnCount(*this);
  // Column 0 got its text with the insertion; with three columns this fills 1 and 2.
  for (int column = 1; column < columns; ++column)
    SetItemText(row, column, GetObjectText(object, column, false).c_str());
  CheckItem(row, GetObjectChecked(object));
  return row;
}

// The row is searched for at the time of deletion, because earlier insertions and deletions shift
// row numbers. A display without a row is ignored.
void CObjectReportControl::DisposeChildDisplayHandle(CObjectDisplay* child) {
  int row = GetListIndex(child);
  if (row >= 0) DeleteItem(row, false);
}

// The handle is the row's present position, so it holds only until rows are inserted, removed or
// reordered.
DisplayHandle CObjectReportControl::GetChildDisplayHandle(CObjectDisplay* child) {
  return child != nullptr ? GetListIndex(child) : -1;
}

// The control itself is the root of the displays and has no row, so a change reported for it is
// ignored here.
void CObjectReportControl::DisplayChanged(CObjectDisplay* display) {
  if (display == nullptr || display == this || display->GetObject() == nullptr) return;
  int row = GetListIndex(display);
  int columns = UObjectRows::GetColumnCount(*this);
  if (row < 0 || columns == 0) return;
  for (int column = 0; column < columns; ++column)
    SetItemText(row, column, GetObjectText(display->GetObject(), column, false).c_str());
  CheckItem(row, GetObjectChecked(display->GetObject()));
}

// The columns must be rebuilt before the base refresh: CreateChildDisplayHandle and DisplayChanged
// take the number of texts from the column count, so a row made without columns would get only its
// first text.
void CObjectReportControl::Refresh() {
  RemoveListHeaders();
  CreateListHeaders();
  CTopObjectDisplay::Refresh();
}

CObjectDisplay* CObjectReportControl::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CObjectListDisplay(this) : nullptr;
}

void CObjectReportControl::SelectChild(CObjectDisplay* child, bool selected) {
  if (child == nullptr) return;
  child->SetSelected(selected);
  int row = GetListIndex(child);
  // Read before SetItemState below alters it. For an unselected row and selected = true the two
  // differ, so OnItemchanged makes the announcement; for a row already selected the list reports
  // no selection change, so the base class makes it.
  bool rowSelected = row >= 0 && (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  // A row that changes announces itself (OnItemchanged); otherwise the
  // announcement is made here: once either way.
  if (row < 0 || rowSelected == selected) CTopObjectDisplay::SelectChild(child, selected);
  if (row >= 0) CListCtrl::SetItemState(row, selected ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// The list draws from the image list through its handle and takes no copy, so the images are kept
// in a member.
void CObjectReportControl::SetupImageList() {
  int width = 48;
  int height = 48;
  if (UObjectRows::BuildImageList(mImageList, GetImageListResource(width, height), width, height))
    SetImageList(&mImageList);
}

// Deleting column 0 moves the others down, so the index stays 0. Stopping at a failed deletion
// prevents an endless loop.
void CObjectReportControl::RemoveListHeaders() {
  while (GetColumnCount() > 0)
    if (!DeleteColumn(0)) break;
}

// A linear search over the item data, so each DisplayChanged costs one pass through the rows in
// the worst case.
int CObjectReportControl::GetListIndex(CObjectDisplay* display) {
  if (display == nullptr) return -1;
  int count = GetItemCount(RC_ITEM_ALL);
  for (int i = 0; i < count; ++i)
    if (GetItemData(i) == reinterpret_cast<DWORD_PTR>(display)) return i;
  return -1;
}

// The notification handlers pass their row numbers in unchecked and rely on this range test; -1
// gives null.
CObjectDisplay* CObjectReportControl::GetListDisplay(int index) {
  if (index < 0 || index >= GetItemCount(RC_ITEM_ALL)) return nullptr;
  return reinterpret_cast<CObjectDisplay*>(GetItemData(index));
}

// Writes only on a difference, because every state change makes the list send its changing and
// changed notices back to this control.
void CObjectReportControl::CheckItem(int index, bool checked) {
  if (IsItemChecked(index) != checked) UObjectRows::WriteCheck(*this, index, checked);
}

bool CObjectReportControl::IsItemChecked(int index) { return UObjectRows::IsItemChecked(*this, index); }

bool CObjectReportControl::GetCellRect(CPoint& point, CRect& rect, int& row, int& column) {
  return UObjectRows::GetCellRect(*this, point, rect, row, column);
}

// The cast is needed because the shared helper takes a non-const list, while the overridden method
// is const.
INT_PTR CObjectReportControl::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  return UObjectRows::ToolHitTest(*const_cast<CObjectReportControl*>(this), point, info);
}

// The notice is left pointing at the text after this returns, so the buffer is a member and not a
// local. GetObjectText is told the text is for a tool tip.
BOOL CObjectReportControl::OnToolTipNotify(UINT, NMHDR* header, LRESULT* result) {
  return UObjectRows::AnswerToolTip(
      header, result, mToolTipText, [this](int row) { return GetListDisplay(row); },
      [this](CPersistObject* object, int column) { return GetObjectText(object, column, true); });
}

BOOL CObjectReportControl::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= static_cast<LONG>(LVS_SHOWSELALWAYS);
  UObjectRows::AdjustStyles(cs);
  return CReportCtrl::PreCreateWindow(cs);
}

// The base class comes first; its -1 makes the window creation fail, and then no images are
// loaded.
int CObjectReportControl::OnCreate(LPCREATESTRUCT cs) {
  if (CReportCtrl::OnCreate(cs) == -1) return -1;
  SetupImageList();
  return 0;
}

// Runs while the window still exists, so the rows can be deleted. The selection is cleared before
// the object is released because OnItemchanged reads display pointers from the rows.
void CObjectReportControl::OnDestroy() {
  SelectAll(false);
  SetObject(nullptr);
  CReportCtrl::OnDestroy();
}

void CObjectReportControl::OnClose() {
  SelectAll(false);
  SetObject(nullptr);
  CReportCtrl::OnClose();
}

// OnItemchanged hands the same CheckObject to ApplyCheck once the change is made, so an override
// may be asked twice for one click and must accept a state already applied.
void CObjectReportControl::OnItemchanging(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLISTVIEW*>(header);
  *result = UObjectRows::OfferCheck(info, GetListDisplay(info->iItem), [this](CPersistObject* object, bool checked) {
    return CheckObject(object, checked);
  });
}

void CObjectReportControl::OnItemchanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMLISTVIEW*>(header);
  CObjectDisplay* display = GetListDisplay(info->iItem);
  if (display == nullptr) return;
  if ((info->uChanged & LVIF_STATE) != 0) {
    bool was = (info->uOldState & LVIS_SELECTED) != 0;
    bool now = (info->uNewState & LVIS_SELECTED) != 0;
    // State notices also come for focus and check changes; comparing the selected bit keeps those
    // from being announced as selection.
    if (was != now) {
      display->SetSelected(now);
      // The flag is a local, so a listener must read it during the broadcast and not keep the
      // pointer.
      Broadcast(kDisplaySelectionMessage, display, &now);
    }
  }
  // On a refusal the box is set back to what the object itself reports.
  if (!UObjectRows::ApplyCheck(info, display,
                               [this](CPersistObject* object, bool checked) { return CheckObject(object, checked); }))
    CheckItem(info->iItem, GetObjectChecked(display->GetObject()));
}

void CObjectReportControl::OnDblclk(NMHDR*, LRESULT* result) { *result = 0; }

// The result 0 makes the list discard the typed label; the row takes its text from GetObjectText
// when the object reports its change.
void CObjectReportControl::OnEndlabeledit(NMHDR* header, LRESULT* result) {
  *result = 0;
  UObjectRows::EndLabelEdit(header, [this](int row) { return GetListDisplay(row); });
}

// ---------------------------------------------------------------------------
// Tree displays

namespace {

// The starting display is not counted. With A and its child A1 selected and a sibling B not, the
// result is 2.
int CountSelected(CObjectDisplay* display) {
  int count = 0;
  for (int i = 0; i < display->GetChildDisplayCount(); ++i) {
    CObjectDisplay* child = display->GetChildDisplay(i);
    if (child->IsSelected()) ++count;
    count += CountSelected(child);
  }
  return count;
}

// Only appends, since the recursion shares one list; the callers empty it first.
void CollectSelected(CObjectDisplay* display, CPointerList& list) {
  for (int i = 0; i < display->GetChildDisplayCount(); ++i) {
    CObjectDisplay* child = display->GetChildDisplay(i);
    if (child->IsSelected()) list.Add(child);
    CollectSelected(child, list);
  }
}

// Looks into a child's subtree before going on to the next sibling, so a selected grandchild under
// the first child wins over a selected second child.
CObjectDisplay* FirstSelected(CObjectDisplay* display) {
  for (int i = 0; i < display->GetChildDisplayCount(); ++i) {
    CObjectDisplay* child = display->GetChildDisplay(i);
    if (child->IsSelected()) return child;
    if (CObjectDisplay* inner = FirstSelected(child)) return inner;
  }
  return nullptr;
}

}  // namespace

CObjectTreeDisplay::CObjectTreeDisplay(CObjectDisplay* parent) : CObjectControlDisplay(parent) {}
CObjectTreeDisplay::~CObjectTreeDisplay() = default;

void CObjectTreeDisplay::SelectChild(CObjectDisplay* child, bool selected) {
  if (CObjectDisplay* parent = GetParentDisplay()) parent->SelectChild(child, selected);
}

int CObjectTreeDisplay::GetSelectionCount() { return CountSelected(this); }

void CObjectTreeDisplay::GetSelection(CPointerList& list) {
  list.RemoveAll();
  CollectSelected(this, list);
}

CObjectDisplay* CObjectTreeDisplay::GetSelection() { return FirstSelected(this); }

// The new display gets this one as its parent, which is how CreateChildDisplayHandle finds the
// item to insert under.
CObjectDisplay* CObjectTreeDisplay::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CObjectTreeDisplay(this) : nullptr;
}

// ---------------------------------------------------------------------------
// CObjectTreeControl

BEGIN_MESSAGE_MAP(CObjectTreeControl, CTreeCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelchanged)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndlabeledit)
ON_MESSAGE(kPersistObjectHitTestMessage, OnHitTest)
END_MESSAGE_MAP()

CObjectTreeControl::CObjectTreeControl() { SetSingleSelection(true); }

// The drop target is revoked first, so no drop can arrive while the tree is being emptied.
CObjectTreeControl::~CObjectTreeControl() {
  mDropTarget.Revoke();
  SetUpdating(true);
  SetObject(nullptr);
}

CString CObjectTreeControl::GetObjectText(CPersistObject*, int, bool) { return CString("Error"); }
int CObjectTreeControl::GetObjectImage(CPersistObject*) { return 0; }
UINT CObjectTreeControl::GetImageListResource(int&, int&) { return 0; }

// Returns 0 for no item, where the list controls return -1, because this handle is a pointer and
// not a row number.
DisplayHandle CObjectTreeControl::CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int) {
  auto* display = dynamic_cast<CObjectTreeDisplay*>(child);
  if (display == nullptr || display->GetParentDisplay() == nullptr || object == nullptr || m_hWnd == nullptr) return 0;
  HTREEITEM parent = TVI_ROOT;
  // Displays directly under the control go to the root. Deeper ones need their parent's item, so a
  // parent has to be inserted before its children.
  if (display->GetParentDisplay() != this) {
    auto* above = dynamic_cast<CObjectTreeDisplay*>(display->GetParentDisplay());
    if (above == nullptr || above->GetTreeItem() == nullptr) return 0;
    parent = above->GetTreeItem();
  }
  int image = GetObjectImage(object);
  // The image is passed twice, for the normal and the selected state.
  HTREEITEM item = InsertItem(GetObjectText(object, 0, false).c_str(), image, image, parent, TVI_LAST);
  display->SetTreeItem(item);
  return reinterpret_cast<DisplayHandle>(item);
}

void CObjectTreeControl::DisposeChildDisplayHandle(CObjectDisplay* child) {
  auto* display = dynamic_cast<CObjectTreeDisplay*>(child);
  if (display == nullptr || display->GetTreeItem() == nullptr) return;
  // The tree removes all items below this one too, so displays further down must give up their
  // items first or they would keep dead handles.
  DeleteItem(display->GetTreeItem());
  // Makes a second disposal do nothing and stops later children from being inserted under the
  // deleted item.
  display->SetTreeItem(nullptr);
}

CObjectDisplay* CObjectTreeControl::CreateChildDisplay(CPersistObject* object) {
  return object != nullptr ? new CObjectTreeDisplay(this) : nullptr;
}

DisplayHandle CObjectTreeControl::GetChildDisplayHandle(CObjectDisplay* child) {
  auto* display = dynamic_cast<CObjectTreeDisplay*>(child);
  return display != nullptr ? reinterpret_cast<DisplayHandle>(display->GetTreeItem()) : 0;
}

int CObjectTreeControl::GetSelectionCount() { return CountSelected(this); }

void CObjectTreeControl::GetSelection(CPointerList& list) {
  list.RemoveAll();
  CollectSelected(this, list);
}

CObjectDisplay* CObjectTreeControl::GetSelection() { return FirstSelected(this); }

void CObjectTreeControl::SetupImageList() {
  int width = 48;
  int height = 48;
  if (UObjectRows::BuildImageList(mImageList, GetImageListResource(width, height), width, height))
    SetImageList(&mImageList, TVSIL_NORMAL);
}

CObjectDisplay* CObjectTreeControl::GetTreeDisplay(HTREEITEM item) {
  // A display without an item also has handle 0, so a null item must not reach the search.
  if (item == nullptr) return nullptr;
  return FindDisplayFromHandle(reinterpret_cast<DisplayHandle>(item));
}

CObjectDisplay* CObjectTreeControl::GetHitDisplay(CPoint point) {
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  // HitTest also reports an item for points on its indent, its button or to its right; only the
  // icon, label and state image count as a hit.
  if (item == nullptr || (flags & TVHT_ONITEM) == 0) return nullptr;
  return GetTreeDisplay(item);
}

BOOL CObjectTreeControl::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= static_cast<LONG>(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  UObjectRows::AdjustStyles(cs);
  return CTreeCtrl::PreCreateWindow(cs);
}

int CObjectTreeControl::OnCreate(LPCREATESTRUCT cs) {
  if (CTreeCtrl::OnCreate(cs) == -1) return -1;
  // Registration needs the window handle, so it follows the base creation.
  mDropTarget.Register(this);
  SetupImageList();
  return 0;
}

void CObjectTreeControl::OnDestroy() {
  mDropTarget.Revoke();
  // Deleting items can move the tree's selection, and the owner should not get selection messages
  // for that.
  StopBroadcasting();
  SetObject(nullptr);
  // A window made again announces its selection again.
  StartBroadcasting();
  CTreeCtrl::OnDestroy();
}

void CObjectTreeControl::OnLButtonDown(UINT, CPoint point) {
  // The tree handles the press first, so selection and expansion are done before the item under
  // the point is looked up for dragging.
  Default();
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  CRect rect;
  if (item == nullptr || (flags & TVHT_ONITEM) == 0 || !GetItemRect(item, &rect, TRUE)) return;
  CObjectDisplay* display = GetTreeDisplay(item);
  if (display == nullptr || display->GetObject() == nullptr) return;
  COleDataSource source;
  SPersistObjectDragData drag = UPersistObjectDrag::Cache(source, display->GetObject());
  // Returns only when the drag has ended, so the source can live on the stack and Leave can be
  // given the result of Cache afterwards.
  source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  UPersistObjectDrag::Leave(drag);
}

void CObjectTreeControl::OnSelchanged(NMHDR*, LRESULT* result) {
  *result = 0;
  CObjectDisplay* display = GetTreeDisplay(GetSelectedItem());
  if (display == nullptr) return;
  // The old selection flags are cleared with broadcasting stopped, so the owner hears of the newly
  // selected display and gets no message for the one before.
  StopBroadcasting();
  SelectAll(false);
  StartBroadcasting();
  display->Select(true);
}

// The result 0 makes the tree discard the typed label. A cancelled edit arrives with a null text,
// which is passed on unchanged.
void CObjectTreeControl::OnEndlabeledit(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
  if (info->item.hItem == nullptr) return;
  if (CObjectDisplay* display = GetTreeDisplay(info->item.hItem)) display->SetObjectText(info->item.pszText, 0);
}

// The answer goes into the structure, and the return value is 0 either way. On a miss the object
// field is left untouched, so the sender must set it to null beforehand and give the point in
// client coordinates.
LRESULT CObjectTreeControl::OnHitTest(WPARAM, LPARAM lParam) {
  auto* hit = reinterpret_cast<SPersistObjectHit*>(lParam);
  if (hit == nullptr) return 0;
  if (CObjectDisplay* display = GetHitDisplay(CPoint(hit->x, hit->y))) hit->object = display->GetObject();
  return 0;
}

// ---------------------------------------------------------------------------
// CObjectComboBox

BEGIN_MESSAGE_MAP(CObjectComboBox, CComboBox)
ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelchange)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CObjectComboBox::CObjectComboBox() = default;

CObjectComboBox::~CObjectComboBox() {
  SetUpdating(true);
  SetObject(nullptr);
}

CString CObjectComboBox::GetObjectText(CPersistObject*, bool) { return CString(); }

// AddString reports where the string ended up, which in a sorted box depends on the text, so that
// index receives the display pointer. A negative result is an error code and is returned as it is.
DisplayHandle CObjectComboBox::CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int) {
  if (child == nullptr || object == nullptr || m_hWnd == nullptr) return -1;
  int index = AddString(GetObjectText(object, false).c_str());
  if (index >= 0) SetItemData(index, reinterpret_cast<DWORD_PTR>(child));
  return index;
}

void CObjectComboBox::DisposeChildDisplayHandle(CObjectDisplay* child) {
  int index = GetListIndex(child);
  if (index >= 0) DeleteString(static_cast<UINT>(index));
}

DisplayHandle CObjectComboBox::GetChildDisplayHandle(CObjectDisplay* child) { return GetListIndex(child); }

// Without a window there are no items to ask for, which lets the destructor release the object
// after the window has gone.
int CObjectComboBox::GetListIndex(CObjectDisplay* display) {
  if (display == nullptr || m_hWnd == nullptr) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (GetItemData(i) == reinterpret_cast<DWORD_PTR>(display)) return i;
  return -1;
}

// GetCurSel gives -1 when nothing is selected, and that becomes null here.
CObjectDisplay* CObjectComboBox::GetListDisplay(int index) {
  if (index < 0 || m_hWnd == nullptr || index >= GetCount()) return nullptr;
  return reinterpret_cast<CObjectDisplay*>(GetItemData(index));
}

void CObjectComboBox::SelectChild(CObjectDisplay* child, bool selected) {
  // SetCurSel sends no CBN_SELCHANGE, so unlike in the report control the base class makes the
  // announcement each time.
  CTopObjectDisplay::SelectChild(child, selected);
  int index = GetListIndex(child);
  if (index >= 0) SetCurSel(index);
}

BOOL CObjectComboBox::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= static_cast<LONG>(WS_VSCROLL);
  return CComboBox::PreCreateWindow(cs);
}

// By now the box has already moved to the new item, so the previous one is found through the
// displays' own flags. Going from A to B broadcasts A with false, then B with true.
void CObjectComboBox::OnSelchange() {
  if (CObjectDisplay* previous = CTopObjectDisplay::GetSelection()) {
    previous->SetSelected(false);
    bool no = false;
    Broadcast(kDisplaySelectionMessage, previous, &no);
  }
  if (CObjectDisplay* current = GetListDisplay(GetCurSel())) {
    current->SetSelected(true);
    bool yes = true;
    Broadcast(kDisplaySelectionMessage, current, &yes);
  }
}

// The object is released before the base handler runs, while the box can still find and delete its
// strings.
void CObjectComboBox::OnDestroy() {
  SetObject(nullptr);
  CComboBox::OnDestroy();
}
