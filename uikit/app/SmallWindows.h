// Small building blocks: a frame without border for embedded views, a
// window that shows a picture file scaled to its size and a window with a
// tooltip.
#pragma once

#include "platform/mfc/Wnd.h"
#include "uikit/controls/SkinButtons.h"
#include "winkit/DcBitmap.h"

class CPlainFrame : public CFrameWnd {
 public:
  CPlainFrame() = default;
  // Clips its children; no border, no sunken edge.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

class CBitmapWindow : public CWnd {
 public:
  CBitmapWindow() = default;
  ~CBitmapWindow() override = default;
  // The picture file, scaled to the window's client size.
  void Load(const char* path);
  CBitmapResizer& GetPicture() { return mPicture; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void FitToClient();

  CBitmapResizer mPicture;
};

// A window with a tooltip over its client area, as a tooltip button has.
class CTooltipWindow : public TTooltipOwner<CWnd> {};
