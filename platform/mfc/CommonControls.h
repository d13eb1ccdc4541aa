// The common controls: image lists, the list control in report view with its
// header, the tab control, tooltips and the tree control.
//
// The list control keeps its rows itself (texts per column, images, states,
// item data) and shows them through a virtual list of the toolkit, so that
// what the program sets is what it reads back and every change notifies the
// parent as the platform does (LVN_ITEMCHANGING / LVN_ITEMCHANGED, with the
// old and new states; NM_CLICK, NM_DBLCLK, NM_RCLICK, LVN_COLUMNCLICK,
// LVN_KEYDOWN, LVN_DELETEITEM). Colours per cell come from the custom-draw
// notification (NM_CUSTOMDRAW, reflected to the control first): the
// control's answer to each sub-item's pre-paint stage colours that cell.
// Check boxes (LVS_EX_CHECKBOXES) are state image 1 (unchecked) and 2
// (checked) in the bits 0xF000 of the item state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

class wxImageList;
struct HIMAGELIST__;
typedef HIMAGELIST__* HIMAGELIST;

#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
#define ILC_COLORDDB 0x00FEu
#define ILC_COLOR4 0x0004u
#define ILC_COLOR8 0x0008u
#define ILC_COLOR16 0x0010u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u
#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

class CImageList {
 public:
  CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  virtual ~CImageList();

  HIMAGELIST m_hImageList = nullptr;
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }  // NOLINT
  static CImageList* FromHandle(HIMAGELIST list);

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // Images of `cx` pixels side by side in a bitmap resource; the mask colour
  // is transparent (CLR_NONE: none).
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL DeleteImageList();
  int GetImageCount() const;
  int Add(CBitmap* bitmap, COLORREF mask);
  int Add(CBitmap* bitmap, CBitmap* mask);
  int Add(HICON icon);
  BOOL Remove(int index);
  BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
  int Replace(int index, HICON icon);
  HICON ExtractIcon(int index);
  BOOL Draw(CDC* dc, int index, POINT point, UINT style);
  COLORREF SetBkColor(COLORREF colour);
  BOOL GetIconSize(int* cx, int* cy) const;
  wxImageList* GetToolkitList() const;
};

// Header items.
#define HDI_WIDTH 0x0001u
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u
#define HDI_LPARAM 0x0008u
#define HDI_IMAGE 0x0020u
#define HDI_ORDER 0x0080u
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_STRING 0x4000
#define HDS_BUTTONS 0x0002u

struct HDITEM {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};
typedef HDITEM* LPHDITEM;

class CListCtrl;

// The header of a list control: its columns, as the header sees them.
class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const;
  BOOL GetItem(int index, HDITEM* item) const;
  BOOL SetItem(int index, HDITEM* item);
  CImageList* SetImageList(CImageList* list);
  CImageList* GetImageList() const;
  BOOL GetItemRect(int index, LPRECT rect) const;
  CListCtrl* m_list = nullptr;
  CImageList* m_imageList = nullptr;
};

// List items and columns.
#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIF_INDENT 0x0010u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u
#define LVIS_STATEIMAGEMASK 0xF000u
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVNI_BELOW 0x0200u
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCF_IMAGE 0x0010u
#define LVCF_ORDER 0x0020u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_EDITLABELS 0x0200u
#define LVS_OWNERDATA 0x1000u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u
#define LVS_EX_GRIDLINES 0x0001u
#define LVS_EX_SUBITEMIMAGES 0x0002u
#define LVS_EX_CHECKBOXES 0x0004u
#define LVS_EX_TRACKSELECT 0x0008u
#define LVS_EX_HEADERDRAGDROP 0x0010u
#define LVS_EX_FULLROWSELECT 0x0020u
#define LVS_EX_INFOTIP 0x0400u
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDIT (LVN_FIRST - 5)
#define LVN_ENDLABELEDIT (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_GETDISPINFO (LVN_FIRST - 50)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETINFOTIP (LVN_FIRST - 57)
#define I_IMAGECALLBACK (-1)
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))

struct LVITEM {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
typedef LVITEM* LPLVITEM;

struct LVCOLUMN {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
};
typedef LVCOLUMN* LPLVCOLUMN;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;

struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;

struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};
typedef NMLVDISPINFO LV_DISPINFO;

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
typedef NMLVKEYDOWN LV_KEYDOWN;

struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};
typedef LVHITTESTINFO* LPLVHITTESTINFO;

struct ListModel;

class CListCtrl : public CWnd {
 public:
  CListCtrl();
  ~CListCtrl() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Columns.
  int InsertColumn(int index, const LVCOLUMN* column);
  int InsertColumn(int index, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int index);
  BOOL GetColumn(int index, LVCOLUMN* column) const;
  BOOL SetColumn(int index, const LVCOLUMN* column);
  int GetColumnWidth(int index) const;
  BOOL SetColumnWidth(int index, int width);
  CHeaderCtrl* GetHeaderCtrl();

