// The standard controls: static, button (push, check, radio, group, owner
// drawn), bitmap button, edit, combo box, list box, slider, progress bar and
// scroll bar, each a CWnd over the toolkit's control.
//
// A control tells its parent what the user did as the platform does:
// WM_COMMAND with its id and a notification code (BN_CLICKED, EN_CHANGE,
// CBN_SELCHANGE, LBN_SELCHANGE, ...), WM_HSCROLL / WM_VSCROLL for sliders.
// Owner-drawn buttons and statics (BS_OWNERDRAW, SS_OWNERDRAW) are painted by
// WM_DRAWITEM to the parent, which hands it back to the control's DrawItem.
// Statics ask their parent for their colours with WM_CTLCOLORSTATIC.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_GETIMAGE 0x00F6
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

class CStatic : public CWnd {
 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CButton : public CWnd {
 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  // Owner-drawn buttons draw here.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// An owner-drawn button drawn from up to four bitmaps: normal, selected
// (pressed), focused, disabled.
class CBitmapButton : public CButton {
 public:
  BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focused = 0, UINT disabled = 0);
  BOOL LoadBitmaps(LPCTSTR normal, LPCTSTR selected = nullptr, LPCTSTR focused = nullptr, LPCTSTR disabled = nullptr);
  BOOL AutoLoad(UINT id, CWnd* parent);
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void SetSel(DWORD selection, BOOL noScroll = FALSE);
  DWORD GetSel() const;
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  void LimitText(int count = 0);
  void SetLimitText(UINT count) { LimitText(static_cast<int>(count)); }
  UINT GetLimitText() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  int GetLineCount() const;
  int LineLength(int line = -1) const;
  int GetLine(int index, LPTSTR buffer, int size) const;
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  BOOL Undo();
  BOOL CanUndo() const;
  void EmptyUndoBuffer();
  void SetPasswordChar(char ch);
};

class CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetLBText(int index, LPTSTR text) const;
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  // From the item after `start` (-1: from the start): the first item whose
  // text begins with `text` (case-insensitive); FindStringExact the whole text.
  int FindString(int start, LPCTSTR text) const;
  int FindStringExact(int start, LPCTSTR text) const;
  int SelectString(int start, LPCTSTR text);
  DWORD GetEditSel() const;
  BOOL SetEditSel(int start, int end);
  BOOL LimitText(int count);
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  int SetDroppedWidth(UINT width);
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  // Owner-drawn combos (CBS_OWNERDRAWFIXED).
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
  virtual void DeleteItem(LPDELETEITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CListBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetSel(int index) const;
  int SetSel(int index, BOOL select = TRUE);
  int GetSelCount() const;
  int GetSelItems(int max, LPINT items) const;
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetText(int index, LPTSTR text) const;
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int FindString(int start, LPCTSTR text) const;
  int FindStringExact(int start, LPCTSTR text) const;
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int SetItemHeight(int index, UINT height);
  int ItemFromPoint(CPoint point, BOOL& outside) const;
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

#define TBS_HORZ 0x0000u
#define TBS_VERT 0x0002u
#define TBS_AUTOTICKS 0x0001u
#define TBS_NOTICKS 0x0010u
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

class CSliderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetPos() const;
  void SetPos(int position);
  void GetRange(int& minimum, int& maximum) const;
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  void SetRangeMin(int minimum, BOOL redraw = FALSE);
  void SetRangeMax(int maximum, BOOL redraw = FALSE);
  int SetPageSize(int size);
  int GetPageSize() const;
  int SetLineSize(int size);
  int GetLineSize() const;
  void SetTicFreq(int frequency);
  BOOL SetTic(int position);
  void ClearTics(BOOL redraw = FALSE);
};

#define PBS_SMOOTH 0x01u
#define PBS_VERTICAL 0x04u

class CProgressCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int position);
  int GetPos() const;
  int OffsetPos(int offset);
  int SetStep(int step);
  int StepIt();

 private:
  int m_lower = 0;
  int m_upper = 100;
  int m_position = 0;
  int m_step = 10;
};

class CScrollBar : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetScrollPos() const;
  int SetScrollPos(int position, BOOL redraw = TRUE);
  void GetScrollRange(LPINT minimum, LPINT maximum) const;
  void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
};

// The IP-address field: four numbers 0..255 shown as dotted text; an address
// is a 32-bit number, the first field in the most significant byte.
#define IPM_CLEARADDRESS (WM_USER + 100)
#define IPM_SETADDRESS (WM_USER + 101)
#define IPM_GETADDRESS (WM_USER + 102)
#define IPM_ISBLANK (WM_USER + 105)
#define MAKEIPADDRESS(b1, b2, b3, b4)                                                                \
  ((static_cast<DWORD>(b1) << 24) | (static_cast<DWORD>(b2) << 16) | (static_cast<DWORD>(b3) << 8) | \
   static_cast<DWORD>(b4))

class CIPAddressCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetAddress(DWORD address);
  void SetAddress(BYTE b1, BYTE b2, BYTE b3, BYTE b4);
  // The number of fields that are not blank.
  int GetAddress(DWORD& address);
  int GetAddress(BYTE& b1, BYTE& b2, BYTE& b3, BYTE& b4);
  void ClearAddress();
  BOOL IsBlank() const;
};

void DDX_IPAddress(CDataExchange* dx, int id, DWORD& value);

// The mouse capture and the cursor.
BOOL ReleaseCapture();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
