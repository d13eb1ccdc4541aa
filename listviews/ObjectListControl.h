// List controls that show a persistent object's child list, one row per
// child, and keep the rows in step with the list.
//
// Each control is at once the list control and the root of a display tree
// (CTopObjectDisplay): the owner calls SetObject with the object whose
// children are the rows; every row belongs to one child display, which
// listens to its object. Items added to or removed from the list ('lisu',
// 'lisv') add and remove rows; a child display that hears its object changed
// calls DisplayChanged, which refreshes its row. A subclass chooses the
// columns, texts, images and check states and never touches the items
// itself.
//
//   CObjectListControl      rows are real list items; an item's data is its
//                           row's child display
//   CFastObjectListControl  an owner-data list: row i is child display i, and
//                           the list asks for a cell's text and image only
//                           when it paints it
//   CDrawObjectListControl  rows drawn by the subclass (DrawObject)
//
// Check boxes are the row's state image (bits 12 to 15 of the item state; 2
// in bits 12 and 13 means checked). A check the user changes is offered to
// CheckObject before it takes effect; a refusal leaves the box as it was.
// Selection reaches the owner as the top display's broadcast
// kDisplaySelectionMessage (3499634) with the child display and a bool* of its
// new selected flag. Cell tool tips have the id ((row + 1) << 16) | (column + 1).
//
// User-interface thread only; the updating and refreshing flags guard
// against the notifications the list sends while the control changes it.
#pragma once

#include <functional>

#include "corekit/persist/ObjectDisplay.h"
#include "corekit/persist/PersistObject.h"
#include "platform/mfc/Windows.h"

// The texts the tool tip is given: 259 wide characters or 519 bytes and the
// terminator.
constexpr int kToolTipBufferSize = 520;

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character
// and puts it into `out` with a terminator (`out` holds bytes + 1).
void CopyToolTipText(const char* text, char* out, int bytes);
// The text as UTF-16 in `out`, at most `units` code units and a terminator.
void CopyToolTipText(const char* text, char16_t* out, int units);

// The row mechanics that the object list controls and the object report
// control share, on any list control.
class UObjectRows {
 public:
  // Bits 12 and 13 of the state hold 2.
  static bool IsCheckedState(UINT state);
  // A notice of a change whose check state differs from the old one.
  static bool IsCheckChange(const NMLISTVIEW* info);
  static bool IsItemChecked(CListCtrl& list, int index);
  // Writes 2 (checked) or 1 into bits 12 and 13, keeping bits 14 and 15.
  static void WriteCheck(CListCtrl& list, int index, bool checked);
  static void RemoveColumns(CListCtrl& list);
  static int GetColumnCount(CListCtrl& list);
  static bool GetCellRect(CListCtrl& list, CPoint& point, CRect& rect, int& row, int& column);
  static INT_PTR ToolHitTest(CListCtrl& list, CPoint point, TOOLINFO* info);
  // The row and column a tool-tip notice names; false for the id 0.
  static bool GetToolCell(const NMHDR* header, int& row, int& column);
  // Points the notice at the text, copied into the buffer (single-byte or
  // wide as the notice asks).
  static void FillToolTip(NMHDR* header, const CString& text, char* buffer);
  // Styles of the object views: a border becomes a client edge.
  static void AdjustStyles(CREATESTRUCT& cs);
  // The row images: a list of that size from the bitmap resource, black
  // as the mask colour; false (and the list empty) without an id.
  static bool BuildImageList(CImageList& list, UINT id, int width, int height);

  // The handlers both list views share; a row's display and the subclass's
  // answers come through the functions.
  using RowDisplay = std::function<CObjectDisplay*(int row)>;
  using CellText = std::function<CString(CPersistObject* object, int column)>;
  using Check = std::function<bool(CPersistObject* object, bool checked)>;
  // A check change offered to the row's object before it takes effect: 1 to
  // refuse it. The display hears nothing of its object meanwhile.
  static LRESULT OfferCheck(const NMLISTVIEW* info, CObjectDisplay* display, const Check& check);
  // After a check change: false when the object refused it.
  static bool ApplyCheck(const NMLISTVIEW* info, CObjectDisplay* display, const Check& check);
  // The edited text (null: cancelled) to the row's display.
  static void EndLabelEdit(NMHDR* header, const RowDisplay& rowDisplay);
  // Answers a tool-tip notice with the text of the cell it names.
  static BOOL AnswerToolTip(NMHDR* header, LRESULT* result, char* buffer, const RowDisplay& rowDisplay,
                            const CellText& text);
};

