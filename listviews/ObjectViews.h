// Further views of persistent objects on other controls, following the
// object list controls (ObjectListControl.h): each is its control and the
// root display of the objects it shows, and announces selection with the top
// display's kDisplaySelectionMessage.
//
//   CObjectReportControl  a child list as the rows of the system's report
//                         control (with its editing and sorting)
//   CObjectTreeControl    objects and their children as a tree; a drag
//                         source and a drop target of persistent objects
//                         (PersistObjectDrag.h); one selected item at a time
//   CObjectComboBox       a child list as the items of a combo box
//
// User-interface thread only; the drag loop runs inside the mouse press.
#pragma once

#include "listviews/ObjectListControl.h"
#include "listviews/PersistObjectDrag.h"
#include "uikit/controls/ReportCtrl.h"

class CObjectReportControl : public CReportCtrl, public CTopObjectDisplay {
 public:
  CObjectReportControl();
  ~CObjectReportControl() override;

  virtual void CreateListHeaders();
  virtual UINT GetImageListResource(int& width, int& height);
  virtual CString GetObjectText(CPersistObject* object, int column, bool forToolTip);
  virtual int GetObjectImage(CPersistObject* object);
  virtual bool GetObjectChecked(CPersistObject* object);
  virtual bool CheckObject(CPersistObject* object, bool checked);

  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) override;
  void DisposeChildDisplayHandle(CObjectDisplay* child) override;
  void DisplayChanged(CObjectDisplay* display) override;
  void Refresh() override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override;
  void SelectChild(CObjectDisplay* child, bool selected) override;

  void SetupImageList();
  void RemoveListHeaders();
  int GetListIndex(CObjectDisplay* display);
  CObjectDisplay* GetListDisplay(int index);
  void CheckItem(int index, bool checked);
  bool IsItemChecked(int index);
  bool GetCellRect(CPoint& point, CRect& rect, int& row, int& column);
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnItemchanging(NMHDR* header, LRESULT* result);
  afx_msg void OnItemchanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDblclk(NMHDR* header, LRESULT* result);
  afx_msg void OnEndlabeledit(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnToolTipNotify(UINT id, NMHDR* header, LRESULT* result);

  CImageList mImageList;
  alignas(char16_t) char mToolTipText[kToolTipBufferSize] = {};

  DECLARE_MESSAGE_MAP()
};

// A display with a tree item; the children of its object are tree displays
// as well, under its item.
class CObjectTreeDisplay : public CObjectControlDisplay {
 public:
  explicit CObjectTreeDisplay(CObjectDisplay* parent = nullptr);
  CObjectTreeDisplay(const CObjectTreeDisplay& other) = default;
  ~CObjectTreeDisplay() override;

  // Passed on to the parent, so that the top display announces it.
  void SelectChild(CObjectDisplay* child, bool selected) override;
  // Over the whole subtree, depth first, each display before its children.
  int GetSelectionCount() override;
  void GetSelection(CPointerList& list) override;
  CObjectDisplay* GetSelection() override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

  void SetTreeItem(HTREEITEM item) { mTreeItem = item; }
  HTREEITEM GetTreeItem() const { return mTreeItem; }

 private:
  HTREEITEM mTreeItem = nullptr;
};

class CObjectTreeControl : public CTreeCtrl, public CTopObjectDisplay {
 public:
  CObjectTreeControl();
  ~CObjectTreeControl() override;

  virtual CString GetObjectText(CPersistObject* object, int column, bool forToolTip);
  virtual int GetObjectImage(CPersistObject* object);
  virtual UINT GetImageListResource(int& width, int& height);

  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) override;
  void DisposeChildDisplayHandle(CObjectDisplay* child) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override;
  int GetSelectionCount() override;
  void GetSelection(CPointerList& list) override;
  CObjectDisplay* GetSelection() override;

  void SetupImageList();
  // The display whose item lies under the point, or null.
  CObjectDisplay* GetHitDisplay(CPoint point);
  CObjectDisplay* GetTreeDisplay(HTREEITEM item);
  CPersistObjectDropTarget& GetDropTarget() { return mDropTarget; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnSelchanged(NMHDR* header, LRESULT* result);
  afx_msg void OnEndlabeledit(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnHitTest(WPARAM wParam, LPARAM lParam);

  CImageList mImageList;
  CPersistObjectDropTarget mDropTarget;

  DECLARE_MESSAGE_MAP()
};

class CObjectComboBox : public CComboBox, public CTopObjectDisplay {
 public:
  CObjectComboBox();
  ~CObjectComboBox() override;

  virtual CString GetObjectText(CPersistObject* object, bool forToolTip);

  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) override;
  void DisposeChildDisplayHandle(CObjectDisplay* child) override;
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override;
  void SelectChild(CObjectDisplay* child, bool selected) override;

  int GetListIndex(CObjectDisplay* display);
  CObjectDisplay* GetListDisplay(int index);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnSelchange();
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()
};
