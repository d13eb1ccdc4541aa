// The system's list control in report view: a column set given as one text,
// per-cell text and background colours, in-place editing with keyboard
// navigation, three check-box modes, row queries by state flags, moving and
// swapping rows, and sorting by a clicked column with the type-aware
// comparison of ReportRules.h, separated blocks sorted on their own.
//
// Every row inserted through this class carries a record as its list
// parameter (the caller's item data and the colours of its cells); the record
// moves with its row when rows are sorted, moved or swapped. The parent hears
// of user changes through three messages, sent (not posted):
//   42768 check changed (wParam row, lParam the mouse message)
//   42769 sorted        (wParam column, lParam 1 ascending, 0 descending)
//   42770 edited        (wParam row, lParam column)
//
// User-interface thread only.
#pragma once

#include <vector>

#include "platform/mfc/Windows.h"

enum : UINT {
  kReportCheckChangedMessage = 42768,
  kReportSortedMessage = 42769,
  kReportEditedMessage = 42770,
};

// Row state flags, as selection criteria and as states to set.
enum : DWORD {
  RC_ITEM_ALL = 0x01,
  RC_ITEM_SELECTED = 0x02,
  RC_ITEM_UNSELECTED = 0x04,
  RC_ITEM_CHECKED = 0x08,
  RC_ITEM_UNCHECKED = 0x10,
  RC_ITEM_FOCUSED = 0x20,
  RC_ITEM_UNFOCUSED = 0x40,
};

// Check-box styles: none, free, at most one row checked, shown but fixed.
enum : int { RC_CHKBOX_NONE = 0, RC_CHKBOX_NORMAL = 1, RC_CHKBOX_SINGLE = 2, RC_CHKBOX_DISABLED = 3 };

class CReportCtrl : public CListCtrl {
 public:
  CReportCtrl();
  CReportCtrl(const CReportCtrl&) = delete;
  CReportCtrl& operator=(const CReportCtrl&) = delete;
  ~CReportCtrl() override;

  // A null rectangle means the parent's client rectangle.
  virtual bool Create(CWnd* parent, UINT id, const RECT* rect = nullptr, DWORD style = WS_BORDER | WS_TABSTOP);
  DWORD SetExtendedStyle(DWORD style);
  bool ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  bool ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  void SetGridLines(bool on);
  void ResizeToFitParent();
  CEdit* GetEditControl() { return &mEdit; }

  // Columns and header.
  bool SetColumnHeader(const char* text);
  int InsertColumn(int index, const LVCOLUMN* column);
  int InsertColumn(int index, const char* title, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  bool DeleteColumn(int index);
  bool DeleteAllColumns();
  int GetColumnCount() const;
  bool HasColumnHeader() const;
  bool SetSortable(bool sortable);
  bool IsSortable() const;
  int GetSortedColumn() const { return mSortedColumn; }
  bool IsSortAscending() const { return mSortAscending; }
  bool SetHeaderText(int column, const char* text);
  CString GetHeaderText(int column) const;
  // The image beside a column's title (on its right unless left); the
  // header takes the small-image list when it has none.
  bool SetHeaderImage(int column, int image, bool left = true);
  int GetHeaderImage(int column) const;
  CImageList* SetHeaderImageList(CImageList* list);
  // The owned header list, made from the bitmap in 16-pixel images.
  CImageList* SetHeaderImageList(UINT bitmapId, COLORREF mask = RGB(255, 0, 255));

  // Images.
  CImageList* SetImageList(CImageList* list);
  CImageList* SetImageList(UINT bitmapId, COLORREF mask = RGB(255, 0, 255));
  CImageList* GetImageList() const;
  bool SetItemImage(int row, int column, int image);
  int GetItemImage(int row, int column) const;

  // Rows.
  int InsertItem(int index, const char* text);
  int InsertItem(int index, const char* text, int image);
  int InsertItem(const LVITEM* item);
  int InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image, LPARAM param);
  int InsertItemEx(int index, const char* text, ...);
  bool DeleteItem(int row, bool selectNext = false);
  int DeleteAllItems(DWORD states = RC_ITEM_ALL);
  bool SetItemText(int row, int column, const char* text);
  bool SetItemText(int row, int column, char ch);
  bool SetItemText(int row, int column, int value);
  bool SetItemText(int row, int column, long value) { return SetItemText(row, column, static_cast<int>(value)); }
  bool SetItemText(int row, int column, unsigned int value);
  bool SetItemText(int row, int column, unsigned long value) {
    return SetItemText(row, column, static_cast<unsigned int>(value));
  }
  bool SetItemText(int row, int column, double value, int precision = -1);
  bool SetItemData(int row, DWORD_PTR data);
  DWORD_PTR GetItemData(int row) const;
  bool GetItem(LVITEM* item) const;
  bool SetItem(const LVITEM* item);
  bool SetItem(int row, int column, UINT mask, const char* text, int image, UINT state, UINT stateMask, LPARAM param);
  int MoveTo(int row, int target);
  int MoveUp(int row, int count = 1) { return MoveTo(row, row - count); }
  int MoveDown(int row, int count = 1) { return MoveTo(row, row + count); }
  int MoveToTop(int row) { return MoveTo(row, -1); }
  int MoveToBottom(int row) { return MoveTo(row, 0x7FFFFFFF); }
  bool SwapItems(int a, int b);

