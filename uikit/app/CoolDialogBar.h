// A docking control bar that hosts a dialog or a panel: docked on a side of
// its frame it shows a gripper with a close box and an undock box, and a
// resizable edge on the side that faces the frame's centre; dragged by the
// edge it takes a new thickness (never below 32 pixels); floating it lives in
// a small frame of its own and keeps its floating size. The bar does not own
// its dialog. User-interface thread only.
#pragma once

#include "platform/mfc/ControlBars.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Gdi.h"

class CPanel;

class CCoolDialogBar : public CControlBar {
 public:
  CCoolDialogBar();
  ~CCoolDialogBar() override;

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  virtual BOOL Create(CWnd* parent, CDialog* dialog, const char* title, UINT templateId, DWORD style);
  virtual BOOL Create(CWnd* parent, CPanel* panel, const char* title, DWORD style);

  BOOL IsHorz() const;
  CDialog* GetChild() const { return mChild; }
  CSize GetHorizontalSize() const { return mHorzSize; }
  CSize GetVerticalSize() const { return mVertSize; }
  CSize GetFloatingSize() const { return mFloatSize; }
  UINT GetDockBarId() const { return mDockBarId; }
  bool IsTracking() const { return mTracking; }
  // In window coordinates, as last laid out.
  CRect GetEdgeRect() const { return mEdge; }
  CRect GetCloseBox() const { return mCloseBox; }
  CRect GetUndockBox() const { return mUndockBox; }
  CRect GetGripper() const { return mGripper; }

 protected:
  void ClientToWnd(CPoint& point) const;
  void StartTracking();
  void StopTracking(BOOL accept);
  void OnInvertTracker(const CRect& rect);
  void DrawGripper(CDC& dc);
  // The boxes and the gripper for a window of `size`.
  void LayOutGripper(CSize size);

  DECLARE_MESSAGE_MAP()
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnWindowPosChanged(WINDOWPOS* position);
  afx_msg void OnNcPaint();
  afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
  afx_msg UINT OnNcHitTest(CPoint point);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* window);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);

  COLORREF mHighlight;
  COLORREF mShadow;
  CSize mMinSize{32, 32};
  CSize mHorzSize{200, 200};
  CSize mVertSize{200, 200};
  CSize mFloatSize{200, 200};
  CRect mEdge;
  CRect mTracker;
  UINT mDockBarId = 0;
  CPoint mOldPoint;
  bool mTracking = false;
  bool mInRecalcNc = false;
  int mEdgeWidth = 6;
  CRect mUndockBox;
  CRect mCloseBox;
  CRect mGripper;
  int mGripperWidth = 20;
  int mBorderWidth = 3;
  CDialog* mChild = nullptr;
  CBrush mBackground;
  int mBorderHeight = 3;
  int mMinWidth;
  int mMinHeight;
  int mCaptionHeight;

 private:
  // The bar's window position on its docking frame's window.
  CPoint ScreenOfClient(CPoint point) const;
};