  // Items.
  int GetItemCount() const;
  BOOL SetItemCount(int count);
  int InsertItem(const LVITEM* item);
  int InsertItem(int index, LPCTSTR text);
  int InsertItem(int index, LPCTSTR text, int image);
  int InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM param);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(const LVITEM* item);
  BOOL SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM param);
  CString GetItemText(int index, int subItem) const;
  int GetItemText(int index, int subItem, LPTSTR text, int size) const;
  BOOL SetItemText(int index, int subItem, LPCTSTR text);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  UINT GetItemState(int index, UINT mask) const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  BOOL SetItemState(int index, LVITEM* item);
  BOOL GetCheck(int index) const;
  BOOL SetCheck(int index, BOOL check = TRUE);
  int GetNextItem(int start, int flags) const;
  UINT GetSelectedCount() const;
  int GetSelectionMark() const;
  int SetSelectionMark(int index);
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
  BOOL EnsureVisible(int index, BOOL partialOk);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  BOOL RedrawItems(int first, int last);
  BOOL Update(int index);
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  BOOL GetSubItemRect(int index, int subItem, int area, CRect& rect) const;
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const;
  int SubItemHitTest(LVHITTESTINFO* info);

  // Styles and images.
  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD style);
  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF colour);
  COLORREF GetTextColor() const;
  BOOL SetTextColor(COLORREF colour);
  BOOL SetTextBkColor(COLORREF colour);
  CEdit* EditLabel(int index);
  CEdit* GetEditControl() const;

  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Internal: the rows, kept by the window.
  ListModel* Model() const;
  // Sends a list notification to the parent; its answer.
  LRESULT Notify(UINT code, int item, int subItem, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                 POINT point = POINT{0, 0});
  // The state of a row changes (selection, focus, check): notifies, and
  // false when the parent refused it.
  bool ChangeState(int index, UINT state, UINT mask);

 private:
  CHeaderCtrl m_header;
};

// Tab control.
#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u
#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

class CTabCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetItemCount() const;
  BOOL InsertItem(int index, LPCTSTR text);
  LONG InsertItem(int index, TCITEM* item);
  BOOL GetItem(int index, TCITEM* item) const;
  BOOL SetItem(int index, TCITEM* item);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetCurSel() const;
  int SetCurSel(int index);
  // Larger false: the display area inside a window rectangle; true: the
  // window rectangle around a display area.
  void AdjustRect(BOOL larger, LPRECT rect);
  BOOL GetItemRect(int index, LPRECT rect) const;
  CImageList* SetImageList(CImageList* list);
};

// Tooltips.
#define TTF_IDISHWND 0x0001u
#define TTF_SUBCLASS 0x0010u
#define TTN_FIRST (0u - 520u)
#define TTN_NEEDTEXTA (TTN_FIRST - 0)
#define TTN_NEEDTEXTW (TTN_FIRST - 10)
#define TTN_NEEDTEXT TTN_NEEDTEXTA
#define TTS_ALWAYSTIP 0x01u

struct TOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};

struct NMTTDISPINFO {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFO TOOLTIPTEXT;

// Tips for tools (a window, or a rectangle of one); the text shows as the
// tool window's toolkit tooltip while the control is active.
class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* window, LPCTSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR id = 0);
  BOOL AddTool(CWnd* window, UINT textId, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* window, UINT_PTR id = 0);
  void UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id = 0);
  void GetText(CString& text, CWnd* window, UINT_PTR id = 0) const;
  int GetToolCount() const;
  void Activate(BOOL activate);
  BOOL IsActive() const { return m_active; }
  int SetMaxTipWidth(int width);
  int GetMaxTipWidth() const { return m_maxWidth; }
  void SetDelayTime(UINT delay);
  void RelayEvent(LPMSG msg);

 private:
  struct Tool {
    HWND window;
    UINT_PTR id;
    std::string text;
    RECT rect;
  };
  void Apply();
  std::vector<Tool> m_tools;
  bool m_active = true;
  int m_maxWidth = -1;
  HWND m_owner = nullptr;
};

// Tree control.
struct HTREEITEM__;
typedef HTREEITEM__* HTREEITEM;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_CARET 0x0009u
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2
#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_EDITLABELS 0x0008u
#define TVS_SHOWSELALWAYS 0x0020u
#define TVHT_ONITEM 0x0046u
#define TVHT_NOWHERE 0x0001u
#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGED (TVN_FIRST - 2)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6)
#define TVN_BEGINLABELEDIT (TVN_FIRST - 10)
#define TVN_ENDLABELEDIT (TVN_FIRST - 11)
#define TVN_DELETEITEM (TVN_FIRST - 9)
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u

struct TVITEM {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
typedef NMTREEVIEW* LPNMTREEVIEW;
struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};
typedef NMTVDISPINFO TV_DISPINFO;

class CTreeCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCTSTR text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  BOOL SelectItem(HTREEITEM item);
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL EnsureVisible(HTREEITEM item);
  UINT GetCount() const;
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
  CImageList* SetImageList(CImageList* list, int kind);
  CEdit* EditLabel(HTREEITEM item);
};