  // Row states.
  DWORD GetItemStates(int row) const;
  bool ExamItemStates(int row, DWORD flags) const;
  int GetItemCount(DWORD flags = RC_ITEM_ALL) const;
  int GetFirstItem(DWORD flags, int after = -1) const;
  int GetLastItem(DWORD flags, int before = -1) const;
  bool SetItemStates(int row, DWORD flags);
  int SetAllItemStates(DWORD criterion, DWORD flags);
  void InvertItems(int type);
  bool SetCheck(int row, bool check = true);
  void SetCheckboxeStyle(int style = RC_CHKBOX_NORMAL);
  int GetCheckboxStyle() const { return mCheckboxStyle; }

  // Colours (0xFFFFFFFF: the system's window-text / window colour).
  void SetItemTextColor(int row = -1, int column = -1, COLORREF colour = 0xFFFFFFFF, bool redraw = true);
  void SetItemBkColor(int row = -1, int column = -1, COLORREF colour = 0xFFFFFFFF, bool redraw = true);
  COLORREF GetItemTextColor(int row, int column) const;
  COLORREF GetItemBkColor(int row, int column) const;

  // Editing and sorting.
  void SetEditable(bool editable = true);
  bool IsEditable() const { return mEditable; }
  bool StartEdit(int row, int column);
  bool EndEdit(bool commit = true);
  bool IsEditing() const;
  int GetEditItem() const { return mEditItem; }
  int GetEditColumn() const { return mEditColumn; }
  void SetSortSeparator(const char* separator);
  const char* GetSortSeparator() const { return mHasSeparator ? mSeparator.c_str() : nullptr; }
  void SortItems(int column, bool ascending);

  // What the user's actions reach: a click on a header, a mouse button on a
  // cell, a key.
  void OnHeaderClick(int column);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  struct SItemRecord {
    DWORD_PTR data = 0;
    std::vector<COLORREF> text;
    std::vector<COLORREF> background;
  };
  // One row's whole contents, to move it around.
  struct SRowContents {
    DWORD states = 0;
    SItemRecord* record = nullptr;
    std::vector<CString> texts;
    std::vector<int> images;
  };

  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMButtonDown(UINT flags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);

  void MouseClick(UINT message, CPoint point);
  void CheckMonitor(int row, bool before, bool after, UINT message);
  void EnsureSingleCheck(int row);
  SItemRecord* GetRecord(int row) const;
  SItemRecord* NewRecord(DWORD_PTR data) const;
  void FreeRecord(int row);
  bool IsValidRow(int row) const { return row >= 0 && row < CListCtrl::GetItemCount(); }
  bool IsValidColumn(int column) const { return column >= 0 && column < GetColumnCount(); }
  bool IsEditingCell() const { return IsEditing(); }
  void ForgetSort() { mSortedColumn = -1, mSortAscending = true; }
  SRowContents TakeRow(int row) const;
  void PutRow(int row, const SRowContents& contents);
  bool PlainSetText(int row, int column, const char* text);
  static DWORD Forced(DWORD style) { return (style & ~0x2202u) | 0x50300001u; }

  CEdit mEdit;
  std::string mSeparator;
  bool mHasSeparator = false;
  bool mEditable = false;
  int mEditItem = -1;
  int mEditColumn = -1;
  int mCheckboxStyle = RC_CHKBOX_NORMAL;
  int mEditAlignment = 0;
  CImageList mItemImages;
  CImageList mHeaderImages;
  int mSortedColumn = -1;
  bool mSortAscending = true;

  DECLARE_MESSAGE_MAP()
};
