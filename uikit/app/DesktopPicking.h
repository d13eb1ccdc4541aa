// Pointing at the screen: a full-screen dialog over a frozen picture of the
// screen on which the user drags a rectangle, a rubber band drawn while the
// mouse is dragged over the desktop, and a small control the user drags onto
// a window to choose it. Two scope guards set the pointer's shape for a block.
//
// The rectangles are drawn with the drag indicators, the snapshot taken with
// the screen capture (the display layer of the platform, X11). The window
// under the pointer is one of this program's or, through X11, another
// program's window (named by a foreign handle of the display layer).
#pragma once

#include <memory>

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/Dialogs.h"
#include "uikit/app/DesktopWindows.h"
#include "uikit/app/SmallWindows.h"
#include "winkit/HotKeys.h"
#include "winkit/ScreenCapture.h"

enum : UINT {
  kDesktopDialogTemplate = 10002,
  kPickerIcon = 10083,
  kPickerCursor = 10085,
};

// The four-way move cursor while a rectangle is being picked.
class StSelectCursor {
 public:
  StSelectCursor();
  virtual ~StSelectCursor();
  StSelectCursor(const StSelectCursor&) = default;
  StSelectCursor& operator=(const StSelectCursor&) = default;

 private:
  HCURSOR mPrevious;
};

// The wait cursor around a long operation.
class StWaitCursor {
 public:
  StWaitCursor();
  virtual ~StWaitCursor();
  StWaitCursor(const StWaitCursor&) = default;
  StWaitCursor& operator=(const StWaitCursor&) = default;

 private:
  HCURSOR mPrevious;
};

class CDesktopDialog : public CDialog {
 public:
  explicit CDesktopDialog(CWnd* parent = nullptr);
  ~CDesktopDialog() override;

  BOOL OnInitDialog() override;
  void StartTracking();
  void Reset();

  uint16_t GetX() const { return mX; }
  uint16_t GetY() const { return mY; }
  uint16_t GetWidth() const { return mWidth; }
  uint16_t GetHeight() const { return mHeight; }
  bool IsTracking() const { return mTracking; }
  // Whether the pick ended the dialog with OK.
  bool EndedWithOk() const { return mEndedOk; }

  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CScreenCapture mCapture;
  std::unique_ptr<StSelectCursor> mCursor;
  bool mTracking = false;
  std::unique_ptr<CObviousDragIndicator> mIndicator;
  uint16_t mX = 0, mY = 0, mWidth = 0, mHeight = 0;
  bool mEndedOk = false;
};

class CDesktopDrag : public CWnd {
 public:
  CDesktopDrag() = default;
  ~CDesktopDrag() override;

  void StartTracking();
  void Reset();
  bool IsTracking() const { return mTracking; }

  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  bool mTracking = false;
  std::unique_ptr<CObviousDragIndicator> mIndicator;
};

class CWindowPicker : public CTooltipWindow, public CBroadcaster {
 public:
  CWindowPicker();
  ~CWindowPicker() override;

  void StartTracking();
  // The window under the screen point becomes the picked one; it is outlined
  // unless maximised.
  void ProcessDrag(POINT point);
  void Reset();
  HWND GetWindow() const { return mPicked; }
  bool IsTracking() const { return mTracking; }
  bool HasIcon() const { return mIcon != nullptr; }
  bool IsOutlined() const { return mIndicator && mIndicator->IsDrawn(); }

  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  HICON mIcon = nullptr;
  HCURSOR mCursor = nullptr;
  HCURSOR mPrevious = nullptr;
  bool mTracking = false;
  std::unique_ptr<CObviousDragIndicator> mIndicator;
  HWND mPicked = nullptr;
};