class CObjectListControl : public CListCtrl, public CTopObjectDisplay {
 public:
  CObjectListControl();
  ~CObjectListControl() override;

  // What a subclass chooses.
  virtual void CreateListHeaders();
  // The bitmap resource of the row images; may change the image size, which
  // comes in as 48 by 48. 0: no image list.
  virtual UINT GetImageListResource(int& width, int& height);
  virtual CString GetObjectText(CPersistObject* object, int column, bool forToolTip);
  virtual int GetObjectImage(CPersistObject* object);
  virtual bool GetObjectChecked(CPersistObject* object);
  // Applies a check state the user chose; false refuses it.
  virtual bool CheckObject(CPersistObject* object, bool checked);
  // Brings one row up to date.
  virtual void RefreshOneDisplay(CObjectDisplay* display);

  // The display tree's side.
  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) override;
  void DisposeChildDisplayHandle(CObjectDisplay* child) override;
  void DisplayChanged(CObjectDisplay* display) override;
  void Refresh() override;
  void RemoveChildren() override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override;
  void SelectChild(CObjectDisplay* child, bool selected) override;

  void SetupImageList();
  void RemoveListHeaders();
  // -1 for null or a display without a row.
  int GetListIndex(CObjectDisplay* display);
  CObjectDisplay* GetListDisplay(int index);
  void CheckItem(int index, bool checked);
  bool IsItemChecked(int index);
  // The row and column under a point (client coordinates) and the cell's
  // rectangle; false when no row is there.
  bool GetCellRect(CPoint& point, CRect& rect, int& row, int& column);
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;
  CImageList& GetRowImages() { return mImageList; }

 protected:
  // The display of a row: its item data here, its position in the fast list.
  virtual CObjectDisplay* GetRowDisplay(int row);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnItemchanging(NMHDR* header, LRESULT* result);
  afx_msg void OnItemchanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDblclk(NMHDR* header, LRESULT* result);
  afx_msg void OnEndlabeledit(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnToolTipNotify(UINT id, NMHDR* header, LRESULT* result);
  // Empties the tree as the window goes (destroy and close).
  void ReleaseObject();

  bool mUpdating = false;
  bool mRefreshing = false;
  CImageList mImageList;
  alignas(char16_t) char mToolTipText[kToolTipBufferSize] = {};

  DECLARE_MESSAGE_MAP()
};

// Owner data: the control only tells the list how many rows there are.
class CFastObjectListControl : public CObjectListControl {
 public:
  CFastObjectListControl();
  ~CFastObjectListControl() override;

  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) override;
  void DisposeChildDisplayHandle(CObjectDisplay* child) override;
  void SyncDisplays() override;
  CObjectDisplay* FindDisplayFromHandle(DisplayHandle handle) override;
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override;
  void RefreshOneDisplay(CObjectDisplay* display) override;

 protected:
  CObjectDisplay* GetRowDisplay(int row) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnGetdispinfo(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()
};

class CDrawObjectListControl : public CObjectListControl {
 public:
  CDrawObjectListControl();
  ~CDrawObjectListControl() override;

  virtual void DrawObject(CDC& dc, CRect& rect, CObjectDisplay* display);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // Column 0 as wide as the client area less 4 pixels.
  void AutoResize();

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);

  DECLARE_MESSAGE_MAP()
};

// A display that hands the rows of its own children up to its parent.
class CObjectControlDisplay : public CObjectDisplay {
 public:
  explicit CObjectControlDisplay(CObjectDisplay* parent = nullptr);
  CObjectControlDisplay(const CObjectControlDisplay& other) = default;
  ~CObjectControlDisplay() override;

  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) override;
  void DisposeChildDisplayHandle(CObjectDisplay* child) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override;
};

// The display of one row: an object loaded anew refreshes the row.
class CObjectListDisplay : public CObjectControlDisplay {
 public:
  explicit CObjectListDisplay(CObjectDisplay* parent = nullptr);
  CObjectListDisplay(const CObjectListDisplay& other) = default;
  ~CObjectListDisplay() override;

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
};
